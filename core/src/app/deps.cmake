# Line editing and history for the terminal when a person types statements, through the
# line editor opened on first use (platform/line_editor); without the library the terminal
# still works, with the line editing of the terminal itself.
find_library(CV_READLINE_LIBRARY readline)
find_path(CV_READLINE_INCLUDE_DIR readline/readline.h)
if(CV_READLINE_LIBRARY AND CV_READLINE_INCLUDE_DIR)
  target_include_directories(${CV_TARGET} PRIVATE "${CV_READLINE_INCLUDE_DIR}")
  target_compile_definitions(${CV_TARGET} PRIVATE CV_HAVE_READLINE=1)
endif()
