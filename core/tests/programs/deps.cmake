# The outside library that the test programs call.
if(NOT TARGET cv_outside_test_library)
  add_library(cv_outside_test_library SHARED
    "${CMAKE_CURRENT_LIST_DIR}/outside_library/outside_library.c")
  set_target_properties(cv_outside_test_library PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/test_libraries")
endif()
add_dependencies(${CV_TARGET} cv_outside_test_library)
target_compile_definitions(${CV_TARGET} PRIVATE
  CV_OUTSIDE_LIBRARY="$<TARGET_FILE:cv_outside_test_library>")
# Its tests stand outside the file's anonymous namespace: compiled alone, its helpers
# cannot meet those of other files of the folder.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/custom_dialog_test.cpp"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
