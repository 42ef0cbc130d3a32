// The label pass of a map drawing. Each label is laid out in display pixels (its text
// measured with its font, moved by position and offset, turned by its angle) and tested
// against the labels already placed in the same drawing through a grid of buckets over the
// target, so that a pass over thousands of rows tests each label against its neighbours
// only. Placed labels are drawn as text objects of their layer, with their call-out line
// when the anchor lies away from the box.
#include "windows/map/label_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "windows/map/label_settings.h"
#include "windows/map/map_clipping.h"
#include "windows/map/seamless_layers.h"
#include "windows/map/label_geometry.h"
#include "render/object_drawing.h"
#include "coordsys/object_extent.h"
#include "objects/object_geometry.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/seamless_tables.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "render/text_objects.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr double kLabelPi = 3.14159265358979323846;
constexpr int kLabelCell = 64;   // pixels per side of an overlap bucket

// The angle of a segment in display pixels, in tenths of degrees, read left to right.
int LabelSegmentAngle(DblPoint a, DblPoint b) {
  if (b.x < a.x) std::swap(a, b);
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (dy == 0) return 0;
  if (dx == 0) return 2700;
  int tenths = static_cast<int>(std::lround(std::atan2(-dy, dx) * 1800.0 / kLabelPi)) % 3600;
  if (tenths < 0) tenths += 3600;
  return tenths;
}

// A copy of a line, polyline or arc of a longitude/latitude table moved by whole turns as
// its middle is onto a world map's turn, where the map draws it; null where it is drawn
// as stored.
ObjectHandle MovedOntoTheMapsTurn(const ObjectRecord *o, const DisplayContext *ctx) {
  if (!o || !IsLinearObject(o->type)) return nullptr;
  const IntPoint middle{std::int32_t((std::int64_t(o->mbr.x1) + o->mbr.x2) / 2),
                        std::int32_t((std::int64_t(o->mbr.y1) + o->mbr.y2) / 2)};
  const std::int64_t dx = std::int64_t(NodeOnTheMapsTurn(ctx, middle).x) - middle.x;
  if (dx == 0 || dx <= INT32_MIN || dx >= INT32_MAX) return nullptr;
  ObjectHandle moved = DuplicateObject(o);
  if (moved) OffsetObject(moved, std::int32_t(dx), 0);
  return moved;
}

double LabelOffsetInPixels(int offset) {
  double px = std::trunc(GetOutputDpi() * offset * 10 / 720 + 0.5);
  if (IsPrinterMetricsActive()) px = ReferenceToScreenScale(1, px);
  return px;
}

// A measured text box (at the anchor) moved by position and offset and turned: its corners
// and their bounds.
void PlaceLabelBox(DblRect box, DblPoint at, int position, int offset, int angle,
                   DblPoint corners[4], DblRect *bounds) {
  if (IsPrinterMetricsActive()) {
    box.x2 = box.x1 + (box.x2 - box.x1) * ReferenceToScreenScale(0, 1.0);
    box.y2 = box.y1 + (box.y2 - box.y1) * ReferenceToScreenScale(1, 1.0);
  }
  const double d = LabelOffsetInPixels(offset);
  PlaceRectAtPosition(&box, position, d, d);
  RotatePointByTenths(&box, &at, angle, corners);
  DblRect b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (int i = 0; i < 4; ++i) {
    b.x1 = std::min(b.x1, corners[i].x);
    b.y1 = std::min(b.y1, corners[i].y);
    b.x2 = std::max(b.x2, corners[i].x);
    b.y2 = std::max(b.y2, corners[i].y);
  }
  *bounds = b;
}

// The label's box at its display anchor: measured, moved by position and offset, turned.
void LayoutLabelCorners(FwObject target, PlacedLabel *l, DblPoint at) {
  DblRect box{};
  MeasureTextExtent(target, &l->font, l->text.c_str(), -1, at.x, at.y, 0, 0, 0, 0, &box, 0, 0);
  PlaceLabelBox(box, at, l->position, l->offset, l->angle, l->corners, &l->bounds);
}

// The part of an unturned label's box that every text covers, whatever its width and its
// number of lines: the box of one line as high as the font's, laid out as if the text had
// no width. It is a vertical segment (at the anchor for a centred label, at the edge that
// faces the anchor otherwise) that lies inside the box the text measures to. lineHeight is
// the height of a line of the label's font (a text of no width measured with it).
DblRect LayoutLabelCore(DblPoint at, double lineHeight, int position, int offset) {
  DblPoint corners[4];
  DblRect core{};
  PlaceLabelBox(DblRect{at.x, at.y, at.x, at.y + lineHeight}, at, position, offset, 0, corners,
                &core);
  return core;
}

bool RectsMeet(const DblRect &a, const DblRect &b, double margin = 0) {
  return a.x1 <= b.x2 + margin && b.x1 <= a.x2 + margin && a.y1 <= b.y2 + margin && b.y1 <= a.y2 + margin;
}

// The clearance of a label whose font's line is lineHeight pixels high: a pixel, more for
// large text, whose glyphs reach further past their advance.
double LabelClearance(double lineHeight) { return std::max(1.0, lineHeight / 12); }

// Separating axes of two convex quadrilaterals: they meet unless some edge's normal
// separates their projections.
bool QuadsMeet(const DblPoint *a, const DblPoint *b, double margin) {
  for (int pass = 0; pass < 2; ++pass) {
    const DblPoint *p = pass ? b : a;
    for (int i = 0; i < 4; ++i) {
      const double nx = -(p[(i + 1) % 4].y - p[i].y), ny = p[(i + 1) % 4].x - p[i].x;
      const double gap = margin * std::hypot(nx, ny);   // the margin along this normal
      double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
      for (int k = 0; k < 4; ++k) {
        const double va = a[k].x * nx + a[k].y * ny, vb = b[k].x * nx + b[k].y * ny;
        amin = std::min(amin, va);
        amax = std::max(amax, va);
        bmin = std::min(bmin, vb);
        bmax = std::max(bmax, vb);
      }
      if (amax + gap < bmin || bmax + gap < amin) return false;
    }
  }
  return true;
}

// The placed labels of one drawing with their buckets.
class LabelBoard {
 public:
  explicit LabelBoard(std::vector<PlacedLabel> *placed) : placed_(placed) {}

  bool Overlaps(const PlacedLabel &l) const {
    int x1, y1, x2, y2;
    const double reach = l.clearance + widestClearance_;
    Cells(DblRect{l.bounds.x1 - reach, l.bounds.y1 - reach, l.bounds.x2 + reach, l.bounds.y2 + reach}, &x1, &y1,
          &x2, &y2);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        auto it = cells_.find(Key(x, y));
        if (it == cells_.end()) continue;
        for (int index : it->second)
          if (PlacedLabelsOverlap((*placed_)[static_cast<std::size_t>(index)], l)) return true;
      }
    return false;
  }
  // Whether an unturned label whose core (see LayoutLabelCore) is core surely meets a
  // placed label: an unturned straight label that the core's segment meets, clear of its
  // edges by more than the rounding of the boxes' own arithmetic. The label's whole box
  // holds the segment, so Overlaps would say the same of it once it is measured.
  bool CoreMeetsPlaced(const DblRect &core) const {
    constexpr double kClear = 1e-6;   // pixels; the box's arithmetic rounds by far less
    int x1, y1, x2, y2;
    Cells(core, &x1, &y1, &x2, &y2);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        auto it = cells_.find(Key(x, y));
        if (it == cells_.end()) continue;
        for (int index : it->second) {
          const PlacedLabel &p = (*placed_)[static_cast<std::size_t>(index)];
          if (p.curved || p.angle != 0) continue;
          if (p.bounds.y1 + kClear <= core.y2 && core.y1 + kClear <= p.bounds.y2 &&
              p.bounds.x1 + kClear <= core.x1 && core.x2 + kClear <= p.bounds.x2)
            return true;
        }
      }
    return false;
  }
  bool HasText(const std::string &text) const { return texts_.count(text) != 0; }
  void Add(PlacedLabel l) {
    const int index = static_cast<int>(placed_->size());
    int x1, y1, x2, y2;
    Cells(l.bounds, &x1, &y1, &x2, &y2);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) cells_[Key(x, y)].push_back(index);
    texts_.insert(l.text);
    widestClearance_ = std::max(widestClearance_, l.clearance);
    placed_->push_back(std::move(l));
  }

 private:
  static std::int64_t Key(int x, int y) {
    return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
  }
  static int CellOf(double v) {
    return static_cast<int>(std::floor(std::clamp(v, -1e8, 1e8) / kLabelCell));
  }
  static void Cells(const DblRect &b, int *x1, int *y1, int *x2, int *y2) {
    *x1 = CellOf(b.x1);
    *y1 = CellOf(b.y1);
    *x2 = std::min(CellOf(b.x2), *x1 + 256);
    *y2 = std::min(CellOf(b.y2), *y1 + 256);
  }
  std::vector<PlacedLabel> *placed_;
  std::unordered_map<std::int64_t, std::vector<int>> cells_;
  std::unordered_set<std::string> texts_;
  double widestClearance_ = 0;   // the largest clearance of a placed label
};

// Where an object's label hangs: a point's location, the middle of a line's middle
// segment (with the segment, for parallel labels), an area's centroid.
bool FindLabelAnchor(const ObjectRecord *o, IntPoint *anchor, IntPoint segment[2]) {
  if (o->type == kObjPoint) {
    *anchor = IntPoint{o->u.point.x, o->u.point.y};
    return false;
  }
  if (IsLineOrPolyline(o) && GetMiddleSegment(o, segment)) {
    *anchor = IntPoint{static_cast<std::int32_t>((std::int64_t(segment[0].x) + segment[1].x) / 2),
                       static_cast<std::int32_t>((std::int64_t(segment[0].y) + segment[1].y) / 2)};
    return true;
  }
  GetObjectCentroid(o, anchor);
  return false;
}

// A label laid along its path takes the glyph run's outline and bounds as its shape.
void SetCurvedShape(PlacedLabel *l, const LabelPathRun &run) {
  l->curved = true;
  l->outline = run.outline();
  l->bounds = run.bounds();
  const DblRect &b = l->bounds;
  l->corners[0] = {b.x1, b.y1};
  l->corners[1] = {b.x2, b.y1};
  l->corners[2] = {b.x2, b.y2};
  l->corners[3] = {b.x1, b.y2};
}

// One row's label, laid out but not yet placed.
struct LabelCandidate {
  std::int32_t row = 0;
  IntPoint anchor{};
  IntPoint segment[2]{};
  bool haveSegment = false;
  std::vector<DblPoint> path;   // what a curved label follows, display pixels
};

// The call-out of a curved label moved away from its object: from where the line to the
// anchor leaves the label's bounds to the anchor, in the label's pen (an arrow for line
// type 2). As for straight labels, a call-out shorter than 8 pixels either way is left out.
void DrawCurvedCallout(FwObject target, const PlacedLabel &l, const DisplayContext &ctx) {
  DblPoint anchor{};
  IntPointsToDisplay(&l.anchor, &anchor, &ctx, 1);
  const DblPoint centre{(l.bounds.x1 + l.bounds.x2) / 2, (l.bounds.y1 + l.bounds.y2) / 2};
  const double dx = anchor.x - centre.x, dy = anchor.y - centre.y;
  if (anchor.x >= l.bounds.x1 && anchor.x <= l.bounds.x2 && anchor.y >= l.bounds.y1 && anchor.y <= l.bounds.y2)
    return;
  // The smallest step along centre -> anchor that reaches an edge of the bounds.
  double t = 1;
  if (dx != 0) t = std::min(t, ((dx > 0 ? l.bounds.x2 : l.bounds.x1) - centre.x) / dx);
  if (dy != 0) t = std::min(t, ((dy > 0 ? l.bounds.y2 : l.bounds.y1) - centre.y) / dy);
  const IntPoint from{static_cast<std::int32_t>(std::lround(centre.x + t * dx)),
                      static_cast<std::int32_t>(std::lround(centre.y + t * dy))};
  const IntPoint to{static_cast<std::int32_t>(std::lround(anchor.x)), static_cast<std::int32_t>(std::lround(anchor.y))};
  if (std::abs(from.x - to.x) <= 8 && std::abs(from.y - to.y) <= 8) return;
  const FwPen pen = PenStyleToFwPen(l.pen);
  SetPen(target, &pen);
  DrawLabelLine(target, from.x, from.y, to.x, to.y, 0, l.lineType == 2 ? 1 : 0);
}

// The clip object a layer's labels are tested against, freed with the scope.
struct HeldClip {
  ObjectHandle object;
  explicit HeldClip(ObjectHandle h) : object(h) {}
  HeldClip(const HeldClip &) = delete;
  HeldClip &operator=(const HeldClip &) = delete;
  ~HeldClip() {
    if (object) FreeObject(&object);
  }
};

class LabelPass {
 public:
  LabelPass(MapWindowRecord *map, FwObject target, const IntRect *device,
            const CoordSys *display, std::vector<PlacedLabel> *placed,
            std::vector<PlacedLabel> *hidden = nullptr)
      : map_(map), target_(target), device_(*device), display_(display), board_(placed),
        hidden_(hidden) {}

  void EditedLabels(LayerRecord *layer);
  // The edited labels of a layer's rows (of a seamless layer's member when given).
  void EditedLabelsOf(LayerRecord *owner, const std::shared_ptr<LayerRecord> &member, const LabelRowEdits &edits);
  void AutoLabels(LayerRecord *layer);
  int drawn() const { return drawn_; }
  // Places without drawing (AutoLabel makes text objects of what was placed).
  void PlaceOnly(bool selectionOnly) {
    draw_ = false;
    selectionOnly_ = selectionOnly;
  }
  // A label already standing (a text of the map's cosmetic layer): the labels placed after
  // it keep off it and do not repeat its text where the rules say so.
  void Reserve(PlacedLabel l) { board_.Add(std::move(l)); }

 private:
  bool Prepare(LayerRecord *layer, DisplayContext *ctx);
  // The automatic labels of a layer's rows (of a seamless layer's member when given, with
  // the layer's settings s); the number placed.
  std::uint32_t AutoLabelsOf(LayerRecord *owner, const std::shared_ptr<LayerRecord> &member, LabelSettings *s);
  bool RetryCurvedLabel(PlacedLabel *l, LabelPathRun *run, const std::vector<DblPoint> &path,
                        const DisplayContext &ctx, int first, int percentOver);
  void Draw(const PlacedLabel &l, const DisplayContext &ctx);
  bool Inside(DblPoint p) const {
    return p.x >= device_.x1 && p.x <= device_.x2 && p.y >= device_.y1 && p.y <= device_.y2;
  }
  // Whether a label may stand: a drawn one may reach out of the window, a label that
  // AutoLabel turns into a text object must lie inside it.
  bool Kept(const PlacedLabel &l) const {
    return draw_ || (l.bounds.x1 >= device_.x1 && l.bounds.x2 <= device_.x2 && l.bounds.y1 >= device_.y1 &&
                     l.bounds.y2 <= device_.y2);
  }

  MapWindowRecord *map_;
  FwObject target_;
  IntRect device_;
  const CoordSys *display_;
  LabelBoard board_;
  // Where the labels the user hid are kept, laid out but not drawn (the screen pass only).
  std::vector<PlacedLabel> *hidden_;
  int drawn_ = 0;
  bool draw_ = true;
  bool selectionOnly_ = false;
};

bool LabelPass::Prepare(LayerRecord *layer, DisplayContext *ctx) {
  LabelSettings *s = GetLayerLabels(layer);
  if (!s || !layer->table) return false;
  if (!IsLabelVisibleAtZoom(s, map_->zoom, GetMapDistanceUnit(map_))) return false;
  InitCoordTransform(ctx, display_, &layer->tableCs);
  return true;
}

// The positions after first, clockwise: the first that lays along the path without meeting
// a placed label is taken (l and run then hold it).
bool LabelPass::RetryCurvedLabel(PlacedLabel *l, LabelPathRun *run,
                                 const std::vector<DblPoint> &path, const DisplayContext &ctx,
                                 int first, int percentOver) {
  int position = first;
  for (int tries = 0; tries < 8; ++tries) {
    position = NextRetryPosition(position);
    if (position == first) break;
    if (!run->Lay(target_, path, &ctx, l->text.c_str(), l->font, position, l->offset,
                  percentOver))
      continue;
    l->position = position;
    SetCurvedShape(l, *run);
    if (!board_.Overlaps(*l)) return true;
  }
  return false;
}

void LabelPass::Draw(const PlacedLabel &l, const DisplayContext &ctx) {
  if (!draw_) return;
  ObjectHandle h = PlacedLabelTextObject(l);
  if (!h) return;
  ObjectRecord *r = LockObject(h);
  if (r) {
    // The text box the object carries is the one this drawing measured.
    DblPoint at{};
    IntPointsToDisplay(&l.labelPoint, &at, &ctx, 1);
    IntRect rect{};
    std::int32_t height = 0;
    LabelTextBounds(target_, r, &ctx, &l.labelPoint, &rect, &height);
    r->u.text.textBox = rect;
    r->u.text.textHeight = height;
    r->mbr = rect;
    StyleSet styles = InitialStyles();
    styles.font = l.font;
    styles.linePen = l.pen;
    DrawObject(target_, r, &ctx, &styles, 0, 0, 0, 0);
    ++drawn_;
    UnlockObject(h);
  }
  FreeObject(&h);
}

void LabelPass::EditedLabels(LayerRecord *layer) {
  LabelSettings *s = GetLayerLabels(layer);
  if (!s) return;
  if (!IsSeamlessLayer(layer)) {
    if (!s->edits.empty()) EditedLabelsOf(layer, nullptr, s->edits);
    return;
  }
  // A seamless layer's edited labels are kept by member: each member's are drawn over its
  // own table and system.
  for (const auto &[name, edits] : s->memberEdits) {
    TableRecord *table = FindSeamlessMemberByName(layer->table, name.c_str());
    std::shared_ptr<LayerRecord> member = SeamlessMemberLayer(layer, table);
    if (member) EditedLabelsOf(layer, member, edits);
  }
}

void LabelPass::EditedLabelsOf(LayerRecord *owner, const std::shared_ptr<LayerRecord> &member,
                               const LabelRowEdits &edits) {
  DisplayContext ctx;
  LabelSettings *s = GetLayerLabels(owner);
  LayerRecord *layer = member ? member.get() : owner;
  if (!Prepare(owner, &ctx)) return;
  InitCoordTransform(&ctx, display_, &layer->tableCs);
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, layer->table)) return;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return;
  }
  const int alpha = s->alpha < 255 ? SetDrawAlpha(target_, s->alpha) : -1;
  HeldClip clip(ClipObjectForLabels(map_, layer));
  for (const auto &[row, e] : edits) {
    const bool hidden = (e.given & kLabelEditVisible) && !e.visible;
    if (hidden && (!hidden_ || !draw_)) continue;
    if (!RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o)) continue;
    if (IsClippedAwayByCentroid(o, clip.object)) continue;
    PlacedLabel l;
    l.layer = owner;
    l.member = member;
    l.row = row;
    l.edited = true;
    IntPoint segment[2]{};
    const bool haveSegment = FindLabelAnchor(o, &l.anchor, segment);
    if (e.given & kLabelEditCallout) l.anchor = e.callout;
    l.labelPoint = (e.given & kLabelEditAnchor) ? e.anchor : l.anchor;
    char text[256] = "";
    if (e.given & kLabelEditText) l.text = e.text;
    else if (EvaluateLabelText(s, layer->table, row, text, sizeof text)) l.text = text;
    if (l.text.empty()) continue;
    l.font = (e.given & kLabelEditFont) ? e.font : s->font;
    l.pen = (e.given & kLabelEditPen) ? e.pen : s->linePen;
    l.position = (e.given & kLabelEditPosition) ? e.position : s->position;
    l.offset = (e.given & kLabelEditOffset) ? e.offset : s->offset;
    l.orientation = s->orientation;
    if (e.given & kLabelEditAngle) {
      l.angle = e.angle;
    } else if (s->orientation != 0 && haveSegment) {
      DblPoint ends[2];
      IntPointsToDisplay(segment, ends, &ctx, 2);
      l.angle = LabelSegmentAngle(ends[0], ends[1]);
    }
    // A label moved away from its object shows its call-out with the layer's line type.
    l.lineType = (e.given & kLabelEditLineType) ? e.lineType
                 : (l.labelPoint.x != l.anchor.x || l.labelPoint.y != l.anchor.y)
                     ? GetLabelLineType(s) : 0;
    DblPoint at{};
    IntPointsToDisplay(&l.labelPoint, &at, &ctx, 1);
    const DblRect view{double(device_.x1), double(device_.y1), double(device_.x2),
                       double(device_.y2)};
    // On a Follow Path layer an edited label keeps its curve unless it was given an angle:
    // a moved label takes its line's shape along to where it was moved.
    std::vector<DblPoint> path;
    if (s->orientation == 2 && !(e.given & kLabelEditAngle) && LabelPathOfObject(o, &ctx, &path)) {
      DblPoint from{};
      IntPointsToDisplay(&l.anchor, &from, &ctx, 1);
      for (DblPoint &p : path) p = DblPoint{p.x + at.x - from.x, p.y + at.y - from.y};
      LabelPathRun run;
      if (run.Lay(target_, path, &ctx, l.text.c_str(), l.font, l.position, l.offset,
                  s->percentOver)) {
        SetCurvedShape(&l, run);
        if (!RectsMeet(l.bounds, view)) continue;
        if (hidden) {
          hidden_->push_back(std::move(l));
          continue;
        }
        if (draw_) {
          if (l.lineType) DrawCurvedCallout(target_, l, ctx);
          run.Draw(target_, l.font);
          ++drawn_;
        }
        board_.Add(std::move(l));
        continue;
      }
      // A path that cannot carry the text gives the label straight along its segment.
    }
    LayoutLabelCorners(target_, &l, at);
    if (!RectsMeet(l.bounds, view)) continue;
    if (hidden) {
      hidden_->push_back(std::move(l));
      continue;
    }
    Draw(l, ctx);
    board_.Add(std::move(l));
  }
  if (alpha >= 0) SetDrawAlpha(target_, alpha);
  FreeObject(&handle);
  RowCursorClose(&cursor);
}

void LabelPass::AutoLabels(LayerRecord *layer) {
  LabelSettings *s = GetLayerLabels(layer);
  if (!s || !IsLabelAuto(s)) return;
  if (!IsSeamlessLayer(layer)) {
    AutoLabelsOf(layer, nullptr, s);
    return;
  }
  // A seamless layer labels the members in view one after the other, each read as a layer
  // of its own, with the layer's one set of label settings: Max counts across them.
  const std::uint32_t max = s->maxLabels;
  DisplayContext ctx;
  if (!Prepare(layer, &ctx)) return;
  IntRect search{};
  const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, &device_, &search);
  for (std::shared_ptr<LayerRecord> &member : SeamlessMemberLayers(layer, bounded ? &search : nullptr)) {
    const std::uint32_t placed = AutoLabelsOf(layer, member, s);
    if (placed >= s->maxLabels) break;
    s->maxLabels -= placed;
  }
  s->maxLabels = max;
}

std::uint32_t LabelPass::AutoLabelsOf(LayerRecord *owner, const std::shared_ptr<LayerRecord> &member,
                                      LabelSettings *s) {
  LayerRecord *layer = member ? member.get() : owner;
  DisplayContext ctx;
  if (!Prepare(owner, &ctx)) return 0;
  InitCoordTransform(&ctx, display_, &layer->tableCs);
  // The rows in view, then their labels in row id order: the same labels win whatever
  // order the spatial search gave the rows in.
  RowCursor cursor;
  IntRect search{};
  const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, &device_, &search);
  if (!(bounded ? RowCursorOpenSearchInWindow(&cursor, layer->table, &search, 0, 1, &ctx)
                : RowCursorOpen(&cursor, layer->table)))
    return 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return 0;
  }
  std::vector<LabelCandidate> candidates;
  const bool partial = IsLabelPartialSegments(s), curved = s->orientation == 2;
  const DblRect view{double(device_.x1), double(device_.y1), double(device_.x2),
                     double(device_.y2)};
  // Where most objects' labels hang is in their records without their nodes: a point's
  // location, a line's ends, an area's stored centroid, a box's bounds. Reading the nodes of
  // every row in view would cost the label pass as much as drawing them did, so the rows are
  // read without them, and only polylines and collections are read again whole. Whole reads
  // throughout where the nodes count: labels on the visible part of their objects or along
  // their path, a Transverse Mercator display (whose positions are tested node by node), and
  // stores that may read records differently (a server's).
  auto readsRecords = [](const ObjectStore *store) {
    return store && (store->kind == kStoreMapFile || store->kind == kStoreNamedMapFile ||
                     store->kind == kStoreMemory);
  };
  const bool wholeObjects = partial || curved || !display_ ||
                            display_->projectionType == kProjTransverseMercator ||
                            !readsRecords(cursor.mainStore) ||
                            (cursor.editSession.store && !readsRecords(cursor.editSession.store));
  std::vector<std::int32_t> readAgain;   // rows whose labels need their nodes
  // Display PolyObj and Overlay take the label of an object whose centroid the clip leaves out.
  HeldClip clip(ClipObjectForLabels(map_, layer));
  auto addCandidate = [&](const ObjectRecord *o, std::int32_t row) {
    if (!ObjectHasPositionIn(o, &layer->tableCs, display_)) return;
    if (IsClippedAwayByCentroid(o, clip.object)) return;
    LabelCandidate c;
    c.row = row;
    c.haveSegment = FindLabelAnchor(o, &c.anchor, c.segment);
    // PartialSegments: an object that crosses the view's edge is labelled on its visible part.
    LabelViewCut cut;
    if (partial && CutLabelObjectToView(o, &ctx, view, &cut)) {
      DisplayDblToWorldIntPoints(&cut.anchor, &c.anchor, &ctx, 1);
      c.haveSegment = cut.haveSegment;
      if (cut.haveSegment) DisplayDblToWorldIntPoints(cut.segment, c.segment, &ctx, 2);
      if (curved) c.path = std::move(cut.path);
    } else if (ObjectHandle moved = curved ? MovedOntoTheMapsTurn(o, &ctx) : nullptr) {
      // On a world map that draws a line a turn from where it is stored (185..210 E at
      // 175..150 W on a map about 0), the label follows it where it is drawn.
      c.haveSegment = FindLabelAnchor(moved, &c.anchor, c.segment);
      LabelPathOfObject(moved, &ctx, &c.path);
      FreeObject(&moved);
    } else if (!curved || !LabelPathOfObject(o, &ctx, &c.path)) {
      // On a world map that draws the object a turn from where it is stored (a point at
      // 185 E at 175 W on a map about 0), its label hangs where it is drawn.
      const std::int64_t dx = std::int64_t(NodeOnTheMapsTurn(&ctx, c.anchor).x) - c.anchor.x;
      if (dx != 0 && dx > INT32_MIN && dx < INT32_MAX) {
        c.anchor.x = std::int32_t(c.anchor.x + dx);
        if (c.haveSegment)
          for (IntPoint &p : c.segment) p.x = std::int32_t(std::clamp<std::int64_t>(p.x + dx, INT32_MIN, INT32_MAX));
      }
    }
    candidates.push_back(std::move(c));
  };
  while (RowCursorNext(&cursor, wholeObjects ? 1 : 0, o)) {
    if (o->type == kObjText) continue;   // texts are their own labels
    const std::int32_t row = static_cast<std::int32_t>(o->rowId);
    if (FindLabelRowEdit(s, row, member ? member->table->name : nullptr)) continue;   // an edited label is never made again
    if (selectionOnly_ && !IsRowSelected(layer->table, row)) continue;
    if (!wholeObjects && (o->type == kObjPolyline || o->type == kObjCollection))
      readAgain.push_back(row);
    else
      addCandidate(o, row);
  }
  RowCursorClose(&cursor);
  if (!readAgain.empty() && RowCursorOpen(&cursor, layer->table)) {
    for (std::int32_t row : readAgain)
      if (RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o)) addCandidate(o, row);
    RowCursorClose(&cursor);
  }
  FreeObject(&handle);
  std::sort(candidates.begin(), candidates.end(),
            [](const LabelCandidate &a, const LabelCandidate &b) { return a.row < b.row; });

  const int alpha = s->alpha < 255 ? SetDrawAlpha(target_, s->alpha) : -1;
  const bool overlapOff = IsLabelOverlapOff(s), duplicatesOff = IsLabelDuplicatesOff(s);
  std::uint32_t placedCount = 0;
  // Labels blocked at the layer's position, with the path of those that follow their line.
  std::vector<std::pair<PlacedLabel, const std::vector<DblPoint> *>> retry;
  if (AcquireTable(layer->table)) {
    SavedRow saved;
    SaveCurrentRow(&saved, layer->table);
    const bool retryBlocked = overlapOff && IsLabelAutoRetry(s);
    // The height of a line of the layer's font, measured once a label needs it.
    double lineHeight = -1;
    auto LineHeight = [&](const FontStyle &font) {
      if (lineHeight < 0) {
        DblRect line{};
        MeasureTextExtent(target_, &font, "", 0, 0, 0, 0, 0, 0, 0, &line, 0, 0);
        lineHeight = line.y2 - line.y1;
      }
      return lineHeight;
    };
    for (const LabelCandidate &c : candidates) {
      if (placedCount >= s->maxLabels) break;
      DblPoint at{};
      IntPointsToDisplay(&c.anchor, &at, &ctx, 1);
      if (!Inside(at)) continue;   // a label belongs to the part of its object in view
      PlacedLabel l;
      l.layer = owner;
      l.member = member;
      l.row = c.row;
      l.anchor = l.labelPoint = c.anchor;
      l.font = s->font;
      l.pen = s->linePen;
      l.position = s->position;
      l.offset = s->offset;
      // Only lines follow their path; other objects take their labels parallel.
      l.orientation = curved && c.path.size() < 2 ? 1 : s->orientation;
      l.lineType = 0;   // an automatic label stands at its anchor: no call-out to draw
      l.clearance = LabelClearance(LineHeight(s->font));
      if (s->orientation != 0 && c.haveSegment) {
        DblPoint ends[2];
        IntPointsToDisplay(c.segment, ends, &ctx, 2);
        l.angle = LabelSegmentAngle(ends[0], ends[1]);
      }
      // Measuring a text is most of what placing its label costs, and on a crowded map most
      // labels meet one already placed wherever their text ends: an unturned straight label
      // whose core meets a placed label is turned away unmeasured. Without Auto Retry it is
      // not looked at again, so its text is not even made.
      const bool alongPath = curved && c.path.size() >= 2;
      const bool blocked =
          overlapOff && !alongPath && l.angle == 0 &&
          board_.CoreMeetsPlaced(LayoutLabelCore(at, LineHeight(s->font), l.position, l.offset));
      if (blocked && !retryBlocked) continue;
      char text[256] = "";
      if (!EvaluateLabelTextOfRow(s, layer->table, c.row, text, sizeof text)) continue;
      l.text = text;
      if (duplicatesOff && board_.HasText(l.text)) continue;
      if (blocked) {
        // Auto Retry lays the label out afresh at each of its other positions.
        retry.push_back({std::move(l), nullptr});
        continue;
      }
      if (alongPath) {
        // Along its line: a path too short for the text, or bending too sharply under it,
        // gives no label.
        LabelPathRun run;
        bool laid = run.Lay(target_, c.path, &ctx, text, l.font, l.position, l.offset,
                            s->percentOver);
        if (laid) SetCurvedShape(&l, run);
        if (laid && !Kept(l)) continue;
        if (!laid || (overlapOff && board_.Overlaps(l))) {
          if (overlapOff && IsLabelAutoRetry(s)) retry.push_back({std::move(l), &c.path});
          continue;
        }
        if (draw_) {
          run.Draw(target_, l.font);
          ++drawn_;
        }
        board_.Add(std::move(l));
        ++placedCount;
        continue;
      }
      LayoutLabelCorners(target_, &l, at);
      if (!Kept(l)) continue;
      if (overlapOff && board_.Overlaps(l)) {
        if (IsLabelAutoRetry(s)) retry.push_back({std::move(l), nullptr});
        continue;
      }
      Draw(l, ctx);
      board_.Add(std::move(l));
      ++placedCount;
    }
    RestoreCurrentRow(&saved);
    ReleaseTable(layer->table);
  }
  // Auto Retry: the labels blocked at their own position try the others clockwise round
  // their anchor, starting after the layer's position.
  for (auto &[l, path] : retry) {
    if (placedCount >= s->maxLabels) break;
    if (path) {
      // Along its line: its start, its end, above and below it.
      LabelPathRun run;
      if (!RetryCurvedLabel(&l, &run, *path, ctx, s->position, s->percentOver) || !Kept(l)) continue;
      if (draw_) {
        run.Draw(target_, l.font);
        ++drawn_;
      }
      board_.Add(std::move(l));
      ++placedCount;
      continue;
    }
    DblPoint at{};
    IntPointsToDisplay(&l.anchor, &at, &ctx, 1);
    int position = s->position;
    for (int tries = 0; tries < 8; ++tries) {
      position = NextRetryPosition(position);
      if (position == s->position) continue;
      l.position = position;
      LayoutLabelCorners(target_, &l, at);
      if (Kept(l) && !board_.Overlaps(l)) {
        Draw(l, ctx);
        board_.Add(std::move(l));
        ++placedCount;
        break;
      }
    }
  }
  if (alpha >= 0) SetDrawAlpha(target_, alpha);
  return placedCount;
}

}  // namespace

const TableRecord *PlacedLabelTable(const PlacedLabel &l) {
  return l.member ? l.member->table : l.layer ? l.layer->table : nullptr;
}

const char *PlacedLabelMember(const PlacedLabel &l) {
  return l.member && l.member->table ? l.member->table->name : nullptr;
}

const LayerRecord *PlacedLabelRowLayer(const PlacedLabel &l) { return l.member ? l.member.get() : l.layer; }

bool PlacedLabelsOverlap(const PlacedLabel &a, const PlacedLabel &b) {
  const double margin = a.clearance + b.clearance;
  if (!RectsMeet(a.bounds, b.bounds, margin)) return false;
  if (a.curved || b.curved) {
    // A curved label is its glyphs' outline; a straight one its four corners.
    auto shape = [](const PlacedLabel &l) {
      return l.curved ? l.outline : std::vector<DblPoint>(l.corners, l.corners + 4);
    };
    return LabelOutlinesMeet(shape(a), shape(b));
  }
  if (a.angle == 0 && b.angle == 0) return true;
  return QuadsMeet(a.corners, b.corners, margin);
}

ObjectHandle PlacedLabelTextObject(const PlacedLabel &l) {
  if (!l.layer) return nullptr;
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, kObjText, 0) || !r) return nullptr;
  SetTextObjectString(r, l.text.c_str());
  TextTail &t = r->u.text;
  t.labelEnd = l.anchor;
  t.angle = static_cast<std::int16_t>(l.angle);
  t.textFlags &= ~static_cast<std::uint32_t>(kTextBits9to12 | kTextSpacingMask | kTextJustifyMask |
                                             kTextLabelLineMask | kTextCurved | kTextStoredBox);
  t.textFlags |= static_cast<std::uint32_t>((l.position & 15) << 9);
  t.textFlags |= static_cast<std::uint32_t>(PositionToJustification(l.position) << 1);
  t.textFlags |= static_cast<std::uint32_t>((l.lineType & 7) << 5);
  t.value274 = static_cast<std::uint16_t>(l.offset);
  t.font = l.font;
  r->pen = l.pen;
  r->rowId = static_cast<std::uint32_t>(l.row);
  // The box in the layer's coordinates, from the corners of the drawing that placed it.
  DisplayContext ctx;
  MapWindowRecord *map = l.layer->owner;
  if (map) {
    InitCoordTransform(&ctx, &map->cs, &PlacedLabelRowLayer(l)->tableCs);
    DblRect box = l.bounds;
    IntRect world{};
    DisplayRectToWorldIntRect(&box, &world, &ctx);
    t.textBox = world;
    t.textHeight = std::abs(world.y2 - world.y1);
    r->mbr = world;
  }
  UnlockObject(h);
  return h;
}

int DrawMapLabels(MapWindowRecord *map, FwObject target, const IntRect *device,
                  const CoordSys *display, const std::vector<LayerRecord *> &layers,
                  bool onScreen) {
  if (!map || !target || !device) return 0;
  bool any = false;
  for (LayerRecord *layer : layers) any = any || LayerHasLabelsToDraw(layer);
  if (!any && !map->labelEdits) return 1;
  if (!map->labelEdits) map->labelEdits = new (std::nothrow) MapLabelEdits;
  if (!map->labelEdits) return 0;
  std::vector<PlacedLabel> &placed = onScreen ? map->labelEdits->screen : map->labelEdits->output;
  placed.clear();
  if (onScreen) map->labelEdits->hidden.clear();
  map->labelEdits->cursors.clear();
  if (!any) return 1;
  LabelPass pass(map, target, device, display, &placed, onScreen ? &map->labelEdits->hidden : nullptr);
  // Edited labels first, so that automatic labels give way to them; then the layers from
  // the bottom up.
  for (LayerRecord *layer : layers) pass.EditedLabels(layer);
  for (LayerRecord *layer : layers) pass.AutoLabels(layer);
  if (onScreen && !map->labelEdits->selected.empty()) {
    // The selected labels shown are framed.
    FwDrawTools keep;
    GetDrawTools(target, &keep);
    FwPen pen{1, 2, 0, 0x000000};
    SetPen(target, &pen);
    for (const PlacedLabel &l : placed) {
      if (!IsMapLabelSelected(map, l.layer, l.row, PlacedLabelMember(l))) continue;
      IntPoint frame[5];
      for (int i = 0; i < 4; ++i)
        frame[i] = l.curved ? IntPoint{static_cast<std::int32_t>(std::lround(i == 1 || i == 2 ? l.bounds.x2 : l.bounds.x1)),
                                       static_cast<std::int32_t>(std::lround(i >= 2 ? l.bounds.y2 : l.bounds.y1))}
                            : IntPoint{static_cast<std::int32_t>(std::lround(l.corners[i].x)),
                                       static_cast<std::int32_t>(std::lround(l.corners[i].y))};
      frame[4] = frame[0];
      DrawPolyline(target, frame, 5);
    }
    SetDrawTools(target, &keep);
  }
  return 1;
}

namespace {

// Every text of the map's cosmetic layer whose box meets the window, reserved on the pass
// with its box in display pixels. Answers how many were reserved.
std::size_t ReserveCosmeticTexts(MapWindowRecord *map, const IntRect *device, LabelPass *pass) {
  LayerRecord *cosmetic = map->cosmetic;
  if (!cosmetic || !cosmetic->table) return 0;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &cosmetic->tableCs);
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) return 0;
  RowCursor cursor;
  std::size_t reserved = 0;
  if (RowCursorOpen(&cursor, cosmetic->table)) {
    while (RowCursorNext(&cursor, 1, o)) {
      if (o->type != kObjText) continue;
      DblRect box{};
      WorldIntRectToDisplay(&o->mbr, &box, &ctx);
      PlacedLabel l;
      l.bounds = DblRect{std::min(box.x1, box.x2), std::min(box.y1, box.y2), std::max(box.x1, box.x2),
                         std::max(box.y1, box.y2)};
      if (l.bounds.x2 < device->x1 || l.bounds.x1 > device->x2 || l.bounds.y2 < device->y1 ||
          l.bounds.y1 > device->y2)
        continue;
      l.corners[0] = {l.bounds.x1, l.bounds.y1};
      l.corners[1] = {l.bounds.x2, l.bounds.y1};
      l.corners[2] = {l.bounds.x2, l.bounds.y2};
      l.corners[3] = {l.bounds.x1, l.bounds.y2};
      // The room a label of that height keeps round it, as when it was placed.
      l.clearance = LabelClearance(l.bounds.y2 - l.bounds.y1);
      if (const char *text = GetTextObjectString(o)) l.text = text;
      l.row = static_cast<std::int32_t>(o->rowId);
      pass->Reserve(std::move(l));
      ++reserved;
    }
    RowCursorClose(&cursor);
  }
  FreeObject(&handle);
  return reserved;
}

}  // namespace

int AutoLabelMap(FwObject window, MapWindowRecord *map, LayerRecord *only, bool selection,
                 bool overlapAllowed, bool duplicatesAllowed) {
  if (!map) return 0;
  SetMapAutoLabelRules(map, overlapAllowed, duplicatesAllowed);
  FwObject measure = HasOffscreenBitmap(window) ? GetOffscreenMeasuringSurface(window) : 0;
  FwObject scratch = 0;
  if (!measure) measure = scratch = BeginBitmapDraw(std::max(1, map->clientWidth),
                                                   std::max(1, map->clientHeight));
  if (!measure) return 0;
  const IntRect device{0, 0, map->clientWidth, map->clientHeight};
  std::vector<PlacedLabel> placed;
  std::size_t standing = 0;
  {
    LabelPass pass(map, measure, &device, &map->cs, &placed);
    pass.PlaceOnly(selection);
    // The texts already in the cosmetic layer inside the window count as placed labels
    // (unless the rules let anything stand beside anything), so that a second AutoLabel
    // does not lay the same labels over the first ones.
    if (!(overlapAllowed && duplicatesAllowed)) standing = ReserveCosmeticTexts(map, &device, &pass);
    // The layers from the bottom up, each with its own settings but Auto on and the rules
    // of the statement.
    for (int i = GetMapLayerCount(map) - 1; i >= 0; --i) {
      LayerRecord *layer = GetMapLayer(map, i);
      if (!layer || !layer->labels || (only && layer != only) ||
          (layer->flags & kLayerNotDrawn) || !IsLayerDisplayed(map, layer))
        continue;
      LabelSettings *kept = layer->labels;
      LabelSettings *working = CopyLabelSettings(kept);
      if (!working) continue;
      SetLabelFlag(working, kLabelAuto, true);
      SetLabelFlag(working, kLabelOverlapOff, !overlapAllowed);
      SetLabelFlag(working, kLabelDuplicatesOff, !duplicatesAllowed);
      layer->labels = working;
      pass.AutoLabels(layer);
      layer->labels = kept;
      FreeLabelSettings(&working);
    }
  }
  if (scratch) DestroyBitmap(EndBitmapDraw(scratch));
  int made = 0;
  for (std::size_t i = standing; i < placed.size(); ++i) {
    const PlacedLabel &l = placed[i];
    ObjectHandle h = PlacedLabelTextObject(l);
    if (!h) continue;
    ObjectRecord *r = LockObject(h);
    if (r && AddObjectToCosmeticLayer(window, r, &PlacedLabelRowLayer(l)->tableCs)) ++made;
    UnlockObject(h);
    FreeObject(&h);
  }
  RedrawMapWindow(window);
  return 1;
}

const std::vector<PlacedLabel> *GetPlacedLabels(const MapWindowRecord *map, bool screen) {
  // The labels on screen are those of the window's picture as it is now.
  if (map && screen && map->window) BringWindowPictureUpToDate(map->window);
  if (!map || !map->labelEdits) return nullptr;
  return screen ? &map->labelEdits->screen : &map->labelEdits->output;
}

void FreeMapLabelEdits(MapWindowRecord *map) {
  if (!map) return;
  delete map->labelEdits;
  map->labelEdits = nullptr;
}

}  // namespace cv
