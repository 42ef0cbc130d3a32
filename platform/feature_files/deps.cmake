# Feature files read through GDAL/OGR's vector drivers (Debian libgdal-dev): GML for the
# GML import. GDAL is opened on first use by its soname (platform/deferred_libraries), so
# only its headers are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_FEATURES_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
find_library(CV_FEATURES_GDAL_FILE gdal HINTS ${CV_FEATURES_GDAL_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_FEATURES_GDAL_SONAME "${CV_FEATURES_GDAL_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_FEATURES_GDAL_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_GDAL_SONAME="${CV_FEATURES_GDAL_SONAME}")
