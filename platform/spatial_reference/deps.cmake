# The .prj files of shapefiles are read through GDAL's spatial-reference library
# (OGRSpatialReference's C interface, Debian libgdal-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_GDAL)
