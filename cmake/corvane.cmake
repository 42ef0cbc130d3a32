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
  if(CV_USE_LTO)
    set_property(TARGET ${name} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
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
    add_executable(${target} ${t} ${helpers} $<TARGET_OBJECTS:cv_leak_check_defaults>)
    target_link_libraries(${target} PRIVATE cvcore_testing cv_test_support GTest::gtest GTest::gmock)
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

# A shared library made of every component archive. With a version script it exports
# only the names listed there and everything else binds inside it; without one it
# exports everything (for the tests) and still binds its own calls locally.
function(cv_core_library name versionScript)
  add_library(${name} SHARED "${CMAKE_SOURCE_DIR}/core/cvcore_version.cpp")
  target_include_directories(${name} PUBLIC
    "${CMAKE_SOURCE_DIR}/core/include"
    "${CMAKE_SOURCE_DIR}/core/src"
    "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE
    -Wl,--whole-archive ${CV_ALL_COMPONENTS} -Wl,--no-whole-archive
    ${CMAKE_DL_LIBS})
  # The outside libraries the components use must reach whoever links the core.
  foreach(c ${CV_ALL_COMPONENTS})
    get_target_property(libs ${c} INTERFACE_LINK_LIBRARIES)
    if(libs)
      target_link_libraries(${name} PUBLIC ${libs})
    endif()
  endforeach()
  if(versionScript)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${versionScript}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${versionScript}")
  else()
    target_link_options(${name} PRIVATE "LINKER:-Bsymbolic-functions")
  endif()
  if(CV_USE_LTO)
    set_property(TARGET ${name} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
  add_dependencies(${name} cv_resources)
endfunction()
