// Text along a guide path: a curved text object (or curved label) follows a line, arc or
// polyline whose nodes it keeps in a guide-path record. GuidePathBuilder turns the nodes
// into the points the characters are laid along (measured, cut where the text starts,
// moved sideways by the text's vertical offset); the drawing layer lays the glyphs along
// them and keeps the run in the record. Texts of complex scripts are shaped into glyphs first.
#pragma once

#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "render/style_records.h"

namespace cv {

// {x, y, running length, angle in radians}
struct PathPointRecord {
  double x, y, length, angle;
};

class GuidePathBuilder {
 public:
  struct PathSegment {
    virtual ~PathSegment() = default;
    double x = 0, y = 0, length = 0;
  };
  struct ParallelSegment {
    virtual ~ParallelSegment() = default;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  struct OutPoint {
    double x, y, length, angle;
  };

  GuidePathBuilder();
  virtual ~GuidePathBuilder();
  GuidePathBuilder(const GuidePathBuilder &) = delete;
  GuidePathBuilder &operator=(const GuidePathBuilder &) = delete;

  void BuildFromNodes(int count, const IntPoint *nodes, const DisplayContext *ctx,
                      const DisplayContext *second);
  // The same from display doubles directly (tests and callers with device points).
  void BuildFromPoints(int count, const DblPoint *points);
  void SetAnchor(const IntPoint *anchor, const IntPoint *node, const DisplayContext *ctx,
                 const DisplayContext *second);
  void SetAnchorPoint(const DblPoint &anchor, const DblPoint &node);
  int Layout(double textLength, std::uint32_t justification, double offset, double percent);
  bool GetPathPoints(PathPointRecord *out, int n, std::uint8_t *reversed);

  int IndexAtDistance(double d);
  bool PointAtDistance(double d, int index, double *x, double *y);
  void StartPosition(double textLength, std::uint32_t justification, double *s, int *index,
                     double *x, double *y);
  int BuildOffsetPath(double textLength, std::uint32_t justification, double offset);
  static void OffsetSegment(double px, double py, double qx, double qy, double offset,
                            ParallelSegment *out);
  void JoinParallelSegments();
  int FindNode(double x, double y);
  static double SegmentLength(double x1, double y1, double x2, double y2);
  void AddPathPoint(double x, double y);

  int error() const { return error_; }
  double totalLength() const { return total_; }
  double stretchRatio() const { return ratio_; }
  bool reversed() const { return reversed_ != 0; }

 private:
  std::int32_t error_ = 0;
  std::vector<PathSegment *> segments_;
  double total_ = 0;
  std::uint32_t justification_ = 0;
  std::vector<ParallelSegment *> moved_;
  std::vector<OutPoint> points_;
  double anchorX_ = 0, anchorY_ = 0;
  std::uint32_t anchorNode_ = 0;
  std::uint8_t anchorSet_ = 0;
  std::uint8_t reversed_ = 0;
  double ratio_ = 60.0;
  double anchorDistance_ = 0;
  void ClearSegments();
  void ClearMoved();
};

// The guide-path record a text object owns.
struct GuidePathRecord {
  std::int32_t nodeCount;
  IntPoint *nodes;
  std::uint16_t reversed;
  std::uint16_t overhang;    // percent; 0 read as 40
  std::int32_t anchorNodeX, anchorNodeY;
  FwGlyphBlock glyphs;
};

bool IsGuidePathText(const ObjectRecord *r);
bool IsGuidePathLaidOut(const ObjectRecord *r);
bool HasGuidePath(const ObjectRecord *r);
GuidePathRecord *GetGuidePathRecord(const ObjectRecord *r);

bool SetGuidePath(ObjectRecord *text, const ObjectRecord *line, const DisplayContext *ctx);
bool GetGuideLineNodes(const ObjectRecord *line, IntPoint **nodes, int *count, std::uint8_t reverse);
void SetGuidePathAnchorNode(ObjectRecord *text, const IntPoint points[2]);
int SetGuidePathOverhang(ObjectRecord *text, int percent);
std::uint16_t LayoutGuidePathText(FwObject window, ObjectRecord *text, const DisplayContext *ctx,
                                  const DisplayContext *second);
double PathTextVerticalOffset(FwObject window, const ObjectRecord *text, const DisplayContext *second);
std::uint32_t PathJustification(const ObjectRecord *text);
bool GetPathAnchorPoint(IntPoint *out, const ObjectRecord *text);
// The working text of a guide-path layout (free with std::free); false on failure.
bool PrepareGuideText(FwObject window, ObjectRecord *text, const FontStyle *font,
                      FwGlyphBlock *block, char **work);
void GuidePathToDisplay(ObjectRecord *text, const DisplayContext *ctx);
void OffsetGuidePath(ObjectRecord *text, std::int32_t dx, std::int32_t dy);
bool GetGuidePathOutline(const ObjectRecord *text, const IntPoint **points, int *count);
bool GetGuidePathBounds(IntRect *out, const ObjectRecord *text);
bool CopyGuideGlyphsOut(const ObjectRecord *text, FwGlyphBlock *block);
bool SetGuideGlyphs(ObjectRecord *text, const FwGlyphBlock *block);
bool CopyGuidePath(const ObjectRecord *from, ObjectRecord *to);
void FreeGuidePathLayout(ObjectRecord *text, std::uint16_t whole);
bool IsComplexScriptText(const char *text);
void SetGlyphPathResolution();
// The four path text metrics of the selected font: leading, ascent, height, descent.
void GetPathTextMetrics(FwObject window, double m[4]);

// ---- Complex-script shaping -----------------------------------------------------------------------
struct ShapeRun {
  std::int32_t first;       // first byte of the run (UTF-8)
  std::int32_t length;
  std::int32_t level;
  std::int32_t firstGlyph;
  std::int32_t glyphCount;
};
struct ShapeLayout {
  std::vector<ShapeRun> runs;
  std::vector<std::int32_t> visualToLogical;
  std::vector<std::uint8_t> levels;
  std::vector<FwTextItem> items;   // kept for reuse
  int baseLevel = 0;
};
// The text as UTF-8 when it is complex (null otherwise; free with std::free).
std::uint8_t ToWideIfComplex(const char *text, char **wide);
std::uint8_t ShapeGuideText(FwObject window, const char *wide, const FontStyle *font,
                            FwGlyphBlock *block);
bool ItemizeRuns(ShapeLayout *layout, const char *utf8, int length);
bool OrderRuns(ShapeLayout *layout);
// The item array's starting size (tests lower it to see the array grow).
void SetShapeItemCapacity(int capacity);

}  // namespace cv
