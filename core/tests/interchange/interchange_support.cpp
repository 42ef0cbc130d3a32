/*
 * Supplies both sides of an interchange test's comparison. Input comes from copied fixtures,
 * statement files and hand-built shapefile bytes; results come back as plain structs and strings
 * read from table rows or reference CSV files. The row readers each open a cursor, fill a scratch
 * object, convert it through the table's coordinate system and release both before returning.
 * SameRings then compares the ring lists. Open tables, deferred statements and errors outlive a
 * single helper call, so a test ends with CloseEverything to clear them.
 */
#include "interchange_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "coordsys/coordsys.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/value.h"

namespace fs = std::filesystem;

namespace ictest {

// Directories in the relative paths are dropped, so two fixtures with the same file name land on
// one target and the later one wins. An empty list gives an empty string.
std::string CopyFixtures(const std::vector<std::string> &relative, const std::string &folder) {
  std::string first;
  for (const std::string &r : relative) {
    fs::path from = cvtest::FixturePath(r);
    fs::path to = fs::path(folder) / from.filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // The copy takes over the fixture's permissions, so a read-only source would give a table that
    // cannot be edited; owner access is added to what is there.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    if (first.empty()) first = to.string();
  }
  return first;
}

void CloseEverything() {
  cv::CloseAllTables();
  cv::ClearDeferredStatements();
  cv::ClearErrors();
}

namespace {

Ring Open(const Ring &r) {
  Ring o = r;
  // Only an exactly equal last point counts as closing, and only one is removed: a square listed
  // with 5 points becomes 4. The size check keeps a single-point ring from being emptied.
  if (o.size() > 1 && o.front().x == o.back().x && o.front().y == o.back().y) o.pop_back();
  return o;
}

// Nodes are compared by position, so the same outline started at another node or run the other way
// does not match. The tolerance applies to x and y separately.
bool RingMatch(const Ring &a0, const Ring &b0, double tol) {
  Ring a = Open(a0), b = Open(b0);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > tol || std::fabs(a[i].y - b[i].y) > tol) return false;
  return true;
}

}  // namespace

std::vector<ExpectedRow> LoadExpected(const std::string &name) {
  std::ifstream in(cvtest::FixturePath("expected/" + name + ".csv"));
  std::vector<ExpectedRow> rows;
  std::string line;
  // The first line holds the column names and is dropped.
  std::getline(in, line);
  while (std::getline(in, line)) {
    ExpectedRow row;
    std::vector<std::string> f = cvtest::SplitCsvLine(line);
    if (f.empty()) continue;
    const std::string wkt = f[0];
    if (!wkt.empty()) {
      row.rings = cvtest::WktRings(wkt, &row.kind);
    }
    // The geometry column is left out, so fields[0] is the second CSV column.
    row.fields.assign(f.begin() + 1, f.end());
    rows.push_back(row);
  }
  return rows;
}

RowObject ReadRowObject(cv::TableRecord *table, std::int32_t row) {
  RowObject out;
  cv::RowCursor c;
  if (!cv::RowCursorOpen(&c, table)) return out;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  // The point type is only a starting shape for the scratch object; the type reported below is the
  // one found after the row is read.
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  const cv::CoordSys *cs = cv::GetObjectStoreCoordSys(&cv::GetTableSourceRecord(table)->objects);
  if (cv::RowCursorReadRow(&c, row, 1, o) == 1 && cs) {
    out.type = o->type;
    out.rings = cvtest::ObjectRings(o, cs);
  }
  cv::FreeObject(&h);
  cv::RowCursorClose(&c);
  return out;
}

RowStyles ReadRowStyles(cv::TableRecord *table, std::int32_t row) {
  RowStyles out;
  cv::RowCursor c;
  if (!cv::RowCursorOpen(&c, table)) return out;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  if (cv::RowCursorReadRow(&c, row, 1, o) == 1) {
    out.type = o->type;
    out.pen = o->pen;
    out.brush = o->brush;
    // The type decides which member of the union u holds data, so each member is read only under
    // its own type.
    if (o->type == cv::kObjPoint) out.symbol = o->u.point.symbol;
    if (o->type == cv::kObjMultipoint) out.symbol = o->u.multipoint.symbol;
    if (o->type == cv::kObjText) {
      out.font = o->u.text.font;
      const char *text = cv::GetTextObjectString(o);
      out.text = text ? text : "";
      out.angle = o->u.text.angle;
    }
    // Without a coordinate system the bounds stay zero, while the type and styles are still
    // returned.
    if (const cv::CoordSys *cs = cv::GetObjectStoreCoordSys(&cv::GetTableSourceRecord(table)->objects))
      cv::IntRectToCoords(&o->mbr, &out.mbr, cs);
  }
  cv::FreeObject(&h);
  cv::RowCursorClose(&c);
  return out;
}

bool SameRings(const std::vector<Ring> &got, const std::vector<Ring> &want, double tol) {
  if (got.size() != want.size()) return false;
  // Ring order is free, but each ring of got can be taken once: got {A, B} agrees with want {B,
  // A}, not with want {A, A}.
  std::vector<bool> used(got.size(), false);
  for (const Ring &w : want) {
    bool found = false;
    for (std::size_t i = 0; i < got.size() && !found; ++i)
      if (!used[i] && RingMatch(got[i], w, tol)) used[i] = found = true;
    if (!found) return false;
  }
  return true;
}

void PutLE32(std::vector<std::uint8_t> &b, std::int32_t v) {
  // Shifting the unsigned form keeps negative values well defined; 1000 (0x3E8) is stored as E8 03
  // 00 00 on any host.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void PutLEDouble(std::vector<std::uint8_t> &b, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

namespace {

void PutBE32(std::vector<std::uint8_t> &b, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Builds 100 bytes, which is 50 words of 16 bits. The words argument is the length of the whole
// file, this header included. The eight bounds are left at zero.
std::vector<std::uint8_t> Header(std::int32_t type, std::int32_t words) {
  std::vector<std::uint8_t> h;
  PutBE32(h, 9994);
  for (int i = 0; i < 5; ++i) PutBE32(h, 0);
  PutBE32(h, words);
  PutLE32(h, 1000);
  PutLE32(h, type);
  for (int i = 0; i < 8; ++i) PutLEDouble(h, 0.0);
  return h;
}

}  // namespace

void ShapeBytes::Write(const std::string &base) const {
  std::vector<std::uint8_t> body, index;
  std::int32_t offset = 50;  // words
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto &content = records[i];
    // Lengths count 16-bit words, so each record's content needs an even number of bytes.
    const auto words = static_cast<std::int32_t>(content.size() / 2);
    PutBE32(index, offset);
    PutBE32(index, words);
    PutBE32(body, static_cast<std::int32_t>(i + 1));
    PutBE32(body, words);
    body.insert(body.end(), content.begin(), content.end());
    // The 4 words are the record's own 8-byte header. With 20-byte contents the first record
    // starts at word 50 and the second at 50 + 4 + 10 = 64. After the loop, offset is the full
    // length of the .shp file.
    offset += 4 + words;
  }
  std::vector<std::uint8_t> shp = Header(type, offset);
  shp.insert(shp.end(), body.begin(), body.end());
  // Each index entry takes 8 bytes, so two records give 50 + 8 = 58 words.
  std::vector<std::uint8_t> shx = Header(type, 50 + static_cast<std::int32_t>(index.size() / 2));
  shx.insert(shx.end(), index.begin(), index.end());
  WriteWhole(base + ".shp", std::string(shp.begin(), shp.end()));
  WriteWhole(base + ".shx", std::string(shx.begin(), shx.end()));
}

// The values of every row as the table gives them, numbers at full precision.
std::vector<std::vector<std::string>> TableValues(const std::string &alias, const std::vector<std::string> &columns) {
  std::vector<std::vector<std::string>> out;
  cv::TableRecord *t = cv::FindTable(alias.c_str());
  // An unknown alias gives the same empty result as a table without rows.
  if (!t) return out;
  const std::int32_t rows = cv::GetTableRowCount(t);
  for (std::int32_t r = 1; r <= rows; ++r) {
    if (cv::FetchRow(t, 5, r) != 1) cv::ClearErrors();
    std::vector<std::string> row;
    for (const std::string &name : columns) {
      int k = 0;
      while (k < t->columnCount && !cv::StringsEqualNoCase(t->columns[k].name, name.c_str())) ++k;
      // This text also stays when the column exists but its evaluation fails.
      std::string text = "<no column>";
      cv::Value v{};
      if (k < t->columnCount && cv::EvaluateColumnExpression(&t->columns[k], &v)) {
        char buffer[400];
        if (v.tag == cv::kTagFloat || v.tag == cv::kTagDecimal) {
          // Seventeen significant digits are enough to tell any two doubles apart.
          std::snprintf(buffer, sizeof buffer, "%.17g", v.u.number);
        } else {
          cv::ValueToTextCore(&v, buffer, sizeof buffer, -1, 0);
        }
        text = buffer;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        const std::size_t first = text.find_first_not_of(' ');
        text = first == std::string::npos ? "" : text.substr(first);
      }
      cv::FreeValue(&v);
      row.push_back(text);
    }
    out.push_back(row);
  }
  return out;
}

void RunStatementsFile(const std::string &path, const std::string &folder) {
  std::ifstream in(path);
  // A fatal assertion leaves only this function, so callers check HasFatalFailure before going on.
  ASSERT_TRUE(in) << path;
  std::string line;
  while (std::getline(in, line)) {
    // The search resumes after the inserted path, so a folder whose own name contains the
    // placeholder cannot loop forever. With folder "/tmp/a", a match at 0 resumes at 7.
    for (std::size_t at = 0; (at = line.find("FOLDER/", at)) != std::string::npos; at += folder.size() + 1)
      line.replace(at, 7, folder + "/");
    ASSERT_EQ(RunText(line), 1) << line << ": " << FirstErrorText();
  }
}

std::string Latin1ToUtf8(const std::string &s) {
  std::string out;
  // Reading bytes as unsigned keeps letters above 0x7F from turning negative and passing the ASCII
  // test. For 0xE9 the two bytes are 0xC3 and 0xA9.
  for (unsigned char ch : s) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

}  // namespace ictest
