# The output tests read the written images back with GDAL's readers and render printed
# PDF pages with poppler's GLib interface.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
pkg_check_modules(CV_TEST_POPPLER REQUIRED IMPORTED_TARGET GLOBAL poppler-glib)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_GDAL PkgConfig::CV_TEST_POPPLER)
# The tests paint the PDF pages onto Cairo surfaces of their own (the core library opens
# Cairo only on first use, so it is linked here).
pkg_check_modules(CV_TEST_OUTPUT_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_OUTPUT_CAIRO)
