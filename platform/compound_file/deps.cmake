# Compound files (structured storage) are written with libgsf (Debian libgsf-1-dev), opened
# on first use by its soname (platform/deferred_libraries): only its headers are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_GSF REQUIRED libgsf-1)
find_library(CV_GSF_FILE gsf-1 HINTS ${CV_GSF_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_GSF_SONAME "${CV_GSF_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_GSF_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_GSF_SONAME="${CV_GSF_SONAME}")
