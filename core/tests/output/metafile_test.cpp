// Metafiles: a scene of every figure the records keep is recorded and (1) drawn again from
// the recording, pixel for pixel the direct drawing; (2) written as an enhanced metafile and
// a placeable Windows metafile whose records are walked here byte by byte (sizes, counts,
// object indexes, the placeable checksum); (3) written exactly as the files that outside
// readers (libwmf's wmf2gd; emf2svg-conv with rsvg-convert) rendered like our own drawing
// (scripts/make_metafile_reference.sh, committed with its agreement table). Then Save
// Window of a window as WMF and EMF, the metafile memory blocks and picture record, and
// the failures that leave no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/text.h"
#include "shapes_window.h"
#include "test_support.h"
#include "output/window_export.h"

using namespace cv;

namespace {

constexpr int kW = 240, kH = 160;

// Every kind of figure, pen and brush the records keep, a clip rectangle and a hole.
void DrawScene(FwObject t) {
  FwPen black{1, 2, 0, 0x000000};
  FwPen wide{5, 2, 0, 0x008000};
  FwPen dashed{1, 4, 0, 0x800080};
  FwPen wideDashed{3, 6, kFwCapFlat, 0x0000C0};
  FwPen none{1, 1, 0, 0};
  FwBrush red{2, 0xFF0000}, yellow{2, 0xFFFF00}, hatch{5, 0x0000FF}, bits{14, 0x404040},
      empty{1, 0};
  SetPen(t, &black);
  SetBrush(t, &red);
  IntPoint tri[3] = {{10, 10}, {70, 15}, {30, 60}};
  DrawPolygon(t, tri, 3);
  // A square with a square hole, filled by the alternate rule.
  IntPoint rings[8] = {{80, 10}, {140, 10}, {140, 70}, {80, 70},
                       {95, 25}, {125, 25}, {125, 55}, {95, 55}};
  int counts[2] = {4, 4};
  SetBrush(t, &hatch);
  DrawPolyPolygon(t, 1, counts, rings);
  SetBrush(t, &bits);
  IntRect box{150, 10, 230, 50};
  DrawIntRect(t, &box);
  SetPen(t, &wide);
  SetBrush(t, &yellow);
  IntRect oval{10, 75, 70, 115};
  DrawEllipse(t, &oval);
  SetPen(t, &none);
  SetBrush(t, &red);
  IntRect round{80, 80, 140, 120};
  DrawRoundRect(t, &round, 16, 12);
  SetPen(t, &black);
  SetBrush(t, &yellow);
  IntRect pie{150, 60, 230, 140};
  DrawPie(t, &pie, 230, 100, 190, 60);
  SetPen(t, &dashed);
  DrawArc(t, &pie, 150, 100, 190, 140);
  SetPen(t, &wideDashed);
  IntPoint zig[4] = {{10, 150}, {50, 125}, {90, 150}, {130, 125}};
  DrawPolyline(t, zig, 4);
  // Clipped: only the part inside the rectangle shows.
  IntRect clip{150, 145, 200, 158};
  SetClipRect(t, &clip);
  SetPen(t, &black);
  SetBrush(t, &red);
  IntRect big{140, 140, 235, 160};
  DrawIntRect(t, &big);
  SetClipRect(t, nullptr);
  SetBrush(t, &empty);
  DrawLine(t, 0, 0, kW - 1, kH - 1);
}

void DrawText(FwObject t) {
  FwLogFont font{};
  font.height = -14;
  font.weight = 700;
  std::strcpy(font.faceName, "DejaVu Sans");
  SelectWinFont(t, &font, 0x0000FF, 0xFFFF00, 1);
  const char *text = "Corvane \xC3\xA9t\xC3\xA9";
  DrawWinText(t, 12, 20, text, static_cast<int>(std::strlen(text)));
  font.escapement = 450;
  SelectWinFont(t, &font, 0x800000, 0xFFFFFF, 0);
  DrawWinText(t, 60, 140, "Angled", 6);
}

// Pictures and opacity: an opaque bitmap, a picture with clear pixels stretched (as a bitmap
// symbol draws), the same at a lowered opacity, and a translucent figure over an opaque one.
void DrawPictures(FwObject t) {
  // White marks in two corners: wmf2gd crops its image to what the records draw.
  FwPen white{1, 2, 0, 0xFFFFFF};
  SetPen(t, &white);
  DrawLine(t, 0, 0, 1, 0);
  DrawLine(t, kW - 2, kH - 1, kW - 1, kH - 1);
  FwPen black{1, 2, 0, 0x000000};
  FwBrush red{2, 0xFF0000}, green{2, 0x00A000};
  SetPen(t, &black);
  SetBrush(t, &red);
  IntRect under{20, 20, 120, 100};
  DrawIntRect(t, &under);
  const int saved = SetDrawAlpha(t, 128);
  SetBrush(t, &green);
  IntPoint tri[3] = {{60, 40}, {200, 50}, {100, 140}};
  DrawPolygon(t, tri, 3);
  SetDrawAlpha(t, saved);
  // An opaque bitmap of four coloured quarters, put at its own size.
  FwObject b = BeginBitmapDraw(24, 16);
  ClearDrawTarget(b, 0xFFFF00);
  FwPen no{1, 1, 0, 0};
  FwBrush blue{2, 0x0000FF}, magenta{2, 0xFF00FF};
  SetPen(b, &no);
  SetBrush(b, &blue);
  IntRect q1{0, 0, 12, 8};
  DrawIntRect(b, &q1);
  SetBrush(b, &magenta);
  IntRect q2{12, 8, 24, 16};
  DrawIntRect(b, &q2);
  FwBitmap bitmap = EndBitmapDraw(b);
  DrawBitmap(t, bitmap, 150, 10);
  DestroyBitmap(bitmap);
  // An 8 x 8 cross whose other pixels are clear, stretched four times.
  std::vector<std::uint32_t> cross(64, 0);
  for (int i = 0; i < 8; ++i) {
    cross[3 * 8 + i] = cross[4 * 8 + i] = 0xFF000080;
    cross[i * 8 + 3] = cross[i * 8 + 4] = 0xFF000080;
  }
  IntRect big{170, 100, 202, 132};
  DrawImagePixels(t, cross.data(), 8, 8, &big, false);
  SetDrawAlpha(t, 96);
  IntRect faint{200, 60, 232, 92};
  DrawImagePixels(t, cross.data(), 8, 8, &faint, false);
  SetDrawAlpha(t, saved);
}

std::vector<FwDrawCall> Record(void (*draw)(FwObject)) {
  // The scenes draw with the framework's own calls: the application's fill attribute, which
  // the drawing of styled objects sets, starts clear as in a fresh session.
  SetWinAttr(kFwApplication, kFwAttrFillTransparent, 0);
  FwObject rec = BeginMetafileDraw(kW, kH);
  EXPECT_NE(rec, 0);
  draw(rec);
  std::vector<FwDrawCall> calls = TakeDrawRecord(rec);
  DestroyDrawTarget(rec);
  return calls;
}

int DifferentPixels(FwObject a, FwObject b) {
  int diff = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) diff += GetDrawPixel(a, x, y) != GetDrawPixel(b, x, y);
  return diff;
}

std::uint32_t U32(const std::vector<std::uint8_t> &b, std::size_t o) {
  return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<std::uint32_t>(b[o + 3]) << 24;
}
std::uint32_t U16(const std::vector<std::uint8_t> &b, std::size_t o) { return b[o] | b[o + 1] << 8; }

std::vector<std::uint8_t> ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)),
                                   std::istreambuf_iterator<char>());
}

// What a walk of an enhanced metafile's records finds; empty error when it is sound.
struct EmfWalk {
  std::string error;
  std::map<std::uint32_t, int> types;
  std::uint32_t records = 0;
};
EmfWalk WalkEmf(const std::vector<std::uint8_t> &b) {
  EmfWalk w;
  if (b.size() < 108 || U32(b, 0) != 1 || U32(b, 40) != 0x464D4520) return w.error = "header", w;
  if (U32(b, 48) != b.size()) return w.error = "file size in header", w;
  const std::uint32_t handles = U16(b, 56);
  std::size_t o = 0;
  while (o + 8 <= b.size()) {
    const std::uint32_t type = U32(b, o), size = U32(b, o + 4);
    if (size < 8 || size % 4 || o + size > b.size()) return w.error = "record size", w;
    ++w.records;
    ++w.types[type];
    // Object records name indexes below the header's handle count (or stock objects).
    if (type == 37 || type == 40 || type == 38 || type == 39 || type == 82 || type == 94 ||
        type == 95) {
      const std::uint32_t index = U32(b, o + 8);
      if (!(index & 0x80000000u) && (index == 0 || index >= handles)) return w.error = "object index", w;
    }
    o += size;
    if (type == 14) break;
  }
  if (o != b.size()) return w.error = "end record not last", w;
  if (w.records != U32(b, 52)) return w.error = "record count", w;
  return w;
}

// The same for a placeable Windows metafile.
struct WmfWalk {
  std::string error;
  std::map<std::uint32_t, int> functions;
  int box[4] = {};
  int inch = 0;
};
WmfWalk WalkWmf(const std::vector<std::uint8_t> &b) {
  WmfWalk w;
  if (b.size() < 40 || U32(b, 0) != 0x9AC6CDD7) return w.error = "placeable key", w;
  std::uint32_t sum = 0;
  for (int i = 0; i < 20; i += 2) sum ^= U16(b, i);
  if (sum != U16(b, 20)) return w.error = "checksum", w;
  for (int i = 0; i < 4; ++i) w.box[i] = static_cast<std::int16_t>(U16(b, 6 + 2 * i));
  w.inch = static_cast<int>(U16(b, 14));
  const std::size_t h = 22;
  if (U16(b, h) != 1 || U16(b, h + 2) != 9 || U16(b, h + 4) != 0x300) return w.error = "header", w;
  if (U32(b, h + 6) * 2 != b.size() - h) return w.error = "size in header", w;
  const std::uint32_t objects = U16(b, h + 10), largest = U32(b, h + 12);
  std::uint32_t seenLargest = 0;
  std::size_t o = h + 18;
  bool ended = false;
  while (o + 6 <= b.size()) {
    const std::uint32_t words = U32(b, o), function = U16(b, o + 4);
    if (words < 3 || o + 2 * words > b.size()) return w.error = "record size", w;
    seenLargest = std::max(seenLargest, words);
    ++w.functions[function];
    if ((function == 0x012D || function == 0x01F0) && U16(b, o + 6) >= objects)
      return w.error = "object index", w;
    o += 2 * words;
    if (function == 0) {
      ended = true;
      break;
    }
  }
  if (!ended || o != b.size()) return w.error = "end record not last", w;
  if (seenLargest != largest) return w.error = "largest record", w;
  return w;
}

// The EMF+ records inside the comment records: their types in order, and the header's
// dual flag; empty error when every comment's records fill it exactly.
struct PlusWalk {
  std::string error;
  std::vector<std::uint32_t> types;
  int dualFlag = -1;
  int emfFigures = 0;  // EMF figure records beside them
};
PlusWalk WalkPlus(const std::vector<std::uint8_t> &b) {
  PlusWalk w;
  std::size_t o = 0;
  while (o + 8 <= b.size()) {
    const std::uint32_t type = U32(b, o), size = U32(b, o + 4);
    if (size < 8 || o + size > b.size()) return w.error = "record size", w;
    if (type == 86 || type == 91 || type == 43 || type == 42) ++w.emfFigures;
    if (type == 70 && size >= 16 && U32(b, o + 12) == 0x2B464D45) {
      const std::size_t end = o + 12 + U32(b, o + 8);
      std::size_t p = o + 16;
      while (p + 12 <= end) {
        const std::uint32_t t = U16(b, p), flags = U16(b, p + 2), s = U32(b, p + 4);
        if (s < 12 || p + s > end || U32(b, p + 8) != s - 12) return w.error = "EMF+ record size", w;
        if (t == 0x4001) w.dualFlag = static_cast<int>(flags & 1);
        w.types.push_back(t);
        p += s;
      }
      if (p != end) return w.error = "EMF+ records do not fill their comment", w;
    }
    o += size;
  }
  return w;
}

std::map<std::string, double> ReferenceAgreement() {
  std::map<std::string, double> out;
  std::ifstream table(std::string(CV_SOURCE_DIR) + "/core/tests/output/data/metafile_reference.txt");
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string name;
    double agreement = 0;
    in >> name >> agreement;
    out[name] = agreement;
  }
  return out;
}

TEST(MetafileRecording, ReplayDrawsWhatWasDrawn) {
  for (auto draw : {DrawScene, DrawText, DrawPictures}) {
    FwObject direct = CreateImageDrawTarget(kW, kH);
    draw(direct);
    FwObject replayed = CreateImageDrawTarget(kW, kH);
    ReplayDrawCalls(replayed, Record(draw));
    EXPECT_EQ(DifferentPixels(direct, replayed), 0) << (draw == DrawScene ? "scene" : draw == DrawText ? "text" : "pictures");
    DestroyDrawTarget(direct);
    DestroyDrawTarget(replayed);
  }
}

TEST(MetafileRecording, TextKeepsItsFontAndAdvances) {
  std::vector<FwDrawCall> calls = Record(DrawText);
  std::vector<const FwDrawCall *> texts;
  for (const FwDrawCall &c : calls)
    if (c.op == "DrawText") texts.push_back(&c);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, "Corvane \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(texts[0]->advances.size(), 11u);  // characters, not bytes
  EXPECT_EQ(texts[0]->font.face, "DejaVu Sans");
  EXPECT_EQ(texts[0]->font.backColor, 0xFFFF00u);
  EXPECT_EQ(texts[1]->font.escapement, 450);
  int width = 0;
  FwObject t = CreateImageDrawTarget(10, 10);
  FwLogFont font{};
  font.height = -14;
  std::strcpy(font.faceName, "DejaVu Sans");
  SelectWinFont(t, &font, 0, 0, 0);
  GetWinTextExtent(t, "Angled", 6, &width, nullptr);
  DestroyDrawTarget(t);
  int sum = 0;
  for (int a : texts[1]->advances) sum += a;
  // The second text is bold; the plain width only bounds it from below.
  EXPECT_GE(sum, width);
}

TEST(MetafileFormats, EnhancedMetafileRecordsAreSound) {
  for (auto draw : {DrawScene, DrawText}) {
    std::vector<std::uint8_t> b = EncodeEnhancedMetafile(Record(draw), kW, kH, 96, 96);
    EmfWalk w = WalkEmf(b);
    EXPECT_EQ(w.error, "");
    // Bounds and the frame: 240 x 160 pixels at 96 per inch are 63.5 x 42.33 mm.
    EXPECT_EQ(U32(b, 16), 239u);
    EXPECT_EQ(U32(b, 20), 159u);
    EXPECT_EQ(U32(b, 32), 6350u - 1);
    EXPECT_EQ(U32(b, 36), 4233u - 1);
    if (draw == DrawScene) {
      for (int type : {86, 91, 43, 42, 44, 47, 45, 87, 30, 33, 34, 94, 95})
        EXPECT_GE(w.types[type], 1) << "record type " << type;
    } else {
      EXPECT_EQ(w.types[84], 2);  // text
      EXPECT_EQ(w.types[82], 2);  // two fonts
    }
  }
  // Points beyond 16 bits take the 32-bit records.
  FwObject rec = BeginMetafileDraw(100000, 100);
  IntPoint far[3] = {{0, 0}, {99999, 10}, {50, 90}};
  DrawPolygon(rec, far, 3);
  FwMetafile *m = EndMetafileDraw(rec, 96, 96);
  ASSERT_NE(m, nullptr);
  EmfWalk w = WalkEmf(m->bits);
  EXPECT_EQ(w.error, "");
  EXPECT_EQ(w.types[3], 1);
  EXPECT_EQ(ConvertToWindowsMetafile(m), nullptr);  // too wide for 16-bit records
  DeleteMetafile(m);
}

TEST(MetafileFormats, EmfPlusRecordsAreSound) {
  std::vector<FwDrawCall> calls = Record(DrawScene);
  std::vector<FwDrawCall> text = Record(DrawText);
  calls.insert(calls.end(), text.begin(), text.end());
  for (bool dual : {false, true}) {
    SCOPED_TRACE(dual);
    std::vector<std::uint8_t> b = EncodeEmfPlus(calls, kW, kH, 96, 96, dual);
    EXPECT_EQ(WalkEmf(b).error, "");
    PlusWalk w = WalkPlus(b);
    EXPECT_EQ(w.error, "");
    ASSERT_FALSE(w.types.empty());
    EXPECT_EQ(w.types.front(), 0x4001u);
    EXPECT_EQ(w.types.back(), 0x4002u);
    EXPECT_EQ(w.dualFlag, dual ? 1 : 0);
    int fills = 0, strokes = 0, dcs = 0;
    for (std::uint32_t t : w.types) {
      fills += t == 0x4014;
      strokes += t == 0x4015;
      dcs += t == 0x4004;
    }
    EXPECT_EQ(fills, 8);    // the scene's 7 filled figures and the opaque text's box
    EXPECT_EQ(strokes, 9);  // every outlined figure (not the rounded rectangle, no pen)
    EXPECT_EQ(dcs, 2);      // the two texts are played from their EMF records
    // Dual files keep the figures' EMF records for readers without EMF+.
    if (dual) EXPECT_GT(w.emfFigures, 0);
    else EXPECT_EQ(w.emfFigures, 0);
  }
}

TEST(MetafileFormats, WindowsMetafileRecordsAreSound) {
  for (auto draw : {DrawScene, DrawText}) {
    std::vector<std::uint8_t> bits = EncodeWindowsMetafile(Record(draw), kW, kH);
    std::vector<std::uint8_t> b = PlaceableMetafileHeader(IntRect{0, 0, kW, kH}, 96);
    b.insert(b.end(), bits.begin(), bits.end());
    WmfWalk w = WalkWmf(b);
    EXPECT_EQ(w.error, "");
    EXPECT_EQ(w.box[2], kW);
    EXPECT_EQ(w.inch, 96);
    if (draw == DrawScene) {
      for (int f : {0x0324, 0x0538, 0x041B, 0x0418, 0x061C, 0x081A, 0x0817, 0x0325, 0x0416,
                    0x0142, 0x02FA, 0x02FC})
        EXPECT_GE(w.functions[f], 1) << "function " << f;
    } else {
      EXPECT_EQ(w.functions[0x0A32], 2);
    }
  }
}

// Pictures keep their pixels: the opaque bitmap is copied (stretch record, 24 bits), pictures
// with clear pixels and figures drawn below full opacity are blended (alpha-blend record,
// premultiplied, the opacity folded into each pixel's alpha). The Windows metafile has no
// opacity: the cross goes as the rectangles of its shown pixels, the triangle as a figure.
TEST(MetafileFormats, PicturesAndOpacityKeepTheirPixels) {
  const std::vector<FwDrawCall> calls = Record(DrawPictures);
  const std::vector<std::uint8_t> b = EncodeEnhancedMetafile(calls, kW, kH, 96, 96);
  EmfWalk w = WalkEmf(b);
  EXPECT_EQ(w.error, "");
  EXPECT_EQ(w.types[81], 1);   // the opaque bitmap
  EXPECT_EQ(w.types[114], 3);  // the triangle and the two crosses
  EXPECT_EQ(w.types[86], 0);   // the translucent triangle is not a figure
  int blends = 0;
  for (std::size_t o = 0; o + 8 <= b.size(); o += U32(b, o + 4)) {
    const std::uint32_t type = U32(b, o), size = U32(b, o + 4);
    if (type == 81) {
      EXPECT_EQ(U32(b, o + 24), 150u);                   // destination
      EXPECT_EQ(U32(b, o + 72), 24u);                    // its width
      EXPECT_EQ(size, 120u + U32(b, o + 60));            // header and bits fill the record
      EXPECT_EQ(U16(b, o + 80 + 14), 24u);               // bits per pixel
      const std::size_t topRow = o + 120 + 15 * 72;      // rows go bottom up, 72 bytes each
      EXPECT_EQ(b[topRow], 0xFF);                        // blue quarter at the top left
      EXPECT_EQ(b[topRow + 2], 0x00);
    }
    if (type == 114) {
      ++blends;
      const std::int32_t x = static_cast<std::int32_t>(U32(b, o + 24));
      const std::int32_t cx = static_cast<std::int32_t>(U32(b, o + 32)), cy = static_cast<std::int32_t>(U32(b, o + 36));
      EXPECT_EQ(b[o + 42], 255);  // the opacity is in the pixels
      EXPECT_EQ(b[o + 43], 1);    // per-pixel alpha
      const std::uint32_t offBits = U32(b, o + 92), width = U32(b, o + 100), height = U32(b, o + 104);
      EXPECT_EQ(size, offBits + width * height * 4);
      auto pixel = [&](std::uint32_t px, std::uint32_t py) {  // from the top left
        return U32(b, o + offBits + ((height - 1 - py) * width + px) * 4);
      };
      if (x == 200 && cx == 32) {  // the faint cross: shown pixels at opacity 96, premultiplied
        EXPECT_EQ(pixel(3, 4) >> 24, 96u);
        EXPECT_EQ(pixel(3, 4) & 0xFF, (0x80u * 96 + 127) / 255);
        EXPECT_EQ(pixel(0, 0), 0u);  // a clear pixel stays clear
      } else if (x == 170) {       // the cross: shown pixels opaque, the others clear
        EXPECT_EQ(pixel(3, 4) >> 24, 255u);
        EXPECT_EQ(pixel(0, 0), 0u);
      } else {                     // the triangle, inside its edges at half opacity
        ASSERT_GT(cx, 60);
        ASSERT_GT(cy, 60);
        EXPECT_EQ(pixel(static_cast<std::uint32_t>(100 - x), static_cast<std::uint32_t>(80 - U32(b, o + 28))) >> 24, 128u);
      }
    }
  }
  EXPECT_EQ(blends, 3);
  // The Windows metafile: one opaque bitmap, the two crosses as three rectangles each.
  std::vector<std::uint8_t> wmf = PlaceableMetafileHeader(IntRect{0, 0, kW, kH}, 96);
  std::vector<std::uint8_t> bits = EncodeWindowsMetafile(calls, kW, kH);
  wmf.insert(wmf.end(), bits.begin(), bits.end());
  WmfWalk ww = WalkWmf(wmf);
  EXPECT_EQ(ww.error, "");
  EXPECT_EQ(ww.functions[0x0F43], 7);
  EXPECT_EQ(ww.functions[0x0324], 1);
  // EMF+: the pictures are played from their EMF records in both forms.
  for (bool dual : {false, true}) {
    std::vector<std::uint8_t> plus = EncodeEmfPlus(calls, kW, kH, 96, 96, dual);
    EmfWalk pw = WalkEmf(plus);
    EXPECT_EQ(pw.error, "");
    EXPECT_EQ(pw.types[81] + pw.types[114], dual ? 4 : 3) << dual;
    PlusWalk plw = WalkPlus(plus);
    EXPECT_EQ(std::count(plw.types.begin(), plw.types.end(), 0x4004u), 3);
  }
}

// The files outside readers rendered like our drawing are the files we write now.
TEST(MetafileFormats, FilesMatchThoseTheOutsideReadersChecked) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/output/data/";
  std::vector<FwDrawCall> calls = Record(DrawScene);
  std::vector<std::uint8_t> emf = EncodeEnhancedMetafile(calls, kW, kH, 96, 96);
  std::vector<std::uint8_t> wmf = PlaceableMetafileHeader(IntRect{0, 0, kW, kH}, 96);
  std::vector<std::uint8_t> bits = EncodeWindowsMetafile(calls, kW, kH);
  wmf.insert(wmf.end(), bits.begin(), bits.end());
  std::vector<std::uint8_t> plus = EncodeEmfPlus(calls, kW, kH, 96, 96, false);
  if (const char *dir = std::getenv("CV_METAFILE_REFERENCE_OUT")) {
    std::ofstream(std::string(dir) + "/scene_plus.emf", std::ios::binary)
        .write(reinterpret_cast<const char *>(plus.data()), static_cast<std::streamsize>(plus.size()));
    // The reference script's run: write the files and our own drawing for the readers.
    std::ofstream(std::string(dir) + "/scene.emf", std::ios::binary)
        .write(reinterpret_cast<const char *>(emf.data()), static_cast<std::streamsize>(emf.size()));
    std::ofstream(std::string(dir) + "/scene.wmf", std::ios::binary)
        .write(reinterpret_cast<const char *>(wmf.data()), static_cast<std::streamsize>(wmf.size()));
    // The text scene for the readers' text check.
    std::vector<FwDrawCall> text = Record(DrawText);
    std::vector<std::uint8_t> temf = EncodeEnhancedMetafile(text, kW, kH, 96, 96);
    std::vector<std::uint8_t> twmf = PlaceableMetafileHeader(IntRect{0, 0, kW, kH}, 96);
    std::vector<std::uint8_t> tbits = EncodeWindowsMetafile(text, kW, kH);
    twmf.insert(twmf.end(), tbits.begin(), tbits.end());
    std::ofstream(std::string(dir) + "/text.emf", std::ios::binary)
        .write(reinterpret_cast<const char *>(temf.data()), static_cast<std::streamsize>(temf.size()));
    std::ofstream(std::string(dir) + "/text.wmf", std::ios::binary)
        .write(reinterpret_cast<const char *>(twmf.data()), static_cast<std::streamsize>(twmf.size()));
    FwObject direct = CreateImageDrawTarget(kW, kH);
    DrawScene(direct);
    WriteDrawTargetPng(direct, (std::string(dir) + "/scene.png").c_str());
    DestroyDrawTarget(direct);
    // The pictures scene in the three forms, and our own drawing of it.
    std::vector<FwDrawCall> pictures = Record(DrawPictures);
    std::vector<std::uint8_t> pemf = EncodeEnhancedMetafile(pictures, kW, kH, 96, 96);
    std::vector<std::uint8_t> pwmf = PlaceableMetafileHeader(IntRect{0, 0, kW, kH}, 96);
    std::vector<std::uint8_t> pbits = EncodeWindowsMetafile(pictures, kW, kH);
    pwmf.insert(pwmf.end(), pbits.begin(), pbits.end());
    std::vector<std::uint8_t> pdual = EncodeEmfPlus(pictures, kW, kH, 96, 96, true);
    std::ofstream(std::string(dir) + "/pictures.emf", std::ios::binary)
        .write(reinterpret_cast<const char *>(pemf.data()), static_cast<std::streamsize>(pemf.size()));
    std::ofstream(std::string(dir) + "/pictures.wmf", std::ios::binary)
        .write(reinterpret_cast<const char *>(pwmf.data()), static_cast<std::streamsize>(pwmf.size()));
    std::ofstream(std::string(dir) + "/pictures_dual.emf", std::ios::binary)
        .write(reinterpret_cast<const char *>(pdual.data()), static_cast<std::streamsize>(pdual.size()));
    direct = CreateImageDrawTarget(kW, kH);
    DrawPictures(direct);
    WriteDrawTargetPng(direct, (std::string(dir) + "/pictures.png").c_str());
    DestroyDrawTarget(direct);
    GTEST_SKIP() << "reference files written";
  }
  EXPECT_EQ(emf, ReadFile(data + "metafile_scene.emf"));
  EXPECT_EQ(wmf, ReadFile(data + "metafile_scene.wmf"));
  EXPECT_EQ(plus, ReadFile(data + "metafile_scene_plus.emf"));
  const std::vector<FwDrawCall> pictures = Record(DrawPictures);
  std::vector<std::uint8_t> pwmf = PlaceableMetafileHeader(IntRect{0, 0, kW, kH}, 96);
  std::vector<std::uint8_t> pbits = EncodeWindowsMetafile(pictures, kW, kH);
  pwmf.insert(pwmf.end(), pbits.begin(), pbits.end());
  EXPECT_EQ(EncodeEnhancedMetafile(pictures, kW, kH, 96, 96), ReadFile(data + "metafile_pictures.emf"));
  EXPECT_EQ(pwmf, ReadFile(data + "metafile_pictures.wmf"));
  EXPECT_EQ(EncodeEmfPlus(pictures, kW, kH, 96, 96, true), ReadFile(data + "metafile_pictures_dual.emf"));
  std::map<std::string, double> agreement = ReferenceAgreement();
  // Share of pixels the outside reader drew as we do. What the readers leave out keeps it
  // well below 1 (seen in the images the script keeps): wmf2gd draws rounded rectangles
  // square, leaves the wide-pen ellipse unfilled and mirrors the diagonal hatch; emf2svg
  // fills hatches solid and pattern brushes black and draws wide dashes solid.
  EXPECT_GE(agreement["wmf2gd"], 0.80);
  EXPECT_GE(agreement["emf2svg"], 0.75);
  // emf2svg draws no EMF+ records but decodes them: it named every one of ours.
  EXPECT_EQ(agreement["emf2svg_plus_decoded"], 1.0);
  // Both readers found the texts (their strings in the SVG they wrote).
  EXPECT_EQ(agreement["wmf2svg_texts"], 2);
  EXPECT_EQ(agreement["emf2svg_texts"], 2);
  // The pictures scene at its probes: both readers keep the bitmap's four quarters and the
  // cross's clear and shown pixels; emf2svg blends the translucent triangle and the faint
  // cross (both forms); the Windows metafile has no opacity, so wmf2gd draws them opaque.
  for (const char *reader : {"wmf2gd_pictures", "emf2svg_pictures", "emf2svg_pictures_dual"}) {
    const std::string r = reader;
    EXPECT_EQ(agreement[r + "_clear"], 2) << r;
    EXPECT_EQ(agreement[r + "_shown"], 2) << r;
    EXPECT_EQ(agreement[r + "_bitmap"], 4) << r;
  }
  EXPECT_EQ(agreement["emf2svg_pictures_translucent"], 2);
  EXPECT_EQ(agreement["emf2svg_pictures_faint"], 1);
  EXPECT_EQ(agreement["emf2svg_pictures_dual_translucent"], 2);
  EXPECT_EQ(agreement["wmf2gd_pictures_translucent"], 0);
}

class MetafileSaveWindow : public cvtest::ShapesWindowTest {
 protected:
  MetafileSaveWindow() : ShapesWindowTest(201, 101) {}
};

TEST_F(MetafileSaveWindow, SavesWindowsMetafileAndEnhancedMetafile) {
  const std::string wmf = Path("shapes.wmf"), emf = Path("shapes.emf");
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + wmf + "\" Type \"WMF\""), 0u);
  ASSERT_EQ(Run("Save Window " + id_ + " As \"" + emf + "\" Type \"emf\" Width 4 Units \"in\" "
                "Height 2 Units \"in\" Resolution 150"), 0u);
  WmfWalk w = WalkWmf(ReadFile(wmf));
  EXPECT_EQ(w.error, "");
  // The window's client rule: 201 x 101 pixels give the box {0, 0, 200, 100}.
  EXPECT_EQ(w.box[2], 200);
  EXPECT_EQ(w.box[3], 100);
  // Background, red block, blue block.
  EXPECT_EQ(w.functions[0x041B], 3);
  std::vector<std::uint8_t> e = ReadFile(emf);
  EmfWalk ew = WalkEmf(e);
  EXPECT_EQ(ew.error, "");
  EXPECT_EQ(ew.types[43], 3);
  // 4 x 2 inches at 150 per inch: 600 x 300 pixels, 101.6 x 50.8 mm.
  EXPECT_EQ(U32(e, 16), 599u);
  EXPECT_EQ(U32(e, 20), 299u);
  EXPECT_EQ(U32(e, 32), 10160u - 1);
  EXPECT_EQ(U32(e, 36), 5080u - 1);
  EXPECT_EQ(GetWinAttr(kFwApplication, kAttrOutputRecordingKind), 3);
  // EMF+ alone and beside the EMF records.
  for (const char *type : {"EMF+", "EMF+DUAL"}) {
    const std::string plus = Path("shapes_plus.emf");
    ASSERT_EQ(Run("Save Window " + id_ + " As \"" + plus + "\" Type \"" + type + "\""), 0u);
    std::vector<std::uint8_t> pb = ReadFile(plus);
    EXPECT_EQ(WalkEmf(pb).error, "") << type;
    PlusWalk pw = WalkPlus(pb);
    EXPECT_EQ(pw.error, "") << type;
    EXPECT_EQ(pw.dualFlag, std::string(type) == "EMF+" ? 0 : 1);
    EXPECT_EQ(std::count(pw.types.begin(), pw.types.end(), 0x4014u), 3) << type;
  }
}

TEST_F(MetafileSaveWindow, FailuresLeaveNoFile) {
  struct Case {
    std::string clauses;
    unsigned error;
  } cases[] = {
      // Windows metafiles hold 16-bit coordinates.
      {"Type \"WMF\" Width 40000 Units \"in\" Height 1 Units \"in\" Resolution 96", kMsgExportTooLarge},
      {"Type \"EMF+\" Width 20000000 Units \"in\" Resolution 1", kMsgExportTooLarge},
  };
  for (const Case &c : cases) {
    const std::string file = Path("refused.wmf");
    EXPECT_EQ(Run("Save Window " + id_ + " As \"" + file + "\" " + c.clauses), c.error) << c.clauses;
    EXPECT_FALSE(std::ifstream(file).good()) << c.clauses;
  }
  EXPECT_EQ(Run("Save Window " + id_ + " As \"/nonexistent-dir/x.emf\" Type \"EMF\""),
            kMsgFileNotFound);
}

TEST_F(MetafileSaveWindow, MemoryBlocksAndPictureRecord) {
  IntRect rect{0, 0, 0, 0};
  FwMetafile *emf = ExportWindowMetafile(window_, &rect, 0, 0, kExportEmf, 1);
  ASSERT_NE(emf, nullptr);
  EXPECT_EQ(rect.x2, 200);
  MemHandle block = EnhMetafileToGlobal(emf);
  ASSERT_NE(block, nullptr);
  ASSERT_GE(HandleSize(&block), emf->bits.size());
  EXPECT_EQ(std::memcmp(block, emf->bits.data(), emf->bits.size()), 0);
  EXPECT_EQ(MetafileToGlobal(emf), nullptr);  // not a Windows metafile
  SafeFree(block);
  FwMetafile *wmf = EmfToWmf(emf, 0);
  ASSERT_NE(wmf, nullptr);
  MemHandle wblock = MetafileToGlobal(wmf);
  ASSERT_NE(wblock, nullptr);
  EXPECT_EQ(U16(wmf->bits, 0), 1u);
  SafeFree(wblock);
  // Extents in hundredths of a millimetre at 96 per inch, scaled down to fit 32767.
  struct Case {
    IntRect rect;
    int x, y;
  } cases[] = {{{0, 0, 3000, 1500}, 32767, 16383}, {{0, 0, 96, 48}, 2540, 1270},
               {{0, 0, 1500, 3000}, 16383, 32767}};
  for (const Case &c : cases) {
    MemHandle pict = MakeMetafilePict(c.rect, wmf);
    ASSERT_NE(pict, nullptr);
    auto *p = static_cast<MetafilePict *>(pict);
    EXPECT_EQ(p->mappingMode, 8);
    EXPECT_EQ(p->xExtent, c.x);
    EXPECT_EQ(p->yExtent, c.y);
    EXPECT_EQ(p->metafile, wmf);
    SafeFree(pict);
  }
  EXPECT_EQ(GetWinAttr(kFwApplication, kAttrOutputRecordingKind), 1);
  // Writing a file takes the metafile; a missing one is error 924.
  std::FILE *f = std::fopen(Path("block.emf").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(WriteEmfFile(f, emf), 1);
  ClearErrors();
  EXPECT_EQ(WritePlaceableWmf(f, nullptr, rect), 0);
  EXPECT_TRUE(HasError(kMsgExportNoMetafile));
  ClearErrors();
  std::fclose(f);
  EXPECT_EQ(WalkEmf(ReadFile(Path("block.emf"))).error, "");
  DeleteMetafile(wmf);
}

}  // namespace
