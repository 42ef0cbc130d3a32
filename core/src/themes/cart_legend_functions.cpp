// LegendInfo, LegendFrameInfo and LegendStyleInfo: a cartographic legend window, its
// frames and the style rows of a frame, as a program reads them.
#include <cstdio>
#include <string>

#include "language/builtins/builtin_table.h"
#include "themes/cart_legend.h"
#include "coordsys/coordsys.h"
#include "objects/object_values.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "themes/theme_record.h"
#include "foundation/units.h"
#include "foundation/value.h"
#include "foundation/value_slot.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Three query handlers share one pattern. Each resolves argument 1 to a legend record, then if
// needed a frame, then a row, and last an attribute code, and the first failing step posts an
// error and makes the handler return 0. The answer is written over argument 1's slot, so the
// arguments are read before anything is stored. Theme frames hold no rows of their own, so the row
// queries refuse them. A row's sample is rebuilt as a map object in legend inches, using the same
// box the window computes for painting.
int PostNumber(unsigned message, long long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
  PostError(4, message, text, nullptr);
  return 0;
}

// Argument 1: a cartographic legend window.
CartLegendRecord *LegendArgument(Value *top, const BuiltinFunctionRow *row) {
  // The checks run from general to specific: a number, then a window in the list, then a legend
  // record on that window. Each failure posts its own message and gives null, so a caller needs no
  // message of its own and just returns 0.
  std::int32_t n = 0;
  if (!ValueToLong(BuiltinArgument(top, row, 1), &n)) {
    PostBadArgument(row, 1);
    return nullptr;
  }
  const FwObject w = static_cast<FwObject>(n);
  if (!IsWindowInList(w)) {
    PostNumber(kMsgBadWindowHandle, n);
    return nullptr;
  }
  CartLegendRecord *r = GetCartLegendRecord(w);
  if (!r) PostNumber(kMsgLegendRequired, n);
  return r;
}

// Frame numbers count from 1, so with three frames 1 to 3 pass and 3 reads index 2. The number is
// handed back as well, because a caller may name it in a later error. The pointer returned is
// borrowed; the legend record owns the frame.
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

// Frames are kept in inches. With centimetres in force 2 inches is reported as 5.08; a negative
// unit, or inches themselves, leaves the value as it is.
double PaperUnits(double inches) {
  double out = inches;
  const int unit = GetUnitsInForce(kUnitKindPaper);
  if (unit >= 0 && unit != kUnitInch) ConvertUnits(&out, unit, inches, kUnitInch);
  return out;
}

// The slot still holds argument 1 when the result is ready, so that value is released before the
// font takes its place.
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

// The legend area's system: a non-earth plane in inches, as the frames are placed.
bool LegendAreaSystem(CoordSys *cs, int *index) {
  return CoordSysFromClauseText(cs, "CoordSys NonEarth Units \"in\" Bounds (0, 0) (600, 600)", 1) &&
         FindOrAddCoordSys(cs, index);
}

// The first corner is the lower left and the second the upper right, as y grows upward in the
// legend area. Null means that the object could not be made.
ObjectHandle SampleRect(const CoordSys &cs, double l, double t, double rt, double b, const StyleEntry &s) {
  ObjectHandle h = MakeSimpleObject(kObjRect, {l, b}, {rt, t}, &cs);
  if (h) {
    h->pen = s.borderPen;
    h->brush = s.brush;
  }
  return h;
}

ObjectHandle SampleLine(const CoordSys &cs, double l, double rt, double y, const StyleEntry &s) {
  ObjectHandle h = MakeSimpleObject(kObjLine, {l, y}, {rt, y}, &cs);
  if (h) h->pen = s.linePen;
  return h;
}

ObjectHandle SamplePoint(const CoordSys &cs, double x, double y, const StyleEntry &s) {
  ObjectHandle h = MakeSimpleObject(kObjPoint, {x, y}, {x, y}, &cs);
  if (h) h->u.point.symbol = s.symbol;
  return h;
}

// The row's sample as the frame shows it: a rectangle for a region style, a segment for a
// line, a point for a symbol, and for a collection its parts stacked from the top (point,
// line, region) in one collection.
ObjectHandle SampleObject(const CoordSys &cs, const StyleEntry &s, double l, double t, double rt, double b) {
  const double midX = (l + rt) / 2, midY = (t + b) / 2;
  switch (s.kind) {
    case kEntryRegion: return SampleRect(cs, l, t, rt, b, s);
    case kEntryLine: return SampleLine(cs, l, rt, midY, s);
    case kEntrySymbol: return SamplePoint(cs, midX, midY, s);
    case kEntryCollection: {
      ObjectHandle c = nullptr;
      ObjectRecord *record = nullptr;
      if (!NewObject(&c, &record, kObjCollection, 0)) return nullptr;
      // With t = 3 and b = 0 a third is 1: the point stands at 2.5, the line at 1.5 and the region
      // fills 1 down to 0. A part whose bit is not in partMask stays null and leaves its third
      // empty.
      const double third = (t - b) / 3;
      ObjectHandle parts[3] = {
          (s.partMask & 4) ? SamplePoint(cs, midX, t - third / 2, s) : nullptr,
          (s.partMask & 2) ? SampleLine(cs, l, rt, t - 1.5 * third, s) : nullptr,
          (s.partMask & 1) ? SampleRect(cs, l, b + third, rt, b, s) : nullptr,
      };
      bool ok = true;
      // A failed add does not end the loop, so the handles of the remaining parts are still freed;
      // the failure is acted on afterwards.
      for (ObjectHandle &part : parts) {
        if (part && !AddToCollection(c, part, 1)) ok = false;
        FreeObject(&part);
      }
      if (!ok) FreeObject(&c);
      return c;
    }
    default: return nullptr;
  }
}

// Builds the sample as an object in the legend area's inches. The slot is released only once the
// object exists, so the earlier failures leave argument 1 in place, and the local handle is freed
// whether or not the value could be made.
int StoreSample(Value *slot, const CartLegendRecord *r, const CartFrame *f, int row) {
  double l = 0, t = 0, rt = 0, b = 0;
  CoordSys cs{};
  int index = 0;
  if (!CartRowSampleBox(r, f, row, &l, &t, &rt, &b) || !LegendAreaSystem(&cs, &index)) {
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return 0;
  }
  ObjectHandle h = SampleObject(cs, f->rows[static_cast<std::size_t>(row - 1)].style, l, t, rt, b);
  if (!h) {
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return 0;
  }
  FreeValue(slot);
  const int ok = MakeObjectValueInCs(slot, h, index);
  FreeObject(&h);
  return ok;
}

int EvalLegendInfo(Value **top, const BuiltinFunctionRow *row) {
  CartLegendRecord *r = LegendArgument(*top, row);
  if (!r) return 0;
  std::int16_t code = 0;
  if (!CodeArgument(*top, row, 2, &code)) return 0;
  // The result slot is argument 1 itself. The record and the code have been read by now, so
  // overwriting it loses nothing.
  Value *slot = BuiltinArgument(*top, row, 1);
  switch (code) {
    case 1: SlotInteger(slot, static_cast<std::int32_t>(r->map)); return 1;
    // The stored arrangement is -1, 0 or 1 while the result counts from 1: 0 gives 1, 1 gives 2
    // and the custom -1 gives 3.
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
  // The owner map may have closed, so its handle is checked against the window list before the
  // record is fetched. With no map the layer number is 0 and the displayed flag is false.
  MapWindowRecord *map = r->map && IsWindowInList(r->map) ? GetMapRecord(r->map) : nullptr;
  switch (code) {
    case 1: SlotSmall(slot, theme ? 2 : 1); return 1;
    // The layer index counts from 0 and the result from 1; an index of -1 comes out as 0, the same
    // answer as for no map.
    case 2: SlotSmall(slot, map ? GetMapLayerIndex(map, f->source) + 1 : 0); return 1;
    case 3: SlotLogical(slot, f->automatic); return 1;
    case 4: SlotFloat(slot, PaperUnits(f->x)); return 1;
    case 5: SlotFloat(slot, PaperUnits(f->y)); return 1;
    case 6: SlotFloat(slot, PaperUnits(f->width)); return 1;
    case 7: SlotFloat(slot, PaperUnits(f->height)); return 1;
    // A theme's own title wins over the frame's. A grid layer counts as a theme frame without
    // having a theme record on the layer, so the inner test lets it fall back to the title kept in
    // the frame.
    case 8: SlotText(slot, theme && f->source->theme ? f->source->theme->legendTitle : f->title.c_str()); return 1;
    case 9: return StoreFont(slot, f->titleFont);
    case 10: SlotText(slot, theme && f->source->theme ? f->source->theme->legendSubtitle : f->subtitle.c_str()); return 1;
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
  // This test precedes the row check, so a theme frame gets a message about its kind instead of
  // one about a row out of range.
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
    case 3: return StoreSample(slot, r, f, rowNumber);
    default: return PostArgumentOutOfRange(row, 4);
  }
}

}  // namespace

void InstallCartLegendFunctions() {
  // The handlers are found by name in the builtin table, so these strings must match the names of
  // its rows.
  RegisterBuiltinHandler(FindBuiltinRow("LegendInfo"), EvalLegendInfo);
  RegisterBuiltinHandler(FindBuiltinRow("LegendFrameInfo"), EvalLegendFrameInfo);
  RegisterBuiltinHandler(FindBuiltinRow("LegendStyleInfo"), EvalLegendStyleInfo);
}

}  // namespace cv
