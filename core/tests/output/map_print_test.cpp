// Printing maps: the grid of pages an image larger than the page needs, the band each page
// shows (the PDF rendered back with poppler against the map drawn in one piece), the
// image centred on the grid, the border, and the refusal of maps showing image layers.
#include <gtest/gtest.h>

#include <cairo.h>
#include <gdal.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "language/interpreter/interpreter.h"
#include "output/map_print.h"
#include "settings/preferences.h"
#include "windows/map/map_raster_drawing.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "tables/table_record.h"
#include "test_support.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"

using namespace cv;

namespace {

// A page rendered at one pixel per point.
struct Page {
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] & 0xFFFFFFu;
  }
};

bool RenderPages(const std::string &path, std::vector<Page> *pages, double pixelsPerPoint = 1) {
  gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return false;
  PopplerDocument *doc = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  if (!doc) return false;
  for (int i = 0; i < poppler_document_get_n_pages(doc); ++i) {
    PopplerPage *page = poppler_document_get_page(doc, i);
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    Page out;
    out.width = static_cast<int>(std::lround(w * pixelsPerPoint));
    out.height = static_cast<int>(std::lround(h * pixelsPerPoint));
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, out.width, out.height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
    poppler_page_render_for_printing(page, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    out.stride = cairo_image_surface_get_stride(surface) / 4;
    const auto *data = reinterpret_cast<const std::uint32_t *>(cairo_image_surface_get_data(surface));
    out.pixels.assign(data, data + static_cast<std::size_t>(out.stride) * out.height);
    cairo_surface_destroy(surface);
    g_object_unref(page);
    pages->push_back(std::move(out));
  }
  g_object_unref(doc);
  return true;
}

// A printer of A4 at 72 dots per inch: one device pixel is one point of the PDF. Its
// printable area is 585 x 832 pixels at (5, 5).
PrinterDevice PointPrinter() {
  PrinterDevice p;
  p.name = kVirtualPrinterName;
  p.paperWidthMm = 210;
  p.paperHeightMm = 297;
  p.dpiX = p.dpiY = 72;
  return p;
}
constexpr int kAreaW = 585, kAreaH = 832, kAreaLeft = 5, kAreaTop = 5;

bool Dark(std::uint32_t c) {
  return (c & 0xFF) < 160 && ((c >> 8) & 0xFF) < 160 && ((c >> 16) & 0xFF) < 160;
}

// Of the dark pixels of a page's printable area, those with no dark pixel of the image
// within one pixel at the same place shifted by (dx, dy); thin lines are antialiased
// differently by the two renderers, so a pixel's neighbours count too.
struct Match {
  long dark = 0, unmatched = 0, outside = 0;
};
Match MatchPage(const Page &page, const std::vector<std::uint32_t> &image, int W, int H, int bandX,
                int bandY, int dx, int dy) {
  Match m;
  auto imageDark = [&](int x, int y) {
    for (int v = -1; v <= 1; ++v)
      for (int u = -1; u <= 1; ++u) {
        const int ix = x + u, iy = y + v;
        if (ix >= 0 && iy >= 0 && ix < W && iy < H &&
            Dark(image[static_cast<std::size_t>(iy) * W + ix]))
          return true;
      }
    return false;
  };
  for (int y = kAreaTop; y < kAreaTop + kAreaH; ++y)
    for (int x = kAreaLeft; x < kAreaLeft + kAreaW; ++x) {
      const std::uint32_t printed = page.At(x, y);
      const int ix = bandX + x - kAreaLeft, iy = bandY + y - kAreaTop;
      if (ix < 0 || iy < 0 || ix >= W || iy >= H) {
        if (printed != 0xFFFFFFu) ++m.outside;   // outside the image: nothing
        continue;
      }
      if (!Dark(printed)) continue;
      ++m.dark;
      if (!imageDark(ix + dx, iy + dy)) ++m.unmatched;
    }
  return m;
}

// How a window's Border is given: by the output preferences alone (positions 6, the
// printer's, and 16, the export's, of section 13), by Set Window over them, or by Set
// Window's Default, which gives the window back to the preferences.
struct BorderCase {
  int preference;        // the preferences' Border
  const char *window;    // what Set Window gives the window ("" nothing)
  bool framed;
};
constexpr BorderCase kBorderCases[] = {
    {1, "", true},     {0, "", false},    {1, "Border Off", false},
    {0, "Border On", true}, {0, "Default", false}, {1, "Default", true},
};

class MapPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSystemPrintersEnabled(false);
    SetErrorReportMode(2);
    ClearErrors();
    dir_ = cvtest::TempDir() + "/map_print";
    std::filesystem::create_directories(dir_);
    for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
      const std::string to = dir_ + "/states" + ext;
      std::filesystem::copy_file(cvtest::FixturePath(std::string("us/states") + ext), to,
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::permissions(to, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add);
    }
    ASSERT_EQ(Run("Open Table \"" + dir_ + "/states.tab\" As print_states"), 0u);
    ASSERT_EQ(Run("Map From print_states Width 6 Units \"in\" Height 4 Units \"in\""), 0u);
    map_ = GetFrontDocWindow();
    ASSERT_NE(map_, 0);
  }
  void TearDown() override {
    RunStatementQuiet("Close All", 0);
    CloseAllAppWindows();
    ClearErrors();
    SetErrorReportMode(1);
  }
  unsigned Run(const std::string &text) {
    ClearErrors();
    const int ok = RunStatementQuiet(text.c_str(), 0);
    const unsigned error = GetErrorStack()->postCount ? GetErrorStack()->entries[0].id : 0;
    ClearErrors();
    return ok ? (error ? 1000000 + error : 0) : (error ? error : 1);
  }
  // Print settings of the point printer with a custom image size.
  PrintSettings Settings(int width, int height) {
    PrintSettings s;
    InitPrintSettings(kWinMap, &s, map_);
    ComputePageMetrics(&s, PointPrinter(), map_, 1);
    s.fitMode = 3;
    s.imageWidth = width;
    s.imageHeight = height;
    ComputePrintOptions(&s);
    PlaceImageOnPage(&s, &s.image);
    return s;
  }
  // Sets position `at` of the output preferences and gives the map what the case says
  // with Set Window's clause (Printer or Export), from no settings of its own.
  void GiveBorder(const BorderCase &c, int at, const char *clause) {
    unsigned char word[2] = {static_cast<unsigned char>(c.preference), 0};
    ASSERT_EQ(SetPreference(word, kPrefOutput, at, 2), 1);
    const std::string id = std::to_string(static_cast<long long>(map_));
    ASSERT_EQ(Run("Set Window " + id + " " + clause + " Default"), 0u);
    if (*c.window) {
      ASSERT_EQ(Run("Set Window " + id + " " + clause + " " + c.window), 0u);
    }
  }
  std::string dir_;
  FwObject map_ = 0;
};

TEST_F(MapPrinting, PagesAcrossAndDownAndTheBandsTheyShow) {
  struct Case {
    int width, height;
    int across, down, offsetX, offsetY;
  };
  const Case cases[] = {
      {1462, 400, 3, 1, 146, 216},      // 2.5 pages wide: a quarter page empty at each end
      {585, 832, 1, 1, 0, 0},           // exactly one page
      {586, 833, 2, 2, 292, 415},       // one pixel more each way: four pages
      {300, 200, 1, 1, 142, 316},       // smaller than the page: centred on it
      {1170, 1700, 2, 3, 0, 398},
  };
  MapWindowRecord *map = GetMapRecord(map_);
  ASSERT_NE(map, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    PrintSettings s = Settings(c.width, c.height);
    ASSERT_EQ(LayoutPrintPage(map_, map, &s, 1), 1);
    const MapPrintLayout &l = GetMapPrintLayout();
    EXPECT_EQ(l.across, c.across);
    EXPECT_EQ(l.down, c.down);
    EXPECT_EQ(l.offsetX, c.offsetX);
    EXPECT_EQ(l.offsetY, c.offsetY);
    // The bands go row by row, each a page in size, and cover the image exactly once.
    int pages = 1;
    std::vector<IntRect> bands{l.band};
    while (LayoutPrintPage(map_, map, &s, 0)) {
      bands.push_back(l.band);
      ++pages;
      ASSERT_LE(pages, 100);
    }
    EXPECT_EQ(pages, c.across * c.down);
    for (int i = 0; i < pages; ++i) {
      const int row = i / c.across, column = i % c.across;
      EXPECT_EQ(bands[i].x1, column * kAreaW - c.offsetX);
      EXPECT_EQ(bands[i].y1, row * kAreaH - c.offsetY);
      EXPECT_EQ(bands[i].x2 - bands[i].x1, kAreaW);
      EXPECT_EQ(bands[i].y2 - bands[i].y1, kAreaH);
    }
  }
}

// An image 2.5 pages wide prints on three pages; put side by side they show the map as it
// draws in one piece, a quarter page left empty before the first and after the last.
TEST_F(MapPrinting, EachPageShowsItsBandOfTheImage) {
  const int W = 1462, H = 800;
  // The pages against the map alone: no frame round the image.
  ASSERT_EQ(Run("Set Window " + std::to_string(static_cast<long long>(map_)) + " Printer Border Off"), 0u);
  PrintSettings s = Settings(W, H);
  const std::string pdf = dir_ + "/wide.pdf";
  ASSERT_EQ(PrintWindow(map_, &s, pdf.c_str()), 1);
  std::vector<Page> pages;
  ASSERT_TRUE(RenderPages(pdf, &pages));
  ASSERT_EQ(pages.size(), 3u);

  FwObject whole = CreateImageDrawTarget(W, H);
  ASSERT_NE(whole, 0);
  ClearDrawTarget(whole, 0xFFFFFF);
  const IntRect rect{0, 0, W, H};
  ASSERT_EQ(PaintMapToTarget(map_, whole, &rect), 1);
  std::vector<std::uint32_t> image(static_cast<std::size_t>(W) * H);
  long ink = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      image[static_cast<std::size_t>(y) * W + x] = GetDrawPixel(whole, x, y) & 0xFFFFFFu;
      if (image[static_cast<std::size_t>(y) * W + x] != 0xFFFFFFu) ++ink;
    }
  DestroyDrawTarget(whole);
  ASSERT_GT(ink, W * H / 400);   // the map draws its outlines to compare

  const int offsetX = 146, offsetY = 16;
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const Page &page = pages[p];
    EXPECT_EQ(page.width, 595);
    EXPECT_EQ(page.height, 842);
    const int bandX = p * kAreaW - offsetX, bandY = -offsetY;
    const Match m = MatchPage(page, image, W, H, bandX, bandY, 0, 0);
    EXPECT_EQ(m.outside, 0);
    ASSERT_GT(m.dark, 20);   // the first page shows only islands
    EXPECT_LT(m.unmatched * 100, m.dark) << m.unmatched << " of " << m.dark;
    // The comparison tells bands apart: the same page against the image moved by a few
    // pixels matches far worse.
    const Match shifted = MatchPage(page, image, W, H, bandX, bandY, 4, 3);
    EXPECT_GT(shifted.unmatched * 100, shifted.dark * 20);
  }
  // The quarter pages: the first page's image starts 146 pixels in, the last ends 147
  // pixels before the printable area's right edge.
  for (int y = kAreaTop + offsetY + 10; y < kAreaTop + offsetY + H - 10; y += 5) {
    EXPECT_EQ(pages[0].At(kAreaLeft + offsetX - 2, y), 0xFFFFFFu);
    EXPECT_EQ(pages[2].At(kAreaLeft + kAreaW - 147 + 2, y), 0xFFFFFFu);
  }
  // The map is the same afterwards.
  EXPECT_EQ(GetMapRecord(map_)->clientWidth, 576);
}

// With the printer's Border on, the image is framed by a black line one pixel wide; without
// it the frame's columns are mostly paper. A map given no Border of its own takes the
// output preferences' as they stand when it prints.
TEST_F(MapPrinting, BorderFramesThePrintedImage) {
  ASSERT_EQ(AllocPreferences(), 1);
  struct Kept {
    ~Kept() { FreePreferences(); }
  } kept;
  const int W = 400, H = 300;
  const int x1 = kAreaLeft + (kAreaW - W) / 2, y1 = kAreaTop + (kAreaH - H) / 2;
  int number = 0;
  for (const BorderCase &c : kBorderCases) {
    SCOPED_TRACE(std::to_string(c.preference) + " " + c.window);
    GiveBorder(c, 6, "Printer");
    PrintSettings s = Settings(W, H);
    const std::string pdf = dir_ + "/border" + std::to_string(++number) + ".pdf";
    ASSERT_EQ(PrintWindow(map_, &s, pdf.c_str()), 1);
    std::vector<Page> pages;
    ASSERT_TRUE(RenderPages(pdf, &pages));
    ASSERT_EQ(pages.size(), 1u);
    auto dark = [](std::uint32_t c) { return (c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c >> 16) < 128; };
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = y1 + 2; y < y1 + H - 2; ++y) {
      left += dark(pages[0].At(x1, y));
      right += dark(pages[0].At(x1 + W - 1, y));
    }
    for (int x = x1 + 2; x < x1 + W - 2; ++x) {
      top += dark(pages[0].At(x, y1));
      bottom += dark(pages[0].At(x, y1 + H - 1));
    }
    if (c.framed) {
      EXPECT_EQ(left, H - 4);
      EXPECT_EQ(right, H - 4);
      EXPECT_EQ(top, W - 4);
      EXPECT_EQ(bottom, W - 4);
      // Outside the frame: paper.
      EXPECT_EQ(pages[0].At(x1 - 2, y1 + H / 2), 0xFFFFFFu);
      EXPECT_EQ(pages[0].At(x1 + W + 1, y1 + H / 2), 0xFFFFFFu);
    } else {
      EXPECT_LT(left + right, H);
      EXPECT_LT(top + bottom, W);
    }
  }
}

// The export's Border draws the frame around the saved image too, from the window or the
// output preferences as the printer's does.
TEST_F(MapPrinting, ExportBorderFramesTheSavedImage) {
  ASSERT_EQ(AllocPreferences(), 1);
  struct Kept {
    ~Kept() { FreePreferences(); }
  } kept;
  for (const BorderCase &c : kBorderCases) {
    SCOPED_TRACE(std::to_string(c.preference) + " " + c.window);
    GiveBorder(c, 16, "Export");
    FwObject target = CreateImageDrawTarget(300, 200);
    ASSERT_NE(target, 0);
    ClearDrawTarget(target, 0xFFFFFF);
    const IntRect device{0, 0, 300, 200};
    ASSERT_EQ(RenderMapForExport(map_, target, &device, nullptr, nullptr, 0, 1), 1);
    // The view fills the rectangle: its edge pixels are the frame, paper just inside.
    auto black = [&](int x, int y) { return (GetDrawPixel(target, x, y) & 0xFFFFFFu) == 0; };
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = 2; y < 198; ++y) {
      left += black(0, y);
      right += black(299, y);
    }
    for (int x = 2; x < 298; ++x) {
      top += black(x, 0);
      bottom += black(x, 199);
    }
    if (c.framed) {
      EXPECT_EQ(left, 196);
      EXPECT_EQ(right, 196);
      EXPECT_EQ(top, 296);
      EXPECT_EQ(bottom, 296);
    } else {  // where a state's outline meets the edge, no more
      EXPECT_LT(left + right, 20);
      EXPECT_LT(top + bottom, 20);
    }
    int inside = 0;
    for (int y = 2; y < 198; ++y) inside += black(1, y);
    EXPECT_LT(inside, 20);
    DestroyDrawTarget(target);
  }
}

// A GeoTIFF of a longitude/latitude map whose view reaches past the poles ties its
// corners to the pixels that show the poles: no tie point lies past 90 degrees, and the
// three still place the image (the pixels between the poles' rows span 180 degrees).
TEST_F(MapPrinting, GeoTiffOfAViewPastThePolesTiesThePoles) {
  InitUserFolders();  // the projection file that gives the map's code is a support file
  const std::string id = std::to_string(static_cast<long long>(map_));
  // 6 x 4 inches showing 360 degrees across: 240 degrees of latitude, 30 past each pole.
  ASSERT_EQ(Run("Set Map Window " + id + " CoordSys Earth Projection 1, 104"), 0u);
  ASSERT_EQ(Run("Set Map Window " + id + " Center (0, 0) Zoom 40075.017 Units \"km\""), 0u);
  const std::string path = dir_ + "/poles.tif";
  ASSERT_EQ(Run("Save Window " + id + " As \"" + path + "\" Type \"GEOTIFF\" Width 6 Height 4 Resolution 50"), 0u);
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(GDALGetRasterXSize(ds), 300);
  EXPECT_EQ(GDALGetRasterYSize(ds), 200);
  ASSERT_EQ(GDALGetGCPCount(ds), 3);
  const GDAL_GCP *g = GDALGetGCPs(ds);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(std::fabs(g[i].dfGCPY), 90.0);
    EXPECT_NEAR(std::fabs(g[i].dfGCPX), 180.0, 1.5);
  }
  // The top corners on the north pole's row, the bottom one on the south pole's, an eighth
  // of the height in from each edge.
  EXPECT_NEAR(g[0].dfGCPY, 90.0, 1.5);
  EXPECT_NEAR(g[1].dfGCPY, 90.0, 1.5);
  EXPECT_NEAR(g[2].dfGCPY, -90.0, 1.5);
  EXPECT_NEAR(g[0].dfGCPLine, 200.0 / 8, 1.0);
  EXPECT_EQ(g[0].dfGCPLine, g[1].dfGCPLine);
  EXPECT_NEAR(g[2].dfGCPLine, 200.0 * 7 / 8, 1.0);
  EXPECT_EQ(g[0].dfGCPPixel, g[2].dfGCPPixel);
  EXPECT_NEAR(g[1].dfGCPPixel - g[0].dfGCPPixel, 300.0, 1.0);
  // The degrees per pixel the tie points give are the map's: 360 / 300 across, 180 over
  // the rows between the poles.
  double t[6] = {};
  ASSERT_TRUE(GDALGCPsToGeoTransform(3, g, t, TRUE));
  EXPECT_NEAR(t[1], 360.0 / 300, 1e-2);
  EXPECT_NEAR(-t[5], 360.0 / 300, 1e-2);
  GDALClose(ds);
}

// Save Window's Copyright clause becomes the map's notice once every clause has been
// checked; exports then carry it in their bottom right corner and nowhere else.
TEST_F(MapPrinting, CopyrightBecomesTheNoticeInTheExportsCorner) {
  const std::string id = std::to_string(static_cast<long long>(map_));
  const std::string file = dir_ + "/notice.png";
  struct Case {
    const char *clauses;
    unsigned result;
    const char *notice;
  };
  const Case cases[] = {
      {"Type \"PNG\" Copyright \"(c) Corvane 2026\"", 0, "(c) Corvane 2026"},
      {"Type \"BMP2\" Copyright \"never kept\"", kMsgUnknownImageType, "(c) Corvane 2026"},   // refused: unchanged
      {"Type \"PNG\"", 0, "(c) Corvane 2026"},                                // kept for later exports
      {"Type \"PNG\" Copyright \"\"", 0, ""},                                  // emptied
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clauses);
    EXPECT_EQ(Run("Save Window " + id + " As \"" + file + "\" " + c.clauses), c.result);
    EXPECT_STREQ(GetMapRecord(map_)->notice, c.notice);
  }
  auto render = [&](FwObject target) {
    ClearDrawTarget(target, 0xFFFFFF);
    const IntRect device{0, 0, 300, 200};
    EXPECT_EQ(RenderMapForExport(map_, target, &device, nullptr, nullptr, 0, 0), 1);
  };
  FwObject plain = CreateImageDrawTarget(300, 200), noticed = CreateImageDrawTarget(300, 200);
  ASSERT_NE(plain, 0);
  ASSERT_NE(noticed, 0);
  render(plain);
  SetMapNotice(GetMapRecord(map_), "(c) Corvane 2026");
  render(noticed);
  int changedAbove = 0, changedCorner = 0, darkCorner = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const std::uint32_t a = GetDrawPixel(plain, x, y) & 0xFFFFFFu, b = GetDrawPixel(noticed, x, y) & 0xFFFFFFu;
      const bool corner = y >= 180 && x >= 150;
      if (a != b) ++(corner ? changedCorner : changedAbove);
      if (corner && (b >> 16) < 0x40 && ((b >> 8) & 255) < 0x40 && (b & 255) < 0x40) ++darkCorner;
    }
  EXPECT_EQ(changedAbove, 0);
  EXPECT_GT(changedCorner, 100);
  EXPECT_GT(darkCorner, 20);   // the text itself, not only its box
  SetMapNotice(GetMapRecord(map_), "");
  DestroyDrawTarget(plain);
  DestroyDrawTarget(noticed);
}

// The Copyright clause's Font writes the notice in that font: its colour, and its size in
// points at the image's resolution; a Copyright without Font keeps the font given before.
TEST_F(MapPrinting, CopyrightFontWritesTheNotice) {
  const std::string id = std::to_string(static_cast<long long>(map_));
  const std::string file = dir_ + "/notice_font.png";
  // The rows and columns of a colour's pixels in the saved image's bottom right quarter.
  auto inkOf = [&](std::uint32_t colour, int *width, int *height) {
    FwObject image = LoadPngDrawTarget(file.c_str());
    ASSERT_NE(image, 0);
    int w = 0, h = 0;
    GetDrawTargetSize(image, &w, &h);
    int x1 = w, x2 = -1, y1 = h, y2 = -1;
    for (int y = h / 2; y < h; ++y)
      for (int x = w / 2; x < w; ++x)
        if ((GetDrawPixel(image, x, y) & 0xFFFFFFu) == colour) {
          x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
        }
    *width = x2 < x1 ? 0 : x2 - x1 + 1;
    *height = y2 < y1 ? 0 : y2 - y1 + 1;
    DestroyDrawTarget(image);
  };
  struct Case {
    const char *clauses;
    std::uint32_t colour;
  };
  int widths[3] = {0, 0, 0}, heights[3] = {0, 0, 0};
  const Case cases[] = {
      {"Copyright \"(c) Corvane\" Font (\"Arial\", 1, 12, 16711680)", 0xFF0000},
      {"Copyright \"(c) Corvane\" Font (\"Arial\", 1, 24, 255)", 0x0000FF},
      {"Copyright \"(c) Corvane\" Resolution 192", 0x0000FF},   // the font kept, at 192 pixels an inch
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].clauses);
    ASSERT_EQ(Run("Save Window " + id + " As \"" + file + "\" Type \"PNG\" " + cases[i].clauses), 0u);
    inkOf(cases[i].colour, &widths[i], &heights[i]);
    EXPECT_GT(widths[i], 30);
  }
  EXPECT_NEAR(widths[1], 2.0 * widths[0], 0.25 * widths[0]);
  EXPECT_NEAR(widths[2], 2.0 * widths[1], 0.25 * widths[1]);
  EXPECT_NEAR(heights[2], 2.0 * heights[1], 0.25 * heights[1]);
  SetMapNotice(GetMapRecord(map_), "");
  SetMapNoticeFont(GetMapRecord(map_), nullptr);
}

// Without the raster layer's drawing, image layers would come out blank: a map showing one
// is neither printed nor saved, and no file is left behind.
TEST_F(MapPrinting, MapsShowingImageLayersAreRefused) {
  MapWindowRecord *map = GetMapRecord(map_);
  LayerRecord *layer = GetMapLayer(map, 0);
  ASSERT_NE(layer, nullptr);
  const MapRasterDrawHooks installed = GetMapRasterDrawHooks();
  SetMapRasterDrawHooks(MapRasterDrawHooks{});
  const int kept = layer->table->tableType;
  layer->table->tableType = kTableRaster;
  const std::string id = std::to_string(static_cast<long long>(map_));
  const std::string pdf = dir_ + "/image.pdf", png = dir_ + "/image.png";
  EXPECT_EQ(Run("PrintWin Window " + id + " File \"" + pdf + "\" Overwrite"), 63500u);
  EXPECT_EQ(Run("Save Window " + id + " As \"" + png + "\" Type \"PNG\""), 63500u);
  const std::string emf = dir_ + "/image.emf";
  EXPECT_EQ(Run("Save Window " + id + " As \"" + emf + "\" Type \"EMF\""), 63500u);
  EXPECT_FALSE(std::filesystem::exists(emf));
  layer->table->tableType = static_cast<std::uint8_t>(kept);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(std::filesystem::exists(png));
  EXPECT_EQ(Run("PrintWin Window " + id + " File \"" + pdf + "\" Overwrite"), 0u);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  SetMapRasterDrawHooks(installed);
}

// The Print command with the map in front prints it, once its Print dialog is confirmed,
// on the virtual printer, under the window's title in the default folder of PDF files (the
// name its chooser proposes: the documents folder, not the printer's own folder); the
// map's view is the same afterwards.
TEST_F(MapPrinting, ThePrintCommandPrintsTheFrontMap) {
  const MapWindowRecord *map = GetMapRecord(map_);
  const DblRect view = map->view;
  const CoordSys cs = map->cs;
  cv::PushScriptedDialog({1741, {cv::FwPress(1)}});
  // The PDF printer asks the file's name: the proposed one is taken.
  cv::PushScriptedDialog({2582, {cv::FwPress(1)}});
  ASSERT_EQ(Run("Run Menu Command 112"), 0u);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::string title = GetWindowRecord(map_)->title;
  char folder[4096] = "";
  ASSERT_TRUE(GetDefaultDirectory(70, folder, sizeof folder));
  ASSERT_NE(std::string(folder), VirtualPrinterFolder() + "/");
  const std::string pdf = folder + title + ".pdf";
  EXPECT_FALSE(std::filesystem::exists(VirtualPrinterFolder() + "/" + title + ".pdf"));
  std::vector<Page> pages;
  ASSERT_TRUE(RenderPages(pdf, &pages)) << pdf;
  EXPECT_EQ(pages.size(), 1u);
  std::filesystem::remove(pdf);
  EXPECT_EQ(std::memcmp(&map->view, &view, sizeof view), 0);
  EXPECT_EQ(std::memcmp(&map->cs, &cs, sizeof cs), 0);
}

// A region is filled in one path on the printed page: rendered back with anti-aliasing at
// 100 dots an inch, Alaska (some thousands of nodes) shows no light seam inside its fill, as
// a fill cut into abutting clipped pieces would: a straight run of light pixels along a row
// or a column between two of the fill. (The channels between the islands of the panhandle
// are light pixels between the fill too, a few in any one row or column, where a cut
// through the fill runs across all of it; the selection's highlight, which covered them,
// is not printed.)
TEST_F(MapPrinting, FilledRegionsShowNoSeamsOnThePage) {
  ASSERT_EQ(Run("Select * From print_states Where name = \"Alaska\" Into alaska"), 0u);
  ASSERT_EQ(Run("Map From alaska Width 6 Units \"in\" Height 4 Units \"in\""), 0u);
  ASSERT_EQ(Run("Set Map Layer 1 Display Global Global Pen (1, 1, 0) Global Brush (2, 255, 255)"), 0u);
  const std::string pdf = dir_ + "/alaska.pdf";
  std::filesystem::remove(pdf);
  ASSERT_EQ(Run("PrintWin Window FrontWindow() File \"" + pdf + "\""), 0u);
  std::vector<Page> pages;
  ASSERT_TRUE(RenderPages(pdf, &pages, 100.0 / 72));
  ASSERT_EQ(pages.size(), 1u);
  const Page &p = pages[0];
  auto blue = [&](int x, int y) { return p.At(x, y) == 0x0000FFu; };
  long filled = 0;
  std::vector<int> inRow(static_cast<std::size_t>(p.height)), inColumn(static_cast<std::size_t>(p.width));
  for (int y = 1; y + 1 < p.height; ++y)
    for (int x = 1; x + 1 < p.width; ++x) {
      if (blue(x, y)) {
        ++filled;
        continue;
      }
      // A lighter pixel between two of the fill down a column lies on a seam along the row,
      // one between two across a row on a seam down the column.
      if (blue(x, y - 1) && blue(x, y + 1)) ++inRow[static_cast<std::size_t>(y)];
      if (blue(x - 1, y) && blue(x + 1, y)) ++inColumn[static_cast<std::size_t>(x)];
    }
  EXPECT_GT(filled, 1000);
  EXPECT_LE(*std::max_element(inRow.begin(), inRow.end()), 8);
  EXPECT_LE(*std::max_element(inColumn.begin(), inColumn.end()), 8);
}

// No theme legend is attached to anything until theme legends exist.
TEST_F(MapPrinting, NoLegendIsAttachedWithoutThemeLegends) {
  FwObject target = CreateImageDrawTarget(50, 50);
  const IntRect rect{0, 0, 50, 50};
  EXPECT_EQ(DrawAttachedLegends(nullptr, map_, target, &rect, 0), 0);
  DestroyDrawTarget(target);
}

// The map's print options (1722) from the print dialog's Options button: a width, a height
// or a printed scale makes a custom size that keeps the window's proportions unless
// Stretch is chosen; Same Size As Window takes the window's size; Cancel keeps all.
TEST_F(MapPrinting, PrintOptionsSizeTheMapByWidthHeightOrScale) {
  const int units = GetCurrentUnits(kCurrentPaperUnits);
  SetCurrentUnits(kCurrentPaperUnits, kUnitInch);
  PrintSettings base;
  InitPrintSettings(kWinMap, &base, map_);
  ComputePageMetrics(&base, PointPrinter(), map_, 1);
  ComputePrintOptions(&base);
  const int ww = base.windowWidth, wh = base.windowHeight;
  int aw = 0, ah = 0;
  GetPrintableArea(&base, &aw, &ah, nullptr, nullptr);
  DblPoint centre{};
  double zoom = 0;
  GetMapCentreZoom(GetMapRecord(map_), &centre, &zoom);
  char half[64];
  std::snprintf(half, sizeof half, "%.15g", zoom / 2);  // the view across two inches
  auto tall = [&](int w) { return static_cast<int>(std::lround(static_cast<double>(w) * wh / ww)); };
  auto wide = [&](int h) { return static_cast<int>(std::lround(static_cast<double>(h) * ww / wh)); };
  struct Case {
    const char *name;
    std::vector<FwScriptStep> steps;
    int fitMode, stretch, width, height;
  };
  const Case cases[] = {
      {"width", {FwType(18, "3"), FwPress(1)}, 3, 0, 216, tall(216)},
      {"height", {FwType(20, "2"), FwPress(1)}, 3, 0, wide(144), 144},
      {"scale", {FwType(23, half), FwPress(1)}, 3, 0, 144, tall(144)},
      {"stretched width", {FwPress(14), FwType(18, "3"), FwPress(1)}, 3, 1, 216, ah},
      {"stretched to the page", {FwPress(14), FwPress(1)}, 2, 1, aw, ah},
      {"same size", {FwType(18, "3"), FwPress(15), FwPress(1)}, 0, 0, ww, wh},
      {"cancelled", {FwPress(14), FwType(18, "3"), FwPress(2)}, base.fitMode, 0, base.imageWidth, base.imageHeight},
      {"zero scale refused", {FwType(23, "0"), FwPress(1), FwPress(2)}, base.fitMode, 0, base.imageWidth,
       base.imageHeight},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto *holder = new PrintRecord;
    holder->printer = PointPrinter();
    PrintSettings s = base;
    PushScriptedDialog({kPrintDialog, {FwPress(255), FwPress(1)}, true});
    PushScriptedDialog({kMapPrintOptionsDialog, c.steps, true});
    ASSERT_EQ(RunJobPrintDialog(&holder, map_, &s), 1);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(s.fitMode, c.fitMode);
    EXPECT_EQ(s.stretch, c.stretch);
    EXPECT_EQ(s.imageWidth, c.width);
    EXPECT_EQ(s.imageHeight, c.height);
    FreePrintRecord(holder);
  }
  // With scales shown as ratios the scale is the n of 1 : n.
  ASSERT_EQ(AllocPreferences(), 1);
  const std::uint16_t ratio = 1;
  ASSERT_EQ(SetPreference(&ratio, kPrefMap, kPrefMapScaleAsRatio, 2), 1);
  double inchInMap = 0;
  ConvertUnits(&inchInMap, GetMapRecord(map_)->distanceFormat.unit, 1.0, kUnitInch);
  std::snprintf(half, sizeof half, "%.15g", zoom / 2 / inchInMap);
  {
    auto *holder = new PrintRecord;
    holder->printer = PointPrinter();
    PrintSettings s = base;
    PushScriptedDialog({kPrintDialog, {FwPress(255), FwPress(1)}, true});
    PushScriptedDialog({kMapPrintOptionsDialog, {FwType(23, half), FwPress(1)}, true});
    ASSERT_EQ(RunJobPrintDialog(&holder, map_, &s), 1);
    EXPECT_EQ(s.imageWidth, 144);
    EXPECT_EQ(s.imageHeight, tall(144));
    FreePrintRecord(holder);
  }
  FreePreferences();
  ClearScriptedDialogs();
  // Printed: the states take two inches across the page, not the page's width.
  const std::string pdf = dir_ + "/options.pdf";
  PushScriptedDialog({kPrintDialog, {FwPress(255), FwPress(1)}, true});
  PushScriptedDialog({kMapPrintOptionsDialog, {FwType(18, "2"), FwPress(1)}, true});
  ASSERT_EQ(Run("PrintWin Window " + std::to_string(static_cast<long long>(map_)) + " Interactive File \"" +
                pdf + "\""),
            0u);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  std::vector<Page> pages;
  ASSERT_TRUE(RenderPages(pdf, &pages));
  ASSERT_EQ(pages.size(), 1u);
  int left = pages[0].width, right = -1;
  for (int y = 0; y < pages[0].height; ++y)
    for (int x = 0; x < pages[0].width; ++x)
      if (pages[0].At(x, y) != 0xFFFFFFu) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_LE(right - left + 1, 145);
  EXPECT_GE(right - left + 1, 120);
  SetCurrentUnits(kCurrentPaperUnits, units);
}

}  // namespace
