// The walk shared by the metafile writers: the recorded calls become the device-context
// operations of the classic metafile formats (objects made, selected and deleted, modes
// set, clips saved and restored, figures drawn); each format's sink writes its records.
#pragma once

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
  // Text at (x, y), the top left of its cell; opaque fills the cell with the back colour.
  virtual void Text(int x, int y, const FwDrawCall &call) = 0;
  // Called before the records of each call that draws (after its clip, before its objects).
  virtual void BeginCall(const FwDrawCall &call) { (void)call; }
};

// Walks the calls into the sink; answers the highest object index used plus one.
int WalkDrawCalls(const std::vector<FwDrawCall> &calls, MetafileSink *sink);

// The EMF+ records of one drawn call (figures as paths with their brush and pen; text
// as a request to play the EMF records that follow), each in an EMF comment record;
// and the header and end comments.
std::vector<std::uint8_t> EmfPlusCallComment(const FwDrawCall &call);
std::vector<std::uint8_t> EmfPlusHeaderComment(bool dual, int dpiX, int dpiY);
std::vector<std::uint8_t> EmfPlusEndComment();

// The cell of a recorded text (unrotated): left, top, right, bottom.
IntRect TextCellOf(int x, int y, const FwDrawCall &call);

}  // namespace cv
