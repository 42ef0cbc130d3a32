# The .prj files of shapefiles are read through GDAL's spatial-reference library
# (OGRSpatialReference's C interface, Debian libgdal-dev), opened on first use by its
# soname (platform/deferred_libraries): only GDAL's headers are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
find_library(CV_SRS_GDAL_FILE gdal HINTS ${CV_GDAL_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_SRS_GDAL_SONAME "${CV_SRS_GDAL_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_GDAL_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_GDAL_SONAME="${CV_SRS_GDAL_SONAME}")
