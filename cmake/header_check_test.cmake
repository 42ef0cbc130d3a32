# Shows that the header check (cmake/header_check.cmake) catches a header that lacks an
# include: a tiny project of its own, in a fresh temporary folder, checks a copy of a header
# of the tree as it is (which must compile) and a copy with one of its includes taken out
# (which must fail, naming the header). The tree itself is never touched.
#   cmake -DSOURCE_DIR=... -DHEADER=core/src/foundation/xml_text.h -DDROP="#include <string>"
#         -DCXX=... -DGENERATOR=Ninja -DWORK=... -P cmake/header_check_test.cmake
foreach(v SOURCE_DIR HEADER DROP CXX GENERATOR WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "header_check_test: ${v} not given")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/intact" "${WORK}/broken")
get_filename_component(name "${HEADER}" NAME)
file(READ "${SOURCE_DIR}/${HEADER}" text)
string(FIND "${text}" "${DROP}\n" at)
if(at LESS 0)
  message(FATAL_ERROR "header_check_test: ${HEADER} has no line \"${DROP}\" to take out")
endif()
file(WRITE "${WORK}/intact/${name}" "${text}")
string(REPLACE "${DROP}\n" "" broken "${text}")
file(WRITE "${WORK}/broken/${name}" "${broken}")
file(WRITE "${WORK}/project/CMakeLists.txt" "cmake_minimum_required(VERSION 3.22)
project(HeaderCheckTest LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
include(\"${SOURCE_DIR}/cmake/header_check.cmake\")
add_library(flags OBJECT flags.cpp)
add_custom_target(cv_header_check)
cv_check_headers(intact FLAGS_FROM flags HEADERS \"${WORK}/intact/${name}\")
cv_check_headers(broken FLAGS_FROM flags HEADERS \"${WORK}/broken/${name}\")
")
file(WRITE "${WORK}/project/flags.cpp" "int header_check_flags;\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/project" -B "${WORK}/build" -G "${GENERATOR}"
                        "-DCMAKE_CXX_COMPILER=${CXX}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "header_check_test: the tiny project did not configure:\n${out}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/build" --target intact
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "header_check_test: ${HEADER} as it is failed the check:\n${out}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/build" --target broken
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT failed)
  message(FATAL_ERROR "header_check_test: ${HEADER} without \"${DROP}\" passed the check:\n${out}")
endif()
if(NOT out MATCHES "broken/${name}:[0-9]+:[0-9]+: error:")
  message(FATAL_ERROR "header_check_test: the check of ${HEADER} without \"${DROP}\" failed without naming it:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "header_check_test: ${HEADER} passes as it is and fails without \"${DROP}\"")
