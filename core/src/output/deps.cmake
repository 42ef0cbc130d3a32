# The print job scales the PDF surface of the drawing layer to the printer's device pixels
# through Cairo (the drawing layer's table of its functions: only Cairo's headers here).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_OUTPUT_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_include_directories(${CV_TARGET} PRIVATE ${CV_OUTPUT_CAIRO_INCLUDE_DIRS})
