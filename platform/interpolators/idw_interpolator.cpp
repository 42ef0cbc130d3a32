// "IDW": inverse distance weighting. A cell's value is the average of the points' values
// weighted by 1 / distance^EXPONENT, over the points within SEARCH RADIUS cells of it (all
// points when 0), at most the MAX POINTS nearest of them (all when 0); a cell on a point takes
// its value, and a cell without any point in reach is left without value. Points are found
// through a bucket index of square blocks of cells.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/interpolators/interpolator_plugin.h"

namespace cv::interpolators {
namespace {

class InverseDistance final : public Method {
 public:
  const char *Name() const override { return "IDW"; }

  int32_t DialogTemplate() const override { return 6936; }
  std::vector<Property> Properties() const override {
    return {
        {11, "CELL SIZE", CV_FIELD_NUMBER, 0, 0, 0, 0, 0},
        {12, nullptr, CV_FIELD_TEXT, 0, 0, 0, 0, 0},
        {14, "SEARCH RADIUS", CV_FIELD_NUMBER, CV_FIELD_BOUNDED, 0, 0, 1e300, 0},
        {15, nullptr, CV_FIELD_TEXT, 0, 0, 0, 0, 0},
        {17, "EXPONENT", CV_FIELD_NUMBER, CV_FIELD_BOUNDED, 2, 0, 10, 0},
        {19, "MAX POINTS", CV_FIELD_NUMBER, CV_FIELD_BOUNDED | CV_FIELD_WHOLE, 0, 0, 1e6, 0},
        {21, "BORDER", CV_FIELD_NUMBER, CV_FIELD_BOUNDED, 0, 0, 1e300, 0},
        {22, nullptr, CV_FIELD_TEXT, 0, 0, 0, 0, 0},
        {31, "AGGREGATION METHOD", CV_FIELD_CHOICE, 0, 0, 0, 4, 5},
    };
  }

  bool Prepare(CvParameterList *list, const RunInput &input) override {
    exponent_ = ParameterOr(list, "EXPONENT", 2.0);
    radius_ = ParameterOr(list, "SEARCH RADIUS", 0.0);
    const double maxPoints = ParameterOr(list, "MAX POINTS", 0.0);
    if (!std::isfinite(exponent_) || !std::isfinite(radius_) || radius_ < 0 || !(maxPoints >= 0))
      return false;
    maxPoints_ = maxPoints > 1e9 ? 0 : static_cast<size_t>(maxPoints);
    points_ = input.points;
    columns_ = input.columns;
    rows_ = input.rows;
    if (radius_ <= 0) return true;   // every point counts: no index needed
    // Blocks of about half the radius: a search visits some 25 blocks.
    block_ = std::max(1, static_cast<int>(std::ceil(radius_ / 2)));
    int minC = 0, minR = 0, maxC = columns_ - 1, maxR = rows_ - 1;
    for (const auto &p : points_) {
      minC = std::min(minC, p.column); maxC = std::max(maxC, p.column);
      minR = std::min(minR, p.row); maxR = std::max(maxR, p.row);
    }
    originC_ = minC;
    originR_ = minR;
    blocksX_ = (maxC - minC) / block_ + 1;
    blocksY_ = (maxR - minR) / block_ + 1;
    // Points sorted by block, with each block's start (counting sort).
    starts_.assign(static_cast<size_t>(blocksX_) * blocksY_ + 1, 0);
    for (const auto &p : points_) ++starts_[BlockOf(p) + 1];
    for (size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    std::vector<CvGridPoint> sorted(points_.size());
    std::vector<size_t> fill(starts_.begin(), starts_.end() - 1);
    for (const auto &p : points_) sorted[fill[BlockOf(p)]++] = p;
    points_.swap(sorted);
    return true;
  }

  // A cell may weigh every point: the stop request is asked every few cells.
  bool Row(int32_t row, double *values, const StopRequest &stop) const override {
    std::vector<Candidate> found;
    for (int32_t c = 0; c < columns_; ++c) {
      if ((c & 15) == 15 && stop.Requested()) return false;
      values[c] = Cell(c, row, found);
    }
    return true;
  }

 private:
  struct Candidate {
    double d2;
    double value;
  };

  size_t BlockOf(const CvGridPoint &p) const {
    return static_cast<size_t>((p.row - originR_) / block_) * blocksX_ + (p.column - originC_) / block_;
  }

  double Cell(int32_t column, int32_t row, std::vector<Candidate> &found) const {
    found.clear();
    if (radius_ <= 0) {
      for (const auto &p : points_) {
        if (!Add(p, column, row, std::numeric_limits<double>::infinity(), found)) return p.value;
      }
    } else {
      const double r2 = radius_ * radius_;
      const int reach = static_cast<int>(std::ceil(radius_));
      const int bx0 = std::max(0, (column - reach - originC_) / block_);
      const int bx1 = std::min(blocksX_ - 1, (column + reach - originC_) / block_);
      const int by0 = std::max(0, (row - reach - originR_) / block_);
      const int by1 = std::min(blocksY_ - 1, (row + reach - originR_) / block_);
      for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx) {
          const size_t b = static_cast<size_t>(by) * blocksX_ + bx;
          for (size_t i = starts_[b]; i < starts_[b + 1]; ++i)
            if (!Add(points_[i], column, row, r2, found)) return points_[i].value;
        }
    }
    if (found.empty()) return std::numeric_limits<double>::quiet_NaN();
    if (maxPoints_ > 0 && found.size() > maxPoints_) {
      std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(maxPoints_ - 1), found.end(),
                       [](const Candidate &a, const Candidate &b) { return a.d2 < b.d2; });
      found.resize(maxPoints_);
    }
    double weights = 0, sum = 0;
    const double half = exponent_ / 2;
    for (const auto &f : found) {
      const double w = half == 1.0 ? 1.0 / f.d2 : 1.0 / std::pow(f.d2, half);
      weights += w;
      sum += w * f.value;
    }
    return sum / weights;
  }

  // False when the point lies on the cell (its value is the cell's).
  static bool Add(const CvGridPoint &p, int32_t column, int32_t row, double r2,
                  std::vector<Candidate> &found) {
    const double dx = static_cast<double>(p.column) - column;
    const double dy = static_cast<double>(p.row) - row;
    const double d2 = dx * dx + dy * dy;
    if (d2 == 0) return false;
    if (d2 <= r2) found.push_back({d2, p.value});
    return true;
  }

  double exponent_ = 2, radius_ = 0;
  size_t maxPoints_ = 0;
  int32_t columns_ = 0, rows_ = 0;
  int block_ = 1, originC_ = 0, originR_ = 0, blocksX_ = 1, blocksY_ = 1;
  std::vector<CvGridPoint> points_;
  std::vector<size_t> starts_;
};

}  // namespace
}  // namespace cv::interpolators

extern "C" __attribute__((visibility("default"))) CvInterpolator *CreateInterpolator(void) {
  return cv::interpolators::NewInterpolator(new cv::interpolators::InverseDistance);
}
