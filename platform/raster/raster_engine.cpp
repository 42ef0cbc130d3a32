// The raster engine library: its table of operations over GDAL and the factory it exports.
// The library keeps true-colour pictures, so the palette operations answer success with no
// palette. Grids are opened by the grid engine and drawn here (engine_grid.cpp).
#include <cpl_conv.h>
#include <gdal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <set>
#include <string>

#include "platform/raster/colour_adjustment.h"
#include "platform/raster/engine_drawing.h"
#include "platform/raster/engine_grid.h"
#include "platform/raster/engine_image.h"
#include "platform/raster/raster_engine_abi.h"

namespace cv::raster {

namespace {

// The error of the last open that gave no image (asked with a null handle).
int g_openError = CV_RASTER_OK;

EngineImage *Img(void *handle) { return static_cast<EngineImage *>(handle); }

int32_t Version() { return CV_RASTER_ENGINE_VERSION; }

// The caller must set the tag before the call; a record without it is left unwritten, and the
// image's last error says so.
int32_t GetInfo(void *handle, CvRasterInfo *info) {
  EngineImage *im = Img(handle);
  if (!im) return 0;
  if (!info || info->tag != CV_RASTER_INFO_TAG) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  info->width = im->width;
  info->height = im->height;
  info->type = im->type;
  return 1;
}

int32_t Open(const char *path, int32_t mode, void **slot) {
  if (!slot) return 0;
  *slot = nullptr;
  int error = CV_RASTER_OK;
  EngineImage *im = OpenEngineImage(path, &error);
  // Stored on success too, so a good open clears the code that LastError gives for a null handle.
  g_openError = error;
  if (!im) return 0;
  *slot = im;
  return 1;
}

int32_t Close(void **slot) {
  if (!slot || !*slot) return 0;
  // The slot keeps its handle when a grid is refused, so the caller can still take it through the
  // grid steps.
  if (IsGridImage(*slot)) {
    // A grid image is let go by its own steps (releaseGrid, detachGrid).
    Img(*slot)->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  CloseEngineImage(Img(*slot));
  *slot = nullptr;
  return 1;
}

int32_t GetPalette(void *, void *, void **palette, void **second) {
  if (palette) *palette = nullptr;
  if (second) *second = nullptr;
  return 1;
}
int32_t ForgetWindow(void *) { return 1; }
int32_t AddToWindow(void *image, void *) { return image ? 1 : 0; }
int32_t RemoveFromWindow(void *image, void *) { return image ? 1 : 0; }
int32_t EndPaletteSet(int32_t) { return 1; }
int32_t BeginPaletteSet(void *) { return 1; }

// The bounds are tested first because ReadImageArgb needs its window inside the image. One pixel
// is read without cubic resampling, and its alpha is dropped, so a transparent pixel also counts
// as success.
bool ColourAt(EngineImage *im, int x, int y, uint8_t rgb[3]) {
  if (x < 0 || y < 0 || x >= im->width || y >= im->height) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return false;
  }
  std::uint32_t argb = 0;
  if (!ReadImageArgb(im, x, y, 1, 1, 1, 1, false, &argb, 1)) return false;
  rgb[0] = static_cast<uint8_t>(argb >> 16);
  rgb[1] = static_cast<uint8_t>(argb >> 8);
  rgb[2] = static_cast<uint8_t>(argb);
  return true;
}

int32_t PixelColour(void *handle, const CvRasterPoint *at, uint8_t rgb[3]) {
  EngineImage *im = Img(handle);
  if (!im) return 0;
  if (!at || !rgb) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  return ColourAt(im, at->x, at->y, rgb) ? 1 : 0;
}

int32_t LastError(void *handle) {
  // Without a handle the last open's code comes first; the grid error is asked for only when that
  // open succeeded or none was made.
  if (!handle) return g_openError != CV_RASTER_OK ? g_openError : LastGridError();
  return Img(handle)->lastError;
}

// Both buffers are emptied before anything is checked, so a result of 0 leaves "" in whichever
// buffer is usable.
int32_t LastErrorText(void *handle, char *file, int32_t fileSize, char *reason, int32_t reasonSize) {
  if (file && fileSize > 0) file[0] = 0;
  if (reason && reasonSize > 0) reason[0] = 0;
  if (!file || fileSize <= 0 || !reason || reasonSize <= 0) return 0;
  const EngineImage *im = Img(handle);
  const std::string &why = im ? im->errorText : OpenFailureText();
  // An image's text belongs to a failed read. If a later operation set another error code, the
  // text no longer explains it and is held back.
  if (why.empty() || (im && im->lastError != CV_RASTER_ERROR_READ)) return 0;
  if (im) std::snprintf(file, static_cast<std::size_t>(fileSize), "%s", im->path.c_str());
  std::snprintf(reason, static_cast<std::size_t>(reasonSize), "%s", why.c_str());
  return 1;
}

// A working copy: the same file opened again with the image's display values; ending it
// closes the copy and leaves the original as it was.
int32_t BeginCopy(void *handle, void **copy) {
  EngineImage *im = Img(handle);
  if (!im) return 0;
  if (!copy) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  int error = CV_RASTER_OK;
  EngineImage *c = OpenEngineImage(im->path.c_str(), &error);
  if (!c) {
    // There is no copy to ask, so the reason is left on the source image.
    im->lastError = error;
    return 0;
  }
  // Opening the file anew knows nothing of the grid display, so it is carried over here: one
  // stretched band, no alpha, and the source's colouring. gridRaster is not copied, which keeps
  // the copy free of the grid engine's record.
  if (im->grid) {
    // The copy draws as the grid does; only the original is tied to the grid engine.
    c->grid = true;
    c->type = im->type;
    c->stretch = true;
    c->readCount = 1;
    c->bandMap[3] = 0;
    c->palette = im->palette;
    c->gridColouring = im->gridColouring;
  }
  c->colourMode = im->colourMode;
  c->contrast = im->contrast;
  c->brightness = im->brightness;
  *copy = c;
  return 1;
}

int32_t EndCopy(void *source, void **copySlot) {
  // The source itself is refused as the copy, so this call cannot close the original. Unlike
  // Close, it makes no grid test, so copies of grids end here as well.
  if (!source || !copySlot || !*copySlot || *copySlot == source) return 0;
  CloseEngineImage(Img(*copySlot));
  *copySlot = nullptr;
  return 1;
}

int32_t SetCacheSizes(int64_t total, int64_t image) {
  if (total <= 0 || image <= 0) return 0;
  // Sizes come in kilobytes. One read may not be allowed more than the whole cache: total 1000 and
  // image 4000 give a read limit of 1000 KB, or 1,024,000 bytes.
  image = std::min(image, total);
  // GDAL's block cache is shared by the whole process, so this affects every open dataset, not one
  // image.
  GDALSetCacheMax64(static_cast<GIntBig>(total) * 1024);
  SetImageReadLimit(image * 1024);
  return 1;
}

int32_t Draw(void *handle, const CvRasterDrawRequest *request) { return DrawEngineImage(Img(handle), request); }

int32_t SetColourMode(void *handle, int32_t mode) {
  EngineImage *im = Img(handle);
  if (!im) return 0;
  // A refused mode leaves the current one in place.
  if (mode != 1 && mode != 2) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  im->colourMode = mode;
  return 1;
}

int32_t SetBrightnessContrast(void *handle, int32_t contrast, int32_t brightness) {
  EngineImage *im = Img(handle);
  if (!im) return 0;
  if (contrast < 0 || contrast > 100 || brightness < 0 || brightness > 100) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  im->contrast = contrast;
  im->brightness = brightness;
  return 1;
}

int32_t ColourAtPoint(void *handle, const CvRasterRect *source, const CvRasterRect *device,
                      const CvRasterPoint *screen, uint8_t rgb[3]) {
  EngineImage *im = Img(handle);
  if (!im) return 0;
  // Empty or reversed rectangles are refused, which also keeps the divisions below from dividing
  // by zero.
  if (!source || !device || !screen || !rgb || device->right <= device->left ||
      device->bottom <= device->top || source->right <= source->left || source->bottom <= source->top) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  // The half takes the centre of the screen pixel. With source 0..100 over device 0..200, screen x
  // 50 gives 50.5 * 100 / 200 = 25.25, image column 25.
  const double x = source->left + (screen->x - device->left + 0.5) * (source->right - source->left) /
                                      static_cast<double>(device->right - device->left);
  const double y = source->top + (screen->y - device->top + 0.5) * (source->bottom - source->top) /
                                     static_cast<double>(device->bottom - device->top);
  // floor, not a plain cast: one pixel left of that device rectangle gives -0.25, which becomes -1
  // and is refused by ColourAt. A cast would turn it into column 0.
  return ColourAt(im, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), rgb) ? 1 : 0;
}

// Needs no image: it runs a single colour through the adjustment, made opaque first. The top byte
// of colour is ignored.
int32_t DisplayedColour(uint32_t colour, int32_t grey, int32_t contrast, int32_t brightness, uint8_t rgb[3]) {
  if (!rgb) return 0;
  const ColourAdjustment adjust(grey != 0, contrast, brightness, 255);
  const std::uint32_t v = adjust.Apply(0xFF000000u | (colour & 0xFFFFFFu));
  rgb[0] = static_cast<uint8_t>(v >> 16);
  rgb[1] = static_cast<uint8_t>(v >> 8);
  rgb[2] = static_cast<uint8_t>(v);
  return 1;
}

// The formats the open dialog offers, by GDAL driver: pictures, and grids of numbers. (GDAL
// reads many more; a list of them all would crowd the dialog's type list.)
const char *const kImageDrivers[] = {"GTiff", "JPEG", "PNG", "GIF", "BMP", "EHdr", "JP2OpenJPEG",
                                     "MrSID", "ECW", "HFA", "NITF", "WEBP", "AAIGrid"};
const char *const kGridDrivers[] = {"AAIGrid", "GSAG", "GSBG", "GS7BG", "USGSDEM", "EHdr", "GTX", "XYZ"};

// Builds a pattern list from the extensions the GDAL drivers report, so the drivers must be
// registered first, as CreateRasterEngine does. "tif tiff" becomes "*.tif;*.tiff". A result of 0
// leaves the buffer "".
int32_t FileFilter(int32_t grids, char *buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  size = std::min<int32_t>(size, CV_RASTER_FILTER_MAX);
  buffer[0] = 0;
  std::string out;
  std::set<std::string> seen;
  const char *const *names = grids ? kGridDrivers : kImageDrivers;
  const std::size_t count = grids ? std::size(kGridDrivers) : std::size(kImageDrivers);
  for (std::size_t i = 0; i < count; ++i) {
    GDALDriverH d = GDALGetDriverByName(names[i]);
    if (!d) continue;   // not in this GDAL
    const char *list = GDALGetMetadataItem(d, GDAL_DMD_EXTENSIONS, nullptr);
    if (!list) continue;
    std::string word;
    // The loop also visits the ending zero, so that the last word is added before it stops.
    for (const char *p = list;; ++p) {
      if (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '/') {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        continue;
      }
      // Drivers can share an extension, and some names stand in both tables' formats; the set lets
      // each extension in once, after lowercasing.
      if (!word.empty() && seen.insert(word).second) {
        const std::string pattern = (out.empty() ? "*." : ";*.") + word;
        // Whole patterns only, with room for the ending zero.
        if (out.size() + pattern.size() < static_cast<std::size_t>(size)) out += pattern;
      }
      word.clear();
      if (!*p) break;
    }
  }
  if (out.empty()) return 0;
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return 1;
}

// Gives the caller a record of its own, with points and text copied out of GDAL, so it does not
// depend on the dataset staying open. It must go back through FreeGeoInfo.
int32_t GetGeoInfo(void *handle, CvRasterGeoInfo **out) {
  EngineImage *im = Img(handle);
  if (!im) return 0;
  if (!out) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  *out = nullptr;
  // A handle can be without a dataset, as a grid is once its file has been closed.
  if (!im->dataset) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  QuietGdal quiet;
  // The braces zero the record, so pointers not filled below stay null and FreeGeoInfo can delete
  // them.
  auto *g = new (std::nothrow) CvRasterGeoInfo{};
  if (!g) return 0;
  // GDAL fills in a default transform even when the file has none, so hasTransform must be checked
  // before the numbers are used.
  g->hasTransform = GDALGetGeoTransform(im->dataset, g->transform) == CE_None ? 1 : 0;
  const char *wkt = GDALGetProjectionRef(im->dataset);
  const int count = GDALGetGCPCount(im->dataset);
  if (count > 0) {
    g->gcps = new (std::nothrow) CvRasterGcp[count]{};
    if (g->gcps) {
      const GDAL_GCP *gcps = GDALGetGCPs(im->dataset);
      // Set only once the array exists, so the count never promises points that are not there.
      g->gcpCount = count;
      for (int i = 0; i < count; ++i) {
        g->gcps[i].pixel = gcps[i].dfGCPPixel;
        g->gcps[i].line = gcps[i].dfGCPLine;
        g->gcps[i].x = gcps[i].dfGCPX;
        g->gcps[i].y = gcps[i].dfGCPY;
        g->gcps[i].z = gcps[i].dfGCPZ;
        // Ids longer than 31 characters are cut to fit, always with an ending zero.
        std::snprintf(g->gcps[i].id, sizeof g->gcps[i].id, "%s", gcps[i].pszId ? gcps[i].pszId : "");
      }
    }
    // The points' own coordinate system serves only when the dataset names none.
    if (!wkt || !wkt[0]) wkt = GDALGetGCPProjection(im->dataset);
  }
  const std::size_t n = wkt ? std::strlen(wkt) : 0;
  g->wkt = new (std::nothrow) char[n + 1];
  if (g->wkt) {
    if (n) std::memcpy(g->wkt, wkt, n);
    g->wkt[n] = 0;
  }
  *out = g;
  return 1;
}

// Frees with the same library's delete that matches the allocation in GetGeoInfo, since the
// program may run on another C++ runtime.
int32_t FreeGeoInfo(CvRasterGeoInfo *info) {
  if (!info) return 0;
  delete[] info->gcps;
  delete[] info->wkt;
  delete info;
  return 1;
}

CvRasterEngine MakeEngine() {
  // The braces leave the unused slots null. A new operation needs its line here as well as its
  // place in the record.
  CvRasterEngine e{};
  e.version = Version;
  e.getInfo = GetInfo;
  e.open = Open;
  e.close = Close;
  e.getPalette = GetPalette;
  e.forgetWindow = ForgetWindow;
  e.addToWindow = AddToWindow;
  e.removeFromWindow = RemoveFromWindow;
  e.pixelColour = PixelColour;
  e.lastError = LastError;
  e.beginCopy = BeginCopy;
  e.endCopy = EndCopy;
  e.endPaletteSet = EndPaletteSet;
  e.beginPaletteSet = BeginPaletteSet;
  e.setCacheSizes = SetCacheSizes;
  e.drawToSurface = Draw;
  e.draw = Draw;
  e.setColourMode = SetColourMode;
  e.setBrightnessContrast = SetBrightnessContrast;
  e.gridProvider = GridProvider;
  e.attachGrid = AttachGrid;
  e.releaseGrid = ReleaseGrid;
  e.prepareGrid = PrepareGrid;
  e.beginGridChange = BeginGridChange;
  e.endGridChange = EndGridChange;
  e.colourAtPoint = ColourAtPoint;
  e.displayedColour = DisplayedColour;
  e.fileFilter = FileFilter;
  e.detachGrid = DetachGrid;
  e.getGeoInfo = GetGeoInfo;
  e.freeGeoInfo = FreeGeoInfo;
  e.lastErrorText = LastErrorText;
  return e;
}

}  // namespace

}  // namespace cv::raster

// The table is built once, at the first call, and later calls get the same pointer. The drivers
// are registered before the table is handed out, so no operation can run without them. The caller
// must not free it.
extern "C" __attribute__((visibility("default"))) const CvRasterEngine *CreateRasterEngine(void) {
  static const CvRasterEngine engine = [] {
    GDALAllRegister();
    return cv::raster::MakeEngine();
  }();
  return &engine;
}
