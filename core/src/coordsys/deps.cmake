# The projection file (made by scripts/make_projection_file.py from PROJ's EPSG data and
# committed) goes beside the core library, in the program folder where the support files
# are looked for.
set(CV_PRJ_FILE_SRC "${CMAKE_SOURCE_DIR}/core/src/coordsys/data/corvane.PRJ")
set(CV_PRJ_FILE_OUT "${CMAKE_BINARY_DIR}/lib/corvane.PRJ")
add_custom_command(
  OUTPUT "${CV_PRJ_FILE_OUT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/lib"
  COMMAND ${CMAKE_COMMAND} -E copy "${CV_PRJ_FILE_SRC}" "${CV_PRJ_FILE_OUT}"
  DEPENDS "${CV_PRJ_FILE_SRC}"
  COMMENT "Copying the projection file"
  VERBATIM)
add_custom_target(cv_projection_file ALL DEPENDS "${CV_PRJ_FILE_OUT}")
add_dependencies(${CV_TARGET} cv_projection_file)
