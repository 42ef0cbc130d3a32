// The older drawing exchange files: RVX (fixed-length line records of segments and
// polylines), LXI (named regions given as boundary segments) and IMG (a dBASE-framed
// file of binary text, circle, rectangle, line and point records). Their coordinates are
// already the table's internal integer coordinates and are stored as they are, in the
// system the preferences name. Each becomes a new native table, one row and object per
// record or entry; a failure leaves no table and puts back a table it was replacing.
#include "interchange/drawing_imports.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/message_ids.h"
#include "interchange/new_table_rows.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_records.h"
#include "tables/structure/table_structure.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

enum DrawingText : unsigned {
  kTextFormatLxi = 6142,
  kTextFormatRvx = 6143,
  kTextRvxColumns = 6205,  // the seven column names, separated by commas
  kTextLxiColumns = 6210,  // the name and identifier columns
  kTextFormatImg = 6144,
  kTextImgColumns = 6211,  // the IMG table's one column
};

// A code field of this value marks an RVX record as the next node of the polyline before it, not
// as a drawing object of its own.
constexpr int kContinuation = 9999;
// The count itself is refused too, so 4095 segments is the largest entry read. The limit also
// bounds ChainRings, whose work grows with the square of the count.
constexpr int kMaxLxiSegments = 4096;

// Splits a string resource at its commas: "A,B" gives two names, "A," gives "A" and an empty one.
// A missing or empty resource gives one empty name, so the result has at least one element.
std::vector<std::string> Names(unsigned id) {
  std::vector<std::string> out;
  std::string text = LoadResString(id) ? LoadResString(id) : "";
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = text.find(',', at);
    out.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

// The base-10 number of a field's characters; 0 when they are not one.
long FieldNumber(const std::string &record, std::size_t offset, std::size_t width) {
  // substr throws for an offset past the end, so a field that lies outside the record reads as 0.
  // A field cut short by the record's end is read from the characters left.
  if (offset >= record.size()) return 0;
  const std::string field = record.substr(offset, width);
  const char *p = field.c_str();
  while (*p == ' ') ++p;
  char *end = nullptr;
  const long v = std::strtol(p, &end, 10);
  // Nothing but spaces may surround the number: "  -42 " gives -42, while "12A" and a blank field
  // both give 0.
  if (end == p) return 0;
  while (*end == ' ') ++end;
  return *end ? 0 : v;
}

// The colour of an index by its remainder of 7.
std::uint32_t IndexColour(int n) {
  // The remainder of a negative number is negative in C++ and would index before the table, so the
  // pen and brush functions turn away indexes of 0 and below before they call this.
  static const std::uint32_t colours[7] = {0xFF00FF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};
  return colours[n % 7];
}

}  // namespace

// The colour repeats every seven indexes, while the pattern and the width change by bands of them.
// Index 17 has remainder 3, so 0x00FF00, with pattern 2 and width 2; index 30 has remainder 2, so
// 0xFF0000, with pattern 9 and width 4. From 36 on the width is 1 again. An index of 0 or less
// keeps the plain black pen.
void PenFromColorIndex(int index, PenStyle *pen) {
  *pen = PenStyle{1, 2, 0, 0};
  if (index <= 0) return;
  pen->color = IndexColour(index);
  pen->pattern = (index <= 7 || (index >= 15 && index <= 28)) ? 2 : 9;
  pen->lineWidth = index >= 15 && index <= 21 ? 2 : index >= 22 && index <= 28 ? 3 : index >= 29 && index <= 35 ? 4 : 1;
}

// Indexes 1 to 14 take their colour from a table of their own, 15 to 49 from the cycle of seven
// that pens use. Index 5 gives 0xFF00FF with pattern 6; index 25 gives 0x0000FF (remainder 4) with
// pattern 8. Indexes outside 1 to 49 keep the white brush set first.
void BrushFromColorIndex(int index, BrushStyle *brush) {
  *brush = BrushStyle{2, 0xFFFFFF, 0xFFFFFF, 0};
  if (index <= 0) return;
  if (index <= 14) {
    static const std::uint32_t fore[15] = {0,        0x000000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0xFF00FF, 0xFF0000, 0x0000FF,
                                           0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    brush->foreColor = fore[index];
  } else if (index <= 49) {
    brush->foreColor = IndexColour(index);
  }
  static const int first[8] = {0, 2, 8, 5, 7, 6, 3, 4};
  if (index <= 7) brush->pattern = first[index];
  else if (index <= 21) brush->pattern = 2;
  else if (index <= 28) brush->pattern = 8;
  else if (index <= 35) brush->pattern = 5;
  else if (index <= 42) brush->pattern = 7;
  else if (index <= 49) brush->pattern = 6;
}

namespace {

// The new table of an import: made beside what it replaces, filled, then moved in over it
// or removed.
class NewDrawingTable {
 public:
  // Steps run from checks that change nothing to the making of the table and its map. The
  // importers call End whatever this returns, so a step that fails here leaves its clearing up to
  // End.
  bool Begin(const char *target, const std::vector<FieldDef> &fields) {
    target_ = target;
    TableNameFromPath(target, name_);
    name_[31] = '\0';
    // An open table of that name, or an open file at the target path, would have its files
    // replaced underneath it, so the import is refused before anything is set aside.
    if (newtable::FindTableAny(name_) || FindVFileByPath(target, kKindTable)) {
      PostError(4, kMsgImportTargetOpen, target, nullptr);
      return false;
    }
    if (IsTableNameInUse(name_, 1)) return false;
    if (!replacing_.Begin(target_)) return false;
    CoordSys cs{};
    PreferredCoordSys(&cs);
    // The table is made at the path replacing_ gives, not at the target; the target is filled by
    // MoveIn, once the rows are complete.
    fill_.table = newtable::MakeTable(name_, replacing_.Made(), fields, std::string(), 0);
    bool ok = fill_.table && CreateMapForTable(name_, &cs);
    if (ok) {
      // The record is looked up by name again once the map exists, so that the fill works on the
      // table's current record and not on a pointer taken before it.
      if (TableRecord *t = newtable::FindTableAny(name_)) fill_.table = t;
      ok = newtable::BeginFill(&fill_) != 0;
    }
    return ok;
  }
  newtable::TableFill *Fill() { return &fill_; }
  // Closes the row whose columns were set through Fill() and joins the object to it. The LXI and
  // IMG importers also pass a null handle, for a row without an object.
  bool Append(ObjectHandle object) {
    std::int32_t row = 0;
    return newtable::AppendRow(&fill_, object, &row) != 0;
  }
  // Keeps the table (ok) or removes it and puts back what it replaced.
  int End(bool ok, unsigned failure, const char *format) {
    // Without a storage the fill never began, so there is nothing to finish and the import counts
    // as not saved, which leads to the discarding branch.
    const bool saved = fill_.storage ? newtable::EndFill(&fill_) != 0 : false;
    if (!ok || !saved) {
      // The new table is closed before its files are discarded. The name is looked up only when
      // this import made a table: if Begin refused because the name was already open, the lookup
      // would find that other table and close it.
      newtable::CloseIfOpen(fill_.table ? newtable::FindTableAny(name_) : nullptr);
      replacing_.Discard();
      // A step that posted its own, more exact message keeps it; the general one is added only
      // when no error is recorded.
      if (!GetLastErrorCode()) PostError(4, failure, format, nullptr);
      return 0;
    }
    // The files are moved only while the table is closed, then the table is opened again from its
    // final path. A failed move or opening makes the whole import return 0.
    if (TableRecord *t = newtable::FindTableAny(name_)) CloseTable(t);
    if (!replacing_.MoveIn()) return 0;
    return OpenTableByFile(target_.c_str(), name_, 0, 0, 0, 0) != 0;
  }

 private:
  std::string target_;
  char name_[kMaxPath] = "";
  newtable::ReplacingTable replacing_;
  newtable::TableFill fill_;
};

// The value is made in the type of the column it goes to, so the same call serves integer and
// small integer columns.
void SetNumber(newtable::TableFill *fill, int column, long n) {
  Value v{};
  SetValueFromLong(static_cast<std::int32_t>(n), fill->columns[column].type, &v);
  newtable::SetColumn(fill, column, &v);
}

void SetText(newtable::TableFill *fill, int column, const std::string &text) {
  Value v{};
  const FieldDef &f = fill->columns[column];
  // The tag describes the text given, the width is the column's own. The value is released once
  // the column has been set from it.
  if (ValueFromText(text.c_str(), kTagChar, f.width, 0, 1, &v)) {
    newtable::SetColumn(fill, column, &v);
    FreeValue(&v);
  } else {
    // A text that cannot be made into a value leaves its column unset and does not fail the row.
    // Its error is cleared because End would otherwise take it for the reason of a later failure
    // and post no message.
    ClearErrors();
  }
}

// Binary mode keeps each carriage return, on which the fixed record lengths of RVX and the byte
// offsets of IMG depend. fread returns 0 at the end as well as on an error, hence the test of
// ferror before closing.
bool ReadFile(const char *source, std::string *bytes) {
  std::FILE *f = std::fopen(source, "rb");
  if (!f) return false;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// --- RVX ------------------------------------------------------------------------------------------
struct RvxRecord {
  long x1 = 0, y1 = 0, x2 = 0, y2 = 0, code = 0;
};

// Layout 200 has 9 characters for an x and 8 for a y, so the second point starts at 17 and the
// code at 34. The other two layouts share fields of 11 characters, with the code at 44.
RvxRecord ParseRvx(const std::string &r, int layout) {
  RvxRecord out;
  if (layout == 200) {
    out.x1 = FieldNumber(r, 0, 9), out.y1 = FieldNumber(r, 9, 8);
    out.x2 = FieldNumber(r, 17, 9), out.y2 = FieldNumber(r, 26, 8);
    out.code = FieldNumber(r, 34, 4);
  } else {
    out.x1 = FieldNumber(r, 0, 11), out.y1 = FieldNumber(r, 11, 11);
    out.x2 = FieldNumber(r, 22, 11), out.y2 = FieldNumber(r, 33, 11);
    out.code = FieldNumber(r, 44, 4);
  }
  return out;
}

// Codes 1 to 3 have fixed pens and a negative code is a colour index with its sign turned: -17
// gives the pen of index 17. Code 0 and codes above 3 keep the plain black pen.
PenStyle RvxPen(long code) {
  PenStyle pen{1, 2, 0, 0};
  if (code == 1) pen = PenStyle{1, 9, 0, 0xFF0000};
  else if (code == 2) pen.color = 0x0000FF;
  else if (code == 3) pen.color = 0x00FF00;
  else if (code < 0) PenFromColorIndex(static_cast<int>(-code), &pen);
  return pen;
}

// Coordinates are held to one thousand million either way, so 1500000000 becomes 1000000000. The
// difference of two such values, at most 2000000000, still fits in 32 bits.
IntPoint Grid(long x, long y) {
  auto clamp = [](long v) { return static_cast<std::int32_t>(std::clamp<long>(v, -1000000000L, 1000000000L)); };
  return IntPoint{clamp(x), clamp(y)};
}

}  // namespace

// The file's shape is checked in full before the table is begun, so an unreadable or misshapen
// file returns without the target being touched. After that each exit goes through End.
int ImportFileType23(const char *source, const char *target) {
  const char *format = LoadResString(kTextFormatRvx);
  std::string bytes;
  if (!ReadFile(source, &bytes)) {
    PostError(4, kMsgDrawingUnreadable, format, nullptr);
    return 0;
  }
  // The first line's length gives the layout; every record is as long.
  const std::size_t end = bytes.find("\r\n");
  if (bytes.empty() || end == std::string::npos || end > 131) {
    PostError(4, kMsgDrawingUnreadable, format, nullptr);
    return 0;
  }
  // The two bytes of the line end count as part of the record: a first line of 101 characters
  // gives 103, which is layout 200.
  const std::size_t length = end + 2;
  const int layout = length == 103 ? 200 : length == 113 ? 300 : length == 131 ? 400 : 0;
  if (!layout) {
    PostError(4, kMsgRvxLineLength, format, nullptr);
    return 0;
  }
  // One byte left over after the last record is accepted and then ignored by the division that
  // counts the records. With records of 103 bytes, 1030 and 1031 bytes both hold ten records; 1032
  // is refused.
  if (bytes.size() % length > 1) {
    PostError(4, kMsgRvxFileLength, format, nullptr);
    return 0;
  }
  const std::vector<std::string> names = Names(kTextRvxColumns);
  std::vector<FieldDef> fields;
  // In the order of the columns filled below. Just layout 400 carries these values; the rows of
  // the other layouts get an object and no column values.
  static const unsigned types[7] = {kTagChar, kTagInteger, kTagSmallInt, kTagInteger, kTagSmallInt, kTagInteger, kTagInteger};
  for (std::size_t k = 0; k < 7; ++k)
    newtable::AddField(&fields, k < names.size() ? names[k].c_str() : "Column", types[k], types[k] == kTagChar ? 40 : types[k] == kTagSmallInt ? 2 : 4, 0);
  NewDrawingTable table;
  bool ok = table.Begin(target, fields);
  newtable::TableFill *fill = table.Fill();
  const std::size_t count = bytes.size() / length;
  // The step is made in the body, because a polyline uses up several records for one row.
  for (std::size_t k = 0; ok && k < count;) {
    const std::string record = bytes.substr(k * length, length - 2);
    const RvxRecord first = ParseRvx(record, layout);
    ++k;
    if (layout == 400) {
      // The text has 40 characters at 48, four numbers of 8 follow from 88, and the last field of
      // 9 starts at 120 and ends at 129, the record's length without its line end.
      std::string text = record.substr(48, std::min<std::size_t>(40, static_cast<std::size_t>(fill->columns[0].width)));
      while (!text.empty() && text.back() == ' ') text.pop_back();
      SetText(fill, 0, text);
      SetNumber(fill, 1, FieldNumber(record, 88, 8));
      SetNumber(fill, 2, static_cast<std::int16_t>(FieldNumber(record, 96, 8)));
      SetNumber(fill, 3, FieldNumber(record, 104, 8));
      SetNumber(fill, 4, static_cast<std::int16_t>(FieldNumber(record, 112, 8)));
      SetNumber(fill, 5, first.code);
      SetNumber(fill, 6, FieldNumber(record, 120, 9));
    }
    // Continuation records give the polyline's nodes after the first record's start; the
    // last of them is normally the first record's end point. When it is not, the end
    // point is added after them rather than the nodes dropped: both are the drawing's.
    std::vector<IntPoint> nodes{Grid(first.x1, first.y1)};
    const IntPoint last = Grid(first.x2, first.y2);
    bool continued = false;
    while (k < count) {
      // A continuation gives one new node, its second point; its first point is not used. The
      // record that ends the run is not counted off, so the outer loop reads it again as the start
      // of the next object.
      const RvxRecord next = ParseRvx(bytes.substr(k * length, length - 2), layout);
      if (next.code != kContinuation) break;
      nodes.push_back(Grid(next.x2, next.y2));
      continued = true;
      ++k;
    }
    // Start (0,0), end (10,10) and continuations to (5,5) and (10,10) give three nodes; with a
    // last continuation to (10,9) the end is added as a fourth. With no continuation the list is
    // exactly start and end, which the line branch below relies on.
    if (!continued || nodes.back().x != last.x || nodes.back().y != last.y) nodes.push_back(last);
    ObjectHandle h = nullptr;
    ObjectRecord *o = nullptr;
    if (!NewObject(&h, &o, continued ? kObjPolyline : kObjLine, 0)) {
      ok = false;
      break;
    }
    o->pen = RvxPen(layout == 400 ? first.code : 0);
    if (continued) {
      // A refusal sets ok and does not leave the loop, so the object is still freed below.
      ok = CanAddObjectNodes(o, static_cast<std::int32_t>(nodes.size()), 1) &&
           InsertObjectNodes(o, 0, 0, nodes.data(), static_cast<std::int32_t>(nodes.size()), nullptr, nullptr);
      if (ok) NormalizeObject(o, 1);
    } else {
      o->u.line = {nodes[0].x, nodes[0].y, nodes[1].x, nodes[1].y};
      IntRectFromPoints(&o->mbr, &nodes[0], &nodes[1]);
    }
    ok = ok && table.Append(h);
    FreeObject(&h);
  }
  return table.End(ok, kMsgDrawingUnreadable, format);
}

namespace {

// --- LXI ------------------------------------------------------------------------------------------
struct Segment {
  IntPoint a, b;
};

// Direction does not count: a segment from P to Q equals one from Q to P, as two neighbouring
// areas may run along their shared edge in opposite ways.
bool SameSegment(const Segment &s, const Segment &t) {
  auto eq = [](const IntPoint &p, const IntPoint &q) { return p.x == q.x && p.y == q.y; };
  return (eq(s.a, t.a) && eq(s.b, t.b)) || (eq(s.a, t.b) && eq(s.b, t.a));
}

// The rings of a boundary given as segments: pairs of equal segments (shared edges) go
// first, then the rest is chained into rings.
std::vector<std::vector<IntPoint>> ChainRings(std::vector<Segment> segments) {
  for (std::size_t i = 0; i < segments.size();) {
    bool paired = false;
    for (std::size_t j = i + 1; j < segments.size(); ++j)
      if (SameSegment(segments[i], segments[j])) {
        // The later one goes first, so that i still points at its twin. After both are gone i
        // stays, since the next segment has moved into its place. Of three equal segments one
        // remains.
        segments.erase(segments.begin() + static_cast<long>(j));
        segments.erase(segments.begin() + static_cast<long>(i));
        paired = true;
        break;
      }
    if (!paired) ++i;
  }
  std::vector<std::vector<IntPoint>> rings;
  while (!segments.empty()) {
    std::vector<IntPoint> chain{segments[0].a};
    IntPoint at = segments[0].a;
    // Follows any unused segment that touches the current point, from either end, until none does.
    // The first segment always matches its own start, so each round uses up at least one and the
    // outer loop ends.
    for (;;) {
      std::size_t found = segments.size();
      IntPoint next{};
      for (std::size_t k = 0; k < segments.size(); ++k) {
        if (segments[k].a.x == at.x && segments[k].a.y == at.y) {
          next = segments[k].b;
          found = k;
          break;
        }
        if (segments[k].b.x == at.x && segments[k].b.y == at.y) {
          next = segments[k].a;
          found = k;
          break;
        }
      }
      if (found == segments.size()) break;
      segments.erase(segments.begin() + static_cast<long>(found));
      chain.push_back(next);
      at = next;
    }
    // A closed ring repeats its first node last: stored once.
    if (chain.size() > 1 && chain.back().x == chain.front().x && chain.back().y == chain.front().y) chain.pop_back();
    // Fewer than three nodes enclose no area and are dropped. Otherwise the first node stays in
    // place and the rest are turned round: segments AB, BC, CA chain to A, B, C and are stored as
    // A, C, B.
    if (chain.size() >= 3) {
      std::reverse(chain.begin() + 1, chain.end());
      rings.push_back(chain);
    }
  }
  return rings;
}

// Takes lines ended by a line feed with or without a carriage return, and a last line with no end
// at all. A line feed at the very end of the file does not produce a further empty line.
bool NextLine(const std::string &bytes, std::size_t *at, std::string *line) {
  if (*at >= bytes.size()) return false;
  std::size_t end = bytes.find('\n', *at);
  if (end == std::string::npos) end = bytes.size();
  *line = bytes.substr(*at, end - *at);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  *at = end + 1;
  return true;
}

std::string Trimmed(const std::string &s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

// An entry is a name line, a header of four numbers (segment count, identifier, pen index, brush
// index) and one line of four coordinates per segment. Each entry with segments becomes a row,
// with a region when its segments form rings.
int ImportFileType24(const char *source, const char *target) {
  const char *format = LoadResString(kTextFormatLxi);
  std::string bytes;
  if (!ReadFile(source, &bytes)) {
    PostError(4, kMsgDrawingUnreadable, format, nullptr);
    return 0;
  }
  const std::vector<std::string> names = Names(kTextLxiColumns);
  std::vector<FieldDef> fields;
  newtable::AddField(&fields, !names.empty() ? names[0].c_str() : "Name", kTagChar, 80, 0);
  newtable::AddField(&fields, names.size() > 1 ? names[1].c_str() : "ID", kTagInteger, 4, 0);
  NewDrawingTable table;
  bool ok = table.Begin(target, fields);
  newtable::TableFill *fill = table.Fill();
  StyleSet styles{};
  DefaultStyleSet(&styles);
  std::size_t at = 0;
  std::string line;
  while (ok && NextLine(bytes, &at, &line)) {
    const std::string name = Trimmed(line);
    // A blank line ends the reading only at the end of the file; elsewhere it is an entry with an
    // empty name.
    if (name.empty() && at >= bytes.size()) break;
    if (!NextLine(bytes, &at, &line)) break;  // an entry without its header ends the file
    long header[4] = {0, 0, 0, 0};
    {
      const char *p = line.c_str();
      int got = 0;
      for (; got < 4; ++got) {
        char *end = nullptr;
        header[got] = std::strtol(p, &end, 10);
        if (end == p) break;
        p = end;
      }
      // Fewer than four numbers end the reading without an error, and the entries read so far are
      // kept. A bad segment line, in contrast, fails the whole import.
      if (got < 4) break;
    }
    // An entry without segments gets no row, and the next line is read as the name of the next
    // entry.
    if (header[0] <= 0) continue;
    if (header[0] >= kMaxLxiSegments) {
      PostError(4, kMsgLxiTooManySegments, name.c_str(), nullptr);
      ok = false;
      break;
    }
    std::vector<Segment> segments;
    for (long k = 0; k < header[0]; ++k) {
      long v[4] = {0, 0, 0, 0};
      bool read = NextLine(bytes, &at, &line);
      const char *p = line.c_str();
      for (int j = 0; read && j < 4; ++j) {
        char *end = nullptr;
        v[j] = std::strtol(p, &end, 10);
        read = end != p;
        p = end;
      }
      if (!read) {
        PostError(4, kMsgLxiBadSegment, name.c_str(), nullptr);
        ok = false;
        break;
      }
      const Segment s{Grid(v[0], v[1]), Grid(v[2], v[3])};
      // A segment of no length would put its node into the ring twice.
      if (s.a.x != s.b.x || s.a.y != s.b.y) segments.push_back(s);
    }
    if (!ok) break;
    SetText(fill, 0, name);
    SetNumber(fill, 1, header[1]);
    const std::vector<std::vector<IntPoint>> rings = ChainRings(segments);
    ObjectHandle h = nullptr;
    if (!rings.empty()) {
      ObjectRecord *o = nullptr;
      if (!NewObject(&h, &o, kObjRegion, 0)) {
        ok = false;
        break;
      }
      PenFromColorIndex(static_cast<int>(header[2]), &o->pen);
      BrushFromColorIndex(static_cast<int>(header[3]), &o->brush);
      std::int32_t section = 0;
      // Each ring becomes a section of its own in the one region, so separate areas and holes of
      // an entry stay in one row.
      for (const auto &ring : rings) {
        const std::int32_t n = static_cast<std::int32_t>(ring.size());
        if (!CanAddObjectNodes(o, n, 1) || !InsertObjectNodes(o, section++, 0, ring.data(), n, nullptr, nullptr)) {
          ok = false;
          break;
        }
      }
      if (ok) NormalizeObject(o, 1);
    }
    ok = ok && table.Append(h);
    if (h) FreeObject(&h);
  }
  return table.End(ok, kMsgDrawingUnreadable, format);
}

namespace {

// --- IMG ------------------------------------------------------------------------------------------
std::int32_t Le32(const std::string &b, std::size_t at) {
  // Lowest byte first. Each character goes through unsigned char, as a plain char of 0x80 or more
  // could be negative and its sign bits would spoil the higher bytes. Four bytes of 0xFF give -1.
  // The caller sees to it that the bytes exist.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

std::int16_t Le16(const std::string &b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                                              static_cast<unsigned char>(b[at + 1]) << 8));
}

// Enough for the furthest field ImgObject reads, the 40 characters of text that start at 24.
constexpr std::size_t kImgRecordBytes = 64;  // after the deletion byte

enum ImgKind : int { kImgText1 = 1, kImgText2 = 2, kImgCircle = 3, kImgRect = 4, kImgLine = 5, kImgPoint = 6 };

// The object of one record (null for a kind that has none).
bool ImgObject(const std::string &r, const StyleSet &styles, ObjectHandle *out) {
  *out = nullptr;
  // Two points fill the first 16 bytes, then come the kind at 16, the pen index at 19, the brush
  // index at 20, the flags at 22 and the text at 24. False means an object could not be made; an
  // unknown kind is no failure and leaves the handle null.
  const IntPoint a = Grid(Le32(r, 0), Le32(r, 4)), b = Grid(Le32(r, 8), Le32(r, 12));
  const int kind = static_cast<signed char>(r[16]);
  PenStyle pen{};
  // Read as a signed byte, so 200 becomes -56 and gives the default pen.
  PenFromColorIndex(static_cast<signed char>(r[19]), &pen);
  BrushStyle brush{};
  BrushFromColorIndex(Le16(r, 20), &brush);
  // The two points may be any opposite corners; the box is put in order here.
  IntRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  ObjectRecord *o = nullptr;
  switch (kind) {
    case kImgText1:
    case kImgText2: {
      std::string text = r.substr(24, 40);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
      if (!NewObject(out, &o, kObjText, 0) || !SetObjectAttr(o, kAttrTextString, text.c_str())) return false;
      o->u.text.font = styles.font;
      if (Le16(r, 22) & 1) o->u.text.font.style |= kFontItalic;
      // Text has no pen, so the colour of the record's pen index goes to its font.
      o->u.text.font.foreColor = pen.color;
      o->u.text.textBox = box;
      o->mbr = box;
      return true;
    }
    case kImgCircle: {
      // The first point is the centre and the second lies on the circle: (100,100) and (103,104)
      // give radius 5 and a rectangle from 95 to 105 both ways. The differences are taken as
      // doubles.
      const double radius = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
      // Two clamped points can be more than 2800000000 apart, too far for 32 bits, so the radius
      // is capped before the conversion, which drops its fraction.
      const std::int32_t r32 = static_cast<std::int32_t>(std::min(radius, 1e9));
      if (!NewObject(out, &o, kObjEllipse, 0)) return false;
      const IntPoint lo = Grid(static_cast<long>(a.x) - r32, static_cast<long>(a.y) - r32);
      const IntPoint hi = Grid(static_cast<long>(a.x) + r32, static_cast<long>(a.y) + r32);
      SetIntRect(&o->mbr, lo.x, lo.y, hi.x, hi.y);
      o->pen = pen;
      o->brush = brush;
      return true;
    }
    case kImgRect:
      if (!NewObject(out, &o, kObjRect, 0)) return false;
      o->mbr = box;
      o->pen = pen;
      o->brush = brush;
      return true;
    case kImgLine:
      if (!NewObject(out, &o, kObjLine, 0)) return false;
      o->u.line = {a.x, a.y, b.x, b.y};
      IntRectFromPoints(&o->mbr, &a, &b);
      o->pen = pen;
      return true;
    case kImgPoint:
      if (!NewObject(out, &o, kObjPoint, 0)) return false;
      o->u.point.x = a.x;
      o->u.point.y = a.y;
      o->u.point.symbol = styles.symbol;
      o->u.point.symbol.kind = kSymbolVector;
      o->u.point.symbol.code = 32;
      o->u.point.symbol.color = 0;
      o->u.point.symbol.pointSize = 12;
      SetIntRect(&o->mbr, a.x, a.y, a.x, a.y);
      return true;
    default:
      return true;
  }
}

}  // namespace

int ImportFileType25(const char *source, const char *target) {
  const char *format = LoadResString(kTextFormatImg);
  std::string bytes;
  // The frame's fields are read below at fixed offsets, so a file shorter than 32 bytes is turned
  // away first.
  if (!ReadFile(source, &bytes) || bytes.size() < 32) {
    PostError(4, kMsgDrawingUnreadable, format, nullptr);
    return 0;
  }
  // The dBASE frame: record count, header and record lengths; every record is there.
  const std::int64_t count = static_cast<std::uint32_t>(Le32(bytes, 4));
  // Taken as unsigned, so lengths from 32768 to 65535 do not turn negative.
  const std::size_t header = static_cast<std::uint16_t>(Le16(bytes, 8));
  const std::size_t length = static_cast<std::uint16_t>(Le16(bytes, 10));
  // The product is formed in 64 bits, where even the largest count and length fit. A header of 65
  // bytes and three records of 65 need 260 bytes; more is accepted, less is damage. Passing this
  // test is what lets the loop cut its records without further checks.
  if (length < 1 + kImgRecordBytes || header < 32 ||
      static_cast<std::int64_t>(header) + count * static_cast<std::int64_t>(length) > static_cast<std::int64_t>(bytes.size())) {
    PostError(4, kMsgImgDamaged, format, nullptr);
    return 0;
  }
  std::vector<FieldDef> fields;
  const std::vector<std::string> names = Names(kTextImgColumns);
  newtable::AddField(&fields, !names.empty() && !names[0].empty() ? names[0].c_str() : "ID", kTagInteger, 4, 0);
  NewDrawingTable table;
  bool ok = table.Begin(target, fields);
  StyleSet styles{};
  DefaultStyleSet(&styles);
  for (std::int64_t k = 0; ok && k < count; ++k) {
    // The added 1 steps over the deletion byte: with header and length both 65, the record at k =
    // 2 starts at 196.
    const std::string record = bytes.substr(header + static_cast<std::size_t>(k) * length + 1, kImgRecordBytes);
    if (record[17] != 1) continue;  // not to be imported
    ObjectHandle h = nullptr;
    // A record of unknown kind still gets its row, with no object. The handle is freed below even
    // when a step failed after the object was made.
    ok = ImgObject(record, styles, &h) && table.Append(h);
    if (h) FreeObject(&h);
  }
  return table.End(ok, kMsgDrawingUnreadable, format);
}

}  // namespace cv
