// The DXF export: a release 12 drawing (HEADER with the version, extents and limits;
// TABLES with the three line types the entities name; BLOCKS; ENTITIES) in text or
// binary form. The blocks and the entities are written to two scratch files in one pass
// over the rows and put together behind the header at the end. The file is written under
// a scratch name beside the output and takes the output's name only when whole: a
// failed or cancelled export leaves no partial drawing behind (and an older file of the
// name as it was).
#include "interchange/dxf/dxf_export.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "error_stack.h"
#include "interpreter.h"
#include "mbstring.h"
#include "object_handle.h"
#include "object_record.h"
#include "open_tables.h"
#include "row_fetch.h"
#include "table_structure.h"
#include "value.h"
#include "vfile.h"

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

bool WriteHeader(GroupWriter *w, const double *b) {
  const double dx = b[2] - b[0], dy = b[3] - b[1];
  return (w->TextMode() || w->Signature()) && w->Text(0, "SECTION") && w->Text(2, "HEADER") &&
         w->Text(9, "$ACADVER") && w->Text(1, "AC1009") && w->Text(9, "$EXTMIN") && w->Point(10, b[0], b[1], 0) &&
         w->Text(9, "$EXTMAX") && w->Point(10, b[2], b[3], 0) && w->Text(9, "$LIMMIN") &&
         w->Point2(10, b[0] - 0.05 * dx, b[1] - 0.05 * dy) && w->Text(9, "$LIMMAX") &&
         w->Point2(10, b[2] + 0.05 * dx, b[3] + 0.05 * dy) && w->Text(0, "ENDSEC");
}

bool WriteTables(GroupWriter *w) {
  struct Ltype {
    const char *name, *description;
    int elements;
    double length;
    double pattern[2];
  };
  static const Ltype kLtypes[] = {{"CONTINUOUS", "Solid line", 0, 0.0, {0, 0}},
                                  {"DASHED", "__ __ __ __", 2, 0.75, {0.5, -0.25}},
                                  {"DOTTED", ". . . . . .", 2, 1.0, {0.0, -1.0}}};
  bool ok = w->Text(0, "SECTION") && w->Text(2, "TABLES") && w->Text(0, "TABLE") && w->Text(2, "LTYPE") &&
            w->Int(70, 3);
  for (const Ltype &l : kLtypes) {
    ok = ok && w->Text(0, "LTYPE") && w->Text(2, l.name) && w->Int(70, 0) && w->Text(3, l.description) &&
         w->Int(72, 65) && w->Int(73, l.elements) && w->Real(40, l.length);
    for (int k = 0; k < l.elements; ++k) ok = ok && w->Real(49, l.pattern[k]);
  }
  return ok && w->Text(0, "ENDTAB") && w->Text(0, "ENDSEC");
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
    Value v{};
    char buffer[300] = "";
    if (EvaluateColumnExpression(&x->table->columns[k], &v)) ValueToText(&v, buffer, sizeof buffer, x->table->columns[k].decimals);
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
  if (options.version != 12) {
    PostError(4, kMsgStatementNotAvailable, "Export Type DXF Version 13", nullptr);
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
  if (options.attributeData)
    for (int k = 0; k < t->columnCount; ++k) {
      char name[40];
      strcpyn(name, t->columns[k].name, 32);
      x.columnNames.push_back(name);
    }
  const std::string part = std::string(output) + ".part";
  std::FILE *out = std::fopen(part.c_str(), "wb");
  std::FILE *blocksFile = std::tmpfile();
  std::FILE *entitiesFile = std::tmpfile();
  bool ok = out && blocksFile && entitiesFile;
  GroupWriter head(out, options.text, options.version, options.decimals);
  GroupWriter blocks(blocksFile, options.text, options.version, options.decimals);
  GroupWriter entities(entitiesFile, options.text, options.version, options.decimals);
  x.blocks = &blocks;
  x.entities = &entities;
  // The extents: the objects' bounds through the mapping.
  RowCursor cursor{};
  const bool cursorOpen = ok && RowCursorOpen(&cursor, t);
  const bool held = AcquireTable(t) != 0;
  double bounds[4] = {0, 0, 0, 0};
  bool haveBounds = false;
  ok = ok && cursorOpen;
  ok = ok && blocks.Text(0, "SECTION") && blocks.Text(2, "BLOCKS") && entities.Text(0, "SECTION") &&
       entities.Text(2, "ENTITIES");
  for (std::int32_t r = 1; ok && r <= rows; ++r) {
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
    ok = ExportObject(&x, rec);
    FreeObject(&h);
  }
  if (cursorOpen) RowCursorClose(&cursor);
  if (held) ReleaseTable(t);
  ok = ok && blocks.Text(0, "ENDSEC") && entities.Text(0, "ENDSEC") && entities.Text(0, "EOF");
  ok = ok && WriteHeader(&head, bounds) && WriteTables(&head) && blocks.Ok() && entities.Ok() &&
       AppendFile(blocksFile, out) && AppendFile(entitiesFile, out);
  if (out && std::fclose(out) != 0) ok = false;
  if (blocksFile) std::fclose(blocksFile);
  if (entitiesFile) std::fclose(entitiesFile);
  if (ok && std::rename(part.c_str(), output) != 0) ok = false;
  if (!ok) {
    std::remove(part.c_str());
    if (!GetLastErrorCode()) PostError(4, kMsgDxfExportWrite, output, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace cv::dxf

namespace cv {
int ExportDxfFile(const char *table, const char *output, const DxfExportOptions &options) {
  return dxf::ExportDxfFile(table, output, options);
}
}  // namespace cv
