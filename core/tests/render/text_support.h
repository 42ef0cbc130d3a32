// Helpers of the text and symbol tests: targets with the text services ready, ink bounds of
// what was drawn, and comparison with committed reference pictures within a tolerance (font
// rasterisation may differ slightly between library versions).
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/graphics.h"
#include "rect.h"
#include "render/style_records.h"

namespace texttest {

// Fonts enumerated, the vector symbols of the shipped file loaded, screen at 96 dpi.
void PrepareTextServices();
cv::FontStyle Font(const char *face, int size, std::uint32_t colour = 0);
// Bounds of the pixels that differ from white (x2, y2 exclusive); empty (all 0) when none.
cv::IntRect InkBounds(cv::FwObject target);
long InkCount(cv::FwObject target);
long CountColour(cv::FwObject target, std::uint32_t colour, int tolerance = 0);
// Compares with core/tests/render/data/<name> (CV_REGENERATE_REFERENCES writes it): at most
// allowedFraction of the pixels may differ by more than a small colour distance.
void ExpectLikeReference(cv::FwObject target, const char *name, double allowedFraction);

// For its lifetime the system runs as it starts on a system of the UTF-8 code page
// (CORVANE_CODEPAGE=65001); after it, as the Latin system of the other tests again.
class Utf8System {
 public:
  Utf8System();
  ~Utf8System();
  Utf8System(const Utf8System &) = delete;
  Utf8System &operator=(const Utf8System &) = delete;
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace texttest
