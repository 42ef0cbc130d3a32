# The programs driven through the program objects are assembled by the program tests'
# assembler of compiled programs.
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/programs/lxx_assembler_support.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/programs")
