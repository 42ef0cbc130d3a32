// The list of installed faces (enumerated through the drawing layer's fontconfig service,
// once for the screen and once for the printer, which shares the machine's faces) and the
// substitution of a missing face by an installed member of its group.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "render/fonts.h"
#include "foundation/mbstring.h"
#include "render/font_internal.h"

namespace cv {

namespace {

std::vector<FontListEntry> g_fonts;
bool g_enumerated = false;
bool g_enumerating = false;
int g_languageCode = 0;

const char *const kGroups[10][4] = {
    {"Arial", "Helvetica", "Helv", "MS Sans Serif"},
    {"Helv", "MS Sans Serif", "Helvetica", "Arial"},
    {"Helvetica", "Arial", "Helv", "MS Sans Serif"},
    {"MS Sans Serif", "Helv", "Helvetica", "Arial"},
    {"Tms Rmn", "MS Serif", "Times", "Times New Roman"},
    {"MS Serif", "Tms Rmn", "Times", "Times New Roman"},
    {"Times", "Times New Roman", "Tms Rmn", "MS Serif"},
    {"Times New Roman", "Times", "Tms Rmn", "MS Serif"},
    {"Courier", "Courier New", nullptr, nullptr},
    {"Courier New", "Courier", nullptr, nullptr},
};

// The faces are enumerated when first asked about, not at start-up: listing them reads
// fontconfig's whole set-up, and a session that draws no text never needs it.
void EnsureListed() {
  if (!g_enumerated && !g_enumerating) EnumerateFonts(0);
}

// The entry the last search found: texts are measured and drawn over and over in one face,
// and each selection of a font looks its face up. Forgotten whenever the list is emptied;
// entries are only ever appended otherwise, so the first match stays the first.
std::size_t g_lastFound = static_cast<std::size_t>(-1);

FontListEntry *Find(const char *face) {
  if (!face) return nullptr;
  EnsureListed();
  if (g_lastFound < g_fonts.size() &&
      std::strncmp(g_fonts[g_lastFound].faceName, face, kFaceNameSize) == 0)
    return &g_fonts[g_lastFound];
  for (std::size_t i = 0; i < g_fonts.size(); ++i)
    if (std::strncmp(g_fonts[i].faceName, face, kFaceNameSize) == 0) {
      g_lastFound = i;
      return &g_fonts[i];
    }
  return nullptr;
}

bool NameIsSymbolFace(const char *face) {
  return std::strcmp(face, "Carta S") == 0 || strncasecmp(face, "ESRI", 4) == 0;
}

int EnumOne(const FwFaceInfo *face, void *context) {
  auto marker = *static_cast<std::uint32_t *>(context);
  FwLogFont lf{};
  lf.weight = 400;
  lf.charSet = face->symbolCharset ? 2 : 0;
  lf.pitchAndFamily = 0x22;
  CopyFontName(face->faceName, lf.faceName);
  std::uint32_t type = face->fontType;
  EnumFontsProc(&lf, type, face->symbolCharset, marker);
  return 1;
}

// Faces that stand for an installed family (fontconfig binds them as metric equals) are
// listed under their own names too, so that files naming them find them installed.
const char *const kStandInFaces[] = {"Arial", "Helvetica", "Times New Roman", "Times",
                                      "Courier New", "Courier", "Arial Narrow"};

}  // namespace

void EnumFontsProc(const FwLogFont *font, std::uint32_t fontType, int symbolCharset,
                   std::uint32_t marker) {
  bool screen = marker == kFaceOnScreen;
  bool raster = fontType & kFwRasterFont;
  std::uint32_t flags = marker;
  if (raster)
    flags |= screen ? kFaceScreenRaster : kFacePrinterRaster;
  else
    flags |= screen ? kFaceScreenVector : kFacePrinterVector;
  if (fontType & kFwTrueTypeFont) flags |= screen ? kFaceScreenTrueType : kFacePrinterTrueType;
  FontListEntry *e = Find(font->faceName);
  if (e) {
    e->flags |= flags;
    e->fontType |= fontType;
  } else {
    FontListEntry n{};
    CopyFontName(font->faceName, n.faceName);
    n.flags = flags;
    n.fontType = fontType;
    n.logFontHeader = *font;
    std::memset(n.logFontHeader.faceName, 0, sizeof n.logFontHeader.faceName);
    g_fonts.push_back(n);
    e = &g_fonts.back();
  }
  if ((e->flags & kFaceNotTrueType) && !(e->flags & kFaceFirstUse)) {
    e->flags &= ~kFaceNotTrueType;
    if (!(e->fontType & kFwTrueTypeFont)) e->flags |= kFaceNotTrueType;
  }
  if ((fontType & kFwTrueTypeFont) && symbolCharset)
    e->symbolFont = 1;
  else
    e->symbolFont = (e->symbolFont && (e->fontType & kFwTrueTypeFont)) || NameIsSymbolFace(e->faceName);
  e->sansSerif = (e->fontType == kFwTrueTypeFont || e->fontType == kFwDeviceFont) ? -1 : 0;
}

void EnumerateFonts(int force) {
  if ((g_enumerated && !force) || g_enumerating) return;
  g_enumerating = true;
  g_fonts.clear();
  g_lastFound = static_cast<std::size_t>(-1);
  std::uint32_t marker = kFaceOnScreen;
  EnumWinFonts(EnumOne, &marker);
  marker = kFaceOnPrinter;
  EnumWinFonts(EnumOne, &marker);
  for (const char *face : kStandInFaces) {
    if (Find(face)) continue;
    char realised[64];
    if (!RealizeFaceName(face, realised, sizeof realised)) continue;
    FwLogFont lf{};
    lf.weight = 400;
    lf.pitchAndFamily = 0x22;
    CopyFontName(face, lf.faceName);
    EnumFontsProc(&lf, kFwTrueTypeFont, 0, kFaceOnScreen);
    EnumFontsProc(&lf, kFwTrueTypeFont, 0, kFaceOnPrinter);
  }
  g_enumerated = true;
  g_enumerating = false;
}

int InitFonts() {
  // The list itself is made on first use (EnsureListed).
  g_enumerated = false;
  SetTextBoxFiller(FillTextBox);
  SetFontNameSubstitute(SubstituteFontName);
  return 1;
}

void FreeFonts() {
  g_fonts.clear();
  g_lastFound = static_cast<std::size_t>(-1);
  g_fonts.shrink_to_fit();
  g_enumerated = false;
  SetTextBoxFiller(nullptr);
}

int FontListCount() {
  EnsureListed();
  return static_cast<int>(g_fonts.size());
}
const FontListEntry *FindFontListEntry(const char *face) { return Find(face); }

FontListEntry *EnterFirstUse(const char *face) {
  EnsureListed();
  FontListEntry n{};
  CopyFontName(face, n.faceName);
  n.flags = kFaceOnScreen | kFaceNotTrueType | kFaceFirstUse;
  n.fontType = kFwRasterFont;
  n.sansSerif = -1;
  n.logFontHeader.charSet = static_cast<std::uint8_t>(CharsetForLanguage(g_languageCode));
  n.logFontHeader.pitchAndFamily = 0x22;
  g_fonts.push_back(n);
  return &g_fonts.back();
}

static bool NthName(int n, bool symbols, char *buffer, int size) {
  EnumerateFonts(0);
  int k = 0;
  for (const FontListEntry &e : g_fonts) {
    if (symbols ? !e.symbolFont : (e.flags & kFaceNotTrueType) != 0) continue;
    if (k++ == n) {
      if (buffer && size > 0) std::snprintf(buffer, static_cast<std::size_t>(size), "%s", e.faceName);
      return true;
    }
  }
  return false;
}

bool GetNthFontName(int n, char *buffer, int size) { return NthName(n, false, buffer, size); }
bool GetNthSymbolFontName(int n, char *buffer, int size) { return NthName(n, true, buffer, size); }

bool IsPrinterFontName(const FontStyle *font) {
  const FontListEntry *e = Find(font->faceName);
  return !e || (e->flags & kFaceOnPrinter);
}

bool FontCanRotate(const FontStyle *font) {
  EnumerateFonts(0);
  const FontListEntry *e = Find(font->faceName);
  if (!e) return false;
  if (IsExportActive())
    return (e->flags & kFaceOnPrinter) && (e->flags & kFacePrinterRotates);
  return (e->flags & kFaceOnScreen) && (e->flags & kFaceScreenRotates);
}

void SubstituteFontName(const char *name, char result[kFaceNameSize]) {
  std::memset(result, 0, kFaceNameSize);
  if (!name) return;
  EnumerateFonts(0);
  if (Find(name)) {
    CopyFontName(name, result);
    return;
  }
  for (const auto &group : kGroups) {
    if (strcasecmp(group[0], name) != 0) continue;
    for (int i = 1; i < 4 && group[i]; ++i)
      if (Find(group[i])) {
        CopyFontName(group[i], result);
        return;
      }
  }
  CopyFontName(name, result);
}

int CharsetForLanguage(int code) {
  switch (code) {
    case 10: return 0;
    case 17: return 136;
    case 18: return 134;
    case 19: return 128;
    case 20: return 129;
    default: return 1;
  }
}

void SetFontLanguageCode(int code) { g_languageCode = code; }

std::int16_t IsSansSerifFont(FwObject window) {
  FontStyle font;
  std::int16_t angle;
  if (!GetSelectedFontStyle(window, &font, &angle)) return 0;
  FontListEntry *e = Find(font.faceName);
  if (!e) return 0;
  if (e->sansSerif < 0)
    e->sansSerif = (e->fontType & kFwTrueTypeFont) && GetFacePanoseSerif(font.faceName) >= 11 ? 1 : 0;
  return e->sansSerif;
}

bool IsOutlineFontFace(const char *face) { return IsOutlineFace(face) != 0; }

}  // namespace cv
