// NADCON datum shift grids: the seven areas of the published grids between the North
// American datums on Clarke 1866 and the GRS 80 datums. Each area is a pair of binary
// files (".los" longitude shifts, positive west, and ".las" latitude shifts, seconds of
// arc) on one regular grid; a point is shifted by bilinear interpolation in its cell, and
// the reverse shift iterates the forward one.
//
// Only one area's files are open at a time and the coefficients of the last cell are
// kept, since points arrive object after object from one area. The headers are checked
// before a single value is read: a grid of fewer than two rows or columns, a spacing that
// is not a positive number, a record too short to hold the header, or a header that promises more records than the file holds is
// refused, so no cell computation divides by zero or reads outside the grid.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "foundation/paths.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr const char *kNadconAreaNames[kNadconAreaCount] = {"conus",    "hawaii",  "prvi",  "stlrnc",
                                                            "stgeorge", "stpaul", "alaska"};
constexpr int kHeaderBytes = 96;
constexpr int kHeaderNumbersAt = 64;
// The published grids have a few hundred rows and columns; the bound keeps every offset
// of a record within the 32-bit positions files are read by.
constexpr std::int32_t kMaxGridSide = 20000;

NadconState *g_nadconGrids = nullptr;

float GetFloat(const std::uint8_t *p) {
  const std::uint32_t bits = GetU32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void CloseArea(const NadconArea &a) {
  if (a.los > 0) VFileCloseOsIfOpen(a.los);
  if (a.las > 0) VFileCloseOsIfOpen(a.las);
}

bool ReadHeader(int handle, std::uint8_t header[kHeaderBytes]) {
  if (handle <= 0) return false;
  if (VFileOpenBinary(handle, kVFileRead, nullptr) == -1) return false;
  if (VFileSeek(handle, 0, 0) < 0) return false;
  return VFileRead(handle, header, kHeaderBytes) == kHeaderBytes;
}

// One f32 pair of a record; false on a failed seek or short read.
bool ReadPair(int handle, std::int64_t offset, float *first, float *second) {
  std::uint8_t b[8];
  if (offset < 0 || offset > 0x7FFFFFF0) return false;
  if (VFileSeek(handle, static_cast<std::int32_t>(offset), 0) < 0) return false;
  if (VFileRead(handle, b, 8) != 8) return false;
  *first = GetFloat(b);
  *second = GetFloat(b + 4);
  return std::isfinite(*first) && std::isfinite(*second);
}

}  // namespace

NadconState **NadconGridsHolder() { return &g_nadconGrids; }

int ReadNadconAreaHeaders(NadconArea *area) {
  std::uint8_t los[kHeaderBytes], las[kHeaderBytes];
  if (!ReadHeader(area->los, los) || !ReadHeader(area->las, las)) return 0;
  if (std::memcmp(los + kHeaderNumbersAt, las + kHeaderNumbersAt, kHeaderBytes - kHeaderNumbersAt) != 0) return 0;
  const std::int32_t nc = GetI32(los + 64), nr = GetI32(los + 68);
  const double xmin = GetFloat(los + 76), dx = GetFloat(los + 80);
  const double ymin = GetFloat(los + 84), dy = GetFloat(los + 88);
  // Record 0 holds the header: a record shorter than the header would overlap row 1.
  if (nc + 1 < kHeaderBytes / 4 || nr < 2 || nc > kMaxGridSide || nr > kMaxGridSide) return 0;
  if (!std::isfinite(xmin) || !std::isfinite(ymin) || !(dx > 0) || !(dy > 0) || !std::isfinite(dx) ||
      !std::isfinite(dy))
    return 0;
  // Records 0..NR of NC + 1 values each must all be there, in both files.
  const std::int64_t need = static_cast<std::int64_t>(nc + 1) * (nr + 1) * 4;
  if (VFileLength(area->los) < need || VFileLength(area->las) < need) return 0;
  area->nc = nc;
  area->nr = nr;
  area->west = xmin;
  area->south = ymin;
  area->east = xmin + (nc - 1) * dx;
  area->north = ymin + (nr - 1) * dy;
  area->dx = dx;
  area->dy = dy;
  return 1;
}

void FreeNadconGrids(NadconState **holder) {
  if (!holder || !*holder) return;
  NadconState *s = *holder;
  if (s->areas) {
    for (int i = 0; i < s->areaCount; ++i) {
      CloseArea(s->areas[i]);
      if (s->areas[i].los > 0) VFileFree(s->areas[i].los);
      if (s->areas[i].las > 0) VFileFree(s->areas[i].las);
    }
    ffree2(&s->areas);
  }
  ffree2(holder);
}

int LoadNadconGridFiles(NadconState **holder, const char *const *paths, int areaCount) {
  if (!holder) return 0;
  *holder = nullptr;
  if (!paths || areaCount < 1 || areaCount > kNadconAreaCount) return 0;
  NadconState *s = nullptr;
  if (!falloc2(sizeof(NadconState), &s, nullptr)) return 0;
  std::memset(s, 0, sizeof *s);
  *holder = s;
  if (!falloc2(sizeof(NadconArea) * kNadconAreaCount, &s->areas, nullptr)) {
    FreeNadconGrids(holder);
    return 0;
  }
  std::memset(s->areas, 0, sizeof(NadconArea) * kNadconAreaCount);
  s->areaCount = areaCount;
  for (int i = 0; i < areaCount; ++i) {
    NadconArea &a = s->areas[i];
    a.los = paths[2 * i] ? NewVFileHandle(paths[2 * i], kKindNone) : 0;
    a.las = paths[2 * i + 1] ? NewVFileHandle(paths[2 * i + 1], kKindNone) : 0;
    if (a.los <= 0 || a.las <= 0 || !ReadNadconAreaHeaders(&a)) {
      FreeNadconGrids(holder);
      return 0;
    }
    if (i > 0) CloseArea(a);
  }
  s->openArea = 0;
  s->cachedArea = -1;
  return 1;
}

int LoadNadconGrids(NadconState **holder) {
  if (!holder) return 0;
  *holder = nullptr;
  char names[2 * kNadconAreaCount][kMaxPath];
  const char *paths[2 * kNadconAreaCount];
  int found = 0;
  const char *missing = nullptr;
  for (int i = 0; i < kNadconAreaCount; ++i) {
    for (int f = 0; f < 2; ++f) {
      char *name = names[2 * i + f];
      std::snprintf(name, kMaxPath, "%s%s", kNadconAreaNames[i], f == 0 ? ".los" : ".las");
      if (LocateSupportFile(name, kKindNone, 0))
        ++found;
      else if (!missing)
        missing = name;
      paths[2 * i + f] = name;
    }
  }
  ClearErrors();
  // No grid at all is the usual installation: the parameter transformation, quietly. A
  // set with a file missing or damaged is one the user installed and counts on: it is
  // not used, and the user is told once (the grids load once a run).
  if (found == 0) return 0;
  if (missing) {
    PostError(kSeverityWarning, kMsgDatumGridUnusable, missing, nullptr);
    return 0;
  }
  const int ok = LoadNadconGridFiles(holder, paths, kNadconAreaCount);
  ClearErrors();
  if (!ok) {
    // Name the first area whose pair does not load.
    for (int i = 0; i < kNadconAreaCount; ++i) {
      NadconState *one = nullptr;
      const int areaOk = LoadNadconGridFiles(&one, paths + 2 * i, 1);
      FreeNadconGrids(&one);
      if (!areaOk) {
        ClearErrors();
        PostError(kSeverityWarning, kMsgDatumGridUnusable, paths[2 * i], nullptr);
        break;
      }
    }
  }
  return ok;
}

int LoadNadconGridsAtStartup() {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 1, "NADCON", kRegReadNumber);
  if (ReadRegistryValue(nullptr, 0) == 0) return 0;
  return LoadNadconGrids(&g_nadconGrids);
}

int FindNadconCell(const DblPoint *point, NadconState *s, int *area, double *fx, double *fy) {
  double x = point->x;
  const double y = point->y;
  if (x > 0) x -= 360;
  int found = -1;
  for (int i = 0; i < s->areaCount && found < 0; ++i) {
    const NadconArea &a = s->areas[i];
    if (a.west < x && x < a.east && a.south < y && y < a.north) found = i;
  }
  if (found < 0) return 0;
  if (found != s->openArea) {
    if (!ReadNadconAreaHeaders(&s->areas[found])) {
      CloseArea(s->areas[found]);
      return 0;
    }
    CloseArea(s->areas[s->openArea]);
    s->openArea = found;
  }
  const NadconArea &a = s->areas[found];
  *area = found;
  *fx = (x - a.west) / a.dx + 1;
  *fy = (y - a.south) / a.dy + 1;
  return 1;
}

std::uint16_t NadconForward(NadconState *s, const DblPoint *in, DblPoint *out) {
  if (!s || !in || !out) return 0;
  int area = 0;
  double fx = 0, fy = 0;
  if (!FindNadconCell(in, s, &area, &fx, &fy)) return 0;
  const NadconArea &a = s->areas[area];
  // A point strictly inside lies in columns 1..NC-1 and rows 1..NR-1; rounding of the
  // division could give NC or NR at the far edge, whose cell has no right or upper nodes.
  int c = static_cast<int>(fx), r = static_cast<int>(fy);
  if (c > a.nc - 1) c = a.nc - 1;
  if (r > a.nr - 1) r = a.nr - 1;
  if (c < 1) c = 1;
  if (r < 1) r = 1;
  if (s->cachedArea != area || s->cachedRow != r || s->cachedColumn != c) {
    const int handles[2] = {a.los, a.las};
    for (int f = 0; f < 2; ++f) {
      float t1, t2, t3, t4;
      const std::int64_t row0 = (static_cast<std::int64_t>(a.nc) + 1) * r + c;
      const std::int64_t row1 = (static_cast<std::int64_t>(a.nc) + 1) * (r + 1) + c;
      if (!ReadPair(handles[f], row0 * 4, &t1, &t2) || !ReadPair(handles[f], row1 * 4, &t3, &t4)) {
        s->cachedArea = -1;
        return 0;
      }
      double *k = s->k + 4 * f;
      k[0] = t1;
      k[1] = static_cast<double>(t2) - t1;
      k[2] = static_cast<double>(t3) - t1;
      k[3] = static_cast<double>(t1) + t4 - t2 - t3;
    }
    s->cachedArea = area;
    s->cachedRow = r;
    s->cachedColumn = c;
  }
  const double u = fx - c, v = fy - r;
  const double *k = s->k;
  const double los = k[0] + k[1] * u + k[2] * v + k[3] * u * v;
  const double las = k[4] + k[5] * u + k[6] * v + k[7] * u * v;
  out->x = in->x - los / 3600.0;
  out->y = in->y + las / 3600.0;
  return 1;
}

std::uint16_t NadconReverse(NadconState *s, const DblPoint *in, DblPoint *out) {
  if (!s || !in || !out) return 0;
  const DblPoint target = *in;
  DblPoint guess = target;
  for (int i = 0; i < 10; ++i) {
    DblPoint trial;
    if (!NadconForward(s, &guess, &trial)) break;
    const double dlon = target.x - trial.x, dlat = target.y - trial.y;
    bool moved = false;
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
  // Failed: the output holds the input, so the parameter transformation that follows
  // reads an intact point even when input and output are one array.
  *out = target;
  return 0;
}

}  // namespace cv
