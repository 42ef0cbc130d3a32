// Objects Snap: the rows' objects go into one topology session with the snap, thin and
// cull tolerances, and each result replaces the object of the row it came from. Areas
// snap with one tolerance for nodes and segments alike (so that shared boundaries meet
// exactly); lines use the node and the segment tolerance each.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "tables/metadata/table_metadata.h"
#include "objects/topology_session.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct SnapResults {
  const CoordSys *cs = nullptr;
  std::map<std::int32_t, ObjectHandle> objects;
  ~SnapResults() {
    for (auto &e : objects) FreeObject(&e.second);
  }
};

int TakeSnapResult(void *context, ObjectHandle *object, const geom::s2_geometry *, SourceIdList **sources) {
  auto *r = static_cast<SnapResults *>(context);
  if (!object || !*object || !sources || !*sources) return 1;
  std::int32_t kind = 0, id = 0;
  int cutter = 0;
  if (!SourceIdListFirst(*sources, &kind, &id, &cutter) || id == 0) return 1;
  if (id < 0) id = -id;
  ObjectHandle &slot = r->objects[id];
  if (slot) {
    // A second piece of the same row: the row keeps both.
    ObjectHandle both = CombineObjects(slot, *object, r->cs);
    if (!both) return 0;
    FreeObject(&slot);
    slot = both;
    FreeObject(object);
    *object = nullptr;
    return 1;
  }
  slot = *object;
  *object = nullptr;
  return 1;
}

std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

}  // namespace

int WriteSnapSettingsMetadata(TableRecord *table, const SnapSettings &s) {
  const std::pair<const char *, std::string> entries[] = {
      {"\\Snap\\Tolerance", s.tolerance ? "TRUE" : "FALSE"},
      {"\\Snap\\Tolerance\\Node", Number(s.nodeDistance)},
      {"\\Snap\\Tolerance\\Vector", Number(s.vectorDistance)},
      {"\\Snap\\Tolerance\\Units", std::to_string(s.toleranceUnits)},
      {"\\Snap\\Thin", s.thin ? "TRUE" : "FALSE"},
      {"\\Snap\\Thin\\Bend", Number(s.bend)},
      {"\\Snap\\Thin\\Distance", Number(s.thinDistance)},
      {"\\Snap\\Thin\\Units", std::to_string(s.thinUnits)},
      {"\\Snap\\Cull", s.cull ? "TRUE" : "FALSE"},
      {"\\Snap\\Cull\\Area", Number(s.cullArea)},
      {"\\Snap\\Cull\\Units", std::to_string(s.cullUnits)},
  };
  for (const auto &e : entries)
    if (!SetTableMetadata(table, e.first, e.second.c_str())) return 0;
  return 1;
}

int RunSnapOperation(OperationRows *source, const SnapSettings &settings) {
  if (!source || !source->table) return 0;
  TableRecord *table = source->table;
  if (!OutputTableWritable(table)) return 0;
  CoordSys cs{};
  GetTableCoordSys(table, &cs);
  std::vector<std::int32_t> rows;
  std::vector<ObjectHandle> objects;
  struct FreeAll {
    std::vector<ObjectHandle> *v;
    ~FreeAll() {
      for (ObjectHandle &h : *v) FreeObject(&h);
    }
  } freeAll{&objects};
  int areas = 0, others = 0;
  for (std::int32_t id : OperationRowIds(source)) {
    ObjectHandle h = ReadRowObject(table, id);
    if (!h) continue;
    if (h->type == kObjText || h->type == kObjFrame) {
      FreeObject(&h);
      PostError(4, kMsgProcSnapType, nullptr, nullptr);
      return 0;
    }
    (IsAreaObject(h->type) ? areas : others) += 1;
    rows.push_back(id);
    objects.push_back(h);
  }
  if (areas && others) {
    PostError(4, kMsgProcSnapMixed, nullptr, nullptr);
    return 0;
  }
  if (rows.empty()) return 1;
  TopologySession *s = nullptr;
  if (!InitTopologySession(&s, 1, 0, &cs, static_cast<std::int32_t>(rows.size()) + 1)) return 0;
  TopologyToleranceSettings t{};
  t.enabled = static_cast<std::uint16_t>(settings.tolerance);
  t.distance1 = settings.nodeDistance;
  t.distance2 = settings.vectorDistance;
  // Areas: one tolerance for nodes and segments, the larger of the two given.
  if (areas) {
    t.distance2 = settings.vectorDistance > settings.nodeDistance ? settings.vectorDistance : settings.nodeDistance;
    t.reuse = 1;
  }
  t.units = static_cast<std::int16_t>(settings.toleranceUnits);
  t.secondEnabled = static_cast<std::uint16_t>(settings.thin);
  t.distance3 = settings.bend;
  t.distance4 = settings.thinDistance;
  t.secondUnits = static_cast<std::int16_t>(settings.thinUnits);
  t.areaEnabled = static_cast<std::uint16_t>(settings.cull);
  t.area = settings.cullArea;
  t.areaUnits = static_cast<std::int16_t>(settings.cullUnits);
  int ok = SetTopologyTolerances(s, &t);
  for (std::size_t i = 0; ok && i < rows.size(); ++i)
    if (!AddObjectToTopology(s, objects[i], 0, 1, rows[i], 1, 1, nullptr)) {
      PostRowError(kMsgProcRowRefused, rows[i], table);
      ok = 0;
    }
  SnapResults results;
  results.cs = &cs;
  std::int32_t stats[3] = {0, 0, 0};
  if (ok && !RunTopologyWithCallback(s, kTopoSnap, TakeSnapResult, &results, stats)) ok = 0;
  FreeTopologySession(&s);
  if (!ok) return 0;
  FieldUpdateList none;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto found = results.objects.find(rows[i]);
    // A row the snap gives nothing for keeps its object: a ring along one line comes back
    // as an object of no kind, which written would take the row's object away.
    if (found == results.objects.end() || !found->second || found->second->type == kObjNone ||
        IsObjectEmpty(found->second))
      continue;
    CopyObjectStyle(found->second, objects[i]);
    if (!UpdateResultRow(table, rows[i], &none, found->second)) {
      PostRowError(kMsgProcRowNotWritten, rows[i], table);
      ok = 0;
    }
  }
  return ok;
}

}  // namespace cv
