// The older drawing files: RVX records (layouts by line length, continuation records as
// polyline nodes, the attribute columns of layout 400, damaged files refused), LXI entries
// (segments chained into rings, shared edges dropped, pens and brushes by colour index),
// IMG records of every kind, and PIC refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "interchange/drawing_imports.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"

namespace {

namespace drawing_imports_test {

// One RVX record of a layout: the fields right-aligned in their columns, padded to the
// record's length, CR LF ended.
std::string Record(int layout, long x1, long y1, long x2, long y2, long code, const std::string &extra = "") {
  char head[64];
  if (layout == 200) std::snprintf(head, sizeof head, "%9ld%8ld%9ld%8ld%4ld", x1, y1, x2, y2, code);
  else std::snprintf(head, sizeof head, "%11ld%11ld%11ld%11ld%4ld", x1, y1, x2, y2, code);
  std::string r = std::string(head) + extra;
  const std::size_t length = layout == 200 ? 101 : layout == 300 ? 111 : 129;
  r.resize(length, ' ');
  return r + "\r\n";
}

}  // namespace drawing_imports_test

}  // namespace

namespace cv {
// Points compare by value in these tests.
inline bool operator==(const IntPoint &a, const IntPoint &b) { return a.x == b.x && a.y == b.y; }
}  // namespace cv

namespace {

namespace drawing_imports_test {

// The nodes of a row's object in internal coordinates.
struct Shape {
  int type = 0;
  std::vector<std::vector<cv::IntPoint>> sections;
  cv::PenStyle pen{};
  cv::BrushStyle brush{};
};

Shape RowShape(cv::TableRecord *t, std::int32_t row) {
  Shape s;
  cv::RowCursor c;
  if (!cv::RowCursorOpen(&c, t)) return s;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  if (cv::RowCursorReadRow(&c, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, row)), 1, o) == 1) {
    s.type = o->type;
    s.pen = o->pen;
    s.brush = o->brush;
    if (o->type == cv::kObjLine) {
      s.sections = {{{o->u.line.x1, o->u.line.y1}, {o->u.line.x2, o->u.line.y2}}};
    } else if (o->type == cv::kObjPolyline || o->type == cv::kObjRegion) {
      const auto *sec = static_cast<const cv::ObjectSection *>(o->nodeBlock);
      for (std::int32_t k = 0; k < o->u.poly.sectionCount; ++k) {
        const cv::IntPoint *p = cv::SectionNodes(o->nodeBlock, &sec[k]);
        s.sections.emplace_back(p, p + sec[k].nodeCount);
        // A region's ring may be stored with its first node repeated last.
        auto &ring = s.sections.back();
        if (o->type == cv::kObjRegion && ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
      }
    }
  }
  cv::FreeObject(&h);
  cv::RowCursorClose(&c);
  return s;
}

class DrawingImports : public ::testing::Test {
 protected:
  void SetUp() override { folder = cvtest::FreshFolder("drawing-imports"); }
  void TearDown() override { ictest::CloseEverything(); }
  std::string folder;
};

TEST_F(DrawingImports, RvxRecordsBecomeLinesAndPolylines) {
  // Ten layout-300 records and a last byte (a file end marker): ten lines.
  std::string ten;
  for (int k = 0; k < 10; ++k) ten += Record(300, k, 0, k + 100, 50, 2);
  ictest::WriteWhole(folder + "/ten.rvx", ten + "\x1a");
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/ten.rvx\" Type \"RVX\" Into \"" + folder + "/ten.tab\""))
      << ictest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("ten");
  ASSERT_NE(nullptr, t);
  ASSERT_EQ(10, cv::GetTableRowCount(t));
  const Shape line = RowShape(t, 4);
  EXPECT_EQ(cv::kObjLine, line.type);
  EXPECT_EQ((std::vector<std::vector<cv::IntPoint>>{{{3, 0}, {103, 50}}}), line.sections);

  // Layout 400: continuation records are polyline nodes. When the last one ends where the
  // first record does, four nodes; when not, the end point follows them (the nodes were
  // dropped for a bare line before). Attributes fill the seven columns; a negative code
  // takes the pen of its colour index.
  const std::string attrs = std::string("Main road") + std::string(31, ' ') + "      12      -3     700       5   123456";
  std::string text = Record(400, 0, 0, 30, 0, -16, attrs) + Record(400, 0, 0, 10, 5, 9999) + Record(400, 0, 0, 20, 5, 9999) +
                     Record(400, 0, 0, 30, 0, 9999) +                                       // back at (30, 0)
                     Record(400, 100, 100, 200, 100, 1) + Record(400, 0, 0, 150, 150, 9999) +  // not back
                     Record(400, 7, 7, 8, 8, 3);
  ictest::WriteWhole(folder + "/roads.rvx", text);
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/roads.rvx\" Type \"RVX\" Into \"" + folder + "/roads.tab\""))
      << ictest::FirstErrorText();
  t = cv::FindTable("roads");
  ASSERT_NE(nullptr, t);
  ASSERT_EQ(3, cv::GetTableRowCount(t));
  const Shape a = RowShape(t, 1), b = RowShape(t, 2), c = RowShape(t, 3);
  EXPECT_EQ(cv::kObjPolyline, a.type);
  EXPECT_EQ((std::vector<std::vector<cv::IntPoint>>{{{0, 0}, {10, 5}, {20, 5}, {30, 0}}}), a.sections);
  EXPECT_EQ(0xFF0000u, a.pen.color);  // colour index 16
  EXPECT_EQ(2, a.pen.lineWidth);
  EXPECT_EQ(cv::kObjPolyline, b.type);
  EXPECT_EQ((std::vector<std::vector<cv::IntPoint>>{{{100, 100}, {150, 150}, {200, 100}}}), b.sections);
  EXPECT_EQ(0xFF0000u, b.pen.color);
  EXPECT_EQ(9, b.pen.pattern);
  EXPECT_EQ(cv::kObjLine, c.type);
  EXPECT_EQ(0x00FF00u, c.pen.color);
  const auto values = ictest::TableValues("roads", {"Label", "Value1", "Value2", "Value3", "Value4", "Code", "Value5"});
  EXPECT_EQ((std::vector<std::string>{"Main road", "12", "-3", "700", "5", "-16", "123456"}), values[0]);
}

TEST_F(DrawingImports, DamagedRvxFilesLeaveNoTable) {
  struct Case {
    const char *name;
    std::string bytes;
    unsigned message;
  } cases[] = {
      {"short", std::string(50, ' ') + "\r\n" + std::string(50, ' ') + "\r\n", cv::kMsgRvxLineLength},
      {"cut", Record(200, 1, 2, 3, 4, 0) + Record(200, 1, 2, 3, 4, 0).substr(0, 40), cv::kMsgRvxFileLength},
      {"noline", std::string(300, '1'), cv::kMsgDrawingUnreadable},
      {"empty", "", cv::kMsgDrawingUnreadable},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name + ".rvx";
    ictest::WriteWhole(path, c.bytes);
    cv::ClearErrors();
    EXPECT_EQ(0, ictest::RunText("Import \"" + path + "\" Type \"RVX\" Into \"" + folder + "/" + c.name + ".tab\""));
    EXPECT_TRUE(cv::HasError(c.message)) << ictest::FirstErrorText();
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + ".tab"));
  }
}

// Two adjacent squares given as eight segments, the shared edge listed twice (once
// reversed): one region of one six-node ring. An entry of no segments adds no row; one
// segment of equal ends is dropped.
TEST_F(DrawingImports, LxiEntriesBecomeRegions) {
  const std::string text =
      "  Two squares  \n8 42 3 6\n"
      "0 0 10 0\n10 0 10 10\n10 10 0 10\n0 10 0 0\n"
      "10 0 20 0\n20 0 20 10\n20 10 10 10\n10 0 10 10\n"
      "Nothing\n0 1 1 1\n"
      "Triangle\n4 7 0 0\n0 0 5 0\n5 0 5 5\n5 5 0 0\n3 3 3 3\n";
  ictest::WriteWhole(folder + "/parcels.lxi", text);
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/parcels.lxi\" Type \"LXI\" Into \"" + folder + "/parcels.tab\""))
      << ictest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("parcels");
  ASSERT_NE(nullptr, t);
  ASSERT_EQ(2, cv::GetTableRowCount(t));
  const auto values = ictest::TableValues("parcels", {"Name", "ID"});
  EXPECT_EQ((std::vector<std::string>{"Two squares", "42"}), values[0]);
  EXPECT_EQ((std::vector<std::string>{"Triangle", "7"}), values[1]);
  const Shape squares = RowShape(t, 1);
  EXPECT_EQ(cv::kObjRegion, squares.type);
  ASSERT_EQ(1u, squares.sections.size());
  EXPECT_EQ(6u, squares.sections[0].size());
  EXPECT_EQ(0x00FF00u, squares.pen.color);  // pen index 3
  EXPECT_EQ(3, squares.brush.pattern);      // brush index 6
  EXPECT_EQ(0xFF0000u, squares.brush.foreColor);
  const Shape triangle = RowShape(t, 2);
  ASSERT_EQ(1u, triangle.sections.size());
  EXPECT_EQ(3u, triangle.sections[0].size());
  // A damaged entry fails the import and leaves no table.
  ictest::WriteWhole(folder + "/bad.lxi", "Broken\n2 1 1 1\n0 0 1 1\nnot numbers\n");
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + folder + "/bad.lxi\" Type \"LXI\" Into \"" + folder + "/bad.tab\""));
  EXPECT_TRUE(cv::HasError(cv::kMsgLxiBadSegment));
  EXPECT_FALSE(std::filesystem::exists(folder + "/bad.tab"));
  ictest::WriteWhole(folder + "/huge.lxi", "Huge\n5000 1 1 1\n");
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + folder + "/huge.lxi\" Type \"LXI\" Into \"" + folder + "/huge.tab\""));
  EXPECT_TRUE(cv::HasError(cv::kMsgLxiTooManySegments));
  EXPECT_FALSE(std::filesystem::exists(folder + "/huge.tab"));
}

TEST(DrawingImportStyles, PensAndBrushesByColourIndex) {
  struct PenCase {
    int index;
    cv::PenStyle want;
  } pens[] = {
      {0, {1, 2, 0, 0x000000}},  {1, {1, 2, 0, 0x000000}},  {3, {1, 2, 0, 0x00FF00}},
      {7, {1, 2, 0, 0xFF00FF}},  {8, {1, 9, 0, 0x000000}},  {16, {2, 2, 0, 0xFF0000}},
      {24, {3, 2, 0, 0x00FF00}}, {30, {4, 9, 0, 0xFF0000}}, {40, {1, 9, 0, 0xFFFF00}},
  };
  for (const PenCase &c : pens) {
    cv::PenStyle p{};
    cv::PenFromColorIndex(c.index, &p);
    EXPECT_EQ(c.want.lineWidth, p.lineWidth) << c.index;
    EXPECT_EQ(c.want.pattern, p.pattern) << c.index;
    EXPECT_EQ(c.want.color, p.color) << c.index;
  }
  struct BrushCase {
    int index, pattern;
    std::uint32_t fore;
  } brushes[] = {
      {0, 2, 0xFFFFFF}, {1, 2, 0x000000}, {2, 8, 0xFFFF00}, {6, 3, 0xFF0000},  {8, 2, 0xFFFFFF},
      {12, 2, 0xFFFF00}, {23, 8, 0xFF0000}, {45, 6, 0x00FF00}, {60, 2, 0xFFFFFF},
  };
  for (const BrushCase &c : brushes) {
    cv::BrushStyle b{};
    cv::BrushFromColorIndex(c.index, &b);
    EXPECT_EQ(c.pattern, b.pattern) << c.index;
    EXPECT_EQ(c.fore, b.foreColor) << c.index;
  }
}

// An IMG file: a dBASE frame around binary records, little-endian.
std::string ImgRecord(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int kind, int import, int pen,
                      int brush, int flags, const std::string &text) {
  std::string r(1, ' ');  // the deletion byte
  for (std::int32_t v : {x1, y1, x2, y2})
    for (int k = 0; k < 4; ++k) r += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
  r += static_cast<char>(kind);
  r += static_cast<char>(import);
  r += '\0';
  r += static_cast<char>(pen);
  r += static_cast<char>(brush & 0xFF), r += static_cast<char>((brush >> 8) & 0xFF);
  r += static_cast<char>(flags & 0xFF), r += static_cast<char>((flags >> 8) & 0xFF);
  std::string t = text;
  t.resize(40, ' ');
  return r + t;
}

std::string ImgFile(const std::vector<std::string> &records) {
  std::string h(32, '\0');
  h[0] = 3;
  const std::uint32_t n = static_cast<std::uint32_t>(records.size());
  for (int k = 0; k < 4; ++k) h[4 + k] = static_cast<char>((n >> (8 * k)) & 0xFF);
  const std::size_t header = 32 + 32 + 1, length = 65;
  h[8] = static_cast<char>(header & 0xFF), h[9] = static_cast<char>(header >> 8);
  h[10] = static_cast<char>(length & 0xFF), h[11] = static_cast<char>(length >> 8);
  std::string field(32, '\0');
  std::memcpy(&field[0], "DATA", 4);
  field[11] = 'C';
  field[16] = 64;
  std::string out = h + field + "\r";
  for (const std::string &r : records) out += r;
  return out + "\x1a";
}

// Each kind of record becomes its object; a record not marked for import adds no row; a
// file whose records do not fit is refused.
TEST_F(DrawingImports, ImgRecordsBecomeObjects) {
  const std::string img = folder + "/d.img";
  ictest::WriteWhole(img, ImgFile({ImgRecord(10, 20, 110, 40, 1, 1, 2, 0, 1, "Harbour"),
                                   ImgRecord(0, 0, 3, 4, 3, 1, 3, 6, 0, ""),
                                   ImgRecord(50, 60, 5, 6, 4, 1, 0, 2, 0, ""),
                                   ImgRecord(1, 2, 3, 4, 5, 0, 0, 0, 0, ""),  // skipped
                                   ImgRecord(1, 2, 3, 4, 5, 1, 4, 0, 0, ""),
                                   ImgRecord(7, 8, 0, 0, 6, 1, 0, 0, 0, "")}));
  ASSERT_EQ(1, ictest::RunText("Import \"" + img + "\" Type \"IMG\" Into \"" + folder + "/d.tab\""))
      << ictest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("d");
  ASSERT_NE(nullptr, t);
  ASSERT_EQ(5, cv::GetTableRowCount(t));
  struct Want {
    int type;
    cv::IntRect mbr;
  } want[] = {
      {cv::kObjText, {10, 20, 110, 40}},
      {cv::kObjEllipse, {-5, -5, 5, 5}},  // radius 5 about (0, 0)
      {cv::kObjRect, {5, 6, 50, 60}},
      {cv::kObjLine, {1, 2, 3, 4}},
      {cv::kObjPoint, {7, 8, 7, 8}},
  };
  cv::RowCursor c;
  ASSERT_TRUE(cv::RowCursorOpen(&c, t));
  for (std::int32_t row = 1; row <= 5; ++row) {
    SCOPED_TRACE(row);
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    ASSERT_EQ(1, cv::RowCursorReadRow(&c, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, row)), 1, o));
    const Want &w = want[row - 1];
    EXPECT_EQ(w.type, o->type);
    EXPECT_EQ(w.mbr.x1, o->mbr.x1);
    EXPECT_EQ(w.mbr.y1, o->mbr.y1);
    EXPECT_EQ(w.mbr.x2, o->mbr.x2);
    EXPECT_EQ(w.mbr.y2, o->mbr.y2);
    if (o->type == cv::kObjText) {
      char text[64] = "";
      cv::GetObjectAttr(o, cv::kAttrTextString, text);
      EXPECT_STREQ("Harbour", text);
      EXPECT_NE(0u, o->u.text.font.style & cv::kFontItalic);
      EXPECT_EQ(0xFF0000u, o->u.text.font.foreColor);  // pen index 2
    }
    if (o->type == cv::kObjEllipse) { EXPECT_EQ(3, o->brush.pattern); }  // brush index 6
    if (o->type == cv::kObjPoint) { EXPECT_EQ(32, o->u.point.symbol.code); }
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&c);
  const std::string cut = ImgFile({ImgRecord(0, 0, 1, 1, 5, 1, 0, 0, 0, "")});
  ictest::WriteWhole(folder + "/cut.img", cut.substr(0, cut.size() - 20));
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + folder + "/cut.img\" Type \"IMG\" Into \"" + folder + "/cut.tab\""));
  EXPECT_TRUE(cv::HasError(cv::kMsgImgDamaged));
  EXPECT_FALSE(std::filesystem::exists(folder + "/cut.tab"));
}

// PIC drawings are refused and leave no table.
TEST_F(DrawingImports, PicturesAreRefused) {
  ictest::WriteWhole(folder + "/a.pic", "x");
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + folder + "/a.pic\" Type \"PIC\" Into \"" + folder + "/p.tab\""));
  EXPECT_TRUE(cv::HasError(357));
  EXPECT_FALSE(std::filesystem::exists(folder + "/p.tab"));
}

}  // namespace drawing_imports_test

}  // namespace
