# The expression benchmark compares with SQLite's own expression evaluation (Debian
# libsqlite3-dev): the same expression over the same million rows of an in-memory table.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_SQLITE3)
