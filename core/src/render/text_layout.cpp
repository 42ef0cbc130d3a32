// Text object layout: texts measured with the device's fonts (lines, widest line, spacing),
// laid out into their box in object coordinates, the unrotated box recovered from a rotated
// one, fonts fitted to a box, boxes rotated, and line ends converted.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "coordsys/display_transform.h"
#include "render/fonts.h"
#include "render/guide_path.h"
#include "foundation/mbstring.h"
#include "render/text_objects.h"
#include "render/text_output.h"

namespace cv {

namespace {

DblRect Normalised(const DblRect &r) {
  return DblRect{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

int Len(const char *text, int length) {
  if (!text) return 0;
  return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

int LineHeight(FwObject device, int includeLeading) {
  int l = 0, a = 0, d = 0;
  GetFontMetricsEx(device, &l, &a, &d);
  return a + d + (includeLeading ? l : 0);
}

int SpacingOf(const ObjectRecord *r) { return static_cast<int>((r->u.text.textFlags & kTextSpacingMask) >> 3); }

}  // namespace

double SpacingLines(int spacing, int lines) {
  if (spacing == 1) return 1.5 * lines - 0.5;
  if (spacing == 2) return 2.0 * lines - 1;
  return lines;
}

int MeasureTextLines(FwObject device, const char *text, int length, const FontStyle *font,
                     int *widest, int *widestStart, int *widestLength, int singleLine) {
  SelectFontStyle(device, font);
  int n = Len(text, length);
  int lines = 0, best = -1, bestStart = 0, bestLength = 0;
  int start = 0;
  while (start <= n) {
    int end = start;
    if (singleLine) {
      end = n;
    } else {
      while (end < n && text[end] != '\n') end += IsLeadByte(text + end) && end + 1 < n ? 2 : 1;
    }
    int lineLength = end - start;
    if (lineLength > 0 && text[start + lineLength - 1] == '\r') --lineLength;
    int w = lineLength > 0 ? TextExtentEx(device, text + start, lineLength) : 0;
    if (w > best) {
      best = w;
      bestStart = start;
      bestLength = lineLength;
    }
    ++lines;
    if (end >= n) break;
    start = end + 1;
  }
  if (widest) *widest = best < 0 ? 0 : best;
  if (widestStart) *widestStart = bestStart;
  if (widestLength) *widestLength = bestLength;
  return lines;
}

void MeasureTextExtent(FwObject device, const FontStyle *font, const char *text, int length,
                       double x, double y, int widthFactor, int spacing, int /*keepSize*/,
                       int printerScale, DblRect *out, int includeLeading, int singleLine) {
  FontStyle f = *font;
  f.pointSize = static_cast<std::int16_t>(std::clamp<int>(f.pointSize, 1, 999));
  SelectFontStyle(device, &f);
  int h = LineHeight(device, includeLeading);
  int widest = 0;
  int lines = MeasureTextLines(device, text, Len(text, length), &f, &widest, nullptr, nullptr, singleLine);
  double width = widest;
  if (widthFactor) width *= kTextWidthFactor;
  double height = h * SpacingLines(spacing, lines);
  if (printerScale && IsPrinterMetricsActive()) {
    width *= ReferenceToScreenScale(0, 1.0);
    height *= ReferenceToScreenScale(1, 1.0);
  }
  *out = DblRect{x, y, x + width, y + height};
}

int LineBoxFromTextBox(FwObject device, const char *text, int length, int spacing, DblRect *box,
                       const FontStyle *font, int *widestStart, int *widestLength) {
  int widest = 0;
  int lines = MeasureTextLines(device, text, length, font, &widest, widestStart, widestLength, 0);
  if (lines > 1) box->y2 = box->y1 + (box->y2 - box->y1) / SpacingLines(spacing, lines);
  return lines;
}

int FitFontToBox(FwObject device, const DblRect *boxIn, const char *text, int length, int spacing,
                 int /*flag*/, FontStyle *font) {
  DblRect box = Normalised(*boxIn);
  int start = 0, count = 0;
  LineBoxFromTextBox(device, text, length, spacing, &box, font, &start, &count);
  double w = box.x2 - box.x1, h = box.y2 - box.y1;
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  auto heightAt = [&](int size) {
    FontStyle f = *font;
    f.pointSize = static_cast<std::int16_t>(size);
    SelectFontStyle(device, &f);
    return LineHeight(device, 0);
  };
  auto search = [&]() {
    int lo = 0, hi = 1000;   // lo fits (0 = none yet), hi does not
    int trial = 12;
    while (hi - lo > 1) {
      trial = std::clamp(trial, lo + 1, hi - 1);
      int measured = heightAt(trial);
      if (measured <= h) lo = trial; else hi = trial;
      int estimate = measured > 0 ? static_cast<int>(std::lround(trial * h / measured)) : trial;
      if (estimate <= lo) estimate = lo + 1;
      if (estimate >= hi) estimate = hi - 1;
      trial = (estimate > lo && estimate < hi) ? estimate : (lo + hi) / 2;
    }
    return lo;
  };
  int size = search();
  if (size == 0) {
    if (!EnsureRotatableFont(device, font)) return 0;
    size = search();
    if (size == 0) return 0;
  }
  // Step down while a smaller size keeps the line height and its width comes closer to w.
  auto widthAt = [&](int s) {
    FontStyle f = *font;
    f.pointSize = static_cast<std::int16_t>(s);
    SelectFontStyle(device, &f);
    return count > 0 ? TextExtentEx(device, text + start, count) : 0;
  };
  int lineH = heightAt(size);
  double bestDiff = std::fabs(widthAt(size) - w);
  while (size > 1 && heightAt(size - 1) == lineH) {
    double diff = std::fabs(widthAt(size - 1) - w);
    if (diff >= bestDiff) break;
    bestDiff = diff;
    --size;
  }
  font->pointSize = static_cast<std::int16_t>(std::clamp(size, 1, 999));
  SelectFontStyle(device, font);
  return 1;
}

void RotateTextBox(const DblRect *r, int angle, DblPoint c[4]) {
  double w = r->x2 - r->x1, h = r->y2 - r->y1;
  double a = angle * M_PI / 1800.0, co = std::cos(a), s = std::sin(a);
  c[0] = DblPoint{r->x1, r->y1};
  c[1] = DblPoint{r->x1 + w * co, r->y1 - w * s};
  c[2] = DblPoint{r->x1 + w * co + h * s, r->y1 - w * s + h * co};
  c[3] = DblPoint{r->x1 + h * s, r->y1 + h * co};
}

void RotateRect(DblRect *rect, int angle) {
  DblPoint c[4];
  RotateTextBox(rect, angle, c);
  DblRect b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const DblPoint &p : c) {
    b.x1 = std::min(b.x1, p.x);
    b.y1 = std::min(b.y1, p.y);
    b.x2 = std::max(b.x2, p.x);
    b.y2 = std::max(b.y2, p.y);
  }
  *rect = b;
}

void GetTextBoxInDisplay(const ObjectRecord *r, const DisplayContext *ctx, DblRect *out) {
  DblRect b;
  WorldIntRectToDisplay(&r->u.text.textBox, &b, ctx);
  b = Normalised(b);
  int angle = r->u.text.angle;
  if (angle % 3600 == 0) {
    *out = b;
    return;
  }
  // The box holds the rotated text's bounds: rebuild the text's own rectangle from them
  // and the text height.
  DblRect hr;
  IntRect heightRect{0, 0, 0, r->u.text.textHeight};
  WorldIntRectToDisplay(&heightRect, &hr, ctx);
  double h = std::fabs(hr.y2 - hr.y1);
  double a = angle * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
  double bw = b.x2 - b.x1, bh = b.y2 - b.y1;
  double w = std::fabs(c) > 1e-9 ? (bw - h * std::fabs(s)) / std::fabs(c) : (bh - h * std::fabs(c)) / std::fabs(s);
  if (w < 0) w = 0;
  double ox[4] = {0, w * c, w * c + h * s, h * s};
  double oy[4] = {0, -w * s, -w * s + h * c, h * c};
  double x1 = b.x1 - *std::min_element(ox, ox + 4);
  double y1 = b.y1 - *std::min_element(oy, oy + 4);
  *out = DblRect{x1, y1, x1 + w, y1 + h};
}

int LayoutTextObject(FwObject device, ObjectRecord *r, const DisplayContext *ctx, const DblPoint *anchor) {
  TextTail &t = r->u.text;
  bool stored = t.textFlags & kTextStoredBox;
  DblRect box;
  const char *s = GetTextObjectString(r);
  MeasureTextExtent(device, &t.font, s, -1, anchor->x, anchor->y, stored ? 0 : 1, SpacingOf(r), 0,
                    stored ? 1 : 0, &box, 0, 0);
  IntRect world;
  DisplayRectToWorldIntRect(&box, &world, ctx);
  r->mbr = world;
  t.textHeight = std::abs(world.y2 - world.y1);
  if (s && std::strlen(s) >= 256) t.angle = 0;
  if (t.angle % 3600 != 0) {
    DblRect rot = box;
    RotateRect(&rot, t.angle);
    DisplayRectToWorldIntRect(&rot, &world, ctx);
    r->mbr = world;
  }
  t.textBox = r->mbr;
  if (!(t.textFlags & kTextLabelLineMask)) {
    t.labelEnd = IntPoint{static_cast<std::int32_t>((std::int64_t(r->mbr.x1) + r->mbr.x2) / 2),
                          static_cast<std::int32_t>((std::int64_t(r->mbr.y1) + r->mbr.y2) / 2)};
  } else {
    r->mbr.x1 = std::min(r->mbr.x1, t.labelEnd.x);
    r->mbr.y1 = std::min(r->mbr.y1, t.labelEnd.y);
    r->mbr.x2 = std::max(r->mbr.x2, t.labelEnd.x);
    r->mbr.y2 = std::max(r->mbr.y2, t.labelEnd.y);
  }
  return 1;
}

int CreateTextObject(FwObject window, ObjectRecord *r, const DisplayContext *ctx, const FontStyle *font,
                     const char *text, int length, const DblPoint *anchor) {
  // A record that is a text object already keeps its storage (initialising it again would
  // lose its string block).
  if (r->type != kObjText && !InitObject(r, kObjText)) return 0;
  std::string copy(text ? text : "", static_cast<std::size_t>(Len(text, length)));
  SetTextObjectString(r, copy.c_str());
  r->u.text.font = *font;
  r->u.text.textFlags &= ~static_cast<std::uint32_t>(kTextJustifyMask | kTextSpacingMask | kTextLabelLineMask | kTextCurved);
  r->u.text.angle = 0;
  return LayoutTextObject(window, r, ctx, anchor);
}

int GetTextObjectFrame(FwObject device, const ObjectRecord *r, const DisplayContext *ctx, FontStyle *font) {
  *font = r->u.text.font;
  if (r->u.text.textFlags & kTextStoredBox) return 1;
  DblRect box;
  GetTextBoxInDisplay(r, ctx, &box);
  return FitFontToBox(device, &box, GetTextObjectString(r), -1, SpacingOf(r), 0, font);
}

int MeasureTextObject(FwObject device, const ObjectRecord *r, const DisplayContext *ctx, DblRect *out,
                      int rotate) {
  bool stored = r->u.text.textFlags & kTextStoredBox;
  DblRect box;
  GetTextBoxInDisplay(r, ctx, &box);
  if (stored && !(r->u.text.textFlags & kTextCurved)) {
    *out = box;
    if (rotate && r->u.text.angle % 3600 != 0) RotateRect(out, r->u.text.angle);
    return 1;
  }
  FontStyle font = r->u.text.font;
  int fitted = stored ? 1 : GetTextObjectFrame(device, r, ctx, &font);
  if (!fitted) {
    box.x2 = box.x1 + (box.x2 - box.x1) / kTextWidthFactor;
    *out = box;
    return 0;
  }
  SelectFontStyle(device, &font);
  int widest = 0;
  const char *s = GetTextObjectString(r);
  int lines = MeasureTextLines(device, s, -1, &font, &widest, nullptr, nullptr, 0);
  *out = DblRect{box.x1, box.y1, box.x1 + widest, box.y1 + LineHeight(device, 0) * SpacingLines(SpacingOf(r), lines)};
  if (rotate && r->u.text.angle % 3600 != 0) RotateRect(out, r->u.text.angle);
  return 1;
}

int UpdateTextObjectLayout(FwObject device, ObjectRecord *r, const DisplayContext *ctx,
                           const FontStyle *font, const DblPoint *anchor, const std::int16_t *angle) {
  DblRect box;
  GetTextBoxInDisplay(r, ctx, &box);
  DblPoint at = anchor ? *anchor : DblPoint{box.x1, box.y1};
  const char *s = GetTextObjectString(r);
  if (angle) r->u.text.angle = *angle;
  if (s && std::strlen(s) >= 256) r->u.text.angle = 0;
  if (font) {
    r->u.text.font = *font;
  } else {
    // Refit the font to the current box, one line of it.
    FontStyle f = r->u.text.font;
    DblRect line = box;
    LineBoxFromTextBox(device, s, -1, SpacingOf(r), &line, &f, nullptr, nullptr);
    if (FitFontToBox(device, &box, s, -1, SpacingOf(r), 0, &f)) r->u.text.font = f;
  }
  return LayoutTextObject(device, r, ctx, &at);
}

int RefreshTextHeight(FwObject device, ObjectRecord *r, const DisplayContext *ctx) {
  if (!(r->u.text.textFlags & kTextStoredBox)) return 0;
  DblRect box;
  GetTextBoxInDisplay(r, ctx, &box);
  DblRect measured;
  MeasureTextExtent(device, &r->u.text.font, GetTextObjectString(r), -1, box.x1, box.y1, 0, SpacingOf(r), 0,
                    1, &measured, 0, 0);
  IntRect world;
  DisplayRectToWorldIntRect(&measured, &world, ctx);
  r->u.text.textHeight = std::abs(world.y2 - world.y1);
  return 1;
}

int MeasureTextHeight(FwObject device, FontStyle *font, int printer) {
  DblRect box;
  MeasureTextExtent(device, font, kFontSampleText, -1, 0, 0, 0, 0, 0, printer, &box, 0, 1);
  return FitFontToBox(device, &box, kFontSampleText, -1, 0, 0, font);
}

bool IsPointInTextFrame(const ObjectRecord *r, const IntPoint *point) {
  const IntPoint *pts = r->u.text.frameCorners;
  int n = 4;
  const IntPoint *outline = nullptr;
  int count = 0;
  if ((r->u.text.textFlags & kTextCurved) && GetGuidePathOutline(r, &outline, &count) && count > 2) {
    pts = outline;
    n = count;
  }
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    double xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
    if ((yi > point->y) != (yj > point->y) &&
        point->x < (xj - xi) * (point->y - yi) / (yj - yi) + xi)
      inside = !inside;
  }
  return inside;
}

int LfToCrLf(char **out, const char *text, int length) {
  int n = Len(text, length);
  int lfs = 0;
  for (int i = 0; i < n; ++i) lfs += text[i] == '\n';
  *out = static_cast<char *>(std::malloc(static_cast<std::size_t>(n + lfs + 1)));
  if (!*out) return -1;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (text[i] == '\n') (*out)[k++] = '\r';
    (*out)[k++] = text[i];
  }
  (*out)[k] = 0;
  return k;
}

int CrLfToLf(char *text) {
  int k = 0;
  for (int i = 0; text[i]; ++i) {
    if (text[i] == '\r' && text[i + 1] == '\n') continue;
    text[k++] = text[i];
  }
  text[k] = 0;
  return k;
}

void ReplaceChar(char *text, char from, char to) {
  for (char *p = text; p && *p; p += IsLeadByte(p) && p[1] ? 2 : 1)
    if (*p == from) *p = to;
}

const char *FindCharN(const char *text, char c, int length) {
  for (int i = 0; text && i < length && text[i];) {
    if (text[i] == c) return text + i;
    i += IsLeadByte(text + i) && text[i + 1] ? 2 : 1;
  }
  return nullptr;
}

}  // namespace cv
