// Raster images: opening, closing and asking the raster engine about an open image, its
// transparent colour, palettes, display adjustments and working copies. Each operation gets
// the engine, checks its arguments, makes one engine call and turns a failure into a message.
#include "rasters/raster_images.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_engine.h"
#include "rasters/raster_tables.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// The engine, or null after posting 1956.
const CvRasterEngine *Engine() {
  // A failed load is not remembered by GetRasterEngine, so a later operation tries the library
  // again and may post the message again.
  RasterEngine *e = GetRasterEngine();
  if (!e || !e->ops) {
    PostSimpleError(kMsgRasterEngineUnavailable);
    return nullptr;
  }
  return e->ops;
}

// The engine for an operation on a state: null after posting 1956 or 1955.
const CvRasterEngine *EngineFor(const RasterImageState *state) {
  // The engine is checked before the state, so a missing engine is the error posted even when the
  // state is null too.
  const CvRasterEngine *ops = Engine();
  if (!ops) return nullptr;
  if (!state || !state->image) {
    PostSimpleError(kMsgNoRasterImage);
    return nullptr;
  }
  return ops;
}

// Passes the result through unchanged, so a caller can report a failure and return in one
// statement.
int Reported(int result, void *handle) {
  if (!result) ReportRasterError(handle);
  return result;
}

// A window as the engine keeps it (its palette sets are by window).
void *AsHandle(FwObject window) { return reinterpret_cast<void *>(window); }

// The bytes are held red, green, blue: {255, 128, 0} gives 0x00FF8000.
std::uint32_t StateColour(const RasterImageState *s) {
  return (static_cast<std::uint32_t>(s->transparentColour[0]) << 16) |
         (static_cast<std::uint32_t>(s->transparentColour[1]) << 8) | s->transparentColour[2];
}

}  // namespace

// ---- Opening and closing -----------------------------------------------------------------------

namespace {

// Opens a grid through the grid engine and attaches its raster object to the raster engine:
// the grid engine's result (0 when the raster engine could not take the grid, which is then
// closed again).
int OpenGridImage(const CvRasterEngine *ops, CvGridEngine *grid, const char *path, RasterImageState *state,
                  RasterTableRecord *record) {
  // The raster engine's provider is fetched first because openGrid takes it along with the path.
  void *provider = nullptr;
  ops->gridProvider(&provider);
  // The slot is the state's own grid field seen as the engine's handle type, so opening writes the
  // handle straight into the state.
  auto *gridSlot = reinterpret_cast<CvGridHandle *>(&state->grid);
  int result = grid->openGrid(path, provider, gridSlot);
  // A nonzero result without a grid is passed on as it is; the caller then finds no image and
  // posts its own message for that.
  if (!result || !state->grid) return result;
  std::int32_t type = 0;
  grid->getGridType(*gridSlot, &type);
  if (!grid->getRasterHandle(*gridSlot, reinterpret_cast<CvGridRaster **>(&state->image)) || !state->image) {
    // Nothing to draw (1959 follows): the grid is not left open.
    grid->closeGrid(gridSlot);
    state->image = nullptr;
    return result;
  }
  // The raster engine has the image once attached; a grid it cannot attach or prepare is
  // closed again.
  const bool attached = ops->attachGrid(&state->image);
  // What has to be undone depends on how far this got: an attached grid is released by the raster
  // engine, closed by the grid engine and then detached, while one that was not attached only
  // needs closing.
  if (!attached || !ops->prepareGrid(&state->image)) {
    if (attached) {
      ops->releaseGrid(&state->image);
      grid->closeGrid(gridSlot);
      ops->detachGrid(state->image);
    } else {
      grid->closeGrid(gridSlot);
    }
    state->image = nullptr;
    return 0;
  }
  // The record changes only for a grid that opened.
  record->classified = type == CV_GRID_CLASSIFIED ? 1 : 0;
  // Starting values for the call below; they are applied only when the grid engine reports a null
  // display.
  std::int32_t transparent = 1;
  std::uint32_t colour = 0;
  if (grid->getNullDisplay(*gridSlot, &transparent, &colour)) {
    record->image = state;   // the null display applies to the record's image
    ApplyGridNullDisplay(record, transparent, colour);
    // Taken back at once: OpenRasterImageEx hands the state to the record only after the whole
    // opening has succeeded.
    record->image = nullptr;
  }
  return result;
}

}  // namespace

// Opens an image or a grid, as record->kind says, and puts the new state into the record as the
// last step. On failure the state is deleted and 0 returned, with record->image not pointing at
// it.
int OpenRasterImageEx(const char *path, int mode, RasterTableRecord *record) {
  const CvRasterEngine *ops = Engine();
  if (!ops) return 0;
  if (!record) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  // A grid needs the grid engine as well; an image only the raster engine.
  GridEngine *grid = record->kind == kRasterGrid ? GetGridEngine() : nullptr;
  if (record->kind == kRasterGrid && (!grid || !grid->ops)) {
    PostSimpleError(kMsgRasterEngineUnavailable);
    return 0;
  }
  // Done before opening, and after Engine() has succeeded, because the sizes reach the engine only
  // once it is loaded. They are read from the registry again at each opening.
  SetRasterCacheSizes();
  auto *state = new (std::nothrow) RasterImageState{};
  if (!state) {
    PostSimpleError(kMsgRasterOpenFailed);
    return 0;
  }
  int result = 0;
  if (record->kind == kRasterGrid)
    result = OpenGridImage(ops, grid->ops, path, state, record);
  else
    result = ops->open ? ops->open(path, mode, &state->image) : 0;
  if (!result) {
    // The general message is posted first; the one naming the file and the reason follows only
    // when a reason was found.
    PostSimpleError(kMsgRasterOpenFailed);
    // Why, when the engine that opened it says: GDAL's message or the engine's own reason.
    char reason[512] = "", none[4];
    // For a grid its own engine is asked first. The raster engine is asked only while the reason
    // is still empty, with a null handle because no image exists; the tiny second buffer just
    // receives a file name that is not used.
    if (record->kind == kRasterGrid && grid->ops->getOpenFailure) grid->ops->getOpenFailure(reason, sizeof reason);
    if (!reason[0] && ops->lastErrorText) {
      ops->lastErrorText(nullptr, none, sizeof none, reason, sizeof reason);
    }
    if (reason[0] && path) PostError(4, kMsgRasterFileNotOpened, path, reason);
    delete state;
    return 0;
  }
  // Reached when opening reported success but left no image, as OpenGridImage does when the grid
  // has no raster handle.
  if (!state->image) {
    delete state;
    PostSimpleError(kMsgRasterNothingOpened);
    return 0;
  }
  // Fills in the state's size and colour kind. Its result is not looked at, so an image whose
  // information cannot be read still opens.
  if (result == 1) GetRasterImageInfo(state, nullptr);
  // From here the record owns the state, and CloseRasterImage deletes it.
  record->image = state;
  return result;
}

int OpenRasterImage(const char *path, RasterTableRecord *record) { return OpenRasterImageEx(path, 0, record); }

// The state is deleted and the record emptied whatever the engine answers, so a failed close
// cannot be tried again: a second call finds no image and posts that message.
int CloseRasterImage(RasterTableRecord *record) {
  RasterImageState *state = record ? record->image : nullptr;
  if (!state) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  int result = 0;
  RasterEngine *e = GetRasterEngine();
  if (!e || !e->ops) {
    PostSimpleError(kMsgRasterEngineUnavailable);
  } else {
    // Kept apart because the calls below take the address of state->image, while error reporting
    // and detachGrid need the handle itself.
    void *handle = state->image;
    if (record->kind == kRasterGrid && state->grid) {
      // The raster engine lets the grid go, the grid engine closes it, the image is freed.
      GridEngine *grid = GetGridEngine();
      e->ops->releaseGrid(&state->image);
      e->ops->beginGridChange(&state->image);
      if (grid && grid->ops) {
        // Only this call can make the result nonzero for a grid; without a grid engine it stays 0
        // and the close counts as failed, though the image is still detached.
        result = grid->ops->closeGrid(reinterpret_cast<CvGridHandle *>(&state->grid));
      } else {
        PostSimpleError(kMsgRasterEngineUnavailable);
      }
      if (!result) ReportRasterError(handle);   // while the handle is still the engine's
      e->ops->detachGrid(handle);
    } else {
      result = e->ops->close(&state->image);
      if (!result) ReportRasterError(handle);
    }
  }
  delete state;
  record->image = nullptr;
  return result;
}

// Refreshes the state from the engine and, when out is given, copies the values there. A null out
// is fine when only the state needs updating.
int GetRasterImageInfo(RasterImageState *state, RasterImageInfo *out) {
  const CvRasterEngine *ops = EngineFor(state);
  if (!ops) return 0;
  CvRasterInfo info{CV_RASTER_INFO_TAG, 0, 0, 0};
  const int result = ops->getInfo(state->image, &info);
  if (!result) return Reported(result, state->image);
  // Kept in the state because PickRasterColor limits its source rectangle to this size.
  state->width = info.width;
  state->height = info.height;
  switch (info.type) {
    // Palette and grey images both have 8 bits per pixel, so colourKind is what tells them apart.
    case CV_RASTER_TYPE_PALETTE: state->bitsPerPixel = 8, state->colourKind = 2; break;
    case CV_RASTER_TYPE_GREY: state->bitsPerPixel = 8, state->colourKind = 1; break;
    case CV_RASTER_TYPE_RGB: state->bitsPerPixel = 24, state->colourKind = 3; break;
    case CV_RASTER_TYPE_BITMAP: state->bitsPerPixel = 1, state->colourKind = 0; break;
    default: break;   // only the size is known
  }
  if (out) *out = RasterImageInfo{state->width, state->height, state->bitsPerPixel, state->colourKind};
  return result;
}

// Posts the most telling message available: file and reason, else the error number. A null handle
// gives the general message without a number, and an error code of 0 posts nothing.
void ReportRasterError(void *imageHandle) {
  RasterEngine *e = GetRasterEngine();
  if (!e || !e->ops) return;
  if (!imageHandle) {
    PostSimpleError(kMsgRasterEngineError);
    return;
  }
  const long code = e->ops->lastError(imageHandle);
  if (!code) return;
  // The file and GDAL's reason, when the engine has them.
  char file[kMaxPath], reason[512];
  // The operation is optional in the engine's table, and both texts must be filled; otherwise the
  // numeric message below is used.
  if (e->ops->lastErrorText && e->ops->lastErrorText(imageHandle, file, sizeof file, reason, sizeof reason) &&
      file[0] && reason[0]) {
    PostError(4, kMsgRasterFileUnreadable, file, reason);
    return;
  }
  // Room for the longest 64-bit value, 20 characters with its sign, and the closing zero.
  char text[24];
  std::snprintf(text, sizeof text, "%ld", code);
  PostError(4, kMsgRasterEngineError, text, nullptr);
}

// ---- Transparency ------------------------------------------------------------------------------

int SetRasterTransparency(RasterImageState *state, int mode, std::uint32_t colour) {
  // Only the state is changed, so no engine is needed here. DrawRasterImage later takes the mode
  // from the state but gets its colour as an argument.
  if (!state) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  state->transparencyMode = static_cast<std::int16_t>(mode);
  // Splits 0x00RRGGBB by narrowing to bytes: 0x00FF8000 is stored as 255, 128, 0, and the top byte
  // is dropped.
  state->transparentColour[0] = static_cast<std::uint8_t>(colour >> 16);
  state->transparentColour[1] = static_cast<std::uint8_t>(colour >> 8);
  state->transparentColour[2] = static_cast<std::uint8_t>(colour);
  return 1;
}

// Leaves the stored colour alone, so turning transparency off and on again brings the same colour
// back.
int SetRasterTransparencyMode(RasterImageState *state, int mode) {
  if (!state) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  state->transparencyMode = static_cast<std::int16_t>(mode);
  return 1;
}

// With transparency off the call still returns 1 but does not write *colour, so the caller should
// give it a value beforehand.
int GetRasterTransparency(RasterImageState *state, std::uint32_t *colour) {
  if (!state) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  if (state->transparencyMode && colour) *colour = StateColour(state);
  return 1;
}

// There is one saved pair per state: a second save before a restore overwrites the first, so saves
// do not nest.
int SaveRasterTransparency(RasterImageState *state) {
  if (!state) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  state->savedMode = state->transparencyMode;
  std::memcpy(state->savedColour, state->transparentColour, 3);
  return 1;
}

// The saved pair is kept, so restoring again gives the same mode and colour.
int RestoreRasterTransparency(RasterImageState *state) {
  if (!state) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  state->transparencyMode = state->savedMode;
  std::memcpy(state->transparentColour, state->savedColour, 3);
  return 1;
}

int SetTransparencyFromPoint(FwObject window, RasterImageState *state, const IntPoint *screen, int pick,
                             std::uint32_t *colour, const IntRect *source, const IntRect *device) {
  if (!state) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  // The pick's result does not affect the return value. When nothing is picked, *colour gets the
  // colour already in the state, whatever the transparency mode is.
  if (pick) PickRasterColor(state, source, device, screen);
  if (colour) *colour = StateColour(state);
  return 1;
}

// Reads the colour under a screen point and makes it the state's transparent colour. With
// transparency off or no point there is nothing to do, which counts as success.
int PickRasterColor(RasterImageState *state, const IntRect *source, const IntRect *device, const IntPoint *screen) {
  if (!state) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  if (!state->transparencyMode || !screen) return 1;
  const CvRasterEngine *ops = EngineFor(state);
  if (!ops || !source || !device) return 0;
  // Keeps the source inside the image: for one 100 pixels wide, x from -10 to 120 becomes 0 to
  // 100.
  CvRasterRect s{std::clamp(source->x1, 0, state->width), std::clamp(source->y1, 0, state->height),
                 std::clamp(source->x2, 0, state->width), std::clamp(source->y2, 0, state->height)};
  CvRasterRect d{device->x1, device->y1, device->x2, device->y2};
  CvRasterPoint p{screen->x, screen->y};
  std::uint8_t rgb[3] = {0, 0, 0};
  const int result = ops->colourAtPoint(state->image, &s, &d, &p, rgb);
  if (!result) return Reported(result, state->image);
  // The engine's colour as the drawing layer numbers colours (red in the lowest byte): its
  // lowest, second and third bytes, in this order, so the state holds 0x00RRGGBB.
  state->transparentColour[0] = rgb[0];
  state->transparentColour[1] = rgb[1];
  state->transparentColour[2] = rgb[2];
  return result;
}

// ---- Palettes ------------------------------------------------------------------------------------

void *GetRasterPalette(FwObject window) {
  // In smoothing mode 2 the window gets no palette; the engine is not asked and no message is
  // posted.
  if (GetSmoothingMode(window) == 2) return nullptr;
  const CvRasterEngine *ops = Engine();
  if (!ops) return nullptr;
  void *palette = nullptr, *second = nullptr;
  if (!ops->getPalette(AsHandle(window), nullptr, &palette, &second)) {
    PostSimpleError(kMsgRasterPaletteFailed);
    return nullptr;
  }
  return palette;
}

// Returns 1 only when the engine gives both palettes; having none is not an error and posts
// nothing.
int RealizeRasterPalette(FwObject window) {
  if (GetSmoothingMode(window) == 2) return 0;
  const CvRasterEngine *ops = Engine();
  if (!ops) return 0;
  void *palette = nullptr, *second = nullptr;
  if (!ops->getPalette(AsHandle(window), nullptr, &palette, &second)) {
    PostSimpleError(kMsgRasterPaletteFailed);
    return 0;
  }
  // True-colour targets have no palette to realize.
  return palette && second ? 1 : 0;
}

// The window calls from here to EndRasterPaletteSet return the engine's result as it is. A 0 may
// mean a missing engine, which has been posted, or a refusal by the engine, which has not.
int AddRasterImageToWindow(void *imageHandle, FwObject window) {
  const CvRasterEngine *ops = Engine();
  return ops ? ops->addToWindow(imageHandle, AsHandle(window)) : 0;
}

int ForgetRasterWindow(FwObject window) {
  const CvRasterEngine *ops = Engine();
  return ops ? ops->forgetWindow(AsHandle(window)) : 0;
}

int BeginRasterPaletteSet(FwObject window) {
  const CvRasterEngine *ops = Engine();
  return ops ? ops->beginPaletteSet(AsHandle(window)) : 0;
}

int EndRasterPaletteSet(int unused) {
  const CvRasterEngine *ops = Engine();
  return ops ? ops->endPaletteSet(unused) : 0;
}

// ---- Display adjustments -----------------------------------------------------------------------

int SetRasterBrightnessContrast(RasterImageState *state, int contrast, int brightness) {
  // Contrast comes before brightness here, the reverse of SetTableRasterStyle; both are integers,
  // so swapped arguments would compile unnoticed.
  const CvRasterEngine *ops = EngineFor(state);
  if (!ops) return 0;
  return Reported(ops->setBrightnessContrast(state->image, contrast, brightness), state->image);
}

// Flag 0 becomes the engine's mode 2 and flag 1 its mode 1. Other values are refused without a
// message.
int SetRasterColorMode(RasterImageState *state, int greyFlag) {
  const CvRasterEngine *ops = EngineFor(state);
  if (!ops) return 0;
  if (greyFlag != 0 && greyFlag != 1) return 0;
  return Reported(ops->setColourMode(state->image, greyFlag == 0 ? 2 : 1), state->image);
}

// Works out how a colour looks under the given adjustments and changes nothing in the state. The
// engine call takes no image; the state must still be open, and its handle serves the error
// report.
int AdjustRasterColor(RasterImageState *state, const std::uint8_t rgb[3], int grey, int contrast, int brightness,
                      std::uint32_t *colour) {
  const CvRasterEngine *ops = EngineFor(state);
  if (!ops) return 0;
  if (!rgb) return 0;
  std::uint8_t out[3] = {0, 0, 0};
  const int result = ops->displayedColour(RgbBytesToColor(rgb), grey, contrast, brightness, out);
  if (!result) return Reported(result, state->image);
  if (colour) *colour = PackRgbBytes(out);
  return result;
}

// Without a place for the colour it returns 1 before looking at the position. An engine failure
// returns 0 with *colour untouched and no message posted here.
int GetRasterPixelColor(RasterImageState *state, const IntPoint *position, std::uint32_t *colour) {
  const CvRasterEngine *ops = EngineFor(state);
  if (!ops) return 0;
  if (!colour) return 1;
  if (!position) return 0;
  const CvRasterPoint at{position->x, position->y};
  std::uint8_t rgb[3] = {0, 0, 0};
  const int result = ops->pixelColour(state->image, &at, rgb);
  if (result) *colour = PackRgbBytes(rgb);
  return result;
}

// ---- Working copies ----------------------------------------------------------------------------

int CloneRasterImage(RasterImageState **ref) {
  RasterImageState *state = ref ? *ref : nullptr;
  const CvRasterEngine *ops = EngineFor(state);
  if (!ops) return 0;
  void *copyHandle = nullptr;
  const int result = ops->beginCopy(state->image, &copyHandle);
  // Success without a handle is treated as a failure too, hence the fixed 0.
  if (!result || !copyHandle) return Reported(0, state->image);
  auto *copy = new (std::nothrow) RasterImageState(*state);
  if (!copy) {
    void *slot = copyHandle;
    // The engine's copy has to be ended here, since no state exists to hold it. *ref still points
    // at the original.
    ops->endCopy(state->image, &slot);
    return 0;
  }
  // The new state starts with all of the original's values, transparency and grid handle included,
  // and differs only in its image and its link back. Later changes to its transparency do not
  // reach the original.
  copy->image = copyHandle;
  copy->source = state;
  *ref = copy;
  return result;
}

// Undoes one CloneRasterImage: ends the engine's copy, deletes the copied state and points *ref at
// the original again. A state without a source is not a clone and is refused.
int EndRasterImageClone(RasterImageState **ref) {
  RasterImageState *copy = ref ? *ref : nullptr;
  if (!copy || !copy->source) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  // Read before the copy is deleted, as *ref and the error report need it afterwards.
  RasterImageState *source = copy->source;
  const CvRasterEngine *ops = EngineFor(source);
  if (!ops) return 0;
  const int result = ops->endCopy(source->image, &copy->image);
  // The copy goes even when the engine reports a failure. The grid handle it shares is not closed
  // here, because it stays with the original.
  delete copy;
  *ref = source;
  return Reported(result, source->image);
}

// ---- Georeference and files --------------------------------------------------------------------

int GetRasterGeoInfo(RasterImageState *state, RasterGeoInfo **out) {
  const CvRasterEngine *ops = EngineFor(state);
  if (!ops) return 0;
  if (!out) return 0;
  *out = nullptr;
  CvRasterGeoInfo *g = nullptr;
  // A nonzero result without a structure counts as a failure; *out is already null by then.
  if (!ops->getGeoInfo(state->image, &g) || !g) return Reported(0, state->image);
  // Everything is copied into memory of our own, so the result outlives the engine's structure.
  // The caller releases it with FreeRasterGeoInfo.
  auto *info = new RasterGeoInfo;
  info->hasTransform = g->hasTransform != 0;
  if (info->hasTransform) std::memcpy(info->transform, g->transform, sizeof info->transform);
  // Both the count and the array are required, so no array is made for an image without control
  // points.
  if (g->gcpCount > 0 && g->gcps) {
    info->points = new RasterGeoPoint[g->gcpCount];
    info->pointCount = g->gcpCount;
    for (int i = 0; i < g->gcpCount; ++i) {
      const CvRasterGcp &p = g->gcps[i];
      RasterGeoPoint &q = info->points[i];
      q.pixel = p.pixel, q.line = p.line, q.x = p.x, q.y = p.y, q.z = p.z;
      std::memcpy(q.id, p.id, sizeof q.id);
      // The copy is of fixed size, so a zero is forced into the last byte; an identifier filling
      // the whole field loses its last character.
      q.id[sizeof q.id - 1] = 0;
    }
  }
  // A missing text becomes an empty one, so after success wkt can be read without a null check.
  const char *wkt = g->wkt ? g->wkt : "";
  info->wkt = new char[std::strlen(wkt) + 1];
  std::strcpy(info->wkt, wkt);
  // Has to come after the last read from g, including the text that wkt may point into.
  ops->freeGeoInfo(g);
  *out = info;
  return 1;
}

// Accepts null, and releases the arrays with delete[] to match how GetRasterGeoInfo makes them.
void FreeRasterGeoInfo(RasterGeoInfo *info) {
  if (!info) return;
  delete[] info->points;
  delete[] info->wkt;
  delete info;
}

int GetRasterFileFilter(int gridFlag, char *buffer, int size) {
  const CvRasterEngine *ops = Engine();
  if (!ops || !buffer || size <= 0) return 0;
  // The engine is told at most CV_RASTER_FILTER_MAX, even when the caller's buffer is larger.
  return ops->fileFilter(gridFlag, buffer, std::min(size, CV_RASTER_FILTER_MAX));
}

}  // namespace cv
