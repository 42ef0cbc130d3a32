# Helpers shared by the platform layers, the core subsystems and the tests.
#
# Every folder below platform/ and core/src/ is one static library whose sources are
# found by glob, so adding a file never needs an edit here. Each folder may carry a
# deps.cmake that links outside libraries to its target.

set(CV_ALL_COMPONENTS "" CACHE INTERNAL "")

function(cv_component name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC
    "${CMAKE_SOURCE_DIR}/core/include"
    "${CMAKE_SOURCE_DIR}/core/src"
    "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE CV_COMPONENT_${name})
  if(EXISTS "${dir}/deps.cmake")
    set(CV_TARGET ${name})
    include("${dir}/deps.cmake")
  endif()
  set(CV_ALL_COMPONENTS ${CV_ALL_COMPONENTS} ${name} CACHE INTERNAL "")
endfunction()

# One test executable per *_test.cpp file, so a suite builds and fails on its own.
function(cv_tests subsystem dir)
  file(GLOB tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  file(GLOB helpers CONFIGURE_DEPENDS "${dir}/*_support.cpp")
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    set(target "${subsystem}_${base}")
    add_executable(${target} ${t} ${helpers})
    target_link_libraries(${target} PRIVATE cvcore cv_test_support GTest::gtest GTest::gmock)
    target_include_directories(${target} PRIVATE "${dir}" "${CMAKE_SOURCE_DIR}/core/tests")
    # GCC 12 reports the standard library's own string concatenation ("text" + string)
    # as overlapping copies when optimising; the tests use that form freely.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
    if(EXISTS "${dir}/deps.cmake")
      set(CV_TARGET ${target})
      include("${dir}/deps.cmake")
    endif()
    gtest_discover_tests(${target}
      WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
      PROPERTIES ENVIRONMENT "CV_FIXTURES=${CV_FIXTURES_DIR}"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
