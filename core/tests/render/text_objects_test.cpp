// Text objects and label boxes: layout into a box, fitting, multi-line drawing with
// justification, spacing and angles, position codes, label offsets, the greek box, curved
// text along a guide line, complex scripts and double-byte text; pictures for a person.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/guide_path.h"
#include "render/object_drawing.h"
#include "render/text_objects.h"
#include "render/text_output.h"
#include "text_support.h"

using texttest::Font;

namespace {
namespace text_objects_test {

class TextObjects : public ::testing::Test {
 protected:
  cv::CoordSys world{}, display{};
  cv::DisplayContext ctx{};
  void SetUp() override {
    texttest::PrepareTextServices();
    cv::SetOutputDpi(96);
    cv::SetUnitNonEarthCoordSys(&world);
    cv::DblRect view{0, 0, 600, 400};
    cv::CopyCoordSysCentred(&display, &world, &view);
    cv::IntRect dev{0, 0, 600, 400};
    cv::SetDisplayCoordSys(&display, &dev, &view);
    cv::InitCoordTransform(&ctx, &display, &world);
  }
  // A text object laid out at a display point in a font.
  cv::ObjectHandle MakeText(cv::FwObject t, const char *text, const cv::FontStyle &font, double x, double y,
                            std::uint32_t flags = 0, int angle = 0) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *r = nullptr;
    EXPECT_EQ(cv::NewObject(&h, &r, cv::kObjText, 0), 1);
    cv::DblPoint at{x, y};
    cv::CreateTextObject(t, r, &ctx, &font, text, -1, &at);
    r->u.text.textFlags |= flags;
    r->u.text.angle = static_cast<std::int16_t>(angle);
    cv::LayoutTextObject(t, r, &ctx, &at);
    return h;
  }
  cv::ObjectRecord *Rec(cv::ObjectHandle h) { return static_cast<cv::ObjectRecord *>(h); }
  cv::IntPoint World(double x, double y) {
    cv::IntPoint d{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, w;
    cv::DisplayToWorldPoints(&d, &w, &ctx, 1);
    return w;
  }
};

std::vector<std::pair<int, int>> TextPositions(cv::FwObject t) {
  std::vector<std::pair<int, int>> out;
  for (const auto &c : cv::TakeDrawRecord(t))
    if (c.op == "DrawText") out.emplace_back(c.args[0], c.args[1]);
  return out;
}

TEST_F(TextObjects, PositionCodesPlaceTheBox) {
  struct Case {
    int code;
    double x, y;   // top-left corner of a 40 x 10 box at anchor (100, 100), offsets 2, 2
    int justification;
  } cases[] = {{0, 80, 95, 1},  {1, 58, 88, 2},   {2, 80, 88, 1},   {3, 102, 88, 0}, {4, 58, 95, 2},
               {5, 102, 95, 0}, {6, 58, 102, 2}, {7, 80, 102, 1}, {8, 102, 102, 0}, {9, 100, 100, 1}};
  for (const auto &c : cases) {
    cv::DblRect box{100, 100, 140, 110};
    cv::PlaceRectAtPosition(&box, c.code, 2, 2);
    EXPECT_DOUBLE_EQ(box.x1, c.x) << c.code;
    EXPECT_DOUBLE_EQ(box.y1, c.y) << c.code;
    EXPECT_DOUBLE_EQ(box.x2 - box.x1, 40) << c.code;
    EXPECT_EQ(cv::PositionToJustification(c.code), c.justification) << c.code;
  }
}

TEST_F(TextObjects, LabelOffsetInPixels) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  ASSERT_EQ(cv::NewObject(&h, &r, cv::kObjText, 0), 1);
  r->u.text.value274 = 12;
  std::int32_t dx = 0, dy = 0;
  cv::LabelOffsetPixels(r, &dx, &dy);
  EXPECT_EQ(dx, 16);
  EXPECT_EQ(dy, 16);
  cv::FreeObject(&h);
}

TEST_F(TextObjects, LinesAdvanceBySpacingAndAngle) {
  cv::FwObject t = cv::CreateRecordingDrawTarget(600, 400);
  cv::FontStyle f = Font("Arial", 12);
  struct Case {
    int spacing;    // code
    int angle;
    double factor;  // of the line step
  } cases[] = {{0, 0, 1.0}, {1, 0, 1.5}, {2, 0, 2.0}, {0, 900, 1.0}};
  for (const auto &c : cases) {
    cv::ObjectHandle h = MakeText(t, "First\nSecond", f, 100, 100, static_cast<std::uint32_t>(c.spacing << 3), c.angle);
    cv::StyleSet styles{};
    styles.font = f;
    cv::TakeDrawRecord(t);
    cv::DrawObject(t, Rec(h), &ctx, &styles, 0, 0, 0, 0);
    auto pos = TextPositions(t);
    ASSERT_EQ(pos.size(), 2u) << c.spacing << " " << c.angle;
    // The fitted font's line step, read back from the window.
    int l = 0, a = 0, d = 0;
    cv::GetFontMetricsEx(t, &l, &a, &d);
    double step = (a + l + d) * c.factor;
    if (c.angle == 0) {
      EXPECT_EQ(pos[1].first, pos[0].first);
      EXPECT_NEAR(pos[1].second - pos[0].second, step, 1.0) << c.spacing;
    } else {
      // At 90 degrees the next line lies to the right of the first.
      EXPECT_NEAR(pos[1].first - pos[0].first, step, 1.0);
      EXPECT_EQ(pos[1].second, pos[0].second);
    }
    cv::FreeObject(&h);
  }
  cv::DestroyDrawTarget(t);
}

TEST_F(TextObjects, JustifiedLinesShiftWithinTheBox) {
  cv::FwObject t = cv::CreateRecordingDrawTarget(600, 400);
  cv::FontStyle f = Font("Arial", 12);
  for (int just : {0, 1, 2}) {
    cv::ObjectHandle h = MakeText(t, "A much longer line\nShort", f, 100, 100, static_cast<std::uint32_t>(just << 1));
    cv::StyleSet styles{};
    styles.font = f;
    cv::TakeDrawRecord(t);
    cv::DrawObject(t, Rec(h), &ctx, &styles, 0, 0, 0, 0);
    auto pos = TextPositions(t);
    ASSERT_EQ(pos.size(), 2u);
    int longW = cv::TextExtentEx(t, "A much longer line", -1), shortW = cv::TextExtentEx(t, "Short", -1);
    double expected = just == 0 ? 0 : just == 1 ? (longW - shortW) / 2.0 : longW - shortW;
    EXPECT_NEAR(pos[1].first - pos[0].first, expected, 1.0) << just;
    cv::FreeObject(&h);
  }
  cv::DestroyDrawTarget(t);
}

TEST_F(TextObjects, LayoutAndFittingAgree) {
  cv::FwObject t = cv::CreateImageDrawTarget(600, 400);
  cv::FontStyle f = Font("Times New Roman", 18);
  cv::ObjectHandle h = MakeText(t, "Line one\nLine two\nLine three", f, 50, 50, 2u << 3);   // double spacing
  // Three lines at double spacing are five line heights.
  cv::SelectFontStyle(t, &f);
  int a = 0, d = 0;
  cv::GetFontMetricsEx(t, nullptr, &a, &d);
  cv::DblRect box;
  cv::GetTextBoxInDisplay(Rec(h), &ctx, &box);
  EXPECT_NEAR(box.y2 - box.y1, 5.0 * (a + d), 1.5);
  // Fitting the font back to its own box gives the size it was laid out with.
  cv::FontStyle fitted = f;
  fitted.pointSize = 40;
  ASSERT_EQ(cv::FitFontToBox(t, &box, cv::GetTextObjectString(Rec(h)), -1, 2, 0, &fitted), 1);
  EXPECT_NEAR(fitted.pointSize, 18, 1);
  // A rotated text gets its own box back from the rotated bounds.
  cv::ObjectHandle r = MakeText(t, "Rotated", f, 200, 200, 0, 300);
  cv::DblRect unrotated;
  cv::GetTextBoxInDisplay(Rec(r), &ctx, &unrotated);
  cv::SelectFontStyle(t, &f);
  EXPECT_NEAR(unrotated.x2 - unrotated.x1, cv::TextExtentEx(t, "Rotated", -1) * cv::kTextWidthFactor, 2.0);
  EXPECT_NEAR(unrotated.y2 - unrotated.y1, a + d, 1.5);
  // No size fits a box a fraction of a pixel high.
  cv::DblRect tiny{0, 0, 100, 0.3};
  EXPECT_EQ(cv::FitFontToBox(t, &tiny, "x", 1, 0, 0, &fitted), 0);
  cv::FreeObject(&h);
  cv::FreeObject(&r);
  cv::DestroyDrawTarget(t);
}

TEST_F(TextObjects, ATextNoFontFitsIsAGreekBox) {
  cv::FwObject t = cv::CreateImageDrawTarget(600, 400);
  cv::FontStyle f = Font("Arial", 12, 0x0000FF);
  cv::ObjectHandle h = MakeText(t, "Unreadable", f, 100, 100);
  cv::IntPoint c = World(100, 100), e = World(300, 100);
  // A box 200 pixels wide and a sliver high.
  cv::IntRect thin{std::min(c.x, e.x), std::min(c.y, e.y), std::max(c.x, e.x), std::max(c.y, e.y) + 1};
  Rec(h)->u.text.textBox = thin;
  Rec(h)->mbr = thin;
  cv::StyleSet styles{};
  styles.font = f;
  cv::DrawObject(t, Rec(h), &ctx, &styles, 0, 0, 0, 0);
  EXPECT_GT(texttest::CountColour(t, 0x0000FF), 0);
  cv::FreeObject(&h);
  cv::DestroyDrawTarget(t);
}

TEST_F(TextObjects, LabelBoxesAndLabelObjects) {
  cv::FwObject t = cv::CreateImageDrawTarget(600, 400);
  cv::FontStyle f = Font("Arial", 10);
  cv::IntPoint anchor = World(300, 200);
  cv::ObjectHandle h = cv::MakeLabelTextObject(t, &ctx, nullptr, &f, &anchor, "Label", 0, 3, 4);
  ASSERT_NE(h, nullptr);
  cv::IntPoint corners[4];
  cv::LabelTextCorners(t, Rec(h), &ctx, &anchor, corners);
  // Above right: the box starts right of the anchor by the offset and ends above it.
  EXPECT_NEAR(corners[0].x, 300 + 5, 1);   // 4 points at 96 dpi
  EXPECT_NEAR(corners[3].y, 200 - 5, 1);
  EXPECT_EQ(((Rec(h)->u.text.textFlags & cv::kTextJustifyMask) >> 1), 0u);
  // Rotated by 90 degrees about the anchor, the box stands upright right of it.
  cv::ObjectHandle v = cv::MakeLabelTextObject(t, &ctx, nullptr, &f, &anchor, "Label", 900, 5, 0);
  cv::LabelTextCorners(t, Rec(v), &ctx, &anchor, corners);
  for (const auto &p : corners) EXPECT_GE(p.y, 200 - cv::TextExtentEx(t, "Label", -1) * 2);
  cv::FreeObject(&h);
  cv::FreeObject(&v);
  cv::DestroyDrawTarget(t);
}

TEST_F(TextObjects, ChangesLayTheTextOutAgain) {
  cv::FwObject t = cv::CreateImageDrawTarget(600, 400);
  cv::FontStyle f = Font("Arial", 10);
  std::string longText(300, 'x');
  cv::ObjectHandle h = MakeText(t, longText.c_str(), f, 10, 10);
  std::int16_t angle = 450;
  cv::UpdateTextObjectLayout(t, Rec(h), &ctx, nullptr, nullptr, &angle);
  EXPECT_EQ(Rec(h)->u.text.angle, 0);   // 256 characters or more are never rotated
  cv::ObjectHandle s = MakeText(t, "Short", f, 10, 10);
  cv::FontStyle bigger = Font("Arial", 20);
  cv::IntRect before = Rec(s)->u.text.textBox;
  cv::UpdateTextObjectLayout(t, Rec(s), &ctx, &bigger, nullptr, &angle);
  EXPECT_EQ(Rec(s)->u.text.angle, 450);
  EXPECT_GT(std::abs(Rec(s)->u.text.textHeight), 0);
  EXPECT_NE(Rec(s)->u.text.textBox.x2, before.x2);
  // The frame: four corners, a point inside and one outside.
  cv::IntPoint *c = Rec(s)->u.text.frameCorners;
  c[0] = {0, 0};
  c[1] = {100, 0};
  c[2] = {100, 50};
  c[3] = {0, 50};
  cv::IntPoint in{50, 25}, out{150, 25};
  EXPECT_TRUE(cv::IsPointInTextFrame(Rec(s), &in));
  EXPECT_FALSE(cv::IsPointInTextFrame(Rec(s), &out));
  cv::FreeObject(&h);
  cv::FreeObject(&s);
  cv::DestroyDrawTarget(t);
}

TEST_F(TextObjects, LineEnds) {
  char *out = nullptr;
  EXPECT_EQ(cv::LfToCrLf(&out, "a\nb\nc", -1), 7);
  EXPECT_STREQ(out, "a\r\nb\r\nc");
  EXPECT_EQ(cv::CrLfToLf(out), 5);
  EXPECT_STREQ(out, "a\nb\nc");
  std::free(out);
  char lone[] = "a\rb";
  EXPECT_EQ(cv::CrLfToLf(lone), 3);
  ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsJapanese));
  const char sjis[] = "\x83\x5c" "a\\";   // a kanji whose second byte is a backslash
  EXPECT_EQ(cv::FindCharN(sjis, '\\', 4), sjis + 3);
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
}

// ---- Curved text -------------------------------------------------------------------------------

cv::ObjectHandle MakeLine(const std::vector<cv::IntPoint> &nodes) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  if (!cv::NewObject(&h, &r, cv::kObjPolyline, 0)) return nullptr;
  std::int32_t section = 0;
  cv::AddObjectSection(r, static_cast<std::int32_t>(nodes.size()), &section);
  cv::InsertObjectNodes(r, section, 0, nodes.data(), static_cast<std::int32_t>(nodes.size()), nullptr, nullptr);
  return h;
}

TEST_F(TextObjects, GuideLinesRunLeftToRight) {
  cv::FwObject t = cv::CreateImageDrawTarget(600, 400);
  cv::FontStyle f = Font("Arial", 14);
  struct Case {
    std::vector<std::pair<double, double>> nodes;   // display points
    int reversed;
  } cases[] = {
      {{{50, 300}, {300, 100}, {550, 300}}, 0},
      {{{550, 300}, {300, 100}, {50, 300}}, 1},   // drawn right to left
      {{{300, 50}, {300, 350}}, 1},               // purely vertical counts as leftward
  };
  for (const auto &c : cases) {
    std::vector<cv::IntPoint> w;
    for (auto p : c.nodes) w.push_back(World(p.first, p.second));
    cv::ObjectHandle line = MakeLine(w);
    cv::ObjectHandle h = MakeText(t, "Along the path", f, 50, 50, cv::kTextCurved);
    Rec(h)->u.text.value278 = 2;
    ASSERT_TRUE(cv::SetGuidePath(Rec(h), Rec(line), &ctx));
    EXPECT_EQ(cv::GetGuidePathRecord(Rec(h))->reversed, c.reversed);
    cv::IntPoint ends[2] = {w.front(), w.back()};
    cv::SetGuidePathAnchorNode(Rec(h), ends);
    EXPECT_EQ(cv::GetGuidePathRecord(Rec(h))->anchorNodeX, (c.reversed ? w.back() : w.front()).x);
    // Laid out along the path, the glyphs advance to the right on the screen overall.
    ASSERT_EQ(cv::LayoutGuidePathText(t, Rec(h), &ctx, nullptr), 1);
    cv::GuidePathRecord *g = cv::GetGuidePathRecord(Rec(h));
    ASSERT_GT(g->glyphs.glyphCount, 5);
    if (c.nodes[0].first != c.nodes[1].first) {
      EXPECT_LT(g->glyphs.glyphs[0].x, g->glyphs.glyphs[g->glyphs.glyphCount - 1].x);
    }
    cv::IntRect b;
    EXPECT_TRUE(cv::GetGuidePathBounds(&b, Rec(h)));
    // Copies are deep; freeing both leaks nothing (the sanitizer checks).
    cv::ObjectHandle copy = cv::DuplicateObject(Rec(h));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(cv::IsGuidePathLaidOut(Rec(copy)));
    EXPECT_NE(cv::GetGuidePathRecord(Rec(copy)), g);
    cv::FreeObject(&copy);
    cv::FreeObject(&h);
    cv::FreeObject(&line);
  }
  cv::DestroyDrawTarget(t);
}

// A text that starts at the beginning of its path (position Right) is laid from the path's
// end backwards. On a UTF-8 system its characters are turned round whole, an accent with its
// letter: every character gives one glyph, and they read left to right.
TEST_F(TextObjects, Utf8TextLaidBackwardsAlongAPathKeepsItsCharacters) {
  texttest::Utf8System utf8;
  ASSERT_TRUE(utf8.started());
  cv::FwObject t = cv::CreateImageDrawTarget(600, 200);
  const cv::FontStyle f = Font("DejaVu Sans", 14);
  cv::ObjectHandle line = MakeLine({World(50, 120), World(550, 100)});
  struct Case {
    const char *text;
    int glyphs;
  } cases[] = {
      {"a\xc3\xa9\xd0\xb4z", 4},
      {"Cafe\xcc\x81 au lait", 13},   // the acute on its e, drawn on it
  };
  for (const Case &c : cases) {
    cv::ObjectHandle h = MakeText(t, c.text, f, 50, 50, cv::kTextCurved | (5u << 9));
    Rec(h)->u.text.value278 = 2;
    ASSERT_TRUE(cv::SetGuidePath(Rec(h), Rec(line), &ctx));
    ASSERT_EQ(cv::LayoutGuidePathText(t, Rec(h), &ctx, nullptr), 1) << c.text;
    const cv::GuidePathRecord *g = cv::GetGuidePathRecord(Rec(h));
    ASSERT_NE(g, nullptr);
    EXPECT_LE(g->glyphs.glyphCount, c.glyphs) << c.text;
    EXPECT_GE(g->glyphs.glyphCount, c.glyphs - 1) << c.text;   // a font may compose the acute
    ASSERT_GT(g->glyphs.glyphCount, 1);
    EXPECT_LT(g->glyphs.glyphs[0].x, g->glyphs.glyphs[g->glyphs.glyphCount - 1].x) << c.text;
    cv::FreeObject(&h);
  }
  cv::FreeObject(&line);
  cv::DestroyDrawTarget(t);
}

TEST_F(TextObjects, ComplexScriptsAreShapedAndOrdered) {
  cv::FwObject t = cv::CreateImageDrawTarget(400, 100);
  cv::FontStyle f = Font("DejaVu Sans", 20);
  cv::SelectFontStyle(t, &f);
  // Arabic "salam" in UTF-8 through the system set's converter: Arabic Windows set.
  ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsArabic));
  const char arabic[] = "\xd3\xe1\xc7\xe3";   // sin lam alef meem in code page 1256
  EXPECT_TRUE(cv::IsComplexScriptText(arabic));
  EXPECT_FALSE(cv::IsComplexScriptText("Latin"));
  cv::FwGlyphBlock block{};
  char *wide = nullptr;
  ASSERT_EQ(cv::ToWideIfComplex(arabic, &wide), 1);
  ASSERT_EQ(cv::ShapeGuideText(t, wide, &f, &block), 1);
  EXPECT_EQ(block.shaped, 1);
  // Joined: the lam-alef ligature makes fewer glyphs than characters.
  EXPECT_LT(block.glyphCount, 4);
  EXPECT_GE(block.glyphCount, 2);
  cv::ReleaseGlyphBlock(&block);
  // A right-to-left text itemises with a right-to-left base and reverses its runs' order.
  cv::ShapeLayout layout;
  layout.baseLevel = 1;
  std::string mixed = std::string(wide) + " 123 abc";
  ASSERT_TRUE(cv::ItemizeRuns(&layout, mixed.c_str(), static_cast<int>(mixed.size())));
  ASSERT_TRUE(cv::OrderRuns(&layout));
  ASSERT_GE(layout.runs.size(), 2u);
  EXPECT_EQ(layout.runs[0].level & 1, 1);
  EXPECT_EQ(layout.visualToLogical.back(), 0);   // the first logical run is drawn last (rightmost)
  std::free(wide);
  // More runs than the item array holds: it grows.
  cv::SetShapeItemCapacity(1);
  cv::ShapeLayout small;
  ASSERT_TRUE(cv::ItemizeRuns(&small, mixed.c_str(), static_cast<int>(mixed.size())));
  EXPECT_GE(small.items.size(), small.runs.size());
  cv::SetShapeItemCapacity(16);
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
  cv::DestroyDrawTarget(t);
}

// ---- Pictures ---------------------------------------------------------------------------------

TEST_F(TextObjects, PictureOfEffectsAndObjects) {
  cv::FwObject t = cv::CreateImageDrawTarget(600, 400);
  cv::ClearDrawTarget(t, 0xFFFFFF);
  // Effects on plain text.
  struct Style {
    const char *label;
    int halo, shadow, box, caps, expanded;
    std::uint32_t fore, back;
  } styles[] = {
      {"Plain", 0, 0, 0, 0, 0, 0x000000, 0xFFFFFF},   {"Halo", 1, 0, 0, 0, 0, 0x000080, 0xFFFF00},
      {"Shadow", 0, 1, 0, 0, 0, 0x800000, 0xFFFFFF},  {"Box", 0, 0, 1, 0, 0, 0xFFFFFF, 0x006000},
      {"All caps", 0, 0, 0, 1, 0, 0x000000, 0xFFFFFF}, {"Expanded", 0, 0, 0, 0, 1, 0x000000, 0xFFFFFF},
      {"Halo shadow", 1, 1, 0, 0, 0, 0x000000, 0x80FFFF},
  };
  int y = 8;
  for (const auto &s : styles) {
    cv::FontStyle f = Font("Arial", 14, s.fore);
    f.halo = static_cast<std::uint16_t>(s.halo);
    if (s.shadow) f.style |= cv::kFontShadow;
    f.opaque = static_cast<std::uint8_t>(s.box);
    f.allCaps = static_cast<std::uint16_t>(s.caps);
    f.expanded = static_cast<std::uint16_t>(s.expanded);
    f.backColor = s.back;
    cv::SelectFontStyle(t, &f);
    cv::TextOutEx(t, 10, y, s.label, -1);
    y += 28;
  }
  // The same antialiased.
  cv::SetSmoothingMode(t, 2);
  y = 8;
  for (const auto &s : styles) {
    cv::FontStyle f = Font("Times New Roman", 14, s.fore);
    f.halo = static_cast<std::uint16_t>(s.halo);
    if (s.shadow) f.style |= cv::kFontShadow;
    f.opaque = static_cast<std::uint8_t>(s.box);
    f.allCaps = static_cast<std::uint16_t>(s.caps);
    f.expanded = static_cast<std::uint16_t>(s.expanded);
    f.backColor = s.back;
    cv::SelectFontStyle(t, &f);
    cv::TextOutEx(t, 160, y, s.label, -1);
    y += 28;
  }
  cv::SetSmoothingMode(t, 0);
  // A multi-line text object, centred, and a rotated one.
  cv::StyleSet st{};
  st.font = Font("Arial", 12, 0x202020);
  cv::ObjectHandle m = MakeText(t, "Multi-line text\ncentred\nin its box", st.font, 330, 20, 1u << 1);
  cv::DrawObject(t, Rec(m), &ctx, &st, 0, 0, 0, 0);
  st.font = Font("DejaVu Serif", 12, 0x800000);
  cv::ObjectHandle r = MakeText(t, "Turned 30 degrees", st.font, 340, 180, 0, 300);
  cv::DrawObject(t, Rec(r), &ctx, &st, 0, 0, 0, 0);
  // Curved text along an arch.
  std::vector<cv::IntPoint> w;
  for (int i = 0; i <= 20; ++i) {
    double a = M_PI * i / 20;
    w.push_back(World(450 - 120 * std::cos(a), 370 - 110 * std::sin(a)));
  }
  cv::ObjectHandle line = MakeLine(w);
  st.font = Font("Arial", 14, 0x000000);
  st.font.halo = 1;
  cv::ObjectHandle c = MakeText(t, "Text along a curved guide path", st.font, 300, 300, cv::kTextCurved);
  Rec(c)->u.text.value278 = 2;
  ASSERT_TRUE(cv::SetGuidePath(Rec(c), Rec(line), &ctx));
  ASSERT_EQ(cv::LayoutGuidePathText(t, Rec(c), &ctx, nullptr), 1);
  cv::FwPen pen{1, 2, 0, 0xC0C0C0};
  cv::SetPen(t, &pen);
  cv::DrawPolylineObject(t, Rec(line), &ctx);
  cv::DrawObject(t, Rec(c), &ctx, &st, 0, 0, 0, 0);
  // A guide line drawn from right to left: the text still reads left to right.
  std::vector<cv::IntPoint> back;
  for (int i = 0; i <= 16; ++i) {
    double a = M_PI * i / 16;
    back.push_back(World(150 + 130 * std::cos(a), 250 + 120 * std::sin(a)));
  }
  cv::ObjectHandle valley = MakeLine(back);
  st.font = Font("DejaVu Sans", 13, 0x004080);
  cv::ObjectHandle v = MakeText(t, "Drawn from right to left", st.font, 20, 300, cv::kTextCurved);
  Rec(v)->u.text.value278 = 2;
  ASSERT_TRUE(cv::SetGuidePath(Rec(v), Rec(valley), &ctx));
  EXPECT_EQ(cv::GetGuidePathRecord(Rec(v))->reversed, 1);
  ASSERT_EQ(cv::LayoutGuidePathText(t, Rec(v), &ctx, nullptr), 1);
  cv::DrawPolylineObject(t, Rec(valley), &ctx);
  cv::DrawObject(t, Rec(v), &ctx, &st, 0, 0, 0, 0);
  texttest::ExpectLikeReference(t, "text_effects.png", 0.01);
  cv::FreeObject(&v);
  cv::FreeObject(&valley);
  cv::FreeObject(&m);
  cv::FreeObject(&r);
  cv::FreeObject(&c);
  cv::FreeObject(&line);
  cv::DestroyDrawTarget(t);
}

TEST_F(TextObjects, PictureOfScripts) {
  cv::FwObject t = cv::CreateImageDrawTarget(420, 200);
  cv::FontStyle f = Font("DejaVu Sans", 18);
  struct Line {
    int charset;
    const char *text;   // in that set
  } lines[] = {
      {cv::kCharsetWindowsArabic, "\xd3\xe1\xc7\xe3 \xda\xe1\xed\xdf\xe3"},       // Arabic greeting
      {cv::kCharsetWindowsHebrew, "\xf9\xec\xe5\xed \xf2\xe5\xec\xed"},           // Hebrew greeting
      {cv::kCharsetWindowsJapanese, "\x93\x8c\x8b\x9e\x82\xcc\x92\x6e\x90\x7d"},  // Tokyo no chizu
  };
  int y = 10;
  for (const auto &l : lines) {
    ASSERT_TRUE(cv::SelectSystemCharset(l.charset));
    cv::FontStyle use = f;
    if (l.charset == cv::kCharsetWindowsJapanese) cv::CopyFontName("IPAGothic", use.faceName);
    cv::SelectFontStyle(t, &use);
    cv::TextOutEx(t, 10, y, l.text, -1);
    int w = cv::TextExtentEx(t, l.text, -1);
    EXPECT_GT(w, 40);
    y += 40;
  }
  // Arabic along a path, shaped: the ligatures hold.
  ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsArabic));
  std::vector<cv::IntPoint> w = {World(20, 180), World(200, 150), World(400, 180)};
  cv::ObjectHandle line = MakeLine(w);
  cv::ObjectHandle c = MakeText(t, "\xd3\xe1\xc7\xe3 \xda\xe1\xed\xdf\xe3", f, 10, 150, cv::kTextCurved);
  Rec(c)->u.text.value278 = 2;
  ASSERT_TRUE(cv::SetGuidePath(Rec(c), Rec(line), &ctx));
  ASSERT_EQ(cv::LayoutGuidePathText(t, Rec(c), &ctx, nullptr), 1);
  EXPECT_EQ(cv::GetGuidePathRecord(Rec(c))->glyphs.shaped, 1);
  cv::StyleSet st{};
  st.font = f;
  cv::DrawObject(t, Rec(c), &ctx, &st, 0, 0, 0, 0);
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
  texttest::ExpectLikeReference(t, "text_scripts.png", 0.01);
  cv::FreeObject(&c);
  cv::FreeObject(&line);
  cv::DestroyDrawTarget(t);
}

// A double-byte string draws its characters, not its bytes: the code page 932 text measures
// like the same text given to the drawing layer as Unicode.
TEST_F(TextObjects, DoubleByteTextDrawsItsCharacters) {
  ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsJapanese));
  cv::FwObject t = cv::CreateImageDrawTarget(300, 60);
  cv::FontStyle f = Font("IPAGothic", 16);
  cv::SelectFontStyle(t, &f);
  const char sjis[] = "\x93\x8c\x8b\x9e";   // two kanji
  int w = cv::TextExtentEx(t, sjis, -1);
  int uw = 0;
  cv::GetWinTextExtent(t, "\xe6\x9d\xb1\xe4\xba\xac", -1, &uw, nullptr);
  EXPECT_EQ(w, uw);
  EXPECT_NEAR(w, 2 * 21, 3);   // two full-width characters of a 21-pixel font
  cv::TextOutEx(t, 5, 5, sjis, -1);
  cv::IntRect ink = texttest::InkBounds(t);
  EXPECT_LE(ink.x2, 5 + w + 1);
  EXPECT_GE(ink.x2, 5 + w - 4);
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
  cv::DestroyDrawTarget(t);
}

}  // namespace text_objects_test
}  // namespace
