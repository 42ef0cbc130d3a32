// The Create statements of single objects (Create Point, Line, Arc, Rect, RoundRect,
// Ellipse, Frame, Pline, Region, Text, Multipoint, Collection): one builder per shape
// reads the body and its style clauses into an object, and the statement stores it in
// an Object variable or hands it to a window.
//
// Every object is built in storage of its own, grown as nodes and text arrive: nothing
// is written through a shared block of fixed size, so a long node list or text can
// never run past the end of one. Builders take the flags of the statement form (pairs
// "(x, y)" of expressions) or of the interchange form (bare number literals), so that an
// importer can share them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/numbers.h"
#include "statements/objects/object_statements.h"
#include "objects/text_box_rotation.h"
#include "objects/object_values.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "statements/objects/object_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

// ReadCount clamps a "Multiple" or region section count to this, so a larger number in the text is
// cut down, not refused.
constexpr std::int32_t kMaxSectionCount = 24403223;
// The same kind of clamp for the nodes of one section and for the points of a multipoint.
constexpr std::int32_t kMaxNodeCount = 134217724;
// Texts longer than a text object can carry are cut to this many bytes.
constexpr std::size_t kMaxTextObjectBytes = 32766;

// Holds the callbacks last given to SetCreateTargetHooks. A member may be empty, so a caller tests
// it before the call, as the frame's Title clause does.
CreateTargetHooks g_targetHooks;
constexpr int kTargetKinds = 64;
// Indexed by window type. A null entry means objects cannot be drawn into that kind of window.
CreateTargetAdder g_targetAdders[kTargetKinds] = {};

// Tells RunCreateShapeStatement whether drawing into windows exists at all, before it reads a
// window clause.
bool AnyTargetAdder() {
  for (CreateTargetAdder a : g_targetAdders)
    if (a) return true;
  return false;
}

int AddObjectToTargetWindow(long window, int windowType, const ObjectRecord *object, const CoordSys *cs) {
  // The range is tested before the table is indexed, so an unknown or negative window type ends in
  // the same error as a type with no adder.
  const CreateTargetAdder adder = windowType >= 0 && windowType < kTargetKinds ? g_targetAdders[windowType] : nullptr;
  if (!adder) {
    PostError(4, kMsgObjectsOnlyInMapOrLayout, nullptr, nullptr);
    return 0;
  }
  return adder(window, object, cs);
}

// Declared ahead because of a cycle: BuildCollection calls Builder for its parts, and Builder can
// reach BuildCollection.
bool Builder(ObjectRecord *r, int shape, const CoordSys *cs, const CreateTransformBlock *t, int flags);

// Reads a count and forces it into 0..most instead of failing: 2.9 gives 2, -4 gives 0, and a
// number above the limit gives the limit. It returns 0 when no number could be read.
int ReadCount(std::int32_t most, std::int32_t *out) {
  double d = 0;
  if (!ReadNumberToken(&d)) return 0;
  // Written as a negated test so that a NaN also becomes 0. Both bounds have to be applied before
  // the cast, which is undefined for a double outside the range of int32.
  if (!(d > 0)) d = 0;
  if (d > most) d = most;
  *out = static_cast<std::int32_t>(d);
  return 1;
}

// Reads one expression that must give a number.
int ReadDouble(double *out) { return ParseDoubleClause(out); }

// Reads one style clause and stores it on the object: kind 2 is the pen, any other kind the brush.
// The style is set after the clause has parsed, so a bad clause leaves the object's old style.
int ReadPenOrBrush(ObjectRecord *r, int kind) {
  if (kind == 2) {
    PenStyle pen{};
    if (!ParsePenClause(&pen)) return 0;
    SetObjectAttr(r, kAttrPen, &pen);
    return 1;
  }
  BrushStyle brush{};
  if (!ParseBrushClause(&brush)) return 0;
  SetObjectAttr(r, kAttrBrush, &brush);
  return 1;
}

// Pen and Brush clauses in any order; stops at another word.
int ReadPenBrushClauses(ObjectRecord *r, bool brush) {
  // A clause given twice is accepted and the later one wins. With brush false, a Brush word ends
  // the loop with success and is left as the current token for the caller.
  for (;;) {
    if (IsKeyword(kKwPen)) {
      if (!ReadPenOrBrush(r, 2)) return 0;
    } else if (brush && IsKeyword(kKwBrush)) {
      if (!ReadPenOrBrush(r, 3)) return 0;
    } else {
      return 1;
    }
  }
}

// The && keeps the reading order: the second pair is read from the tokens after the first, and not
// at all when the first fails.
int ReadTwoPoints(IntPoint p[2], const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return ParseCreateCoordinate(&p[0], cs, t, flags) && ParseCreateCoordinate(&p[1], cs, t, flags);
}

int BuildPoint(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  SetObjectType(r, kObjPoint);
  IntPoint p;
  if (!ParseCreateCoordinate(&p, cs, t, flags)) return 0;
  // The current symbol goes in first as the default, and a Symbol clause read below then
  // overwrites it in place.
  SetPointObject(r, &p, &GetCurrentStyles()->symbol);
  r->mbr = IntRect{p.x, p.y, p.x, p.y};
  while (IsKeyword(kKwSymbol))
    if (!ParseSymbolClause(&r->u.point.symbol)) return 0;
  return 1;
}

int BuildLine(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  SetObjectType(r, kObjLine);
  IntPoint p[2];
  if (!ReadTwoPoints(p, cs, t, flags)) return 0;
  // The tail keeps the ends in the order given, apart from the bounding rectangle, so the
  // direction of the line is not lost.
  r->u.line = LineTail{p[0].x, p[0].y, p[1].x, p[1].y};
  IntRectFromPoints(&r->mbr, &p[0], &p[1]);
  return ReadPenBrushClauses(r, false);
}

// Gives an angle in tenths of a degree. fmod keeps the sign and drops whole turns, so 450 gives
// 900 and -90 gives -900; the result lies within 3600 either way and fits 16 bits.
std::int16_t AngleTenths(double a) {
  return static_cast<std::int16_t>(RoundToInt(std::fmod(a, 360.0) * 10.0));
}

// Reads two corners of the full ellipse and then the start and end angles. The rectangle of the
// corners is the ellipse's, not the arc's own: the bounds of the arc are worked out at the end
// from the ellipse and the final angles.
int BuildArc(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  SetObjectType(r, kObjArc);
  IntPoint p[2];
  double a1 = 0, a2 = 0;
  if (!ReadTwoPoints(p, cs, t, flags)) return 0;
  if (flags & kCreateStatementForm) {
    if (!ReadDouble(&a1) || !ReadDouble(&a2)) return 0;
  } else if (!ReadNumberToken(&a1) || !ReadNumberToken(&a2)) {
    return 0;
  }
  // An infinite angle has to stop here, as fmod would turn it into a NaN and the rounding to an
  // integer would have no meaning.
  if (!std::isfinite(a1) || !std::isfinite(a2)) return PostError(4, kMsgBadWordAfter, nullptr, nullptr), 0;
  IntRectFromPoints(&r->u.arc.ellipseRect, &p[0], &p[1]);
  std::int16_t start = AngleTenths(a1), end = AngleTenths(a2);
  // The angles are given in world coordinates: mirror them where the internal grid runs
  // an axis the other way.
  IntPoint probe[2];
  // Takes two points on the internal grid and converts them back to coordinates, to see whether
  // each axis keeps its direction.
  ArcAxisProbe(IntRect{p[0].x, p[0].y, p[1].x, p[1].y}, 1, probe);
  DblPoint w[2];
  IntPointsToCoords(probe, w, cs, 2);
  if (t && t->enabled) {
    // The offsets are left out, as they shift both points alike and cannot change which is the
    // greater. A negative scale does change it.
    for (DblPoint &d : w) d.x *= t->xScale, d.y *= t->yScale;
  }
  // An axis is mirrored when the two orders disagree. If the probe runs from x 100 to 200 while
  // its coordinates run from 10 down to 5, the first test is true and the second false, so mirrorX
  // is set.
  const bool mirrorX = (w[1].x < w[0].x) != (probe[1].x < probe[0].x);
  const bool mirrorY = (w[1].y < w[0].y) != (probe[1].y < probe[0].y);
  if (mirrorX || mirrorY) MirrorArcAngles(&start, &end, mirrorX ? 1 : 0, mirrorY ? 1 : 0);
  r->u.arc.startAngle = start;
  r->u.arc.endAngle = end;
  // Has to follow the mirroring, since the bounds depend on the stored angles.
  ComputeArcBounds(r);
  return ReadPenBrushClauses(r, false);
}

// Shared by rectangle, rounded rectangle, ellipse and frame, which all start from two corners. The
// rounded rectangle then reads its rounding, and the frame has a clause loop of its own in place
// of the plain pen and brush one.
int BuildBox(ObjectRecord *r, int type, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  SetObjectType(r, type);
  IntPoint p[2];
  if (!ReadTwoPoints(p, cs, t, flags)) return 0;
  IntRectFromPoints(&r->mbr, &p[0], &p[1]);
  if (type == kObjRoundrect) {
    double rounding = 0;
    if (flags & kCreateStatementForm) {
      if (!ReadDouble(&rounding)) return 0;
    } else if (!ReadNumberToken(&rounding)) {
      return 0;
    }
    if (t && t->enabled) rounding *= t->xScale;
    // The rounding is a length in coordinate units, so it is converted as the distance between x =
    // 0 and x = rounding on the grid. Width and height of the corner both take this one x
    // distance.
    DblPoint d[2] = {{0, 0}, {rounding, 0}};
    IntPoint q[2];
    CoordsToIntPoints(d, q, cs, 2);
    // The subtraction is done in 64 bits because two 32-bit grid values can lie further apart than
    // 32 bits hold; the size is then capped to fit the field.
    const std::int64_t size = std::llabs(static_cast<std::int64_t>(q[1].x) - q[0].x);
    r->u.roundrect.cornerWidth = r->u.roundrect.cornerHeight =
        static_cast<std::int32_t>(size > 2000000000 ? 2000000000 : size);
  }
  if (type != kObjFrame) return ReadPenBrushClauses(r, true);
  for (;;) {
    if (IsKeyword(kKwPen) || IsKeyword(kKwBrush)) {
      // The keyword is tested again to choose the kind, which works because nothing has moved past
      // it yet.
      if (!ReadPenOrBrush(r, IsKeyword(kKwPen) ? 2 : 3)) return 0;
    } else if (IsKeyword(kKwFillframe)) {
      NextToken();
      const int on = ParseOnOff(1);
      if (on < 0) return 0;
      // Bit 0 alone holds the fill setting, so the other frame flags are kept.
      r->u.frame.frameFlags = (r->u.frame.frameFlags & ~1u) | (on ? 1u : 0u);
    } else if (IsKeyword(kKwTitle)) {
      NextToken();
      char *title = nullptr;
      if (!ParseTextHandle(&title)) return 0;
      // The window a title names is found by the window layer; until it exists no window
      // matches and the frame keeps none, as for a title of no window.
      long window = 0;
      int windowType = 0;
      // Both values start at 0, so with no hook set the frame is stored with window 0 and type 0
      // and the statement goes on.
      if (g_targetHooks.findWindowByTitle) g_targetHooks.findWindowByTitle(title, &window, &windowType);
      ffree2(&title);
      r->u.frame.frameWindow = static_cast<std::uint32_t>(window);
      r->u.frame.frameValue513 = static_cast<std::uint32_t>(windowType);
    } else if (IsKeyword(kKwFrom)) {
      NextToken();
      long window = 0;
      int windowType = 0;
      if (!ParseWindowClause(&window, &windowType, 0)) return 0;
      // A theme legend window is framed as itself: the frame draws the legends it shows.
      r->u.frame.frameWindow = static_cast<std::uint32_t>(window);
      r->u.frame.frameValue513 = static_cast<std::uint32_t>(windowType);
    } else {
      return 1;
    }
  }
}

// Reads m sections of n pairs each; a region drops a last pair equal to its first.
int ReadSections(ObjectRecord *r, int type, std::int32_t m, const CoordSys *cs, const CreateTransformBlock *t,
                 int flags) {
  const bool region = type == kObjRegion;
  // Gives the object its type and empty storage, so the sections read below are appended from
  // nothing.
  InitObjectStorage(r, type, 0);
  // Set once the object refuses a section or its nodes. The later sections are still read, so that
  // the parser ends on the word after the node list and the style clauses can follow, but they are
  // not stored.
  bool stopped = false;
  std::vector<IntPoint> nodes;
  for (std::int32_t s = 0; s < m; ++s) {
    std::int32_t n = 0;
    if (!ReadCount(kMaxNodeCount, &n)) return 0;
    // A section with a count of 0 has no pairs to read and adds nothing to the object.
    if (n <= 0) continue;
    nodes.clear();
    for (std::int32_t i = 0; i < n; ++i) {
      IntPoint p;
      if (!ParseCreateCoordinate(&p, cs, t, flags)) return 0;
      // Regions are stored without the closing node: the pairs (0,0) (4,0) (4,4) (0,0) give three
      // nodes. The comparison is made on grid points, so two pairs that differ by less than the
      // grid can tell apart also count as closed. A section of one pair keeps its node.
      if (region && i == n - 1 && n > 1 && p.x == nodes[0].x && p.y == nodes[0].y) break;
      nodes.push_back(p);
    }
    // Stands after the reading loop on purpose, since skipping earlier would leave this section's
    // pairs unread.
    if (stopped || nodes.empty()) continue;
    std::int32_t index = 0;
    const std::int32_t count = static_cast<std::int32_t>(nodes.size());
    if (!AddObjectSection(r, 0, &index) ||
        !InsertObjectNodes(r, index, 0, nodes.data(), count, nullptr, nullptr)) {
      stopped = true;
      // The errors of the failed call are dropped, as one warning after the loop reports the cut
      // and the object keeps the sections stored so far.
      ClearErrors();
    }
  }
  if (stopped) PostError(1, region ? 900 : 899, nullptr, nullptr);
  return 1;
}

int BuildPline(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  SetObjectType(r, kObjPolyline);
  // Without the word Multiple there is one section, and the number that follows is its node count,
  // not a section count.
  std::int32_t m = 1;
  if (IsKeyword(kKwMultiple)) {
    NextToken();
    if (!ReadCount(kMaxSectionCount, &m)) return 0;
  }
  if (!ReadSections(r, kObjPolyline, m, cs, t, flags)) return 0;
  for (;;) {
    if (IsKeyword(kKwPen)) {
      if (!ReadPenOrBrush(r, 2)) return 0;
    } else if (IsKeyword(kKwSmooth)) {
      NextToken();
      const std::uint16_t on = 1;
      SetObjectAttr(r, kAttrSmoothed, &on);
    } else {
      break;
    }
  }
  // Runs after the clauses, so the smoothed flag is already set when the object is normalized.
  NormalizeObject(r, 1);
  return 1;
}

int BuildRegion(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  SetObjectType(r, kObjRegion);
  std::int32_t m = 0;
  // Unlike a polyline, a region must state its number of sections; 0 is accepted and makes a
  // region without nodes.
  if (!ReadCount(kMaxSectionCount, &m)) return 0;
  if (!ReadSections(r, kObjRegion, m, cs, t, flags)) return 0;
  bool centreGiven = false;
  IntPoint centre{0, 0};
  for (;;) {
    if (IsKeyword(kKwPen) || IsKeyword(kKwBrush)) {
      if (!ReadPenOrBrush(r, IsKeyword(kKwPen) ? 2 : 3)) return 0;
    } else if (IsKeyword(kKwCenter)) {
      NextToken();
      // The point is only remembered here. It is applied after the object has been normalized, so
      // it is tested against the finished shape.
      if (!ParseCreateCoordinate(&centre, cs, t, flags)) return 0;
      centreGiven = true;
    } else {
      break;
    }
  }
  NormalizeObject(r, 1);
  // A given centre is kept while it lies inside the region.
  if (centreGiven) SetObjectCentroid(r, &centre, 1);
  return 1;
}

int BuildMultipoint(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  std::int32_t n = 0;
  if (!ReadCount(kMaxNodeCount, &n)) return 0;
  InitObjectStorage(r, kObjMultipoint, 0);
  r->u.multipoint.symbol = GetCurrentStyles()->symbol;
  std::vector<IntPoint> nodes;
  for (std::int32_t i = 0; i < n; ++i) {
    IntPoint p;
    if (!ParseCreateCoordinate(&p, cs, t, flags)) return 0;
    // Grown point by point, not reserved from the count, so a huge count costs no memory until
    // that many points have really been read.
    nodes.push_back(p);
  }
  // The points go in with one call. With a count of 0 the call is skipped and the multipoint stays
  // empty.
  if (!nodes.empty() && !AppendMultipointNodes(r, static_cast<std::int32_t>(nodes.size()), nodes.data(), nullptr, nullptr))
    return 0;
  while (IsKeyword(kKwSymbol))
    if (!ParseSymbolClause(&r->u.multipoint.symbol)) return 0;
  NormalizeObject(r, 1);
  return 1;
}

// Steps over the introducing word, matches the next one and puts its position, 0 to 2, in out. A
// third word of 0 means there are just two choices. A word that fits none is quoted in the error.
int ReadJustifyOrLabel(unsigned first, unsigned second, unsigned third, int *out) {
  NextToken();
  if (IsKeyword(first)) *out = 0;
  else if (IsKeyword(second)) *out = 1;
  else if (third && IsKeyword(third)) *out = 2;
  else {
    char word[33];
    TokenText(CurrentToken(), word, sizeof word);
    PostError(4, kMsgBadWordAfter, word, nullptr);
    return 0;
  }
  NextToken();
  return 1;
}

// The order is fixed: the string, then two corners of the box, then the clauses in any order. The
// box is turned after the clause loop, so that an Angle clause works wherever it stands among
// them.
int BuildText(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  InitObjectStorage(r, kObjText, 0);
  char *text = nullptr;
  if (flags & kCreateStatementForm) {
    if (!ParseTextHandle(&text)) return 0;
  } else {
    const Token *tok = CurrentToken();
    if (!IsKeyword(kKwAnyString) || !tok) return ReportSyntaxError(kKwAnyString), 0;
    // The literal is copied before NextToken moves on, and also because ConvertTextEscapes
    // rewrites its buffer in place.
    const char *literal = tok->u.borrowed ? tok->u.borrowed : "";
    if (!falloc2(std::strlen(literal) + 1, &text, nullptr)) return 0;
    std::memcpy(text, literal, std::strlen(literal) + 1);
    NextToken();
  }
  // Escapes are resolved before the length is tested, so the limit applies to the text as stored.
  const std::int32_t length = ConvertTextEscapes(text);
  r->u.text.font = GetCurrentStyles()->font;
  r->pen = GetCurrentStyles()->linePen;
  // A text object carries at most kMaxTextObjectBytes bytes: a longer one is cut, whole
  // characters kept.
  char *kept = text;
  std::vector<char> cut;
  if (static_cast<std::size_t>(length) > kMaxTextObjectBytes) {
    cut.assign(kMaxTextObjectBytes + 1, '\0');
    strcpyn(cut.data(), text, static_cast<int>(cut.size()));
    kept = cut.data();
  }
  const int stored = SetTextObjectString(r, kept);
  // Freed before the result is looked at, so the buffer is released whether or not the string was
  // stored.
  ffree2(&text);
  if (!stored) return 0;
  IntPoint p[2];
  if (!ReadTwoPoints(p, cs, t, flags)) return 0;
  IntRectFromPoints(&r->u.text.textBox, &p[0], &p[1]);
  r->u.text.textHeight = r->u.text.textBox.y2 - r->u.text.textBox.y1;
  r->u.text.angle = 0;
  // Clears bits 1 to 7, which hold the justification (from bit 1), the spacing (from bit 3) and
  // the label line kind (from bit 5). A text without these clauses thus has the value 0 for each;
  // bit 0 is kept.
  r->u.text.textFlags &= ~0xFEu;
  bool label = false;
  for (;;) {
    if (IsKeyword(kKwFont)) {
      if (!ParseFontClause(&r->u.text.font)) return 0;
    } else if (IsKeyword(kKwLabel)) {
      NextToken();
      if (!ExpectKeyword(kKwLine)) return 0;
      // "Label Line" is followed by Simple or Arrow; the word was stepped on already.
      int kind = 0;
      if (IsKeyword(kKwSimple)) kind = 1;
      else if (IsKeyword(kKwArrow)) kind = 2;
      else {
        char word[33];
        TokenText(CurrentToken(), word, sizeof word);
        PostError(4, kMsgBadWordAfter, word, nullptr);
        return 0;
      }
      NextToken();
      if (!ParseCreateCoordinate(&r->u.text.labelEnd, cs, t, flags)) return 0;
      r->u.text.textFlags = (r->u.text.textFlags & ~kTextLabelLineMask) | (static_cast<std::uint32_t>(kind) << 5);
      label = true;
      // A Pen straight after the label point belongs to this clause. The clause loop has no Pen
      // branch of its own, so a Pen elsewhere ends the text.
      if (IsKeyword(kKwPen) && !ReadPenOrBrush(r, 2)) return 0;
    } else if (IsKeyword(kKwSpacing)) {
      NextToken();
      double spacing = 1;
      if (!ReadDouble(&spacing)) return 0;
      spacing = RoundToMultiple(spacing, 0.1);
      // Three spacings can be stored: up to 1.0 gives code 0, between 1 and 2 gives 1, and 2 or
      // more gives 2. So 1.5 is stored as 1 and 3 as 2.
      const std::uint32_t code = spacing <= 1.0 ? 0 : spacing < 2.0 ? 1 : 2;
      r->u.text.textFlags = (r->u.text.textFlags & ~kTextSpacingMask) | (code << 3);
    } else if (IsKeyword(kKwJustify)) {
      int justify = 0;
      if (!ReadJustifyOrLabel(kKwLeft, kKwCenter, kKwRight, &justify)) return 0;
      r->u.text.textFlags = (r->u.text.textFlags & ~kTextJustifyMask) | (static_cast<std::uint32_t>(justify) << 1);
    } else if (IsKeyword(kKwAngle)) {
      NextToken();
      std::int16_t angle = 0;
      if (!ParseTextAngle(&angle)) return 0;
      // A text over the length limit stays level: the angle is read, then replaced by 0 without an
      // error.
      r->u.text.angle = r->u.text.textLength > kMaxRotatedTextLength ? 0 : angle;
    } else {
      break;
    }
  }
  // Turned counter-clockwise as the text is seen about its lower-left corner as seen,
  // whichever way the grid runs its axes.
  RotateTextBoundsAsSeen(&r->u.text.textBox, r->u.text.angle, cs);
  // Taken after the turn, so the bounds cover the text as it is drawn. A label point outside the
  // box then widens them.
  r->mbr = r->u.text.textBox;
  if (label) {
    const IntPoint &e = r->u.text.labelEnd;
    IntRect point{e.x, e.y, e.x, e.y};
    UnionIntRect(&r->mbr, &point);
  } else {
    // With no label line the label end is set to the middle of the bounds, so the field has a
    // defined value.
    IntRectCenterSafe(&r->mbr, &r->u.text.labelEnd);
  }
  return 1;
}

// Reads up to three parts, at most one each of region, polyline and multipoint, in any order. Each
// is built in a work object by the same builder as a single statement. On failure the collection
// is emptied, so the caller does not get half of one.
int BuildCollection(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  SetObjectType(r, kObjCollection);
  std::int32_t k = 3;
  // The count is optional. Minus is tested too, so that a negative count is read as a number and
  // becomes 0 parts.
  if (IsKeyword(kKwAnyNumber) || IsKeyword(kKwMinus)) {
    if (!ReadCount(3, &k)) return 0;
  }
  bool seen[3] = {false, false, false};
  for (std::int32_t read = 0; read < k; ++read) {
    int shape = 0, part = 0;
    if (IsKeyword(kKwRegion)) shape = kKwRegion, part = 0;
    else if (IsKeyword(kKwPline)) shape = kKwPline, part = 1;
    else if (IsKeyword(kKwMultipoint)) shape = kKwMultipoint, part = 2;
    else break;
    if (seen[part]) {
      ReleaseObjectParts(r);
      SetObjectType(r, kObjCollection);
      // The three messages follow one another in the order region, polyline, multipoint, so part
      // picks the right one.
      return PostError(4, kMsgPartTwice + part, nullptr, nullptr), 0;
    }
    seen[part] = true;
    NextToken();
    ObjectRecord work;
    InitObject(&work, 0);
    // Set before the part is built, so a Pen clause in its body still replaces the current line
    // pen.
    if (part == 1) work.pen = GetCurrentStyles()->linePen;
    const bool ok = Builder(&work, shape, cs, t, flags);
    if (ok && !AddToCollection(r, &work, 0)) {
      ReleaseObjectParts(&work);
      ReleaseObjectParts(r);
      SetObjectType(r, kObjCollection);
      return 0;
    }
    // Reached by a part that was added and by one that failed to build; the branch above releases
    // the work object itself before it returns.
    ReleaseObjectParts(&work);
    if (!ok) {
      ReleaseObjectParts(r);
      SetObjectType(r, kObjCollection);
      return 0;
    }
  }
  RecomputeObjectMBR(r);
  return 1;
}

// Picks the builder for a shape keyword. An unknown keyword gives false without posting an error.
bool Builder(ObjectRecord *r, int shape, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  switch (shape) {
    case kKwPoint: return ParseCreatePoint(r, cs, t, flags);
    case kKwLine: return ParseCreateLine(r, cs, t, flags);
    case kKwArc: return ParseCreateArc(r, cs, t, flags);
    case kKwRect: return ParseCreateRect(r, cs, t, flags);
    case kKwRoundrect: return ParseCreateRoundRect(r, cs, t, flags);
    case kKwEllipse: return ParseCreateEllipse(r, cs, t, flags);
    case kKwFrame: return ParseCreateFrame(r, cs, t, flags);
    case kKwPline: return ParseCreatePline(r, cs, t, flags);
    case kKwRegion: return ParseCreateRegion(r, cs, t, flags);
    case kKwText: return ParseCreateText(r, cs, t, flags);
    case kKwMultipoint: return ParseCreateMultiPoint(r, cs, t, flags);
    case kKwCollection: return ParseCreateCollection(r, cs, t, flags);
    default: return false;
  }
}

}  // namespace

void SetCreateTargetHooks(const CreateTargetHooks &hooks) { g_targetHooks = hooks; }

void SetCreateTargetAdder(int windowType, CreateTargetAdder adder) {
  // A type outside the table is ignored. Passing a null adder takes the window type out of use
  // again.
  if (windowType >= 0 && windowType < kTargetKinds) g_targetAdders[windowType] = adder;
}
const CreateTargetHooks &GetCreateTargetHooks() { return g_targetHooks; }

// Reads one pair in either form and turns it into a grid point. The steps build on each other:
// negate x, scale and shift, test the bounds, convert. With the negate flag, a scale of 2 and an
// offset of 5, an x of 10 becomes -10 and then -15, and it is -15 that is tested.
int ParseCreateCoordinate(IntPoint *out, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  double x = 0, y = 0;
  if (flags & kCreateStatementForm) {
    if (!ParsePointClause(&x, &y)) return 0;
  } else if (!ReadNumberToken(&x) || !ReadNumberToken(&y)) {
    return 0;
  }
  if (flags & kCreateNegateX) x = -x;
  if (t && t->enabled) {
    x = x * t->xScale + t->xOffset;
    y = y * t->yScale + t->yOffset;
  }
  // A statement's point lies inside the bounds of its system: one outside would be moved
  // to the edge without a word.
  if ((flags & kCreateStatementForm) && !IsCompileMode() && cs) {
    // The bounds are asked for in the system's own units, the ones x and y are in. Bare literals
    // skip this test, and so does compile mode, where the values are placeholders.
    DblRect bounds{};
    GetCoordSysBoundsInUnits(cs, &bounds, CoordSysUnits(cs));
    // Min and max allow for bounds whose corners come in either order, and the negated form also
    // refuses a NaN, which fails every comparison.
    if (!(x >= std::min(bounds.x1, bounds.x2) && x <= std::max(bounds.x1, bounds.x2) &&
          y >= std::min(bounds.y1, bounds.y2) && y <= std::max(bounds.y1, bounds.y2))) {
      char a[40], b[40];
      std::snprintf(a, sizeof a, "%g", x);
      std::snprintf(b, sizeof b, "%g", y);
      PostError(4, kMsgPointOutsideBounds, a, b);
      return 0;
    }
  }
  DblPoint d{x, y};
  CoordsToIntPoints(&d, out, cs, 1);
  return 1;
}

int ParseTextAngle(std::int16_t *angle) {
  double a = 0;
  if (!ParseDoubleClause(&a)) return 0;
  // An angle that is infinite or NaN counts as 0 here, while an arc refuses it.
  if (!std::isfinite(a)) a = 0;
  std::int32_t tenths = RoundToInt(std::fmod(a, 360.0) * 10.0);
  // Negative angles are moved up by a full turn: -90 gives -900 tenths and is stored as 2700.
  if (tenths < 0) tenths += 3600;
  *angle = static_cast<std::int16_t>(tenths);
  return 1;
}

// Rewrites the text in place and returns its new length. Each step writes one byte for one or two
// read, so the output cannot overtake the input.
std::int32_t ConvertTextEscapes(char *text) {
  if (!text) return 0;
  char *out = text;
  for (const char *in = text; *in;) {
    // A double backslash has to be matched first: two backslashes and an n then give a backslash
    // and an n, not a line break. A backslash before any other character is copied as it stands.
    if (in[0] == '\\' && in[1] == '\\') {
      *out++ = '\\';
      in += 2;
    } else if (in[0] == '\\' && in[1] == 'n') {
      *out++ = '\n';
      in += 2;
    } else if (in[0] == '\r') {
      *out++ = '\n';
      in += in[1] == '\n' ? 2 : 1;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
  return static_cast<std::int32_t>(out - text);
}

int ParseCreatePoint(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildPoint(r, cs, t, flags);
}
int ParseCreateLine(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildLine(r, cs, t, flags);
}
int ParseCreateArc(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildArc(r, cs, t, flags);
}
int ParseCreateRect(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildBox(r, kObjRect, cs, t, flags);
}
int ParseCreateRoundRect(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildBox(r, kObjRoundrect, cs, t, flags);
}
int ParseCreateEllipse(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildBox(r, kObjEllipse, cs, t, flags);
}
int ParseCreateFrame(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildBox(r, kObjFrame, cs, t, flags);
}
int ParseCreatePline(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildPline(r, cs, t, flags);
}
int ParseCreateRegion(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildRegion(r, cs, t, flags);
}
int ParseCreateText(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildText(r, cs, t, flags);
}
int ParseCreateMultiPoint(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildMultipoint(r, cs, t, flags);
}
int ParseCreateCollection(ObjectRecord *r, const CoordSys *cs, const CreateTransformBlock *t, int flags) {
  return BuildCollection(r, cs, t, flags);
}

// Finds the destination first, then builds the object, then stores it, so a wrong variable or a
// missing window stops the statement before the body is read.
int RunCreateShapeStatement(int shape) {
  const char *shapeWord = KeywordText(static_cast<unsigned>(shape));
  NextToken();  // past the shape word
  ObjectRecord object;
  InitObject(&object, 0);
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  bool toVariable = false;
  long window = 0;
  int windowType = 0;
  if (IsKeyword(kKwInto)) {
    NextToken();
    if (IsKeyword(kKwVariable)) {
      if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
      // In compile mode the variable may be declared by an earlier Dim of the text.
      Value *target = IsCompileMode() ? nullptr : FollowVariableReference(array, index, nullptr, nullptr);
      if (!IsCompileMode() && (!target || target->tag != kTagObject)) {
        PostError(4, kMsgWrongValueType, nullptr, nullptr);
        return 0;
      }
      toVariable = true;
    }
  }
  if (!toVariable) {
    // Drawing into a map or layout window comes with the windows and the editing of rows.
    if (!AnyTargetAdder()) {
      std::string words = std::string(KeywordText(kKwCreate)) + " " + shapeWord + " into a window";
      PostError(4, kMsgStatementNotAvailable, words.c_str(), nullptr);
      return 0;
    }
    if (!ParseWindowClause(&window, &windowType, 0)) return 0;
  }
  CoordSys current;
  // The system in force is read once, so each point of the body and the window adder work with the
  // same one.
  GetCurrentCoordSys(&current);
  // In compile mode the object is built of placeholder values in storage of its own, and
  // dropped.
  const int built = Builder(&object, shape, &current, nullptr, kCreateStatementForm);
  // In compile mode the result tells whether the body parsed, and nothing is stored.
  if (!built || IsCompileMode()) {
    ReleaseObjectParts(&object);
    return built;
  }
  int ok = 0;
  if (toVariable) {
    Value v{};
    ok = MakeObjectValue(&object, GetCurrentCoordSysIndex(), &v);
    // The new value is complete before the old one is freed, so a failure to make it leaves the
    // variable as it was. The variable is looked up afresh because expressions in the body have
    // been evaluated since the first look.
    if (ok) {
      Value *target = FollowVariableReference(array, index, nullptr, nullptr);
      FreeValue(target);
      *target = v;
    }
  } else {
    ok = AddObjectToTargetWindow(window, windowType, &object, &current);
  }
  // Runs after success and failure alike, as the object built here belongs to this function.
  ReleaseObjectParts(&object);
  return ok;
}

}  // namespace cv
