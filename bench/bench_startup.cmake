# The start-up benchmark runs the launcher built beside it (and sqlite3 from PATH).
add_dependencies(${CV_TARGET} zodavozi)
