# The prisms' cap triangulation is the 3D module's own plain C++ (no VTK): built here too, so
# that its tests call it directly.
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/platform/vtk3d/cap_triangles.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}")
# A printed 3D page is read back with the output tests' reader of printed pages.
include("${CMAKE_SOURCE_DIR}/core/tests/output/pdf_support.cmake")
