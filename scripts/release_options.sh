# The configuration of the Release tree, sourced by ./run.sh (the user's build) and by
# ./test.sh (CI's Release tree), so that CI compiles what users compile: the same build
# type, the same unity batches (cmake/unity_alone.cmake lists the files kept out of them)
# and the same link. Each adds only whether the tests are built.
#
# Link-time optimisation is off: linking the core that way costs a second compile of the
# whole core, which a small CI machine has no time for, and a product built with it would
# be a tree CI never built. CV_LTO=ON ./run.sh builds it so, as an opt-in (a longer build, a
# tree CI does not test). CV_UNITY_BATCH=0 compiles every file alone.
# shellcheck disable=SC2034
release_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DCV_UNITY_BATCH="${CV_UNITY_BATCH:-16}"
  -DCV_LTO="${CV_LTO:-OFF}"
)
