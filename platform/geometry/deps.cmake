# The geometry engines of the system run on GEOS through its C API (Debian libgeos-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_GEOS REQUIRED IMPORTED_TARGET GLOBAL geos)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_GEOS)
