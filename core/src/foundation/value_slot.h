// Setting a built-in function's result slot: each setter frees what the slot held and
// leaves one value of the named type in it. The information functions (TableInfo,
// WindowInfo and their kin) answer through these.
#pragma once

#include <cstdint>

#include "foundation/value.h"

namespace cv {

inline void SlotText(Value *slot, const char *text) {
  FreeValue(slot);
  MakeValue(slot, kTagChar, text ? text : "");
}

inline void SlotSmall(Value *slot, int n) {
  FreeValue(slot);
  *slot = Value{};
  slot->tag = kTagSmallInt;
  slot->u.smallInt = static_cast<std::int16_t>(n);
}

inline void SlotInteger(Value *slot, std::int32_t n) {
  FreeValue(slot);
  *slot = Value{};
  slot->tag = kTagInteger;
  slot->u.integer = n;
}

inline void SlotLogical(Value *slot, bool b) {
  FreeValue(slot);
  *slot = Value{};
  slot->tag = kTagLogical;
  slot->u.logical = b ? 1 : 0;
}

inline void SlotFloat(Value *slot, double d) {
  FreeValue(slot);
  SetValueFromDouble(d, kTagFloat, slot);
}

}  // namespace cv
