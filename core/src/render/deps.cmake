# The pen pattern file (assembled by scripts/make_pen_patterns.py and committed) goes beside
# the core library, in the program folder where the support files are looked for.
set(CV_PEN_FILE_SRC "${CMAKE_SOURCE_DIR}/core/src/render/data/corvane.PEN")
set(CV_PEN_FILE_OUT "${CMAKE_BINARY_DIR}/lib/corvane.PEN")
add_custom_command(
  OUTPUT "${CV_PEN_FILE_OUT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/lib"
  COMMAND ${CMAKE_COMMAND} -E copy "${CV_PEN_FILE_SRC}" "${CV_PEN_FILE_OUT}"
  DEPENDS "${CV_PEN_FILE_SRC}"
  COMMENT "Copying the pen pattern file"
  VERBATIM)
add_custom_target(cv_pen_patterns ALL DEPENDS "${CV_PEN_FILE_OUT}")
add_dependencies(${CV_TARGET} cv_pen_patterns)
# Bitmap symbols are decoded and scaled with Cairo's image surfaces (the drawing layer's,
# through its table of Cairo functions: only Cairo's headers are used here).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_RENDER_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_include_directories(${CV_TARGET} PRIVATE ${CV_RENDER_CAIRO_INCLUDE_DIRS})
# The vector symbol file (assembled by scripts/make_vector_symbols.py and committed) goes
# beside the core library with the other support files.
set(CV_FNT_FILE_SRC "${CMAKE_SOURCE_DIR}/core/src/render/data/corvane.FNT")
set(CV_FNT_FILE_OUT "${CMAKE_BINARY_DIR}/lib/corvane.FNT")
add_custom_command(
  OUTPUT "${CV_FNT_FILE_OUT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/lib"
  COMMAND ${CMAKE_COMMAND} -E copy "${CV_FNT_FILE_SRC}" "${CV_FNT_FILE_OUT}"
  DEPENDS "${CV_FNT_FILE_SRC}"
  COMMENT "Copying the vector symbol file"
  VERBATIM)
add_custom_target(cv_vector_symbols ALL DEPENDS "${CV_FNT_FILE_OUT}")
add_dependencies(${CV_TARGET} cv_vector_symbols)
