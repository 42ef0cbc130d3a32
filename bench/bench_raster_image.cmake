# The raster image benchmark makes its large GeoTIFF and reads it directly with GDAL.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_RASTER_GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_RASTER_GDAL)
add_dependencies(${CV_TARGET} cvraster)
