// The text libraries of the drawing layer (Pango with its Cairo and fontconfig back ends,
// GLib's object system, fontconfig, FreeType), opened on first use like Cairo
// (cairo_library.h): one table per library. The text services check TextLibrariesReady()
// where they begin; the calls behind them reach each table through its accessor.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <glib-object.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/deferred_libraries/deferred_library.h"
#include "platform/graphics/cairo_library.h"

namespace cv {

// Lists, library by library, the functions the text code calls, and declares for each library a
// table type, its one shared table and a short accessor. Code calls through the accessor, as in
// Pango().pango_layout_new(context), so a function must be named in its library's list before it
// can be called this way. The library headers supply the types and constants, and
// TextLibrariesReady() asks every table, Cairo's included, whether it can be used.
#define CV_PANGO_FUNCTIONS(X) \
  X(pango_attr_list_insert) X(pango_attr_list_new) X(pango_attr_list_unref) \
  X(pango_attr_strikethrough_new) X(pango_attr_underline_new) X(pango_context_get_base_dir) \
  X(pango_context_get_font_map) X(pango_context_get_metrics) X(pango_context_set_base_dir) \
  X(pango_context_set_round_glyph_positions) X(pango_font_description_free) \
  X(pango_font_description_new) X(pango_font_description_set_absolute_size) \
  X(pango_font_description_set_family) X(pango_font_description_set_style) \
  X(pango_font_description_set_weight) X(pango_font_map_create_context) \
  X(pango_font_metrics_get_ascent) X(pango_font_metrics_get_descent) \
  X(pango_font_metrics_get_height) X(pango_font_metrics_unref) X(pango_glyph_string_free) \
  X(pango_glyph_string_get_width) X(pango_glyph_string_new) X(pango_item_free) \
  X(pango_itemize_with_base_dir) X(pango_layout_context_changed) \
  X(pango_layout_get_context) X(pango_layout_get_line_readonly) \
  X(pango_layout_line_get_extents) X(pango_layout_new) X(pango_layout_set_attributes) \
  X(pango_layout_set_auto_dir) X(pango_layout_set_font_description) \
  X(pango_layout_set_single_paragraph_mode) X(pango_layout_set_text) X(pango_shape_with_flags)
CV_DEFERRED_FUNCTIONS(PangoFunctions, CV_PANGO_FUNCTIONS);
// Defined with constinit in text_libraries.cpp, so the table is set up before any dynamic
// initialiser runs and does not depend on the order of static objects.
extern DeferredTable<PangoFunctions> pangoLibrary;
inline const PangoFunctions &Pango() { return pangoLibrary.Get(); }

// Pango's Cairo back end is a library of its own, so its functions need a list apart from Pango's.
// GlyphsPath uses it to get the Cairo font behind a Pango font.
#define CV_PANGOCAIRO_FUNCTIONS(X) \
  X(pango_cairo_context_set_font_options) X(pango_cairo_context_set_resolution) \
  X(pango_cairo_font_get_scaled_font) X(pango_cairo_font_get_type) \
  X(pango_cairo_font_map_new) X(pango_cairo_font_map_set_default) \
  X(pango_cairo_layout_line_path) X(pango_cairo_show_layout_line)
CV_DEFERRED_FUNCTIONS(PangoCairoFunctions, CV_PANGOCAIRO_FUNCTIONS);
extern DeferredTable<PangoCairoFunctions> pangoCairoLibrary;
inline const PangoCairoFunctions &PangoCairo() { return pangoCairoLibrary.Get(); }

// Used when the process ends: the type function confirms that the font map is fontconfig's before
// the map is cast and asked for its configuration.
#define CV_PANGOFT2_FUNCTIONS(X) \
  X(pango_fc_font_map_get_config) X(pango_fc_font_map_get_type)
CV_DEFERRED_FUNCTIONS(PangoFt2Functions, CV_PANGOFT2_FUNCTIONS);
extern DeferredTable<PangoFt2Functions> pangoFt2Library;
inline const PangoFt2Functions &PangoFt2() { return pangoFt2Library.Get(); }

// GLib also defines g_object_ref as a function-like macro. It does not expand in this list, where
// no parenthesis follows the name, but calls must wrap the member in parentheses, as in
// (GObject().g_object_ref)(f).
#define CV_GOBJECT_FUNCTIONS(X) \
  X(g_object_ref) X(g_object_unref) X(g_type_is_a)
CV_DEFERRED_FUNCTIONS(GObjectFunctions, CV_GOBJECT_FUNCTIONS);
extern DeferredTable<GObjectFunctions> gObjectLibrary;
inline const GObjectFunctions &GObject() { return gObjectLibrary.Get(); }

// Stepping to the next character has no entry, because GLib does it with a macro over a table
// variable; NextUtf8Char does that work instead.
#define CV_GLIB_FUNCTIONS(X) \
  X(g_list_free_full) X(g_list_length) X(g_utf8_get_char_validated) X(g_utf8_validate)
CV_DEFERRED_FUNCTIONS(GLibFunctions, CV_GLIB_FUNCTIONS);
extern DeferredTable<GLibFunctions> gLibLibrary;
inline const GLibFunctions &GLib() { return gLibLibrary.Get(); }

// Patterns, font sets and object sets belong to the caller that makes them, so the matching
// Destroy functions are listed with the calls that create them.
#define CV_FONTCONFIG_FUNCTIONS(X) \
  X(FcCharSetHasChar) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontList) \
  X(FcFontMatch) X(FcFontSetDestroy) X(FcObjectSetBuild) X(FcObjectSetDestroy) \
  X(FcPatternAddInteger) X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy) \
  X(FcPatternGetBool) X(FcPatternGetCharSet) X(FcPatternGetInteger) X(FcPatternGetString) \
  X(FcPatternIterGetObject) X(FcPatternIterGetValue) X(FcPatternIterIsValid) \
  X(FcPatternIterNext) X(FcPatternIterStart) X(FcPatternIterValueCount)
CV_DEFERRED_FUNCTIONS(FontconfigFunctions, CV_FONTCONFIG_FUNCTIONS);
extern DeferredTable<FontconfigFunctions> fontconfigLibrary;
inline const FontconfigFunctions &Fontconfig() { return fontconfigLibrary.Get(); }

// FT_Init_FreeType comes first, as FT_New_Face needs its library handle. A table from
// FT_Get_Sfnt_Table belongs to the face and is gone after FT_Done_Face.
#define CV_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_Face) X(FT_Done_FreeType) X(FT_Get_Sfnt_Table) X(FT_Init_FreeType) \
  X(FT_New_Face)
CV_DEFERRED_FUNCTIONS(FreeTypeFunctions, CV_FREETYPE_FUNCTIONS);
extern DeferredTable<FreeTypeFunctions> freeTypeLibrary;
inline const FreeTypeFunctions &FreeType() { return freeTypeLibrary.Get(); }

// True when Cairo and every text library can be used (opening them on the first call).
bool TextLibrariesReady();

}  // namespace cv
