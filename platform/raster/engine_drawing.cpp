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
#include <vector>

#include "platform/raster/colour_adjustment.h"

namespace cv::raster {

namespace {

constexpr int kRowsPerBlock = 64;
constexpr int kLargestSide = 1 << 15;
constexpr int kSmallWindow = 1 << 20;   // pixels
// The largest picture of a window kept with the image for its next drawing.
constexpr std::int64_t kKeptPictureBytes = std::int64_t{16} << 20;

struct Target {
  std::uint32_t *pixels;
  int width, height, stride;
};

bool Stopped(const CvRasterDrawRequest *r) { return r->breakPoll && r->breakPoll() != 0; }

// Transparent colour, then the adjustments, over rows [row0, row1) of the target.
void Finish(const CvRasterDrawRequest *r, const ColourAdjustment &adjust, const Target &t, int row0, int row1) {
  const bool keyed = r->transparencyMode != 0;
  const std::uint32_t key = r->transparentColour & 0xFFFFFFu;
  if (!keyed && adjust.Neutral()) return;   // nothing to change
  for (int y = row0; y < row1; ++y) {
    std::uint32_t *p = t.pixels + static_cast<std::ptrdiff_t>(y) * t.stride;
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

// A picture read from the image: bw x bh pixels covering the image window (x0, y0, w, h).
struct Picture {
  std::vector<std::uint32_t> pixels;
  int bw = 0, bh = 0;
  double x0 = 0, y0 = 0, sx = 1, sy = 1;   // picture = (image - origin) * scale - offset
  int ox = 0, oy = 0;                     // where these pixels start in the whole picture

  std::uint32_t Nearest(double ix, double iy) const {
    const int px = std::clamp(static_cast<int>(std::floor((ix - x0) * sx)) - ox, 0, bw - 1);
    const int py = std::clamp(static_cast<int>(std::floor((iy - y0) * sy)) - oy, 0, bh - 1);
    return pixels[static_cast<std::size_t>(py) * bw + px];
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
      const std::uint32_t *row = pixels.data() + static_cast<std::size_t>(py) * bw;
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
int DrawScaled(EngineImage *im, const CvRasterDrawRequest *r, const Target &t, const ColourAdjustment &adjust,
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
    std::uint32_t *out = t.pixels + static_cast<std::ptrdiff_t>(row) * t.stride;
    if (!ReadImageArgb(im, s.left, y, s.right - s.left, h, t.width, rows, cubic, out, t.stride)) return 0;
    Finish(r, adjust, t, row, row + rows);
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
  }
  void Row(double py) {
    py_ = py;
    cell_ = -1;
    rowInside_ = valid_ && !(py < minY_ || py >= maxY_) && !(clipped_ && (py < m_.clip[1] || py >= m_.clip[3]));
    if (rowInside_) r_ = std::clamp(static_cast<int>((py - minY_) / (maxY_ - minY_) * m_.rows), 0, m_.rows - 1);
  }
  bool At(double px, double *x, double *y) {
    if (!rowInside_ || px < minX_ || px >= maxX_ || (clipped_ && (px < m_.clip[0] || px >= m_.clip[2]))) return false;
    const int c = std::clamp(static_cast<int>((px - minX_) / (maxX_ - minX_) * m_.columns), 0, m_.columns - 1);
    if (c != cell_) Cell(c);
    const double u = dx_ != 0 ? (px - x0_) / dx_ : 0;
    for (int k = 0; k < 2; ++k) {
      const double top = top_[k] + topStep_[k] * u;
      const double bottom = bottom_[k] + bottomStep_[k] * u;
      (k ? *y : *x) = top + (bottom - top) * w_;
    }
    return std::isfinite(*x) && std::isfinite(*y);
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
    for (int k = 0; k < 2; ++k) {
      top_[k] = Image(c, r, k);
      topStep_[k] = Image(c + 1, r, k) - Image(c, r, k);
      bottom_[k] = Image(c, r + 1, k);
      bottomStep_[k] = Image(c + 1, r + 1, k) - Image(c, r + 1, k);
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
  double x0_ = 0, dx_ = 0, w_ = 0;
  double top_[2] = {}, topStep_[2] = {}, bottom_[2] = {}, bottomStep_[2] = {};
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
};

// Sampling: a first pass over the destination finds the image window its pixels sample and
// how densely, then band after band of destination rows has its image positions worked out
// again (NaN where nothing is drawn), the decimated read of the part of the window the band
// needs and its samples. Only a band's positions are held, never the whole destination's.
int DrawSampled(EngineImage *im, const CvRasterDrawRequest *r, const Target &t, const ColourAdjustment &adjust,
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
  std::vector<float> xs, ys;
  try {
    xs.resize(static_cast<std::size_t>(t.width) * kRowsPerBlock);
    ys.resize(xs.size());
  } catch (const std::bad_alloc &) {
    im->lastError = CV_RASTER_ERROR_TOO_LARGE;
    return 0;
  }
  double bx0 = std::numeric_limits<double>::max(), by0 = bx0, bx1 = -bx0, by1 = -bx0;
  std::size_t used = 0;
  for (int j = 0; j < t.height; ++j) {
    for (int i = 0; i < t.width; ++i) {
      double ix, iy;
      if (!at.At(i, j, &ix, &iy)) continue;
      bx0 = std::min(bx0, ix);
      by0 = std::min(by0, iy);
      bx1 = std::max(bx1, ix);
      by1 = std::max(by1, iy);
      ++used;
    }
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
  // only the part its pixels need (the picture's own grid, so that the samples are those of
  // one read of the whole), and lets it go before the next: the memory is that of a band.
  const int fullWidth = std::max(1, (wx1 - wx0 + step - 1) / step);
  const int fullHeight = std::max(1, (wy1 - wy0 + step - 1) / step);
  const double sx = static_cast<double>(fullWidth) / (wx1 - wx0);
  const double sy = static_cast<double>(fullHeight) / (wy1 - wy0);
  const int edge = cubic ? 2 : 0;   // picture pixels the kernel reaches past a position
  // A picture of at most a few megabytes is kept whole with the image and drawn again from
  // at the next drawing of the same window at the same density (a window painted again, saved,
  // printed): its rows are read as the bands first need them. A larger one is read band by
  // band and let go. (A grid's colours change with its display, so a grid keeps none.)
  const PictureKey key{wx0, wy0, wx1, wy1, fullWidth, fullHeight};
  const bool whole = !im->grid && std::int64_t{fullWidth} * fullHeight * 4 <= kKeptPictureBytes;
  Picture pic;
  pic.sx = sx;
  pic.sy = sy;
  pic.x0 = wx0;
  pic.y0 = wy0;
  std::vector<std::uint8_t> rowRead;
  bool cached = false;
  if (whole) {
    pic.bw = fullWidth;
    pic.bh = fullHeight;
    cached = im->pictureKey == key && im->picture.size() == static_cast<std::size_t>(fullWidth) * fullHeight;
    try {
      if (cached) {
        pic.pixels.swap(im->picture);
      } else {
        im->picture.clear();
        im->picture.shrink_to_fit();
        pic.pixels.resize(static_cast<std::size_t>(fullWidth) * fullHeight);
        rowRead.assign(static_cast<std::size_t>(fullHeight), 0);
      }
    } catch (const std::bad_alloc &) {
      im->lastError = CV_RASTER_ERROR_TOO_LARGE;
      return 0;
    }
    im->pictureKey = PictureKey{};
  }
  for (int row = 0; row < t.height; row += kRowsPerBlock) {
    if (Stopped(r)) {
      im->lastError = CV_RASTER_ERROR_STOPPED;
      return 0;
    }
    const int end = std::min(t.height, row + kRowsPerBlock);
    // The band's positions, and the picture pixels they fall in.
    for (int j = row; j < end; ++j)
      for (int i = 0; i < t.width; ++i) {
        const std::size_t k = static_cast<std::size_t>(j - row) * t.width + i;
        double ix, iy;
        if (at.At(i, j, &ix, &iy)) {
          xs[k] = static_cast<float>(ix);
          ys[k] = static_cast<float>(iy);
        } else {
          xs[k] = std::numeric_limits<float>::quiet_NaN();
        }
      }
    double lx = std::numeric_limits<double>::max(), ly = lx, hx = -lx, hy = -lx;
    for (std::size_t k = 0; k < static_cast<std::size_t>(end - row) * t.width; ++k) {
      if (std::isnan(xs[k])) continue;
      lx = std::min(lx, static_cast<double>(xs[k]));
      hx = std::max(hx, static_cast<double>(xs[k]));
      ly = std::min(ly, static_cast<double>(ys[k]));
      hy = std::max(hy, static_cast<double>(ys[k]));
    }
    if (lx > hx) continue;   // nothing drawn in this band
    const int px0 = std::clamp(static_cast<int>(std::floor((lx - wx0) * sx)) - edge - 1, 0, fullWidth - 1);
    const int px1 = std::clamp(static_cast<int>(std::floor((hx - wx0) * sx)) + edge + 2, px0 + 1, fullWidth);
    const int py0 = std::clamp(static_cast<int>(std::floor((ly - wy0) * sy)) - edge - 1, 0, fullHeight - 1);
    const int py1 = std::clamp(static_cast<int>(std::floor((hy - wy0) * sy)) + edge + 2, py0 + 1, fullHeight);
    if (whole) {
      // The rows of the whole picture this band needs that no band has read yet.
      for (int a0 = py0; !cached && a0 < py1;) {
        if (rowRead[static_cast<std::size_t>(a0)]) {
          ++a0;
          continue;
        }
        int a1 = a0;
        while (a1 < py1 && !rowRead[static_cast<std::size_t>(a1)]) rowRead[static_cast<std::size_t>(a1++)] = 1;
        const double y = wy0 + a0 / sy;
        const double h = std::min(static_cast<double>(wy1), wy0 + a1 / sy) - y;
        if (!ReadImageArgb(im, wx0, y, wx1 - wx0, h, fullWidth, a1 - a0, false,
                           pic.pixels.data() + static_cast<std::size_t>(a0) * fullWidth, fullWidth))
          return 0;
        a0 = a1;
      }
    } else {
      pic.bw = px1 - px0;
      pic.bh = py1 - py0;
      pic.ox = px0;
      pic.oy = py0;
      try {
        pic.pixels.resize(static_cast<std::size_t>(pic.bw) * pic.bh);
      } catch (const std::bad_alloc &) {
        im->lastError = CV_RASTER_ERROR_TOO_LARGE;
        return 0;
      }
      if (static_cast<std::int64_t>(pic.pixels.size()) * 4 > ImageReadLimit()) {
        im->lastError = CV_RASTER_ERROR_TOO_LARGE;
        return 0;
      }
      const double x = wx0 + px0 / sx, y = wy0 + py0 / sy;
      const double w = std::min(static_cast<double>(wx1), wx0 + px1 / sx) - x;
      const double h = std::min(static_cast<double>(wy1), wy0 + py1 / sy) - y;
      if (!ReadImageArgb(im, x, y, w, h, pic.bw, pic.bh, false, pic.pixels.data(), pic.bw)) return 0;
    }
    for (int j = row; j < end; ++j) {
      std::uint32_t *out = t.pixels + static_cast<std::ptrdiff_t>(j) * t.stride;
      const std::size_t base = static_cast<std::size_t>(j - row) * t.width;
      for (int i = 0; i < t.width; ++i) {
        const float ix = xs[base + i];
        if (std::isnan(ix)) continue;
        out[i] = cubic ? pic.Cubic(ix, ys[base + i]) : pic.Nearest(ix, ys[base + i]);
      }
    }
    Finish(r, adjust, t, row, end);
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
      const double y = wy0 + a0 / sy;
      const double h = std::min(static_cast<double>(wy1), wy0 + a1 / sy) - y;
      if (!ReadImageArgb(im, wx0, y, wx1 - wx0, h, fullWidth, a1 - a0, false,
                         pic.pixels.data() + static_cast<std::size_t>(a0) * fullWidth, fullWidth))
        return 1;   // drawn; nothing kept
      a0 = a1;
    }
    im->picture.swap(pic.pixels);
    im->pictureKey = key;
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
  const Target t{r->pixels, width, height, r->stride};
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
