# The desktop's tests run programs assembled from listings, as the programs' tests do.
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/programs/lxx_assembler_support.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/programs")
