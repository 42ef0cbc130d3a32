/*
 * Gives the layout tests something to measure: the front layout window, a layout or PDF page
 * turned into pixels, and the exit status of the program run as a process. PrepareDrawing has to
 * run before a layout is drawn. An image from DrawLayoutImage goes to InkInRect and a PdfPage
 * filled by RenderPdfPage goes to InkInPdf; both count every pixel that is not pure white, so a
 * test can check where something was drawn without knowing its colours.
 */
#include "layout_support.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <poppler.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "render/drawing.h"
#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "foundation/paths.h"
#include "platform/graphics/graphics.h"
#include "platform/printing/printers.h"
#include "render/symbols.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace layouttest {

cv::FwObject FrontLayout() { return cv::GetTopWindowOfType(cv::kWinLayout); }
cv::LayoutRecord *FrontRecord() { return cv::GetLayoutRecord(FrontLayout()); }

int CountLayouts() {
  int n = 0;
  // A layout already marked as closing still turns up in this walk, so it is left out of the
  // count.
  cv::WindowCursor cursor;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor)) n += r->type == cv::kWinLayout && !r->closing;
  return n;
}

void PrepareDrawing() {
  cv::InitUserFolders();
  cv::SetScreenResolution(96, 96);
  cv::ResetDisplayScale();
  cv::InitFonts();
  cv::LoadVectorSymbols();
  // Loaded only when there are none, so each test can call this again.
  if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
  cv::SetSystemPrintersEnabled(false);
}

// Returns 0 when the window has no layout record or the image cannot be made; otherwise the caller
// owns the image and releases it with DestroyDrawTarget. A view of 0,0 to 6,5 on 600 x 500 pixels
// gives 100 pixels an inch, so page point (4, 1) lands on pixel (400, 100).
cv::FwObject DrawLayoutImage(cv::FwObject window, double x1, double y1, double x2, double y2, int width,
                             int height) {
  cv::LayoutRecord *l = cv::GetLayoutRecord(window);
  if (!l) return 0;
  cv::FwObject target = cv::CreateImageDrawTarget(width, height);
  if (!target) return 0;
  cv::DrawLayoutContents(window, l, target, cv::IntRect{0, 0, width, height}, cv::DblRect{x1, y1, x2, y2},
                         cv::kLayoutDrawExport);
  return target;
}

// The right and bottom edges are excluded, and the rectangle is not clipped to the image here.
int InkInRect(cv::FwObject target, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += (cv::GetDrawPixel(target, x, y) & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

// Pages count from 0. When the page number is too high the result is false, but the page count is
// already filled in.
bool RenderPdfPage(const std::string &path, int page, double dpi, PdfPage *out) {
  const std::string uri = "file://" + std::filesystem::absolute(path).string();
  GError *error = nullptr;
  PopplerDocument *doc = poppler_document_new_from_file(uri.c_str(), nullptr, &error);
  if (!doc) {
    if (error) g_error_free(error);
    return false;
  }
  out->pages = poppler_document_get_n_pages(doc);
  PopplerPage *p = page < out->pages ? poppler_document_get_page(doc, page) : nullptr;
  if (!p) {
    g_object_unref(doc);
    return false;
  }
  poppler_page_get_size(p, &out->width, &out->height);
  // A PDF point is 1/72 inch: at 144 dpi the scale is 2, and a 612 x 792 point page becomes 1224 x
  // 1584 pixels. Fractions of a pixel are cut off.
  const double scale = dpi / 72.0;
  out->pixelWidth = static_cast<int>(out->width * scale);
  out->pixelHeight = static_cast<int>(out->height * scale);
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, out->pixelWidth, out->pixelHeight);
  cairo_t *cr = cairo_create(surface);
  // A new surface starts out black and the page paints only its own marks, so without this white
  // ground the bare paper would count as ink.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  poppler_page_render_for_printing(p, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // The stride is in bytes and may include padding, so rows are stepped by it and copied into a
  // tightly packed array.
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  const auto *data = reinterpret_cast<const std::uint32_t *>(cairo_image_surface_get_data(surface));
  out->pixels.assign(static_cast<std::size_t>(out->pixelWidth) * out->pixelHeight, 0);
  for (int y = 0; y < out->pixelHeight; ++y)
    for (int x = 0; x < out->pixelWidth; ++x)
      out->pixels[static_cast<std::size_t>(y) * out->pixelWidth + x] = data[y * stride + x] & 0xFFFFFF;
  cairo_surface_destroy(surface);
  g_object_unref(p);
  g_object_unref(doc);
  return true;
}

int InkInPdf(const PdfPage &p, int x1, int y1, int x2, int y2) {
  int n = 0;
  // Clipped to the page, so a rectangle reaching past an edge counts only the part on it.
  for (int y = std::max(0, y1); y < std::min(p.pixelHeight, y2); ++y)
    for (int x = std::max(0, x1); x < std::min(p.pixelWidth, x2); ++x)
      n += p.pixels[static_cast<std::size_t>(y) * p.pixelWidth + x] != 0xFFFFFF;
  return n;
}

int RunLauncher(const std::string &args, const std::string &input, std::string *err, const std::string &folder) {
  static int serial = 0;
  // Process id and serial number keep the files of parallel test processes and repeated calls
  // apart.
  const std::string base = folder + "/launch" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
  {
    // The inner block closes the file, so the input is fully written before the process reads it.
    std::ofstream in(base + ".in", std::ios::binary);
    in << input;
  }
  // The home, config and data folders all point into the test's folder, which keeps the user's own
  // settings out of the run.
  const std::string command = "cd '" + folder + "' && env HOME='" + folder + "' XDG_CONFIG_HOME='" + folder +
                              "/config' XDG_DATA_HOME='" + folder + "/data' '" + std::string(CV_BINARY_DIR) +
                              "/bin/zodavozi' " + args + " < '" + base + ".in' > '" + base + ".out' 2> '" + base + ".err'";
  const int status = std::system(command.c_str());
  if (err) {
    std::ifstream e(base + ".err");
    std::stringstream ss;
    ss << e.rdbuf();
    *err = ss.str();
  }
  // -1 means there was no normal exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace layouttest
