# The grid interpolation benchmark runs our IDW plug-in beside GDAL's own gridding of the
# same points (GDALGridCreate, what gdal_grid does).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_GRID_GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_GRID_GDAL)
add_dependencies(${CV_TARGET} cv_interpolator_idw cv_interpolator_tin)
