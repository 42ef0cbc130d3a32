// TextSize (window, text object): the point size a text object shows at. A text of a
// layout keeps its point size; a text of a map has none of its own and shows at the size
// that fits its frame in the map's current display.
#include <cstdint>

#include "builtin_table.h"
#include "display_transform.h"
#include "error_stack.h"
#include "map_window.h"
#include "object_operations.h"
#include "object_values.h"
#include "text_objects.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

constexpr unsigned kMsgMapWindowRequired = 313;
constexpr unsigned kMsgLayoutWindowRequired = 315;

int EvalTextSize(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int64_t n = 0;
  if (!ValueToInt64(slot, &n)) return PostBadArgument(row, 1);
  FwObject window = 0;
  int type = 0;
  if (!ResolveWindowArgument(n, &window, &type)) return 0;
  ObjectHandle object = nullptr;
  CoordSys cs;
  int csIndex = 0;
  if (ObjectFromValue(BuiltinArgument(*top, row, 2), &object, &cs, &csIndex) != 0) return PostBadArgument(row, 2);
  int ok = 0;
  double size = 0;
  if (object->type != kObjText) {
    char name[64];
    GetObjectTypeName(object, name, sizeof name);
    PostError(4, kMsgObjectTypeNotAllowed, ArgumentNumberTexts[2], name);
  } else if (object->u.text.font.pointSize != 0) {
    // Layout windows are not built: no window can hold such a text yet.
    if (type != kWinLayout) PostError(4, kMsgLayoutWindowRequired, nullptr, nullptr);
  } else if (MapWindowRecord *map = type == kWinMap ? GetMapRecord(window) : nullptr) {
    // The map's display as its own drawing sets it up, then the text's frame in it.
    CoordSys display = map->cs;
    DblRect view = map->view;
    const IntRect device{0, 0, map->clientWidth > 0 ? map->clientWidth : 1, map->clientHeight > 0 ? map->clientHeight : 1};
    SetDisplayCoordSys(&display, &device, &view);
    DisplayContext ctx;
    InitCoordTransform(&ctx, &display, &cs);
    FontStyle font = object->u.text.font;
    GetTextObjectFrame(map->window ? map->window : window, object, &ctx, &font);
    size = font.pointSize + font.sizeFraction;
    ok = 1;
  } else {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
  }
  FreeObject(&object);
  if (!ok) return 0;
  FreeValue(slot);
  return SetValueFromDouble(size, kTagFloat, slot);
}

}  // namespace

void InstallMapTextFunctions() {
  const int row = FindBuiltinRow("TextSize");
  if (row >= 0) RegisterBuiltinHandler(row, EvalTextSize);
}

}  // namespace cv
