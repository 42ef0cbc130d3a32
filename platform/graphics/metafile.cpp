// Metafile pictures: taken from a metafile target's recording, converted between the two
// formats, and drawn again from their calls.
#include <cstring>

#include "platform/graphics/graphics_internal.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/text.h"

namespace cv {

FwObject BeginMetafileDraw(int width, int height) { return CreateMetafileDrawTarget(width, height); }

FwMetafile *EndMetafileDraw(FwObject target, int dpiX, int dpiY) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || s->kind != kSurfaceRecording) return nullptr;
  auto *m = new FwMetafile;
  m->kind = kMetafileEmf;
  m->width = s->width;
  m->height = s->height;
  m->dpiX = dpiX > 0 ? dpiX : 96;
  m->dpiY = dpiY > 0 ? dpiY : 96;
  m->calls = TakeDrawRecord(target);
  DestroyDrawTarget(target);
  m->bits = EncodeEnhancedMetafile(m->calls, m->width, m->height, m->dpiX, m->dpiY);
  return m;
}

void DeleteMetafile(FwMetafile *metafile) { delete metafile; }

FwMetafile *ConvertToWindowsMetafile(const FwMetafile *metafile) {
  if (!metafile || metafile->width > 32767 || metafile->height > 32767) return nullptr;
  auto *m = new FwMetafile(*metafile);
  m->kind = kMetafileWmf;
  m->bits = EncodeWindowsMetafile(m->calls, m->width, m->height);
  return m;
}

void ReplayDrawCalls(FwObject target, const std::vector<FwDrawCall> &calls) {
  if (!FindDrawSurface(target)) return;
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  const int savedAlpha = GetDrawAlpha(target);
  const std::intptr_t savedTransparent = GetWinAttr(kFwApplication, kFwAttrFillTransparent);
  for (const FwDrawCall &call : calls) {
    const std::vector<std::int32_t> &a = call.args;
    FwDrawTools tools{call.pen, call.brush, call.backColor, call.backMode, call.rasterOp,
                      call.fillMode};
    SetDrawTools(target, &tools);
    SetDrawAlpha(target, call.alpha);
    SetWinAttr(kFwApplication, kFwAttrFillTransparent, call.fillTransparent ? 1 : 0);
    SetClipRect(target, call.clipped ? &call.clip : nullptr);
    auto points = [&](std::size_t from) {
      return reinterpret_cast<const IntPoint *>(a.data() + from);
    };
    const std::string &op = call.op;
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
      const std::size_t rings = std::size_t(a[0]) + 1;
      std::size_t total = 0;
      for (std::size_t i = 0; i < rings; ++i) total += a[1 + i] > 0 ? a[1 + i] : 0;
      if (a.size() >= 1 + rings + 2 * total)
        DrawPolyPolygon(target, a[0], a.data() + 1, points(1 + rings));
    } else if (op == "DrawRect" && a.size() >= 4) {
      DrawRect(target, &r);
    } else if (op == "DrawEllipse" && a.size() >= 4) {
      DrawEllipse(target, &r);
    } else if (op == "DrawRoundRect" && a.size() >= 6) {
      DrawRoundRect(target, &r, a[4], a[5]);
    } else if (op == "DrawArc" && a.size() >= 8) {
      DrawArc(target, &r, a[4], a[5], a[6], a[7]);
    } else if (op == "DrawPie" && a.size() >= 8) {
      DrawPie(target, &r, a[4], a[5], a[6], a[7]);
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
      std::strncpy(font.faceName, call.font.face.c_str(), sizeof font.faceName - 1);
      SelectWinFont(target, &font, call.font.textColor, call.font.backColor, call.font.opaque);
      DrawWinText(target, a[0], a[1], call.text.data(), static_cast<int>(call.text.size()));
    }
  }
  SetClipRect(target, nullptr);
  SetDrawTools(target, &saved);
  SetDrawAlpha(target, savedAlpha);
  SetWinAttr(kFwApplication, kFwAttrFillTransparent, savedTransparent);
}

}  // namespace cv
