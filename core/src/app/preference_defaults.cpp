// The preference record of the process: one zero-filled block in numbered sections,
// allocated at start-up, filled with the defaults, read over from the preference file,
// and freed at exit. Every access names a section, a position and a width and is
// checked against the section table, so a wrong id or width is an error, never a copy
// into another section or past the record.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/app_internal.h"
#include "byte_order.h"
#include "foundation/date_time.h"
#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "render/fonts.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "windows/graph/graph_template.h"
#include "app/preference_defaults.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "render/style_records.h"
#include "foundation/message_ids.h"
#include "platform/registry/registry.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

void Put16(unsigned char *s, int pos, unsigned v) { PutU16(s + pos, static_cast<std::uint16_t>(v)); }
void Put32(unsigned char *s, int pos, std::uint32_t v) { PutU32(s + pos, v); }
void PutText(unsigned char *s, int pos, int width, const char *text) {
  std::memset(s + pos, 0, static_cast<std::size_t>(width));
  if (!text) return;
  std::size_t n = std::strlen(text);
  if (n > static_cast<std::size_t>(width - 1)) n = static_cast<std::size_t>(width - 1);
  std::memcpy(s + pos, text, n);
}
void PutRect(unsigned char *s, int pos) {
  const unsigned v[4] = {10, 10, 35, 35};
  for (int i = 0; i < 4; ++i) Put16(s, pos + 2 * i, v[i]);
}
void PutPen(unsigned char *s, int pos, int width, int pattern, std::uint32_t colour) {
  PenStyle pen{};
  pen.lineWidth = static_cast<std::int16_t>(width);
  pen.pattern = pattern;
  pen.color = colour;
  StoredPen out{};
  PackPen(pen, &out);
  std::memcpy(s + pos, out.bytes, sizeof out.bytes);
}
void PutPenStyle(unsigned char *s, int pos, const PenStyle &pen) {
  StoredPen out{};
  PackPen(pen, &out);
  std::memcpy(s + pos, out.bytes, sizeof out.bytes);
}
void PutSymbol(unsigned char *s, int pos, const SymbolStyle &symbol) {
  StoredSymbol out{};
  PackSymbol(symbol, &out);
  std::memcpy(s + pos, out.bytes, sizeof out.bytes);
}
void PutBrush(unsigned char *s, int pos, int pattern, std::uint32_t fore) {
  BrushStyle brush{};
  brush.pattern = pattern;
  brush.foreColor = fore;
  brush.backColor = 0xFFFFFF;
  brush.transparent = 0;
  StoredBrush out{};
  PackBrush(brush, &out);
  std::memcpy(s + pos, out.bytes, sizeof out.bytes);
}

// A registry number: a double word, or a text holding a number; `fallback` otherwise.
long RegNumber(RegRoot root, const char *key, const char *name, long fallback) {
  RegValueData data;
  if (RegStoreQueryValue(root, key, name, &data) != kRegOk) return fallback;
  if (data.type == kRegDword && data.data.size() >= 4) return static_cast<std::int32_t>(GetU32(data.data.data()));
  if ((data.type == kRegSz || data.type == kRegExpandSz) && !data.data.empty()) {
    std::string text(data.data.begin(), data.data.end());
    const char *p = text.c_str();
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end != p) return v;
  }
  return fallback;
}

constexpr const char *kCommonKey = "Software\\Corvane\\Corvane\\Common";
constexpr const char *kDefaultCoordSys = "CoordSys Earth Projection 1, 0";

std::string FolderText(int id) {
  char buf[1024] = {};
  if (!GetFolderPath(id, buf, sizeof buf)) return std::string();
  return buf;
}

// A text of the resource file, or null when it has none (no message for a missing one).
const char *ResText(unsigned id) { return ResStringExists(id) ? LoadResString(id) : nullptr; }

std::string ProgramFolderPlus(const char *tail) {
  std::string folder = FolderText(kFolderProgram);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + (tail ? tail : "");
}

// A support folder named by a text: where the support-file search finds it, else the
// folder given, else the program folder followed by the name.
std::string SupportFolder(unsigned textId, const std::string &otherwise = std::string()) {
  const char *name = ResText(textId);
  if (!name || !*name) return ProgramFolderPlus(nullptr);
  char found[kMaxPath];
  std::snprintf(found, sizeof found, "%s", name);
  std::size_t n = std::strlen(found);
  if (n > 0 && (found[n - 1] == '/' || found[n - 1] == '\\')) found[n - 1] = 0;
  if (LocateSupportFile(found, kKindNone, 0) && IsDirectory(found)) {
    std::string path = found;
    if (path.back() != '/') path += '/';
    return path;
  }
  return otherwise.empty() ? ProgramFolderPlus(name) : otherwise;
}

void PutFontStyle(unsigned char *s, const FontStyle &font) { PackPreferenceFont(font, s); }

// The default legend fonts of the session's record wait to be filled (see section 12).
bool g_deferLegendFonts = false;
bool g_legendFontsPending = false;

// Legend font i (0..2) of section 12 at s: the default font records 1, 1 and 2.
void PutLegendFont(unsigned char *s, int i) {
  const FontStyle *font = GetDefaultFont(i < 2 ? 1 : 2);
  PutFontStyle(s + 64 * i, font ? *font : FontStyle{});
}

// Fills the legend fonts left out of the session's defaults; those a preference file read
// since has set (a face named) stay as the file gave them.
void FillPendingLegendFonts() {
  unsigned char *record = PreferenceRecordAsStored();
  if (!g_legendFontsPending || !record) return;
  g_legendFontsPending = false;
  unsigned char *s = record + FindPreferenceSection(kPrefLegend)->position;
  for (int i = 0; i < 3; ++i) {
    FontStyle stored;
    UnpackPreferenceFont(s + 64 * i, &stored);
    if (!stored.faceName[0]) PutLegendFont(s, i);
  }
}

}  // namespace

bool MeasureIsMetricForLocale(const char *name) {
  if (!name || !*name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
      std::strncmp(name, "C.", 2) == 0)
    return false;
  const char *underscore = std::strchr(name, '_');
  if (!underscore) return true;
  std::string territory;
  for (const char *p = underscore + 1; *p && *p != '.' && *p != '@'; ++p) territory += *p;
  return territory != "US" && territory != "LR" && territory != "MM";
}

bool PreferencesUseMetric() {
  long measure = RegNumber(kHkeyCurrentUser, "Control Panel\\International", "iMeasure", -1);
  if (measure >= 0) return measure == 0;
  const char *name = std::getenv("LC_ALL");
  if (!name || !*name) name = std::getenv("LC_MEASUREMENT");
  if (!name || !*name) name = std::getenv("LANG");
  return MeasureIsMetricForLocale(name);
}

void SetDefaultWebServicePrefs(unsigned char *s, bool metric) {
  const char *names[6] = {"WFSConnectTimeout", "WFSSendTimeout", "WFSReceiveTimeout",
                          "WMSConnectTimeout", "WMSSendTimeout", "WMSReceiveTimeout"};
  const long fallback[6] = {60, 60, 300, 60, 60, 300};
  for (int i = 0; i < 6; ++i)
    Put32(s, 4 * i, static_cast<std::uint32_t>(RegNumber(kHkeyLocalMachine, kCommonKey, names[i], fallback[i])));
  Put32(s, 24, 2048);
  Put32(s, 28, 2048);
  Put16(s, 32, 0);
  PutText(s, 34, 64, nullptr);
  Put16(s, 98, 80);
  Put16(s, 100, 0);
  PutText(s, 102, 512, nullptr);
  Put16(s, 614, 0);
  Put32(s, 616, 60);
  Put32(s, 620, 60);
  Put32(s, 624, 300);
  PutDouble(s + 632, 25.0);
  PutDouble(s + 640, 25.0);
  Put16(s, 648, metric ? 7 : 3);
  Put16(s, 650, 1);
  Put32(s, 652, 50);
  Put32(s, 656, 60);
  Put32(s, 660, 60);
  Put32(s, 664, 300);
  {
    SymbolStyle symbol{};
    symbol.kind = kSymbolFont;
    symbol.code = 68;
    symbol.color = 0xFF0000;
    symbol.pointSize = 18;
    std::snprintf(symbol.font.faceName, sizeof symbol.font.faceName, "%s", "Corvane Symbols");
    PutSymbol(s, 668, symbol);
  }
  Put32(s, 716, 2);
  Put16(s, 720, 0);
}

void SetDefaultPreferences(unsigned char *record) { SetDefaultPreferences(record, PreferencesUseMetric()); }

void SetDefaultPreferences(unsigned char *record, bool metric) {
  auto sec = [record](int id) { return record + FindPreferenceSection(id)->position; };

  // Section 0: general, display, clipboard, ButtonPads, recent files, units.
  unsigned char *s = sec(0);
  Put16(s, 0, 0);
  Put16(s, 2, 1);
  Put16(s, 4, 0);
  Put16(s, 6, 1);
  PutDouble(s + 8, 0.0);
  PutDouble(s + 16, 0.0);
  Put16(s, 24, 0);
  Put16(s, 26, 1);
  Put16(s, 28, 1);
  Put16(s, 30, metric ? 6 : 2);
  for (int i = 0; i < 4; ++i) PutRect(s, 32 + 8 * i);
  Put16(s, 64, 0);
  Put16(s, 66, 10);
  Put32(s, 68, 0x12345678u);
  for (int i = 0; i < 4; ++i) Put16(s, 72 + 2 * i, 2);
  for (int i = 0; i < 4; ++i) Put32(s, 80 + 4 * i, 0);
  Put16(s, 96, 0);
  Put16(s, 98, 0);
  Put16(s, 100, 1);
  Put16(s, 102, 1);
  Put16(s, 104, 1);
  Put16(s, 106, 0);
  Put16(s, 108, 1);
  for (int i = 0; i < 4; ++i) s[110 + 260 * i] = 0;
  PutRect(s, 1158);
  Put16(s, 1166, 4);
  Put32(s, 1168, 0);
  Put16(s, 1172, 1);
  Put16(s, 1174, 0xFFFF);
  for (int i = 0; i < 10; ++i) s[1176 + 260 * i] = 0;
  for (int i = 0; i < 10; ++i) Put16(s, 3776 + 2 * i, 0);
  Put32(s, 3796, 1000000);
  int ppi = GetScreenMetrics().pixelsPerInchX;
  Put32(s, 3800, static_cast<std::uint32_t>(ppi > 0 ? ppi : 96));
  Put32(s, 3804, 0);
  Put16(s, 3808, metric ? 1 : 0);
  Put16(s, 3810, metric ? 15 : 14);
  PutRect(s, 3812);
  Put16(s, 3820, 2);
  Put32(s, 3822, 0);

  // Section 1: start-up and the default database connection.
  s = sec(1);
  Put16(s, 0, 2);
  Put16(s, 2, 1);
  PutText(s, 4, 129, nullptr);
  PutText(s, 133, 32, nullptr);
  PutText(s, 165, 1025, nullptr);

  Put16(sec(3), 0, 0);

  // Section 4: map window and default styles.
  s = sec(4);
  Put16(s, 0, 0);
  PutBrush(s, 8, 51, 0xFF0000);
  Put16(s, 16, 0);
  Put16(s, 18, 0);
  Put16(s, 20, 5);
  Put16(s, 22, metric ? 1 : 0);
  PutPen(s, 24, 1, 57, 0xFF0000);
  PutBrush(s, 30, 68, 0xFF0000);
  PutPen(s, 38, 1, 46, 0xFF0000);
  Put16(s, 44, 0);
  Put16(s, 46, 1);
  Put16(s, 48, 1);
  Put16(s, 50, 1);
  Put16(s, 52, 1);
  Put16(s, 54, 0);
  Put16(s, 56, 0);
  s[58] = 0;
  // The grid format of new grids: empty names the grid engine's default writer, which the
  // Map Window preferences show selected (the engine is not loaded at start for it).
  PutText(s, 59, 255, nullptr);
  Put16(s, 314, 0);
  Put16(s, 316, 1);
  Put16(s, 318, 1);
  Put16(s, 320, 0);
  PutBrush(s, 322, 2, 0xFF0000);
  PutBrush(s, 330, 2, 0x0000FF);
  Put16(s, 338, 1);
  {
    StoredStyleSet styles{};
    PackStyleSet(CurrentStyles(), &styles);
    std::memset(s + 340, 0, 110);
    std::memcpy(s + 340, styles.bytes, sizeof styles.bytes);
  }
  PutText(s, 450, 300, kDefaultCoordSys);
  PutText(s, 750, 300, kDefaultCoordSys);
  Put16(s, 1050, 1);
  Put16(s, kPrefMapScaleAsRatio, 0);
  {
    SymbolStyle symbol{};
    symbol.kind = kSymbolVector;
    symbol.code = 35;
    symbol.color = 0xC0C0C0;
    symbol.pointSize = 12;
    PutSymbol(s, 1054, symbol);
  }
  Put16(s, 1100, 1);
  Put16(s, 1102, 10);
  Put16(s, 1104, 0);
  Put16(s, 1106, 0);
  Put16(s, 1108, 0);
  Put16(s, 1110, 0);
  Put16(s, 1112, 127);
  Put16(s, 1114, 1);
  std::memset(s + 1116, 0, 16);

  // Section 5: graph template; section 6: Find.
  std::memset(sec(5), 0, 516);
  s = sec(6);
  const unsigned find[7] = {0, 15, 10, 7, 0, 10, 7};
  for (int i = 0; i < 7; ++i) Put16(s, 2 * i, find[i]);

  // Section 11: directories.
  s = sec(11);
  std::string documents = FolderText(kFolderDocuments);
  for (int pos : {0, 256, 768, 5122, 5378, 5890, 6146, 6402, 6914, 7170, 7426, 7682})
    PutText(s, pos, pos == 768 ? 4096 : 256, documents.c_str());
  Put16(s, 4864, 0);
  PutText(s, 512, 256, ProgramFolderPlus(ResText(kTextProgramsFolder)).c_str());
  PutText(s, 4866, 256, ProgramFolderPlus(ResText(kTextSupportFolder)).c_str());
  PutText(s, 5634, 256, SupportFolder(kTextThemeTemplateFolder).c_str());
  PutText(s, 6658, 256, SupportFolder(kTextGraphTemplateFolder, GraphTemplatesFolder()).c_str());

  // Section 12: cartographic legend fonts, border pen and texts. The session's own record
  // gets its fonts when it is first read (FillPendingLegendFonts): they name installed
  // faces, and finding those opens the font libraries, which a run that never asks for
  // these preferences need not do.
  s = sec(12);
  if (record == PreferenceRecordAsStored() && g_deferLegendFonts) {
    g_legendFontsPending = true;
  } else {
    for (int i = 0; i < 3; ++i) PutLegendFont(s, i);
  }
  PutPenStyle(s, 192, CurrentStyles().borderPen);
  const unsigned legendTexts[3] = {4102, 4103, 4104};
  for (int i = 0; i < 3; ++i)
    PutText(s, 198 + 256 * i, 256, ResStringExists(legendTexts[i]) ? LoadResString(legendTexts[i]) : nullptr);
  Put16(s, 966, 1);
  Put16(s, 968, 1);

  // Section 13: output settings.
  s = sec(13);
  unsigned trueColour = RegNumber(kHkeyLocalMachine, kCommonKey, "UseTrueColor", 1) ? 1 : 0;
  unsigned border = RegNumber(kHkeyLocalMachine, kCommonKey, "ExportBorder", 1) ? 1 : 0;
  const unsigned output[20] = {trueColour, 1, 1, 1, 1, 1, trueColour, 1, border, 1,
                               1, trueColour, 1, 0, 0, 1, 0, 0, 2, 2};
  for (int i = 0; i < 20; ++i) Put16(s, 2 * i, output[i]);

  // Section 14: printer.
  s = sec(14);
  Put16(s, 0, 0);
  Put16(s, 2, 1);
  Put16(s, 4, 1);
  PutText(s, 6, 256, nullptr);
  Put16(s, 262, 1);
  Put16(s, 264, 1);

  SetDefaultWebServicePrefs(sec(15), metric);
  Put16(sec(16), 0, 0);
  Put16(sec(16), 2, 1);
  s = sec(17);
  Put16(s, 0, 1);
  Put16(s, 2, 1);
  Put16(s, 4, 2);
  Put16(s, 6, 1);
  std::memset(sec(10), 0, 128);
}

int AllocPreferences() {
  unsigned char *record = PreferenceRecordAsStored();
  SetPreferenceRecord(nullptr);
  if (record) ffree2(&record);
  if (!falloc2(kPreferenceRecordSize, &record, nullptr)) return 0;
  SetPreferenceRecord(record);
  SetPreferenceReadHook(FillPendingLegendFonts);
  g_legendFontsPending = false;
  g_deferLegendFonts = true;
  SetDefaultPreferences(record);
  g_deferLegendFonts = false;
  ReadPreferences(nullptr);
  ResetDefaultDirectories();
  // Two fields take effect at once: the two-digit-year window of date conversions.
  SetDateWindow(GetU16(record + FindPreferenceSection(kPrefGeneral)->position + 1174));
  return 1;
}

void FreePreferences() {
  unsigned char *record = PreferenceRecordAsStored();
  SetPreferenceRecord(nullptr);
  ffree2(&record);
  g_legendFontsPending = false;
}

}  // namespace cv
