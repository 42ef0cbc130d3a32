// The gr3df97a grid: geocentric translations between the geocentric datums and the
// French datum on the Clarke 1880 (IGN) ellipsoid, given on a regular grid of nodes over
// France. A point takes the bilinear interpolation of the four nodes of its cell as the
// three translations of the target datum and is moved by the standard Molodensky
// formula; the reverse iterates the forward from the target's own parameters.
//
// The file is records of 64 bytes: three header records (the grid's edges and steps)
// and one record per node, column by column from the west. It stays open from start-up
// to exit, so a point costs four reads. The header is checked before anything is used:
// steps that are not positive numbers, edges out of order, or a grid larger than the
// file holds are refused, so no node read divides by zero or reaches outside the file.
#include <cmath>
#include <cstring>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "coordsys/shift_inversion.h"

namespace cv {

namespace {

constexpr int kRecordBytes = 64;
constexpr int kHeaderBytes = 3 * kRecordBytes;
// The published grid has a few hundred nodes a side; the bound keeps every record's
// offset within the 32-bit positions files are read by.
constexpr double kMaxNodesPerSide = 10000;

Gr3dfState *g_gr3df = nullptr;

void Interpolate(double fx, double fy, const double a[3], const double b[3], const double c[3],
                 const double d[3], double t[3]) {
  // a (i, j), b (i, j2), c (i2, j), d (i2, j2)
  for (int k = 0; k < 3; ++k)
    t[k] = (1 - fx) * (1 - fy) * a[k] + (1 - fx) * fy * b[k] + fx * (1 - fy) * c[k] + fx * fy * d[k];
}

}  // namespace

Gr3dfState **Gr3dfGridHolder() { return &g_gr3df; }

int LoadDatumShiftGridFileAt(Gr3dfState **holder, const char *path) {
  if (!holder) return 0;
  *holder = nullptr;
  if (!path) return 0;
  Gr3dfState *s = nullptr;
  if (!falloc2(sizeof(Gr3dfState), &s, nullptr)) return 0;
  std::memset(s, 0, sizeof *s);
  s->handle = NewVFileHandle(path, kKindNone);
  std::uint8_t h[kHeaderBytes];
  bool ok = s->handle > 0 && VFileOpenBinary(s->handle, kVFileRead, nullptr) != -1 &&
            VFileSeek(s->handle, 0, 0) >= 0 && VFileRead(s->handle, h, kHeaderBytes) == kHeaderBytes;
  if (ok) {
    s->west = GetDouble(h + 48);
    s->east = GetDouble(h + 56);
    s->south = GetDouble(h + 64);
    s->north = GetDouble(h + 72);
    s->lonStep = GetDouble(h + 80);
    s->latStep = GetDouble(h + 88);
    ok = std::isfinite(s->west) && std::isfinite(s->east) && std::isfinite(s->south) &&
         std::isfinite(s->north) && std::isfinite(s->lonStep) && std::isfinite(s->latStep) &&
         s->lonStep > 0 && s->latStep > 0 && s->west <= s->east && s->south <= s->north;
  }
  if (ok) {
    const double nlon = std::floor((s->east - s->west) / s->lonStep);
    const double nlat = std::floor((s->north - s->south) / s->latStep);
    ok = nlon <= kMaxNodesPerSide && nlat <= kMaxNodesPerSide;
    if (ok) {
      s->nlon = static_cast<std::int32_t>(nlon);
      s->nlat = static_cast<std::int32_t>(nlat);
      // Every node the header promises must be in the file.
      const std::int64_t need =
          (static_cast<std::int64_t>(s->nlon + 1) * (s->nlat + 1) + 3) * kRecordBytes;
      ok = VFileLength(s->handle) >= need;
    }
  }
  if (!ok) {
    FreeDatumShiftGridFile(&s);
    ClearErrors();  // a missing or damaged grid leaves the parameter transformation, quietly
    return 0;
  }
  *holder = s;
  return 1;
}

int LoadDatumShiftGridFile(Gr3dfState **holder) {
  if (!holder) return 0;
  *holder = nullptr;
  char name[kMaxPath];
  strcpyn(name, "gr3df97a.bin", sizeof name);
  if (!LocateSupportFile(name, kKindNone, 0)) {
    ClearErrors();
    return 0;
  }
  // The grid is there but does not load: the user who installed it is told once.
  if (!LoadDatumShiftGridFileAt(holder, name)) {
    PostError(kSeverityWarning, kMsgDatumGridUnusable, name, nullptr);
    return 0;
  }
  return 1;
}

void FreeDatumShiftGridFile(Gr3dfState **holder) {
  if (!holder || !*holder) return;
  Gr3dfState *s = *holder;
  if (s->handle > 0) {
    VFileCloseOsIfOpen(s->handle);
    VFileFree(s->handle);
  }
  ffree2(holder);
}

int FindGr3dfCell(const Gr3dfState *s, const DblPoint *p, int *i, int *j, int *i2, int *j2) {
  if (!(s->west <= p->x && p->x <= s->east && s->south <= p->y && p->y <= s->north)) return 0;
  *i = static_cast<int>((p->x - s->west) / s->lonStep);
  *j = static_cast<int>((p->y - s->south) / s->latStep);
  *i2 = (p->x == s->west || p->x == s->east) ? *i : *i + 1;
  *j2 = (p->y == s->south || p->y == s->north) ? *j : *j + 1;
  return 1;
}

int ReadGr3dfNode(const Gr3dfState *s, int i, int j, double t[3]) {
  if (i < 0 || i > s->nlon || j < 0 || j > s->nlat) return 0;
  const std::int64_t offset = (static_cast<std::int64_t>(s->nlat + 1) * i + j + 3) * kRecordBytes;
  if (offset > 0x7FFFFFC0) return 0;
  std::uint8_t r[kRecordBytes];
  if (VFileSeek(s->handle, static_cast<std::int32_t>(offset), 0) < 0) return 0;
  if (VFileRead(s->handle, r, kRecordBytes) != kRecordBytes) return 0;
  t[0] = GetDouble(r + 24);
  t[1] = GetDouble(r + 32);
  t[2] = GetDouble(r + 40);
  return std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]);
}

std::uint16_t Gr3dfShiftFromGeocentric(const Gr3dfState *s, const DatumBlock *target, const DblPoint *in,
                                       DblPoint *out) {
  if (!s || !target || !in || !out) return 0;
  int i, j, i2, j2;
  if (!FindGr3dfCell(s, in, &i, &j, &i2, &j2)) return 0;
  double a[3], b[3], c[3], d[3];
  if (!ReadGr3dfNode(s, i, j, a) || !ReadGr3dfNode(s, i, j2, b) || !ReadGr3dfNode(s, i2, j, c) ||
      !ReadGr3dfNode(s, i2, j2, d))
    return 0;
  const double fx = (in->x - (i * s->lonStep + s->west)) / s->lonStep;
  const double fy = (in->y - (j * s->latStep + s->south)) / s->latStep;
  double t[3];
  Interpolate(fx, fy, a, b, c, d, t);
  DatumBlock shifted = *target;
  shifted.dX = t[0];
  shifted.dY = t[1];
  shifted.dZ = t[2];
  // The grid's translations are from GRS 80 whatever geocentric datum the point is on.
  DatumBlock grs80;
  GetDatumParams(74, &grs80);
  EllipsoidConstants srcEll, dstEll;
  GetEllipsoid(grs80.ellipsoid, &srcEll);
  GetEllipsoid(shifted.ellipsoid, &dstEll);
  const DblPoint p = *in;
  MolodenskyShift(&p, &grs80, &srcEll, out, &shifted, &dstEll, 1);
  return 1;
}

std::uint16_t Gr3dfShiftToGeocentric(const Gr3dfState *s, const DatumBlock *source, const DblPoint *in,
                                     DblPoint *out) {
  if (!s || !source || !in || !out) return 0;
  const DblPoint target = *in;
  DatumBlock grs80;
  GetDatumParams(74, &grs80);
  EllipsoidConstants srcEll, dstEll;
  GetEllipsoid(source->ellipsoid, &srcEll);
  GetEllipsoid(grs80.ellipsoid, &dstEll);
  DblPoint guess;
  MolodenskyShift(&target, source, &srcEll, &guess, &grs80, &dstEll, 1);
  return InvertShiftByIteration(target, guess, out, [&](const DblPoint &g, DblPoint *trial) {
    return Gr3dfShiftFromGeocentric(s, source, &g, trial) != 0;
  });
}

}  // namespace cv
