# Calls of outside library functions declared by compiled programs go through libffi,
# opened on first use (platform/outside_calls): only its header is used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_LANGUAGE_FFI REQUIRED libffi)
target_include_directories(${CV_TARGET} PRIVATE ${CV_LANGUAGE_FFI_INCLUDE_DIRS})
