// Split, Erase, Intersect and Overlay of the editing target's rows by the selected
// objects (the cutters). Each target is run through the topology engine with the cutters
// whose bounds meet its own; every piece is computed before any row changes, so that a
// target that cannot be read or cut stops the run with an error naming its row and
// leaves both tables as they were. Then the pieces are written as new rows carrying the
// values of the target they came from (Proportion scaled by the piece's share of the
// target's area), and the targets cut are deleted, every one of them even when one
// cannot be (a target the cutters cover whole leaves no piece and goes too). Overlay
// changes the targets in place.
#include <algorithm>
#include <vector>

#include "foundation/error_stack.h"
#include "language/lexer/keywords.h"
#include "objects/object_processing.h"
#include "objects/object_processing_internal.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "objects/topology_session.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct Cutter {
  std::int32_t row;
  ObjectHandle object;
  IntRect mbr;
};

bool RectsMeet(const IntRect &a, const IntRect &b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

struct PieceCollector {
  std::vector<ObjectHandle> pieces;
};

int CollectPiece(void *context, ObjectHandle *object, const geom::s2_geometry *, SourceIdList **sources) {
  auto *c = static_cast<PieceCollector *>(context);
  // Pieces of the target only: a cutter's own leftovers are no result.
  std::int32_t kind = 0, id = 0;
  int hasCutter = 0;
  if (sources && *sources && SourceIdListFirst(*sources, &kind, &id, &hasCutter) && kind == 2) return 1;
  if (object && *object) {
    ObjectRecord *r = LockObject(*object);
    const bool empty = IsObjectEmpty(r);
    UnlockObject(*object);
    if (!empty) {
      c->pieces.push_back(*object);
      *object = nullptr;
    }
  }
  return 1;
}

int EngineCode(unsigned keyword) {
  switch (keyword) {
    case kKwSplit: return kTopoSplit;
    case kKwErase: return kTopoErase;
    case kKwIntersect: return kTopoIntersection;
    case kKwOverlay: return kTopoOverlayNodes;
    default: return -1;
  }
}

bool TargetTypeAccepted(int type, bool overlay) {
  if (CanConvertToPoly(type)) return true;
  return !overlay && (type == kObjPoint || type == kObjMultipoint || type == kObjCollection);
}

}  // namespace

int RunRowTopologyOperation(OperationRows *cutters, OperationRows *targets, FieldUpdateList *fields,
                            unsigned keyword) {
  if (!cutters || !cutters->table || !targets || !targets->table) return 0;
  const int code = EngineCode(keyword);
  if (code < 0) return 0;
  const bool overlay = keyword == kKwOverlay;
  TableRecord *table = targets->table;
  if (!OutputTableWritable(table)) return 0;
  TableTransform transform;
  transform.Init(cutters->table, table);
  CoordSys cs = transform.target;

  // The cutters, in the targets' coordinate system.
  std::vector<Cutter> cut;
  auto freeCutters = [&cut] {
    for (Cutter &c : cut)
      if (c.object) FreeObject(&c.object);
  };
  for (std::int32_t row : OperationRowIds(cutters)) {
    ObjectHandle h = ReadRowObject(cutters->table, row);
    if (!h) {
      PostRowError(kMsgProcRowUnreadable, row, cutters->table);
      freeCutters();
      return 0;
    }
    ObjectRecord *r = LockObject(h);
    const int type = r->type;
    if (!CanConvertToPoly(type) || (!overlay && !IsAreaObject(type))) {
      UnlockObject(h);
      FreeObject(&h);
      PostError(4, CanConvertToPoly(type) ? kMsgNotAnAreaForCutting : kMsgProcCutterNotPoly, nullptr, nullptr);
      freeCutters();
      return 0;
    }
    transform.Apply(r);
    cut.push_back({row, h, r->mbr});
    UnlockObject(h);
  }

  // Every target's pieces first.
  const std::vector<std::int32_t> ids = OperationRowIds(targets);
  std::vector<PendingRow> pending;
  std::vector<std::int32_t> consumed;   // targets replaced by their pieces
  std::vector<std::int32_t> untouched;  // intersect: targets no cutter meets go
  std::vector<std::pair<std::int32_t, ObjectHandle>> inPlace;  // overlay
  int ok = 1;
  const bool proportion = fields && fields->HasAggregate(kDataProportion);
  for (std::int32_t row : ids) {
    HeldObject target(ReadRowObject(table, row));
    if (!target.record) {
      PostRowError(kMsgProcRowUnreadable, row, table);
      ok = 0;
      break;
    }
    if (!TargetTypeAccepted(target.record->type, overlay)) {
      PostError(4, kMsgProcTargetType, nullptr, nullptr);
      PostRowError(kMsgProcRowRefused, row, table);
      ok = 0;
      break;
    }
    TopologySession *session = nullptr;
    int touched = 0;
    for (const Cutter &c : cut)
      if (RectsMeet(c.mbr, target.record->mbr)) ++touched;
    if (!touched) {
      if (keyword == kKwIntersect) untouched.push_back(row);
      continue;
    }
    if (!InitTopologySession(&session, 1, overlay ? 1 : 0, &cs, touched + 1)) {
      ok = 0;
      break;
    }
    int added = AddObjectToTopology(session, target.record, 0, 1, row, 1, 0, nullptr);
    for (const Cutter &c : cut) {
      if (!added) break;
      if (!RectsMeet(c.mbr, target.record->mbr)) continue;
      ObjectRecord *r = LockObject(c.object);
      added = AddObjectToTopology(session, r, 1, 2, c.row, 0, 0, nullptr);
      UnlockObject(c.object);
      if (!added) {
        PostRowError(kMsgProcRowRefused, c.row, cutters->table);
      }
    }
    PieceCollector pieces;
    std::int32_t stats[3] = {0, 0, 0};
    if (!added || !RunTopologyWithCallback(session, code, CollectPiece, &pieces, stats)) {
      if (added) PostRowError(kMsgProcRowRefused, row, table);
      FreeTopologySession(&session);
      for (ObjectHandle &h : pieces.pieces) FreeObject(&h);
      ok = 0;
      break;
    }
    FreeTopologySession(&session);
    double whole = 0;
    if (proportion && IsAreaObject(target.record->type)) {
      int used = 0;
      whole = ComputeObjectArea(target.record, &cs, kUnitSqKilometer, 0, &used);
    }
    if (overlay) {
      // The target with the cutters' crossings as nodes of its own.
      if (pieces.pieces.empty()) continue;
      ObjectRecord *r = LockObject(pieces.pieces[0]);
      CopyObjectStyle(r, target.record);
      UnlockObject(pieces.pieces[0]);
      inPlace.push_back({row, pieces.pieces[0]});
      for (std::size_t i = 1; i < pieces.pieces.size(); ++i) FreeObject(&pieces.pieces[i]);
      continue;
    }
    for (ObjectHandle h : pieces.pieces) {
      ObjectRecord *r = LockObject(h);
      CopyObjectStyle(r, target.record);
      double ratio = 1;
      if (whole > 0 && IsAreaObject(r->type)) {
        int used = 0;
        ratio = ComputeObjectArea(r, &cs, kUnitSqKilometer, 0, &used) / whole;
      }
      UnlockObject(h);
      pending.push_back({row, h, ratio});
    }
    consumed.push_back(row);
  }
  freeCutters();
  if (!ok) {
    FreePending(&pending);
    for (auto &p : inPlace) FreeObject(&p.second);
    return 0;
  }

  // Then the tables change.
  if (overlay) {
    ClearSelection();
    for (auto &p : inPlace) {
      ObjectRecord *r = LockObject(p.second);
      const int stored = ok && StoreRowObject(table, p.first, r, 0, nullptr, 0);
      UnlockObject(p.second);
      if (ok && !stored) {
        PostRowError(kMsgProcRowNotWritten, p.first, table);
        ok = 0;
      }
      if (stored) SelectRow(table, p.first, 1);
      FreeObject(&p.second);
    }
    if (ok) ClearEditTarget(table);
    return ok;
  }
  TableTransform none;
  none.Init(table, table);
  // No piece at all: said so. Targets the cutters covered whole still go, as they do
  // when other targets leave pieces.
  if (pending.empty()) {
    PostError(1, kMsgNothingProduced, nullptr, nullptr);
    if (consumed.empty() && untouched.empty()) return 1;
  }
  ok = WritePendingRows(targets, table, fields, &pending, consumed, none);
  if (ok && !untouched.empty()) ok = DeleteConsumedRows(table, untouched);
  if (ok) ClearEditTarget(table);
  return ok;
}

}  // namespace cv
