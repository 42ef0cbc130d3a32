# The launcher as a process (statements and menu commands as a user gives them).
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/app/app_support.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/app")
# The kill tests preload the step killer into the launchers they start.
add_dependencies(${CV_TARGET} cv_step_killer)
