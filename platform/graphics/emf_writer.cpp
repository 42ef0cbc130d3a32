// Enhanced metafiles: the header record (bounds, frame in hundredths of a millimetre, the
// reference device), one record per device-context operation of the walk, and the end
// record. Figures whose coordinates fit 16 bits use the compact 16-bit records.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/metafile_internal.h"

namespace cv {

namespace {

enum EmfRecord : std::uint32_t {
  kEmrHeader = 1,
  kEmrPolygon = 3,
  kEmrPolyline = 4,
  kEmrSetStretchBltMode = 21,
  kEmrPolyPolygon = 8,
  kEmrEof = 14,
  kEmrSetBkMode = 18,
  kEmrSetPolyFillMode = 19,
  kEmrSetRop2 = 20,
  kEmrSetTextAlign = 22,
  kEmrSetTextColor = 24,
  kEmrSetBkColor = 25,
  kEmrIntersectClipRect = 30,
  kEmrSaveDc = 33,
  kEmrRestoreDc = 34,
  kEmrSelectObject = 37,
  kEmrCreatePen = 38,
  kEmrCreateBrushIndirect = 39,
  kEmrDeleteObject = 40,
  kEmrEllipse = 42,
  kEmrRectangle = 43,
  kEmrRoundRect = 44,
  kEmrArc = 45,
  kEmrPie = 47,
  kEmrStretchDiBits = 81,
  kEmrExtCreateFontIndirectW = 82,
  kEmrExtTextOutW = 84,
  kEmrPolygon16 = 86,
  kEmrPolyline16 = 87,
  kEmrPolyPolygon16 = 91,
  kEmrCreateDibPatternBrushPt = 94,
  kEmrExtCreatePen = 95,
  kEmrAlphaBlend = 114,
};

constexpr std::uint32_t kSrcCopy = 0x00CC0020;

// The dash lengths of the pen patterns from 3 on, in pen widths (as the drawing layer
// strokes them).
constexpr int kDashes[8][4] = {
    {1, 1, 1, 1}, {2, 2, 2, 2}, {4, 2, 4, 2}, {6, 3, 6, 3},
    {8, 4, 8, 4}, {1, 2, 1, 2}, {8, 3, 2, 3}, {12, 4, 12, 4},
};

bool Fits16(const IntPoint *p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i].x < -32768 || p[i].x > 32767 || p[i].y < -32768 || p[i].y > 32767) return false;
  return true;
}

// UTF-8 to UTF-16 code units, with the advance of each code point on its first unit.
void ToUtf16(const std::string &utf8, const std::vector<std::int32_t> &advances,
             std::vector<std::uint16_t> *units, std::vector<std::int32_t> *dx) {
  std::size_t i = 0, k = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = c;
    int extra = 0;
    if (c >= 0xF0) { cp = c & 0x07; extra = 3; }
    else if (c >= 0xE0) { cp = c & 0x0F; extra = 2; }
    else if (c >= 0xC0) { cp = c & 0x1F; extra = 1; }
    else if (c >= 0x80) { cp = 0xFFFD; }
    ++i;
    for (int e = 0; e < extra && i < utf8.size(); ++e, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    const std::int32_t advance = k < advances.size() ? advances[k] : 0;
    ++k;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units->push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      units->push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
      dx->push_back(advance);
      dx->push_back(0);
    } else {
      units->push_back(static_cast<std::uint16_t>(cp));
      dx->push_back(advance);
    }
  }
}

class EmfSink : public MetafileSink {
 public:
  RecordBytes out;
  std::uint32_t records = 0;
  int plus = 0;  // 0 plain, 1 EMF+ only, 2 EMF+ dual
  int stretchMode = 0;

  // EMF+: the call's own records go first, in a comment; EMF+-only files leave the
  // figures' EMF records out.
  void BeginCall(const FwDrawCall &call) override {
    if (!plus) return;
    const std::vector<std::uint8_t> comment = EmfPlusCallComment(call);
    out.b.insert(out.b.end(), comment.begin(), comment.end());
    ++records;
  }
  bool Figures() const { return plus != 1; }

  int FirstObjectIndex() const override { return 1; }

  std::size_t Begin(std::uint32_t type) {
    const std::size_t at = out.Size();
    out.U32(type);
    out.U32(0);
    return at;
  }
  void End(std::size_t at) {
    out.Pad(4);
    out.Patch32(at + 4, static_cast<std::uint32_t>(out.Size() - at));
    ++records;
  }
  void Simple(std::uint32_t type, std::uint32_t value) {
    const std::size_t at = Begin(type);
    out.U32(value);
    End(at);
  }
  void Rect(const IntRect &r) {
    out.I32(r.x1);
    out.I32(r.y1);
    out.I32(r.x2);
    out.I32(r.y2);
  }
  void Bounds(const IntPoint *p, int n) {
    IntRect b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i) {
      b.x1 = std::min(b.x1, p[i].x);
      b.y1 = std::min(b.y1, p[i].y);
      b.x2 = std::max(b.x2, p[i].x);
      b.y2 = std::max(b.y2, p[i].y);
    }
    Rect(b);
  }
  void Points(const IntPoint *p, int n, bool small) {
    for (int i = 0; i < n; ++i) {
      if (small) {
        out.I16(p[i].x);
        out.I16(p[i].y);
      } else {
        out.I32(p[i].x);
        out.I32(p[i].y);
      }
    }
  }

  void CreatePen(int index, const FwPen &pen) override {
    const int width = std::max(pen.width, 1);
    const bool none = pen.pattern == 1 || pen.pattern == 0;
    const bool dashed = pen.pattern > 2;
    std::uint32_t caps = 0, joins = 0;
    switch (pen.style & kFwCapMask) {
      case kFwCapSquare: caps = 0x100; break;
      case kFwCapFlat: caps = 0x200; break;
      default: break;
    }
    switch (pen.style & kFwJoinMask) {
      case kFwJoinBevel: joins = 0x1000; break;
      case kFwJoinMiter: joins = 0x2000; break;
      default: break;
    }
    if (none || (width == 1 && pen.style == 0)) {
      // The plain one-pixel pen, solid or in the format's own dashes, or none.
      static const std::uint32_t kDashStyle[8] = {2, 1, 1, 1, 1, 2, 3, 1};
      const std::size_t at = Begin(kEmrCreatePen);
      out.U32(static_cast<std::uint32_t>(index));
      out.U32(none ? 5 : dashed ? kDashStyle[(pen.pattern - 3) % 8] : 0);
      out.I32(width);
      out.I32(0);
      out.U32(ColorRefOf(pen.color));
      End(at);
      return;
    }
    // Dashes are strokes of the pen's widths, with flat ends; a one-pixel pen stays
    // cosmetic. Styles: 7 the user's dashes, 0 solid; 0x10000 geometric.
    std::uint32_t style = dashed ? 7u : 0u;
    if (dashed) caps = 0x200;
    if (width > 1 || !dashed) style |= 0x10000 | caps | joins;
    const std::size_t at = Begin(kEmrExtCreatePen);
    out.U32(static_cast<std::uint32_t>(index));
    for (int i = 0; i < 4; ++i) out.U32(0);  // no brush bitmap
    out.U32(style);
    out.U32(static_cast<std::uint32_t>(width));
    out.U32(0);  // solid brush
    out.U32(ColorRefOf(pen.color));
    out.U32(0);
    if (dashed) {
      const int *d = kDashes[(pen.pattern - 3) % 8];
      out.U32(4);
      for (int i = 0; i < 4; ++i) out.U32(static_cast<std::uint32_t>(d[i] * width));
    } else {
      // No style entries; one empty entry after the count, as readers that size the
      // record by a one-entry array expect.
      out.U32(0);
      out.U32(0);
    }
    End(at);
  }

  void CreateBrush(int index, const FwBrush &brush, std::uint32_t back,
                   bool transparent) override {
    (void)transparent;  // the hatches' background follows the background mode
    std::uint8_t bits[8];
    const bool none = brush.pattern == 1 || brush.pattern == 0;
    const bool patterned = !none && brush.pattern != 2 && GetBrushPatternBits(brush.pattern, bits);
    if (patterned && brush.pattern >= 3 && brush.pattern <= 8) {
      // The hatches are the format's own (their background follows the background mode).
      static const std::uint32_t kHatch[6] = {0, 1, 2, 3, 4, 5};
      const std::size_t at = Begin(kEmrCreateBrushIndirect);
      out.U32(static_cast<std::uint32_t>(index));
      out.U32(2);
      out.U32(ColorRefOf(brush.color));
      out.U32(kHatch[brush.pattern - 3]);
      End(at);
      return;
    }
    if (!patterned) {
      const std::size_t at = Begin(kEmrCreateBrushIndirect);
      out.U32(static_cast<std::uint32_t>(index));
      out.U32(none ? 1 : 0);
      out.U32(ColorRefOf(brush.color));
      out.U32(0);
      End(at);
      return;
    }
    // The pattern as a one-bit 8 x 8 bitmap (rows bottom up, each padded to 4 bytes):
    // colour 0 the background, colour 1 the brush's.
    const std::size_t at = Begin(kEmrCreateDibPatternBrushPt);
    out.U32(static_cast<std::uint32_t>(index));
    out.U32(0);   // colours are RGB
    out.U32(32);  // bitmap header offset and size
    out.U32(48);
    out.U32(80);  // bits offset and size
    out.U32(32);
    PutPatternBitmap(out, back, brush.color, bits);
    End(at);
  }

  void CreateFont(int index, const FwCallFont &font) override {
    const std::size_t at = Begin(kEmrExtCreateFontIndirectW);
    out.U32(static_cast<std::uint32_t>(index));
    out.I32(font.height);
    out.I32(font.width);
    out.I32(font.escapement);
    out.I32(font.escapement);
    out.I32(font.weight);
    out.U8(font.italic);
    out.U8(font.underline);
    out.U8(font.strikeOut);
    out.U8(font.charSet);
    out.U8(0);
    out.U8(0);
    out.U8(0);
    out.U8(0);
    const std::string face = font.face.empty() ? std::string("Arial") : font.face;
    for (int i = 0; i < 32; ++i)
      out.U16(i < 31 && i < static_cast<int>(face.size()) ? static_cast<unsigned char>(face[i]) : 0);
    // The rest of the panose form of the record: full name, style, version, match,
    // vendor, culture and the panose numbers, all unset.
    for (int i = 0; i < 320 - 92; ++i) out.U8(0);
    End(at);
  }

  void SelectObject(int index) override { Simple(kEmrSelectObject, static_cast<std::uint32_t>(index)); }
  void DeleteObject(int index) override { Simple(kEmrDeleteObject, static_cast<std::uint32_t>(index)); }
  void SetRop(int rop) override { Simple(kEmrSetRop2, static_cast<std::uint32_t>(rop)); }
  void SetFillMode(int mode) override { Simple(kEmrSetPolyFillMode, static_cast<std::uint32_t>(mode)); }
  void SetBackMode(int mode) override { Simple(kEmrSetBkMode, static_cast<std::uint32_t>(mode)); }
  void SetBackColor(std::uint32_t rgb) override { Simple(kEmrSetBkColor, ColorRefOf(rgb)); }
  void SetTextColor(std::uint32_t rgb) override { Simple(kEmrSetTextColor, ColorRefOf(rgb)); }
  void SaveDc() override { End(Begin(kEmrSaveDc)); }
  void RestoreDc() override {
    const std::size_t at = Begin(kEmrRestoreDc);
    out.I32(-1);
    End(at);
  }
  void IntersectClip(const IntRect &r) override {
    const std::size_t at = Begin(kEmrIntersectClipRect);
    Rect(r);
    End(at);
  }

  void Poly(std::uint32_t small, std::uint32_t large, const IntPoint *p, int n) {
    const bool fits = Fits16(p, n);
    const std::size_t at = Begin(fits ? small : large);
    Bounds(p, n);
    out.U32(static_cast<std::uint32_t>(n));
    Points(p, n, fits);
    End(at);
  }
  void Polyline(const IntPoint *p, int n) override {
    if (Figures()) Poly(kEmrPolyline16, kEmrPolyline, p, n);
  }
  void Polygon(const IntPoint *p, int n) override {
    if (Figures()) Poly(kEmrPolygon16, kEmrPolygon, p, n);
  }
  void PolyPolygon(const std::vector<int> &counts, const IntPoint *p) override {
    if (!Figures()) return;
    int total = 0;
    for (int n : counts) total += n;
    const bool fits = Fits16(p, total);
    const std::size_t at = Begin(fits ? kEmrPolyPolygon16 : kEmrPolyPolygon);
    Bounds(p, total);
    out.U32(static_cast<std::uint32_t>(counts.size()));
    out.U32(static_cast<std::uint32_t>(total));
    for (int n : counts) out.U32(static_cast<std::uint32_t>(n));
    Points(p, total, fits);
    End(at);
  }
  void Rectangle(const IntRect &r) override {
    if (!Figures()) return;
    const std::size_t at = Begin(kEmrRectangle);
    Rect(r);
    End(at);
  }
  void Ellipse(const IntRect &r) override {
    if (!Figures()) return;
    const std::size_t at = Begin(kEmrEllipse);
    Rect(r);
    End(at);
  }
  void RoundRect(const IntRect &r, int w, int h) override {
    if (!Figures()) return;
    const std::size_t at = Begin(kEmrRoundRect);
    Rect(r);
    out.I32(w);
    out.I32(h);
    End(at);
  }
  void Arc(const IntRect &r, int x1, int y1, int x2, int y2, bool pie) override {
    if (!Figures()) return;
    const std::size_t at = Begin(pie ? kEmrPie : kEmrArc);
    Rect(r);
    out.I32(x1);
    out.I32(y1);
    out.I32(x2);
    out.I32(y2);
    End(at);
  }
  bool BlendsTranslucentFigures() const override { return Figures(); }

  // Opaque pictures are copied; others are blended by their own alpha and the opacity.
  // Pictures are written in every form: EMF+ readers play them after the GetDC request.
  void Image(const IntRect &dest, const FwCallImage &image, int alpha) override {
    const int stretch = image.width == dest.x2 - dest.x1 && image.height == dest.y2 - dest.y1 ? 3 : 4;
    if (stretch != stretchMode) Simple(kEmrSetStretchBltMode, static_cast<std::uint32_t>(stretchMode = stretch));
    const bool blend = alpha < 255 || !image.Opaque();
    const int form = blend ? kImagePremultiplied : kImageColour;
    const std::uint32_t bitsBytes = ImageBitmapBytes(image, form);
    const IntRect bounds{dest.x1, dest.y1, dest.x2 - 1, dest.y2 - 1};
    if (!blend) {
      const std::size_t at = Begin(kEmrStretchDiBits);
      Rect(bounds);
      out.I32(dest.x1);
      out.I32(dest.y1);
      out.I32(0);  // the whole source
      out.I32(0);
      out.I32(image.width);
      out.I32(image.height);
      out.U32(80);  // the bitmap header follows the fixed part
      out.U32(40);
      out.U32(120);
      out.U32(bitsBytes);
      out.U32(0);  // colours are RGB values
      out.U32(kSrcCopy);
      out.I32(dest.x2 - dest.x1);
      out.I32(dest.y2 - dest.y1);
      PutImageHeader(out, image, form);
      PutImageRows(out, image, form, 0);
      End(at);
      return;
    }
    const std::size_t at = Begin(kEmrAlphaBlend);
    Rect(bounds);
    out.I32(dest.x1);
    out.I32(dest.y1);
    out.I32(dest.x2 - dest.x1);
    out.I32(dest.y2 - dest.y1);
    // Source over by the source's own premultiplied alpha, the drawing opacity folded into
    // it (the same blend; readers that ignore the constant opacity still get it right).
    out.U8(0);
    out.U8(0);
    out.U8(255);
    out.U8(1);
    out.I32(0);
    out.I32(0);
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      out.U32(bits);
    }
    out.U32(0);  // background of the source: unused
    out.U32(0);  // colours are RGB values
    out.U32(108);
    out.U32(40);
    out.U32(148);
    out.U32(bitsBytes);
    out.I32(image.width);
    out.I32(image.height);
    PutImageHeader(out, image, form);
    PutImageRows(out, image, form, 0, alpha);
    End(at);
  }

  void Text(int x, int y, const FwDrawCall &call) override {
    std::vector<std::uint16_t> units;
    std::vector<std::int32_t> dx;
    ToUtf16(call.text, call.advances, &units, &dx);
    const IntRect cell = TextCellOf(x, y, call);
    const std::size_t at = Begin(kEmrExtTextOutW);
    Rect(cell);     // bounds
    out.U32(1);     // compatible graphics mode
    out.U32(0);     // scales (unused in that mode)
    out.U32(0);
    out.I32(x);
    out.I32(y);
    out.U32(static_cast<std::uint32_t>(units.size()));
    const std::uint32_t offString = 76;
    const std::uint32_t stringBytes = static_cast<std::uint32_t>((units.size() * 2 + 3) / 4 * 4);
    out.U32(offString);
    out.U32(call.font.opaque ? 2u : 0u);  // the opaque cell
    if (call.font.opaque) Rect(cell); else Rect(IntRect{0, 0, -1, -1});
    out.U32(offString + stringBytes);
    for (std::uint16_t u : units) out.U16(u);
    out.Pad(4);
    for (std::int32_t d : dx) out.I32(d);
    End(at);
  }
};

}  // namespace

namespace {

std::vector<std::uint8_t> Encode(const std::vector<FwDrawCall> &calls, int width, int height,
                                 int dpiX, int dpiY, int plus) {
  dpiX = dpiX > 0 ? dpiX : 96;
  dpiY = dpiY > 0 ? dpiY : 96;
  EmfSink sink;
  sink.plus = plus;
  // The header first, its counts patched when the records are known.
  const std::size_t at = sink.Begin(kEmrHeader);
  sink.Rect(IntRect{0, 0, width - 1, height - 1});
  // The frame in hundredths of a millimetre, right and bottom inclusive.
  const auto hundredths = [](int pixels, int dpi) {
    return static_cast<std::int32_t>(std::llround(pixels * 2540.0 / dpi));
  };
  sink.Rect(IntRect{0, 0, hundredths(width, dpiX) - 1, hundredths(height, dpiY) - 1});
  sink.out.U32(0x464D4520);  // " EMF"
  sink.out.U32(0x10000);
  const std::size_t countsAt = sink.out.Size();
  sink.out.U32(0);  // bytes
  sink.out.U32(0);  // records
  sink.out.U16(0);  // handles
  sink.out.U16(0);
  sink.out.U32(0);  // no description
  sink.out.U32(0);
  sink.out.U32(0);  // no palette
  // The reference device: a sheet of 320 x 240 mm at the picture's resolution.
  sink.out.I32(static_cast<std::int32_t>(std::lround(320.0 * dpiX / 25.4)));
  sink.out.I32(static_cast<std::int32_t>(std::lround(240.0 * dpiY / 25.4)));
  sink.out.I32(320);
  sink.out.I32(240);
  sink.out.U32(0);  // no pixel format, not OpenGL
  sink.out.U32(0);
  sink.out.U32(0);
  sink.out.U32(320000);  // the device in micrometres
  sink.out.U32(240000);
  sink.End(at);
  if (plus) {
    const std::vector<std::uint8_t> header = EmfPlusHeaderComment(plus == 2, dpiX, dpiY);
    sink.out.b.insert(sink.out.b.end(), header.begin(), header.end());
    ++sink.records;
  }
  sink.Simple(kEmrSetTextAlign, 0);  // text placed by the top left of its cell
  const int handles = WalkDrawCalls(calls, width, height, &sink);
  if (plus) {
    const std::vector<std::uint8_t> end = EmfPlusEndComment();
    sink.out.b.insert(sink.out.b.end(), end.begin(), end.end());
    ++sink.records;
  }
  const std::size_t eof = sink.Begin(kEmrEof);
  sink.out.U32(0);
  sink.out.U32(16);
  sink.out.U32(20);
  sink.End(eof);
  sink.out.Patch32(countsAt, static_cast<std::uint32_t>(sink.out.Size()));
  sink.out.Patch32(countsAt + 4, sink.records);
  const std::uint32_t handleCount = static_cast<std::uint32_t>(std::max(handles, 1));
  sink.out.b[countsAt + 8] = static_cast<std::uint8_t>(handleCount & 0xFF);
  sink.out.b[countsAt + 9] = static_cast<std::uint8_t>((handleCount >> 8) & 0xFF);
  return std::move(sink.out.b);
}

}  // namespace

std::vector<std::uint8_t> EncodeEnhancedMetafile(const std::vector<FwDrawCall> &calls, int width,
                                                 int height, int dpiX, int dpiY) {
  return Encode(calls, width, height, dpiX, dpiY, 0);
}

std::vector<std::uint8_t> EncodeEmfPlus(const std::vector<FwDrawCall> &calls, int width,
                                        int height, int dpiX, int dpiY, bool dual) {
  return Encode(calls, width, height, dpiX, dpiY, dual ? 2 : 1);
}

}  // namespace cv
