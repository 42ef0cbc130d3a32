# The launcher as a process (the export and import statements as a user types them).
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/app/app_support.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/app")
