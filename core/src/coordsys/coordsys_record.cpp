// The coordinate system record: its stored parameter block, the makers and setters, the
// mapping of bounds onto the integer grid, the byte-for-byte comparisons and the small
// normalisation rules the conversions rely on.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"

namespace cv {

// Parameter blocks are converted to and from a fixed little-endian layout, and coordinate system
// records are built from them and compared. MakeCoordSys clears the whole record, then fills in
// parameters, datum flag, ellipsoid and projection table, so scale, bounds, device rectangle and
// record affine have to be set after it. Quadrant signs are folded into the scale when it is set
// and taken out again by GetCoordSysStorageFields. The parameter comparisons first copy the parts
// to be ignored from one side to the other, then compare the encoded bytes.
static_assert(sizeof(DatumBlock) == kDatumBlockSize, "datum block layout");
static_assert(offsetof(DatumBlock, dX) == 8 && offsetof(DatumBlock, primeMeridian) == 64 &&
                  offsetof(DatumBlock, datumNumber) == 72,
              "datum block offsets");
// These offsets are the ones the encoder and decoder use, so a field moved in the struct stops the
// build. The pad and reserved fields name every gap, which leaves no hidden padding to upset the
// memcmp of params in CoordSysIdentical.
static_assert(sizeof(CoordSysParams) == kCoordSysParamsSize, "parameter block layout");
static_assert(offsetof(CoordSysParams, units) == 80 && offsetof(CoordSysParams, longLatQuadrant) == 82 &&
                  offsetof(CoordSysParams, proj) == 88 && offsetof(CoordSysParams, inverseAffine) == 136 &&
                  offsetof(CoordSysParams, affine) == 184 && offsetof(CoordSysParams, affineFlags) == 232 &&
                  offsetof(CoordSysParams, affineUnits) == 236 && offsetof(CoordSysParams, supportMZ) == 238 &&
                  offsetof(CoordSysParams, reserved) == 240,
              "parameter block offsets");

// --- Little-endian stored form --------------------------------------------------------------

namespace {

// Shifting the bits out low byte first gives the same bytes on any host: 1.0 becomes six zero
// bytes, then F0 and 3F.
void PutF64(std::uint8_t *p, double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; i++) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
double GetF64(const std::uint8_t *p) {
  // The last byte holds the highest bits, so the loop runs downward and each shift makes room for
  // the next lower byte.
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

}  // namespace

void EncodeDatumBlock(const DatumBlock *b, std::uint8_t out[kDatumBlockSize]) {
  out[0] = b->ellipsoid;
  // The reserved bytes must be written too: in a NonEarth block they carry the display quadrant,
  // units and axis quadrant.
  for (int i = 0; i < 7; i++) out[1 + i] = b->reserved[i];
  // The order of this list is the stored order. Entry i goes to byte 8 + 8 * i, so primeMeridian,
  // entry 7, lands at 64. DecodeDatumBlock needs the same order.
  const double v[8] = {b->dX, b->dY, b->dZ, b->rX, b->rY, b->rZ, b->scale, b->primeMeridian};
  for (int i = 0; i < 8; i++) PutF64(out + 8 + 8 * i, v[i]);
  PutU16(out + 72, b->datumNumber);
  for (int i = 0; i < 6; i++) out[74 + i] = b->reserved2[i];
}

void DecodeDatumBlock(const std::uint8_t in[kDatumBlockSize], DatumBlock *b) {
  b->ellipsoid = in[0];
  for (int i = 0; i < 7; i++) b->reserved[i] = in[1 + i];
  double *v[8] = {&b->dX, &b->dY, &b->dZ, &b->rX, &b->rY, &b->rZ, &b->scale, &b->primeMeridian};
  for (int i = 0; i < 8; i++) *v[i] = GetF64(in + 8 + 8 * i);
  b->datumNumber = GetU16(in + 72);
  for (int i = 0; i < 6; i++) b->reserved2[i] = in[74 + i];
}

void EncodeCoordSysParams(const CoordSysParams *p, std::uint8_t out[kCoordSysParamsSize]) {
  EncodeDatumBlock(&p->datum, out);
  PutU16(out + 80, p->units);
  out[82] = p->longLatQuadrant;
  for (int i = 0; i < 5; i++) out[83 + i] = p->pad83[i];
  for (int i = 0; i < 6; i++) PutF64(out + 88 + 8 * i, p->proj[i]);
  // The inverse is stored beside the affine part and is not worked out again on decoding, so
  // whoever changes one must bring the other into line before encoding.
  for (int i = 0; i < 6; i++) PutF64(out + 136 + 8 * i, p->inverseAffine[i]);
  for (int i = 0; i < 6; i++) PutF64(out + 184 + 8 * i, p->affine[i]);
  PutU32(out + 232, p->affineFlags);
  PutU16(out + 236, p->affineUnits);
  PutU16(out + 238, p->supportMZ);
  for (int i = 0; i < 8; i++) out[240 + i] = p->reserved[i];
}

void DecodeCoordSysParams(const std::uint8_t in[kCoordSysParamsSize], CoordSysParams *p) {
  // Every field is assigned from the input, so the target needs no clearing first. Values are
  // taken as they stand, without a range check.
  DecodeDatumBlock(in, &p->datum);
  p->units = GetU16(in + 80);
  p->longLatQuadrant = in[82];
  for (int i = 0; i < 5; i++) p->pad83[i] = in[83 + i];
  for (int i = 0; i < 6; i++) p->proj[i] = GetF64(in + 88 + 8 * i);
  for (int i = 0; i < 6; i++) p->inverseAffine[i] = GetF64(in + 136 + 8 * i);
  for (int i = 0; i < 6; i++) p->affine[i] = GetF64(in + 184 + 8 * i);
  p->affineFlags = GetU32(in + 232);
  p->affineUnits = GetU16(in + 236);
  p->supportMZ = GetU16(in + 238);
  for (int i = 0; i < 8; i++) p->reserved[i] = in[240 + i];
}

// NonEarth header: bytes 0..1 the word 1, byte 2 display quadrant, bytes 4..5 units,
// byte 6 axis quadrant; the rest of the datum area zero.
void SetNonEarthParams(CoordSysParams *p, std::uint16_t units, std::uint8_t axisQuadrant) {
  // Only the datum area is cleared. The clause builder sets affineFlags before calling this and
  // relies on the flag surviving.
  std::memset(&p->datum, 0, sizeof p->datum);
  p->datum.ellipsoid = 1;       // low byte of the word 1
  p->datum.reserved[0] = 0;     // its high byte
  p->datum.reserved[1] = 1;     // display quadrant
  // The unit is split low byte first: 300 is kept as 44 and 1, and NonEarthUnits joins them as 44
  // + 256.
  p->datum.reserved[3] = static_cast<std::uint8_t>(units);
  p->datum.reserved[4] = static_cast<std::uint8_t>(units >> 8);
  p->datum.reserved[5] = axisQuadrant;
}
std::uint16_t NonEarthHeaderWord(const CoordSysParams *p) {
  return static_cast<std::uint16_t>(p->datum.ellipsoid | (p->datum.reserved[0] << 8));
}
std::uint8_t NonEarthDisplayQuadrant(const CoordSysParams *p) { return p->datum.reserved[1]; }
std::uint16_t NonEarthUnits(const CoordSysParams *p) {
  return static_cast<std::uint16_t>(p->datum.reserved[3] | (p->datum.reserved[4] << 8));
}
std::uint8_t NonEarthAxisQuadrant(const CoordSysParams *p) { return p->datum.reserved[5]; }

// --- Validation -------------------------------------------------------------------------

int ProjectionParamCount(int type) {
  // The clause builder steps over this many fields after the units, so a wrong count would shift
  // the affine part and bounds that follow. Types without parameters, and unknown ones, give 0.
  switch (type) {
    case 2: case 26: return 2;
    case 3: case 6: case 7: case 9: case 19: case 32: return 6;
    case 4: case 5: case 28: case 29: return 3;
    case 8: case 20: case 21: case 22: case 23: case 24: case 31: return 5;
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: return 1;
    case 18: case 25: case 27: case 30: return 4;
    default: return 0;
  }
}

// This checks the range only; whether the projection can be computed is a separate question, which
// the clause builder puts to IsProjectionTypeSupported.
bool IsValidProjectionType(int type) { return type >= 0 && type <= kMaxProjectionType; }
bool IsValidDatumNumber(int n) {
  // The numbers 999 and 9999 announce a custom datum whose values follow in the clause. 157 is not
  // accepted here; the clause builder handles it for Mercator before asking.
  return (n >= 0 && n <= 156) || (n >= 1000 && n <= 1020) || n == 999 || n == 9999;
}
bool IsValidEllipsoidNumber(int n) { return n >= 0 && n < kEllipsoidCount; }
void ClearDatumBlock(DatumBlock *block) { std::memset(block, 0, sizeof *block); }

// --- Quadrants ------------------------------------------------------------------------------

namespace {

// Quadrant 1 leaves both axes positive, 2 turns x, 3 turns both and 4 turns y. A value outside 1
// to 4 counts as 1.
int QuadrantXSign(int q) { return (q == 2 || q == 3) ? -1 : 1; }
int QuadrantYSign(int q) { return (q == 3 || q == 4) ? -1 : 1; }

// The quadrants without the display and record-affine flags: what SetCoordSysScale uses.
int PlainDisplayQuadrant(const CoordSys *cs) {
  // NonEarth keeps its display quadrant in the datum header and longitude/latitude in a field of
  // its own; other projections use quadrant 1.
  if (cs->projectionType == kProjNonEarth) return NonEarthDisplayQuadrant(&cs->params);
  if (cs->projectionType == kProjLongLat) return cs->params.longLatQuadrant;
  return 1;
}
int PlainAxisQuadrant(const CoordSys *cs) {
  if (cs->projectionType == kProjNonEarth) return NonEarthAxisQuadrant(&cs->params);
  return 1;
}

}  // namespace

int GetCoordSysDisplayQuadrant(const CoordSys *cs) {
  // The display flag outranks the quadrant in the parameters: x stays positive and y is turned.
  if (cs->flags & kCsDisplay) return 4;
  return PlainDisplayQuadrant(cs);
}

int GetCoordSysAxisQuadrant(const CoordSys *cs) {
  if (cs->flags & kCsHasRecordAffine) return 4;
  return PlainAxisQuadrant(cs);
}

// --- Normalisation ---------------------------------------------------------------------------

double ClampScaleMagnitude(double v) {
  // Zero and NaN become a tiny positive number, so a caller can divide by the result. Infinities
  // end at 1e20 with their sign kept.
  if (v == 0.0 || std::isnan(v)) return 1e-20;
  double m = std::fabs(v);
  if (m < 1e-20) m = 1e-20;
  if (m > 1e20) m = 1e20;
  return v < 0 ? -m : m;
}

static double ClampCoordValue(double v) {
  // Magnitudes below 1e-50 become exact zero and infinities become 1e50 with their sign. NaN fails
  // all three tests and is returned as it is.
  if (std::fabs(v) < 1e-50) return 0.0;
  if (v > 1e50) return 1e50;
  if (v < -1e50) return -1e50;
  return v;
}

void ClampCoordPoint(DblPoint *p) {
  p->x = ClampCoordValue(p->x);
  p->y = ClampCoordValue(p->y);
}

void ClampCoordRect(DblRect *r) {
  r->x1 = ClampCoordValue(r->x1);
  r->y1 = ClampCoordValue(r->y1);
  r->x2 = ClampCoordValue(r->x2);
  r->y2 = ClampCoordValue(r->y2);
}

void LonLatDegreesToRadians(const DblPoint *in, DblPoint *out) {
  // Both coordinates are read before either is written, so in and out may be the same point. The
  // limits are in degrees, hence the clamp before the conversion here and after it in
  // LonLatRadiansToDegrees.
  double lon = ClampValue(in->x, -360.0, 360.0), lat = ClampValue(in->y, -90.0, 90.0);
  out->x = lon * kDegToRad;
  out->y = lat * kDegToRad;
}

void LonLatRadiansToDegrees(const DblPoint *in, DblPoint *out) {
  double lon = in->x * kRadToDeg, lat = in->y * kRadToDeg;
  out->x = ClampValue(lon, -360.0, 360.0);
  out->y = ClampValue(lat, -90.0, 90.0);
}

static bool IsConformalClampType(int type) {
  return type == 3 || type == 10 || type == 19 || type == 20 || type == 26 || type == 31;
}

void ClampConformalLatitude(DblPoint *p, int type) {
  // Mercator, type 10, runs to infinity at the poles, so latitude in degrees stops at 85: 89
  // becomes 85 for the listed types and stays 89 for the others.
  if (IsConformalClampType(type)) p->y = ClampValue(p->y, -85.0, 85.0);
}

void ClampConformalLatitudeRect(DblRect *r, int type) {
  if (IsConformalClampType(type)) {
    r->y1 = ClampValue(r->y1, -85.0, 85.0);
    r->y2 = ClampValue(r->y2, -85.0, 85.0);
  }
}

// --- Making and setting ---------------------------------------------------------------------

int MakeCoordSys(CoordSys *cs, int type, const CoordSysParams *params) {
  // The hooks are installed here as well, so making a record does not depend on
  // InstallCoordSysHooks having run.
  InstallCoordSysUnitHooks();
  const CoordSysParams copy = *params;  // params may live inside the record
  std::memset(cs, 0, sizeof *cs);
  cs->projectionType = static_cast<std::int16_t>(type);
  cs->params = copy;
  // The type has to be tested as well as the ellipsoid: a NonEarth header holds the word 1 where
  // other types keep the ellipsoid number, and would otherwise be taken for ellipsoid 1.
  if (type == kProjNonEarth || copy.datum.ellipsoid == kNoDatumEllipsoid) {
    cs->flags |= kCsNoDatum;
    GetEllipsoid(kNoDatumEllipsoid, &cs->ellipsoid);
  } else {
    cs->flags &= ~kCsNoDatum;
    GetEllipsoid(copy.datum.ellipsoid, &cs->ellipsoid);
  }
  return BuildProjectionTable(cs);
}

int MakeCoordSysScaled(CoordSys *cs, int type, const CoordSysParams *params, double sx, double sy,
                       double dx, double dy) {
  int ok = MakeCoordSys(cs, type, params);
  // The scale is set even when making the record failed; the result returned is that of
  // MakeCoordSys. MakeCoordSysBounded does the same with bounds.
  SetCoordSysScale(cs, sx, sy, dx, dy);
  return ok;
}

int MakeCoordSysBounded(CoordSys *cs, int type, const CoordSysParams *params, const DblRect *bounds) {
  int ok = MakeCoordSys(cs, type, params);
  SetCoordSysBounds(cs, bounds);
  return ok;
}

int MakeCoordSysDefaultBounds(CoordSys *cs, const CoordSys *source, const DblRect *bounds) {
  // Type and parameters are copied out before cs is written, so cs may be the source itself. The
  // source's own scale is not used.
  int type = source->projectionType;
  CoordSysParams params = source->params;
  if (type == kProjLongLat) params.longLatQuadrant = 2;
  DblRect b;
  if (bounds)
    b = *bounds;
  else
    GetDefaultCoordSysBounds(type, &params, &b);
  int ok = MakeCoordSys(cs, type, &params);
  SetCoordSysBounds(cs, &b);
  return ok;
}

void SetCoordSysScale(CoordSys *cs, double sx, double sy, double dx, double dy) {
  // The flags go first because the two quadrant getters would answer 4 while they are set. Any
  // record affine therefore stops applying once a scale is set.
  cs->flags &= ~(kCsDisplay | kCsHasRecordAffine);
  int qd = GetCoordSysDisplayQuadrant(cs), qa = GetCoordSysAxisQuadrant(cs);
  // The display and axis signs multiply, so two turns cancel. Longitude/latitude in display
  // quadrant 2 has fx = -1 and fy = 1, and a scale of 1000000 is stored as -1000000 in x.
  double fx = QuadrantXSign(qd) * QuadrantXSign(qa);
  double fy = QuadrantYSign(qd) * QuadrantYSign(qa);
  cs->scaleX = ClampScaleMagnitude(fx * sx);
  cs->scaleY = ClampScaleMagnitude(fy * sy);
  cs->dispX = fx * dx;
  cs->dispY = fy * dy;
}

void SetCoordSysBounds(CoordSys *cs, const DblRect *bounds) {
  DblRect r = *bounds;
  // Clamping comes before the subtraction, so infinite edges cannot make the width or the centre
  // NaN.
  ClampCoordRect(&r);
  // The bounds are spread over a grid 2e9 wide and centred on zero. For x from 0 to 10, sx is 2e8
  // and dx is -1e9, so 0 goes to -1e9 and 10 to 1e9, before SetCoordSysScale applies the quadrant
  // signs.
  double sx = 2e9 / ClampScaleMagnitude(r.x2 - r.x1);
  double sy = 2e9 / ClampScaleMagnitude(r.y2 - r.y1);
  double dx = -0.5 * (r.x1 + r.x2) * sx;
  double dy = -0.5 * (r.y1 + r.y2) * sy;
  SetCoordSysScale(cs, sx, sy, dx, dy);
}

void SetCoordSysDeviceRect(CoordSys *cs, const IntRect *d) {
  // The origin is the corner x1, y2 and the height is measured from y2 to y1, so it is negative
  // when y2 is the larger. The rectangle 0, 0, 1, 1 gives origin 0, 1, width 1 and height -1.
  cs->deviceX = d->x1;
  cs->deviceY = d->y2;
  // The difference of two 32-bit values may need 33 bits, so it is formed in 64 and cut back
  // below.
  std::int64_t w = static_cast<std::int64_t>(d->x2) - d->x1;
  std::int64_t h = static_cast<std::int64_t>(d->y1) - d->y2;
  // An empty rectangle gets a size of one, because the limits below divide by it.
  if (w == 0) w = 1;
  if (h == 0) h = -1;
  if (w > 2147483647) w = 2147483647;
  if (w < -2147483647) w = -2147483647;
  if (h > 2147483647) h = 2147483647;
  if (h < -2147483647) h = -2147483647;
  cs->deviceWidth = static_cast<std::int32_t>(w);
  cs->deviceHeight = static_cast<std::int32_t>(h);
  // The limit is the largest whole factor whose product with the width stays within 1073741823,
  // that is 2^30 - 1. A width of 1000 gives 1073741; a width above 1073741823 gives 0.
  cs->deviceLimitX = static_cast<std::int32_t>(1073741823 / (w < 0 ? -w : w));
  cs->deviceLimitY = static_cast<std::int32_t>(1073741823 / (h < 0 ? -h : h));
}

void SetCoordSysAffine(CoordSys *cs, const double coefficients[12], int display) {
  cs->flags |= kCsHasRecordAffine;
  std::memcpy(cs->recordAffine, coefficients, sizeof cs->recordAffine);
  bool was = (cs->flags & kCsDisplay) != 0;
  bool now = display != 0;
  if (now)
    cs->flags |= kCsDisplay;
  else
    cs->flags &= ~kCsDisplay;
  // The device and world rectangles return to the unit square only when the display state changes;
  // replacing the coefficients in the same state keeps the rectangles already set.
  if (was != now) {
    IntRect unit = {0, 0, 1, 1};
    SetCoordSysDeviceRect(cs, &unit);
    cs->worldX = 0;
    cs->worldY = 1;
    cs->worldWidth = 1;
    cs->worldHeight = -1;
  }
  // The affine takes the place of the scale, so an earlier scale is lost. Calling SetCoordSysScale
  // afterwards would clear the affine flag again.
  cs->scaleX = 1;
  cs->scaleY = 1;
  cs->dispX = 0;
  cs->dispY = 0;
}

void ClearCoordSysParams(CoordSysParams *params) { std::memset(params, 0, sizeof *params); }

void SetDefaultCoordSysParams(CoordSysParams *params) {
  // This clears affineFlags too, which is why the clause builder saves the flags before the call
  // and puts them back after it.
  std::memset(params, 0, sizeof *params);
  GetDatumParams(0, &params->datum);
  params->proj[0] = 0;
  params->longLatQuadrant = 2;
}

void SetDefaultLongLat(CoordSys *cs) {
  CoordSysParams p;
  SetDefaultCoordSysParams(&p);
  MakeCoordSys(cs, kProjLongLat, &p);
  // One degree is a million grid units. With the default quadrant 2 the stored x scale is
  // -1000000.
  SetCoordSysScale(cs, 1000000.0, 1000000.0, 0, 0);
}

void SetUnitNonEarthCoordSys(CoordSys *cs) {
  CoordSysParams p;
  ClearCoordSysParams(&p);
  SetNonEarthParams(&p, kUnitMile, 1);
  MakeCoordSys(cs, kProjNonEarth, &p);
  SetCoordSysScale(cs, 1, 1, 0, 0);
}

void CopyCoordSysCentred(CoordSys *cs, const CoordSys *source, const DblRect *rect) {
  CoordSysParams params = source->params;
  if (source->projectionType == kProjLongLat) {
    double lat = 0;
    if (rect) {
      DblRect r = *rect;
      ClampCoordRect(&r);
      DblPoint c = {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}, g;
      // The conversion needs the source intact, so it comes before MakeCoordSys, which may
      // overwrite that very record. Without a rectangle the latitude stays 0.
      PreAffineToGeographic(&c, &g, source, 1);
      lat = g.y;
    }
    params.proj[0] = lat;
  }
  CoordSys src = *source;  // the source may be the record being made
  MakeCoordSys(cs, src.projectionType, &params);
  // The affine is carried over with the display flag set, whatever the source had. The source's
  // scale and displacement are not copied.
  if (src.flags & kCsHasRecordAffine) SetCoordSysAffine(cs, src.recordAffine, 1);
}

int InvertAffineCoefficients(const double c[6], double inv[6]) {
  // The coefficients mean x' = c0 x + c1 y + c2 and y' = c3 x + c4 y + c5. A determinant that is
  // zero or not finite returns 0 and leaves inv untouched.
  double det = c[0] * c[4] - c[1] * c[3];
  if (det == 0.0 || !std::isfinite(det)) return 0;
  // inv must be a different array, since c is still read after the first writes. For 2, 0, 10, 0,
  // 4, 20 the determinant is 8, the inverse factors are 0.5 and 0.25, and both offsets come out as
  // -5.
  inv[0] = c[4] / det;
  inv[1] = -c[1] / det;
  inv[3] = -c[3] / det;
  inv[4] = c[0] / det;
  inv[2] = -(inv[0] * c[2] + inv[1] * c[5]);
  inv[5] = -(inv[3] * c[2] + inv[4] * c[5]);
  return 1;
}

// --- Accessors ---------------------------------------------------------------------------------

int GetCoordSysProjection(const CoordSys *cs) { return cs->projectionType; }
void GetCoordSysParams(const CoordSys *cs, CoordSysParams *out) { *out = cs->params; }

int GetCoordSysAffine(const CoordSys *cs, double out[12]) {
  // The coefficients are copied whether or not the affine applies, so the caller must look at the
  // result before using them.
  if (out) std::memcpy(out, cs->recordAffine, sizeof cs->recordAffine);
  return (cs->flags & kCsHasRecordAffine) ? 1 : 0;
}

int CoordSysBaseUnits(const CoordSys *cs) {
  if (cs->projectionType == kProjNonEarth) return NonEarthUnits(&cs->params);
  if (cs->projectionType == kProjLongLat) return kUnitDegree;
  return cs->params.units;
}

int CoordSysUnits(const CoordSys *cs) {
  // With an affine part the coordinates are in its units; CoordSysBaseUnits gives the units
  // underneath it.
  if (cs->params.affineFlags & 1u) return cs->params.affineUnits;
  return CoordSysBaseUnits(cs);
}

int GetCoordSysUnitsAlt(const CoordSys *cs) { return CoordSysUnits(cs); }

bool IsLayoutCoordSys(const CoordSys *cs) {
  return cs->projectionType == kProjNonEarth && NonEarthAxisQuadrant(&cs->params) == 4;
}

int CoordSysSupportsMZ(const CoordSys *cs) { return cs->params.supportMZ; }
void SetCoordSysSupportsMZ(CoordSys *cs, int value) { cs->params.supportMZ = static_cast<std::uint16_t>(value); }

void GetCoordSysStorageFields(const CoordSys *cs, std::int16_t *type, CoordSysParams *params, double *sx,
                              double *sy, double *dx, double *dy) {
  // The plain quadrants match those used by SetCoordSysScale. Each sign is 1 or -1, so multiplying
  // again undoes it: -1000000 comes back as 1000000. Outputs the caller does not want may be null.
  int qd = PlainDisplayQuadrant(cs), qa = PlainAxisQuadrant(cs);
  double fx = QuadrantXSign(qd) * QuadrantXSign(qa);
  double fy = QuadrantYSign(qd) * QuadrantYSign(qa);
  if (type) *type = cs->projectionType;
  if (params) *params = cs->params;
  if (sx) *sx = cs->scaleX * fx;
  if (sy) *sy = cs->scaleY * fy;
  if (dx) *dx = cs->dispX * fx;
  if (dy) *dy = cs->dispY * fy;
}

// --- Bounds --------------------------------------------------------------------------------------

void GetDefaultCoordSysBounds(int type, const CoordSysParams *params, DblRect *out) {
  CoordSys cs;
  // A temporary record is needed because the conversions below run through it and the central
  // meridian is read from it.
  MakeCoordSys(&cs, type, params);
  DblRect geo;
  switch (type) {
    case kProjNonEarth:
      SetDblRect(out, 0, 0, 10, 10);
      return;
    case kProjLongLat:
      SetDblRect(&geo, -1000, -1000, 1000, 1000);
      ProjUnitsToAffineUnitsRect(&geo, out, &cs);
      return;
    case 8: case 21: case 22: case 23: case 24:
      // These types get 60 degrees on either side of the central meridian rather than the whole
      // earth.
      SetDblRect(&geo, cs.originLongitude - 60, -90, cs.originLongitude + 60, 90);
      if (type == kProjTransverseMercator) {
        DblRect projected;
        TransverseMercatorDefaultRect(&geo, &projected, &cs);
        ProjUnitsToAffineUnitsRect(&projected, out, &cs);
        return;
      }
      break;
    case 3: case 10: case 19: case 26:
      // The latitude stops at 85, the same limit ClampConformalLatitude applies to these types.
      SetDblRect(&geo, -360, -85, 360, 85);
      break;
    case 20: case 31: case 25: {
      double half = 1e8, tmp = 0;
      if (params->units != kUnitMeter) {
        // The half width is 1e8 metres expressed in the projection's own units, so in kilometres
        // it is 1e5.
        ConvertUnits(&tmp, params->units, half, kUnitMeter);
        half = tmp;
      }
      // The centre is taken from the last two parameters: type 25 has four, so indexes 2 and 3;
      // types 20 and 31 have five, so 3 and 4.
      double cx = type == 25 ? params->proj[2] : params->proj[3];
      double cy = type == 25 ? params->proj[3] : params->proj[4];
      DblRect r = {cx - half, cy - half, cx + half, cy + half};
      ProjUnitsToAffineUnitsRect(&r, out, &cs);
      return;
    }
    default:
      SetDblRect(&geo, -360, -90, 360, 90);
      break;
  }
  GeographicRectToCoordsNoDatum(&geo, out, &cs);
}

void GetCoordSysBoundsInUnits(const CoordSys *cs, DblRect *out, int units) {
  // The bounds are not stored in the record; they are found by mapping the limits of the object
  // grid back to coordinates.
  IntRect grid = {-kObjectGridLimit, -kObjectGridLimit, kObjectGridLimit, kObjectGridLimit};
  DblRect coords;
  IntRectToCoords(&grid, &coords, cs);
  ConvertRectBetweenUnits(out, units, &coords, CoordSysUnits(cs), cs);
}

// --- Comparison -------------------------------------------------------------------------------

int CoordSysIdentical(const CoordSys *a, const CoordSys *b) {
// Fields are compared one at a time, so padding between them plays no part. The test is on bits:
// 0.0 and -0.0 differ, while equal NaN patterns match.
#define CV_SAME(field) (std::memcmp(&a->field, &b->field, sizeof a->field) == 0)
  return CV_SAME(projectionType) && CV_SAME(params) && CV_SAME(projConstants) && CV_SAME(ellipsoid) &&
                 CV_SAME(scaleX) && CV_SAME(scaleY) && CV_SAME(dispX) && CV_SAME(dispY) &&
                 CV_SAME(originLongitude) && CV_SAME(longitudeSpan) && CV_SAME(originX) && CV_SAME(spanY) &&
                 CV_SAME(worldX) && CV_SAME(worldY) && CV_SAME(worldWidth) && CV_SAME(worldHeight) &&
                 CV_SAME(recordAffine) && CV_SAME(deviceX) && CV_SAME(deviceY) && CV_SAME(deviceWidth) &&
                 CV_SAME(deviceHeight) && CV_SAME(deviceLimitX) && CV_SAME(deviceLimitY) &&
                 a->scaleFactor == b->scaleFactor && a->inverse == b->inverse && a->forward == b->forward &&
                 a->inverseRect == b->inverseRect && a->forwardRect == b->forwardRect && a->flags == b->flags
             ? 1
             : 0;
#undef CV_SAME
}

int CoordSysParamsEqual(int typeA, const CoordSysParams *pa, int typeB, const CoordSysParams *pb,
                        int ignoreDatum, int ignoreDatumNumber, int ignoreMZ) {
  if (typeA != typeB) return 0;
  // The comparison works on copies: what is to be ignored is overwritten in a with b's value, and
  // the callers' blocks stay unchanged.
  CoordSysParams a = *pa, b = *pb;
  if (typeA == kProjNonEarth) {
    // For NonEarth the header word and display quadrant do not count, but units and axis quadrant
    // do. The datum options have no effect here, since the datum area holds no datum.
    a.datum.ellipsoid = b.datum.ellipsoid;
    a.datum.reserved[0] = b.datum.reserved[0];
    a.datum.reserved[1] = b.datum.reserved[1];
  } else {
    if (typeA == kProjLongLat) {
      // For longitude/latitude the first projection parameter and the display quadrant are left
      // out, so a copy from CopyCoordSysCentred still equals its source.
      a.proj[0] = b.proj[0];
      a.longLatQuadrant = b.longLatQuadrant;
    }
    if (ignoreDatum)
      a.datum = b.datum;
    else if (ignoreDatumNumber)
      a.datum.datumNumber = b.datum.datumNumber;
  }
  if (ignoreMZ) {
    a.supportMZ = b.supportMZ;
    // Only the first four reserved bytes are ignored; the last four must still match.
    for (int i = 0; i < 4; i++) a.reserved[i] = b.reserved[i];
  }
  std::uint8_t ea[kCoordSysParamsSize], eb[kCoordSysParamsSize];
  EncodeCoordSysParams(&a, ea);
  EncodeCoordSysParams(&b, eb);
  return std::memcmp(ea, eb, kCoordSysParamsSize) == 0 ? 1 : 0;
}

int CoordSysEqual(const CoordSys *a, const CoordSys *b, int ignoreDatum) {
  // If either record has no datum, datums cannot tell the two apart and are ignored. Otherwise the
  // datum values must match, though their numbers may differ.
  int ignore = ignoreDatum || (a->flags & kCsNoDatum) || (b->flags & kCsNoDatum);
  return CoordSysParamsEqual(a->projectionType, &a->params, b->projectionType, &b->params, ignore, 1, 1);
}

int CoordSysEqualIgnoringAffineUnits(const CoordSys *a, const CoordSys *b, int ignoreDatum) {
  CoordSysParams pa = a->params;
  // The copy takes over b's whole affine part, coefficients as well as units, so none of it can
  // cause a difference. The other bits of affineFlags are still compared.
  pa.affineFlags = (pa.affineFlags & ~1u) | (b->params.affineFlags & 1u);
  std::memcpy(pa.inverseAffine, b->params.inverseAffine, sizeof pa.inverseAffine);
  std::memcpy(pa.affine, b->params.affine, sizeof pa.affine);
  pa.affineUnits = b->params.affineUnits;
  int ignore = ignoreDatum || (a->flags & kCsNoDatum) || (b->flags & kCsNoDatum);
  return CoordSysParamsEqual(a->projectionType, &pa, b->projectionType, &b->params, ignore, 1, 1);
}

int CoordSysEqualWithAffine(const CoordSys *a, const CoordSys *b, int ignoreDatum) {
  if (!CoordSysEqual(a, b, ignoreDatum)) return 0;
  bool ha = (a->flags & kCsHasRecordAffine) != 0, hb = (b->flags & kCsHasRecordAffine) != 0;
  if (!ha && !hb) return 1;
  // Two record affines must agree bit for bit; a record with one never equals a record without.
  if (ha && hb) return std::memcmp(a->recordAffine, b->recordAffine, sizeof a->recordAffine) == 0 ? 1 : 0;
  return 0;
}

int IsAxisAlignedAffine(const double c[6]) { return (c[1] == 0.0 && c[3] == 0.0) ? 1 : 0; }

int CoordSysAffineIsAxisAligned(const CoordSys *cs) {
  if (!cs) return 0;
  // The flag is not consulted: a cleared record's zero coefficients also count as aligned, so
  // callers test kCsHasRecordAffine first.
  return IsAxisAlignedAffine(cs->recordAffine);
}

int CoordSysNeedsNoTransform(const CoordSys *a, const CoordSys *b, int ignoreDatum, int force) {
  // force answers yes before either record is looked at.
  if (force) return 1;
  if (!CoordSysEqual(a, b, ignoreDatum)) return 0;
  // Only rotation or shear in a record affine rules this out. The coefficients of the two records
  // are not compared, so aligned affines with different scales still give 1.
  if ((a->flags & kCsHasRecordAffine) && !CoordSysAffineIsAxisAligned(a)) return 0;
  if ((b->flags & kCsHasRecordAffine) && !CoordSysAffineIsAxisAligned(b)) return 0;
  return 1;
}

}  // namespace cv
