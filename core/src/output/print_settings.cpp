// Page settings of a print job: the device's page in device pixels, the printable area
// kept 10 pixels inside what the printer reaches (margins only ever widen the border),
// the image size of each fit mode, its place on the page, and the split of copies
// between the printer driver and the job.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/system_services.h"
#include "settings/preferences.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"

namespace cv {

void GetScreenResolution(std::int16_t *horizontal, std::int16_t *vertical);

namespace {

// A number the shell's defaults of the output preferences take from the registry (under
// the common settings): 1 when absent, any number but 0 counting as 1.
std::int16_t CommonRegistryFlag(const char *name) {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 1, name, kRegReadNumber);
  return ReadRegistryValue(nullptr, 0) != 0 ? 1 : 0;
}

// One of the twenty output settings of the preferences (section 13), as a number in
// low..high. Without a preference record (a run that read none) the setting's default:
// the registry value the shell's default reads when one is named, else `fallback`; a value
// outside the range (a damaged file) gives `fallback` too.
std::int16_t OutputPreference(int position, int low, int high, int fallback,
                              const char *registry = nullptr) {
  unsigned char bytes[2] = {0, 0};
  if (!GetPreference(bytes, kPrefOutput, position, 2))
    return registry ? CommonRegistryFlag(registry) : static_cast<std::int16_t>(fallback);
  const int value = static_cast<std::int16_t>(GetU16(bytes));
  return static_cast<std::int16_t>(value < low || value > high ? fallback : value);
}

std::int16_t OutputFlag(int position, int fallback, const char *registry = nullptr) {
  return OutputPreference(position, -32768, 32767, fallback, registry) ? 1 : 0;
}

// Raster transparency as the settings keep it (0 device, 1 internal, 2 the raster
// operation) from the preferences' pair of flags.
std::int16_t RasterTransparencyOf(int internalAt, int ropAt) {
  return OutputFlag(ropAt, 0) ? 2 : OutputFlag(internalAt, 1) ? 1 : 0;
}

}  // namespace

void LoadPrinterOptionPreferences(WindowPrintSettings *s) {
  s->trueColor = OutputFlag(12, 1, "UseTrueColor");
  s->dither = OutputPreference(14, 1, 2, 1);
  // The print method: 1 through the printer's driver, 2 through an enhanced metafile.
  s->method = OutputPreference(4, 1, 2, 1);
  s->border = OutputFlag(6, 1);
  s->rasterTransparency = RasterTransparencyOf(8, 26);
  s->vectorTransparency = OutputFlag(10, 1);
  s->scalePatterns = OutputFlag(30, 1);
}

void LoadExportOptionPreferences(WindowPrintSettings *s) {
  s->exportTrueColor = OutputFlag(22, 1, "UseTrueColor");
  s->exportDither = OutputPreference(24, 1, 2, 1);
  s->exportBorder = OutputFlag(16, 1, "ExportBorder");
  s->exportRasterTransparency = RasterTransparencyOf(18, 28);
  s->exportVectorTransparency = OutputFlag(20, 1);
  s->antialiasing = OutputFlag(32, 0);
  s->threshold = OutputPreference(34, 0, 255, 0);
  s->maskSize = OutputPreference(36, 1, 100, 2);
  s->filter = OutputPreference(38, 0, 5, 2);
}

void ResetWindowPrinterSettings(WindowPrintSettings *s) {
  s->printerSet = 0;
  s->printerOptionsSet = 0;
  s->printerName[0] = '\0';
  s->orientation = 0;  // the printer's own until one is given
  s->copies = 0;       // likewise the printer's own copies
  s->paperSize = 0;
  for (double &m : s->margins) m = 0;
  LoadPrinterOptionPreferences(s);
}

void ResetWindowExportSettings(WindowPrintSettings *s) {
  s->exportSet = 0;
  LoadExportOptionPreferences(s);
}

WindowPrintSettings *GetWindowPrintRecord(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return nullptr;
  if (!r->printSettings) {
    // Plain data: the window registry frees it with free().
    auto *s = static_cast<WindowPrintSettings *>(std::calloc(1, sizeof(WindowPrintSettings)));
    if (!s) return nullptr;
    ResetWindowPrinterSettings(s);
    ResetWindowExportSettings(s);
    r->printSettings = s;
  }
  // Options the window was not given follow the output preferences as they stand now.
  WindowPrintSettings *s = r->printSettings;
  if (!s->printerOptionsSet) LoadPrinterOptionPreferences(s);
  if (!s->exportSet) LoadExportOptionPreferences(s);
  return s;
}

namespace {

// The sheets known by a paper code (the Windows DMPAPER numbers the settings store), upright
// in millimetres. The first six are offered by a printer that lists no sheets of its own.
struct KnownPaper {
  int code;
  const char *name;
  double w, h;
};
constexpr KnownPaper kKnownPapers[] = {
    {9, "A4", 210, 297},          {11, "A5", 148, 210},          {8, "A3", 297, 420},
    {1, "Letter", 215.9, 279.4},  {5, "Legal", 215.9, 355.6},    {3, "Tabloid", 279.4, 431.8},
    {70, "A6", 105, 148},         {7, "Executive", 184.15, 266.7}, {12, "B4 (JIS)", 257, 364},
    {13, "B5 (JIS)", 182, 257}};
constexpr int kOfferedWithoutList = 6;

// The known sheet of a size, either way up; null for a size of its own.
const KnownPaper *KnownPaperOfSize(double widthMm, double heightMm) {
  const double w = std::min(widthMm, heightMm), h = std::max(widthMm, heightMm);
  for (const KnownPaper &paper : kKnownPapers)
    if (std::fabs(paper.w - w) < 1 && std::fabs(paper.h - h) < 1) return &paper;
  return nullptr;
}

}  // namespace

bool PaperOfCode(int code, PrinterDevice *p) {
  for (const KnownPaper &paper : kKnownPapers) {
    if (paper.code != code) continue;
    p->paperWidthMm = paper.w;
    p->paperHeightMm = paper.h;
    return true;
  }
  return false;
}

int PaperCodeOf(const PrinterDevice &p) {
  const KnownPaper *paper = KnownPaperOfSize(p.paperWidthMm, p.paperHeightMm);
  return paper ? paper->code : 0;
}

std::vector<PaperChoice> PaperChoices(const PrinterDevice &p) {
  std::vector<PaperChoice> out;
  for (const PrinterPaper &sheet : p.papers) {
    const KnownPaper *paper = KnownPaperOfSize(sheet.widthMm, sheet.heightMm);
    if (!paper) continue;
    bool listed = false;
    for (const PaperChoice &c : out) listed = listed || c.code == paper->code;
    if (!listed) out.push_back({paper->code, sheet.name.empty() ? paper->name : sheet.name});
  }
  if (out.empty())
    for (int i = 0; i < kOfferedWithoutList; ++i) out.push_back({kKnownPapers[i].code, kKnownPapers[i].name});
  return out;
}

namespace {

// A system printer named by the settings while the system's printers cannot be asked:
// the locale's paper, and whatever a job for it meets at the server.
PrinterDevice UnknownSystemPrinter(const char *name) {
  PrinterDevice p;
  p.name = name;
  p.isVirtual = false;
  LocalePaper(&p.paperWidthMm, &p.paperHeightMm);
  return p;
}

}  // namespace

// The application's printer: the default one, or the printer the preferences name with
// their paper and orientation. A named printer that is gone is forgotten (not one that is
// unknown because CUPS's library cannot be opened).
PrinterDevice ApplicationPrinter() {
  PrinterDevice p = DefaultPrinter();
  unsigned char section[262] = {};
  SavedErrors saved;
  SaveErrors(&saved);
  const bool read = GetPreference(section, kPrefPrinter, 0, sizeof section) != 0;
  RestoreErrors(&saved);
  if (!read || GetU16(section) == 0) return p;
  char name[257];
  std::memcpy(name, section + 6, 256);
  name[256] = '\0';
  PrinterDevice named;
  if (!FindPrinter(name, &named)) {
    // Without CUPS's library or its server the system's printers are unknown, not gone:
    // the printer stays chosen, and a job for it says why it cannot be printed.
    if (SystemPrintersFailure()[0]) return UnknownSystemPrinter(name);
    const unsigned char zero[2] = {0, 0};
    SetPreference(zero, kPrefPrinter, 0, 2);
    return p;
  }
  PaperOfCode(GetU16(section + 2), &named);
  named.orientation = GetU16(section + 4) == 2 ? 2 : 1;
  return named;
}

PrinterDevice GetWindowPrinter(FwObject window) {
  PrinterDevice p = ApplicationPrinter();
  const WindowPrintSettings *s = window ? GetWindowPrintRecord(window) : nullptr;
  if (!s || !s->printerSet) return p;
  PrinterDevice named;
  if (s->printerName[0] && FindPrinter(s->printerName, &named))
    p = named;
  else if (s->printerName[0] && strcasecmp(s->printerName, kVirtualPrinterName) != 0 && SystemPrintersFailure()[0])
    p = UnknownSystemPrinter(s->printerName);
  // A window that names a printer and no orientation prints the way that printer turns its
  // sheet (a plotter set to landscape stays landscape).
  if (s->orientation == 1 || s->orientation == 2) p.orientation = s->orientation;
  // So with the copies: none given keeps the printer's own default count.
  if (s->copies > 0) p.copies = s->copies;
  if (s->paperSize) PaperOfCode(s->paperSize, &p);
  return p;
}

void InitPrintSettings(int windowType, PrintSettings *settings, FwObject window) {
  std::memset(settings, 0, sizeof *settings);
  settings->windowType = windowType;
  settings->window = window;
  settings->fitMode = windowType == kWin3DMap ? 1 : 2;
  settings->copies = 1;
  if (window) settings->copies = std::max(1, GetWindowPrinter(window).copies);
  settings->firstPage = 1;
  settings->lastPage = 0x7fffffff;
  settings->firstRow = 1;
  settings->lastRow = 0x7fffffff;
}

void ComputePageMetrics(PrintSettings *s, const PrinterDevice &printer, FwObject window,
                        int margins) {
  s->window = window;
  const bool landscape = printer.orientation == 2;
  double wmm = printer.paperWidthMm, hmm = printer.paperHeightMm;
  double off[4] = {printer.offsetMm[0], printer.offsetMm[1], printer.offsetMm[2],
                   printer.offsetMm[3]};  // left, top, right, bottom
  if (landscape) {
    std::swap(wmm, hmm);
    const double o[4] = {off[1], off[2], off[3], off[0]};
    std::copy(o, o + 4, off);
  }
  s->xResolution = printer.dpiX;
  s->yResolution = printer.dpiY;
  auto px = [](double mm, int dpi) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); };
  const int paperW = px(wmm, s->xResolution), paperH = px(hmm, s->yResolution);
  const int ox = px(off[0], s->xResolution), oy = px(off[1], s->yResolution);
  s->printableWidth = paperW - ox - px(off[2], s->xResolution);
  s->printableHeight = paperH - oy - px(off[3], s->yResolution);
  s->paper = IntRect{-ox, -oy, paperW - ox, paperH - oy};
  if (window) {
    std::int16_t sx = 96, sy = 96;
    GetScreenResolution(&sx, &sy);
    int client[4];
    GetWindowClientRect(window, client);
    s->windowWidth = static_cast<int>(std::lround(static_cast<double>(client[2] - client[0]) *
                                                  s->xResolution / sx));
    s->windowHeight = static_cast<int>(std::lround(static_cast<double>(client[3] - client[1]) *
                                                   s->yResolution / sy));
    if (margins) {
      if (const WindowPrintSettings *w = GetWindowPrintRecord(window)) {
        s->marginLeft = static_cast<int>(std::lround(w->margins[0] * s->xResolution));
        s->marginRight = static_cast<int>(std::lround(w->margins[1] * s->xResolution));
        s->marginTop = static_cast<int>(std::lround(w->margins[2] * s->yResolution));
        s->marginBottom = static_cast<int>(std::lround(w->margins[3] * s->yResolution));
      }
    }
  }
}

void GetPrintableArea(const PrintSettings *s, int *width, int *height, int *left, int *top) {
  const int W = s->paper.x2 - s->paper.x1, H = s->paper.y2 - s->paper.y1;
  const int pw = std::min(s->printableWidth, W), ph = std::min(s->printableHeight, H);
  const int ox = s->paper.x1 < 0 ? -s->paper.x1 + 10 : (W - (pw - 10)) / 2;
  const int oy = s->paper.y1 < 0 ? -s->paper.y1 + 10 : (H - (ph - 10)) / 2;
  const int l = std::max(s->marginLeft, ox);
  const int t = std::max(s->marginTop, oy);
  const int r = std::max(s->marginRight, W - ox - (pw - 10));
  const int b = std::max(s->marginBottom, H - oy - (ph - 10));
  if (width) *width = std::max(W - r - l, 1);
  if (height) *height = std::max(H - b - t, 1);
  if (left) *left = s->paper.x1 + l;
  if (top) *top = s->paper.y1 + t;
}

void ComputePrintOptions(PrintSettings *s) {
  if (s->copies < 1) s->copies = 1;
  int aw = 1, ah = 1;
  GetPrintableArea(s, &aw, &ah, nullptr, nullptr);
  const int ww = std::max(1, s->windowWidth), wh = std::max(1, s->windowHeight);
  const double r = std::min(static_cast<double>(aw) / ww, static_cast<double>(ah) / wh);
  if (s->windowType == kWinBrowser && !s->rowRange) {
    s->firstRow = 1;
    s->lastRow = 0x7fffffff;
  }
  switch (s->fitMode) {
    case 0:
      s->imageWidth = ww;
      s->imageHeight = wh;
      break;
    case 1:
      s->imageWidth = static_cast<int>(std::lround(r * ww));
      s->imageHeight = static_cast<int>(std::lround(r * wh));
      break;
    case 2:
      if (s->windowType == kWinMap && !s->stretch) {  // maps keep their proportions
        s->imageWidth = static_cast<int>(std::lround(r * ww));
        s->imageHeight = static_cast<int>(std::lround(r * wh));
      } else {
        s->imageWidth = aw;
        s->imageHeight = ah;
      }
      break;
    default:
      break;  // custom: as entered
  }
}

void PlaceImageOnPage(PrintSettings *s, IntRect *out) {
  int aw = 1, ah = 1, left = 0, top = 0;
  GetPrintableArea(s, &aw, &ah, &left, &top);
  if (s->imageWidth > 0 && s->imageHeight > 0 && s->imageWidth <= aw && s->imageHeight <= ah) {
    const int x = left + (aw - s->imageWidth) / 2, y = top + (ah - s->imageHeight) / 2;
    *out = IntRect{x, y, x + s->imageWidth, y + s->imageHeight};
  } else {
    *out = IntRect{left, top, left + aw, top + ah};
  }
}

int SplitCopies(int maximum, int count) {
  for (int k = maximum; k >= 1; --k) {
    int a = k, b = count;
    while (a != b && a > 0 && b > 0) {
      if (a > b) a -= b;
      else b -= a;
    }
    if (a > 1) return a;
  }
  return 1;
}

void PlanCopies(int count, int driverMaximum, int *driverCopies, int *jobCopies) {
  if (count < 1) count = 1;
  *driverCopies = 1;
  *jobCopies = count;
  if (count == 1 || driverMaximum <= 1) return;
  if (driverMaximum >= count) {
    *driverCopies = count;
    *jobCopies = 1;
    return;
  }
  const int g = SplitCopies(driverMaximum, count);
  if (g > 1) {
    *driverCopies = count / g;
    *jobCopies = g;
  }
  // No split: the job repeats each page and the driver makes one copy, so the count is
  // not multiplied by the driver's copies.
}

}  // namespace cv
