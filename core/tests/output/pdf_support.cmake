# Test programs of other layers that read printed pages back link the output tests' reader
# of printed pages (poppler's GLib interface onto Cairo surfaces of its own). Included from
# their deps.cmake, with CV_TARGET set.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_PDF_POPPLER REQUIRED IMPORTED_TARGET GLOBAL poppler-glib)
pkg_check_modules(CV_TEST_PDF_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/output/pdf_support.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/output")
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_PDF_POPPLER PkgConfig::CV_TEST_PDF_CAIRO)
