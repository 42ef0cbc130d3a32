// Colouring grid cells from the grid engine's colour inflections.
#include "platform/raster/grid_colouring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/raster/raster_engine_abi.h"

namespace cv::raster {

namespace {

constexpr std::uint32_t kMinimumColour = 0x0000FF;   // blue
constexpr std::uint32_t kMaximumColour = 0xFF0000;   // red

// The block keeps a colour as blue, green, red, 0.
std::uint32_t BlockColour(const unsigned char *block, int i) {
  const unsigned char *c = block + CV_GRID_INFLECTION_COLOURS_AT + 4 * i;
  return (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
}

// Mixes each channel by itself, t running from 0 (all a) to 1 (all b). Blue 0x0000FF and red
// 0xFF0000 at t = 0.5 give 127.5 in both channels, which rounds to 128: 0x800080.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Halves go to the even neighbour (the default rounding mode).
    const long c = std::clamp(static_cast<long>(std::nearbyint(ca + (cb - ca) * t)), 0L, 255L);
    out |= static_cast<std::uint32_t>(c) << shift;
  }
  return out;
}

}  // namespace

// Rebuilds the value and colour lists from the record's raw block, so it can be called again after
// the display changes. The float32 flag is not set here and keeps its value.
void GridColouring::Take(const CvGridRaster &raster, double low, double high) {
  values.clear();
  colours.clear();
  std::uint16_t count = 0;
  // The block is plain bytes: a 16-bit count at 0, doubles from 8. memcpy reads them whatever
  // their alignment; a null block leaves the count 0.
  if (raster.inflections) std::memcpy(&count, raster.inflections, 2);
  count = std::min<std::uint16_t>(count, CV_GRID_MAX_INFLECTIONS);
  std::vector<int> order;
  for (int i = 0; i < count; ++i) {
    double v = 0;
    std::memcpy(&v, raster.inflections + 8 + 8 * i, 8);
    // A NaN would break the ordering that the sort and the search in Argb rely on. Keeping indices
    // drops its colour with it.
    if (std::isfinite(v)) order.push_back(i);
  }
  if (order.empty()) {
    values = {low, high};
    colours = {kMinimumColour, kMaximumColour};
  } else {
    auto valueOf = [&](int i) {
      double v = 0;
      std::memcpy(&v, raster.inflections + 8 + 8 * i, 8);
      return v;
    };
    // Sorting indices keeps each value with its colour. Equal values stay in block order, so from
    // that value upwards the last of them gives the colour.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return valueOf(a) < valueOf(b); });
    for (int i : order) {
      values.push_back(valueOf(i));
      colours.push_back(BlockColour(raster.inflections, i));
    }
  }
  mode = raster.displayMode;
  nullTransparent = raster.nullTransparent != 0;
  nullColour = raster.nullColour & 0xFFFFFFu;
  hasNoValue = raster.hasNoValue != 0;
  noValue = raster.noValue;
}

bool GridColouring::IsNull(double v) const {
  if (std::isnan(v)) return true;
  if (!hasNoValue) return false;
  // A Float32 cell holding 0.1 widens to a double that differs from 0.1, so both sides are
  // narrowed first. A no-value beyond float range cannot be narrowed and is compared as a double.
  if (float32 && std::fabs(noValue) <= std::numeric_limits<float>::max())
    return static_cast<float>(v) == static_cast<float>(noValue);
  return v == noValue;
}

std::uint32_t GridColouring::Argb(double v) const {
  if (IsNull(v)) return nullTransparent ? 0u : 0xFF000000u | nullColour;
  if (values.empty()) return 0u;
  // The inflections around the value: below the first and above the last their colours hold.
  const auto above = std::upper_bound(values.begin(), values.end(), v);
  if (above == values.begin()) return 0xFF000000u | colours.front();
  const std::size_t i = static_cast<std::size_t>(above - values.begin()) - 1;
  // The last value itself also ends here, so values[i + 1] exists below.
  if (above == values.end() || mode == CV_RASTER_GRID_STEPS) return 0xFF000000u | colours[i];
  const double span = values[i + 1] - values[i];
  // With values 0, 10, 20 and v = 12.5, i is 1 and t is 0.25: a quarter of the way from the second
  // colour to the third.
  const double t = span > 0 ? (v - values[i]) / span : 0;
  return 0xFF000000u | Blend(colours[i], colours[i + 1], t);
}

}  // namespace cv::raster
