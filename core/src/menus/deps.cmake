# The menu definition file (Lexaform menu statements) goes beside the core library with the
# other support files, where start-up looks for it.
set(CV_MNU_FILE_SRC "${CMAKE_SOURCE_DIR}/core/src/menus/data/corvane.MNU")
set(CV_MNU_FILE_OUT "${CMAKE_BINARY_DIR}/lib/corvane.MNU")
add_custom_command(
  OUTPUT "${CV_MNU_FILE_OUT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/lib"
  COMMAND ${CMAKE_COMMAND} -E copy "${CV_MNU_FILE_SRC}" "${CV_MNU_FILE_OUT}"
  DEPENDS "${CV_MNU_FILE_SRC}"
  COMMENT "Copying the menu definition file"
  VERBATIM)
add_custom_target(cv_menu_file ALL DEPENDS "${CV_MNU_FILE_OUT}")
add_dependencies(${CV_TARGET} cv_menu_file)
