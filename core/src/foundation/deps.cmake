# Character-set conversion and case mapping of the system code page (ICU's common library).
# Collation is ICU's other library, opened on first use (platform/collation): only its
# header is used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(CV_FOUNDATION_ICU_I18N REQUIRED icu-i18n)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_ICU)
target_include_directories(${CV_TARGET} PRIVATE ${CV_FOUNDATION_ICU_I18N_INCLUDE_DIRS})
