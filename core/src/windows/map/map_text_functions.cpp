// The text built-ins that need a map window's display: CreateText places a text object at
// a point by anchor position and offset, sized so that the current font's point size shows
// at the map's present zoom; TextSize gives the point size a text object shows at in a map
// (the font fitted to its box as the window's pixels see it), or in a layout the size the
// text keeps. Both measure on the window's
// own bitmap, which is what the map draws on.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "windows/map/map_window.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "objects/object_values.h"
#include "render/style_clause.h"
#include "render/text_objects.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Argument 1: a window of the list (590 otherwise), its id given back.
bool WindowArgument(Value *top, const BuiltinFunctionRow *row, FwObject *window) {
  std::int64_t id = 0;
  if (!ValueToInt64(BuiltinArgument(top, row, 1), &id)) {
    PostBadArgument(row, 1);
    return false;
  }
  if (!IsWindowInList(static_cast<FwObject>(id))) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
    PostError(4, kMsgBadWindowHandle, text, nullptr);
    return false;
  }
  *window = static_cast<FwObject>(id);
  return true;
}

// The surface text is measured on: the window's bitmap, made when it has none yet.
FwObject MeasuringDevice(FwObject window) {
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  return GetOffscreenMeasuringSurface(window);
}

bool DoubleArgument(Value *top, const BuiltinFunctionRow *row, int k, double *out) {
  if (!ValueToDouble(BuiltinArgument(top, row, k), out) || !std::isfinite(*out)) {
    PostBadArgument(row, k);
    return false;
  }
  return true;
}

int StoreFloat(Value *slot, double d) {
  FreeValue(slot);
  SetValueFromDouble(d, kTagFloat, slot);
  return 1;
}

int EvalTextSize(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  FwObject window = 0;
  if (!WindowArgument(top, row, &window)) return 0;
  ObjectHandle object = nullptr;
  CoordSys cs{};
  int index = 0;
  if (ObjectFromValue(BuiltinArgument(top, row, 2), &object, &cs, &index)) return PostBadArgument(row, 2);
  int ok = 0;
  double size = 0;
  if (object->type != kObjText) {
    char type[64] = "";
    GetObjectTypeName(object, type, sizeof type);
    PostError(4, kMsgObjectTypeNotAllowed, ArgumentNumberTexts[2], type);
  } else if (object->u.text.font.pointSize != 0) {
    // A text that keeps its own point size belongs to a layout, which shows it at that
    // size; a map has no size of its own to give for it.
    int type = 0;
    if (GetWindowTypeAndData(window, &type, nullptr) && type == kWinLayout) {
      size = object->u.text.font.pointSize;
      ok = 1;
    } else {
      PostError(4, kMsgLayoutWindowRequired, nullptr, nullptr);
    }
  } else if (MapWindowRecord *map = GetMapRecord(window)) {
    // Measured in the map's own projection (the cosmetic layer's system), where the text's
    // box and height keep their shape on the way to the window's pixels.
    CoordSys inMap{};
    GetMapCosmeticCoordSys(map, &inMap);
    CoordTransform toMap;
    InitCoordTransform(&toMap, &cs, &inMap);
    TransformObject(object, &toMap);
    DisplayContext ctx;
    InitCoordTransform(&ctx, &map->cs, &inMap);
    DblRect box{};
    GetTextBoxInDisplay(object, &ctx, &box);
    // The box went through whole grid units and back: half a pixel more, so that the size
    // the text was laid out with still fits.
    box.y2 += box.y2 >= box.y1 ? 0.5 : -0.5;
    FontStyle font = object->u.text.font;
    FwObject device = MeasuringDevice(window);
    const int spacing = static_cast<int>((object->u.text.textFlags & kTextSpacingMask) >> 3);
    // No size at all fits a text far too small or too large for any font: 0.
    if (device && FitFontToBox(device, &box, GetTextObjectString(object), -1, spacing, 0, &font))
      size = font.pointSize;
    ok = 1;
  } else {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
  }
  FreeObject(&object);
  if (!ok) return 0;
  return StoreFloat(BuiltinResultSlot(top, row), size);
}

int EvalCreateText(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  FwObject window = 0;
  if (!WindowArgument(top, row, &window)) return 0;
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(window));
    PostError(4, kMsgMapWindowRequired, text, nullptr);
    return 0;
  }
  double x = 0, y = 0, angle = 0;
  if (!DoubleArgument(top, row, 2, &x) || !DoubleArgument(top, row, 3, &y)) return 0;
  const Value *textValue = BuiltinArgument(top, row, 4);
  const char *text = IsStringTag(textValue->tag) ? GetValueString(textValue) : nullptr;
  if (!text || !*text) return PostBadArgument(row, 4);
  if (!DoubleArgument(top, row, 5, &angle)) return 0;
  std::int64_t anchor = 0, offset = 0;
  if (!ValueToInt64(BuiltinArgument(top, row, 6), &anchor)) return PostBadArgument(row, 6);
  if (anchor < 0 || anchor > 8) {
    char n[32];
    std::snprintf(n, sizeof n, "%ld", static_cast<long>(anchor));
    PostError(4, kMsgAnchorOutOfRange, n, nullptr);
    return 0;
  }
  if (!ValueToInt64(BuiltinArgument(top, row, 7), &offset)) return PostBadArgument(row, 7);
  if (offset < 0 || offset > 200) {
    char n[32];
    std::snprintf(n, sizeof n, "%ld", static_cast<long>(offset));
    PostError(4, kMsgOffsetOutOfRange, n, nullptr);
    return 0;
  }
  // The anchor in the cosmetic layer's system, where the text is laid out.
  CoordSys current{}, cosmetic{};
  GetCurrentCoordSys(&current);
  GetMapCosmeticCoordSys(map, &cosmetic);
  const DblPoint p{x, y};
  // An anchor the current system has no place for would be held on the edge of its grid.
  if (!CoordsHavePosition(&p, &current, 1)) {
    PostError(4, kMsgNoPositionInSystem, row->name, nullptr);
    return 0;
  }
  IntPoint inCurrent{}, at{};
  CoordsToIntPoints(&p, &inCurrent, &current, 1);
  CoordTransform toCosmetic;
  InitCoordTransform(&toCosmetic, &current, &cosmetic);
  TransformPointsForward(&inCurrent, &at, &toCosmetic, 1);
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &cosmetic);
  double tenths = std::fmod(angle, 360.0) * 10;
  if (tenths < 0) tenths += 3600;
  // A text of 256 characters or more is never rotated, as Create Text makes it.
  if (std::strlen(text) > kMaxRotatedTextLength) tenths = 0;
  const StyleSet &styles = CurrentStyles();
  FontStyle font = styles.font;
  if (font.pointSize <= 0) font.pointSize = 10;
  FwObject device = MeasuringDevice(window);
  if (!device) return 0;
  ObjectHandle made = MakeLabelTextObject(device, &ctx, &styles.linePen, &font, &at, text,
                                          static_cast<int>(std::lround(tenths)) % 3600,
                                          static_cast<int>(anchor), static_cast<int>(offset));
  if (!made) return 0;
  ObjectRecord *o = LockObject(made);
  // In a map the box carries the size: every display fits the font to it.
  o->u.text.font.pointSize = 0;
  o->u.text.font.sizeFraction = 0;
  InitCoordTransform(&toCosmetic, &cosmetic, &current);
  TransformObject(o, &toCosmetic);
  Value *slot = BuiltinResultSlot(top, row);
  Value v{};
  const int ok = MakeObjectValue(o, GetCurrentCoordSysIndex(), &v);
  UnlockObject(made);
  FreeObject(&made);
  if (!ok) return 0;
  FreeValue(slot);
  *slot = v;
  return 1;
}

}  // namespace

void InstallMapTextFunctions() {
  const struct {
    const char *name;
    BuiltinHandler handler;
  } entries[] = {{"TextSize", EvalTextSize}, {"CreateText", EvalCreateText}};
  for (const auto &e : entries) {
    const int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
