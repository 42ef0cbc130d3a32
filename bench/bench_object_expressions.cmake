# The object expression benchmark compares with a loop over the same table through GDAL's OGR.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_OBJEXPR_GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_OBJEXPR_GDAL)
