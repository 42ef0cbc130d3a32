// The printer list: CUPS destinations with their default media, and the virtual PDF
// printer whose page is the locale's paper. CUPS (with its network and security
// libraries) is opened the first time the system's printers are asked for.
#include <cups/cups.h>
#include <langinfo.h>
#include <strings.h>

#include <cstdint>
#include <cstdlib>

#include "platform/deferred_libraries/deferred_library.h"
#include "platform/printing/printers.h"

namespace cv {

namespace {

bool g_systemPrinters = true;

#define CV_CUPS_FUNCTIONS(X)                                                                \
  X(cupsGetDests2) X(cupsFreeDests) X(cupsGetDest) X(cupsGetOption) X(pwgMediaForPWG)       \
  X(pwgMediaForLegacy) X(cupsAddOption) X(cupsFreeOptions) X(cupsPrintFile)
CV_DEFERRED_FUNCTIONS(CupsFunctions, CV_CUPS_FUNCTIONS);

CupsFunctions cups;
DeferredLibrary cupsLibrary(CV_CUPS_SONAME);

// The system's printers are asked for when they are enabled and CUPS can be opened.
bool UseCups() {
  return g_systemPrinters &&
         cupsLibrary.Open([](DeferredLibrary &library) { return cups.Fill(library); });
}

PrinterDevice VirtualPrinter() {
  PrinterDevice p;
  p.name = kVirtualPrinterName;
  p.isVirtual = true;
  LocalePaper(&p.paperWidthMm, &p.paperHeightMm);
  return p;
}

PrinterDevice FromDest(const cups_dest_t &d) {
  PrinterDevice p = VirtualPrinter();
  p.name = d.name ? d.name : "";
  p.isVirtual = false;
  p.maxCopies = 9999;
  if (const char *media = cups.cupsGetOption("media", d.num_options, d.options)) {
    pwg_media_t *m = cups.pwgMediaForPWG(media);
    if (!m) m = cups.pwgMediaForLegacy(media);
    if (m && m->width > 0 && m->length > 0) {
      p.paperWidthMm = m->width / 100.0;
      p.paperHeightMm = m->length / 100.0;
    }
  }
  // Most printers cannot reach the last 4.2 mm (a sixth of an inch) of each edge.
  for (double &o : p.offsetMm) o = 4.2;
  if (const char *copies = cups.cupsGetOption("copies", d.num_options, d.options)) {
    int n = std::atoi(copies);
    if (n > 0) p.copies = n;
  }
  return p;
}

}  // namespace

void LocalePaper(double *widthMm, double *heightMm) {
  *widthMm = 210;
  *heightMm = 297;
#ifdef _NL_PAPER_WIDTH
  const auto w = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
  const auto h = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
  // Letter reads as 216 x 279: the exact size is 215.9 x 279.4.
  if (w == 216 && h == 279) {
    *widthMm = 215.9;
    *heightMm = 279.4;
  } else if (w > 0 && h > 0 && w < 2000 && h < 2000) {
    *widthMm = w;
    *heightMm = h;
  }
#endif
}

void SetSystemPrintersEnabled(bool on) { g_systemPrinters = on; }

std::vector<PrinterDevice> ListPrinters() {
  std::vector<PrinterDevice> list;
  if (UseCups()) {
    cups_dest_t *dests = nullptr;
    const int n = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i)
      if (!dests[i].instance) list.push_back(FromDest(dests[i]));
    cups.cupsFreeDests(n, dests);
  }
  list.push_back(VirtualPrinter());
  return list;
}

PrinterDevice DefaultPrinter() {
  if (UseCups()) {
    cups_dest_t *dests = nullptr;
    const int n = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t *d = cups.cupsGetDest(nullptr, nullptr, n, dests);
    if (d) {
      PrinterDevice p = FromDest(*d);
      cups.cupsFreeDests(n, dests);
      return p;
    }
    cups.cupsFreeDests(n, dests);
  }
  return VirtualPrinter();
}

bool FindPrinter(const char *name, PrinterDevice *out) {
  if (!name) return false;
  for (const PrinterDevice &p : ListPrinters()) {
    if (strcasecmp(p.name.c_str(), name) == 0) {
      *out = p;
      return true;
    }
  }
  return false;
}

const char *SystemPrintersFailure() { return cupsLibrary.failure().c_str(); }

int SubmitPrintFile(const PrinterDevice &printer, const char *pdfPath, const char *title,
                    int copies) {
  if (printer.isVirtual || !UseCups()) return 0;
  cups_option_t *options = nullptr;
  int count = 0;
  const std::string n = std::to_string(copies > 0 ? copies : 1);
  count = cups.cupsAddOption("copies", n.c_str(), count, &options);
  const int job = cups.cupsPrintFile(printer.name.c_str(), pdfPath, title ? title : "", count, options);
  cups.cupsFreeOptions(count, options);
  return job > 0 ? 1 : 0;
}

}  // namespace cv
