# Run after a test program is linked: lists its tests and fails the build when a name is
# given twice (two files of one folder defining the same test in anonymous namespaces,
# which the linker cannot see). Usage: cmake -DPROGRAM=<test program> -P check_test_names.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(seen "")
set(twice "")
foreach(line IN LISTS lines)
  # "Suite." starts a suite; "  Name" (with "  # GetParam() = ..." after it) is a test.
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  +([^ ]+)")
    set(name "${suite}.${CMAKE_MATCH_1}")
    list(FIND seen "${name}" at)
    if(at GREATER -1)
      list(APPEND twice "${name}")
    else()
      list(APPEND seen "${name}")
    endif()
  endif()
endforeach()
if(twice)
  list(REMOVE_DUPLICATES twice)
  string(REPLACE ";" "\n  " twice "${twice}")
  get_filename_component(program "${PROGRAM}" NAME)
  message(FATAL_ERROR "${program}: tests defined more than once (in two files of its folder, "
                      "which now share one program; rename one of each):\n  ${twice}")
endif()
