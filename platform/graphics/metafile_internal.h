// The walk shared by the metafile writers: the recorded calls become the device-context
// operations of the classic metafile formats (objects made, selected and deleted, modes
// set, clips saved and restored, figures drawn); each format's sink writes its records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/metafile.h"

namespace cv {

// Little-endian record bytes.
struct RecordBytes {
  std::vector<std::uint8_t> b;
  void U8(std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void U16(std::uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void I16(std::int32_t v) { U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Patch32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void Pad(std::size_t multiple) {
    while (b.size() % multiple) U8(0);
  }
  std::size_t Size() const { return b.size(); }
};

// An 8 x 8 brush pattern as a one-bit device-independent bitmap, as both metafile formats
// carry it: the 40-byte header, a two-colour table (colour 0 the background, colour 1 the
// brush's) and the rows bottom up, each padded to 4 bytes.
inline void PutPatternBitmap(RecordBytes &out, std::uint32_t back, std::uint32_t fore,
                             const std::uint8_t bits[8]) {
  out.U32(40);
  out.I32(8);
  out.I32(8);
  out.U16(1);  // planes
  out.U16(1);  // bits per pixel
  out.U32(0);  // uncompressed
  out.U32(32);
  out.U32(0);
  out.U32(0);
  out.U32(2);  // colours used
  out.U32(0);
  for (std::uint32_t rgb : {back, fore}) {
    out.U8(rgb & 0xFF);
    out.U8((rgb >> 8) & 0xFF);
    out.U8((rgb >> 16) & 0xFF);
    out.U8(0);
  }
  for (int row = 7; row >= 0; --row) {
    out.U8(bits[row]);
    out.U8(0);
    out.U8(0);
    out.U8(0);
  }
}

// A picture as a device-independent bitmap in both formats: the 40-byte header and the rows
// bottom up, each padded to 4 bytes.
enum ImageBitmapForm : int {
  kImageColour = 1,        // 24 bits; pixels under half opacity take the clear colour
  kImageMask = 2,          // 24 bits; white where the pixel is under half opacity, else black
  kImagePremultiplied = 3, // 32 bits, blue green red alpha, the colour multiplied by the alpha
};
inline std::uint32_t ImageBitmapRowBytes(const FwCallImage &img, int form) {
  const std::uint32_t bits = form == kImagePremultiplied ? 32 : 24;
  return (static_cast<std::uint32_t>(img.width) * bits + 31) / 32 * 4;
}
inline std::uint32_t ImageBitmapBytes(const FwCallImage &img, int form) {
  return ImageBitmapRowBytes(img, form) * static_cast<std::uint32_t>(img.height);
}
inline void PutImageHeader(RecordBytes &out, const FwCallImage &img, int form) {
  out.U32(40);
  out.I32(img.width);
  out.I32(img.height);
  out.U16(1);
  out.U16(form == kImagePremultiplied ? 32 : 24);
  out.U32(0);  // uncompressed
  out.U32(ImageBitmapBytes(img, form));
  out.U32(0);
  out.U32(0);
  out.U32(0);
  out.U32(0);
}
// opacity (premultiplied form) scales every pixel's alpha.
inline void PutImageRows(RecordBytes &out, const FwCallImage &img, int form,
                         std::uint32_t clear, int opacity = 255) {
  const std::size_t rowBytes = ImageBitmapRowBytes(img, form);
  out.b.reserve(out.b.size() + rowBytes * static_cast<std::size_t>(img.height));
  for (int y = img.height - 1; y >= 0; --y) {
    const std::size_t start = out.Size();
    for (int x = 0; x < img.width; ++x) {
      const std::uint32_t p = img.argb[static_cast<std::size_t>(y) * img.width + x];
      std::uint32_t a = p >> 24;
      if (form == kImagePremultiplied && opacity < 255)
        a = (a * static_cast<std::uint32_t>(std::max(opacity, 0)) + 127) / 255;
      std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (form == kImagePremultiplied) {
        out.U8((b * a + 127) / 255);
        out.U8((g * a + 127) / 255);
        out.U8((r * a + 127) / 255);
        out.U8(a);
        continue;
      }
      const bool shown = a >= 128;
      if (form == kImageMask) {
        r = g = b = shown ? 0 : 0xFF;
      } else if (!shown) {
        r = (clear >> 16) & 0xFF;
        g = (clear >> 8) & 0xFF;
        b = clear & 0xFF;
      }
      out.U8(b);
      out.U8(g);
      out.U8(r);
    }
    while (out.Size() - start < rowBytes) out.U8(0);
  }
}

// A colour of the system (0x00RRGGBB) as the formats store it (0x00BBGGRR).
inline std::uint32_t ColorRefOf(std::uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// The device-context operations a format writes. Object indexes come from the walk (the
// lowest free slot from the sink's first index, as both formats number their objects).
class MetafileSink {
 public:
  virtual ~MetafileSink() = default;
  virtual int FirstObjectIndex() const = 0;
  virtual void CreatePen(int index, const FwPen &pen) = 0;
  // backColor: the colour of a pattern's clear bits; transparent: they are left clear.
  virtual void CreateBrush(int index, const FwBrush &brush, std::uint32_t backColor,
                           bool transparent) = 0;
  virtual void CreateFont(int index, const FwCallFont &font) = 0;
  virtual void SelectObject(int index) = 0;
  virtual void DeleteObject(int index) = 0;
  virtual void SetRop(int rop) = 0;
  virtual void SetFillMode(int mode) = 0;
  virtual void SetBackMode(int mode) = 0;
  virtual void SetBackColor(std::uint32_t rgb) = 0;
  virtual void SetTextColor(std::uint32_t rgb) = 0;
  virtual void SaveDc() = 0;
  virtual void RestoreDc() = 0;
  virtual void IntersectClip(const IntRect &rect) = 0;
  virtual void Polyline(const IntPoint *points, int count) = 0;
  virtual void Polygon(const IntPoint *points, int count) = 0;
  virtual void PolyPolygon(const std::vector<int> &counts, const IntPoint *points) = 0;
  virtual void Rectangle(const IntRect &rect) = 0;
  virtual void Ellipse(const IntRect &rect) = 0;
  virtual void RoundRect(const IntRect &rect, int cornerWidth, int cornerHeight) = 0;
  // pie false: an arc.
  virtual void Arc(const IntRect &rect, int x1, int y1, int x2, int y2, bool pie) = 0;
  // A picture stretched over dest (right and bottom exclusive) at a constant opacity.
  virtual void Image(const IntRect &dest, const FwCallImage &image, int alpha) = 0;
  // Translucent figures are drawn as pictures blended at their opacity (formats that blend).
  virtual bool BlendsTranslucentFigures() const { return false; }
  // Text at (x, y), the top left of its cell; opaque fills the cell with the back colour.
  virtual void Text(int x, int y, const FwDrawCall &call) = 0;
  // Called before the records of each call that draws (after its clip, before its objects).
  virtual void BeginCall(const FwDrawCall &call) { (void)call; }
};

// Walks the calls of a picture of width x height pixels into the sink; answers the highest
// object index used plus one.
int WalkDrawCalls(const std::vector<FwDrawCall> &calls, int width, int height, MetafileSink *sink);

// One drawn call as a picture of the part of the width x height picture it can touch (inside
// its clip), drawn at full opacity on a clear ground; false when it touches nothing.
bool RasteriseDrawCall(const FwDrawCall &call, int width, int height, IntRect *dest,
                       FwCallImage *image);

// The EMF+ records of one drawn call (figures as paths with their brush and pen; text
// as a request to play the EMF records that follow), each in an EMF comment record;
// and the header and end comments.
std::vector<std::uint8_t> EmfPlusCallComment(const FwDrawCall &call);
std::vector<std::uint8_t> EmfPlusHeaderComment(bool dual, int dpiX, int dpiY);
std::vector<std::uint8_t> EmfPlusEndComment();

// The cell of a recorded text (unrotated): left, top, right, bottom.
IntRect TextCellOf(int x, int y, const FwDrawCall &call);

}  // namespace cv
