# ICU's common library (libicuuc, with libicudata under it) is opened on first use by its
# soname (platform/deferred_libraries): a run whose text is ASCII alone never maps it. Its
# functions carry ICU's version in their names (ucnv_open_72), which the table finds
# through ICU's own renaming macros.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_UNICODE_ICU REQUIRED icu-uc)
find_library(CV_ICU_UC_FILE icuuc HINTS ${CV_UNICODE_ICU_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_ICU_UC_SONAME "${CV_ICU_UC_FILE}")
target_include_directories(${CV_TARGET} PUBLIC ${CV_UNICODE_ICU_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_ICU_UC_SONAME="${CV_ICU_UC_SONAME}")
