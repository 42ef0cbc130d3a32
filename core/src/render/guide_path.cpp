// Text along a guide path: the record a curved text keeps (the guide line's nodes, stored
// reversed when the line runs leftwards on the display so that the text never reads upside
// down; the overhang; the anchor node; the laid-out glyph run), its layout through
// GuidePathBuilder and the drawing layer, and the operations that move, convert, measure,
// copy and free it. Complex-script texts are shaped into glyphs before the layout.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/guide_path.h"
#include "foundation/mbstring.h"
#include "render/text_objects.h"
#include "render/text_output.h"

namespace cv {

namespace {

int g_itemCapacity = 16;

// The type test comes before curvedPath is read, so a null pointer or an object that is not text
// yields null. A text without a guide path also yields null, so callers must test the result
// unless IsGuidePathLaidOut has already succeeded.
GuidePathRecord *Rec(const ObjectRecord *r) {
  if (!r || r->type != kObjText) return nullptr;
  return static_cast<GuidePathRecord *>(r->u.text.curvedPath);
}

// Releases the glyphs and nodes before the record that points to them, then clears curvedPath so
// that a second call does nothing.
void FreeRecord(ObjectRecord *r) {
  GuidePathRecord *g = Rec(r);
  if (!g) return;
  ReleaseGlyphBlock(&g->glyphs);
  std::free(g->nodes);
  std::free(g);
  r->u.text.curvedPath = nullptr;
}

// Running totals that SumSegmentDirections fills: the length of guide line going rightwards and
// leftwards on the display.
struct Directions {
  const DisplayContext *ctx;
  double right = 0, left = 0;
};
// The sign comes from display x, but the weight is the length in the object's own coordinates. A
// segment that is vertical on the display counts as leftward.
std::uint16_t SumSegmentDirections(const IntPoint *a, const IntPoint *b, void *context) {
  auto *d = static_cast<Directions *>(context);
  DblPoint p[2];
  IntPoint ab[2] = {*a, *b};
  IntPointsToDisplay(ab, p, d->ctx, 2);
  double len = std::hypot(double(b->x) - a->x, double(b->y) - a->y);
  if (p[0].x < p[1].x)
    d->right += len;
  else
    d->left += len;
  return 1;
}

// The nodes of an arc as a polyline (its own resolution of 2 degrees).
bool ArcNodes(const ObjectRecord *arc, std::vector<IntPoint> *out) {
  const ArcTail &t = arc->u.arc;
  double cx = (t.ellipseRect.x1 + double(t.ellipseRect.x2)) / 2;
  double cy = (t.ellipseRect.y1 + double(t.ellipseRect.y2)) / 2;
  double rx = std::fabs(t.ellipseRect.x2 - double(t.ellipseRect.x1)) / 2;
  double ry = std::fabs(t.ellipseRect.y2 - double(t.ellipseRect.y1)) / 2;
  // Angles are stored in tenths of a degree. An end that does not lie beyond the start gains full
  // turns: 900 to 0 becomes 90 to 360 degrees, and equal angles give the whole ellipse.
  double a0 = t.startAngle / 10.0, a1 = t.endAngle / 10.0;
  while (a1 <= a0) a1 += 360;
  // A sweep of 270 degrees gives 135 + 1 = 136 points, 2 degrees apart. A sweep of 5 gives 3 + 1 =
  // 4 points, about 1.67 degrees apart. Dividing by n - 1 below puts the last point exactly on the
  // end angle.
  int n = std::max(2, static_cast<int>(std::ceil((a1 - a0) / 2.0)) + 1);
  for (int i = 0; i < n; ++i) {
    double a = (a0 + (a1 - a0) * i / (n - 1)) * M_PI / 180;
    out->push_back(IntPoint{static_cast<std::int32_t>(std::lround(cx + rx * std::cos(a))),
                            static_cast<std::int32_t>(std::lround(cy + ry * std::sin(a)))});
  }
  return true;
}

}  // namespace

bool IsGuidePathText(const ObjectRecord *r) {
  return r && r->type == kObjText && (r->u.text.textFlags & kTextCurved) && r->u.text.value278 == 2;
}
// Nodes alone do not count: this holds only while the glyph block has an outline, so it turns true
// after a successful layout, whereas HasGuidePath needs just the nodes.
bool IsGuidePathLaidOut(const ObjectRecord *r) {
  GuidePathRecord *g = Rec(r);
  return g && g->glyphs.outline && g->glyphs.outlineCount > 0;
}
bool HasGuidePath(const ObjectRecord *r) {
  GuidePathRecord *g = Rec(r);
  return g && g->nodes && g->nodeCount > 0;
}
GuidePathRecord *GetGuidePathRecord(const ObjectRecord *r) { return Rec(r); }

// Hands back a malloc'ed block that the caller must release with std::free. When it returns false,
// neither output has been written.
bool GetGuideLineNodes(const ObjectRecord *line, IntPoint **nodes, int *count, std::uint8_t reverse) {
  std::vector<IntPoint> pts;
  if (line->type == kObjLine) {
    pts = {IntPoint{line->u.line.x1, line->u.line.y1}, IntPoint{line->u.line.x2, line->u.line.y2}};
  } else if (line->type == kObjArc) {
    ArcNodes(line, &pts);
  } else if (line->type == kObjPolyline) {
    int sections = GetObjectSectionCount(line);
    // Stops at the first section that delivers nodes; sections with fewer than two nodes are
    // skipped and later sections are ignored.
    for (int s = 0; s < sections && pts.empty(); ++s) {
      IntPoint probe[1];
      std::int32_t n = GetSectionNodeCount(line, GetObjectNodeBlock(line), s);
      if (n < 2) continue;
      pts.resize(static_cast<std::size_t>(n));
      if (GetObjectNodes(line, s, 0, pts.data(), n, nullptr, nullptr) <= 0) pts.clear();
      (void)probe;
    }
  }
  // Also rejects every other object type, since no branch above has filled pts for it.
  if (pts.size() < 2) return false;
  if (reverse) std::reverse(pts.begin(), pts.end());
  auto *block = static_cast<IntPoint *>(std::malloc(pts.size() * sizeof(IntPoint)));
  if (!block) return false;
  std::memcpy(block, pts.data(), pts.size() * sizeof(IntPoint));
  *nodes = block;
  *count = static_cast<int>(pts.size());
  return true;
}

// Replaces any earlier guide path. The old record goes first, so a later failure leaves the text
// with none, and its overhang, anchor node and glyphs are lost even on success. Set the overhang
// and anchor node after this call.
bool SetGuidePath(ObjectRecord *text, const ObjectRecord *line, const DisplayContext *ctx) {
  if (!text || text->type != kObjText || !line) return false;
  FreeRecord(text);
  auto *g = static_cast<GuidePathRecord *>(std::calloc(1, sizeof(GuidePathRecord)));
  if (!g) return false;
  text->u.text.curvedPath = g;
  std::vector<IntPoint> arc;
  Directions d{ctx};
  if (line->type == kObjArc) {
    ArcNodes(line, &arc);
    // An arc has its segments walked here from the same polyline that GetGuideLineNodes will
    // store, so direction and nodes agree.
    for (std::size_t i = 1; i < arc.size(); ++i) SumSegmentDirections(&arc[i - 1], &arc[i], &d);
  } else {
    ForEachObjectSegment(line, SumSegmentDirections, &d);
  }
  // A tie counts as leftward. With 30 units running right and 50 left the nodes are stored
  // reversed; a line vertical on the display has right = 0 and is reversed too.
  std::uint8_t reverse = d.right > d.left ? 0 : 1;
  IntPoint *nodes = nullptr;
  int count = 0;
  if (!GetGuideLineNodes(line, &nodes, &count, reverse)) {
    // The new record is already attached to the text, so FreeRecord removes it and clears the
    // pointer.
    FreeRecord(text);
    return false;
  }
  g->nodes = nodes;
  g->nodeCount = count;
  g->reversed = reverse;
  return true;
}

// The points are given in the guide line's own order. For a reversed path the second one is taken,
// so SetGuidePath must have set the reversed flag before this call.
void SetGuidePathAnchorNode(ObjectRecord *text, const IntPoint points[2]) {
  GuidePathRecord *g = Rec(text);
  if (!g) return;
  const IntPoint &p = g->reversed ? points[1] : points[0];
  g->anchorNodeX = p.x;
  g->anchorNodeY = p.y;
}

// Returns the previous percentage in force. A stored 0 stands for the default of 40, here and in
// LayoutGuidePathText, so passing 0 restores the default rather than removing the overhang.
int SetGuidePathOverhang(ObjectRecord *text, int percent) {
  GuidePathRecord *g = Rec(text);
  if (!g) return 40;
  int previous = g->overhang ? g->overhang : 40;
  g->overhang = static_cast<std::uint16_t>(percent);
  return previous;
}

// Groups the label position codes as 1/4/6, 3/5/8 and the rest. PathTextVerticalOffset splits the
// same codes the other way, as 1/2/3, 6/7/8 and 0/4/5.
std::uint32_t PathJustification(const ObjectRecord *text) {
  if (!text || text->type != kObjText) return 1;
  int code = (text->u.text.textFlags & kTextBits9to12) >> 9;
  if (code == 1 || code == 4 || code == 6) return 0;
  if (code == 3 || code == 5 || code == 8) return 2;
  return 1;
}

// Writes to out only when the text is anchored; out may be null when just the answer is wanted.
bool GetPathAnchorPoint(IntPoint *out, const ObjectRecord *text) {
  bool anchored = text && text->type == kObjText && (text->u.text.textFlags & kTextBit13);
  if (anchored && out) *out = IntPoint{text->u.text.textBox.x1, text->u.text.textBox.y1};
  return anchored;
}

// Measures whatever font is currently selected into the window, so the text's font must be
// selected first.
void GetPathTextMetrics(FwObject window, double m[4]) {
  int l = 0, a = 0, d = 0;
  GetFontMetricsEx(window, &l, &a, &d);
  m[0] = l;
  m[1] = a;
  m[2] = a + d;
  m[3] = d;
}

// Works in display units, or in world units when a second context is given. For example, with m[1]
// = 20, m[3] = 4 and an offset of 3, codes 0, 4 and 5 give -8, codes 1 to 3 give 3, and codes 6 to
// 8 give 4 - 3 - 20 = -19.
double PathTextVerticalOffset(FwObject window, const ObjectRecord *text, const DisplayContext *second) {
  double m[4];
  GetPathTextMetrics(window, m);
  if (!text || text->type != kObjText) return 0.0;
  int code = (text->u.text.textFlags & kTextBits9to12) >> 9;
  std::int32_t dx = 0, dy = 0;
  LabelOffsetPixels(text, &dx, &dy);
  double yOff = dy;
  if (second) {
    yOff = DisplayDistanceToWorldY(dy, second);
    // The conversion takes whole display units, so each metric is rounded before it is turned into
    // a world distance.
    for (double &v : m) v = DisplayDistanceToWorldY(static_cast<std::int32_t>(std::lround(v)), second);
  }
  if (IsPrinterMetricsActive())
    for (double &v : m) v = std::trunc(ReferenceToScreenScale(1, v));
  switch (code) {
    case 0: case 4: case 5: return -(m[1] - m[3]) / 2;
    case 1: case 2: case 3: return yOff;
    case 6: case 7: case 8: return m[3] - yOff - m[1];
    default: return 0.0;
  }
}

// Despite the name, the text handed back is UTF-8 in single bytes, owned by the caller. The result
// is 1 for complex text even when the allocation failed and *wide stayed null; ShapeGuideText then
// refuses the null pointer.
std::uint8_t ToWideIfComplex(const char *text, char **wide) {
  if (wide) *wide = nullptr;
  std::string utf8;
  if (!text || !*text || !CharsetToUtf8(SystemCharset(), text, std::strlen(text), &utf8) || utf8.empty())
    return 0;
  bool complex = IsComplexUtf8(utf8.c_str(), static_cast<int>(utf8.size()));
  if (complex && wide) {
    *wide = static_cast<char *>(std::malloc(utf8.size() + 1));
    if (*wide) std::memcpy(*wide, utf8.c_str(), utf8.size() + 1);
  }
  return complex ? 1 : 0;
}

bool IsComplexScriptText(const char *text) { return ToWideIfComplex(text, nullptr) != 0; }

// The capacity must stay positive: ItemizeRuns grows its array by doubling, and doubling zero
// would never make room.
void SetShapeItemCapacity(int capacity) { g_itemCapacity = capacity > 0 ? capacity : 16; }

bool ItemizeRuns(ShapeLayout *layout, const char *utf8, int length) {
  if (layout->items.size() < static_cast<std::size_t>(g_itemCapacity))
    layout->items.resize(static_cast<std::size_t>(g_itemCapacity));
  int count = 0;
  for (;;) {
    int r = ItemizeWinText(utf8, length, layout->baseLevel, layout->items.data(),
                           static_cast<int>(layout->items.size()), &count);
    // Only -1 means that the array was too small; it grows 16, 32, 64 and so on until the items
    // fit. Any other result except 1 ends the attempt as a failure.
    if (r == -1) {
      layout->items.resize(layout->items.size() * 2);   // out of room: double and retry
      continue;
    }
    if (r != 1) return false;
    break;
  }
  layout->runs.clear();
  for (int i = 0; i < count; ++i) {
    const FwTextItem &it = layout->items[static_cast<std::size_t>(i)];
    layout->runs.push_back(ShapeRun{it.offset, it.length, it.level, 0, 0});
  }
  return true;
}

// Builds the map from visual position to logical run. Levels 0,1,2,2,1 start as 0,1,2,3,4; level 2
// turns this into 0,1,3,2,4, and level 1 then gives 0,4,2,3,1.
bool OrderRuns(ShapeLayout *layout) {
  std::size_t n = layout->runs.size();
  layout->levels.resize(n);
  layout->visualToLogical.resize(n);
  // With no odd level minOdd stays 255, the reversal loop never runs and the runs keep their
  // logical order.
  int maxLevel = 0, minOdd = 255;
  for (std::size_t i = 0; i < n; ++i) {
    layout->levels[i] = static_cast<std::uint8_t>(layout->runs[i].level & 31);
    maxLevel = std::max(maxLevel, int(layout->levels[i]));
    if (layout->levels[i] & 1) minOdd = std::min(minOdd, int(layout->levels[i]));
    layout->visualToLogical[i] = static_cast<std::int32_t>(i);
  }
  // Reverse every maximal sequence at each level from the highest down to the lowest odd one.
  for (int level = maxLevel; level >= minOdd && level > 0; --level) {
    std::size_t i = 0;
    while (i < n) {
      // Levels are looked up through the map as reordered so far, because each pass works on the
      // result of the higher levels.
      if (layout->levels[static_cast<std::size_t>(layout->visualToLogical[i])] >= level) {
        std::size_t j = i;
        while (j < n && layout->levels[static_cast<std::size_t>(layout->visualToLogical[j])] >= level) ++j;
        std::reverse(layout->visualToLogical.begin() + static_cast<std::ptrdiff_t>(i),
                     layout->visualToLogical.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
      } else {
        ++i;
      }
    }
  }
  return true;
}

std::uint8_t ShapeGuideText(FwObject window, const char *wide, const FontStyle *font,
                            FwGlyphBlock *block) {
  if (!wide || !block) return 0;
  // Angle 0, because the slope along the path comes later from the angle in each path point.
  SelectFontStyleAngle(window, font, 0);
  ShapeLayout layout;
  // A text whose first run goes right to left takes a right-to-left base.
  int length = static_cast<int>(std::strlen(wide));
  // This probe only finds the direction of the first run. If the items do not fit into 64 entries
  // it fails, and the base level keeps its default.
  FwTextItem first[64];
  int count = 0;
  if (ItemizeWinText(wide, length, 0, first, 64, &count) == 1 && count >= 1 && (first[0].level & 1))
    layout.baseLevel = 1;
  if (!ItemizeRuns(&layout, wide, length) || !OrderRuns(&layout)) return 0;
  // The shaping of each run in visual order is the drawing layer's: it shapes the whole
  // paragraph with the same base level and gives the glyphs in visual order.
  if (!ShapeWinText(window, wide, length, layout.baseLevel, block)) return 0;
  // Tells LayoutGuidePathText that the block already holds glyphs, so a reversed path reverses
  // glyph records instead of characters.
  block->shaped = 1;
  return 1;
}

// On success *work belongs to the caller; on failure it is null and nothing is left to free.
// Complex text has its glyphs put into block, and letter expansion and capitals are applied only
// to the other texts.
bool PrepareGuideText(FwObject window, ObjectRecord *text, const FontStyle *font,
                      FwGlyphBlock *block, char **work) {
  *work = nullptr;
  const char *s = GetTextObjectString(text);
  if (!s) return false;
  std::size_t n = std::strlen(s);
  // Expanded text gets room for twice its bytes plus the terminator: 3 bytes need a buffer of 7.
  std::size_t size = (font->expanded ? 2 * n : n) + 1;
  auto *copy = static_cast<char *>(std::malloc(size));
  if (!copy) return false;
  std::memcpy(copy, s, n + 1);
  // Steps over double-byte characters whole, so a trail byte is not taken for a line break. The
  // p[1] test keeps a lone lead byte at the end from carrying the scan past the terminator.
  for (char *p = copy; *p; p += IsLeadByte(p) && p[1] ? 2 : 1)
    if (*p == '\r' || *p == '\n') *p = ' ';
  char *wide = nullptr;
  if (ToWideIfComplex(copy, &wide)) {
    bool ok = ShapeGuideText(window, wide, font, block) != 0;
    std::free(wide);
    if (!ok) {
      std::free(copy);
      return false;
    }
  } else {
    if (font->expanded) {
      // SpaceOutText writes into copy, so its source has to be a separate string.
      std::string plain(copy);
      SpaceOutText(plain.c_str(), -1, copy, static_cast<int>(size));
    }
    if (font->allCaps) StringToUpper(copy);
  }
  *work = copy;
  return true;
}

// Returns 1 and updates the text's mbr only when glyphs were placed. The context second selects
// world coordinates for the layout; without it everything is in display units.
std::uint16_t LayoutGuidePathText(FwObject window, ObjectRecord *text, const DisplayContext *ctx,
                                  const DisplayContext *second) {
  GuidePathRecord *g = Rec(text);
  if (!g || !g->nodes) return 0;
  FontStyle font = text->u.text.font;
  SelectFontStyle(window, &font);
  char *work = nullptr;
  // The old layout is dropped before anything below can fail, and before PrepareGuideText may put
  // shaped glyphs into the same block.
  ReleaseGlyphBlock(&g->glyphs);
  if (!PrepareGuideText(window, text, &font, &g->glyphs, &work)) return 0;
  DblRect box{};
  MeasureTextObjectAtAnchor(window, text, ctx, &box, 0);
  if (second) DisplayToWorldRectF(&box, &box, second);
  // The width of the text measured as a straight line is the length to be fitted along the path.
  double L = std::fabs(box.x2 - box.x1);
  GuidePathBuilder builder;
  builder.BuildFromNodes(g->nodeCount, g->nodes, ctx, second);
  IntPoint anchor;
  if (GetPathAnchorPoint(&anchor, text)) {
    IntPoint node{g->anchorNodeX, g->anchorNodeY};
    builder.SetAnchor(&anchor, &node, ctx, second);
  }
  double overhang = g->overhang ? g->overhang : 40;
  // PathTextVerticalOffset reads the metrics of the selected font, so the font is selected again
  // after the measuring call.
  SelectFontStyle(window, &font);
  // The last argument is the complement of the overhang: the default 40 passes 60.
  int n = builder.Layout(L, PathJustification(text), PathTextVerticalOffset(window, text, second),
                         100 - overhang);
  std::uint16_t result = 0;
  if (n > 0) {
    std::vector<PathPointRecord> pts(static_cast<std::size_t>(n));
    std::uint8_t reversed = 0;
    if (builder.GetPathPoints(pts.data(), n, &reversed)) {
      if (!g->glyphs.shaped) {
        if (reversed) ReverseString(work);
      } else if (reversed) {
        ReverseGlyphRecords(&g->glyphs);
      }
      // Records which coordinates the glyphs are in; GuidePathToDisplay converts only blocks
      // marked with 1.
      g->glyphs.objectCoords = second ? 1 : 0;
      std::vector<FwPathPoint> fw(pts.size());
      for (std::size_t i = 0; i < pts.size(); ++i)
        fw[i] = FwPathPoint{pts[i].x, pts[i].y, pts[i].length, pts[i].angle};
      std::string utf8;
      // Shaped text needs no string, so utf8 stays empty and the glyphs already in the block are
      // used.
      if (!g->glyphs.shaped) CharsetToUtf8(SystemCharset(), work, std::strlen(work), &utf8);
      if (LayoutGlyphsAlongPath(window, utf8.c_str(), static_cast<int>(utf8.size()), fw.data(), n,
                                reversed, &g->glyphs)) {
        text->mbr = g->glyphs.bounds;
        result = 1;
      }
    }
  }
  std::free(work);
  return result;
}

// Converts a world-coordinate layout in place, rounding glyph positions to whole display units.
// Clearing objectCoords at the end keeps a second call from converting twice.
void GuidePathToDisplay(ObjectRecord *text, const DisplayContext *ctx) {
  GuidePathRecord *g = Rec(text);
  if (!g || !g->glyphs.objectCoords) return;
  for (int i = 0; i < g->glyphs.glyphCount; ++i) {
    FwGlyphRecord &r = g->glyphs.glyphs[i];
    IntPoint p{static_cast<std::int32_t>(std::lround(r.x)), static_cast<std::int32_t>(std::lround(r.y))};
    WorldToDisplayPoints(&p, &p, ctx, 1);
    r.x = static_cast<float>(p.x);
    r.y = static_cast<float>(p.y);
  }
  if (g->glyphs.outline) WorldToDisplayPoints(g->glyphs.outline, g->glyphs.outline, ctx, g->glyphs.outlineCount);
  WorldToDisplayRect(&g->glyphs.bounds, &g->glyphs.bounds, ctx);
  g->glyphs.objectCoords = 0;
}

// Moves only the laid-out glyphs, outline and bounds; the guide nodes, anchor node and the text's
// mbr stay put. The offset must be in the coordinates the glyphs currently have.
void OffsetGuidePath(ObjectRecord *text, std::int32_t dx, std::int32_t dy) {
  GuidePathRecord *g = Rec(text);
  if (!g) return;
  // Sums are formed in double and limited to one billion either way, so they cannot overflow 32
  // bits: 999,999,990 + 20 becomes 1,000,000,000.
  auto clamp = [](double v) {
    return static_cast<std::int32_t>(std::max(-1e9, std::min(1e9, v)));
  };
  for (int i = 0; i < g->glyphs.glyphCount; ++i) {
    FwGlyphRecord &r = g->glyphs.glyphs[i];
    r.x = static_cast<float>(clamp(std::lround(r.x) + double(dx)));
    r.y = static_cast<float>(clamp(std::lround(r.y) + double(dy)));
  }
  for (int i = 0; i < g->glyphs.outlineCount; ++i) {
    g->glyphs.outline[i].x = clamp(g->glyphs.outline[i].x + double(dx));
    g->glyphs.outline[i].y = clamp(g->glyphs.outline[i].y + double(dy));
  }
  IntRect &b = g->glyphs.bounds;
  b = IntRect{clamp(b.x1 + double(dx)), clamp(b.y1 + double(dy)), clamp(b.x2 + double(dx)), clamp(b.y2 + double(dy))};
}

// The points still belong to the text and become invalid once its layout is released or redone.
bool GetGuidePathOutline(const ObjectRecord *text, const IntPoint **points, int *count) {
  if (!IsGuidePathLaidOut(text)) return false;
  GuidePathRecord *g = Rec(text);
  *points = g->glyphs.outline;
  *count = g->glyphs.outlineCount;
  return true;
}

bool GetGuidePathBounds(IntRect *out, const ObjectRecord *text) {
  if (!IsGuidePathLaidOut(text)) {
    *out = IntRect{0, 0, 0, 0};
    return false;
  }
  *out = Rec(text)->glyphs.bounds;
  return true;
}

bool CopyGuideGlyphsOut(const ObjectRecord *text, FwGlyphBlock *block) {
  if (!IsGuidePathLaidOut(text)) return false;
  if (!CopyGlyphBlock(&Rec(text)->glyphs, block)) {
    ReleaseGlyphBlock(block);
    return false;
  }
  return true;
}

// Replaces an existing layout only. The old glyphs are released before the copy, so block must not
// be the text's own, and a failed copy does not bring them back.
bool SetGuideGlyphs(ObjectRecord *text, const FwGlyphBlock *block) {
  GuidePathRecord *g = Rec(text);
  if (!g || !IsGuidePathLaidOut(text)) return false;
  ReleaseGlyphBlock(&g->glyphs);
  return CopyGlyphBlock(block, &g->glyphs) != 0;
}

// A source without a guide path counts as success and leaves the target alone. Otherwise the
// target's pointer is replaced without being freed, so the caller must have dealt with any record
// it owned. On failure the target is unchanged.
bool CopyGuidePath(const ObjectRecord *from, ObjectRecord *to) {
  GuidePathRecord *src = Rec(from);
  if (!src) return true;
  auto *g = static_cast<GuidePathRecord *>(std::calloc(1, sizeof(GuidePathRecord)));
  if (!g) return false;
  *g = *src;
  // The structure copy also duplicated the source's pointers. They are cleared before anything can
  // fail, or the cleanup below would free memory that the source still uses.
  g->nodes = nullptr;
  std::memset(&g->glyphs, 0, sizeof g->glyphs);
  bool ok = true;
  if (src->nodes && src->nodeCount > 0) {
    g->nodes = static_cast<IntPoint *>(std::malloc(sizeof(IntPoint) * static_cast<std::size_t>(src->nodeCount)));
    if (g->nodes)
      std::memcpy(g->nodes, src->nodes, sizeof(IntPoint) * static_cast<std::size_t>(src->nodeCount));
    else
      ok = false;
  }
  if (ok && !CopyGlyphBlock(&src->glyphs, &g->glyphs)) ok = false;
  if (!ok) {
    ReleaseGlyphBlock(&g->glyphs);
    std::free(g->nodes);
    std::free(g);
    return false;
  }
  to->u.text.curvedPath = g;
  return true;
}

// Nonzero whole removes the complete record; zero drops only the glyphs and keeps nodes, overhang
// and anchor node, so the text can be laid out again.
void FreeGuidePathLayout(ObjectRecord *text, std::uint16_t whole) {
  GuidePathRecord *g = Rec(text);
  if (!g) return;
  if (whole) {
    FreeRecord(text);
  } else {
    ReleaseGlyphBlock(&g->glyphs);
  }
}

void SetGlyphPathResolution() {
  // The drawing layer lays glyphs out in device pixels of the target it is given; the
  // resolutions only matter through the font sizes already selected.
}

}  // namespace cv
