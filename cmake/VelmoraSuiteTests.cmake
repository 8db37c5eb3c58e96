# Run by CTest before it runs anything (a test-include file): lists the test executable's tests and
# adds CTest entries that each run up to eight consecutive test suites in one process, named by
# their suites joined with "+" (ctest -R finds a suite by its name). A process costs 0.15 to 0.25 s
# to start and end under the sanitizers, more than most suites take: one per suite was most of the
# unit tests' time. Suites named in VELMORA_ISOLATED_SUITES get one entry (and one process) per test
# instead; those in VELMORA_LONG_SUITES (velmora_long_tests) an entry of their own.
#
# Set by the include file that velmora_add_test_executable writes: VELMORA_TEST_EXECUTABLE,
# VELMORA_TEST_LAUNCHER (a list), VELMORA_TEST_HOME (the home folder the launcher names),
# VELMORA_TEST_WORKING_DIRECTORY, VELMORA_ISOLATED_SUITES, VELMORA_LONG_SUITES and
# VELMORA_TIMING_SUITES (lists), VELMORA_TEST_TIMEOUT, VELMORA_TEST_TARGET.

# Each entry runs with a home folder of its own under the executable's, named after the entry: entries
# run at once, and suites that write the user's files (MIDI configurations, preferences, the preset
# database) must not meet another process's files there.
function(velmora_add_ctest_entry name filter skip_regex)
  string(SHA1 key "${name}")
  string(SUBSTRING "${key}" 0 12 key)
  set(home "${VELMORA_TEST_HOME}/${key}")
  file(MAKE_DIRECTORY "${home}/.local/share")
  # The executable's launcher, with the entry's folder where it names the executable's.
  string(REPLACE "${VELMORA_TEST_HOME}" "${home}" launcher "${VELMORA_TEST_LAUNCHER}")
  add_test("${name}" ${launcher} "${VELMORA_TEST_EXECUTABLE}" "--gtest_filter=${filter}")
  # The executable's name is the entry's label (a build of some executables runs theirs: ctest -L
  # tessarytests), and "timing" that of an entry holding a suite or test of VELMORA_TIMING_SUITES.
  set(labels "${VELMORA_TEST_TARGET}")
  string(REPLACE "+" ";" parts "${name}")
  foreach(part IN LISTS parts)
    string(REGEX REPLACE "[.].*$" "" part_suite "${part}")
    list(FIND VELMORA_TIMING_SUITES "${part}" as_test)
    list(FIND VELMORA_TIMING_SUITES "${part_suite}" as_suite)
    if(NOT as_test EQUAL -1 OR NOT as_suite EQUAL -1)
      set(labels "${VELMORA_TEST_TARGET};timing")
    endif()
  endforeach()
  set_tests_properties("${name}" PROPERTIES
    WORKING_DIRECTORY "${VELMORA_TEST_WORKING_DIRECTORY}"
    TIMEOUT "${VELMORA_TEST_TIMEOUT}"
    LABELS "${labels}")
  if(skip_regex)
    set_tests_properties("${name}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endfunction()

if(NOT EXISTS "${VELMORA_TEST_EXECUTABLE}")
  add_test("${VELMORA_TEST_TARGET}_NOT_BUILT" "${VELMORA_TEST_TARGET}_NOT_BUILT")
  return()
endif()

execute_process(
  COMMAND ${VELMORA_TEST_LAUNCHER} "${VELMORA_TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${VELMORA_TEST_WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Cannot list the tests of ${VELMORA_TEST_EXECUTABLE} (${result}):\n${listing}")
endif()

# The suites gathered for the next entry.
set(batch_names "")
set(batch_filter "")
set(batch_count 0)
function(velmora_flush_batch)
  if(batch_count GREATER 0)
    velmora_add_ctest_entry("${batch_names}" "${batch_filter}" FALSE)
  endif()
  set(batch_names "" PARENT_SCOPE)
  set(batch_filter "" PARENT_SCOPE)
  set(batch_count 0 PARENT_SCOPE)
endfunction()

# Semicolons and brackets would split or quote CMake list items; no test name holds them.
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  # Type and value parameters follow as "  # GetParam() = ..." comments.
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    # (CTest reads this script under old policies: no if(IN_LIST).)
    list(FIND VELMORA_ISOLATED_SUITES "${suite}" isolated)
    list(FIND VELMORA_LONG_SUITES "${suite}" long)
    if(isolated EQUAL -1 AND NOT long EQUAL -1)
      velmora_add_ctest_entry("${suite}" "${suite}.*" FALSE)
    elseif(isolated EQUAL -1)
      if(batch_count GREATER 0)
        string(APPEND batch_names "+")
        string(APPEND batch_filter ":")
      endif()
      string(APPEND batch_names "${suite}")
      string(APPEND batch_filter "${suite}.*")
      math(EXPR batch_count "${batch_count} + 1")
      if(batch_count EQUAL 8)
        velmora_flush_batch()
      endif()
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT isolated EQUAL -1)
    velmora_add_ctest_entry("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" TRUE)
  endif()
endforeach()
velmora_flush_batch()
