// Drawing targets: the surfaces attached to framework objects, their creation and release,
// PNG output, pixels, recording, off-screen bitmaps and the native context.
#include <algorithm>
#include <unordered_map>

#include "platform/graphics/graphics_internal.h"

namespace cv {

namespace {

// Owns the link from framework object to surface, with the last successful lookup kept beside the
// map. Whoever adds or removes an entry must clear last and lastObject, or FindDrawSurface could
// hand out a freed surface.
struct SurfaceTable {
  std::unordered_map<FwObject, DrawSurface *> byObject;
  FwObject lastObject = 0;
  DrawSurface *last = nullptr;
};

// Allocated on first use and never deleted, so lookups still work while static objects are being
// destroyed at exit.
SurfaceTable &Table() {
  static SurfaceTable *t = new SurfaceTable;
  return *t;
}

// Writes the fields directly, so the starting tools never appear as calls in a recording.
void InitTools(DrawSurface *s) {
  s->tools.pen = FwPen{1, 2, 0, 0};
  s->tools.brush = FwBrush{2, 0xFFFFFF};
  s->tools.backColor = 0xFFFFFF;
  s->tools.backMode = kBackOpaque;
  s->tools.rasterOp = kRopCopyPen;
  s->tools.fillMode = kFillAlternate;
}

// Takes over the surface in every case: on failure it is released here, and the caller has only
// its framework object left to undo. With owns set, DestroyDrawTarget later destroys that object
// too.
DrawSurface *Attach(FwObject obj, cairo_surface_t *surface, int kind, int w, int h, bool owns) {
  // Cairo's create functions report failure through an error surface and not through null, so the
  // status has to be asked. An error surface may be destroyed like any other.
  if (!surface || Cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    if (surface) Cairo().cairo_surface_destroy(surface);
    return nullptr;
  }
  auto *s = new DrawSurface;
  s->owner = obj;
  s->ownsObject = owns;
  s->kind = kind;
  s->width = w;
  s->height = h;
  s->surface = surface;
  s->cr = Cairo().cairo_create(surface);
  // Antialiasing starts off; SetSmoothingMode turns it on.
  Cairo().cairo_set_antialias(s->cr, CAIRO_ANTIALIAS_NONE);
  InitTools(s);
  auto &t = Table();
  auto it = t.byObject.find(obj);
  // An object has one surface at a time. This call erases the entry, so the iterator is dead
  // afterwards and the new surface goes in by key.
  if (it != t.byObject.end()) DestroyDrawTarget(obj);
  t.byObject[obj] = s;
  t.lastObject = 0;
  t.last = nullptr;
  return s;
}

// Releases what the surface holds and then the surface itself. The table entry must already be
// gone, as DestroyDrawTarget sees to, because s is deleted here.
void FreeSurface(DrawSurface *s) {
  if (s->clipRegion) Cairo().cairo_region_destroy(s->clipRegion);
  if (s->mask) Cairo().cairo_surface_destroy(s->mask);
  Cairo().cairo_destroy(s->cr);
  // File surfaces are written out when finished; image pixels may live on as a bitmap.
  if (s->kind != kSurfaceImage) Cairo().cairo_surface_finish(s->surface);
  // Drops this layer's reference only. A bitmap taken by EndBitmapDraw holds another, and its
  // pixels stay.
  Cairo().cairo_surface_destroy(s->surface);
  delete s;
}

}  // namespace

// Drawing tends to ask for one target many times in a row, and the remembered pair answers that
// without hashing. Misses are not remembered. The pointer holds until the target is destroyed or
// gets a new surface; other targets coming and going do not move it.
DrawSurface *FindDrawSurface(FwObject target) {
  auto &t = Table();
  if (t.last && t.lastObject == target) return t.last;
  auto it = t.byObject.find(target);
  if (it == t.byObject.end()) return nullptr;
  t.lastObject = target;
  t.last = it->second;
  return it->second;
}

// Colours are 0xRRGGBB: 0xFF8000 becomes 1.0, 0.502, 0.0. The target's alpha is read at this
// moment, so a later SetDrawAlpha does not alter a source already set.
void SetSourceColor(DrawSurface *s, std::uint32_t color) {
  double r = ((color >> 16) & 0xFF) / 255.0;
  double g = ((color >> 8) & 0xFF) / 255.0;
  double b = (color & 0xFF) / 255.0;
  if (s->alpha >= 255)
    Cairo().cairo_set_source_rgb(s->cr, r, g, b);
  else
    Cairo().cairo_set_source_rgba(s->cr, r, g, b, s->alpha / 255.0);
}

// Rebuilds the context's clip from the stored fields. Cairo can only narrow a clip, so it is reset
// first; otherwise a larger new clip would stay cut to the old one. The two cairo_clip calls
// intersect the rectangle with the region. A path left open in the context would join the clip, so
// callers come here with none.
void ApplyClip(DrawSurface *s) {
  Cairo().cairo_reset_clip(s->cr);
  if (s->hasClip) {
    // Widened to double before subtracting: a clip from -2000000000 to 2000000000 is 4000000000
    // wide, more than an int holds.
    Cairo().cairo_rectangle(s->cr, s->clip.x1, s->clip.y1, double(s->clip.x2) - s->clip.x1,
                    double(s->clip.y2) - s->clip.y1);
    Cairo().cairo_clip(s->cr);
  }
  if (s->clipRegion) {
    int n = Cairo().cairo_region_num_rectangles(s->clipRegion);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      Cairo().cairo_region_get_rectangle(s->clipRegion, i, &r);
      // All rectangles go into one path before the single clip, which gives their union; clipping
      // to each in turn would give their intersection. A region without rectangles lets nothing
      // through.
      Cairo().cairo_rectangle(s->cr, r.x, r.y, r.width, r.height);
    }
    Cairo().cairo_clip(s->cr);
  }
}

// Stores the call with a snapshot of tools, clip and alpha, so it can be played back without
// replaying the setters before it. Points follow the fixed arguments as x, y pairs: two arguments
// and three points make eight numbers. Setters therefore change the state first and record after.
void RecordCall(DrawSurface *s, const char *op, std::initializer_list<std::int32_t> args,
                const IntPoint *points, int count) {
  if (!s->recording) return;
  FwDrawCall call;
  call.op = op;
  call.args.assign(args.begin(), args.end());
  for (int i = 0; i < count; ++i) {
    call.args.push_back(points[i].x);
    call.args.push_back(points[i].y);
  }
  call.pen = s->tools.pen;
  call.brush = s->tools.brush;
  // A recording keeps the classic operations; the contrasting mark plays back as a copy.
  call.rasterOp = s->tools.rasterOp == kRopContrastPen ? kRopCopyPen : s->tools.rasterOp;
  // The clip rectangle is copied even when none is active; clipped says whether it counts.
  call.clipped = s->hasClip || s->clipRegion;
  call.clip = s->clip;
  // A region is reduced to its bounding box, cut by the clip rectangle, so the recording does not
  // keep the region's exact shape.
  if (s->clipRegion) GetClipRect(s->owner, &call.clip);
  call.backColor = s->tools.backColor;
  call.backMode = s->tools.backMode;
  call.fillMode = s->tools.fillMode;
  call.alpha = s->alpha;
  // This one belongs to the application and not to the target, so its value at the time of the
  // call is kept.
  call.fillTransparent = GetWinAttr(kFwApplication, kFwAttrFillTransparent) != 0;
  // Must stay the last step: RecordImage adds its picture to the record's last element.
  s->record.push_back(std::move(call));
}

// The new framework object belongs to the target, and DestroyDrawTarget removes both. Returns 0
// for a size outside 1 to 32767, without Cairo, or when the surface cannot be made.
FwObject CreateImageDrawTarget(int width, int height, bool transparent) {
  // Every surface of the layer is made here or below: without Cairo none is, and nothing
  // else of the layer is reached with a surface to draw on.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || !CairoReady()) return 0;
  cairo_surface_t *surface = Cairo().cairo_image_surface_create(
      transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
  FwObject obj = CreateFwObject(kFwKindWindow, kFwApplication);
  DrawSurface *s = Attach(obj, surface, kSurfaceImage, width, height, true);
  // Attach has already released the surface, so only the object is left.
  if (!s) {
    DestroyFwObject(obj);
    return 0;
  }
  // Cairo hands out zeroed pixels, which is transparent in ARGB32 but black in RGB24, so the
  // opaque kind is painted white.
  if (!transparent) ClearDrawTarget(obj, 0xFFFFFF);
  return obj;
}

// The picture is painted into a fresh target and not adopted as its surface, so a loaded target
// has the same set-up as any other. A picture larger than CreateImageDrawTarget allows gives 0.
FwObject LoadPngDrawTarget(const char *path) {
  if (!path || !CairoReady()) return 0;
  cairo_surface_t *png = Cairo().cairo_image_surface_create_from_png(path);
  // A missing or broken file also yields a surface, one in an error state that still has to be
  // destroyed.
  if (Cairo().cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(png);
    return 0;
  }
  int w = Cairo().cairo_image_surface_get_width(png), h = Cairo().cairo_image_surface_get_height(png);
  FwObject obj = CreateImageDrawTarget(w, h);
  DrawSurface *s = obj ? FindDrawSurface(obj) : nullptr;
  if (s) {
    Cairo().cairo_save(s->cr);
    Cairo().cairo_set_source_surface(s->cr, png, 0, 0);
    Cairo().cairo_paint(s->cr);
    Cairo().cairo_restore(s->cr);
  }
  // Reached whether or not the target was made, so the decoded picture is released on both ways
  // out.
  Cairo().cairo_surface_destroy(png);
  return obj;
}

// Draws into real pixels and records the calls as well, where CreateMetafileDrawTarget has no
// usable pixels.
FwObject CreateRecordingDrawTarget(int width, int height) {
  FwObject obj = CreateImageDrawTarget(width, height);
  if (obj) SetDrawRecording(obj, true);
  return obj;
}

// Width and height are only the target's nominal size, used for the default clip and for
// GetDrawTargetSize, which is why they may go far beyond what an image surface allows. The kind
// differs from kSurfaceImage, so the functions that read pixels refuse this target.
FwObject CreateMetafileDrawTarget(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16777216 || height > 16777216 || !CairoReady()) return 0;
  // The pixels are of no use: one pixel keeps Cairo's work and memory at nothing while
  // this layer records the calls.
  cairo_surface_t *surface = Cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  FwObject obj = CreateFwObject(kFwKindWindow, kFwApplication);
  DrawSurface *s = Attach(obj, surface, kSurfaceRecording, width, height, true);
  if (!s) {
    DestroyFwObject(obj);
    return 0;
  }
  s->recording = true;
  return obj;
}

// Sizes are in points, and the target's whole-number size is rounded to the nearest: 595.276 x
// 841.89 becomes 595 x 842. The file is complete only once the surface is finished, by
// FinishFileDrawTarget or by destroying the target.
FwObject CreateFileDrawTarget(int kind, const char *path, double widthPoints,
                              double heightPoints) {
  if (!path || widthPoints <= 0 || heightPoints <= 0 || !CairoReady()) return 0;
  cairo_surface_t *surface = nullptr;
  switch (kind) {
    case kSurfacePdf:
      surface = Cairo().cairo_pdf_surface_create(path, widthPoints, heightPoints);
      break;
    case kSurfacePostScript:
      surface = Cairo().cairo_ps_surface_create(path, widthPoints, heightPoints);
      break;
    case kSurfaceSvg:
      surface = Cairo().cairo_svg_surface_create(path, widthPoints, heightPoints);
      break;
    default:
      // Leaves before the framework object is made, so there is nothing to undo.
      return 0;
  }
  FwObject obj = CreateFwObject(kFwKindWindow, kFwApplication);
  if (!Attach(obj, surface, kind, int(widthPoints + 0.5), int(heightPoints + 0.5), true)) {
    DestroyFwObject(obj);
    return 0;
  }
  return obj;
}

// Has to come before FinishFileDrawTarget, which closes the document and destroys the target.
// Kinds other than PDF are passed over in silence.
void SetFileDrawTargetTitle(FwObject target, const char *utf8) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || s->kind != kSurfacePdf || !utf8) return;
  Cairo().cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_TITLE, utf8);
}

// Returns 1 only if no drawing call put the context into an error state, which Cairo keeps once
// set, and the file was written out. The target is destroyed either way, so the caller must not
// use it again, whatever the result.
int FinishFileDrawTarget(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return 0;
  int ok = Cairo().cairo_status(s->cr) == CAIRO_STATUS_SUCCESS;
  if (s->kind != kSurfaceImage) {
    // Finished here and not left to FreeSurface, because a write error can be read only while the
    // surface still exists. The second finish there has no effect.
    Cairo().cairo_surface_finish(s->surface);
    ok = ok && Cairo().cairo_surface_status(s->surface) == CAIRO_STATUS_SUCCESS;
  }
  DestroyDrawTarget(target);
  return ok;
}

// Gives an existing window a surface. The window is not owned, so DestroyDrawTarget leaves it
// alive. Attaching again, as for a new size, replaces the former surface, and its tools, clip and
// record go with it.
int AttachImageSurface(FwObject window, int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || !CairoReady()) return 0;
  cairo_surface_t *surface = Cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (!Attach(window, surface, kSurfaceImage, width, height, false)) return 0;
  ClearDrawTarget(window, 0xFFFFFF);
  return 1;
}

bool HasDrawSurface(FwObject target) { return FindDrawSurface(target) != nullptr; }

// Does nothing for a target without a surface. The entry and the remembered lookup go first, so
// that if destroying the object leads back here, the same target is no longer found.
void DestroyDrawTarget(FwObject target) {
  auto &t = Table();
  auto it = t.byObject.find(target);
  if (it == t.byObject.end()) return;
  DrawSurface *s = it->second;
  t.byObject.erase(it);
  t.lastObject = 0;
  t.last = nullptr;
  // Read now, because FreeSurface deletes s.
  bool owns = s->ownsObject;
  FreeSurface(s);
  if (owns) DestroyFwObject(target);
}

void ShowDrawPage(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  if (s) Cairo().cairo_show_page(s->cr);
}

// Either pointer may be null; without a surface both sizes are 0.
void GetDrawTargetSize(FwObject target, int *width, int *height) {
  DrawSurface *s = FindDrawSurface(target);
  if (width) *width = s ? s->width : 0;
  if (height) *height = s ? s->height : 0;
}

int WriteDrawTargetPng(FwObject target, const char *path) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || s->kind != kSurfaceImage || !path) return 0;
  Cairo().cairo_surface_flush(s->surface);
  return Cairo().cairo_surface_write_to_png(s->surface, path) == CAIRO_STATUS_SUCCESS ? 1 : 0;
}

// The pointer is borrowed: it holds while the target lives, and later drawing changes what it
// shows. Rows are stride bytes apart, and the pixels are premultiplied, unlike those CallImageOf
// returns. Any out pointer may be null.
bool GetDrawTargetPixels(FwObject target, const unsigned char **data, int *width, int *height, int *stride,
                         bool *opaque) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || s->kind != kSurfaceImage) return false;
  Cairo().cairo_surface_flush(s->surface);
  if (data) *data = Cairo().cairo_image_surface_get_data(s->surface);
  if (width) *width = s->width;
  if (height) *height = s->height;
  if (stride) *stride = Cairo().cairo_image_surface_get_stride(s->surface);
  if (opaque) *opaque = Cairo().cairo_image_surface_get_format(s->surface) == CAIRO_FORMAT_RGB24;
  return true;
}

// An opaque target gives 0xRRGGBB and a transparent one premultiplied 0xAARRGGBB. A point outside
// gives 0, which is also what a black or fully transparent pixel gives, so callers that care must
// check the range first.
std::uint32_t GetDrawPixel(FwObject target, int x, int y) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || s->kind != kSurfaceImage || x < 0 || y < 0 || x >= s->width || y >= s->height)
    return 0;
  Cairo().cairo_surface_flush(s->surface);
  const unsigned char *data = Cairo().cairo_image_surface_get_data(s->surface);
  int stride = Cairo().cairo_image_surface_get_stride(s->surface);
  std::uint32_t px = reinterpret_cast<const std::uint32_t *>(data + y * stride)[x];
  // Cairo leaves the top byte of an RGB24 pixel undefined, so it is masked off.
  if (Cairo().cairo_image_surface_get_format(s->surface) == CAIRO_FORMAT_RGB24) return px & 0xFFFFFF;
  return px;
}

// Fills the whole surface whatever its clip; the save and restore bring the context's clip and
// operator back. The colour is opaque, so a transparent target is opaque afterwards. Nothing is
// recorded.
void ClearDrawTarget(FwObject target, std::uint32_t color) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return;
  Cairo().cairo_save(s->cr);
  Cairo().cairo_reset_clip(s->cr);
  // Replaces the pixels instead of blending with them.
  Cairo().cairo_set_operator(s->cr, CAIRO_OPERATOR_SOURCE);
  Cairo().cairo_set_source_rgb(s->cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                       (color & 0xFF) / 255.0);
  Cairo().cairo_paint(s->cr);
  Cairo().cairo_restore(s->cr);
}

// The context is lent, not given: the caller must not destroy it. Drawing through it bypasses the
// recording, and changes to its state stay unless the caller saves and restores them.
void *GetNativeDrawContext(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  return s ? s->cr : nullptr;
}

// Ends the use of the native context; marking the surface dirty makes Cairo see pixels that were
// changed without it.
void ReleaseNativeDrawContext(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  if (s) Cairo().cairo_surface_mark_dirty(s->surface);
}

// Turning recording off keeps the calls gathered so far, for TakeDrawRecord to fetch.
void SetDrawRecording(FwObject target, bool on) {
  DrawSurface *s = FindDrawSurface(target);
  if (s) s->recording = on;
}

// Swapping empties the target's record, so each call is handed out once and a recording that goes
// on starts afresh.
std::vector<FwDrawCall> TakeDrawRecord(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  std::vector<FwDrawCall> out;
  if (s) out.swap(s->record);
  return out;
}

// ---- State ----------------------------------------------------------------------------------

void SetPen(FwObject target, const FwPen *pen) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !pen) return;
  // Stored before recording, so the snapshot in the recorded call already has the new pen.
  s->tools.pen = *pen;
  RecordCall(s, "SetPen", {pen->width, pen->pattern, std::int32_t(pen->color)});
}

void SetBrush(FwObject target, const FwBrush *brush) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !brush) return;
  s->tools.brush = *brush;
  RecordCall(s, "SetBrush", {brush->pattern, std::int32_t(brush->color)});
}

// A target without a surface still fills the caller's struct, with defaults.
void GetDrawTools(FwObject target, FwDrawTools *tools) {
  DrawSurface *s = FindDrawSurface(target);
  if (!tools) return;
  if (!s) {
    *tools = FwDrawTools{FwPen{1, 2, 0, 0}, FwBrush{1, 0}, 0xFFFFFF, kBackOpaque, kRopCopyPen,
                         kFillAlternate};
    return;
  }
  *tools = s->tools;
}

void SetDrawTools(FwObject target, const FwDrawTools *tools) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !tools) return;
  s->tools = *tools;
  // The arguments name just three values; the full tools travel in the snapshot RecordCall takes.
  RecordCall(s, "SetDrawTools", {tools->pen.width, tools->pen.pattern, tools->brush.pattern});
}

// Returns the former colour so that the caller can put it back. This setter adds no call to a
// recording; the new value shows in the snapshot of the next recorded one.
std::uint32_t SetBackColor(FwObject target, std::uint32_t color) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return 0;
  std::uint32_t old = s->tools.backColor;
  s->tools.backColor = color;
  return old;
}

int SetBackMode(FwObject target, int mode) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return 0;
  int old = s->tools.backMode;
  // Any value other than kBackTransparent becomes opaque, so the field holds one of the two modes.
  s->tools.backMode = mode == kBackTransparent ? kBackTransparent : kBackOpaque;
  return old;
}

int SetRasterOp(FwObject target, int op) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return 0;
  int old = s->tools.rasterOp;
  // An unknown operation is ignored, and the current one is still returned. The test relies on the
  // kRop values running without gaps from kRopBlack to kRopContrastPen.
  if (op >= kRopBlack && op <= kRopContrastPen) s->tools.rasterOp = op;
  return old;
}

int GetRasterOp(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  return s ? s->tools.rasterOp : kRopCopyPen;
}

int SetFillMode(FwObject target, int mode) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return 0;
  int old = s->tools.fillMode;
  s->tools.fillMode = mode == kFillWinding ? kFillWinding : kFillAlternate;
  return old;
}

// A null rectangle lifts only the rectangle: a region set by SetClipRegion still applies. Context
// and fields must agree, hence ApplyClip at the end on both branches.
void SetClipRect(FwObject target, const IntRect *rect) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return;
  if (rect) {
    s->hasClip = true;
    s->clip = *rect;
    RecordCall(s, "SetClipRect", {rect->x1, rect->y1, rect->x2, rect->y2});
  } else {
    s->hasClip = false;
    RecordCall(s, "SetClipRect", {});
  }
  ApplyClip(s);
}

// Without a clip rectangle the whole surface stands in. A clip rectangle is returned as it was
// set, even where it reaches beyond the surface, and a region counts only by its bounding box.
void GetClipRect(FwObject target, IntRect *rect) {
  DrawSurface *s = FindDrawSurface(target);
  if (!rect) return;
  if (!s) {
    *rect = IntRect{0, 0, 0, 0};
    return;
  }
  IntRect whole{0, 0, s->width, s->height};
  if (s->hasClip) {
    *rect = s->clip;
  } else {
    *rect = whole;
  }
  if (s->clipRegion) {
    cairo_rectangle_int_t e;
    Cairo().cairo_region_get_extents(s->clipRegion, &e);
    IntRect r{e.x, e.y, e.x + e.width, e.y + e.height};
    IntersectRects(rect, rect, &r);
  }
}

// Saves the clip for SetClipState. The state gets its own reference to the region, which keeps the
// region alive if the target's clip is replaced meanwhile; that reference is given up by restoring
// the state.
void GetClipState(FwObject target, FwClipState *state) {
  DrawSurface *s = FindDrawSurface(target);
  if (!state) return;
  state->hasClip = s && s->hasClip;
  state->rect = s ? s->clip : IntRect{0, 0, 0, 0};
  state->region = s ? s->clipRegion : nullptr;
  if (state->region)
    state->region = Cairo().cairo_region_reference(static_cast<cairo_region_t *>(state->region));
}

void SetClipState(FwObject target, const FwClipState *state) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !state) return;
  s->hasClip = state->hasClip != 0;
  s->clip = state->rect;
  // Right even when the saved region is the current one: the target's reference and the state's
  // are two, this drops the first, and the second is adopted below.
  if (s->clipRegion) Cairo().cairo_region_destroy(s->clipRegion);
  s->clipRegion = nullptr;
  if (state->region) {
    // The saved state hands its reference to the region back: a state is restored once.
    s->clipRegion = static_cast<cairo_region_t *>(state->region);
  }
  RecordCall(s, "SetClipState", {state->hasClip, state->rect.x1, state->rect.y1, state->rect.x2,
                                 state->rect.y2});
  ApplyClip(s);
}

// Marks the area that needs redrawing, the whole surface when none is given. It only steers
// IsUpdateNeeded and does not clip the drawing.
void BeginWinRepaint(FwObject target, const IntRect *update) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return;
  s->repainting = true;
  s->update = update ? *update : IntRect{0, 0, s->width, s->height};
}

void EndWinRepaint(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  if (s) s->repainting = false;
}

// Edges are exclusive, so touching is not overlapping: with an area ending at x2 = 100, a
// rectangle starting at x1 = 100 needs no update. Outside a repaint the whole surface is the area.
bool IsUpdateNeeded(FwObject target, const IntRect *rect) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !rect) return false;
  IntRect area = s->repainting ? s->update : IntRect{0, 0, s->width, s->height};
  return !(rect->x1 >= area.x2 || rect->x2 <= area.x1 || rect->y1 >= area.y2 ||
           rect->y2 <= area.y1);
}

int GetSmoothingMode(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  return s ? s->smoothing : 0;
}

// Only mode 2 smooths. Other values are stored and returned as given but draw without
// antialiasing.
int SetSmoothingMode(FwObject target, int mode) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return 0;
  int old = s->smoothing;
  s->smoothing = mode;
  Cairo().cairo_set_antialias(s->cr, mode == 2 ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_NONE);
  return old;
}

// Returns the mode to hand to EndSmoothDraw, so nested pairs restore the right one.
int BeginSmoothDraw(FwObject target) { return SetSmoothingMode(target, 2); }

void EndSmoothDraw(FwObject target, int previous) { SetSmoothingMode(target, previous); }

namespace {

// A window's display quality lives in attributes of its framework object.
enum WindowSmoothingAttr : int {
  kAttrEnhanced = 20050,
  kAttrTextSmoothing = 20051,
  kAttrImageSmoothing = 20052,
  kAttrVectorSmoothing = 20053,
};

// The existence test comes first, so a window that has been destroyed in the meantime reads as 0.
int WindowAttr(FwObject window, int key) {
  return window && FwObjectExists(window) ? static_cast<int>(GetWinAttr(window, key)) : 0;
}

}  // namespace

int GetEnhancedRendering(FwObject window) { return WindowAttr(window, kAttrEnhanced); }
int GetTextSmoothing(FwObject window) { return WindowAttr(window, kAttrTextSmoothing); }
int GetImageSmoothing(FwObject window) { return WindowAttr(window, kAttrImageSmoothing); }
int GetVectorSmoothing(FwObject window) { return WindowAttr(window, kAttrVectorSmoothing); }

// Values out of range are stored as 0: a text of 2 or an image of 3 counts as off, while image
// keeps 1 and 2 apart. The getters can thus pass the attributes on unchecked.
void SetWindowSmoothing(FwObject window, int enhanced, int text, int image, int vector) {
  if (!window || !FwObjectExists(window)) return;
  SetWinAttr(window, kAttrEnhanced, enhanced ? 1 : 0);
  SetWinAttr(window, kAttrTextSmoothing, text == 1 ? 1 : 0);
  SetWinAttr(window, kAttrImageSmoothing, image == 1 || image == 2 ? image : 0);
  SetWinAttr(window, kAttrVectorSmoothing, vector == 1 ? 1 : 0);
}

// The vector part is derived from the smoothing mode, so a mode other than 2 reads as 0. Without a
// surface the struct's own defaults are returned.
FwTargetSmoothing GetTargetSmoothing(FwObject target) {
  FwTargetSmoothing out;
  if (DrawSurface *s = FindDrawSurface(target)) {
    out.vector = s->smoothing == 2 ? 1 : 0;
    out.text = s->textSmoothing;
    out.image = s->imageSmoothing;
  }
  return out;
}

// Here -1 means not set: for images it leaves the choice of filter to the caller of the drawing
// function. An image of 5 becomes -1 and a text of 7 becomes 1. The vector part has no such state;
// anything but 1 turns smoothing off.
void SetTargetSmoothing(FwObject target, const FwTargetSmoothing &smoothing) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return;
  SetSmoothingMode(target, smoothing.vector == 1 ? 2 : 0);
  s->textSmoothing = smoothing.text < 0 ? -1 : smoothing.text ? 1 : 0;
  s->imageSmoothing = smoothing.image < 0 || smoothing.image > 2 ? -1 : smoothing.image;
}

FwTargetSmoothing WindowTargetSmoothing(FwObject window) {
  FwTargetSmoothing out;
  // With enhanced rendering off the other attributes are not consulted, and the result stays at
  // the struct's defaults.
  if (!GetEnhancedRendering(window)) return out;
  out.vector = GetVectorSmoothing(window);
  out.text = GetTextSmoothing(window);
  out.image = GetImageSmoothing(window);
  return out;
}

int GetDrawAlpha(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  return s ? s->alpha : 255;
}

// Clamped, so 300 is kept as 255. Without a surface the answer is 255, the same as GetDrawAlpha
// gives.
int SetDrawAlpha(FwObject target, int alpha) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return 255;
  int old = s->alpha;
  s->alpha = std::clamp(alpha, 0, 255);
  return old;
}

// ---- Off-screen bitmaps ------------------------------------------------------------------------

FwObject BeginBitmapDraw(int width, int height) {
  return CreateImageDrawTarget(width, height, true);
}

// Turns the target into a bitmap without copying pixels. The reference must be taken before the
// target is destroyed, or the surface would go with it. The caller owns that reference and ends it
// with DestroyBitmap. A target that is not an image gives null and stays alive.
FwBitmap EndBitmapDraw(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || s->kind != kSurfaceImage) return nullptr;
  Cairo().cairo_surface_flush(s->surface);
  cairo_surface_t *bitmap = Cairo().cairo_surface_reference(s->surface);
  DestroyDrawTarget(target);
  return bitmap;
}

// The pixels of an image surface, straight alpha (RGB24 surfaces are opaque).
std::shared_ptr<FwCallImage> CallImageOf(cairo_surface_t *surface) {
  auto image = std::make_shared<FwCallImage>();
  Cairo().cairo_surface_flush(surface);
  const int w = Cairo().cairo_image_surface_get_width(surface);
  const int h = Cairo().cairo_image_surface_get_height(surface);
  const unsigned char *data = Cairo().cairo_image_surface_get_data(surface);
  // The result is never a null pointer; a surface without pixels gives an empty image.
  if (!data || w <= 0 || h <= 0) return image;
  const bool alpha = Cairo().cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  const int stride = Cairo().cairo_image_surface_get_stride(surface);
  image->width = w;
  image->height = h;
  image->argb.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const std::uint32_t *>(data + static_cast<std::size_t>(stride) * y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];
      if (!alpha) {
        // The top byte of RGB24 is undefined, so full alpha is set.
        p |= 0xFF000000u;
      } else {
        const std::uint32_t a = p >> 24;
        if (a == 0) {
          p = 0;
        } else if (a < 255) {
          // Undoes the premultiplication, rounding to nearest: with a = 128, a stored 64 becomes
          // (64 * 255 + 64) / 128 = 128. The cap covers a channel larger than its alpha, which
          // would otherwise spill into the next one.
          auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
          p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
      }
      image->argb[static_cast<std::size_t>(y) * w + x] = p;
    }
  }
  return image;
}

namespace {

// Adds the picture to the call RecordCall has just appended. The test for recording is needed here
// too, since without a new call back() would be an older entry or nothing at all.
void RecordImage(DrawSurface *s, const IntRect &dest, bool smooth,
                 std::shared_ptr<const FwCallImage> image) {
  if (!s->recording) return;
  RecordCall(s, "DrawImage", {dest.x1, dest.y1, dest.x2, dest.y2, smooth ? 1 : 0});
  s->record.back().image = std::move(image);
}

}  // namespace

// An image without pixels counts as opaque.
bool FwCallImage::Opaque() const {
  for (std::uint32_t p : argb)
    if ((p >> 24) != 0xFF) return false;
  return true;
}

void DrawBitmap(FwObject target, FwBitmap bitmap, std::int32_t x, std::int32_t y) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !bitmap) return;
  auto *surface = static_cast<cairo_surface_t *>(bitmap);
  // The recording gets its own unpacked copy of the pixels, so the bitmap can be destroyed before
  // playback. The drawing below still goes ahead on the target's surface.
  if (s->recording) {
    const int w = Cairo().cairo_image_surface_get_width(surface);
    const int h = Cairo().cairo_image_surface_get_height(surface);
    RecordImage(s, IntRect{x, y, x + w, y + h}, false, CallImageOf(surface));
  }
  Cairo().cairo_save(s->cr);
  Cairo().cairo_set_source_surface(s->cr, surface, x, y);
  // cairo_paint takes no opacity, so a translucent target needs the other call.
  if (s->alpha >= 255)
    Cairo().cairo_paint(s->cr);
  else
    Cairo().cairo_paint_with_alpha(s->cr, s->alpha / 255.0);
  Cairo().cairo_restore(s->cr);
}

namespace {

// The premultiplied form of a pixel (0xAARRGGBB, not premultiplied) as Cairo takes it.
inline std::uint32_t Premultiplied(std::uint32_t p) {
  // Each colour is scaled by alpha and rounded to nearest: in 0x80FF0000 red becomes (255 * 128 +
  // 127) / 255 = 128, giving 0x80800000. Alpha 255 and alpha 0 need no arithmetic.
  const std::uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
}

// Draws the surface of a picture into `s` as DrawImagePixels says; false when nothing is to
// be drawn. The picture's pixels are left to the caller.
bool PrepareImageDraw(DrawSurface *s, const std::uint32_t *argb, int width, int height, const IntRect *dest,
                      bool *smooth, cairo_filter_t *filter) {
  // Covers a missing surface as well; DrawImagePixels and DrawOwnImagePixels pass on what
  // FindDrawSurface gave them without a test of their own. The sizes must be positive because
  // PaintImageSurface divides by them.
  if (!s || !argb || !dest || width <= 0 || height <= 0 || dest->x2 <= dest->x1 || dest->y2 <= dest->y1)
    return false;
  // The target's image smoothing, when set, decides over the caller's.
  *filter = *smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST;
  // smooth is updated along with the filter, so that the recorded call carries the choice that was
  // really used.
  if (s->imageSmoothing >= 0) {
    *filter = s->imageSmoothing == 0   ? CAIRO_FILTER_NEAREST
              : s->imageSmoothing == 1 ? CAIRO_FILTER_BILINEAR
                                       : CAIRO_FILTER_BEST;
    *smooth = s->imageSmoothing != 0;
  }
  if (s->recording) {
    auto image = std::make_shared<FwCallImage>();
    image->width = width;
    image->height = height;
    // Copied before anything is painted, because DrawOwnImagePixels afterwards overwrites the
    // array with premultiplied values.
    image->argb.assign(argb, argb + static_cast<std::size_t>(width) * height);
    RecordImage(s, *dest, *smooth, std::move(image));
  }
  // A metafile target is done once the call is recorded; its single pixel is not worth painting.
  return s->kind != kSurfaceRecording;
}

void PaintImageSurface(DrawSurface *s, cairo_surface_t *picture, int width, int height, const IntRect *dest,
                       cairo_filter_t filter) {
  Cairo().cairo_save(s->cr);
  Cairo().cairo_translate(s->cr, dest->x1, dest->y1);
  // Scales picture units to the destination: a picture 100 wide on a rectangle 250 wide gets a
  // factor of 2.5, and the rectangle below is then given in the picture's own size.
  Cairo().cairo_scale(s->cr, double(dest->x2 - dest->x1) / width, double(dest->y2 - dest->y1) / height);
  Cairo().cairo_set_source_surface(s->cr, picture, 0, 0);
  Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(s->cr), filter);
  Cairo().cairo_rectangle(s->cr, 0, 0, width, height);
  // cairo_fill takes no opacity, so the rectangle becomes a clip and the picture is painted
  // through it. The restore lifts that clip again.
  if (s->alpha < 255) {
    Cairo().cairo_clip(s->cr);
    Cairo().cairo_paint_with_alpha(s->cr, s->alpha / 255.0);
  } else {
    Cairo().cairo_fill(s->cr);
  }
  Cairo().cairo_restore(s->cr);
}

// Paints a copy of the pixels, premultiplied.
void PaintImageCopy(DrawSurface *s, const std::uint32_t *argb, int width, int height, const IntRect *dest,
                    cairo_filter_t filter) {
  cairo_surface_t *picture = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (Cairo().cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(picture);
    return;
  }
  Cairo().cairo_surface_flush(picture);
  unsigned char *data = Cairo().cairo_image_surface_get_data(picture);
  const int stride = Cairo().cairo_image_surface_get_stride(picture);
  for (int y = 0; y < height; ++y) {
    // Rows are placed by Cairo's stride, while the caller's array is packed at width pixels a row.
    auto *row = reinterpret_cast<std::uint32_t *>(data + static_cast<std::size_t>(stride) * y);
    for (int x = 0; x < width; ++x) row[x] = Premultiplied(argb[static_cast<std::size_t>(y) * width + x]);
  }
  Cairo().cairo_surface_mark_dirty(picture);
  PaintImageSurface(s, picture, width, height, dest, filter);
  // If the target still needs the picture, as a document surface may, it holds a reference of its
  // own.
  Cairo().cairo_surface_destroy(picture);
}

}  // namespace

// The caller's pixels are only read; DrawOwnImagePixels is the variant that works in the array
// itself.
void DrawImagePixels(FwObject target, const std::uint32_t *argb, int width, int height,
                     const IntRect *dest, bool smooth) {
  DrawSurface *s = FindDrawSurface(target);
  cairo_filter_t filter;
  if (PrepareImageDraw(s, argb, width, height, dest, &smooth, &filter)) PaintImageCopy(s, argb, width, height, dest, filter);
}

// Asks the context for the real surface type as well as the stored kind. Recording targets are
// excluded even when they have pixels of their own.
bool IsImmediateImageTarget(FwObject target) {
  DrawSurface *s = FindDrawSurface(target);
  return s && !s->recording && s->kind != kSurfaceRecording && s->cr &&
         Cairo().cairo_surface_get_type(Cairo().cairo_get_target(s->cr)) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Avoids a copy by premultiplying in the caller's array and letting Cairo read it there. Whether
// that happens depends on the target, so after the call the caller must not count on the array's
// contents.
void DrawOwnImagePixels(FwObject target, std::uint32_t *argb, int width, int height, const IntRect *dest,
                        bool smooth) {
  DrawSurface *s = FindDrawSurface(target);
  cairo_filter_t filter;
  if (!PrepareImageDraw(s, argb, width, height, dest, &smooth, &filter)) return;
  // Only an image target is painted at once; a document surface (PDF, PostScript, SVG) may
  // keep its source till the page ends, so it gets a picture of its own.
  const int stride = width * 4;
  // Cairo accepts outside memory only with a stride that suits it; when the packed rows do not
  // match, the pixels are copied too.
  if (Cairo().cairo_surface_get_type(Cairo().cairo_get_target(s->cr)) != CAIRO_SURFACE_TYPE_IMAGE ||
      Cairo().cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != stride) {
    PaintImageCopy(s, argb, width, height, dest, filter);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < n; ++i) argb[i] = Premultiplied(argb[i]);
  cairo_surface_t *picture = Cairo().cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(argb),
                                                                        CAIRO_FORMAT_ARGB32, width, height, stride);
  if (Cairo().cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS)
    PaintImageSurface(s, picture, width, height, dest, filter);
  // The picture merely borrows the array. It is released before returning, so the caller can free
  // the pixels at once.
  Cairo().cairo_surface_destroy(picture);
}

// Drops one reference; the pixels go with the last one. Null is allowed.
void DestroyBitmap(FwBitmap bitmap) {
  if (bitmap) Cairo().cairo_surface_destroy(static_cast<cairo_surface_t *>(bitmap));
}

}  // namespace cv

namespace cv {

// Copies the region, so the caller keeps and frees its own, unlike SetClipState, which takes over
// the reference in the state. Null removes the region and leaves the clip rectangle in force. The
// recorded argument says only whether there is a region; its bounding box is in the call's clip.
void SetClipRegion(FwObject target, void *region) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return;
  if (s->clipRegion) Cairo().cairo_region_destroy(s->clipRegion);
  s->clipRegion = region ? Cairo().cairo_region_copy(static_cast<cairo_region_t *>(region)) : nullptr;
  RecordCall(s, "SetClipRegion", {region ? 1 : 0});
  ApplyClip(s);
}

}  // namespace cv
