// The object-processing built-in functions of the language (Combine, Erase, Overlap,
// Buffer, ConvexHull, Offset, ObjectDistance, ConnectObjects and the rest of the 27):
// one handler converts the arguments by each function's signature, checks object types,
// ranges and units, brings the second object into the first one's coordinate system,
// runs the object operation and stores the result in the first object's system. The
// language's built-in table receives the handler when the objects layer is installed.
#include <cmath>
#include <cstring>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "objects/object_values.h"
#include "foundation/units.h"
#include <cstdio>
#include "foundation/message_ids.h"
#include "objects/topology_session.h"

namespace cv {

namespace {

// These values number separate tests and are not bits to combine: kSectioned is 3, yet it is not
// kCurve together with kArea. PassesMask compares them one by one.
enum Mask : std::uint32_t {
  kAny = 0,
  kCurve = 1,      // no point, text, multipoint, collection
  kArea = 2,       // region, rectangle, rounded rectangle, ellipse, frame
  kSectioned = 3,  // polyline, region
  kClosable = 4,   // no point, line, text, multipoint, collection
  kNoText = 5,
};

// A mask without a case of its own, kAny among them, lets every type pass, so a new mask needs a
// case here before it restricts anything.
bool PassesMask(int type, int mask) {
  switch (mask) {
    case kCurve:
      return type != kObjPoint && type != kObjText && type != kObjMultipoint && type != kObjCollection;
    case kArea:
      return type == kObjRegion || type == kObjRect || type == kObjRoundrect || type == kObjEllipse ||
             type == kObjFrame;
    case kSectioned:
      return type == kObjPolyline || type == kObjRegion;
    case kClosable:
      return type != kObjPoint && type != kObjLine && type != kObjText && type != kObjMultipoint &&
             type != kObjCollection;
    case kNoText:
      return type != kObjText;
    default:
      return true;
  }
}

// Short names let a row of the table below read like an argument list. The string kind has no case
// in the parser and is handled by its default branch.
constexpr std::uint8_t O = kTagObject, I = kTagInteger, S = kTagSmallInt, F = kTagFloat, L = kTagLogical,
                       C = kTagBorrowedString;

// What each function takes: the kinds of its arguments in order, and the object types its
// first and (when checked) second object may be.
struct ObjectFunctionRule {
  // The signature holds up to five kinds and unused places are zero. The parser reads as many as
  // the built-in row has arguments, so the row's count must agree with the signature.
  std::uint16_t id;
  std::uint8_t signature[5];
  std::uint8_t firstMask, secondMask;
  bool checkSecond;
};

// Ids run from 2576 to 2603 without 2586. Where the last field is false the second mask is not
// looked at; some of those functions, such as Combine and RotateAtPoint, test their second object
// elsewhere.
const ObjectFunctionRule kRules[] = {
    {2576, {O, O}, kCurve, kCurve, true},                 // OverlayNodes
    {2577, {O, O, S}, kCurve, kCurve, true},              // IntersectNodes
    {2578, {O, O}, kCurve, kCurve, true},                 // Overlap
    {2579, {O, O}, kCurve, kArea, true},                  // Erase
    {2580, {O, I, I, I, S}, kSectioned, kAny, false},     // ExtractNodes
    {2581, {O, O}, kNoText, kAny, false},                 // Combine
    {2582, {O}, kClosable, kAny, false},                  // ConvertToRegion
    {2583, {O}, kCurve, kAny, false},                     // ConvertToPline
    {2584, {O, O}, kArea, kArea, true},                   // ProportionOverlap
    {2585, {O, O}, kArea, kArea, true},                   // AreaOverlap
    {2587, {O, I, F, C}, kNoText, kAny, false},           // Buffer
    {2588, {O, I, F, C}, kNoText, kAny, false},           // CartesianBuffer
    {2589, {O}, kNoText, kAny, false},                    // ConvexHull
    {2590, {O, F}, kAny, kAny, false},                    // Rotate
    {2591, {O, F, O}, kAny, kAny, false},                 // RotateAtPoint
    {2592, {O, F, F, C}, kAny, kAny, false},              // Offset
    {2593, {O, F, F, C}, kAny, kAny, false},              // SphericalOffset
    {2594, {O, F, F, C}, kAny, kAny, false},              // CartesianOffset
    {2595, {O, F, F, C}, kAny, kAny, false},              // OffsetXY
    {2596, {O, F, F, C}, kAny, kAny, false},              // SphericalOffsetXY
    {2597, {O, F, F, C}, kAny, kAny, false},              // CartesianOffsetXY
    {2598, {O, O, C}, kNoText, kAny, false},              // ObjectDistance
    {2599, {O, O, C}, kNoText, kAny, false},              // SphericalObjectDistance
    {2600, {O, O, C}, kNoText, kAny, false},              // CartesianObjectDistance
    {2601, {O, O, L}, kNoText, kAny, false},              // ConnectObjects
    {2602, {O, O, L}, kNoText, kAny, false},              // SphericalConnectObjects
    {2603, {O, O, L}, kNoText, kAny, false},              // CartesianConnectObjects
};

// Null for an id without a rule; EvalObjectFunction then reports the call as a bad argument.
const ObjectFunctionRule *FindRule(std::uint16_t id) {
  for (const ObjectFunctionRule &s : kRules)
    if (s.id == id) return &s;
  return nullptr;
}

// The converted arguments, by kind in argument order.
struct ObjectFunctionArgs {
  // Each array is as long as the largest number of arguments of its kind in one rule: three
  // integers for ExtractNodes, two objects, two floats. A rule that takes more needs a longer
  // array, as the parser does not check the index.
  ObjectHandle objects[2] = {nullptr, nullptr};
  CoordSys systems[2];
  int csIndexes[2] = {0, 0};
  int objectArgs[2] = {0, 0};  // argument numbers of the objects
  std::int16_t smallInts[2] = {0, 0};
  std::int32_t integers[3] = {0, 0, 0};
  double floats[2] = {0, 0};
  int logicals[1] = {0};
  const char *texts[1] = {nullptr};
  int textArg = 0;
  // Releases the objects on every way out of the handler, including its early returns. That makes
  // the struct their sole owner, so it must not be copied.
  ~ObjectFunctionArgs() {
    FreeObject(&objects[0]);
    FreeObject(&objects[1]);
  }
};

// Sorts the arguments by kind, each kind with its own counter: for Offset the object goes to
// objects[0], the two numbers to floats[0] and floats[1], and the unit to texts[0]. Returns 0 with
// a message posted at the first argument that does not convert; objects read up to then are
// released by the destructor.
int ParseObjectFunctionArgs(Value *top, const BuiltinFunctionRow *row, const ObjectFunctionRule &rule,
                            ObjectFunctionArgs *args) {
  const int n = BuiltinArgumentCount(row);
  int nObj = 0, nSmall = 0, nInt = 0, nFloat = 0, nLogical = 0, nText = 0;
  for (int k = 1; k <= n; ++k) {
    Value *v = BuiltinArgument(top, row, k);
    switch (rule.signature[k - 1]) {
      case kTagObject: {
        const unsigned message =
            ObjectFromValue(v, &args->objects[nObj], &args->systems[nObj], &args->csIndexes[nObj]);
        if (message) {
          PostObjectValueError(message, v, row->name, ArgumentNumberTexts[k]);
          return 0;
        }
        // Remembers which argument the object came from, so that later messages can name it: in
        // RotateAtPoint the second object is argument 3.
        args->objectArgs[nObj++] = k;
        break;
      }
      case kTagSmallInt:
        if (!ValueToShort(v, &args->smallInts[nSmall++])) return PostBadArgument(row, k);
        break;
      case kTagInteger:
        if (!ValueToLong(v, &args->integers[nInt++])) return PostBadArgument(row, k);
        break;
      case kTagFloat:
        if (!ValueToDouble(v, &args->floats[nFloat++])) return PostBadArgument(row, k);
        break;
      case kTagLogical:
        // This conversion has no failure path here, unlike the other kinds.
        args->logicals[nLogical++] = ValueToBool(v) ? 1 : 0;
        break;
      default: {
        // The tag is tested first, so a number is not accepted where a unit name belongs.
        const char *text = IsStringTag(v->tag) ? GetValueString(v) : nullptr;
        if (!text) return PostBadArgument(row, k);
        args->texts[nText++] = text;
        args->textArg = k;
        break;
      }
    }
  }
  return 1;
}

// Returns 0 so that a check can post and leave in one statement.
int PostTypeNotAllowed(int argument, const ObjectRecord *object) {
  char name[64];
  GetObjectTypeName(object, name, sizeof name);
  PostError(4, kMsgObjectTypeNotAllowed, ArgumentNumberTexts[argument], name);
  return 0;
}

// The checks of the arguments; the unit found for the functions that take one.
int CheckObjectFunctionArgs(const BuiltinFunctionRow *row, const ObjectFunctionRule &rule, ObjectFunctionArgs *args,
                            int *unit) {
  const ObjectRecord *first = args->objects[0];
  // The masks come first, so the cases below can rely on the first object's type having passed.
  if (!PassesMask(first->type, rule.firstMask)) return PostTypeNotAllowed(args->objectArgs[0], first);
  if (rule.checkSecond && args->objects[1] && !PassesMask(args->objects[1]->type, rule.secondMask))
    return PostTypeNotAllowed(args->objectArgs[1], args->objects[1]);
  switch (rule.id) {
    case 2577:
      if (args->smallInts[0] < 1 || args->smallInts[0] > 7) return PostArgumentOutOfRange(row, 3);
      break;
    case 2580: {
      // ResolveNodeNumbers takes the numbers by address, so it gets copies here and the arguments
      // stay as the user gave them. The handler resolves them again before it extracts.
      std::int32_t section = args->integers[0], begin = args->integers[1], end = args->integers[2];
      std::int32_t count = 0;
      const int bad = ResolveNodeNumbers(first, &section, &begin, &end, args->smallInts[0], kNodeModeRange | 1,
                                         &count, nullptr);
      // A nonzero return serves as the number of the argument to blame.
      if (bad) return PostArgumentOutOfRange(row, bad);
      if (count == 0) return PostArgumentOutOfRange(row, 3);
      break;
    }
    case 2581: {
      for (int i = 0; i < 2; ++i) {
        // Both objects are tested here because the rule leaves the second unchecked. Text can
        // occur only as the second one, since the mask has already refused it as the first.
        const int t = args->objects[i]->type;
        const bool ok = t == kObjPoint || t == kObjMultipoint || t == kObjLine || t == kObjArc ||
                        t == kObjPolyline || t == kObjRegion || t == kObjRect || t == kObjRoundrect ||
                        t == kObjEllipse || t == kObjText || t == kObjCollection;
        if (!ok) {
          PostError(4, kMsgCombineType, nullptr, nullptr);
          return 0;
        }
      }
      break;
    }
    case 2587: case 2588:
      // Only the verdict matters here, so no limits are asked for.
      if (!GetBufferResolutionLimits(args->integers[0], nullptr, nullptr, nullptr)) return PostArgumentOutOfRange(row, 2);
      break;
    case 2590: case 2591: {
      const int t = first->type;
      // A point cannot be turned about itself, but it can be turned about another point, so it is
      // refused for 2590 and accepted for 2591. Frames and text are refused for both.
      if ((t == kObjPoint && rule.id == 2590) || t == kObjFrame || t == kObjText) {
        char name[64];
        GetObjectTypeName(first, name, sizeof name);
        PostError(4, kMsgRotateType, name, nullptr);
        return 0;
      }
      // An angle whose tenths are no finite number turns by nothing one can name.
      if (!std::isfinite(std::trunc(args->floats[0] * 10))) return PostArgumentOutOfRange(row, 2);
      break;
    }
    default:
      break;
  }
  // Functions without a unit argument skip this and keep the unit the handler set beforehand.
  if (args->texts[0] && unit) {
    if (!UnitFromKeyword(args->texts[0], unit)) {
      PostError(4, 606, args->texts[0], nullptr);
      return 0;
    }
    // A name that is known but does not measure length, an area unit for instance, gets a message
    // of its own.
    if (!IsLinearUnit(*unit)) {
      PostError(4, 646, args->texts[0], nullptr);
      return 0;
    }
  }
  return 1;
}

// Brings the second object into the first one's coordinate system.
void AlignSecondObjectCoordSys(ObjectFunctionArgs *args) {
  // Equal indexes mean the same system, which saves the full comparison. The call also returns
  // here when there is no second object.
  if (!args->objects[1] || args->csIndexes[0] == args->csIndexes[1]) return;
  if (CoordSysIdentical(&args->systems[0], &args->systems[1])) return;
  CoordTransform transform;
  InitCoordTransform(&transform, &args->systems[1], &args->systems[0]);
  // The second object is rewritten in place and its index and system are updated with it, so that
  // later steps see a consistent pair. For RotateAtPoint this also brings the centre of rotation
  // into the first object's system.
  TransformObject(args->objects[1], &transform);
  args->csIndexes[1] = args->csIndexes[0];
  args->systems[1] = args->systems[0];
}

// The method a Spherical or Cartesian form asks for, after the check; false with 1441
// or 1440 posted when the system refuses it. The plain form takes what is allowed.
bool ResolveMethod(int asked, bool plain, const CoordSys *cs, int *method) {
  int m = asked;
  if (plain) {
    // The last argument 1 lets the check replace the method with one the system allows; with 0, as
    // below, it only judges.
    CheckDistanceMethod(&m, cs, nullptr, nullptr, 1);
    *method = m;
    return true;
  }
  if (!CheckDistanceMethod(&m, cs, nullptr, nullptr, 0)) {
    PostError(4, asked == kMeasureSpherical ? kMsgSphericalNotPossible : kMsgCartesianNotPossible, nullptr, nullptr);
    return false;
  }
  *method = asked;
  return true;
}

// Moves a copy by separate distances along x and y. Each is measured at the centre of the object's
// box, the centre is moved in coordinate units, and the grid offset found for it is applied to the
// whole object. The caller owns the copy.
ObjectHandle OffsetObjectXY(const ObjectRecord *object, double x, double y, int units, int method,
                            const CoordSys *cs) {
  ObjectHandle copy = DuplicateObject(object);
  if (!copy) return nullptr;
  IntPoint centre;
  IntRectCenterSafe(&copy->mbr, &centre);
  double dx = 0, dy = 0, unused = 0;
  // A zero distance is not measured, and its step stays 0. Each call fills both steps, so the one
  // across the axis goes to a throwaway variable.
  if (x != 0) SetIntSegmentLength(&centre, std::fabs(x), &dx, &unused, cs, units, method);
  if (y != 0) SetIntSegmentLength(&centre, std::fabs(y), &unused, &dy, cs, units, method);
  DblPoint c;
  IntPointsToCoords(&centre, &c, cs, 1);
  // Lengths are measured without sign and the direction is restored here: x = -3 and y = 0 move
  // the centre left by the measured step and leave its y unchanged.
  DblPoint moved{c.x + (x < 0 ? -dx : dx), c.y + (y < 0 ? -dy : dy)};
  IntPoint target;
  CoordsToIntPoints(&moved, &target, cs, 1);
  // The subtraction is done in 64 bits because the difference of two grid coordinates may not fit
  // in 32, and signed overflow is undefined.
  OffsetObject(copy, static_cast<std::int32_t>(static_cast<std::int64_t>(target.x) - centre.x),
               static_cast<std::int32_t>(static_cast<std::int64_t>(target.y) - centre.y));
  return copy;
}

// Only 950 selects the widget path; the initial 0 and the stored 400 both stay with the native
// engine. The two functions take their arguments in different orders.
ObjectHandle BufferObjectForFunction(const ObjectRecord *object, std::int32_t resolution, double width, int units,
                                     int method, const CoordSys *cs) {
  if (GetBufferEngineVersion() == 950) return BufferObjectByWidget(object, width, units, method, resolution, cs);
  return BufferObjectNative(object, width, units, method, resolution, cs, nullptr);
}

// A function that stopped because an area could not be repaired (its memory ran out):
// the rows whose objects it could not use are named, one message each, so that the user
// knows where the statement stopped. The objects named are those read from a table's row
// whose areas are not valid (a valid one needs no repair).
void NameUnrepairedRows(Value *top, const BuiltinFunctionRow *row, const ObjectFunctionArgs &args,
                        std::uint16_t errorsBefore) {
  // Looks for the repair message among the entries from errorsBefore on, so that one left by an
  // earlier statement does not count. The upper bound kErrorEntries keeps the index inside the
  // array.
  const ErrorStack *stack = GetErrorStack();
  bool repairFailed = false;
  for (int i = errorsBefore; stack && i < stack->postCount && i < kErrorEntries; ++i)
    repairFailed = repairFailed || stack->entries[i].id == kMsgRepairNotMade;
  if (!repairFailed) return;
  const ValueHooks &hooks = GetValueHooks();
  // The hook is optional; without it no row can be named and the messages already posted stand
  // alone.
  if (!hooks.rowSourceName) return;
  for (int i = 0; i < 2 && args.objects[i]; ++i) {
    const Value *v = BuiltinArgument(top, row, args.objectArgs[i]);
    // The value must still be the argument as passed, since its row source is read below. This
    // works because the handler frees the result slot on success only.
    if (!v || v->tag != kTagRowObject || !IsAreaObject(args.objects[i]->type)) continue;
    char table[64] = "";
    std::int32_t at = 0;
    hooks.rowSourceName(v->u.rowSource, table, sizeof table, &at);
    // Rows count from 1, so the initial 0 and an empty table name both mean that the hook supplied
    // nothing.
    if (at < 1 || !table[0]) continue;
    if (!AreaNeedsRepair(args.objects[i], &args.systems[i])) continue;
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(at));
    PostError(4, kMsgStoppedAtRow, table, number);
  }
}

// One handler serves all the functions and tells them apart by the row's id. It parses, checks and
// aligns, then runs the operation, then stores an object or a number. Each step depends on the one
// before; in particular the switch below takes the types as checked and both objects as sharing
// one system. It returns 0 after a failure.
int EvalObjectFunction(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const ObjectFunctionRule *rule = FindRule(BuiltinId(row));
  if (!rule) return PostBadArgument(row, 1);
  ObjectFunctionArgs args;
  if (!ParseObjectFunctionArgs(top, row, *rule, &args)) return 0;
  // CheckObjectFunctionArgs overwrites this when the call names a unit.
  int unit = kUnitMile;
  const int checked = CheckObjectFunctionArgs(row, *rule, &args, &unit);
  args.texts[0] = nullptr;  // the texts stay the arguments'; nothing to release
  if (!checked) return 0;
  // Must come before the operations, which are given one system for both objects.
  AlignSecondObjectCoordSys(&args);
  const CoordSys *cs = &args.systems[0];
  const ObjectRecord *a = args.objects[0], *b = args.objects[1];

  ObjectHandle result = nullptr;
  bool isNumber = false, haveNumber = false;
  double number = 0;
  const std::uint16_t id = rule->id;
  // Taken after the checks and the alignment, so that the end of the function can tell whether the
  // operation itself posted anything. Without a stack it is 0.
  const std::uint16_t errorsBefore = GetErrorStack() ? GetErrorStack()->entryCount : 0;
  switch (id) {
    case 2576: result = OverlayObjectNodes(a, b, cs); break;
    case 2577: result = IntersectObjectNodes(a, b, args.smallInts[0], cs); break;
    case 2578: result = OverlapObjects(a, b, cs); break;
    case 2579: result = EraseObject(a, b, cs); break;
    case 2580: {
      std::int32_t section = args.integers[0], begin = args.integers[1], end = args.integers[2];
      std::int32_t count = 0;
      // The check resolved copies, so the numbers are resolved again with the same mode. Its
      // success is already established, and the return value is not needed.
      ResolveNodeNumbers(a, &section, &begin, &end, args.smallInts[0], kNodeModeRange | 1, &count, nullptr);
      result = ExtractObjectNodes(a, section, begin, end, args.smallInts[0] != 0);
      break;
    }
    case 2581:
      result = GetUnionEngineVersion() == 950 ? CombineObjectsS2(a, b, cs) : CombineObjects(a, b, cs);
      break;
    case 2582: result = ConvertToPolyObjectDefault(a, 1); break;
    case 2583: result = ConvertToPolyObjectDefault(a, 0); break;
    case 2584:
      isNumber = true;
      // False means that no overlap could be measured, and the call then ends in an error instead
      // of a share of 0.
      haveNumber = ComputeProportionOverlap(a, b, &number, cs);
      break;
    case 2585:
      isNumber = true;
      haveNumber = ComputeAreaOverlap(a, b, &number, cs, CurrentAreaUnits(), 0);
      break;
    case 2587: case 2588:
      result = BufferObjectForFunction(a, args.integers[0], args.floats[0], unit,
                                       id == 2587 ? kMeasureSpherical : kMeasureCartesian, cs);
      break;
    case 2589: result = ConvexHullObject(a, cs); break;
    case 2590: case 2591: {
      IntPoint centre;
      if (id == 2591) {
        // The rule does not test the second object, so its type is checked here, before its
        // coordinates are read from the union.
        if (!b || b->type != kObjPoint) {
          PostError(4, kMsgRotatePoint, nullptr, nullptr);
          return 0;
        }
        centre = IntPoint{b->u.point.x, b->u.point.y};
      } else {
        GetObjectAnchorPoint(a, &centre);
      }
      result = DuplicateObject(a);
      // Whole turns change nothing: the tenths are taken within one turn, so that any
      // angle, however large, turns the object by what it means.
      const double tenths = std::fmod(std::trunc(args.floats[0] * 10), 3600.0);
      // Whole tenths of a degree are used, and the sign is kept: 370.25 gives 3702 tenths, which
      // reduce to 102 or 10.2 degrees, while -45 gives -450. The reduced value is below 3600 in
      // size, so the cast cannot overflow.
      if (result) RotateObjectNodes(result, cs, &centre, static_cast<std::int32_t>(tenths));
      break;
    }
    case 2592: case 2593: case 2594: case 2595: case 2596: case 2597: {
      // The six ids form two groups of three in the same order: 2596 gives xy true and form (2596
      // - 2592) % 3 = 1, the spherical form.
      const bool xy = id >= 2595;
      const int form = (id - 2592) % 3;  // 0 plain, 1 spherical, 2 cartesian
      int method = 0;
      // The refusal has already been posted, so the handler leaves at once and does not add the
      // general message below.
      if (!ResolveMethod(form == 2 ? kMeasureCartesian : kMeasureSpherical, form == 0, cs, &method)) return 0;
      result = xy ? OffsetObjectXY(a, args.floats[0], args.floats[1], unit, method, cs)
                  : OffsetObjectCopy(a, args.floats[1], args.floats[0], unit, method, cs);
      break;
    }
    case 2598: case 2599: case 2600: {
      const int form = id - 2598;
      int method = 0;
      if (!ResolveMethod(form == 2 ? kMeasureCartesian : kMeasureSpherical, form == 0, cs, &method)) return 0;
      const ConnectionOptions options{method, 0};
      isNumber = true;
      number = ComputeObjectDistance(1, a, b, cs, unit, &options);
      // A negative number is the failure mark of ComputeObjectDistance; 0 is a valid distance.
      haveNumber = number >= 0;
      break;
    }
    case 2601: case 2602: case 2603: {
      const int form = id - 2601;
      int method = 0;
      if (!ResolveMethod(form == 2 ? kMeasureCartesian : kMeasureSpherical, form == 0, cs, &method)) return 0;
      const ConnectionOptions options{method, 0};
      result = ConnectObjects(args.logicals[0], a, b, cs, &options);
      break;
    }
    default:
      break;
  }

  Value *slot = BuiltinResultSlot(top, row);
  // A number needs its own flag because 0 is a valid result, while for an object null already
  // means that there is none.
  if (isNumber ? haveNumber : result != nullptr) {
    // Old contents are released only now that a result exists. On failure the slot is left alone,
    // so NameUnrepairedRows can still read the arguments.
    FreeValue(slot);
    if (isNumber) return SetValueFromDouble(number, kTagFloat, slot);
    // The result lies in the first object's system, so it is stored under that index. The handle
    // is released afterwards, whether or not the value could be made.
    const int ok = MakeObjectValue(result, args.csIndexes[0], slot);
    FreeObject(&result);
    return ok;
  }
  const ErrorStack *stack = GetErrorStack();
  // The general message appears only if the operation posted nothing, so that a more exact reason
  // is not buried under it.
  if (!stack || stack->entryCount == errorsBefore) PostError(4, kMsgNoResult, row->name, nullptr);
  else NameUnrepairedRows(top, row, args, errorsBefore);
  return 0;
}

}  // namespace

// Binds each name to the shared handler. The names must match those whose ids have a rule above: a
// bound function without a rule would report its first argument as bad on every call.
void InstallObjectFunctions() {
  static const char *const names[] = {
      "OverlayNodes", "IntersectNodes", "Overlap", "Erase", "ExtractNodes", "Combine", "ConvertToRegion",
      "ConvertToPline", "ProportionOverlap", "AreaOverlap", "Buffer", "CartesianBuffer", "ConvexHull",
      "Rotate", "RotateAtPoint", "Offset", "SphericalOffset", "CartesianOffset", "OffsetXY",
      "SphericalOffsetXY", "CartesianOffsetXY", "ObjectDistance", "SphericalObjectDistance",
      "CartesianObjectDistance", "ConnectObjects", "SphericalConnectObjects", "CartesianConnectObjects"};
  for (const char *name : names) {
    // A negative row means that the built-in table does not have the name; it is skipped without a
    // message and the rest are still bound.
    const int row = FindBuiltinRow(name);
    if (row >= 0) RegisterBuiltinHandler(row, EvalObjectFunction);
  }
}

}  // namespace cv
