// The scripted mouse and keyboard of the map tool tests: events posted to the front map
// through the framework's event queue, a test clock for the drag threshold, the window's
// bitmap, and a small plane table of known shapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/map_tools.h"

namespace toolmouse {

constexpr int kShift = 1, kControl = 2;

// The clock the framework reads while a ToolClock lives (hundredths of a second).
struct ToolClock {
  ToolClock();
  ~ToolClock();
  cv::FwClock previous = nullptr;
};
void AdvanceClock(std::uint32_t hundredths);

void Post(std::int16_t code, int x, int y, int flags = 0);
void Key(int key, int modifiers = 0);
void Click(cv::IntPoint p, int flags = 0);
void DoubleClick(cv::IntPoint p, int flags = 0);
// A press, a move once the drag threshold has passed, a move to the end and a release.
void Drag(cv::IntPoint from, cv::IntPoint to, int flags = 0);

std::vector<std::uint32_t> Pixels();
std::uint32_t PixelAt(cv::IntPoint p);
cv::IntPoint ToPixel(double x, double y);
cv::DblPoint ToMap(cv::IntPoint p);

// Every node of a row's object in the table's coordinates (sections one after another).
std::vector<cv::DblPoint> NodeCoords(const char *table, std::int32_t row, int *type = nullptr);
std::int32_t OnlySelectedRow();
// Runs an expression on a row ("Fetch Rec" first) and answers what it prints.
std::string EvalOnRow(const char *table, std::int32_t row, const std::string &expression);

// A plane table "shapes" with the square region (0,0)-(40,40) (row 1) and the line from
// (-60,-60) to (-20,-60) drawn as a polyline (row 2), mapped 200 units wide about (0, 0)
// and editable; the coordinate system of statements is the table's.
void PlaneShapes(const std::string &folder);

}  // namespace toolmouse
