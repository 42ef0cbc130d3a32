// Create Object As Voronoi: one region for every distinct point of the source rows, the
// part of the plane nearer to it than to any other point, cut to the data bounds of the
// source table or, when an editing target is set, to the target's area. Each cell takes
// the Data values of the row of its point (the first row, when several rows share the
// point). The cells are made in the coordinate system of the table they are written to
// (the source's own for a variable), as the points lie there.
//
// The diagram comes from the geometry layer (GEOS): it is already part of every build,
// and it gives the cells as polygons matched to their points, which the writing needs.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/geometry/voronoi_cells.h"
#include "tables/edits/row_edit.h"
#include "objects/topology_session.h"

namespace cv {

namespace {

using geom::s2_coord;
using geom::s2_geometry;

std::uint64_t PointKey(const IntPoint &p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) |
         static_cast<std::uint32_t>(p.y);
}

// The style cells start from: black pens of width 1, a solid white brush.
void SetCellStyle(ObjectRecord *cell) {
  StyleSet s = *GetCurrentStyles();
  s.linePen = PenStyle{1, 2, 0, 0};
  s.borderPen = PenStyle{1, 2, 0, 0};
  s.brush = BrushStyle{2, 0xFFFFFF, 0xFFFFFF, 0};
  SetObjectStyle(cell, &s);
}

}  // namespace

int RunVoronoiOperation(OperationRows *source, TableRecord *output, FieldUpdateList *fields,
                        ObjectHandle *variableResult, const OperationProgress *progress) {
  if (!source || !source->table) return 0;
  // The bar: reading the points to 30%, the cells to 70%, writing them to the end.
  auto goOn = [progress](double share) {
    return !progress || !progress->setPosition || progress->setPosition(progress->context, share, 1.0);
  };
  if (variableResult) *variableResult = nullptr;
  TableRecord *out = output ? output : source->table;
  if (!variableResult && !OutputTableWritable(out)) return 0;
  // The cells are made where they go: the output table's system, or the source's for a
  // variable (moved into the current system at the end).
  TableRecord *cellTable = variableResult ? source->table : out;
  TableTransform toCells;
  toCells.Init(source->table, cellTable);
  const CoordSys &cs = toCells.target;

  // The distinct points, each with the first row that holds it, and the data bounds.
  std::vector<IntPoint> points;
  std::vector<std::int32_t> seedRows;
  std::unordered_map<std::uint64_t, std::size_t> seen;
  IntRect bounds{};
  SetEmptyIntRect(&bounds);
  const std::vector<std::int32_t> ids = OperationRowIds(source);
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const std::int32_t row = ids[k];
    if (k % 64 == 0 && !goOn(0.3 * static_cast<double>(k) / static_cast<double>(ids.size()))) return 0;
    HeldObject o(ReadRowObject(source->table, row));
    if (!o.record) continue;  // a row without an object holds no point
    UnionIntRect(&bounds, &o.record->mbr);
    if (o.record->type != kObjPoint) continue;
    toCells.Apply(o.record);
    const IntPoint p{o.record->u.point.x, o.record->u.point.y};
    if (seen.emplace(PointKey(p), points.size()).second) {
      points.push_back(p);
      seedRows.push_back(row);
    }
  }
  if (points.size() < 3) {
    PostError(4, kMsgProcVoronoiFewPoints, nullptr, nullptr);
    return 0;
  }
  // The bounds are those of the whole table, also when only its selected rows are used.
  OperationRows all;
  if (GetAllOperationRows(source->table, &all) && OperationRowIds(&all).size() != ids.size()) {
    for (std::int32_t row : OperationRowIds(&all)) {
      HeldObject o(ReadRowObject(source->table, row));
      if (o.record) UnionIntRect(&bounds, &o.record->mbr);
    }
  }
  if (toCells.active) {
    IntRect moved{};
    TransformRectForward(&bounds, &moved, &toCells.transform);
    bounds = moved;
    NormalizeIntRect(&bounds);
  }

  // With an editing target, its area cuts the cells and its bounds replace the data's.
  s2_geometry clip;
  bool clipped = false;
  if (HasEditTarget() && GetEditTargetCount() > 0 && GetEditTargetRows()) {
    TableRecord *targetTable = GetEditTargetTableId();
    RowIdCursor c{};
    const std::int32_t targetRow = RowIdListNext(GetEditTargetRows(), 1, &c);
    HeldObject target(targetTable && targetRow > 0 ? ReadRowObject(targetTable, targetRow) : nullptr);
    if (!target.record) {
      PostRowError(kMsgProcRowUnreadable, targetRow, targetTable);
      return 0;
    }
    TableTransform toTarget;
    toTarget.Init(targetTable, cellTable);
    toTarget.Apply(target.record);
    if (!IsAreaObject(target.record->type) || !ObjectToSpatialObjects(target.record, &cs, &clip) ||
        clip.getAllPolygons().isEmpty()) {
      PostError(4, kMsgProcTargetType, nullptr, nullptr);
      return 0;
    }
    clip = clip.getAllPolygons();
    bounds = target.record->mbr;
    clipped = true;
  }
  DblRect box{};
  IntRectToCoords(&bounds, &box, &cs);
  const geom::s2_envelope envelope{std::min(box.x1, box.x2), std::min(box.y1, box.y2), std::max(box.x1, box.x2),
                                   std::max(box.y1, box.y2)};

  std::vector<DblPoint> coords(points.size());
  IntPointsToCoords(points.data(), coords.data(), &cs, static_cast<int>(points.size()));
  std::vector<s2_coord> sites;
  sites.reserve(coords.size());
  for (const DblPoint &d : coords) sites.emplace_back(d.x, d.y);
  std::vector<s2_geometry> cells;
  std::string reason;
  if (!geom::GeomVoronoiCells(sites, envelope, clipped ? &clip : nullptr, &cells, &reason)) {
    PostError(4, kMsgProcVoronoiFailed, reason.c_str(), nullptr);
    return 0;
  }

  std::vector<PendingRow> pending;
  std::vector<geom::s2_polygon> parts;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i % 64 == 0 && !goOn(0.3 + 0.4 * static_cast<double>(i) / static_cast<double>(cells.size()))) {
      FreePending(&pending);
      return 0;
    }
    if (cells[i].isEmpty()) continue;
    if (variableResult) {
      for (int k = 0; k < cells[i].nPolygons(); ++k) parts.push_back(cells[i].getPolygon(k));
      continue;
    }
    ObjectHandle h = nullptr;
    if (!SpatialObjectToObject(cells[i], &cs, &h) || !h) {
      FreePending(&pending);
      PostRowError(kMsgProcRowRefused, seedRows[i], source->table);
      return 0;
    }
    SetCellStyle(LockObject(h));
    UnlockObject(h);
    pending.push_back(PendingRow{seedRows[i], h, 1.0});
  }

  if (variableResult) {
    // The variable holds every cell: one region, a polygon per cell.
    ObjectHandle h = nullptr;
    if (parts.empty() || !SpatialObjectToObject(geom::s2_multipolygon(parts), &cs, &h) || !h) {
      if (h) FreeObject(&h);
      PostError(4, kMsgNothingProduced, nullptr, nullptr);
      return 0;
    }
    ObjectRecord *r = LockObject(h);
    SetCellStyle(r);
    CoordSys current{};
    GetCurrentCoordSys(&current);
    if (!CoordSysIdentical(&cs, &current)) {  // equal systems may still differ in bounds
      CoordTransform t;
      InitCoordTransform(&t, &cs, &current);
      TransformObject(r, &t);
    }
    UnlockObject(h);
    *variableResult = h;
    return 1;
  }
  if (pending.empty()) {
    PostError(4, kMsgNothingProduced, nullptr, nullptr);
    return 0;
  }
  TableTransform none;  // the cells are in the output's system already
  // Stopped while writing: the cells written so far are taken back.
  OperationProgress writing{};
  if (progress) {
    writing = *progress;
    writing.update = nullptr;
  }
  return WritePendingRows(source, out, fields, &pending, {}, none, progress ? &writing : nullptr, 0.7);
}

}  // namespace cv
