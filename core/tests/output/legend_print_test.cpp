// A theme legend embedded in its map prints with the map: the printed page differs from
// the page printed without it by a block of about the legend's size, the rest of the map
// left as it was.
#include <gtest/gtest.h>

#include <cairo.h>
#include <poppler.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "test_support.h"
#include "themes/theme_legend.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"

namespace {

// The first page of a PDF at one pixel per point, as 0xRRGGBB values.
bool LegendPrintFirstPage(const std::string &path, int *width, int *height, std::vector<std::uint32_t> *pixels) {
  gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return false;
  PopplerDocument *doc = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  if (!doc) return false;
  bool ok = false;
  if (poppler_document_get_n_pages(doc) > 0) {
    PopplerPage *page = poppler_document_get_page(doc, 0);
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    *width = static_cast<int>(std::lround(w));
    *height = static_cast<int>(std::lround(h));
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, *width, *height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    poppler_page_render_for_printing(page, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    const auto *data = reinterpret_cast<const std::uint32_t *>(cairo_image_surface_get_data(surface));
    pixels->clear();
    for (int y = 0; y < *height; ++y)
      for (int x = 0; x < *width; ++x) pixels->push_back(data[static_cast<std::size_t>(y) * stride + x] & 0xFFFFFFu);
    cairo_surface_destroy(surface);
    g_object_unref(page);
    ok = true;
  }
  g_object_unref(doc);
  return ok;
}

unsigned LegendPrintRun(const std::string &text) {
  cv::ClearErrors();
  cv::RunStatementQuiet(text.c_str(), 0);
  const unsigned id = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return id;
}

TEST(LegendPrinting, EmbeddedLegendPrintsWithItsMap) {
  cv::SetSystemPrintersEnabled(false);
  cv::SetErrorReportMode(2);
  const std::string dir = cvtest::FreshFolder("legend_print");
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    std::filesystem::copy_file(cvtest::FixturePath(std::string("us/states") + ext), dir + "/states" + ext);
  ASSERT_EQ(LegendPrintRun("Open Table \"" + dir + "/states.tab\" As legend_states"), 0u);
  ASSERT_EQ(LegendPrintRun("Map From legend_states Width 6 Units \"in\" Height 4 Units \"in\""), 0u);
  const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  const std::string id = std::to_string(static_cast<long long>(map));
  ASSERT_EQ(LegendPrintRun("Shade 1 With area_sqdeg Ranges 0 : 2 Brush (2, 16711680, 16777215), "
                           "2 : 300 Brush (2, 255, 16777215)"),
            0u);
  const std::string without = dir + "/without.pdf", with = dir + "/with.pdf";
  ASSERT_EQ(LegendPrintRun("PrintWin Window " + id + " File \"" + without + "\" Overwrite"), 0u);
  ASSERT_EQ(LegendPrintRun("Set Next Document Parent " + id + " Style 1"), 0u);
  ASSERT_EQ(LegendPrintRun("Create Legend From Window " + id), 0u);
  ASSERT_EQ(LegendPrintRun("PrintWin Window " + id + " File \"" + with + "\" Overwrite"), 0u);

  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  std::vector<std::uint32_t> a, b;
  ASSERT_TRUE(LegendPrintFirstPage(without, &w1, &h1, &a));
  ASSERT_TRUE(LegendPrintFirstPage(with, &w2, &h2, &b));
  ASSERT_EQ(w1, w2);
  ASSERT_EQ(h1, h2);
  // The pixels the legend changed lie in one block near the map's top left.
  long differing = 0;
  int right = 0, bottom = 0;
  for (int y = 0; y < h1; ++y)
    for (int x = 0; x < w1; ++x)
      if (a[static_cast<std::size_t>(y) * w1 + x] != b[static_cast<std::size_t>(y) * w1 + x]) {
        ++differing;
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(differing, 500);
  EXPECT_LT(right, w1 / 2);
  EXPECT_LT(bottom, h1 / 2);

  LegendPrintRun("Close All");
  cv::CloseAllAppWindows();
  cv::SetErrorReportMode(1);
}

}  // namespace
