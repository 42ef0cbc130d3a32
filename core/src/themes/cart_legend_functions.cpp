// LegendInfo, LegendFrameInfo and LegendStyleInfo: a cartographic legend window, its
// frames and the style rows of a frame, as a program reads them.
#include <cstdio>
#include <string>

#include "builtin_table.h"
#include "cart_legend.h"
#include "clause_parsers.h"
#include "error_stack.h"
#include "theme_record.h"
#include "units.h"
#include "value.h"
#include "value_slot.h"
#include "window_registry.h"

namespace cv {

namespace {

constexpr unsigned kMsgNoSuchWindow = 590;
constexpr unsigned kMsgLegendRequired = 4112;

int PostNumber(unsigned message, long long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
  PostError(4, message, text, nullptr);
  return 0;
}

// Argument 1: a cartographic legend window.
CartLegendRecord *LegendArgument(Value *top, const BuiltinFunctionRow *row) {
  std::int32_t n = 0;
  if (!ValueToLong(BuiltinArgument(top, row, 1), &n)) {
    PostBadArgument(row, 1);
    return nullptr;
  }
  const FwObject w = static_cast<FwObject>(n);
  if (!IsWindowInList(w)) {
    PostNumber(kMsgNoSuchWindow, n);
    return nullptr;
  }
  CartLegendRecord *r = GetCartLegendRecord(w);
  if (!r) PostNumber(kMsgLegendRequired, n);
  return r;
}

CartFrame *FrameArgument(Value *top, const BuiltinFunctionRow *row, CartLegendRecord *r, std::int32_t *number) {
  if (!ValueToLong(BuiltinArgument(top, row, 2), number)) {
    PostBadArgument(row, 2);
    return nullptr;
  }
  if (*number < 1 || *number > static_cast<std::int32_t>(r->frames.size())) {
    PostNumber(kMsgCartNoSuchFrame, *number);
    return nullptr;
  }
  return r->frames[static_cast<std::size_t>(*number - 1)].get();
}

int CodeArgument(Value *top, const BuiltinFunctionRow *row, int k, std::int16_t *code) {
  if (!ValueToShort(BuiltinArgument(top, row, k), code)) return PostBadArgument(row, k);
  return 1;
}

double PaperUnits(double inches) {
  double out = inches;
  const int unit = GetUnitsInForce(kUnitKindPaper);
  if (unit >= 0 && unit != kUnitInch) ConvertUnits(&out, unit, inches, kUnitInch);
  return out;
}

int StoreFont(Value *slot, const FontStyle &font) {
  FreeValue(slot);
  return MakeFontValue(&font, slot);
}

int StorePen(Value *slot, const PenStyle &pen) {
  FreeValue(slot);
  if (!MakeValue(slot, kTagPen, 1, 2, 0)) return 0;
  *slot->u.pen = pen;
  return 1;
}

int EvalLegendInfo(Value **top, const BuiltinFunctionRow *row) {
  CartLegendRecord *r = LegendArgument(*top, row);
  if (!r) return 0;
  std::int16_t code = 0;
  if (!CodeArgument(*top, row, 2, &code)) return 0;
  Value *slot = BuiltinArgument(*top, row, 1);
  switch (code) {
    case 1: SlotInteger(slot, static_cast<std::int32_t>(r->map)); return 1;
    case 2: SlotSmall(slot, r->arrangement == -1 ? 3 : r->arrangement == 1 ? 2 : 1); return 1;
    case 3: SlotInteger(slot, static_cast<std::int32_t>(r->frames.size())); return 1;
    case 4: SlotInteger(slot, r->styleSize == kCartSmall ? 0 : 1); return 1;
    default: return PostArgumentOutOfRange(row, 2);
  }
}

int EvalLegendFrameInfo(Value **top, const BuiltinFunctionRow *row) {
  CartLegendRecord *r = LegendArgument(*top, row);
  if (!r) return 0;
  std::int32_t number = 0;
  CartFrame *f = FrameArgument(*top, row, r, &number);
  if (!f) return 0;
  std::int16_t code = 0;
  if (!CodeArgument(*top, row, 3, &code)) return 0;
  Value *slot = BuiltinArgument(*top, row, 1);
  const bool theme = IsCartThemeFrame(f);
  MapWindowRecord *map = r->map && IsWindowInList(r->map) ? GetMapRecord(r->map) : nullptr;
  switch (code) {
    case 1: SlotSmall(slot, theme ? 2 : 1); return 1;
    case 2: SlotSmall(slot, map ? GetMapLayerIndex(map, f->source) + 1 : 0); return 1;
    case 3: SlotLogical(slot, f->automatic); return 1;
    case 4: SlotFloat(slot, PaperUnits(f->x)); return 1;
    case 5: SlotFloat(slot, PaperUnits(f->y)); return 1;
    case 6: SlotFloat(slot, PaperUnits(f->width)); return 1;
    case 7: SlotFloat(slot, PaperUnits(f->height)); return 1;
    case 8: SlotText(slot, theme && f->source ? f->source->theme->legendTitle : f->title.c_str()); return 1;
    case 9: return StoreFont(slot, f->titleFont);
    case 10: SlotText(slot, theme && f->source ? f->source->theme->legendSubtitle : f->subtitle.c_str()); return 1;
    case 11: return StoreFont(slot, f->subtitleFont);
    case 12: return StorePen(slot, f->border);
    case 13: SlotInteger(slot, theme ? 0 : static_cast<std::int32_t>(f->rows.size())); return 1;
    case 14: SlotLogical(slot, map && f->source && IsLayerDisplayed(map, f->source)); return 1;
    case 15: SlotText(slot, theme ? "" : f->styleColumn.c_str()); return 1;
    case 16: SlotText(slot, theme ? "" : f->labelExpression.c_str()); return 1;
    default: return PostArgumentOutOfRange(row, 3);
  }
}

int EvalLegendStyleInfo(Value **top, const BuiltinFunctionRow *row) {
  CartLegendRecord *r = LegendArgument(*top, row);
  if (!r) return 0;
  std::int32_t number = 0;
  CartFrame *f = FrameArgument(*top, row, r, &number);
  if (!f) return 0;
  if (IsCartThemeFrame(f)) return PostNumber(kMsgCartThemeFrameRows, number);
  std::int32_t rowNumber = 0;
  if (!ValueToLong(BuiltinArgument(*top, row, 3), &rowNumber)) return PostBadArgument(row, 3);
  if (rowNumber < 1 || rowNumber > static_cast<std::int32_t>(f->rows.size()))
    return PostNumber(kMsgCartRowOutOfRange, rowNumber);
  std::int16_t code = 0;
  if (!CodeArgument(*top, row, 4, &code)) return 0;
  const CartRow &styleRow = f->rows[static_cast<std::size_t>(rowNumber - 1)];
  Value *slot = BuiltinArgument(*top, row, 1);
  switch (code) {
    case 1: SlotText(slot, styleRow.text.c_str()); return 1;
    case 2: return StoreFont(slot, f->styleFont);
    case 3:
      // The sample as an object value needs the object layer's value makers.
      PostError(4, kMsgFunctionNotAvailable, "LegendStyleInfo(3)", nullptr);
      return 0;
    default: return PostArgumentOutOfRange(row, 4);
  }
}

}  // namespace

void InstallCartLegendFunctions() {
  RegisterBuiltinHandler(FindBuiltinRow("LegendInfo"), EvalLegendInfo);
  RegisterBuiltinHandler(FindBuiltinRow("LegendFrameInfo"), EvalLegendFrameInfo);
  RegisterBuiltinHandler(FindBuiltinRow("LegendStyleInfo"), EvalLegendStyleInfo);
}

}  // namespace cv
