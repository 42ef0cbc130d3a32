# The output tests read the written images back with GDAL's readers and render printed
# PDF pages with poppler's GLib interface.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
pkg_check_modules(CV_TEST_POPPLER REQUIRED IMPORTED_TARGET GLOBAL poppler-glib)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_GDAL PkgConfig::CV_TEST_POPPLER)
