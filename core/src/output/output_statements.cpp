// PrintWin [Window w] [Interactive] [File name [Overwrite]], and the Printer and Export
// clauses of Set Window: the window's printer settings (name, orientation, copies, paper,
// margins, dither, method, true colour, transparency, border, pattern scaling) and its
// export settings (the same rendering items, antialiasing with threshold, mask size and
// filter). Each clause is read whole into a copy before it replaces the window's settings.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "dialogs/file_dialogs.h"
#include "windows/tool_windows/status_bar.h"
#include "foundation/error_stack.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/held_files.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/map_window_writer.h"
#include "language/interpreter/statement_text.h"
#include "dialogs/dialog_runner.h"
#include "foundation/message_box.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "foundation/vfile.h"
#include "output/window_export.h"
#include "foundation/res_string.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "settings/default_directories.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kPdfFileKind = 70;

// The name of the PDF file a print writes, asked with the save chooser: the window's title
// proposed in the default folder of PDF files, as every file chooser of a kind starts (the
// folder printed to last in this run, else the one the Directories preferences give, the
// documents folder unless changed), else in the current folder; never the PDF printer's own
// folder unasked. False when the chooser was cancelled.
bool AskPdfFileName(FwObject window, std::string *out) {
  const std::string title = ProposedPdfPath(window);
  char folder[kFilePathSize] = "";
  if (!GetDefaultDirectory(kPdfFileKind, folder, sizeof folder) && !GetCurrentDirectorySlash(folder))
    std::snprintf(folder, sizeof folder, "%s/", VirtualPrinterFolder().c_str());
  char path[kFilePathSize] = "";
  std::snprintf(path, sizeof path, "%s%s", folder, title.substr(title.rfind('/') + 1).c_str());
  int kind = kPdfFileKind;
  if (ChooseFileToSave(path, LoadResString(kTextPrintToPdfTitle), 0, &kind, nullptr, nullptr) != kFileDialogAccepted ||
      !path[0])
    return false;
  *out = path;
  SetDefaultDirectory(kPdfFileKind, path);
  return true;
}

}  // namespace

namespace {

bool FileExists(const char *path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

}  // namespace

bool IsPrintableWindowKind(int type) {
  return (type >= kWinMap && type <= kWinGraph) || type == kWinCartLegend || type == kWin3DMap;
}

namespace {

int RunPrintWinStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, 0)) return 0;
  bool interactive = false, overwrite = false;
  std::string file;
  bool hasFile = false;
  for (;;) {
    if (IsKeyword(kKwInteractive)) {
      NextToken();
      interactive = true;
    } else if (IsKeyword(kKwFile)) {
      NextToken();
      char *name = nullptr;
      if (!ParseFileNameClause(&name)) return 0;
      file = name ? name : "";
      ffree2(&name);
      hasFile = true;
      if (IsKeyword(kKwOverwrite)) {
        NextToken();
        overwrite = true;
      }
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  if (hasFile && !CheckFileNameForWriting(file.c_str())) return 0;
  if (hasFile) {
    // A file the system holds (a file of an open table) is never printed over, Overwrite
    // or not.
    if (RefuseHeldOrReadOnlyFile(file.c_str())) return 0;
    // The message says which: a file kept because Overwrite was not given, or a name that
    // cannot be written at all.
    const bool kept = FileExists(file.c_str()) && !overwrite;
    if (kept || !CanWriteFile(file.c_str(), 1)) {
      PostError(4, kMsgFileOsError,
                LoadResString(kept ? kTextPrintFileExists : kTextPrintFileUnwritable), file.c_str());
      return 0;
    }
  }
  const FwObject w = static_cast<FwObject>(window);
  if (!IsPrintableWindowKind(type)) {
    PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
    return 1;
  }
  PrintSettings settings;
  InitPrintSettings(type, &settings, w);
  if (!interactive) return PrintWindow(w, &settings, hasFile ? file.c_str() : nullptr);
  // Interactive: the print dialog chooses the printer, copies and pages first; Cancel
  // prints nothing and is no error.
  if (IsUserInterfaceSuppressed()) {
    PostError(4, kMsgDialogsSuppressed, nullptr, nullptr);
    return 0;
  }
  PrintRecord *printer = new PrintRecord;
  printer->printer = GetWindowPrinter(w);
  if (hasFile) printer->outputFile = file;
  ComputePageMetrics(&settings, printer->printer, w, 1);
  ComputePrintOptions(&settings);
  int ok = 1;
  if (RunJobPrintDialog(&printer, w, &settings)) {
    PlaceImageOnPage(&settings, &settings.image);
    std::string target = hasFile ? file : std::string();
    // The PDF printer writes a file, and so does any printer told to print to a file: the
    // user names it (Cancel prints nothing), and is told where the pages went.
    const bool pdf = !hasFile && (printer->printer.isVirtual || printer->toFile);
    if (pdf && !AskPdfFileName(w, &target)) {
      FreePrintRecord(printer);
      return 1;
    }
    ok = PrintWindow(w, &settings, target.empty() ? nullptr : target.c_str(), &printer->printer);
    if (ok && pdf) {
      char said[kFilePathSize + 100];
      std::snprintf(said, sizeof said, "%s", LoadResString(kMsgPrintedToFile));
      std::string text = said;
      if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, target);
      SetStatusBarText(text.c_str());
    }
  }
  FreePrintRecord(printer);
  return ok;
}

// ---- Set Window Printer / Export ------------------------------------------------------------

int ReadTransparency(std::int16_t *raster, std::int16_t *vector) {
  bool any = false;
  for (;;) {
    if (IsKeyword(kKwRaster)) {
      NextToken();
      if (IsKeyword(kKwDevice)) *raster = 0;
      else if (IsKeyword(kKwRop)) *raster = 2;
      else if (IsKeyword(kKwInternal)) *raster = 1;
      else break;
      NextToken();
      any = true;
    } else if (IsKeyword(kKwVector)) {
      NextToken();
      if (IsKeyword(kKwDevice)) *vector = 0;
      else if (IsKeyword(kKwInternal)) *vector = 1;
      else break;
      NextToken();
      any = true;
    } else {
      return any ? 1 : 0;
    }
  }
  PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
  return 0;
}

int ReadDither(std::int16_t *dither) {
  if (IsKeyword(kKwHalftone)) *dither = 1;
  else if (IsKeyword(kKwErrordiffusion)) *dither = 2;
  else {
    PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
    return 0;
  }
  NextToken();
  return 1;
}

int ReadRanged(std::int32_t *out, int low, int high, unsigned message) {
  std::int32_t v = 0;
  if (!ParseLongClause(&v)) return 0;
  if (IsCompileMode()) return 1;
  if (v < low || v > high) {
    const std::string a = std::to_string(low), b = std::to_string(high);
    PostError(4, message, a.c_str(), b.c_str());
    return 0;
  }
  *out = v;
  return 1;
}

// The printer items mark the window's printer as set; the output options mark its options.
int ReadPrinterItems(WindowPrintSettings *s) {
  for (;;) {
    if (IsKeyword(kKwName)) {
      NextToken();
      s->printerSet = 1;
      char *name = nullptr;
      if (!ParseTextHandle(&name)) return 0;
      std::strncpy(s->printerName, name ? name : "", sizeof s->printerName - 1);
      s->printerName[sizeof s->printerName - 1] = '\0';
      ffree2(&name);
    } else if (IsKeyword(kKwOrientation)) {
      NextToken();
      s->printerSet = 1;
      if (IsKeyword(kKwPortrait)) s->orientation = 1;
      else if (IsKeyword(kKwLandscape)) s->orientation = 2;
      else {
        PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
        return 0;
      }
      NextToken();
    } else if (IsKeyword(kKwCopies)) {
      NextToken();
      s->printerSet = 1;
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
      s->copies = n < 1 ? 1 : n;
    } else if (IsKeyword(kKwPapersize)) {
      NextToken();
      s->printerSet = 1;
      std::int16_t n = 0;
      if (!ParseShortClause(&n)) return 0;
      s->paperSize = n;
    } else if (IsKeyword(kKwMargins)) {
      NextToken();
      s->printerSet = 1;
      double given[4];
      bool has[4] = {false, false, false, false};
      for (;;) {
        int side = IsKeyword(kKwLeft) ? 0 : IsKeyword(kKwRight) ? 1 : IsKeyword(kKwTop) ? 2
                   : IsKeyword(kKwBottom) ? 3 : -1;
        if (side < 0) break;
        NextToken();
        if (!ParseDoubleClause(&given[side])) return 0;
        has[side] = true;
      }
      std::int16_t unit = kUnitInch;
      if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindPaper, &unit)) return 0;
      for (int i = 0; i < 4; ++i) {
        if (!has[i]) continue;
        double v = given[i];
        if (unit != kUnitInch) ConvertUnits(&v, kUnitInch, given[i], unit);
        s->margins[i] = v;
      }
    } else if (IsKeyword(kKwDither)) {
      NextToken();
      s->printerOptionsSet = 1;
      if (!ReadDither(&s->dither)) return 0;
    } else if (IsKeyword(kKwMethod)) {
      NextToken();
      s->printerOptionsSet = 1;
      if (IsKeyword(kKwDevice)) s->method = 1;
      else if (IsKeyword(kKwEmf)) s->method = 2;
      else {
        PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
        return 0;
      }
      NextToken();
    } else if (IsKeyword(kKwTruecolor)) {
      NextToken();
      s->printerOptionsSet = 1;
      s->trueColor = static_cast<std::int16_t>(ParseOnOff(1));
    } else if (IsKeyword(kKwTransparency)) {
      NextToken();
      s->printerOptionsSet = 1;
      if (!ReadTransparency(&s->rasterTransparency, &s->vectorTransparency)) return 0;
    } else if (IsKeyword(kKwBorder)) {
      NextToken();
      s->printerOptionsSet = 1;
      s->border = static_cast<std::int16_t>(ParseOnOff(1));
    } else if (IsKeyword(kKwScale)) {
      NextToken();
      s->printerOptionsSet = 1;
      if (!IsKeyword(kKwPatterns)) {
        PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
        return 0;
      }
      NextToken();
      s->scalePatterns = static_cast<std::int16_t>(ParseOnOff(1));
    } else {
      return 1;
    }
  }
}

int ReadExportItems(WindowPrintSettings *s) {
  for (;;) {
    if (IsKeyword(kKwTruecolor)) {
      NextToken();
      s->exportTrueColor = static_cast<std::int16_t>(ParseOnOff(1));
    } else if (IsKeyword(kKwDither)) {
      NextToken();
      if (!ReadDither(&s->exportDither)) return 0;
    } else if (IsKeyword(kKwTransparency)) {
      NextToken();
      if (!ReadTransparency(&s->exportRasterTransparency, &s->exportVectorTransparency)) return 0;
    } else if (IsKeyword(kKwBorder)) {
      NextToken();
      s->exportBorder = static_cast<std::int16_t>(ParseOnOff(1));
    } else if (IsKeyword(kKwAntialiasing)) {
      NextToken();
      s->antialiasing = static_cast<std::int16_t>(ParseOnOff(1));
    } else if (IsKeyword(kKwThreshold)) {
      NextToken();
      if (!ReadRanged(&s->threshold, 0, 255, kMsgExportThreshold)) return 0;
    } else if (IsKeyword(kKwMasksize)) {
      NextToken();
      if (!ReadRanged(&s->maskSize, 1, 100, kMsgExportMaskSize)) return 0;
    } else if (IsKeyword(kKwFilter)) {
      NextToken();
      if (!ReadRanged(&s->filter, 0, 5, kMsgExportFilter)) return 0;
    } else {
      return 1;
    }
  }
}

// What the Printer and Export clauses of the Set Window statement being read ask: a copy
// of the window's settings, which the statement applies once all its clauses are read.
struct PendingOutputSettings {
  FwObject window = 0;
  bool given = false;
  WindowPrintSettings settings{};
} g_pending;

int SetWindowOutputClause(std::uint16_t keyword, FwObject window, int type) {
  if (keyword != kKwPrinter && keyword != kKwExport) return -1;
  NextToken();
  // In compile mode the window is the one the run finds: the items are read into a copy
  // of no window's.
  const bool check = IsCompileMode();
  if (!check && !IsPrintableWindowKind(type)) {
    PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
    return 0;
  }
  WindowPrintSettings copy{};
  if (!check) {
    if (!g_pending.given || g_pending.window != window) {
      WindowPrintSettings *record = GetWindowPrintRecord(window);
      if (!record) return 0;
      g_pending.settings = *record;
      g_pending.window = window;
      g_pending.given = true;
    }
    copy = g_pending.settings;
  }
  if (IsKeyword(kKwDefault)) {
    NextToken();
    if (keyword == kKwPrinter) ResetWindowPrinterSettings(&copy);
    else ResetWindowExportSettings(&copy);
  } else if (keyword == kKwPrinter) {
    if (!ReadPrinterItems(&copy)) return 0;
  } else {
    if (!ReadExportItems(&copy)) return 0;
    copy.exportSet = 1;
  }
  if (check) return 1;
  g_pending.settings = copy;
  return 1;
}

void CommitWindowOutputClauses(FwObject, int apply) {
  if (apply && g_pending.given)
    if (WindowPrintSettings *record = GetWindowPrintRecord(g_pending.window)) *record = g_pending.settings;
  g_pending = PendingOutputSettings{};
}

const char *OnOff(int v) { return v ? "On" : "Off"; }
const char *RasterWord(int v) { return v == 2 ? "ROP" : v == 1 ? "Internal" : "Device"; }
const char *VectorWord(int v) { return v ? "Internal" : "Device"; }
const char *DitherWord(int v) { return v == 2 ? "ErrorDiffusion" : "Halftone"; }

std::string Exact(double d) {
  char text[64] = "0";
  FormatRoundTripDouble(d, text, sizeof text);
  return text;
}

// The Set Window statements that give a window its own printer and export settings back,
// every item written so that the copy is the same record.
void WriteWindowOutputSettings(FwObject window, std::string *out) {
  AppWindowRecord *r = GetWindowRecord(window);
  const WindowPrintSettings *s = r ? r->printSettings : nullptr;
  if (!s) return;
  char text[1024];
  if (s->printerSet || s->printerOptionsSet) {
    RequireWorkspaceVersion(750);
    *out += "Set Window FrontWindow() Printer\n";
  }
  if (s->printerSet) {
    char name[600] = "\"\"";
    if (!QuoteStatementLiteral(s->printerName, name, sizeof name)) ClearErrors();
    // No orientation given is none written: the printer's own is kept when it is read back.
    const char *orientation = s->orientation == 2 ? " Orientation Landscape"
                              : s->orientation == 1 ? " Orientation Portrait" : "";
    // Copies likewise: none given, none written, and the printer's own count is kept.
    char copies[32] = "";
    if (s->copies > 0) std::snprintf(copies, sizeof copies, " Copies %ld", static_cast<long>(s->copies));
    std::snprintf(text, sizeof text, "  Name %s%s%s Papersize %d\n", name, orientation, copies,
                  s->paperSize);
    *out += text;
    *out += "  Margins Left " + Exact(s->margins[0]) + " Right " + Exact(s->margins[1]) + " Top " +
            Exact(s->margins[2]) + " Bottom " + Exact(s->margins[3]) + " Units \"in\"\n";
  }
  // Output options the window was not given follow the preferences: they are not written.
  if (s->printerOptionsSet) {
    std::snprintf(text, sizeof text,
                  "  TrueColor %s Border %s Method %s Dither %s\n  Transparency Raster %s Vector %s Scale Patterns %s\n",
                  OnOff(s->trueColor), OnOff(s->border), s->method == 2 ? "EMF" : "Device", DitherWord(s->dither),
                  RasterWord(s->rasterTransparency), VectorWord(s->vectorTransparency), OnOff(s->scalePatterns));
    *out += text;
  }
  if (s->exportSet) {
    RequireWorkspaceVersion(850);
    std::snprintf(text, sizeof text,
                  "Set Window FrontWindow() Export\n  TrueColor %s Border %s Dither %s\n  Transparency Raster %s "
                  "Vector %s\n  Antialiasing %s Threshold %ld MaskSize %ld Filter %ld\n",
                  OnOff(s->exportTrueColor), OnOff(s->exportBorder), DitherWord(s->exportDither),
                  RasterWord(s->exportRasterTransparency), VectorWord(s->exportVectorTransparency),
                  OnOff(s->antialiasing), static_cast<long>(s->threshold), static_cast<long>(s->maskSize),
                  static_cast<long>(s->filter));
    *out += text;
  }
}

}  // namespace

void InstallOutputStatements() {
  RegisterStatementHandler(kDispatchMain, kKwPrintwin, RunPrintWinStatement,
                           kHandlerParsesInCompileMode);
  SetWindowExtraClauseHook(SetWindowOutputClause, CommitWindowOutputClauses);
  SetWindowSettingsWriter(WriteWindowOutputSettings);
}

}  // namespace cv
