// Printer records and the device contexts that measure a printer: the application's
// printer taken as a record, its printable page in device pixels, and a context of the
// page's size whose capabilities answer by the classic indexes. Headless, a context only
// measures and records; printing goes through the print job.
#include <cmath>
#include <map>

#include "platform/graphics/graphics.h"
#include "output/window_print.h"

namespace cv {

namespace {

struct PageCaps {
  int width = 0, height = 0;           // printable, device pixels
  int physicalWidth = 0, physicalHeight = 0;
  int offsetX = 0, offsetY = 0;
  int dpiX = 300, dpiY = 300;
};

std::map<FwObject, PageCaps> &Contexts() {
  static auto *contexts = new std::map<FwObject, PageCaps>;
  return *contexts;
}

int MillimetrePixels(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }

PageCaps CapsOf(const PrinterDevice &p) {
  PageCaps c;
  c.dpiX = p.dpiX > 0 ? p.dpiX : 300;
  c.dpiY = p.dpiY > 0 ? p.dpiY : 300;
  const bool landscape = p.orientation == 2;
  const double w = landscape ? p.paperHeightMm : p.paperWidthMm;
  const double h = landscape ? p.paperWidthMm : p.paperHeightMm;
  // The unreachable edges turn with the sheet: left, top, right, bottom.
  double edge[4] = {p.offsetMm[0], p.offsetMm[1], p.offsetMm[2], p.offsetMm[3]};
  if (landscape) {
    const double l = edge[0], t = edge[1], r = edge[2], b = edge[3];
    edge[0] = t;
    edge[1] = r;
    edge[2] = b;
    edge[3] = l;
  }
  c.physicalWidth = MillimetrePixels(w, c.dpiX);
  c.physicalHeight = MillimetrePixels(h, c.dpiY);
  c.offsetX = MillimetrePixels(edge[0], c.dpiX);
  c.offsetY = MillimetrePixels(edge[1], c.dpiY);
  c.width = std::max(1, c.physicalWidth - c.offsetX - MillimetrePixels(edge[2], c.dpiX));
  c.height = std::max(1, c.physicalHeight - c.offsetY - MillimetrePixels(edge[3], c.dpiY));
  return c;
}

}  // namespace

PrintRecord *CreatePrintRecord() {
  auto *record = new PrintRecord;
  record->printer = GetWindowPrinter(0);
  return record;
}

PrintRecord *DuplicatePrintRecord(const PrintRecord *record) {
  return record ? new PrintRecord(*record) : nullptr;
}

void FreePrintRecord(PrintRecord *record) { delete record; }

void GetPrintRecordMetrics(const PrintRecord *record, int *height, int *width,
                           int *verticalResolution, int *horizontalResolution) {
  const PageCaps c = record ? CapsOf(record->printer) : PageCaps{};
  if (height) *height = c.height;
  if (width) *width = c.width;
  if (verticalResolution) *verticalResolution = c.dpiY;
  if (horizontalResolution) *horizontalResolution = c.dpiX;
}

FwObject CreatePrintRecordDc(const PrintRecord *record) {
  if (!record) return 0;
  const PageCaps c = CapsOf(record->printer);
  FwObject dc = CreateMetafileDrawTarget(c.width, c.height);
  if (!dc) return 0;
  SetDrawRecording(dc, false);
  Contexts()[dc] = c;
  return dc;
}

void DeletePrintRecordDc(FwObject dc) {
  if (Contexts().erase(dc)) DestroyDrawTarget(dc);
}

FwObject CreateDefaultPrinterDC() {
  PrintRecord *record = CreatePrintRecord();
  FwObject dc = CreatePrintRecordDc(record);
  FreePrintRecord(record);
  return dc;
}

int GetPrinterDeviceCaps(FwObject dc, int index) {
  auto it = Contexts().find(dc);
  if (it == Contexts().end()) return 0;
  const PageCaps &c = it->second;
  switch (index) {
    case kCapsHorzRes: return c.width;
    case kCapsVertRes: return c.height;
    case kCapsLogPixelsX: return c.dpiX;
    case kCapsLogPixelsY: return c.dpiY;
    case kCapsPhysicalWidth: return c.physicalWidth;
    case kCapsPhysicalHeight: return c.physicalHeight;
    case kCapsPhysicalOffsetX: return c.offsetX;
    case kCapsPhysicalOffsetY: return c.offsetY;
    default: return 0;
  }
}

}  // namespace cv
