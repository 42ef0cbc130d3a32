// The symbol style dialog: symbol sets (the vector set, TrueType symbol fonts, custom
// bitmap sets), the symbol grid with its sparse-font code lists, and the options of each
// kind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/help.h"
#include "foundation/locale_format.h"
#include "foundation/message_box.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "dialogs/reference_grid.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/window_painting.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The halo, border and plain options must keep consecutive numbers in this order, because
// CheckRadioInGroup is given just the first and last of them as a range.
enum SymbolControl : int {
  kCtlSize = 4,
  kCtlColour = 5,
  kCtlSymbol = 6,
  kCtlSample = 7,
  kCtlColourLabel = 10,
  kCtlReload = 11,
  kCtlSymbolLabel = 12,
  kCtlFontList = 13,
  kCtlOptionHalo = 14,
  kCtlOptionBorder = 15,
  kCtlOptionPlain = 16,
  kCtlBold = 17,
  kCtlShadow = 18,
  kCtlAngleLabel = 19,
  kCtlAngle = 20,
  kCtlAngleUnit = 21,
  kCtlFontLabel = 22,
  kCtlOptionGroup = 23,
  kCtlOptionsBox = 24,
  kCtlShowBackground = 25,
  kCtlOverrideColour = 26,
  kCtlHelp = 27,
  kCtlActualSize = 28,
  kCtlNativeSize = 29,
  kCtlImport = 30,
  kCtlAllSets = 31,
};

// Symbol counts fixed by face name. SymbolCountOfFont looks here before it asks the font service,
// so a face in this table gets its listed count whatever the font itself holds.
struct FontCount {
  const char *face;
  int count;
};
const FontCount kFontCounts[] = {
    {"Corvane Arrows", 10},     {"Corvane Cartographic", 81}, {"Corvane Miscellaneous", 109},
    {"Corvane Symbols", 36},    {"Corvane Real Estate", 53},  {"Corvane Transportation", 87},
    {"Corvane Weather", 32},
};

// State shared by each run of the dialog: the installed services, the last grid drawn and what it
// was drawn from. The picture handle is also stored in tmpl.picture, but it is one bitmap and is
// destroyed through the picture field alone. Setting kind to -1 is the way to declare the grid
// stale.
struct SymbolGridState {
  SymbolServices services;
  BitmapHandle picture = 0;
  MatrixControl tmpl{};
  bool allSets = true;
  // What the grid shows, to know when to rebuild it.
  int kind = -1;
  char face[kFaceNameSize] = {0};
  int folder = -1;
  int count = -1;
};

// Created on first use and never deleted, so the references handed out stay valid for the rest of
// the process, including during shutdown.
SymbolGridState &Grid() {
  static SymbolGridState *s = new SymbolGridState;
  return *s;
}

// Faces whose name starts with "ERS", in any letter case, get a grid of just the glyphs they have,
// with larger cells, instead of one cell for each code in a row.
bool IsSparseFace(const SymbolStyle *s) {
  return s->kind == kSymbolFont && StringsEqualNoCaseN(s->font.faceName, "ERS", 3);
}

// Bitmap buttons are tried first because they have their own enabling call; an id that is neither
// such a button nor a control is ignored.
void Enable(FwObject dialog, int id, bool on) {
  if (FindBitmapButton(dialog, id)) EnableBitmapButton(dialog, id, on ? 1 : 0);
  else if (FwObject c = GetDlgCtl(dialog, id)) EnableWin(c, on ? 1 : 0);
}
void Show(FwObject dialog, int id, bool on) {
  if (FwObject c = GetDlgCtl(dialog, id)) ShowWin(c, on ? 1 : 0);
}
void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetDlgCtl(dialog, id), on ? 1 : 0); }
bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }

// Bits of a style field set or cleared as a box that is in its new state says.
template <typename Field>
void SetBits(Field *field, unsigned bits, bool on) {
  *field = static_cast<Field>(on ? (*field | bits) : (*field & ~bits));
}

// The symbol prepared for drawing in a grid cell of the given size.
SymbolStyle GridSymbol(const SymbolStyle &s, int cell) {
  // Works on a copy with the user's size, rotation and font style neutralised. The grid picture
  // therefore does not depend on those settings, which is what lets GridIsCurrent ignore them and
  // reuse the picture when they change.
  SymbolStyle g = s;
  switch (s.kind) {
    case kSymbolVector:
      g.pointSize = 0;
      g.color = 0xFFFFFFFFu;
      std::memset(g.font.faceName, 0, sizeof g.font.faceName);
      break;
    case kSymbolFont:
      g.color = 0;
      g.rotation = 0;
      g.font.style = 0;
      g.pointSize = 12;
      if (IsSparseFace(&s)) {
        int ppi = static_cast<int>(GetWinAttr(kFwApplication, 402));
        if (ppi <= 0) ppi = 96;
        // Converts the cell height from pixels to points, so that the glyph fills the cell: a 32
        // pixel cell at 96 pixels per inch gives 32 * 72 / 96 = 24 points.
        g.pointSize = static_cast<std::int16_t>(std::lround(cell * 72.0 / ppi));
      }
      break;
    case kSymbolBitmap: {
      int ppi = static_cast<int>(GetWinAttr(kFwApplication, 403));
      if (ppi <= 0) ppi = 96;
      g.pointSize = static_cast<std::int16_t>(cell * 72 / ppi);
      // Native size and colour override are switched off so that each bitmap is fitted to the same
      // square cell and shown in its own colours, whatever the edited style says.
      g.bitmapFlags &= ~(kBitmapOverrideColor | kBitmapNativeSize);
      g.bitmapFlags |= kBitmapShowBackground;
      g.customWidth = static_cast<std::int16_t>(cell);
      g.customHeight = static_cast<std::int16_t>(cell);
      break;
    }
    default:
      break;
  }
  return g;
}

// Draws the whole grid into one bitmap and fills the template that UpdateSymbolGrid later copies
// for a dialog. Cell 0 stands for "none" and cells 1 to count hold the symbols, so there are count
// + 1 cells. The old code list is released first, because the descriptor is cleared further down
// and the pointer would be lost.
void BuildGrid(const SymbolStyle &symbol, FwObject dialog) {
  auto &g = Grid();
  FreeMatrixCodeList(&g.tmpl);
  bool sparse = IsSparseFace(&symbol);
  int count = SymbolCountOfFont(&symbol);
  std::int16_t *codes = nullptr;
  if (sparse) {
    // The pointer, not the returned number, tells success from failure: a face with no drawable
    // glyph still yields a list holding the "none" code, and the grid then has that single cell.
    int n = BuildGlyphCodeList(symbol.font.faceName, count, &codes);
    if (codes) count = n;
    else sparse = false;   // glyphs that cannot be read: a normal set
  }
  int cols = sparse ? 4 : 8;
  // Rounds up for count symbols plus the "none" cell. With 36 symbols in 8 columns, (36 + 8) / 8 =
  // 5 rows, which is room for 40 cells where 37 are needed.
  int rows = sparse ? (count + 4) / 4 : (count + 8) / 8;
  int w = GetPickerCellMetric(6), h = GetPickerCellMetric(7);
  if (sparse) {
    // Sparse cells are square and sized from the symbol button, so four columns come out about as
    // wide as the button: a client width of 100 gives (100 + 4) / 4 = 26 pixels. The lower limit
    // of 1 keeps a tiny button from producing empty cells.
    int bw = GetControlClientRect(dialog, kCtlSymbol).right;
    w = h = std::max(1, (bw + 4) / 4);
  }
  // Each cell takes one extra pixel for the grid line, and 3 more cover the outer edge. The
  // drawing loop uses the same step of w + 1 and h + 1 from an offset of 2, so the two must be
  // changed together.
  int pw = cols * (w + 1) + 3, ph = rows * (h + 1) + 3;
  SetWaitCursor(1);
  BitmapHandle picture = CreateDialogBitmap(pw, ph);
  if (DrawSurface *s = BeginDialogDraw(picture)) {
    PenStyle pen{};
    GetPickerDrawTools(kMatrixReferenceGrid, &pen, nullptr, 0xFFFFFF);
    BrushStyle white = SolidBrush(0xFFFFFF);
    DrawRectangle(s, DrawRect{0, 0, pw, ph}, pen.pattern == 1 ? nullptr : &pen, &white);
    for (int i = 0; i <= count; ++i) {
      int x = 2 + (i % cols) * (w + 1), y = 2 + (i / cols) * (h + 1);
      DrawRect r{x, y, x + w, y + h};
      if (i == 0) {
        DrawTextInBoxCentred(s, r, LoadResString(kMsgPatternNone));
        continue;
      }
      SymbolStyle cell = GridSymbol(symbol, h);
      // The list has count + 1 entries because it includes the "none" code at index 0. For a
      // normal set codes is null and the code is worked out from the cell number.
      cell.code = static_cast<std::int16_t>(SymbolCodeOfCell(&symbol, codes, count + 1, i));
      DrawSymbolInRect(s, r, cell);
    }
    EndDialogDraw(s);
  }
  SetWaitCursor(0);
  // The previous picture is destroyed once its replacement exists, and the new handle is stored
  // both here and in the template.
  DestroyDialogBitmap(g.picture);
  g.picture = picture;
  MatrixControl &t = g.tmpl;
  ClearMatrixDescriptor(&t);
  t.picture = picture;
  t.rows = rows;
  t.columns = cols;
  t.cellWidth = w;
  t.cellHeight = h;
  t.lastIndex = count;
  t.frameWidth = 1;
  t.eraseColour = 0xFFFFFF;
  t.flags = kMatrixReferenceGrid;
  // Up to 8 rows are shown whole; from 9 rows the grid scrolls. A set of 81 symbols needs (81 + 8)
  // / 8 = 11 rows, so it scrolls with 8 of them visible.
  if (rows < 9) {
    t.margin = 1;
  } else {
    t.margin = 0;
    t.flags |= kMatrixScrollable;
    t.visibleRows = sparse ? 6 : 8;
  }
  t.codes = codes;
  t.codeCount = codes ? count + 1 : 0;
  // Records what the picture was built from, for GridIsCurrent. For a sparse face count is now the
  // number of glyphs found, not the value of SymbolCountOfFont.
  g.kind = symbol.kind;
  std::memcpy(g.face, symbol.font.faceName, sizeof g.face);
  g.folder = symbol.folderId;
  g.count = count;
}

// Tells whether the stored picture can be reused for this symbol. Fonts are compared by face
// alone, since the stored count of a sparse face differs from SymbolCountOfFont and would force a
// rebuild each time. Custom sets also compare the count, so a folder that gained or lost symbols
// is redrawn.
bool GridIsCurrent(const SymbolStyle &s) {
  auto &g = Grid();
  if (g.kind != s.kind || !g.picture) return false;
  if (s.kind == kSymbolFont) return StringsEqual(g.face, s.font.faceName) != 0;
  if (s.kind == kSymbolBitmap) return g.folder == s.folderId && g.count == SymbolCountOfFont(&s);
  return g.count == SymbolCountOfFont(&s);
}

// Draws the picture for the symbol button itself, using the grid's neutral look, so the button
// matches the cell that was picked. The space of the drop arrow is taken off first, and both sides
// are kept at 1 pixel or more so that a bitmap can be made.
BitmapRecord *SymbolFace(FwObject dialog, const SymbolStyle &s) {
  DrawRect r = GetControlClientRect(dialog, kCtlSymbol);
  ShrinkForDropArrow(&r);
  int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
  BitmapHandle b = CreateDialogBitmap(w, h);
  if (DrawSurface *surface = BeginDialogDraw(b)) {
    FillDrawRect(surface, DrawRect{0, 0, w, h}, 0xFFFFFF);
    if (IsInvisibleSymbol(&s)) {
      DrawTextInBoxCentred(surface, DrawRect{0, 0, w, h}, LoadResString(kMsgStyleNone));
    } else {
      SymbolStyle face = GridSymbol(s, h);
      face.code = s.code;
      DrawSymbolInRect(surface, DrawRect{0, 0, w, h}, face);
    }
    EndDialogDraw(surface);
  }
  BitmapRecord *rec = MakeBitmapRecord(&b);
  DestroyDialogBitmap(b);
  return rec;
}

// Gives the symbol button its face and its drop-down grid, rebuilding the shared picture if it is
// stale. It can change symbol->code, so callers must draw the sample after this call. Pass making
// as true while the dialog is being created, when there is no earlier button to release; mixedFace
// shows the "mixed" face instead of a symbol.
void UpdateSymbolGrid(SymbolStyle *symbol, FwObject dialog, bool mixedFace, bool making) {
  auto &g = Grid();
  if (!GridIsCurrent(*symbol)) BuildGrid(*symbol, dialog);
  // Owner, control id and selection are set on this descriptor and not on the template, which
  // stays free of anything tied to one dialog.
  MatrixControl d;
  CopyMatrixDescriptor(&d, &g.tmpl);
  d.owner = dialog;
  d.controlId = kCtlSymbol;
  int invisible = InvisibleSymbolCode(symbol);
  if (d.codes) {
    int at = -1;
    for (int i = 0; i < d.codeCount; ++i)
      if (d.codes[i] == symbol->code) at = i;
    // The current code has no glyph in this face, so the first real glyph is selected and written
    // back to the style; otherwise the dialog would hold a symbol that the grid cannot show. With
    // a list of just the "none" code, the selection falls to cell 0 and the code is left as it
    // was.
    if (at < 0 && d.codeCount > 1) {
      at = 1;
      symbol->code = d.codes[1];
    }
    d.selected = std::max(at, 0);
  } else {
    // In a normal set the cell is the distance from the "none" code: vector code 35 gives 35 - 31
    // = cell 4. Codes outside the set are clamped to the first or last cell, without changing the
    // style.
    d.selected = std::clamp(symbol->code - invisible, 0, g.count < 0 ? 0 : g.count);
  }
  if (!making) ReleaseBitmapButton(dialog, kCtlSymbol);
  BitmapRecord *face = mixedFace ? MakeMixedSample(GetControlClientRect(dialog, kCtlSymbol))
                                 : SymbolFace(dialog, *symbol);
  SetPickerButton(dialog, kCtlSymbol, &face, kButtonPicker, &d);
  FreeMatrixCodeList(&d);
}

// Uses DrawSymbolSample first and falls back to MakeSymbolSample when that yields nothing. The
// first call in a dialog creates the sample button; later ones just replace its bitmap.
void RedrawSample(FwObject dialog, const SymbolStyle &s) {
  BitmapRecord *sample = DrawSymbolSample(dialog, kCtlSample, &s);
  if (!sample) {
    DrawRect r = GetControlClientRect(dialog, kCtlSample);
    sample = MakeSymbolSample(dialog, kCtlSample, &s, r);
  }
  if (FindBitmapButton(dialog, kCtlSample)) ReplaceButtonBitmap(dialog, kCtlSample, &sample);
  else SetButtonBitmap(dialog, kCtlSample, &sample, 0, 0, kButtonPicture);
  FreeBitmapRecord(&sample);
}

// An edited part now has one definite value, so it stops being mixed at the moment it is reported
// as changed.
void MarkChanged(StyleDialogState *st, std::uint32_t parts) {
  st->changed |= parts;
  st->mixed &= ~parts;
}

// Shows and enables controls by symbol kind and by the parts the caller allows. The angle and the
// bitmap options are shown for different kinds, never together. Call it whenever the kind changes,
// and follow it with SetSymbolOptionControls, which sets the states that depend on the style's
// current values.
void ShowKindControls(FwObject dialog, const StyleDialogState *st) {
  const SymbolStyle &s = st->styles.symbol;
  bool font = s.kind == kSymbolFont, bitmap = s.kind == kSymbolBitmap;
  for (int id : {kCtlBold, kCtlShadow}) Show(dialog, id, !bitmap);
  for (int id : {kCtlReload, kCtlActualSize, kCtlShowBackground, kCtlOverrideColour,
                 kCtlNativeSize, kCtlImport, kCtlAllSets})
    Show(dialog, id, bitmap);
  for (int id : {kCtlAngleLabel, kCtlAngle, kCtlAngleUnit}) Show(dialog, id, !bitmap);
  if (font) {
    Enable(dialog, kCtlBold, (st->enable & kSymbolPartBold) != 0);
    Enable(dialog, kCtlShadow, (st->enable & kSymbolPartShadow) != 0);
    bool effects = (st->enable & kSymbolPartEffects) != 0;
    for (int id : {kCtlOptionGroup, kCtlOptionHalo, kCtlOptionBorder, kCtlOptionPlain})
      Enable(dialog, id, effects);
    bool angle = (st->enable & kSymbolPartAngle) != 0;
    for (int id : {kCtlAngleLabel, kCtlAngle, kCtlAngleUnit}) Enable(dialog, id, angle);
    Enable(dialog, kCtlOptionsBox, true);
  } else if (bitmap) {
    Enable(dialog, kCtlShowBackground, (st->enable & kSymbolPartShowBackground) != 0);
    Enable(dialog, kCtlOverrideColour, (st->enable & kSymbolPartOverrideColour) &&
                                           !(s.bitmapFlags & kBitmapRasterDrawn));
    Enable(dialog, kCtlNativeSize, (st->enable & kSymbolPartNativeSize) != 0);
  } else {
    Enable(dialog, kCtlBold, false);
    Enable(dialog, kCtlShadow, false);
    Enable(dialog, kCtlOptionsBox, false);
    for (int id : {kCtlOptionGroup, kCtlOptionHalo, kCtlOptionBorder, kCtlOptionPlain})
      Enable(dialog, id, false);
  }
}

// Copies the style into the option controls and decides whether colour and size can be edited. An
// invisible symbol has neither. A bitmap has an editable colour just while its colour override is
// on, and an editable size just while native size is off.
void SetSymbolOptionControls(FwObject dialog, StyleDialogState *st) {
  SymbolStyle &s = st->styles.symbol;
  bool invisible = IsInvisibleSymbol(&s) != 0;
  Enable(dialog, kCtlSymbol, (st->enable & kSymbolPartSymbol) != 0);
  Enable(dialog, kCtlSymbolLabel, (st->enable & kSymbolPartSymbol) != 0);
  bool colour = (st->enable & kSymbolPartColour) && !invisible;
  bool size = (st->enable & kSymbolPartSize) && !invisible;
  if (s.kind == kSymbolFont) {
    char text[32];
    // Rotation is held in tenths of a degree, so 455 is shown as 45.5.
    FormatDoubleG(s.rotation / 10.0, text, sizeof text, 1);
    SetDialogText(dialog, kCtlAngle, text);
    Check(dialog, kCtlBold, (s.font.style & kFontBold) != 0);
    Check(dialog, kCtlShadow, (s.font.style & kFontShadow) != 0);
    // Halo wins over border when a style carries both, because the radio group can show one
    // choice.
    int option = s.font.halo ? kCtlOptionHalo
                             : (s.font.style & kFontBorder) == 0 ? kCtlOptionPlain : kCtlOptionBorder;
    CheckRadioInGroup(dialog, option, kCtlOptionHalo, kCtlOptionPlain);
  } else if (s.kind == kSymbolBitmap) {
    Check(dialog, kCtlShowBackground, (s.bitmapFlags & kBitmapShowBackground) != 0);
    Check(dialog, kCtlOverrideColour, (s.bitmapFlags & kBitmapOverrideColor) &&
                                          !(s.bitmapFlags & kBitmapRasterDrawn));
    Check(dialog, kCtlNativeSize, (s.bitmapFlags & kBitmapNativeSize) != 0);
    Check(dialog, kCtlAllSets, Grid().allSets);
    if (st->mixed & kSymbolPartOverrideColour) {
      Enable(dialog, kCtlOverrideColour, false);
      colour = false;
    } else {
      Enable(dialog, kCtlOverrideColour, (st->enable & kSymbolPartOverrideColour) &&
                                             !(s.bitmapFlags & kBitmapRasterDrawn));
      colour = colour && (s.bitmapFlags & kBitmapOverrideColor) &&
               !(s.bitmapFlags & kBitmapRasterDrawn);
    }
    if (s.bitmapFlags & kBitmapNativeSize) size = false;
  }
  Enable(dialog, kCtlColour, colour);
  Enable(dialog, kCtlColourLabel, colour);
  Enable(dialog, kCtlSize, size);
}

int ListIndexOfKind(int kind) { return kind == kSymbolFont ? 1 : kind == kSymbolBitmap ? 2 : 0; }

// Files the whole current style under its own kind, so the kind must still be the old one when
// this runs. ChooseFont later takes back just the fields that belong to the kind being entered.
void RememberKindOptions(StyleDialogState *st) {
  int k = ListIndexOfKind(st->styles.symbol.kind);
  st->remembered[k] = st->styles.symbol;
  st->rememberedKind[k] = 1;
}

// Applies the entry picked in the font list. The order matters: the code is adjusted and the old
// options are remembered while s still describes the old set, then the kind and its options are
// switched, and the code is clamped last, when the new set's size can be asked for.
void ChooseFont(FwObject dialog, StyleDialogState *st) {
  SymbolStyle &s = st->styles.symbol;
  char entry[256] = "";
  GetComboItemText(dialog, kCtlFontList, GetComboSelection(dialog, kCtlFontList), entry,
                   sizeof entry);
  int oldKind = s.kind;
  s.code = static_cast<std::int16_t>(AdjustCodeForFontSwitch(&s, entry, s.code));
  RememberKindOptions(st);
  if (StringsEqualNoCase(entry, LoadResString(kMsgVectorSymbolSet))) {
    s.kind = kSymbolVector;
  } else if (FindSubstring(entry, LoadResString(kMsgCustomSymbolRoot))) {
    StripCustomSetPrefix(entry);
    // Without remembered bitmap options, the flags and folder already in the style are kept.
    SymbolStyle restored = st->rememberedKind[2] ? st->remembered[2] : s;
    s.kind = kSymbolBitmap;
    s.bitmapFlags = restored.bitmapFlags;
    s.folderId = restored.folderId;
    if (Grid().services.setCustomSymbolSet) Grid().services.setCustomSymbolSet(&s, entry);
  } else {
    if (st->rememberedKind[1]) {
      // Brings back the style and halo last used with a font; the face name that comes with them
      // is overwritten just below by the chosen entry.
      s.font = st->remembered[1].font;
      s.rotation = st->remembered[1].rotation;
    }
    s.kind = kSymbolFont;
    std::memset(s.font.faceName, 0, sizeof s.font.faceName);
    strcpyn(s.font.faceName, entry, sizeof s.font.faceName);
    if (Grid().services.substituteFontName)
      Grid().services.substituteFontName(s.font.faceName, sizeof s.font.faceName);
  }
  int invisible = InvisibleSymbolCode(&s);
  int count = SymbolCountOfFont(&s);
  // Keeps the code inside the new set. Going from code 140 to "Corvane Weather", which has 32
  // symbols, the range is 32 to 64, so the code becomes 64, the last symbol.
  s.code = static_cast<std::int16_t>(std::clamp<int>(s.code, invisible, invisible + count));
  UpdateSymbolGrid(&s, dialog, false, false);
  if (s.kind != oldKind) ShowKindControls(dialog, st);
  MarkChanged(st, kSymbolPartSymbol | kSymbolPartFont);
}

// The selection index kept in proportion when the list got shorter; 1 when the font
// choice has to run again.
int RefillSymbolFontList(FwObject dialog, StyleDialogState *st) {
  int s = GetComboSelection(dialog, kCtlFontList), n = GetComboCount(dialog, kCtlFontList);
  FillSymbolFontList(dialog, &st->styles.symbol);
  int m = GetComboCount(dialog, kCtlFontList);
  if (m < n && GetComboSelection(dialog, kCtlFontList) == m - 1) {
    // With entry 10 of 20 selected and a new list of 8, the index becomes 8 * 10 / 20 = 4. The
    // entry there is probably another set, hence the return of 1 that makes callers run the font
    // choice again.
    int index = n > 0 ? m * s / n : 0;
    SetComboSelection(dialog, kCtlFontList, index < 0 ? 0 : index);
    return 1;
  }
  return 0;
}

// Points the style at the custom set named in the list. Reload and import call it so that the
// folder in the style agrees with the visible selection before it is used.
void ApplySelectedCustomSet(FwObject dialog, StyleDialogState *st) {
  char entry[256] = "";
  GetComboItemText(dialog, kCtlFontList, GetComboSelection(dialog, kCtlFontList), entry,
                   sizeof entry);
  StripCustomSetPrefix(entry);
  if (Grid().services.setCustomSymbolSet)
    Grid().services.setCustomSymbolSet(&st->styles.symbol, entry);
}

// Sends the dialog a selection change, so that ChooseFont runs through the normal event path. The
// change is noted first, because the dialog drops a font list event for which CheckComboSelChanged
// reports nothing.
void RerunFontChoice(FwObject dialog) {
  NoteComboSelChange(kCtlFontList);
  FwEvent e{kFwEventCommand, kCtlFontList, kFwNotifySelChange, 0};
  SendWinEvent(dialog, &e);
}

int ActualSizeProc(FwObject dialog, FwEvent *event) {
  if (event->code == kFwEventCommand && (event->param == 1 || event->param == 2))
    CloseDialogWindow(dialog);
  return 0;
}

void ShowActualSize(StyleDialogState *st) {
  int w = 0, h = 0;
  auto &svc = Grid().services;
  if (!svc.naturalSymbolSize || !svc.naturalSymbolSize(st->styles.symbol, &w, &h)) return;
  int sw = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenWidth));
  int sh = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenHeight));
  // Leaves 40 pixels across and 80 down for the dialog around the symbol. On a screen 1920 wide a
  // symbol of 1880 still fits and one of 1881 gets the message. A screen size that cannot be read
  // counts as 1920 by 1080.
  if (w + 40 > (sw > 0 ? sw : 1920) || h + 80 > (sh > 0 ? sh : 1080)) {
    ShowMessage("%s", LoadResString(kMsgSymbolTooLarge));
    return;
  }
  RunDialog(kDialogKindModal, kSymbolActualSizeDialogId, kDialogStyle, ActualSizeProc, st);
}

// Results of one import: file names joined with ";" and the target folder. It lives on the stack
// of ImportSymbols and is handed to the modal result dialog as its window data.
struct ImportRecord {
  std::string copied, failed, folder;
};

int ImportDoneProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<ImportRecord *>(GetWinData(dialog));
  if (event->code == kFwEventCreate && rec) {
    FillComboList(dialog, 4, rec->copied.c_str(), 1);
    SetDialogText(dialog, 5, rec->folder.c_str());
    FillComboList(dialog, 6, rec->failed.c_str(), 1);
  } else if (event->code == kFwEventCommand && (event->param == 1 || event->param == 2)) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

// Copies the chosen files into the folder of the selected custom set, then reports which ones
// arrived. One failed file does not stop the others. The set is applied first, since the target
// folder is looked up from the style.
void ImportSymbols(FwObject dialog, StyleDialogState *st) {
  ApplySelectedCustomSet(dialog, st);
  MemHandle names = nullptr;
  char path[kFilePathSize] = "";
  int kind = 44;
  std::uint16_t view = 0, check = 0;
  int result = ChooseFilesToOpen(&names, path, LoadResString(kMsgSymbolImportTitle), 0x40000000,
                                 &kind, &view, &check, nullptr, 76);
  // Any result but 2 ends the import with nothing copied; the name list is released on this path
  // too.
  if (result != 2) {
    ffree2(&names);
    return;
  }
  ImportRecord rec;
  char folder[260] = "";
  auto &svc = Grid().services;
  if (svc.customSymbolFolder) svc.customSymbolFolder(st->styles.symbol, folder, sizeof folder);
  rec.folder = folder;
  char name[kFilePathSize];
  for (int i = 0; NameListGetNth(&names, i, name, sizeof name, nullptr, 0); ++i) {
    std::string source = name;
    // When the name has no separator, find_last_of returns npos, and npos + 1 wraps to 0, so the
    // whole name is used.
    std::string base = source.substr(source.find_last_of("/\\") + 1);
    std::string target = rec.folder + "/" + base;
    // A target path of 260 characters or more, or a set without a folder, is counted as failed
    // before any copy is tried.
    std::string &list = target.size() >= 260 || !folder[0] ? rec.failed : rec.copied;
    bool ok = &list == &rec.copied;
    if (ok) {
      std::error_code ec;
      // With copy_options::none an existing file is not overwritten: the copy reports an error and
      // the name goes to the failed list. The error_code form keeps file system errors from being
      // thrown through the dialog.
      ok = std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, ec) &&
           !ec;
    }
    std::string &to = ok ? rec.copied : rec.failed;
    if (!to.empty()) to += ";";
    to += base;
  }
  ffree2(&names);
  if (!rec.copied.empty()) {
    if (svc.reloadCustomSymbols) svc.reloadCustomSymbols();
    // Marks the grid stale, so the next line rebuilds it with the new symbols after the service
    // has reloaded them.
    Grid().kind = -1;
    UpdateSymbolGrid(&st->styles.symbol, dialog, false, false);
  }
  RunDialog(kDialogKindModal, rec.failed.empty() ? kSymbolImportDoneDialogId
                                                 : kSymbolImportFailedDialogId,
            kDialogStyle, ImportDoneProc, &rec);
}

}  // namespace

// ---- Rules ----------------------------------------------------------------------------------

void SetSymbolServices(const SymbolServices &services) {
  // Symbol counts and font names come from the services, so a grid built with the earlier ones is
  // marked stale.
  Grid().services = services;
  Grid().kind = -1;
}

void SetAllSymbolSets(int on) { Grid().allSets = on != 0; }
int GetAllSymbolSets() { return Grid().allSets ? 1 : 0; }

// The code of the "none" cell, one below the first symbol: 32, the space, for fonts and 31 for the
// other kinds and for null. Cell numbers and codes are converted by adding or subtracting this
// value.
int InvisibleSymbolCode(const SymbolStyle *s) { return s && s->kind == kSymbolFont ? 32 : 31; }

int IsInvisibleSymbol(const SymbolStyle *s) {
  return s && s->code == InvisibleSymbolCode(s) ? 1 : 0;
}

// Number of symbols after the "none" code. A service that is not installed counts as an empty set.
int SymbolCountOfFont(const SymbolStyle *s) {
  if (!s) return 0;
  auto &svc = Grid().services;
  switch (s->kind) {
    case kSymbolVector:
      return svc.vectorSymbolCount ? svc.vectorSymbolCount() : 0;
    case kSymbolBitmap:
      return svc.customSymbolCount ? svc.customSymbolCount(*s) : 0;
    case kSymbolFont:
      for (const auto &f : kFontCounts)
        if (StringsEqualNoCase(s->font.faceName, f.face)) return f.count;
      if (StringsEqualNoCaseN(s->font.faceName, "Corvane Oil", 11)) return 19;
      // Codes up to 32 are not symbols, so a last character of 126 gives 94. A font that ends
      // before 32 gives 0 rather than a negative count.
      return svc.lastFontCharacter ? std::max(0, svc.lastFontCharacter(s->font.faceName) - 32)
                                   : 0;
    default:
      return 0;
  }
}

// Lists the codes the face has glyphs for, within 33 to 126, behind a leading 32 for the "none"
// cell. The result excludes that first entry, so the array is one longer than the number returned.
// The caller owns the malloc'ed array. On failure *codes is null.
int BuildGlyphCodeList(const char *face, int count, std::int16_t **codes) {
  if (codes) *codes = nullptr;
  auto &svc = Grid().services;
  if (!codes || !svc.hasGlyph || count < 0) return 0;
  std::vector<std::int16_t> list{32};
  for (int c = 32; c < 32 + count; ++c)
    if (c >= 33 && c <= 126 && svc.hasGlyph(face, c)) list.push_back(static_cast<std::int16_t>(c));
  *codes = static_cast<std::int16_t *>(std::malloc(sizeof(std::int16_t) * list.size()));
  if (!*codes) return 0;
  std::memcpy(*codes, list.data(), sizeof(std::int16_t) * list.size());
  return static_cast<int>(list.size()) - 1;
}

// Turns a grid cell into a symbol code, through the list for a sparse face and by offset
// otherwise: cell 5 is code 36 in the vector set and 37 in a font.
int SymbolCodeOfCell(const SymbolStyle *s, const std::int16_t *codes, int codeCount, int cell) {
  if (codes && cell >= 0 && cell < codeCount) return codes[cell];
  return InvisibleSymbolCode(s) + cell;
}

// Returns 0 for text that is not a number, leaving *size alone, 1 for a size from 1 to 240, and 2
// when the value had to be clamped: "300" stores 240 and returns 2.
int ReadSymbolSizeField(const char *text, int *size) {
  char copy[256];
  std::snprintf(copy, sizeof copy, "%s", text ? text : "");
  double d;
  if (!ParseDoubleEx(copy, &d, 1)) return 0;
  // Limited before rounding, because a huge value would not fit the int conversion.
  int v = d > 1000000 ? 1000000 : d < -1000000 ? -1000000 : static_cast<int>(std::lround(d));
  if (size) *size = std::clamp(v, 1, 240);
  return v < 1 || v > 240 ? 2 : 1;
}

// Returns tenths of a degree with whole turns removed and the sign kept: "405.25" leaves 45.25 and
// gives 453, "-90" gives -900. The result stays within 3600 either way, so it fits the 16-bit
// rotation field. Unreadable or infinite input gives 0.
int ReadSymbolAngleField(const char *text) {
  char copy[256];
  std::snprintf(copy, sizeof copy, "%s", text ? text : "");
  double d;
  if (!ParseDoubleEx(copy, &d, 1) || !std::isfinite(d)) return 0;
  return static_cast<int>(std::lround(std::fmod(d, 360.0) * 10));
}

// "Corvane Symbols" and the vector set hold the same cells one code apart, as their "none" codes
// are 32 and 31. Code 40 in the font is cell 8, and 39 is cell 8 in the vector set. The style must
// still describe the old set when this is called.
int AdjustCodeForFontSwitch(const SymbolStyle *s, const char *newEntry, int code) {
  char entry[kFaceNameSize * 4];
  strcpyn(entry, newEntry ? newEntry : "", sizeof entry);
  if (s->kind == kSymbolFont && StringsEqualNoCase(s->font.faceName, "Corvane Symbols") &&
      StringsEqualNoCase(entry, LoadResString(kMsgVectorSymbolSet)))
    return code - 1;
  if (Grid().services.substituteFontName)
    Grid().services.substituteFontName(entry, sizeof entry);
  if (s->kind == kSymbolVector && StringsEqualNoCase(entry, "Corvane Symbols")) return code + 1;
  return code;
}

// Reduces a list entry made of the root name, a space and a set name to the set name. The root
// name alone is itself a valid entry and stays whole. The move overlaps, hence memmove, and its
// extra byte carries the terminator.
void StripCustomSetPrefix(char *entry) {
  if (!entry) return;
  const char *prefix = LoadResString(kMsgCustomSymbolRoot);
  std::size_t n = std::strlen(prefix);
  if (StringsEqual(entry, prefix)) return;
  if (n && std::strncmp(entry, prefix, n) == 0 && entry[n] == ' ')
    std::memmove(entry, entry + n + 1, std::strlen(entry + n + 1) + 1);
}

// Rebuilds the list from installed symbol fonts, the vector set and the custom sets, then selects
// the entry for the symbol, or the first one if it is not found. Sorting mixes the three sources,
// so an entry's index says nothing about its kind; ChooseFont has to go by the text.
void FillSymbolFontList(FwObject dialog, const SymbolStyle *symbol) {
  FwObject list = GetDlgCtl(dialog, kCtlFontList);
  if (!list) return;
  auto &svc = Grid().services;
  std::vector<std::string> entries;
  for (int i = 0; svc.nthSymbolFont && svc.nthSymbolFont(i); ++i)
    entries.push_back(svc.nthSymbolFont(i));
  entries.push_back(LoadResString(kMsgVectorSymbolSet));
  std::string prefix = LoadResString(kMsgCustomSymbolRoot);
  for (int i = 0; svc.nthCustomSet; ++i) {
    int flag = 0;
    const char *name = svc.nthCustomSet(i, &flag);
    if (!name) break;
    bool main = prefix == name;
    // With "all sets" off, flagged sets are left out, except the root set, which is kept
    // regardless of its flag.
    if (!Grid().allSets && flag && !main) continue;
    entries.push_back(main ? std::string(name) : prefix + " " + name);
  }
  std::sort(entries.begin(), entries.end(), [](const std::string &a, const std::string &b) {
    return CompareNoCase(a.c_str(), b.c_str()) < 0;
  });
  ClearList(list);
  for (const auto &e : entries) AddListItem(list, -1, e.c_str());
  std::string want;
  if (symbol->kind == kSymbolFont) {
    char face[kFaceNameSize];
    strcpyn(face, symbol->font.faceName, sizeof face);
    if (svc.substituteFontName) svc.substituteFontName(face, sizeof face);
    want = face;
  } else if (symbol->kind == kSymbolBitmap) {
    want = prefix;
  } else {
    want = LoadResString(kMsgVectorSymbolSet);
  }
  int index = -1;
  FindComboItemByText(dialog, kCtlFontList, &index, want.c_str(), 256, 0);
  SetListSel(list, index >= 0 ? index : 0, 1);
}

// Releases the cached picture and code list. The template's copy of the handle is cleared, not
// destroyed again, and the next dialog builds a fresh grid.
void FreeSymbolGridPicture() {
  auto &g = Grid();
  DestroyDialogBitmap(g.picture);
  g.picture = 0;
  FreeMatrixCodeList(&g.tmpl);
  g.tmpl.picture = 0;
  g.kind = -1;
}

// ---- The dialog ----------------------------------------------------------------------------

std::int16_t PickSymbolStyle(SymbolStyle *symbol, std::uint32_t *changed, std::uint32_t enable,
                             std::uint32_t mixed) {
  if (!symbol) return 0;
  // When a control value is supplied, it replaces the dialog: the style is taken from it and each
  // part is reported as changed. A value of another type fails the call.
  if (const Value *v = GetAlterControlValue()) {
    if (v->tag != kTagSymbol || !ValueToSymbol(v, symbol)) return 0;
    if (changed) *changed = 0xFFFFFFFFu;
    return 1;
  }
  StyleDialogState state{};
  DefaultStyleSet(&state.styles);
  // The dialog edits a copy, so the caller's symbol is left untouched unless the dialog succeeds.
  state.styles.symbol = *symbol;
  if (!RunStyleStateDialog(&state, kSymbolDialogId, SymbolDialogProc, enable, mixed, changed))
    return 0;
  *symbol = state.styles.symbol;
  return 1;
}

// Handles creation once, then each command in the same pattern: change the style, mark the part,
// and fall through to the common redraw at the end. Cases that return early change nothing in the
// sample. Setting options asks for the dependent controls to be refreshed as well.
int SymbolDialogProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<StyleDialogState *>(GetWinData(dialog));
  if (!st) return 0;
  SymbolStyle &s = st->styles.symbol;
  auto &svc = Grid().services;
  if (event->code == kFwEventCreate) {
    std::memset(st->rememberedKind, 0, sizeof st->rememberedKind);
    if (s.kind == kSymbolBitmap) {
      if (svc.resolveCustomSymbol) svc.resolveCustomSymbol(&s);
      if (IsInvisibleSymbol(&s)) s.folderId = 1;
    }
    FillComboFromMessage(dialog, kCtlSize, kMsgSymbolSizes, 1);
    if (!(st->mixed & kSymbolPartSize)) SetDialogIntWithSuffix(dialog, kCtlSize, s.pointSize, nullptr);
    bool font = (st->enable & kSymbolPartFont) != 0;
    Enable(dialog, kCtlFontList, font);
    Enable(dialog, kCtlFontLabel, font);
    if (font) FillSymbolFontList(dialog, &s);
    MakeColourControlEx(dialog, kCtlColour, s.color, (st->mixed & kSymbolPartColour) != 0);
    bool mixedSymbol = (st->mixed & kSymbolPartSymbol) ||
                       (s.kind == kSymbolFont && (st->mixed & kSymbolPartFont));
    // Comes before the sample is drawn, because it may replace a code the face has no glyph for.
    UpdateSymbolGrid(&s, dialog, mixedSymbol, true);
    RedrawSample(dialog, s);
    ShowKindControls(dialog, st);
    SetSymbolOptionControls(dialog, st);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  bool options = false;
  switch (event->param) {
    case kFwOk:
      // Commits a custom symbol on OK alone; cancelling leaves the service uncalled.
      if (s.kind == kSymbolBitmap && svc.commitCustomSymbol) svc.commitCustomSymbol(&s);
      st->ok = 1;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel:
      st->ok = 0;
      CloseDialogWindow(dialog);
      return 0;
    case kCtlSize: {
      if (event->b == 0) {
        char text[256] = "";
        GetDialogText(dialog, kCtlSize, text, sizeof text);
        int size = s.pointSize;
        int read = ReadSymbolSizeField(text, &size);
        if (read) s.pointSize = static_cast<std::int16_t>(size);
        // Unreadable text puts back the last size and a clamped one shows its limit. The text is
        // then selected, so typing replaces it.
        if (read != 1) {
          SetDialogIntWithSuffix(dialog, kCtlSize, s.pointSize, nullptr);
          SelectEditText(GetDlgCtl(dialog, kCtlSize), 0, 32767);
        }
      }
      MarkChanged(st, kSymbolPartSize);
      break;
    }
    case kCtlColour:
      ReadColourControl(dialog, kCtlColour, &s.color, (st->mixed & kSymbolPartColour) != 0);
      MarkChanged(st, kSymbolPartColour);
      break;
    case kCtlSymbol: {
      MatrixControl *m = FindMatrixControl(dialog, kCtlSymbol);
      int cell = m ? m->selected : 0;
      int code = SymbolCodeOfCell(&s, m ? m->codes : nullptr, m ? m->codeCount : 0, cell);
      int invisible = InvisibleSymbolCode(&s);
      bool was = s.code == invisible;
      if (code != s.code || (st->mixed & kSymbolPartSymbol)) {
        s.code = static_cast<std::int16_t>(code);
        BitmapRecord *face = SymbolFace(dialog, s);
        ReplaceButtonBitmap(dialog, kCtlSymbol, &face);
        FreeBitmapRecord(&face);
        // Colour and size depend on whether the symbol is invisible, so the option controls are
        // refreshed when the choice moves to or from the "none" cell, and on each new bitmap
        // symbol.
        options = was || code == invisible || s.kind == kSymbolBitmap;
      }
      // Set and code are reported together, since the same code is a different symbol in another
      // set.
      MarkChanged(st, kSymbolPartSymbol | kSymbolPartFont);
      break;
    }
    case kCtlReload:
      if (svc.reloadCustomSymbols) svc.reloadCustomSymbols();
      Grid().kind = -1;
      // If the refill moved the selection, the font choice runs again and rebuilds the grid
      // itself; otherwise the selected set is applied again and the grid rebuilt here.
      if (!RefillSymbolFontList(dialog, st)) {
        ApplySelectedCustomSet(dialog, st);
        UpdateSymbolGrid(&s, dialog, false, false);
      } else {
        RerunFontChoice(dialog);
      }
      options = true;
      break;
    case kCtlFontList:
      if (!CheckComboSelChanged(dialog, kCtlFontList)) return 0;
      ChooseFont(dialog, st);
      options = true;
      break;
    case kCtlOptionHalo:
    case kCtlOptionBorder:
    case kCtlOptionPlain:
      CheckRadioInGroup(dialog, event->param, kCtlOptionHalo, kCtlOptionPlain);
      s.font.halo = Checked(dialog, kCtlOptionHalo) ? 1 : 0;
      if (Checked(dialog, kCtlOptionBorder)) s.font.style |= kFontBorder;
      else s.font.style &= ~kFontBorder;
      MarkChanged(st, kSymbolPartEffects);
      options = true;
      break;
    case kCtlBold:
      SetBits(&s.font.style, kFontBold, Checked(dialog, kCtlBold));
      MarkChanged(st, kSymbolPartBold);
      options = true;
      break;
    case kCtlShadow:
      SetBits(&s.font.style, kFontShadow, Checked(dialog, kCtlShadow));
      MarkChanged(st, kSymbolPartShadow);
      options = true;
      break;
    case kCtlAngle: {
      char text[256] = "";
      GetDialogText(dialog, kCtlAngle, text, sizeof text);
      s.rotation = static_cast<std::int16_t>(ReadSymbolAngleField(text));
      MarkChanged(st, kSymbolPartAngle);
      char copy[256];
      std::memcpy(copy, text, sizeof copy);
      double d;
      // Refreshing the options rewrites the angle field, which would disturb typing. So that is
      // done just for text that is not a number, which is replaced by 0. A lone "-" is spared, as
      // it may be the start of a negative angle.
      options = !ParseDoubleEx(copy, &d, 1) && std::strcmp(text, "-") != 0;
      break;
    }
    case kCtlShowBackground:
      SetBits(&s.bitmapFlags, kBitmapShowBackground, Checked(dialog, kCtlShowBackground));
      MarkChanged(st, kSymbolPartShowBackground);
      options = true;
      break;
    case kCtlOverrideColour:
      SetBits(&s.bitmapFlags, kBitmapOverrideColor, Checked(dialog, kCtlOverrideColour));
      MarkChanged(st, kSymbolPartOverrideColour);
      options = true;
      break;
    case kCtlNativeSize:
      SetBits(&s.bitmapFlags, kBitmapNativeSize, Checked(dialog, kCtlNativeSize));
      MarkChanged(st, kSymbolPartNativeSize);
      options = true;
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      return 0;
    case kCtlActualSize:
      ShowActualSize(st);
      return 0;
    case kCtlImport:
      ImportSymbols(dialog, st);
      break;
    case kCtlAllSets:
      Grid().allSets = !Grid().allSets;
      if (RefillSymbolFontList(dialog, st)) RerunFontChoice(dialog);
      options = true;
      break;
    default:
      return 0;
  }
  // The cases above can run nested dialogs or send events, so the window is checked again before
  // it is drawn into.
  if (!IsFwDialog(dialog)) return 0;
  RedrawSample(dialog, s);
  if (options) SetSymbolOptionControls(dialog, st);
  return 0;
}

}  // namespace cv
