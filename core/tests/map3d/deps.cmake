# The prisms' cap triangulation is the 3D module's own plain C++ (no VTK): built here too, so
# that its tests call it directly.
target_sources(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/platform/vtk3d/cap_triangles.cpp")
target_include_directories(${CV_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}")
