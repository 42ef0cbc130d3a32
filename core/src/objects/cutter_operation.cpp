// Create Cutter: the selected lines become one region that cuts the editing target's
// objects in two. The lines are noded into one line, carried out to the bounds of the
// target objects whose bounds the line meets, and the side of that box on one side of
// the line is written as a new row of the target table and selected, ready to be the
// cutter of an Objects Split. Targets the line does not reach leave the editing target.
#include <cstdint>
#include <vector>

#include "coordsys.h"
#include "error_stack.h"
#include "object_operations.h"
#include "object_processing.h"
#include "object_processing_internal.h"
#include "open_tables.h"
#include "platform/geometry/geometry_operations.h"
#include "queries.h"
#include "row_edit.h"
#include "topology_session.h"

namespace cv {

namespace {

// What a target object must be to take part: anything with nodes, points, multipoints
// and collections.
bool TargetTakesPart(int type) {
  return CanConvertToPoly(type) || type == kObjPoint || type == kObjMultipoint || type == kObjCollection;
}

// Whether the noded lines make one line without branches: every node ends at most two
// pieces, and the pieces all hang together. Two lines that never meet, or a line that
// crosses another, would cut the box into pieces no side of "the line" describes.
bool IsOneLine(const geom::s2_geometry &lines) {
  const geom::s2_geometry curves = lines.getAllCurves();
  const int n = curves.nCurves();
  if (n == 0) return false;
  std::vector<geom::s2_coord> ends;  // distinct end nodes
  std::vector<int> degree;
  std::vector<int> parent;  // union-find over the end nodes
  auto find = [&parent](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  auto node = [&](const geom::s2_coord &c) {
    for (std::size_t i = 0; i < ends.size(); ++i)
      if (ends[i].equalsXY(c)) return static_cast<int>(i);
    ends.push_back(c);
    degree.push_back(0);
    parent.push_back(static_cast<int>(parent.size()));
    return static_cast<int>(ends.size() - 1);
  };
  for (int i = 0; i < n; ++i) {
    const geom::s2_coordList points = curves.getCurve(i).asLineString().controlPoints();
    if (points.size() < 2) continue;
    const int a = node(points[0]), b = node(points[points.size() - 1]);
    ++degree[a];
    ++degree[b];
    parent[find(a)] = find(b);
  }
  if (ends.empty()) return false;
  int loose = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (degree[i] > 2) return false;
    if (degree[i] == 1) ++loose;
    if (find(static_cast<int>(i)) != find(0)) return false;
  }
  return loose == 2 || loose == 0;
}

}  // namespace

int RunCreateCutterOperation(OperationRows *source, TableRecord *target, const std::vector<std::int32_t> &targetRows) {
  if (!source || !source->table || !target) return 0;
  CoordSys cs{};
  GetTableCoordSys(target, &cs);
  TableTransform toTarget;
  toTarget.Init(source->table, target);

  // The lines, in the target's system, noded into one object.
  TopologySession *session = nullptr;
  const std::vector<std::int32_t> ids = OperationRowIds(source);
  if (!InitTopologySession(&session, 1, 0, &cs, static_cast<std::int32_t>(ids.size() + targetRows.size())))
    return 0;
  int ok = 1;
  for (std::int32_t row : ids) {
    HeldObject o(ReadRowObject(source->table, row));
    if (!o.record) {
      PostRowError(kMsgProcRowUnreadable, row, source->table);
      ok = 0;
      break;
    }
    if (!IsLinearObject(o.record->type)) {
      PostError(4, kMsgProcCutterLineType, nullptr, nullptr);
      ok = 0;
      break;
    }
    toTarget.Apply(o.record);
    if (!AddObjectToTopology(session, o.record, 0, 1, row, 1, 0, nullptr)) {
      PostRowError(kMsgProcRowRefused, row, source->table);
      ok = 0;
      break;
    }
  }
  ObjectHandle lineHandle = nullptr;
  if (ok && (!GetTopologyResultObject(session, kTopoNoding, &lineHandle, 0) || !lineHandle)) {
    PostError(4, kMsgProcCutterNotJoined, nullptr, nullptr);
    ok = 0;
  }
  FreeTopologySession(&session);
  if (!ok) return 0;
  HeldObject line(lineHandle);
  geom::s2_geometry lineShape;
  if (!ObjectToSpatialObjects(line.record, &cs, &lineShape)) {
    PostError(4, kMsgProcCutterNotJoined, nullptr, nullptr);
    return 0;
  }
  if (!IsOneLine(lineShape)) {
    PostError(4, kMsgProcCutterNotMade, nullptr, nullptr);
    return 0;
  }

  // The targets whose bounds the line meets make the box; the others leave the target.
  IntRect box{};
  SetEmptyIntRect(&box);
  OperationRows missed;  // owns its list
  missed.table = target;
  if (!RowIdListCreate(&missed.rows)) return 0;
  for (std::int32_t row : targetRows) {
    HeldObject o(ReadRowObject(target, row));
    if (!o.record) {
      PostRowError(kMsgProcRowUnreadable, row, target);
      return 0;
    }
    if (!TargetTakesPart(o.record->type)) {
      PostError(4, kMsgProcTargetType, nullptr, nullptr);
      return 0;
    }
    DblRect d{};
    IntRectToCoords(&o.record->mbr, &d, &cs);
    geom::s2_coordList corners;
    for (const auto &c : {std::pair{d.x1, d.y1}, {d.x2, d.y1}, {d.x2, d.y2}, {d.x1, d.y2}, {d.x1, d.y1}})
      corners.push_back(geom::s2_coord(c.first, c.second));
    const geom::s2_polygon bounds(geom::s2_ring(corners), {});
    if (geom::GeomIntersects(bounds, lineShape) == 1) UnionIntRect(&box, &o.record->mbr);
    else RowIdListAdd(&missed.rows, row);
  }

  ObjectHandle cutter = nullptr;
  if (!SplitAreaByLine(line.record, &box, &cs, &cutter) || !cutter) {
    PostError(4, kMsgProcCutterNotMade, nullptr, nullptr);
    return 0;
  }
  HeldObject made(cutter);
  RemoveEditTargetRows(target, &missed.rows);
  ClearSelection();
  std::int32_t id = 0;
  if (!WriteResultRow(target, nullptr, made.record, &id)) {
    PostRowError(kMsgProcRowNotWritten, 0, target);
    return 0;
  }
  return 1;
}

}  // namespace cv
