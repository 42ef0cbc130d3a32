# The drawing memory test makes its large image and reads the size of GDAL's block cache with
# GDAL's own library (the one the raster engine loads).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_RASTERS_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_RASTERS_GDAL)
# An interpolator plug-in of the interface's first version, as one built before the step
# could be stopped: the stop tests load it from a folder of its own.
add_library(cv_test_first_interpolator MODULE "${CMAKE_CURRENT_LIST_DIR}/first_interface_interpolator.c")
set_target_properties(cv_test_first_interpolator PROPERTIES PREFIX "" SUFFIX ".cvi" OUTPUT_NAME "first"
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/test_interpolators" C_VISIBILITY_PRESET hidden)
target_include_directories(cv_test_first_interpolator PRIVATE "${CMAKE_SOURCE_DIR}")
add_dependencies(${CV_TARGET} cv_test_first_interpolator)
target_compile_definitions(${CV_TARGET} PRIVATE
  CV_TEST_INTERPOLATORS_DIR="${CMAKE_BINARY_DIR}/test_interpolators/")
# The plane bounds test runs a workspace in a session of its own: the launcher.
if(TARGET zodavozi)
  add_dependencies(${CV_TARGET} zodavozi)
endif()
