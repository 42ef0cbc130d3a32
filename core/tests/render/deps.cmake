# Compiled alone:
# - its tests stand outside the file's anonymous namespace, so its helpers would meet
#   those of other files of the folder;
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/style_stored_form_test.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# - it reads the dialogs' drawing header, whose DrawRect rectangle cannot share a unit with
#   the graphics layer's DrawRect function that other files here read.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/dialog_surface_drawing_test.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
