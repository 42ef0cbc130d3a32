// Create Cutter: the selected lines become one region that cuts the editing target's
// objects in two. The lines are noded into one line, carried out to the bounds of the
// target objects whose bounds the line meets, and the side of that box on one side of
// the line is written as a new row of the target table and selected, ready to be the
// cutter of an Objects Split. Targets the line does not reach leave the editing target.
#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/geometry/geometry_operations.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "objects/topology_session.h"

namespace cv {

namespace {

// What a target object must be to take part: anything with nodes, points, multipoints
// and collections.
bool TargetTakesPart(int type) {
  return CanConvertToPoly(type) || type == kObjPoint || type == kObjMultipoint || type == kObjCollection;
}

// The noded lines joined into one line without branches: every node ends at most two
// pieces and the pieces all hang together, walked from one loose end to the other (or
// round a ring). False for two lines that never meet, or a line that crosses another:
// no side of "the line" would describe the cut then.
bool JoinIntoOneLine(const geom::s2_geometry &lines, geom::s2_coordList *joined) {
  const geom::s2_geometry curves = lines.getAllCurves();
  std::vector<geom::s2_coordList> pieces;
  for (int i = 0; i < curves.nCurves(); ++i) {
    geom::s2_coordList points = curves.getCurve(i).asLineString().controlPoints();
    if (points.size() >= 2) pieces.push_back(points);
  }
  if (pieces.empty()) return false;
  std::vector<geom::s2_coord> ends;               // distinct end nodes
  std::vector<std::vector<std::size_t>> touching;  // the pieces ending at each node
  auto node = [&](const geom::s2_coord &c) {
    for (std::size_t i = 0; i < ends.size(); ++i)
      if (ends[i].equalsXY(c)) return i;
    ends.push_back(c);
    touching.emplace_back();
    return ends.size() - 1;
  };
  std::vector<std::pair<std::size_t, std::size_t>> pieceEnds;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::size_t a = node(pieces[k][0]), b = node(pieces[k][pieces[k].size() - 1]);
    touching[a].push_back(k);
    touching[b].push_back(k);
    pieceEnds.emplace_back(a, b);
  }
  std::size_t start = 0;
  int loose = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (touching[i].size() > 2) return false;
    if (touching[i].size() == 1) {
      if (loose++ == 0) start = i;
    }
  }
  if (loose != 0 && loose != 2) return false;
  // Walk the pieces from the start; every piece must be reached.
  std::vector<bool> used(pieces.size(), false);
  std::size_t at = start;
  *joined = geom::s2_coordList();
  joined->push_back(ends[at]);
  for (std::size_t walked = 0; walked < pieces.size(); ++walked) {
    std::size_t next = pieces.size();
    for (std::size_t k : touching[at])
      if (!used[k]) next = k;
    if (next == pieces.size()) return false;  // the rest hangs apart
    used[next] = true;
    const geom::s2_coordList &p = pieces[next];
    const bool forward = pieceEnds[next].first == at;
    for (std::size_t v = 1; v < p.size(); ++v) joined->push_back(p[forward ? v : p.size() - 1 - v]);
    at = forward ? pieceEnds[next].second : pieceEnds[next].first;
  }
  return true;
}

}  // namespace

int RunCreateCutterOperation(OperationRows *source, TableRecord *target, const std::vector<std::int32_t> &targetRows) {
  if (!source || !source->table || !target) return 0;
  if (!OutputTableWritable(target)) return 0;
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
  geom::s2_coordList joined;
  ObjectHandle oneLine = nullptr;
  if (!JoinIntoOneLine(lineShape, &joined) || !SpatialObjectToObject(geom::s2_curve(joined), &cs, &oneLine) ||
      !oneLine) {
    if (oneLine) FreeObject(&oneLine);
    PostError(4, kMsgProcCutterNotMade, nullptr, nullptr);
    return 0;
  }
  line.Reset(oneLine);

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
