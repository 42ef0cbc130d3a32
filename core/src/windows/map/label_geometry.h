// The geometry the label pass works with in display pixels: the part of an object that the
// view shows (PartialSegments labels the visible part of objects that cross the view's
// edge), labels laid along their object's path (curved labels), and whether two label
// outlines meet.
#pragma once

#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

// The visible part of an object that crosses view: for a line, arc or polyline its first
// visible piece (path) with the middle segment of that piece and its midpoint as anchor;
// for an area the centroid of its visible part. False (nothing cut) when the object lies
// wholly inside the view, wholly outside it, or has no visible part of its own kind.
struct LabelViewCut {
  DblPoint anchor{};
  bool haveSegment = false;
  DblPoint segment[2]{};
  std::vector<DblPoint> path;
};
bool CutLabelObjectToView(const ObjectRecord *o, const DisplayContext *ctx, const DblRect &view,
                          LabelViewCut *out);

// The nodes a curved label follows, in display pixels: the first section of two nodes or
// more of a line, arc or polyline. False for other objects.
bool LabelPathOfObject(const ObjectRecord *o, const DisplayContext *ctx,
                       std::vector<DblPoint> *path);

// A label laid along a path: the text object whose glyph run (display pixels) is drawn, and
// the run's outline.
class LabelPathRun {
 public:
  LabelPathRun() = default;
  ~LabelPathRun();
  LabelPathRun(const LabelPathRun &) = delete;
  LabelPathRun &operator=(const LabelPathRun &) = delete;

  // Lays text along path (display pixels) as position (centred, or starting or ending at
  // the path's middle), offset and percentOver (how far the text may run past the path's
  // ends) ask, reading left to right whichever way the path runs. False when the path is
  // too short for the text or bends too sharply under it (neighbouring glyphs would turn
  // by more than kLabelPathMostBend radians), or the text cannot be laid out.
  bool Lay(FwObject target, const std::vector<DblPoint> &path, const DisplayContext *ctx,
           const char *text, const FontStyle &font, int position, int offset, int percentOver);
  void Draw(FwObject target, const FontStyle &font) const;
  const std::vector<DblPoint> &outline() const { return outline_; }
  const DblRect &bounds() const { return bounds_; }

 private:
  // Lays the text along the path, taken backwards when reversed.
  bool LayDirected(FwObject target, const std::vector<DblPoint> &path, bool reversed,
                   const DisplayContext *ctx, const char *text, const FontStyle &font, int position,
                   int offset, int percentOver);
  // Whether the laid text runs leftward on the display (it would stand upside down).
  bool ReadsLeftward() const;
  ObjectHandle text_ = nullptr;
  std::vector<DblPoint> outline_;
  DblRect bounds_{};
};
constexpr double kLabelPathMostBend = 0.7854;   // 45 degrees

// Whether two polygons (display pixels, closed implicitly) meet: an edge of one crosses an
// edge of the other, or one lies inside the other.
bool LabelOutlinesMeet(const std::vector<DblPoint> &a, const std::vector<DblPoint> &b);

}  // namespace cv
