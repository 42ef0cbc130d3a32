// The language's built-in functions that read an object's attributes, geography and
// nodes (ObjectInfo, ObjectGeography, RegionInfo, ObjectNodeX/Y/Z/M, ObjectNodeHasZ/M),
// the measures of old programs (AreaV1, PerimeterV1, ObjectLenV1) and the military grid
// references of points (PointToMGRS$, MGRSToPoint). Coordinates returned are in the
// current coordinate system; an object of another system is converted first.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "objects/object_values.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The language's object type codes, by ObjectType.
int LanguageTypeCode(int type) {
  // Programs see these numbers, while the rest of the code uses the ObjectType constants; the
  // translation is spelled out case by case so that neither numbering depends on the other. A type
  // not listed gives 0.
  switch (type) {
    case kObjArc: return 1;
    case kObjEllipse: return 2;
    case kObjLine: return 3;
    case kObjPolyline: return 4;
    case kObjPoint: return 5;
    case kObjFrame: return 6;
    case kObjRegion: return 7;
    case kObjRect: return 8;
    case kObjRoundrect: return 9;
    case kObjText: return 10;
    case kObjMultipoint: return 11;
    case kObjCollection: return 12;
    default: return 0;
  }
}

// The object argument with its system; posts the message naming argument k on failure.
struct ObjectArgument {
  ObjectHandle object = nullptr;
  CoordSys cs;
  int index = 0;
  // Runs on each return of the evaluator that holds the argument, which is why the evaluators can
  // leave early without freeing anything. Pass the struct by reference: a copy would hold the same
  // handle and free it a second time.
  ~ObjectArgument() { FreeObject(&object); }
};
// ObjectFromValue answers 0 on success and otherwise the number of the message to post. On false
// the error is already posted, so the caller only has to return 0.
bool TakeObject(Value *top, const BuiltinFunctionRow *row, int k, ObjectArgument *arg) {
  const Value *value = BuiltinArgument(top, row, k);
  if (const unsigned message = ObjectFromValue(value, &arg->object, &arg->cs, &arg->index)) {
    PostObjectValueError(message, value, row->name, ArgumentNumberTexts[k]);
    return false;
  }
  return true;
}

// Posts the bad argument error itself when the value does not convert, so callers return 0 without
// a message of their own.
bool ReadLong(Value *top, const BuiltinFunctionRow *row, int k, std::int32_t *out) {
  if (!ValueToLong(BuiltinArgument(top, row, k), out)) {
    PostBadArgument(row, k);
    return false;
  }
  return true;
}

int StoreFloat(Value *slot, double d) {
  FreeValue(slot);
  return SetValueFromDouble(d, kTagFloat, slot);
}
int StoreInt(Value *slot, std::int32_t n, unsigned tag) {
  FreeValue(slot);
  return SetValueFromLong(n, tag, slot);
}
int StoreLogical(Value *slot, bool b) {
  FreeValue(slot);
  return MakeValue(slot, kTagLogical, b ? 1 : 0);
}
// The slot is freed before the new string is made, so text must not point into the value the slot
// holds. The same order applies to the other Store helpers: whatever is needed from the old value
// has to be read beforehand.
int StoreText(Value *slot, const char *text) {
  FreeValue(slot);
  return MakeValue(slot, kTagChar, text);
}
// MakeValue only supplies a pen value to write into; its style arguments are then overwritten as a
// whole by the object's pen. It must have succeeded before u.pen is followed.
int StorePen(Value *slot, const PenStyle &pen) {
  FreeValue(slot);
  if (!MakeValue(slot, kTagPen, 1, 2, 0)) return 0;
  *slot->u.pen = pen;
  return 1;
}
int StoreBrush(Value *slot, const BrushStyle &brush) {
  FreeValue(slot);
  if (!MakeValue(slot, kTagBrush, 2, 0, 0)) return 0;
  *slot->u.brush = brush;
  return 1;
}

// Types whose style is a pen. Points and multipoints answer with a symbol and text with a font
// instead, and a collection has no style of its own, so attribute 2 on it ends in the out of range
// error.
bool IsPenType(int type) {
  return type == kObjLine || type == kObjArc || type == kObjPolyline || type == kObjRegion ||
         type == kObjRect || type == kObjRoundrect || type == kObjEllipse || type == kObjFrame;
}
// The pen types less line, arc and polyline, which have no interior to fill.
bool IsBrushType(int type) {
  return type == kObjRegion || type == kObjRect || type == kObjRoundrect || type == kObjEllipse ||
         type == kObjFrame;
}
// The types whose nodes are kept in sections, so u.poly may be read only after this test.
bool IsPolyType(int type) { return type == kObjPolyline || type == kObjRegion; }

// The node count of section n (1-based, storage order); -1 when there is none.
std::int32_t SectionNodeCount(ObjectRecord *r, std::int32_t n) {
  // Programs number sections by storage order, which need not be the index in the section array,
  // so the number is translated first. The index is then checked against the section count and the
  // node block must exist before the array is locked and read.
  const std::int32_t idx = FindSectionByStorageOrder(n, r);
  if (idx < 0 || idx >= r->u.poly.sectionCount || !r->nodeBlock) return -1;
  return LockObjectSections(r, 0)[idx].nodeCount;
}

int EvalObjectInfo(Value **topAddress, const BuiltinFunctionRow *row);

// Installed through SetFrameWindowTitleFunction. While it is null, attribute 6 of a frame falls
// back to a default string instead of asking the window.
FrameWindowTitleFunction g_frameWindowTitle = nullptr;

// The meaning of a code depends on the object's type: code 4 is a flag for a polyline or region,
// line spacing for text and a window number for a frame. Each case returns when the type has the
// attribute; a break means it has not, and leads to the out of range error for argument 2 at the
// end.
int ObjectInfoAttribute(Value *slot, const BuiltinFunctionRow *row, ObjectArgument &arg, std::int32_t code) {
  ObjectRecord *r = arg.object;
  const int type = r->type;
  const std::uint32_t textFlags = type == kObjText ? r->u.text.textFlags : 0;
  switch (code) {
    case 1: return StoreInt(slot, LanguageTypeCode(type), kTagSmallInt);
    case 2:
      if (IsPenType(type)) return StorePen(slot, r->pen);
      if (type == kObjPoint || type == kObjMultipoint) {
        // Symbol and font are copied into locals before the slot is freed, then the value is built
        // from the local copy.
        SymbolStyle symbol{};
        GetObjectSymbol(r, &symbol);
        FreeValue(slot);
        return MakeSymbolValue(slot, &symbol);
      }
      if (type == kObjText) {
        FontStyle font{};
        GetObjectFont(r, &font);
        FreeValue(slot);
        return MakeFontValue(&font, slot);
      }
      break;
    case 3:
      if (IsBrushType(type)) return StoreBrush(slot, r->brush);
      if (type == kObjText) {
        const char *text = GetTextObjectString(r);
        return StoreText(slot, text ? text : "");
      }
      break;
    case 4:
      if (IsPolyType(type)) return StoreLogical(slot, (r->u.poly.polyFlags & 1u) != 0);
      if (type == kObjText) {
        // The spacing field starts at bit 3 of the text flags. After the shift 0 means 1.0 lines,
        // 1 means 1.5, and any other value is answered as 2.0.
        const std::uint32_t spacing = (textFlags & kTextSpacingMask) >> 3;
        return StoreFloat(slot, spacing == 0 ? 1.0 : spacing == 1 ? 1.5 : 2.0);
      }
      if (type == kObjFrame) return StoreInt(slot, static_cast<std::int32_t>(r->u.frame.frameWindow), kTagInteger);
      break;
    case 5:
      if (type == kObjText) return StoreInt(slot, static_cast<std::int32_t>((textFlags & kTextJustifyMask) >> 1), kTagSmallInt);
      break;
    case 6:
      if (type == kObjText) return StoreInt(slot, static_cast<std::int32_t>((textFlags & kTextLabelLineMask) >> 5), kTagSmallInt);
      if (type == kObjFrame) {
        // The title the frame's window has now: a frame keeps its window, not its title.
        const std::string title =
            g_frameWindowTitle && r->u.frame.frameWindow ? g_frameWindowTitle(r->u.frame.frameWindow) : std::string();
        return StoreText(slot, title.c_str());
      }
      break;
    case 7:
      // FillFrame only means something for a frame that shows a map window (type 1).
      if (type == kObjFrame) return StoreLogical(slot, (r->u.frame.frameFlags & 1u) != 0 && r->u.frame.frameValue513 == 1);
      break;
    case 8: case 9: case 10:
      if (type == kObjCollection) {
        const int partType = code == 8 ? kObjRegion : code == 9 ? kObjPolyline : kObjMultipoint;
        // The part is a separate object owned by this block, so it must be freed below once the
        // value has been made from it.
        ObjectHandle part = CopyCollectionPart(r, partType);
        // A missing part is an empty object of its type (NewObject gives it its storage).
        if (!part && !NewObject(&part, nullptr, partType, 0)) return 0;
        FreeValue(slot);
        // The part's coordinates are still in the collection's system, so the value is made with
        // the collection's system index, not the current one. The result is kept in ok so that the
        // part is freed on failure too.
        const int ok = MakeObjectValueInCs(slot, part, arg.index);
        FreeObject(&part);
        return ok;
      }
      break;
    case 11:
      if (IsPolyType(type) || type == kObjMultipoint || type == kObjCollection) return StoreLogical(slot, !IsObjectEmpty(r));
      break;
    // No coordinate system of this build carries a unit for Z and M values.
    case 12: return StoreLogical(slot, false);
    case 13: return StoreText(slot, "");
    case 14: return StoreLogical(slot, ObjectHasZ(r));
    case 15: return StoreLogical(slot, ObjectHasM(r));
    case 20:
      if (IsPolyType(type)) return StoreInt(slot, r->u.poly.sectionCount, kTagInteger);
      if (type == kObjMultipoint) return StoreInt(slot, r->u.multipoint.nodeCount, kTagInteger);
      break;
    default:
      // Code 21 asks for the nodes of all sections together, and 21 + n for those of section n:
      // code 24 is section 3. No upper limit is tested here, since SectionNodeCount answers -1 for
      // a section that does not exist.
      if (code >= 21 && IsPolyType(type)) {
        if (code == 21) {
          std::int32_t total = 0;
          // A section that cannot be read counts as -1, and the max keeps it from lowering the
          // total.
          for (std::int32_t n = 1; n <= r->u.poly.sectionCount; ++n) total += std::max(0, SectionNodeCount(r, n));
          return StoreInt(slot, total, kTagInteger);
        }
        const std::int32_t count = SectionNodeCount(r, code - 21);
        // The section number came in through the code, so a missing section is reported against
        // argument 2, like an unknown attribute.
        if (count >= 0) return StoreInt(slot, count, kTagInteger);
      }
      break;
  }
  return PostArgumentOutOfRange(row, 2);
}

int EvalObjectInfo(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  std::int32_t code = 0;
  // The code is read before the object, so when both arguments are bad the error posted is the one
  // for the code.
  if (!ReadLong(top, row, 2, &code)) return 0;
  ObjectArgument arg;
  if (!TakeObject(top, row, 1, &arg)) return 0;
  return ObjectInfoAttribute(BuiltinResultSlot(top, row), row, arg, code);
}

int EvalObjectGeography(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  Value *slot = BuiltinResultSlot(top, row);
  std::int32_t code = 0;
  if (!ReadLong(top, row, 2, &code)) return 0;
  ObjectArgument arg;
  if (!TakeObject(top, row, 1, &arg)) return 0;
  ObjectRecord *r = arg.object;
  const int type = r->type;
  if (code >= 1 && code <= 4) {
    double v[4];
    // Points and lines give their own end points, not a bounding box. A line from (10, 5) to (2,
    // 8) answers 10, 5, 2, 8 for codes 1 to 4, so x1 may be greater than x2 and the line's
    // direction is kept.
    if (type == kObjPoint || type == kObjLine) {
      IntPoint p[2];
      if (type == kObjPoint) {
        // Both ends are the same point, so codes 3 and 4 repeat the answers of 1 and 2.
        p[0] = p[1] = IntPoint{r->u.point.x, r->u.point.y};
      } else {
        p[0] = IntPoint{r->u.line.x1, r->u.line.y1};
        p[1] = IntPoint{r->u.line.x2, r->u.line.y2};
      }
      DblPoint d[2];
      if (!IntPointsToCurrentCoords(&arg.cs, arg.index, p, d, 2)) {
        PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
        return 0;
      }
      v[0] = d[0].x, v[1] = d[0].y, v[2] = d[1].x, v[3] = d[1].y;
    } else {
      DblRect bounds{};
      if (!ObjectBoundsInCurrentCoords(r, &arg.cs, arg.index, 1, &bounds)) {
        PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
        return 0;
      }
      v[0] = bounds.x1, v[1] = bounds.y1, v[2] = bounds.x2, v[3] = bounds.y2;
    }
    return StoreFloat(slot, v[code - 1]);
  }
  if (type == kObjPoint && (code == 8 || code == 9)) {
    const bool z = code == 8;
    const bool has = z ? ObjectHasZ(r) : ObjectHasM(r);
    const double value = z ? r->u.point.z : r->u.point.m;
    // The slot gets its number before the checks, so it holds a float even when an error follows.
    // Two failures are told apart: the object carries no such values at all, or it does but this
    // one is NaN, which marks it as missing.
    StoreFloat(slot, has ? value : 0.0);
    if (!has) return PostError(4, z ? kMsgNoZValues : kMsgNoMValues, nullptr, nullptr), 0;
    if (IsNanValue(value)) return PostError(4, z ? kMsgZMissing : kMsgMMissing, nullptr, nullptr), 0;
    return 1;
  }
  if (type == kObjArc && (code == 5 || code == 6)) {
    // Angles follow the rectangle: a conversion that flips an axis mirrors them.
    IntPoint corners[2];
    // Two probe points taken from the ellipse's rectangle are converted to see what happens to the
    // direction of each axis. If x runs from 100 to 200 in the object but from 8.0 to 7.0 after
    // conversion, the order is reversed and flipX is set.
    ArcAxisProbe(r->u.arc.ellipseRect, 1, corners);
    DblPoint d[2];
    IntPointsToCurrentCoords(&arg.cs, arg.index, corners, d, 2);
    const bool flipX = (d[1].x < d[0].x) != (corners[1].x < corners[0].x);
    const bool flipY = (d[1].y < d[0].y) != (corners[1].y < corners[0].y);
    // Copies, because the mirroring works in place and the object's own angles must stay as they
    // are.
    std::int16_t start = r->u.arc.startAngle, end = r->u.arc.endAngle;
    if (flipX || flipY) MirrorArcAngles(&start, &end, flipX ? 1 : 0, flipY ? 1 : 0);
    double degrees = (code == 5 ? start : end) / 10.0;
    // Brings the angle into 0 up to but not including 360. fmod keeps the sign of its input, hence
    // the correction that follows: -900 tenths is -90 degrees and becomes 270, while 3600 tenths
    // becomes 0.
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360.0;
    return StoreFloat(slot, degrees);
  }
  if (type == kObjRoundrect && code == 5) {
    // The corner's width where the corner is, as the object's conversion takes it.
    const std::int64_t x2 = static_cast<std::int64_t>(r->mbr.x1) + r->u.roundrect.cornerWidth;
    IntPoint p[2] = {{r->mbr.x1, r->mbr.y1},
                     {static_cast<std::int32_t>(std::min<std::int64_t>(x2, INT32_MAX)), r->mbr.y1}};
    DblPoint d[2];
    if (!IntPointsToCurrentCoords(&arg.cs, arg.index, p, d, 2)) {
      PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
      return 0;
    }
    // A conversion may turn the x axis round, so the absolute value is needed to keep the width
    // from coming out negative.
    return StoreFloat(slot, std::fabs(d[1].x - d[0].x));
  }
  if (type == kObjText && code >= 5 && code <= 7) {
    // The angle is stored in tenths of degrees, so 450 gives 45.0. It needs no position, which is
    // why it is answered before the label end is converted.
    if (code == 7) return StoreFloat(slot, r->u.text.angle / 10.0);
    DblPoint d;
    if (!IntPointsToCurrentCoords(&arg.cs, arg.index, &r->u.text.labelEnd, &d, 1)) {
      PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
      return 0;
    }
    return StoreFloat(slot, code == 5 ? d.x : d.y);
  }
  // Arc, round rectangle and text have their own meaning for code 5 above, so they are left out of
  // this list; a point or a line asked for code 5 falls through to the out of range error.
  if (code == 5 && (IsPolyType(type) || type == kObjRect || type == kObjEllipse || type == kObjFrame ||
                    type == kObjMultipoint || type == kObjCollection)) {
    IntPoint c{0, 0};
    GetObjectCentroid(r, &c);
    ObjectHandle h = nullptr;
    ObjectRecord *p = nullptr;
    if (!NewObject(&h, &p, kObjPoint, 0)) return 0;
    // The centroid becomes a new point object drawn in the current symbol style. Its bounding
    // rectangle is set by hand just below to the single position of the point.
    SetPointObject(p, &c, &GetCurrentStyles()->symbol);
    p->mbr = IntRect{c.x, c.y, c.x, c.y};
    FreeValue(slot);
    // The centroid is still in the object's internal units, so it is labelled with the object's
    // system index and no conversion is made here.
    const int ok = MakeObjectValueInCs(slot, h, arg.index);
    FreeObject(&h);
    return ok;
  }
  return PostArgumentOutOfRange(row, 2);
}

int EvalRegionInfo(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  std::int32_t polygon = 0, code = 0;
  if (!ReadLong(top, row, 3, &polygon) || !ReadLong(top, row, 2, &code)) return 0;
  ObjectArgument arg;
  if (!TakeObject(top, row, 1, &arg)) return 0;
  // Code 1, the direction of a ring, is the one attribute supported. It is tested before the
  // object's type, so a wrong code on an object that is no region is reported as a wrong code.
  if (code != 1) return PostArgumentOutOfRange(row, 2);
  ObjectRecord *r = arg.object;
  if (r->type != kObjRegion) return PostBadArgument(row, 1);
  const std::int32_t idx = polygon >= 1 ? FindSectionByStorageOrder(polygon, r) : -1;
  if (idx < 0 || idx >= r->u.poly.sectionCount || !r->nodeBlock) return PostArgumentOutOfRange(row, 3);
  const ObjectSection *section = &LockObjectSections(r, 0)[idx];
  const IntPoint *n = SectionNodes(r->nodeBlock, section);
  // Sum of cross products along the ring, twice its signed area; just the sign is used. The nodes
  // (0,0), (1,0), (1,1) give 0 + 1 + 0 = 1, positive for a counterclockwise ring with y upwards.
  // The products are made in double because those of two 32-bit coordinates do not fit in 32 bits.
  double sum = 0;
  for (std::int32_t i = 0; i < section->nodeCount; ++i) {
    const IntPoint &a = n[i];
    // The remainder joins the last node to the first. If the ring already repeats its first node
    // at the end, this extra edge adds zero.
    const IntPoint &b = n[(i + 1) % section->nodeCount];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  bool positive = sum > 0;
  // The internal grid of projected systems runs the other way round from the earth.
  if (GetCoordSysProjection(&arg.cs) != kProjLongLat) positive = !positive;
  return StoreLogical(BuiltinResultSlot(top, row), positive);
}

// One handler serves the six node functions. Finding the object and the node is the same for all
// of them, and the built-in's number then picks what to answer.
int EvalObjectNodeFunction(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  Value *slot = BuiltinResultSlot(top, row);
  ObjectArgument arg;
  if (!TakeObject(top, row, 1, &arg)) return 0;
  std::int32_t polygon = 0, node = 0;
  if (!ReadLong(top, row, 2, &polygon) || !ReadLong(top, row, 3, &node)) return 0;
  ObjectRecord *r = arg.object;
  // Handed over by address, and the node is fetched with whatever the resolver leaves in them. Its
  // answer says which argument to blame: 1 the object, 2 the polygon, anything else but 0 the
  // node.
  std::int32_t section = polygon, index = node;
  switch (ResolveObjectNodeNumbers(r, &section, &index, 0, nullptr)) {
    case 0: break;
    case 1: return PostBadArgument(row, 1);
    case 2: return PostArgumentOutOfRange(row, 2);
    default: return PostArgumentOutOfRange(row, 3);
  }
  IntPoint p{0, 0};
  double z = 0, m = 0;
  // A multipoint has no sections, so it is read by node index alone.
  const int got = r->type == kObjMultipoint ? GetMultipointNodes(r, index, &p, &z, &m, 1)
                                            : GetObjectNodes(r, section, index, &p, 1, &z, &m);
  if (!got) return PostArgumentOutOfRange(row, 3);
  const bool hasZ = ObjectHasZ(r), hasM = ObjectHasM(r);
  switch (BuiltinId(row)) {
    case 1047: case 1048: {
      DblPoint d;
      if (!IntPointsToCurrentCoords(&arg.cs, arg.index, &p, &d, 1)) {
        PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
        return 0;
      }
      return StoreFloat(slot, BuiltinId(row) == 1047 ? d.x : d.y);
    }
    case 3126:
      // The slot is filled first and the error raised afterwards, as for the Z and M of a point in
      // ObjectGeography.
      StoreFloat(slot, hasZ ? z : 0.0);
      if (!hasZ) return PostError(4, kMsgNoZValues, nullptr, nullptr), 0;
      if (IsNanValue(z)) return PostError(4, kMsgZMissing, nullptr, nullptr), 0;
      return 1;
    case 3127:
      StoreFloat(slot, hasM ? m : 0.0);
      if (!hasM) return PostError(4, kMsgNoMValues, nullptr, nullptr), 0;
      if (IsNanValue(m)) return PostError(4, kMsgMMissing, nullptr, nullptr), 0;
      return 1;
    // A question rather than a reading, so no error is posted: the answer is false both when the
    // object carries no Z values and when this node's value is missing.
    case 3128: return StoreLogical(slot, hasZ && !IsNanValue(z));
    default: return StoreLogical(slot, hasM && !IsNanValue(m));
  }
}

int EvalObjectMeasureV1(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  ObjectArgument arg;
  if (!TakeObject(top, row, 1, &arg)) return 0;
  // Passed to all three measures, so that area, perimeter and length are computed by the same
  // method.
  constexpr int kLegacyMethod = 2;
  double d = 0;
  switch (BuiltinId(row)) {
    // The result is a bare number in the area or distance units in force at the time of the call,
    // so the same object may give different numbers as those settings change.
    case 2561: d = ComputeObjectArea(arg.object, &arg.cs, CurrentAreaUnits(), kLegacyMethod, nullptr); break;
    case 2562: d = ComputeObjectPerimeter(arg.object, &arg.cs, CurrentDistanceUnits(), kLegacyMethod, 0); break;
    default: d = ComputeObjectLength(arg.object, &arg.cs, CurrentDistanceUnits(), kLegacyMethod, 0); break;
  }
  return StoreFloat(BuiltinResultSlot(top, row), d);
}

bool IsEarthSystem(const CoordSys *cs) { return GetCoordSysProjection(cs) != kProjNonEarth; }

int EvalPointToMgrs(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  ObjectArgument arg;
  // Calls ObjectFromValue directly instead of TakeObject: whatever the reason for failure, the
  // program gets the plain bad argument error, the same as for an object that is not a point.
  if (ObjectFromValue(BuiltinArgument(top, row, 1), &arg.object, &arg.cs, &arg.index)) return PostBadArgument(row, 1);
  if (arg.object->type != kObjPoint) return PostBadArgument(row, 1);
  CoordSys current;
  GetCurrentCoordSys(&current);
  // The reference is made in the current system, so that its datum is the one in force.
  if (!IsEarthSystem(&current) || !IsEarthSystem(&arg.cs)) return PostError(4, kMsgNotEarthSystem, nullptr, nullptr), 0;
  const IntPoint p{arg.object->u.point.x, arg.object->u.point.y};
  DblPoint d;
  // The point is brought into the current system first, because ConvertToMGRS is told that its
  // coordinates are in that system and its units.
  if (!IntPointsToCurrentCoords(&arg.cs, arg.index, &p, &d, 1)) {
    PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
    return 0;
  }
  char text[128] = "";
  if (ConvertToMGRS(d.x, d.y, &current, CoordSysUnits(&current), 5, text, sizeof text) != kMgrsOk)
    return PostError(4, kMsgMgrsText, nullptr, nullptr), 0;
  return StoreText(BuiltinResultSlot(top, row), text);
}

int EvalMgrsToPoint(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const Value *v = BuiltinArgument(top, row, 1);
  // A value that is not a string leaves text null, so it is refused by the same test as a string
  // without characters.
  const char *text = IsStringTag(v->tag) ? GetValueString(v) : nullptr;
  if (!text || !*text) return PostBadArgument(row, 1);
  CoordSys current;
  GetCurrentCoordSys(&current);
  if (!IsEarthSystem(&current)) return PostError(4, kMsgNotEarthSystem, nullptr, nullptr), 0;
  DblPoint d{0, 0};
  if (ConvertFromMGRS(text, &current, CoordSysUnits(&current), &d) != kMgrsOk)
    return PostError(4, kMsgMgrsText, text, nullptr), 0;
  // A place the current system has no position for (beyond its bounds or its
  // projection's reach) makes no point, rather than one held on the edge of the grid.
  if (!CoordsHavePosition(&d, &current, 1)) return PostError(4, kMsgNoPositionInSystem, row->name, nullptr), 0;
  // MakeSimpleObject takes two positions, and a point uses the same one for both. It is built from
  // current system coordinates, so the value below carries the current index, not that of an
  // argument.
  ObjectHandle h = MakeSimpleObject(kObjPoint, d, d, &current);
  if (!h) return 0;
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  const int ok = MakeObjectValueInCs(slot, h, GetCurrentCoordSysIndex());
  // The handle is still owned here after the value is made, so it is freed whether or not that
  // succeeded.
  FreeObject(&h);
  return ok;
}

}  // namespace

// The function is kept as a bare pointer and called each time a frame's title is asked for, so it
// must stay callable while installed. Passing null removes it.
void SetFrameWindowTitleFunction(FrameWindowTitleFunction function) { g_frameWindowTitle = function; }

void InstallObjectInfoFunctions() {
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  } entries[] = {
      {"ObjectInfo", EvalObjectInfo},          {"ObjectGeography", EvalObjectGeography},
      {"RegionInfo", EvalRegionInfo},          {"ObjectNodeX", EvalObjectNodeFunction},
      {"ObjectNodeY", EvalObjectNodeFunction}, {"ObjectNodeZ", EvalObjectNodeFunction},
      {"ObjectNodeM", EvalObjectNodeFunction}, {"ObjectNodeHasZ", EvalObjectNodeFunction},
      {"ObjectNodeHasM", EvalObjectNodeFunction}, {"AreaV1", EvalObjectMeasureV1},
      {"PerimeterV1", EvalObjectMeasureV1},    {"ObjectLenV1", EvalObjectMeasureV1},
      {"PointToMGRS$", EvalPointToMgrs},       {"MGRSToPoint", EvalMgrsToPoint},
  };
  for (const Entry &e : entries) {
    // Handlers are attached by name, so each name must match the built-in table. One that is not
    // found is passed over without an error and its handler is not registered.
    const int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
