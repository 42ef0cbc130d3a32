// Style tables of map files: indexes, reference counts, free-slot reuse, the most
// similar style when a table is full, and loading the tables back from the file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "coordsys/coordsys.h"
#include "tables/map_file/map_file.h"
#include "render/style_records.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

// A new, empty map file in the temporary directory, opened for reading and writing and released at
// the end of the scope. The path is kept so a test can open the same file again.
struct StyleMap {
  cv::MapFileState st;
  cv::MapHeaderImage image;
  std::string path;
  explicit StyleMap(const char *name) {
    path = cvtest::TempDir() + "/" + name;
    cv::CoordSys cs;
    cv::SetDefaultLongLat(&cs);
    EXPECT_EQ(cv::CreateMapFile(&st, &image, 0, path.c_str(), -1, &cs, 0), 1);
    EXPECT_EQ(cv::BeginMapFileUse(&st, &image, cv::kVFileReadWrite, nullptr), 1);
  }
  ~StyleMap() { cv::FreeMapFile(&st); }
  // Reads the count from the file, at the position kept with the table entry. Indexes start at 1
  // because 0 means the default style, so entry 1 is at array position 0 and index 0 must not be
  // passed.
  std::uint32_t RefCount(int slot, int index) {
    // An impossible count for these tests, so a read that sets nothing shows up.
    std::uint32_t c = 999;
    EXPECT_EQ(cv::ReadStyleRefCount(&st, st.styleTables[slot][index - 1].position, &c), 1);
    return c;
  }
};

cv::PenStyle Pen(int width, int pattern, std::uint32_t color) {
  return cv::PenStyle{static_cast<std::int16_t>(width), pattern, 0, color};
}

TEST(MapStyles, PensAreSharedAndCounted) {
  StyleMap m("pens.map");
  std::uint8_t i = 99;
  // The last argument asks for reference counting; the index starts at 99 so the 0 must come from
  // the call.
  ASSERT_EQ(cv::PutPen(&m.st, Pen(1, 2, 0), &i, 1), 1);
  EXPECT_EQ(i, 0) << "the default pen needs no entry";
  EXPECT_EQ(m.st.styleCounts[cv::kSlotBlocks], 0);
  ASSERT_EQ(cv::PutPen(&m.st, Pen(3, 5, 0xFF0000), &i, 1), 1);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(m.st.styleCounts[cv::kSlotBlocks], 1);
  EXPECT_NE(m.st.firstStyleBlock, 0u);
  // An equal pen returns the existing index and raises its count from 1 to 2 instead of adding an
  // entry.
  ASSERT_EQ(cv::PutPen(&m.st, Pen(3, 5, 0xFF0000), &i, 1), 1);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(m.RefCount(cv::kSlotPen, 1), 2u);
  // A symbol equal to the default still gets an entry.
  cv::SymbolStyle s;
  cv::DefaultMapSymbol(&s);
  ASSERT_EQ(cv::PutSymbol(&m.st, s, &i, 1), 1);
  // Each style kind numbers its own table, so the first symbol is 1 although a pen already has
  // that index.
  EXPECT_EQ(i, 1);
  // Releasing both references frees the slot in memory; the file keeps the entry.
  cv::PenStyle back;
  // With the last argument 1 a read also gives up one reference, so two reads take the count from
  // 2 to 0.
  ASSERT_EQ(cv::GetPen(&m.st, 1, &back, 1), 1);
  EXPECT_EQ(back.color, 0xFF0000u);
  ASSERT_EQ(cv::GetPen(&m.st, 1, &back, 1), 1);
  EXPECT_EQ(back.lineWidth, 3);
  EXPECT_EQ(m.RefCount(cv::kSlotPen, 1), 0u);
  const std::uint8_t zero[6] = {0};
  EXPECT_EQ(std::memcmp(m.st.styleTables[cv::kSlotPen][0].data, zero, 6), 0);
  ASSERT_EQ(cv::GetPen(&m.st, 1, &back, 1), 1);
  EXPECT_EQ(m.RefCount(cv::kSlotPen, 1), 0u) << "never below zero";
  // Index 0 and indexes past the count give the default.
  ASSERT_EQ(cv::GetPen(&m.st, 200, &back, 0), 1);
  EXPECT_EQ(back.pattern, 2);
}

TEST(MapStyles, FullTablesReuseFreeSlotsThenTheMostSimilar) {
  StyleMap m("full.map");
  std::uint8_t i = 0;
  for (int k = 0; k < 255; ++k) {
    // The colors run from 0x000100 in steps of 0x010101. All differ and none is the default's 0,
    // so each pen takes a new entry and k gets index k + 1.
    ASSERT_EQ(cv::PutPen(&m.st, Pen(2, 2, static_cast<std::uint32_t>(k) * 0x010101u + 0x100), &i, 1), 1);
    ASSERT_EQ(i, k + 1);
  }
  EXPECT_EQ(m.st.styleCounts[cv::kSlotPen], 255);
  EXPECT_GT(m.st.styleCounts[cv::kSlotBlocks], 1) << "entries never cross blocks";
  // Release entry 40: a new pen takes its slot.
  cv::PenStyle back;
  // Entry 40 had a single reference, so one counted read frees it.
  ASSERT_EQ(cv::GetPen(&m.st, 40, &back, 1), 1);
  ASSERT_EQ(cv::PutPen(&m.st, Pen(7, 9, 0x00FF00), &i, 1), 1);
  EXPECT_EQ(i, 40);
  // No free slot: the most similar pen, with reference counting only.
  ASSERT_EQ(cv::PutPen(&m.st, Pen(2, 2, 0x0A0A0A + 0x100), &i, 0), 1);
  EXPECT_EQ(i, 11) << "an equal pen is found by its bytes";
  // One step of blue away from entry 11, so no entry matches exactly.
  ASSERT_EQ(cv::PutPen(&m.st, Pen(2, 2, 0x0A0A0B + 0x100), &i, 0), 1);
  EXPECT_EQ(i, 0) << "without reference counting the default";
  ASSERT_EQ(cv::PutPen(&m.st, Pen(2, 2, 0x0A0A0B + 0x100), &i, 1), 1);
  EXPECT_NE(i, 0);
  // Each entry held one reference, so the pen chosen as the most similar now has two.
  EXPECT_EQ(m.RefCount(cv::kSlotPen, i), 2u);

  // Reopening loads the same tables.
  std::vector<std::uint8_t> pens;
  // Copies the 6 bytes of each of the 255 pens before the file is closed, 1530 bytes to compare
  // with the reloaded table.
  for (int k = 0; k < 255; ++k)
    pens.insert(pens.end(), m.st.styleTables[cv::kSlotPen][k].data, m.st.styleTables[cv::kSlotPen][k].data + 6);
  m.image.headerChanged = 1;
  ASSERT_EQ(cv::CloseMapFile(&m.st, &m.image), 1);
  cv::MapFileState again;
  cv::MapHeaderImage againImage;
  ASSERT_EQ(cv::OpenMapFile(&again, &againImage, 0, m.path.c_str(), -1), 1);
  // Fatal, because the loop below relies on 255 loaded entries.
  ASSERT_EQ(again.styleCounts[cv::kSlotPen], 255);
  for (int k = 0; k < 255; ++k)
    EXPECT_EQ(std::memcmp(again.styleTables[cv::kSlotPen][k].data, pens.data() + 6 * k, 6), 0);
  cv::FreeMapFile(&again);
}

// Scores reach 3000 for a full match. A pen gets up to 1000 each for pattern, color and width, and
// a width or size that differs counts by its ratio.
TEST(MapStyles, Similarities) {
  cv::StoredPen a, b;
  cv::PackPen(Pen(1, 1, 0xFF0000), &a);
  cv::PackPen(Pen(5, 1, 0x0000FF), &b);
  // Both pens have pattern 1, which scores in full although width and color differ.
  EXPECT_EQ(cv::PenSimilarity(a.bytes, b.bytes), 3000);
  cv::PackPen(Pen(2, 2, 0), &a);
  cv::PackPen(Pen(4, 2, 0), &b);
  // Widths 2 and 4 give 1000 * 2 / 4 = 500.
  EXPECT_EQ(cv::PenSimilarity(a.bytes, b.bytes), 1000 + 1000 + 500);
  cv::PackPen(Pen(20, 2, 0), &b);  // points against pixels
  // Pixels and points can't be compared, so the width adds nothing and 2000 remain.
  EXPECT_EQ(cv::PenSimilarity(a.bytes, b.bytes), 2000);

  cv::SymbolStyle s1{}, s2{};
  s1.code = s2.code = 35;
  s1.pointSize = 12;
  s2.pointSize = 12;
  cv::StoredSymbolHead h1, h2;
  cv::PackSymbolHead(s1, &h1);
  cv::PackSymbolHead(s2, &h2);
  EXPECT_EQ(cv::SymbolSimilarity(h1.bytes, h2.bytes), 3000);
  s2.pointSize = 6;
  cv::PackSymbolHead(s2, &h2);
  // Sizes 6 and 12 give half of the 1000 for size.
  EXPECT_EQ(cv::SymbolSimilarity(h1.bytes, h2.bytes), 2500);
  // Two sizes of 0 have no ratio, yet they are equal and must score in full.
  s1.pointSize = s2.pointSize = 0;
  cv::PackSymbolHead(s1, &h1);
  cv::PackSymbolHead(s2, &h2);
  EXPECT_EQ(cv::SymbolSimilarity(h1.bytes, h2.bytes), 3000);

  // As with pens, pattern 1 makes the colors and the transparency irrelevant.
  cv::BrushStyle b1{1, 0xFF0000, 0, 0}, b2{1, 0x00FF00, 0xFFFFFF, 1};
  cv::StoredBrush sb1, sb2;
  cv::PackBrush(b1, &sb1);
  cv::PackBrush(b2, &sb2);
  EXPECT_EQ(cv::BrushSimilarity(sb1.bytes, sb2.bytes), 3000);
}

// Unlike pens, a name that finds the table full gets no similar entry: the call succeeds with
// index 0, which reads back as Helvetica.
TEST(MapStyles, FullNameTableGivesHelvetica) {
  StyleMap m("names.map");
  std::uint8_t i = 0;
  for (int k = 0; k < 255; ++k) {
    const std::string name = "Face" + std::to_string(k);
    ASSERT_EQ(cv::PutFontName(&m.st, name.c_str(), &i, 1), 1);
    ASSERT_EQ(i, k + 1);
  }
  ASSERT_EQ(cv::PutFontName(&m.st, "Another", &i, 1), 1);
  EXPECT_EQ(i, 0);
  char name[32];
  ASSERT_EQ(cv::GetFontName(&m.st, i, name, 0), 1);
  // Helvetica, or the face of its substitution group that stands for it on this machine
  // once the text layer is installed.
  char helvetica[32];
  cv::SubstituteStoredFontName("Helvetica", helvetica);
  EXPECT_TRUE(std::string(helvetica) == "Helvetica" || std::string(helvetica) == "Arial") << helvetica;
  EXPECT_STREQ(name, helvetica);
  // Index 7 belongs to k = 6, and a full table must not disturb the names already in it.
  ASSERT_EQ(cv::GetFontName(&m.st, 7, name, 0), 1);
  EXPECT_STREQ(name, "Face6");
}

}  // namespace
