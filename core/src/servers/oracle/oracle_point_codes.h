// Oracle point-code columns: a table whose points are kept as one encoded value per row,
// computed by the server's spatial package from x and y within the bounds of their
// dimensions. The system never decodes the value itself: it writes the server calls that
// decode x and y, restrict a query to a rectangle and encode a point. The call words are
// resource texts 6082 to 6087.
#pragma once

#include <string>
#include <vector>

#include "objects/object_record.h"
#include "rect.h"

namespace cv {

struct CoordSys;

enum PointCodeText : unsigned {
  kResPointCodeRangeOpen = 6082,   // opens the range call
  kResPointCodeRangeClose = 6083,  // closes it
  kResPointCodeDecode = 6084,      // opens the decode call of a dimension
  kResPointCodeXTail = 6085,       // follows the x item
  kResPointCodeYTail = 6086,       // follows the y item
  kResPointCodeEncode = 6087,      // opens the encode call
};

// The column and the bounds of its encoding (the catalog's extents).
struct PointCodeColumn {
  std::string column;
  DblRect bounds{0, 0, 0, 0};
};

// Replaces select item `index` by the x and y decode items (x first, at the end).
bool AddPointCodeSelectItems(std::vector<std::string> *items, std::size_t index, const std::string &alias,
                             const std::string &quote, const PointCodeColumn &pc);
// The range condition of the query rectangle (texts x1..y2) on the column.
std::string PointCodeRangeCondition(const PointCodeColumn &pc, const std::string &alias, const std::string &quote,
                                    const std::string &x1, const std::string &y1, const std::string &x2,
                                    const std::string &y2);
// The INSERT column and value texts of an object (NULL without one); false for an object
// other than a point (nothing else fits the column).
bool PointCodeInsertValues(const PointCodeColumn &pc, const std::string &quote, const ObjectRecord *object,
                           const CoordSys *cs, std::string *column, std::string *value);
// The UPDATE SET text; false for an object other than a point.
bool PointCodeUpdateSet(const PointCodeColumn &pc, const std::string &quote, const ObjectRecord *object,
                        const CoordSys *cs, std::string *set);

}  // namespace cv
