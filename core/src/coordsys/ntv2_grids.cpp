// NTv2 datum shift grids: a list of grid files, each tied to a source and a target datum,
// whose nested sub-grids give latitude and longitude shifts in seconds of arc. A point
// takes the deepest sub-grid that holds it, is shifted by bilinear interpolation of the
// four nodes of its cell, and the reverse shift iterates the forward one from the
// parameter transformation's answer.
//
// The sub-grid headers stay in memory and are checked when the file is loaded: a count
// of sub-grids or nodes that the file cannot hold, increments that are not positive
// numbers, edges out of order or a node count that disagrees with the edges refuse the
// whole grid, so no cell computation divides by zero, no allocation follows a hostile
// count and no node read lies outside the sub-grid it belongs to.
#include <cmath>
#include <initializer_list>
#include <cstring>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kRecordBytes = 176;
constexpr int kNodeBytes = 16;
// Upper bound on the sub-grid count a file may claim. It is checked before the header array is
// allocated, so a damaged count cannot ask for a huge block.
constexpr std::int32_t kMaxSubGrids = 10000;
// Names are compared as raw 8-byte fields without a terminator, so the trailing blanks are part of
// the value.
constexpr const char *kTopLevelParent = "NONE    ";

NTv2GridList *g_list = nullptr;
NTv2ListReaderHook g_readerHook = nullptr;

float GetFloat(const std::uint8_t *p) {
  const std::uint32_t bits = GetU32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Gives back what one entry owns, its file handle and its header array. The fields are cleared as
// they are released, so a second call finds nothing left to free.
void ReleaseNTv2Entry(NTv2Entry *e) {
  if (e->handle > 0) VFileFree(e->handle);
  e->handle = 0;
  if (e->subGrids) ffree2(&e->subGrids);
  e->loaded = 0;
}

// Decodes one header record into sub-grid i and checks it. In the numeric fields the value follows
// 16 bytes after the previous one. On false the slot may be half filled, and LoadNTv2GridFile then
// drops the whole array.
bool StoreSubGrid(NTv2Entry *e, const std::uint8_t *h, int i, std::int64_t dataOffset, std::int64_t fileLength) {
  NTv2SubGrid &g = e->subGrids[i];
  std::memset(&g, 0, sizeof g);
  std::memcpy(g.name, h + 8, 8);
  std::memcpy(g.parent, h + 24, 8);
  g.south = GetDouble(h + 72);
  g.north = GetDouble(h + 88);
  // Longitudes count positive to the west, so the west edge is the larger number, which is why the
  // order test below expects east <= west.
  g.east = GetDouble(h + 104);
  g.west = GetDouble(h + 120);
  g.latInc = GetDouble(h + 136);
  g.lonInc = GetDouble(h + 152);
  g.nodeCount = GetI32(h + 168);
  // The narrowing holds because ReadSubGridHeaders refuses a header position above 0x7FFFFFF0, and
  // the nodes start just one record later.
  g.dataOffset = static_cast<std::uint32_t>(dataOffset);
  for (double v : {g.south, g.north, g.east, g.west})
    if (!std::isfinite(v) || std::fabs(v) > 360.0 * 3600 * 2) return false;
  // The negated comparisons also refuse NaN, which would slip through a plain "<= 0" test.
  if (!(g.latInc > 0) || !(g.lonInc > 0) || !std::isfinite(g.latInc) || !std::isfinite(g.lonInc)) return false;
  if (!(g.south <= g.north) || !(g.east <= g.west)) return false;
  // Nodes sit on both ends of a span, hence the + 1: a grid 1800 seconds wide with an increment of
  // 300 has 1800 / 300 + 1 = 7 columns.
  const double columns = std::floor((g.west - g.east) / g.lonInc) + 1;
  const double rows = std::floor((g.north - g.south) / g.latInc) + 1;
  // Bounding each side first keeps the product below exact in a double and lets the column count
  // fit 32 bits.
  if (columns > 1e7 || rows > 1e7) return false;
  // Every node a cell of the sub-grid may read must lie in its own node records.
  if (g.nodeCount < 1 || columns * rows > g.nodeCount) return false;
  if (dataOffset + static_cast<std::int64_t>(g.nodeCount) * kNodeBytes > fileLength) return false;
  g.columns = static_cast<std::int32_t>(columns);
  return true;
}

// Walks the file from header to header. The position of each header depends on the node count of
// the one before, so the first bad record ends the load. With 49 nodes in the first sub-grid, its
// header is at 176, its nodes start at 352 and the next header is at 352 + 49 * 16 = 1136.
int ReadSubGridHeaders(NTv2Entry *e, int handle) {
  const std::int64_t length = VFileLength(handle);
  std::int64_t p = kRecordBytes;
  std::uint8_t h[kRecordBytes];
  for (int i = 0; i < e->subGridCount; ++i) {
    if (p + kRecordBytes > length || p > 0x7FFFFFF0) return 0;
    if (VFileSeek(handle, static_cast<std::int32_t>(p), 0) < 0) return 0;
    if (VFileRead(handle, h, kRecordBytes) != kRecordBytes) return 0;
    if (!StoreSubGrid(e, h, i, p + kRecordBytes, length)) return 0;
    p += kRecordBytes + static_cast<std::int64_t>(e->subGrids[i].nodeCount) * kNodeBytes;
  }
  return 1;
}

// Compares a datum with one side of an entry. Ellipsoids are compared by their constants, not by
// number, so two numbers with equal axes and flattening match. Each parameter may differ by its
// tolerance, ends included: -10 with tolerance 2 accepts -12 to -8, and tolerance 0 demands
// equality.
bool Matches(const DatumBlock *entry, const double *tolerance, const DatumBlock *block) {
  EllipsoidConstants a, b;
  GetEllipsoid(entry->ellipsoid, &a);
  GetEllipsoid(block->ellipsoid, &b);
  if (a.a != b.a || a.f != b.f) return false;
  const double ev[7] = {entry->dX, entry->dY, entry->dZ, entry->rX, entry->rY, entry->rZ, entry->scale};
  const double bv[7] = {block->dX, block->dY, block->dZ, block->rX, block->rY, block->rZ, block->scale};
  for (int i = 0; i < 7; ++i) {
    const double t = std::fabs(tolerance[i]);
    if (!(ev[i] - t <= bv[i] && bv[i] <= ev[i] + t)) return false;
  }
  return entry->primeMeridian == block->primeMeridian;
}

bool Contains(const NTv2SubGrid &g, double x, double y) {
  return g.east <= x && x <= g.west && g.south <= y && y <= g.north;
}

// Finds the sub-grid with the given parent name that holds the point, or -1. Where neighbours
// share an edge, both contain the point, and the lowest code wins: 1 for a point on neither the
// north nor the west edge, 2 on the north, 3 on the west, 4 on both. On equal codes the earlier
// one in the file stays.
int FindNTv2ChildGrid(const NTv2Entry *e, const DblPoint *pt, const char *parent) {
  int best = -1, bestCode = 5;
  for (int i = 0; i < e->subGridCount; ++i) {
    const NTv2SubGrid &g = e->subGrids[i];
    if (std::memcmp(g.parent, parent, 8) != 0 || !Contains(g, pt->x, pt->y)) continue;
    const bool onWest = pt->x == g.west, onNorth = pt->y == g.north;
    const int code = 1 + (onNorth ? 1 : 0) + (onWest ? 2 : 0);
    if (code < bestCode) {
      best = i;
      bestCode = code;
    }
  }
  return best;
}

// Makes the entry's file the single open one of the list. Consecutive points from the same file
// reuse the open handle.
bool SelectNTv2GridFile(NTv2GridList *list, int index) {
  if (index < 0 || index >= list->count) return false;
  const int handle = list->entries[index].handle;
  if (list->openHandle == handle && handle > 0) return true;
  if (list->openHandle > 0) VFileCloseOsIfOpen(list->openHandle);
  // Cleared before the new open, so a failure does not leave the list naming a closed file.
  list->openHandle = 0;
  if (handle <= 0 || VFileOpenBinary(handle, kVFileRead, nullptr) == -1) return false;
  list->openHandle = handle;
  return true;
}

// Reads the shifts of one node. The latitude shift comes first in the record, the longitude shift
// second; the remaining 8 bytes are read but not used.
bool ReadNode(int handle, const NTv2SubGrid &g, std::int64_t index, double *lon, double *lat) {
  if (index < 0 || index >= g.nodeCount) return false;
  const std::int64_t at = g.dataOffset + index * kNodeBytes;
  std::uint8_t b[kNodeBytes];
  if (at > 0x7FFFFFF0 || VFileSeek(handle, static_cast<std::int32_t>(at), 0) < 0) return false;
  if (VFileRead(handle, b, kNodeBytes) != kNodeBytes) return false;
  *lat = GetFloat(b);
  *lon = GetFloat(b + 4);
  return std::isfinite(*lat) && std::isfinite(*lon);
}

// Interpolates in one sub-grid, with the point and the result in seconds, longitude positive west.
// Rows count northward from the south edge and columns westward from the east edge. The output is
// written only after all four nodes have been read.
bool ShiftInSubGrid(const NTv2Entry *e, int handle, const DblPoint *pt, DblPoint *out, int gi) {
  const NTv2SubGrid &g = e->subGrids[gi];
  const double x = pt->x, y = pt->y;
  if (!Contains(g, x, y)) return false;
  const std::int64_t ncols = g.columns;
  // Contains has ruled out negative differences, so the truncating cast rounds down.
  std::int64_t row = static_cast<std::int64_t>((y - g.south) / g.latInc);
  std::int64_t column = static_cast<std::int64_t>((x - g.east) / g.lonInc);
  // Edges not on the node lattice: the last row or column of nodes is the far edge.
  const std::int64_t nrows = g.nodeCount / ncols;
  if (column > ncols - 1) column = ncols - 1;
  if (row > nrows - 1) row = nrows - 1;
  // Node k0 is the south-east corner of the cell, k1 its western and k2 its northern neighbour, k3
  // the opposite corner. With 7 columns, row 2 and column 3 give 17, 18, 24 and 25.
  const std::int64_t k0 = row * ncols + column;
  const bool lastColumn = x >= g.west || column + 1 >= ncols;
  const bool lastRow = y >= g.north || row + 1 >= nrows;
  // At the far edge there is no further node, so the neighbour falls back on the near one. Their
  // difference is then zero and that direction adds nothing, whatever its fraction.
  const std::int64_t k1 = lastColumn ? k0 : k0 + 1;
  const std::int64_t k2 = lastRow ? k0 : k0 + ncols;
  const std::int64_t k3 = lastColumn ? k2 : k2 + 1;
  const double u = (x - (column * g.lonInc + g.east)) / g.lonInc;
  const double v = (y - (row * g.latInc + g.south)) / g.latInc;
  double lon[4], lat[4];
  const std::int64_t k[4] = {k0, k1, k2, k3};
  for (int i = 0; i < 4; ++i)
    if (!ReadNode(handle, g, k[i], &lon[i], &lat[i])) return false;
  // Bilinear mix of the corner values. For 1, 3, 2, 6 at u = v = 0.5 it gives 1 + 1 + 0.5 + 2 *
  // 0.25 = 3, the mean of the four.
  auto mix = [u, v](const double s[4]) {
    return s[0] + (s[1] - s[0]) * u + (s[2] - s[0]) * v + (s[0] - s[1] - s[2] + s[3]) * u * v;
  };
  out->x = x + mix(lon);
  out->y = y + mix(lat);
  return true;
}

}  // namespace

NTv2GridList **NTv2GridListHolder() { return &g_list; }
// The hook has to be set before LoadNTv2GridList runs; without it the list is created empty.
void SetNTv2ListReaderHook(NTv2ListReaderHook hook) { g_readerHook = hook; }

// Reads and checks all headers of an entry's file, then closes it; SelectNTv2GridFile reopens it
// when nodes are needed. It may be called again on an entry, since the old header array is freed
// before the new one is allocated.
int LoadNTv2GridFile(NTv2Entry *e) {
  e->loaded = 0;
  if (e->handle <= 0) return 0;
  if (VFileOpenBinary(e->handle, kVFileRead, nullptr) == -1) return 0;
  int ok = 0;
  std::uint8_t overview[kRecordBytes];
  if (VFileSeek(e->handle, 0, 0) >= 0 && VFileRead(e->handle, overview, kRecordBytes) == kRecordBytes) {
    const std::int32_t count = GetI32(overview + 40);
    const std::int64_t length = VFileLength(e->handle);
    // Each sub-grid takes at least one header record and one node.
    if (count >= 1 && count <= kMaxSubGrids &&
        static_cast<std::int64_t>(count) * (kRecordBytes + kNodeBytes) + kRecordBytes <= length) {
      if (e->subGrids) ffree2(&e->subGrids);
      // Set before the headers are read, because ReadSubGridHeaders loops up to this count.
      e->subGridCount = count;
      if (falloc2(sizeof(NTv2SubGrid) * static_cast<std::size_t>(count), &e->subGrids, nullptr))
        ok = ReadSubGridHeaders(e, e->handle);
    }
  }
  VFileCloseOsIfOpen(e->handle);
  if (!ok) {
    if (e->subGrids) ffree2(&e->subGrids);
    e->subGridCount = 0;
  }
  e->loaded = ok ? 1 : 0;
  return ok;
}

// Appends an entry and tries to load its grid. The entry stays in the list even if loading fails,
// so a result of 0 does not mean the list is unchanged. Growing the array may move it: do not keep
// pointers to entries across this call.
int AddNTv2GridEntry(NTv2GridList *list, const char *path, const DatumBlock *source,
                     const double *sourceTolerance, const DatumBlock *target,
                     const double *targetTolerance) {
  if (!list || !path || !source || !target) return 0;
  const auto size = static_cast<std::uint32_t>(sizeof(NTv2Entry) * (list->count + 1));
  if (!(list->entries ? ReallocHandle(size, &list->entries, nullptr) : falloc2(size, &list->entries, nullptr)))
    return 0;
  NTv2Entry &e = list->entries[list->count++];
  std::memset(&e, 0, sizeof e);
  e.source = *source;
  e.target = *target;
  // A null tolerance leaves the zeros from the memset, which means an exact match.
  if (sourceTolerance) std::memcpy(e.sourceTolerance, sourceTolerance, sizeof e.sourceTolerance);
  if (targetTolerance) std::memcpy(e.targetTolerance, targetTolerance, sizeof e.targetTolerance);
  char name[kMaxPath];
  strcpyn(name, path, sizeof name);
  if (LocateSupportFile(name, kKindNone, 0)) e.handle = NewVFileHandleUnchecked(name, kKindNone);
  if (e.handle < 0) e.handle = 0;
  const int ok = LoadNTv2GridFile(&e);
  ClearErrors();  // a missing or damaged grid leaves its entry unused, quietly
  return ok;
}

// Empties the list but leaves the NTv2GridList block itself to the caller. The open file is closed
// first, while its handle still exists; the entries then free their handles.
void DestroyNTv2GridList(NTv2GridList *list) {
  if (!list) return;
  if (list->openHandle > 0) VFileCloseOsIfOpen(list->openHandle);
  list->openHandle = 0;
  for (int i = 0; i < list->count; ++i) ReleaseNTv2Entry(&list->entries[i]);
  if (list->entries) ffree2(&list->entries);
  list->count = 0;
}

// Succeeds with an empty list when there is no list file or no hook. It returns 0 only for a null
// holder or a failed allocation.
int LoadNTv2GridList(NTv2GridList **holder) {
  if (!holder) return 0;
  *holder = nullptr;
  NTv2GridList *list = nullptr;
  if (!falloc2(sizeof(NTv2GridList), &list, nullptr)) return 0;
  std::memset(list, 0, sizeof *list);
  char path[kMaxPath];
  strcpyn(path, "NTv2.xml", sizeof path);
  if (g_readerHook && LocateSupportFile(path, kKindNone, 0)) g_readerHook(path, list);
  ClearErrors();
  *holder = list;
  return 1;
}

void FreeNTv2GridList(NTv2GridList **holder) {
  if (!holder || !*holder) return;
  DestroyNTv2GridList(*holder);
  ffree2(holder);
}

bool NTv2SourceMatches(const NTv2Entry *e, const DatumBlock *block) {
  return Matches(&e->source, e->sourceTolerance, block);
}
bool NTv2TargetMatches(const NTv2Entry *e, const DatumBlock *block) {
  return Matches(&e->target, e->targetTolerance, block);
}

// Looks at datums only, not at a point: a true result still allows NTv2ListShift to fail for a
// point outside the grids.
bool NTv2ListHasEntry(const NTv2GridList *list, const DatumBlock *source, const DatumBlock *target) {
  if (!list) return false;
  for (int i = 0; i < list->count; ++i) {
    const NTv2Entry &e = list->entries[i];
    if (e.loaded && NTv2SourceMatches(&e, source) && NTv2TargetMatches(&e, target)) return true;
  }
  return false;
}

bool HasNTv2Forward(const DatumBlock *src, const DatumBlock *dst) { return NTv2ListHasEntry(g_list, src, dst); }
// A reverse shift uses an entry stored for the opposite direction, so the datums are swapped.
bool HasNTv2Reverse(const DatumBlock *src, const DatumBlock *dst) { return NTv2ListHasEntry(g_list, dst, src); }

int SelectNTv2SubGrid(const NTv2Entry *e, const DblPoint *seconds) {
  int g = FindNTv2ChildGrid(e, seconds, kTopLevelParent);
  // Each step goes one level deeper; a file whose grids name each other as parents
  // cannot hold the descent longer than it has grids.
  for (int depth = 0; g >= 0 && depth < e->subGridCount; ++depth) {
    const int child = FindNTv2ChildGrid(e, seconds, e->subGrids[g].name);
    // A grid that names itself as parent would be found again here; stopping keeps it as the
    // answer.
    if (child < 0 || child == g) break;
    g = child;
  }
  return g;
}

// Shifts a point in degrees by the first loaded entry that matches both datums and covers it. An
// entry that does not cover the point or cannot be read passes the turn to the next. On failure
// the output is untouched, and input and output may be the same point.
int NTv2ListShift(NTv2GridList *list, const DatumBlock *source, const DatumBlock *target, const DblPoint *in,
                  DblPoint *out) {
  if (!list || !in || !out) return 0;
  // Degrees positive east become seconds positive west: longitude -75.5 and latitude 45 give
  // 271800 and 162000. The result is negated back below.
  const DblPoint pt = {-in->x * 3600.0, in->y * 3600.0};
  if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) return 0;
  for (int i = 0; i < list->count; ++i) {
    const NTv2Entry &e = list->entries[i];
    if (!e.loaded || !NTv2SourceMatches(&e, source) || !NTv2TargetMatches(&e, target)) continue;
    const int g = SelectNTv2SubGrid(&e, &pt);
    if (g < 0 || !SelectNTv2GridFile(list, i)) continue;
    DblPoint shifted;
    if (ShiftInSubGrid(&e, list->openHandle, &pt, &shifted, g)) {
      out->x = -shifted.x / 3600.0;
      out->y = shifted.y / 3600.0;
      return 1;
    }
  }
  return 0;
}

// Takes a point on the source datum to the target datum through an entry that runs from target to
// source. It looks for the point whose forward shift lands on the input.
int NTv2ListShiftReverse(NTv2GridList *list, const DatumBlock *source, const DatumBlock *target,
                         const DblPoint *in, DblPoint *out) {
  if (!list || !in || !out) return 0;
  // Both are copied before anything is written, so input and output may share storage and a
  // failure can put the old output back.
  const DblPoint previous = *out, target0 = *in;
  EllipsoidConstants se, te;
  GetEllipsoid(source->ellipsoid, &se);
  GetEllipsoid(target->ellipsoid, &te);
  DblPoint guess;
  ShiftDatumByParameters(&target0, source, &se, &guess, target, &te, 1);
  for (int i = 0; i < 10; ++i) {
    DblPoint trial;
    // The datums are swapped on purpose, to run the entry in its own direction. A guess outside
    // the grids ends the search as a failure.
    if (!NTv2ListShift(list, target, source, &guess, &trial)) break;
    const double dlon = target0.x - trial.x, dlat = target0.y - trial.y;
    bool moved = false;
    // The miss of the trial is added to the guess. With a constant shift of 0.001 degrees and
    // input 10, the first trial gives 10.001, the guess becomes 9.999 and the second trial hits
    // 10. Success needs a trial with both axes within 1e-9 degrees.
    if (std::fabs(dlon) > 1e-9) {
      guess.x += dlon;
      moved = true;
    }
    if (std::fabs(dlat) > 1e-9) {
      guess.y += dlat;
      moved = true;
    }
    if (!moved) {
      *out = guess;
      return 1;
    }
  }
  *out = previous;
  return 0;
}

// Returns 0 when no list is loaded, the same answer as for a point without a grid.
int NTv2Forward(const DatumBlock *src, const DatumBlock *dst, const DblPoint *in, DblPoint *out) {
  return g_list ? NTv2ListShift(g_list, src, dst, in, out) : 0;
}
int NTv2Reverse(const DatumBlock *src, const DatumBlock *dst, const DblPoint *in, DblPoint *out) {
  return g_list ? NTv2ListShiftReverse(g_list, src, dst, in, out) : 0;
}

}  // namespace cv
