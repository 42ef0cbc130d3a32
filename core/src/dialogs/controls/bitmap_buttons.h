// Bitmap buttons and style samples.
//
// Dialog controls that show a picture are registered by (dialog, control id): push and
// check buttons with four looks (kinds 4 and 8), picker buttons that drop a matrix popup
// (16), plain pictures (32) and popup-menu buttons that list text items in place of a
// combo (128; their control answers framework kind 25). The custom control class
// "CVBitmapCtl" paints and operates each control from its record. The samples are the
// pictures style buttons show: a line, a region, a symbol, a text, a colour swatch, each
// drawn off screen into a bitmap record.
#pragma once

#include <cstdint>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "render/style_records.h"

namespace cv {

struct BitmapRecord {
  BitmapHandle bitmap;
  std::int32_t width;
  std::int32_t height;
};

struct PopupList {
  NameArray items;
  BitmapHandle picture;
  std::int32_t width;
  std::int32_t lineHeight;
  std::int32_t widest;
  std::int32_t mode;
};

enum BitmapButtonKind : std::uint16_t {
  kButtonPush = 4,
  kButtonCheck = 8,
  kButtonPicker = 16,
  kButtonPicture = 32,
  kButtonPopupMenu = 128,
};

enum BitmapButtonState : std::uint32_t {
  kButtonNormal = 2,
  kButtonDisabled = 4,
  kButtonChecked = 11,
  kButtonCheckedDisabled = 13,
};

struct BitmapButton {
  BitmapButton *next;
  BitmapRecord *image;
  BitmapRecord *frames;
  PopupList *popup;
  std::uint32_t flags;
  FwObject dialog;
  std::int32_t controlId;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t state;
  std::int32_t x;
  std::int32_t y;
  std::uint16_t focused;
  std::uint16_t doubleClicked;
  std::uint16_t kind;
};

enum BitmapButtonMessage : unsigned {
  kResDropArrowBitmap = 9060,
};

// What the samples need of the menus and windows layers; every hook may be null.
struct SampleHooks {
  // The four looks of a toolbar-like button (height 4 x h) from a picture.
  BitmapHandle (*makeButtonImage)(BitmapHandle source, int width, int height) = nullptr;
  BitmapHandle (*makeButtonFrames)(int width, int height) = nullptr;
  // The sample shown for values that differ between several objects.
  BitmapRecord *(*makeMixedSample)(const DrawRect &rect) = nullptr;
};
void SetSampleHooks(const SampleHooks &hooks);
BitmapRecord *MakeMixedSample(const DrawRect &rect);

// --- Bitmap records ---------------------------------------------------------------------------
// Takes the bitmap (the caller's variable is cleared); null for a null bitmap.
BitmapRecord *MakeBitmapRecord(BitmapHandle *bitmap);
void FreeBitmapRecord(BitmapRecord **record);
// A bitmap of the resource file ("[bitmap id]" block with a "size w h" line).
BitmapHandle LoadResBitmap(unsigned id);
BitmapRecord *LoadBitmapRecord(unsigned id);
// The number of consecutive bitmaps 1, 2, 3 ... of the resource file.
int CountResBitmaps();

// --- The registry ------------------------------------------------------------------------------
void InitBitmapButtons();
void FreeDropArrow();
int GetDropArrowWidth();    // the arrow bitmap's width + 6
int GetDropArrowHeight();   // its height + 6
// The record is taken over (cleared); nothing happens for a null record.
void SetButtonBitmap(FwObject dialog, int id, BitmapRecord **record, int x, int y,
                     std::uint32_t flags);
void SetPickerButton(FwObject dialog, int id, BitmapRecord **face, std::uint32_t flags,
                     struct MatrixControl *descriptor);
void ReplaceButtonBitmap(FwObject dialog, int id, BitmapRecord **record);
BitmapButton *FindBitmapButton(FwObject dialog, int id);
int CountBitmapButtons(FwObject dialog, int id);
void RepaintBitmapButton(BitmapButton *button);
void CheckBitmapButton(FwObject dialog, int id, int checked);
void EnableBitmapButton(FwObject dialog, int id, int enabled);
void ReleaseDialogBitmapButtons(FwObject dialog);
void ReleaseBitmapButton(FwObject dialog, int id);
void ShowControlWindow(FwObject dialog, int id, int show);
void ShrinkRectBy6(DrawRect *rect);
void ShrinkForDropArrow(DrawRect *rect);
// The control's client rectangle {0, 0, width, height}.
DrawRect GetControlClientRect(FwObject dialog, int id);
// Shows a copy of a drawn picture (an image target: a preview, a thumbnail) in the dialog's
// picture control (a plain picture, kind 32); 1 when shown. The target may be drawn again at
// the next change. The picture the control shows (0: none).
int ShowPreviewInControl(FwObject dialog, int id, FwObject target);
BitmapHandle GetPreviewInControl(FwObject dialog, int id);

// --- Popup-menu buttons --------------------------------------------------------------------------
void MakePopupMenuButton(FwObject dialog, int id, const char *text);
void SetPopupButtonText(FwObject dialog, int id, const char *text);
void FillPopupList(FwObject dialog, int id, const char *text, int reset);
// Takes over the array (the caller's record is cleared); an empty array empties the list.
void SetPopupListItems(FwObject dialog, int id, NameArray *items);
void SetPopupListMode(FwObject dialog, int id, int mode);
void SetPopupSelection(FwObject dialog, int id, int index);
std::int32_t GetPopupCount(FwObject dialog, int id);
void GetPopupItemText(FwObject dialog, int id, int index, char *buffer, int size);
PopupList *GetButtonPopupList(FwObject dialog, int id);

// --- Samples -------------------------------------------------------------------------------------
void FillSolidRect(DrawSurface *surface, const DrawRect &rect, std::uint32_t colour);
BitmapRecord *MakeLineSample(FwObject dialog, int id, const PenStyle *pen, const DrawRect &rect);
BitmapRecord *MakeRegionSample(const StyleSet *styles, const DrawRect &rect, int background,
                               std::uint32_t backgroundColour);
BitmapRecord *MakeRegionSampleForControl(FwObject dialog, int id, const StyleSet *styles,
                                         const DrawRect &rect);
BitmapRecord *MakeSymbolSample(FwObject dialog, int id, const SymbolStyle *symbol,
                               const DrawRect &rect);
BitmapRecord *MakeFontSample(FontStyle *font, const DrawRect &rect, int uiColour);
BitmapRecord *DrawPenSample(FwObject dialog, int id, const PenStyle *pen);
BitmapRecord *DrawBrushSample(FwObject dialog, int id, const StyleSet *styles);
BitmapRecord *DrawSymbolSample(FwObject dialog, int id, const SymbolStyle *symbol);
BitmapRecord *DrawFontSample(FwObject dialog, int id, const FontStyle *font);
BitmapRecord *DrawFillColourSample(FwObject dialog, int id, std::uint32_t colour);
// A white face with a text in the dialog font (popup-menu buttons).
BitmapRecord *MakeTextFace(FwObject dialog, int id, const char *text);

// --- The "CVBitmapCtl" control class --------------------------------------------------------
// The look of a push or check button for a state: frame, look and offset.
void ButtonImageState(std::uint32_t state, int pressed, int *frame, int *look, int *offset);
// Pointer and keys on a control (client coordinates); the press state is process-wide.
void PressBitmapButton(FwObject dialog, int id, int doubleClick);
void TrackBitmapButton(FwObject dialog, int id, int x, int y);
void ReleaseBitmapButtonPress(FwObject dialog, int id, int x, int y);
// Space and navigation keys; repeat 1 for an auto-repeated key down.
void BitmapControlKey(FwObject dialog, int id, int key, int down, int repeat);
// Alt+Up or Alt+Down.
void BitmapControlSysKey(FwObject dialog, int id, int key);
void BitmapControlFocus(FwObject dialog, int id, int focused);
// The hit-test answer: 1 client, -1 transparent (plain pictures).
int BitmapControlHitTest(FwObject dialog, int id);
bool IsBitmapButtonPressed(FwObject dialog, int id);
void PaintBitmapButton(BitmapButton *button, DrawSurface *surface);
// The class's procedure: the native messages of the pointer and the keys a control gets
// (fw_input.h) work its record; a control without a record is a plain window.
std::intptr_t BitmapControlProc(FwObject control, unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam);
// Registers the procedure for the class (once; dialogs' hooks).
void RegisterBitmapControlClass();

}  // namespace cv
