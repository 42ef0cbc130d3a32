# ICU's collation (libicui18n) orders text in the locale's way. It is opened on first use by
# its soname (platform/deferred_libraries): a run that never compares texts in that order
# does not map it. Its functions carry ICU's version in their names (ucol_open_72), which
# the table finds through ICU's own renaming macros.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_COLLATION_ICU REQUIRED icu-i18n)
find_library(CV_ICU_I18N_FILE icui18n HINTS ${CV_COLLATION_ICU_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_ICU_I18N_SONAME "${CV_ICU_I18N_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_COLLATION_ICU_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_ICU_I18N_SONAME="${CV_ICU_I18N_SONAME}")
