# Run by CTest before it runs anything (a test-include file): lists the test executable's tests and
# adds one CTest entry per test suite, which runs the suite in one process. A process costs about
# 0.2 s to start under the sanitizers, more than most tests take. Suites named in
# VELMORA_ISOLATED_SUITES get one entry (and one process) per test instead.
#
# Set by the include file that velmora_add_test_executable writes: VELMORA_TEST_EXECUTABLE,
# VELMORA_TEST_LAUNCHER (a list), VELMORA_TEST_WORKING_DIRECTORY, VELMORA_ISOLATED_SUITES (a list),
# VELMORA_TEST_TIMEOUT, VELMORA_TEST_TARGET.

function(velmora_add_ctest_entry name filter skip_regex)
  add_test("${name}" ${VELMORA_TEST_LAUNCHER} "${VELMORA_TEST_EXECUTABLE}" "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES
    WORKING_DIRECTORY "${VELMORA_TEST_WORKING_DIRECTORY}"
    TIMEOUT "${VELMORA_TEST_TIMEOUT}")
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
    if(isolated EQUAL -1)
      velmora_add_ctest_entry("${suite}" "${suite}.*" FALSE)
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT isolated EQUAL -1)
    velmora_add_ctest_entry("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" TRUE)
  endif()
endforeach()
