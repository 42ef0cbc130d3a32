# libffi makes the calls of outside library functions that compiled programs declare. It is
# opened on first use by its soname (platform/deferred_libraries): most runs call none.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_FFI REQUIRED IMPORTED_TARGET GLOBAL libffi)
find_library(CV_FFI_FILE ffi HINTS ${CV_FFI_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_FFI_SONAME "${CV_FFI_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_FFI_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_FFI_SONAME="${CV_FFI_SONAME}")
