# GNU readline gives the terminal line editing and history when a person types statements.
# It is opened on first use by its soname (platform/deferred_libraries): statements piped
# in or read from a file never need it. Without the library the terminal still works, with
# the line editing of the terminal itself.
find_library(CV_READLINE_LIBRARY readline)
find_path(CV_READLINE_INCLUDE_DIR readline/readline.h)
if(CV_READLINE_LIBRARY AND CV_READLINE_INCLUDE_DIR)
  cv_deferred_soname(CV_READLINE_SONAME "${CV_READLINE_LIBRARY}")
  target_include_directories(${CV_TARGET} PRIVATE "${CV_READLINE_INCLUDE_DIR}")
  target_compile_definitions(${CV_TARGET} PRIVATE CV_HAVE_READLINE=1
                             CV_READLINE_SONAME="${CV_READLINE_SONAME}")
endif()
