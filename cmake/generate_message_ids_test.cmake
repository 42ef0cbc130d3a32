# The header of message ids is made only from sound names: a name given twice, an id named
# twice and a named id without a text each stop the step with the line at fault, and a
# sound set gives one constant per name. Run by ctest:
#   cmake -DSOURCE_DIR=<tree> -DWORK=<scratch folder> -P generate_message_ids_test.cmake
cmake_minimum_required(VERSION 3.20)

set(script "${SOURCE_DIR}/cmake/generate_message_ids.cmake")
file(REMOVE_RECURSE "${WORK}")

# texts: the lines of the area's .txt; names: its .names; expect: a text the step's
# output holds; fails: whether the step must fail.
function(try_case name texts names expect fails)
  set(dir "${WORK}/${name}")
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${dir}/10_area.txt" "${texts}")
  file(WRITE "${dir}/10_area.names" "${names}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DTEXTS=${dir}" "-DOUTPUT=${dir}/out/foundation/message_ids.h"
                          -P "${script}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  if(fails AND result EQUAL 0)
    message(FATAL_ERROR "${name}: the step took names it must refuse")
  endif()
  if(NOT fails)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: the step failed: ${said}")
    endif()
    file(READ "${dir}/out/foundation/message_ids.h" said)
  endif()
  string(FIND "${said}" "${expect}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${name}: expected \"${expect}\" in: ${said}")
  endif()
endfunction()

set(texts "# area\n101 First text; with a semicolon [and brackets\n102 Second text\n[dialog 103]\n104 not a text: a line of a block\n[end]\n")
try_case(sound "${texts}" "101 kMsgFirst  # ^0 the; first\n102 kMsgSecond\n"
         "inline constexpr unsigned kMsgFirst = 101;  // ^0 the; first" OFF)
try_case(name_twice "${texts}" "101 kMsgFirst\n102 kMsgFirst\n" "name kMsgFirst given twice" ON)
try_case(id_twice "${texts}" "101 kMsgFirst\n101 kMsgAlso\n" "id 101 named twice" ON)
try_case(no_text "${texts}" "101 kMsgFirst\n104 kMsgInBlock\n" "id 104 (kMsgInBlock) has no text" ON)
try_case(not_a_name "${texts}" "101 FirstText\n" "not \"<id> <name>\"" ON)
