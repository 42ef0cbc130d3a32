/*
 * Turns each row of an open table into text and compares two such pictures of it. SnapshotTable
 * walks the row numbers and fills a RowSnapshot, with ValueText for the columns and Describe for
 * the object, and CompareSnapshots then needs only string comparison to find what changed.
 * Describe calls itself for the parts of a collection and hands node lists to AppendNodes. A
 * snapshot holds copies of text only, so it stays usable after the table is edited, closed or
 * reopened.
 */
#include "table_snapshot_support.h"

#include <algorithm>
#include <cstdio>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "interchange/object_text.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cvtest {

namespace {

// Numbers are printed with 17 significant digits, enough to tell any two different doubles apart:
// 0.1 becomes 0.10000000000000001. Strings get quotes, so the text "5" differs from the number 5.
// Other types go through a conversion to characters.
std::string ValueText(const cv::Value &v) {
  char text[80];
  if (cv::IsNumberTag(v.tag)) {
    double d = 0;
    if (cv::ValueToDouble(&v, &d)) {
      std::snprintf(text, sizeof text, "%.17g", d);
      return text;
    }
  }
  if (cv::IsStringTag(v.tag)) {
    const char *s = cv::GetValueString(&v);
    return std::string("\"") + (s ? s : "") + "\"";
  }
  cv::Value t{};
  if (cv::ConvertValueToTag(&t, &v, cv::kTagChar, 254)) {
    const char *s = cv::GetValueString(&t);
    // Copied out before FreeValue, as the text belongs to the converted value.
    std::string out = s ? s : "";
    cv::FreeValue(&t);
    return out;
  }
  std::snprintf(text, sizeof text, "<tag %u>", static_cast<unsigned>(v.tag));
  return text;
}

void AppendStyles(std::string *out, const cv::ObjectRecord *o) {
  char text[512];
  std::snprintf(text, sizeof text, " pen(%d,%d,%u,%u) brush(%d,%u,%u,%u)", o->pen.lineWidth,
                o->pen.pattern, o->pen.lineStyle, o->pen.color, o->brush.pattern,
                o->brush.foreColor, o->brush.backColor, o->brush.transparent);
  *out += text;
}

void AppendSymbol(std::string *out, const cv::SymbolStyle &s) {
  char text[512];
  cv::FormatSymbolClause(s, text, sizeof text);
  *out += std::string(" ") + text;
}

void Describe(std::string *out, const cv::ObjectRecord *o, const cv::CoordSys *cs);

void AppendNodes(std::string *out, const cv::ObjectRecord *o) {
  cv::ObjectRecord *r = const_cast<cv::ObjectRecord *>(o);
  const int sections = cv::GetObjectSectionCount(r);
  // Leaves before the sections are locked, so this path has nothing to unlock.
  if (sections <= 0 || !r->nodeBlock) return;
  const cv::ObjectSection *sec = cv::LockObjectSections(r, 0);
  char text[96];
  for (int i = 0; i < sections; ++i) {
    std::snprintf(text, sizeof text, "\n  section %d (%d nodes, %d holes):", i, sec[i].nodeCount,
                  sec[i].holeCount);
    *out += text;
    const cv::IntPoint *nodes = cv::SectionNodes(static_cast<const void *>(r->nodeBlock), &sec[i]);
    // The node pointer starts at the section's own first node, but Z and M are indexed across the
    // whole object. With a base of 4, node 2 of the section is nodes[2] and zBlock[6].
    const std::int32_t base = cv::SectionNodeBase(r, &sec[i]);
    for (std::int32_t k = 0; k < sec[i].nodeCount; ++k) {
      std::snprintf(text, sizeof text, " %d,%d", nodes[k].x, nodes[k].y);
      *out += text;
      if (r->hasZ && r->zBlock) {
        std::snprintf(text, sizeof text, ",z%.17g", r->zBlock[base + k]);
        *out += text;
      }
      if (r->hasM && r->mBlock) {
        std::snprintf(text, sizeof text, ",m%.17g", r->mBlock[base + k]);
        *out += text;
      }
    }
  }
  cv::UnlockObjectSections(r, 0);
}

void Describe(std::string *out, const cv::ObjectRecord *o, const cv::CoordSys *cs) {
  char text[160];
  std::snprintf(text, sizeof text, "type %d mbr(%d,%d,%d,%d)", o->type, o->mbr.x1, o->mbr.y1,
                o->mbr.x2, o->mbr.y2);
  *out += text;
  AppendStyles(out, o);
  switch (o->type) {
    case cv::kObjPoint:
      // Z and M count only when their flags are set; otherwise 0 is printed, so a value left in an
      // unused field makes no difference.
      std::snprintf(text, sizeof text, " at %d,%d z%.17g m%.17g", o->u.point.x, o->u.point.y,
                    o->hasZ ? o->u.point.z : 0.0, o->hasM ? o->u.point.m : 0.0);
      *out += text;
      AppendSymbol(out, o->u.point.symbol);
      break;
    case cv::kObjLine:
      std::snprintf(text, sizeof text, " from %d,%d to %d,%d", o->u.line.x1, o->u.line.y1,
                    o->u.line.x2, o->u.line.y2);
      *out += text;
      break;
    case cv::kObjPolyline:
    case cv::kObjRegion:
      std::snprintf(text, sizeof text, " centroid %d,%d flags %u", o->u.poly.centroid.x,
                    o->u.poly.centroid.y, o->u.poly.polyFlags);
      *out += text;
      AppendNodes(out, o);
      break;
    case cv::kObjMultipoint:
      AppendSymbol(out, o->u.multipoint.symbol);
      AppendNodes(out, o);
      break;
    case cv::kObjCollection:
      for (const cv::ObjectRecord *part :
           {o->u.collection.regionPart, o->u.collection.polylinePart, o->u.collection.multipointPart}) {
        *out += "\n part ";
        // An absent part is written out too, so a collection that loses or gains one compares as
        // different.
        if (part) Describe(out, part, cs);
        else *out += "none";
      }
      break;
    default:
      break;
  }
  // Whatever the fields above leave out (a text's string and font, arcs, rectangles), the
  // object's statement text holds.
  std::string statement;
  if (cs && cv::WriteObjectText(&statement, o, cs, cv::kObjectTextStatement)) *out += "\n " + statement;
}

}  // namespace

// An unknown table gives a snapshot without rows, the same as an empty table.
TableSnapshot SnapshotTable(const std::string &name) {
  TableSnapshot snap;
  cv::TableRecord *t = cv::FindTable(name.c_str());
  if (!t) return snap;
  cv::CoordSys cs{};
  const bool hasCs = t->objectMember && cv::GetTableCoordSys(t, &cs);
  cv::RowCursor cursor{};
  const bool cursorOpen = t->objectMember && cv::RowCursorOpen(&cursor, t);
  const std::int32_t count = cv::GetTableRowCount(t);
  cv::TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
  for (std::int32_t r = 1; r <= count; ++r) {
    RowSnapshot row;
    // The fetch comes first because the column values are read from the storage's fields, which
    // hold the row fetched last. A row that can't be fetched still takes its place in the list,
    // which keeps index r - 1 matched to row r.
    row.present = cv::FetchRow(t, cv::kFetchRow, r) != 0;
    if (row.present && s) {
      for (int c = 0; c < s->fieldCount; ++c) row.values.push_back(ValueText(s->fields[c].value));
      if (cursorOpen) {
        cv::ObjectHandle h = nullptr;
        cv::ObjectRecord *o = nullptr;
        // Each row gets a fresh record, freed whether or not the read succeeds. When the read
        // fails, the object text stays "".
        if (cv::NewObject(&h, &o, cv::kObjPoint, 0)) {
          if (cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(r), 1, o))
            Describe(&row.object, o, hasCs ? &cs : nullptr);
          cv::FreeObject(&h);
        }
      }
    }
    snap.rows.push_back(std::move(row));
  }
  if (cursorOpen) cv::RowCursorClose(&cursor);
  // Errors posted before the snapshot go as well, so a test must look at those first.
  cv::ClearErrors();
  return snap;
}

std::string CompareSnapshots(const TableSnapshot &before, const TableSnapshot &after) {
  std::string out;
  int shown = 0;
  const std::size_t n = std::max(before.rows.size(), after.rows.size());
  // The limit counts differences, not rows: a row whose values and object both changed adds two.
  // With three such rows the count goes 2, 4, 6 and the loop ends.
  for (std::size_t i = 0; i < n && shown < 5; ++i) {
    const std::string row = "row " + std::to_string(i + 1) + ": ";
    // If `before` has 51 rows and `after` 53, of which row 52 is deleted, only row 53 is reported.
    if (i >= before.rows.size()) {
      if (after.rows[i].present) out += row + "appended and still there\n", ++shown;
      continue;
    }
    if (i >= after.rows.size()) {
      if (before.rows[i].present) out += row + "gone from the table\n", ++shown;
      continue;
    }
    const RowSnapshot &a = before.rows[i], &b = after.rows[i];
    // Ends the row here, since a deleted row has no values or object to compare.
    if (a.present != b.present) {
      out += row + (a.present ? "deleted\n" : "brought back\n");
      ++shown;
      continue;
    }
    if (a.values != b.values) {
      for (std::size_t c = 0; c < a.values.size() && c < b.values.size(); ++c)
        if (a.values[c] != b.values[c])
          out += row + "column " + std::to_string(c + 1) + " " + a.values[c] + " -> " + b.values[c] + "\n";
      ++shown;
    }
    if (a.object != b.object) {
      // Only the message is cut to 200 characters; the comparison uses the whole text. Objects
      // that differ in a late node can therefore print two identical beginnings.
      const auto head = [](const std::string &s) { return s.empty() ? std::string("no object") : s.substr(0, 200); };
      out += row + "object " + head(a.object) + " -> " + head(b.object) + "\n";
      ++shown;
    }
  }
  return out;
}

int PresentRows(const TableSnapshot &snapshot) {
  int n = 0;
  for (const RowSnapshot &r : snapshot.rows) n += r.present ? 1 : 0;
  return n;
}

}  // namespace cvtest
