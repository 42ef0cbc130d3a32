// Alter Object: edits the object of an Object variable in place. Node clauses add, move
// or remove single nodes; Info clauses set styles and the attributes of a type by code;
// Geography clauses set coordinates, corners, angles, the centroid and the rounding by
// code. Coordinates written in the statement are in the current coordinate system; the
// object keeps its own, and points are carried between the two.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "language/expressions/name_binding.h"
#include "foundation/numbers.h"
#include "statements/objects/object_statements.h"
#include "objects/object_record.h"
#include "objects/object_values.h"
#include "statements/objects/object_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

// The two systems of a clause: the object's and the current one.
struct Systems {
  CoordSys object;
  int objectIndex;
  CoordSys current;
  bool differ;
};

DblPoint ToCurrent(const Systems &s, const IntPoint &p) {
  DblPoint d;
  if (!s.differ) IntPointsToCoords(&p, &d, &s.object, 1);
  else IntPointsToCurrentCoords(&s.object, s.objectIndex, &p, &d, 1);
  return d;
}

IntPoint FromCurrent(const Systems &s, const DblPoint &d) {
  IntPoint p;
  if (!s.differ) {
    CoordsToIntPoints(&d, &p, &s.object, 1);
    return p;
  }
  CoordsToIntPoints(&d, &p, &s.current, 1);
  CoordTransform t;
  InitCoordTransform(&t, &s.current, &s.object);
  TransformPointsForward(&p, &p, &t, 1);
  return p;
}

// A point of the current system as an internal point of the object's. A point outside
// the current system's bounds is refused, as the Create statements refuse it: the grid
// would move it to the edge without a word.
bool Place(const Systems &s, const DblPoint &d, IntPoint *out) {
  DblRect bounds{};
  GetCoordSysBoundsInUnits(&s.current, &bounds, CoordSysUnits(&s.current));
  if (!(d.x >= std::min(bounds.x1, bounds.x2) && d.x <= std::max(bounds.x1, bounds.x2) &&
        d.y >= std::min(bounds.y1, bounds.y2) && d.y <= std::max(bounds.y1, bounds.y2))) {
    char a[40], b[40];
    std::snprintf(a, sizeof a, "%g", d.x);
    std::snprintf(b, sizeof b, "%g", d.y);
    PostError(4, kMsgPointOutsideBounds, a, b);
    return false;
  }
  *out = FromCurrent(s, d);
  return true;
}

// A pair read in the current system, as an internal point of the object's.
int ReadPair(const Systems &s, IntPoint *out) {
  double x = 0, y = 0;
  if (!ParsePointClause(&x, &y)) return 0;
  if (IsCompileMode()) return 1;
  return Place(s, DblPoint{x, y}, out) ? 1 : 0;
}

// All the nodes of a multipoint with the one at position k inserted.
int InsertMultipointNode(ObjectRecord *r, std::int32_t k, const IntPoint &p) {
  const std::int32_t n = r->u.multipoint.nodeCount;
  if (k == n) return AppendMultipointNodes(r, 1, &p, nullptr, nullptr);
  std::vector<IntPoint> nodes(static_cast<std::size_t>(n));
  if (n > 0 && !GetMultipointNodes(r, 0, nodes.data(), nullptr, nullptr, n)) return 0;
  nodes.insert(nodes.begin() + k, p);
  if (!DeleteMultipointNodes(r, 0, n)) return 0;
  return AppendMultipointNodes(r, n + 1, nodes.data(), nullptr, nullptr);
}

int AlterObjectNode(ObjectRecord *r, const Systems &s, unsigned operation) {
  std::int32_t polygon = 1, node = 1;
  if (IsKeyword(kKwPosition)) {
    NextToken();
    if (!ParseLongClause(&polygon) || !ExpectKeyword(kKwComma) || !ParseLongClause(&node)) return 0;
  } else if (operation != kMsgNodeAdd) {
    return ExpectKeyword(kKwPosition);
  }
  IntPoint p{0, 0};
  if (operation != kMsgNodeRemove && !ReadPair(s, &p)) return 0;
  if (!r) return 1;  // compile mode: only read
  std::int32_t section = polygon, index = node, outcome = 0;
  const int mode = operation == kMsgNodeAdd ? kNodeModeAppend : 0;
  const int check = ResolveObjectNodeNumbers(r, &section, &index, mode, &outcome);
  if (check != 0) {
    if (check == 2) PostError(4, kMsgNoSuchPolygon, nullptr, nullptr);
    PostError(4, operation, nullptr, nullptr);
    return 0;
  }
  int ok = 0;
  if (r->type == kObjMultipoint) {
    ok = operation == kMsgNodeAdd   ? InsertMultipointNode(r, index, p)
         : operation == kMsgNodeSet ? SetMultipointNodes(r, index, &p, 1)
                                    : DeleteMultipointNodes(r, index, 1);
  } else if (operation == kMsgNodeAdd) {
    if (outcome == 1) {
      std::int32_t added = 0;
      ok = AddObjectSection(r, 0, &added) && InsertObjectNodes(r, added, 0, &p, 1, nullptr, nullptr);
    } else {
      ok = InsertObjectNodes(r, section, index, &p, 1, nullptr, nullptr);
    }
  } else if (operation == kMsgNodeSet) {
    ok = SetObjectNodes(r, section, index, &p, 1);
  } else {
    ok = DeleteObjectNodes(r, section, index, 1, 1);
  }
  if (!ok) {
    PostError(4, operation, nullptr, nullptr);
    return 0;
  }
  NormalizeObject(r, 0);
  return 1;
}

// Reads "code, value": the value evaluated (freed by the caller).
int ReadCodeAndValue(std::int32_t *code, Value *value) {
  NextToken();  // past Info or Geography
  *value = Value{};
  return ParseLongClause(code) && ExpectKeyword(kKwComma) && EvaluateClauseValue(value, 0);
}

bool HasPen(int type) {
  return type == kObjLine || type == kObjArc || type == kObjPolyline || type == kObjRegion || type == kObjRect ||
         type == kObjRoundrect || type == kObjEllipse || type == kObjFrame || type == kObjCollection;
}
bool HasBrush(int type) {
  return type == kObjRegion || type == kObjRect || type == kObjRoundrect || type == kObjEllipse ||
         type == kObjFrame || type == kObjCollection;
}

int WrongValue() { return PostError(4, kMsgWrongInfoValue, nullptr, nullptr), 0; }

int ApplyInfo(ObjectRecord *r, const Systems &s, std::int32_t code, const Value &value) {
  const int type = r->type;
  if (type < kObjPoint || type > kObjCollection) return PostError(4, kMsgBadObjectType, nullptr, nullptr), 0;
  if (code == 2 && (type == kObjPoint || type == kObjMultipoint)) {
    SymbolStyle symbol{};
    if (!ValueToSymbol(&value, &symbol)) return WrongValue();
    return SetObjectAttr(r, kAttrSymbol, &symbol), 1;
  }
  if (code == 2 && type == kObjText) {
    FontStyle font{};
    if (!ValueToFont(&value, &font)) return WrongValue();
    return SetObjectAttr(r, kAttrTextFont, &font), 1;
  }
  if (code == 2 && HasPen(type)) {
    PenStyle pen{};
    if (!ValueToPen(&value, &pen)) return WrongValue();
    if (type == kObjCollection) {
      // The pen of a collection is the pen of its polyline and region parts.
      for (ObjectHandle part : r->partHandles)
        if (part && part->type != kObjMultipoint) part->pen = pen;
      r->pen = pen;
      return 1;
    }
    return SetObjectAttr(r, kAttrPen, &pen), 1;
  }
  if (code == 3 && HasBrush(type)) {
    if (type == kObjCollection) return WrongValue();
    BrushStyle brush{};
    if (!ValueToBrush(&value, &brush)) return WrongValue();
    return SetObjectAttr(r, kAttrBrush, &brush), 1;
  }
  if (type == kObjText && code >= 3 && code <= 6) {
    if (code == 3) {
      const char *text = IsStringTag(value.tag) ? GetValueString(&value) : nullptr;
      if (!text || !SetObjectAttr(r, kAttrTextString, text)) return WrongValue();
      return 1;
    }
    std::int16_t n = 0;
    if (!ValueToShort(&value, &n)) return WrongValue();
    const std::uint16_t word = static_cast<std::uint16_t>(n);
    if (code == 5 && word > 3) return 1;  // no such justification: left as it is
    SetObjectAttr(r, code == 4 ? kAttrTextSpacing : code == 5 ? kAttrTextJustify : kAttrTextLabelLine, &word);
    return 1;
  }
  if (type == kObjPolyline && code == 4) {
    const std::uint16_t on = ValueToBool(&value) ? 1 : 0;
    return SetObjectAttr(r, kAttrSmoothed, &on), 1;
  }
  if (type == kObjFrame && (code == 4 || code == 6)) {
    long window = 0;
    int windowType = 0;
    if (code == 4) {
      std::int32_t id = 0;
      if (!ValueToLong(&value, &id)) return WrongValue();
      const ClauseHooks &hooks = GetClauseHooks();
      if (!hooks.isWindowInList || !hooks.isWindowInList(id)) return PostError(4, kMsgNoWindowIdOrTitle, nullptr, nullptr), 0;
      window = id;
      // The frame keeps the kind of window it shows as well as the window.
      windowType = hooks.windowType ? hooks.windowType(id) : 0;
    } else {
      char title[256];
      ValueToText(&value, title, sizeof title, -1);
      const CreateTargetHooks &hooks = GetCreateTargetHooks();
      if (hooks.findWindowByTitle) hooks.findWindowByTitle(title, &window, &windowType);
      if (window == 0) return PostError(4, kMsgNoWindowIdOrTitle, nullptr, nullptr), 0;
    }
    const std::uint32_t w = static_cast<std::uint32_t>(window), t = static_cast<std::uint32_t>(windowType);
    SetObjectAttr(r, kAttrFrameWindow, &w);
    SetObjectAttr(r, kAttrFrame513, &t);
    return 1;
  }
  if (type == kObjCollection && code >= 8 && code <= 10) {
    ObjectHandle part = nullptr;
    CoordSys partCs;
    int partIndex = 0;
    if (const unsigned message = ObjectFromValue(&value, &part, &partCs, &partIndex))
      return PostError(4, message, nullptr, nullptr), 0;
    const int pt = part->type;
    const bool fits = code == 8 ? (IsAreaObject(pt) && pt != kObjText) : code == 9 ? IsLinearObject(pt) : IsPointLike(pt);
    if (!fits) {
      FreeObject(&part);
      return WrongValue();
    }
    if (partIndex != s.objectIndex) {
      CoordTransform t;
      InitCoordTransform(&t, &partCs, &s.object);
      TransformObject(part, &t);
    }
    const int ok = AddToCollection(r, part, 0);
    FreeObject(&part);
    if (ok) RecomputeObjectMBR(r);
    return ok;
  }
  return PostError(4, kMsgInfoCode, nullptr, nullptr), 0;
}

// Rectangle sides 1 minimum x, 2 minimum y, 3 maximum x, 4 maximum y, in the current system.
bool SetRectSide(IntRect *rect, const Systems &s, int side, double v) {
  DblPoint a = ToCurrent(s, IntPoint{rect->x1, rect->y1}), b = ToCurrent(s, IntPoint{rect->x2, rect->y2});
  double lo[2] = {std::min(a.x, b.x), std::min(a.y, b.y)}, hi[2] = {std::max(a.x, b.x), std::max(a.y, b.y)};
  const int axis = (side - 1) % 2;
  const double extent = hi[axis] - lo[axis];
  if (side <= 2) {
    if (v >= hi[axis]) hi[axis] = v + extent;
    lo[axis] = v;
  } else {
    if (v <= lo[axis]) lo[axis] = v - extent;
    hi[axis] = v;
  }
  IntPoint p, q;
  if (!Place(s, DblPoint{lo[0], lo[1]}, &p) || !Place(s, DblPoint{hi[0], hi[1]}, &q)) return false;
  IntRectFromPoints(rect, &p, &q);
  return true;
}

// The mirror flags of an arc's rectangle: where the world order of its corners differs
// from the internal one.
void ArcMirrors(const ObjectRecord *r, const Systems &s, int *mx, int *my) {
  IntPoint e[2];
  ArcAxisProbe(r->u.arc.ellipseRect, 1, e);
  DblPoint a = ToCurrent(s, e[0]), b = ToCurrent(s, e[1]);
  *mx = ((b.x < a.x) != (e[1].x < e[0].x)) ? 1 : 0;
  *my = ((b.y < a.y) != (e[1].y < e[0].y)) ? 1 : 0;
}

int ApplyGeography(ObjectRecord *r, const Systems &s, std::int32_t code, const Value &value) {
  const int type = r->type;
  if (type == kObjRegion) {
    if (code != 5) return PostError(4, kMsgRegionGeographyCode, nullptr, nullptr), 0;
    ObjectHandle point = nullptr;
    CoordSys pointCs;
    int pointIndex = 0;
    if (ObjectFromValue(&value, &point, &pointCs, &pointIndex) || point->type != kObjPoint) {
      FreeObject(&point);
      return PostError(4, kMsgWrongGeographyValue, nullptr, nullptr), 0;
    }
    IntPoint c{point->u.point.x, point->u.point.y};
    if (pointIndex != s.objectIndex) {
      CoordTransform t;
      InitCoordTransform(&t, &pointCs, &s.object);
      TransformPointsForward(&c, &c, &t, 1);
    }
    FreeObject(&point);
    if (!SetObjectCentroid(r, &c, 1)) return PostError(4, kMsgCentroidOutside, nullptr, nullptr), 0;
    return 1;
  }
  const bool box = type == kObjRect || type == kObjRoundrect || type == kObjEllipse || type == kObjFrame;
  if (!(type == kObjPoint || type == kObjLine || type == kObjArc || type == kObjText || box))
    return PostError(4, kMsgNoGeography, nullptr, nullptr), 0;
  const bool known = (type == kObjPoint && code >= 1 && code <= 2) || ((type == kObjLine || box) && code >= 1 && code <= 4) ||
                     (type == kObjArc && code >= 1 && code <= 6) || (type == kObjText && code >= 1 && code <= 7) ||
                     (type == kObjRoundrect && code == 5);
  if (!known) return PostError(4, kMsgGeographyCode, nullptr, nullptr), 0;
  double v = 0;
  const bool number = IsNumberTag(value.tag) && ValueToDouble(&value, &v) != 0 && std::isfinite(v);
  if (!number) return PostError(4, kMsgWrongGeographyValue, nullptr, nullptr), 0;
  switch (type) {
    case kObjPoint: {
      DblPoint d = ToCurrent(s, IntPoint{r->u.point.x, r->u.point.y});
      (code == 1 ? d.x : d.y) = v;
      IntPoint p;
      if (!Place(s, d, &p)) return 0;
      r->u.point.x = p.x, r->u.point.y = p.y;
      r->mbr = IntRect{p.x, p.y, p.x, p.y};
      return 1;
    }
    case kObjLine: {
      const bool start = code <= 2;
      IntPoint end = start ? IntPoint{r->u.line.x1, r->u.line.y1} : IntPoint{r->u.line.x2, r->u.line.y2};
      DblPoint d = ToCurrent(s, end);
      (code % 2 == 1 ? d.x : d.y) = v;
      if (!Place(s, d, &end)) return 0;
      if (start) r->u.line.x1 = end.x, r->u.line.y1 = end.y;
      else r->u.line.x2 = end.x, r->u.line.y2 = end.y;
      const IntPoint a{r->u.line.x1, r->u.line.y1}, b{r->u.line.x2, r->u.line.y2};
      IntRectFromPoints(&r->mbr, &a, &b);
      return 1;
    }
    case kObjArc: {
      if (code <= 4) {
        if (!SetRectSide(&r->u.arc.ellipseRect, s, code, v)) return 0;
      } else {
        int mx = 0, my = 0;
        ArcMirrors(r, s, &mx, &my);
        std::int16_t start = r->u.arc.startAngle, end = r->u.arc.endAngle;
        if (mx || my) MirrorArcAngles(&start, &end, mx, my);
        const std::int16_t tenths = static_cast<std::int16_t>(RoundToInt(std::fmod(v, 360.0) * 10.0));
        (code == 5 ? start : end) = tenths;
        if (mx || my) MirrorArcAngles(&start, &end, mx, my);
        r->u.arc.startAngle = start, r->u.arc.endAngle = end;
      }
      ComputeArcBounds(r);
      return 1;
    }
    case kObjText: {
      if (code <= 4) {
        if (!SetRectSide(&r->mbr, s, code, v)) return 0;
      } else if (code <= 6) {
        DblPoint d = ToCurrent(s, r->u.text.labelEnd);
        (code == 5 ? d.x : d.y) = v;
        if (!Place(s, d, &r->u.text.labelEnd)) return 0;
      } else {
        // Whole turns are added to a negative angle; the tenths are rounded before they
        // are taken within one turn (725.55 degrees is 7256 tenths, 5.6 degrees).
        double a = v;
        if (a < 0) a += 360.0 * std::ceil(-a / 360.0);
        r->u.text.angle = static_cast<std::int16_t>(std::fmod(std::round(a * 10.0), 3600.0));
      }
      r->u.text.textBox = r->mbr;
      return 1;
    }
    default:
      if (code <= 4) {
        if (!SetRectSide(&r->mbr, s, code, v)) return 0;
        return 1;
      }
      // Rounding of a rounded rectangle, a distance of the current system.
      IntPoint q[2] = {FromCurrent(s, DblPoint{0, 0}), FromCurrent(s, DblPoint{v, 0})};
      const std::int64_t size = std::llabs(static_cast<std::int64_t>(q[1].x) - q[0].x);
      r->u.roundrect.cornerWidth = r->u.roundrect.cornerHeight =
          static_cast<std::int32_t>(size > 2000000000 ? 2000000000 : size);
      return 1;
  }
}

// The clauses after the variable. In compile mode there is no object (the variable may be
// declared by an earlier Dim of the text): the clauses are only read.
int ParseAlterClauses(ObjectRecord *r, const Systems &s) {
  const Systems same = [&] {
    Systems e = s;
    e.differ = false;
    return e;
  }();
  for (int clauses = 0;; ++clauses) {
    if (IsKeyword(kKwNode)) {
      NextToken();
      unsigned operation = 0;
      if (IsKeyword(kKwAdd)) operation = kMsgNodeAdd;
      else if (IsKeyword(kKwSet)) operation = kMsgNodeSet;
      else if (IsKeyword(kKwRemove)) operation = kMsgNodeRemove;
      else return PostError(4, kMsgBadNodeWord, nullptr, nullptr), 0;
      NextToken();
      if (!AlterObjectNode(r, operation == kMsgNodeRemove ? same : s, operation)) return 0;
    } else if (IsKeyword(kKwInfo) || IsKeyword(kKwGeography)) {
      const bool info = IsKeyword(kKwInfo);
      std::int32_t code = 0;
      Value value{};
      int ok = ReadCodeAndValue(&code, &value);
      if (ok && r) ok = info ? ApplyInfo(r, s, code, value) : ApplyGeography(r, s, code, value);
      FreeValue(&value);
      if (!ok) return 0;
    } else {
      if (clauses == 0) return ExpectKeyword(kKwNode);
      return 1;
    }
  }
}

}  // namespace

int RunAlterObjectStatement(int) {
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  // The current token is "object", the word before the variable.
  if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
  if (IsCompileMode()) return ParseAlterClauses(nullptr, Systems{});
  Value *target = FollowVariableReference(array, index, nullptr, nullptr);
  if (!target || target->tag != kTagObject) return PostError(4, kMsgWrongValueType, nullptr, nullptr), 0;
  ObjectRecord *r = target->u.object.object;
  if (!r) return PostError(4, kMsgNoObject, nullptr, nullptr), 0;
  Systems s;
  s.objectIndex = target->u.object.csIndex;
  if (!GetCoordSysRecord(s.objectIndex, &s.object)) return PostError(4, kMsgNoObject, nullptr, nullptr), 0;
  GetCurrentCoordSys(&s.current);
  s.differ = s.objectIndex != GetCurrentCoordSysIndex();
  // The clauses change a copy, which replaces the variable's object only when every one
  // of them has succeeded: a clause that fails leaves the object as it was.
  ObjectHandle work = DuplicateObject(r);
  if (!work) return PostError(4, kMsgOutOfMemory, nullptr, nullptr), 0;
  if (!ParseAlterClauses(work, s)) {
    FreeObject(&work);
    return 0;
  }
  FreeObject(&target->u.object.object);
  target->u.object.object = work;
  return 1;
}

}  // namespace cv
