# The program's help: the user's guide (docs/guide, Markdown) turned into HTML pages at
# build time by scripts/build_guide.py over Python's Markdown library (Debian's
# python3-markdown, in scripts/packages/app.txt). The pages and the table of help topics go
# to the share folder of the build tree (share/corvane/guide, beside lib/), where the
# program looks for them, and are installed to the same place.
set(CV_GUIDE_DIR "${CMAKE_BINARY_DIR}/share/corvane/guide" CACHE INTERNAL "")
file(GLOB CV_GUIDE_PAGES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/docs/guide/*.md")
set(CV_GUIDE_TOPICS "${CMAKE_SOURCE_DIR}/docs/guide/help_topics.txt")

# The interpreter that has the library: Debian's own first (a Python of the user's may
# lack the distribution's modules), else the one CMake finds.
find_package(Python3 COMPONENTS Interpreter)
set(CV_GUIDE_PYTHON "")
foreach(candidate /usr/bin/python3 "${Python3_EXECUTABLE}")
  if(candidate AND EXISTS "${candidate}")
    execute_process(COMMAND "${candidate}" -c "import markdown"
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
      set(CV_GUIDE_PYTHON "${candidate}")
      break()
    endif()
  endif()
endforeach()
if(NOT CV_GUIDE_PYTHON)
  message(FATAL_ERROR "The help (the user's guide as HTML) needs Python's Markdown library: "
                      "install python3-markdown (scripts/deps.sh installs it)")
endif()

set(cv_guide_outputs "${CV_GUIDE_DIR}/help_topics.txt")
foreach(page ${CV_GUIDE_PAGES})
  get_filename_component(name "${page}" NAME_WE)
  if(name STREQUAL "README")
    set(name index)
  endif()
  list(APPEND cv_guide_outputs "${CV_GUIDE_DIR}/${name}.html")
endforeach()
add_custom_command(
  OUTPUT ${cv_guide_outputs}
  COMMAND "${CV_GUIDE_PYTHON}" "${CMAKE_SOURCE_DIR}/scripts/build_guide.py" --out "${CV_GUIDE_DIR}"
          --topics "${CV_GUIDE_TOPICS}" "${CMAKE_SOURCE_DIR}/docs/guide"
  DEPENDS ${CV_GUIDE_PAGES} "${CV_GUIDE_TOPICS}" "${CMAKE_SOURCE_DIR}/scripts/build_guide.py"
  COMMENT "Making the help pages of the user's guide"
  VERBATIM)
add_custom_target(cv_guide ALL DEPENDS ${cv_guide_outputs})
include(GNUInstallDirs)
install(DIRECTORY "${CV_GUIDE_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/corvane/guide")
