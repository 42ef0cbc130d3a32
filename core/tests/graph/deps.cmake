# A printed graph page is read back with the output tests' reader of printed pages
# (poppler's GLib interface onto Cairo surfaces of its own).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_GRAPH_POPPLER REQUIRED IMPORTED_TARGET GLOBAL poppler-glib)
pkg_check_modules(CV_TEST_GRAPH_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/output/pdf_support.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/output")
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_GRAPH_POPPLER PkgConfig::CV_TEST_GRAPH_CAIRO)
