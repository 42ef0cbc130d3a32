# The drawing benchmark reads the counties fixture and compares with plain Cairo fills of the
# same rings (the floor of what the drawing layer can do on Cairo).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_CAIRO)
target_compile_definitions(${CV_TARGET} PRIVATE CV_FIXTURES_DIR="${CV_FIXTURES_DIR}")
