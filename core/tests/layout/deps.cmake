# The layout tests render printed PDF pages with poppler's GLib interface onto Cairo
# surfaces of their own (the core library opens Cairo only on first use).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_LAYOUT_POPPLER REQUIRED IMPORTED_TARGET GLOBAL poppler-glib)
pkg_check_modules(CV_TEST_LAYOUT_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_LAYOUT_POPPLER PkgConfig::CV_TEST_LAYOUT_CAIRO)
