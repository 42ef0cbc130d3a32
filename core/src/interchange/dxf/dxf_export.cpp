// The DXF export: a release 12 drawing (HEADER with the version, extents and limits;
// TABLES with the three line types the entities name; BLOCKS; ENTITIES) or, from version
// 13, a release 13 drawing (handles on every entity and table record, subclass markers,
// the handle seed, CLASSES, the layer and block-record tables, the model and paper space
// blocks and an OBJECTS section), in text or binary form. A table's Handle column gives
// the first entity of each row its handle; every other entity gets a new one above all
// of them, so handles are never shared. The blocks and the entities are written to two scratch files in one pass
// over the rows and put together behind the header at the end. The file is written under
// a scratch name beside the output and takes the output's name only when whole: a
// failed or cancelled export leaves no partial drawing behind (and an older file of the
// name as it was).
#include "interchange/dxf/dxf_export.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "object_handle.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "dialogs/progress_meter.h"
#include "tables/rows/row_fetch.h"
#include "tables/structure/table_structure.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv::dxf {

void MapExportPoint(const Exporter *x, const IntPoint &p, double *outX, double *outY) {
  DblPoint d{};
  IntPointsToCoords(&p, &d, &x->cs, 1);
  const DxfExportOptions &o = *x->options;
  if (o.transformGiven) {
    d.x = (o.dest[2] - o.dest[0]) / (o.source[2] - o.source[0]) * (d.x - o.source[0]) + o.dest[0];
    d.y = (o.dest[3] - o.dest[1]) / (o.source[3] - o.source[1]) * (d.y - o.source[1]) + o.dest[1];
  }
  *outX = d.x;
  *outY = d.y;
}

namespace {

bool WriteHeader(GroupWriter *w, const double *b, std::uint32_t seed) {
  const double dx = b[2] - b[0], dy = b[3] - b[1];
  const bool r13 = w->Version() >= 13;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", seed);
  return (w->TextMode() || w->Signature()) && w->Text(0, "SECTION") && w->Text(2, "HEADER") &&
         w->Text(9, "$ACADVER") && w->Text(1, r13 ? "AC1012" : "AC1009") && w->Text(9, "$EXTMIN") &&
         w->Point(10, b[0], b[1], 0) && w->Text(9, "$EXTMAX") && w->Point(10, b[2], b[3], 0) &&
         w->Text(9, "$LIMMIN") && w->Point2(10, b[0] - 0.05 * dx, b[1] - 0.05 * dy) && w->Text(9, "$LIMMAX") &&
         w->Point2(10, b[2] + 0.05 * dx, b[3] + 0.05 * dy) && (!r13 || (w->Text(9, "$HANDSEED") && w->Text(5, hex))) &&
         w->Text(0, "ENDSEC") && (!r13 || (w->Text(0, "SECTION") && w->Text(2, "CLASSES") && w->Text(0, "ENDSEC")));
}

// A table's header and one record's start (release 13 adds handles and markers).
bool TableStart(GroupWriter *w, const char *name, int count) {
  return w->Text(0, "TABLE") && w->Text(2, name) && w->Handle() && w->Subclass("AcDbSymbolTable") && w->Int(70, count);
}

bool RecordStart(GroupWriter *w, const char *kind, const char *marker) {
  return w->Text(0, kind) && w->Handle() && w->Subclass("AcDbSymbolTableRecord") && w->Subclass(marker);
}

// Release 13: the layer and block-record tables, and the model and paper space blocks.
bool WriteLayersAndBlockRecords(GroupWriter *w, const std::vector<std::string> &blocks) {
  bool ok = TableStart(w, "LAYER", 1) && RecordStart(w, "LAYER", "AcDbLayerTableRecord") && w->Text(2, "0") &&
            w->Int(70, 0) && w->Int(62, 7) && w->Text(6, "CONTINUOUS") && w->Text(0, "ENDTAB");
  ok = ok && TableStart(w, "BLOCK_RECORD", static_cast<int>(blocks.size()) + 2);
  for (const char *space : {"*Model_Space", "*Paper_Space"})
    ok = ok && RecordStart(w, "BLOCK_RECORD", "AcDbBlockTableRecord") && w->Text(2, space);
  for (const std::string &b : blocks) ok = ok && RecordStart(w, "BLOCK_RECORD", "AcDbBlockTableRecord") && w->Text(2, b);
  return ok && w->Text(0, "ENDTAB");
}

bool WriteSpaceBlocks(GroupWriter *w) {
  bool ok = true;
  for (const char *space : {"*Model_Space", "*Paper_Space"})
    ok = ok && w->Text(0, "BLOCK") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, "0") &&
         w->Subclass("AcDbBlockBegin") && w->Text(2, space) && w->Int(70, 0) && w->Point(10, 0, 0, 0) &&
         w->Text(3, space) && w->Text(0, "ENDBLK") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, "0") &&
         w->Subclass("AcDbBlockEnd");
  return ok;
}

bool WriteObjects(GroupWriter *w) {
  return w->Text(0, "SECTION") && w->Text(2, "OBJECTS") && w->Text(0, "DICTIONARY") && w->Handle() &&
         w->Subclass("AcDbDictionary") && w->Text(0, "ENDSEC");
}

// The Handle column's value of the current row read as a hexadecimal number (0 when it is
// none).
std::uint32_t RowHandle(TableRecord *t, int column) {
  if (column < 0) return 0;
  Value v{};
  char buffer[300] = "";
  if (EvaluateColumnExpression(&t->columns[column], &v)) ValueToText(&v, buffer, sizeof buffer, 0);
  FreeValue(&v);
  char *end = nullptr;
  const char *p = buffer;
  while (*p == ' ') ++p;
  const unsigned long h = std::strtoul(p, &end, 16);
  while (end && *end == ' ') ++end;
  return end == p || (end && *end) || h > 0xFFFFFF00ul ? 0 : static_cast<std::uint32_t>(h);
}

bool WriteTables(GroupWriter *w, const std::vector<std::string> &blocks) {
  struct Ltype {
    const char *name, *description;
    int elements;
    double length;
    double pattern[2];
  };
  static const Ltype kLtypes[] = {{"CONTINUOUS", "Solid line", 0, 0.0, {0, 0}},
                                  {"DASHED", "__ __ __ __", 2, 0.75, {0.5, -0.25}},
                                  {"DOTTED", ". . . . . .", 2, 1.0, {0.0, -1.0}}};
  bool ok = w->Text(0, "SECTION") && w->Text(2, "TABLES") && TableStart(w, "LTYPE", 3);
  for (const Ltype &l : kLtypes) {
    ok = ok && RecordStart(w, "LTYPE", "AcDbLinetypeTableRecord") && w->Text(2, l.name) && w->Int(70, 0) &&
         w->Text(3, l.description) &&
         w->Int(72, 65) && w->Int(73, l.elements) && w->Real(40, l.length);
    for (int k = 0; k < l.elements; ++k) ok = ok && w->Real(49, l.pattern[k]);
  }
  ok = ok && w->Text(0, "ENDTAB");
  if (ok && w->Version() >= 13) ok = WriteLayersAndBlockRecords(w, blocks);
  return ok && w->Text(0, "ENDSEC");
}

bool AppendFile(std::FILE *from, std::FILE *to) {
  if (std::fflush(from) != 0 || std::fseek(from, 0, SEEK_SET) != 0) return false;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0)
    if (std::fwrite(buffer, 1, n, to) != n) return false;
  return !std::ferror(from);
}

// The row's column values as texts, the columns named as statements name them.
void RowValues(Exporter *x) {
  x->values.clear();
  for (int k = 0; k < x->table->columnCount; ++k) {
    if (k == x->handleColumn) continue;
    Value v{};
    char buffer[300] = "";
    if (EvaluateColumnExpression(&x->table->columns[k], &v)) {
      if (v.tag == kTagFloat && std::isfinite(v.u.number)) {
        // The shortest text that reads back as the same number (the display form keeps
        // six digits); a whole number past 17 digits takes the exponent form, so that no
        // digit is written that the number does not hold.
        std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer - 1, v.u.number);
        int digits = 0;
        for (const char *c = buffer; c < r.ptr && *c != 'e'; ++c) digits += *c >= '0' && *c <= '9';
        if (digits > 17)
          r = std::to_chars(buffer, buffer + sizeof buffer - 1, v.u.number, std::chars_format::scientific);
        *r.ptr = 0;
      } else {
        ValueToText(&v, buffer, sizeof buffer, x->table->columns[k].decimals);
      }
    }
    FreeValue(&v);
    std::string s = buffer;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    const std::size_t first = s.find_first_not_of(' ');
    x->values.push_back(first == std::string::npos ? "" : s.substr(first));
  }
}

}  // namespace

int ExportDxfFile(const char *tableName, const char *output, const DxfExportOptions &options) {
  TableRecord *t = FindTable(tableName);
  if (!t) {
    PostError(4, 311, tableName, nullptr);
    return 0;
  }
  Exporter x;
  x.options = &options;
  x.table = t;
  const std::int32_t rows = GetTableRowCount(t);
  if (!t->objectMember || rows < 1 || !GetTableCoordSys(t, &x.cs)) {
    PostError(4, kMsgDxfExportNoObjects, tableName, nullptr);
    return 0;
  }
  if (options.transformGiven && (options.source[2] == options.source[0] || options.source[3] == options.source[1])) {
    PostError(4, kMsgDxfTransformEmpty, nullptr, nullptr);
    return 0;
  }
  {
    // Whether the grid runs against the coordinates (arc angles are mirrored then).
    const DblPoint probe[2] = {{0, 0}, {1, 1}};
    DblPoint back[2];
    IntPoint grid[2];
    CoordsToIntPoints(probe, grid, &x.cs, 2);
    IntPointsToCoords(grid, back, &x.cs, 2);
    x.flipX = grid[1].x < grid[0].x;
    x.flipY = grid[1].y < grid[0].y;
  }
  // The Handle column: its values are the rows' handles (from version 13), and new
  // handles start above the largest of them.
  std::uint32_t lastHandle = 0x20, rowHandle = 0;
  for (int k = 0; k < t->columnCount && options.version >= 13; ++k)
    if (StringsEqualNoCase(t->columns[k].name, "Handle")) x.handleColumn = k;
  if (x.handleColumn >= 0)
    for (std::int32_t r = 1; r <= rows; ++r)
      if (FetchRow(t, kFetchRow, r)) lastHandle = std::max(lastHandle, RowHandle(t, x.handleColumn));
  std::set<std::uint32_t> usedRowHandles;
  if (options.attributeData)
    for (int k = 0; k < t->columnCount; ++k) {
      if (k == x.handleColumn) continue;
      char name[40];
      strcpyn(name, t->columns[k].name, 32);
      x.columnNames.push_back(name);
    }
  // The drawing is put together beside the output, under a hidden name of our own (never
  // a file of the user's), only once every section is written, and renamed over the output
  // at once. What a run killed meanwhile left there goes at the next write in the folder.
  std::FILE *headFile = std::tmpfile();
  std::FILE *blocksFile = std::tmpfile();
  std::FILE *entitiesFile = std::tmpfile();
  bool ok = headFile && blocksFile && entitiesFile;
  std::FILE *tablesFile = std::tmpfile();
  ok = ok && tablesFile;
  GroupWriter head(headFile, options.text, options.version, options.decimals);
  GroupWriter tables(tablesFile, options.text, options.version, options.decimals);
  GroupWriter blocks(blocksFile, options.text, options.version, options.decimals);
  GroupWriter entities(entitiesFile, options.text, options.version, options.decimals);
  for (GroupWriter *w : {&head, &tables, &blocks, &entities}) w->SetHandles(&lastHandle, &rowHandle);
  x.blocks = &blocks;
  x.entities = &entities;
  // The extents: the objects' bounds through the mapping.
  RowCursor cursor{};
  const bool cursorOpen = ok && RowCursorOpen(&cursor, t);
  const bool held = AcquireTable(t) != 0;
  double bounds[4] = {0, 0, 0, 0};
  bool haveBounds = false;
  ok = ok && cursorOpen;
  ok = ok && blocks.Text(0, "SECTION") && blocks.Text(2, "BLOCKS") && (options.version < 13 || WriteSpaceBlocks(&blocks)) &&
       entities.Text(0, "SECTION") && entities.Text(2, "ENTITIES");
  for (std::int32_t r = 1; ok && r <= rows; ++r) {
    // The user's break, or a request from outside to end the run, stops the export: no
    // drawing is written.
    if (PollUserBreak()) {
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      ok = false;
      break;
    }
    if (!FetchRow(t, kFetchRow, r)) continue;
    ObjectHandle h = nullptr;
    ObjectRecord *rec = nullptr;
    const std::int32_t id = RowNumberToRowId(t, r);
    if (!NewObject(&h, &rec, kObjPoint, 0)) {
      ok = false;
      break;
    }
    if (RowCursorReadRow(&cursor, static_cast<std::uint32_t>(id), 1, rec) != 1) {
      FreeObject(&h);
      ClearErrors();
      continue;
    }
    double ax, ay, bx, by;
    MapExportPoint(&x, IntPoint{rec->mbr.x1, rec->mbr.y1}, &ax, &ay);
    MapExportPoint(&x, IntPoint{rec->mbr.x2, rec->mbr.y2}, &bx, &by);
    const double lo[2] = {std::min(ax, bx), std::min(ay, by)}, hi[2] = {std::max(ax, bx), std::max(ay, by)};
    if (!haveBounds) {
      bounds[0] = lo[0], bounds[1] = lo[1], bounds[2] = hi[0], bounds[3] = hi[1];
      haveBounds = true;
    } else {
      bounds[0] = std::min(bounds[0], lo[0]), bounds[1] = std::min(bounds[1], lo[1]);
      bounds[2] = std::max(bounds[2], hi[0]), bounds[3] = std::max(bounds[3], hi[1]);
    }
    if (options.attributeData) RowValues(&x);
    rowHandle = RowHandle(t, x.handleColumn);
    if (rowHandle && !usedRowHandles.insert(rowHandle).second) rowHandle = 0;  // a second row of the handle
    ok = ExportObject(&x, rec);
    rowHandle = 0;
    FreeObject(&h);
  }
  if (cursorOpen) RowCursorClose(&cursor);
  if (held) ReleaseTable(t);
  ok = ok && blocks.Text(0, "ENDSEC") && entities.Text(0, "ENDSEC") &&
       (options.version < 13 || WriteObjects(&entities)) && entities.Text(0, "EOF");
  // The tables take their handles before the header states the seed above them all.
  ok = ok && WriteTables(&tables, x.blockNames) && WriteHeader(&head, bounds, lastHandle + 1) && head.Ok() &&
       tables.Ok() && blocks.Ok() && entities.Ok();
  // The system's reason a step on the output failed (a full disk, a missing folder), told
  // with the output's name.
  int outputError = 0;
  for (const GroupWriter *w : {&head, &tables, &blocks, &entities})
    if (!outputError && w->WriteError()) outputError = w->WriteError();
  std::string part;
  char partOs[4 * kMaxPath];
  const bool sectionsWritten = ok;
  const bool made = ok && MakeFileBeside(output, &part);
  std::FILE *out = made && PathToOs(part.c_str(), partOs, sizeof partOs) ? std::fopen(partOs, "wb") : nullptr;
  if (made && !out) outputError = errno;
  ok = ok && made;
  const bool written = ok && out && AppendFile(headFile, out) && AppendFile(tablesFile, out) &&
                       AppendFile(blocksFile, out) && AppendFile(entitiesFile, out);
  if (ok && out && !written) outputError = errno;
  ok = written;
  if (out && std::fclose(out) != 0 && ok) {
    outputError = errno;
    ok = false;
  }
  if (headFile) std::fclose(headFile);
  if (blocksFile) std::fclose(blocksFile);
  if (entitiesFile) std::fclose(entitiesFile);
  if (tablesFile) std::fclose(tablesFile);
  if (ok && !CommitFileBeside(part, output)) {
    part.clear();
    ok = false;
  }
  const bool fileFailed = sectionsWritten && !ok;
  if (!ok) {
    if (!part.empty()) DiscardFileBeside(part);
    // The export's own message follows the system's reason (posted by the step on the
    // output that failed, or here); a refusal posted earlier stands alone.
    if (!GetLastErrorCode() || fileFailed) {
      if (outputError) PostWriteError(output, outputError);
      PostError(4, kMsgDxfExportWrite, output, nullptr);
    }
    return 0;
  }
  // The objects DXF has no entity for were left out of the drawing: the user hears how
  // many (a warning: the drawing holds every other object).
  const struct {
    int count;
    unsigned one, many;
  } leftOut[] = {{x.multipointsLeftOut, kMsgDxfExportMultipoint, kMsgDxfExportMultipoints},
                 {x.collectionsLeftOut, kMsgDxfExportCollection, kMsgDxfExportCollections}};
  for (const auto &l : leftOut) {
    if (l.count == 1) PostError(1, l.one, nullptr, nullptr);
    if (l.count > 1) PostError(1, l.many, std::to_string(l.count).c_str(), nullptr);
  }
  return 1;
}

}  // namespace cv::dxf

namespace cv {
int ExportDxfFile(const char *table, const char *output, const DxfExportOptions &options) {
  return dxf::ExportDxfFile(table, output, options);
}
}  // namespace cv
