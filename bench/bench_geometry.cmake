# The geometry benchmarks read the shared fixtures (the counties and states tables).
target_compile_definitions(${CV_TARGET} PRIVATE CV_FIXTURES_DIR="${CV_FIXTURES_DIR}")
