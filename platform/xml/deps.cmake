# The XML list files of the system (the NTv2 grid list) are parsed by libxml2 (Debian
# libxml2-dev), behind this layer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_LIBXML2 REQUIRED IMPORTED_TARGET GLOBAL libxml-2.0)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_LIBXML2)
