// The topology engine: one run takes a list of items (geometries in two groups: the
// targets and the objects they are operated with) and a rules record naming a function
// and its settings, and hands every result feature, with the items it came from, to a
// callback. It computes unions, intersections, erases, splits, node overlays, buffers,
// convex hulls, polygon formation, noding, shared boundaries, crossing and self-crossing
// points, overlap and gap analysis, snapping and connecting lines, all on GEOS.
//
// Function codes (rules.function) and the output modes that refine them:
//   5 union (with the buffer fields set and a width of 0: each item as it is)
//   14 intersection of all targets        33, 8, 32 buffer of each target
//   1 split of targets by cutters         6 erase of targets by cutters
//   7 intersection of targets and cutters 16 targets with the nodes where cutters cross
//   35 convex hull of all targets         0 polygons formed by all linework
//   15 points: output 30 crossings of targets and cutters, 25 ends of their common
//      stretches, 29 both; 26 where a section crosses itself, 27 where two sections of
//      one target cross
//   24 the faces of the targets' overlay with the targets that cover them (no target:
//      a gap)                              12 snapping of targets to one another
//   3 the targets' linework noded          10 the boundary two targets share
//   37 and 47 the shortest (output 38) or longest (39) line between two targets, in the
//      plane or on the sphere (coordinates in degrees)
//
// Progress: the run reports event codes through the event callback (see the system's
// table of advancing events) and, while GEOS works, event 18 every tenth of a second;
// an answer of 0 stops the run. Errors go through the error callback with a code; it
// answers whether the run may go on.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry/s2_geometry.h"

namespace cv::geom {

// The tolerance block of a session: distances and an area in the coordinate units.
struct TopologyTolerances {
  double distance1 = 0, distance2 = 0, distance3 = 0, distance4 = 0;
  double area = 0;
  double defaultDistance = 0;  // the engine's own, read by the system
};
void InitTopologyTolerances(TopologyTolerances *t);

// One item of the engine's list, as the system fills it.
struct TopologyItem {
  int kind = 0;          // 2 for a cutter (group 2), else the caller's kind
  int id = 0;
  int cutterId = -1;     // the id again for a cutter, -1 for a target
  int constantOne = 1;
  int hasOwnWidth = 0;
  double ownWidth = 0;   // in the coordinate units
  double ownXWidth = 0, ownYWidth = 0;
  int ownWidthKind = 0;  // 0 a width, 1 x and y extents
  const s2_geometry *clip = nullptr;
  int clipKind = 0;
  int heldByPointer = 0;
  int callerFlag = 0;
  int objectType = 0;              // the caller's type of the object the item came from
  int rect[4] = {0, 0, 0, 0};      // the caller's integer extent: x1, y1, x2, y2
  s2_geometry geometry;
  bool isCutter() const { return cutterId != -1; }
};

struct TopologySource {
  int kind;  // 2 for a cutter
  int id;
  int flag;
};

using TopologyFeatureFn = int (*)(const s2_geometry &feature, const std::vector<TopologySource> &sources,
                                  void *context);
using TopologyContinueFn = int (*)(void *context);
using TopologyEventFn = int (*)(int eventCode, void *context);
using TopologyErrorFn = int (*)(int errorCode, const char *detail, void *context);

// Error codes of a run.
enum TopologyErrorCode : int {
  kTopoErrFailed = -1,        // the engine could not make a result
  kTopoErrNoMemory = -40,
  kTopoErrCutterNotArea = -42,
  kTopoErrBadWidth = -43,
  kTopoErrSkippedItem = -45,  // an item could not be used and was left out
  kTopoErrCollapsed = -46,    // a result collapsed to nothing and was left out
  kTopoErrInvalidInput = -50, // an input region is not valid (detail says why)
  kTopoErrRepairNotMade = -51, // an input region's repair could not be made: its memory, a crash (detail says why)
  kTopoErrStopped = -17,      // stopped by a callback
};

struct TopologyRules {
  double extentMin[3] = {0, 0, 0}, extentMax[3] = {0, 0, 0};
  int geometryClass = 0;   // 0 mixed, 1 points, 2 lines, 3 areas
  int function = -1;
  int outputMode = 0;
  int keepSourceIds = 1;   // 0 for unions
  int formAreas = 0;       // results are areas
  int dissolve = 0;
  int removeDuplicates = 0;
  int duplicatePasses = 0;
  int splitLinesAtNodes = 0;
  int perItemWidths = 0;   // buffers: each target by its own width
  int mergeLines = 1;      // 0: curves keep their sections as they came
  int nodeOnly = 0;
  double bufferWidth = 0;  // in the coordinate units
  double bufferXWidth = 0, bufferYWidth = 0;
  int bufferWidthKind = 0; // 0 a width, 1 x and y extents
  int bufferJoin = 0;
  int bufferRound = 0;     // 1 when the buffer fields are set
  int resolution = 12;     // segments a circle gets
  int bufferCaps = 0;
  TopologyTolerances tolerances;
  int statistics[3] = {0, 0, 0};  // features made, items read, vertices read
  TopologyFeatureFn feature = nullptr;
  void *featureContext = nullptr;
  TopologyContinueFn keepGoing = nullptr;
  void *keepGoingContext = nullptr;
  TopologyEventFn event = nullptr;
  void *eventContext = nullptr;
  TopologyErrorFn error = nullptr;
  void *errorContext = nullptr;
  int reserved = 0;
  int workCapacity = 0;
  double sphereRadius = 6370997.0;  // for the spherical connecting lines
};

int InitTopologyRules(TopologyRules *rules);
// Nonzero when the rules name a function the engine has and carry a feature callback.
int VerifyTopologyRules(const TopologyRules *rules);
// Runs the function; nonzero when it ran to the end.
int RunTopologyFunction(const std::vector<TopologyItem> &items, TopologyRules *rules);

// The spherical shortest and longest connections (degrees; used by the engine and
// open to tests): the two points, one on each geometry.
bool SphericalConnection(const s2_geometry &a, const s2_geometry &b, bool shortest, double radius,
                         s2_coord *pa, s2_coord *pb);

}  // namespace cv::geom
