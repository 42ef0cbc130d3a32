# The query runs start the launcher built beside the benchmark (sqlite3, ogrinfo and
# ogr2ogr come from PATH).
add_dependencies(${CV_TARGET} zodavozi)
