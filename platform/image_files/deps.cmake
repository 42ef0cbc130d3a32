# Raster image files: PNG through libpng (Debian libpng-dev); the other formats through
# GDAL's raster drivers (Debian libgdal-dev). Both are opened on first use by their sonames
# (platform/deferred_libraries), so only their headers are used here. The pixels come
# from the drawing layer's Cairo image surfaces.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_IMAGE_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
pkg_check_modules(CV_IMAGE_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
pkg_check_modules(CV_IMAGE_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
find_library(CV_IMAGE_GDAL_FILE gdal HINTS ${CV_IMAGE_GDAL_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_IMAGE_GDAL_SONAME "${CV_IMAGE_GDAL_FILE}")
find_library(CV_IMAGE_PNG_FILE NAMES ${CV_IMAGE_PNG_LIBRARIES} png HINTS ${CV_IMAGE_PNG_LIBRARY_DIRS} REQUIRED)
cv_deferred_soname(CV_IMAGE_PNG_SONAME "${CV_IMAGE_PNG_FILE}")
target_include_directories(${CV_TARGET} PRIVATE ${CV_IMAGE_GDAL_INCLUDE_DIRS} ${CV_IMAGE_CAIRO_INCLUDE_DIRS}
                                               ${CV_IMAGE_PNG_INCLUDE_DIRS})
target_compile_definitions(${CV_TARGET} PRIVATE CV_GDAL_SONAME="${CV_IMAGE_GDAL_SONAME}"
                                                CV_PNG_SONAME="${CV_IMAGE_PNG_SONAME}")
