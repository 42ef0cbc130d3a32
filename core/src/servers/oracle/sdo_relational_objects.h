// Objects of Oracle's relational SDO layers: a table T whose geometry lies in T_SDOGEOM,
// one or more rows an object (SDO_GID), each row one piece of an element (SDO_ESEQ) of a
// type (SDO_ETYPE: 1 points, 2 lines, 3 polygon rings), numbered within the element
// (SDO_SEQ) and holding up to n coordinate pairs (SDO_X1, SDO_Y1 ... SDO_Xn, SDO_Yn;
// n is SDO_ORDCNT / 2 of T_SDOLAYER). A pair with a NULL coordinate is no point.
//
// Reading gathers the rows of one object into its elements and reads them as the
// SDO_GEOMETRY value they amount to, so rings, holes and parts follow the rules of every
// other server geometry (which ring is a hole of which is found by their nesting): elements of one type give a point, a multipoint, a line or
// polyline, or a region; elements of several types a collection. Element type 0 (a kind
// Oracle could not describe) is passed over. Every count is bounded: an object of more
// points or elements than an object can hold, a ring of fewer than three points, a line of
// one point or an element type that is not known is refused as damaged, never read past.
//
// Writing lays an object out as those rows, the pieces of each element in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/object_record.h"
#include "servers/oracle/sdo_geometry_text.h"

namespace cv {

struct CoordSys;

// The most coordinate pairs a geometry row may hold (Oracle's tables have at most 1000
// columns; four of them are the id, type, element and sequence).
constexpr int kSdoRelationalMaxPairs = 498;
// The most points and elements one object may gather.
constexpr std::int64_t kSdoRelationalMaxPoints = 1 << 22;
constexpr std::int64_t kSdoRelationalMaxElements = 1 << 20;

// One row of T_SDOGEOM as read.
struct SdoRelationalRow {
  double gid = 0;
  std::int32_t etype = 0;
  std::int32_t eseq = 0;
  std::int32_t seq = 0;
  // X1, Y1, ..., Xn, Yn; `present` is 0 for a NULL value.
  std::vector<double> ordinates;
  std::vector<char> present;
};

// The rows of one object, given in order (element by element, each element's rows in
// sequence), become its object.
class SdoRelationalAssembler {
 public:
  // Starts the next object.
  void Begin(double gid);
  double gid() const { return gid_; }
  bool started() const { return started_; }
  // One more row of the object: false (kMsgSdoRelationalDamaged posted) when it cannot be
  // read, or the object would grow past the bounds.
  bool Add(const SdoRelationalRow &row);
  // The SDO_GEOMETRY value (the new form, two dimensions: a ring inside an even number of
  // the others exterior, one inside an odd number a hole of the smallest ring around it)
  // the rows amount to: false
  // (kMsgSdoRelationalDamaged posted) for rows that make no object.
  bool ToSdoValue(SdoValue *out) const;
  // The object (type none for an object without a point); 0 with the message posted when
  // its rows are damaged. The assembler is empty afterwards.
  int Finish(const StyleSet *styles, const CoordSys *cs, ObjectHandle *out);

 private:
  struct Element {
    std::int32_t etype = 0;
    std::int32_t eseq = 0;
    std::vector<DblPoint> points;
  };
  bool Fail(const char *why) const;

  double gid_ = 0;
  bool started_ = false;
  std::vector<Element> elements_;
  std::int64_t points_ = 0;
};

// The rows of an object with `pairs` coordinate pairs a row (1..kSdoRelationalMaxPairs),
// elements numbered from 0 and each element's rows from 0. No object gives no rows.
// 0 with a message posted for a kind that has no SDO form (arcs, rectangles, ellipses,
// text: convert them first) or a bad pair count.
int ObjectToSdoRelationalRows(const ObjectRecord *object, const CoordSys *cs, double gid, int pairs,
                              std::vector<SdoRelationalRow> *rows);

}  // namespace cv
