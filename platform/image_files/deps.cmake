# Raster image files are written through GDAL's raster drivers (Debian libgdal-dev);
# the pixels come from the drawing layer's Cairo image surfaces.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_IMAGE_GDAL REQUIRED IMPORTED_TARGET GLOBAL gdal)
pkg_check_modules(CV_IMAGE_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_IMAGE_GDAL PkgConfig::CV_IMAGE_CAIRO)
