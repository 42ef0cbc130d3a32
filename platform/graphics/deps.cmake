# Cairo draws behind the device contexts: image surfaces and PNG files, PDF, PostScript and
# SVG surfaces for printing and export.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_CAIRO)
# Text: Pango lays out and shapes (HarfBuzz, FriBidi) with fonts that fontconfig finds and
# FreeType reads; Cairo draws the glyphs.
pkg_check_modules(CV_PANGO REQUIRED IMPORTED_TARGET GLOBAL pangocairo pangoft2 fontconfig freetype2 harfbuzz fribidi)
target_link_libraries(${CV_TARGET} PUBLIC PkgConfig::CV_PANGO)
