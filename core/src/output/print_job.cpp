// The print job: a window drawn through its output drawer onto the pages of a PDF whose
// page is the printer's sheet. The surface is scaled so that one unit is one device pixel
// of the printer and moved so that the drawer's rectangle starts at the image's place on
// the page; point sizes follow the printer's resolution while the pages are drawn. Each
// copy the job makes is one more page; a CUPS printer receives the file as a job.
#include "platform/graphics/cairo_library.h"
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/drawing.h"
#include "dialogs/progress_meter.h"
#include "platform/framework/fw_interrupt.h"
#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "language/interpreter/interpreter.h"
#include "foundation/system_services.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

void GetScreenResolution(std::int16_t *horizontal, std::int16_t *vertical);

namespace {

bool g_printJobActive = false;

// The user's break or a request from outside to end the run, asked between two pages:
// the job then fails as a cancelled one, saying so.
bool PrintStopRequested() {
  if (!IsFwTerminationRaised() && !PollUserBreak()) return false;
  PostError(4, kMsgOperationCancelled, nullptr, nullptr);
  return true;
}

std::string SafeTitle(FwObject window) {
  std::string out;
  if (AppWindowRecord *r = GetWindowRecord(window))
    for (const char *c = r->title; *c; ++c)
      out += (*c == '/' || *c == '\\' || *c == ':' || *c == '"') ? '_' : *c;
  return out.empty() ? std::string("Corvane") : out;
}

// The page range of the print dialog: from the first page to the last (the settings keep
// 1 to 0x7fffffff for all pages).
bool PageInRange(const PrintSettings &s, int number) {
  return number >= std::max(1, s.firstPage) && number <= s.lastPage;
}

// Nothing of the window lies in the range chosen: said so, and the job prints nothing.
void PostNoPageInRange(const PrintSettings &s) {
  char first[32], last[32];
  std::snprintf(first, sizeof first, "%d", std::max(1, s.firstPage));
  std::snprintf(last, sizeof last, "%d", s.lastPage);
  PostError(4, kMsgNoPageInRange, first, last);
}

// A window of one page: that page once per copy, when the range holds page 1.
int DrawPages(FwObject window, PrintSettings *s, const char *path, int copies) {
  if (!PageInRange(*s, 1)) {
    PostNoPageInRange(*s);
    return 0;
  }
  const int pages = copies;
  const double pointsPerPixelX = 72.0 / s->xResolution, pointsPerPixelY = 72.0 / s->yResolution;
  const double pageW = (s->paper.x2 - s->paper.x1) * pointsPerPixelX;
  const double pageH = (s->paper.y2 - s->paper.y1) * pointsPerPixelY;
  FwObject target = CreateFileDrawTarget(kSurfacePdf, path, pageW, pageH);
  if (!target) return 0;
  auto *cr = static_cast<cairo_t *>(GetNativeDrawContext(target));
  if (!cr || Cairo().cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    DestroyDrawTarget(target);
    return 0;
  }
  cairo_surface_t *surface = Cairo().cairo_get_target(cr);
  Cairo().cairo_surface_set_device_scale(surface, pointsPerPixelX, pointsPerPixelY);
  // The image's top left in page points: the printable area starts at -paper.x1.
  Cairo().cairo_surface_set_device_offset(surface, (s->image.x1 - s->paper.x1) * pointsPerPixelX,
                                  (s->image.y1 - s->paper.y1) * pointsPerPixelY);
  const int w = s->image.x2 - s->image.x1, h = s->image.y2 - s->image.y1;
  IntRect rect{0, 0, w - 1, h - 1};
  const IntRect clip{0, 0, w, h};
  WindowOutputDrawer drawer = GetWindowOutputDrawer(s->windowType);
  int ok = drawer != nullptr;
  // Scale Patterns: brush patterns keep their screen size on the printer's pixels.
  std::int16_t screenX = 96, screenY = 96;
  GetScreenResolution(&screenX, &screenY);
  const WindowPrintSettings *options = GetWindowPrintRecord(window);
  const bool scalePatterns = !options || options->scalePatterns;
  const double previousScale = SetBrushPatternScale(
      scalePatterns && screenX > 0 ? static_cast<double>(s->xResolution) / screenX : 1.0);
  // Windows printed through an off-screen bitmap (translucent layers with enhanced
  // rendering, Method 3, or "PrintOSBM") are drawn once at the printer's pixels and the
  // picture goes on each page.
  FwBitmap picture = nullptr;
  if (ok && UsesOffscreenBitmapPrinting(window)) {
    FwObject band = BeginBitmapDraw(w, h);
    if (!band) {
      ok = 0;
    } else {
      ClearDrawTarget(band, 0xFFFFFF);
      SetClipRect(band, &clip);
      ok = DrawWindowOutput(drawer, window, band, &rect, &clip, nullptr) && GetLastErrorCode() == 0;
      SetClipRect(band, nullptr);
      picture = EndBitmapDraw(band);
      ok = ok && picture != nullptr;
    }
  }
  for (int page = 0; ok && page < pages; ++page) {
    if (PrintStopRequested()) {
      ok = 0;
      break;
    }
    if (page > 0) ShowDrawPage(target);
    SetClipRect(target, &clip);
    if (picture)
      DrawBitmap(target, picture, 0, 0);
    else
      ok = DrawWindowOutput(drawer, window, target, &rect, &clip, nullptr) && GetLastErrorCode() == 0;
    SetClipRect(target, nullptr);
  }
  if (picture) DestroyBitmap(picture);
  SetBrushPatternScale(previousScale);
  ok = ok && Cairo().cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  DestroyDrawTarget(target);
  return ok;
}

// The pages of a pager: the surface's unit is one device pixel with the printable area's
// top left at the origin; each page the pager lays out is drawn once per copy the job
// makes.
int DrawPagerPages(FwObject window, PrintSettings *s, const char *path, int copies,
                   const PrintPager &pager) {
  const double pointsPerPixelX = 72.0 / s->xResolution, pointsPerPixelY = 72.0 / s->yResolution;
  const double pageW = (s->paper.x2 - s->paper.x1) * pointsPerPixelX;
  const double pageH = (s->paper.y2 - s->paper.y1) * pointsPerPixelY;
  int areaW = 1, areaH = 1, left = 0, top = 0;
  GetPrintableArea(s, &areaW, &areaH, &left, &top);
  FwObject target = CreateFileDrawTarget(kSurfacePdf, path, pageW, pageH);
  if (!target) return 0;
  auto *cr = static_cast<cairo_t *>(GetNativeDrawContext(target));
  if (!cr || Cairo().cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    DestroyDrawTarget(target);
    return 0;
  }
  cairo_surface_t *surface = Cairo().cairo_get_target(cr);
  Cairo().cairo_surface_set_device_scale(surface, pointsPerPixelX, pointsPerPixelY);
  Cairo().cairo_surface_set_device_offset(surface, (left - s->paper.x1) * pointsPerPixelX,
                                  (top - s->paper.y1) * pointsPerPixelY);
  std::int16_t screenX = 96, screenY = 96;
  GetScreenResolution(&screenX, &screenY);
  const WindowPrintSettings *options = GetWindowPrintRecord(window);
  const bool scalePatterns = !options || options->scalePatterns;
  const double previousScale = SetBrushPatternScale(
      scalePatterns && screenX > 0 ? static_cast<double>(s->xResolution) / screenX : 1.0);
  const IntRect page{0, 0, areaW, areaH};
  int ok = 1, pages = 0, number = 0;
  // The pages before the range are laid out only, to reach the first one printed; the
  // walk ends after the range's last page.
  for (int more = pager.layout(window, s, 1); ok && more; more = pager.layout(window, s, 0)) {
    if (++number > s->lastPage) break;
    if (!PageInRange(*s, number)) continue;
    for (int copy = 0; ok && copy < copies; ++copy) {
      // A layout of many pages prints for long: the user's break, or a request from
      // outside to end the run, stops it between two pages, and no file is left.
      if (PrintStopRequested()) {
        ok = 0;
        break;
      }
      if (pages++ > 0) ShowDrawPage(target);
      // The page's clip in the device's pixels: without one the surface's own extent, in
      // points, would stand for the page and cut off whatever lies below its first inches.
      SetClipRect(target, &page);
      ok = pager.draw(window, s, target, &page) && GetLastErrorCode() == 0;
      SetClipRect(target, nullptr);
    }
  }
  SetBrushPatternScale(previousScale);
  if (ok && pages == 0 && GetLastErrorCode() == 0) PostNoPageInRange(*s);
  ok = ok && pages > 0 && Cairo().cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  DestroyDrawTarget(target);
  return ok;
}

PrintPager g_pagers[kWindowTypeCount];

}  // namespace

void PostPrintSubmitError(PrintSubmitResult sent, const PrinterDevice &printer, const std::string &reason) {
  const char *name = printer.name.c_str();
  switch (sent) {
    case kPrintSubmitted: return;
    case kPrintPrinterStopped: PostError(4, kMsgPrinterStopped, name, nullptr); return;
    case kPrintNotAccepting: PostError(4, kMsgPrinterNotAccepting, name, nullptr); return;
    case kPrintUnreachable:
      if (*name)
        PostError(4, kMsgPrinterUnreachable, name, reason.c_str());
      else
        PostError(4, kMsgDefaultPrinterUnreachable, reason.c_str(), nullptr);
      return;
    case kPrintUnknownPrinter: PostError(4, kMsgPrinterUnknown, name, reason.c_str()); return;
    case kPrintRefused: PostError(4, kMsgPrintJobRefused, name, reason.c_str()); return;
    case kPrintNotSubmitted: break;
  }
  // CUPS's library could not be opened: reason says why.
  PostError(4, kMsgPrinterUnusable, name, reason.c_str());
}

PrintPager SetWindowPrintPager(int type, const PrintPager &pager) {
  if (type < 0 || type >= kWindowTypeCount) return PrintPager{};
  const PrintPager previous = g_pagers[type];
  g_pagers[type] = pager;
  return previous;
}

PrintPager GetWindowPrintPager(int type) {
  return type >= 0 && type < kWindowTypeCount ? g_pagers[type] : PrintPager{};
}

bool IsPrintJobActive() { return g_printJobActive; }

std::string VirtualPrinterFolder() {
  char folder[1024] = "";
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, "", 0, "PrintFolder", kRegReadText);
  ReadRegistryValue(folder, sizeof folder);
  if (folder[0]) return folder;
  const char *home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp");
}

std::string ProposedPdfPath(FwObject window) { return VirtualPrinterFolder() + "/" + SafeTitle(window) + ".pdf"; }

PrintThroughLayoutHook g_printThroughLayout = nullptr;

bool IsSubdividePrinting(FwObject window) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (type != kWinMap) return false;
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "SubdividePrinting", kRegReadNumber);
  return ReadRegistryValue(nullptr, 0) == 1;
}

void SetPrintThroughLayoutHook(PrintThroughLayoutHook hook) { g_printThroughLayout = hook; }

int PrintWindow(FwObject window, PrintSettings *s, const char *file, const PrinterDevice *chosen) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (type == kWinMap && !chosen && !g_printJobActive && g_printThroughLayout && IsSubdividePrinting(window))
    return g_printThroughLayout(window, s, file);
  const PrintPager pager = GetWindowPrintPager(type);
  return PrintWindowPaged(window, s, file, pager.layout && pager.draw ? &pager : nullptr, chosen);
}

int PrintWindowPaged(FwObject window, PrintSettings *s, const char *file,
                     const PrintPager *pager, const PrinterDevice *chosen) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (!pager && !GetWindowOutputDrawer(type)) {
    PostError(4, kMsgStatementNotAvailable, "PrintWin", nullptr);
    return 0;
  }
  const PrinterDevice printer = chosen ? *chosen : GetWindowPrinter(window);
  if (s->xResolution <= 0) {
    ComputePageMetrics(s, printer, window, 1);
    ComputePrintOptions(s);
    PlaceImageOnPage(s, &s->image);
  }
  s->windowType = type;
  s->window = window;
  // The driver makes no copies of a file: the job repeats each page instead.
  int driverCopies = 1, jobCopies = 1;
  if (chosen) {
    // The print dialog split the copies already: the device makes its share, the job
    // repeats each page for the rest.
    driverCopies = file || printer.isVirtual ? 1 : std::max(1, printer.copies);
    jobCopies = std::max(1, s->copies);
  } else {
    PlanCopies(s->copies, file || printer.isVirtual ? 1 : printer.maxCopies, &driverCopies,
               &jobCopies);
  }
  std::string path;
  std::string spool;
  if (file && *file) {
    path = file;
  } else if (printer.isVirtual) {
    path = ProposedPdfPath(window);
  } else {
    char name[] = "/tmp/cvprintXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return 0;
    close(fd);
    path = spool = name;
  }
  // A file is drawn beside its place and renamed over it once every page is in: a job
  // that fails, is stopped or finds no page in its range leaves the file as it was.
  std::string temp, drawn = spool;
  if (spool.empty()) {
    if (!MakeFileBeside(path.c_str(), &temp)) return 0;
    char os[4 * kMaxPath] = "";
    if (!PathToOs(temp.c_str(), os, sizeof os)) {
      DiscardFileBeside(temp);
      PostError(4, kMsgPrintJobFailed, path.c_str(), nullptr);
      return 0;
    }
    drawn = os;
  }
  g_printJobActive = true;
  SetCurrentPrintSetup(const_cast<PrinterDevice *>(&printer));
  SetPrintPageActive(true);
  BeginExportMetrics(nullptr, s->xResolution, s->yResolution, 1);
  s->printed = 1;
  const int posted = GetErrorStack()->postCount;
  int ok = pager ? DrawPagerPages(window, s, drawn.c_str(), jobCopies, *pager)
                 : DrawPages(window, s, drawn.c_str(), jobCopies);
  EndExportMetrics();
  SetPrintPageActive(false);
  SetCurrentPrintSetup(nullptr);
  g_printJobActive = false;
  if (ok && !spool.empty()) {
    std::string reason;
    const PrintSubmitResult sent =
        SubmitPrintFile(printer, spool.c_str(), SafeTitle(window).c_str(), driverCopies, &reason);
    ok = sent == kPrintSubmitted;
    if (!ok) PostPrintSubmitError(sent, printer, reason);
  }
  if (!spool.empty()) std::remove(spool.c_str());
  if (!temp.empty()) {
    if (ok)
      ok = CommitFileBeside(temp, path.c_str());
    else
      DiscardFileBeside(temp);
  }
  if (!ok) {
    if (GetErrorStack()->postCount == posted)
      PostError(4, kMsgPrintJobFailed, path.c_str(), nullptr);
  }
  RepaintDeferredWindows();
  return ok;
}

}  // namespace cv
