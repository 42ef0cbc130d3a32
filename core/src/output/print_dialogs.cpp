// The print dialog of a print job and the page setup dialog of a window. Both edit a copy
// of a printer record and keep the page settings of the job in step with the device
// chosen while they are open (margins scaled to a new resolution, the image size of the
// fit mode recomputed); the copy replaces the caller's printer only when confirmed.
// The page setup keeps its margins in thousandths of an inch or hundredths of a
// millimetre, by the paper units, and refuses margins that leave no paper.
#include <algorithm>
#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/units.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

// Controls of the print dialog.
constexpr int kCtlPrintFile = 0x410;
constexpr int kCtlAllPages = 0x420;
constexpr int kCtlPageRange = 0x422;
constexpr int kCtlFromPage = 0x480;
constexpr int kCtlToPage = 0x481;
constexpr int kCtlCopies = 0x482;
constexpr int kCtlPrinterList = 0x473;
constexpr int kCtlProperties = 0x401;
constexpr int kCtlHelp = 0x40e;
constexpr int kCtlTypeOptions = 255;
constexpr int kCtlAdvanced = 256;
// Controls of the page setup dialog.
constexpr int kCtlPrinterButton = 0x402;
constexpr int kCtlPortrait = 0x420;
constexpr int kCtlLandscape = 0x421;
constexpr int kCtlPaperList = 0x471;
constexpr int kCtlMarginLeft = 0x483;
constexpr int kCtlMarginTop = 0x484;
constexpr int kCtlMarginRight = 0x485;
constexpr int kCtlMarginBottom = 0x486;
constexpr int kMarginControls[4] = {kCtlMarginLeft, kCtlMarginTop, kCtlMarginRight,
                                    kCtlMarginBottom};

bool SameSheet(const PrinterDevice &a, const PrinterDevice &b) {
  return a.name == b.name && a.orientation == b.orientation &&
         std::fabs(a.paperWidthMm - b.paperWidthMm) < 0.01 &&
         std::fabs(a.paperHeightMm - b.paperHeightMm) < 0.01;
}

void Show(FwObject dialog, int id, bool on) { ShowDialogControl(dialog, id, on ? 1 : 0); }
void Enable(FwObject dialog, int id, bool on) {
  if (FwObject c = GetDlgCtl(dialog, id)) EnableWin(c, on ? 1 : 0);
}
void Check(FwObject dialog, int id, bool on) {
  if (FwObject c = GetDlgCtl(dialog, id)) SetCtlChecked(c, on ? 1 : 0);
}
bool Checked(FwObject dialog, int id) {
  FwObject c = GetDlgCtl(dialog, id);
  return c && IsCtlChecked(c);
}

// What both dialogs keep while they are open.
struct DialogState {
  PrintDialogRequest *request = nullptr;
  std::vector<PrinterDevice> printers;
  bool inchBased = true;
  bool deviceFlag = false;       // printer, properties, orientation or paper changed
  double startMargins[4] = {};   // page setup: the fields as they opened
  std::vector<PaperChoice> papers;  // page setup: the sheets the printer offers
  bool printToFile = false;
  bool accepted = false;
};

// The page settings follow a new device: margins keep their size on paper at the new
// resolution, and the page and the image are measured again.
void OnPrintDeviceChanged(DialogState *st) {
  PrintDialogRequest *r = st->request;
  PrintSettings *s = r->settings;
  if (!s) return;
  const int oldX = s->xResolution > 0 ? s->xResolution : 1;
  const int oldY = s->yResolution > 0 ? s->yResolution : 1;
  const PrinterDevice &p = r->printer->printer;
  const int newX = p.dpiX > 0 ? p.dpiX : 300, newY = p.dpiY > 0 ? p.dpiY : 300;
  auto scale = [](int v, int to, int from) {
    return static_cast<int>(std::lround(static_cast<double>(v) * to / from));
  };
  s->marginLeft = scale(s->marginLeft, newX, oldX);
  s->marginRight = scale(s->marginRight, newX, oldX);
  s->marginTop = scale(s->marginTop, newY, oldY);
  s->marginBottom = scale(s->marginBottom, newY, oldY);
  ComputePageMetrics(s, p, r->window, 0);
  ComputePrintOptions(s);
}

int TypeOfWindow(FwObject window) {
  int type = 0;
  if (window) GetWindowTypeAndData(window, &type, nullptr);
  return type;
}

void SelectPrinterNamed(FwObject dialog, const DialogState &st, const std::string &name) {
  FwObject list = GetDlgCtl(dialog, kCtlPrinterList);
  for (std::size_t i = 0; list && i < st.printers.size(); ++i)
    if (strcasecmp(st.printers[i].name.c_str(), name.c_str()) == 0)
      SetListSel(list, static_cast<int>(i), 1);
}

// The printer list's choice becomes the device as that printer has it set up: its own
// sheet, turned as it turns it.
void TakeChosenPrinter(FwObject dialog, DialogState *st) {
  FwObject list = GetDlgCtl(dialog, kCtlPrinterList);
  const int at = list ? GetListSelIndex(list) : -1;
  if (at < 0 || at >= static_cast<int>(st->printers.size())) return;
  st->request->printer->printer = st->printers[static_cast<std::size_t>(at)];
}

// ---- The print dialog -------------------------------------------------------------------------

int PrintDialogProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<DialogState *>(GetWinData(dialog));
  if (!st) return 0;
  PrintDialogRequest *r = st->request;
  PrintSettings *s = r->settings;
  if (event->code == kFwEventCreate) {
    const int type = s ? s->windowType : TypeOfWindow(r->window);
    // Maps, browsers, graphs and 3D maps have print options of their own; layouts and
    // legends no advanced ones; the info tool window neither.
    Show(dialog, kCtlTypeOptions, HasPrintOptionsDialog(type));
    Show(dialog, kCtlAdvanced, type != kWinLayout && type != kWinCartLegend && type != 6);
    CenterDialog(dialog);
    FwObject list = GetDlgCtl(dialog, kCtlPrinterList);
    for (const PrinterDevice &p : st->printers)
      if (list) AddListItem(list, -1, p.name.c_str());
    SelectPrinterNamed(dialog, *st, r->printer->printer.name);
    SetDialogLong(dialog, kCtlCopies, s ? std::max(1, s->copies) : 1);
    SetDialogLong(dialog, kCtlFromPage, s ? std::max(1, s->firstPage) : 1);
    SetDialogText(dialog, kCtlToPage, "");
    CheckRadioInGroup(dialog, kCtlAllPages, kCtlAllPages, kCtlPageRange);
    // A file named by PrintWin is where the pages go: the choice is shown and fixed;
    // otherwise the window's last choice is offered again.
    const WindowPrintSettings *w = r->window ? GetWindowPrintRecord(r->window) : nullptr;
    st->printToFile = !r->printer->outputFile.empty() || (w && w->printToFile);
    Check(dialog, kCtlPrintFile, st->printToFile);
    Enable(dialog, kCtlPrintFile, r->printer->outputFile.empty());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlPrinterList:
      TakeChosenPrinter(dialog, st);
      st->deviceFlag = true;
      break;
    case kCtlProperties: st->deviceFlag = true; break;
    case kCtlAllPages:
    case kCtlPageRange: CheckRadioInGroup(dialog, event->param, kCtlAllPages, kCtlPageRange); break;
    case kCtlPrintFile: st->printToFile = Checked(dialog, kCtlPrintFile); break;
    case kCtlTypeOptions:
      if (s) RunPrintOptionsDialog(s);
      break;
    case kCtlAdvanced:
      if (r->window) RunPrintAdvancedOptions(r->window);
      break;
    case kCtlHelp: ShowHelpById(1, kPrintDialog); break;
    case kFwOk: {
      std::int32_t copies = 1;
      if (!GetDialogLongInRange(dialog, kCtlCopies, &copies, 1, 9999)) break;
      std::int32_t first = 1, last = 0x7fffffff;
      const bool range = Checked(dialog, kCtlPageRange);
      if (range) {
        if (!GetDialogLongInRange(dialog, kCtlFromPage, &first, 1, 0xFFFF)) break;
        // A range ends at or after its first page.
        if (!GetDialogLongInRange(dialog, kCtlToPage, &last, first, 0xFFFF)) break;
      }
      // The device makes all the copies when it can, else a share that divides the count
      // and the job repeats each page for the rest; when no share divides it, the job
      // makes every copy and the device one, so the count is never multiplied.
      PrinterDevice &device = r->printer->printer;
      int driverCopies = 1, jobCopies = copies;
      PlanCopies(copies, GetDeviceCapability(device, kDeviceCapCopies), &driverCopies, &jobCopies);
      device.copies = driverCopies;
      if (s) {
        s->copies = jobCopies;
        s->pageRange = range ? 1 : 0;
        s->firstPage = range ? first : 1;
        s->lastPage = range ? last : 0x7fffffff;
      }
      st->printToFile = Checked(dialog, kCtlPrintFile);
      r->printer->toFile = st->printToFile && r->printer->outputFile.empty();
      st->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    default: break;
  }
  if (st->deviceFlag) {
    OnPrintDeviceChanged(st);
    st->deviceFlag = false;
  }
  return 0;
}

// ---- The page setup dialog --------------------------------------------------------------------

// The margins of the settings as the fields show them (inches or millimetres).
double FieldOfMargin(int pixels, int resolution, bool inchBased) {
  return MarginToDialogUnits(pixels, resolution, inchBased) / (inchBased ? 1000.0 : 100.0);
}

void ShowMargins(FwObject dialog, const DialogState &st) {
  const PrintSettings *s = st.request->settings;
  const int x = s->xResolution > 0 ? s->xResolution : 1, y = s->yResolution > 0 ? s->yResolution : 1;
  const double values[4] = {FieldOfMargin(s->marginLeft, x, st.inchBased),
                            FieldOfMargin(s->marginTop, y, st.inchBased),
                            FieldOfMargin(s->marginRight, x, st.inchBased),
                            FieldOfMargin(s->marginBottom, y, st.inchBased)};
  for (int i = 0; i < 4; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", values[i]);
    SetDialogText(dialog, kMarginControls[i], text);
  }
}

// The four fields as numbers; false when one is not a number.
bool ReadMargins(FwObject dialog, double out[4]) {
  for (int i = 0; i < 4; ++i) {
    double v = 0;
    if (!GetDialogDouble(dialog, kMarginControls[i], &v)) return false;
    out[i] = v;
  }
  return true;
}

// The fields into the settings: dialog units first (as the dialog keeps them), then
// device pixels, truncating.
void TakeMargins(const DialogState &st, const double fields[4]) {
  PrintSettings *s = st.request->settings;
  const double unit = st.inchBased ? 1000.0 : 100.0;
  auto pixels = [&](double field, int resolution) {
    return MarginFromDialogUnits(static_cast<int>(std::lround(field * unit)), resolution,
                                 st.inchBased);
  };
  s->marginLeft = pixels(fields[0], s->xResolution);
  s->marginTop = pixels(fields[1], s->yResolution);
  s->marginRight = pixels(fields[2], s->xResolution);
  s->marginBottom = pixels(fields[3], s->yResolution);
}

void ShowPaper(FwObject dialog, const DialogState &st, const PrinterDevice &device) {
  FwObject list = GetDlgCtl(dialog, kCtlPaperList);
  const int code = PaperCodeOf(device);
  for (std::size_t i = 0; list && i < st.papers.size(); ++i)
    if (st.papers[i].code == code) SetListSel(list, static_cast<int>(i), 1);
  CheckRadioInGroup(dialog, device.orientation == 2 ? kCtlLandscape : kCtlPortrait, kCtlPortrait,
                    kCtlLandscape);
}

int PageSetupProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<DialogState *>(GetWinData(dialog));
  if (!st) return 0;
  PrintDialogRequest *r = st->request;
  PrinterDevice &device = r->printer->printer;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    FwObject list = GetDlgCtl(dialog, kCtlPaperList);
    st->papers = PaperChoices(device);
    for (const PaperChoice &paper : st->papers)
      if (list) AddListItem(list, -1, paper.name.c_str());
    ShowPaper(dialog, *st, device);
    ShowMargins(dialog, *st);
    if (!ReadMargins(dialog, st->startMargins))
      for (double &m : st->startMargins) m = 0;
    return 0;
  }
  if (event->code == kFwEventDestroyed) return 0;
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlPrinterButton: st->deviceFlag = true; break;
    case kCtlPortrait:
    case kCtlLandscape:
      device.orientation = event->param == kCtlLandscape ? 2 : 1;
      CheckRadioInGroup(dialog, event->param, kCtlPortrait, kCtlLandscape);
      st->deviceFlag = true;
      break;
    case kCtlPaperList: {
      FwObject list = GetDlgCtl(dialog, kCtlPaperList);
      const int at = list ? GetListSelIndex(list) : -1;
      if (at >= 0 && at < static_cast<int>(st->papers.size())) {
        PaperOfCode(st->papers[static_cast<std::size_t>(at)].code, &device);
        st->deviceFlag = true;
      }
      break;
    }
    case kCtlHelp: ShowHelpById(1, kPageSetupDialog); break;
    case kFwOk: {
      double margins[4];
      if (!ReadMargins(dialog, margins) ||
          std::any_of(margins, margins + 4, [](double m) { return m < 0; })) {
        ShowMessage("%s", LoadResString(kMsgMarginsLeaveNoPaper));
        break;
      }
      for (int i = 0; i < 4; ++i)
        if (margins[i] != st->startMargins[i]) r->marginsChanged = 1;
      if (MarginsLeaveNoPaper(margins, device, st->inchBased)) {
        ShowMessage("%s", LoadResString(kMsgMarginsLeaveNoPaper));
        break;  // the dialog stays open until they are corrected
      }
      TakeMargins(*st, margins);
      st->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    default: break;
  }
  if (st->deviceFlag) {
    // The margins typed so far go with the sheet to the new device.
    double margins[4];
    if (ReadMargins(dialog, margins)) TakeMargins(*st, margins);
    OnPrintDeviceChanged(st);
    ShowMargins(dialog, *st);
    st->deviceFlag = false;
  }
  return 0;
}

}  // namespace

int GetDeviceCapability(const PrinterDevice &printer, int capability) {
  if (capability == kDeviceCapCopies) return printer.maxCopies;
  return -1;
}

bool PaperUnitsAreInchBased(int units) {
  return units == kUnitInch || units == kUnitPoint || units == kUnitPica;
}

int MarginToDialogUnits(int pixels, int resolution, bool inchBased) {
  if (resolution <= 0) return 0;
  return static_cast<int>(
      std::lround(static_cast<double>(pixels) / resolution * (inchBased ? 1000 : 2540)));
}

int MarginFromDialogUnits(int dialogMargin, int resolution, bool inchBased) {
  return static_cast<int>(static_cast<std::int64_t>(resolution) * dialogMargin /
                          (inchBased ? 1000 : 2540));
}

bool MarginsLeaveNoPaper(const double m[4], const PrinterDevice &printer, bool inchBased) {
  // Tenths of a millimetre, as the sheet turns: left and right run across its width.
  double width = printer.paperWidthMm * 10, length = printer.paperHeightMm * 10;
  if (printer.orientation == 2) std::swap(width, length);
  if (width <= 0 || length <= 0) return false;
  const double f = inchBased ? 254 : 10;
  return (m[0] + m[2]) * f >= width || (m[1] + m[3]) * f >= length;
}

void SetWindowMarginsFromPage(FwObject window, const PrintSettings &s) {
  WindowPrintSettings *w = GetWindowPrintRecord(window);
  if (!w || s.xResolution <= 0 || s.yResolution <= 0) return;
  w->margins[0] = static_cast<double>(s.marginLeft) / s.xResolution;
  w->margins[1] = static_cast<double>(s.marginRight) / s.xResolution;
  w->margins[2] = static_cast<double>(s.marginTop) / s.yResolution;
  w->margins[3] = static_cast<double>(s.marginBottom) / s.yResolution;
}

int RunPrintDialogs(PrintDialogRequest *r) {
  if (!r || !r->printer || !r->settings) return 0;
  if (r->kind != 0 && r->kind != 1) return 0;
  const PrinterDevice before = r->printer->printer;
  DialogState st;
  st.request = r;
  st.printers = ListPrinters();
  st.inchBased = PaperUnitsAreInchBased(GetCurrentUnits(kCurrentPaperUnits));
  RunDialog(kDialogKindModal, r->kind == 0 ? kPrintDialog : kPageSetupDialog, kDialogStyle,
            r->kind == 0 ? PrintDialogProc : PageSetupProc, &st);
  if (!st.accepted) {
    r->printer->printer = before;
    return 0;
  }
  // The Print to File choice is kept for the window unless a named file fixed it.
  if (r->kind == 0 && r->window && r->printer->outputFile.empty())
    if (WindowPrintSettings *w = GetWindowPrintRecord(r->window)) w->printToFile = st.printToFile ? 1 : 0;
  const bool sheetChanged = !SameSheet(before, r->printer->printer);
  r->deviceChanged =
      r->marginsChanged || sheetChanged || before.copies != r->printer->printer.copies ? 1 : 0;
  // The window keeps the printer and sheet chosen for it; the copies are this job's, not
  // the window's.
  if (sheetChanged && r->window) {
    if (WindowPrintSettings *w = GetWindowPrintRecord(r->window)) {
      const PrinterDevice &p = r->printer->printer;
      w->printerSet = 1;
      std::snprintf(w->printerName, sizeof w->printerName, "%s", p.name.c_str());
      w->orientation = static_cast<std::int16_t>(p.orientation == 2 ? 2 : 1);
      if (const int code = PaperCodeOf(p)) w->paperSize = static_cast<std::int16_t>(code);
    }
  }
  return 1;
}

int RunJobPrintDialog(PrintRecord **holder, FwObject window, PrintSettings *settings) {
  if (!holder || !*holder || !settings) return 0;
  FwObject dc = CreatePrintRecordDc(*holder);
  if (!dc) return 0;
  settings->printed = 0;
  const int sx = GetPrinterDeviceCaps(dc, kCapsScalingFactorX);
  const int sy = GetPrinterDeviceCaps(dc, kCapsScalingFactorY);
  DeletePrintRecordDc(dc);
  if (sx || sy) {
    const std::string text =
        std::string(LoadResString(kMsgPrinterScales)) + " " + LoadResString(kMsgPrinterScalesMore);
    ShowMessage("%s", text.c_str());
    return 0;
  }
  PrintDialogRequest request;
  request.printer = DuplicatePrintRecord(*holder);
  request.window = window;
  request.settings = settings;
  request.kind = 0;
  settings->printed = static_cast<std::int16_t>(RunPrintDialogs(&request));
  if (settings->printed) {
    FreePrintRecord(*holder);
    *holder = request.printer;
    if (request.deviceChanged && window) {
      SetWindowMarginsFromPage(window, *settings);
      BroadcastToWindows(kNoticeLooksChanged, static_cast<std::intptr_t>(window));
    }
  } else {
    FreePrintRecord(request.printer);
  }
  return settings->printed;
}

int RunPageSetupForWindow(PrintRecord **holder, FwObject window) {
  if (!holder || !*holder) return 1;
  PrintSettings settings;
  InitPrintSettings(TypeOfWindow(window), &settings, window);
  ComputePageMetrics(&settings, (*holder)->printer, window, 1);
  ComputePrintOptions(&settings);
  PrintDialogRequest request;
  request.printer = DuplicatePrintRecord(*holder);
  request.window = window;
  request.settings = &settings;
  request.kind = 1;
  if (RunPrintDialogs(&request)) {
    FreePrintRecord(*holder);
    *holder = request.printer;
    if ((request.deviceChanged || request.marginsChanged) && window) {
      SetWindowMarginsFromPage(window, settings);
      BroadcastToWindows(kNoticeLooksChanged, static_cast<std::intptr_t>(window));
    }
  } else {
    FreePrintRecord(request.printer);
  }
  return 1;
}

int RunPageSetupCommand() {
  if (IsUserInterfaceSuppressed()) {
    PostError(4, kMsgDialogsSuppressed, nullptr, nullptr);
    return 0;
  }
  const FwObject window = GetFrontDocWindow();
  PrintRecord *printer = new PrintRecord;
  printer->printer = GetWindowPrinter(window);
  const int ok = RunPageSetupForWindow(&printer, window);
  FreePrintRecord(printer);
  return ok;
}

}  // namespace cv
