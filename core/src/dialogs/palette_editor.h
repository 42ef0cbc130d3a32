// The palette editor: a window (type 22) in which the user edits the regular colours of
// the colour palette, 16 a row. A double click or Edit opens the colour dialog for the
// selected colour; OK makes the edited colours the palette, rebuilds its picture and,
// when asked, saves the colour file. The 15 custom slots are neither shown nor changed.
#pragma once

#include <cstdint>

#include "dialogs/dialog_drawing.h"
#include "platform/framework/fw_dialogs.h"
#include "rect.h"

namespace cv {

constexpr unsigned kPaletteEditorId = 6380;
constexpr int kWindowTypeGridPicker = 22;

struct PaletteEditorData {
  IntRect grid;
  std::uint32_t *colours;   // working copy of the whole palette (owned until OK)
  std::int16_t cellWidth;
  std::int16_t cellHeight;
  std::int32_t selected;
  std::int32_t save;
};

// Opens the editor (once: a second call while it is open does nothing); the window.
FwObject OpenPaletteEditor();
// The menu command (617): the editor, worked by the run's answers (cancelled without any).
int RunPaletteEditor();
FwObject GetPaletteEditorWindow();
// The grid on a display: whether a control of a window is the editor's grid, its picture at
// the control's size, and a click (or a double click) at a point of the control.
bool IsPaletteEditorGrid(FwObject window, int id);
void PaintPaletteEditorGrid(FwObject window, DrawSurface *surface, int width, int height);
void PaletteEditorPointer(FwObject window, bool twice, int x, int y);
int HandleGridPickerEvent(FwObject window, FwEvent *event, PaletteEditorData *data);
void InitPaletteEditorLayout(PaletteEditorData *data, const IntRect &templateRect);
int HitTestPaletteEditor(const PaletteEditorData *data, int x, int y);
void SelectPaletteEditorCell(int index, PaletteEditorData *data);
// A key (framework code) moves the selection; answers the new index.
int HandlePaletteEditorKey(int key, int modifiers, PaletteEditorData *data);
int PaletteEditorColourCount();
// The rectangle of cell i and of its selection frame.
IntRect PaletteEditorCellRect(const PaletteEditorData *data, int index);
IntRect PaletteEditorFrameRect(const PaletteEditorData *data, int index);

}  // namespace cv
