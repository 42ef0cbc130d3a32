// Buffer widgets, the aggregated Buffer and HeterogeneousCombine operations, and the
// bridge that lets a progress monitor stop a GEOS call that is under way.
#include "platform/geometry/geometry_library.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/geometry_operations.h"
#include "platform/geometry/geos_bridge.h"

namespace cv::geom {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Degrees times kDeg give radians, and radians divided by kDeg give degrees.
constexpr double kDeg = kPi / 180;

// Reports to a monitor while GEOS works; what the monitor throws is kept and thrown
// again once GEOS has returned.
struct MonitorBridge {
  IProgressMonitor *monitor;
  // Fixed for the whole GEOS call: every poll repeats the same position, so its use is to give the
  // monitor a chance to throw, not to show movement.
  double done, total;
  std::exception_ptr error;

  static bool Poll(void *context) {
    auto *b = static_cast<MonitorBridge *>(context);
    if (!b->monitor) return true;
    try {
      b->monitor->ReportProgress(b->done, b->total);
    } catch (...) {
      // An exception must not unwind through GEOS's own frames, so it is kept here and false asks
      // GEOS to stop instead.
      b->error = std::current_exception();
      return false;
    }
    return true;
  }
};

// The geometry of a result, or the failure thrown.
s2_geometry Checked(const GeomResult &r) {
  if (r.status == GeomStatus::kInvalidInput) throw s2_geometryInvalidInput(r.reason);
  if (!r.ok()) throw s2_geometryException(r.reason.empty() ? "s2_geometryException" : r.reason);
  return r.geometry;
}

// The areas of a geometry mended where they cannot be buffered as they stand: a ring that
// the object store's rounding made touch or cross itself, or one whose edges cross once
// they are carried into the plane the buffer is made in, becomes the pieces it encloses.
s2_geometry Mended(const s2_geometry &g) { return Checked(GeomRepairAreas(g)); }

// Runs one operation under the monitor: reports before, polls during, throws after.
template <typename F>
s2_geometry Run(IProgressMonitor *monitor, double done, double total, F op) {
  if (monitor) monitor->ReportProgress(done, total);  // may throw: nothing started yet
  MonitorBridge bridge{monitor, done, total, nullptr};
  GeomResult r;
  {
    // The bridge is declared outside this block because the scope holds its address. Leaving the
    // block cancels a pending interrupt and restores the previous poll before anything is thrown.
    // Polls come at least 0.2 seconds apart.
    GeomInterruptScope scope(monitor ? MonitorBridge::Poll : nullptr, &bridge, 0.2);
    r = op();
  }
  // Must precede Checked: a stopped operation also comes back as a failure, and Checked would then
  // throw s2_geometryException in place of the monitor's own exception.
  if (bridge.error) std::rethrow_exception(bridge.error);
  return Checked(r);
}

// Shifts a longitude by whole turns until it lies within 180 degrees of the centre, so that shapes
// across the date line stay in one piece. With centre 179, -179 becomes 181.
double Wrap180(double lon, double centre) {
  while (lon - centre > 180) lon -= 360;
  while (lon - centre < -180) lon += 360;
  return lon;
}

// Azimuthal equidistant plane of the sphere about (lon0, lat0).
struct Azimuthal {
  double lon0, lat0, radius, sin0, cos0;
  Azimuthal(double lon, double lat, double r)
      : lon0(lon), lat0(lat), radius(r), sin0(std::sin(lat * kDeg)), cos0(std::cos(lat * kDeg)) {}

  // Finds the angle between the point and the centre, then scales the direction so that distance
  // from the origin is radius times that angle. About (0, 0) with radius 6370997, the point (0,
  // 90) has an angle of pi/2 and lands at x 0, y about 10,007,539.
  s2_coord Forward(const s2_coord &c) const {
    const double phi = c.y * kDeg, dl = (Wrap180(c.x, lon0) - lon0) * kDeg;
    const double sp = std::sin(phi), cp = std::cos(phi), cl = std::cos(dl);
    double cosc = sin0 * sp + cos0 * cp * cl;
    // Rounding can carry the cosine just past 1 or -1, where acos would give NaN.
    cosc = std::max(-1.0, std::min(1.0, cosc));
    const double cang = std::acos(cosc);
    // At the centre the quotient would be 0/0; its limit there is 1.
    const double k = cang < 1e-12 ? 1.0 : cang / std::sin(cang);
    return s2_coord(radius * k * cp * std::sin(dl), radius * k * (cos0 * sp - sin0 * cp * cl), c.z, c.m);
  }

  s2_coord Inverse(const s2_coord &p) const {
    const double rho = std::hypot(p.x, p.y);
    // The formulas below divide by rho, so a point at the origin is answered directly with the
    // centre.
    if (rho < 1e-9) return s2_coord(lon0, lat0, p.z, p.m);
    const double cang = rho / radius, sc = std::sin(cang), cc = std::cos(cang);
    double s = cc * sin0 + p.y * sc * cos0 / rho;
    s = std::max(-1.0, std::min(1.0, s));
    const double lat = std::asin(s) / kDeg;
    // The offset is added to lon0 without wrapping, so a result can pass 180: centre 179 with an
    // offset of 3 gives 182. Neighbouring vertices thus stay close in number.
    const double lon = lon0 + std::atan2(p.x * sc, rho * cos0 * cc - p.y * sin0 * sc) / kDeg;
    return s2_coord(lon, lat, p.z, p.m);
  }
};

template <typename F>
std::shared_ptr<const s2_geometry::Node> MapNode(const s2_geometry::Node *n, F fn) {
  auto out = std::make_shared<s2_geometry::Node>();
  out->type = n->type;
  for (const s2_coord &c : n->coords) out->coords.push_back(fn(c));
  for (const auto &p : n->parts) out->parts.push_back(MapNode(p.get(), fn));
  return out;
}

template <typename F>
s2_geometry Map(const s2_geometry &g, F fn) {
  // MapNode dereferences its node, so a geometry without one is returned as it is.
  return g.node() ? s2_geometry::fromNode(MapNode(g.node(), fn)) : g;
}

// The family of a geometry for the combine: 0 points, 1 curves, 2 areas.
void SplitFamilies(const s2_geometry &g, std::vector<s2_geometry> families[3]) {
  // One mixed geometry can feed several families. Empty selections are left out, so an empty
  // family means that no input had that kind.
  s2_geometry pts = g.getAllPoints(), curves = g.getAllCurves(), polys = g.getAllPolygons();
  if (!pts.isEmpty()) families[0].push_back(pts);
  if (!curves.isEmpty()) families[1].push_back(curves);
  if (!polys.isEmpty()) families[2].push_back(polys);
}

}  // namespace

// ---- Widgets --------------------------------------------------------------------------------

void ConventionalBufferWidget::setParameters(double width, int resolution) {
  width_ = width;
  usesXY_ = false;
  resolution_ = resolution;
}

void ConventionalBufferWidget::setParameters(XYWidth width, int resolution) {
  xy_ = width;
  // Keeps width() and code that reads only width_ meaningful in XY mode: they see the y width.
  width_ = width.y;
  usesXY_ = true;
  resolution_ = resolution;
}

// The monitor argument is not used here; stopping relies on the interrupt scope the caller has
// open, as Buffer::add does.
s2_geometry CartesianBufferWidget::bufferOf(const s2_geometry &g, IProgressMonitor *monitor) const {
  if (g.isEmpty()) return s2_geometry();
  const s2_geometry input = Mended(g);
  return Checked(usesXY_ ? GeomBufferXY(input, xy_.x, xy_.y, resolution_) : GeomBuffer(input, width_, resolution_));
}

s2_geometry LatLongBufferWidget::bufferOf(const s2_geometry &g, IProgressMonitor *monitor) const {
  if (g.isEmpty()) return s2_geometry();
  const s2_envelope e = g.getEnvelope();
  const Azimuthal plane((e.minX + e.maxX) / 2, (e.minY + e.maxY) / 2, radius_);
  // Mending follows the projection because validity has to hold for the coordinates GEOS will
  // buffer, not for the degrees.
  s2_geometry flat = Mended(Map(g, [&](const s2_coord &c) { return plane.Forward(c); }));
  s2_geometry out = Checked(GeomBuffer(flat, width_, resolution_));
  return Map(out, [&](const s2_coord &c) { return plane.Inverse(c); });
}

// ---- Buffer ---------------------------------------------------------------------------------

Buffer::Buffer(const BufferWidget *widget, bool keepSeparate)
    : widget_(widget), keepSeparate_(keepSeparate) {
  // add dereferences the widget without a test. The pointer is only borrowed, so the widget must
  // outlive the calls to add.
  if (!widget_) throw s2_geometryException("a buffer needs a widget");
}

void Buffer::add(const s2_geometry &g) {
  // Progress within this geometry: 0 before, 1 once buffered.
  if (monitor_) monitor_->ReportProgress(0, 1);
  MonitorBridge bridge{monitor_, 0, 1, nullptr};
  s2_geometry b;
  {
    GeomInterruptScope scope(monitor_ ? MonitorBridge::Poll : nullptr, &bridge, 0.2);
    try {
      b = widget_->bufferOf(g, nullptr);
    } catch (const s2_geometryException &) {
      // A stop by the monitor surfaces from the widget as a s2_geometryException. It is swallowed
      // only when the bridge holds the real cause, which is thrown below once the scope has
      // closed; other failures pass on.
      if (!bridge.error) throw;
    }
  }
  if (bridge.error) std::rethrow_exception(bridge.error);
  // Reached only on success, so a failed add leaves the earlier buffers untouched. Empty buffers,
  // such as a small area shrunk away by a negative width, are dropped.
  if (!b.isEmpty()) buffers_.push_back(b);
  if (monitor_) monitor_->ReportProgress(1, 1);
}

s2_featuregeometry Buffer::result() {
  std::vector<s2_geometry> buffers;
  // Emptied before the union, so the next round starts clean even if the union throws.
  buffers.swap(buffers_);
  s2_geometry out;
  if (buffers.size() == 1) {
    out = buffers[0];
  } else if (!buffers.empty()) {
    if (keepSeparate_) out = s2_multifeaturegeometry(buffers);
    else out = Run(monitor_, 0, 1, [&] { return GeomUnaryUnion(buffers); });
  }
  return s2_featuregeometry(out);
}

// ---- HeterogeneousCombine -------------------------------------------------------------------

HeterogeneousCombine::HeterogeneousCombine(bool keepSeparate, InputType, int batchSize, int mergeWidth)
    : keepSeparate_(keepSeparate), batchSize_(std::max(2, batchSize)), mergeWidth_(std::max(2, mergeWidth)) {}

// Only stores the geometry; unlike Buffer, all the work and its failures come in result.
void HeterogeneousCombine::add(const s2_geometry &g) { added_.push_back(g); }

s2_featuregeometry HeterogeneousCombine::result() {
  std::vector<s2_geometry> inputs;
  inputs.swap(added_);
  std::vector<s2_geometry> families[3];
  for (const s2_geometry &g : inputs) SplitFamilies(g, families);

  // Steps: one per batch, one per merge round.
  std::size_t steps = 1;
  // Rounds the batch count up and adds one step for the family's merging, however many rounds that
  // takes. With batchSize 200, 450 geometries give (450 + 199) / 200 = 3 batches, plus 1.
  for (const auto &f : families) steps += (f.size() + static_cast<std::size_t>(batchSize_) - 1) / static_cast<std::size_t>(batchSize_) + 1;
  const double total = static_cast<double>(steps);
  double done = 0;

  std::vector<s2_geometry> results;
  for (auto &family : families) {
    if (family.empty()) continue;
    if (keepSeparate_) {
      results.insert(results.end(), family.begin(), family.end());
      continue;
    }
    // Spatial order, so that a batch holds neighbours.
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < family.size(); ++i) {
      s2_envelope e = family[i].getEnvelope();
      // Only the middle of the x extent orders the inputs; the index breaks ties, which keeps the
      // order repeatable.
      order.push_back({(e.minX + e.maxX) / 2, i});
    }
    std::sort(order.begin(), order.end());
    std::vector<s2_geometry> batches;
    for (std::size_t start = 0; start < order.size(); start += static_cast<std::size_t>(batchSize_)) {
      std::vector<s2_geometry> batch;
      for (std::size_t k = start; k < std::min(order.size(), start + static_cast<std::size_t>(batchSize_)); ++k)
        batch.push_back(family[order[k].second]);
      batches.push_back(Run(monitor_, done, total, [&] { return GeomUnaryUnion(batch); }));
      done += 1;
    }
    // Ends because mergeWidth_ is at least 2, so each round leaves fewer batches: 9 with a width
    // of 4 become 3, then 1. Groups are taken in sequence, which keeps neighbours together.
    while (batches.size() > 1) {
      std::vector<s2_geometry> next;
      for (std::size_t start = 0; start < batches.size(); start += static_cast<std::size_t>(mergeWidth_)) {
        std::vector<s2_geometry> group(batches.begin() + static_cast<std::ptrdiff_t>(start),
                                       batches.begin() + static_cast<std::ptrdiff_t>(std::min(batches.size(), start + static_cast<std::size_t>(mergeWidth_))));
        next.push_back(Run(monitor_, done, total, [&] { return GeomUnaryUnion(group); }));
      }
      batches.swap(next);
    }
    done += 1;
    if (!batches.empty() && !batches[0].isEmpty()) results.push_back(batches[0]);
  }
  // Families that were empty or kept separate never advanced done, so this report closes the gap
  // to total. A monitor that throws here loses the result, as the inputs are already gone.
  if (monitor_) monitor_->ReportProgress(total, total);
  if (results.empty()) return s2_featuregeometry();
  if (results.size() == 1) return s2_featuregeometry(results[0]);
  return s2_featuregeometry(s2_multifeaturegeometry(results));
}

// ---- Operations -----------------------------------------------------------------------------

Operations::Operations() {
  // Opens GEOS first, then discards any error text left over, so that it is not taken for the
  // failure of a later operation.
  GeosHandle();
  TakeGeosError();
}

Operations::~Operations() { TakeGeosError(); }

}  // namespace cv::geom
