# The long-line benchmark runs the launcher built beside it.
add_dependencies(${CV_TARGET} zodavozi)
