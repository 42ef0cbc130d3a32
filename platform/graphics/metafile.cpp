// Metafile pictures: taken from a metafile target's recording, converted between the two
// formats, and drawn again from their calls.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/graphics/graphics_internal.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/text.h"

namespace cv {

// A metafile here is a list of recorded drawing calls plus bits encoded from them, and the
// functions below work from the calls, not from the bits. Recording ends in EndMetafileDraw, which
// takes the calls out of the drawing target before destroying it. ReplayDrawCalls turns calls back
// into drawing, and RasteriseDrawCall builds on it: CallBounds finds the area, MoveCall shifts a
// copy of the call to the origin, and the replay onto a small image gives the pixels. Those three
// helpers each decode the argument list by operation name, so a new operation or a changed layout
// must be handled in all of them.
FwObject BeginMetafileDraw(int width, int height) { return CreateMetafileDrawTarget(width, height); }

// The result belongs to the caller, who frees it with DeleteMetafile. When the target is refused,
// nothing is destroyed and it stays with the caller.
FwMetafile *EndMetafileDraw(FwObject target, int dpiX, int dpiY) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || s->kind != kSurfaceRecording) return nullptr;
  auto *m = new FwMetafile;
  m->kind = kMetafileEmf;
  // The size and the calls are copied out while the target still exists, since s must not be used
  // after DestroyDrawTarget.
  m->width = s->width;
  m->height = s->height;
  // A zero or negative resolution falls back to 96 pixels per inch.
  m->dpiX = dpiX > 0 ? dpiX : 96;
  m->dpiY = dpiY > 0 ? dpiY : 96;
  m->calls = TakeDrawRecord(target);
  DestroyDrawTarget(target);
  m->bits = EncodeEnhancedMetafile(m->calls, m->width, m->height, m->dpiX, m->dpiY);
  return m;
}

void DeleteMetafile(FwMetafile *metafile) { delete metafile; }

// Works on a full copy and encodes its calls afresh, so the source keeps its own kind and bits and
// the two are deleted separately. A side of exactly 32767 is still accepted.
FwMetafile *ConvertToWindowsMetafile(const FwMetafile *metafile) {
  if (!metafile || metafile->width > 32767 || metafile->height > 32767) return nullptr;
  auto *m = new FwMetafile(*metafile);
  m->kind = kMetafileWmf;
  m->bits = EncodeWindowsMetafile(m->calls, m->width, m->height);
  return m;
}

// Each call carries its complete drawing state, which is set before the call is drawn, so the
// result doesn't depend on what the previous call left behind. A call with an unknown operation or
// too few arguments draws nothing and the loop goes on.
void ReplayDrawCalls(FwObject target, const std::vector<FwDrawCall> &calls) {
  if (!FindDrawSurface(target)) return;
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  const int savedAlpha = GetDrawAlpha(target);
  // This attribute belongs to the application, not to the target, so it has to be put back at the
  // end or it would affect drawing elsewhere.
  const std::intptr_t savedTransparent = GetWinAttr(kFwApplication, kFwAttrFillTransparent);
  for (const FwDrawCall &call : calls) {
    const std::vector<std::int32_t> &a = call.args;
    FwDrawTools tools{call.pen, call.brush, call.backColor, call.backMode, call.rasterOp,
                      call.fillMode};
    SetDrawTools(target, &tools);
    SetDrawAlpha(target, call.alpha);
    SetWinAttr(kFwApplication, kFwAttrFillTransparent, call.fillTransparent ? 1 : 0);
    SetClipRect(target, call.clipped ? &call.clip : nullptr);
    // Views the integers from an index on as points; this relies on IntPoint being two packed
    // 32-bit integers, x then y.
    auto points = [&](std::size_t from) {
      return reinterpret_cast<const IntPoint *>(a.data() + from);
    };
    const std::string &op = call.op;
    // Arguments 0 to 3 as a rectangle, or zeros when the list is shorter, so that building it
    // never reads past the end.
    const IntRect r{a.size() > 3 ? a[0] : 0, a.size() > 3 ? a[1] : 0, a.size() > 3 ? a[2] : 0,
                    a.size() > 3 ? a[3] : 0};
    if (op == "DrawLine" && a.size() >= 4) {
      DrawLine(target, a[0], a[1], a[2], a[3]);
    } else if ((op == "DrawPolyline" || op == "DrawPolygon") && !a.empty() && a[0] > 0 &&
               a.size() >= 1 + 2 * std::size_t(a[0])) {
      if (op == "DrawPolyline") DrawPolyline(target, points(1), a[0]);
      else DrawPolygon(target, points(1), a[0]);
    } else if (op == "DrawPolyPolygon" && !a.empty() && a[0] >= 0 &&
               a.size() >= 2 + std::size_t(a[0])) {
      // The first argument is the number of rings less one, followed by the ring sizes and then
      // the points. For rings of 3 and 4 points the list is 1, 3, 4 and 14 coordinates: 1 + 2 + 2
      // * 7 = 17 integers. The branch condition already ensures that the sizes can be read; the
      // sum then checks the points.
      const std::size_t rings = std::size_t(a[0]) + 1;
      std::size_t total = 0;
      for (std::size_t i = 0; i < rings; ++i) total += a[1 + i] > 0 ? a[1 + i] : 0;
      if (a.size() >= 1 + rings + 2 * total)
        DrawPolyPolygon(target, a[0], a.data() + 1, points(1 + rings));
    } else if (op == "DrawRect" && a.size() >= 4) {
      DrawIntRect(target, &r);
    } else if (op == "DrawEllipse" && a.size() >= 4) {
      DrawEllipse(target, &r);
    } else if (op == "DrawRoundRect" && a.size() >= 6) {
      DrawRoundRect(target, &r, a[4], a[5]);
    } else if (op == "DrawArc" && a.size() >= 8) {
      DrawArc(target, &r, a[4], a[5], a[6], a[7]);
    } else if (op == "DrawPie" && a.size() >= 8) {
      DrawPie(target, &r, a[4], a[5], a[6], a[7]);
    } else if (op == "DrawImage" && a.size() >= 5 && call.image) {
      DrawImagePixels(target, call.image->argb.data(), call.image->width, call.image->height, &r,
                      a[4] != 0);
    } else if ((op == "DrawText" || op == "DrawTextEffects") && a.size() >= 3) {
      FwLogFont font{};
      font.height = call.font.height;
      font.width = call.font.width;
      font.escapement = call.font.escapement;
      font.orientation = call.font.escapement;
      font.weight = call.font.weight;
      font.italic = call.font.italic;
      font.underline = call.font.underline;
      font.strikeOut = call.font.strikeOut;
      font.charSet = call.font.charSet;
      // Copies at most one character less than the array holds; the zero-initialised font supplies
      // the terminator when a long name is cut.
      std::strncpy(font.faceName, call.font.face.c_str(), sizeof font.faceName - 1);
      SelectWinFont(target, &font, call.font.textColor, call.font.backColor, call.font.opaque);
      DrawWinText(target, a[0], a[1], call.text.data(), static_cast<int>(call.text.size()));
    }
  }
  // The clip is cleared rather than put back, unlike the tools, opacity and attribute restored
  // after it.
  SetClipRect(target, nullptr);
  SetDrawTools(target, &saved);
  SetDrawAlpha(target, savedAlpha);
  SetWinAttr(kFwApplication, kFwAttrFillTransparent, savedTransparent);
}

namespace {

// The box a call can touch (right and bottom exclusive), before clipping.
bool CallBounds(const FwDrawCall &call, IntRect *box) {
  const std::vector<std::int32_t> &a = call.args;
  const std::string &op = call.op;
  // The box starts inside out, so the first point sets all four sides, and x1 > x2 afterwards
  // means that no point was added. The sums use 64 bits because recorded coordinates may lie near
  // the 32-bit limits.
  std::int64_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
  auto add = [&](std::int64_t x, std::int64_t y) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  };
  auto addPoints = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count && from + 2 * i + 1 < a.size(); ++i)
      add(a[from + 2 * i], a[from + 2 * i + 1]);
  };
  if (op == "DrawLine" || op == "DrawRect" || op == "DrawEllipse" || op == "DrawRoundRect" ||
      op == "DrawArc" || op == "DrawPie" || op == "DrawImage") {
    // For arcs and pies only the rectangle counts; the two further points are left out of the box,
    // although MoveCall has to shift them.
    if (a.size() < 4) return false;
    addPoints(0, 2);
  } else if (op == "DrawPolyline" || op == "DrawPolygon") {
    if (a.empty() || a[0] <= 0) return false;
    addPoints(1, static_cast<std::size_t>(a[0]));
  } else if (op == "DrawPolyPolygon") {
    if (a.empty() || a[0] < 0) return false;
    const std::size_t rings = static_cast<std::size_t>(a[0]) + 1;
    std::size_t total = 0;
    for (std::size_t i = 0; i < rings && 1 + i < a.size(); ++i) total += a[1 + i] > 0 ? a[1 + i] : 0;
    addPoints(1 + rings, total);
  } else if ((op == "DrawText" || op == "DrawTextEffects") && a.size() >= 3) {
    // Text may turn about its corner: the square its cell can sweep.
    std::int64_t reach = call.font.ascent + call.font.descent;
    // With ascent 12, descent 4 and three advances of 8 the reach is 40, so text at (100, 50)
    // covers 60 to 140 across and 10 to 90 down before the margin. Negative advances count as zero
    // to keep the reach from shrinking.
    for (std::int32_t advance : call.advances) reach += std::max(advance, 0);
    add(std::int64_t(a[0]) - reach, std::int64_t(a[1]) - reach);
    add(std::int64_t(a[0]) + reach, std::int64_t(a[1]) + reach);
  } else {
    return false;
  }
  if (x1 > x2) return false;
  // Room for the pen's width and soft edges, plus one because right and bottom are exclusive. A
  // line from (10, 10) to (20, 10) with a pen of width 1 gets a margin of 3 and the box 7, 7, 24,
  // 14.
  const std::int64_t margin = std::max(call.pen.width, 1) + 2;
  x1 -= margin;
  y1 -= margin;
  x2 += margin + 1;
  y2 += margin + 1;
  // Limiting to half the 32-bit range keeps the difference of two sides within 32 bits.
  auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  *box = IntRect{clamp(x1), clamp(y1), clamp(x2), clamp(y2)};
  return true;
}

// The call moved by (-dx, -dy).
void MoveCall(FwDrawCall *call, std::int32_t dx, std::int32_t dy) {
  std::vector<std::int32_t> &a = call->args;
  const std::string &op = call->op;
  auto movePoints = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count && from + 2 * i + 1 < a.size(); ++i) {
      a[from + 2 * i] -= dx;
      a[from + 2 * i + 1] -= dy;
    }
  };
  if (op == "DrawLine" || op == "DrawRect" || op == "DrawEllipse" || op == "DrawRoundRect" ||
      op == "DrawImage") {
    movePoints(0, 2);
  } else if (op == "DrawArc" || op == "DrawPie") {
    movePoints(0, 4);
  } else if (op == "DrawPolyline" || op == "DrawPolygon") {
    movePoints(1, static_cast<std::size_t>(a[0]));
  } else if (op == "DrawPolyPolygon") {
    const std::size_t rings = static_cast<std::size_t>(a[0]) + 1;
    std::size_t total = 0;
    for (std::size_t i = 0; i < rings && 1 + i < a.size(); ++i) total += a[1 + i] > 0 ? a[1 + i] : 0;
    movePoints(1 + rings, total);
  } else {
    // Text has a single position, its first two arguments.
    movePoints(0, 1);
  }
  // The clip is in the same coordinates as the figure, so it must move along with it.
  call->clip.x1 -= dx;
  call->clip.x2 -= dx;
  call->clip.y1 -= dy;
  call->clip.y2 -= dy;
}

}  // namespace

bool RasteriseDrawCall(const FwDrawCall &call, int width, int height, IntRect *dest,
                       FwCallImage *image) {
  IntRect box{};
  if (!CallBounds(call, &box)) return false;
  IntRect limit{0, 0, width, height};
  if (call.clipped) {
    // The recorded clip's right and bottom are exclusive, as the surface's clip is.
    limit.x1 = std::max(limit.x1, call.clip.x1);
    limit.y1 = std::max(limit.y1, call.clip.y1);
    limit.x2 = std::min(limit.x2, call.clip.x2);
    limit.y2 = std::min(limit.y2, call.clip.y2);
  }
  // The box is cut to the picture and the clip before the image is made, so a far-off or huge
  // figure doesn't need an image of its full size. Nothing left means there is nothing to draw.
  box.x1 = std::max(box.x1, limit.x1);
  box.y1 = std::max(box.y1, limit.y1);
  box.x2 = std::min(box.x2, limit.x2);
  box.y2 = std::min(box.y2, limit.y2);
  if (box.x2 <= box.x1 || box.y2 <= box.y1) return false;
  const int w = box.x2 - box.x1, h = box.y2 - box.y1;
  FwObject target = CreateImageDrawTarget(w, h, true);
  if (!target) return false;
  FwDrawCall moved = call;
  // Drawn at full opacity because the caller blends the finished picture at the call's own
  // opacity; keeping it here would apply it twice.
  moved.alpha = 255;
  // The line boxed at 7, 7, 24, 14 is drawn from (3, 3) to (13, 3) on a 17 x 7 image, and dest
  // tells the caller where that image belongs.
  MoveCall(&moved, box.x1, box.y1);
  ReplayDrawCalls(target, {moved});
  DrawSurface *surface = FindDrawSurface(target);
  // The pixels are copied out before the target and its surface are destroyed.
  if (surface) *image = *CallImageOf(surface->surface);
  // A picture whose pixels are all fully clear counts as touching nothing. The outputs may have
  // been written by then, so they mean something only when the answer is true.
  bool any = false;
  for (std::uint32_t p : image->argb) any = any || (p >> 24) != 0;
  DestroyDrawTarget(target);
  *dest = box;
  return any;
}

}  // namespace cv
