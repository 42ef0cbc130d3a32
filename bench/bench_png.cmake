# The PNG benchmark compares with Cairo's PNG writer and GDAL's PNG driver.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_PNG_CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(CV_BENCH_PNG_GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_PNG_CAIRO PkgConfig::CV_BENCH_PNG_GDAL)
