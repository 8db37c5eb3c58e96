# Build-wide settings shared by every library of the project.

option(VELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELMORA_TSAN "Build with ThreadSanitizer (the threaded tests' own build)" OFF)
option(VELMORA_BUILD_TESTS "Build the test executables" ON)
# The benchmarks run by hand in a Release tree; the sanitizer build of the tests leaves them out.
option(VELMORA_BUILD_BENCH "Build the benchmarks along with the tests" ON)
# A bench tree's floor build only: the mixer's block reads no clock and keeps no timing statistics, so
# that the benchmarks show what the shell costs without them. Never for a plug-in that ships.
option(VELMORA_BENCH_WITHOUT_STATISTICS "Floor build for the benchmarks: the block keeps no timing statistics" OFF)
# Further floor builds, each leaving a group of the block's steps out (wrapperlib/src/VelmoraProcessor/
# BenchFloor.h): a list of the shell's "parameters", "midi", "rebufferizer" and "fpmode" and the
# rebufferizer's own "rebuf_entry", "rebuf_counters", "rebuf_events", "rebuf_header" and
# "rebuf_nullchecks". Empty: the plug-in's own.
set(VELMORA_BENCH_FLOOR_CUTS "" CACHE STRING "Floor build for the benchmarks: step groups the block leaves out")
set(VELMORA_JUCE_FLAGS "" CACHE STRING "Compiler flags for the JUCE libraries alone (after the build's own)")
option(VELMORA_FUZZ "Build the libFuzzer targets of the readers of outside input (clang only)" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers and ccache only cooperate with this sloppiness; it has to be in the
  # compiler's environment at build time, so the launcher sets it.
  set(VELMORA_CCACHE_LAUNCHER "${CMAKE_COMMAND}" -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${VELMORA_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMORA_CCACHE_LAUNCHER})
endif()

# lld links the sanitizer builds' large test executables several times faster than the default
# linker (scripts/install-deps installs it); without it the default linker is used. GCC's optimised
# build keeps the default linker: it links the audio path's libraries with link-time optimisation,
# whose objects only a linker with GCC's plugin reads, which lld is not.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VELMORA_HAVE_LLD)
set(VELMORA_GCC_RELEASE OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VELMORA_GCC_RELEASE ON)
endif()
if(VELMORA_HAVE_LLD AND NOT VELMORA_GCC_RELEASE)
  add_link_options(-fuse-ld=lld)
endif()

# __FILE__ becomes repository-relative: exception locations and log lines name "basictools/xml_tools".
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
# ccache with a base folder (CCACHE_BASEDIR, for hits across checkouts) hands the compiler source paths
# relative to the build folder: that form is mapped away too.
file(RELATIVE_PATH VELMORA_SOURCE_FROM_BUILD "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
string(REGEX REPLACE "/+$" "" VELMORA_SOURCE_FROM_BUILD "${VELMORA_SOURCE_FROM_BUILD}")
if(VELMORA_SOURCE_FROM_BUILD)
  add_compile_options("-ffile-prefix-map=${VELMORA_SOURCE_FROM_BUILD}/=")
endif()

# The UndefinedBehaviorSanitizer checks of the sanitizer build. GCC's whole "undefined" group made
# instrumented code compile about 1.5 times slower, a third of the cold CI build, nearly all of it
# for the null, alignment, object-size and pointer-overflow checks; null and out-of-object accesses
# are AddressSanitizer's reports anyway, and x86 does not fault on misalignment. "undefined" brings
# back the whole group.
set(VELMORA_UBSAN_CHECKS
  "shift,integer-divide-by-zero,signed-integer-overflow,bounds,bool,enum,return,unreachable,vla-bound,builtin,vptr,nonnull-attribute,returns-nonnull-attribute"
  CACHE STRING "UndefinedBehaviorSanitizer checks of the sanitizer build (comma-separated)")
if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,${VELMORA_UBSAN_CHECKS} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,${VELMORA_UBSAN_CHECKS})
  # Test executables link without position independence: the instrumented binaries carry millions of
  # relative relocations, and resolving them took a third of every test process's start (one process
  # per test in CI). The plug-in and the engine libraries are shared objects and stay PIC.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
  # GCC 12 reports false maybe-uninitialized warnings inside libstdc++ under the sanitizers (clang
  # has no such warning, and names the unknown option).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# ThreadSanitizer cannot share a build with AddressSanitizer: it gets a build of its own.
if(VELMORA_TSAN)
  if(VELMORA_SANITIZE)
    message(FATAL_ERROR "VELMORA_TSAN and VELMORA_SANITIZE exclude each other: use two build folders")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # GCC 12 reports false maybe-uninitialized, array-bounds and stringop-overflow warnings in libstdc++ string
  # code under this sanitizer.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endif()

# Warnings for the project's own targets only; third-party headers come in as SYSTEM. Both compilers
# warn alike: clang's -Wall adds -Woverloaded-virtual, which gcc's lacks, and widgets hide the
# base readers' other overloads on purpose (each has its own InitFromXML and Paint).
function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<CXX_COMPILER_ID:Clang>:-Wno-overloaded-virtual>)
endfunction()

# Test tools shared by every test executable (basictools/testing), among them the counting
# replacement of the global operator new/delete that real-time checks rely on. An object library,
# so that the replacement operators are always linked in, never skipped as an unused archive member.
if(VELMORA_BUILD_TESTS)
  file(GLOB VELMORA_TESTING_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/basictools/testing/*.cpp")
  add_library(velmora_testing OBJECT ${VELMORA_TESTING_SOURCES})
  target_include_directories(velmora_testing PUBLIC ${PROJECT_SOURCE_DIR})
  velmora_warnings(velmora_testing)
endif()

# The ThreadSanitizer build runs only the threaded tests, whose names say so ("Thread", "Concurren",
# "Producer" or "Parallel"): its executables compile only the files that declare one, and files that
# declare no test at all (shared helpers). Most test files thus stay out of that build. The sources
# are configure dependencies there, so a test renamed into or out of the set is seen.
function(velmora_keep_threaded_test_sources sources_var)
  set(ws "[ \t\r\n]*")
  set(word "[A-Za-z0-9_]*")
  set(macro "(^|[^A-Za-z0-9_])(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|INSTANTIATE_TEST_SUITE_P)${ws}\\(")
  set(threaded "Thread|Concurren|Producer|Parallel")
  set(kept)
  foreach(source IN LISTS ${sources_var})
    # Object libraries' objects ($<TARGET_OBJECTS:...>) hold no test.
    if(source MATCHES "^\\$<")
      list(APPEND kept "${source}")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endif()
    file(READ "${source}" text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    if(NOT text MATCHES "${macro}"
       OR text MATCHES "${macro}${ws}${word}(${threaded})"
       OR text MATCHES "${macro}${ws}${word}${ws},${ws}${word}(${threaded})")
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

# One test executable per library. Each test suite is one CTest entry that runs the suite in one
# process (cmake/VelmoraSuiteTests.cmake); ISOLATED_SUITES names suites whose tests each need a fresh
# process (EVERY_TEST_ISOLATED: all of them), and the ThreadSanitizer build keeps one entry per test,
# since its job picks threaded tests by their names. Only suites that load process-wide contents are
# isolated: the other tests pass together in one process in any order and when repeated
# (--gtest_shuffle --gtest_repeat=3 with the isolated suites filtered out).
# Tests run with HOME and XDG_DATA_HOME inside the build tree: no test touches the real home.
# TESTING names another build of the test tools (velmora_testing by default).
function(velmora_add_test_executable name)
  cmake_parse_arguments(ARG "EVERY_TEST_ISOLATED" "TESTING" "SOURCES;LIBS;ISOLATED_SUITES" ${ARGN})
  if(NOT ARG_TESTING)
    set(ARG_TESTING velmora_testing)
  endif()
  if(VELMORA_TSAN)
    velmora_keep_threaded_test_sources(ARG_SOURCES)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_TESTING} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  velmora_warnings(${name})
  # Test code is compiled unoptimised in debug builds: a GoogleTest file then compiles about three
  # times faster, which is most of the cold CI build; the libraries under test keep their flags.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0>)
  # In the sanitizer build, test code goes without UndefinedBehaviorSanitizer's dynamic type checks
  # and without line tables: about a seventh and a twelfth of its compile time. The code under test
  # keeps the checks, and the line tables where the folder is configured with them.
  if(VELMORA_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=vptr $<$<CONFIG:Debug>:-g0>)
  endif()
  # The fixtures' folder for a test run by hand (CTest's environment names it too).
  target_compile_definitions(${name} PRIVATE "VELMORA_TEST_DATA_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/data\"")
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  file(MAKE_DIRECTORY "${home}/.local/share")
  # The environment goes through `env` as the launcher: CTest's ENVIRONMENT property loses all but
  # the first entry when passed through test discovery.
  set(launcher env "HOME=${home}" "XDG_DATA_HOME=${home}/.local/share"
    "VELMORA_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(VELMORA_TSAN OR ARG_EVERY_TEST_ISOLATED)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS ${name})
    return()
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(VELMORA_TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])
set(VELMORA_TEST_TARGET [==[${name}]==])
set(VELMORA_TEST_LAUNCHER [==[${launcher}]==])
set(VELMORA_TEST_HOME [==[${home}]==])
set(VELMORA_TEST_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(VELMORA_ISOLATED_SUITES [==[${ARG_ISOLATED_SUITES}]==])
set(VELMORA_LONG_SUITES [==[$<TARGET_PROPERTY:${name},VELMORA_LONG_TESTS>]==])
set(VELMORA_TIMING_SUITES [==[$<TARGET_PROPERTY:${name},VELMORA_TIMING_TESTS>]==])
set(VELMORA_TEST_TIMEOUT 300)
include([==[${PROJECT_SOURCE_DIR}/cmake/VelmoraSuiteTests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  set_property(TARGET ${name} PROPERTY VELMORA_SUITE_ENTRIES ON)
endfunction()

# CTest entries of this folder that run for tens of seconds: they start first, so that a parallel
# run does not end on one of them with the other processors idle. A fresh clone has no timings of
# earlier runs, which CTest would otherwise order by. Call after the entries are declared: an entry
# that CTest itself lists from a test executable gets its cost when CTest reads the folder.
# Appends the values to a property of every executable of this folder whose suites CTest lists
# (cmake/VelmoraSuiteTests.cmake reads it when it makes their entries).
function(velmora_append_to_suite_targets property)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_property(suites TARGET ${target} PROPERTY VELMORA_SUITE_ENTRIES)
    if(suites)
      set_property(TARGET ${target} APPEND PROPERTY ${property} ${ARGN})
    endif()
  endforeach()
endfunction()

function(velmora_long_tests)
  # A long suite keeps an entry of its own where the folder's executables run suites together.
  velmora_append_to_suite_targets(VELMORA_LONG_TESTS ${ARGN})
  set(listed)
  foreach(name IN LISTS ARGN)
    if(TEST "${name}")
      set_tests_properties("${name}" PROPERTIES COST 1000)
    else()
      string(APPEND listed "set_tests_properties([==[${name}]==] PROPERTIES COST 1000)\n")
    endif()
  endforeach()
  if(listed)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/long-tests.cmake")
    file(WRITE "${script}" "${listed}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

# CTest entries of this folder whose outcome depends on timing (a preset load's end, a restore, an
# editor opening, a first start), by entry or by suite: they carry the label "timing", which
# scripts/test runs several times, and in an optimised build, where the timing differs from the
# sanitizer build's. Call after the entries are declared.
function(velmora_timing_tests)
  # A suite or test that CTest lists from a test executable is labelled once CTest reads its suites.
  velmora_append_to_suite_targets(VELMORA_TIMING_TESTS ${ARGN})
  foreach(name IN LISTS ARGN)
    if(TEST "${name}")
      set_property(TEST "${name}" APPEND PROPERTY LABELS timing)
    endif()
  endforeach()
endfunction()

# A static library made of every .cpp below one source folder (header-only folders give an
# INTERFACE library). New files join the build without editing any CMakeLists.
function(velmora_folder_library name folder)
  cmake_parse_arguments(ARG "" "" "LIBS;PCH" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    if(ARG_PCH)
      target_precompile_headers(${name} PRIVATE ${ARG_PCH})
    endif()
    velmora_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# Shared objects resolve every symbol at link time, except in clang's sanitizer builds: clang puts the
# sanitizer run-time in the executable only, and a module takes those symbols from the host loading it.
function(velmora_no_undefined target)
  if(NOT (VELMORA_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()
