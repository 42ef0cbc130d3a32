// Window image export: the window's drawer draws into an image surface of the export's
// size while the export metrics make point sizes follow the export's resolution; the
// pixels are then written as the type's raster file. The file is written beside the
// target under a name of its own and put in place once complete: a failed export leaves
// no file and never removes what the target path named before (a file, a device).
#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "language/interpreter/interpreter.h"
#include "render/fonts.h"
#include "foundation/paths.h"
#include "render/drawing.h"
#include "settings/preferences.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

// The screen's pixels per inch (the window painting header clashes with the drawing one).
void GetScreenResolution(std::int16_t *horizontal, std::int16_t *vertical);

namespace {

WindowOutputDrawer g_drawers[kWindowTypeCount] = {};
WindowOutputSize g_outputSizes[kWindowTypeCount] = {};

// The rectangle a picture of the window covers when the save names no size: the window's
// client area, or the content size its kind gives.
void PictureClientRect(FwObject window, int windowType, int client[4]) {
  GetWindowClientRect(window, client);
  WindowOutputSize size = windowType > 0 && windowType < kWindowTypeCount ? g_outputSizes[windowType] : nullptr;
  int width = 0, height = 0;
  if (size && size(window, &width, &height) && width > 0 && height > 0) {
    client[2] = client[0] + width;
    client[3] = client[1] + height;
  }
}
MapExportHooks g_mapHooks;
int g_exportResolution = 0;
// The export options of the window being saved with its options (null otherwise).
const WindowPrintSettings *g_exportOptions = nullptr;
// Set while the Save Window statement saves at the size it was given: a rectangle one
// pixel wide or high is then that size, not a request for the window's own.
bool g_sizeGiven = false;

// The last pixel of a picture of `pixels` screen pixels at `factor` times the screen's
// resolution: the picture covers the same inches, so 384 pixels at 300 dpi are 1200.
int ExportedRight(double pixels, double factor) {
  return std::max(1, static_cast<int>(std::lround(pixels * factor))) - 1;
}

// The export rectangle of a window saved at its own size, `fx` and `fy` times the screen's
// resolution: its client area (a layout's page), a map's divided by its size factor.
void WindowExportRect(FwObject window, int windowType, double fx, double fy, IntRect *rect) {
  int client[4];
  PictureClientRect(window, windowType, client);
  double cw = client[2] - client[0], ch = client[3] - client[1];
  const double factor = windowType == kWinMap && g_mapHooks.sizeFactor
                            ? g_mapHooks.sizeFactor(window) : 0.0;
  if (factor != 0.0) {
    cw /= factor;
    ch /= factor;
  }
  rect->x2 = rect->x1 + ExportedRight(cw, fx);
  rect->y2 = rect->y1 + ExportedRight(ch, fy);
}

// Refuses a size beyond the type's limits, saying what the size came to.
bool ExportSizeFits(int width, int height, int minimum, int maximum) {
  if (width >= minimum && height >= minimum && width <= maximum && height <= maximum) return true;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  PostError(4, kMsgExportTooLarge, size.c_str(), std::to_string(maximum).c_str());
  return false;
}

struct ExportMetrics {
  bool active = false;
  double savedOutputDpi = 96;
  int savedScreenX = 96, savedScreenY = 96;
  int currentX = 96, currentY = 96;
} g_metrics;

void ScreenDpi(int *x, int *y) {
  std::int16_t h = 96, v = 96;
  GetScreenResolution(&h, &v);
  *x = h > 0 ? h : 96;
  *y = v > 0 ? v : 96;
}

int ScreenDpiX() {
  int x = 96, y = 96;
  ScreenDpi(&x, &y);
  return x;
}

ImageFileFormat FileFormatOf(int type) {
  switch (type) {
    case kExportBmp: return kImageBmp;
    case kExportGif: return kImageGif;
    case kExportTiff: return kImageTiff;
    case kExportTiffLzw: return kImageTiffLzw;
    case kExportTiffG4: return kImageTiffG4;
    case kExportTiffCmyk: return kImageTiffCmyk;
    case kExportGeoTiff: return kImageGeoTiff;
    case kExportJpeg: return kImageJpeg;
    case kExportJp2: return kImageJp2;
    case kExportPng: return kImagePng;
    case kExportPsd: return kImagePsd;
    default: return static_cast<ImageFileFormat>(0);
  }
}

// The new file of a save beside its target, in the system's set and as the OS names it.
struct SaveFile {
  std::string temp;
  std::string os;
  bool Begin(const char *target) {
    if (!MakeFileBeside(target, &temp)) return false;
    std::string out(4 * static_cast<std::size_t>(kMaxPath), '\0');
    if (!PathToOs(temp.c_str(), out.data(), static_cast<int>(out.size()))) {
      DiscardFileBeside(temp);
      temp.clear();
      return false;
    }
    os = out.c_str();
    return true;
  }
  // The new file takes the target's place, or goes.
  int Finish(const char *target, int ok) {
    if (ok) return CommitFileBeside(temp, target);
    DiscardFileBeside(temp);
    return 0;
  }
};

bool SizesFromClient(int type) {
  return type == kWinMap || type == kWinBrowser || type == kWinGraph || type == kWinCartLegend ||
         type == kWin3DMap || type == kWinLayout;
}

// The logical screen of a GIF is the image's size (two little-endian words at offset 6).
int RewriteGifScreen(const char *path, int width, int height) {
  std::FILE *f = std::fopen(path, "r+b");
  if (!f) return 0;
  unsigned char words[4];
  PutU16(words, static_cast<std::uint16_t>(width));
  PutU16(words + 2, static_cast<std::uint16_t>(height));
  bool ok = std::fseek(f, 6, SEEK_SET) == 0 && std::fwrite(words, 1, 4, f) == 4;
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

// Writes the pixels into `file` (as the OS names it); errors name `shown`, the target.
int WriteRaster(FwObject window, FwObject bitmap, const IntRect &rect, int type, int horizontal,
                int vertical, const char *file, const char *shown) {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ImagePixels image;
  const bool antialiased = g_exportOptions && g_exportOptions->antialiasing;
  const unsigned char *data = nullptr;
  int stride = 0;
  bool opaque = false;
  if (!antialiased && GetDrawTargetPixels(bitmap, &data, &w, &h, &stride, &opaque) && opaque && data &&
      stride % 4 == 0 && w > 0 && h > 0) {
    // The export's own opaque bitmap, let go after the write, is written from where it lies
    // (its unused top bytes cleared) rather than from a copy of its size.
    auto *words = reinterpret_cast<std::uint32_t *>(const_cast<unsigned char *>(data));
    for (int y = 0; y < h; ++y) {
      std::uint32_t *row = words + static_cast<std::size_t>(y) * (stride / 4);
      for (int x = 0; x < w; ++x) row[x] &= 0xFFFFFFu;
    }
    image.pixels = words;
    image.strideWords = stride / 4;
  } else {
    if (!ReadDrawTargetPixels(bitmap, &pixels, &w, &h)) return 0;
    if (antialiased) AntialiasExportPixels(&pixels, w, h, g_exportOptions->threshold, g_exportOptions->maskSize);
    image.pixels = pixels.data();
    image.strideWords = w;
  }
  image.width = w;
  image.height = h;
  // Without true colour the picture is saved as a palette image where the type has
  // palettes, its colours mixed by the export's dither method.
  if (g_exportOptions && !g_exportOptions->exportTrueColor)
    image.palette = g_exportOptions->exportDither == 2 ? kImagePaletteErrorDiffusion : kImagePaletteHalftone;
  int sx = 96, sy = 96;
  ScreenDpi(&sx, &sy);
  image.xResolution = horizontal > 0 ? horizontal : sx;
  image.yResolution = vertical > 0 ? vertical : sy;
  ImageGeoreference geo;
  const ImageGeoreference *georeference = nullptr;
  if (type == kExportGeoTiff && g_mapHooks.georeference &&
      g_mapHooks.georeference(window, rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1, &geo))
    georeference = &geo;
  int libraryError = 0;
  // A GeoTIFF without a georeference is a plain TIFF.
  ImageFileFormat format = FileFormatOf(type);
  if (format == kImageGeoTiff && !georeference) format = kImageTiff;
  errno = 0;
  if (!WriteImageFile(file, format, image, georeference, &libraryError)) {
    const int err = errno;
    if (libraryError == kImageLibraryMissing)
      PostError(4, kMsgLibraryLoadFailed, ImageLibraryFailure(), nullptr);
    // A full disk is said as such; any other failure names the file.
    if (err == ENOSPC || err == EDQUOT)
      PostWriteError(shown, err);
    else
      PostError(4, kMsgFileNotFound, shown, nullptr);
    return 0;
  }
  if (type == kExportGif && !RewriteGifScreen(file, w, h)) return 0;
  return 1;
}

// The window's background colour (white when it has none).
std::uint32_t WindowBackground(FwObject window) {
  if (AppWindowRecord *record = GetWindowRecord(window))
    if (record->background >= 0) return static_cast<std::uint32_t>(record->background);
  return 0xFFFFFF;
}

// Draws the window into a metafile target of the export rectangle's size, its background
// first; null when the drawer fails. The export metrics are in force while it draws.
FwMetafile *RecordWindowMetafile(FwObject window, WindowOutputDrawer drawer, IntRect *rect,
                                 const IntRect *clip, int horizontal, int vertical, void *data) {
  const bool given = horizontal > 0 && vertical > 0;
  SetPrintPageActive(true);
  BeginExportMetrics(rect, horizontal, vertical, given);
  int dpiX = 96, dpiY = 96;
  GetExportCopyResolution(&dpiX, &dpiY);
  FwMetafile *metafile = nullptr;
  const int width = rect->x2 - rect->x1 + 1, height = rect->y2 - rect->y1 + 1;
  FwObject target = BeginMetafileDraw(width, height);
  if (target) {
    FwPen none{1, 1, 0, 0};
    FwBrush fill{2, WindowBackground(window)};
    SetPen(target, &none);
    SetBrush(target, &fill);
    const IntRect whole{0, 0, width, height};
    DrawIntRect(target, &whole);
    const int ok = DrawWindowOutput(drawer, window, target, rect, clip, data);
    SetClipRect(target, nullptr);
    metafile = EndMetafileDraw(target, dpiX, dpiY);
    if (!ok) {
      DeleteMetafile(metafile);
      metafile = nullptr;
    }
  }
  SetPrintPageActive(false);
  SetWinAttr(kFwApplication, kAttrOutputRecordingKind, 3);
  // The caller ends the export metrics once the picture has been measured.
  return metafile;
}

int CheckMetafileSize(int type, const IntRect &rect) {
  int minimum = 1, maximum = 16777216;
  GetExportPixelLimits(type, &minimum, &maximum);
  // Windows metafiles hold 16-bit coordinates.
  if (type == kExportWmf) maximum = 32767;
  const int width = rect.x2 - rect.x1 + 1, height = rect.y2 - rect.y1 + 1;
  return ExportSizeFits(width, height, minimum, maximum);
}

int WriteWindowMetafile(FwObject window, WindowOutputDrawer drawer, IntRect *rect,
                        const IntRect *clip, int horizontal, int vertical, const char *file,
                        int type, void *data) {
  if (!CheckMetafileSize(type, *rect)) return 0;
  const int posted = GetErrorStack()->postCount;
  SaveFile save;
  if (!save.Begin(file)) return 0;  // what stood in the way is posted
  std::FILE *out = std::fopen(save.os.c_str(), "wb");
  if (!out) {
    save.Finish(file, 0);
    PostError(4, kMsgFileNotFound, file, nullptr);
    return 0;
  }
  int ok = 0;
  FwMetafile *metafile = RecordWindowMetafile(window, drawer, rect, clip, horizontal, vertical,
                                              data);
  if (metafile) {
    if (type == kExportWmf) {
      FwMetafile *wmf = EmfToWmf(metafile, 0);
      DeleteMetafile(metafile);
      SetWinAttr(kFwApplication, kAttrOutputRecordingKind, 2);
      ok = WritePlaceableWmf(out, wmf, *rect);
    } else if (type == kExportEmfPlus || type == kExportEmfDual) {
      // The EMF+ records go beside (dual) or instead of the figures' EMF records.
      metafile->bits = EncodeEmfPlus(metafile->calls, metafile->width, metafile->height,
                                     metafile->dpiX, metafile->dpiY, type == kExportEmfDual);
      SetWinAttr(kFwApplication, kAttrOutputRecordingKind, type == kExportEmfPlus ? 5 : 6);
      ok = WriteEmfFile(out, metafile);
    } else {
      ok = WriteEmfFile(out, metafile);
    }
  }
  EndExportMetrics();
  // A write the disk refused is told as such, with the file asked for.
  const int writeError = errno;  // the refused write's, when one was refused
  const bool refused = std::ferror(out) != 0;
  const bool closed = std::fclose(out) == 0;
  if (!closed) PostWriteError(file, errno);
  else if (refused) PostWriteError(file, writeError ? writeError : EIO);
  ok = closed && !refused && ok;
  ok = save.Finish(file, ok);
  if (!ok && GetErrorStack()->postCount == posted) PostError(4, kMsgWindowNotSaved, nullptr, nullptr);
  return ok;
}

}  // namespace

void GetExportCopyResolution(int *horizontal, int *vertical) {
  int sx = 96, sy = 96;
  ScreenDpi(&sx, &sy);
  if (horizontal) *horizontal = g_metrics.active ? g_metrics.currentX : sx;
  if (vertical) *vertical = g_metrics.active ? g_metrics.currentY : sy;
}

FwMetafile *ExportWindowMetafile(FwObject window, IntRect *rect, int horizontal, int vertical,
                                 int type, int useExportOptions) {
  (void)useExportOptions;
  if (!rect || !IsMetafileExportType(type)) return nullptr;
  int windowType = 0;
  GetWindowTypeAndData(window, &windowType, nullptr);
  WindowOutputDrawer drawer = GetWindowOutputDrawer(windowType);
  if (!drawer) {
    PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
    return nullptr;
  }
  if (!g_sizeGiven && (rect->x2 == 0 || rect->y2 == 0)) {
    int sx = 96, sy = 96;
    ScreenDpi(&sx, &sy);
    const double fx = horizontal > 0 ? static_cast<double>(horizontal) / sx : 1.0;
    const double fy = vertical > 0 ? static_cast<double>(vertical) / sy : 1.0;
    WindowExportRect(window, windowType, fx, fy, rect);
  }
  if (!CheckMetafileSize(type, *rect)) return nullptr;
  FwMetafile *metafile = RecordWindowMetafile(window, drawer, rect, nullptr, horizontal,
                                              vertical, nullptr);
  EndExportMetrics();
  if (metafile && (type == kExportEmfPlus || type == kExportEmfDual)) {
    metafile->bits = EncodeEmfPlus(metafile->calls, metafile->width, metafile->height,
                                   metafile->dpiX, metafile->dpiY, type == kExportEmfDual);
    SetWinAttr(kFwApplication, kAttrOutputRecordingKind, type == kExportEmfPlus ? 5 : 6);
  }
  if (metafile && type == kExportWmf) {
    FwMetafile *wmf = EmfToWmf(metafile, 0);
    DeleteMetafile(metafile);
    SetWinAttr(kFwApplication, kAttrOutputRecordingKind, 2);
    metafile = wmf;
  }
  if (!metafile) PostError(4, kMsgWindowNotSaved, nullptr, nullptr);
  return metafile;
}

namespace {
// The window whose own picture a print or an export is drawing (0 when none).
FwObject g_outputWindow = 0;
}  // namespace

int DrawWindowOutput(WindowOutputDrawer drawer, FwObject window, FwObject target,
                     const IntRect *exportRect, const IntRect *clip, void *data) {
  if (!drawer) return 0;
  const FwObject outer = g_outputWindow;
  g_outputWindow = window;
  const int ok = drawer(window, target, exportRect, clip, data);
  g_outputWindow = outer;
  return ok;
}

bool WantsOutputBorder(FwObject window) {
  if (!window || window != g_outputWindow) return false;
  const WindowPrintSettings *options = GetWindowPrintRecord(window);
  if (!options) return false;
  return (CurrentPrintSetup() ? options->border : options->exportBorder) != 0;
}

WindowOutputDrawer SetWindowOutputDrawer(int type, WindowOutputDrawer drawer) {
  if (type <= 0 || type >= kWindowTypeCount) return nullptr;
  WindowOutputDrawer previous = g_drawers[type];
  g_drawers[type] = drawer;
  return previous;
}

WindowOutputDrawer GetWindowOutputDrawer(int type) {
  return type > 0 && type < kWindowTypeCount ? g_drawers[type] : nullptr;
}

bool GetWindowOutputSize(FwObject window, int type, int *width, int *height) {
  WindowOutputSize size = type > 0 && type < kWindowTypeCount ? g_outputSizes[type] : nullptr;
  int w = 0, h = 0;
  if (!size || !size(window, &w, &h) || w <= 0 || h <= 0) return false;
  *width = w;
  *height = h;
  return true;
}

void SetWindowOutputSize(int type, WindowOutputSize size) {
  if (type > 0 && type < kWindowTypeCount) g_outputSizes[type] = size;
}

void SetMapExportHooks(const MapExportHooks &hooks) { g_mapHooks = hooks; }
const MapExportHooks &GetMapExportHooks() { return g_mapHooks; }

int ExportResolution() {
  if (g_exportResolution == 0) {
    unsigned char bytes[4] = {};
    std::uint32_t value = GetPreference(bytes, 0, 3800, 4) ? GetU32(bytes) : 0;
    g_exportResolution = value >= 1 && value <= 32767 ? static_cast<int>(value) : 96;
  }
  return g_exportResolution;
}

void SetExportResolution(int pixelsPerInch) {
  if (pixelsPerInch >= 1) g_exportResolution = pixelsPerInch;
}

void BeginExportMetrics(IntRect *rect, int horizontal, int vertical, int given) {
  if (!(given && g_metrics.active)) {
    if (given) {
      g_metrics.savedOutputDpi = GetOutputDpi();
      ScreenDpi(&g_metrics.savedScreenX, &g_metrics.savedScreenY);
      g_metrics.active = true;
      g_metrics.currentX = g_metrics.savedScreenX;
      g_metrics.currentY = g_metrics.savedScreenY;
      if (horizontal && vertical) {
        g_metrics.currentX = horizontal;
        g_metrics.currentY = vertical;
      } else if (rect) {
        int larger = std::max(rect->x2, rect->y2);
        int factor = larger > 0 ? 16777216 / larger : 12;
        factor = std::max(1, std::min(12, factor));
        g_metrics.currentX *= factor;
        g_metrics.currentY *= factor;
        rect->x2 = ScaleToExportResolution(rect->x2);
        rect->y2 = ScaleToExportResolution(rect->y2);
      }
      SetOutputDpi(g_metrics.currentX);
      SetExportDevice(true, g_metrics.currentX, g_metrics.currentY);
    }
  }
  int sx = 96, sy = 96;
  ScreenDpi(&sx, &sy);
  const int current = g_metrics.active ? g_metrics.currentX : sx;
  SetPrintScaleFactor(current >= 2 * sx ? current / sx : 0);
}

void EndExportMetrics() {
  if (g_metrics.active) {
    SetOutputDpi(g_metrics.savedOutputDpi);
    SetExportDevice(false, 0, 0);
    g_metrics.active = false;
  }
  SetPrintScaleFactor(0);
}

bool IsExportMetricsActive() { return g_metrics.active; }

int ScaleToExportResolution(int v) {
  if (!g_metrics.active || g_metrics.savedScreenX <= 0) return v;
  const long long saved = g_metrics.savedScreenX;
  return static_cast<int>((saved / 2 + static_cast<long long>(g_metrics.currentX) * v) / saved);
}

int RenderWindowImage(FwObject window, FwObject target, const IntRect *clip, int horizontal,
                      int vertical, const char *file, int type, FwObject *handle, void *data,
                      IntRect *rect) {
  (void)target;  // headless, every export draws into a surface of its own
  if ((file == nullptr) == (handle == nullptr)) return 0;
  if (handle) *handle = 0;
  const bool given = horizontal > 0 && vertical > 0;
  int sx = 96, sy = 96;
  ScreenDpi(&sx, &sy);
  const double fx = horizontal > 0 ? static_cast<double>(horizontal) / sx : 1.0;
  const double fy = vertical > 0 ? static_cast<double>(vertical) / sy : 1.0;
  int windowType = 0;
  GetWindowTypeAndData(window, &windowType, nullptr);
  WindowOutputDrawer drawer = GetWindowOutputDrawer(windowType);
  if (!drawer) {
    // Kinds whose output is drawn by a layer not built yet say so; others cannot be saved.
    if (SizesFromClient(windowType) || windowType == kWinInfo ||
        windowType == kWinThemeLegend || windowType == kWinStatistics)
      PostError(4, kMsgStatementNotAvailable, "Save Window", nullptr);
    else
      PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
    return 0;
  }
  if (!g_sizeGiven && (rect->x2 == 0 || rect->y2 == 0)) {
    WindowExportRect(window, windowType, fx, fy, rect);
  }
  if (IsMetafileExportType(type)) {
    if (handle) return 0;  // pictures are handed back by ExportWindowMetafile
    return WriteWindowMetafile(window, drawer, rect, clip, horizontal, vertical, file, type,
                               data);
  }
  if (FileFormatOf(type) == 0) {
    // PICT, EPS and RAS are named but never written.
    PostError(4, kMsgWindowNotSaved, nullptr, nullptr);
    return 0;
  }
  int minimum = 1, maximum = 20000;
  GetExportPixelLimits(type, &minimum, &maximum);
  const int width = rect->x2 - rect->x1 + 1, height = rect->y2 - rect->y1 + 1;
  if (!ExportSizeFits(width, height, minimum, maximum)) return 0;
  const int posted = GetErrorStack()->postCount;
  SetPrintPageActive(true);
  BeginExportMetrics(rect, horizontal, vertical, given);
  int ok = 0;
  FwObject bitmap = CreateImageDrawTarget(width, height);
  if (bitmap) {
    ClearDrawTarget(bitmap, WindowBackground(window));
    // Exports scale brush patterns with the resolution (their ScalePatterns is on).
    const double previousScale =
        SetBrushPatternScale(given ? static_cast<double>(horizontal) / ScreenDpiX() : 1.0);
    ok = DrawWindowOutput(drawer, window, bitmap, rect, clip, data);
    SetBrushPatternScale(previousScale);
    SetClipRect(bitmap, nullptr);
  }
  SetPrintPageActive(false);
  if (ok) {
    if (handle) {
      *handle = bitmap;
      bitmap = 0;
    } else {
      SaveFile save;
      ok = save.Begin(file);
      if (ok) ok = WriteRaster(window, bitmap, *rect, type, given ? horizontal : 0,
                               given ? vertical : 0, save.os.c_str(), file);
      if (!save.temp.empty()) ok = save.Finish(file, ok);
    }
  }
  if (bitmap) DestroyDrawTarget(bitmap);
  EndExportMetrics();
  if (!ok && GetErrorStack()->postCount == posted) PostError(4, kMsgWindowNotSaved, nullptr, nullptr);
  return ok;
}

int SaveWindowImageFile(FwObject window, FwObject target, IntRect *rect, const IntRect *clip,
                        int horizontal, int vertical, const char *file, int type, void *data,
                        int useExportOptions) {
  // The window's export options (its own or the output preferences') apply to what it saves.
  WindowPrintSettings defaults{};
  ResetWindowPrinterSettings(&defaults);
  ResetWindowExportSettings(&defaults);
  const WindowPrintSettings *options = nullptr;
  if (useExportOptions) {
    const WindowPrintSettings *own = GetWindowPrintRecord(target ? target : window);
    options = own ? own : &defaults;
  }
  g_exportOptions = options;
  const int ok = RenderWindowImage(window, target, clip, horizontal, vertical, file, type,
                                   nullptr, data, rect);
  g_exportOptions = nullptr;
  return ok;
}

int ExportWindowImage(FwObject window, int screenWidth, int screenHeight, int exportWidth,
                      int exportHeight, int resolution, const char *file, int type) {
  IntRect rect{0, 0, 0, 0};
  if (resolution > 0 && exportWidth > 0 && exportHeight > 0) {
    rect.x2 = exportWidth - 1;
    rect.y2 = exportHeight - 1;
  } else if (screenWidth > 0 && screenHeight > 0) {
    rect.x2 = screenWidth - 1;
    rect.y2 = screenHeight - 1;
  }
  g_sizeGiven = (resolution > 0 && exportWidth > 0 && exportHeight > 0) ||
                (screenWidth > 0 && screenHeight > 0);
  const int ok = SaveWindowImageFile(window, window, &rect, nullptr, resolution, resolution, file,
                                     type, nullptr, 1);
  g_sizeGiven = false;
  return ok;
}

}  // namespace cv
