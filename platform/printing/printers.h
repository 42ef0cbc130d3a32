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
};

// The locale's paper in millimetres (LC_PAPER; A4 when the locale says nothing).
void LocalePaper(double *widthMm, double *heightMm);
// Whether the system's printers are asked for (tests and machines without CUPS turn it
// off; on by default).
void SetSystemPrintersEnabled(bool on);
// The system's printers, then the virtual printer. Without CUPS's library (see
// SystemPrintersFailure) the list has the virtual printer alone.
std::vector<PrinterDevice> ListPrinters();
// The system's default printer, or the virtual printer.
PrinterDevice DefaultPrinter();
// Finds a printer by name (case-insensitive); false when there is none.
bool FindPrinter(const char *name, PrinterDevice *out);
// Why CUPS's library could not be opened ("" while it could, or before it was needed).
const char *SystemPrintersFailure();
// Sends a finished PDF to a system printer (copies as given); 1 when CUPS took the job.
int SubmitPrintFile(const PrinterDevice &printer, const char *pdfPath, const char *title,
                    int copies);

}  // namespace cv
