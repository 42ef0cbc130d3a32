/*
 * Writes the SQL texts for a table whose points are held as one encoded value in a single column.
 * No statement is run and no state is kept: each function turns a PointCodeColumn, the caller's
 * quote text and resource words into text to splice into a query, an INSERT or an UPDATE. The
 * bounds in PointCodeColumn go into the encode, decode and range calls alike, so all three must
 * get the same ones, or the decoded x and y shift.
 */
#include "servers/oracle/oracle_point_codes.h"

#include <cstdio>

#include "coordsys/coordsys.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"

namespace cv {

namespace {
namespace oracle_point_codes {

// Sent after the bounds of x and again after those of y when encoding; the decode and range calls
// carry no such argument.
constexpr int kPrecision = 7;

// Fixed notation with eight decimals, so 0.5 becomes 0.50000000 and no exponent ever reaches the
// SQL.
std::string Fixed(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.8f", v);
  return buffer;
}

std::string Quoted(const std::string &quote, const std::string &name) { return QuoteNameWith(quote, name); }

// The encode call of a point: x within the x bounds, y within the y bounds.
std::string Encode(const PointCodeColumn &pc, const ObjectRecord *point, const CoordSys *cs) {
  // The record holds integer coordinates; they go through the coordinate system first, because the
  // bounds are in its units.
  const IntPoint at{point->u.point.x, point->u.point.y};
  DblPoint p{};
  IntPointsToCoords(&at, &p, cs, 1);
  // The closing bracket is added here, so the encode resource has to leave one open.
  return std::string(LoadResString(kResPointCodeEncode)) + " " + Fixed(p.x) + ", " + Fixed(pc.bounds.x1) + ", " +
         Fixed(pc.bounds.x2) + ", " + std::to_string(kPrecision) + ", " + Fixed(p.y) + ", " + Fixed(pc.bounds.y1) +
         ", " + Fixed(pc.bounds.y2) + ", " + std::to_string(kPrecision) + ")";
}

}  // namespace oracle_point_codes
}  // namespace

using namespace oracle_point_codes;

bool AddPointCodeSelectItems(std::vector<std::string> *items, std::size_t index, const std::string &alias,
                             const std::string &quote, const PointCodeColumn &pc) {
  if (!items || index >= items->size()) return false;
  // Items behind the index move down by one: {id, code, name} with index 1 becomes {id, name, x,
  // y}. Positions the caller noted earlier need the same shift.
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(index));
  const std::string column = alias + "." + Quoted(quote, pc.column);
  const std::string decode = LoadResString(kResPointCodeDecode);
  items->push_back(decode + " " + column + " ,1, " + Fixed(pc.bounds.x1) + ", " + Fixed(pc.bounds.x2) + ") " +
                   LoadResString(kResPointCodeXTail));
  items->push_back(decode + " " + column + " ,2, " + Fixed(pc.bounds.y1) + ", " + Fixed(pc.bounds.y2) + ") " +
                   LoadResString(kResPointCodeYTail));
  return true;
}

// The corner texts arrive as x1, y1, x2, y2 but are written as x1, x2, y1, y2, matching the order
// of the bounds before them.
std::string PointCodeRangeCondition(const PointCodeColumn &pc, const std::string &alias, const std::string &quote,
                                    const std::string &x1, const std::string &y1, const std::string &x2,
                                    const std::string &y2) {
  return std::string(LoadResString(kResPointCodeRangeOpen)) + alias + "." + Quoted(quote, pc.column) + ", " +
         Fixed(pc.bounds.x1) + ", " + Fixed(pc.bounds.x2) + ", " + Fixed(pc.bounds.y1) + ", " + Fixed(pc.bounds.y2) +
         ", " + x1 + ", " + x2 + ", " + y1 + ", " + y2 + LoadResString(kResPointCodeRangeClose);
}

bool PointCodeInsertValues(const PointCodeColumn &pc, const std::string &quote, const ObjectRecord *object,
                           const CoordSys *cs, std::string *column, std::string *value) {
  // Tested before either output is written, so a refusal leaves both as they were. A null object
  // or kObjNone passes and stores NULL.
  if (object && object->type != kObjNone && object->type != kObjPoint) return false;
  *column = Quoted(quote, pc.column);
  *value = object && object->type == kObjPoint ? Encode(pc, object, cs) : "NULL";
  return true;
}

bool PointCodeUpdateSet(const PointCodeColumn &pc, const std::string &quote, const ObjectRecord *object,
                        const CoordSys *cs, std::string *set) {
  if (object && object->type != kObjNone && object->type != kObjPoint) return false;
  *set = Quoted(quote, pc.column) + "=" + (object && object->type == kObjPoint ? Encode(pc, object, cs) : "NULL");
  return true;
}

}  // namespace cv
