# The relief shading benchmark compares with GDAL's own hill shading (GDALDEMProcessing) in
# the same process; it shades through the grid engine library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_RELIEF_GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_RELIEF_GDAL)
add_dependencies(${CV_TARGET} cvgrid)
