# Every header compiled alone: one made translation unit per header of core/include, of
# each folder of core/src and of each folder of platform, that includes it (twice, so its
# guard is tried too) and nothing else, compiled with the flags of the target that builds
# the folder's sources (a module's headers, such as the desktop's Qt ones, with that
# module's own flags). A header that uses a name without including what declares it then
# fails the build at once, whichever files a unity batch happens to put before it.
#
# ./test.sh turns it on (CV_HEADER_CHECK) in the Release tree, where the units cost least:
# without debug information an object of declarations only is as quick as parsing them.

# The target whose flags the headers of a platform folder with a CMakeLists.txt of its own
# (a module loaded by the program) are compiled with; folders without one are the layer's
# static library, cv_platform_<folder>.
set(CV_HEADER_CHECK_MODULE_TARGETS
  clr_module=cvclr desktop=cvdesktop grid_engine=cvgrid interpolators=cv_interpolator_idw
  raster=cv_raster_engine_objects session_bus=cvbus vtk3d=cv3d webservice=cv_websvc_objects)

# cv_check_headers(NAME FLAGS_FROM TARGET HEADERS h...): the object library NAME of one unit
# per header, compiled with TARGET's include folders, definitions and options.
function(cv_check_headers name)
  cmake_parse_arguments(arg "" "FLAGS_FROM" "HEADERS" ${ARGN})
  set(units "")
  foreach(header ${arg_HEADERS})
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${header}")
    string(MAKE_C_IDENTIFIER "${relative}" id)
    set(unit "${CMAKE_BINARY_DIR}/header_check/${id}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT
"// Made by the build (cmake/header_check.cmake): ${relative} alone.
#include \"${header}\"
#include \"${header}\"
" @ONLY)
    list(APPEND units "${unit}")
  endforeach()
  if(NOT units)
    return()
  endif()
  add_library(${name} OBJECT ${units})
  set(from "${arg_FLAGS_FROM}")
  target_include_directories(${name} PRIVATE "$<TARGET_PROPERTY:${from},INCLUDE_DIRECTORIES>")
  target_compile_definitions(${name} PRIVATE "$<TARGET_PROPERTY:${from},COMPILE_DEFINITIONS>")
  target_compile_options(${name} PRIVATE "$<TARGET_PROPERTY:${from},COMPILE_OPTIONS>")
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(TARGET cv_header_check)
    add_dependencies(cv_header_check ${name})
  endif()
endfunction()

# The headers of the tree, folder by folder.
function(cv_check_tree_headers)
  add_custom_target(cv_header_check ALL)
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/core/include/*.h")
  cv_check_headers(cv_headers_core_include FLAGS_FROM cv_foundation HEADERS ${headers})
  foreach(base core/src platform)
    file(GLOB folders LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/${base}/*")
    foreach(dir ${folders})
      if(NOT IS_DIRECTORY "${dir}")
        continue()
      endif()
      get_filename_component(folder "${dir}" NAME)
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${dir}/*.h")
      if(NOT headers)
        continue()
      endif()
      if(base STREQUAL "core/src")
        set(from cv_${folder})
      elseif(EXISTS "${dir}/CMakeLists.txt")
        set(from "")
        foreach(pair ${CV_HEADER_CHECK_MODULE_TARGETS})
          if(pair MATCHES "^${folder}=(.+)$")
            set(from "${CMAKE_MATCH_1}")
          endif()
        endforeach()
        if(NOT from)
          message(FATAL_ERROR "cmake/header_check.cmake: name the target that builds platform/${folder}"
                              " in CV_HEADER_CHECK_MODULE_TARGETS")
        endif()
      else()
        set(from cv_platform_${folder})
      endif()
      # A module left out of this build (its library not found) has no flags to use.
      if(TARGET ${from})
        string(REPLACE "/" "_" tag "${base}_${folder}")
        cv_check_headers(cv_headers_${tag} FLAGS_FROM ${from} HEADERS ${headers})
      endif()
    endforeach()
  endforeach()
endfunction()
