# Character-set conversion and case mapping of the system code page: ICU's common library,
# opened on first use (platform/unicode). Collation is ICU's other library, also opened on
# first use (platform/collation): only the headers of both are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_FOUNDATION_ICU_UC REQUIRED icu-uc)
pkg_check_modules(CV_FOUNDATION_ICU_I18N REQUIRED icu-i18n)
target_include_directories(${CV_TARGET} PRIVATE ${CV_FOUNDATION_ICU_UC_INCLUDE_DIRS}
                           ${CV_FOUNDATION_ICU_I18N_INCLUDE_DIRS})
