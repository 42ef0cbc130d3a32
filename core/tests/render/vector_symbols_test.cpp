// The vector symbol file and its strokes: loading (and refusing damaged files), the
// built-in square, stroking in runs, colours, sizes and extents.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "byte_order.h"
#include "drawing_support.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "render/symbols.h"
#include "test_support.h"
#include "text_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file of the given symbols' strokes (symbol 32 first).
Bytes MakeFile(const std::vector<Bytes> &strokes, int countByte = -1) {
  int n = static_cast<int>(strokes.size());
  Bytes f(32 + 5 * (n + 1), 0);
  f[31] = static_cast<std::uint8_t>(countByte >= 0 ? countByte : n);
  std::uint32_t at = static_cast<std::uint32_t>(f.size());
  for (int i = 0; i <= n; ++i) {
    cv::PutU32(f.data() + 32 + 5 * i, at);
    if (i < n) at += static_cast<std::uint32_t>(strokes[i].size());
  }
  for (const Bytes &s : strokes) f.insert(f.end(), s.begin(), s.end());
  return f;
}

class VectorSymbols : public ::testing::Test {
 protected:
  void SetUp() override {
    texttest::PrepareTextServices();
    cv::ClearErrors();
  }
  void TearDown() override { cv::LoadVectorSymbols(); }
};

TEST_F(VectorSymbols, TheShippedFileLoads) {
  ASSERT_EQ(cv::LoadVectorSymbols(), 1);
  EXPECT_EQ(cv::VectorSymbolCount(), 36);   // codes 32..67
  // Every symbol with strokes has an extent inside its size.
  for (int code = 32; code < 68; ++code) {
    cv::IntRect e;
    cv::VectorSymbolExtent(code, &e, 100, 100);
    EXPECT_GE(e.x1, -100) << code;
    EXPECT_LE(e.x2, 100) << code;
    EXPECT_LE(e.x1, e.x2) << code;
    EXPECT_GE(e.y1, e.y2) << code;
  }
}

TEST_F(VectorSymbols, BuiltInSquare) {
  ASSERT_EQ(cv::SetDefaultVectorSymbols(), 1);
  EXPECT_EQ(cv::VectorSymbolCount(), 1);
  drawtest::Target t(1, 2);
  cv::DrawVectorSymbol(t.obj, 32, 0xFF0000, 50, 50, 20, 20);
  auto calls = t.Take();
  auto polys = drawtest::CallsOf(calls, "DrawPolygon");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0], "44,56 44,44 56,44 56,56 44,56");
  for (const auto &c : calls)
    if (c.op == "DrawPolygon") {
      EXPECT_EQ(c.brush.color, 0xFF0000u);   // fill 0: the symbol colour
      EXPECT_EQ(c.pen.color, 0x000000u);     // pen 1: black
    }
  // Colour -1: grey fill, black outline.
  cv::DrawVectorSymbol(t.obj, 32, 0xFFFFFFFFu, 50, 50, 20, 20);
  for (const auto &c : t.Take()) {
    if (c.op == "DrawPolygon") {
      EXPECT_EQ(c.brush.color, 0x808080u);
    }
  }
  // Codes beyond the set draw symbol 32; codes below 32 nothing.
  cv::DrawVectorSymbol(t.obj, 200, 0, 50, 50, 20, 20);
  EXPECT_EQ(drawtest::CallsOf(t.Take(), "DrawPolygon").size(), 1u);
  cv::DrawVectorSymbol(t.obj, 31, 0, 50, 50, 20, 20);
  EXPECT_TRUE(drawtest::DrawCalls(t.Take()).empty());
}

TEST_F(VectorSymbols, DamagedFilesAreRefused) {
  Bytes square = {0xFF, 0x01, 0x00, 0xFF, 0xE2, 0xE2, 0x1E, 0x1E, 0xFF, 0xFF};
  struct Case {
    const char *what;
    Bytes file;
  };
  std::vector<Case> cases;
  cases.push_back({"short header", Bytes(20, 0)});
  Bytes past = MakeFile({square, square});
  cv::PutU32(past.data() + 32 + 5 * 2, 5000);
  cases.push_back({"offset past the end", past});
  Bytes decreasing = MakeFile({square, square});
  cv::PutU32(decreasing.data() + 32 + 5, 40);   // symbol 33 starts before symbol 32
  cases.push_back({"offsets decrease", decreasing});
  Bytes cut = MakeFile({square});
  cut[31] = 50;   // the table of 51 entries does not fit
  cases.push_back({"table cut short", cut});
  for (const auto &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cv::LoadVectorSymbolBytes(c.file.data(), static_cast<int>(c.file.size()), "bad.FNT"), 0) << c.what;
    EXPECT_EQ(cv::GetErrorCode(), 392) << c.what;
    EXPECT_EQ(cv::VectorSymbolCount(), 0) << c.what;
  }
  // Through the file reader a damaged file leaves nothing loaded; the start-up then falls
  // back to the built-in square.
  std::string path = cvtest::TempDir() + "/bad.FNT";
  std::FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(past.data(), 1, past.size(), f);
  std::fclose(f);
  EXPECT_EQ(cv::ReadVectorSymbolFile(path.c_str()), 0);
  EXPECT_EQ(cv::GetErrorCode(), 392);
  EXPECT_EQ(cv::ReadVectorSymbolFile((cvtest::TempDir() + "/missing.FNT").c_str()), 0);
}

TEST_F(VectorSymbols, CountByteZeroMeans95) {
  std::vector<Bytes> strokes(95, Bytes{0xFF, 0x01, 0x00, 0x00, 0x0A, 0x0A});
  Bytes file = MakeFile(strokes, 0);
  ASSERT_EQ(cv::LoadVectorSymbolBytes(file.data(), static_cast<int>(file.size()), "x.FNT"), 1);
  EXPECT_EQ(cv::VectorSymbolCount(), 95);
}

TEST_F(VectorSymbols, LongFiguresAreDrawnInRunsSharingAPoint) {
  Bytes strokes = {0xFF, 0x01};
  for (int i = 0; i < 250; ++i) {
    strokes.push_back(static_cast<std::uint8_t>(i % 100));
    strokes.push_back(static_cast<std::uint8_t>(i % 7));
  }
  strokes.push_back(0xFF);
  strokes.push_back(0xFF);
  Bytes file = MakeFile({strokes});
  ASSERT_EQ(cv::LoadVectorSymbolBytes(file.data(), static_cast<int>(file.size()), "x.FNT"), 1);
  drawtest::Target t(1, 2);
  cv::DrawVectorSymbol(t.obj, 32, 0, 0, 0, 100, 100);
  auto calls = t.Take();
  std::vector<int> counts;
  std::vector<cv::IntPoint> firsts, lasts;
  for (const auto &c : calls)
    if (c.op == "DrawPolyline") counts.push_back(static_cast<int>((c.args.size() - 1) / 2));
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0], 200);
  EXPECT_EQ(counts[1], 51);
}

TEST_F(VectorSymbols, ScaleAndSampleSize) {
  int w = 0, h = 0;
  cv::VectorSymbolScale(12, &w, &h, 1.0);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  cv::VectorSymbolScale(0, &w, &h, 2.0);   // 0 is 12 points
  EXPECT_EQ(w, 32);
  cv::VectorSymbolScale(1000, &w, &h, 1.0);   // limited to 240 points
  EXPECT_EQ(w, 320);
  // A size-0 vector symbol in a 40 x 20 sample: scaled to the smaller side.
  ASSERT_EQ(cv::SetDefaultVectorSymbols(), 1);
  drawtest::Target t(1, 2);
  cv::SymbolStyle s{};
  s.kind = cv::kSymbolVector;
  s.code = 32;
  s.pointSize = 0;
  cv::IntRect sample{0, 0, 40, 20};
  cv::DrawSymbolStyle(t.obj, &sample, &s);
  auto polys = drawtest::CallsOf(t.Take(), "DrawPolygon");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0], "14,16 14,4 26,4 26,16 14,16");   // 60 hundredths of 20, centred
}

TEST_F(VectorSymbols, FontSymbolsAndFallbacks) {
  cv::FwObject t = cv::CreateImageDrawTarget(100, 100);
  cv::SymbolStyle s{};
  s.kind = cv::kSymbolFont;
  s.code = 32;
  s.pointSize = 24;
  s.color = 0xFF0000;
  cv::CopyFontName("DejaVu Sans", s.font.faceName);
  cv::IntPoint p{50, 50};
  EXPECT_EQ(cv::DrawSymbolAtPoint(t, &p, &s), 0);   // code 32 draws nothing
  EXPECT_EQ(texttest::InkCount(t), 0);
  s.code = 'O';
  EXPECT_EQ(cv::DrawSymbolAtPoint(t, &p, &s), 1);
  cv::IntRect ink = texttest::InkBounds(t);
  EXPECT_NEAR((ink.x1 + ink.x2) / 2.0, 50, 3);   // centred on the point
  EXPECT_NEAR((ink.y1 + ink.y2) / 2.0, 50, 6);
  EXPECT_GT(texttest::CountColour(t, 0xFF0000, 60), 20);
  // A face that is not installed: vector symbol 32 instead (a square in the colour).
  cv::ClearDrawTarget(t, 0xFFFFFF);
  cv::CopyFontName("No Such Symbols", s.font.faceName);
  EXPECT_EQ(cv::DrawSymbolAtPoint(t, &p, &s), 1);
  EXPECT_EQ(cv::GetDrawPixel(t, 50, 50), 0xFF0000u);
  cv::DestroyDrawTarget(t);
}

}  // namespace
