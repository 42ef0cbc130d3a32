# The window-query benchmark compares with SQLite's R*Tree (Debian libsqlite3-dev); the
# product does not link SQLite for this.
find_package(SQLite3 REQUIRED)
target_link_libraries(${CV_TARGET} PRIVATE SQLite::SQLite3)
