// Spatial key codes: the quadtree over a table's extent, walked in doubles exactly as the
// codes already stored on servers were made, so that a code computed here finds the rows
// whose codes were computed before.
#include "servers/spatial/spatial_key_codes.h"

#include <cmath>

namespace cv {

namespace {

// Each level takes two bits of the 64-bit cell code, so 32 levels fill it; a deeper level would
// give SetCellQuadrant a negative shift.
constexpr int kMaxLevels = 32;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOP";
// The leading "A" and one letter for every two of the 32 levels: 1 + 16.
constexpr int kCodeLetters = 17;

struct KeyGrid {
  KeyCell root;
  double smallest = 0;
  int levels = 0;
};

KeyGrid InitSpatialKeyGrid(const DblRect &extent) {
  KeyGrid g;
  g.root.bounds = extent;
  const double span = 4294967296.0;  // 2^32
  // The larger side decides. The walks below compare only a cell's width with this, so an extent
  // four times as tall as wide stops at level 30, not 32. Stored codes depend on that depth.
  g.smallest = std::fmax((extent.x2 - extent.x1) / span, (extent.y2 - extent.y1) / span);
  if (g.smallest >= 2.220446049250313e-13) {
    g.levels = kMaxLevels;
  } else {
    // Extents under about a thousandth of a unit: no level below the root.
    const double v = std::log10(8589934592.0 * g.smallest) / std::log10(2.0);
    // With a zero extent the logarithm is infinite, and the depth becomes -1. An extent 0.0005
    // wide gives trunc(-9.97) + 1 = -8. Either way the root is the only cell.
    g.levels = std::isfinite(v) ? static_cast<int>(std::trunc(v)) + 1 : -1;
  }
  return g;
}

bool Contains(const DblRect &cell, const DblRect &r) {
  return cell.x1 <= r.x1 && cell.y1 <= r.y1 && r.x2 <= cell.x2 && r.y2 <= cell.y2;
}

void SetCellQuadrant(KeyCell *cell, int quadrant) {
  // Level 1 goes to bits 62 and 63, level 32 to bits 0 and 1. The level must already be the
  // child's: at level 0 the shift would be 64, which is undefined.
  const int shift = 64 - 2 * cell->level;
  cell->code |= static_cast<std::uint64_t>(quadrant & 3) << shift;
}

// The child of a cell in the quadrant, one level down.
KeyCell Child(const KeyCell &cell, int quadrant) {
  KeyCell c = cell;
  const double mx = (cell.bounds.x1 + cell.bounds.x2) * 0.5;
  const double my = (cell.bounds.y1 + cell.bounds.y2) * 0.5;
  switch (quadrant) {
    case 0: c.bounds = DblRect{cell.bounds.x1, cell.bounds.y1, mx, my}; break;
    case 1: c.bounds = DblRect{cell.bounds.x1, my, mx, cell.bounds.y2}; break;
    case 3: c.bounds = DblRect{mx, my, cell.bounds.x2, cell.bounds.y2}; break;
    default: c.bounds = DblRect{mx, cell.bounds.y1, cell.bounds.x2, my}; break;
  }
  c.level = static_cast<std::int16_t>(cell.level + 1);
  SetCellQuadrant(&c, quadrant);
  return c;
}

constexpr int kQuadrantOrder[4] = {0, 1, 3, 2};

// Goes down into the first child that holds the whole rectangle and writes *out only where no
// child does. Edges count as inside, so a point on a shared edge fits several children and
// kQuadrantOrder decides its code; another order would miss stored rows. In an extent of 0 to 8
// both ways, the box 1,1 to 1.5,1.5 takes quadrants 0, 0, 3, 0 and ends at level 4 with the code
// "AAM".
bool FindContainingCell(const DblRect &r, const KeyCell &cell, double smallest, int levels, KeyCell *out) {
  if (!Contains(cell.bounds, r)) return false;
  if (cell.bounds.x2 - cell.bounds.x1 > smallest && cell.level < levels) {
    for (int q : kQuadrantOrder)
      if (FindContainingCell(r, Child(cell, q), smallest, levels, out)) return true;
  }
  *out = cell;
  return true;
}

void CollectSearchCells(const DblRect &r, const KeyCell &cell, double smallest, int limit,
                        std::vector<KeyCellEntry> *out) {
  const DblRect &c = cell.bounds;
  if (!(c.x1 < r.x2 && c.x2 >= r.x1 && c.y1 < r.y2 && c.y2 >= r.y1)) return;
  // A cell wholly inside the search is taken as it is, since its code range already covers its
  // descendants; splitting it would only lengthen the condition.
  const bool inside = r.x1 <= c.x1 && r.y1 <= c.y1 && c.x2 <= r.x2 && c.y2 <= r.y2;
  if (!inside && c.x2 - c.x1 > smallest && cell.level < limit) {
    for (int q : kQuadrantOrder) CollectSearchCells(r, Child(cell, q), smallest, limit, out);
    return;
  }
  out->push_back(KeyCellEntry{cell.level, FormatSpatialKeyCode(cell.code, cell.level)});
}

}  // namespace

std::string FormatSpatialKeyCode(std::uint64_t code, int level) {
  std::string text = "A";
  if (level <= 0) return text;
  // A quarter of the level, rounded up: levels 1 to 4 need one byte, level 5 needs two. Each byte
  // gives two letters, and the second is dropped below when the level does not reach into it, so
  // level 5 ends with three letters after the "A".
  const int bytes = ((level + 1) / 2 + 1) / 2;
  for (int i = 0; i < bytes && i < 8; ++i) {
    const unsigned byte = static_cast<unsigned>(code >> (56 - 8 * i)) & 0xFF;
    text.push_back(kLetters[byte >> 4]);
    text.push_back(kLetters[byte & 15]);
  }
  if (level % 4 == 1 || level % 4 == 2) text.pop_back();
  return text;
}

std::string MakeSpatialKeyCode(const DblRect &extent, const DblRect &bounds) {
  if (!Contains(extent, bounds)) return std::string();
  const KeyGrid g = InitSpatialKeyGrid(extent);
  KeyCell cell;
  if (!FindContainingCell(bounds, g.root, g.smallest, g.levels, &cell)) return std::string();
  return FormatSpatialKeyCode(cell.code, cell.level);
}

std::vector<KeyCellEntry> CollectSpatialKeyCells(const DblRect &extent, const DblRect &search) {
  std::vector<KeyCellEntry> out;
  const KeyGrid g = InitSpatialKeyGrid(extent);
  KeyCell cell;
  if (!FindContainingCell(search, g.root, g.smallest, g.levels, &cell)) return out;
  // Two levels below the holding cell mean at most 4 x 4 = 16 cells, which bounds the number of
  // ranges in the query text.
  const int limit = std::min(cell.level + 2, g.levels);
  CollectSearchCells(search, cell, g.smallest, limit, &out);
  return out;
}

std::vector<KeyCodeRange> SpatialKeyRanges(const DblRect &extent, const DblRect &search) {
  std::vector<KeyCodeRange> out;
  for (const KeyCellEntry &cell : CollectSpatialKeyCells(extent, search))
    out.push_back(KeyCodeRange{cell.code, (cell.level % 2) == 1});
  return out;
}

std::string KeyCodeRangeCondition(const std::string &quotedColumn, const std::vector<KeyCodeRange> &ranges) {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    std::string end = ranges[i].start;
    if (ranges[i].odd && !end.empty()) {
      // The last letter names the first of a group of four: the range runs to its last.
      const char c = end.back();
      if (c == 'A' || c == 'E' || c == 'I' || c == 'M') end.back() = static_cast<char>(c + 3);
    }
    // "P" is the highest letter, so the padded end sorts at or after every code that begins with
    // the same letters. The root's range runs from "A" to "A" and sixteen "P", which takes in
    // every code.
    if (end.size() < kCodeLetters) end.append(kCodeLetters - end.size(), 'P');
    if (i) out += " OR ";
    out += "(" + quotedColumn + " between '" + ranges[i].start + "' and '" + end + "')";
  }
  return out;
}

}  // namespace cv
