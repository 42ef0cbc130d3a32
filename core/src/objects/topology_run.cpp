// Running an engine operation over a topology session: the rules each operation hands
// the engine, the pass-through cases that need no engine, the callbacks that turn result
// features into objects with their source ids, progress and error reports, the ready-made
// result collectors, and the construction that splits a rectangle by a line.
#include <algorithm>
#include <cmath>

#include "foundation/error_stack.h"
#include "dialogs/progress_meter.h"
#include "objects/object_internal.h"
#include "objects/topology_session.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace geom;

namespace {

// What OnFeature and PassThrough need to hand a result on. It lives on the stack of
// RunTopologyEngine, so nothing may keep a pointer to it after the run. A null styles pointer
// means that the session stored none.
struct FeatureContext {
  TopologyResultFn callback;
  void *context;
  TopologySession *session;
  const ObjectStyleBlock *styles;
  int makeObjects;
  int postErrors;
  int operation;
};

// The event codes for which OnEvent works out a progress value; the others report 0.
bool IsAdvancingEvent(int code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 9: case 17: case 20: case 21:
      return true;
    default:
      return false;
  }
}

// Returns 1 to go on and 0 when the progress callback answers zero. A session without progress
// reporting gets 1 each time.
int OnEvent(int code, void *context) {
  TopologySession *s = static_cast<TopologySession *>(context);
  if (!s->progressEnabled || !s->progress.update) return 1;
  double value = 0;
  if (IsAdvancingEvent(code)) {
    // With geometry results and no second group, one object is taken off the count: 11 objects, a
    // fraction of 0.1 and a total of 100 give 10 * 0.1 / 100 = 0.01. A total of 0 gives 0 instead
    // of a division by zero.
    double n = s->group1.objectCount;
    if (!s->resultsAreObjects && s->group2.objectCount == 0) n -= 1;
    value = s->progressTotal != 0 ? n * s->progressFraction / s->progressTotal : 0;
  }
  return s->progress.update(s->progress.context, value, s->progressStep) ? 1 : 0;
}

// The return value depends on the code alone: postErrors silences the message but never changes
// whether 1 or 0 goes back to the engine.
int OnError(int code, const char *detail, void *context) {
  TopologySession *s = static_cast<TopologySession *>(context);
  const bool post = s->postErrors != 0;
  switch (code) {
    case kTopoErrCollapsed:
      if (post) PostError(1, kMsgResultCollapsed, nullptr, nullptr);
      return 1;
    case kTopoErrSkippedItem:
      if (post) PostError(1, kMsgObjectRefused, nullptr, nullptr);
      return 1;
    case kTopoErrBadWidth:
      if (post) PostError(4, kMsgBufferWidth, nullptr, nullptr);
      return 1;
    case kTopoErrCutterNotArea:
      if (post) PostError(4, kMsgNotAnAreaForCutting, nullptr, nullptr);
      return 0;
    case kTopoErrNoMemory:
      if (post) PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
      return 0;
    // A null or empty detail becomes "?", so that the message always has text to insert.
    case kTopoErrInvalidInput:
      if (post) PostError(4, kMsgInvalidRegion, detail && *detail ? detail : "?", nullptr);
      return 0;
    case kTopoErrRepairNotMade:
      if (post) PostError(4, kMsgRepairNotMade, detail && *detail ? detail : "?", nullptr);
      return 0;
    // These codes return 0 without a message, even when messages are on.
    case -17: case -15: case -14: case -11:
      return 0;
    case kTopoErrFailed:
      if (post) PostError(1, kMsgObjectRefused, nullptr, nullptr);
      return 0;
    default:
      return 1;
  }
}

// Copies the sources in their order, duplicates included. The caller owns the list and gives it
// back with FreeSourceIdList.
SourceIdList *MakeSourceList(int operation, const std::vector<TopologySource> &sources) {
  auto *list = new SourceIdList;
  list->operation = operation;
  for (const TopologySource &s : sources) list->entries.push_back({s.kind, s.id, s.flag});
  return list;
}

// Hands one engine result to the caller's callback, as geometry or as an object. An object belongs
// to the callback once that returns nonzero; on 0 whatever it left in the handle is freed here.
// The source list is freed here either way.
int OnFeature(const s2_geometry &feature, const std::vector<TopologySource> &sources, void *context) {
  auto *fc = static_cast<FeatureContext *>(context);
  if (feature.isEmpty()) return 1;
  // Clean passes on only the features with no source or with two or more; one with a single source
  // is skipped and the run continues.
  if (fc->operation == kTopoClean && sources.size() == 1) return 1;
  SourceIdList *list = nullptr;
  if (sources.empty()) {
    // Only Polygons and Clean may deliver a feature without sources. It gets one entry of kind 1
    // and id 0, so that a callback reading the first source, as AddResultToSession does, finds
    // one.
    if (fc->operation != kTopoPolygons && fc->operation != kTopoClean) return 1;
    list = MakeSourceList(fc->operation, {TopologySource{1, 0, 1}});
  } else {
    list = MakeSourceList(fc->operation, sources);
  }
  // The feature is only lent to the callback here, and the object argument is a null pointer,
  // which is how a collector tells the two forms apart.
  if (!fc->makeObjects) {
    const int goOn = fc->callback(fc->context, nullptr, &feature, &list);
    FreeSourceIdList(&list);
    return goOn;
  }
  ObjectHandle object = nullptr;
  if (!SpatialObjectToObject(feature, &fc->session->coordSys, &object)) {
    if (fc->postErrors) PostError(1, kMsgResultNotMade, nullptr, nullptr);
    FreeSourceIdList(&list);
    return 0;
  }
  if (fc->styles) ApplyStyleBlockToObject(object, fc->styles);
  // Points on one straight line have a hull without area. Such a result is dropped with a message,
  // but 1 is returned, so it does not stop the run.
  if (fc->operation == kTopoConvexHull && object->type != kObjRegion) {
    if (fc->postErrors) PostError(1, kMsgHullTooFewPoints, nullptr, nullptr);
    FreeObject(&object);
    FreeSourceIdList(&list);
    return 1;
  }
  const int goOn = fc->callback(fc->context, &object, nullptr, &list);
  if (!goOn) FreeObject(&object);
  FreeSourceIdList(&list);
  return goOn;
}

// The engine's geometry class of group 1.
int GeometryClassOf(const TopologySession *s) {
  // Class 0 stands for a mixed group as well as for a first type that is not listed below. Without
  // mixing, the first object's type speaks for the whole group.
  if (s->group1.mixed) return 0;
  switch (s->group1.firstType) {
    case kObjPoint: return 1;
    case kObjLine: case kObjArc: case kObjPolyline: return 2;
    case kObjRegion: case kObjRect: case kObjRoundrect: case kObjEllipse: return 3;
    default: return 0;
  }
}

// The size of one internal unit in the coordinate units, near the data.
double UnitSize(const TopologySession *s, const IntRect &extent) {
  const CoordSys *cs = &s->coordSys;
  // The larger scale gives the smaller unit: scales of 1000 and 500 start at 0.001. The distances
  // from the centre to its three grid neighbours can only lower that, which matters where the unit
  // varies over the map.
  double u = 1.0 / std::max(std::fabs(cs->scaleX), std::fabs(cs->scaleY));
  IntPoint c;
  IntRectCenterSafe(&extent, &c);
  IntPoint pts[4] = {c, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x + 1, c.y + 1}};
  DblPoint d[4];
  IntPointsToCoords(pts, d, cs, 4);
  for (int i = 1; i < 4; ++i) u = std::min(u, PlaneDistance(&d[0], &d[i]));
  return u;
}

// Fills the rules for the operation; false when the operation cannot run.
bool PrepareRules(TopologySession *s, int operation, TopologyRules *rules) {
  // The extent must cover everything the engine will see: group 1, group 2 when it has objects,
  // and the clip.
  IntRect extent = s->group1.rect;
  if (s->group2.objectCount > 0) UnionIntRect(&extent, &s->group2.rect);
  if (s->hasClip) {
    IntRect clip;
    GeometryExtentToIntRect(s->clip, &s->coordSys, &clip);
    UnionIntRect(&extent, &clip);
  }
  DblRect d;
  IntRectToCoords(&extent, &d, &s->coordSys);
  // A grid axis may run against its coordinate axis, so the converted corners are put in order
  // again.
  rules->extentMin[0] = std::min(d.x1, d.x2);
  rules->extentMin[1] = std::min(d.y1, d.y2);
  rules->extentMax[0] = std::max(d.x1, d.x2);
  rules->extentMax[1] = std::max(d.y1, d.y2);
  rules->extentMin[2] = rules->extentMax[2] = -1000000;
  const double u = UnitSize(s, extent);
  rules->tolerances = s->tolerances;
  // A default that the node checks and some buffers replace further down; OnEvent reads it from
  // the session during the run.
  s->progressFraction = 0.1;
  // Twice the parts of both groups and 10 to spare: 3 and 2 parts give 20.
  rules->workCapacity = (s->group1.partSum + s->group2.partSum) * 2 + 10;

  // Defaults shared by the operations. They must be set before the switch, whose cases override
  // them.
  rules->removeDuplicates = 1;
  rules->duplicatePasses = 6;
  rules->splitLinesAtNodes = 1;
  rules->reserved = 0;
  rules->geometryClass = GeometryClassOf(s);
  if (rules->geometryClass == 2) {
    if (operation == kTopoUnion) rules->mergeLines = 0;
    // The range test rests on the numeric order of the operation constants; a new one placed
    // between these two would fall under this rule as well.
    if (operation >= kTopoSplit && operation <= kTopoOverlayNodes) rules->splitLinesAtNodes = rules->mergeLines = 0;
  }
  if (rules->geometryClass == 0 || rules->geometryClass == 3) {
    rules->outputMode = 21;
    rules->dissolve = 1;
  }

  switch (operation) {
    case kTopoUnion:
      rules->function = 5;
      rules->keepSourceIds = 0;
      rules->dissolve = rules->removeDuplicates = 1;
      break;
    case kTopoIntersectAll:
      rules->function = 14;
      if (s->group1.mixed) rules->outputMode = 45;
      break;
    case kTopoBuffer:
      // The class is reset whatever the group holds, so the choice of buffer function below asks
      // GeometryClassOf again instead of reading the rules. The function itself is also chosen
      // there.
      rules->geometryClass = 0;
      rules->dissolve = 1;
      rules->outputMode = 21;
      break;
    case kTopoSplit: rules->function = 1; rules->mergeLines = 0; break;
    case kTopoErase: rules->function = 6; rules->mergeLines = 0; break;
    case kTopoIntersection: rules->function = 7; rules->mergeLines = 0; break;
    case kTopoOverlayNodes:
      rules->function = 16;
      // Less than half an internal unit: with u = 0.001 the distance is 0.0004.
      rules->tolerances.distance4 = 0.4 * u;
      break;
    case kTopoConvexHull:
      rules->function = 35;
      rules->outputMode = 19;
      rules->geometryClass = 3;
      rules->formAreas = 1;
      break;
    case kTopoPolygons:
      rules->function = 0;
      rules->outputMode = 21;
      rules->geometryClass = 3;
      rules->formAreas = rules->dissolve = 1;
      break;
    // Five operations share one engine function and differ only in the output mode.
    case kTopoNodesCrossing: case kTopoNodesCommon: case kTopoNodesAll:
    case kTopoCheckSections: case kTopoCheckSelf:
      rules->function = 15;
      rules->outputMode = operation == kTopoNodesCrossing ? 30
                          : operation == kTopoNodesCommon ? 25
                          : operation == kTopoNodesAll ? 29
                          : operation == kTopoCheckSections ? 27
                                                            : 26;
      s->progressFraction = 0.25;
      break;
    case kTopoClean:
      rules->function = 24;
      rules->outputMode = 21;
      rules->geometryClass = 3;
      rules->formAreas = rules->dissolve = 1;
      break;
    case kTopoSnap:
      rules->function = 12;
      rules->outputMode = 21;
      rules->dissolve = rules->removeDuplicates = 1;
      break;
    case kTopoNoding:
      rules->function = 3;
      rules->outputMode = 19;
      rules->geometryClass = 2;
      rules->mergeLines = 0;
      rules->nodeOnly = 1;
      break;
    case kTopoSharedBoundary: rules->function = 10; rules->outputMode = 19; break;
    // Shortest and longest share a function and differ in output mode; Cartesian and spherical
    // differ in the function.
    case kTopoShortestCartesian: rules->function = 37; rules->outputMode = 38; break;
    case kTopoLongestCartesian: rules->function = 37; rules->outputMode = 39; break;
    case kTopoShortestSpherical: rules->function = 47; rules->outputMode = 38; break;
    case kTopoLongestSpherical: rules->function = 47; rules->outputMode = 39; break;
    default:
      return false;
  }
  rules->sphereRadius = kEarthRadius;

  // Counts the vertices of both groups together, so two points in one and one in the other are
  // enough.
  if (operation == kTopoConvexHull && s->group1.vertexSum + s->group2.vertexSum < 3) {
    if (s->postErrors) PostError(1, kMsgHullTooFewPoints, nullptr, nullptr);
    return false;
  }

  if (operation == kTopoBuffer) {
    // A negative width replaces two of the session's tolerances with fractions of the internal
    // unit: u = 0.001 gives 0.00025 and 0.0001.
    if (s->width < 0) {
      rules->tolerances.distance4 = 0.25 * u;
      rules->tolerances.distance3 = 0.1 * u;
    }
    // The width is measured once, at the centre of group 1, as separate x and y lengths that serve
    // the whole run. The measuring takes the width without its sign, which is put back afterwards;
    // a zero width skips it and leaves both at 0.
    if (s->widthAsSegment) {
      IntPoint centre;
      IntRectCenterSafe(&s->group1.rect, &centre);
      double dx = 0, dy = 0;
      if (s->width != 0)
        SetIntSegmentLength(&centre, std::fabs(s->width), &dx, &dy, &s->coordSys, s->widthUnits, s->widthMethod);
      const double sign = s->width < 0 ? -1 : 1;
      rules->bufferXWidth = std::fabs(dx) * sign;
      rules->bufferYWidth = std::fabs(dy) * sign;
      rules->bufferWidth = rules->bufferYWidth;
      rules->bufferWidthKind = 1;
    } else {
      rules->bufferWidth = DistanceInCoordUnits(&s->coordSys, s->width, s->widthUnits);
      rules->bufferWidthKind = 0;
    }
    // Own widths count only when they differ and no object lacks one; a single object without a
    // width turns them off for the run.
    const bool everyOwn = !s->someWithoutWidth && s->group1.objectCount > 0;
    rules->perItemWidths = s->widthsDiffer && everyOwn ? 1 : 0;
    // The order of the tests matters. Outside mode 0, a width of -10 takes function 8, a width of
    // 0 on points also 8, a width of 0 on regions 5 (the one Union uses), and a width of 10 on
    // regions 32, provided the regions have no differing widths of their own.
    if (s->bufferMode == 0) {
      rules->function = 33;
      s->progressFraction = 1.0 / 3;
    } else if (s->width < 0 || s->group1.mixed || GeometryClassOf(s) != 3 || (s->widthsDiffer && everyOwn)) {
      rules->function = 8;
      s->progressFraction = 0.1;
    } else if (s->width == 0) {
      rules->function = 5;
    } else {
      rules->function = 32;
      s->progressFraction = 1.0 / 11;
    }
    rules->bufferJoin = 2;
    rules->bufferRound = 1;
    rules->resolution = s->resolution;
    rules->bufferCaps = 1;
  }
  return true;
}

// Hands every item back as a result of its own (no engine needed).
int PassThrough(TopologySession *s, int operation, FeatureContext *fc) {
  // Each item comes back with its own id as its only source. Items ahead of a cutter have already
  // been delivered when the cutter ends the loop with 0.
  for (std::size_t i = 0; i < s->items.size(); ++i) {
    if (s->items[i].isCutter()) return 0;
    const std::int32_t id = s->items[i].id;
    SourceIdList *list = MakeSourceList(operation, {TopologySource{1, id, 1}});
    int goOn;
    if (fc->makeObjects) {
      ObjectHandle object = nullptr;
      if (!GetTopologyItem(s, static_cast<std::int32_t>(i), 0, &object, nullptr, nullptr)) {
        FreeSourceIdList(&list);
        return 0;
      }
      goOn = fc->callback(fc->context, &object, nullptr, &list);
      if (!goOn) FreeObject(&object);
    } else {
      // The pointer leads into the session's own items, so a callback that keeps the geometry must
      // copy it.
      goOn = fc->callback(fc->context, nullptr, &s->items[i].geometry, &list);
    }
    FreeSourceIdList(&list);
    if (!goOn) return 0;
  }
  return 1;
}

}  // namespace

// Returns nonzero when the run went through, and 0 for a dead session, a null callback, an
// operation without rules, rejected rules or a failed or stopped run.
int RunTopologyEngine(TopologySession *s, int operation, TopologyResultFn callback, void *context, int makeObjects,
                      std::int32_t statistics[3]) {
  TopologyRules rules;
  if (!InitTopologyRules(&rules) || !IsLiveTopologySession(s) || !callback) return 0;
  // Both fields are set before the engine starts, because OnEvent reads resultsAreObjects while it
  // runs.
  s->resultsAreObjects = makeObjects ? 1 : 0;
  s->operation = operation;
  FeatureContext fc{callback, context, s, s->anyStyleStored ? &s->styles : nullptr, makeObjects, s->postErrors,
                    operation};
  if (!PrepareRules(s, operation, &rules)) return 0;

  // The intersection of one object is the object itself, and a mode 0 buffer of zero width changes
  // nothing. The test comes after PrepareRules because it needs perItemWidths. The statistics are
  // left untouched on this path.
  if ((operation == kTopoIntersectAll && s->group1.objectCount == 1 && s->group2.objectCount == 0) ||
      (operation == kTopoBuffer && s->bufferMode == 0 && s->width == 0 && rules.perItemWidths == 0))
    return PassThrough(s, operation, &fc);

  // The rules point at locals of this function, so they are good only until it returns.
  rules.feature = OnFeature;
  rules.featureContext = &fc;
  // A break (Ctrl+C, or the run ended from outside) stops the engine on its way, also
  // inside a long repair or between the steps of a union; the run says so.
  bool broken = false;
  // The lambda captures nothing; the flag reaches it through the context. It separates a user's
  // break from other failures once the engine has returned.
  rules.keepGoing = [](void *context) {
    if (!PollUserBreak()) return 1;
    *static_cast<bool *>(context) = true;
    return 0;
  };
  rules.keepGoingContext = &broken;
  rules.event = OnEvent;
  rules.eventContext = s;
  rules.error = OnError;
  rules.errorContext = s;
  if (!VerifyTopologyRules(&rules)) return 0;
  const int ok = RunTopologyFunction(s->items, &rules);
  if (!ok && broken) PostError(4, kMsgOperationInterrupted, nullptr, nullptr);
  // The caller's statistics are written only after success.
  if (ok && statistics)
    for (int i = 0; i < 3; ++i) statistics[i] = rules.statistics[i];
  return ok;
}

int RunTopologyWithCallback(TopologySession *s, int operation, TopologyResultFn callback, void *context,
                            std::int32_t statistics[3]) {
  return RunTopologyEngine(s, operation, callback, context, 1, statistics);
}

// The context is an ObjectHandle that must start out null. Taking the object clears the caller's
// handle, which marks the change of owner.
int TakeSingleResult(void *context, ObjectHandle *object, const s2_geometry *, SourceIdList **) {
  ObjectHandle *out = static_cast<ObjectHandle *>(context);
  if (!object) return 0;
  if (*out) {
    // A second result: the operation meant to give one gives none.
    FreeObject(out);
    // The second object stays in the caller's handle, and the caller frees it on seeing 0.
    return 0;
  }
  *out = *object;
  *object = nullptr;
  return 1;
}

// Keeps the first object and lets the run go on to its end. Later ones are freed here, because the
// caller frees an object only when 0 is returned.
int TakeFirstResult(void *context, ObjectHandle *object, const s2_geometry *, SourceIdList **) {
  ObjectHandle *out = static_cast<ObjectHandle *>(context);
  if (!object) return 0;
  if (!*out) {
    *out = *object;
    *object = nullptr;
  } else {
    FreeObject(object);
  }
  return 1;
}

// Stores a result as an item of the second session under the kind and id of its first source;
// further sources are not carried over.
int AddResultToSession(void *context, ObjectHandle *object, const s2_geometry *feature, SourceIdList **sources) {
  auto *t = static_cast<SessionTransfer *>(context);
  std::int32_t kind = 1, id = 0;
  if (!SourceIdListFirst(*sources, &kind, &id, nullptr)) return 0;
  // Polygons without sources would all carry id 0, so the results of that operation are numbered
  // in the order they arrive.
  if (t->operation == kTopoPolygons) id = t->nextId++;
  s2_geometry g;
  if (feature) {
    g = *feature;
  } else if (object && *object) {
    TopologySession *second = *t->second;
    // On failure the object stays in the handle, for the caller to free.
    if (!ObjectToSpatialObjects(*object, &second->coordSys, &g)) return 0;
    FreeObject(object);
  }
  return AddTopologyItem(*t->second, g, 0, kind, id, 1, nullptr);
}

// More than one result counts as failure, through TakeSingleResult. Without any result the call
// still returns 1, with *out null unless emptyRegion asks for an empty region.
int GetTopologyResultObject(TopologySession *s, int operation, ObjectHandle *out, int emptyRegion) {
  if (!out) return 0;
  *out = nullptr;
  ObjectHandle result = nullptr;
  const int ok = RunTopologyWithCallback(s, operation, TakeSingleResult, &result, nullptr);
  if (!ok) {
    FreeObject(&result);
    return 0;
  }
  if (!result && emptyRegion) NewObject(&result, nullptr, kObjRegion, 0);
  *out = result;
  return 1;
}

// A null *second makes a new session with the settings of s; an existing one keeps its own
// settings and gets the results added. The session stays with the caller even when the run fails.
int RunTopologyIntoSession(TopologySession *s, int operation, TopologySession **second) {
  if (!IsLiveTopologySession(s) || !second) return 0;
  if (!*second) {
    // The larger of the two counts: 50 expected and 80 items present give 80.
    const std::int32_t expected = std::max(s->expectedCount, TopologyItemCount(s));
    if (!InitTopologySession(second, s->group1.mixingAllowed, s->nonAreaGroup2, &s->coordSys, expected)) return 0;
    TopologySession *n = *second;
    n->memoryBudget = s->memoryBudget;
    n->styles = s->styles;
    n->anyStyleStored = s->anyStyleStored;
    n->linePenStored = s->linePenStored;
    n->borderPenStored = s->borderPenStored;
    n->symbolStored = s->symbolStored;
    n->areaStylesStored = s->areaStylesStored;
    n->postErrors = s->postErrors;
    n->progressEnabled = s->progressEnabled;
    n->progress = s->progress;
    n->progressTotal = s->progressTotal;
    n->progressStep = s->progressStep;
    n->width = s->width;
    n->widthUnits = s->widthUnits;
    n->widthMethod = s->widthMethod;
    n->resolution = s->resolution;
    n->widthAsSegment = s->widthAsSegment;
    n->bufferMode = s->bufferMode;
  }
  SessionTransfer transfer{second, 1, operation};
  // Results stay geometry on their way to the second session, so they are not turned into objects
  // on the integer grid and back.
  return RunTopologyEngine(s, operation, AddResultToSession, &transfer, 0, nullptr);
}

// Carries both ends of the line out past the box, lets the engine form areas from the line and the
// box outline, and keeps the first one. The rectangle is also an output: it is replaced by the box
// actually used.
int SplitAreaByLine(const ObjectRecord *line, IntRect *rect, const CoordSys *cs, ObjectHandle *out) {
  if (!out) return 0;
  *out = nullptr;
  if (!line || !rect || !cs || !IsLinearObject(line->type)) return 0;
  ObjectHandle poly = nullptr;
  if (line->type != kObjPolyline) {
    poly = ConvertToPolyObjectDefault(line, 0);
    if (!poly) return 0;
  }
  const ObjectRecord *pl = poly ? poly : line;
  // Only a line of one section will do. From here on poly is non-null only when a converted copy
  // was made, and that copy must be freed on each way out.
  if (pl->u.poly.sectionCount != 1) {
    FreeObject(&poly);
    return 0;
  }
  const ObjectSection *sec = objimpl::Sections(pl);
  // The nodes are copied because they may belong to the converted object, which is freed next.
  std::vector<IntPoint> nodes(SectionNodes(pl->nodeBlock, &sec[0]),
                              SectionNodes(pl->nodeBlock, &sec[0]) + sec[0].nodeCount);
  FreeObject(&poly);
  // The extension below reads the second and the second-last node.
  if (nodes.size() < 2) return 0;

  IntRect box = *rect;
  UnionIntRect(&box, &line->mbr);
  // One unit on each side keeps the line's own extent inside the box and gives a flat box some
  // area: a level line alone makes a box 0 high, which becomes 2.
  InflateIntRectClamped(&box, 1, 1);
  *rect = box;

  // Each end inside the box is carried out to the box along its last segment.
  std::vector<DblPoint> pts(nodes.size());
  IntPointsToCoords(nodes.data(), pts.data(), cs, static_cast<int>(nodes.size()));
  DblRect dbox;
  IntRectToCoords(&box, &dbox, cs);
  const double bx1 = std::min(dbox.x1, dbox.x2), bx2 = std::max(dbox.x1, dbox.x2);
  const double by1 = std::min(dbox.y1, dbox.y2), by2 = std::max(dbox.y1, dbox.y2);
  const DblPoint corners[5] = {{bx1, by1}, {bx2, by1}, {bx2, by2}, {bx1, by2}, {bx1, by1}};
  // An end is carried a little past the box, so that the line crosses its side: an end
  // computed to lie exactly on the side may land a rounding step inside it, and the line
  // would then cut nothing.
  const double margin = 0.01 * std::max(bx2 - bx1, by2 - by1) + 1e-9 * (std::fabs(bx1) + std::fabs(by1) + 1);
  // A box 200 by 100 with a corner at the origin has a margin of about 2, so its outer frame runs
  // from -2 to 202 in x. The fifth point repeats the first, so that side i always runs from i to i
  // + 1.
  const DblPoint outer[5] = {{bx1 - margin, by1 - margin}, {bx2 + margin, by1 - margin}, {bx2 + margin, by2 + margin},
                             {bx1 - margin, by2 + margin}, {bx1 - margin, by1 - margin}};
  auto extend = [&](DblPoint *end, const DblPoint &neighbour) {
    // An end already outside the box needs no carrying and keeps its place.
    if (end->x < bx1 || end->x > bx2 || end->y < by1 || end->y > by2) return;
    const double dx = end->x - neighbour.x, dy = end->y - neighbour.y;
    DblPoint first{}, chosen{};
    bool haveFirst = false, haveChosen = false;
    for (int side = 0; side < 4; ++side) {
      const DblPoint &a = outer[side], &b = outer[side + 1];
      const double ex = b.x - a.x, ey = b.y - a.y;
      const double den = dx * ey - dy * ex;
      // The side is parallel to the segment. A segment of no length gives 0 for all four sides,
      // and the end then stays where it is.
      if (den == 0) continue;
      // t runs along the segment, 0 at the neighbour and 1 at the end; v runs along the side, and
      // only 0 to 1 lies on it.
      const double t = ((a.x - neighbour.x) * ey - (a.y - neighbour.y) * ex) / den;
      const double v = ((a.x - neighbour.x) * dy - (a.y - neighbour.y) * dx) / den;
      if (v < 0 || v > 1) continue;
      DblPoint hit{neighbour.x + t * dx, neighbour.y + t * dy};
      if (!haveFirst) {
        first = hit;
        haveFirst = true;
      }
      // The line through both points meets the frame ahead of the end and behind the neighbour;
      // the hit nearer to the end is the one ahead. With the neighbour at x = 0, the end at 10 and
      // a frame from -2 to 102, the hit at -2 is 12 from the end and 2 from the neighbour and is
      // refused, while 102 is 92 and 102 away and is taken.
      if (!haveChosen && std::hypot(hit.x - end->x, hit.y - end->y) < std::hypot(hit.x - neighbour.x, hit.y - neighbour.y)) {
        chosen = hit;
        haveChosen = true;
      }
    }
    if (haveChosen) *end = chosen;
    else if (haveFirst) *end = first;
  };
  extend(&pts.front(), pts[1]);
  // On a line of two nodes the neighbour is the front end just moved. It moved along the same
  // line, so the direction still holds.
  extend(&pts.back(), pts[pts.size() - 2]);

  TopologySession *s = nullptr;
  if (!InitTopologySession(&s, 1, 0, cs, 2)) return 0;
  s2_coordList lineList, boxList;
  for (const DblPoint &p : pts) lineList.push_back(s2_coord(p.x, p.y));
  // The area is closed by the box itself, not by the outer frame, so the line overshoots the
  // outline it has to cut.
  for (const DblPoint &p : corners) boxList.push_back(s2_coord(p.x, p.y));
  bool ok = AddTopologyItem(s, s2_curve(lineList), 0, 1, 1, 0, nullptr, kObjPolyline) != 0;
  if (ok) {
    ObjectHandle noded = nullptr;
    if (RunTopologyWithCallback(s, kTopoNoding, TakeSingleResult, &noded, nullptr)) {
      FreeObject(&noded);
      ok = AddTopologyItem(s, s2_curve(boxList), 0, 1, 2, 0, nullptr, kObjPolyline) != 0;
    } else {
      FreeObject(&noded);
    }
  }
  if (ok) ok = RunTopologyWithCallback(s, kTopoPolygons, TakeFirstResult, out, nullptr) != 0;
  if (!ok) FreeObject(out);
  FreeTopologySession(&s);
  return ok ? 1 : 0;
}

}  // namespace cv
