# The benchmark opens a fixture table and compares a scan with SQLite's.
target_compile_definitions(${CV_TARGET} PRIVATE CV_FIXTURES_DIR="${CV_FIXTURES_DIR}")
find_package(SQLite3 REQUIRED)
target_link_libraries(${CV_TARGET} PRIVATE SQLite::SQLite3)
