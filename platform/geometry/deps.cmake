# The geometry engines of the system run on GEOS through its C API (Debian libgeos-dev),
# opened on first use by its soname (platform/deferred_libraries): only GEOS's header is
# used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_GEOS REQUIRED IMPORTED_TARGET GLOBAL geos)
find_library(CV_GEOS_C_FILE geos_c HINTS ${CV_GEOS_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_GEOS_SONAME "${CV_GEOS_C_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_GEOS_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_GEOS_SONAME="${CV_GEOS_SONAME}")
