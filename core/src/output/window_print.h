// Printing: the printer and export settings each document window keeps, the page settings
// of one print job and their maths (printable area, image size by fit mode, placement,
// copies), and the print job that draws a window through its output drawer onto the pages
// of a PDF (the virtual printer's file, a file named by PrintWin, or the spool file handed
// to a CUPS printer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/framework.h"
#include "platform/printing/printers.h"
#include "rect.h"

namespace cv {

enum PrintMessage : unsigned {
  kTextPrintFileExists = 48507,
  kTextPrintFileUnwritable = 48508,
  kTextPrintToPdfTitle = 48517,
};

// The printer and export settings of one window (kept in the window's record; plain data,
// freed with free()).
struct WindowPrintSettings {
  // Printer part.
  std::uint16_t printerSet;          // the printer items were given (else the default printer)
  std::uint16_t printerOptionsSet;   // the output options below were given (else the preferences')
  char printerName[256];
  std::int16_t orientation;          // 1 portrait, 2 landscape, 0 as the printer turns its sheet
  std::int32_t copies;               // 0 the printer's own
  std::int16_t paperSize;            // a paper code; 0 the printer's
  double margins[4];                 // inches: left, right, top, bottom
  std::int16_t dither, method, trueColor, rasterTransparency, vectorTransparency, border,
      scalePatterns;
  // Export part.
  std::uint16_t exportSet;
  std::int16_t exportTrueColor, exportDither, exportRasterTransparency,
      exportVectorTransparency, exportBorder, antialiasing;
  std::int32_t threshold, maskSize, filter;
  // The print dialog's Print to File choice, kept for the window's next print.
  std::int16_t printToFile;
};
// The window's settings, made on first use (null for no window record). The printer's and
// the export's output options that the window was not given (by Set Window, a dialog or a
// copy) are those of the output preferences as they stand when asked.
WindowPrintSettings *GetWindowPrintRecord(FwObject window);
// Back to no printer and no output options of the window's own (the preferences').
void ResetWindowPrinterSettings(WindowPrintSettings *s);
void ResetWindowExportSettings(WindowPrintSettings *s);
// The output options of the output preferences (section 13): the printer's, the export's.
void LoadPrinterOptionPreferences(WindowPrintSettings *s);
void LoadExportOptionPreferences(WindowPrintSettings *s);

// The advanced output options of a window, as dialogs with scripted answers: the export
// options (dialog 5012; antialiasEnabled enables the filter, mask size and threshold) and
// the printer options (dialog 1744). OK stores the edited copy into the window's settings
// and answers 1; Cancel stores nothing and answers 0.
enum AdvancedOutputDialog : unsigned {
  kPrintAdvancedDialog = 1744,
  kExportAdvancedDialog = 5012,
};
int RunExportAdvancedOptions(FwObject window, int antialiasEnabled);
int RunPrintAdvancedOptions(FwObject window);
// Whether the window prints through an off-screen bitmap: maps, layouts and cartographic
// legends when the registry value "PrintOSBM" is 1, their printer Method is 3, or enhanced
// rendering is on and they draw a layer that needs it.
int UsesOffscreenBitmapPrinting(FwObject window);

// The page settings of one print job.
struct PrintSettings {
  std::int16_t printed;
  std::int32_t windowType;
  FwObject window;
  std::int16_t fitMode;        // 0 window size, 1 fit keeping proportions, 2 fill, 3 custom
  std::int16_t stretch;
  std::int32_t pageRange, rowRange;
  std::int32_t printableWidth, printableHeight;
  std::int32_t xResolution, yResolution;
  std::int32_t windowWidth, windowHeight;
  IntRect image;               // where the picture goes, printable-area pixels (x2, y2 exclusive)
  IntRect paper;               // the sheet in printable-area pixels
  std::int32_t marginLeft, marginRight, marginTop, marginBottom;
  std::int32_t imageWidth, imageHeight;
  std::int32_t copies, firstPage, lastPage;
  std::int32_t firstRow, lastRow;  // a browser's rows printed, with rowRange set
};

void InitPrintSettings(int windowType, PrintSettings *settings, FwObject window);
// Page metrics from a printer (its paper, reach and resolution); the window's size in
// device pixels and, with margins set, the window's margins.
void ComputePageMetrics(PrintSettings *settings, const PrinterDevice &printer, FwObject window,
                        int margins);
void GetPrintableArea(const PrintSettings *settings, int *width, int *height, int *left,
                      int *top);
// The image size the fit mode asks for (custom keeps imageWidth/Height).
void ComputePrintOptions(PrintSettings *settings);
void PlaceImageOnPage(PrintSettings *settings, IntRect *out);
// The printer of a window: its own settings over the default printer.
PrinterDevice GetWindowPrinter(FwObject window);

// Sheets by the paper codes the settings store (the Windows DMPAPER numbers: 9 A4, 1
// Letter, ...). PaperOfCode gives the printer that sheet (false: a code not known here,
// and the printer keeps its own); PaperCodeOf is the code of the printer's sheet either
// way up (0: a sheet of its own size).
bool PaperOfCode(int code, PrinterDevice *printer);
int PaperCodeOf(const PrinterDevice &printer);
// The sheets a paper list offers for a printer: those the printer takes that have a code,
// in its order and by its names; the six common ones (A4, A5, A3, Letter, Legal, Tabloid)
// for a printer that lists none.
struct PaperChoice {
  int code;
  std::string name;
};
std::vector<PaperChoice> PaperChoices(const PrinterDevice &printer);
// Posts the error of a job a system printer did not take (stopped, refusing jobs, not
// reached, refused by the server), with the server's own words where it gave some.
void PostPrintSubmitError(PrintSubmitResult sent, const PrinterDevice &printer, const std::string &reason);

// Copies split between the driver and the job: the driver makes driverCopies and the job
// repeats each page jobCopies times; together exactly count copies.
int SplitCopies(int maximum, int count);
void PlanCopies(int count, int driverMaximum, int *driverCopies, int *jobCopies);

// Prints a window: with a file, the pages go into that PDF; without one, to the window's
// printer (a PDF in the virtual printer's folder, or a job for a CUPS printer). 1 printed.
// A window kind with a pager prints through it. With a printer (the print dialog's choice),
// the copies are as the dialog split them: the printer's copies made by the device,
// settings->copies by the job.
int PrintWindow(FwObject window, PrintSettings *settings, const char *file,
                const PrinterDevice *printer = nullptr);
// The kinds of window that print (PrintWin, the Print command): maps, browsers, layouts,
// graphs, cartographic legends and 3D windows.
bool IsPrintableWindowKind(int type);

// A window kind whose picture may take several pages lays them out itself. layout sets
// the run up (first 1) or moves to the next page, answering 0 when no page is left; draw
// paints the current page into the target, whose pixels are the printer's device pixels
// with the printable area at page (right and bottom exclusive); 1 when drawn.
struct PrintPager {
  int (*layout)(FwObject window, PrintSettings *settings, int first) = nullptr;
  int (*draw)(FwObject window, PrintSettings *settings, FwObject target,
              const IntRect *page) = nullptr;
};
// Installs the pager of a window type; answers the previous one.
PrintPager SetWindowPrintPager(int type, const PrintPager &pager);
PrintPager GetWindowPrintPager(int type);
// PrintWindow with the given pager (null: every copy is one page of the whole picture).
int PrintWindowPaged(FwObject window, PrintSettings *settings, const char *file,
                     const PrintPager *pager, const PrinterDevice *printer = nullptr);
// Whether a print job is drawing its pages.
bool IsPrintJobActive();
// Subdivided printing: maps are printed through a layout (the registry value
// "SubdividePrinting" under the common settings is 1). The layout layer installs the path
// (the map on a temporary layout of as many pages as its printed size needs); without it
// maps print as usual.
bool IsSubdividePrinting(FwObject window);
using PrintThroughLayoutHook = int (*)(FwObject window, PrintSettings *settings, const char *file);
void SetPrintThroughLayoutHook(PrintThroughLayoutHook hook);
// The folder the virtual printer writes into.
std::string VirtualPrinterFolder();
// Where the PDF printer puts a window's pages unless told: its title, in that folder.
std::string ProposedPdfPath(FwObject window);

// The print options of the job's window type, run from the print dialog's Options button:
// maps (1722: proportions, size, printed scale), browsers (1720: the rows), graphs (1721:
// fit mode and size) and 3D maps (1745: fit or a custom size). Each edits a copy of the
// settings that replaces them on OK (1); Cancel changes nothing (0). Other window types
// have none (0, nothing shown).
enum PrintOptionsDialog : unsigned {
  kBrowserPrintOptionsDialog = 1720,
  kGraphPrintOptionsDialog = 1721,
  kMapPrintOptionsDialog = 1722,
  kMap3DPrintOptionsDialog = 1745,
};
bool HasPrintOptionsDialog(int windowType);
int RunPrintOptionsDialog(PrintSettings *settings);
// A size typed in paper units as device pixels at a resolution: at least 1 and at most
// 10000 inches.
int PrintSizeToPixels(double paperSize, int paperUnit, int resolution);
double PrintSizeFromPixels(int pixels, int paperUnit, int resolution);

// ---- Printer records and device contexts ------------------------------------------------------

// A printer's record: the printer with its paper and orientation, and the print-to-file
// name. CreatePrintRecord makes one of the application's printer (the default printer
// under the printer preferences).
struct PrintRecord {
  PrinterDevice printer;
  std::string outputFile;
  bool toFile = false;  // the print dialog chose Print to File: the job asks for the file
};
PrintRecord *CreatePrintRecord();
PrintRecord *DuplicatePrintRecord(const PrintRecord *record);
void FreePrintRecord(PrintRecord *record);
// The printable page in device pixels and the resolution in pixels per inch.
void GetPrintRecordMetrics(const PrintRecord *record, int *height, int *width,
                           int *verticalResolution, int *horizontalResolution);
// A device context of the printer for measuring: a recording target of the printable
// page's device pixels (nothing reaches the printer). 0 without a record.
FwObject CreatePrintRecordDc(const PrintRecord *record);
void DeletePrintRecordDc(FwObject dc);
// The printer context of the application's printer (0 when there is none).
FwObject CreateDefaultPrinterDC();
// A capability of a printer context by the classic index: 8/10 printable width/height,
// 88/90 pixels per inch, 110/111 physical width/height, 112/113 physical offsets (device
// pixels), 114/115 scaling factors (0). 0 for other indexes and other targets.
enum PrinterCaps : int {
  kCapsHorzRes = 8, kCapsVertRes = 10, kCapsLogPixelsX = 88, kCapsLogPixelsY = 90,
  kCapsPhysicalWidth = 110, kCapsPhysicalHeight = 111, kCapsPhysicalOffsetX = 112,
  kCapsPhysicalOffsetY = 113, kCapsScalingFactorX = 114, kCapsScalingFactorY = 115,
};
int GetPrinterDeviceCaps(FwObject dc, int index);

// ---- Print, page setup and printer setup dialogs ------------------------------------------------

enum PrintDialogId : unsigned {
  kPrintDialog = 1741,
  kPageSetupDialog = 1742,
  kPageSetupHelp = 1743,
};
// Capabilities asked of a printer's device.
constexpr int kDeviceCapCopies = 18;
// A device capability of a printer; -1 when the device cannot say.
int GetDeviceCapability(const PrinterDevice &printer, int capability);

// One run of the print dialog (kind 0) or the page setup dialog (kind 1): the printer
// copy it edits, the window and the page settings it keeps in step with the device.
struct PrintDialogRequest {
  PrintRecord *printer = nullptr;
  FwObject window = 0;
  PrintSettings *settings = nullptr;
  std::int16_t kind = 0;
  std::int16_t deviceChanged = 0;   // result: the device or the margins changed
  std::int16_t marginsChanged = 0;  // set by the page setup dialog
};
// 1 when the dialog was confirmed. A confirmed change of device goes into the window's own
// printer settings (name, paper, orientation).
int RunPrintDialogs(PrintDialogRequest *request);
// The print dialog of a print job: refuses printers that scale by themselves (376, 377),
// else edits a copy of *holder, which replaces it when confirmed; the settings' copies,
// pages and the printer's own copies are as chosen. 1 confirmed.
int RunJobPrintDialog(PrintRecord **holder, FwObject window, PrintSettings *settings);
// The page setup of a window: margins, paper and orientation; the margins go to the window
// (inches) and every window hears notice 13 when anything changed. Always 1.
int RunPageSetupForWindow(PrintRecord **holder, FwObject window);
// The page setup menu command for the front document window (1540 while dialogs are
// suppressed).
int RunPageSetupCommand();
// Margin maths of the page setup dialog: the dialog keeps thousandths of an inch when the
// paper units are inch-based (inches, points, picas), else hundredths of a millimetre.
bool PaperUnitsAreInchBased(int units);
int MarginToDialogUnits(int pixels, int resolution, bool inchBased);
int MarginFromDialogUnits(int dialogMargin, int resolution, bool inchBased);
// Margins as the fields show them (inches or millimetres: left, top, right, bottom) that
// leave no paper on the sheet of the printer (turned when landscape).
bool MarginsLeaveNoPaper(const double margins[4], const PrinterDevice &printer, bool inchBased);
// Stores the margins of the page settings into the window's settings as inches.
void SetWindowMarginsFromPage(FwObject window, const PrintSettings &settings);

}  // namespace cv
