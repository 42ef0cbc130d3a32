# The raster redraw benchmark compares with GDAL's warper in the same process; it draws
# through the raster engine library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_REDRAW_GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_REDRAW_GDAL)
add_dependencies(${CV_TARGET} cvraster)
