// Helpers of the drawing tests: pattern files built in memory, recorded calls filtered and
// printed, and a recording target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/drawing.h"

namespace drawtest {

using Program = std::vector<std::uint8_t>;
struct Record {
  std::vector<Program> passes;
  std::uint8_t extent = 0;
  std::uint8_t flags = 0;
};

// A pattern file: records 0..2 (solid, none, solid) followed by the given records (3, 4 ...).
std::vector<std::uint8_t> MakePatternFile(const std::vector<Record> &extra);
// Loads such a file; records start at number 3.
void LoadPatterns(const std::vector<Record> &extra);

// The recorded calls of one kind, each as "x1,y1 x2,y2 ..." (points) or its arguments.
std::vector<std::string> CallsOf(const std::vector<cv::FwDrawCall> &calls, const std::string &op);
// "DrawLine 0,0 8,0" for every drawing call (state calls left out).
std::vector<std::string> DrawCalls(const std::vector<cv::FwDrawCall> &calls);
std::string Join(const std::vector<std::string> &parts, const char *sep = " | ");

// A recording target with a pen of width code `width`, pattern `pattern`, colour `color`
// and a solid white brush; destroyed with the fixture.
struct Target {
  cv::FwObject obj = 0;
  Target(int width, int pattern, std::uint32_t color = 0, int w = 400, int h = 300);
  ~Target();
  std::vector<cv::FwDrawCall> Take();
};

}  // namespace drawtest

#include "objects/object_record.h"

namespace drawtest {

using Ring = std::vector<cv::IntPoint>;
// A region with one section per ring (closing nodes added), normalised; when holesOfFirst is
// not negative the first section's hole count is set to it.
cv::ObjectHandle MakeRegion(const std::vector<Ring> &rings, int holesOfFirst = -1);
cv::ObjectHandle MakePolyline(const std::vector<Ring> &sections, bool smooth = false);
// All nodes of an object, section after section (to see that drawing left them alone).
Ring AllNodes(const cv::ObjectRecord *r);

}  // namespace drawtest
