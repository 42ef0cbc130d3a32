# Access databases (.mdb) are read through mdbtools' library (Debian mdbtools-dev), opened
# on first use by its soname (platform/deferred_libraries): only its header is used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_LIBMDB REQUIRED libmdb)
find_library(CV_LIBMDB_FILE mdb HINTS ${CV_LIBMDB_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_LIBMDB_SONAME "${CV_LIBMDB_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_LIBMDB_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_LIBMDB_SONAME="${CV_LIBMDB_SONAME}")
