# Cairo draws behind the device contexts: image surfaces and PNG files, PDF, PostScript and
# SVG surfaces for printing and export. Text: Pango lays out and shapes (HarfBuzz, FriBidi)
# with fonts that fontconfig finds and FreeType reads; Cairo draws the glyphs. All of them
# are opened on first use by their sonames (platform/deferred_libraries): only their
# headers are used here, so a process that never draws does not map them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
pkg_check_modules(CV_PANGO REQUIRED IMPORTED_TARGET GLOBAL pangocairo pangoft2 fontconfig freetype2 harfbuzz fribidi)
target_include_directories(${CV_TARGET} PUBLIC ${CV_CAIRO_INCLUDE_DIRS} ${CV_PANGO_INCLUDE_DIRS})
foreach(cv_graphics_pair "CAIRO;cairo" "PANGO;pango-1.0" "PANGOCAIRO;pangocairo-1.0" "PANGOFT2;pangoft2-1.0"
             "GOBJECT;gobject-2.0" "GLIB;glib-2.0" "FONTCONFIG;fontconfig" "FREETYPE;freetype")
  list(GET cv_graphics_pair 0 cv_graphics_key)
  list(GET cv_graphics_pair 1 cv_graphics_library)
  find_library(CV_GRAPHICS_${cv_graphics_key}_FILE ${cv_graphics_library}
               HINTS ${CV_CAIRO_LIBRARY_DIRS} ${CV_PANGO_LIBRARY_DIRS} REQUIRED)
  cv_deferred_soname(cv_graphics_soname "${CV_GRAPHICS_${cv_graphics_key}_FILE}")
  target_compile_definitions(${CV_TARGET} PRIVATE CV_${cv_graphics_key}_SONAME="${cv_graphics_soname}")
endforeach()
