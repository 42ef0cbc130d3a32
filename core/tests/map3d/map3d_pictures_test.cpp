// Saved pictures of a prism map of the fixtures' states (area_sqdeg times 10000, a fixed
// camera): draped with a plain white image, the picture matches the one VTK's own extrusion
// filter draws of the same regions read by GDAL (scripts/make_map3d_references.sh) pixel for
// pixel in outline and nearly in shade; draped with the map, it keeps the picture looked at
// and committed (the states' outlines on their tops).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "map3d_support.h"
#include "pdf_support.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace map3d_pictures_test {

class Map3DPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!map3dtest::UseTestDisplay(&why)) FAIL() << why;
    map3dtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map3d-pictures");
    for (const char *ext : {".tab", ".dat", ".map", ".id"})
      cvtest::WriteWhole(folder_ + "/states" + ext, cvtest::ReadWhole(cvtest::FixturePath(std::string("us/states") + ext)));
    ASSERT_EQ(map3dtest::Run("Open Table \"" + folder_ + "/states.tab\" As states"), 1) << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Map From states"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
  }
  // The prism map with the clauses given, saved at 640 x 480.
  std::string Picture(const std::string &clauses, const std::string &name) {
    const std::string statement =
        "Create PrismMap From Window FrontWindow() states With area_sqdeg Camera Position (0, -4000000, 5000000) "
        "FocalPoint (0, 1700000, 0) Orientation (0, 0, 1, 0, 0, 0, 0, 0) Scale 10000 Background 0" + clauses;
    EXPECT_EQ(map3dtest::Run(statement), 1) << map3dtest::LastErrorText();
    const std::string path = folder_ + "/" + name;
    EXPECT_EQ(map3dtest::Run("Save Window FrontWindow() As \"" + path +
                             "\" Type \"PNG\" Width 640 Units \"pt\" Height 480 Units \"pt\" Resolution 72"),
              1)
        << map3dtest::LastErrorText();
    return path;
  }
  std::string folder_;
};

struct Comparison {
  long differentOutline = 0;  // pixels lit in one picture only
  long lit = 0;               // pixels lit in either
  double meanDifference = 0;  // mean absolute difference of grey over the pixels lit in both
};

Comparison Compare(const std::string &a, const std::string &b) {
  Comparison c;
  cv::FwObject x = cv::LoadPngDrawTarget(a.c_str()), y = cv::LoadPngDrawTarget(b.c_str());
  EXPECT_NE(x, 0) << a;
  EXPECT_NE(y, 0) << b;
  if (!x || !y) return c;
  int w = 0, h = 0, w2 = 0, h2 = 0;
  cv::GetDrawTargetSize(x, &w, &h);
  cv::GetDrawTargetSize(y, &w2, &h2);
  EXPECT_EQ(w, w2);
  EXPECT_EQ(h, h2);
  long both = 0;
  double sum = 0;
  auto grey = [](std::uint32_t p) { return (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0; };
  for (int j = 0; j < std::min(h, h2); ++j)
    for (int i = 0; i < std::min(w, w2); ++i) {
      const double ga = grey(cv::GetDrawPixel(x, i, j)), gb = grey(cv::GetDrawPixel(y, i, j));
      const bool la = ga > 20, lb = gb > 20;
      if (la || lb) ++c.lit;
      if (la != lb) ++c.differentOutline;
      if (la && lb) {
        ++both;
        sum += std::fabs(ga - gb);
      }
    }
  c.meanDifference = both ? sum / both : 0;
  cv::DestroyDrawTarget(x);
  cv::DestroyDrawTarget(y);
  return c;
}

TEST_F(Map3DPictures, PlainPrismsMatchVtksOwnExtrusion) {
  const std::string white = folder_ + "/white.png";
  cv::FwObject image = cv::CreateImageDrawTarget(16, 16);
  ASSERT_EQ(cv::WriteDrawTargetPng(image, white.c_str()), 1);
  cv::DestroyDrawTarget(image);
  const std::string ours = Picture(" DrapeImage \"" + white + "\"", "plain.png");
  const Comparison c = Compare(ours, std::string(CV_SOURCE_DIR) + "/core/tests/map3d/data/states_prisms_vtk.png");
  ASSERT_GT(c.lit, 50000);
  EXPECT_LT(static_cast<double>(c.differentOutline) / c.lit, 0.01) << c.differentOutline << " of " << c.lit;
  EXPECT_LT(c.meanDifference, 8) << "grey";
}

TEST_F(Map3DPictures, DrapedPrismsKeepTheirPicture) {
  const std::string ours = Picture("", "draped.png");
  const Comparison c = Compare(ours, std::string(CV_SOURCE_DIR) + "/core/tests/map3d/data/states_prisms.png");
  ASSERT_GT(c.lit, 50000);
  EXPECT_LT(static_cast<double>(c.differentOutline) / c.lit, 0.005) << c.differentOutline << " of " << c.lit;
  EXPECT_LT(c.meanDifference, 4) << "grey";
}

// The selection at the time a prism map is made is not part of its texture: the texture
// would keep the highlight however the selection changed, and a workspace or a copy (which
// keep no selection) would draw another scene.
TEST_F(Map3DPictures, TheSelectionIsNotDrawnIntoTheTexture) {
  const std::string plain = Picture("", "unselected.png");
  ASSERT_EQ(map3dtest::Run("Select * From states Where area_sqdeg > 20"), 1) << map3dtest::LastErrorText();
  ASSERT_EQ(map3dtest::Run("Set Window WindowID(1) Front"), 1) << map3dtest::LastErrorText();
  const std::string selected = Picture("", "selected.png");
  const Comparison c = Compare(plain, selected);
  ASSERT_GT(c.lit, 50000);
  EXPECT_EQ(c.differentOutline, 0);
  EXPECT_EQ(c.meanDifference, 0) << "grey";
}

// A 3D map of the heights grid draped with its map (blue to red by value, the cell without
// value cut away) keeps the picture looked at and committed.
TEST_F(Map3DPictures, GridSurfaceKeepsItsPicture) {
  for (const char *f : {"heights.asc", "heights.prj"})
    cvtest::WriteWhole(folder_ + "/" + f, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + f));
  ASSERT_EQ(map3dtest::Run("Register Table \"" + folder_ + "/heights.asc\" Type \"GRID\" Into \"" + folder_ + "/heights.tab\""), 1);
  ASSERT_EQ(map3dtest::Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), 1);
  ASSERT_EQ(map3dtest::Run("Map From heights"), 1);
  ASSERT_EQ(map3dtest::Run("Create Map3D From Window FrontWindow() Camera Position (11.5, 41, 7) FocalPoint (11.5, 46.25, 1.5) "
                           "Orientation (0, 0, 1, 0, 0, 0, 0, 0) Scale 2 Background 0"),
            1)
      << map3dtest::LastErrorText();
  const std::string path = folder_ + "/surface.png";
  ASSERT_EQ(map3dtest::Run("Save Window FrontWindow() As \"" + path +
                           "\" Type \"PNG\" Width 640 Units \"pt\" Height 480 Units \"pt\" Resolution 72"),
            1)
      << map3dtest::LastErrorText();
  // MAP3D_KEEP_PICTURES=path writes the picture there, to be looked at and committed anew.
  if (std::getenv("MAP3D_KEEP_PICTURES")) cvtest::WriteWhole(std::getenv("MAP3D_KEEP_PICTURES"), cvtest::ReadWhole(path));
  const Comparison c = Compare(path, std::string(CV_SOURCE_DIR) + "/core/tests/map3d/data/heights_surface.png");
  ASSERT_GT(c.lit, 20000);
  EXPECT_LT(static_cast<double>(c.differentOutline) / c.lit, 0.005) << c.differentOutline << " of " << c.lit;
  EXPECT_LT(c.meanDifference, 4) << "grey";
}

// Printing goes through the output layer: a PDF page holding the scene's picture.
TEST_F(Map3DPictures, PrintingPutsThePictureOnAPage) {
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000"), 1)
      << map3dtest::LastErrorText();
  const std::string pdf = folder_ + "/prisms.pdf";
  // The printer's border, on by the output preferences, off for the plain picture.
  ASSERT_EQ(map3dtest::Run("Set Window FrontWindow() Printer Border Off"), 1) << map3dtest::LastErrorText();
  ASSERT_EQ(map3dtest::Run("PrintWin Window FrontWindow() File \"" + pdf + "\""), 1) << map3dtest::LastErrorText();
  const std::string bytes = cvtest::ReadWhole(pdf);
  ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
  EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos);
  // The window's border: the printer's setting frames the printed picture (fitted to the
  // page, far wider than the prisms in its middle), the export's the saved image; each only
  // where it is on.
  ASSERT_EQ(map3dtest::Run("Set Window FrontWindow() Printer Border On"), 1) << map3dtest::LastErrorText();
  const std::string framed = folder_ + "/framed.pdf";
  ASSERT_EQ(map3dtest::Run("PrintWin Window FrontWindow() File \"" + framed + "\""), 1) << map3dtest::LastErrorText();
  auto inkWidth = [](const outputtest::RenderedPage &p) {
    int left = -1, right = -1;
    for (int y = 0; y < static_cast<int>(p.height); ++y)
      for (int x = 0; x < static_cast<int>(p.width); ++x) {
        const std::uint32_t c = p.At(x, y);
        if (((c >> 16) & 255) > 240 && ((c >> 8) & 255) > 240 && (c & 255) > 240) continue;
        left = left < 0 ? x : std::min(left, x);
        right = std::max(right, x);
      }
    return left < 0 ? 0 : right - left + 1;
  };
  outputtest::RenderedPage plain, frame;
  ASSERT_TRUE(outputtest::RenderPdf(pdf, &plain));
  ASSERT_TRUE(outputtest::RenderPdf(framed, &frame));
  EXPECT_LT(inkWidth(plain), 0.6 * plain.width);
  EXPECT_GT(inkWidth(frame), 0.8 * frame.width);
  // The frame is inked along all four edges of the printed picture, the scene drawn
  // inside it covering none of them (at three pixels per point: the frame is one of the
  // printer's pixels wide).
  {
    outputtest::RenderedPage fine;
    ASSERT_TRUE(outputtest::RenderPdf(framed, &fine, 3));
    const int pw = fine.columns, ph = fine.rows;
    auto at = [&](int x, int y) { return fine.pixels[static_cast<std::size_t>(y) * fine.stride + x] & 0xFFFFFFu; };
    auto inked = [&](int x, int y) {
      const std::uint32_t c = at(x, y);
      return ((c >> 16) & 255) < 240 || ((c >> 8) & 255) < 240 || (c & 255) < 240;
    };
    int left = pw, right = -1, top = ph, bottom = -1;
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x)
        if (inked(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GT(right, left);
    ASSERT_GT(bottom, top);
    // Each edge's line, within a pixel or two of the ink's bounds (anti-aliasing).
    auto column = [&](int from, int to) {
      int best = 0;
      for (int x = from; x <= to; ++x) {
        int n = 0;
        for (int y = top; y <= bottom; ++y) n += inked(x, y);
        best = std::max(best, n);
      }
      return best;
    };
    auto row = [&](int from, int to) {
      int best = 0;
      for (int y = from; y <= to; ++y) {
        int n = 0;
        for (int x = left; x <= right; ++x) n += inked(x, y);
        best = std::max(best, n);
      }
      return best;
    };
    const double height = bottom - top + 1, width = right - left + 1;
    EXPECT_GT(column(left, left + 2), 0.95 * height) << "left";
    EXPECT_GT(column(right - 2, right), 0.95 * height) << "right";
    EXPECT_GT(row(top, top + 2), 0.95 * width) << "top";
    EXPECT_GT(row(bottom - 2, bottom), 0.95 * width) << "bottom";
  }
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "export border on" : "export border off");
    ASSERT_EQ(map3dtest::Run(std::string("Set Window FrontWindow() Export Border ") + (on ? "On" : "Off")), 1);
    const std::string png = folder_ + (on ? "/border_on.png" : "/border_off.png");
    ASSERT_EQ(map3dtest::Run("Save Window FrontWindow() As \"" + png +
                             "\" Type \"PNG\" Width 200 Units \"pt\" Height 100 Units \"pt\" Resolution 72"),
              1)
        << map3dtest::LastErrorText();
    cv::FwObject image = cv::LoadPngDrawTarget(png.c_str());
    ASSERT_NE(image, 0);
    const std::uint32_t edge = on ? 0x000000u : 0xFFFFFFu;
    EXPECT_EQ(cv::GetDrawPixel(image, 0, 0) & 0xFFFFFF, edge);
    EXPECT_EQ(cv::GetDrawPixel(image, 199, 99) & 0xFFFFFF, edge);
    EXPECT_EQ(cv::GetDrawPixel(image, 100, 0) & 0xFFFFFF, edge);
    EXPECT_EQ(cv::GetDrawPixel(image, 2, 50) & 0xFFFFFF, 0xFFFFFFu);  // the scene's white inside
    cv::DestroyDrawTarget(image);
  }
}

}  // namespace map3d_pictures_test
}  // namespace
