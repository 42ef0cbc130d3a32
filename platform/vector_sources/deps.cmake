# Vector data sets of other formats (GeoPackage, GeoJSON, KML, GML, CSV, PostGIS ...) are
# read through GDAL/OGR's vector drivers (Debian libgdal-dev), opened on first use by its
# soname (platform/deferred_libraries): only GDAL's headers are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_VECTOR_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
find_library(CV_VECTOR_GDAL_FILE gdal HINTS ${CV_VECTOR_GDAL_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_VECTOR_GDAL_SONAME "${CV_VECTOR_GDAL_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_VECTOR_GDAL_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_GDAL_SONAME="${CV_VECTOR_GDAL_SONAME}")
