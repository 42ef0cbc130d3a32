// ButtonPadInfo: a pad found by its title, and whether it floats, its longest row, its
// number of buttons, where it stands (paper units when floating, toolbar slot and row
// when docked) and its window (the docked or the floating one, as it stands).
#include <cstdint>
#include <string>

#include "language/builtins/builtin_table.h"
#include "menus/button_pad_windows.h"
#include "menus/button_pads.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "foundation/units.h"
#include "foundation/value.h"
#include "foundation/value_slot.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kRowButtonPadInfo = 133;

double PaperUnits(double inches) {
  double out = inches;
  const int unit = GetUnitsInForce(kUnitKindPaper);
  if (unit != kUnitInch) ConvertUnits(&out, unit, inches, kUnitInch);
  return out;
}

// Window ids are pointer-wide: an Integer while they fit, else a LargeInt.
void SlotWindowId(Value *slot, std::int64_t n) {
  if (n >= INT32_MIN && n <= INT32_MAX) {
    SlotInteger(slot, static_cast<std::int32_t>(n));
    return;
  }
  FreeValue(slot);
  *slot = Value{};
  slot->tag = kTagLargeInt;
  slot->u.largeInt = n;
}

int EvalButtonPadInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int16_t code = 0;
  if (!IsStringTag(slot->tag)) return PostBadArgument(row, 1);
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  const std::string title = GetValueString(slot) ? GetValueString(slot) : "";
  const ButtonPadRecord *pad = FindButtonPadByName(title.c_str());
  if (!pad) {
    PostError(4, kMsgBadWindowHandle, title.c_str(), nullptr);
    return 0;
  }
  if (code < 1 || code > 6) return PostArgumentOutOfRange(row, 2);
  int buttons = 0;
  for (const PadButtonRecord &b : pad->buttons)
    if (b.kind != kPadSeparator) ++buttons;
  switch (code) {
    case 1: SlotLogical(slot, !pad->docked); break;
    case 2: SlotSmall(slot, LongestPadRow(*pad)); break;
    case 3: SlotSmall(slot, buttons); break;
    case 4:
      if (pad->docked) SlotSmall(slot, pad->toolbarSlot);
      else SlotFloat(slot, PaperUnits(PixelsToInchesX(pad->floatRect[0])));
      break;
    case 5:
      if (pad->docked) SlotSmall(slot, pad->toolbarRow);
      else SlotFloat(slot, PaperUnits(PixelsToInchesY(pad->floatRect[1])));
      break;
    default:
      SlotWindowId(slot, static_cast<std::int64_t>(GetPadWindow(pad)));
      break;
  }
  return 1;
}

}  // namespace

void InstallButtonPadInfo() { RegisterBuiltinHandler(kRowButtonPadInfo, EvalButtonPadInfo); }

}  // namespace cv
