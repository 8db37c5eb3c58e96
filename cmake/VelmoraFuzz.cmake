# libFuzzer targets of the readers of outside input (VELMORA_FUZZ=ON, clang only).
#
# VELMORA_TEST_FUZZ=1 scripts/test makes its sanitizer build a clang build with VELMORA_FUZZ on (CI
# leaves the targets out): the libraries the targets read with are compiled with
# -fsanitize=fuzzer-no-link, so the same objects serve the test executables and the fuzz targets,
# and only the targets themselves link libFuzzer (-fsanitize=fuzzer). Each target is a CTest entry
# (label "fuzz") that replays its seeds and then fuzzes for VELMORA_FUZZ_SECONDS (0: the replay
# alone): a crash, a sanitizer report, a broken dictionary or a scratch file left behind makes it
# fail.

set(VELMORA_FUZZ_SECONDS 2 CACHE STRING "Seconds of fuzzing after the seed replay in each fuzz target's CTest entry")

# Coverage guides the fuzzers through the code they read with.
function(velmora_fuzz_instrument)
  foreach(library IN LISTS ARGN)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
endfunction()

# The targets that read with the GUI library share one precompiled header of JUCE's GUI module and
# the standard and Boost headers their harnesses reach, compiled once with the targets' own flags:
# the libraries' headers cannot serve them, being compiled with -fPIC and -fsanitize=fuzzer-no-link
# where a target has -fPIE and -fsanitize=fuzzer. The targets given must share JUCE's definitions.
function(velmora_fuzz_gui_pch)
  foreach(target IN LISTS ARGN)
    get_property(owner GLOBAL PROPERTY VELMORA_FUZZ_GUI_PCH)
    if(owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${target} PRIVATE <juce_gui_basics/juce_gui_basics.h> <boost/signals2/signal.hpp>
        <functional> <map> <memory> <string> <string_view> <vector>)
      set_property(GLOBAL PROPERTY VELMORA_FUZZ_GUI_PCH ${target})
    endif()
  endforeach()
endfunction()

# velmora_add_fuzzer(<name> SOURCES <files> [LIBS <targets>] [INCLUDES <folders>] [DEFINITIONS <defs>]
#                    [DICT <file>] [SEEDS <folders>] [OPTIONS <libFuzzer flags>])
# Relative DICT and SEEDS paths are taken from the current source folder. OPTIONS (for example
# -rss_limit_mb= or -max_len=) apply to the CTest entry as they do to a campaign.
function(velmora_add_fuzzer name)
  cmake_parse_arguments(ARG "" "DICT" "SOURCES;LIBS;INCLUDES;DEFINITIONS;SEEDS;OPTIONS" ${ARGN})
  if(NOT ARG_SEEDS)
    message(FATAL_ERROR "velmora_add_fuzzer(${name}): every fuzz target needs seeds")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${ARG_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  velmora_warnings(${name})

  set(options ${ARG_OPTIONS})
  if(ARG_DICT)
    cmake_path(ABSOLUTE_PATH ARG_DICT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${ARG_DICT}")
      message(FATAL_ERROR "velmora_add_fuzzer(${name}): no dictionary ${ARG_DICT}")
    endif()
    list(APPEND options "-dict=${ARG_DICT}")
  endif()
  set(seeds)
  foreach(folder IN LISTS ARG_SEEDS)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT IS_DIRECTORY "${folder}")
      message(FATAL_ERROR "velmora_add_fuzzer(${name}): no seed folder ${folder}")
    endif()
    list(APPEND seeds "${folder}")
  endforeach()
  # libFuzzer reads a time limit of 0 as none; no runs after the seeds is the replay alone.
  if(VELMORA_FUZZ_SECONDS GREATER 0)
    set(length "-max_total_time=${VELMORA_FUZZ_SECONDS}")
  else()
    set(length "-runs=0")
  endif()
  add_test(NAME fuzz.${name}
    COMMAND "${PROJECT_SOURCE_DIR}/cmake/fuzz-replay.sh" "${CMAKE_BINARY_DIR}/fuzz-replay/${name}"
            $<TARGET_FILE:${name}> ${length} -timeout=120 ${options} ${seeds})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
