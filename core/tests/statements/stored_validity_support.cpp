/*
 * Walks the rows of an open table, reads each stored object back, converts it to a library
 * geometry in the table's coordinate system and gathers the reasons for those found invalid. A
 * failure before the walk returns a text of its own, so a comparison with the empty string fails
 * then too.
 */
#include "stored_validity_support.h"

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "platform/geometry/geometry_operations.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_record.h"
#include "objects/topology_session.h"

namespace cvtest {

std::string InvalidStoredObjects(const std::string &name) {
  cv::TableRecord *t = cv::FindTable(name.c_str());
  if (!t) return "no table " + name;
  cv::CoordSys cs{};
  if (!cv::GetTableCoordSys(t, &cs)) return "no coordinate system";
  cv::RowCursor cursor{};
  if (!cv::RowCursorOpen(&cursor, t)) return "no cursor";
  std::string out;
  const std::int32_t count = cv::GetTableRowCount(t);
  for (std::int32_t r = 1; r <= count; ++r) {
    // Row numbers start at 1; one that cannot be fetched is passed over without a report.
    if (!cv::FetchRow(t, cv::kFetchRow, r)) continue;
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    // The point is only a starting record for the cursor to read the row's object into.
    if (!cv::NewObject(&h, &o, cv::kObjPoint, 0)) break;
    if (cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(r), 1, o)) {
      cv::geom::s2_geometry g;
      std::string reason;
      if (!cv::ObjectToSpatialObjects(o, &cs, &g)) reason = "not convertible";
      else reason = cv::geom::GeomStrictInvalidReason(g);
      if (!reason.empty()) {
        out += "row " + std::to_string(r) + ": " + reason + "\n";
      }
    }
    // Freed on each pass, whether or not the row yielded an object.
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&cursor);
  // Empties the whole stack, including errors posted before the call, so callers must check those
  // first.
  cv::ClearErrors();
  return out;
}

}  // namespace cvtest
