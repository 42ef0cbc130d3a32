// The topology engine's run: the functions over the item list, the progress events
// they report, and the mapping of GEOS failures to the engine's error codes.
#include "platform/geometry/topology_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "platform/geometry/geometry_operations.h"

namespace cv::geom {

namespace {

// Degree conversion for the spherical part: ToVec multiplies by kDeg on the way in, ToCoord
// divides by it on the way out. Angles between the two are in radians.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// Values of TopologyRules::function. VerifyTopologyRules refuses any value not listed here, and
// RunTopologyFunction picks the Run... function from it, so a new value has to be added in both
// places.
enum Function : int {
  kFnPolygonize = 0,
  kFnSplit = 1,
  kFnNoding = 3,
  kFnUnion = 5,
  kFnErase = 6,
  kFnIntersection = 7,
  kFnBufferMixed = 8,
  kFnSharedBoundary = 10,
  kFnSnap = 12,
  kFnIntersectAll = 14,
  kFnPoints = 15,
  kFnOverlayNodes = 16,
  kFnClean = 24,
  kFnBufferTiled = 32,
  kFnBufferPlain = 33,
  kFnConvexHull = 35,
  kFnConnect = 37,
  kFnConnectSpherical = 47,
};

// Values of TopologyRules::outputMode, read by RunPoints and RunConnect. RunConnect compares with
// kOutLongest alone, so any other mode there asks for the shortest connection.
enum OutputMode : int {
  kOutSelfCrossings = 26,
  kOutSectionCrossings = 27,
  kOutCommon = 25,
  kOutCrossingsAndCommon = 29,
  kOutCrossings = 30,
  kOutShortest = 38,
  kOutLongest = 39,
};

// Code of the polling event. It stands in none of the plans that RunTopologyFunction sets, so
// sending it uses up no progress step.
constexpr int kEventTime = 18;

// State shared by the functions of one run: the items, the caller's rules and callbacks, the
// progress still to report and the stop flag. The items are held by reference and must outlive the
// Run. Once stopped is set nothing clears it, and each step below returns false from then on,
// which the Run... functions pass straight up.
struct Run {
  const std::vector<TopologyItem> &items;
  TopologyRules *rules;
  // Indexes into items, in item order, not copies. SourceOf takes the same indexes.
  std::vector<std::size_t> targets, cutters;
  std::deque<int> plan;  // advancing events still to report
  // Length of plan at the start of the run. AdvanceTo measures shares against it, so it has to be
  // set again whenever plan is filled.
  std::size_t planned = 0;
  bool stopped = false;

  Run(const std::vector<TopologyItem> &i, TopologyRules *r) : items(i), rules(r) {
    for (std::size_t k = 0; k < items.size(); ++k) (items[k].isCutter() ? cutters : targets).push_back(k);
  }

  // Sends one event and then asks keepGoing. A callback that is not set counts as consent, and a
  // refusal by either one stops the run. After a stop no callback is called again from here.
  bool Event(int code) {
    if (stopped) return false;
    if (rules->event && !rules->event(code, rules->eventContext)) {
      stopped = true;
      return false;
    }
    if (rules->keepGoing && !rules->keepGoing(rules->keepGoingContext)) {
      stopped = true;
      return false;
    }
    return true;
  }
  // Reports the next advancing events until the given share of them was reported.
  bool AdvanceTo(double share) {
    // With 10 planned events a share of 0.3 gives 3, so events go out until three have been
    // reported. A fraction counts up: 3 planned events and a share of 0.7 give 2.1, and all three
    // go out. A share already reached reports nothing, so callers may ask for a smaller one than
    // before.
    const double want = share * static_cast<double>(planned);
    // The 1e-9 keeps a rounding error just above a whole number from sending one event too many.
    while (!plan.empty() && static_cast<double>(planned - plan.size()) < want - 1e-9) {
      int code = plan.front();
      plan.pop_front();
      if (!Event(code)) return false;
    }
    return !stopped;
  }
  // Reports a single event, whatever its share. An exhausted plan is no failure, so this may be
  // called once per target however many targets there are.
  bool Advance() {
    if (plan.empty()) return !stopped;
    int code = plan.front();
    plan.pop_front();
    return Event(code);
  }
  // Sends whatever is left of the plan, so that a completed run reports the whole of it however
  // its steps fell.
  bool Finish() { return AdvanceTo(1.0); }

  // An error: answers whether the run goes on.
  bool Error(int code, const std::string &detail) {
    // Without an error callback the answer is to stop. A callback keeps the run going by returning
    // something other than 0.
    bool goOn = rules->error ? rules->error(code, detail.c_str(), rules->errorContext) != 0 : false;
    if (!goOn) stopped = true;
    return goOn;
  }

  // The geometry of a result, or false after reporting why there is none.
  bool Check(const GeomResult &r) {
    if (r.ok()) return true;
    // When PollEvent has stopped the run in the middle of a geometry call, that call's failure is
    // a consequence of the stop and is not reported as an error.
    if (stopped) return false;
    switch (r.status) {
      case GeomStatus::kInterrupted:
        stopped = true;
        return false;
      case GeomStatus::kInvalidInput:
        // The callback's answer is not used here or in the default case: without a geometry the
        // step cannot go on, so the run stops either way. That differs from the collapsed buffer
        // in RunBuffer, where the answer decides.
        Error(kTopoErrInvalidInput, r.reason);
        stopped = true;
        return false;
      default:
        Error(kTopoErrFailed, r.reason);
        stopped = true;
        return false;
    }
  }

  TopologySource SourceOf(std::size_t k) const {
    const TopologyItem &it = items[k];
    // A cutter is reported as kind 2 whatever its own kind says; a target keeps its kind.
    return TopologySource{it.isCutter() ? 2 : it.kind, it.id, it.callerFlag};
  }

  // Hands one result to the caller. False means the run has stopped.
  bool Emit(const s2_geometry &g, const std::vector<TopologySource> &sources) {
    if (stopped) return false;
    // An empty result is passed over without being counted and is no failure, so callers may emit
    // what is left of an overlay without testing it first.
    if (g.isEmpty()) return true;
    // Counted before the callback is asked, so a feature the callback refuses is included.
    ++rules->statistics[0];
    if (!rules->feature(g, sources, rules->featureContext)) {
      stopped = true;
      return false;
    }
    return true;
  }

  // Sources for results that belong to the targets as a whole, in item order. Targets with an
  // empty geometry are listed too.
  std::vector<TopologySource> AllTargets() const {
    std::vector<TopologySource> s;
    for (std::size_t k : targets) s.push_back(SourceOf(k));
    return s;
  }
};

// Interrupt callback that RunTopologyFunction installs for geometry calls; the context must be the
// Run. A refusal sets run->stopped through Event, which is how Check later knows that the call was
// broken off on request.
bool PollEvent(void *context) {
  auto *run = static_cast<Run *>(context);
  return run->Event(kEventTime);
}

// Dimension of a geometry's parts: 0 points, 1 curves, 2 areas (-1 empty); the highest.
int Dimension(const s2_geometry &g) {
  if (!g.getAllPolygons().isEmpty()) return 2;
  if (!g.getAllCurves().isEmpty()) return 1;
  if (!g.getAllPoints().isEmpty()) return 0;
  return -1;
}

// Drops the by-products of an overlay. Two areas that overlap in one place and touch in another
// can give a polygon and a line, and asking for 2 keeps the polygon. For -1, the dimension of an
// empty geometry, the result is empty.
s2_geometry PartsOfDimension(const s2_geometry &g, int dim) {
  switch (dim) {
    case 2: return g.getAllPolygons();
    case 1: return g.getAllCurves();
    case 0: return g.getAllPoints();
    default: return s2_geometry();
  }
}

bool EnvelopesOverlap(const s2_envelope &a, const s2_envelope &b) {
  // The comparisons are closed, so boxes that just touch count: x ranges 0 to 1 and 1 to 2
  // overlap. Objects meeting along an edge would otherwise be dropped before their common points
  // were looked for, and the zero-size box that RunClean makes of a point relies on it too.
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// ---- Union --------------------------------------------------------------------------------

// Unions in spatially ordered chunks, reporting progress between them.
bool UnionInChunks(Run &run, std::vector<s2_geometry> inputs, double shareBefore, double shareAfter,
                   s2_geometry *out) {
  if (inputs.empty()) {
    *out = s2_geometry();
    // Leaves the progress where it was; the caller's next AdvanceTo catches up.
    return true;
  }
  // Each envelope is made once: made in the comparison, a sort of many inputs spent
  // seconds walking their nodes again and again, with no break polled.
  {
    std::vector<std::pair<double, std::size_t>> order(inputs.size());
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      const s2_envelope e = inputs[k].getEnvelope();
      // Twice the x of the envelope's centre; halving it would not change the order. Neighbours in
      // x come to lie in the same chunk, where their union can dissolve common edges early.
      order[k] = {e.minX + e.maxX, k};
      // Asked after each 4096 inputs, since this loop is outside the single long geometry call of
      // a chunk.
      if (k % 4096 == 4095 && !run.Event(kEventTime)) return false;
    }
    // The keys alone are compared, as before, so that the order (and the union) is the same.
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<s2_geometry> sorted;
    sorted.reserve(inputs.size());
    // The inputs are moved out by their original index, so the vector is unusable until the sorted
    // one replaces it.
    for (const auto &[key, k] : order) sorted.push_back(std::move(inputs[k]));
    inputs = std::move(sorted);
  }
  // One chunk for each full 64 inputs, but at least 1 and at most 8: 50 inputs give 1 chunk, 200
  // give 3, and 512 or more give 8.
  const std::size_t chunks = std::min<std::size_t>(8, std::max<std::size_t>(1, inputs.size() / 64));
  // Rounded up so that no input is left over. For 200 inputs in 3 chunks this is 67, and the
  // chunks hold 67, 67 and 66; the clamp below cuts the last end from 201 to 200.
  const std::size_t per = (inputs.size() + chunks - 1) / chunks;
  std::vector<s2_geometry> partial;
  for (std::size_t c = 0; c < chunks; ++c) {
    std::vector<s2_geometry> chunk(inputs.begin() + static_cast<std::ptrdiff_t>(std::min(inputs.size(), c * per)),
                                   inputs.begin() + static_cast<std::ptrdiff_t>(std::min(inputs.size(), (c + 1) * per)));
    if (chunk.empty()) continue;
    GeomResult r = GeomUnaryUnion(chunk);
    if (!run.Check(r)) return false;
    partial.push_back(r.geometry);
    // Divided by chunks + 1 because the final union of the partial results takes a share as well.
    // From 0.2 to 0.7 with 3 chunks the steps are 0.325, 0.45 and 0.575, and 0.7 follows that
    // union.
    if (!run.AdvanceTo(shareBefore + (shareAfter - shareBefore) * static_cast<double>(c + 1) / static_cast<double>(chunks + 1)))
      return false;
  }
  // A single partial result is already the union, so a second pass is spared.
  if (partial.size() == 1) {
    *out = partial[0];
  } else {
    GeomResult r = GeomUnaryUnion(partial);
    if (!run.Check(r)) return false;
    *out = r.geometry;
  }
  return run.AdvanceTo(shareAfter);
}

// Gives one feature for all the targets together. If all the non-empty targets are curves and
// mergeLines is off, their sections are gathered without any geometry call; otherwise
// UnionInChunks dissolves them. One point or area among the targets is enough to choose the second
// way.
bool RunUnion(Run &run) {
  std::vector<s2_geometry> inputs;
  bool allCurves = true;
  for (std::size_t k : run.targets) {
    const s2_geometry &g = run.items[k].geometry;
    if (g.isEmpty()) continue;
    inputs.push_back(g);
    if (Dimension(g) != 1) allCurves = false;
  }
  if (!run.AdvanceTo(0.2)) return false;
  s2_geometry result;
  if (allCurves && !run.rules->mergeLines) {
    // Curves keep the sections they came with; repeated sections are kept once.
    std::vector<s2_curve> curves;
    // Sections are compared by their exact x and y in order. The same points in the opposite
    // direction make a different key, so (0,0)-(1,0) and (1,0)-(0,0) are both kept.
    std::set<std::vector<std::pair<double, double>>> seen;
    for (const s2_geometry &g : inputs) {
      for (const s2_geometry &c : g.getAllCurves().parts()) {
        std::vector<std::pair<double, double>> key;
        for (const s2_coord &p : c.allCoords()) key.push_back({p.x, p.y});
        if (!seen.insert(key).second) continue;
        s2_coordList l;
        l.coords() = c.allCoords();
        curves.push_back(s2_curve(l));
      }
    }
    result = s2_multicurve(curves);
  } else if (!UnionInChunks(run, inputs, 0.2, 0.7, &result)) {
    return false;
  }
  if (!run.AdvanceTo(0.8)) return false;
  if (!run.Emit(result, run.AllTargets())) return false;
  return run.Finish();
}

// What all the targets have in common, of the kind of the lowest of them: regions that
// only touch have a boundary in common but no area, and give nothing.
bool RunIntersectAll(Run &run) {
  // Intersects the targets one after another into acc. The dimension to keep is found on the way:
  // for an area and a curve lowest becomes 1 and the stretch of the curve inside the area comes
  // out, while for two areas it stays 2.
  if (!run.AdvanceTo(0.3)) return false;
  s2_geometry acc;
  bool first = true;
  int lowest = 2;
  for (std::size_t k : run.targets) {
    const s2_geometry &g = run.items[k].geometry;
    // An empty target does not lower the dimension, but it empties acc through the intersection,
    // so the run then gives no feature.
    if (!g.isEmpty()) lowest = std::min(lowest, Dimension(g));
    if (first) {
      acc = g;
      first = false;
      continue;
    }
    GeomResult r = GeomIntersection(acc, g);
    if (!run.Check(r)) return false;
    acc = r.geometry;
    // Nothing can come back once acc is empty. The targets not looked at can no longer matter, for
    // lowest either, since it is applied to a non-empty acc alone.
    if (acc.isEmpty()) break;
  }
  if (!run.AdvanceTo(0.8)) return false;
  // first is still true when there were no targets at all.
  if (!first && !acc.isEmpty()) {
    acc = PartsOfDimension(acc, lowest);
    if (!run.Emit(acc, run.AllTargets())) return false;
  }
  return run.Finish();
}

// ---- Buffers ------------------------------------------------------------------------------

bool RunBuffer(Run &run) {
  // Gives one feature per target, not dissolved with its neighbours. RunTopologyFunction comes
  // here for the three buffer functions and for kFnUnion when bufferRound is set; in that last
  // case the geometries go out unchanged.
  const TopologyRules &r = *run.rules;
  const bool copies = r.function == kFnUnion;  // a width of 0 in the tiled mode
  const std::size_t n = run.targets.size();
  // Copies start at half the plan. The shares in the loop begin lower, so they report nothing
  // until they pass 0.5: with 10 targets the eighth, at 0.56, is the first to do so.
  if (!run.AdvanceTo(copies ? 0.5 : 0.0)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const TopologyItem &it = run.items[run.targets[i]];
    s2_geometry out;
    if (copies) {
      out = it.geometry;
    } else {
      // An item's own width counts if the rules allow it and the item has one. Its kind is then
      // taken from the item too, so that an own width is not read with the kind of the common one.
      const bool own = r.perItemWidths && it.hasOwnWidth;
      const int kind = own ? it.ownWidthKind : r.bufferWidthKind;
      GeomResult res;
      // Kind 1 has separate widths in x and y; any other kind uses the single width.
      if (kind == 1) {
        const double wx = own ? it.ownXWidth : r.bufferXWidth;
        const double wy = own ? it.ownYWidth : r.bufferYWidth;
        res = GeomBufferXY(it.geometry, wx, wy, r.resolution);
      } else {
        res = GeomBuffer(it.geometry, own ? it.ownWidth : r.bufferWidth, r.resolution);
      }
      if (!run.Check(res)) return false;
      out = res.geometry;
      // A buffer can vanish, as a negative width does to a narrow area. The error callback decides
      // whether that ends the run; if it goes on, Emit passes over the empty result. An input that
      // was empty already raises no error.
      if (out.isEmpty() && !it.geometry.isEmpty() && !run.Error(kTopoErrCollapsed, "")) return false;
    }
    if (!run.AdvanceTo(0.7 * static_cast<double>(i + 1) / static_cast<double>(n))) return false;
    if (!run.Emit(out, {run.SourceOf(run.targets[i])})) return false;
  }
  return run.Finish();
}

// ---- Overlays of targets by cutters --------------------------------------------------------

// The union of the cutters whose extents meet the envelope, with their sources.
bool CuttersNear(Run &run, const s2_envelope &e, s2_geometry *out, std::vector<TopologySource> *sources) {
  std::vector<s2_geometry> near;
  for (std::size_t k : run.cutters) {
    const s2_geometry &g = run.items[k].geometry;
    if (g.isEmpty() || !EnvelopesOverlap(g.getEnvelope(), e)) continue;
    near.push_back(g);
    sources->push_back(run.SourceOf(k));
  }
  // One cutter needs no union and is handed on as it is.
  if (near.size() == 1) {
    *out = near[0];
    return true;
  }
  GeomResult r = GeomUnaryUnion(near);
  if (!run.Check(r)) return false;
  *out = r.geometry;
  return true;
}

// Gives at most one feature per target: the target less all the cutters near it. The target comes
// first among the sources, followed by those cutters.
bool RunErase(Run &run) {
  if (!run.AdvanceTo(0.3)) return false;
  const std::size_t n = run.targets.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = run.targets[i];
    const s2_geometry &target = run.items[k].geometry;
    std::vector<TopologySource> sources{run.SourceOf(k)};
    s2_geometry eraser;
    if (!CuttersNear(run, target.getEnvelope(), &eraser, &sources)) return false;
    // Without a cutter nearby the target goes out unchanged, with itself as the one source.
    s2_geometry rest = target;
    if (!eraser.isEmpty()) {
      GeomResult r = GeomDifference(target, eraser);
      if (!run.Check(r)) return false;
      // Keeps the target's own kind. A target erased completely is empty here and gives no
      // feature.
      rest = PartsOfDimension(r.geometry, Dimension(target));
    }
    // The targets share the stretch from 0.3 to 0.8: with 4 of them the steps are 0.425, 0.55,
    // 0.675 and 0.8.
    if (!run.AdvanceTo(0.3 + 0.5 * static_cast<double>(i + 1) / static_cast<double>(n))) return false;
    if (!run.Emit(rest, sources)) return false;
  }
  return run.Finish();
}

// Gives one feature for each target and cutter that really overlap, naming the two. Cutters are
// not united first, so where two of them overlap, the common part comes out once for each.
bool RunIntersection(Run &run) {
  if (!run.AdvanceTo(0.3)) return false;
  const std::size_t n = run.targets.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = run.targets[i];
    const s2_geometry &target = run.items[k].geometry;
    // Taken once per target, since it is compared with the envelope of one cutter after another.
    const s2_envelope te = target.getEnvelope();
    for (std::size_t c : run.cutters) {
      const s2_geometry &cutter = run.items[c].geometry;
      if (target.isEmpty() || cutter.isEmpty() || !EnvelopesOverlap(te, cutter.getEnvelope())) continue;
      // The items were checked (and repaired where they had to be) as the run began.
      GeomResult r = GeomIntersectionOfRepaired(target, cutter);
      if (!run.Check(r)) return false;
      // An area that merely touches the cutter leaves a line or a point here, which is dropped,
      // and Emit ignores the empty rest.
      s2_geometry part = PartsOfDimension(r.geometry, Dimension(target));
      if (!run.Emit(part, {run.SourceOf(k), run.SourceOf(c)})) return false;
    }
    if (!run.AdvanceTo(0.3 + 0.5 * static_cast<double>(i + 1) / static_cast<double>(n))) return false;
  }
  return run.Finish();
}

// Works like RunIntersection, then adds the part of the target outside the cutters. The pieces
// name target and cutter; the remaining part names the target alone, which is how the caller tells
// them apart.
bool RunSplit(Run &run) {
  if (!run.AdvanceTo(0.3)) return false;
  const std::size_t n = run.targets.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = run.targets[i];
    const s2_geometry &target = run.items[k].geometry;
    const int dim = Dimension(target);
    const s2_envelope te = target.getEnvelope();
    std::vector<s2_geometry> used;
    for (std::size_t c : run.cutters) {
      const s2_geometry &cutter = run.items[c].geometry;
      if (target.isEmpty() || cutter.isEmpty() || !EnvelopesOverlap(te, cutter.getEnvelope())) continue;
      GeomResult r = GeomIntersection(target, cutter);
      if (!run.Check(r)) return false;
      s2_geometry piece = PartsOfDimension(r.geometry, dim);
      // A cutter that gives no piece of the target's dimension is left out of used as well, so the
      // difference below is made with those that gave one.
      if (piece.isEmpty()) continue;
      used.push_back(cutter);
      if (!run.Emit(piece, {run.SourceOf(k), run.SourceOf(c)})) return false;
    }
    // What no cutter covers stays a piece of its own.
    s2_geometry rest = target;
    // With no such cutter the whole target goes out as the remainder.
    if (!used.empty()) {
      // United first, so that the remainder takes one difference instead of one for each cutter.
      GeomResult u = GeomUnaryUnion(used);
      if (!run.Check(u)) return false;
      GeomResult r = GeomDifference(target, u.geometry);
      if (!run.Check(r)) return false;
      rest = PartsOfDimension(r.geometry, dim);
    }
    if (!run.Emit(rest, {run.SourceOf(k)})) return false;
    if (!run.AdvanceTo(0.3 + 0.5 * static_cast<double>(i + 1) / static_cast<double>(n))) return false;
  }
  return run.Finish();
}

// Inserts the points into the geometry's curves and rings where they lie on a segment
// (within eps) and are not within tolerance of a vertex there already.
std::vector<s2_coord> InsertPoints(const std::vector<s2_coord> &line, const std::vector<s2_coord> &points,
                                   double eps, double tolerance) {
  std::vector<s2_coord> out;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const s2_coord &a = line[i], &b = line[i + 1];
    // Each segment adds its start, and the end of the line is added after the loop. A line of one
    // point thus keeps it, and an empty line stays empty.
    out.push_back(a);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero below. Its start has been kept already.
    if (len2 == 0) continue;
    std::vector<std::pair<double, s2_coord>> on;
    // Cheap box test before the projection, widened by eps so that points beside a horizontal or
    // vertical segment are not lost.
    const double minX = std::min(a.x, b.x) - eps, maxX = std::max(a.x, b.x) + eps;
    const double minY = std::min(a.y, b.y) - eps, maxY = std::max(a.y, b.y) + eps;
    for (const s2_coord &p : points) {
      if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) continue;
      // Position of the point's foot on the segment, 0 at a and 1 at b. For (0,0)-(10,0) and the
      // point (4,0) this is 40 / 100 = 0.4. The ends themselves are excluded, being vertices
      // already.
      const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
      if (t <= 0 || t >= 1) continue;
      const double qx = a.x + t * dx, qy = a.y + t * dy;
      // Distance from the point to its foot: it must lie on the segment to within eps.
      if (std::hypot(p.x - qx, p.y - qy) > eps) continue;
      if (std::hypot(p.x - a.x, p.y - a.y) <= tolerance || std::hypot(p.x - b.x, p.y - b.y) <= tolerance)
        continue;
      // The point itself is inserted, not its foot, so that the vertex has exactly the coordinates
      // of the meeting point.
      on.push_back({t, s2_coord(p.x, p.y)});
    }
    // Points come in the order they were found; sorting by t makes the new vertices follow the
    // direction of the line.
    std::sort(on.begin(), on.end(), [](const auto &l, const auto &r) { return l.first < r.first; });
    // Also drops a point too close to the vertex placed just before it: with a tolerance of 0.1,
    // points at 4 and 4.05 along the segment leave the one at 4.
    for (const auto &q : on)
      if (!out.back().equalsXY(q.second) && std::hypot(q.second.x - out.back().x, q.second.y - out.back().y) > tolerance)
        out.push_back(q.second);
  }
  if (!line.empty()) out.push_back(line.back());
  return out;
}

// Rebuilds a geometry tree with the points inserted at the levels that carry linework. The nodes
// are shared and const, so each level is copied and the original item stays as it was. The node
// must not be null.
std::shared_ptr<const s2_geometry::Node> InsertIntoNode(const s2_geometry::Node *n, const std::vector<s2_coord> &points,
                                                        double eps, double tolerance) {
  auto out = std::make_shared<s2_geometry::Node>(*n);
  if (n->type == kS2CurveSegment || n->type == kS2Curve || n->type == kS2Ring)
    out->coords = InsertPoints(n->coords, points, eps, tolerance);
  // The copy still refers to the original parts; these are replaced by their rebuilt copies.
  out->parts.clear();
  for (const auto &p : n->parts) out->parts.push_back(InsertIntoNode(p.get(), points, eps, tolerance));
  return out;
}

// The points where two geometries' linework meet: isolated crossings and the ends and
// vertices of the stretches they share.
bool MeetingPoints(Run &run, const s2_geometry &a, const s2_geometry &b, std::vector<s2_coord> *crossings,
                   std::vector<s2_coord> *common) {
  s2_geometry la = GeomBoundaryCurves(a), lb = GeomBoundaryCurves(b);
  if (la.isEmpty() || lb.isEmpty()) return true;
  if (!EnvelopesOverlap(la.getEnvelope(), lb.getEnvelope())) return true;
  GeomResult r = GeomIntersection(la, lb);
  if (!run.Check(r)) return false;
  s2_geometry pts = r.geometry.getAllPoints();
  s2_geometry lines = r.geometry.getAllCurves();
  // Vertices of the shared stretches, by exact coordinates. A point that lies on one of them is
  // not reported as an isolated crossing as well.
  std::set<std::pair<double, double>> onCommon;
  for (const s2_geometry &c : lines.parts()) {
    std::vector<s2_coord> cs = c.allCoords();
    if (cs.empty()) continue;
    // Merged stretches: their ends are the nodes of the common part.
    if (common) {
      common->push_back(cs.front());
      common->push_back(cs.back());
    }
    for (const s2_coord &p : cs) onCommon.insert({p.x, p.y});
  }
  if (crossings)
    for (const s2_coord &p : pts.allCoords())
      if (!onCommon.count({p.x, p.y})) crossings->push_back(p);
  return true;
}

// Gives each target once, with vertices added where cutters meet its linework. The shape stays the
// same to within eps, and a target that meets nothing still goes out.
bool RunOverlayNodes(Run &run) {
  if (!run.AdvanceTo(0.3)) return false;
  const double tolerance = run.rules->tolerances.distance4;
  for (std::size_t k : run.targets) {
    const s2_geometry &target = run.items[k].geometry;
    std::vector<s2_coord> points;
    std::vector<TopologySource> sources{run.SourceOf(k)};
    for (std::size_t c : run.cutters) {
      const s2_geometry &cutter = run.items[c].geometry;
      const std::size_t before = points.size();
      // Crossings and common stretches are wanted alike, so both go to one list; its growth shows
      // whether this cutter becomes a source.
      if (!MeetingPoints(run, target, cutter, &points, &points)) return false;
      if (points.size() != before) sources.push_back(run.SourceOf(c));
    }
    s2_envelope e = target.getEnvelope();
    // Computed crossings seldom lie exactly on a segment, and the error grows with the size of the
    // coordinates. The margin follows the largest of them: 1e-9 near the origin, 0.005 at
    // 5,000,000.
    const double eps = 1e-9 * std::max({1.0, std::fabs(e.minX), std::fabs(e.maxX), std::fabs(e.minY), std::fabs(e.maxY)});
    // A geometry without a node has nothing to rebuild and is passed on as it is.
    s2_geometry out = target.node() ? s2_geometry::fromNode(InsertIntoNode(target.node(), points, eps, tolerance)) : target;
    if (!run.Emit(out, sources)) return false;
  }
  return run.Finish();
}

// ---- Points -------------------------------------------------------------------------------

// Position of a point along a geometry's linework: (curve index, distance along).
std::pair<std::size_t, double> PositionAlong(const std::vector<std::vector<s2_coord>> &curves, const s2_coord &p) {
  std::pair<std::size_t, double> best{0, 0};
  double bestDist = INFINITY;
  for (std::size_t c = 0; c < curves.size(); ++c) {
    double along = 0;
    const auto &line = curves[c];
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const s2_coord &a = line[i], &b = line[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
      // Clamped, so that a point beyond the end of a segment is measured to that end.
      t = std::max(0.0, std::min(1.0, t));
      const double d = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
      // Strictly less, so of several equally near places the first along the linework is taken;
      // this happens at each inner vertex, where two segments meet.
      if (d < bestDist) {
        bestDist = d;
        best = {c, along + t * std::sqrt(len2)};
      }
      along += std::sqrt(len2);
    }
  }
  return best;
}

// Points where one curve crosses itself, or where several curves cross one another:
// after noding, a point that ends three or more pieces (a ring's own vertices end two).
std::vector<s2_coord> NodingCrossings(Run &run, const std::vector<s2_geometry> &curves, bool *ok) {
  *ok = false;
  std::vector<s2_coord> out;
  // Splits the curves at their crossings, so that each crossing becomes an end of pieces and can
  // be counted.
  GeomResult noded = GeomNode(curves);
  if (!run.Check(noded)) return out;
  std::map<std::pair<double, double>, int> ends;
  for (const s2_geometry &piece : noded.geometry.parts()) {
    std::vector<s2_coord> c = piece.allCoords();
    if (c.size() < 2) continue;
    ++ends[{c.front().x, c.front().y}];
    ++ends[{c.back().x, c.back().y}];
  }
  // Ends of open curves are not crossings.
  std::map<std::pair<double, double>, int> openEnds;
  for (const s2_geometry &g : curves) {
    std::vector<s2_coord> c = g.allCoords();
    if (c.size() < 2 || c.front().equalsXY(c.back())) continue;
    ++openEnds[{c.front().x, c.front().y}];
    ++openEnds[{c.back().x, c.back().y}];
  }
  for (const auto &[p, count] : ends) {
    auto it = openEnds.find(p);
    // Two lines crossing in their middles leave four piece ends there, so degree 4 and a crossing.
    // A line that ends on the middle of another leaves three, less its own free end: degree 2 and
    // no crossing.
    const int degree = count - (it == openEnds.end() ? 0 : it->second);
    if (degree >= 3) out.push_back(s2_coord(p.first, p.second));
  }
  *ok = true;
  return out;
}

// Emits single points. The two self-analysis modes look inside each target; the other modes
// compare targets with cutters. The plan for these modes has four events, and the calls to Advance
// and AdvanceTo are spaced for that number.
bool RunPoints(Run &run) {
  const int mode = run.rules->outputMode;
  if (!run.Advance()) return false;
  if (mode == kOutSelfCrossings || mode == kOutSectionCrossings) {
    for (std::size_t k : run.targets) {
      const s2_geometry curves = GeomBoundaryCurves(run.items[k].geometry);
      std::vector<s2_geometry> sections = curves.parts();
      std::vector<s2_coord> found;
      if (mode == kOutSelfCrossings) {
        // Each section is noded alone, so that crossings between different sections do not count
        // in this mode.
        for (const s2_geometry &s : sections) {
          bool ok = false;
          std::vector<s2_coord> pts = NodingCrossings(run, {s}, &ok);
          if (!ok) return false;
          found.insert(found.end(), pts.begin(), pts.end());
        }
      } else {
        // Takes each pair of sections once and leaves out a section against itself. Stretches that
        // two sections share give their ends.
        for (std::size_t i = 0; i < sections.size(); ++i)
          for (std::size_t j = i + 1; j < sections.size(); ++j) {
            if (!EnvelopesOverlap(sections[i].getEnvelope(), sections[j].getEnvelope())) continue;
            std::vector<s2_coord> pts;
            if (!MeetingPoints(run, sections[i], sections[j], &pts, &pts)) return false;
            found.insert(found.end(), pts.begin(), pts.end());
          }
      }
      // One place can be found several times: three sections through one point find it in three
      // pairs. It goes out once per target.
      std::set<std::pair<double, double>> seen;
      for (const s2_coord &p : found) {
        if (!seen.insert({p.x, p.y}).second) continue;
        if (!run.Emit(s2_point(p), {run.SourceOf(k)})) return false;
      }
    }
    // Three of the four planned events; Finish sends the last.
    if (!run.AdvanceTo(0.75)) return false;
    return run.Finish();
  }
  // Meeting points of targets and cutters, in order along the first target.
  for (std::size_t k : run.targets) {
    const s2_geometry &a = run.items[k].geometry;
    std::vector<s2_coord> points;
    for (std::size_t c : run.cutters) {
      // Gathered apart, as the mode decides which of the two lists counts. In a mode that names
      // neither, points stays empty and nothing is emitted.
      std::vector<s2_coord> crossings, common;
      if (!MeetingPoints(run, a, run.items[c].geometry, &crossings, &common)) return false;
      if (mode == kOutCrossings || mode == kOutCrossingsAndCommon)
        points.insert(points.end(), crossings.begin(), crossings.end());
      if (mode == kOutCommon || mode == kOutCrossingsAndCommon)
        points.insert(points.end(), common.begin(), common.end());
    }
    // One event per target; after the plan is used up this merely tells whether the run has
    // stopped.
    if (!run.Advance()) return false;
    std::vector<std::vector<s2_coord>> curves;
    for (const s2_geometry &c : GeomBoundaryCurves(a).parts()) curves.push_back(c.allCoords());
    std::vector<std::pair<std::pair<std::size_t, double>, s2_coord>> ordered;
    std::set<std::pair<double, double>> seen;
    for (const s2_coord &p : points)
      if (seen.insert({p.x, p.y}).second) ordered.push_back({PositionAlong(curves, p), p});
    // Sorted by curve and then by distance along it. Points with the same position keep the order
    // of the cutters that gave them.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &l, const auto &r) { return l.first < r.first; });
    // All cutters are named for each point, whether or not they pass through it.
    std::vector<TopologySource> sources{run.SourceOf(k)};
    for (std::size_t c : run.cutters) sources.push_back(run.SourceOf(c));
    for (const auto &o : ordered)
      if (!run.Emit(s2_point(o.second), sources)) return false;
  }
  return run.Finish();
}

// ---- Hull, polygons, noding, shared boundary -----------------------------------------------

bool RunConvexHull(Run &run) {
  // One hull around the vertices of all items, cutters included, though just the targets are named
  // as sources. The hull of an object's vertices is the hull of the object, so edges need not be
  // looked at.
  if (!run.AdvanceTo(0.5)) return false;
  std::vector<s2_coord> all;
  for (const TopologyItem &it : run.items) {
    std::vector<s2_coord> c = it.geometry.allCoords();
    all.insert(all.end(), c.begin(), c.end());
  }
  s2_coordList l;
  l.coords() = all;
  GeomResult r = GeomConvexHull(s2_multipoint(l));
  if (!run.Check(r)) return false;
  if (!run.AdvanceTo(0.8)) return false;
  if (!run.Emit(r.geometry, run.AllTargets())) return false;
  return run.Finish();
}

bool RunPolygonize(Run &run) {
  // Builds faces from the linework of all items, cutters included, and then finds out which areas
  // each face belongs to.
  if (!run.AdvanceTo(0.3)) return false;
  std::vector<s2_geometry> inputs;
  for (const TopologyItem &it : run.items) inputs.push_back(it.geometry);
  GeomResult r = GeomPolygonize(inputs);
  if (!run.Check(r)) return false;
  if (!run.AdvanceTo(0.7)) return false;
  for (const s2_geometry &face : r.geometry.getAllPolygons().parts()) {
    // One inner point stands for the whole face. That holds as long as no area's boundary runs
    // through the face, since the face then lies wholly inside or wholly outside each area.
    const s2_coord inside = face.getRepresentativePoint();
    std::vector<TopologySource> sources;
    for (std::size_t k = 0; k < run.items.size(); ++k) {
      const s2_geometry &g = run.items[k].geometry;
      // Curves and points bound or mark a face but cannot cover it. A face that no area covers
      // goes out with an empty source list.
      if (Dimension(g) != 2) continue;
      if (GeomCovers(g, s2_point(inside)) == 1) sources.push_back(run.SourceOf(k));
    }
    if (!run.Emit(face, sources)) return false;
  }
  return run.Finish();
}

// Emits the noded linework of all targets as a single feature, not one per piece. Cutters take no
// part.
bool RunNoding(Run &run) {
  if (!run.AdvanceTo(0.3)) return false;
  std::vector<s2_geometry> inputs;
  for (std::size_t k : run.targets) inputs.push_back(run.items[k].geometry);
  GeomResult r = GeomNode(inputs);
  if (!run.Check(r)) return false;
  if (!run.Emit(r.geometry, run.AllTargets())) return false;
  return run.Finish();
}

bool RunSharedBoundary(Run &run) {
  if (!run.AdvanceTo(0.3)) return false;
  // Compares the first two targets; further ones have no effect on the geometry but are still
  // named as sources. With fewer than two the run ends well and gives no feature.
  if (run.targets.size() >= 2) {
    const s2_geometry &a = run.items[run.targets[0]].geometry, &b = run.items[run.targets[1]].geometry;
    GeomResult r = GeomSharedLinework(a, b);
    if (!run.Check(r)) return false;
    if (!run.Emit(r.geometry, run.AllTargets())) return false;
  }
  return run.Finish();
}

// ---- Overlap and gap faces ------------------------------------------------------------------

bool RunClean(Run &run) {
  if (!run.AdvanceTo(0.2)) return false;
  std::vector<s2_geometry> areas;
  // Runs in step with areas: targets without polygons are passed over, so a place in areas is not
  // an item index.
  std::vector<std::size_t> areaItems;
  for (std::size_t k : run.targets) {
    const s2_geometry polys = run.items[k].geometry.getAllPolygons();
    if (polys.isEmpty()) continue;
    std::string why = GeomInvalidReason(polys);
    if (!why.empty()) {
      // The run ends here whatever the callback answers, as faces made from a broken boundary
      // could not be matched to their areas.
      run.Error(kTopoErrInvalidInput, why);
      return false;
    }
    areas.push_back(polys);
    areaItems.push_back(k);
  }
  GeomResult faces = GeomPolygonize(areas);
  if (!run.Check(faces)) return false;
  if (!run.AdvanceTo(0.6)) return false;
  // Made once, because each face is compared with each area.
  std::vector<s2_envelope> boxes;
  for (const s2_geometry &a : areas) boxes.push_back(a.getEnvelope());
  for (const s2_geometry &face : faces.geometry.getAllPolygons().parts()) {
    const s2_coord inside = face.getRepresentativePoint();
    // A box of no size around the inner point; the closed comparison in EnvelopesOverlap lets it
    // match.
    const s2_envelope pe{inside.x, inside.y, inside.x, inside.y};
    std::vector<TopologySource> sources;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      if (!EnvelopesOverlap(boxes[i], pe)) continue;
      if (GeomCovers(areas[i], s2_point(inside)) == 1) sources.push_back(run.SourceOf(areaItems[i]));
    }
    if (!run.Emit(face, sources)) return false;
  }
  return run.Finish();
}

// ---- Snap ---------------------------------------------------------------------------------

bool RunSnap(Run &run) {
  // Treats the targets one after another in three steps, each switched off by a tolerance of 0:
  // snapping to the neighbours' vertices, thinning, and dropping small polygons. Each target then
  // goes out on its own.
  const TopologyTolerances &t = run.rules->tolerances;
  const double snap = std::max(t.distance1, t.distance2);
  if (!run.AdvanceTo(0.3)) return false;
  // Vertices of all targets: each target snaps to the others' as they stand, the
  // earlier ones already snapped. (Snapping every target to the others' original
  // vertices at once swapped close vertices between neighbours, so that a gap became
  // an overlap instead of closing.)
  std::vector<s2_geometry> current;
  current.reserve(run.targets.size());
  for (std::size_t k : run.targets) current.push_back(run.items[k].geometry);
  for (std::size_t i = 0; i < run.targets.size(); ++i) {
    const std::size_t k = run.targets[i];
    s2_geometry g = current[i];
    if (snap > 0) {
      std::vector<s2_coord> others;
      const s2_envelope e = g.getEnvelope();
      // Grown by the snapping distance, so that a neighbour beside the target is found: with 0.5,
      // an x range of 0 to 10 searches from -0.5 to 10.5.
      const s2_envelope grown{e.minX - snap, e.minY - snap, e.maxX + snap, e.maxY + snap};
      for (std::size_t n = 0; n < run.targets.size(); ++n) {
        if (n == i) continue;
        const s2_geometry &o = current[n];
        if (!EnvelopesOverlap(o.getEnvelope(), grown)) continue;
        std::vector<s2_coord> c = o.allCoords();
        others.insert(others.end(), c.begin(), c.end());
      }
      if (!others.empty()) {
        s2_coordList l;
        l.coords() = others;
        GeomResult r = GeomSnap(g, s2_multipoint(l), snap);
        if (!run.Check(r)) return false;
        g = r.geometry;
        // Stored before thinning and the area test, so later targets snap to these vertices even
        // if the emitted feature has lost some of them.
        current[i] = g;
      }
    }
    if (t.distance3 > 0) g = GeomThin(g, t.distance3);
    // The test is made for each polygon, not for the whole target, so a target can lose its small
    // parts and keep the others. If none is left, Emit gives no feature.
    if (t.area > 0 && Dimension(g) == 2) {
      std::vector<s2_polygon> kept;
      for (const s2_geometry &p : g.getAllPolygons().parts())
        if (GeomArea(p) >= t.area) kept.push_back(p.getPolygon(0));
      g = s2_multipolygon(kept);
    }
    if (!run.AdvanceTo(0.3 + 0.5 * static_cast<double>(i + 1) / static_cast<double>(run.targets.size()))) return false;
    if (!run.Emit(g, {run.SourceOf(k)})) return false;
  }
  return run.Finish();
}

// ---- Connecting lines ---------------------------------------------------------------------

bool FarthestPlanar(const s2_geometry &a, const s2_geometry &b, s2_coord *pa, s2_coord *pb) {
  // The farthest pair of two sets lies on their convex hulls' vertices.
  auto hullVertices = [](const s2_geometry &g) {
    s2_coordList l;
    l.coords() = g.allCoords();
    GeomResult h = GeomConvexHull(s2_multipoint(l));
    // If no hull can be made, all the points are used: the same farthest distance, with more pairs
    // to compare.
    return h.ok() ? h.geometry.allCoords() : l.coords();
  };
  std::vector<s2_coord> va = hullVertices(a), vb = hullVertices(b);
  // Below any distance, so that a pair 0 apart is taken too. It stays at -1 if either side has no
  // vertices, and the outputs are then untouched.
  double best = -1;
  for (const s2_coord &p : va)
    for (const s2_coord &q : vb) {
      const double d = std::hypot(p.x - q.x, p.y - q.y);
      if (d > best) {
        best = d;
        *pa = s2_coord(p.x, p.y);
        *pb = s2_coord(q.x, q.y);
      }
    }
  return best >= 0;
}

// Connects the first two targets and emits the two end points as one multipoint, the point on the
// first target leading. With fewer than two targets the run ends well without a feature.
bool RunConnect(Run &run) {
  if (!run.AdvanceTo(0.3)) return false;
  if (run.targets.size() < 2) return run.Finish();
  const s2_geometry &a = run.items[run.targets[0]].geometry, &b = run.items[run.targets[1]].geometry;
  const bool shortest = run.rules->outputMode != kOutLongest;
  s2_coord pa, pb;
  bool ok;
  if (run.rules->function == kFnConnectSpherical)
    ok = SphericalConnection(a, b, shortest, run.rules->sphereRadius, &pa, &pb);
  else if (shortest)
    ok = GeomNearestPoints(a, b, &pa, &pb);
  else
    ok = FarthestPlanar(a, b, &pa, &pb);
  if (!ok) {
    // The answer of the callback does not matter here, as there are no points to go on with.
    run.Error(kTopoErrFailed, "no connection between the objects");
    return false;
  }
  if (!run.AdvanceTo(0.8)) return false;
  s2_coordList l;
  l.push_back(pa);
  l.push_back(pb);
  if (!run.Emit(s2_multipoint(l), run.AllTargets())) return false;
  return run.Finish();
}

// ---- Spherical geometry -------------------------------------------------------------------

struct Vec3 {
  double x, y, z;
};
Vec3 ToVec(const s2_coord &c) {
  // x is the longitude and y the latitude, in degrees. (90, 0) becomes (0, 1, 0).
  const double lon = c.x * kDeg, lat = c.y * kDeg;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}
s2_coord ToCoord(const Vec3 &v, double nearLon) {
  // atan2 gives -180 to 180; the loops then shift by full turns to within 180 of nearLon. With
  // -170 and a nearLon of 175 the result is 190, so a connection across the 180 degree meridian
  // does not jump around the world.
  double lon = std::atan2(v.y, v.x) / kDeg;
  while (lon - nearLon > 180) lon -= 360;
  while (lon - nearLon < -180) lon += 360;
  // The latitude comes from atan2 and not from an arc sine, so v need not have unit length and
  // precision holds near the poles.
  return s2_coord(lon, std::atan2(v.z, std::hypot(v.x, v.y)) / kDeg);
}
double Dot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// For unit vectors the length is the sine of the angle between them, and the direction is the
// normal of their great circle's plane.
Vec3 Cross(const Vec3 &a, const Vec3 &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const Vec3 &a) { return std::sqrt(Dot(a, a)); }
// In radians, from 0 to pi. Sine and cosine together keep very small angles exact, where an arc
// cosine would lose digits.
double Angle(const Vec3 &a, const Vec3 &b) { return std::atan2(Norm(Cross(a, b)), Dot(a, b)); }

// The point of the great-circle arc a-b nearest to p, and the angle to it.
double NearestOnArc(const Vec3 &p, const Vec3 &a, const Vec3 &b, Vec3 *q) {
  Vec3 n = Cross(a, b);
  const double nn = Norm(n);
  // Equal or opposite ends define no single great circle; the nearer end is then the answer.
  if (nn > 1e-15) {
    n = {n.x / nn, n.y / nn, n.z / nn};
    const double d = Dot(p, n);
    // The point dropped onto the plane of the great circle and, below, scaled back onto the
    // sphere. It has no direction when p is a pole of that circle; the ends are used then.
    Vec3 proj{p.x - d * n.x, p.y - d * n.y, p.z - d * n.z};
    const double pn = Norm(proj);
    if (pn > 1e-15) {
      proj = {proj.x / pn, proj.y / pn, proj.z / pn};
      // True when proj lies between a and b. On the equator from longitude 0 to 90, a point at
      // (45, 10) drops to longitude 45, 10 degrees away; one at longitude 120 falls outside, and b
      // is nearest at 30 degrees.
      if (Dot(Cross(a, proj), n) >= 0 && Dot(Cross(proj, b), n) >= 0) {
        *q = proj;
        return Angle(p, proj);
      }
    }
  }
  const double da = Angle(p, a), db = Angle(p, b);
  *q = da <= db ? a : b;
  return std::min(da, db);
}

// A boundary segment as a great-circle arc. mid and half describe a cap around it, from which
// SphericalConnection gets a lower bound for the distance without working out the nearest point.
struct Arc {
  Vec3 a, b, mid;
  double half;  // angle from mid to either end
  s2_coord ca;  // for longitude continuity
};

// Breaks an object into arcs: boundary curves segment by segment, and single points as arcs of no
// length, so that the search treats points, curves and areas alike.
std::vector<Arc> ArcsOf(const s2_geometry &g) {
  std::vector<Arc> arcs;
  auto add = [&](const std::vector<s2_coord> &line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      Arc arc;
      arc.a = ToVec(line[i]);
      arc.b = ToVec(line[i + 1]);
      // The sum of two unit vectors points to the middle of the shorter arc between them; scaled
      // to length 1 it is that middle.
      Vec3 m{arc.a.x + arc.b.x, arc.a.y + arc.b.y, arc.a.z + arc.b.z};
      const double mn = Norm(m);
      arc.mid = mn > 1e-15 ? Vec3{m.x / mn, m.y / mn, m.z / mn} : arc.a;
      arc.half = Angle(arc.mid, arc.a);
      arc.ca = line[i];
      arcs.push_back(arc);
    }
    if (line.size() == 1) {
      Arc arc;
      arc.a = arc.b = arc.mid = ToVec(line[0]);
      arc.half = 0;
      arc.ca = line[0];
      arcs.push_back(arc);
    }
  };
  for (const s2_geometry &c : GeomBoundaryCurves(g).parts()) add(c.allCoords());
  for (const s2_coord &p : g.getAllPoints().allCoords()) add({p});
  return arcs;
}

}  // namespace

bool SphericalConnection(const s2_geometry &a, const s2_geometry &b, bool shortest, double radius,
                         s2_coord *pa, s2_coord *pb) {
  (void)radius;
  // The radius scales all distances alike, so it does not affect which pair is found. Without
  // vertices on either side there is no connection.
  std::vector<s2_coord> va = a.allCoords(), vb = b.allCoords();
  if (va.empty() || vb.empty()) return false;
  if (!shortest) {
    // The longest connection is sought among pairs of vertices. The first of several equal pairs
    // is kept.
    double best = -1;
    for (const s2_coord &p : va) {
      const Vec3 u = ToVec(p);
      for (const s2_coord &q : vb) {
        const double d = Angle(u, ToVec(q));
        if (d > best) {
          best = d;
          *pa = s2_coord(p.x, p.y);
          *pb = s2_coord(q.x, q.y);
        }
      }
    }
    return true;
  }
  // Meeting objects are 0 apart: a common point.
  if (GeomIntersects(a, b) == 1) {
    // Two arcs can cross without a vertex of either being at the crossing, which the scan below
    // would miss. If no nearest points can be had here, the scan still gives an answer.
    s2_coord p, q;
    if (GeomNearestPoints(a, b, &p, &q)) {
      *pa = *pb = p;
      return true;
    }
  }
  std::vector<Arc> arcsA = ArcsOf(a), arcsB = ArcsOf(b);
  double best = INFINITY;
  // Measures the vertices of one object against the arcs of the other. Between arcs that do not
  // meet, the shortest way starts at an end of one of them, so scanning both ways round is enough.
  auto scan = [&](const std::vector<s2_coord> &points, const std::vector<Arc> &arcs, bool pointsOnA) {
    for (const s2_coord &c : points) {
      const Vec3 p = ToVec(c);
      for (const Arc &arc : arcs) {
        // No point of the arc is nearer than this bound: a middle 30 degrees away with a half of 5
        // leaves at least 25, so the arc is skipped when 20 has been found already. best is common
        // to both scans, so the second profits from the first.
        if (Angle(p, arc.mid) - arc.half > best) continue;
        Vec3 q;
        const double d = NearestOnArc(p, arc.a, arc.b, &q);
        if (d < best) {
          best = d;
          // The longitude is brought close to the start of the arc, so that the result has the
          // same range of longitudes as the object it lies on.
          const s2_coord cq = ToCoord(q, arc.ca.x);
          if (pointsOnA) {
            *pa = s2_coord(c.x, c.y);
            *pb = cq;
          } else {
            *pa = cq;
            *pb = s2_coord(c.x, c.y);
          }
        }
      }
    }
  };
  scan(va, arcsB, true);
  scan(vb, arcsA, false);
  return best < INFINITY;
}

void InitTopologyTolerances(TopologyTolerances *t) { *t = TopologyTolerances{}; }

// Resets the whole structure, callbacks included, so it has to be called before the fields are
// set. Gives 0 for a null pointer, 1 otherwise.
int InitTopologyRules(TopologyRules *rules) {
  if (!rules) return 0;
  *rules = TopologyRules{};
  InitTopologyTolerances(&rules->tolerances);
  return 1;
}

int VerifyTopologyRules(const TopologyRules *rules) {
  // The feature callback is required because Emit calls it without a test. The event, keepGoing
  // and error callbacks may be missing and are tested where they are used.
  if (!rules || !rules->feature) return 0;
  switch (rules->function) {
    case kFnPolygonize: case kFnSplit: case kFnNoding: case kFnUnion: case kFnErase:
    case kFnIntersection: case kFnBufferMixed: case kFnSharedBoundary: case kFnSnap:
    case kFnIntersectAll: case kFnPoints: case kFnOverlayNodes: case kFnClean:
    case kFnBufferTiled: case kFnBufferPlain: case kFnConvexHull: case kFnConnect:
    case kFnConnectSpherical:
      break;
    default:
      return 0;
  }
  // The resolution matters for round buffers alone: with bufferRound set, 2 is refused and 3
  // accepted.
  if (rules->bufferRound && rules->resolution < 3) return 0;
  return 1;
}

// The items with every area that is not valid rebuilt, so that one damaged object (a
// boundary crossing itself, as digitised data often has) does not stop a run over many.
// An item that cannot be rebuilt is left out with a warning and the run goes on, unless
// the error callback says otherwise. The crossing-point analyses see the items as they
// are (finding where a boundary crosses itself is their job), and so does the convex
// hull, which needs only the nodes and must hold every one of them.
// The repair of many items is long work too: it stops, as the run does, when the caller's
// callbacks say so (asked every tenth of a second, also inside a long repair).
struct RepairStop {
  TopologyRules *rules;
  bool stopped = false;
};

// Asks the callbacks as Run::Event does, but on its own state, since the Run is made after the
// repair from the repaired list. Once stopped is set the answer stays false.
bool RepairGoesOn(void *context) {
  auto *stop = static_cast<RepairStop *>(context);
  TopologyRules *r = stop->rules;
  if ((r->event && !r->event(kEventTime, r->eventContext)) || (r->keepGoing && !r->keepGoing(r->keepGoingContext)))
    stop->stopped = true;
  return !stop->stopped;
}

bool RepairItems(const std::vector<TopologyItem> &items, TopologyRules *rules, std::vector<TopologyItem> *out) {
  out->clear();
  out->reserve(items.size());
  RepairStop stop{rules};
  // Polls inside a long repair; the clock test in the loop covers a long row of short ones. The
  // scope ends with this function, before the run installs its own.
  GeomInterruptScope scope(RepairGoesOn, &stop, 0.1);
  auto polled = std::chrono::steady_clock::now();
  for (const TopologyItem &it : items) {
    const auto now = std::chrono::steady_clock::now();
    if (now - polled > std::chrono::milliseconds(100)) {
      polled = now;
      if (!RepairGoesOn(&stop)) return false;
    }
    GeomResult fixed = GeomRepairAreas(it.geometry);
    if (!fixed.ok()) {
      // A stop asked for by the caller ends the work without an error report.
      if (stop.stopped || fixed.status == GeomStatus::kInterrupted) return false;
      // A repair past its memory bound (or whose process crashed) fails the work: the
      // object is not passed over, nor called invalid.
      if (fixed.status == GeomStatus::kOverBound || fixed.status == GeomStatus::kFailed) {
        if (rules->error) rules->error(kTopoErrRepairNotMade, fixed.reason.c_str(), rules->errorContext);
        return false;
      }
      // Without an error callback an item that cannot be rebuilt ends the run; with one, a return
      // other than 0 leaves the item out.
      if (!rules->error || !rules->error(kTopoErrSkippedItem, fixed.reason.c_str(), rules->errorContext))
        return false;
      continue;
    }
    // The whole item is copied and its geometry replaced, so id, kind and own widths survive.
    // Sources carry the id, so it does no harm that positions shift after a skipped item.
    out->push_back(it);
    out->back().geometry = fixed.geometry;
  }
  return true;
}

// Entry point: checks the rules, repairs the items, sets the progress plan and calls the function
// asked for. Returns 1 if it ran to its end and 0 for refused rules, a failure or a stop. Features
// handed over before a stop are not taken back.
int RunTopologyFunction(const std::vector<TopologyItem> &given, TopologyRules *rules) {
  if (!VerifyTopologyRules(rules)) return 0;
  std::vector<TopologyItem> repaired;
  const bool asGiven = rules->function == kFnPoints || rules->function == kFnConvexHull;
  if (!asGiven && !RepairItems(given, rules, &repaired)) return 0;
  // Both lists live until the end of this function, as the Run refers to them.
  const std::vector<TopologyItem> &items = asGiven ? given : repaired;
  Run run(items, rules);
  rules->statistics[0] = 0;
  // Counts the items the run works on, so those left out by the repair are missing here.
  rules->statistics[1] = static_cast<int>(items.size());
  std::size_t vertices = 0;
  for (const TopologyItem &it : items) vertices += it.geometry.vertexCount();
  // Capped at the largest 32-bit signed value, so that a huge input does not turn negative in the
  // conversion.
  rules->statistics[2] = static_cast<int>(std::min<std::size_t>(vertices, 0x7FFFFFFF));

  // The advancing events this function reports, in order.
  const int fn = rules->function;
  const bool buffer = rules->bufferRound != 0;
  // The numbers are event codes in the order they are sent. The length matters too, as shares are
  // taken of it: 0.5 is five events in the plan of 10.
  if (buffer && fn == kFnBufferPlain) run.plan = {21, 9, 20};
  else if (buffer && fn == kFnBufferTiled) run.plan = {1, 2, 3, 4, 5, 6, 7, 9, 17, 20, 21};
  else if (fn == kFnPoints && (rules->outputMode == kOutCrossings || rules->outputMode == kOutCommon ||
                               rules->outputMode == kOutCrossingsAndCommon ||
                               rules->outputMode == kOutSelfCrossings || rules->outputMode == kOutSectionCrossings))
    run.plan = {5, 9, 17, 20};
  else run.plan = {1, 2, 3, 4, 5, 6, 7, 9, 17, 20};
  run.planned = run.plan.size();

  // From here on geometry calls poll the run, so the plan must be in place before.
  GeomInterruptScope scope(PollEvent, &run, 0.1);
  bool ok = false;
  // Tested ahead of the switch because bufferRound changes the meaning of kFnUnion: with it the
  // targets are copied one by one, without it they are dissolved by RunUnion.
  if (buffer && (fn == kFnBufferPlain || fn == kFnBufferTiled || fn == kFnBufferMixed || fn == kFnUnion)) {
    ok = RunBuffer(run);
  } else {
    switch (fn) {
      case kFnUnion: ok = RunUnion(run); break;
      case kFnIntersectAll: ok = RunIntersectAll(run); break;
      case kFnSplit: ok = RunSplit(run); break;
      case kFnErase: ok = RunErase(run); break;
      case kFnIntersection: ok = RunIntersection(run); break;
      case kFnOverlayNodes: ok = RunOverlayNodes(run); break;
      case kFnConvexHull: ok = RunConvexHull(run); break;
      case kFnPolygonize: ok = RunPolygonize(run); break;
      case kFnPoints: ok = RunPoints(run); break;
      case kFnClean: ok = RunClean(run); break;
      case kFnSnap: ok = RunSnap(run); break;
      case kFnNoding: ok = RunNoding(run); break;
      case kFnSharedBoundary: ok = RunSharedBoundary(run); break;
      case kFnConnect: case kFnConnectSpherical: ok = RunConnect(run); break;
      // The three buffer functions come here when bufferRound is not set, and the run then gives
      // 0.
      default: ok = false; break;
    }
  }
  // A stop at any point makes the result 0, even if the function itself reported success.
  return ok && !run.stopped ? 1 : 0;
}

}  // namespace cv::geom
