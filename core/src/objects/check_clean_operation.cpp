// Objects Check and Objects Clean: the areas of the rows go into one topology session
// whose face analysis gives the overlaps (faces of two or more areas) and the gaps
// (faces of none, enclosed by the areas); its crossing analysis gives the points where
// an area's boundary crosses itself or another of its sections.
//
// Check writes what it finds as new rows, styled so they stand out: overlap and gap
// regions and self-intersection points. Clean mends the areas: an overlap is taken from
// every area but one (an area inside the other keeps it, else the larger one), and a gap
// smaller than the limit is added to the neighbour that shares the longest boundary
// with it. Both compute everything first and write afterwards, so a refused object ends
// the run with nothing changed.
#include <cmath>
#include <map>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "objects/topology_session.h"
#include "foundation/message_ids.h"

namespace cv {

void InitCheckSettings(CheckSettings *s) {
  *s = CheckSettings{};
  s->gapUnits = kUnitSqMile;
  s->symbol = GetCurrentStyles()->symbol;
  s->symbol.code = 67;
  s->symbol.color = 0xFF0000;
  s->symbol.pointSize = 28;
  s->overlapPen = PenStyle{1, 2, 0, 0};
  s->gapPen = s->overlapPen;
  s->overlapBrush = BrushStyle{2, 0xFFFF00, 0xFFFFFF, 1};
  s->gapBrush = BrushStyle{2, 0x0000FF, 0xFFFFFF, 1};
}

namespace {

// A face of the analysis with the rows it lies in (none: a gap).
struct Piece {
  ObjectHandle object = nullptr;
  std::vector<std::int32_t> rows;
};

struct Collector {
  std::vector<Piece> pieces;
  ~Collector() {
    for (Piece &p : pieces) FreeObject(&p.object);
  }
};

int CollectPiece(void *context, ObjectHandle *object, const geom::s2_geometry *, SourceIdList **sources) {
  auto *c = static_cast<Collector *>(context);
  if (!object || !*object) return 1;
  // A face that closes up on the grid (a sliver where two boundaries nearly meet) comes
  // back without a shape: no overlap or gap is there to write or take away.
  if ((*object)->type == kObjNone || IsObjectEmpty(*object)) {
    FreeObject(object);
    return 1;
  }
  Piece p;
  p.object = *object;
  *object = nullptr;
  const std::int32_t n = sources && *sources ? SourceIdListCount(*sources) : 0;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t kind = 0, id = 0;
    int cutter = 0;
    if (SourceIdListEntry(*sources, i, &kind, &id, &cutter) && id != 0) p.rows.push_back(id < 0 ? -id : id);
  }
  c->pieces.push_back(p);
  return 1;
}

int AreaMethod(const CoordSys *cs) {
  return GetCoordSysProjection(cs) == kProjNonEarth ? kMeasureCartesian : kMeasureSpherical;
}

// The rows' objects, read before anything else; 0 with the row named when one cannot be.
struct RowObjects {
  std::vector<std::int32_t> rows;
  std::map<std::int32_t, ObjectHandle> objects;
  ~RowObjects() {
    for (auto &e : objects) FreeObject(&e.second);
  }
};

int ReadAreas(OperationRows *source, RowObjects *out) {
  for (std::int32_t id : OperationRowIds(source)) {
    ObjectHandle h = ReadRowObject(source->table, id);
    if (!h) continue;  // a row without an object has nothing to check
    if (!IsAreaObject(h->type)) {
      FreeObject(&h);
      PostError(4, kMsgProcCheckType, nullptr, nullptr);
      return 0;
    }
    out->rows.push_back(id);
    out->objects[id] = h;
  }
  return 1;
}

// The face analysis of the areas (operation kTopoClean), and for Check the crossing
// analyses; the pieces gathered.
int Analyse(const RowObjects &areas, const CoordSys *cs, const std::vector<int> &operations, Collector *out) {
  TopologySession *s = nullptr;
  if (!InitTopologySession(&s, 1, 0, cs, static_cast<std::int32_t>(areas.rows.size()) + 1)) return 0;
  int ok = 1;
  for (std::int32_t row : areas.rows)
    if (!AddObjectToTopology(s, areas.objects.at(row), 0, 1, row, 1, 0, nullptr)) {
      ok = 0;
      break;
    }
  for (int op : operations) {
    if (!ok) break;
    std::int32_t stats[3] = {0, 0, 0};
    if (!RunTopologyWithCallback(s, op, CollectPiece, out, stats)) ok = 0;
  }
  FreeTopologySession(&s);
  return ok;
}

}  // namespace

int RunCheckOperation(OperationRows *source, TableRecord *output, const CheckSettings &settings) {
  if (!source || !source->table) return 0;
  TableRecord *out = output ? output : source->table;
  if (!OutputTableWritable(out)) return 0;
  CoordSys cs{};
  GetTableCoordSys(source->table, &cs);
  RowObjects areas;
  if (!ReadAreas(source, &areas)) return 0;
  std::vector<Piece> found;
  Collector faces, crossings;
  if ((settings.overlaps || settings.gaps) && !Analyse(areas, &cs, {kTopoClean}, &faces)) return 0;
  if (settings.selfIntersections && !Analyse(areas, &cs, {kTopoCheckSelf, kTopoCheckSections}, &crossings)) return 0;
  TableTransform transform;
  transform.Init(source->table, out);
  FieldUpdateList none;
  StyleSet style = *GetCurrentStyles();
  int ok = 1;
  int written = 0;
  auto write = [&](ObjectRecord *object) {
    SetObjectStyle(object, &style);
    transform.Apply(object);
    std::int32_t id = 0;
    if (!WriteResultRow(out, &none, object, &id)) {
      PostRowError(kMsgProcRowNotWritten, id, out);
      ok = 0;
    } else {
      ++written;
    }
  };
  for (Piece &p : faces.pieces) {
    if (!ok) break;
    if (!p.rows.empty()) {
      if (!settings.overlaps || p.rows.size() < 2) continue;
      style.borderPen = settings.overlapPen;
      style.brush = settings.overlapBrush;
    } else {
      if (!settings.gaps) continue;
      const double area = ComputeObjectArea(p.object, &cs, settings.gapUnits, AreaMethod(&cs), nullptr);
      if (!(area < settings.gapArea)) continue;
      style.borderPen = settings.gapPen;
      style.brush = settings.gapBrush;
    }
    write(p.object);
  }
  for (Piece &p : crossings.pieces) {
    if (!ok) break;
    if (p.object->type != kObjPoint && p.object->type != kObjMultipoint) continue;
    style.symbol = settings.symbol;
    write(p.object);
  }
  // A check that finds nothing says so (a program reads the row count instead).
  if (ok && !written && GetRunMode() != kRunModeProgram) PostError(1, kMsgProcCheckNothing, nullptr, nullptr);
  return ok;
}

int RunCleanOperation(OperationRows *source, const CheckSettings &settings) {
  if (!source || !source->table) return 0;
  TableRecord *table = source->table;
  if (!OutputTableWritable(table)) return 0;
  CoordSys cs{};
  GetTableCoordSys(table, &cs);
  RowObjects areas;
  if (!ReadAreas(source, &areas)) return 0;
  Collector faces;
  if (!Analyse(areas, &cs, {kTopoClean}, &faces)) return 0;
  const int method = AreaMethod(&cs);
  std::map<std::int32_t, bool> changed;
  auto area = [&](std::int32_t row) {
    ObjectHandle h = areas.objects[row];
    return h ? ComputeObjectArea(h, &cs, kUnitSqMile, method, nullptr) : 0.0;
  };
  auto replace = [&](std::int32_t row, ObjectHandle h) {
    FreeObject(&areas.objects[row]);
    areas.objects[row] = h;
    changed[row] = true;
  };
  // Overlaps: every area holding the piece but the keeper loses it.
  if (settings.overlaps) {
    for (Piece &p : faces.pieces) {
      if (p.rows.size() < 2) continue;
      std::int32_t keeper = 0;
      for (std::int32_t row : p.rows) {
        ObjectHandle other = areas.objects[row];
        if (!other || IsObjectEmpty(other)) continue;
        if (!keeper) {
          keeper = row;
          continue;
        }
        ObjectHandle kept = areas.objects[keeper];
        std::int32_t loser;
        if (IsObjectEntirelyWithin(kept, other)) loser = row;
        else if (IsObjectEntirelyWithin(other, kept)) loser = keeper;
        else loser = area(keeper) >= area(row) ? row : keeper;  // equal areas: the later row loses
        ObjectHandle rest = EraseObject(areas.objects[loser], p.object, &cs);
        if (!rest) {
          PostRowError(kMsgProcRowRefused, loser, table);
          return 0;
        }
        replace(loser, rest);
        if (loser == keeper) keeper = row;
      }
    }
  }
  // Gaps below the limit: joined to the neighbour with the longest shared boundary.
  if (settings.gaps) {
    for (Piece &p : faces.pieces) {
      if (!p.rows.empty()) continue;
      if (!(ComputeObjectArea(p.object, &cs, settings.gapUnits, method, nullptr) < settings.gapArea)) continue;
      std::int32_t chosen = 0;
      double best = 0;
      for (std::int32_t row : areas.rows) {
        ObjectHandle h = areas.objects[row];
        if (!h || IsObjectEmpty(h) || !ObjectMBRsOverlap(h, p.object)) continue;
        ObjectHandle shared = SharedBoundaryObject(h, p.object, &cs);
        double length = 0;
        if (shared) {
          length = IsObjectEmpty(shared) ? 0 : ComputeObjectLength(shared, &cs, kUnitMeter, method, 0);
          FreeObject(&shared);
        }
        if (length <= 0) continue;
        if (!chosen || length > best) {
          chosen = row;
          best = length;
        }
      }
      if (!chosen) continue;
      ObjectHandle joined = CombineObjects(areas.objects[chosen], p.object, &cs);
      if (!joined) {
        PostRowError(kMsgProcRowRefused, chosen, table);
        return 0;
      }
      replace(chosen, joined);
    }
  }
  int ok = 1;
  std::vector<std::int32_t> emptied;
  FieldUpdateList none;
  for (auto &e : changed) {
    ObjectHandle h = areas.objects[e.first];
    if (!h || IsObjectEmpty(h)) {
      emptied.push_back(e.first);
      continue;
    }
    if (!UpdateResultRow(table, e.first, &none, h)) {
      PostRowError(kMsgProcRowNotWritten, e.first, table);
      ok = 0;
    }
  }
  if (!DeleteConsumedRows(table, emptied)) ok = 0;
  return ok;
}

}  // namespace cv
