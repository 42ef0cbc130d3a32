// Windows metafiles: the 18-byte header, the window origin and extent of the picture, one
// 16-bit record per device-context operation of the walk, and the end record; and the
// placeable header a file carries in front of them. Coordinates are 16-bit: points beyond
// are clamped, and text is written in the Western single-byte set.
#include <algorithm>

#include "platform/graphics/metafile_internal.h"

namespace cv {

namespace {

// Encodes a list of draw calls as a metafile held in memory. EncodeWindowsMetafile writes a header
// with zeroed sizes and the mapping setup, then hands a WmfSink to WalkDrawCalls, which calls back
// once for each device-context operation. The sink brackets its records with Begin and End, which
// append to one shared byte buffer and track the largest record. Only after the end record are the
// header's totals known and patched in. PlaceableMetafileHeader builds its separate block
// independently of the sink.
enum WmfRecord : std::uint16_t {
  kMetaEof = 0x0000,
  kMetaSaveDc = 0x001E,
  kMetaSetBkMode = 0x0102,
  kMetaSetMapMode = 0x0103,
  kMetaSetRop2 = 0x0104,
  kMetaSetPolyFillMode = 0x0106,
  kMetaSetTextAlign = 0x012E,
  kMetaRestoreDc = 0x0127,
  kMetaSelectObject = 0x012D,
  kMetaDibCreatePatternBrush = 0x0142,
  kMetaDeleteObject = 0x01F0,
  kMetaSetBkColor = 0x0201,
  kMetaSetTextColor = 0x0209,
  kMetaSetWindowOrg = 0x020B,
  kMetaSetWindowExt = 0x020C,
  kMetaCreatePenIndirect = 0x02FA,
  kMetaCreateFontIndirect = 0x02FB,
  kMetaCreateBrushIndirect = 0x02FC,
  kMetaPolygon = 0x0324,
  kMetaPolyline = 0x0325,
  kMetaEllipse = 0x0418,
  kMetaRectangle = 0x041B,
  kMetaIntersectClipRect = 0x0416,
  kMetaPolyPolygon = 0x0538,
  kMetaRoundRect = 0x061C,
  kMetaArc = 0x0817,
  kMetaPie = 0x081A,
  kMetaExtTextOut = 0x0A32,
  kMetaSetStretchBltMode = 0x0107,
  kMetaStretchDib = 0x0F43,
};

// Raster operations for StretchDib: the first replaces the destination, the second ANDs the source
// into it and the third ORs it in.
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kSrcAnd = 0x008800C6;
constexpr std::uint32_t kSrcPaint = 0x00EE0086;

// Saturates instead of letting a value wrap: 40000 becomes 32767, where keeping its low 16 bits
// would give -25536 and throw the point to the opposite side.
std::int32_t Clamp16(std::int32_t v) { return std::clamp(v, -32768, 32767); }

// The pen patterns from 3 on as the format's dash styles.
constexpr std::uint16_t kDashStyle[8] = {2, 1, 1, 1, 1, 2, 3, 1};

class WmfSink : public MetafileSink {
 public:
  RecordBytes out;
  // Size in words of the longest record so far, raised by End and copied into the file header at
  // the end.
  std::uint32_t largest = 0;
  // The stretch mode last written by Image. The initial 0 equals neither mode Image uses, so the
  // first image writes one.
  int stretchMode = 0;

  // Metafile objects are numbered from 0. The create records carry no index: a player puts each
  // new object in the lowest free slot, so the indices given to SelectObject and DeleteObject have
  // to follow that numbering.
  int FirstObjectIndex() const override { return 0; }

  // Opens a record with a zero size and returns its offset, which must go to the matching End.
  // Records cannot nest, as End counts everything written since that offset.
  std::size_t Begin(std::uint16_t function) {
    const std::size_t at = out.Size();
    out.U32(0);
    out.U16(function);
    return at;
  }
  void End(std::size_t at) {
    // Padding comes before the count, because record sizes are in 16-bit words and the next record
    // must start on a word boundary. The size includes its own field and the function: a record
    // with one parameter is 4 + 2 + 2 bytes, so 4 words.
    out.Pad(2);
    const std::uint32_t words = static_cast<std::uint32_t>((out.Size() - at) / 2);
    out.Patch32(at, words);
    largest = std::max(largest, words);
  }
  // Writes a whole record of plain words. Nothing is clamped here, so callers passing coordinates
  // clamp them first.
  void Words(std::uint16_t function, std::initializer_list<std::int32_t> words) {
    const std::size_t at = Begin(function);
    for (std::int32_t w : words) out.I16(w);
    End(at);
  }
  // Rectangles are written bottom, right, top, left.
  void RectWords(const IntRect &r) {
    out.I16(Clamp16(r.y2));
    out.I16(Clamp16(r.x2));
    out.I16(Clamp16(r.y1));
    out.I16(Clamp16(r.x1));
  }
  void Point(const IntPoint &p) {
    out.I16(Clamp16(p.x));
    out.I16(Clamp16(p.y));
  }

  void CreatePen(int, const FwPen &pen) override {
    // Style 0 is a solid line, which pattern 2 keeps, and 5 draws nothing. Patterns from 3 on wrap
    // around the eight dash entries: pattern 11 gives (11 - 3) % 8 = 0, the same dash as pattern
    // 3. The cap and join bits are then added on top, and round ones need none.
    std::uint16_t style = 0;
    if (pen.pattern == 1 || pen.pattern == 0) style = 5;
    else if (pen.pattern > 2) style = kDashStyle[(pen.pattern - 3) % 8];
    switch (pen.style & kFwCapMask) {
      case kFwCapSquare: style |= 0x100; break;
      case kFwCapFlat: style |= 0x200; break;
      default: break;
    }
    switch (pen.style & kFwJoinMask) {
      case kFwJoinBevel: style |= 0x1000; break;
      case kFwJoinMiter: style |= 0x2000; break;
      default: break;
    }
    const std::size_t at = Begin(kMetaCreatePenIndirect);
    out.U16(style);
    // The width field is a point of which only x counts, hence the zero after it. A width of 0 or
    // less is written as 1.
    out.I16(std::clamp(pen.width, 1, 32767));
    out.I16(0);
    out.U32(ColorRefOf(pen.color));
    End(at);
  }

  void CreateBrush(int, const FwBrush &brush, std::uint32_t back, bool transparent) override {
    std::uint8_t bits[8];
    const bool none = brush.pattern == 1 || brush.pattern == 0;
    // When no bits are found for a pattern, the brush falls through to the solid form below rather
    // than being dropped.
    const bool patterned = !none && brush.pattern != 2 && GetBrushPatternBits(brush.pattern, bits);
    (void)transparent;  // the hatches' background follows the background mode
    // Patterns 3 to 8 are the six built-in hatches, numbered 0 to 5 in the record, so pattern 5 is
    // written as style 2 with hatch 2. Other patterns that have bits need the bitmap record
    // further down.
    if (!patterned || (brush.pattern >= 3 && brush.pattern <= 8)) {
      const std::size_t at = Begin(kMetaCreateBrushIndirect);
      out.U16(none ? 1 : patterned ? 2 : 0);
      out.U32(ColorRefOf(brush.color));
      out.U16(patterned ? brush.pattern - 3 : 0);
      End(at);
      return;
    }
    const std::size_t at = Begin(kMetaDibCreatePatternBrush);
    out.U16(6);  // a device-independent pattern
    out.U16(0);  // colours are RGB
    PutPatternBitmap(out, back, brush.color, bits);
    End(at);
  }

  void CreateFont(int, const FwCallFont &font) override {
    const std::size_t at = Begin(kMetaCreateFontIndirect);
    out.I16(Clamp16(font.height));
    out.I16(Clamp16(font.width));
    // Escapement is written twice, the second time as the orientation, so that the characters turn
    // together with their baseline.
    out.I16(font.escapement);
    out.I16(font.escapement);
    out.I16(font.weight);
    out.U8(font.italic);
    out.U8(font.underline);
    out.U8(font.strikeOut);
    out.U8(font.charSet);
    out.U8(0);
    out.U8(0);
    out.U8(0);
    out.U8(0);
    const std::string face = font.face.empty() ? std::string("Arial") : font.face;
    // The face name fills a fixed 32-byte field. Copying at most 31 bytes leaves a terminating
    // zero even for a longer name.
    for (int i = 0; i < 32; ++i)
      out.U8(i < 31 && i < static_cast<int>(face.size()) ? static_cast<unsigned char>(face[i]) : 0);
    End(at);
  }

  void SelectObject(int index) override { Words(kMetaSelectObject, {index}); }
  void DeleteObject(int index) override { Words(kMetaDeleteObject, {index}); }
  void SetRop(int rop) override { Words(kMetaSetRop2, {rop, 0}); }
  void SetFillMode(int mode) override { Words(kMetaSetPolyFillMode, {mode}); }
  void SetBackMode(int mode) override { Words(kMetaSetBkMode, {mode}); }
  void Color(std::uint16_t function, std::uint32_t rgb) {
    const std::size_t at = Begin(function);
    out.U32(ColorRefOf(rgb));
    End(at);
  }
  void SetBackColor(std::uint32_t rgb) override { Color(kMetaSetBkColor, rgb); }
  void SetTextColor(std::uint32_t rgb) override { Color(kMetaSetTextColor, rgb); }
  void SaveDc() override { Words(kMetaSaveDc, {}); }
  // -1 restores the most recently saved state, so each restore pairs with the latest SaveDc still
  // open.
  void RestoreDc() override { Words(kMetaRestoreDc, {-1}); }
  void IntersectClip(const IntRect &r) override {
    const std::size_t at = Begin(kMetaIntersectClipRect);
    RectWords(r);
    End(at);
  }

  // The count is a signed 16-bit field, so callers keep n at 32767 or below. Unlike rectangles,
  // points go first to last, with x before y.
  void Poly(std::uint16_t function, const IntPoint *p, int n) {
    const std::size_t at = Begin(function);
    out.I16(n);
    for (int i = 0; i < n; ++i) Point(p[i]);
    End(at);
  }
  void Polyline(const IntPoint *p, int n) override {
    // A record holds at most 32767 points: longer lines go in pieces that share their ends.
    while (n > 32767) {
      // With 40000 points the first piece takes points 0 to 32766, and the next starts again at
      // 32766 with 7234 left. Advancing by the full 32767 would leave a gap in the line. The last
      // piece has at least two points, as the loop runs only from 32768 up.
      Poly(kMetaPolyline, p, 32767);
      p += 32766;
      n -= 32766;
    }
    Poly(kMetaPolyline, p, n);
  }
  void Polygon(const IntPoint *p, int n) override {
    if (n <= 32767) {
      Poly(kMetaPolygon, p, n);
      return;
    }
    // The counts of a PolyPolygon record are unsigned, so a single polygon sent this way can have
    // up to 65535 points.
    PolyPolygon(std::vector<int>{n}, p);
  }
  void PolyPolygon(const std::vector<int> &counts, const IntPoint *p) override {
    const std::size_t at = Begin(kMetaPolyPolygon);
    out.U16(static_cast<std::uint32_t>(std::min<std::size_t>(counts.size(), 65535)));
    // The counts as they are written, cut to 16 bits. They all precede the points in the record,
    // so they are settled before any point goes out.
    std::vector<int> kept;
    for (std::size_t i = 0; i < counts.size() && i < 65535; ++i)
      kept.push_back(std::min(counts[i], 65535));
    for (int n : kept) out.U16(static_cast<std::uint32_t>(n));
    const IntPoint *q = p;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      for (int k = 0; k < kept[i]; ++k) Point(q[k]);
      // Advances by the full count, not the kept one. With counts of 70000 and 4, 65535 points of
      // the first polygon are written, and the second still starts at point 70000.
      q += counts[i];
    }
    End(at);
  }
  void Rectangle(const IntRect &r) override {
    const std::size_t at = Begin(kMetaRectangle);
    RectWords(r);
    End(at);
  }
  void Ellipse(const IntRect &r) override {
    const std::size_t at = Begin(kMetaEllipse);
    RectWords(r);
    End(at);
  }
  void RoundRect(const IntRect &r, int w, int h) override {
    const std::size_t at = Begin(kMetaRoundRect);
    // Parameters are stored in reverse order, so the corner height precedes the width and both
    // precede the rectangle. Arc likewise puts its second point before its first.
    out.I16(Clamp16(h));
    out.I16(Clamp16(w));
    RectWords(r);
    End(at);
  }
  void Arc(const IntRect &r, int x1, int y1, int x2, int y2, bool pie) override {
    const std::size_t at = Begin(pie ? kMetaPie : kMetaArc);
    out.I16(Clamp16(y2));
    out.I16(Clamp16(x2));
    out.I16(Clamp16(y1));
    out.I16(Clamp16(x1));
    RectWords(r);
    End(at);
  }
  // The format has no opacity. A picture with clear pixels goes as the rectangles of its
  // shown pixels (runs of rows merged downwards), each its own bitmap; past a few hundred
  // of them, as a mask that clears where it shows (AND) and its colours on black laid over
  // it (OR), which not every reader plays. The drawing opacity is lost.
  void Image(const IntRect &dest, const FwCallImage &image, int) override {
    // The source size goes into signed 16-bit fields, so a larger image is left out altogether.
    if (image.width > 32767 || image.height > 32767) return;
    // Mode 3 takes pixels as they are, for an image drawn at its own size; mode 4 averages them
    // when it is scaled.
    const int stretch = image.width == dest.x2 - dest.x1 && image.height == dest.y2 - dest.y1 ? 3 : 4;
    if (stretch != stretchMode) Words(kMetaSetStretchBltMode, {stretchMode = stretch});
    if (image.Opaque()) {
      StretchDib(dest, image, kImageColour, kSrcCopy);
      return;
    }
    std::vector<IntRect> shown;
    // With no pixel shown this succeeds with an empty list, and nothing is drawn. On failure the
    // list may be partly filled, and it is not used.
    if (ShownRectangles(image, 256, &shown)) {
      // Maps a source edge to the destination, multiplying in 64 bits before dividing. For a
      // 10-pixel source drawn 25 wide from 100, edge 5 gives 100 + 125 / 10 = 112. Mapping edges
      // rather than sizes makes neighbouring rectangles meet without gaps or overlaps, and the far
      // edge lands exactly on the destination's.
      const auto map = [](int v, int from, int to, int d1) {
        return d1 + static_cast<int>(static_cast<std::int64_t>(v) * to / from);
      };
      const int dw = dest.x2 - dest.x1, dh = dest.y2 - dest.y1;
      for (const IntRect &r : shown) {
        FwCallImage part;
        part.width = r.x2 - r.x1;
        part.height = r.y2 - r.y1;
        part.argb.reserve(static_cast<std::size_t>(part.width) * part.height);
        // Copies the rectangle's pixels with full alpha, so that each part is an opaque image and
        // needs no mask.
        for (int y = r.y1; y < r.y2; ++y)
          for (int x = r.x1; x < r.x2; ++x)
            part.argb.push_back(image.argb[static_cast<std::size_t>(y) * image.width + x] | 0xFF000000u);
        const IntRect to{map(r.x1, image.width, dw, dest.x1), map(r.y1, image.height, dh, dest.y1),
                         map(r.x2, image.width, dw, dest.x1), map(r.y2, image.height, dh, dest.y1)};
        // When shrinking, both edges of a narrow rectangle can map to the same coordinate; such a
        // part is skipped.
        if (to.x2 > to.x1 && to.y2 > to.y1) StretchDib(to, part, kImageColour, kSrcCopy);
      }
      return;
    }
    // The AND has to come first: it blackens the shown area, so that the OR can then put the
    // colours in unchanged.
    StretchDib(dest, image, kImageMask, kSrcAnd);
    StretchDib(dest, image, kImageColour, kSrcPaint);
  }
  // The rectangles (right and bottom exclusive) covering the pixels at half opacity or more;
  // false past limit of them.
  static bool ShownRectangles(const FwCallImage &image, std::size_t limit, std::vector<IntRect> *out) {
    std::vector<IntRect> open;  // rectangles still growing downwards
    for (int y = 0; y < image.height; ++y) {
      // The stretches of shown pixels in this row, each at first a rectangle one row high.
      std::vector<IntRect> runs;
      for (int x = 0; x < image.width;) {
        while (x < image.width && (image.argb[static_cast<std::size_t>(y) * image.width + x] >> 24) < 128) ++x;
        const int start = x;
        while (x < image.width && (image.argb[static_cast<std::size_t>(y) * image.width + x] >> 24) >= 128) ++x;
        if (x > start) runs.push_back(IntRect{start, y, x, y + 1});
      }
      std::vector<IntRect> next;
      for (IntRect run : runs) {
        // A run continues an open rectangle only when both sides match. A run over columns 2 to 5
        // in rows 0 and 1 becomes one rectangle from y 0 to 2, while a change of width starts a
        // new one.
        for (IntRect &o : open)
          if (o.x1 == run.x1 && o.x2 == run.x2 && o.y2 == y) {
            run.y1 = o.y1;
            // No real rectangle has a bottom of -1, so the mark keeps the loop below from also
            // emitting the shorter version.
            o.y2 = -1;  // carried on
            break;
          }
        next.push_back(run);
      }
      for (const IntRect &o : open)
        if (o.y2 != -1) out->push_back(o);
      open.swap(next);
      // Open rectangles count too, since each ends up in the output. Checking after every row
      // stops early on a finely speckled image.
      if (out->size() + open.size() > limit) return false;
    }
    out->insert(out->end(), open.begin(), open.end());
    return true;
  }
  void StretchDib(const IntRect &dest, const FwCallImage &image, int form, std::uint32_t rop) {
    const std::size_t at = Begin(kMetaStretchDib);
    out.U32(rop);
    out.U16(0);  // colours are RGB values
    // Sizes come height first and positions y first. The two zeros are the source origin, so the
    // whole image is used.
    out.I16(image.height);
    out.I16(image.width);
    out.I16(0);
    out.I16(0);
    out.I16(Clamp16(dest.y2 - dest.y1));
    out.I16(Clamp16(dest.x2 - dest.x1));
    out.I16(Clamp16(dest.y1));
    out.I16(Clamp16(dest.x1));
    PutImageHeader(out, image, form);
    PutImageRows(out, image, form, 0);
    End(at);
  }

  void Text(int x, int y, const FwDrawCall &call) override {
    // One byte per character: the Latin-1 range as it stands, anything else as '?'.
    std::string bytes;
    std::size_t i = 0;
    while (i < call.text.size()) {
      const unsigned char c = static_cast<unsigned char>(call.text[i]);
      std::uint32_t cp = c;
      // The lead byte tells how many continuation bytes follow, and the mask below keeps its
      // payload bits. For C3 A9, one byte follows, C3 & 1F is 3, and (3 << 6) | 29 gives E9, which
      // fits one byte. A continuation byte without a lead becomes '?'.
      int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      if (extra) cp = c & (0x3F >> extra);
      ++i;
      for (int e = 0; e < extra && i < call.text.size(); ++e, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(call.text[i]) & 0x3F);
      bytes.push_back(cp < 256 && !(c >= 0x80 && extra == 0) ? static_cast<char>(cp) : '?');
    }
    // The length field is a signed 16-bit count, so longer text is cut.
    if (bytes.size() > 32767) bytes.resize(32767);
    const IntRect cell = TextCellOf(x, y, call);
    const std::size_t at = Begin(kMetaExtTextOut);
    out.I16(Clamp16(y));
    out.I16(Clamp16(x));
    out.I16(static_cast<std::int32_t>(bytes.size()));
    out.U16(call.font.opaque ? 2 : 0);
    // The rectangle is present only when the option word announces it, and it runs left, top,
    // right, bottom, unlike the other rectangle records.
    if (call.font.opaque) {
      out.I16(Clamp16(cell.x1));
      out.I16(Clamp16(cell.y1));
      out.I16(Clamp16(cell.x2));
      out.I16(Clamp16(cell.y2));
    }
    for (char ch : bytes) out.U8(static_cast<unsigned char>(ch));
    // The advances must start on a word boundary, so an odd number of characters is followed by a
    // padding byte that the length does not count.
    out.Pad(2);
    // One advance per written byte, paired by position; characters beyond the end of the list get
    // 0.
    for (std::size_t k = 0; k < bytes.size(); ++k)
      out.I16(Clamp16(k < call.advances.size() ? call.advances[k] : 0));
    End(at);
  }
};

}  // namespace

std::vector<std::uint8_t> EncodeWindowsMetafile(const std::vector<FwDrawCall> &calls, int width,
                                                int height) {
  WmfSink sink;
  // The header, its sizes patched at the end.
  sink.out.U16(1);       // in memory
  sink.out.U16(9);       // header words
  sink.out.U16(0x0300);  // version
  sink.out.U32(0);       // size in words
  sink.out.U16(0);       // objects
  sink.out.U32(0);       // largest record
  sink.out.U16(0);
  sink.Words(kMetaSetMapMode, {8});  // anisotropic: the window maps onto the picture
  sink.Words(kMetaSetWindowOrg, {0, 0});
  sink.Words(kMetaSetWindowExt, {Clamp16(height), Clamp16(width)});
  // Alignment 0 makes the text position the top left corner of the text.
  sink.Words(kMetaSetTextAlign, {0});
  const int objects = WalkDrawCalls(calls, width, height, &sink);
  sink.Words(kMetaEof, {});
  std::vector<std::uint8_t> &b = sink.out.b;
  // Taken after the end record, so the total includes it and the 18 header bytes. Every record is
  // padded to whole words, so the division is exact.
  const std::uint32_t words = static_cast<std::uint32_t>(b.size() / 2);
  sink.out.Patch32(6, words);
  // The object count sits at byte 10, low byte first, between the total size at 6 and the largest
  // record at 12.
  b[10] = static_cast<std::uint8_t>(objects & 0xFF);
  b[11] = static_cast<std::uint8_t>((objects >> 8) & 0xFF);
  sink.out.Patch32(12, sink.largest);
  // The buffer is a member of the sink, so without the move it would be copied on return.
  return std::move(b);
}

std::vector<std::uint8_t> PlaceableMetafileHeader(const IntRect &box, int unitsPerInch) {
  RecordBytes h;
  h.U32(0x9AC6CDD7);
  h.U16(0);
  h.I16(Clamp16(box.x1));
  h.I16(Clamp16(box.y1));
  h.I16(Clamp16(box.x2));
  h.I16(Clamp16(box.y2));
  // The field is an unsigned 16-bit scale; the lower bound keeps it from being zero.
  h.U16(static_cast<std::uint32_t>(std::clamp(unitsPerInch, 1, 65535)));
  h.U32(0);
  // The checksum is the XOR of the ten 16-bit words before it, each rebuilt low byte first. It
  // must be computed after those 20 bytes are final, and it brings the header to 22 bytes.
  std::uint16_t sum = 0;
  for (int i = 0; i < 20; i += 2)
    sum ^= static_cast<std::uint16_t>(h.b[i] | (h.b[i + 1] << 8));
  h.U16(sum);
  return std::move(h.b);
}

}  // namespace cv
