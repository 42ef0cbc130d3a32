# The XML list files of the system (the NTv2 grid list) are parsed by libxml2 (Debian
# libxml2-dev), behind this layer, opened on first use by its soname
# (platform/deferred_libraries): only its headers are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_LIBXML2 REQUIRED IMPORTED_TARGET GLOBAL libxml-2.0)
find_library(CV_LIBXML2_FILE xml2 HINTS ${CV_LIBXML2_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_XML_SONAME "${CV_LIBXML2_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_LIBXML2_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_XML_SONAME="${CV_XML_SONAME}")
