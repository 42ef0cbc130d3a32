# The spatial join benchmark makes its points with GDAL's OGR and compares with SpatiaLite
# (loaded into SQLite through libspatialite).
target_compile_definitions(${CV_TARGET} PRIVATE CV_FIXTURES_DIR="${CV_FIXTURES_DIR}")
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_JOIN_GDAL REQUIRED IMPORTED_TARGET gdal)
pkg_check_modules(CV_BENCH_JOIN_SPATIALITE REQUIRED IMPORTED_TARGET spatialite)
find_package(SQLite3 REQUIRED)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_JOIN_GDAL PkgConfig::CV_BENCH_JOIN_SPATIALITE
                      SQLite::SQLite3)
