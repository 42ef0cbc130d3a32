// The language's built-in functions that make simple objects from coordinates and
// measure objects: CreatePoint, CreateLine, CreateCircle, Centroid, CentroidX,
// CentroidY, MBR, Area, Perimeter and ObjectLen with their Cartesian and Spherical
// forms, and Distance with its forms. Coordinates given or returned are in the current
// coordinate system; an object of another system is converted first.
#include <cmath>
#include <initializer_list>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "coordsys/object_extent.h"
#include "objects/object_operations.h"
#include "objects/object_values.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct Current {
  CoordSys cs;
  int index;
};
Current CurrentSystem() {
  Current c;
  GetCurrentCoordSys(&c.cs);
  c.index = GetCurrentCoordSysIndex();
  return c;
}

}  // namespace

namespace {

// How the points of the registered system at index read as the current system's points:
// kNoMatch, a conversion through geographic coordinates; kSameGrid, as they are (the same
// system, or one that differs in nothing that moves a point: the same datum, projection,
// parameters and grid, its bounds aside); kOtherGrid, the same but for the grid, so that
// only the current grid's resolution is to be given them. The answer is kept for the pair
// of indexes (a query asks once per row).
enum SystemMatch { kNoMatch, kSameGrid, kOtherGrid };

SystemMatch SystemMatchesCurrent(int index, int current) {
  if (index == current) return kSameGrid;
  thread_local struct {
    std::uint32_t generation = ~0u;
    int from = -1, to = -1;
    SystemMatch match = kNoMatch;
  } known;
  const std::uint32_t generation = CoordSysRegistryGeneration();
  if (known.generation == generation && known.from == index && known.to == current) return known.match;
  const CoordSys *a = CoordSysRecordAt(index);
  const CoordSys *b = CoordSysRecordAt(current);
  SystemMatch match = kNoMatch;
  if (a && b) {
    const bool noDatum = (a->flags & kCsNoDatum) || (b->flags & kCsNoDatum);
    const bool sameDatum = noDatum || DatumsConvertAlike(&a->params.datum, &b->params.datum);
    const bool sameGrid = a->scaleX == b->scaleX && a->scaleY == b->scaleY && a->dispX == b->dispX && a->dispY == b->dispY;
    if (sameDatum && a->projectionType == b->projectionType && CoordSysEqualWithAffine(a, b, 1))
      match = sameGrid && a->flags == b->flags ? kSameGrid : kOtherGrid;
  }
  known.generation = generation;
  known.from = index;
  known.to = current;
  known.match = match;
  return match;
}

// Where coordinates of a system fall on its integer grid: beyond it (a place outside
// the system's bounds, which a conversion into the system cuts to the grid's edge), or on
// its edge (where such a place lands).
bool BeyondGrid(const DblPoint &point, const CoordSys *cs) {
  DblPoint internal;
  CoordsToInternal(&point, &internal, cs, 1);
  constexpr double kGridEdge = kObjectGridLimit + 0.5;
  return !(std::fabs(internal.x) <= kGridEdge && std::fabs(internal.y) <= kGridEdge);
}

bool OnGridEdge(const DblPoint &point, const CoordSys *cs) {
  DblPoint internal;
  CoordsToInternal(&point, &internal, cs, 1);
  constexpr double kInside = kObjectGridLimit - 0.5;
  return !(std::fabs(internal.x) < kInside && std::fabs(internal.y) < kInside);
}

// Coordinates of a system as its integer grid holds them: what a conversion into the
// system gives, to the grid's resolution. A place beyond the system's bounds has no grid
// point: it keeps its coordinates, never the edge of the grid it would be cut to.
void SnapToGrid(DblPoint *points, int count, const CoordSys *cs) {
  for (int i = 0; i < count; ++i) {
    if (BeyondGrid(points[i], cs)) continue;
    IntPoint p;
    CoordsToIntPoints(&points[i], &p, cs, 1);
    IntPointsToCoords(&p, &points[i], cs, 1);
  }
}

// As IntPointsToCurrentCoords, the current system's index given (a query converts a point
// a row, and asks for the index once).
bool PointsToCurrentCoords(const CoordSys *cs, int index, int currentIndex, const IntPoint *in, DblPoint *out,
                           int count) {
  // The common case, an object of the current system or of one that matches it, needs
  // no conversion and no copy of the system; one that matches but for its grid is given
  // the current grid's resolution.
  const SystemMatch match = SystemMatchesCurrent(index, currentIndex);
  if (match != kNoMatch) {
    const CoordSys *current = match == kOtherGrid ? CoordSysRecordAt(currentIndex) : nullptr;
    for (int i = 0; i < count; ++i) {
      IntPointToCoordsOnGrid(&in[i], &out[i], cs, current);
      if (current && OnGridEdge(out[i], current)) {
        // On the edge of the current grid: a place beyond it keeps its own coordinates.
        DblPoint own;
        IntPointsToCoords(&in[i], &own, cs, 1);
        if (BeyondGrid(own, current)) out[i] = own;
      }
    }
    return true;
  }
  const Current cur = CurrentSystem();
  if (CoordSysIdentical(cs, &cur.cs)) {
    IntPointsToCoords(in, out, cs, count);
    return true;
  }
  DatumBlock datum{};
  IntPointsToGeographic(in, out, cs, count, &datum);
  GeographicToCoordsDatum(out, out, &cur.cs, count, &datum);
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y)) return false;
  SnapToGrid(out, count, &cur.cs);
  return true;
}

}  // namespace

// Internal points of an object's system as coordinates of the current system: through
// geographic coordinates in doubles when the two differ, so that a place the current
// system has no position for stays not a number instead of landing on the edge of its
// grid; then to the current grid's resolution, as a conversion of the object gives.
bool IntPointsToCurrentCoords(const CoordSys *cs, int index, const IntPoint *in, DblPoint *out, int count) {
  return PointsToCurrentCoords(cs, index, GetCurrentCoordSysIndex(), in, out, count);
}

int RowPointCoordinate(void *rowSource, int id, double *out) {
  const ValueHooks &hooks = GetValueHooks();
  if (!hooks.rowObjectPoint || (id != 516 && id != 517)) return 0;
  IntPoint c{0, 0};
  int pointIndex = 0;
  // The current system registered first (a first use adds it, which may move the
  // records), so that the point's record stays where it is found.
  const int currentIndex = GetCurrentCoordSysIndex();
  const CoordSys *pointCs = hooks.rowObjectPoint(rowSource, &c, &pointIndex) ? CoordSysRecordAt(pointIndex) : nullptr;
  if (!pointCs) return 0;
  DblPoint d;
  if (!PointsToCurrentCoords(pointCs, pointIndex, currentIndex, &c, &d, 1)) return -1;
  *out = id == 516 ? d.x : d.y;
  return 1;
}

int RowPointCoordinateCall(const std::uint8_t *code, void **rowSource) {
  if (!code || !rowSource) return 0;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  if (ReadExpressionCode(&p, &byte, &word) != kOpOperand || byte != kOperandRowObject) return 0;
  void *source = ReadCodeRef(code + word);
  if (ReadExpressionCode(&p, &byte, &word) != kOpBuiltinCall || byte != 1) return 0;
  const BuiltinFunctionRow *row = BuiltinRow(word);
  const int id = row ? BuiltinId(row) : 0;
  if ((id != 516 && id != 517) || ReadExpressionCode(&p, &byte, &word) != kOpEnd || !source) return 0;
  *rowSource = source;
  return id;
}

int ObjectBoundsInCurrentCoords(const ObjectRecord *object, const CoordSys *cs, int index, int arcEllipse,
                                DblRect *out) {
  const IntRect &rect = arcEllipse && object->type == kObjArc ? object->u.arc.ellipseRect : object->mbr;
  const Current cur = CurrentSystem();
  if (index == cur.index || CoordSysIdentical(cs, &cur.cs)) {
    IntPoint corners[2] = {{rect.x1, rect.y1}, {rect.x2, rect.y2}};
    DblPoint d[2];
    IntPointsToCoords(corners, d, cs, 2);
    SetDblRect(out, d[0].x, d[0].y, d[1].x, d[1].y);
    NormalizeDblRect(out);
    return 1;
  }
  const bool found = &rect == &object->mbr ? ConvertedObjectExtent(object, cs, &cur.cs, out)
                                           : ConvertedRectExtent(&rect, cs, &cur.cs, out);
  if (!found) return 0;
  DblPoint corners[2] = {{out->x1, out->y1}, {out->x2, out->y2}};
  SnapToGrid(corners, 2, &cur.cs);
  SetDblRect(out, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  NormalizeDblRect(out);
  return 1;
}

// MakeSimpleObject: a point, line, rectangle or ellipse from coordinates of the
// current system, with the current styles.
ObjectHandle MakeSimpleObject(int type, const DblPoint &a, const DblPoint &b, const CoordSys *cs) {
  IntPoint p[2];
  DblPoint in[2] = {a, b};
  CoordsToIntPoints(in, p, cs, 2);
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, type, 0)) return nullptr;
  switch (type) {
    case kObjPoint:
      SetPointObject(r, &p[0], &GetCurrentStyles()->symbol);
      r->mbr = IntRect{p[0].x, p[0].y, p[0].x, p[0].y};
      break;
    case kObjLine:
      r->u.line = LineTail{p[0].x, p[0].y, p[1].x, p[1].y};
      r->pen = GetCurrentStyles()->linePen;
      IntRectFromPoints(&r->mbr, &p[0], &p[1]);
      break;
    default:
      IntRectFromPoints(&r->mbr, &p[0], &p[1]);
      break;
  }
  return h;
}

namespace {

int StoreObject(Value *slot, ObjectHandle *object, int index) {
  FreeValue(slot);
  const int ok = MakeObjectValueInCs(slot, *object, index);
  FreeObject(object);
  return ok;
}

// Numbers of the arguments from..to; 305 naming the first that fails.
bool ReadNumbers(Value *top, const BuiltinFunctionRow *row, int count, double *out) {
  for (int k = 1; k <= count; ++k)
    if (!ValueToDouble(BuiltinArgument(top, row, k), &out[k - 1])) {
      PostBadArgument(row, k);
      return false;
    }
  return true;
}

bool ReadUnit(Value *top, const BuiltinFunctionRow *row, int k, bool area, int *unit) {
  const Value *v = BuiltinArgument(top, row, k);
  const char *text = IsStringTag(v->tag) ? GetValueString(v) : nullptr;
  if (!text) {
    PostBadArgument(row, k);
    return false;
  }
  if (!UnitFromKeyword(text, unit)) {
    PostError(4, kMsgUnknownUnit, text, nullptr);
    return false;
  }
  if (area && IsLinearUnit(*unit)) {
    PostError(4, kMsgNotAreaUnit, text, nullptr);
    return false;
  }
  if (!area && !IsLinearUnit(*unit)) {
    PostError(4, kMsgNotLinearUnit, text, nullptr);
    return false;
  }
  return true;
}

int EvalCreate(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const std::uint16_t id = BuiltinId(row);
  double v[4] = {0, 0, 0, 0};
  if (!ReadNumbers(top, row, BuiltinArgumentCount(row), v)) return 0;
  const Current cur = CurrentSystem();
  // Coordinates the current system has no place for (beyond its bounds, or beyond a
  // transverse Mercator's reach) would be held on the edge of its grid: somewhere else.
  const auto placed = [&](std::initializer_list<DblPoint> points) {
    for (const DblPoint &p : points)
      if (!CoordsHavePosition(&p, &cur.cs, 1)) return PostError(4, kMsgNoPositionInSystem, row->name, nullptr), false;
    return true;
  };
  ObjectHandle h = nullptr;
  if (id == 2305) {
    if (!placed({{v[0], v[1]}})) return 0;
    h = MakeSimpleObject(kObjPoint, {v[0], v[1]}, {v[0], v[1]}, &cur.cs);
  } else if (id == 2307) {
    if (!placed({{v[0], v[1]}, {v[2], v[3]}})) return 0;
    h = MakeSimpleObject(kObjLine, {v[0], v[1]}, {v[2], v[3]}, &cur.cs);
  } else {
    if (v[2] < -2.2204460492503131e-16) return PostArgumentOutOfRange(row, 3);
    if (!placed({{v[0], v[1]}})) return 0;
    IntPoint centre;
    DblPoint c{v[0], v[1]};
    CoordsToIntPoints(&c, &centre, &cur.cs, 1);
    double dx = 0, dy = 0;
    if (v[2] > 0) SetIntSegmentLength(&centre, v[2], &dx, &dy, &cur.cs, CurrentDistanceUnits(), kMeasureSpherical);
    h = MakeSimpleObject(kObjEllipse, {v[0] - dx, v[1] - dy}, {v[0] + dx, v[1] + dy}, &cur.cs);
  }
  if (!h) return 0;
  return StoreObject(BuiltinResultSlot(top, row), &h, cur.index);
}

int EvalCentroidOrMBR(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  Value *slot = BuiltinResultSlot(top, row);
  const std::uint16_t id = BuiltinId(row);
  // CentroidX and CentroidY of a table's point (a query asks once per row): its position
  // read in place, no copy of the object made.
  const Value *argument = BuiltinArgument(top, row, 1);
  if ((id == 516 || id == 517) && argument && argument->tag == kTagRowObject) {
    double coordinate = 0;
    const int found = RowPointCoordinate(argument->u.rowSource, id, &coordinate);
    if (found < 0) {
      PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
      return 0;
    }
    if (found > 0) {
      FreeValue(slot);
      return SetValueFromDouble(coordinate, kTagFloat, slot);
    }
  }
  ObjectHandle object = nullptr;
  CoordSys cs;
  int index = 0;
  if (const unsigned message = ObjectFromValue(argument, &object, &cs, &index)) {
    PostObjectValueError(message, argument, row->name, ArgumentNumberTexts[1]);
    return 0;
  }
  if (id == 519) {
    const Current cur = CurrentSystem();
    DblRect bounds{};
    const int found = ObjectBoundsInCurrentCoords(object, &cs, index, 0, &bounds);
    FreeObject(&object);
    if (!found) {
      PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
      return 0;
    }
    ObjectHandle rect = MakeSimpleObject(kObjRect, {bounds.x1, bounds.y1}, {bounds.x2, bounds.y2}, &cur.cs);
    if (!rect) return 0;
    NormalizeIntRect(&rect->mbr);
    return StoreObject(slot, &rect, cur.index);
  }
  IntPoint c{0, 0};
  GetObjectCentroid(object, &c);
  FreeObject(&object);
  DblPoint d;
  if (!IntPointsToCurrentCoords(&cs, index, &c, &d, 1)) {
    PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
    return 0;
  }
  if (id == 520) {
    const Current cur = CurrentSystem();
    ObjectHandle p = MakeSimpleObject(kObjPoint, d, d, &cur.cs);
    if (!p) return 0;
    return StoreObject(slot, &p, cur.index);
  }
  FreeValue(slot);
  return SetValueFromDouble(id == 516 ? d.x : d.y, kTagFloat, slot);
}

bool UsesCartesian(const CoordSys *cs, int method) {
  const int type = GetCoordSysProjection(cs);
  return type == kProjNonEarth || (method == kMeasureCartesian && type >= 2);
}

int EvalObjectMeasure(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const std::uint16_t id = BuiltinId(row);
  const bool area = id == 513 || id == 521 || id == 522;
  const bool perimeter = id == 514 || id == 523 || id == 524;
  const int form = (id == 521 || id == 523 || id == 525) ? 1 : (id == 522 || id == 524 || id == 526) ? 2 : 0;
  ObjectHandle object = nullptr;
  CoordSys cs;
  int index = 0;
  const Value *argument = BuiltinArgument(top, row, 1);
  if (const unsigned message = ObjectFromValue(argument, &object, &cs, &index)) {
    PostObjectValueError(message, argument, row->name, ArgumentNumberTexts[1]);
    return 0;
  }
  int unit = 0;
  if (!ReadUnit(top, row, 2, area, &unit)) {
    FreeObject(&object);
    return 0;
  }
  const int method = form == 1 ? kMeasureCartesian : kMeasureSpherical;
  double result = area ? ComputeObjectArea(object, &cs, unit, method, nullptr)
                  : perimeter ? ComputeObjectPerimeter(object, &cs, unit, method, 0)
                              : ComputeObjectLength(object, &cs, unit, method, 0);
  FreeObject(&object);
  // A form that asked for a method the system could not use gives -1.
  if (form != 0 && result > 0 && UsesCartesian(&cs, method) != (method == kMeasureCartesian)) result = -1.0;
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  return SetValueFromDouble(result, kTagFloat, slot);
}

int EvalDistance(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  double v[4];
  if (!ReadNumbers(top, row, 4, v)) return 0;
  int unit = 0;
  if (!ReadUnit(top, row, 5, false, &unit)) return 0;
  const std::uint16_t id = BuiltinId(row);
  const int method = id == 527 ? kMeasureCartesian : kMeasureSpherical;
  const Current cur = CurrentSystem();
  DblPoint a{v[0], v[1]}, b{v[2], v[3]};
  int used = 0;
  double d = ComputeDistance(&a, &b, &cur.cs, unit, CoordSysUnits(&cur.cs), method, &used,
                             id == 518 && SyntaxVersion() < 300);
  if (id != 518 && d > 0) {
    const bool cartesianUsed = used != 0;
    if (cartesianUsed != (method == kMeasureCartesian)) d = -1.0;
  }
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  return SetValueFromDouble(d, kTagFloat, slot);
}

}  // namespace

void InstallObjectMeasureFunctions() {
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  } entries[] = {
      {"CreatePoint", EvalCreate},         {"CreateLine", EvalCreate},
      {"CreateCircle", EvalCreate},        {"CentroidX", EvalCentroidOrMBR},
      {"CentroidY", EvalCentroidOrMBR},    {"Centroid", EvalCentroidOrMBR},
      {"MBR", EvalCentroidOrMBR},          {"Area", EvalObjectMeasure},
      {"CartesianArea", EvalObjectMeasure}, {"SphericalArea", EvalObjectMeasure},
      {"Perimeter", EvalObjectMeasure},    {"CartesianPerimeter", EvalObjectMeasure},
      {"SphericalPerimeter", EvalObjectMeasure}, {"ObjectLen", EvalObjectMeasure},
      {"CartesianObjectLen", EvalObjectMeasure}, {"SphericalObjectLen", EvalObjectMeasure},
      {"Distance", EvalDistance},          {"CartesianDistance", EvalDistance},
      {"SphericalDistance", EvalDistance},
  };
  for (const Entry &e : entries) {
    const int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
