// Operations that make new objects (or measures) from one or two objects: union, erase,
// intersection, crossing nodes, node overlay, convex hull, shared boundary, buffers,
// connecting lines and distances, overlap areas, moved and turned copies, the merge of
// regions along their shared nodes, and the engine switches that hand Buffer and
// Combine to the geometry library. Inputs are never changed; results are new objects
// the caller frees. A null result (false, -1) means the operation could not be done and
// its reason stands on the error stack, unless noted.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "objects/topology_session.h"

namespace cv {

// --- Distance method and connection options ------------------------------------------------------
struct ConnectionOptions {
  std::int32_t method;       // 0 spherical, 1 cartesian
  std::int16_t checkOverlap;
};

constexpr std::int32_t kBufferResolutionMin = 3;
constexpr std::int32_t kBufferResolutionMax = 500;
constexpr std::int32_t kBufferResolutionDefault = 12;

// --- Operations of the built-in functions -----------------------------------------------------------
ObjectHandle CombineObjects(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs);
int CombineIntoCollection(ObjectRecord *collection, const ObjectRecord *object, const CoordSys *cs);
ObjectHandle EraseObject(const ObjectRecord *target, const ObjectRecord *eraser, const CoordSys *cs);
ObjectHandle OverlapObjects(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs);
// Whether the object has areas that are not valid, which an overlay repairs first.
bool AreaNeedsRepair(const ObjectRecord *object, const CoordSys *cs);
ObjectHandle OverlayAreaObjects(const ObjectRecord *area, int operation, const CoordSys *cs, int emptyRegion,
                                const ObjectRecord *target);
ObjectHandle IntersectObjectNodes(const ObjectRecord *a, const ObjectRecord *b, int mode, const CoordSys *cs);
ObjectHandle OverlayObjectNodes(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs);
ObjectHandle ConvexHullObject(const ObjectRecord *object, const CoordSys *cs);
ObjectHandle SharedBoundaryObject(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs);
ObjectHandle OffsetObjectCopy(const ObjectRecord *object, double distance, double angle, int units, int method,
                              const CoordSys *cs);
// A longitude/latitude system on the datum of cs, on such a system's usual grid (where
// spherical work on a projected system's objects is done).
void LongLatOnDatum(const CoordSys *cs, CoordSys *out);
ObjectHandle ConnectObjects(int shortest, const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs,
                            const ConnectionOptions *options);
double ComputeObjectDistance(int shortest, const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs,
                             int units, const ConnectionOptions *options);
bool ComputeAreaOverlap(const ObjectRecord *a, const ObjectRecord *b, double *out, const CoordSys *cs,
                        int areaUnits, int proportion);
bool ComputeProportionOverlap(const ObjectRecord *a, const ObjectRecord *b, double *out, const CoordSys *cs);
ObjectHandle BufferObjectNative(const ObjectRecord *object, double width, int units, int method,
                                std::int32_t resolution, const CoordSys *cs, const OperationProgress *progress);
// Buffers of latitude/longitude objects that the flat engines cannot make (a point's
// geodesic circle at any width, widths that pass a pole or reach half the circumference;
// spherical_buffer.cpp). 1 when it made the buffer (*out, null on failure), 0 when the
// flat engine's buffer holds.
int SphericalBuffer(const ObjectRecord *object, double width, int units, int method, std::int32_t resolution,
                    const CoordSys *cs, ObjectHandle *out);
bool GetBufferResolutionLimits(std::int32_t value, std::int32_t *minimum, std::int32_t *maximum,
                               std::int32_t *defaultValue);
bool FindPointInside(const ObjectRecord *area, const ObjectRecord *object, IntPoint *out);

// While a compiled program of an older version runs, proportions are computed in
// internal units (ComputeAreaOverlap); the language installs what says so.
using LegacyProportionProvider = bool (*)();
void SetLegacyProportionProvider(LegacyProportionProvider provider);

// --- Single-object buffer and combine through the geometry library ----------------------------------
ObjectHandle BufferObjectByWidget(const ObjectRecord *object, double width, int units, int distanceType,
                                  std::int32_t resolution, const CoordSys *cs);
ObjectHandle CombineObjectsS2(const ObjectRecord *first, const ObjectRecord *second, const CoordSys *cs);
ObjectHandle CopyAsBufferShape(const ObjectRecord *object);

// --- Engine switches ----------------------------------------------------------------------------------
// 950 hands Buffer, respectively Combine, to the geometry library; below 950 stores 400
// (the native engine); above 950 changes nothing and answers 0.
int SetBufferEngineVersion(std::int32_t version);
int SetUnionEngineVersion(std::int32_t version);
int SetNativeBufferVersion(std::int32_t version);
std::int32_t GetBufferEngineVersion();
std::int32_t GetUnionEngineVersion();
std::int32_t GetNativeBufferVersion();

// --- Merging regions along shared nodes --------------------------------------------------------------
struct NodeMatchView {
  ObjectHandle handle;
  ObjectRecord *record;
  ObjectSection *sections;
  void *lockedBlock;
  std::int32_t sectionCount;
  std::uint16_t closed;
  std::uint16_t ownsHandle;
};
struct NodeMatch {
  std::int32_t node;
  std::int32_t section;
  std::uint8_t flags;  // bit 0 the run leaving forwards traced, bit 1 the run arriving traced
};
struct NodeMatchRecord {
  std::int16_t count;
  NodeMatch *listA;
  NodeMatch *listB;
  std::uint16_t side;       // 1 along the first object
  std::int16_t index;
  std::int16_t direction;   // 0 backward
  std::int16_t revisitCount;
  std::int32_t capacity;    // entries the two blocks hold
};

ObjectHandle MergeObjectPair(const ObjectRecord *first, const ObjectRecord *second);
int PrepareMergeViews(const ObjectRecord *first, const ObjectRecord *second, NodeMatchView *a, NodeMatchView *b,
                      NodeMatchView *result);
void FreeMergeView(NodeMatchView *view);
int TraceMergedRings(NodeMatchView *a, NodeMatchView *b, NodeMatchView *result);
int FindSharedNodes(NodeMatchView *a, NodeMatchView *b, NodeMatchRecord *record);
std::int32_t AddNodeMatch(NodeMatchView *a, std::int32_t sectionA, const IntPoint *nodeA, NodeMatchView *b,
                          std::int32_t sectionB, const IntPoint *nodeB, NodeMatchRecord *record, std::uint8_t flags);
std::int32_t FindMatchEntry(const NodeMatch *list, const IntPoint *point, NodeMatchView *view, std::int32_t count,
                            const IntPoint **successor, const IntPoint **predecessor);
int AppendViewSection(NodeMatchView *view, std::int32_t count, const IntPoint *nodes);
int DeleteViewNodes(NodeMatchView *view, std::int32_t section, std::int32_t position, std::int32_t count);
std::int32_t ViewNodeIndex(const NodeMatchView *view, const IntPoint *node, std::int32_t section);
IntPoint *ViewNodeAddress(const NodeMatchView *view, const NodeMatch *entry);
IntPoint *StepViewNode(const NodeMatchView *view, std::int32_t section, const IntPoint *node, int forward);
std::int32_t RemoveRepeatedNodes(NodeMatchView *view);
int AllocNodeMatchBuffers(NodeMatchRecord *record, std::int32_t n);
int FreeNodeMatchBuffers(NodeMatchRecord *record);
int IntSegmentIntersectionPoint(const IntPoint *p1, const IntPoint *p2, const IntPoint *q1, const IntPoint *q2,
                                IntPoint *out);
int FindObjectsCrossingPoint(const ObjectRecord *first, const ObjectRecord *second, IntPoint *out);

// --- Moving and turning ---------------------------------------------------------------------------------
void OffsetObject(ObjectRecord *object, std::int32_t dx, std::int32_t dy);
int RotateObjectNodes(ObjectRecord *object, const CoordSys *cs, const IntPoint *centre, std::int32_t angle);

// --- Relations used by the operations --------------------------------------------------------------------
bool ObjectMBRsOverlap(const ObjectRecord *a, const ObjectRecord *b);
bool ObjectMBRWithin(const ObjectRecord *a, const ObjectRecord *b);
// Every point of a in b (boundary counts as inside), decided on the objects' geometry.
bool IsObjectEntirelyWithin(const ObjectRecord *a, const ObjectRecord *b);
bool ObjectContainsPoint(const IntPoint *p, const ObjectRecord *object);

// The display name of an object's type (empty for types without one).
void GetObjectTypeName(const ObjectRecord *object, char *out, int size);

}  // namespace cv
