# The drawing memory test makes its large image and reads the size of GDAL's block cache with
# GDAL's own library (the one the raster engine loads).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_RASTERS_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_RASTERS_GDAL)
