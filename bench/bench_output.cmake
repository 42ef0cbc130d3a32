# The output benchmark reads the counties fixture.
target_compile_definitions(${CV_TARGET} PRIVATE CV_FIXTURES_DIR="${CV_FIXTURES_DIR}")
