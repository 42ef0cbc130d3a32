// EMF+ records, carried in EMF comment records: the header, and for each drawn call its
// clip, its figure as a path (curves as short segments), filled with the brush and stroked
// with the pen the call was drawn with; text calls ask EMF+ readers to play the EMF text
// records that follow. Paths fill by the alternate rule.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/metafile_internal.h"

namespace cv {

namespace {

// Written at the head of the header record's data and of the path, brush and pen objects, and
// again before the brush nested in a pen.
constexpr std::uint32_t kPlusVersion = 0xDBC01002;

enum PlusRecord : std::uint16_t {
  kPlusHeader = 0x4001,
  kPlusEndOfFile = 0x4002,
  kPlusGetDc = 0x4004,
  kPlusObject = 0x4008,
  kPlusFillPath = 0x4014,
  kPlusDrawPath = 0x4015,
  kPlusSetPageTransform = 0x4030,
  kPlusResetClip = 0x4031,
  kPlusSetClipRect = 0x4032,
};

// Slots in the reader's object table. Each call defines its slots again before drawing from them,
// so nothing relies on objects left by an earlier call. Fill and stroke have separate path slots
// because the stroke's points may be shifted by half a pixel.
enum PlusObjectId : int { kFillPathId = 0, kBrushId = 1, kPenId = 2, kStrokePathId = 3 };

void F32(RecordBytes *b, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  b->U32(bits);
}

// A colour with the call's opacity.
std::uint32_t Argb(std::uint32_t rgb, int alpha = 255) {
  // The mask keeps stray top bits of rgb out of the opacity: alpha 128 with 0x00FF0000 gives
  // 0x80FF0000.
  return (static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24) | (rgb & 0xFFFFFF);
}

// One EMF+ record: type, flags, sizes, data.
void Record(RecordBytes *out, std::uint16_t type, std::uint16_t flags, const RecordBytes &data) {
  out->U16(type);
  out->U16(flags);
  // The first size counts the 12 bytes of type, flags and sizes, the second only the data: a clip
  // rectangle gives 28 and 16. Nothing is padded here, so data must arrive as a multiple of four
  // bytes.
  out->U32(static_cast<std::uint32_t>(12 + data.Size()));
  out->U32(static_cast<std::uint32_t>(data.Size()));
  out->b.insert(out->b.end(), data.b.begin(), data.b.end());
}

// The EMF comment record around EMF+ records.
std::vector<std::uint8_t> Comment(const RecordBytes &plus) {
  RecordBytes c;
  c.U32(70);
  // The record size covers type, size, data size and signature (16 bytes) plus the records; the
  // data size below counts only the signature and records. Both are taken before Pad, so they hold
  // only while the records already end on a four-byte boundary.
  c.U32(static_cast<std::uint32_t>(16 + plus.Size()));
  c.U32(static_cast<std::uint32_t>(4 + plus.Size()));
  c.U32(0x2B464D45);  // "EMF+"
  c.b.insert(c.b.end(), plus.b.begin(), plus.b.end());
  c.Pad(4);
  // A member is not moved implicitly on return; without std::move the bytes would be copied.
  return std::move(c.b);
}

// parts and closed run in step, one flag for each part. fills tells whether the brush applies, so
// open lines leave it false.
struct Figure {
  std::vector<std::vector<std::pair<double, double>>> parts;
  std::vector<bool> closed;
  bool fills = false;
};

// Appends points from angle a1 to a2, both ends included. A full turn takes 64 steps, a quarter
// 16, and short arcs at least 8. With y downwards, growing angles run clockwise on the screen. For
// a pie the centre comes first, so closing the part draws both radii.
void Ellipse(const IntRect &r, double a1, double a2, bool pie,
             std::vector<std::pair<double, double>> *pts) {
  const double cx = (r.x1 + r.x2) / 2.0, cy = (r.y1 + r.y2) / 2.0;
  const double rx = (r.x2 - r.x1) / 2.0, ry = (r.y2 - r.y1) / 2.0;
  if (pie) pts->push_back({cx, cy});
  const int steps = std::max(8, static_cast<int>(std::fabs(a2 - a1) / (2 * M_PI) * 64));
  for (int i = 0; i <= steps; ++i) {
    const double a = a1 + (a2 - a1) * i / steps;
    pts->push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
}

// Dividing by the radii gives the angle Ellipse uses, not the plain geometric one, so the arc's
// end lies on the ray. In a 200 x 100 box at the origin, the point (200, 100) gives a quarter of
// pi. The minimum radius of 1 avoids dividing by zero in flat boxes.
double Ray(const IntRect &r, int x, int y) {
  const double cx = (r.x1 + r.x2) / 2.0, cy = (r.y1 + r.y2) / 2.0;
  const double rx = std::max(1.0, (r.x2 - r.x1) / 2.0), ry = std::max(1.0, (r.y2 - r.y1) / 2.0);
  return std::atan2((y - cy) / ry, (x - cx) / rx);
}

// Answers false for other operations, too few arguments or no usable part. The figure may then be
// partly filled and must be dropped.
bool MakeFigure(const FwDrawCall &call, Figure *f) {
  const std::vector<std::int32_t> &a = call.args;
  const std::string &op = call.op;
  auto open = [&](std::vector<std::pair<double, double>> p, bool closed) {
    f->parts.push_back(std::move(p));
    f->closed.push_back(closed);
  };
  // Taken from the first four arguments whatever the operation; only the box-shaped branches below
  // may use it, since for polygons a[0] is a count.
  IntRect r{a.size() > 3 ? a[0] : 0, a.size() > 3 ? a[1] : 0, a.size() > 3 ? a[2] : 0,
            a.size() > 3 ? a[3] : 0};
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
  if (op == "DrawLine" && a.size() >= 4) {
    open({{a[0], a[1]}, {a[2], a[3]}}, false);
  } else if ((op == "DrawPolyline" || op == "DrawPolygon") && !a.empty() && a[0] >= 2 &&
             a.size() >= 1 + 2 * std::size_t(a[0])) {
    // a[0] is the point count and the pairs follow: three points need seven arguments.
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < a[0]; ++i) p.push_back({a[1 + 2 * i], a[2 + 2 * i]});
    f->fills = op == "DrawPolygon";
    open(std::move(p), f->fills);
  } else if (op == "DrawPolyPolygon" && !a.empty() && a[0] >= 0) {
    // a[0] is the last ring's index, not the count. With a[0] = 1 there are two rings, their
    // counts in a[1] and a[2], and points start at a[3].
    const std::size_t rings = std::size_t(a[0]) + 1;
    if (a.size() < 1 + rings) return false;
    std::size_t at = 1 + rings;
    for (std::size_t i = 0; i < rings; ++i) {
      const int n = std::max(a[1 + i], 0);
      if (a.size() < at + 2 * std::size_t(n)) return false;
      std::vector<std::pair<double, double>> p;
      for (int k = 0; k < n; ++k) p.push_back({a[at + 2 * k], a[at + 2 * k + 1]});
      // Advances even for a ring too short to keep, so the next ring reads its own points.
      at += 2 * std::size_t(n);
      if (n >= 2) open(std::move(p), true);
    }
    f->fills = true;
  } else if (op == "DrawRect" && a.size() >= 4) {
    open({{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}}, true);
    f->fills = true;
  } else if (op == "DrawEllipse" && a.size() >= 4) {
    std::vector<std::pair<double, double>> p;
    Ellipse(r, 0, 2 * M_PI, false, &p);
    open(std::move(p), true);
    f->fills = true;
  } else if (op == "DrawRoundRect" && a.size() >= 6) {
    // The arguments are the corner's full width and height, hence the halving. The cap keeps
    // opposite corners from overlapping: width 20 in a box 10 wide gives a radius of 5.
    const double rx = std::min(a[4] / 2.0, (r.x2 - r.x1) / 2.0);
    const double ry = std::min(a[5] / 2.0, (r.y2 - r.y1) / 2.0);
    std::vector<std::pair<double, double>> p;
    // Centre and start angle of each corner, clockwise from the top right. The straight sides come
    // from joining one corner's last point to the next one's first.
    const double corners[4][3] = {{r.x2 - rx, r.y1 + ry, -M_PI / 2}, {r.x2 - rx, r.y2 - ry, 0},
                                  {r.x1 + rx, r.y2 - ry, M_PI / 2}, {r.x1 + rx, r.y1 + ry, M_PI}};
    for (const auto &c : corners)
      for (int i = 0; i <= 8; ++i) {
        const double t = c[2] + (M_PI / 2) * i / 8;
        p.push_back({c[0] + rx * std::cos(t), c[1] + ry * std::sin(t)});
      }
    open(std::move(p), true);
    f->fills = true;
  } else if ((op == "DrawArc" || op == "DrawPie") && a.size() >= 8) {
    // Counter-clockwise on the screen from the start ray to the end ray.
    double a1 = Ray(r, a[4], a[5]), a2 = Ray(r, a[6], a[7]);
    // Counter-clockwise means falling angles here, so the end must lie below the start: 0 to pi/2
    // becomes 0 to -3pi/2. Equal rays give the whole ellipse.
    if (a2 >= a1) a2 -= 2 * M_PI;
    std::vector<std::pair<double, double>> p;
    Ellipse(r, a1, a2, op == "DrawPie", &p);
    f->fills = op == "DrawPie";
    open(std::move(p), f->fills);
  } else {
    return false;
  }
  return !f->parts.empty();
}

void PathObject(RecordBytes *out, int id, const Figure &f, double offset) {
  RecordBytes d;
  std::uint32_t count = 0;
  for (const auto &p : f.parts) count += static_cast<std::uint32_t>(p.size());
  d.U32(kPlusVersion);
  d.U32(count);
  d.U32(0);  // float points
  for (const auto &p : f.parts)
    for (const auto &pt : p) {
      F32(&d, static_cast<float>(pt.first + offset));
      F32(&d, static_cast<float>(pt.second + offset));
    }
  for (std::size_t k = 0; k < f.parts.size(); ++k)
    for (std::size_t i = 0; i < f.parts[k].size(); ++i) {
      // 0 starts a part, 1 draws a line to the point, and 0x80 on the last point closes it: a
      // triangle is 0, 1, 0x81. At one byte a point, the types need the padding below.
      std::uint8_t type = i == 0 ? 0 : 1;
      if (f.closed[k] && i + 1 == f.parts[k].size()) type |= 0x80;
      d.U8(type);
    }
  d.Pad(4);
  // The low byte holds the slot, the high byte the object type, 3 for a path.
  Record(out, kPlusObject, static_cast<std::uint16_t>(id | (3 << 8)), d);
}

}  // namespace

std::vector<std::uint8_t> EmfPlusHeaderComment(bool dual, int dpiX, int dpiY) {
  RecordBytes plus, d;
  d.U32(kPlusVersion);
  d.U32(1);  // the reference device is a display
  d.U32(static_cast<std::uint32_t>(dpiX));
  d.U32(static_cast<std::uint32_t>(dpiY));
  Record(&plus, kPlusHeader, dual ? 1 : 0, d);
  RecordBytes scale;
  F32(&scale, 1.0f);
  Record(&plus, kPlusSetPageTransform, 2, scale);  // units are pixels
  return Comment(plus);
}

std::vector<std::uint8_t> EmfPlusEndComment() {
  RecordBytes plus;
  Record(&plus, kPlusEndOfFile, 0, RecordBytes{});
  return Comment(plus);
}

// Sets the clip first for each call, so no clip carries over from the one before. A call without a
// figure yields a comment holding just the clip record.
std::vector<std::uint8_t> EmfPlusCallComment(const FwDrawCall &call) {
  RecordBytes plus;
  if (call.clipped) {
    RecordBytes d;
    F32(&d, static_cast<float>(call.clip.x1));
    F32(&d, static_cast<float>(call.clip.y1));
    // EMF+ rectangles hold width and height, not right and bottom edges. The zero flags below
    // replace the old clip instead of intersecting with it.
    F32(&d, static_cast<float>(call.clip.x2 - call.clip.x1));
    F32(&d, static_cast<float>(call.clip.y2 - call.clip.y1));
    Record(&plus, kPlusSetClipRect, 0, d);
  } else {
    Record(&plus, kPlusResetClip, 0, RecordBytes{});
  }
  if (call.op == "DrawText" || call.op == "DrawTextEffects" || call.op == "DrawImage") {
    Record(&plus, kPlusGetDc, 0, RecordBytes{});  // the EMF text or picture records follow
    return Comment(plus);
  }
  Figure f;
  if (!MakeFigure(call, &f)) return Comment(plus);
  const bool fill = f.fills && call.brush.pattern != 1 && call.brush.pattern != 0;
  const bool stroke = call.pen.pattern != 1 && call.pen.pattern != 0;
  // Filled before stroking, so the outline lies on top.
  if (fill) {
    PathObject(&plus, kFillPathId, f, 0.0);
    RecordBytes d;
    std::uint16_t flags = kFillPathId;
    if (call.brush.pattern >= 3 && call.brush.pattern <= 8) {
      // The hatches as EMF+ hatch brushes over the background (or clear).
      static const std::uint32_t kHatch[6] = {0, 1, 2, 3, 4, 5};
      RecordBytes b;
      b.U32(kPlusVersion);
      b.U32(1);
      b.U32(kHatch[call.brush.pattern - 3]);
      b.U32(Argb(call.brush.color, call.alpha));
      // A zero background has no opacity, so what lies beneath shows between the hatch lines.
      const bool clear = call.backMode == kBackTransparent || call.fillTransparent;
      b.U32(clear ? 0u : Argb(call.backColor, call.alpha));
      Record(&plus, kPlusObject, static_cast<std::uint16_t>(kBrushId | (1 << 8)), b);
      d.U32(kBrushId);
    } else {
      // Solid, and the bitmap patterns in their colour.
      flags |= 0x8000;
      d.U32(Argb(call.brush.color, call.alpha));
    }
    Record(&plus, kPlusFillPath, flags, d);
  }
  if (stroke) {
    const int width = std::max(call.pen.width, 1);
    RecordBytes p;
    p.U32(kPlusVersion);
    p.U32(0);
    // The flags announce which optional fields follow, and the reader takes them in fixed order:
    // start cap, end cap, join, dash style. A flag without its field, or the reverse, would shift
    // everything after it.
    std::uint32_t flags = 0;
    const bool dashed = call.pen.pattern > 2;
    if (dashed) flags |= 0x20;
    if (width > 1) flags |= 0x02 | 0x04 | 0x08;  // ends and corners
    p.U32(flags);
    p.U32(2);  // pixels
    F32(&p, static_cast<float>(width));
    if (width > 1) {
      std::int32_t cap = 2, join = 2;  // round, the wide pens' default
      switch (call.pen.style & kFwCapMask) {
        case kFwCapSquare: cap = 1; break;
        case kFwCapFlat: cap = 0; break;
        default: break;
      }
      // Comes after the style switch, so wide dashed pens get flat ends whatever cap was asked
      // for.
      if (dashed) cap = 0;
      switch (call.pen.style & kFwJoinMask) {
        case kFwJoinBevel: join = 1; break;
        case kFwJoinMiter: join = 0; break;
        default: break;
      }
      p.I32(cap);
      p.I32(cap);
      p.I32(join);
    }
    if (dashed) {
      static const std::int32_t kStyle[8] = {2, 1, 1, 1, 1, 2, 3, 1};
      // Pattern 3 takes the first entry, and the table repeats from pattern 11.
      p.I32(kStyle[(call.pen.pattern - 3) % 8]);
    }
    p.U32(kPlusVersion);  // the pen's brush: solid
    p.U32(0);
    p.U32(Argb(call.pen.color, call.alpha));
    Record(&plus, kPlusObject, static_cast<std::uint16_t>(kPenId | (2 << 8)), p);
    // Odd widths run through pixel centres.
    PathObject(&plus, kStrokePathId, f, (width & 1) ? 0.5 : 0.0);
    RecordBytes d;
    d.U32(kPenId);
    Record(&plus, kPlusDrawPath, kStrokePathId, d);
  }
  return Comment(plus);
}

}  // namespace cv
