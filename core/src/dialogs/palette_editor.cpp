// The palette editor window: its grid of regular colours, selection by mouse and keys,
// the colour dialog on a cell, and OK that makes the edited colours the palette.
#include "dialogs/palette_editor.h"

#include <cstdlib>
#include <cstring>

#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/dialog_drawing.h"
#include "dialogs/help.h"
#include "platform/framework/fw_display.h"

namespace cv {

namespace {

enum EditorControl : int { kCtlSave = 4, kCtlEdit = 5, kCtlOk = 6, kCtlCancel = 7, kCtlHelp = 8,
                           kCtlGrid = 9 };
enum EditorEvent : std::int16_t { kEventDraw = 4, kEventClick = 7, kEventDoubleClick = 9 };

// The one open editor. CloseEditor clears it, and other readers also check that the window still
// exists.
FwObject g_editor = 0;

// Counts rows over the whole palette, custom slots included, whereas Exists leaves those slots
// out. A palette of 256 entries with 15 custom slots has 16 rows but 241 cells, so the last row
// holds index 240 alone.
int Rows() { return GetPaletteCount() / 16; }

bool Exists(int index) { return index >= 0 && index < PaletteEditorColourCount(); }

int EditorProc(FwObject window, FwEvent *event) {
  auto *data = static_cast<PaletteEditorData *>(GetWinData(window));
  // Outside the grid a batch run's pointer clicks work the buttons and the box, as in
  // the dialogs the runner opens; the grid's own clicks select its cells.
  if (data && event) {
    const IntRect &g = data->grid;
    const bool inGrid = event->a >= g.x1 && event->a < g.x2 && event->b >= g.y1 && event->b < g.y2;
    if (!inGrid && DeliverDialogButtonClick(window, event)) return 0;
  }
  return HandleGridPickerEvent(window, event, data);
}

// The dialog works on a local copy, so cancelling it leaves the cell alone. Only the low 24 bits
// are compared and stored.
void EditSelected(PaletteEditorData *d) {
  std::uint32_t colour = d->colours[d->selected];
  if (RunColourDialog(&colour) && (colour & 0xFFFFFF) != (d->colours[d->selected] & 0xFFFFFF))
    d->colours[d->selected] = colour & 0xFFFFFF;
}

// Frees the working copy, so callers must return at once without touching `d`. The window's data
// is cleared before the window closes; an event raised by the closing then finds null and is
// ignored by HandleGridPickerEvent.
void CloseEditor(FwObject window, PaletteEditorData *d) {
  ReleaseDialogControls(window, 0);
  g_editor = 0;
  SetWinData(window, nullptr);
  CloseDialogWindow(window);
  std::free(d->colours);
  delete d;
}

}  // namespace

int PaletteEditorColourCount() { return GetPaletteCount() - kCustomColourSlots; }

void InitPaletteEditorLayout(PaletteEditorData *d, const IntRect &r) {
  // At least one row, since the height is divided by it.
  int rows = Rows() > 0 ? Rows() : 1;
  d->cellHeight = static_cast<std::int16_t>((r.y2 - r.y1 - 2) / rows - 2);
  // Each cell takes its width plus a gap of 2. A control 290 wide gives (290 - 2) / 16 - 2 = 16,
  // and the grid becomes 16 * 16 + 33 = 289 wide; the remainder of the division stays unused at
  // the right.
  d->cellWidth = static_cast<std::int16_t>((r.x2 - r.x1 - 2) / 16 - 2);
  d->grid = IntRect{r.x1, r.y1, r.x1 + 16 * d->cellWidth + 33, r.y1 + rows * (d->cellHeight + 2) + 1};
  d->selected = 0;
  d->save = 0;
}

// Cells start 2 inside the grid and repeat every cellWidth + 2. With cells 16 wide, index 17 is
// row 1, column 1, and starts at x1 + 2 + 18 = x1 + 20.
IntRect PaletteEditorCellRect(const PaletteEditorData *d, int i) {
  int r = i / 16, c = i % 16;
  int left = d->grid.x1 + 2 + c * (d->cellWidth + 2), top = d->grid.y1 + 2 + r * (d->cellHeight + 2);
  return IntRect{left, top, left + d->cellWidth, top + d->cellHeight};
}

// One point larger than the cell on every side, so the frames of neighbouring cells touch without
// overlapping.
IntRect PaletteEditorFrameRect(const PaletteEditorData *d, int i) {
  int r = i / 16, c = i % 16;
  int left = d->grid.x1 + 1 + c * (d->cellWidth + 2), top = d->grid.y1 + 1 + r * (d->cellHeight + 2);
  return IntRect{left, top, left + d->cellWidth + 2, top + d->cellHeight + 2};
}

// Both edges of the grid count as inside. On the left edge the division rounds -1 towards zero,
// which gives column 0. A point in the unused part of the last row, or on the bottom edge, yields
// an index that Exists refuses, hence -1.
int HitTestPaletteEditor(const PaletteEditorData *d, int x, int y) {
  if (!d || x < d->grid.x1 || x > d->grid.x2 || y < d->grid.y1 || y > d->grid.y2) return -1;
  int row = (y - d->grid.y1 - 1) / (d->cellHeight + 2);
  int column = (x - d->grid.x1 - 1) / (d->cellWidth + 2);
  // The grid's right edge is the last column's frame, not the next row's first cell.
  if (column == 16) column = 15;
  if (column > 15 || row < 0 || column < 0) return -1;
  int index = row * 16 + column;
  return Exists(index) ? index : -1;
}

void SelectPaletteEditorCell(int index, PaletteEditorData *d) {
  if (d && Exists(index) && index != d->selected) d->selected = index;
}

// Moves the selection with wrap-around inside the row or column. A key with modifiers, or one not
// handled here, leaves it as it is; without data the answer is -1.
int HandlePaletteEditorKey(int key, int modifiers, PaletteEditorData *d) {
  if (!d || modifiers) return d ? d->selected : -1;
  int r = d->selected / 16, c = d->selected % 16;
  int target = d->selected;
  switch (key) {
    case kFwKeyUp:
      if (r > 0) {
        target = (r - 1) * 16 + c;
      } else {
        // Up from the top row goes to the lowest row that has this column. With 241 colours,
        // column 3 tries 243, which does not exist, and settles on 227.
        int row = (PaletteEditorColourCount() - 1) / 16;
        while (row > 0 && !Exists(row * 16 + c)) --row;
        target = row * 16 + c;
      }
      break;
    case kFwKeyDown:
      // Down past the last existing cell returns to the top of the column, whose index is the
      // column number.
      target = Exists((r + 1) * 16 + c) ? (r + 1) * 16 + c : c;
      break;
    case kFwKeyRight:
      // Right wraps to the start of the same row, also where a short row ends early.
      target = c < 15 && Exists(r * 16 + c + 1) ? r * 16 + c + 1 : r * 16;
      break;
    case kFwKeyLeft:
      if (c > 0) {
        target = r * 16 + c - 1;
      } else {
        // Left from column 0 goes to the last existing cell of the row; in a row with a single
        // cell that is the cell itself.
        int last = r * 16 + 15;
        while (last > r * 16 && !Exists(last)) --last;
        target = last;
      }
      break;
    default:
      return d->selected;
  }
  SelectPaletteEditorCell(target, d);
  return d->selected;
}

int HandleGridPickerEvent(FwObject window, FwEvent *event, PaletteEditorData *d) {
  if (!d || !event) return 0;
  switch (event->code) {
    case kFwEventCreate: {
      int rect[4] = {0, 0, 0, 0};
      GetWinOuterRect(GetDlgCtl(window, kCtlGrid), rect);
      // The grid's place: on a display its picture (PaintPaletteEditorGrid) stands there.
      ShowWin(GetDlgCtl(window, kCtlGrid), FwDisplay() ? 1 : 0);
      // The layout is taken from the control's rectangle in the window, so cells and pointer
      // events share one coordinate system.
      InitPaletteEditorLayout(d, IntRect{rect[0], rect[1], rect[2], rect[3]});
      SetCtlChecked(GetDlgCtl(window, kCtlSave), d->save);
      InitDialogCommon(window, 0);
      break;
    }
    case kEventClick: {
      int index = HitTestPaletteEditor(d, static_cast<int>(event->a), static_cast<int>(event->b));
      if (index >= 0) SelectPaletteEditorCell(index, d);
      break;
    }
    case kEventDoubleClick: {
      int index = HitTestPaletteEditor(d, static_cast<int>(event->a), static_cast<int>(event->b));
      if (index >= 0) {
        SelectPaletteEditorCell(index, d);
        EditSelected(d);
      }
      break;
    }
    case kFwEventKey: {
      // HandleDialogKeys may turn the key into a command, so it gets a copy. A command is run
      // through this function again; otherwise the untouched original still holds the key for the
      // grid.
      FwEvent copy = *event;
      if (HandleDialogKeys(window, &copy, kPaletteEditorId, kCtlCancel, 0)) break;
      if (copy.code == kFwEventCommand) return HandleGridPickerEvent(window, &copy, d);
      HandlePaletteEditorKey(event->param, static_cast<int>(event->a), d);
      break;
    }
    case kFwEventClose:
      // Closed from outside (its system menu, a run that ends it): as Cancel.
      CloseEditor(window, d);
      return 0;
    case kFwEventCommand:
      switch (event->param) {
        case kCtlSave:
          // The box is read when it changes, so OK can rely on `save` alone.
          d->save = IsCtlChecked(GetDlgCtl(window, kCtlSave)) ? 1 : 0;
          break;
        case kCtlEdit:
          EditSelected(d);
          break;
        case kCtlOk:
          // The whole working copy is handed over, custom slots included with the values they had
          // when the editor opened. The picture is rebuilt and the file saved only if the palette
          // was accepted; the editor closes either way.
          if (SetPaletteColours(d->colours, GetPaletteCount())) {
            BuildColourPalette();
            if (d->save) SaveColorFile();
          }
          CloseEditor(window, d);
          return 0;
        case kCtlCancel:
          CloseEditor(window, d);
          return 0;
        case kCtlHelp:
          ShowHelpById(1, kPaletteEditorId);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return 0;
}

FwObject OpenPaletteEditor() {
  if (g_editor && FwObjectExists(g_editor)) return g_editor;
  // The data and its colour copy belong to the editor until CloseEditor frees them; if no window
  // comes about they are freed here.
  auto *d = new PaletteEditorData{};
  d->colours = CopyPalette();
  if (!d->colours) {
    delete d;
    return 0;
  }
  FwObject w = static_cast<FwObject>(
      OpenTemplateDialog(kDialogKindModeless, kPaletteEditorId, 0, EditorProc, d));
  if (!w) {
    std::free(d->colours);
    delete d;
    return 0;
  }
  SetWinAttr(w, 20020, kWindowTypeGridPicker);
  g_editor = w;
  return w;
}

int RunPaletteEditor() {
  const FwObject w = OpenPaletteEditor();
  if (!w) return 0;
  // Without a display its user is the run's answers.
  WorkModelessDialog(w);
  return 1;
}

// The id alone is not enough, as other windows may use the same number; the window must be the
// live editor and still have its data.
bool IsPaletteEditorGrid(FwObject window, int id) {
  return id == kCtlGrid && window && window == GetPaletteEditorWindow() && GetWinData(window);
}

void PaintPaletteEditorGrid(FwObject window, DrawSurface *surface, int width, int height) {
  const auto *d = IsPaletteEditorGrid(window, kCtlGrid) ? static_cast<const PaletteEditorData *>(GetWinData(window))
                                                         : nullptr;
  if (!d || !surface) return;
  // The grid's picture in the place of its control: the window's points less its corner.
  int place[4] = {0, 0, 0, 0};
  GetWinOuterRect(GetDlgCtl(window, kCtlGrid), place);
  // Cell rectangles are in window coordinates while the surface starts at the control's corner, so
  // the corner is subtracted.
  auto at = [&](const IntRect &r) { return DrawRect{r.x1 - place[0], r.y1 - place[1], r.x2 - place[0], r.y2 - place[1]}; };
  // The whole control is filled first, because rounding can leave the grid smaller than it. The
  // selection frame comes last so that nothing covers it.
  FillDrawRect(surface, DrawRect{0, 0, width, height}, GetInterfaceColour(15));
  FillDrawRect(surface, at(d->grid), GetInterfaceColour(5));
  const PenStyle outline = SolidPen(GetInterfaceColour(20));
  for (int i = 0; i < PaletteEditorColourCount(); ++i) {
    const BrushStyle fill = SolidBrush(d->colours[i] & 0xFFFFFF);
    DrawRectangle(surface, at(PaletteEditorCellRect(d, i)), &outline, &fill);
  }
  if (Exists(d->selected)) OutlineDrawRect(surface, at(PaletteEditorFrameRect(d, d->selected)), GetInterfaceColour(8), 1);
}

void PaletteEditorPointer(FwObject window, bool twice, int x, int y) {
  if (!IsPaletteEditorGrid(window, kCtlGrid)) return;
  int place[4] = {0, 0, 0, 0};
  GetWinOuterRect(GetDlgCtl(window, kCtlGrid), place);
  // Adds the control's corner back, the reverse of the painting step, so that the click takes the
  // same path through EditorProc as any other pointer event.
  FwEvent e{twice ? kEventDoubleClick : kEventClick, 0, x + place[0], y + place[1]};
  SendWinEvent(window, &e);
}

FwObject GetPaletteEditorWindow() { return g_editor && FwObjectExists(g_editor) ? g_editor : 0; }

}  // namespace cv
