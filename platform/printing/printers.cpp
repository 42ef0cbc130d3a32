// The printer list: CUPS destinations with the sheets they take, their default sheet with
// its unprintable edges, orientation and copies, and the virtual PDF printer whose page is
// the locale's paper. CUPS (with its network and security libraries) is opened the first
// time the system's printers are asked for.
#include <cups/cups.h>
#include <langinfo.h>
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/deferred_libraries/deferred_library.h"
#include "platform/printing/printers.h"

namespace cv {

namespace {

bool g_systemPrinters = true;
// The server CUPS_SERVER names when it did not answer the last listing of the printers
// ("" when it answered).
std::string g_serverFailure;

#define CV_CUPS_FUNCTIONS(X)                                                                \
  X(cupsGetDests2) X(cupsFreeDests) X(cupsGetDest) X(cupsGetOption) X(pwgMediaForPWG)       \
  X(pwgMediaForLegacy) X(cupsAddOption) X(cupsFreeOptions) X(cupsPrintFile)                  \
  X(cupsGetNamedDest) X(cupsLastError) X(cupsLastErrorString) X(cupsCopyDestInfo)           \
  X(cupsFreeDestInfo) X(cupsGetDestMediaDefault) X(cupsGetDestMediaCount)                   \
  X(cupsGetDestMediaByIndex) X(cupsLocalizeDestMedia) X(cupsFindDestDefault)               \
  X(cupsGetDestMediaByName) X(ippGetString) X(cupsServer) X(ippPort)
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

// The server's own words for the last failure of a call, never empty.
std::string LastCupsError() {
  const char *text = cups.cupsLastErrorString();
  return text && *text ? text : "no answer from the print server";
}

// The server CUPS talks to (CUPS_SERVER, or the machine's own): its host and port, or
// its local socket.
std::string ServerName() {
  const char *server = cups.cupsServer();
  if (!server || !*server) server = "localhost";
  if (server[0] == '/') return server;
  return std::string(server) + ":" + std::to_string(cups.ippPort());
}

// A server that answered with "no printers" is reached; one that did not answer is not.
bool ServerAnswered() {
  const ipp_status_t status = cups.cupsLastError();
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND;
}

// The sheets the printer takes and its default one, with the edges it cannot reach, from
// the printer's own description (its media attributes); the dest's "media" option, when
// the user set one, is the default instead.
void ReadMedia(cups_dest_t *d, PrinterDevice *p) {
  cups_dinfo_t *info = cups.cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d);
  if (!info) return;
  const int n = cups.cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < n; ++i) {
    cups_size_t size{};
    if (!cups.cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, d, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
        size.width <= 0 || size.length <= 0)
      continue;
    // The printer's own name for the sheet; a printer without one gives the sheet's
    // self-describing name (iso_a4_210x297mm), shown by its short one (A4) instead.
    const char *shown = cups.cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    if (!shown || !*shown || strcmp(shown, size.media) == 0) {
      pwg_media_t *m = cups.pwgMediaForPWG(size.media);
      shown = m && m->ppd ? m->ppd : size.media;
    }
    p->papers.push_back({shown, size.width / 100.0, size.length / 100.0});
  }
  // The printer's default sheet is its "media" default (cupsGetDestMediaDefault picks a
  // sheet of its own when the printer lists several).
  ipp_attribute_t *media = cups.cupsFindDestDefault(CUPS_HTTP_DEFAULT, d, info, "media");
  const char *name = media ? cups.ippGetString(media, 0, nullptr) : nullptr;
  cups_size_t size{};
  const bool found =
      name ? cups.cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, d, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0
           : cups.cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
  if (found && size.width > 0 && size.length > 0) {
    // The exact size of a named sheet (a printer may round it to its own units).
    pwg_media_t *m = cups.pwgMediaForPWG(size.media);
    p->paperWidthMm = (m && m->width > 0 ? m->width : size.width) / 100.0;
    p->paperHeightMm = (m && m->length > 0 ? m->length : size.length) / 100.0;
    // Left, top, right, bottom, as the printer reports them (hundredths of a millimetre).
    p->offsetMm[0] = size.left / 100.0;
    p->offsetMm[1] = size.top / 100.0;
    p->offsetMm[2] = size.right / 100.0;
    p->offsetMm[3] = size.bottom / 100.0;
  }
  cups.cupsFreeDestInfo(info);
}

PrinterDevice FromDest(cups_dest_t &d) {
  PrinterDevice p = VirtualPrinter();
  p.name = d.name ? d.name : "";
  p.isVirtual = false;
  p.maxCopies = 9999;
  // Most printers cannot reach the last 4.2 mm (a sixth of an inch) of each edge; the
  // printer's own description says better when it has one.
  for (double &o : p.offsetMm) o = 4.2;
  ReadMedia(&d, &p);
  if (const char *media = cups.cupsGetOption("media", d.num_options, d.options)) {
    pwg_media_t *m = cups.pwgMediaForPWG(media);
    if (!m) m = cups.pwgMediaForLegacy(media);
    if (m && m->width > 0 && m->length > 0) {
      p.paperWidthMm = m->width / 100.0;
      p.paperHeightMm = m->length / 100.0;
    }
  }
  // IPP's orientations: 3 portrait, 4 landscape (5 and 6 are those turned over).
  if (const char *o = cups.cupsGetOption("orientation-requested", d.num_options, d.options)) {
    const int v = std::atoi(o);
    if (v == 4 || v == 5) p.orientation = 2;
  }
  if (const char *copies = cups.cupsGetOption("copies", d.num_options, d.options)) {
    int n = std::atoi(copies);
    if (n > 0) p.copies = n;
  }
  return p;
}

// The destinations of the server (instances left out), remembering whether it answered.
int GetDests(cups_dest_t **dests) {
  *dests = nullptr;
  const int n = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, dests);
  g_serverFailure.clear();
  // Without CUPS_SERVER there may be no server at all, which is no failure.
  const char *server = std::getenv("CUPS_SERVER");
  if (n == 0 && server && *server && !ServerAnswered()) g_serverFailure = ServerName();
  return n;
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
    const int n = GetDests(&dests);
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
    const int n = GetDests(&dests);
    cups_dest_t *d = cups.cupsGetDest(nullptr, nullptr, n, dests);
    if (d) {
      PrinterDevice p = FromDest(*d);
      cups.cupsFreeDests(n, dests);
      return p;
    }
    cups.cupsFreeDests(n, dests);
    // The server CUPS_SERVER names did not answer: its default printer is unknown, and a
    // job for it must say so rather than go to the PDF printer unasked.
    if (!g_serverFailure.empty()) {
      PrinterDevice p = VirtualPrinter();
      p.name.clear();
      p.isVirtual = false;
      return p;
    }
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

const char *SystemPrintersFailure() {
  if (!g_systemPrinters) return "";
  if (!cupsLibrary.failure().empty()) return cupsLibrary.failure().c_str();
  return g_serverFailure.c_str();
}

PrintSubmitResult SubmitPrintFile(const PrinterDevice &printer, const char *pdfPath,
                                  const char *title, int copies, std::string *reason) {
  std::string said;
  if (!reason) reason = &said;
  reason->clear();
  if (printer.isVirtual) return kPrintNotSubmitted;
  if (!UseCups()) {
    *reason = SystemPrintersFailure();
    return kPrintNotSubmitted;
  }
  // The default printer of a server that did not answer.
  if (printer.name.empty()) {
    *reason = ServerName();
    return kPrintUnreachable;
  }
  // The printer as it is now: it may have been stopped, or the server gone, since it was
  // chosen.
  cups_dest_t *dest = cups.cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.name.c_str(), nullptr);
  if (!dest) {
    // A server that lists its printers has lost this one; one that does not answer is gone.
    cups_dest_t *all = nullptr;
    const int n = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &all);
    const bool answered = n > 0 || ServerAnswered();
    cups.cupsFreeDests(n, all);
    *reason = ServerName();
    return answered ? kPrintUnknownPrinter : kPrintUnreachable;
  }
  const char *state = cups.cupsGetOption("printer-state", dest->num_options, dest->options);
  const char *accepting = cups.cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const char *why = cups.cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
  const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
  const bool refuses = accepting && strcasecmp(accepting, "false") == 0;
  if (stopped || refuses) *reason = why && *why && strcmp(why, "none") != 0 ? why : "";
  cups.cupsFreeDests(1, dest);  // the texts above were the dest's
  if (stopped || refuses) return stopped ? kPrintPrinterStopped : kPrintNotAccepting;
  cups_option_t *options = nullptr;
  int count = 0;
  const std::string n = std::to_string(copies > 0 ? copies : 1);
  count = cups.cupsAddOption("copies", n.c_str(), count, &options);
  // The pages are drawn on the chosen sheet already, turned as chosen: the printer's own
  // default orientation must not turn them again.
  count = cups.cupsAddOption("orientation-requested", "3", count, &options);
  const int job = cups.cupsPrintFile(printer.name.c_str(), pdfPath, title ? title : "", count, options);
  cups.cupsFreeOptions(count, options);
  if (job > 0) return kPrintSubmitted;
  *reason = LastCupsError();
  return kPrintRefused;
}

}  // namespace cv
