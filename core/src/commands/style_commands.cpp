// The Options menu's style commands (501 line, 502 region, 503 symbol, 504 text style):
// the picker preset with what the selected objects share, then the attributes the user
// set go into the current drawing styles and into each selected object of that kind.
// Objects keep the attributes the user did not touch, so two lines of one colour and
// different widths both take a new colour and keep their widths.
#include "commands/style_commands.h"

#include <cstring>
#include <vector>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "language/statements/statement_files.h"
#include "dialogs/styles/style_dialogs.h"
#include "tables/table_record.h"
#include "dialogs/styles/text_style_dialog.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr long kCommandLineStyle = 501;
constexpr long kCommandRegionStyle = 502;
constexpr long kCommandSymbolStyle = 503;
constexpr long kCommandTextStyle = 504;

// The masks use one bit per attribute, the same bits the Differences functions below return. The
// region mask is the brush bits and border bits together, 0x38 | 0xE00000 = 0xE00038. The text
// mask leaves out 0x4000, which is a pen bit. A new attribute needs its bit in the mask of its
// command, or PickAndApply drops the change.
constexpr StyleChangeMask kLineMask = 0x4007;
constexpr StyleChangeMask kRegionMask = 0xE00038;
constexpr StyleChangeMask kSymbolMask = 0xFF0001C1;
constexpr StyleChangeMask kTextMask = 0x1FBE00;
constexpr StyleChangeMask kPenBits = 0x4007, kBrushBits = 0x38, kBorderBits = 0xE00000;

// ---- What an object has ------------------------------------------------------------------

int WindowTypeOf(FwObject window) {
  // 0 stands both for no window and for a window whose type could not be read, so a caller that
  // must tell them apart tests the window too, as TextStyleCommand does.
  int type = 0;
  void *data = nullptr;
  return window && GetWindowTypeAndData(window, &type, &data) ? type : 0;
}

// Linear and closed objects both keep their line style in o->pen. These two tests decide whether
// that pen is handled as the line pen or as the border pen, so no type may be in both.
bool IsLinear(const ObjectRecord *o) {
  return o->type == kObjLine || o->type == kObjArc || o->type == kObjPolyline;
}
bool IsClosed(const ObjectRecord *o) {
  return o->type == kObjRegion || o->type == kObjRect || o->type == kObjRoundrect || o->type == kObjEllipse;
}
// The pointer leads into the record itself, so a change made through it changes the object. Null
// means the object has no symbol, and callers use it as that test.
SymbolStyle *SymbolOf(ObjectRecord *o) {
  if (o->type == kObjPoint) return &o->u.point.symbol;
  if (o->type == kObjMultipoint) return &o->u.multipoint.symbol;
  return nullptr;
}

// The simple objects an object is made of: itself, or a collection's parts.
std::vector<ObjectRecord *> Pieces(ObjectRecord *o) {
  // The pointers belong to o and are good only while it stays locked. A collection with no parts
  // gives an empty list, so it is counted by the walk but neither read nor restyled.
  if (o->type != kObjCollection) return {o};
  std::vector<ObjectRecord *> out;
  for (ObjectRecord *p : {o->u.collection.regionPart, o->u.collection.polylinePart, o->u.collection.multipointPart})
    if (p) out.push_back(p);
  return out;
}

// The same comparison reports line bits or border bits. Patterns 0x02 and 0x82 agree in the low
// seven bits, so for a line pen they give 0x4000 alone and for a border pen they give 0.
StyleChangeMask PenDifferences(const PenStyle &a, const PenStyle &b, bool border) {
  StyleChangeMask m = 0;
  if (a.lineWidth != b.lineWidth) m |= border ? 0x200000 : 0x1;
  if ((a.pattern & 0x7F) != (b.pattern & 0x7F)) m |= border ? 0x400000 : 0x2;
  if ((a.color & 0xFFFFFF) != (b.color & 0xFFFFFF)) m |= border ? 0x800000 : 0x4;
  if (!border && (a.pattern & 0x80) != (b.pattern & 0x80)) m |= 0x4000;
  return m;
}

StyleChangeMask BrushDifferences(const BrushStyle &a, const BrushStyle &b) {
  StyleChangeMask m = 0;
  // Pattern and transparency share one bit, so a brush differing in either shows both as mixed.
  if (a.pattern != b.pattern || a.transparent != b.transparent) m |= 0x8;
  if ((a.foreColor & 0xFFFFFF) != (b.foreColor & 0xFFFFFF)) m |= 0x10;
  if ((a.backColor & 0xFFFFFF) != (b.backColor & 0xFFFFFF)) m |= 0x20;
  return m;
}

StyleChangeMask SymbolDifferences(const SymbolStyle &a, const SymbolStyle &b) {
  // Symbols of different kinds are not compared any further; the answer is this one bit, even when
  // colour or size differ too.
  if (a.kind != b.kind) return 0x2000000;
  StyleChangeMask m = 0;
  if (a.code != b.code) m |= 0x40;
  if ((a.color & 0xFFFFFF) != (b.color & 0xFFFFFF)) m |= 0x80;
  if (a.pointSize != b.pointSize) m |= 0x100;
  if (a.rotation != b.rotation) m |= 0x1000000;
  if (std::strcmp(a.font.faceName, b.font.faceName) != 0 || std::strcmp(a.bitmapName, b.bitmapName) != 0 ||
      a.font.style != b.font.style || a.bitmapFlags != b.bitmapFlags)
    m |= 0x2000000;
  return m;
}

StyleChangeMask FontDifferences(const FontStyle &a, const FontStyle &b) {
  StyleChangeMask m = 0;
  if (std::strcmp(a.faceName, b.faceName) != 0) m |= 0x200;
  if (a.pointSize != b.pointSize) m |= 0x400;
  if ((a.foreColor & 0xFFFFFF) != (b.foreColor & 0xFFFFFF)) m |= 0x80000;
  // Style, background colour, halo and opaque are reported together under 0x100000. The top byte
  // of a colour is left out of the comparison, here as in the other functions.
  if (a.style != b.style || (a.backColor & 0xFFFFFF) != (b.backColor & 0xFFFFFF) || a.halo != b.halo ||
      a.opaque != b.opaque)
    m |= 0x100000;
  return m;
}

// Each selected object, read into a handle of its own, given to visit; visit answers
// whether the object changed, and a changed object is stored back into its row. Stops at
// the first failure.
template <class Visit>
int WalkSelection(bool store, Visit visit, int *count) {
  *count = 0;
  OperationRows rows;
  // No selected rows is a success with a count of 0, so a style command with nothing selected
  // still changes the drawing styles.
  if (!GetSelectedOperationRows(&rows)) return 1;
  RowIdCursor cursor{};
  // The 1 starts the walk at the first row and the 0 continues it from the cursor; an id of 0 or
  // less ends it.
  for (std::int32_t id = RowIdListNext(&rows.rows, 1, &cursor); id > 0; id = RowIdListNext(&rows.rows, 0, &cursor)) {
    if (!FetchRowById(rows.table, id)) continue;
    char name[64];
    ObjectHandle h = nullptr;
    if (!GetRowObjectTypeName(rows.table, name, sizeof name, &h) || !h) {
      // The handle is released even when the call failed after filling it.
      if (h) FreeObject(&h);
      continue;  // a row without an object
    }
    ObjectRecord *o = LockObject(h);
    bool changed = false;
    if (o) {
      ++*count;
      changed = visit(o);
    }
    int ok = 1;
    // The store reads the record through o, so it has to come before the unlock and free below. An
    // object left unchanged keeps ok at 1 and is not written.
    if (o && changed && store) ok = StoreRowObject(rows.table, id, o, 0, nullptr, 0);
    UnlockObject(h);
    FreeObject(&h);
    // The failure is returned only after the handle is released. Rows stored earlier in the walk
    // are not put back here.
    if (!ok) return 0;
  }
  return 1;
}

// ---- The commands ------------------------------------------------------------------------

int Finish(const StyleSet &set, StyleChangeMask changed) {
  if (!changed) return 1;
  // The drawing styles are set first, so they keep the new values even when storing an object then
  // fails and the command answers 0.
  ApplyDefaultStyleChanges(&set, changed);
  return ApplyStylesToSelection(set, changed);
}

int PickAndApply(long id, StyleChangeMask mask) {
  StyleSet set{};
  StyleChangeMask mixed = 0;
  // The count is not needed: for a kind no selected object has, the set still holds the current
  // styles, and the picker opens on those.
  CollectSelectionStyles(&set, mask, &mixed);
  std::uint32_t changed = 0;
  std::int16_t accepted = 0;
  switch (id) {
    case kCommandLineStyle: accepted = PickLineStyle(&set.linePen, &changed, mask, mixed); break;
    case kCommandRegionStyle: accepted = PickRegionStyle(&set, &changed, mask, mixed); break;
    case kCommandSymbolStyle: accepted = PickSymbolStyle(&set.symbol, &changed, mask, mixed); break;
    default: accepted = ChooseTextStyle(&set.font, &changed, mask, mixed, 0); break;
  }
  if (!accepted) return 1;
  // Bits outside the mask are dropped. With the mask 0x7, a picker answer of 0x4007 becomes 0x7,
  // so an attribute that was not offered is never applied.
  return Finish(set, changed & mask);
}

int TextStyleCommand() {
  FwObject window = GetFrontWindow();
  const int type = WindowTypeOf(window);
  if (type == kWinBrowser) {
    // A browser whose record cannot be had falls through to the test below and ends in the error,
    // since it is neither a map nor a layout.
    if (BrowserRecord *record = GetBrowserRecord(window)) return RunBrowserFontDialog(window, record);
  }
  // With no window in front the command goes on to the picker, which can still set the drawing
  // style.
  if (window && type != kWinMap && type != kWinLayout) {
    // The statement and text windows keep fonts of their own, which this command does not
    // change yet; it leaves them rather than change the drawing style in their place.
    PostError(4, kMsgStatementNotAvailable, "Text Style for this window", nullptr);
    return 0;
  }
  return PickAndApply(kCommandTextStyle, kTextMask);
}

int StyleMenuCommand(long id) {
  // The range test relies on the four ids being consecutive.
  if (id < kCommandLineStyle || id > kCommandTextStyle) return kMenuCommandNotMine;
  return RunStyleCommand(id);
}

}  // namespace

int CollectSelectionStyles(StyleSet *styles, StyleChangeMask mask, StyleChangeMask *mixed) {
  *styles = CurrentStyles();
  *mixed = 0;
  // The flags last for the whole walk, so the parts of a collection are compared with earlier
  // objects just as separate objects are.
  bool havePen = false, haveBorder = false, haveSymbol = false, haveFont = false;
  int count = 0;
  WalkSelection(false, [&](ObjectRecord *whole) {
    for (ObjectRecord *o : Pieces(whole)) {
      if ((mask & kPenBits) && IsLinear(o)) {
        // Each later pen is compared with the first, not with the one before it, and the bits only
        // accumulate. Widths 1, 2, 1 set 0x1 at the second line, and the third does not clear it.
        if (havePen) *mixed |= PenDifferences(styles->linePen, o->pen, false) & mask;
        else styles->linePen = o->pen;
        havePen = true;
      }
      // Border and brush are taken together under one flag, so a mask with bits of either loads
      // both from the first closed object.
      if ((mask & (kBrushBits | kBorderBits)) && IsClosed(o)) {
        if (haveBorder) {
          *mixed |= (PenDifferences(styles->borderPen, o->pen, true) | BrushDifferences(styles->brush, o->brush)) & mask;
        } else {
          styles->borderPen = o->pen;
          styles->brush = o->brush;
        }
        haveBorder = true;
      }
      if ((mask & kSymbolMask) && SymbolOf(o)) {
        if (haveSymbol) *mixed |= SymbolDifferences(styles->symbol, *SymbolOf(o)) & mask;
        else styles->symbol = *SymbolOf(o);
        haveSymbol = true;
      }
      if ((mask & kTextMask) && o->type == kObjText) {
        if (haveFont) *mixed |= FontDifferences(styles->font, o->u.text.font) & mask;
        else styles->font = o->u.text.font;
        haveFont = true;
      }
    }
    // Reading changes nothing, so no object is reported as changed.
    return false;
  }, &count);
  return count;
}

int ApplyStylesToSelection(const StyleSet &styles, StyleChangeMask changed) {
  int count = 0;
  return WalkSelection(true, [&](ObjectRecord *whole) {
    bool any = false;
    for (ObjectRecord *o : Pieces(whole)) {
      // The call stands before "|| any" here and below. The other way round, the first change
      // would stop the remaining styles and parts from being applied.
      if (IsLinear(o) && (changed & kPenBits)) any = ApplyPenStyleChanges(&o->pen, styles.linePen, changed) || any;
      if (IsClosed(o)) {
        if (changed & kBorderBits) any = ApplyBorderPenStyleChanges(&o->pen, styles.borderPen, changed) || any;
        if (changed & kBrushBits) any = ApplyBrushStyleChanges(&o->brush, styles.brush, changed) || any;
      }
      if (SymbolOf(o) && (changed & kSymbolMask))
        any = ApplySymbolStyleChanges(SymbolOf(o), styles.symbol, changed) || any;
      if (o->type == kObjText && (changed & kTextMask))
        any = ApplyFontStyleChanges(&o->u.text.font, styles.font, changed) || any;
    }
    return any;
  }, &count);
}

int RunStyleCommand(long id) {
  switch (id) {
    case kCommandLineStyle: {
      FwObject window = GetFrontWindow();
      const bool map = WindowTypeOf(window) == kWinMap;
      // Outside a map window the 0x4000 attribute is neither offered nor applied; 0x7 leaves
      // width, pattern and colour.
      return PickAndApply(id, map ? kLineMask : 0x7);
    }
    case kCommandRegionStyle: return PickAndApply(id, kRegionMask);
    case kCommandSymbolStyle: return PickAndApply(id, kSymbolMask);
    case kCommandTextStyle: return TextStyleCommand();
    default: return 0;
  }
}

void InstallStyleCommands() {
  AddMenuCommandHandler(StyleMenuCommand);
}

}  // namespace cv
