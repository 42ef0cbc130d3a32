# The PNG tests read the written files back with libpng (the core library opens it only on
# first use, so it is linked here).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_PLATFORM_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_PLATFORM_PNG)
