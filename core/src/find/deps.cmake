# The default abbreviation file of Find goes beside the core library with the other
# support files, where the first search with abbreviations looks for it.
set(CV_ABB_FILE_SRC "${CMAKE_SOURCE_DIR}/core/src/find/data/corvane.ABB")
set(CV_ABB_FILE_OUT "${CMAKE_BINARY_DIR}/lib/corvane.ABB")
add_custom_command(
  OUTPUT "${CV_ABB_FILE_OUT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/lib"
  COMMAND ${CMAKE_COMMAND} -E copy "${CV_ABB_FILE_SRC}" "${CV_ABB_FILE_OUT}"
  DEPENDS "${CV_ABB_FILE_SRC}"
  COMMENT "Copying the abbreviation file"
  VERBATIM)
add_custom_target(cv_abbreviation_file ALL DEPENDS "${CV_ABB_FILE_OUT}")
add_dependencies(${CV_TARGET} cv_abbreviation_file)
