// Fonts: the list of installed faces, substitution of a missing face by a member of its
// group, font styles turned into logical fonts at an angle and selected into windows (the
// last one remembered per window), what the device really realised, the display scale that
// every font and symbol selection multiplies into its size, and the box behind opaque text.
//
// Faces come from fontconfig through the drawing layer. The face names files and statements
// use map onto installed families by fontconfig's own matching: with the metric-compatible
// Liberation families installed, "Arial" and "Helvetica" are drawn by Liberation Sans,
// "Times New Roman" and "Times" by Liberation Serif, "Courier New" and "Courier" by
// Liberation Mono; such a face counts as installed.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "render/style_records.h"

namespace cv {

// Flags of a face list entry.
enum FontListFlags : std::uint32_t {
  kFaceScreenTrueType = 0x10,
  kFaceScreenRaster = 0x20,
  kFaceScreenVector = 0xC0,     // 0x40 | 0x80: not a raster font
  kFaceScreenRotates = 0x80,
  kFacePrinterTrueType = 0x1,
  kFacePrinterRaster = 0x2,
  kFacePrinterVector = 0xC,
  kFacePrinterRotates = 0x8,
  kFaceOnScreen = 0x100,
  kFaceOnPrinter = 0x200,
  kFaceNotTrueType = 0x800,
  kFaceFirstUse = 0x1000,
};

struct FontListEntry {
  char faceName[kFaceNameSize];
  std::uint32_t flags;
  std::uint32_t fontType;
  std::int16_t symbolFont;
  std::int16_t sansSerif;   // -1 not yet known
  FwLogFont logFontHeader;  // the first fields of the enumerated logical font
};

// ---- The face list -----------------------------------------------------------------------------
void EnumerateFonts(int force);
// The enumeration callback: adds or merges one face met on the screen (marker 0x100) or the
// printer (0x200).
void EnumFontsProc(const FwLogFont *font, std::uint32_t fontType, int symbolCharset,
                   std::uint32_t marker);
int InitFonts();
void FreeFonts();
int FontListCount();
const FontListEntry *FindFontListEntry(const char *face);
bool GetNthFontName(int n, char *buffer, int size);
bool GetNthSymbolFontName(int n, char *buffer, int size);
bool IsPrinterFontName(const FontStyle *font);
bool FontCanRotate(const FontStyle *font);
void SubstituteFontName(const char *name, char result[kFaceNameSize]);
int CharsetForLanguage(int code);
// The language code used for faces entered on first use (the system's).
void SetFontLanguageCode(int code);

// ---- Logical fonts and selection ------------------------------------------------------------
void MakeLogFont(FwObject window, const FontStyle *font, int angle, FwLogFont *out);
void LogFontToFontStyle(const FwLogFont *lf, FontStyle *font);
void SelectFontStyleAngle(FwObject window, const FontStyle *font, int angle);
void SelectFontStyle(FwObject window, const FontStyle *font);
void SelectFontStyleUnscaled(FwObject window, const FontStyle *font);
bool GetSelectedFontStyle(FwObject window, FontStyle *font, std::int16_t *angle);
// Forgets what was selected into a window (when it is destroyed).
void ForgetWindowFont(FwObject window);
bool GetRealizedFontStyle(FwObject window, FontStyle *font);
int SmallestFontSize(FwObject window, const FontStyle *font);
bool EnsureRotatableFont(FwObject window, FontStyle *font);
std::int16_t IsSansSerifFont(FwObject window);
// The outline test of halos: the face's glyphs are outlines that scale smoothly.
bool IsOutlineFontFace(const char *face);
void FillTextBox(FwObject window, const IntRect *rect, int angle, std::uint32_t color);
// The default face of the preferences (used when a font cannot rotate).
void SetPreferredDefaultFace(const char *face);
// While set, logical fonts ask for outline output only.
void SetTrueTypeOnly(bool on);

// 16.160: selects only when the style, angle, display scale or window changed.
void SelectFontIfChanged(FwObject window, const FontStyle *font, std::int16_t angle);

// ---- Resolutions and the display scale ---------------------------------------------------------
// The screen's resolution (pixels per inch), the printer metrics and the export device in
// force (the printing and export layers set them).
void SetScreenResolution(double dpiX, double dpiY);
double ScreenResolutionX();
double ScreenResolutionY();
void SetPrinterMetrics(bool active, double dpiX, double dpiY);
bool IsPrinterMetricsActive();
double PrinterResolutionY();
void SetExportDevice(bool active, double dpiX, double dpiY);
bool IsExportActive();
double ExportResolutionX();
double ExportResolutionY();

double GetDisplayScale();
void SetDisplayScale(double scale);
void ResetDisplayScale();
// x or y: screen resolution x display scale / printer resolution, times value.
double ReferenceToScreenScale(int vertical, double value);

}  // namespace cv

namespace cv {

// ---- Default font records of the start-up ---------------------------------------------------------
enum DefaultFontMessage : unsigned {
  kTextInterfaceFontFaces = 2600, // + the system character set's id
};
// Reads a message "size<one character>face": 12 and "Helvetica" when it holds no number
// followed by further characters. The face goes through SubstituteFontName.
void LoadFontFromMessage(unsigned messageId, std::int16_t *size, char face[kFaceNameSize]);
// Builds the base record and its four copies from the resource texts of the system character
// set; 0 when the sizes text is malformed (the caller shows kMsgFontStringError and ends).
int BuildDefaultFonts(int charsetId, bool multibyte, std::uint32_t interfaceColour);
// 0 the base record, 1..4 the copies.
const FontStyle *GetDefaultFont(int index);
// The same record with the face as the resource texts name it, looked up in no font list:
// for files that travel between machines, and for work at start-up that must not load the
// font libraries.
FontStyle GetDefaultFontAsNamed(int index);

}  // namespace cv
