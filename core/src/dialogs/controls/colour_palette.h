// The colour control and the colour palette.
//
// Every colour choice uses the same control: a picker button whose face is a swatch of
// the colour; pressing it drops a matrix popup of the palette, 16 cells a row. The cell
// after the last palette colour runs the colour dialog; a colour chosen there goes into
// one of 15 custom slots at the end of the palette, recycled least recently used first.
// On a display of fewer than 3 bits per pixel the palette is a one-column list of 11
// named basic colours instead. Colours are 0x00RRGGBB, compared on 24 bits.
//
// The palette itself (count and colours) is the program-wide palette the colour file
// fills; until the language engine's colour file service is installed, it starts as the
// 16 built-in colours and 15 white custom slots.
#pragma once

#include <cstdint>

#include "dialogs/controls/matrix_picker.h"

namespace cv {

constexpr int kCustomColourSlots = 15;
constexpr int kBasicColourCount = 11;
constexpr unsigned kColourDialogId = 1750;

// --- The palette ------------------------------------------------------------------------------
int GetPaletteCount();
std::uint32_t GetPaletteColor(int index);   // 0 outside the palette
// Replaces the palette by a copy of count colours; false when memory runs out.
bool SetPaletteColours(const std::uint32_t *colours, int count);
void SetPaletteColor(int index, std::uint32_t colour);
// A new block (malloc) with a copy of the palette's colours; null on failure.
std::uint32_t *CopyPalette();
void ResetPaletteToBuiltIns();
void FreePalette();

// The colour file of the language engine (load at start-up, save from the palette editor);
// without it, loading keeps the built-ins and saving posts "not available yet".
struct ColourFileHooks {
  int (*load)() = nullptr;
  int (*save)() = nullptr;
};
void SetColourFileHooks(const ColourFileHooks &hooks);
int LoadColorFile();
int SaveColorFile();

// The colour dialog: starts from *colour (0x00RRGGBB); 1 when the user chose one.
using ColourDialogRunner = int (*)(std::uint32_t *colour);
void SetColourDialogRunner(ColourDialogRunner runner);
int RunColourDialog(std::uint32_t *colour);

// --- Start-up and the shared pictures --------------------------------------------------------------
void InitStylePickers();
void FreePaletteBitmaps();
int GetPickerCellMetric(int index);
int IsLargeScreenResolution();
BitmapHandle BuildColourPalette();
BitmapHandle GetPalettePicture();
const MatrixControl &GetPaletteTemplate();
bool IsColourListMode();   // fewer than 3 bits per pixel

// --- Colours and slots -----------------------------------------------------------------------------
int PaletteIndexOfColour(std::uint32_t colour);
std::int16_t ResolvePickedColour(int index, std::uint32_t *colour);
int NearestBasicColour(std::uint32_t colour);
std::uint32_t GetBasicColour(int index);
const char *GetBasicColourName(int index);   // empty until the list mode picture was built
int PickCustomColourSlot();
std::int8_t GetCustomSlotAge(int slot);
void ResetCustomSlotAges();
void RedrawPaletteCell(int index);
std::uint32_t GetLastPickedColour();

// --- The colour control ------------------------------------------------------------------------------
struct BitmapRecord;
BitmapRecord *MakeColourSample(const DrawRect &rect, std::uint32_t colour);
int InitColourPickerDescriptor(MatrixControl *descriptor, FwObject dialog, int id,
                               std::uint32_t colour);
void MakeColourControlEx(FwObject dialog, int id, std::uint32_t colour, int mixed);
void MakeColourControl(FwObject dialog, int id, std::uint32_t colour, int mixed);
void SetColourControl(FwObject dialog, int id, std::uint32_t colour);
int SetColourControlFace(FwObject dialog, int id, std::uint32_t colour, int none);
std::int16_t ReadColourControl(FwObject dialog, int id, std::uint32_t *colour, int redraw);
int CurrentColourIndexOfControl(FwObject dialog, int id);

}  // namespace cv
