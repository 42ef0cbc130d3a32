// Spatial key codes of server tables that keep their points in X and Y columns: the code
// of a row names the smallest cell of a quadtree over the table's extent that holds the
// row's object, so that the server finds rows by area with plain text comparisons. A
// search rectangle becomes the codes of the cells covering it.
//
// Cells are split into quadrants 0 lower left, 1 upper left, 3 upper right, 2 lower right,
// always tried in that order. A code is "A" followed by one letter of "ABCDEFGHIJKLMNOP"
// for every two levels (the first level in the high two bits), at most 16 letters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rect.h"

namespace cv {

constexpr int kSpatialKeyCodeSize = 18;  // letters and the terminating zero

struct KeyCell {
  DblRect bounds;
  std::int16_t level = 0;
  std::uint64_t code = 0;  // 2 bits a level, level 1 in the two highest bits
};

// One collected cell of a search.
struct KeyCellEntry {
  std::int16_t level;
  std::string code;
};

// The code of the smallest cell holding the bounds; "" when they are not inside the
// extent (edges included).
std::string MakeSpatialKeyCode(const DblRect &extent, const DblRect &bounds);
// The cells covering a search rectangle, at most two levels below the smallest cell that
// holds it; none when no cell holds it.
std::vector<KeyCellEntry> CollectSpatialKeyCells(const DblRect &extent, const DblRect &search);
// The code text of a cell's code bits at a level.
std::string FormatSpatialKeyCode(std::uint64_t code, int level);

// One range of codes: every code from `start` on up to its end (the start with its last
// letter raised to the end of its group of four when `odd`, padded with "P" to 17
// letters).
struct KeyCodeRange {
  std::string start;
  bool odd = false;
};
// The ranges of the cells covering a search rectangle: a cell at an odd level names a
// group of four letters in its last place.
std::vector<KeyCodeRange> SpatialKeyRanges(const DblRect &extent, const DblRect &search);
// "(col between 'start' and 'end')" for each range, joined by " OR " (the quoted column
// name as the caller gives it); "" for no range.
std::string KeyCodeRangeCondition(const std::string &quotedColumn, const std::vector<KeyCodeRange> &ranges);

}  // namespace cv
