// The colour palette, its shared picture and template, custom slots recycled by age,
// the low-depth list of named basic colours, and the colour control.
#include "dialogs/controls/colour_palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_display.h"
#include "dialogs/reference_grid.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/window_painting.h"

namespace cv {

namespace {

// Holds one shared palette, draws it as a picture of cells and hands that picture to the picker
// buttons through a shared template. In list mode the picture shows names and an index refers to
// kBasicColours; otherwise it is a grid of 16 columns whose index refers to the palette, with one
// more cell that opens a colour dialog. Looking up a colour can store it in a custom slot, which
// may replace the shared picture, so a picture handle has to be read again afterwards. The palette
// must be filled before its picture is built.
const std::uint32_t kBuiltInColours[16] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080};

// In list mode the row index selects both an entry here and a name from the kMsgColourNames text,
// so the two must keep the same order.
const std::uint32_t kBasicColours[kBasicColourCount] = {
    0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x0000FF,
    0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF};

// Entries 0 and 1 are the width and height of a palette cell; GetPickerCellMetric chooses between
// the two tables by screen resolution.
const int kLargeMetrics[8] = {15, 15, 105, 15, 32, 32, 36, 36};
const int kSmallMetrics[8] = {10, 10, 70, 10, 32, 24, 24, 24};

// The palette block is owned here and replaced as a whole. Its last kCustomColourSlots entries are
// the custom slots, and ages runs parallel to them. The template carries the same picture handle
// as the picture field, so the two change together.
struct PaletteState {
  std::uint32_t *colours = nullptr;   // SafeMalloc block of count colours
  int count = 0;
  std::int8_t ages[kCustomColourSlots] = {0};
  BitmapHandle picture = 0;
  MatrixControl tmpl{};
  std::vector<char *> names;          // SafeMalloc copies
  std::uint32_t lastPicked = 0;
  ColourFileHooks fileHooks;
  ColourDialogRunner dialogRunner = nullptr;
};

// The state is made on first use and not destroyed at exit. If the block cannot be allocated, the
// count stays 0, and LoadColorFile later tries the built-in colours again.
PaletteState &Pal() {
  static PaletteState *s = [] {
    auto *p = new PaletteState;
    int n = 16 + kCustomColourSlots;
    p->colours = static_cast<std::uint32_t *>(SafeMalloc(sizeof(std::uint32_t) * n));
    if (p->colours) {
      for (int i = 0; i < n; ++i) p->colours[i] = i < 16 ? kBuiltInColours[i] : 0xFFFFFF;
      p->count = n;
    }
    return p;
  }();
  return *s;
}

void FreeNames(std::vector<char *> *names) {
  for (char *n : *names) SafeFree(n);
  names->clear();
}

std::uint32_t Rgb(std::uint32_t c) { return c & 0xFFFFFF; }

// Adds up the differences of the three channels, from 0 for equal colours to 765 between black and
// white. The bits above the low 24 do not count.
int Distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d += std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
  return d;
}

PenStyle PickerPen() {
  PenStyle pen{};
  GetPickerDrawTools(kMatrixReferenceGrid, &pen, nullptr, 0xFFFFFF);
  return pen;
}

// Cells start 2 pixels in and lie one pixel apart. With cells of 15 by 15, index 18 is row 1,
// column 2, so its left is 2 + 2 * 16 = 34 and its top is 2 + 16 = 18.
void CellRect(int index, int w, int h, DrawRect *r) {
  int row = index / 16, column = index % 16;
  r->left = 2 + column * (w + 1);
  r->top = 2 + row * (h + 1);
  r->right = r->left + w;
  r->bottom = r->top + h;
}

void SetGridTemplate() {
  auto &p = Pal();
  int count = GetPaletteCount();
  MatrixControl &t = p.tmpl;
  // Clearing the descriptor also drops its picture, so the handle is taken again from the shared
  // state. That is why this runs after SwitchPicture and not before it.
  ClearMatrixDescriptor(&t);
  t.picture = p.picture;
  // The rows must hold the colours and the other-colour cell: 15 colours fit in one row, while 16
  // need a second one. This must agree with the row count in BuildGridPicture.
  t.rows = (count + 16) / 16;
  t.columns = 16;
  t.cellWidth = GetPickerCellMetric(0);
  t.cellHeight = GetPickerCellMetric(1);
  t.margin = 1;
  t.frameWidth = 1;
  t.eraseColour = 0xFFFFFF;
  // The highest index is the count itself, which is the other-colour cell; ResolvePickedColour
  // opens the dialog for it.
  t.lastIndex = count;
  t.flags = kMatrixReferenceGrid;
}

BitmapHandle BuildGridPicture() {
  int count = GetPaletteCount();
  int w = GetPickerCellMetric(0), h = GetPickerCellMetric(1);
  int rows = (count + 16) / 16;
  // The last of 16 cells 15 pixels wide ends at 257 in a picture 259 wide, which leaves the same
  // 2-pixel border as on the left.
  int bw = 16 * (w + 1) + 3, bh = rows * (h + 1) + 3;
  BitmapHandle bitmap = CreateDialogBitmap(bw, bh);
  DrawSurface *s = BeginDialogDraw(bitmap);
  if (!s) {
    DestroyDialogBitmap(bitmap);
    return 0;
  }
  PenStyle pen = PickerPen();
  const PenStyle *outline = pen.pattern == 1 ? nullptr : &pen;
  BrushStyle white = SolidBrush(0xFFFFFF);
  DrawRectangle(s, DrawRect{0, 0, bw, bh}, outline, &white);
  for (int i = 0; i < count; ++i) {
    DrawRect r;
    CellRect(i, w, h, &r);
    BrushStyle fill = SolidBrush(GetPaletteColor(i));
    DrawRectangle(s, r, outline, &fill);
  }
  // The other-colour cell: three small black squares at the bottom of the cell.
  DrawRect cell;
  CellRect(count, w, h, &cell);
  // For a cell 15 wide each square has a side of 4 and the three start at offsets 0, 5 and 10. For
  // a cell 10 wide the side is 2 and the offsets are 1, 4 and 7.
  int side = w / 3 - 1;
  int bottom = cell.top + h, top = bottom - side;
  int left = cell.left + (w - 3 * side - 2) / 2;
  for (int k = 0; k < 3; ++k) {
    FillDrawRect(s, DrawRect{left, top, left + side, bottom}, 0x000000);
    left += side + 1;
  }
  EndDialogDraw(s);
  return bitmap;
}

// Builds the picture of names and, unlike the grid builder, also sets up the shared template. The
// names and the template are replaced only once drawing has succeeded, so a failure before that
// leaves the earlier list in use.
BitmapHandle BuildListPicture() {
  auto &p = Pal();
  // The names are copied first; when memory runs out the list keeps its old picture and
  // the application goes on (the work in its windows is not put at risk).
  std::vector<char *> names;
  const char *all = LoadResString(kMsgColourNames);
  bool failed = false;
  for (const char *at = all; *at && !failed;) {
    const char *semi = std::strchr(at, ';');
    std::size_t n = semi ? static_cast<std::size_t>(semi - at) : std::strlen(at);
    // A longer name is cut to 512 bytes, but the scan still goes on from the next semicolon.
    if (n > 512) n = 512;
    // An entry of exactly "(-" gets no row and no index, so the entries after it are numbered as
    // if it were absent.
    if (!(n == 2 && at[0] == '(' && at[1] == '-')) {
      auto *copy = static_cast<char *>(SafeMalloc(n + 1));
      if (!copy) {
        failed = true;
        break;
      }
      std::memcpy(copy, at, n);
      copy[n] = 0;
      names.push_back(copy);
    }
    at = semi ? semi + 1 : at + std::strlen(at);
  }
  if (failed) {
    FreeNames(&names);
    PostError(4, kMsgColourNamesFailed, nullptr, nullptr);
    return 0;
  }
  int ascent = 0, descent = 0, leading = 0;
  GetDialogFontMetrics(&ascent, &descent, &leading);
  int widest = 0;
  for (const char *n : names) widest = std::max(widest, MeasureDialogText(n, -1));
  int count = static_cast<int>(names.size());
  std::uint32_t background = GetInterfaceColour(18);
  int bw = widest + 4, bh = (ascent + descent + 1) * count + 3;
  BitmapHandle bitmap = CreateDialogBitmap(bw, bh);
  DrawSurface *s = BeginDialogDraw(bitmap);
  if (!s) {
    DestroyDialogBitmap(bitmap);
    FreeNames(&names);
    return 0;
  }
  FillDrawRect(s, DrawRect{0, 0, bw, bh}, background);
  for (int k = 0; k < count; ++k)
    DrawDialogText(s, 2, ascent + 2 + k * (ascent + descent + 1), names[static_cast<std::size_t>(k)],
                   -1, nullptr, 0);
  EndDialogDraw(s);
  FreeNames(&p.names);
  // The pointers move into the shared state, which now owns the copies; FreeNames releases them at
  // the next rebuild or in FreePalette.
  p.names = names;
  MatrixControl &t = p.tmpl;
  ClearMatrixDescriptor(&t);
  t.picture = bitmap;
  t.rows = count;
  t.columns = 1;
  t.cellWidth = widest;
  t.cellHeight = ascent + descent;
  t.margin = 1;
  t.frameWidth = 1;
  t.eraseColour = background;
  t.flags = kMatrixReferenceGrid;
  return bitmap;
}

// Controls still refer to the old picture, so they are moved to the new one before the old one is
// destroyed. In the other order they would be left with a dead handle.
void SwitchPicture(BitmapHandle picture) {
  auto &p = Pal();
  BitmapHandle old = p.picture;
  p.picture = picture;
  p.tmpl.picture = picture;
  if (old) {
    ReplaceMatrixBitmap(picture, old);
    DestroyDialogBitmap(old);
  }
}

int SelectedCellOf(MatrixControl *m) { return m ? m->selected : -1; }

// The default colour dialog: red, green and blue fields (controls 4, 5, 6).
struct ColourDialogRecord {
  std::uint32_t colour;
  int ok;
};

int ColourDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<ColourDialogRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogLong(dialog, 4, static_cast<std::int32_t>((rec->colour >> 16) & 255));
    SetDialogLong(dialog, 5, static_cast<std::int32_t>((rec->colour >> 8) & 255));
    SetDialogLong(dialog, 6, static_cast<std::int32_t>(rec->colour & 255));
  } else if (event->code == kFwEventCommand && event->param == 1) {
    std::int32_t r = 0, g = 0, b = 0;
    // A field that is not a number from 0 to 255 leaves the dialog open and the record unchanged.
    // The colour and the ok mark are stored only when all three fields pass.
    if (!GetDialogLongInRange(dialog, 4, &r, 0, 255) || !GetDialogLongInRange(dialog, 5, &g, 0, 255) ||
        !GetDialogLongInRange(dialog, 6, &b, 0, 255))
      return 0;
    rec->colour = static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
    rec->ok = 1;
    CloseDialogWindow(dialog);
  } else if (event->code == kFwEventCommand && event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace

// ---- The palette ------------------------------------------------------------------------------

int GetPaletteCount() { return Pal().count; }

std::uint32_t GetPaletteColor(int index) {
  auto &p = Pal();
  return index >= 0 && index < p.count ? p.colours[index] : 0;
}

// The new block is filled before the old one is freed, so the input may even point into the
// present palette. At least one entry is requested, so that null always means a failed allocation.
// The picture is not redrawn here; BuildColourPalette does that.
bool SetPaletteColours(const std::uint32_t *colours, int count) {
  if (!colours || count < 0) return false;
  auto *block = static_cast<std::uint32_t *>(
      SafeMalloc(sizeof(std::uint32_t) * static_cast<std::size_t>(count > 0 ? count : 1)));
  if (!block) {
    // The palette stays as it was; the work in the application's windows goes on.
    PostError(4, kMsgPaletteFailed, nullptr, nullptr);
    return false;
  }
  for (int i = 0; i < count; ++i) block[i] = Rgb(colours[i]);
  auto &p = Pal();
  SafeFree(p.colours);
  p.colours = block;
  p.count = count;
  return true;
}

void SetPaletteColor(int index, std::uint32_t colour) {
  auto &p = Pal();
  if (index >= 0 && index < p.count) p.colours[index] = Rgb(colour);
}

// The caller owns the block and frees it with SafeFree. It has one entry more than the palette,
// which is not filled in, so even an empty palette gives a block.
std::uint32_t *CopyPalette() {
  auto &p = Pal();
  auto *block = static_cast<std::uint32_t *>(
      SafeMalloc(sizeof(std::uint32_t) * static_cast<std::size_t>(p.count + 1)));
  if (!block) return nullptr;
  if (p.count) std::memcpy(block, p.colours, sizeof(std::uint32_t) * static_cast<std::size_t>(p.count));
  return block;
}

void ResetPaletteToBuiltIns() {
  std::uint32_t colours[16 + kCustomColourSlots];
  std::memcpy(colours, kBuiltInColours, sizeof kBuiltInColours);
  for (int i = 0; i < kCustomColourSlots; ++i) colours[16 + i] = 0xFFFFFF;
  SetPaletteColours(colours, 16 + kCustomColourSlots);
  ResetCustomSlotAges();
}

// Leaves a count of 0, which makes the next LoadColorFile put the built-in colours back if no file
// can be loaded.
void FreePalette() {
  auto &p = Pal();
  SafeFree(p.colours);
  p.colours = nullptr;
  p.count = 0;
  FreeNames(&p.names);
}

void SetColourFileHooks(const ColourFileHooks &hooks) { Pal().fileHooks = hooks; }

// The answer is 1 only when the hook has loaded a file. With 0 the palette keeps its colours, or
// gets the built-in ones if it was empty.
int LoadColorFile() {
  auto &h = Pal().fileHooks;
  if (h.load && h.load()) return 1;
  if (GetPaletteCount() == 0) ResetPaletteToBuiltIns();
  return 0;
}

int SaveColorFile() {
  auto &h = Pal().fileHooks;
  if (h.save) return h.save();
  PostError(4, kMsgStatementNotAvailable, nullptr, nullptr);
  return 0;
}

void SetColourDialogRunner(ColourDialogRunner runner) { Pal().dialogRunner = runner; }

int RunColourDialog(std::uint32_t *colour) {
  if (!colour) return 0;
  // A runner that has been set takes the place of both the desktop's chooser and the built-in
  // dialog.
  if (Pal().dialogRunner) return Pal().dialogRunner(colour);
  // The desktop's own colour chooser, unless answers wait for the dialog.
  if (FwColourChooser chooser = GetFwColourChooser()) {
    std::uint32_t shown = Rgb(*colour);
    const int answer = chooser(&shown);
    // Zero means the user cancelled and a positive answer means a colour was chosen. A negative
    // one goes on to the built-in dialog. The chooser works on a copy, so a cancel leaves the
    // caller's colour as it was.
    if (answer >= 0) {
      if (answer > 0) *colour = Rgb(shown);
      return answer > 0 ? 1 : 0;
    }
  }
  ColourDialogRecord rec{Rgb(*colour), 0};
  RunDialog(kDialogKindModal, kColourDialogId, kDialogStyle, ColourDialogProc, &rec);
  if (rec.ok) *colour = rec.colour;
  return rec.ok;
}

// ---- Pictures -------------------------------------------------------------------------------

void InitStylePickers() {
  LoadColorFile();
  BuildColourPalette();
  BuildBrushPatternPicture();
  BuildPenPatternPicture(-1);
}

void FreePaletteBitmaps() {
  auto &p = Pal();
  DestroyDialogBitmap(p.picture);
  // The handles are cleared so that InitColourPickerDescriptor builds the picture again when a
  // picker next needs it.
  p.picture = 0;
  p.tmpl.picture = 0;
  FreePatternPictures();
  FreeSymbolGridPicture();
}

int GetPickerCellMetric(int index) {
  if (index < 0 || index > 7) return 0;
  return IsLargeScreenResolution() ? kLargeMetrics[index] : kSmallMetrics[index];
}

int IsLargeScreenResolution() {
  std::intptr_t ppi = GetWinAttr(kFwApplication, 402);
  // An unknown resolution counts as 96 and so gives the small cells; the large ones begin at 100.
  if (ppi <= 0) ppi = 96;
  return ppi >= 100 ? 1 : 0;
}

bool IsColourListMode() { return GetColorBits(0) < 3; }

// The new picture is complete before the old one is given up, so a failed build answers 0 and
// leaves the earlier picture in use.
BitmapHandle BuildColourPalette() {
  BitmapHandle picture = IsColourListMode() ? BuildListPicture() : BuildGridPicture();
  if (!picture) return 0;
  SwitchPicture(picture);
  if (!IsColourListMode()) SetGridTemplate();
  Pal().tmpl.picture = picture;
  return picture;
}

BitmapHandle GetPalettePicture() { return Pal().picture; }
const MatrixControl &GetPaletteTemplate() { return Pal().tmpl; }

// ---- Colours and slots ------------------------------------------------------------------------

int PaletteIndexOfColour(std::uint32_t colour) {
  auto &p = Pal();
  int count = GetPaletteCount();
  int firstSlot = count - kCustomColourSlots;
  for (int i = 0; i < count; ++i) {
    if (Rgb(p.colours[i]) != Rgb(colour)) continue;
    // A hit among the fixed colours returns at once. A hit in a custom slot makes that slot the
    // youngest, so colours in use are recycled last. If the fixed part holds white, as the
    // built-in one does at index 1, a blank slot is not matched.
    if (i < firstSlot) return i;
    for (auto &a : p.ages) a = static_cast<std::int8_t>(static_cast<std::uint8_t>(a) + 1);
    p.ages[i - firstSlot] = 0;
    return i;
  }
  // A palette smaller than the slot area has nowhere to put a new colour, so the answer is -1.
  if (count < kCustomColourSlots) return -1;
  int slot = PickCustomColourSlot();
  p.colours[slot] = Rgb(colour);
  // The redraw replaces the shared picture and destroys the old one, so callers that hold its
  // handle must fetch it again.
  RedrawPaletteCell(slot);
  return slot;
}

// Chooses the oldest slot, and the lowest one among equals. From ages all 0 it takes slot 0, which
// leaves the others at 1, then slot 1, then slot 2, so fresh slots fill in order. The answer is a
// palette index, not a slot number.
int PickCustomColourSlot() {
  auto &p = Pal();
  int chosen = 0;
  for (int i = 1; i < kCustomColourSlots; ++i)
    if (p.ages[i] > p.ages[chosen]) chosen = i;
  for (auto &a : p.ages) a = static_cast<std::int8_t>(static_cast<std::uint8_t>(a) + 1);
  p.ages[chosen] = 0;
  return GetPaletteCount() - kCustomColourSlots + chosen;
}

std::int8_t GetCustomSlotAge(int slot) {
  return slot >= 0 && slot < kCustomColourSlots ? Pal().ages[slot] : 0;
}

void ResetCustomSlotAges() { std::memset(Pal().ages, 0, sizeof Pal().ages); }

std::int16_t ResolvePickedColour(int index, std::uint32_t *colour) {
  if (!colour) return 0;
  if (IsColourListMode()) {
    *colour = index >= 0 && index < kBasicColourCount ? kBasicColours[index] : 0;
    return 1;
  }
  if (index == GetPaletteCount()) {
    std::uint32_t chosen = *colour;
    // Choosing the colour that was already there counts as no pick, just like a cancel, and the
    // caller's value stays.
    if (!RunColourDialog(&chosen) || Rgb(chosen) == Rgb(*colour)) return 0;
    *colour = Rgb(chosen);
    return 1;
  }
  *colour = GetPaletteColor(index);
  return 1;
}

// A tie keeps the earlier entry: 0x202020 is 96 away from both black and 0x404040, and black, at
// index 0, wins.
int NearestBasicColour(std::uint32_t colour) {
  int best = 0, bestDistance = Distance(colour, kBasicColours[0]);
  for (int i = 1; i < kBasicColourCount; ++i) {
    int d = Distance(colour, kBasicColours[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

std::uint32_t GetBasicColour(int index) {
  return index >= 0 && index < kBasicColourCount ? kBasicColours[index] : 0;
}

const char *GetBasicColourName(int index) {
  auto &n = Pal().names;
  return index >= 0 && index < static_cast<int>(n.size()) ? n[static_cast<std::size_t>(index)] : "";
}

void RedrawPaletteCell(int index) {
  auto &p = Pal();
  if (IsColourListMode() || !p.picture) return;
  // The cell is painted on a copy, so if drawing cannot begin the shared picture remains whole.
  BitmapHandle copy = CopyDialogBitmap(p.picture);
  DrawSurface *s = BeginDialogDraw(copy);
  if (!s) {
    DestroyDialogBitmap(copy);
    return;
  }
  DrawRect r;
  CellRect(index, GetPickerCellMetric(0), GetPickerCellMetric(1), &r);
  PenStyle black = SolidPen(0x000000);
  BrushStyle fill = SolidBrush(GetPaletteColor(index));
  DrawRectangle(s, r, &black, &fill);
  EndDialogDraw(s);
  SwitchPicture(copy);
  // Sets the template up again from the new picture that SwitchPicture has just stored.
  SetGridTemplate();
}

std::uint32_t GetLastPickedColour() { return Pal().lastPicked; }

// ---- The colour control ----------------------------------------------------------------------

BitmapRecord *MakeColourSample(const DrawRect &rect, std::uint32_t colour) {
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  BitmapHandle bitmap = CreateDialogBitmap(w, h);
  DrawSurface *s = BeginDialogDraw(bitmap);
  if (!s) {
    DestroyDialogBitmap(bitmap);
    return nullptr;
  }
  if (IsColourListMode()) {
    FillDrawRect(s, DrawRect{0, 0, w + 1, h + 1}, GetInterfaceColour(18));
    DrawTextInBox(s, DrawRect{0, 0, w + 1, h + 1}, nullptr,
                  GetBasicColourName(NearestBasicColour(colour)), 0);
  } else {
    FillDrawRect(s, DrawRect{0, 0, w + 1, h + 1}, Rgb(colour));
  }
  EndDialogDraw(s);
  BitmapRecord *r = MakeBitmapRecord(&bitmap);
  DestroyDialogBitmap(bitmap);
  return r;
}

int InitColourPickerDescriptor(MatrixControl *d, FwObject dialog, int id, std::uint32_t colour) {
  if (!d) return -1;
  if (!Pal().picture) BuildColourPalette();   // start-up may not have built it yet
  CopyMatrixDescriptor(d, &Pal().tmpl);
  d->owner = dialog;
  d->controlId = id;
  d->selected = IsColourListMode() ? NearestBasicColour(colour) : PaletteIndexOfColour(colour);
  // The handle is taken again because PaletteIndexOfColour may have recycled a slot, which
  // destroys the picture copied with the template a few lines above.
  d->picture = Pal().picture;
  return d->selected;
}

void MakeColourControlEx(FwObject dialog, int id, std::uint32_t colour, int mixed) {
  MatrixControl d;
  ClearMatrixDescriptor(&d);
  InitColourPickerDescriptor(&d, dialog, id, colour);
  DrawRect r = GetControlClientRect(dialog, id);
  // The sample is made for the area left beside the drop arrow, so the rectangle shrinks before
  // the face is drawn.
  ShrinkForDropArrow(&r);
  BitmapRecord *face = mixed ? MakeMixedSample(r) : MakeColourSample(r, colour);
  SetPickerButton(dialog, id, &face, kButtonPicker, &d);
  FreeMatrixCodeList(&d);
}

void MakeColourControl(FwObject dialog, int id, std::uint32_t colour, int mixed) {
  // The text marks the control for CurrentColourIndexOfControl, which then takes the last picked
  // colour. Controls made through MakeColourControlEx directly keep their own text.
  if (FwObject c = GetDlgCtl(dialog, id)) SetWinText(c, kColourControlText);
  MakeColourControlEx(dialog, id, colour, mixed);
}

void SetColourControl(FwObject dialog, int id, std::uint32_t colour) {
  MatrixUpdate u{};
  u.owner = dialog;
  u.controlId = id;
  u.selected = IsColourListMode() ? NearestBasicColour(colour) : PaletteIndexOfColour(colour);
  UpdateMatrixControl(&u, kMatrixSetSelected);
  SetColourControlFace(dialog, id, colour, 0);
}

// Changes only the face and not the selected cell. With none set, the face is that of white.
int SetColourControlFace(FwObject dialog, int id, std::uint32_t colour, int none) {
  DrawRect r = GetControlClientRect(dialog, id);
  ShrinkForDropArrow(&r);
  BitmapRecord *face = MakeColourSample(r, none ? 0xFFFFFF : colour);
  ReplaceButtonBitmap(dialog, id, &face);
  return 1;
}

// Takes the picked cell over into the caller's colour. The answer is 1 when a colour was obtained,
// even if it equals the old one, and 0 when nothing is selected, the picker is still open on the
// other-colour cell, or the dialog gave no new colour.
std::int16_t ReadColourControl(FwObject dialog, int id, std::uint32_t *colour, int redraw) {
  if (!colour) return 0;
  MatrixControl *m = FindMatrixControl(dialog, id);
  int index = SelectedCellOf(m);
  int count = GetPaletteCount();
  bool grid = !IsColourListMode();
  bool otherTaken = false;
  if (grid && index == count) {
    // While the picker is open, the other-colour cell may be only passing under the pointer, so
    // the dialog is not started yet.
    if (m && (m->flags & kMatrixOpen)) return 0;
    otherTaken = true;
  }
  std::int16_t obtained = 0;
  bool changed = false;
  if (index != -1) {
    std::uint32_t chosen = *colour;
    obtained = ResolvePickedColour(index, &chosen);
    if (obtained == 1 && Rgb(chosen) != Rgb(*colour)) {
      *colour = Rgb(chosen);
      Pal().lastPicked = *colour;
      // A colour from the dialog gets a palette index of its own, in a recycled slot if the
      // palette did not have it.
      if (otherTaken) index = PaletteIndexOfColour(*colour);
      changed = true;
    }
  }
  if (otherTaken) {
    // After a cancel the selection goes back to the control's present colour. If it stayed on the
    // other-colour cell, the next read would open the dialog again.
    if (index == count) index = CurrentColourIndexOfControl(dialog, id);
    MatrixUpdate u{};
    u.owner = dialog;
    u.controlId = id;
    u.selected = index;
    UpdateMatrixControl(&u, kMatrixSetSelected);
  }
  if (obtained == 1 && (redraw || changed)) SetColourControlFace(dialog, id, *colour, 0);
  return obtained == 1 ? 1 : 0;
}

// Finds the index of the colour a control stands for, from the last pick or from the style record
// of its dialog. The lookup can claim a custom slot, so even this query may change the palette.
// The answer is -1 for a dialog or control it does not know.
int CurrentColourIndexOfControl(FwObject dialog, int id) {
  char text[64] = {0};
  GetWinText(GetDlgCtl(dialog, id), text, sizeof text);
  if (std::strcmp(text, kColourControlText) == 0) return PaletteIndexOfColour(Pal().lastPicked);
  // Only the style dialogs keep a style state record as their data; any other dialog's
  // data is its own business and is not read.
  unsigned tmpl = GetFwDialogTemplateId(dialog);
  const auto *state = static_cast<const StyleDialogState *>(GetWinData(dialog));
  if (!state || !IsStyleStateTemplate(tmpl)) return -1;
  std::uint32_t c;
  switch (tmpl) {
    case kSymbolDialogId:
      c = state->styles.symbol.color;
      break;
    case kTextStyleDialogId:
      if (id == 13) c = state->styles.font.foreColor;
      else if (id == 16) c = state->styles.font.backColor;
      else return -1;
      break;
    default:
      if (id == 5) c = state->styles.brush.foreColor;
      else if (id == 6) c = state->styles.brush.backColor;
      else if (id == 9) c = state->styles.borderPen.color;
      else return -1;
      break;
  }
  return PaletteIndexOfColour(c);
}

}  // namespace cv
