# The prisms' cap triangulation is the 3D module's own plain C++ (no VTK): built here too, so
# that its tests call it directly.
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/platform/vtk3d/cap_triangles.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}")
# A printed 3D page is read back with the output tests' reader of printed pages (poppler's
# GLib interface onto Cairo surfaces of its own).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_TEST_MAP3D_POPPLER REQUIRED IMPORTED_TARGET GLOBAL poppler-glib)
pkg_check_modules(CV_TEST_MAP3D_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/output/pdf_support.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/core/tests/output")
target_link_libraries(${CV_TARGET} PRIVATE PkgConfig::CV_TEST_MAP3D_POPPLER PkgConfig::CV_TEST_MAP3D_CAIRO)
