# The benchmark compares with PROJ's library (Debian libproj-dev); the product does not
# link PROJ.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_PROJ REQUIRED IMPORTED_TARGET proj)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_PROJ)
