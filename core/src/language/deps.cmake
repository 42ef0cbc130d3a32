# Calls of outside library functions declared by compiled programs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_FFI REQUIRED IMPORTED_TARGET libffi)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_FFI)
