// Printers: the system's CUPS destinations when there are any, and always the virtual
// printer that writes PDF files into a folder (the registry's "PrintFolder" under the
// common settings, the documents folder without one). The virtual printer is the default
// when CUPS has none. Page sizes come from CUPS's media option or, for the virtual
// printer, from the locale's paper (A4 or Letter).
#pragma once

#include <string>
#include <vector>

namespace cv {

constexpr const char *kVirtualPrinterName = "Corvane PDF";

// A sheet a printer takes: its name as the printer shows it ("A4", "US Letter") and its
// size upright, in millimetres.
struct PrinterPaper {
  std::string name;
  double widthMm = 0, heightMm = 0;
};

struct PrinterDevice {
  std::string name;
  bool isVirtual = true;
  double paperWidthMm = 210, paperHeightMm = 297;
  // What the device cannot reach at each edge, in millimetres (left, top, right, bottom).
  double offsetMm[4] = {0, 0, 0, 0};
  int dpiX = 300, dpiY = 300;
  int orientation = 1;    // 1 portrait, 2 landscape
  int copies = 1;
  // The most copies the device makes of one job itself: a file (the virtual printer) is
  // written once, CUPS makes as many as it is asked for.
  int maxCopies = 1;
  // The sheets the printer takes, its default first among them wherever it lists it;
  // empty when any sheet goes (the virtual printer) or the printer does not say.
  std::vector<PrinterPaper> papers;
};

// The locale's paper in millimetres (LC_PAPER; A4 when the locale says nothing).
void LocalePaper(double *widthMm, double *heightMm);
// Whether the system's printers are asked for (tests and machines without CUPS turn it
// off; on by default).
void SetSystemPrintersEnabled(bool on);
// The system's printers, then the virtual printer. Without CUPS's library (see
// SystemPrintersFailure) the list has the virtual printer alone.
std::vector<PrinterDevice> ListPrinters();
// The system's default printer, or the virtual printer. When the server CUPS_SERVER names
// does not answer, a system printer without a name (its jobs fail: it cannot be reached).
PrinterDevice DefaultPrinter();
// Finds a printer by name (case-insensitive); false when there is none.
bool FindPrinter(const char *name, PrinterDevice *out);
// Why the system's printers are unknown: CUPS's library could not be opened (what the
// loader said), or the print server CUPS_SERVER names did not answer when they were last
// listed (its address); "" while they are known, or before they were needed. Without CUPS_SERVER, a machine that runs
// no print server simply has no system printers.
const char *SystemPrintersFailure();

// What became of a job handed to a system printer.
enum PrintSubmitResult {
  kPrintSubmitted = 1,       // the server took the job
  kPrintNotSubmitted = 0,    // the virtual printer, or CUPS's library is missing
  kPrintPrinterStopped = -1, // the printer is stopped (it would hold the job unprinted)
  kPrintNotAccepting = -2,   // the printer refuses new jobs
  kPrintUnreachable = -3,    // the server does not answer
  kPrintUnknownPrinter = -4, // the server answers but has no such printer
  kPrintRefused = -5,        // the server refused the job
};
// Sends a finished PDF to a system printer (copies as given). The printer's state is asked
// for first: a stopped printer or one that refuses jobs gets none. reason (when given)
// receives the server's address for a printer it cannot reach or does not have, the
// printer's state reasons for one that takes no jobs, and the server's own words for a
// job it refused.
PrintSubmitResult SubmitPrintFile(const PrinterDevice &printer, const char *pdfPath,
                                  const char *title, int copies, std::string *reason);

}  // namespace cv
