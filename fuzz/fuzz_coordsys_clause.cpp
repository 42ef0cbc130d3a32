// CoordSys clauses: the input is the clause text ("CoordSys Earth Projection 9, 74, ...").
// It is set as the session's coordinate system; a system that is accepted then carries
// points, hostile ones included, forward and back, and gives its scale factor there.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "coordsys/coordsys.h"
#include "harness_support.h"
#include "language/interpreter/interpreter.h"

namespace {

void ExerciseSystem(const cv::CoordSys &cs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const cv::DblPoint points[] = {
      {0, 0},       {-96, 23},     {179.9, 89.9}, {-180, -90},  {180, 90},   {45, -45},
      {1e6, 1e6},   {-1e300, 1e300}, {nan, 10},   {10, nan},    {inf, 0},    {0, -inf},
  };
  // Points on WGS 84 shift onto the system's own datum on the way in.
  cv::CoordSys wgs84{};
  cv::SetDefaultLongLat(&wgs84);
  cv::DatumBlock datum{};
  cv::GetCoordSysDatumBlock(&wgs84, &datum);
  for (const cv::DblPoint &p : points) {
    cv::DblPoint xy{}, back{};
    cv::GeographicToCoords(&p, &xy, &cs, 1);
    cv::CoordsToGeographic(&xy, &back, &cs, 1);
    cv::CoordsToGeographic(&p, &back, &cs, 1);
    cv::GeographicToCoordsDatum(&p, &xy, &cs, 1, &datum);
    if (cs.scaleFactor) (void)cs.scaleFactor(&cs, &p);
  }
  cv::DblRect r{-10, -10, 10, 10}, out{};
  cv::GeographicRectToCoords(&r, &out, &cs, &datum);
  cv::CoordRectToGeographic(&out, &r, &cs, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  std::string clause(reinterpret_cast<const char *>(data), size);
  while (!clause.empty() && (clause.back() == '\n' || clause.back() == '\r')) clause.pop_back();
  const std::string statement = "Set " + clause;
  if (cv::RunStatementQuiet(statement.c_str(), 0)) {
    cv::CoordSys cs{};
    if (cv::GetCurrentCoordSys(&cs)) ExerciseSystem(cs);
  }
  cv::FreeSessionCoordSysTable();
  cvfuzz::EndInput();
  return 0;
}
