// Text objects and label text boxes: a text object is drawn line by line in the font fitted
// to its box, each line justified within the box and turned with the object's angle, lines
// advancing by the line step times the spacing; a curved text draws its laid-out glyph run.
// Labels are boxes placed at an anchor by position code, offset and angle.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/guide_path.h"
#include "foundation/mbstring.h"
#include "render/text_objects.h"
#include "render/text_output.h"

namespace cv {

namespace {

IntPoint Round(const DblPoint &p) {
  return IntPoint{static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y))};
}

int PositionCode(const ObjectRecord *r) { return static_cast<int>((r->u.text.textFlags & kTextBits9to12) >> 9); }
int Justification(const ObjectRecord *r) { return static_cast<int>((r->u.text.textFlags & kTextJustifyMask) >> 1); }
int Spacing(const ObjectRecord *r) { return static_cast<int>((r->u.text.textFlags & kTextSpacingMask) >> 3); }

void DrawGreekBox(FwObject window, const FontStyle *font, const DblRect &box, int angle) {
  FwDrawTools keep;
  GetDrawTools(window, &keep);
  FwPen pen{0, 1, 0, 0};
  SetPen(window, &pen);
  ApplyBrushStyle(window, BrushStyle{2, font->foreColor, font->backColor, static_cast<std::uint8_t>(font->opaque ? 0 : 1)});
  IntPoint p[5];
  if (angle % 3600 == 0) {
    p[0] = Round({box.x1, box.y1});
    p[1] = Round({box.x2, box.y1});
    p[2] = Round({box.x2, box.y2});
    p[3] = Round({box.x1, box.y2});
  } else {
    DblPoint c[4];
    RotateTextBox(&box, angle, c);
    for (int i = 0; i < 4; ++i) p[i] = Round(c[i]);
  }
  p[4] = p[0];
  DrawStyledPolygon(window, p, 5);
  SetDrawTools(window, &keep);
}

}  // namespace

void SetDisplayScaleForWindow(int windowType, double storedScale) {
  if (windowType == 14) return;   // the hidden application window leaves it alone
  if (windowType == 1)
    SetDisplayScale(storedScale != 0 ? storedScale : 1.0);
  else if (windowType == 3)
    SetDisplayScale(storedScale);
  else
    SetDisplayScale(1.0);
}

int DrawTextObject(const FontStyle *fontIn, const ObjectRecord *r, FwObject window, const DisplayContext *ctx) {
  if (!r || r->type != kObjText) return 1;
  const TextTail &t = r->u.text;
  const char *text = GetTextObjectString(r);
  int length = text ? static_cast<int>(std::strlen(text)) : 0;
  std::int32_t lines = 1;
  CountTextLines(text, length, &lines);
  bool fixed = t.textFlags & kTextStoredBox;
  bool guide = IsGuidePathText(r);
  bool curvedFixed = guide && fixed;
  DblRect device{};
  if (!curvedFixed) MeasureTextObject(window, r, ctx, &device, 0);
  FontStyle font = *fontIn;
  int angle = t.angle;
  if (angle % 3600 != 0 && !FontCanRotate(&font)) {
    if (guide || !EnsureRotatableFont(window, &font)) {
      if (!guide) {
        DrawGreekBox(window, &font, device, angle);
        return 1;
      }
    }
  }
  if (!fixed) {
    DblRect box;
    GetTextBoxInDisplay(r, ctx, &box);
    if (!FitFontToBox(window, &box, text, length, Spacing(r), fixed, &font)) {
      DrawGreekBox(window, &font, device, angle);
      return 1;
    }
  }
  SelectFontStyle(window, &font);
  int A = 0, D = 0, L = 0;
  GetFontMetricsEx(window, &L, &A, &D);
  double x, y, boxWidth;
  if (curvedFixed) {
    double len = 0;
    GetCurvedTextBaseline(1, &x, &y, r, &len);
    boxWidth = len;
  } else {
    x = device.x1;
    y = device.y1;
    boxWidth = device.x2 - device.x1;
  }
  if (guide) {
    if (IsGuidePathLaidOut(r)) {
      int opacity = GetDrawAlpha(window);
      SelectFontStyle(window, &font);
      FwTextEffects effects;
      BuildTextEffects(&effects, window, &font);
      DrawGlyphPath(window, &GetGuidePathRecord(r)->glyphs, &effects, opacity);
    }
    return 1;
  }
  double a = angle * M_PI / 1800.0, ca = std::cos(a), sa = std::sin(a);
  double step = A + L + D;
  if (Spacing(r) == 1) step *= 1.5;
  if (Spacing(r) == 2) step *= 2.0;
  double sx = angle ? step * sa : 0, sy = angle ? step * ca : step;
  int just = Justification(r);
  int start = 0;
  for (std::int32_t line = 0; line < lines && start <= length; ++line) {
    int end = start;
    while (end < length && text[end] != '\n') end += IsLeadByte(text + end) && end + 1 < length ? 2 : 1;
    int n = end - start;
    if (n > 0 && text[start + n - 1] == '\r') --n;
    double off = 0;
    if (just == 1 || just == 2) {
      SelectFontStyleAngle(window, &font, 0);
      int w = TextExtentEx(window, text + start, n);
      off = boxWidth - w;
      if (just == 1) off /= 2;
    }
    SelectFontStyleAngle(window, &font, angle);
    TextOutEx(window, static_cast<std::int32_t>(std::lround(x + off * ca)),
              static_cast<std::int32_t>(std::lround(y - off * sa)), text + start, n);
    SelectFontStyleAngle(window, &font, 0);
    x += sx;
    y += sy;
    start = end + 1;
  }
  return 1;
}

void OffsetPointForPosition(DblPoint *p, int code, double w, double h, double dx, double dy, int apply) {
  if (!apply || code > 8 || code < 0) return;
  switch (code) {
    case 0: case 2: case 7: p->x -= w / 2; break;
    case 1: case 4: case 6: p->x -= w + dx; break;
    default: p->x += dx; break;
  }
  switch (code) {
    case 0: case 4: case 5: p->y -= h / 2; break;
    case 1: case 2: case 3: p->y -= h + dy; break;
    default: p->y += dy; break;
  }
}

void PlaceRectAtPosition(DblRect *rect, int code, double dx, double dy) {
  double w = std::round(rect->x2 - rect->x1), h = std::round(rect->y2 - rect->y1);
  DblPoint p{rect->x1, rect->y1};
  OffsetPointForPosition(&p, code, w, h, dx, dy, 1);
  *rect = DblRect{p.x, p.y, p.x + w, p.y + h};
}

int PositionToJustification(int code) {
  if (code == 1 || code == 4 || code == 6) return 2;
  if (code == 3 || code == 5 || code == 8) return 0;
  return 1;
}

void RotatePointCosSin(const DblPoint *p, const DblPoint *o, DblPoint *out, double c, double s) {
  double x = p->x - o->x, y = p->y - o->y;
  *out = DblPoint{o->x + x * c + y * s, o->y - x * s + y * c};
}

void RotatePointByTenths(const DblRect *box, const DblPoint *origin, int angle, DblPoint out[4]) {
  double a = angle * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
  DblPoint corners[4] = {{box->x1, box->y1}, {box->x2, box->y1}, {box->x2, box->y2}, {box->x1, box->y2}};
  for (int i = 0; i < 4; ++i) RotatePointCosSin(&corners[i], origin, &out[i], c, s);
}

void UnrotatedBounds(const DblPoint points[4], const DblPoint *origin, int angle, DblRect *out) {
  DblPoint p[4];
  double a = -angle * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < 4; ++i) {
    if (angle == 0) p[i] = points[i]; else RotatePointCosSin(&points[i], origin, &p[i], c, s);
  }
  DblRect b{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const DblPoint &q : p) {
    b.x1 = std::min(b.x1, q.x);
    b.y1 = std::min(b.y1, q.y);
    b.x2 = std::max(b.x2, q.x);
    b.y2 = std::max(b.y2, q.y);
  }
  *out = b;
}

bool GetCurvedTextBaseline(std::uint16_t wantLength, double *x, double *y, const ObjectRecord *r, double *length) {
  const IntPoint *c = r->u.text.frameCorners;
  *x = c[0].x;
  *y = c[0].y;
  if (wantLength && length) {
    if (r->u.text.angle != 0)
      *length = std::hypot(double(c[1].x) - c[0].x, double(c[1].y) - c[0].y);
    else
      *length = std::fabs(double(c[1].x) - c[0].x);
  }
  return true;
}

void LabelOffsetPixels(const ObjectRecord *r, std::int32_t *dx, std::int32_t *dy) {
  double offset = static_cast<std::int16_t>(r->u.text.value274);
  double px = std::trunc(GetOutputDpi() * offset * 10 / 720 + 0.5);
  if (IsPrinterMetricsActive()) px = ReferenceToScreenScale(1, px);
  *dx = *dy = static_cast<std::int32_t>(px);
}

void MeasureTextObjectAtAnchor(FwObject window, const ObjectRecord *r, const DisplayContext *ctx,
                               DblRect *box, int /*flag*/) {
  DblPoint at;
  IntPoint corner{r->u.text.textBox.x1, r->u.text.textBox.y1};
  IntPointsToDisplay(&corner, &at, ctx, 1);
  MeasureTextExtent(window, &r->u.text.font, GetTextObjectString(r), -1, at.x, at.y, 0, Spacing(r), 1,
                    0, box, 0, 0);
  if (IsPrinterMetricsActive()) {
    box->x2 = box->x1 + (box->x2 - box->x1) * ReferenceToScreenScale(0, 1.0);
    box->y2 = box->y1 + (box->y2 - box->y1) * ReferenceToScreenScale(1, 1.0);
  }
}

void TextBoxToWorldRect(std::int32_t *height, const DblRect *box, const DblPoint *anchor,
                        const DisplayContext *ctx, int angle, IntRect *out) {
  DisplayRectToWorldIntRect(box, out, ctx);
  if (height) *height = std::abs(out->y2 - out->y1);
  if (angle != 0) {
    DblPoint c[4];
    RotatePointByTenths(box, anchor, angle, c);
    DblRect b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const DblPoint &p : c) {
      b.x1 = std::min(b.x1, p.x);
      b.y1 = std::min(b.y1, p.y);
      b.x2 = std::max(b.x2, p.x);
      b.y2 = std::max(b.y2, p.y);
    }
    DisplayRectToWorldIntRect(&b, out, ctx);
  }
}

int LayoutLabelText(FwObject, const IntPoint *anchor, FwObject measure, const ObjectRecord *r,
                    const DisplayContext *ctx, IntPoint corners[4], IntRect *objectRect,
                    std::int32_t *height) {
  DblPoint at;
  IntPointsToDisplay(anchor, &at, ctx, 1);
  DblRect box;
  MeasureTextExtent(measure, &r->u.text.font, GetTextObjectString(r), -1, at.x, at.y, 0, Spacing(r), 0, 0,
                    &box, 0, 0);
  if (IsPrinterMetricsActive()) {
    box.x2 = box.x1 + (box.x2 - box.x1) * ReferenceToScreenScale(0, 1.0);
    box.y2 = box.y1 + (box.y2 - box.y1) * ReferenceToScreenScale(1, 1.0);
  }
  std::int32_t dx, dy;
  LabelOffsetPixels(r, &dx, &dy);
  PlaceRectAtPosition(&box, PositionCode(r), dx, dy);
  if (corners) {
    DblPoint c[4];
    RotatePointByTenths(&box, &at, r->u.text.angle, c);
    for (int i = 0; i < 4; ++i) corners[i] = Round(c[i]);
  }
  if (objectRect) TextBoxToWorldRect(height, &box, &at, ctx, r->u.text.angle, objectRect);
  return 1;
}

int LabelTextCorners(FwObject window, const ObjectRecord *r, const DisplayContext *ctx,
                     const IntPoint *anchor, IntPoint corners[4]) {
  return LayoutLabelText(window, anchor, window, r, ctx, corners, nullptr, nullptr);
}

int LabelTextBounds(FwObject window, const ObjectRecord *r, const DisplayContext *ctx,
                    const IntPoint *anchor, IntRect *objectRect, std::int32_t *height) {
  return LayoutLabelText(window, anchor, window, r, ctx, nullptr, objectRect, height);
}

ObjectHandle MakeLabelTextObject(FwObject window, const DisplayContext *ctx, const PenStyle *pen,
                                 const FontStyle *font, const IntPoint *anchor, const char *text,
                                 int angle, int position, int offset) {
  ObjectHandle h = 0;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, kObjText, 0) || !r) return 0;
  SetTextObjectString(r, text ? text : "");
  TextTail &t = r->u.text;
  t.labelEnd = *anchor;
  t.angle = static_cast<std::int16_t>(angle);
  t.textFlags &= ~static_cast<std::uint32_t>(kTextBits9to12 | kTextSpacingMask | kTextJustifyMask |
                                             kTextLabelLineMask | kTextCurved | kTextStoredBox);
  t.textFlags |= static_cast<std::uint32_t>((position & 15) << 9);
  t.textFlags |= static_cast<std::uint32_t>(PositionToJustification(position) << 1);
  t.value274 = static_cast<std::uint16_t>(offset);
  if (pen) r->pen = *pen;
  t.font = *font;
  IntRect rect;
  std::int32_t height = 0;
  LayoutLabelText(window, anchor, window, r, ctx, nullptr, &rect, &height);
  r->mbr = rect;
  t.textBox = rect;
  t.textHeight = height;
  UnlockObject(h);
  return h;
}

int TextLabelLineStart(const ObjectRecord *r, const DisplayContext *ctx, IntPoint *out) {
  if (!r || !ctx || !out || r->type != kObjText) return 0;
  // The box's outline in display pixels; the line leaves it where the segment from its
  // centre to the line's end crosses it (the end itself when the end is inside).
  const IntRect &b = r->u.text.textBox;
  IntPoint world[4] = {{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}};
  DblPoint c[4];
  IntPointsToDisplay(world, c, ctx, 4);
  DblPoint centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  DblPoint end{};
  IntPointsToDisplay(&r->u.text.labelEnd, &end, ctx, 1);
  const double rx = end.x - centre.x, ry = end.y - centre.y;
  double best = 1.0;
  for (int i = 0; i < 4; ++i) {
    const DblPoint &a = c[i], &q = c[(i + 1) % 4];
    const double sx = q.x - a.x, sy = q.y - a.y;
    const double d = rx * sy - ry * sx;
    if (d == 0) continue;
    const double t = ((a.x - centre.x) * sy - (a.y - centre.y) * sx) / d;
    const double u = ((a.x - centre.x) * ry - (a.y - centre.y) * rx) / d;
    if (t >= 0 && t <= 1 && u >= 0 && u <= 1 && t < best) best = t;
  }
  DblPoint at{centre.x + best * rx, centre.y + best * ry};
  DisplayDblToWorldIntPoints(&at, out, ctx, 1);
  return 1;
}

}  // namespace cv
