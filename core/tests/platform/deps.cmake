# The PNG tests read the written files back with libpng (the core library opens it only on
# first use, so it is linked here).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_PLATFORM_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_PLATFORM_PNG)

# The outside libraries' tables are constants (constinit) for clang too, which the fuzz
# build uses: the table's header compiled with clang when it is installed.
find_program(CV_TEST_CLANGXX NAMES clang++)
if(CV_TEST_CLANGXX)
  add_test(NAME deferred_table_constant_clang
           COMMAND "${CV_TEST_CLANGXX}" -std=c++20 -fsyntax-only -I "${CMAKE_SOURCE_DIR}"
                   "${CMAKE_CURRENT_LIST_DIR}/deferred_table_constant.cpp")
endif()

# The geometry tests hold the layer's unions against GEOS's own, made in the test.
pkg_check_modules(CV_TEST_PLATFORM_GEOS REQUIRED IMPORTED_TARGET GLOBAL geos)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_PLATFORM_GEOS)
