// Drawing an image into an ARGB buffer.
//
// Only the part of the image that lands in the destination is read, at about the resolution
// it is shown at. Plain scaling reads the window straight at the destination's size through
// GDAL (nearest neighbour, or cubic convolution while the window is small or shrunk at most
// by two); a warp mesh, or cubic convolution of a large window shrunk further, reads the
// window covering every sampled position decimated to about the destination's density and
// samples that picture at each device pixel's image position.
#include "platform/raster/engine_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/raster/colour_adjustment.h"

namespace cv::raster {

namespace {

constexpr int kRowsPerBlock = 64;
constexpr int kLargestSide = 1 << 15;
constexpr int kSmallWindow = 1 << 20;   // pixels
// The largest picture of a window kept with the image for its next drawing.
constexpr std::int64_t kKeptPictureBytes = std::int64_t{16} << 20;
// The most a banded drawing holds of a larger picture's rows for the bands still to come
// (the image cache size, when that is smaller).
constexpr std::int64_t kHeldPictureBytes = std::int64_t{64} << 20;

// The destination buffer: the whole destination, or (banded) the stretch of its rows from
// `first` on that is being drawn, handed to the caller when it is done.
struct Target {
  std::uint32_t *pixels;
  int width, height, stride;
  const CvRasterDrawRequest *request = nullptr;
  bool banded = false;
  int first = 0;
  std::uint32_t *Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y - first) * stride; }
  // Rows [row0, row0 + count) are about to be drawn: in a banded buffer they start it, cleared.
  void Begin(int row0, int count) {
    if (!banded) return;
    first = row0;
    for (int y = 0; y < count; ++y) std::memset(pixels + static_cast<std::ptrdiff_t>(y) * stride, 0, sizeof(std::uint32_t) * width);
  }
  // Rows [row0, row0 + count) are done; false when the caller stopped the drawing.
  bool End(int row0, int count) const {
    return !banded || request->rowsDone(request->rowsContext, pixels, row0, count) != 0;
  }
};

bool Stopped(const CvRasterDrawRequest *r) { return r->breakPoll && r->breakPoll() != 0; }

// Transparent colour, then the adjustments, over rows [row0, row1) of the target.
void Finish(const CvRasterDrawRequest *r, const ColourAdjustment &adjust, const Target &t, int row0, int row1) {
  const bool keyed = r->transparencyMode != 0;
  const std::uint32_t key = r->transparentColour & 0xFFFFFFu;
  if (!keyed && adjust.Neutral()) return;   // nothing to change
  for (int y = row0; y < row1; ++y) {
    std::uint32_t *p = t.Row(y);
    for (int x = 0; x < t.width; ++x) {
      std::uint32_t v = p[x];
      if (!(v >> 24)) continue;
      if (keyed && (v & 0xFFFFFFu) == key) {
        p[x] = 0;
        continue;
      }
      if (!adjust.Neutral()) p[x] = adjust.Apply(v);
    }
  }
}

// Keys' cubic convolution weights (a = -0.5) for a fraction f.
void CubicWeights(double f, double w[4]) {
  const double a = -0.5;
  auto k = [a](double x) {
    x = std::fabs(x);
    if (x <= 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0.0;
  };
  w[0] = k(1 + f);
  w[1] = k(f);
  w[2] = k(1 - f);
  w[3] = k(2 - f);
}

// A picture read from the image: bw x bh pixels covering the image window (x0, y0, w, h),
// row by row (a row's pixels are contiguous, the rows need not be).
struct Picture {
  std::vector<std::uint32_t> pixels;   // the rows, when they are held together
  const std::uint32_t *const *rows = nullptr;
  int bw = 0, bh = 0;
  double x0 = 0, y0 = 0, sx = 1, sy = 1;   // picture = (image - origin) * scale - offset
  int ox = 0, oy = 0;                     // where these pixels start in the whole picture

  std::uint32_t Nearest(double ix, double iy) const {
    const int px = std::clamp(static_cast<int>(std::floor((ix - x0) * sx)) - ox, 0, bw - 1);
    const int py = std::clamp(static_cast<int>(std::floor((iy - y0) * sy)) - oy, 0, bh - 1);
    return rows[py][px];
  }

  std::uint32_t Cubic(double ix, double iy) const {
    const double tx = (ix - x0) * sx - 0.5 - ox, ty = (iy - y0) * sy - 0.5 - oy;
    const int cx = static_cast<int>(std::floor(tx)), cy = static_cast<int>(std::floor(ty));
    double wx[4], wy[4];
    CubicWeights(tx - cx, wx);
    CubicWeights(ty - cy, wy);
    double acc[4] = {0, 0, 0, 0};   // premultiplied r, g, b and alpha
    for (int j = 0; j < 4; ++j) {
      const int py = std::clamp(cy - 1 + j, 0, bh - 1);
      const std::uint32_t *row = rows[py];
      for (int i = 0; i < 4; ++i) {
        const int px = std::clamp(cx - 1 + i, 0, bw - 1);
        const std::uint32_t v = row[px];
        const double wgt = wx[i] * wy[j];
        const double a = (v >> 24) * wgt;
        acc[0] += ((v >> 16) & 0xFF) * a;
        acc[1] += ((v >> 8) & 0xFF) * a;
        acc[2] += (v & 0xFF) * a;
        acc[3] += a;
      }
    }
    if (acc[3] <= 0.5) return 0;
    auto channel = [&](double c) {
      return static_cast<std::uint32_t>(std::clamp(std::lround(c / acc[3]), 0L, 255L));
    };
    const auto alpha = static_cast<std::uint32_t>(std::clamp(std::lround(acc[3]), 0L, 255L));
    return (alpha << 24) | (channel(acc[0]) << 16) | (channel(acc[1]) << 8) | channel(acc[2]);
  }
};

// Plain scaling of a source rectangle inside the image through GDAL's own resampling, block
// by block of destination rows.
int DrawScaled(EngineImage *im, const CvRasterDrawRequest *r, Target &t, const ColourAdjustment &adjust,
               bool cubic) {
  const CvRasterRect &s = r->source;
  const double ry = static_cast<double>(s.bottom - s.top) / t.height;
  // A block of rows ends where the image rows it samples pass into the next row of the
  // image's blocks, so that the blocks the engine lets go between two reads are never needed
  // again by the next.
  const int blockRows = std::max(1, ImageBlockRows(im));
  auto blockRowOf = [&](int j) { return static_cast<int>(std::floor((s.top + (j + 0.5) * ry) / blockRows)); };
  for (int row = 0, rows = 0; row < t.height; row += rows) {
    if (Stopped(r)) {
      im->lastError = CV_RASTER_ERROR_STOPPED;
      return 0;
    }
    int end = std::min(t.height, row + kRowsPerBlock);
    while (end < t.height && end - row < 4 * kRowsPerBlock && blockRowOf(end) == blockRowOf(end - 1)) ++end;
    rows = end - row;
    const double y = s.top + row * ry;
    const double h = std::min(static_cast<double>(s.bottom), s.top + (row + rows) * ry) - y;
    t.Begin(row, rows);
    if (!ReadImageArgb(im, s.left, y, s.right - s.left, h, t.width, rows, cubic, t.Row(row), t.stride)) return 0;
    Finish(r, adjust, t, row, row + rows);
    if (!t.End(row, rows)) {
      im->lastError = CV_RASTER_ERROR_STOPPED;
      return 0;
    }
  }
  return 1;
}

// A warp mesh's image positions along a row of destination pixels: a device point inside the
// mesh's display bounds (and its clip, when it has one) falls in a cell of the grid, whose
// corners' image positions are interpolated bilinearly. What belongs to the row and to the
// cell is worked out once for all the pixels that share it; false outside the mesh.
class MeshRowPositions {
 public:
  MeshRowPositions(const CvRasterWarpMesh &m, const double *v) : m_(m), v_(v) {
    minX_ = m.displayBounds[0];
    minY_ = m.displayBounds[1];
    maxX_ = m.displayBounds[2];
    maxY_ = m.displayBounds[3];
    valid_ = v && m.columns >= 1 && m.rows >= 1 && maxX_ > minX_ && maxY_ > minY_;
    clipped_ = m.clip[2] > m.clip[0] && m.clip[3] > m.clip[1];
    cols_ = m.columns + 1;
    n_ = static_cast<std::size_t>(cols_) * (m.rows + 1);
    if (valid_) {
      columnScale_ = m.columns / (maxX_ - minX_);
      rowScale_ = m.rows / (maxY_ - minY_);
    }
  }
  void Row(double py) {
    py_ = py;
    cell_ = -1;
    rowInside_ = valid_ && !(py < minY_ || py >= maxY_) && !(clipped_ && (py < m_.clip[1] || py >= m_.clip[3]));
    if (rowInside_) r_ = std::clamp(static_cast<int>((py - minY_) * rowScale_), 0, m_.rows - 1);
  }
  bool At(double px, double *x, double *y) {
    if (!Covers(px)) return false;
    const int c = CellOf(px);
    if (c != cell_) Cell(c);
    *x = base_[0] + slope_[0] * px;
    *y = base_[1] + slope_[1] * px;
    return finite_;
  }
  // The same decisions by parts: whether the row's device point is inside the mesh, the
  // cell it falls in, and that cell's positions on the row (base + slope * px).
  bool Covers(double px) const {
    return rowInside_ && !(px < minX_ || px >= maxX_ || (clipped_ && (px < m_.clip[0] || px >= m_.clip[2])));
  }
  int CellOf(double px) const { return std::clamp(static_cast<int>((px - minX_) * columnScale_), 0, m_.columns - 1); }
  bool Linear(int c, double *bx, double *sx, double *by, double *sy) {
    if (c != cell_) Cell(c);
    *bx = base_[0];
    *sx = slope_[0];
    *by = base_[1];
    *sy = slope_[1];
    return finite_;
  }

 private:
  double Device(int c, int r, int k) const { return v_[2 * (static_cast<std::size_t>(r) * cols_ + c) + k]; }
  double Image(int c, int r, int k) const { return v_[2 * (n_ + static_cast<std::size_t>(r) * cols_ + c) + k]; }
  void Cell(int c) {
    cell_ = c;
    const int r = r_;
    x0_ = Device(c, r, 0);
    dx_ = Device(c + 1, r, 0) - x0_;
    const double dy = Device(c, r + 1, 1) - Device(c, r, 1);
    w_ = dy != 0 ? (py_ - Device(c, r, 1)) / dy : 0;
    // Along the row the cell's bilinear position is linear in the device x: the row's own
    // top-to-bottom blend of the cell's two sides, stepped from the cell's left edge.
    const double perPixel = dx_ != 0 ? 1 / dx_ : 0;
    finite_ = true;
    for (int k = 0; k < 2; ++k) {
      const double top = Image(c, r, k), topStep = Image(c + 1, r, k) - top;
      const double bottom = Image(c, r + 1, k), bottomStep = Image(c + 1, r + 1, k) - bottom;
      const double start = top + (bottom - top) * w_;
      const double step = (topStep + (bottomStep - topStep) * w_) * perPixel;
      slope_[k] = step;
      base_[k] = start - step * x0_;
      finite_ = finite_ && std::isfinite(base_[k]) && std::isfinite(slope_[k]);
    }
  }

  const CvRasterWarpMesh &m_;
  const double *v_;
  double minX_, minY_, maxX_, maxY_;
  bool valid_, clipped_;
  int cols_;
  std::size_t n_;
  // The row, and the cell of its last pixel.
  double py_ = 0;
  bool rowInside_ = false;
  int r_ = 0, cell_ = -1;
  double columnScale_ = 0, rowScale_ = 0;
  double x0_ = 0, dx_ = 0, w_ = 0;
  double base_[2] = {}, slope_[2] = {};   // the cell's position on the row: base + slope * x
  bool finite_ = false;
};

// The image position a destination pixel samples: false where nothing is drawn. Pixels are
// asked for row by row.
struct PixelPositions {
  const CvRasterDrawRequest *r;
  double limX0, limY0, limX1, limY1;   // the part of the image that may be drawn
  double rx, ry;                       // image pixels a destination pixel, without a mesh
  std::optional<MeshRowPositions> mesh;
  int row = -1;

  bool At(int i, int j, double *x, double *y) {
    double &ix = *x, &iy = *y;
    bool inside;
    if (mesh) {
      if (j != row) {
        mesh->Row(r->destination.top + j + 0.5);
        row = j;
      }
      inside = mesh->At(r->destination.left + i + 0.5, &ix, &iy);
    } else {
      ix = r->source.left + (i + 0.5) * rx;
      iy = r->source.top + (j + 0.5) * ry;
      inside = true;
    }
    return inside && ix >= limX0 && ix < limX1 && iy >= limY0 && iy < limY1;
  }

  // The positions of a stretch of a row: x = ax + bx * (offset + i + 0.5), y likewise, as At
  // works them out.
  struct Linear {
    double ax, bx, ay, by;
    int offset;
    double X(int i) const { return ax + bx * (offset + i + 0.5); }
    double Y(int i) const { return ay + by * (offset + i + 0.5); }
  };

  // Calls run(i0, i1, linear) for each stretch [i0, i1) of row j's pixels (of `width`) that
  // At finds drawn and whose positions are one linear function of i: a mesh cell's part of the
  // row, or the whole row without a mesh. Every test At makes is monotone along such a
  // stretch, so its ends are found by bisection and every pixel between them is drawn, with
  // the very positions At gives it.
  template <typename Run>
  void Runs(int j, int width, Run &&run) {
    // The first i in [lo, hi) where `test` turns from false to true (hi when it never does).
    auto first = [](int lo, int hi, auto &&test) {
      while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (test(mid)) hi = mid;
        else lo = mid + 1;
      }
      return lo;
    };
    // The part of [i0, i1) inside the limits.
    auto inside = [&](int i0, int i1, const Linear &l) {
      int lo = i0, hi = i1;
      auto bound = [&](auto &&ok) {
        if (lo >= hi) return;
        const bool a = ok(lo), b = ok(hi - 1);
        if (a && b) return;
        if (!a && !b) {
          hi = lo;
          return;
        }
        if (b) lo = first(lo, hi, ok);
        else hi = first(lo, hi, [&](int i) { return !ok(i); });
      };
      bound([&](int i) { return l.X(i) >= limX0; });
      bound([&](int i) { return l.X(i) < limX1; });
      bound([&](int i) { return l.Y(i) >= limY0; });
      bound([&](int i) { return l.Y(i) < limY1; });
      if (lo < hi) run(lo, hi, l);
    };
    if (!mesh) {
      inside(0, width, Linear{static_cast<double>(r->source.left), rx, r->source.top + (j + 0.5) * ry, 0, 0});
      return;
    }
    mesh->Row(r->destination.top + j + 0.5);
    row = j;
    const int left = r->destination.left;
    auto px = [&](int i) { return left + i + 0.5; };
    // The device points inside the mesh make one stretch of the row.
    int i0 = 0;
    if (!mesh->Covers(px(0))) {
      // Outside at the row's start: inside from where the point passes the mesh's left edge.
      i0 = first(0, width, [&](int i) { return mesh->Covers(px(i)) || px(i) >= MeshRight(); });
      if (i0 >= width || !mesh->Covers(px(i0))) return;
    }
    const int i1 = first(i0, width, [&](int i) { return !mesh->Covers(px(i)); });
    for (int a = i0; a < i1;) {
      const int c = mesh->CellOf(px(a));
      const int b = first(a + 1, i1, [&](int i) { return mesh->CellOf(px(i)) != c; });
      Linear l{0, 0, 0, 0, left};
      if (mesh->Linear(c, &l.ax, &l.bx, &l.ay, &l.by)) inside(a, b, l);
      a = b;
    }
  }

 private:
  double MeshRight() const {
    const auto &m = *r->mesh;
    const bool clipped = m.clip[2] > m.clip[0] && m.clip[3] > m.clip[1];
    return clipped ? std::min(m.displayBounds[2], m.clip[2]) : m.displayBounds[2];
  }
};

// The rows of a decimated picture that a banded drawing holds: each row is read once, when
// the first band needs it, and let go after the last band that needs it, so that a source
// block is decoded once a drawing even where the bands' footprints in the image overlap (an
// image bent or turned by the reprojection). Held rows beyond the budget that the band being
// drawn does not need are let go (a later band reads them again).
class HeldRows {
 public:
  HeldRows(int width, int height, std::int64_t budget)
      : width_(width), budget_(budget), rows_(static_cast<std::size_t>(height)),
        pointers_(static_cast<std::size_t>(height), nullptr), last_(static_cast<std::size_t>(height), -1) {}

  // Band `band` needs rows [from, to).
  void Need(int band, int from, int to) {
    for (int a = from; a < to; ++a) last_[static_cast<std::size_t>(a)] = std::max(last_[static_cast<std::size_t>(a)], band);
  }

  // Rows [from, to) held, those missing read in runs through `read(first, count, out)`.
  template <typename Read>
  bool Hold(int from, int to, Read &&read) {
    int missing = 0;
    for (int a = from; a < to; ++a) missing += pointers_[static_cast<std::size_t>(a)] ? 0 : 1;
    if ((held_ + missing) * RowBytes() > budget_) {
      for (std::size_t a = 0; a < rows_.size(); ++a)
        if (pointers_[a] && (static_cast<int>(a) < from || static_cast<int>(a) >= to)) Release(static_cast<int>(a));
    }
    const int runRows = static_cast<int>(std::max<std::int64_t>(1, (std::int64_t{4} << 20) / RowBytes()));
    for (int a0 = from; a0 < to;) {
      if (pointers_[static_cast<std::size_t>(a0)]) {
        ++a0;
        continue;
      }
      int a1 = a0;
      while (a1 < to && a1 - a0 < runRows && !pointers_[static_cast<std::size_t>(a1)]) ++a1;
      run_.resize(static_cast<std::size_t>(a1 - a0) * width_);
      if (!read(a0, a1 - a0, run_.data())) return false;
      for (int a = a0; a < a1; ++a) {
        std::vector<std::uint32_t> &row = rows_[static_cast<std::size_t>(a)];
        const std::uint32_t *from_ = run_.data() + static_cast<std::size_t>(a - a0) * width_;
        row.assign(from_, from_ + width_);
        pointers_[static_cast<std::size_t>(a)] = row.data();
        ++held_;
      }
      a0 = a1;
    }
    return true;
  }

  // Band `band` drawn: the rows no later band needs go.
  void Done(int band, int from, int to) {
    for (int a = from; a < to; ++a)
      if (pointers_[static_cast<std::size_t>(a)] && last_[static_cast<std::size_t>(a)] <= band) Release(a);
  }

  const std::uint32_t *const *Rows() const { return pointers_.data(); }

 private:
  std::int64_t RowBytes() const { return std::int64_t{width_} * 4; }
  void Release(int a) {
    std::vector<std::uint32_t>().swap(rows_[static_cast<std::size_t>(a)]);
    pointers_[static_cast<std::size_t>(a)] = nullptr;
    --held_;
  }

  int width_;
  std::int64_t budget_;
  std::int64_t held_ = 0;
  std::vector<std::vector<std::uint32_t>> rows_;
  std::vector<const std::uint32_t *> pointers_;
  std::vector<int> last_;   // the last band that needs each row (-1: none)
  std::vector<std::uint32_t> run_;
};

// Sampling: a first pass over the destination finds the image window its pixels sample, how
// densely, and what part of it each band of destination rows samples; then band after band
// reads the rows of the decimated picture of the window it needs and samples them, each
// pixel's position worked out again as it is sampled. No positions are held.
int DrawSampled(EngineImage *im, const CvRasterDrawRequest *r, Target &t, const ColourAdjustment &adjust,
                bool cubic) {
  const CvRasterRect &s = r->source;
  PixelPositions at{r, 0, 0, static_cast<double>(im->width), static_cast<double>(im->height), 0, 0, std::nullopt};
  if (r->mesh) {
    at.mesh.emplace(*r->mesh, r->meshVertices);
    at.limX0 = std::max(at.limX0, static_cast<double>(s.left));
    at.limY0 = std::max(at.limY0, static_cast<double>(s.top));
    at.limX1 = std::min(at.limX1, static_cast<double>(s.right));
    at.limY1 = std::min(at.limY1, static_cast<double>(s.bottom));
  }
  const double rx = static_cast<double>(s.right - s.left) / t.width;
  const double ry = static_cast<double>(s.bottom - s.top) / t.height;
  at.rx = rx;
  at.ry = ry;
  // Each band's reach in the image, as the positions its pixels sample give it (the
  // positions as samples take them, in single precision).
  struct Reach {
    float lx = std::numeric_limits<float>::max(), hx = -std::numeric_limits<float>::max();
    float ly = std::numeric_limits<float>::max(), hy = -std::numeric_limits<float>::max();
  };
  const int bands = (t.height + kRowsPerBlock - 1) / kRowsPerBlock;
  std::vector<Reach> reach;
  try {
    reach.resize(static_cast<std::size_t>(bands));
  } catch (const std::bad_alloc &) {
    im->lastError = CV_RASTER_ERROR_TOO_LARGE;
    return 0;
  }
  double bx0 = std::numeric_limits<double>::max(), by0 = bx0, bx1 = -bx0, by1 = -bx0;
  std::size_t used = 0;
  for (int j = 0; j < t.height; ++j) {
    auto &band = reach[static_cast<std::size_t>(j / kRowsPerBlock)];
    // Positions are monotone along a stretch: its ends bound it.
    at.Runs(j, t.width, [&](int i0, int i1, const PixelPositions::Linear &l) {
      for (const int i : {i0, i1 - 1}) {
        const double ix = l.X(i), iy = l.Y(i);
        bx0 = std::min(bx0, ix);
        by0 = std::min(by0, iy);
        bx1 = std::max(bx1, ix);
        by1 = std::max(by1, iy);
        const float fx = static_cast<float>(ix), fy = static_cast<float>(iy);
        band.lx = std::min(band.lx, fx);
        band.hx = std::max(band.hx, fx);
        band.ly = std::min(band.ly, fy);
        band.hy = std::max(band.hy, fy);
      }
      used += static_cast<std::size_t>(i1 - i0);
    });
  }
  if (!used) return 1;
  // The window, with room for the cubic kernel, and its decimation.
  const int margin = cubic ? 2 : 0;
  const int wx0 = std::max(0, static_cast<int>(std::floor(bx0)) - margin);
  const int wy0 = std::max(0, static_cast<int>(std::floor(by0)) - margin);
  const int wx1 = std::min(im->width, static_cast<int>(std::floor(bx1)) + 1 + margin);
  const int wy1 = std::min(im->height, static_cast<int>(std::floor(by1)) + 1 + margin);
  const double area = static_cast<double>(wx1 - wx0) * (wy1 - wy0);
  double density = std::sqrt(area / static_cast<double>(used));   // image pixels a device pixel
  if (!r->mesh) density = std::min(rx, ry);
  int step = std::max(1, static_cast<int>(std::floor(cubic ? density / 2 : density)));
  // The decimated picture of the whole window, of which each band of destination rows reads
  // only the rows its pixels need (the picture's own grid, so that the samples are those of
  // one read of the whole).
  const int fullWidth = std::max(1, (wx1 - wx0 + step - 1) / step);
  const int fullHeight = std::max(1, (wy1 - wy0 + step - 1) / step);
  const double sx = static_cast<double>(fullWidth) / (wx1 - wx0);
  const double sy = static_cast<double>(fullHeight) / (wy1 - wy0);
  const int edge = cubic ? 2 : 0;   // picture pixels the kernel reaches past a position
  // The picture rows a band samples, from the lowest and highest image row it reaches.
  auto rowsOf = [&](double ly, double hy, int *py0, int *py1) {
    *py0 = std::clamp(static_cast<int>(std::floor((ly - wy0) * sy)) - edge - 1, 0, fullHeight - 1);
    *py1 = std::clamp(static_cast<int>(std::floor((hy - wy0) * sy)) + edge + 2, *py0 + 1, fullHeight);
  };
  // Reads `count` rows of the picture from `first` on, whole, into `out`.
  auto readRows = [&](int first, int count, std::uint32_t *out) {
    const double y = wy0 + first / sy;
    const double h = std::min(static_cast<double>(wy1), wy0 + (first + count) / sy) - y;
    return ReadImageArgb(im, wx0, y, wx1 - wx0, h, fullWidth, count, false, out, fullWidth);
  };
  // A picture of at most a few megabytes is kept whole with the image and drawn again from
  // at the next drawing of the same window at the same density (a window painted again, saved,
  // printed): its rows are read as the bands first need them. A larger one is held a row at
  // a time while its bands need it. (A grid's colours change with its display, so a grid
  // keeps none.)
  const PictureKey key{wx0, wy0, wx1, wy1, fullWidth, fullHeight};
  PictureKey kept = key;   // what the picture drawn from is
  const bool whole = !im->grid && std::int64_t{fullWidth} * fullHeight * 4 <= kKeptPictureBytes;
  Picture pic;
  pic.sx = sx;
  pic.sy = sy;
  pic.x0 = wx0;
  pic.y0 = wy0;
  pic.bw = fullWidth;
  std::vector<std::uint8_t> rowRead;
  std::vector<const std::uint32_t *> wholeRows;
  std::optional<HeldRows> held;
  const std::int64_t heldBudget = std::min(ImageReadLimit(), kHeldPictureBytes);
  bool cached = false;
  try {
    if (whole) {
      pic.bh = fullHeight;
      const PictureKey &k = im->pictureKey;
      cached = im->pictureKey == key && im->picture.size() == static_cast<std::size_t>(fullWidth) * fullHeight;
      // The picture of the drawing before, of a window around this one at a density at least
      // this one's, serves a drawing by the nearest neighbour as it is (a view zoomed out or
      // a window saved smaller than it is shown): its samples are nearer the image's own.
      const bool finer = !cached && !cubic && k.width > 0 && k.height > 0 &&
                         im->picture.size() == static_cast<std::size_t>(k.width) * k.height && k.x0 <= wx0 &&
                         k.y0 <= wy0 && k.x1 >= wx1 && k.y1 >= wy1 &&
                         static_cast<double>(k.width) / (k.x1 - k.x0) >= sx &&
                         static_cast<double>(k.height) / (k.y1 - k.y0) >= sy;
      if (finer) {
        kept = k;
        pic.x0 = k.x0;
        pic.y0 = k.y0;
        pic.sx = static_cast<double>(k.width) / (k.x1 - k.x0);
        pic.sy = static_cast<double>(k.height) / (k.y1 - k.y0);
        pic.bw = k.width;
        pic.bh = k.height;
        cached = true;
      }
      if (cached) {
        pic.pixels.swap(im->picture);
      } else {
        im->picture.clear();
        im->picture.shrink_to_fit();
        pic.pixels.resize(static_cast<std::size_t>(fullWidth) * fullHeight);
        rowRead.assign(static_cast<std::size_t>(fullHeight), 0);
      }
      im->pictureKey = PictureKey{};
      wholeRows.resize(static_cast<std::size_t>(pic.bh));
      for (int a = 0; a < pic.bh; ++a)
        wholeRows[static_cast<std::size_t>(a)] = pic.pixels.data() + static_cast<std::size_t>(a) * pic.bw;
      pic.rows = wholeRows.data();
    } else {
      held.emplace(fullWidth, fullHeight, heldBudget);
      for (int b = 0; b < bands; ++b) {
        const Reach &band = reach[static_cast<std::size_t>(b)];
        if (band.ly > band.hy) continue;
        int py0, py1;
        rowsOf(band.ly, band.hy, &py0, &py1);
        held->Need(b, py0, py1);
      }
    }
  } catch (const std::bad_alloc &) {
    im->lastError = CV_RASTER_ERROR_TOO_LARGE;
    return 0;
  }
  for (int row = 0; row < t.height; row += kRowsPerBlock) {
    if (Stopped(r)) {
      im->lastError = CV_RASTER_ERROR_STOPPED;
      return 0;
    }
    const int end = std::min(t.height, row + kRowsPerBlock);
    // The part of the picture the band's positions fall in.
    const Reach &band = reach[static_cast<std::size_t>(row / kRowsPerBlock)];
    if (band.lx > band.hx) continue;   // nothing drawn in this band
    const double lx = band.lx, hx = band.hx, ly = band.ly, hy = band.hy;
    int py0, py1;
    rowsOf(ly, hy, &py0, &py1);
    if (whole) {
      // The rows of the whole picture this band needs that no band has read yet.
      for (int a0 = py0; !cached && a0 < py1;) {
        if (rowRead[static_cast<std::size_t>(a0)]) {
          ++a0;
          continue;
        }
        int a1 = a0;
        while (a1 < py1 && !rowRead[static_cast<std::size_t>(a1)]) rowRead[static_cast<std::size_t>(a1++)] = 1;
        if (!readRows(a0, a1 - a0, pic.pixels.data() + static_cast<std::size_t>(a0) * fullWidth)) return 0;
        a0 = a1;
      }
    } else if (std::int64_t{py1 - py0} * fullWidth * 4 <= heldBudget) {
      try {
        if (!held->Hold(py0, py1, readRows)) return 0;
      } catch (const std::bad_alloc &) {
        im->lastError = CV_RASTER_ERROR_TOO_LARGE;
        return 0;
      }
      pic.rows = held->Rows() + py0;
      pic.ox = 0;
      pic.oy = py0;
      pic.bw = fullWidth;
      pic.bh = py1 - py0;
    } else {
      // Whole rows of the band's reach are more than may be held (an image turned across
      // the map): the part of the picture the band samples, read for the band alone.
      const int px0 = std::clamp(static_cast<int>(std::floor((lx - wx0) * sx)) - edge - 1, 0, fullWidth - 1);
      const int px1 = std::clamp(static_cast<int>(std::floor((hx - wx0) * sx)) + edge + 2, px0 + 1, fullWidth);
      pic.bw = px1 - px0;
      pic.bh = py1 - py0;
      pic.ox = px0;
      pic.oy = py0;
      if (std::int64_t{pic.bw} * pic.bh * 4 > ImageReadLimit()) {
        im->lastError = CV_RASTER_ERROR_TOO_LARGE;
        return 0;
      }
      try {
        pic.pixels.resize(static_cast<std::size_t>(pic.bw) * pic.bh);
        wholeRows.resize(static_cast<std::size_t>(pic.bh));
      } catch (const std::bad_alloc &) {
        im->lastError = CV_RASTER_ERROR_TOO_LARGE;
        return 0;
      }
      for (int a = 0; a < pic.bh; ++a)
        wholeRows[static_cast<std::size_t>(a)] = pic.pixels.data() + static_cast<std::size_t>(a) * pic.bw;
      pic.rows = wholeRows.data();
      const double x = wx0 + px0 / sx, y = wy0 + py0 / sy;
      const double w = std::min(static_cast<double>(wx1), wx0 + px1 / sx) - x;
      const double h = std::min(static_cast<double>(wy1), wy0 + py1 / sy) - y;
      if (!ReadImageArgb(im, x, y, w, h, pic.bw, pic.bh, false, pic.pixels.data(), pic.bw)) return 0;
    }
    // Each pixel's position worked out again where it is sampled (the very value of the
    // first pass), so that no band of positions is stored and read back.
    t.Begin(row, end - row);
    for (int j = row; j < end; ++j) {
      std::uint32_t *out = t.Row(j);
      at.Runs(j, t.width, [&](int i0, int i1, const PixelPositions::Linear &l) {
        if (cubic) {
          for (int i = i0; i < i1; ++i)
            out[i] = pic.Cubic(static_cast<float>(l.X(i)), static_cast<float>(l.Y(i)));
        } else {
          for (int i = i0; i < i1; ++i)
            out[i] = pic.Nearest(static_cast<float>(l.X(i)), static_cast<float>(l.Y(i)));
        }
      });
    }
    if (held) held->Done(row / kRowsPerBlock, py0, py1);
    Finish(r, adjust, t, row, end);
    if (!t.End(row, end - row)) {
      im->lastError = CV_RASTER_ERROR_STOPPED;
      return 0;
    }
  }
  if (whole) {
    // Kept whole for the next drawing of the same window (whose view may need other rows):
    // the rows no band needed are read too.
    for (int a0 = 0; !cached && a0 < fullHeight;) {
      if (rowRead[static_cast<std::size_t>(a0)]) {
        ++a0;
        continue;
      }
      int a1 = a0;
      while (a1 < fullHeight && !rowRead[static_cast<std::size_t>(a1)]) ++a1;
      if (!readRows(a0, a1 - a0, pic.pixels.data() + static_cast<std::size_t>(a0) * fullWidth))
        return 1;   // drawn; nothing kept
      a0 = a1;
    }
    im->picture.swap(pic.pixels);
    im->pictureKey = kept;
  }
  return 1;
}

}  // namespace

int DrawEngineImage(EngineImage *im, const CvRasterDrawRequest *r) {
  if (!im) return 0;
  im->lastError = CV_RASTER_OK;
  const CvRasterRect &d = r ? r->destination : CvRasterRect{};
  const int width = d.right - d.left, height = d.bottom - d.top;
  if (!r || !r->pixels || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
      r->stride < width || r->source.right <= r->source.left || r->source.bottom <= r->source.top ||
      (r->mesh && (!r->meshVertices || r->mesh->columns < 1 || r->mesh->rows < 1 ||
                   r->mesh->columns > kLargestSide || r->mesh->rows > kLargestSide))) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  Target t{r->pixels, width, height, r->stride};
  t.request = r;
  t.banded = r->bandRows > 0 && r->rowsDone;
  if (t.banded && r->bandRows < 4 * kRowsPerBlock) {
    im->lastError = CV_RASTER_ERROR_ARGUMENT;
    return 0;
  }
  if (!t.banded)
    for (int y = 0; y < height; ++y)
      std::memset(t.pixels + static_cast<std::ptrdiff_t>(y) * t.stride, 0, sizeof(std::uint32_t) * width);
  const bool grey = r->grey != 0 || im->colourMode == 2;
  const int contrast = r->contrast != 50 ? r->contrast : im->contrast;
  const int brightness = r->brightness != 50 ? r->brightness : im->brightness;
  const ColourAdjustment adjust(grey, contrast, brightness, r->alpha, im->grid);
  const int resampling = r->mesh ? r->mesh->resampling : r->resampling;
  const bool cubic = resampling == CV_RASTER_CUBIC && !im->grid;
  const CvRasterRect &s = r->source;
  if (!r->mesh && s.left >= 0 && s.top >= 0 && s.right <= im->width && s.bottom <= im->height) {
    // GDAL's cubic convolution reads the whole window at full resolution: taken while that
    // is at most four times the destination (or a small window), else the decimated read.
    // (A source reaching past the image is sampled: GDAL reads only inside it.)
    const double window = static_cast<double>(s.right - s.left) * (s.bottom - s.top);
    const double shown = static_cast<double>(width) * height;
    if (!cubic || window <= std::max(4 * shown, double{kSmallWindow})) return DrawScaled(im, r, t, adjust, cubic);
  }
  return DrawSampled(im, r, t, adjust, cubic);
}

}  // namespace cv::raster
