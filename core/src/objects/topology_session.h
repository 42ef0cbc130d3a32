// Topology sessions: the client side of the topology engine (platform/geometry). A
// session collects input objects in two groups (group 1 the targets operated on, group
// 2 the cutters they are operated with: erasers, intersectors, the second object of a
// pair), converted into library geometries in the session's coordinate system, with
// the styles to give the results, buffer widths, tolerances and a progress meter. One
// call runs an engine operation over a session and turns each result feature back
// into an object, with the ids of the items it came from.
//
// A session is made with InitTopologySession and freed with FreeTopologySession; every
// other call first checks that the session is live and otherwise does nothing. Objects
// passed in stay the caller's; result objects belong to whoever receives them.
//
// Memory: a session is sized for at most kMaxTopologyObjects objects; callers that feed
// many objects watch TopologyNearMemoryLimit and run the session before it outgrows its
// share of the process's available memory (SetTopologyMemoryShare).
#pragma once

#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "platform/geometry/topology_engine.h"

namespace cv {

constexpr std::uint32_t kTopologySessionMark = 52858;
constexpr std::int32_t kMaxTopologyObjects = 5000;

// The progress meter as the operations drive it. update adds value items to the meter
// (step is the meter's unit); setPosition puts the bar at done out of total; both
// answer 0 when the user asked to stop. Either may be null.
struct OperationProgress {
  int (*update)(void *context, double value, std::int32_t step);
  int (*setPosition)(void *context, double done, double total);
  void *context;
};

struct ProgressState;
// The progress meter as an operation's progress: update adds value x step items to the
// meter's count, setPosition puts its bar at done / total of the meter's items; both
// answer 0 once the user pressed Cancel or Stop. The state must outlive the operation.
OperationProgress MeterOperationProgress(ProgressState *state);

// Operation codes of RunTopologyEngine.
enum TopologyOperation : int {
  kTopoUnion = 0,
  kTopoIntersectAll = 1,
  kTopoBuffer = 2,
  kTopoSplit = 3,
  kTopoErase = 4,
  kTopoIntersection = 5,
  kTopoOverlayNodes = 6,
  kTopoConvexHull = 8,
  kTopoPolygons = 9,
  kTopoNodesCrossing = 10,
  kTopoNodesCommon = 11,
  kTopoNodesAll = 12,
  kTopoCheckSections = 13,
  kTopoCheckSelf = 14,
  kTopoClean = 15,
  kTopoSnap = 16,
  kTopoNoding = 20,
  kTopoSharedBoundary = 21,
  kTopoShortestCartesian = 22,
  kTopoLongestCartesian = 23,
  kTopoShortestSpherical = 24,
  kTopoLongestSpherical = 25,
};

struct TopologyGroup {
  std::int32_t objectCount;
  std::int32_t vertexSum;
  std::int32_t partSum;        // area and line parts
  std::uint8_t firstType;      // ObjectType of the first object added
  std::uint16_t mixingAllowed;
  std::uint16_t mixed;
  IntRect rect;
};

// Buffer width of an object (the Buffer parameter block of the object operations).
struct BufferWidthBlock {
  void *widthList;             // the caller's width expression list (not read here)
  double width;
  std::int32_t resolution;
  std::int16_t units;
  std::int32_t distanceType;   // 0 spherical, 1 cartesian
};

// Tolerance settings (Objects Snap and the Clean and Check options).
struct TopologyToleranceSettings {
  std::uint16_t enabled;
  double distance1, distance2;
  std::int16_t units;
  std::uint16_t secondEnabled;
  double distance3, distance4;
  std::int16_t secondUnits;
  std::uint16_t areaEnabled;
  double area;
  std::int16_t areaUnits;
  std::uint16_t reuse;
};

struct TopologySession {
  std::uint32_t mark;
  std::vector<geom::TopologyItem> items;   // the engine's list
  CoordSys coordSys;
  TopologyGroup group1, group2;
  std::int64_t largestEstimate;
  std::int64_t memoryBudget;
  std::uint16_t nonAreaGroup2;
  ObjectStyleBlock styles;
  std::uint16_t anyStyleStored, linePenStored, borderPenStored, symbolStored, areaStylesStored;
  // Buffer settings.
  std::uint16_t widthsDiffer, someWithoutWidth, firstWidthStored;
  double firstXWidth, firstYWidth;
  std::uint16_t bufferMode;      // 0 plain, 1 the second mode (dissolving callers)
  std::uint16_t widthAsSegment;
  double width;
  std::int32_t resolution;
  std::int16_t widthUnits;
  std::int32_t widthMethod;
  // Progress.
  std::uint16_t progressEnabled;
  OperationProgress progress;
  double progressFraction;
  std::int32_t progressTotal, progressStep;
  std::int32_t expectedCount;
  std::uint16_t hasClip;
  geom::s2_geometry clip;
  std::uint16_t postErrors;
  geom::TopologyTolerances tolerances;
  std::int32_t conversionResolution;
  std::uint16_t resultsAreObjects;
  std::int32_t operation;  // of the run in progress
};

// Ids of the items a result feature came from.
struct SourceIdEntry {
  std::int32_t kind;  // 2 for a cutter
  std::int32_t id;
  std::int32_t flag;
};
struct SourceIdList {
  std::int32_t operation;
  std::vector<SourceIdEntry> entries;
};
void FreeSourceIdList(SourceIdList **list);
int SourceIdListFirst(const SourceIdList *list, std::int32_t *kind, std::int32_t *id, int *hasCutter);
std::int32_t SourceIdListCount(const SourceIdList *list);
int SourceIdListEntry(const SourceIdList *list, std::int32_t index, std::int32_t *kind, std::int32_t *id,
                      int *isCutter);

// --- Sessions -------------------------------------------------------------------------------------
int InitTopologySession(TopologySession **out, int mixingAllowed, int nonAreaGroup2, const CoordSys *cs,
                        std::int32_t expectedCount);
void FreeTopologySession(TopologySession **session);
void ResetTopologySession(TopologySession *session);
bool IsLiveTopologySession(const TopologySession *session);
int AddObjectToTopology(TopologySession *session, const ObjectRecord *object, int toGroup2, int kind,
                        std::int32_t id, int flag, int cleanHoles, const BufferWidthBlock *ownWidth);
// objectType: the type of the object the geometry stands for (-1: taken from the
// geometry).
int AddTopologyItem(TopologySession *session, const geom::s2_geometry &geometry, int toGroup2, int kind,
                    std::int32_t id, int flag, const BufferWidthBlock *ownWidth, int objectType = -1);
int GetTopologyItem(TopologySession *session, std::int32_t index, int remove, ObjectHandle *object,
                    std::int32_t *id, int *isGroup2);
void RemoveTopologyTargets(TopologySession *session);
bool TopologyTargetsOverlap(const TopologySession *session, const IntRect *rect);
std::int32_t TopologyItemCount(const TopologySession *session);
std::int32_t TopologyGroup1Count(const TopologySession *session);
std::int32_t TopologyGroup2Count(const TopologySession *session);
bool TopologyNearMemoryLimit(const TopologySession *session);
void SetTopologyProgress(TopologySession *session, const OperationProgress *progress, std::int32_t total,
                         std::int32_t step);
void AddTopologyProgressTotals(TopologySession *session, int ignored, std::int32_t total, std::int32_t step);
void SetTopologyBufferWidth(TopologySession *session, double width, int units, int method,
                            std::int32_t resolution, int asSegment, int bufferMode);
int SetTopologyTolerances(TopologySession *session, const TopologyToleranceSettings *settings);

// The share of the process's available memory a session may use before it should be
// run: the setting "TopologyMemoryPercent" of the common settings (20 unless set), or
// what SetTopologyMemoryShare gave (0 there: read the setting again). Budget in bytes
// for a new session.
void SetTopologyMemoryShare(double share);
double GetTopologyMemoryShare();
std::int64_t TopologyMemoryBudget();
// Memory estimate of one geometry: (area and line parts) x 600 + 360 + vertices x 144.
std::int64_t TopologyGeometryEstimate(const geom::s2_geometry &g);

// --- Running --------------------------------------------------------------------------------------
// The result callback: with objects made, object points at a new object handle (the
// callback owns it when it answers nonzero) and feature is null; without, object is
// null and feature is the result geometry. sources may be taken (set to null) by the
// callback; otherwise the run frees it. Answering 0 stops the run.
using TopologyResultFn = int (*)(void *context, ObjectHandle *object, const geom::s2_geometry *feature,
                                 SourceIdList **sources);

int RunTopologyEngine(TopologySession *session, int operation, TopologyResultFn callback, void *context,
                      int makeObjects, std::int32_t statistics[3]);
int RunTopologyWithCallback(TopologySession *session, int operation, TopologyResultFn callback,
                            void *context, std::int32_t statistics[3]);
int GetTopologyResultObject(TopologySession *session, int operation, ObjectHandle *out, int emptyRegion);
int RunTopologyIntoSession(TopologySession *session, int operation, TopologySession **second);
int SplitAreaByLine(const ObjectRecord *line, IntRect *rect, const CoordSys *cs, ObjectHandle *out);

// Collectors for the result callback. TakeSingleResult and TakeFirstResult take an
// ObjectHandle * as context.
int TakeSingleResult(void *context, ObjectHandle *object, const geom::s2_geometry *feature,
                     SourceIdList **sources);
int TakeFirstResult(void *context, ObjectHandle *object, const geom::s2_geometry *feature,
                    SourceIdList **sources);
struct SessionTransfer {
  TopologySession **second;
  std::int32_t nextId;
  int operation;
};
int AddResultToSession(void *context, ObjectHandle *object, const geom::s2_geometry *feature,
                       SourceIdList **sources);

// --- Conversions between objects and the engine's geometries ------------------------------------
int ObjectToSpatialObjects(const ObjectRecord *object, const CoordSys *cs, geom::s2_geometry *out);
int SpatialObjectToObject(const geom::s2_geometry &g, const CoordSys *cs, ObjectHandle *out);
void GeometryExtentToIntRect(const geom::s2_geometry &g, const CoordSys *cs, IntRect *out);
// Type and counts of a geometry: 1 points, 2 lines, 3 areas, 0 mixed or empty.
int ClassifyServerGeometry(const geom::s2_geometry &g, std::int32_t *areaParts, std::int32_t *lineParts,
                           std::int32_t *vertices);
void ApplyStyleBlockToObject(ObjectRecord *object, const ObjectStyleBlock *styles);
// A distance (or, with area set, an area) in the given units expressed in the units of
// the coordinate system; degrees of a Longitude/Latitude system count on the sphere.
double DistanceInCoordUnits(const CoordSys *cs, double value, int units);
double AreaInCoordUnits(const CoordSys *cs, double value, int areaUnits);

}  // namespace cv
