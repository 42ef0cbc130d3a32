# Compiled alone: it reads the dialogs' drawing header, whose DrawRect rectangle cannot
# share a unit with the graphics layer's DrawRect function that other files here read.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/window_prefs_dialogs_test.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Compiled alone: it reads the dialogs' drawing header beside the graphics layer's.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/about_pictures_test.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/popup_menu_control_test.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The kill tests preload the step killer into the launchers they start.
add_dependencies(${CV_TARGET} cv_step_killer)
# The programs started through the launcher are assembled by the program tests' assembler
# of compiled programs.
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/programs/lxx_assembler_support.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/programs")
