# The map output tests read the written images back with GDAL's readers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_MAP_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_MAP_GDAL)
# Compiled alone: the file dialogs' kMsgFileNotFound and the virtual files' message of the
# same name cannot share a unit, and other files here read the latter.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/map_cosmetic_save_test.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
