// The matrix picker: the drop-down grid behind a picker button (colours, pen and brush
// patterns, symbols, the items of popup-menu buttons).
//
// One prepared picture holds all cells; the popup window (window type 20) shows it,
// frames the selected cell and lets the user move the selection with mouse and keys. Each
// matrix control belongs to one (owner dialog, control id) pair; the owner learns of a
// choice through a command event carrying the control id and then reads the selection.
// Cell index i lies at row i / columns and column i mod columns.
#pragma once

#include <cstdint>

#include "dialogs/dialog_drawing.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

enum MatrixFlag : std::uint32_t {
  kMatrixScrollable = 1,
  kMatrixTracking = 2,
  kMatrixDestroying = 4,
  kMatrixOpen = 8,
  kMatrixOwnsPicture = 16,
  kMatrixNotifyAfterClose = 32,
  kMatrixReferenceGrid = 64,
};

struct MatrixControl {
  MatrixControl *next;
  FwObject owner;
  FwObject popup;
  BitmapHandle picture;
  std::uint32_t eraseColour;
  std::int32_t controlId;
  std::int32_t rows;
  std::int32_t columns;
  std::int32_t cellWidth;
  std::int32_t cellHeight;
  std::int32_t margin;
  std::int32_t lastIndex;
  std::int32_t frameWidth;
  std::int32_t selected;
  std::int32_t visibleRows;
  std::int32_t firstVisible;
  std::uint32_t flags;
  std::int16_t *codes;       // owned: one 16-bit code per cell (sparse symbol fonts)
  std::int32_t codeCount;
};

// The fields an update may carry, with the mask bits that apply them.
struct MatrixUpdate {
  FwObject owner;
  BitmapHandle picture;
  std::uint32_t eraseColour;
  std::int32_t controlId;
  std::int32_t rows;
  std::int32_t columns;
  std::int32_t cellWidth;
  std::int32_t cellHeight;
  std::int32_t margin;
  std::int32_t lastIndex;
  std::int32_t frameWidth;
  std::int32_t selected;
  std::int32_t visibleRows;
};
enum MatrixUpdateMask : std::uint32_t {
  kMatrixSetErase = 1,
  kMatrixSetPicture = 2,
  kMatrixSetRows = 8,
  kMatrixSetColumns = 16,
  kMatrixSetCellWidth = 32,
  kMatrixSetCellHeight = 64,
  kMatrixSetMargin = 128,
  kMatrixSetLastIndex = 0x100,
  kMatrixSetFrameWidth = 0x200,
  kMatrixSetSelected = 0x400,
  kMatrixSetVisibleRows = 0x800,
};

// Events of the popup window (type 20) besides create and key: the event's a and b carry
// the point in popup client pixels, param the modifier bits (kFwMod...) and, for moves,
// 8 while the left button is down.
enum MatrixPopupEvent : std::int16_t {
  kMatrixEventActivate = 2,
  kMatrixEventPaint = 4,
  kMatrixEventPress = 6,
  kMatrixEventRelease = 7,
  kMatrixEventMove = 8,
  kMatrixEventScroll = 11,
  kMatrixEventTimer = 16,
};
constexpr int kMatrixButtonDown = 8;
constexpr int kWindowTypeMatrixPicker = 20;
constexpr int kFwAttrWindowType = 20020;   // the window type of a popup window

std::int16_t CreateMatrixControl(const MatrixControl *descriptor);
MatrixControl *FindMatrixControl(FwObject owner, int id);
std::int32_t GetMatrixSelection(FwObject owner, int id);
int IsMatrixPopupOpen(FwObject owner, int id);
std::int16_t UpdateMatrixControl(const MatrixUpdate *update, std::uint32_t mask);
void ReplaceMatrixBitmap(BitmapHandle newPicture, BitmapHandle oldPicture);
std::int16_t ToggleMatrixPopup(FwObject owner, int id);
void CloseMatrixPopup(FwObject owner, int id);
void CloseOpenMatrixPopup();
void CloseMatrixPopupOfWindow(FwObject dialog);
void DestroyMatrixControl(FwObject owner, int id);
void SelectMatrixCell(MatrixControl *control, int index);
void MatrixCellOfIndex(const MatrixControl *control, int index, std::int16_t *row,
                       std::int16_t *column);
// rect: the owner control in screen coordinates; out: the popup's screen rectangle.
void ComputeMatrixPopupRect(const MatrixControl *control, const int rect[4], int out[4]);
void NotifyMatrixOwner(MatrixControl *control);
int HandleMatrixPickerEvent(FwObject popup, FwEvent *event, MatrixControl **control);
void HandleMatrixKey(FwObject popup, int key, int modifier1, int modifier2,
                     MatrixControl **control);
void MatrixMouseDown(MatrixControl **control, int x, int y, int modifiers);
void MatrixMouseUp(MatrixControl **control, int x, int y);
void MatrixMouseMove(MatrixControl **control, int x, int y, int buttonDown);
// The 100 ms step while the pointer is held outside a scrollable popup (y in popup pixels).
void MatrixTimerStep(MatrixControl *control, int pointerY, int buttonDown);
void ScrollMatrixRows(MatrixControl *control, int rows);
void ScrollMatrixBar(MatrixControl *control, int action, int position);
// The popup's client size (width, height).
void GetMatrixClientSize(const MatrixControl *control, int *width, int *height);
int GetOpenMatrixPopupCount();
void FreeMatrixCodeList(MatrixControl *descriptor);
void ClearMatrixDescriptor(MatrixControl *descriptor);
bool CopyMatrixDescriptor(MatrixControl *destination, const MatrixControl *source);
// A script picked a cell of a picker: select it, close the popup and tell the owner.
void PickMatrixCell(FwObject owner, int id, int index);

}  // namespace cv
