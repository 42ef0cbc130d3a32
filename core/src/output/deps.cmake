# The print job scales the PDF surface of the drawing layer to the printer's device pixels
# through Cairo.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_OUTPUT_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_OUTPUT_CAIRO)
