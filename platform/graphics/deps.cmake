# Cairo draws behind the device contexts: image surfaces and PNG files, PDF, PostScript and
# SVG surfaces for printing and export.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_CAIRO)
