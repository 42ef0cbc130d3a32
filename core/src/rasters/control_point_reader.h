// The control-point list of Set Digitizer and of a raster table's definition: positions on a
// device (tablet counts or image pixels) tied to map positions, the coordinate system they
// are given in and the options that follow.
//
//   (x, y) (a, b) [Label "name"] [, ...] CoordSys ... [Units "u"] [Width w] [Height h]
//     [Resolution rx, ry] [Button first, second] [Mode On|Off]
//
// Mode belongs to the Set Digitizer statement only. A raster definition may give no points
// at all (its registration is then incomplete and the table does not open); when it gives
// points, the CoordSys clause follows them as in the statement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "rect.h"

namespace cv {

struct ReadControlPoint {
  double x = 0, y = 0;          // in the statement's units
  std::int32_t u = 0, v = 0;    // device position
  std::string name;             // at most 30 characters; the numbered text 3230 when not given
};

struct ControlPointClauses {
  std::vector<ReadControlPoint> points;
  CoordSys cs{};
  int coordSysGiven = 0;
  DblRect planeBounds{1, 1, 0, 0};  // a definition's NonEarth Bounds; x1 > x2 while none
  int systemUnits = 0;          // the distance units of the coordinate system
  int statementUnits = 0;       // those of the Units clause, else the system's
  IntRect deviceBounds{0, 0, 0, 0};
  std::int32_t size[2] = {0, 0};
  std::int32_t resolution[2] = {0, 0};
  std::int16_t buttons[2] = {1, 2};
  int mode = -1;                // Mode On (1) / Off (0); -1 not given
};

enum ControlPointForm : int {
  kControlPointsStatement = 0,   // Set Digitizer: points required, Mode allowed
  kControlPointsDefinition = 1,  // a raster definition: points optional, no Mode
};

// Reads the list and its options at the current token. In compile mode it only parses.
// 1 on success; a failure has posted its syntax error.
int ReadControlPointClauses(ControlPointClauses *out, int form);
// Point i's map position in the system's units and the same position in degrees.
void ControlPointPositions(const ControlPointClauses &clauses, int i, DblPoint *map, DblPoint *degrees);

}  // namespace cv
