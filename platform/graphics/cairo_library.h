// Cairo, opened on first use (platform/deferred_libraries): a plain statement run never
// draws, and Cairo with its image, font and X libraries is much of what the loader would
// map at start-up. Every Cairo call of the system goes through Cairo(); the drawing
// layer's entries that make surfaces and regions check CairoReady() first and fail as
// they fail for any other reason when the library cannot be opened.
#pragma once

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

#define CV_CAIRO_FUNCTIONS(X) \
  X(cairo_arc) X(cairo_arc_negative) X(cairo_clip) X(cairo_close_path) X(cairo_create) \
  X(cairo_destroy) X(cairo_fill) X(cairo_fill_preserve) X(cairo_font_options_create) \
  X(cairo_font_options_destroy) X(cairo_font_options_set_antialias) \
  X(cairo_font_options_set_hint_metrics) X(cairo_font_options_set_hint_style) \
  X(cairo_get_antialias) X(cairo_get_source) X(cairo_get_target) X(cairo_glyph_path) X(cairo_image_surface_create) \
  X(cairo_image_surface_create_for_data) X(cairo_format_stride_for_width) \
  X(cairo_image_surface_create_from_png) X(cairo_image_surface_create_from_png_stream) \
  X(cairo_image_surface_get_data) X(cairo_image_surface_get_format) \
  X(cairo_image_surface_get_height) X(cairo_image_surface_get_stride) \
  X(cairo_image_surface_get_width) X(cairo_line_to) X(cairo_matrix_init_scale) \
  X(cairo_move_to) X(cairo_new_path) X(cairo_new_sub_path) X(cairo_paint) X(cairo_paint_with_alpha) \
  X(cairo_pattern_create_for_surface) X(cairo_pattern_destroy) X(cairo_pattern_reference) \
  X(cairo_pattern_set_extend) X(cairo_pattern_set_filter) X(cairo_pattern_set_matrix) \
  X(cairo_pdf_surface_create) X(cairo_pdf_surface_set_metadata) X(cairo_pop_group_to_source) X(cairo_ps_surface_create) \
  X(cairo_push_group) X(cairo_rectangle) X(cairo_region_contains_point) \
  X(cairo_region_copy) X(cairo_region_create) X(cairo_region_create_rectangle) \
  X(cairo_region_destroy) X(cairo_region_get_extents) X(cairo_region_get_rectangle) \
  X(cairo_region_intersect) X(cairo_region_is_empty) X(cairo_region_num_rectangles) \
  X(cairo_region_reference) X(cairo_region_status) X(cairo_region_subtract) \
  X(cairo_region_union) X(cairo_region_union_rectangle) X(cairo_region_xor) \
  X(cairo_reset_clip) X(cairo_restore) X(cairo_rotate) X(cairo_save) X(cairo_scale) \
  X(cairo_set_antialias) X(cairo_set_dash) X(cairo_set_fill_rule) X(cairo_set_line_cap) \
  X(cairo_set_line_join) X(cairo_set_line_width) X(cairo_set_operator) \
  X(cairo_set_scaled_font) X(cairo_set_source) X(cairo_set_source_rgb) \
  X(cairo_set_source_rgba) X(cairo_set_source_surface) X(cairo_show_page) X(cairo_status) \
  X(cairo_stroke) X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_flush) \
  X(cairo_surface_get_type) X(cairo_surface_mark_dirty) X(cairo_surface_reference) \
  X(cairo_surface_set_device_offset) X(cairo_surface_set_device_scale) \
  X(cairo_surface_status) X(cairo_surface_write_to_png) X(cairo_svg_surface_create) \
  X(cairo_translate)
CV_DEFERRED_FUNCTIONS(CairoFunctions, CV_CAIRO_FUNCTIONS);

extern DeferredTable<CairoFunctions> cairoLibrary;

// True when Cairo can be used (opening it on the first call).
inline bool CairoReady() { return cairoLibrary.Ready(); }
// The Cairo functions.
inline const CairoFunctions &Cairo() { return cairoLibrary.Get(); }

}  // namespace cv
