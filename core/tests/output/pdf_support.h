// Printed PDF pages read back for the output tests: opened with poppler and painted at one
// pixel per point on a white Cairo surface.
#pragma once

#include <poppler.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace outputtest {

struct RenderedPage {
  double width = 0, height = 0;  // the first page's size in points
  int pages = 0;
  std::vector<std::uint32_t> pixels;  // the first page at `scale` pixels per point, rows of `stride`
  int stride = 0;
  int columns = 0, rows = 0;  // the picture's size in pixels
  std::uint32_t At(double xPt, double yPt) const {
    return pixels[static_cast<std::size_t>(yPt) * stride + static_cast<std::size_t>(xPt)] & 0xFFFFFFu;
  }
};

// A PDF file opened with poppler; null when it cannot be read.
PopplerDocument *OpenPdf(const std::string &path);
// The first page of the PDF file painted, at scale pixels per point (lines finer than a
// point show only at a finer scale); false when the file cannot be read.
bool RenderPdf(const std::string &path, RenderedPage *out, double scale = 1);

}  // namespace outputtest
