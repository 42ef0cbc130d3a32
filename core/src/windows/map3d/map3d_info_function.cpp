// Map3DInfo (also named PrismCorvane): what a 3D window shows, read from its scene: the
// vertical scale, a 3D map's grid resolution, the background, the units of the grid
// values, the window's light, the camera, and a prism map's height expression.
#include <cstdio>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "windows/map3d/map3d_window.h"
#include "foundation/mbstring.h"
#include "foundation/units.h"
#include "foundation/value_slot.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kLastCode = 24;

int EvalMap3DInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int64_t id = 0;
  if (!ValueToInt64(slot, &id)) return PostBadArgument(row, 1);
  std::int16_t code = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  const auto window = static_cast<FwObject>(id);
  int type = 0;
  Map3DState st;
  if (!IsWindowInList(window) || !GetWindowTypeAndData(window, &type, nullptr) || type != kWin3DMap ||
      !GetMap3DState(window, &st)) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
    PostError(4, kMsgNotMap3D, text, nullptr);
    return 0;
  }
  if (code < 1 || code > kLastCode) return PostArgumentOutOfRange(row, 2);
  // A prism map has no grid and a 3D map no height expression: those codes are refused
  // rather than answered with a value that means nothing.
  if ((code == 2 || code == 3) && st.kind != kMap3DGrid) return PostArgumentOutOfRange(row, 2);
  if (code == 24 && st.kind != kMap3DPrism) return PostArgumentOutOfRange(row, 2);
  switch (code) {
    case 1: SlotFloat(slot, st.zScale); return 1;
    case 2: SlotInteger(slot, st.resolution[0]); return 1;
    case 3: SlotInteger(slot, st.resolution[1]); return 1;
    case 4: SlotInteger(slot, static_cast<std::int32_t>(st.background)); return 1;
    case 5: {
      char unit[32] = "";
      if (st.units < 0 || !UnitKeyword(st.units, unit, sizeof unit)) strcpyn(unit, "None", sizeof unit);
      SlotText(slot, unit);
      return 1;
    }
    case 6: case 7: case 8: SlotFloat(slot, st.lightPosition[code - 6]); return 1;
    case 9: SlotInteger(slot, static_cast<std::int32_t>(st.lightColour)); return 1;
    case 10: case 11: case 12: SlotFloat(slot, st.position[code - 10]); return 1;
    case 13: case 14: case 15: SlotFloat(slot, st.focal[code - 13]); return 1;
    case 16: case 17: case 18: SlotFloat(slot, st.viewUp[code - 16]); return 1;
    case 19: case 20: case 21: SlotFloat(slot, st.viewPlaneNormal[code - 19]); return 1;
    case 22: case 23: SlotFloat(slot, st.clipping[code - 22]); return 1;
    default: {
      // The expression as written back, at most 255 characters.
      std::string text = st.expression.substr(0, 255);
      SlotText(slot, text.c_str());
      return 1;
    }
  }
}

}  // namespace

void InstallMap3DInfoFunction() {
  for (const char *name : {"Map3DInfo", "PrismCorvane"}) {
    const int row = FindBuiltinRow(name);
    if (row >= 0) RegisterBuiltinHandler(row, EvalMap3DInfo);
  }
}

}  // namespace cv
