# Compiled alone: they read the graphics layer's header, whose DrawRect function cannot
# share a unit with the dialogs' DrawRect rectangle that other files here read.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/tool_windows_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/window_painting_test.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
