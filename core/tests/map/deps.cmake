# The map output tests read the written images back with GDAL's readers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_MAP_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_MAP_GDAL)
