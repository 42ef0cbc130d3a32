// The histogram of a grid's values: 1000 bins between a minimum and a maximum.
#include <cstring>

#include "rasters/grid_files.h"
#include "foundation/numbers.h"

namespace cv {

namespace {
// Bins per unit of value: a range of 0 to 500 gives 2. Equal bounds give 0, which avoids a
// division by zero.
double ScaleFor(double minimum, double maximum) {
  return maximum != minimum ? GridHistogram::kBinCount / (maximum - minimum) : 0.0;
}
}  // namespace

GridHistogram::GridHistogram(double minimum, double maximum)
    : bins_(new std::uint32_t[kBinCount]()), minimum_(minimum), maximum_(maximum),
      scale_(ScaleFor(minimum, maximum)) {}

// Each histogram owns its array, so the bins are copied rather than shared; the new array needs no
// zeroing as it is filled at once.
GridHistogram::GridHistogram(const GridHistogram &other)
    : bins_(new std::uint32_t[kBinCount]), minimum_(other.minimum_), maximum_(other.maximum_),
      total_(other.total_), binCount_(other.binCount_), scale_(other.scale_) {
  std::memcpy(bins_, other.bins_, sizeof(std::uint32_t) * kBinCount);
}

GridHistogram &GridHistogram::operator=(const GridHistogram &other) {
  if (this != &other) {
    std::memcpy(bins_, other.bins_, sizeof(std::uint32_t) * kBinCount);
    minimum_ = other.minimum_;
    maximum_ = other.maximum_;
    total_ = other.total_;
    scale_ = other.scale_;
  }
  return *this;
}

GridHistogram::~GridHistogram() { delete[] bins_; }

// The scale follows the new bounds: values of the new range land in their own bins.
void GridHistogram::Reset(double minimum, double maximum) {
  std::memset(bins_, 0, sizeof(std::uint32_t) * kBinCount);
  total_ = 0;
  minimum_ = minimum;
  maximum_ = maximum;
  scale_ = ScaleFor(minimum, maximum);
}

// Bin i - 1 takes the values that scale to about i, and values outside the range fall into the end
// bins. For 0 to 1000, 250 goes to bin 249, while 0 and -20 both go to bin 0.
int GridHistogram::BinOf(double v) const {
  if (minimum_ == maximum_) return 0;
  const std::int32_t i = RoundToInt((v - minimum_) * scale_);
  if (i < 1) return 0;
  if (i > kBinCount) return kBinCount - 1;
  return i - 1;
}

void GridHistogram::Add(double v) {
  std::uint32_t &bin = bins_[BinOf(v)];
  // A full bin stays at its highest count instead of wrapping to 0.
  if (bin != 0xFFFFFFFFu) ++bin;
  ++total_;
}

std::uint32_t GridHistogram::Bin(int index) const {
  return index >= 0 && index < kBinCount ? bins_[index] : 0;
}

// Takes bins off the wanted number of values until less than one is left. With range 0 to 1000 and
// 10 values in each of bins 0 to 9, 55 percent asks for 55; six bins leave -5, k goes from 6 to 5
// and back to 6, and the result is 6.
double GridHistogram::ValueAtPercent(double percent) const {
  double n = static_cast<double>(static_cast<std::int64_t>(total_ * percent / 100.0));
  int k = 0;
  while (k < binCount_ && n >= 1) {
    n -= bins_[k];
    ++k;
  }
  if (n < 0) --k;
  if (k > 0) ++k;
  // Keeps the result from passing the maximum.
  if (k > binCount_) k = binCount_;
  return minimum_ + (maximum_ - minimum_) * k / binCount_;
}

// The share of values in the bins below that of v; the bin of v itself is not counted. With the
// same 100 values, v = 5 gives k = 5, a sum of 50 and so 50 percent.
double GridHistogram::PercentOfValue(double v) const {
  if (minimum_ == maximum_ || total_ == 0) return 0;
  double kd = (v - minimum_) * binCount_ / (maximum_ - minimum_);
  // The limits are tested on the double, before the cast, since a value far outside the range
  // would not fit an int.
  int k = kd <= 0 ? 0 : kd >= binCount_ - 1 ? binCount_ - 1 : static_cast<int>(kd);
  double sum = 0;
  for (int i = 0; i < k; ++i) sum += bins_[i];
  return sum * 100.0 / total_;
}

}  // namespace cv
