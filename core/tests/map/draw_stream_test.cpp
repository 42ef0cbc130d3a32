// The map window's draw stream: Set Map ... Draw Stream writes the plain vector layers of
// the map into a big-endian binary file (header, then per layer its block, its distinct
// styles, its objects in millionths of a degree and its distinct names, then the end tag).
// The files are read back here by a small reader of the format.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "windows/map/draw_stream.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "full_disk.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "test_support.h"

using namespace maptest;

namespace {
namespace draw_stream_test {

// One object block of the stream. Code 1 is a point, 2 a two-point line, 3 a polyline and 4 a
// region. Style and name are numbers counted from 1 into the owning layer's styles and names, so a
// lookup subtracts 1; row is the table row, also from 1.
struct StreamObject {
  int code = 0, style = 0;
  std::uint32_t name = 0, row = 0;
  // Each pair is x then y in millionths of a degree, so 10.5 degrees is 10500000. A line is one
  // section of two points; polylines and regions may hold several sections.
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> sections;  // a point: one section
};
// A layer block together with the style, object and name blocks that follow it, up to the next
// layer block or the end tag.
struct StreamLayer {
  int number = 0;
  std::string name;
  // In the same millionths of a degree as the objects, but read only to keep the position right:
  // no test here checks the values.
  std::int32_t bounds[4] = {};
  int display = 0;
  double zoomMin = 0, zoomMax = 0;
  std::vector<std::vector<std::uint8_t>> styles;   // each style block, its tag included
  std::vector<StreamObject> objects;
  std::vector<std::string> names;
};
// What the Reader found in one file. The header's values are kept both decoded and raw, and after
// a failed parse the struct holds whatever was read before the failure.
struct Stream {
  std::vector<std::uint8_t> header;
  std::uint32_t value = 0;
  int byte = 0, mode = 0, unit = 0;
  // West, south, east and north: the view test expects the first two below the map's centre and
  // the last two above it.
  std::int32_t view[4] = {};
  double zoom = 0;
  std::vector<StreamLayer> layers;
  bool ended = false;
  std::size_t size = 0;
};

std::vector<std::uint8_t> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A reader of the format; fails the test at the first byte that does not fit it.
class Reader {
 public:
  // Takes the whole file by value and reads it once from the front, so a Reader serves for one
  // Parse.
  explicit Reader(std::vector<std::uint8_t> b) : b_(std::move(b)) {}
  // Reads the header, then one block per turn, chosen by its tag byte, until tag 0. A read past
  // the end only clears ok_ and yields 0 or an empty string, so the test after each block is what
  // turns a cut-off file into a failure.
  bool Parse(Stream *s) {
    s->size = b_.size();
    if (U8() != 1) return false;
    // The fixed header is 35 bytes: three single bytes, the user's byte, mode (2), value (4), view
    // (16), zoom (8) and unit (1). The min keeps the range inside a file shorter than that.
    s->header.assign(b_.begin(), b_.begin() + std::min<std::size_t>(35, b_.size()));
    if (U8() != 1 || U8() != 0) return false;
    s->byte = U8();
    s->mode = U16();
    s->value = U32();
    for (std::int32_t &v : s->view) v = I32();
    s->zoom = F64();
    s->unit = U8();
    for (;;) {
      // Running out of bytes here means that the end tag is missing, which is a failure even when
      // every block so far was whole.
      if (pos_ >= b_.size()) return false;
      const int tag = U8();
      if (tag == 0) {
        s->ended = true;
        // The end tag must be the last byte of the file; anything after it fails the parse.
        return pos_ == b_.size() && ok_;
      }
      // Starts a new layer. Style, object and name blocks carry no layer number of their own, so
      // they are added to the last layer pushed.
      if (tag == 2) {
        StreamLayer l;
        l.number = U16();
        l.name = Str();
        if (U8() != 0) return false;
        for (std::int32_t &v : l.bounds) v = I32();
        l.display = U8();
        l.zoomMin = F64();
        l.zoomMax = F64();
        // A style, object or name block before the first layer block has no owner and is refused.
        s->layers.push_back(l);
      } else if (s->layers.empty()) {
        return false;
      } else if (tag == 3) {
        // The tag is already consumed, so one step back makes the stored block begin with it. The
        // body is then only skipped over, and the raw bytes are kept for the tests to compare.
        const std::size_t start = pos_ - 1;
        const int kind = U8();
        // Kind 1 is a symbol, whose second byte sk selects one of three layouts: 0 is a numbered
        // shape, 1 a font character led by the font name, 2 a bitmap led by its file name.
        if (kind == 1) {
          const int sk = U8();
          if (sk == 0) {
            Skip(2 + 2 + 4);
          } else if (sk == 1) {
            Str();
            Skip(2 + 2 + 1 + 4 + 4 + 2);
          } else if (sk == 2) {
            Str();
            Skip(2 + 4 + 1);
          }
        } else if (kind == 2 || kind == 3) {
          // A pen takes seven bytes: pattern (1), width (2) and colour (4). Kind 3, the style of a
          // region, has the same seven and ten more.
          Skip(1 + 2 + 4);
          if (kind == 3) Skip(1 + 4 + 4 + 1);
        } else {
          return false;
        }
        s->layers.back().styles.emplace_back(b_.begin() + start, b_.begin() + std::min(pos_, b_.size()));
      } else if (tag == 4) {
        StreamObject o;
        o.code = U8();
        o.style = U8();
        o.name = U32();
        o.row = U32();
        if (o.code == 1) {
          // Braces evaluate their parts from left to right, so x is read before y. As plain
          // function arguments the two reads could come in either order.
          o.sections.push_back({{I32(), I32()}});
        } else if (o.code == 2) {
          const std::int32_t x1 = I32(), y1 = I32(), x2 = I32(), y2 = I32();
          o.sections.push_back({{x1, y1}, {x2, y2}});
        } else if (o.code == 3 || o.code == 4) {
          const int count = U16();
          // Two values stand between the section count and the sections. They are read and dropped
          // so that the next read starts at the first section.
          I32();
          I32();
          // The counts come from the file, so both loops also stop on ok_: once the bytes run out,
          // a large count does not go on adding zero points.
          for (int i = 0; i < count && ok_; ++i) {
            const int n = U16();
            std::vector<std::pair<std::int32_t, std::int32_t>> pts;
            for (int k = 0; k < n && ok_; ++k) {
              const std::int32_t x = I32();
              pts.emplace_back(x, I32());
            }
            o.sections.push_back(pts);
          }
        } else {
          return false;
        }
        s->layers.back().objects.push_back(o);
      } else if (tag == 5) {
        s->layers.back().names.push_back(Str());
      } else {
        return false;
      }
      if (!ok_) return false;
    }
  }

 private:
  // Builds an n-byte number with the highest byte first: the bytes 1 and 194 give 1 * 256 + 194 =
  // 450. If fewer than n bytes are left it reads none of them, moves to the end and clears ok_,
  // which nothing sets again.
  std::uint64_t Be(int n) {
    std::uint64_t v = 0;
    if (pos_ + n > b_.size()) {
      ok_ = false;
      pos_ = b_.size();
      return 0;
    }
    for (int i = 0; i < n; ++i) v = v << 8 | b_[pos_++];
    return v;
  }
  int U8() { return static_cast<int>(Be(1)); }
  int U16() { return static_cast<int>(Be(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Be(4)); }
  // The same 32 bits taken as signed: FF F0 BD C0 is -1000000, a latitude of one degree south.
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // The eight bytes are first put together as an integer and then copied bit for bit into the
  // double, since a plain conversion would change the number itself.
  double F64() {
    const std::uint64_t v = Be(8);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  void Skip(std::size_t n) {
    if (pos_ + n <= b_.size()) {
      pos_ += n;
    } else {
      ok_ = false;
      pos_ = b_.size();
    }
  }
  // A string is a two-byte length and then that many bytes, with no closing zero. A length that
  // runs past the end gives an empty string and clears ok_.
  std::string Str() {
    const int n = U16();
    if (pos_ + n > b_.size()) {
      ok_ = false;
      return "";
    }
    std::string s(b_.begin() + pos_, b_.begin() + pos_ + n);
    pos_ += n;
    return s;
  }
  std::vector<std::uint8_t> b_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// A bad file is reported without stopping the test, because a function that returns a value cannot
// use ASSERT. The partly filled Stream still comes back, so callers assert the layer count before
// they index.
Stream ReadStream(const std::string &path) {
  Stream s;
  Reader r(ReadFile(path));
  EXPECT_TRUE(r.Parse(&s)) << path;
  return s;
}

bool Exists(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Each test builds its tables in one shared folder, which is not emptied between tests; the
// helpers therefore delete their own files before they write.
class DrawStream : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    dir_ = cvtest::TempDir() + "/draw_stream";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { CloseAll(); }

  // A table t of names with objects in Longitude/Latitude, mapped in a new window.
  void MakeTable() {
    std::filesystem::remove(dir_ + "/t.tab");
    std::filesystem::remove(dir_ + "/t.dat");
    std::filesystem::remove(dir_ + "/t.map");
    std::filesystem::remove(dir_ + "/t.id");
    ASSERT_EQ(RunStatement("Create Table t (name Char(20), n Integer) File \"" + dir_ + "/t.tab\""), 1);
    ASSERT_EQ(RunStatement("Create Map For t CoordSys Earth Projection 1, 104"), 1);
  }
  // The object is the text of an expression that the statement evaluates, and it takes the pen or
  // symbol set at that moment. Set Style must therefore run before Insert.
  void Insert(const std::string &name, const std::string &object) {
    unsigned error = 0;
    ASSERT_EQ(RunStatement("Insert Into t (name, obj) Values (\"" + name + "\", " + object + ")", &error), 1) << error;
  }
  Stream Write(const std::string &clauses = "") {
    const std::string path = dir_ + "/out.bin";
    // Without this, a statement that fails would leave the stream of an earlier call to be read as
    // if it were new.
    std::filesystem::remove(path);
    unsigned error = 0;
    EXPECT_EQ(RunStatement("Set Map Draw Stream \"" + path + "\"" + clauses, &error), 1) << error;
    return ReadStream(path);
  }
  std::string dir_;
};

// Drives the request, open and close calls directly, with no drawing between them. What remains is
// the 35-byte header and the end tag, 36 bytes, and the request and the stream are both gone from
// the window afterwards.
TEST_F(DrawStream, AWindowWithoutAcceptedLayersIsHeaderAndEndTag) {
  MakeTable();
  Insert("a", "CreatePoint(1, 2)");
  ASSERT_EQ(RunStatement("Map From t"), 1);
  // The drawing's calls with no layer that the stream takes.
  cv::MapWindowRecord *map = FrontMapRecord();
  const std::string path = dir_ + "/empty.bin";
  ASSERT_EQ(cv::RequestDrawStream(map, path.c_str(), cv::kStreamCoordLongLat, 0x01020304u, 9), 1);
  ASSERT_EQ(cv::IsDrawStreamRequested(map), 1);
  ASSERT_EQ(cv::DrawStreamOpen(map), 1);
  ASSERT_EQ(cv::DrawStreamClose(map), 1);
  EXPECT_EQ(cv::IsDrawStreamRequested(map), 0);
  EXPECT_EQ(map->drawStream, nullptr);
  const std::vector<std::uint8_t> bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 36u);
  // Tag 1, the bytes 1 and 0, the user's byte 9, mode 1 in two bytes, then the value with its
  // highest byte first. The call passes value before byte, but the file holds them the other way
  // round.
  const std::uint8_t head[] = {1, 1, 0, 9, 0, 1, 1, 2, 3, 4};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), bytes.begin()));
  EXPECT_EQ(bytes.back(), 0);
  EXPECT_FALSE(Exists(path + ".partial"));
}

TEST_F(DrawStream, PointsAndPensAreWrittenInMillionthsOfADegree) {
  MakeTable();
  ASSERT_EQ(RunStatement("Set Style Pen MakePen(2, 2, 16711680)"), 1);
  Insert("p", "CreatePoint(10.5, -1)");
  Insert("l", "CreateLine(1, 1, 2, 3)");
  ASSERT_EQ(RunStatement("Map From t"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (5, 1) Zoom 3000 Units \"mi\""), 1);
  // 4000000000 is above the signed 32-bit limit of 2147483647, so it comes back unchanged only if
  // the value is handled as unsigned throughout. 255 is the largest value for the byte.
  const Stream s = Write(" Value 4000000000 Byte 255");
  EXPECT_EQ(s.value, 4000000000u);
  EXPECT_EQ(s.byte, 255);
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.unit, FrontMapRecord()->distanceFormat.unit & 0xFF);
  EXPECT_NEAR(s.zoom, 3000, 1e-6);
  // The view: a box around the centre in millionths of a degree.
  EXPECT_LT(s.view[0], 5000000);
  EXPECT_GT(s.view[2], 5000000);
  EXPECT_LT(s.view[1], 1000000);
  EXPECT_GT(s.view[3], 1000000);
  ASSERT_EQ(s.layers.size(), 1u);
  const StreamLayer &l = s.layers[0];
  EXPECT_EQ(l.number, 1);
  EXPECT_EQ(l.name, "t");
  EXPECT_EQ(l.display, 1);
  ASSERT_EQ(l.objects.size(), 2u);
  EXPECT_EQ(l.objects[0].code, 1);
  EXPECT_EQ(l.objects[0].sections[0][0], std::make_pair(10500000, -1000000));
  EXPECT_EQ(l.objects[1].code, 2);
  EXPECT_EQ(l.objects[1].sections[0][1], std::make_pair(2000000, 3000000));
  ASSERT_EQ(l.styles.size(), 2u);
  // Tag 3, kind 2 for a pen, pattern 2, width 2 in two bytes, then FF and the colour FF0000.
  const std::vector<std::uint8_t> red{3, 2, 2, 0, 2, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(l.styles[l.objects[1].style - 1], red);
  EXPECT_EQ(l.styles[l.objects[0].style - 1][1], 1);   // a symbol
  EXPECT_EQ(l.names, (std::vector<std::string>{"p", "l"}));
}

// Each kind of point symbol as its style block writes it.
TEST_F(DrawStream, SymbolStylesByKind) {
  struct Case {
    const char *symbol;
    // The whole expected block, tag included. In the first case 0, 35 is the shape, 0, 12 the
    // size, and FF, 0, 0, FF the colour 255 behind its leading FF. The angle is in tenths of a
    // degree, so 45 is 450, written 1, 194.
    std::vector<std::uint8_t> block;
  } cases[] = {
      {"MakeSymbol(35, 255, 12)", {3, 1, 0, 0, 35, 0, 12, 0xFF, 0, 0, 0xFF}},
      // Bold with a halo: effects bits 0 and 1, the second colour white.
      {"MakeFontSymbol(65, 16711680, 24, \"Arial\", 257, 45)",
       {3, 1, 1, 0, 5, 'A', 'r', 'i', 'a', 'l', 0, 65, 0, 24, 3, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 194}},
      // A border without a halo: effects bit 2, the second colour black.
      {"MakeFontSymbol(66, 65280, 10, \"Arial\", 16, 0)",
       {3, 1, 1, 0, 5, 'A', 'r', 'i', 'a', 'l', 0, 66, 0, 10, 4, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}},
      // Show background and override colour: flags bits 0 and 1.
      {"MakeCustomSymbol(\"pin.bmp\", 255, 24, 3)",
       {3, 1, 2, 0, 7, 'p', 'i', 'n', '.', 'b', 'm', 'p', 0, 24, 0xFF, 0, 0, 0xFF, 3}},
  };
  for (const Case &c : cases) {
    MakeTable();
    ASSERT_EQ(RunStatement(std::string("Set Style Symbol ") + c.symbol), 1) << c.symbol;
    Insert("p", "CreatePoint(1, 1)");
    ASSERT_EQ(RunStatement("Map From t"), 1);
    const Stream s = Write();
    // The table has the same name and files in every case, so it is closed before the next turn
    // deletes and creates it again.
    RunStatement("Close Window FrontWindow()");
    RunStatement("Close Table t");
    ASSERT_EQ(s.layers.size(), 1u) << c.symbol;
    ASSERT_EQ(s.layers[0].styles.size(), 1u) << c.symbol;
    EXPECT_EQ(s.layers[0].styles[0], c.block) << c.symbol;
  }
}

TEST_F(DrawStream, EqualNamesShareOneBlockInOrderOfFirstUse) {
  MakeTable();
  // The third row differs from the first only by trailing spaces and must share its name block.
  const char *rows[] = {"b", "a", "b  ", "c", "a"};
  for (int i = 0; i < 5; ++i) Insert(rows[i], "CreatePoint(" + std::to_string(i) + ", 0)");
  ASSERT_EQ(RunStatement("Map From t"), 1);
  const Stream s = Write();
  ASSERT_EQ(s.layers.size(), 1u);
  const StreamLayer &l = s.layers[0];
  EXPECT_EQ(l.names, (std::vector<std::string>{"b", "a", "c"}));
  // Indexed by row from 1, so entry 0 stays 0. Rows 1 to 5 take names 1, 2, 1, 3, 2: "b", "a", "b"
  // again, "c", "a" again.
  std::vector<std::uint32_t> byRow(6);
  for (const StreamObject &o : l.objects) byRow.at(o.row) = o.name;
  EXPECT_EQ(byRow, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
  // One symbol style shared by all.
  EXPECT_EQ(l.styles.size(), 1u);
}

// A style number is one byte counted from 1, which leaves 255 styles. Each of the 300 lines has
// its own pen, whose colour is its row number, so the colour of the style an object got tells
// whether that is its own pen.
TEST_F(DrawStream, PensPastTheLimitTakeTheFirstPenStyle) {
  MakeTable();
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(RunStatement("Set Style Pen MakePen(1, 2, " + std::to_string(i + 1) + ")"), 1);
    // Names in an order of their own: the name table sorts nothing.
    Insert("n" + std::to_string((i * 7) % 300), "CreateLine(" + std::to_string(i % 100) + ", 0, " +
                                                    std::to_string(i % 100) + ", 1)");
  }
  ASSERT_EQ(RunStatement("Map From t"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  const Stream s = Write();
  ASSERT_EQ(s.layers.size(), 1u);
  const StreamLayer &l = s.layers[0];
  ASSERT_EQ(l.objects.size(), 300u);
  ASSERT_EQ(l.styles.size(), 255u);
  std::vector<int> seen(256, 0);
  int first = 0;
  for (const StreamObject &o : l.objects) {
    ASSERT_GE(o.style, 1);
    ASSERT_LE(o.style, 255);
    // The colour of its pen, or of the first pen when the pen came too late.
    const std::vector<std::uint8_t> &st = l.styles[o.style - 1];
    // Bytes 0 to 5 are tag, kind, pattern, width and the leading FF; the colour follows in 6 to 8.
    const std::uint32_t colour = st[6] << 16 | st[7] << 8 | st[8];
    if (colour == o.row) ++seen[o.style];
    else {
      EXPECT_EQ(o.style, 1);
      EXPECT_GT(o.row, 255u);
      ++first;
    }
  }
  // Rows 256 to 300 came after the list was full: 300 - 255 = 45.
  EXPECT_EQ(first, 45);
  ASSERT_EQ(l.names.size(), 300u);
  for (const StreamObject &o : l.objects) {
    // The names are all distinct, since 7 and 300 share no factor, so each object opens a new
    // name. Name and row agree only if the objects are written in row order.
    EXPECT_EQ(o.name, o.row) << o.row;
    EXPECT_EQ(l.names[o.name - 1], "n" + std::to_string(((o.row - 1) * 7) % 300));
  }
  for (int i = 1; i <= 255; ++i) EXPECT_EQ(seen[i], 1) << i;
}

TEST_F(DrawStream, GlobalStylesAreTheFirstThreeAndEveryObjectsByItsKind) {
  MakeTable();
  Insert("p", "CreatePoint(1, 1)");
  ASSERT_EQ(RunStatement("Set Style Pen MakePen(3, 2, 255)"), 1);
  Insert("l", "CreateLine(1, 1, 2, 2)");
  Insert("r", "ConvertToRegion(CreateCircle(3, 3, 50))");
  Insert("q", "ConvertToPline(CreateLine(0, 0, 3, 1))");
  ASSERT_EQ(RunStatement("Map From t"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Line (4, 5, 65280) Pen (1, 2, 16711680) "
                   "Brush (2, 255, 0)"),
            1);
  const Stream s = Write();
  ASSERT_EQ(s.layers.size(), 1u);
  const StreamLayer &l = s.layers[0];
  ASSERT_EQ(l.styles.size(), 3u);
  EXPECT_EQ(l.styles[0][1], 1);
  // The global line style: pattern 5, width 4, green. The blue pen with which the line was made
  // must not appear.
  EXPECT_EQ(l.styles[1], (std::vector<std::uint8_t>{3, 2, 5, 0, 4, 0xFF, 0, 0xFF, 0}));
  EXPECT_EQ(l.styles[2][1], 3);
  ASSERT_EQ(l.objects.size(), 4u);
  for (const StreamObject &o : l.objects) {
    // Style 1 is the symbol for points, 3 the region style, and 2 the line style for both lines
    // and polylines.
    const int expected = o.code == 1 ? 1 : o.code == 4 ? 3 : 2;
    EXPECT_EQ(o.style, expected) << o.code;
  }
  // A region's stored sections close on their first point.
  for (const StreamObject &o : l.objects)
    if (o.code == 4) {
      EXPECT_EQ(o.sections[0].front(), o.sections[0].back());
    }
}

TEST_F(DrawStream, ObjectsOfOtherKindsAreLeftOutAndTheRestWritten) {
  MakeTable();
  Insert("e", "CreateCircle(0, 0, 10)");
  Insert("p", "CreatePoint(1, 1)");
  RunStatement("Dim made_drawn As Object");
  for (const char *made : {"Create Arc Into Variable made_drawn (0, 0) (2, 2) 0 90",
                           "Create Rect Into Variable made_drawn (0, 0) (1, 1)",
                           "Create RoundRect Into Variable made_drawn (0, 0) (1, 1) 0.2",
                           "Create Text Into Variable made_drawn \"x\" (0, 0) (1, 1)",
                           "Create Multipoint Into Variable made_drawn 2 (1, 1) (2, 2)"}) {
    ASSERT_EQ(RunStatement(made), 1) << made;
    Insert("o", "made_drawn");
  }
  Insert("l", "CreateLine(1, 1, 2, 2)");
  ASSERT_EQ(RunStatement("Map From t"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  const Stream s = Write();
  ASSERT_EQ(s.layers.size(), 1u);
  const StreamLayer &l = s.layers[0];
  ASSERT_EQ(l.objects.size(), 2u);
  // The names "e" and "o" are missing too: an object left out adds no name. The line inserted last
  // shows that writing goes on after the skipped kinds.
  EXPECT_EQ(l.names, (std::vector<std::string>{"p", "l"}));
}

TEST_F(DrawStream, AFailingRequestWritesNothingAndChangesNothing) {
  MakeTable();
  Insert("p", "CreatePoint(1, 1)");
  ASSERT_EQ(RunStatement("Map From t"), 1);
  const std::string kept = dir_ + "/kept.bin";
  { std::ofstream(kept) << "old"; }
  // An error of 0 means that the number is not checked, only that the statement fails.
  struct Case {
    std::string clause;
    unsigned error;
  } cases[] = {
      {"\"" + dir_ + "/no/such/folder/x.bin\"", cv::kMsgStreamFileOpen},
      {"\"" + dir_ + "\"", cv::kMsgStreamFileOpen},
      {"\"" + kept + "\" Byte 256", 40109},
      {"\"" + kept + "\" Value -1", 40109},
      {"\"" + kept + "\" Value 1.5", 40109},
      {"\"" + kept + "\" Zoom -5", 0},   // refused whole: nothing written
  };
  for (const Case &c : cases) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement("Set Map Draw Stream " + c.clause, &error), 0) << c.clause;
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.clause;
    }
    EXPECT_EQ(FrontMapRecord()->drawStreamRequested, 0);
    std::ifstream in(kept);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old") << c.clause;
  }
  EXPECT_FALSE(Exists(dir_ + "/no"));
  // A stream that fails on the way is deleted, and the file of that name stays as it was.
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(cv::RequestDrawStream(map, kept.c_str(), cv::kStreamCoordLongLat, 0, 0), 1);
  ASSERT_EQ(cv::DrawStreamOpen(map), 1);
  // Closing with false gives the stream up: the result is 0 even though the open succeeded.
  EXPECT_EQ(cv::DrawStreamClose(map, false), 0);
  EXPECT_FALSE(Exists(kept + ".partial"));
  std::ifstream in(kept);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
}

// Layers in list order bottom first, each with how it is shown; a layer not shown at the
// map's zoom has its block and no objects; a thematic layer is passed over.
TEST_F(DrawStream, LayersAreWrittenBottomFirstWithHowTheyAreShown) {
  MakeTable();
  Insert("p", "CreatePoint(1, 1)");
  Insert("q", "CreatePoint(2, 2)");
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From t, states"), 1);
  ASSERT_EQ(RunStatement("Shade 2 With area_sqdeg Ranges 0 : 1.5 Brush (2, 16711680, 16777215), "
                   "1.5 : 1000 Brush (2, 255, 16777215)"),
            1);
  ASSERT_EQ(RunStatement("Set Map Center (1.5, 1.5) Zoom 500 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer t Zoom (0, 10) Units \"mi\""), 1);
  Stream s = Write();
  ASSERT_EQ(s.layers.size(), 2u);
  EXPECT_EQ(s.layers[0].name, "states");
  // Map From lists t above states, so states is number 1. The shading made for states takes no
  // number, and t is therefore 2.
  EXPECT_EQ(s.layers[0].number, 1);
  EXPECT_EQ(s.layers[1].name, "t");
  EXPECT_EQ(s.layers[1].number, 2);
  EXPECT_EQ(s.layers[1].display, 2);
  // The map is 500 miles wide, outside the layer's range of 0 to 10, so the block is written with
  // its limits but without objects. Widening the range to 1000 below brings both points back.
  EXPECT_NEAR(s.layers[1].zoomMax, 10, 1e-9);
  EXPECT_TRUE(s.layers[1].objects.empty());
  EXPECT_TRUE(s.layers[1].names.empty());
  ASSERT_EQ(RunStatement("Set Map Layer t Zoom (0, 1000) Units \"mi\""), 1);
  s = Write();
  ASSERT_EQ(s.layers.size(), 2u);
  EXPECT_EQ(s.layers[1].objects.size(), 2u);
  ASSERT_EQ(RunStatement("Set Map Layer t Display Off"), 1);
  s = Write();
  ASSERT_EQ(s.layers.size(), 2u);
  EXPECT_EQ(s.layers[1].display, 0);
  EXPECT_TRUE(s.layers[1].objects.empty());
  // A statement refused for its stream clause changes nothing else either.
  const double zoom = FrontMapRecord()->zoom;
  unsigned error = 0;
  // The zoom clause is valid and stands before the bad byte, so it must not take effect before the
  // whole statement has been checked.
  EXPECT_EQ(RunStatement("Set Map Zoom 50 Units \"mi\" Draw Stream \"" + dir_ + "/x.bin\" Byte 300", &error), 0);
  EXPECT_EQ(error, 40109u);
  EXPECT_EQ(FrontMapRecord()->zoom, zoom);
  EXPECT_FALSE(Exists(dir_ + "/x.bin"));
}

// A seamless table is one layer holding its members' objects: the states split into four
// member tables give the same named objects as the states themselves.
TEST_F(DrawStream, ASeamlessLayerHoldsItsMembersObjects) {
  const std::string folder = cvtest::FreshFolder("seamless-stream");
  cvtest::CopyFixtureTable("us/states", folder);
  std::filesystem::create_directory(folder + "/sheets");
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/seamless_states.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (std::size_t at = line.find("$DIR"); at != std::string::npos; at = line.find("$DIR"))
      line.replace(at, 4, folder);
    unsigned error = 0;
    ASSERT_EQ(RunStatement(line, &error), 1) << line << ": " << error;
  }
  ASSERT_EQ(RunStatement("Open Table \"" + folder + "/states.tab\" As plain"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + folder + "/states_seamless.tab\" As sheets"), 1);
  // Maps a table, streams it and turns each object into text: its name, then each section's point
  // count and first point, such as " 5:-71500000,42000000". A multiset ignores the order, which
  // may differ between the members and the single table, yet still counts equal entries.
  auto objects = [&](const std::string &table) {
    EXPECT_EQ(RunStatement("Map From " + table), 1);
    EXPECT_EQ(RunStatement("Set Map Zoom Entire"), 1);
    const Stream s = Write();
    RunStatement("Close Window FrontWindow()");
    std::multiset<std::string> named;
    // An empty set fails the comparisons below, which expect 56 objects.
    if (s.layers.size() != 1) return named;
    for (const StreamObject &o : s.layers[0].objects) {
      std::string text = o.name >= 1 && o.name <= s.layers[0].names.size() ? s.layers[0].names[o.name - 1] : "?";
      for (const auto &section : o.sections)
        text += " " + std::to_string(section.size()) + ":" + std::to_string(section[0].first) + "," +
                std::to_string(section[0].second);
      named.insert(text);
    }
    return named;
  };
  const std::multiset<std::string> plain = objects("plain");
  EXPECT_EQ(plain.size(), 56u);
  EXPECT_EQ(objects("sheets"), plain);
}

// A disk that fills while the stream is written: the statement fails with a message and
// leaves neither the file nor its temporary.
TEST_F(DrawStream, AFullDiskLeavesNoFile) {
  cvtest::FullDisk disk("full-stream", 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From states"), 1);
  disk.Fill(8192);
  const std::string path = disk.path() + "/states.bin";
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Map Draw Stream \"" + path + "\"", &error), 0);
  EXPECT_NE(error, 0u);
  EXPECT_EQ(FrontMapRecord()->drawStreamRequested, 0);
  disk.Empty();
  int files = 0;
  // Counts every entry except the disk's own filler, so a leftover temporary is caught as well as
  // the stream itself.
  for (const auto &e : std::filesystem::directory_iterator(disk.path())) files += e.path().filename() != ".filler";
  EXPECT_EQ(files, 0);
}

// The fixture table of the states (Albers on NAD 83) written through the launcher: every
// row once, its name its first column, and its nodes where ogr2ogr puts them in degrees.
TEST_F(DrawStream, StatesThroughTheLauncherMatchOgr) {
  const std::string path = dir_ + "/states.bin";
  std::filesystem::remove(path);
  const std::string script = "Open Table \"" + cvtest::FixturePath("us/states.tab") +
                             "\"\nMap From states\nSet Map Zoom Entire\nSet Map Draw Stream \"" + path +
                             "\" Value 12 Byte 1\n";
  const std::string input = dir_ + "/states.txt";
  { std::ofstream(input) << script; }
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  const std::string err = dir_ + "/states.err";
  // The script goes in on standard input, and the error output is kept so that a failing run can
  // show its messages.
  const int status = std::system((launcher + " < \"" + input + "\" > /dev/null 2> \"" + err + "\"").c_str());
  std::stringstream told;
  told << std::ifstream(err).rdbuf();
  ASSERT_EQ(status, 0) << told.str();
  const Stream s = ReadStream(path);
  ASSERT_EQ(s.layers.size(), 1u);
  const StreamLayer &l = s.layers[0];
  EXPECT_EQ(l.name, "states");

  std::ifstream ref(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/draw_stream_states.csv");
  std::string line;
  int rows = 0;
  std::vector<const StreamObject *> byRow(100, nullptr);
  for (const StreamObject &o : l.objects) {
    ASSERT_LT(o.row, byRow.size());
    // An entry already filled would mean a row written twice. Together with the count of 56 at the
    // end, this gives each row exactly one object.
    EXPECT_EQ(byRow[o.row], nullptr) << o.row;
    byRow[o.row] = &o;
  }
  while (std::getline(ref, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream in(line);
    std::string field;
    std::vector<std::string> f;
    while (std::getline(in, field, ',')) f.push_back(field);
    // Row, name, then the expected box as west, south, east, north in degrees.
    ASSERT_EQ(f.size(), 6u);
    const std::uint32_t row = static_cast<std::uint32_t>(std::stoul(f[0]));
    ++rows;
    const StreamObject *o = row < byRow.size() ? byRow[row] : nullptr;
    ASSERT_NE(o, nullptr) << row;
    ASSERT_GE(o->name, 1u);
    ASSERT_LE(o->name, l.names.size());
    EXPECT_EQ(l.names[o->name - 1], f[1]) << row;
    double box[4] = {1e18, 1e18, -1e18, -1e18};
    for (const auto &section : o->sections)
      for (const auto &p : section) {
        box[0] = std::min(box[0], p.first / 1e6);
        box[1] = std::min(box[1], p.second / 1e6);
        box[2] = std::max(box[2], p.first / 1e6);
        box[3] = std::max(box[3], p.second / 1e6);
      }
    // The tolerance is 20 of the stream's units of a millionth of a degree.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], std::stod(f[2 + i]), 2e-5) << row << " " << i;
  }
  // Also keeps an empty or unreadable reference file from passing, since the loop above would then
  // check nothing.
  EXPECT_EQ(rows, 56);
  EXPECT_EQ(l.objects.size(), 56u);
  EXPECT_EQ(s.value, 12u);
}

}  // namespace draw_stream_test
}  // namespace
