# Character-set conversion, case mapping and collation of the system code page.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_ICU)
