/*
 * Turns a PDF's first page into pixels that outlive poppler and Cairo: it is drawn on a temporary
 * image surface, whose rows are copied into the caller's vector before everything is released.
 */
#include "pdf_support.h"

#include <cairo.h>

#include <cmath>

namespace outputtest {

// The caller owns the returned document and releases it with g_object_unref.
PopplerDocument *OpenPdf(const std::string &path) {
  GError *error = nullptr;
  gchar *uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  // Opened only once the URI exists, so error is still null here, as GLib requires.
  PopplerDocument *doc = uri ? poppler_document_new_from_file(uri, nullptr, &error) : nullptr;
  g_free(uri);
  if (error) g_error_free(error);
  return doc;
}

bool RenderPdf(const std::string &path, RenderedPage *out, double scale) {
  PopplerDocument *doc = OpenPdf(path);
  if (!doc) return false;
  out->pages = poppler_document_get_n_pages(doc);
  PopplerPage *page = poppler_document_get_page(doc, 0);
  if (!page) {
    g_object_unref(doc);
    return false;
  }
  poppler_page_get_size(page, &out->width, &out->height);
  // Rounded up to keep a fractional edge: 595.28 points at scale 1 give 596 columns.
  const int w = static_cast<int>(std::ceil(out->width * scale)), h = static_cast<int>(std::ceil(out->height * scale));
  out->columns = w;
  out->rows = h;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t *cr = cairo_create(surface);
  // A new surface starts black and poppler paints no paper.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  poppler_page_render_for_printing(page, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Cairo's stride is in bytes; At() steps in 4-byte pixels.
  out->stride = cairo_image_surface_get_stride(surface) / 4;
  const auto *data = reinterpret_cast<const std::uint32_t *>(cairo_image_surface_get_data(surface));
  out->pixels.assign(data, data + static_cast<std::size_t>(out->stride) * h);
  cairo_surface_destroy(surface);
  g_object_unref(page);
  g_object_unref(doc);
  return true;
}

}  // namespace outputtest
