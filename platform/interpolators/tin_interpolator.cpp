// "TIN": linear interpolation on the Delaunay triangulation of the points. A cell inside a
// triangle (or on its edge) takes the plane through the triangle's three points; a cell
// outside every triangle is left without value. The triangulation is Bowyer-Watson's, on
// the points' cell coordinates (whole numbers, so the orientation and in-circle tests are
// exact in doubles for grids of up to some ten thousand cells a side), with the points
// taken from left to right so that triangles whose circle they have passed are set aside.
// The triangulation and the filling of the cells are the run's first steps, a slice of
// points or triangles each, asking the program's stop request as they go: a long
// triangulation stops when the user asks, and then no cell is written.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "platform/interpolators/interpolator_plugin.h"

namespace cv::interpolators {
namespace {

struct Vertex {
  double x, y, value;
};

// Twice the signed area of a, b, c: positive when counter-clockwise.
double Orient(const Vertex &a, const Vertex &b, const Vertex &c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Positive when d lies inside the circle through a, b, c (counter-clockwise).
double InCircle(const Vertex &a, const Vertex &b, const Vertex &c, const Vertex &d) {
  const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y;
  const double cx = c.x - d.x, cy = c.y - d.y;
  return (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
         (cx * cx + cy * cy) * (ax * by - bx * ay);
}

class Triangulated final : public Method {
 public:
  const char *Name() const override { return "TIN"; }

  int32_t DialogTemplate() const override { return 6937; }
  std::vector<Property> Properties() const override {
    return {
        {11, "CELL SIZE", CV_FIELD_NUMBER, 0, 0, 0, 0, 0},
        {12, nullptr, CV_FIELD_TEXT, 0, 0, 0, 0, 0},
        {21, "BORDER", CV_FIELD_NUMBER, CV_FIELD_BOUNDED, 0, 0, 1e300, 0},
        {22, nullptr, CV_FIELD_TEXT, 0, 0, 0, 0, 0},
        {31, "AGGREGATION METHOD", CV_FIELD_CHOICE, 0, 0, 0, 4, 5},
    };
  }

  bool Prepare(CvParameterList *, const RunInput &input) override {
    columns_ = input.columns;
    rows_ = input.rows;
    if (static_cast<double>(columns_) * rows_ > 268435456.0) return false;
    cells_.assign(static_cast<size_t>(columns_) * rows_, std::numeric_limits<double>::quiet_NaN());
    v_.clear();
    open_.clear();
    done_.clear();
    next_ = filled_ = 0;
    v_.reserve(input.points.size() + 3);
    for (const auto &p : input.points) v_.push_back({double(p.column), double(p.row), p.value});
    n_ = v_.size();
    phase_ = n_ < 3 ? kBuilt : kInserting;
    if (phase_ == kInserting) StartTriangulation();
    return true;
  }

  bool Build(const StopRequest &stop, bool *done) override {
    *done = false;
    if (phase_ == kInserting) {
      const size_t end = std::min(n_, next_ + kPointsPerSlice);
      for (; next_ < end; ++next_) {
        if (next_ % kAskEvery == 0 && stop.Requested()) return false;
        Insert(next_);
      }
      if (next_ >= n_) {
        for (const auto &o : open_) done_.push_back(o.t);
        open_.clear();
        phase_ = kFilling;
      }
    } else if (phase_ == kFilling) {
      const size_t end = std::min(done_.size(), filled_ + kTrianglesPerSlice);
      for (; filled_ < end; ++filled_) {
        if (filled_ % kAskEvery == 0 && stop.Requested()) return false;
        const Triangle &t = done_[filled_];
        if (t[0] < n_ && t[1] < n_ && t[2] < n_) Fill(v_[t[0]], v_[t[1]], v_[t[2]]);
      }
      if (filled_ >= done_.size()) {
        phase_ = kBuilt;
        done_.clear();
        done_.shrink_to_fit();
      }
    }
    *done = phase_ == kBuilt;
    return true;
  }

  int32_t BuildSteps() const override {
    if (phase_ == kBuilt) return 0;
    // Some two triangles a point.
    return static_cast<int32_t>((n_ + kPointsPerSlice - 1) / kPointsPerSlice +
                                (2 * n_ + kTrianglesPerSlice - 1) / kTrianglesPerSlice);
  }

  // The cells were filled by the build steps: a row is a copy, too short to ask for a stop.
  bool Row(int32_t row, double *values, const StopRequest &) const override {
    std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(row) * columns_, columns_, values);
    return true;
  }

 private:
  using Triangle = std::array<size_t, 3>;   // counter-clockwise

  // A triangle and the right edge of its circumcircle: once the points, taken from left to
  // right, are past that edge, no later point can fall in the circle and the triangle is final.
  struct Open {
    Triangle t;
    double right;
  };

  static double CircleRight(const Vertex &a, const Vertex &b, const Vertex &c) {
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double d = 2 * (bx * cy - by * cx);
    if (d == 0) return std::numeric_limits<double>::infinity();
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    const double r = std::sqrt(ux * ux + uy * uy);
    return a.x + ux + r + 1e-9 * (std::fabs(a.x + ux) + r) + 1e-9;
  }

  static constexpr size_t kPointsPerSlice = 2048, kTrianglesPerSlice = 8192, kAskEvery = 64;
  enum Phase { kInserting, kFilling, kBuilt };

  Open Make(size_t a, size_t b, size_t c) const { return Open{{a, b, c}, CircleRight(v_[a], v_[b], v_[c])}; }

  // The points sorted and the triangle around them all, the working set's first.
  void StartTriangulation() {
    std::vector<Vertex> &v = v_;
    // Left to right, so finished triangles leave the working set.
    std::sort(v.begin(), v.end(), [](const Vertex &a, const Vertex &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    const size_t n = v.size();
    double minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (const auto &p : v) {
      minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    const double span = std::max({maxX - minX, maxY - minY, 1.0}) * 64;
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    v.push_back({cx - 2 * span, cy - span, 0});
    v.push_back({cx + 2 * span, cy - span, 0});
    v.push_back({cx, cy + 2 * span, 0});
    open_ = {Make(n, n + 1, n + 2)};
  }

  // Point i into the triangulation: the triangles whose circle holds it give way to those
  // from the edges of their hole to the point.
  void Insert(size_t i) {
    const std::vector<Vertex> &v = v_;
    kept_.clear();
    bad_.clear();
    edges_.clear();
    for (const auto &o : open_) {
      const Triangle &t = o.t;
      if (o.right < v[i].x) {
        done_.push_back(t);
      } else if (InCircle(v[t[0]], v[t[1]], v[t[2]], v[i]) > 0) {
        for (int e = 0; e < 3; ++e) {
          const size_t a = t[e], b = t[(e + 1) % 3];
          ++edges_[{std::min(a, b), std::max(a, b)}];
        }
        bad_.push_back(o);
      } else {
        kept_.push_back(o);
      }
    }
    for (const auto &o : bad_)
      for (int e = 0; e < 3; ++e) {
        const size_t a = o.t[e], b = o.t[(e + 1) % 3];
        if (edges_[{std::min(a, b), std::max(a, b)}] == 1 && Orient(v[a], v[b], v[i]) > 0)
          kept_.push_back(Make(a, b, i));
      }
    open_.swap(kept_);
  }

  // The plane through the triangle at every cell inside it or on its edges.
  void Fill(const Vertex &a, const Vertex &b, const Vertex &c) {
    const double area = Orient(a, b, c);
    if (area <= 0) return;
    const int x0 = std::max(0, static_cast<int>(std::min({a.x, b.x, c.x})));
    const int x1 = std::min(columns_ - 1, static_cast<int>(std::max({a.x, b.x, c.x})));
    const int y0 = std::max(0, static_cast<int>(std::min({a.y, b.y, c.y})));
    const int y1 = std::min(rows_ - 1, static_cast<int>(std::max({a.y, b.y, c.y})));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const Vertex p{double(x), double(y), 0};
        const double wa = Orient(b, c, p), wb = Orient(c, a, p), wc = Orient(a, b, p);
        if (wa < 0 || wb < 0 || wc < 0) continue;
        cells_[static_cast<size_t>(y) * columns_ + x] = (wa * a.value + wb * b.value + wc * c.value) / area;
      }
  }

  int32_t columns_ = 0, rows_ = 0;
  std::vector<double> cells_;
  // The triangulation under way: the points (the enclosing triangle's three last), the
  // next point to insert, the triangles still open and those final, the next to fill.
  std::vector<Vertex> v_;
  size_t n_ = 0, next_ = 0, filled_ = 0;
  Phase phase_ = kBuilt;
  std::vector<Open> open_, kept_, bad_;
  std::vector<Triangle> done_;
  std::map<std::pair<size_t, size_t>, int> edges_;
};

}  // namespace
}  // namespace cv::interpolators

extern "C" __attribute__((visibility("default"))) CvInterpolator *CreateInterpolator(void) {
  return cv::interpolators::NewInterpolator(new cv::interpolators::Triangulated);
}
