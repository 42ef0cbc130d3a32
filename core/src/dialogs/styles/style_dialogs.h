// The line (6150), fill (6170), region (3300) and symbol (3310) style dialogs (the text
// style dialog 3200 shares their state record: text_style_dialog.h).
//
// Callers pass the style to edit, a mask of the parts the user may change and a mask of
// the parts shown as mixed (several objects that differ); they get back whether the user
// pressed OK, the edited style and the mask of parts the user touched. Patterns, widths,
// colours and symbols are chosen in matrix popups behind picker buttons; a sample button
// shows the result while it is edited. While an Alter Control value is being applied to
// a picker control, the picker takes that value instead of showing its dialog.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"
#include "render/style_records.h"
#include "foundation/value.h"

namespace cv {

constexpr unsigned kLineStyleDialogId = 6150;
constexpr unsigned kFillStyleDialogId = 6170;
constexpr unsigned kRegionStyleDialogId = 3300;
constexpr unsigned kSymbolDialogId = 3310;
constexpr unsigned kTextStyleDialogId = 3200;
constexpr unsigned kSymbolActualSizeDialogId = 3330;
constexpr unsigned kSymbolImportDoneDialogId = 3350;
constexpr unsigned kSymbolImportFailedDialogId = 3360;
constexpr const char *kColourControlText = "Color Control";

// Part bits of the line, fill and region dialogs.
enum StylePart : std::uint32_t {
  kLinePenWidth = 1,
  kLinePenPattern = 2,
  kLinePenColour = 4,
  kLineInterleave = 0x4000,
  kBrushPattern = 8,
  kBrushForeColour = 16,
  kBrushBackColour = 32,
  kRegionPenWidth = 0x200000,
  kRegionPenPattern = 0x400000,
  kRegionPenColour = 0x800000,
  kRegionEnableMask = 0xE00038,
};

// Part bits of the symbol dialog.
enum SymbolPart : std::uint32_t {
  kSymbolPartSize = 0x100,
  kSymbolPartColour = 128,
  kSymbolPartSymbol = 0x40,
  kSymbolPartFont = 0x82000000u,
  kSymbolPartBold = 0x4000000,
  kSymbolPartShadow = 0x10000000,
  kSymbolPartEffects = 0x8000000,
  kSymbolPartAngle = 0x1000000,
  kSymbolPartShowBackground = 0x40000000,
  kSymbolPartOverrideColour = 0x20000000,
  kSymbolPartNativeSize = 1,
};

// The state every style dialog works on: the dialog's data record. It starts with the
// style set and the template id so that the colour controls can find the colour a
// picker stands for.
struct StyleDialogState {
  StyleSet styles;
  std::uint32_t templateId;
  std::uint32_t changed;
  std::uint32_t enable;
  std::uint32_t mixed;
  std::uint16_t ok;
  // Symbol dialog: what the grid shows and the options remembered per kind.
  std::int32_t symbolCount;
  SymbolStyle remembered[3];
  std::uint8_t rememberedKind[3];
  // Text style dialog: the controls the caller disables (its attribute bits).
  std::uint32_t disabled;
};
bool IsStyleStateTemplate(unsigned dialogId);
// The defaults every dialog starts from.
void DefaultStyleSet(StyleSet *styles);
// Runs a style dialog modally on `state` (whose styles the caller has filled) with the
// caller's enable and mixed masks; on OK stores the changed mask (when asked) and returns
// true, the edited styles are then in `state->styles`.
bool RunStyleStateDialog(StyleDialogState *state, unsigned templateId, FwEventProc proc,
                         std::uint32_t enable, std::uint32_t mixed, std::uint32_t *changed);

// The Alter Control value being applied to a picker control (the custom dialog runtime
// installs the source); null when none.
using AlterControlValueSource = const Value *(*)();
void SetAlterControlValueSource(AlterControlValueSource source);
const Value *GetAlterControlValue();

// --- Pickers --------------------------------------------------------------------------------
std::int16_t PickLineStyle(PenStyle *pen, std::uint32_t *changed, std::uint32_t enable,
                           std::uint32_t mixed);
std::int16_t PickBrushStyle(BrushStyle *brush, std::uint32_t *changed, std::uint32_t enable,
                            std::uint32_t mixed);
std::int16_t PickRegionStyle(StyleSet *styles, std::uint32_t *changed, std::uint32_t enable,
                             std::uint32_t mixed);
std::int16_t PickSimpleLineStyle(PenStyle *pen);
std::int16_t PickSymbolStyle(SymbolStyle *symbol, std::uint32_t *changed, std::uint32_t enable,
                             std::uint32_t mixed);
int StyleDialogProc(FwObject dialog, FwEvent *event);
int SymbolDialogProc(FwObject dialog, FwEvent *event);

// --- The rules the dialogs apply -------------------------------------------------------------
int BrushPatternOfCell(int cell);
int BrushCellOfPattern(int pattern);
int PixelWidthOfCell(int cell);
int CountBrushPatterns();
void FormatPenWidth(int code, char *buffer, int size);
// The point field: the width code for its text and what happens to the field.
struct PointWidthResult {
  int code;
  bool rewrite;       // the field gets the width back, all selected
  bool redrawSample;
};
PointWidthResult ReadPointWidthField(const char *text, int editingComplete);
// After a brush pattern change: a patterned brush whose two colours are equal gets them
// apart (black fore on white, or a white back). Returns the parts it changed.
std::uint32_t SeparateBrushColours(BrushStyle *brush, std::uint32_t mixed);
void ApplyStyleEnablingRules(FwObject dialog, const StyleDialogState *state);
bool ArePointWidthsAllowed();

// --- Shared pictures -------------------------------------------------------------------------
void BuildBrushPatternPicture();
void BuildPenPatternPicture(int count);   // -1: every pattern
void FreePatternPictures();
void FreeSymbolGridPicture();

// --- Symbols ---------------------------------------------------------------------------------
// What the symbol dialog needs of the styles layer; every hook may be null.
struct SymbolServices {
  int (*vectorSymbolCount)() = nullptr;
  int (*customSymbolCount)(const SymbolStyle &symbol) = nullptr;
  int (*lastFontCharacter)(const char *face) = nullptr;
  // Whether the face has a glyph for a character (sparse fonts).
  bool (*hasGlyph)(const char *face, int character) = nullptr;
  // Symbol fonts offered, by index; null past the end.
  const char *(*nthSymbolFont)(int index) = nullptr;
  // Custom symbol sets, by index (name and flag); null past the end.
  const char *(*nthCustomSet)(int index, int *flag) = nullptr;
  void (*substituteFontName)(char *face, int size) = nullptr;
  void (*resolveCustomSymbol)(SymbolStyle *symbol) = nullptr;
  void (*commitCustomSymbol)(SymbolStyle *symbol) = nullptr;
  void (*setCustomSymbolSet)(SymbolStyle *symbol, const char *setName) = nullptr;
  void (*reloadCustomSymbols)() = nullptr;
  // The folder of the symbol's custom set (bitmap files are copied there on import).
  int (*customSymbolFolder)(const SymbolStyle &symbol, char *path, int size) = nullptr;
  // A custom symbol's size at its natural size (pixels); 1 when known.
  int (*naturalSymbolSize)(const SymbolStyle &symbol, int *width, int *height) = nullptr;
};
void SetSymbolServices(const SymbolServices &services);
int InvisibleSymbolCode(const SymbolStyle *symbol);
int IsInvisibleSymbol(const SymbolStyle *symbol);
int SymbolCountOfFont(const SymbolStyle *symbol);
// The glyph code list of a sparse face ("ERS..."): first the invisible code 32; the
// count of symbols after it comes back.
int BuildGlyphCodeList(const char *face, int count, std::int16_t **codes);
int SymbolCodeOfCell(const SymbolStyle *symbol, const std::int16_t *codes, int codeCount,
                     int cell);
// The symbol size field: the size for its text, limited to 1..240 (0 when no number).
int ReadSymbolSizeField(const char *text, int *size);
// The angle field: tenths of a degree, modulo 360 degrees.
int ReadSymbolAngleField(const char *text);
// Moves between the vector set and the "Corvane Symbols" font keep the same symbol.
int AdjustCodeForFontSwitch(const SymbolStyle *symbol, const char *newEntry, int code);
void StripCustomSetPrefix(char *entry);
// The all-sets flag of the font list (every custom set, or only the main one).
void SetAllSymbolSets(int on);
int GetAllSymbolSets();
// Fills the symbol dialog's font list (combo 13) and selects the symbol's entry.
void FillSymbolFontList(FwObject dialog, const SymbolStyle *symbol);

}  // namespace cv
