// Topology sessions: making, filling and emptying them, the items of their two groups,
// the styles results take, buffer widths and tolerances, and the memory estimate that
// tells batch callers when to run a session before adding more.
#include "objects/topology_session.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "objects/geometry_conversion.h"
#include "objects/object_internal.h"
#include "render/style_clause.h"
#include "foundation/system_services.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace geom;

namespace {

// Negative means not yet known. A value set through SetTopologyMemoryShare is used as it stands,
// and the settings are then not consulted.
double g_memoryShare = -1;  // read from the settings on first use
constexpr double kPi = 3.14159265358979323846;
// Length of one degree of arc on a sphere of kEarthRadius. The distance and area conversions below
// use this one scale for every position, whatever the latitude or direction.
constexpr double kMetresPerDegree = kEarthRadius * kPi / 180;

// Zeroes the counts, sums, first type and mixed flag but carries mixingAllowed across, since that
// is a rule of the session and not a property of its contents. The rectangle needs its own reset
// because the empty rectangle is set by SetEmptyIntRect, not left to the zero fill. The raw fill
// requires TopologyGroup to stay a plain data type.
void ClearGroup(TopologyGroup *g) {
  const std::uint16_t mixing = g->mixingAllowed;
  std::memset(g, 0, sizeof *g);
  g->mixingAllowed = mixing;
  SetEmptyIntRect(&g->rect);
}

// Starts from the current styles, so a style kind that no source object supplies still has a value
// in the block. With the stored flags at 0, the first object that has a pen, brush or symbol
// replaces the current one in TrackStyles.
void CopyCurrentStyles(TopologySession *s) {
  s->styles = *GetCurrentStyles();
  s->anyStyleStored = s->linePenStored = s->borderPenStored = s->symbolStored = s->areaStylesStored = 0;
}

// The kind of an object type for mixing: 1 points, 2 lines, 3 areas, 0 collections.
int KindOfType(int type) {
  // Text counts as an area because AddObjectToTopology turns it into a rectangle. A text after a
  // region therefore does not make a group mixed, while a point after a region does.
  if (IsPointLike(type) || type == kObjMultipoint) return 1;
  if (IsLinearObject(type)) return 2;
  if (IsAreaObject(type) || type == kObjText) return 3;
  return 0;
}

// Available memory of the machine in bytes.
std::int64_t AvailableMemory() {
  if (FILE *f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    long long kb = -1;
    // kb stays -1 until the MemAvailable line matches, so a system without that line falls through
    // to the page counts below, and from there to a fixed 1 GiB.
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
    std::fclose(f);
    if (kb > 0) return static_cast<std::int64_t>(kb) * 1024;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0) return static_cast<std::int64_t>(pages) * size;
  return std::int64_t(1) << 30;
}

// The first target that has a given style kind fixes it for the session. A later target that
// differs in any kind has its id negated, so id 7 is stored as -7 and the difference can be read
// from the stored item. The sign changes once, at the end, however many kinds differ.
void TrackStyles(TopologySession *s, const ObjectRecord *r, std::int32_t *id) {
  PenStyle pen;
  BrushStyle brush;
  SymbolStyle symbol;
  bool differs = false;
  if (GetObjectLinePen(r, &pen)) {
    if (!s->linePenStored) {
      s->styles.linePen = pen;
      s->linePenStored = s->anyStyleStored = 1;
    } else if (!PenStylesEqual(pen, s->styles.linePen)) {
      differs = true;
    }
  }
  if (GetObjectBorderPen(r, &pen)) {
    if (!s->borderPenStored) {
      s->styles.borderPen = pen;
      s->borderPenStored = s->anyStyleStored = 1;
    } else if (!PenStylesEqual(pen, s->styles.borderPen)) {
      differs = true;
    }
  }
  if (GetObjectBrush(r, &brush)) {
    if (!s->areaStylesStored) {
      s->styles.brush = brush;
      s->areaStylesStored = s->anyStyleStored = 1;
    } else if (!BrushStylesEqual(brush, s->styles.brush)) {
      differs = true;
    }
  }
  if (GetObjectSymbol(r, &symbol)) {
    if (!s->symbolStored) {
      s->styles.symbol = symbol;
      s->symbolStored = s->anyStyleStored = 1;
    } else if (!SymbolStylesEqual(symbol, s->styles.symbol)) {
      differs = true;
    }
  }
  if (differs) *id = -*id;
}

// Holes outside their shell or without area are left out of an areal geometry.
s2_geometry CleanHoles(const s2_geometry &g) {
  // A geometry without polygons goes back unchanged. Otherwise every polygon is rebuilt with its
  // own exterior and the holes that pass the test, so even a single polygon comes back as a
  // multipolygon.
  const s2_geometry polys = g.getAllPolygons();
  if (polys.isEmpty()) return g;
  std::vector<s2_polygon> out;
  for (int i = 0; i < polys.nPolygons(); ++i) {
    const s2_polygon p = polys.getPolygon(i);
    const std::vector<s2_coord> shell = p.exterior().controlPoints().coords();
    std::vector<s2_ring> holes;
    for (int h = 0; h < p.nHoles(); ++h) {
      const s2_ring ring = p.hole(h);
      const std::vector<s2_coord> c = ring.controlPoints().coords();
      if (std::fabs(SignedRingArea(c)) == 0) continue;
      bool inside = true;
      // One vertex outside the shell is enough to drop the whole hole. The test looks at control
      // points, not at the edges between them.
      for (const s2_coord &v : c)
        if (PointInRingXY(v.x, v.y, shell) == 0) inside = false;
      if (inside) holes.push_back(ring);
    }
    out.push_back(s2_polygon(p.exterior(), holes));
  }
  // Points and curves have to be collected again here, since the rebuilt list holds polygons alone
  // and they would otherwise be lost.
  if (g.getType() == kS2Mixed) {
    std::vector<s2_geometry> parts;
    if (!g.getAllPoints().isEmpty()) parts.push_back(g.getAllPoints());
    if (!g.getAllCurves().isEmpty()) parts.push_back(g.getAllCurves());
    parts.push_back(s2_multipolygon(out));
    return s2_multifeaturegeometry(parts);
  }
  return s2_multipolygon(out);
}

}  // namespace

// ---- Settings and estimates -------------------------------------------------------------------

void SetTopologyMemoryShare(double share) {
  // Shares outside 0 to 1 are ignored and the previous one stays. A session that has already
  // worked out its memoryBudget keeps that figure after a change here.
  if (share > 0 && share <= 1) g_memoryShare = share;
  else if (share == 0) g_memoryShare = -1;  // read the setting again
}

double GetTopologyMemoryShare() {
  if (g_memoryShare < 0) {
    // "TopologyMemoryPercent" of the common settings: the percentage of the available
    // memory a session may fill before it is run (20 unless set, 1 to 100).
    PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 20, "TopologyMemoryPercent",
                        kRegReadNumber);
    // A percentage of 35 gives a share of 0.35. Values outside 1 to 100 fall back to 0.2, which
    // matches the default of 20 passed above.
    const std::uint32_t percent = ReadRegistryValue(nullptr, 0);
    g_memoryShare = percent >= 1 && percent <= 100 ? percent / 100.0 : 0.2;
  }
  return g_memoryShare;
}

std::int64_t TopologyMemoryBudget() {
  return static_cast<std::int64_t>(static_cast<double>(AvailableMemory()) * GetTopologyMemoryShare());
}

// Gives the estimate for one geometry with the same weights AddTopologyItem and
// TopologyNearMemoryLimit use; the three must change together. A polygon with one hole and 10
// vertices has two rings, so it comes to 2 * 600 + 360 + 10 * 144 = 3000.
std::int64_t TopologyGeometryEstimate(const s2_geometry &g) {
  std::int32_t areas = 0, lines = 0, vertices = 0;
  ClassifyServerGeometry(g, &areas, &lines, &vertices);
  return (static_cast<std::int64_t>(areas) + lines) * 600 + 360 + static_cast<std::int64_t>(vertices) * 144;
}

// Linear units convert directly. Degrees have no fixed length, so a conversion to or from them
// goes through metres and kMetresPerDegree. ConvertUnits takes the target unit before the value
// and the source unit after it.
double DistanceInCoordUnits(const CoordSys *cs, double value, int units) {
  const int csUnits = CoordSysUnits(cs);
  if (csUnits == units) return value;
  if (csUnits == kUnitDegree) {
    double metres = value;
    ConvertUnits(&metres, kUnitMeter, value, units);
    return metres / kMetresPerDegree;
  }
  if (units == kUnitDegree) {
    double out = value * kMetresPerDegree;
    ConvertUnits(&out, csUnits, out, kUnitMeter);
    return out;
  }
  double out = value;
  ConvertUnits(&out, csUnits, value, units);
  return out;
}

double AreaInCoordUnits(const CoordSys *cs, double value, int areaUnits) {
  const int csArea = AreaUnitOf(CoordSysUnits(cs));
  if (csArea == areaUnits) return value;
  if (csArea == kUnitSqDegree) {
    double sqm = value;
    ConvertUnits(&sqm, kUnitSqMeter, value, areaUnits);
    // An area scales with the square of the length factor, hence the division by metres per degree
    // twice.
    return sqm / (kMetresPerDegree * kMetresPerDegree);
  }
  double out = value;
  ConvertUnits(&out, csArea, value, areaUnits);
  return out;
}

// ---- Conversions ------------------------------------------------------------------------------

int ObjectToSpatialObjects(const ObjectRecord *object, const CoordSys *cs, s2_geometry *out) {
  ObjectToGeometry holder{object, cs, s2_geometry()};
  const bool ok = ConvertS2Geometry(&holder);
  *out = holder.geometry;
  // The geometry has been handed over whether or not the conversion succeeded, so callers must go
  // by the return value before using it.
  return ok ? 1 : 0;
}

int SpatialObjectToObject(const s2_geometry &g, const CoordSys *cs, ObjectHandle *out) {
  GeometryToObject holder{nullptr, nullptr, cs, g};
  bool ok = false;
  try {
    ok = ObjectFromS2Geometry(&holder);
  } catch (const s2_geometryException &) {
    ok = false;
  }
  if (!ok) {
    // A failed conversion may leave a partly built object in the holder. It is freed here and the
    // caller gets null; on success the handle passes to the caller.
    FreeObject(&holder.handle);
    *out = nullptr;
    return 0;
  }
  *out = holder.handle;
  return 1;
}

void GeometryExtentToIntRect(const s2_geometry &g, const CoordSys *cs, IntRect *out) {
  if (g.isEmpty()) {
    SetEmptyIntRect(out);
    return;
  }
  const s2_envelope e = g.getEnvelope();
  DblRect d{e.minX, e.minY, e.maxX, e.maxY};
  CoordsToIntRect(&d, out, cs);
  NormalizeIntRect(out);
}

// Returns 3 for areas, 2 for lines and 1 for points when the geometry holds one kind, and 0 when
// it is empty or mixes kinds. The counts are filled in either case, and each output pointer may be
// null.
int ClassifyServerGeometry(const s2_geometry &g, std::int32_t *areaParts, std::int32_t *lineParts,
                           std::int32_t *vertices) {
  const s2_geometry polys = g.getAllPolygons(), curves = g.getAllCurves(), points = g.getAllPoints();
  std::int32_t rings = 0;
  // Every ring counts as an area part, holes included: a polygon with two holes adds 3.
  for (int i = 0; i < polys.nPolygons(); ++i) rings += 1 + polys.getPolygon(i).nHoles();
  if (areaParts) *areaParts = rings;
  if (lineParts) *lineParts = curves.nCurves();
  // The vertex count is capped at the largest 32-bit signed value, so a huge geometry cannot turn
  // into a negative count.
  if (vertices) *vertices = static_cast<std::int32_t>(std::min<std::size_t>(g.vertexCount(), 0x7FFFFFFF));
  const int kinds = (polys.isEmpty() ? 0 : 1) + (curves.isEmpty() ? 0 : 1) + (points.isEmpty() ? 0 : 1);
  if (kinds != 1) return 0;
  if (!polys.isEmpty()) return 3;
  if (!curves.isEmpty()) return 2;
  return 1;
}

void ApplyStyleBlockToObject(ObjectRecord *object, const ObjectStyleBlock *styles) {
  if (object && styles) SetObjectStyle(object, styles);
}

// ---- Source-id lists --------------------------------------------------------------------------

void FreeSourceIdList(SourceIdList **list) {
  if (!list) return;
  delete *list;
  *list = nullptr;
}

// Tests a range of operation codes, so this depends on the order of the enumeration. An operation
// inserted between kTopoSplit and kTopoOverlayNodes is treated as one that tells cutters apart.
static bool CountsCutters(int operation) { return operation >= kTopoSplit && operation <= kTopoOverlayNodes; }

// Finds the first entry that is not a cutter. With kinds 2, 1, 2 in a cutting operation it reports
// the second entry and sets hasCutter to 1. For other operations kind 2 has no special meaning and
// the very first entry is taken. An empty or null list returns 0 and leaves all outputs untouched.
int SourceIdListFirst(const SourceIdList *list, std::int32_t *kind, std::int32_t *id, int *hasCutter) {
  if (!list || list->entries.empty()) return 0;
  if (hasCutter) *hasCutter = 0;
  const bool skipCutters = CountsCutters(list->operation);
  bool found = false;
  for (const SourceIdEntry &e : list->entries) {
    if (skipCutters && e.kind == 2) {
      if (hasCutter) *hasCutter = 1;
      continue;
    }
    if (!found) {
      if (kind) *kind = e.kind;
      if (id) *id = e.id;
      found = true;
      // Where cutters matter the loop runs on after the hit, because a cutter may come later in
      // the list and must still set hasCutter.
      if (!skipCutters) break;
    }
  }
  return found ? 1 : 0;
}

std::int32_t SourceIdListCount(const SourceIdList *list) {
  return list ? static_cast<std::int32_t>(list->entries.size()) : 0;
}

// An index out of range, or a null list, returns 0 and leaves the outputs as they were. Cutter
// entries are included here, unlike in SourceIdListFirst, and are marked through isCutter.
int SourceIdListEntry(const SourceIdList *list, std::int32_t index, std::int32_t *kind, std::int32_t *id,
                      int *isCutter) {
  if (!list || index < 0 || index >= SourceIdListCount(list)) return 0;
  const SourceIdEntry &e = list->entries[static_cast<std::size_t>(index)];
  if (kind) *kind = e.kind;
  if (id) *id = e.id;
  if (isCutter) *isCutter = CountsCutters(list->operation) && e.kind == 2 ? 1 : 0;
  return 1;
}

// ---- Sessions ---------------------------------------------------------------------------------

bool IsLiveTopologySession(const TopologySession *s) { return s && s->mark == kTopologySessionMark; }

// Builds a session the caller must release with FreeTopologySession. The output is null after any
// failure reported by a return of 0. A coordinate system is required because all widths,
// tolerances and rectangles are expressed in it, and it is copied into the session.
int InitTopologySession(TopologySession **out, int mixingAllowed, int nonAreaGroup2, const CoordSys *cs,
                        std::int32_t expectedCount) {
  if (!out) return 0;
  *out = nullptr;
  if (!cs) return 0;
  TopologySession *s = new (std::nothrow) TopologySession();
  if (!s) {
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return 0;
  }
  s->coordSys = *cs;
  s->group1.mixingAllowed = mixingAllowed ? 1 : 0;
  s->group2.mixingAllowed = 0;
  s->nonAreaGroup2 = nonAreaGroup2 ? 1 : 0;
  s->resolution = GetCurveResolution() + 1;
  // One more than the current curve resolution. AddObjectToTopology passes this value for lines
  // and arcs and takes the 1 off again for other shapes: with a current resolution of 12 those get
  // 13 and 12.
  s->conversionResolution = GetCurveResolution() + 1;
  s->postErrors = 1;
  // mixingAllowed must be set before this call, which preserves it while clearing the rest of the
  // group.
  ClearGroup(&s->group1);
  ClearGroup(&s->group2);
  CopyCurrentStyles(s);
  InitTopologyTolerances(&s->tolerances);
  s->progressTotal = s->progressStep = 1;
  s->progressFraction = 0.1;
  // Until the mark is set the other session functions refuse the session, so it comes after the
  // fields have their starting values.
  s->mark = kTopologySessionMark;
  // 0 until a batch first asks whether the session is near its limit: the machine's
  // available memory is read then, not for every session made (most hold one object).
  s->memoryBudget = 0;
  // The expected count is a hint for reserving space, clamped to 0 and kMaxTopologyObjects. It
  // does not limit how many items can be added.
  s->expectedCount = std::min(std::max(expectedCount, 0), kMaxTopologyObjects);
  s->items.reserve(static_cast<std::size_t>(s->expectedCount) + 3);
  *out = s;
  return 1;
}

// Empties the session for another run with the same setup. The coordinate system, tolerances,
// buffer width, progress settings and memory budget stay, as does the mixing rule of each group.
void ResetTopologySession(TopologySession *s) {
  if (!IsLiveTopologySession(s)) return;
  // Items hold pointers to the session's clip, so they go before the clip is replaced.
  s->items.clear();
  s->clip = s2_geometry();
  s->hasClip = 0;
  ClearGroup(&s->group1);
  ClearGroup(&s->group2);
  s->largestEstimate = 0;
  CopyCurrentStyles(s);
}

void FreeTopologySession(TopologySession **session) {
  if (!session || !*session) return;
  TopologySession *s = *session;
  // Only a session that carries the mark is deleted. The caller's pointer is set to null in both
  // cases, so a second call with the same variable does nothing.
  if (IsLiveTopologySession(s)) {
    ResetTopologySession(s);
    s->mark = 0;
    delete s;
  }
  *session = nullptr;
}

// Converts an object to a geometry and passes it to AddTopologyItem. Regions, polylines, points,
// multipoints and collections go in directly, the rest through a temporary poly object that is
// freed here. A return of 1 does not prove an item was added, since an empty geometry also
// succeeds; compare the counts if that matters.
int AddObjectToTopology(TopologySession *s, const ObjectRecord *object, int toGroup2, int kind, std::int32_t id,
                        int flag, int cleanHoles, const BufferWidthBlock *ownWidth) {
  if (!IsLiveTopologySession(s) || !object) return 0;
  ObjectHandle converted = nullptr;
  const ObjectRecord *use = object;
  switch (object->type) {
    case kObjRegion: case kObjPolyline: case kObjPoint: case kObjMultipoint: case kObjCollection:
      break;
    case kObjLine: case kObjArc:
      converted = ConvertToPolyObject(object, 0, s->conversionResolution);
      if (!converted) return 0;
      use = converted;
      break;
    case kObjText: {
      // A text goes in as its rectangle.
      ObjectHandle rect = nullptr;
      ObjectRecord *rr = nullptr;
      if (!NewObject(&rect, &rr, kObjRect, 0)) return 0;
      rr->mbr = object->mbr;
      converted = ConvertToPolyObject(rr, 1, s->conversionResolution - 1);
      FreeObject(&rect);
      if (!converted) return 0;
      use = converted;
      break;
    }
    default:
      converted = ConvertToPolyObject(object, 1, s->conversionResolution - 1);
      if (!converted) return 0;
      use = converted;
      break;
  }
  s2_geometry g;
  const int ok = ObjectToSpatialObjects(use, &s->coordSys, &g);
  FreeObject(&converted);
  if (!ok) return 0;
  if (g.isEmpty()) return 1;
  if (cleanHoles) g = CleanHoles(g);
  // Styles are read from the original object, not from the converted one. The id is a local copy,
  // so a change of sign reaches the stored item but not the caller. Cutters do not contribute
  // styles.
  if (!toGroup2) TrackStyles(s, object, &id);
  // The original type is passed on, so an arc is still classed as a line and a text as an area
  // when the group checks for mixing.
  return AddTopologyItem(s, g, toGroup2, kind, id, flag, ownWidth, object->type);
}

int AddTopologyItem(TopologySession *s, const s2_geometry &geometry, int toGroup2, int kind, std::int32_t id,
                    int flag, const BufferWidthBlock *ownWidth, int objectType) {
  if (!IsLiveTopologySession(s)) return 0;
  TopologyItem item;
  item.geometry = geometry;
  item.callerFlag = flag;
  std::int32_t areas = 0, lines = 0, vertices = 0;
  const int cls = ClassifyServerGeometry(geometry, &areas, &lines, &vertices);
  if (geometry.isEmpty()) return 1;
  // Group 2 takes pure areas unless the session was made with nonAreaGroup2. A geometry of mixed
  // kinds has class 0 and is refused as well, even if it contains areas.
  if (toGroup2 && cls != 3 && !s->nonAreaGroup2) {
    if (s->postErrors) PostError(4, kMsgNotAnAreaForCutting, nullptr, nullptr);
    return 0;
  }
  // A negative type means the caller has a bare geometry, so the type is derived from its class.
  // Two points give kObjMultipoint, and points together with a polygon give kObjCollection.
  if (objectType < 0) {
    objectType = cls == 1 ? (geometry.getType() == kS2Point ? kObjPoint : kObjMultipoint)
                 : cls == 2 ? kObjPolyline
                 : cls == 3 ? kObjRegion
                            : kObjCollection;
  }
  item.objectType = objectType;
  item.kind = toGroup2 ? 2 : kind;
  item.id = id;
  item.cutterId = toGroup2 ? id : -1;
  IntRect rect;
  GeometryExtentToIntRect(geometry, &s->coordSys, &rect);
  item.rect[0] = rect.x1;
  item.rect[1] = rect.y1;
  item.rect[2] = rect.x2;
  item.rect[3] = rect.y2;
  const std::int64_t estimate = (static_cast<std::int64_t>(areas) + lines) * 600 + 360 +
                                static_cast<std::int64_t>(vertices) * 144;
  s->largestEstimate = std::max(s->largestEstimate, estimate);

  TopologyGroup *group = toGroup2 ? &s->group2 : &s->group1;
  const int newKind = KindOfType(objectType);
  // The first item sets the group's type and later ones are measured against it. A collection
  // after any other item counts as mixed, even after another collection. A collection that comes
  // first marks the group mixed but is still accepted.
  if (group->objectCount > 0 && (KindOfType(group->firstType) != newKind || objectType == kObjCollection)) {
    group->mixed = 1;
    if (!group->mixingAllowed) return 0;
  } else if (group->objectCount == 0) {
    group->firstType = static_cast<std::uint8_t>(objectType);
    if (objectType == kObjCollection) group->mixed = 1;
  }

  if (ownWidth) {
    item.hasOwnWidth = 1;
    // A width is turned into a segment when the session asks for it or when it is measured on the
    // sphere. Its length in integer coordinates depends on the place, so it is measured at the
    // centre of the item's rectangle and may differ between x and y.
    const bool segment = s->widthAsSegment || ownWidth->distanceType == kMeasureSpherical;
    if (segment) {
      IntPoint centre;
      IntRectCenterSafe(&rect, &centre);
      double dx = 0, dy = 0;
      if (ownWidth->width != 0)
        SetIntSegmentLength(&centre, std::fabs(ownWidth->width), &dx, &dy, &s->coordSys, ownWidth->units,
                            ownWidth->distanceType);
      // The segment is measured with the absolute width and the sign is put back afterwards, so a
      // negative width stays negative in both directions.
      item.ownXWidth = std::fabs(dx) * (ownWidth->width < 0 ? -1 : 1);
      item.ownYWidth = std::fabs(dy) * (ownWidth->width < 0 ? -1 : 1);
      item.ownWidth = item.ownYWidth;
      item.ownWidthKind = 1;
      // Two items with the same nominal width can still get different x lengths because their
      // centres differ. Comparing with the first stored one catches that.
      if (!s->firstWidthStored) {
        s->firstWidthStored = 1;
        s->firstXWidth = item.ownXWidth;
        s->firstYWidth = item.ownYWidth;
      } else if (item.ownXWidth != s->firstXWidth) {
        s->widthsDiffer = 1;
      }
    } else {
      item.ownWidth = DistanceInCoordUnits(&s->coordSys, ownWidth->width, ownWidth->units);
      item.ownWidthKind = 0;
    }
    // The comparison uses the session's settings as they are now, so SetTopologyBufferWidth has to
    // be called before items with their own widths are added.
    if (ownWidth->width != s->width || ownWidth->units != s->widthUnits || ownWidth->resolution != s->resolution)
      s->widthsDiffer = 1;
  } else {
    s->someWithoutWidth = 1;
  }
  if (s->hasClip) {
    // The item points at the clip inside the session and does not copy it, so the session must
    // outlive the item and stay at its address. Items added before the clip was set do not get it.
    item.clip = &s->clip;
    item.clipKind = 2;
  }
  try {
    s->items.push_back(item);
  } catch (...) {
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return 0;
  }
  // The totals change after the item is stored, so a failed allocation leaves them in step with
  // the list.
  group->objectCount += 1;
  group->vertexSum += vertices;
  group->partSum += areas + lines;
  UnionIntRect(&group->rect, &rect);
  return 1;
}

// Returns an item as a new object owned by the caller, with the session's stored styles if any
// were taken from sources. If the conversion fails the item stays, even with remove set. The id
// comes back as stored, so it may be negated by TrackStyles.
int GetTopologyItem(TopologySession *s, std::int32_t index, int remove, ObjectHandle *object, std::int32_t *id,
                    int *isGroup2) {
  if (!IsLiveTopologySession(s) || index < 0 || index >= static_cast<std::int32_t>(s->items.size())) return 0;
  const TopologyItem &item = s->items[static_cast<std::size_t>(index)];
  if (object) {
    *object = nullptr;
    if (!SpatialObjectToObject(item.geometry, &s->coordSys, object)) return 0;
    if (s->anyStyleStored) ApplyStyleBlockToObject(*object, &s->styles);
  }
  if (id) *id = item.id;
  if (isGroup2) *isGroup2 = item.isCutter() ? 1 : 0;
  if (remove) {
    TopologyGroup *group = item.isCutter() ? &s->group2 : &s->group1;
    std::int32_t areas = 0, lines = 0, vertices = 0;
    // Counting again with the function used when adding takes off exactly what was put on. This
    // must precede the erase, which invalidates the item reference.
    ClassifyServerGeometry(item.geometry, &areas, &lines, &vertices);
    group->objectCount -= 1;
    group->vertexSum -= vertices;
    group->partSum -= areas + lines;
    // Later items move down by one, so a caller emptying the session should keep asking for index
    // 0 or work from the end.
    s->items.erase(s->items.begin() + index);
  }
  return 1;
}

void RemoveTopologyTargets(TopologySession *s) {
  if (!IsLiveTopologySession(s)) return;
  s->items.erase(std::remove_if(s->items.begin(), s->items.end(),
                                [](const TopologyItem &it) { return !it.isCutter(); }),
                 s->items.end());
  s->largestEstimate = 0;
  // The largest item may have been a target, so the maximum is taken afresh from the cutters that
  // remain.
  for (const TopologyItem &it : s->items)
    s->largestEstimate = std::max(s->largestEstimate, TopologyGeometryEstimate(it.geometry));
  ClearGroup(&s->group1);
  // With the flags cleared, the next batch of targets supplies the styles anew and is not compared
  // with the batch just removed.
  s->anyStyleStored = s->linePenStored = s->borderPenStored = s->symbolStored = s->areaStylesStored = 0;
}

bool TopologyTargetsOverlap(const TopologySession *s, const IntRect *rect) {
  if (!IsLiveTopologySession(s) || !rect || s->group1.objectCount == 0) return false;
  // The group's rectangle covers its targets, so a miss here rules all of them out without a walk
  // through the items. A hit proves nothing, because the rectangle may span gaps between them.
  if (!IntRectsOverlap(&s->group1.rect, rect)) return false;
  for (const TopologyItem &it : s->items) {
    if (it.kind != 1 || it.isCutter()) continue;
    IntRect r{it.rect[0], it.rect[1], it.rect[2], it.rect[3]};
    if (IntRectsOverlap(&r, rect)) return true;
  }
  return false;
}

std::int32_t TopologyItemCount(const TopologySession *s) {
  return IsLiveTopologySession(s) ? s->group1.objectCount + s->group2.objectCount : 0;
}
std::int32_t TopologyGroup1Count(const TopologySession *s) {
  return IsLiveTopologySession(s) ? s->group1.objectCount : 0;
}
std::int32_t TopologyGroup2Count(const TopologySession *s) {
  return IsLiveTopologySession(s) ? s->group2.objectCount : 0;
}

// Says whether a batch should be run before more is added. Two items of one ring and 100 vertices
// each come to 2 * 600 + 200 * 144 + 2 * 360 = 30720, and this sum is set against the budget.
bool TopologyNearMemoryLimit(const TopologySession *s) {
  if (!IsLiveTopologySession(s)) return false;
  std::int64_t parts = static_cast<std::int64_t>(s->group1.partSum) + s->group2.partSum;
  std::int64_t vertices = static_cast<std::int64_t>(s->group1.vertexSum) + s->group2.vertexSum;
  std::int64_t objects = static_cast<std::int64_t>(s->group1.objectCount) + s->group2.objectCount;
  // The clip takes memory too, so it is counted as one more object, but it does not count towards
  // the held items checked below.
  if (s->hasClip) {
    std::int32_t a = 0, l = 0, v = 0;
    ClassifyServerGeometry(s->clip, &a, &l, &v);
    parts += a + l;
    vertices += v;
    objects += 1;
  }
  const std::int64_t estimate = parts * 600 + vertices * 144 + objects * 360;
  const std::int32_t held = s->group1.objectCount + s->group2.objectCount;
  // With one item or none, running early would not split the work, so the limit is not reported.
  if (held <= 1) return false;
  // Sessions are made by InitTopologySession, never const themselves.
  if (s->memoryBudget <= 0) const_cast<TopologySession *>(s)->memoryBudget = TopologyMemoryBudget();
  // Over budget is not enough: if one item makes up more than 90 percent of the estimate, the
  // answer is still false. With an estimate of 1000000 and a largest item of 950000, the others
  // account for just 50000.
  return estimate > s->memoryBudget &&
         static_cast<double>(s->largestEstimate) <= 0.9 * static_cast<double>(estimate);
}

void SetTopologyProgress(TopologySession *s, const OperationProgress *progress, std::int32_t total,
                         std::int32_t step) {
  if (!IsLiveTopologySession(s)) return;
  // A null progress turns reporting off and leaves the earlier block in place, while the totals
  // are replaced either way.
  s->progressEnabled = progress ? 1 : 0;
  if (progress) s->progress = *progress;
  s->progressTotal = total;
  s->progressStep = step;
}

void AddTopologyProgressTotals(TopologySession *s, int, std::int32_t total, std::int32_t step) {
  if (!IsLiveTopologySession(s)) return;
  // Adds to what is there. A new session starts at 1 for both, so adding a total of 10 gives 11
  // unless SetTopologyProgress has set other values first.
  s->progressTotal += total;
  s->progressStep += step;
}

void SetTopologyBufferWidth(TopologySession *s, double width, int units, int method, std::int32_t resolution,
                            int asSegment, int bufferMode) {
  if (!IsLiveTopologySession(s)) return;
  s->width = width;
  s->widthUnits = static_cast<std::int16_t>(units);
  s->widthMethod = method;
  s->resolution = resolution;
  s->widthAsSegment = asSegment ? 1 : 0;
  s->bufferMode = static_cast<std::uint16_t>(bufferMode);
}

int SetTopologyTolerances(TopologySession *s, const TopologyToleranceSettings *t) {
  if (!t) return 0;
  if (!IsLiveTopologySession(s)) return 1;
  TopologyTolerances &block = s->tolerances;
  const CoordSys *cs = &s->coordSys;
  if (t->enabled) {
    // A distance of 0 or less means the default for this pair, while the second pair below falls
    // back to 0. With reuse set, distance1 takes the converted distance2 and its own setting is
    // ignored.
    const double two = t->distance2 > 0 ? DistanceInCoordUnits(cs, t->distance2, t->units) : block.defaultDistance;
    block.distance2 = two;
    if (t->reuse) block.distance1 = two;
    else block.distance1 = t->distance1 > 0 ? DistanceInCoordUnits(cs, t->distance1, t->units) : block.defaultDistance;
  }
  if (t->secondEnabled) {
    block.distance3 = t->distance3 > 0 ? DistanceInCoordUnits(cs, t->distance3, t->secondUnits) : 0;
    block.distance4 = t->distance4 > 0 ? DistanceInCoordUnits(cs, t->distance4, t->secondUnits) : 0;
  }
  // Unlike the distances, which keep their values when their switch is off, the area tolerance is
  // rewritten by each call and becomes 0 when it is not enabled.
  block.area = t->areaEnabled && t->area > 0 ? AreaInCoordUnits(cs, t->area, t->areaUnits) : 0;
  return 1;
}

}  // namespace cv
