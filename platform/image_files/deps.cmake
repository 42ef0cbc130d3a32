# Raster image files: PNG through libpng (Debian libpng-dev, linked: Cairo loads it
# anyway); the other formats through GDAL's raster drivers (Debian libgdal-dev), opened on
# first use by its soname (platform/deferred_libraries), so only GDAL's headers are used
# here. The pixels come from the drawing layer's Cairo image surfaces.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_IMAGE_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
pkg_check_modules(CV_IMAGE_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
pkg_check_modules(CV_IMAGE_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
find_library(CV_IMAGE_GDAL_FILE gdal HINTS ${CV_IMAGE_GDAL_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_IMAGE_GDAL_SONAME "${CV_IMAGE_GDAL_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_IMAGE_GDAL_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_GDAL_SONAME="${CV_IMAGE_GDAL_SONAME}")
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_IMAGE_CAIRO PkgConfig::CV_IMAGE_PNG)
