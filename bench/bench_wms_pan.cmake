# The WMS pan benchmark loads the web-service library from the program's folder and fetches
# the same maps with libcurl beside it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_BENCH_WMS_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_BENCH_WMS_CURL)
add_dependencies(${CV_TARGET} cvwebsvc)
