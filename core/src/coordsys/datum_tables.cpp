// The built-in ellipsoid, three-parameter and seven-parameter datum tables, the lookups
// on them and the recognisers that pick datum-shift grids by a datum's parameters.
#include <cstring>

#include "coordsys/coordsys.h"

namespace cv {

namespace {

// Turns ellipsoid and datum numbers into parameters, and parameters back into datum numbers.
// GetDatumParams builds a block from one of two tables, and the reverse lookup rebuilds candidates
// through it and compares them with the block in hand. The recognisers work on the parameters
// alone and ignore the datum number, so a block filled in by hand is treated like a table one. The
// tables are constant and nothing else is kept between calls.
struct EllipsoidRow {
  double a;
  double inverseFlattening;  // 0: a sphere
};
// A row has shifts in metres and no rotations, scale or prime meridian; GetDatumParams leaves
// those as ClearDatumBlock set them.
struct DatumRow {
  int ellipsoid;
  double dX, dY, dZ;
};
// The conversion code reads the rotations as arc seconds, the scale as parts per million and the
// prime meridian as degrees.
struct SevenParamRow {
  int ellipsoid;
  double dX, dY, dZ, rX, rY, rZ, scale, primeMeridian;
};

// These counts must follow the tables. Extra rows fail to compile, but missing ones are silently
// zero-filled and would read as ellipsoid 0 with no shifts.
constexpr int kDatumTableCount = 157;
constexpr int kSevenParamCount = 21;
// A seven-parameter datum's row is its number minus this, so 1015 is row 15.
constexpr int kSevenParamFirst = 1000;

// The position of a row is the ellipsoid number that datum rows and blocks store, so inserting or
// reordering rows would change the meaning of existing numbers. Some rows are equal, such as 4 and
// 5 or 28 and 29, yet they stay distinct because the recognisers compare numbers and not axes.
const EllipsoidRow kEllipsoidTable[kEllipsoidCount] = {
    {6378137, 298.257222101},  // 0
    {6378135, 298.26},  // 1
    {6378160, 298.25},  // 2
    {6378245, 298.3},  // 3
    {6378388, 297},  // 4
    {6378388, 297},  // 5
    {6378249.145, 293.465},  // 6
    {6378206.4, 294.9786982},  // 7
    {6378450.047484481, 294.9786982},  // 8
    {6377563.396, 299.3249646},  // 9
    {6377397.155, 299.1528128},  // 10
    {6377276.345, 300.8017},  // 11
    {6370997, 0},  // 12
    {6377340.189, 299.3249646},  // 13
    {6377483.865, 299.1528128},  // 14
    {6378249.145326, 293.4663076},  // 15
    {6378249.2, 293.46598},  // 16
    {6377304.063, 300.8017},  // 17
    {6378166, 298.3},  // 18
    {6378155, 298.3},  // 19
    {6378150, 298.3},  // 20
    {6378160, 298.247167427},  // 21
    {6378200, 298.3},  // 22
    {6378270, 297},  // 23
    {6378160, 298.25},  // 24
    {6378300.583, 296},  // 25
    {6378165, 298.3},  // 26
    {6378145, 298.25},  // 27
    {6378137, 298.257223563},  // 28
    {6378137, 298.257223563},  // 29
    {6378249.2, 293.4660213},  // 30
    {6378140, 298.257222},  // 31
    {6378137, 298.257},  // 32
    {6378157.5, 298.25},  // 33
    {6376896, 302.78},  // 34
    {6377492.0176, 299.15281},  // 35
    {6378293.639, 294.26068},  // 36
    {6378249.136, 293.46631},  // 37
    {6378300.79, 293.46623},  // 38
    {6377298.556, 300.8017},  // 39
    {6377301.243, 300.80174},  // 40
    {6378160, 298.247},  // 41
    {6378145, 298.25},  // 42
    {6378135, 298.26},  // 43
    {6378136.2, 298.25722},  // 44
    {6378136.3, 298.25722},  // 45
    {6376523, 308.64},  // 46
    {6378297, 294.73},  // 47
    {6377295.664, 300.8017},  // 48
    {6377542.178, 299.325},  // 49
    {6377309.613, 300.8017},  // 50
    {6378135, 298.257},  // 51
    {6378136, 298.257839303},  // 52
    {6378140, 298.257},  // 53
    {6378137, 0},  // 54: the Web Mercator sphere (kWebMercatorSphere)
};
// The position is the datum number. Several rows repeat the same parameters, for instance 95 and
// 126, or 33, 74 and 115, which is why FindDatumNumber tries a block's own number before it
// searches.
const DatumRow kDatumTable[kDatumTableCount] = {
    {29, 0, 0, 0},  // 0
    {6, -162, -12, 206},  // 1
    {3, -43, -163, 45},  // 2
    {4, -150, -251, -2},  // 3
    {2, -491, -22, 435},  // 4
    {15, -143, -90, -294},  // 5
    {6, -160, -8, -300},  // 6
    {4, -207, 107, 52},  // 7
    {4, 145, 75, -272},  // 8
    {4, 114, -116, -333},  // 9
    {4, -320, 550, -494},  // 10
    {4, 124, -234, -25},  // 11
    {2, -133, -48, 148},  // 12
    {2, -134, -48, 149},  // 13
    {4, -127, -769, 472},  // 14
    {7, -73, 213, 296},  // 15
    {4, 307, 304, -318},  // 16
    {4, -148, 136, 90},  // 17
    {4, 298, -304, -375},  // 18
    {6, -136, -108, -292},  // 19
    {7, -2, 150, 181},  // 20
    {6, -263, 6, 431},  // 21
    {4, 175, -38, 113},  // 22
    {4, -134, 229, -29},  // 23
    {4, -206, 172, -6},  // 24
    {10, -377, 681, -50},  // 25
    {4, 230, -199, -752},  // 26
    {4, 211, 147, 111},  // 27
    {4, -87, -98, -121},  // 28
    {4, -86, -98, -119},  // 29
    {4, -133, -321, 50},  // 30
    {4, 84, -22, 209},  // 31
    {21, 0, 0, 0},  // 32
    {0, 0, 0, 0},  // 33
    {7, -100, -248, 259},  // 34
    {4, 252, -209, -751},  // 35
    {4, 16, 196, 93},  // 36
    {4, -73, 46, -86},  // 37
    {4, -156, -271, -189},  // 38
    {4, -634, -549, -201},  // 39
    {11, 214, 836, 303},  // 40
    {11, 289, 734, 257},  // 41
    {13, 506, -122, 611},  // 42
    {4, 208, -435, -229},  // 43
    {4, 191, -77, -204},  // 44
    {11, -97, 787, 86},  // 45
    {4, 145, -187, 103},  // 46
    {17, -11, 851, 5},  // 47
    {7, 42, 124, 147},  // 48
    {6, -90, 40, 88},  // 49
    {7, -133, -77, -51},  // 50
    {7, -133, -79, -72},  // 51
    {6, 41, -220, -134},  // 52
    {4, -289, -124, 60},  // 53
    {10, 639, 405, 60},  // 54
    {16, 31, 146, 47},  // 55
    {4, 912, -58, 1227},  // 56
    {6, -92, -93, 122},  // 57
    {6, -247, -148, 369},  // 58
    {6, -249, -156, 381},  // 59
    {6, -231, -196, 482},  // 60
    {4, -2, 374, 172},  // 61
    {7, -8, 160, 176},  // 62
    {7, -5, 135, 172},  // 63
    {7, -4, 154, 178},  // 64
    {7, 1, 140, 165},  // 65
    {7, -10, 158, 187},  // 66
    {7, 0, 125, 201},  // 67
    {7, -7, 152, 178},  // 68
    {7, 0, 125, 194},  // 69
    {7, -9, 152, 178},  // 70
    {7, 11, 114, 195},  // 71
    {7, -12, 130, 190},  // 72
    {8, -8, 160, 176},  // 73
    {0, 0, 0, 0},  // 74
    {4, -425, -169, 81},  // 75
    {22, -130, 110, -13},  // 76
    {7, 61, -285, -181},  // 77
    {6, -346, -1, 224},  // 78
    {9, 375, -111, 431},  // 79
    {4, -307, -92, 127},  // 80
    {4, 185, 165, 42},  // 81
    {4, -288, 175, -376},  // 82
    {7, 11, 72, -101},  // 83
    {4, -128, -283, 22},  // 84
    {4, 164, 138, -189},  // 85
    {4, 94, -948, -1262},  // 86
    {4, -225, -65, 9},  // 87
    {4, 170, 42, 84},  // 88
    {4, -203, 141, 53},  // 89
    {4, -355, 16, 74},  // 90
    {14, 616, 97, -251},  // 91
    {24, -57, 1, -41},  // 92
    {19, 7, -10, -26},  // 93
    {4, -499, -249, 314},  // 94
    {4, -104, 167, -38},  // 95
    {11, -689, 691, -46},  // 96
    {10, -128, 481, 664},  // 97
    {4, -632, 438, -609},  // 98
    {6, 51, 391, -36},  // 99
    {23, 101, 52, -39},  // 100
    {26, 0, 0, 0},  // 101
    {27, 0, 0, 0},  // 102
    {1, 0, 8, 10},  // 103
    {28, 0, 0, 0},  // 104
    {4, -155, 171, 37},  // 105
    {4, -265, 120, -358},  // 106
    {30, -168, -60, 320},  // 107
    {4, -83, -96, -113},  // 108
    {10, 593, 26, 478},  // 109
    {4, 81, 120, 129},  // 110
    {1, -1, 15, 1},  // 111
    {10, 498, -36, 568},  // 112
    {4, -303, -62, 105},  // 113
    {4, -223, 110, 37},  // 114
    {0, 0, 0, 0},  // 115
    {0, 0, 0, 0},  // 116
    {0, 0, 0, 0},  // 117
    {7, -115, 118, 426},  // 118
    {6, -270, 13, 62},  // 119
    {6, -79, -129, 145},  // 120
    {10, -384, 664, -48},  // 121
    {10, 374, 150, 588},  // 122
    {6, -83, 37, 124},  // 123
    {6, 260, 12, -147},  // 124
    {6, -7, 215, 225},  // 125
    {4, -104, 167, -38},  // 126
    {4, -333, -222, 114},  // 127
    {10, 682, -203, 480},  // 128
    {50, 283, 682, 231},  // 129
    {11, 217, 823, 299},  // 130
    {11, 198, 881, 317},  // 131
    {11, 210, 814, 289},  // 132
    {41, -24, -15, 5},  // 133
    {4, -794, 119, -298},  // 134
    {4, 647, 1777, -1124},  // 135
    {6, -130, 29, 364},  // 136
    {6, 174, 359, 365},  // 137
    {6, -74, -130, 42},  // 138
    {6, -186, -93, 310},  // 139
    {4, -425, -169, 81},  // 140
    {6, -106, -129, 165},  // 141
    {6, -148, 51, -291},  // 142
    {4, -499, -249, 314},  // 143
    {4, -289, -124, 60},  // 144
    {6, -88, 4, 101},  // 145
    {10, 589, 76, 480},  // 146
    {4, -189, -242, -91},  // 147
    {6, -73, -247, 227},  // 148
    {6, -123, -206, 219},  // 149
    {28, 0, 0, 0},  // 150
    {51, 0, 0, 0},  // 151
    {0, 0, 0, 0},  // 152
    {0, -199.87, 74.79, 246.62},  // 153
    {3, -31.4, 144.3, 81.2},  // 154
    {4, 208.4058, 109.8777, 2.5764},  // 155
    {3, 28, -121, -77},  // 156
};
// Not every row uses all seven parameters: 1002, 1015 and 1020 have zero rotations and scale. Row
// 1020 has the shifts of datum 146 and differs from it by its prime meridian.
const SevenParamRow kSevenParamTable[kSevenParamCount] = {
    {10, 582, 105, 414, -1.04, -0.35, 3.08, 8.3, 0},  // 1000
    {3, 24, -123, -94, -0.02, 0.25, 0.13, 1.1, 0},  // 1001
    {30, -168, -60, 320, 0, 0, 0, 0, 2.337229166667},  // 1002
    {10, 660.077, 13.551, 369.344, 0.804816, 0.577692, 0.952236, 5.66, 0},  // 1003
    {21, -56, 75.77, 15.31, -0.37, -0.2, -0.21, -1.01, 0},  // 1004
    {28, -134.73, -110.92, -292.66, 0, 0, 0, 1, 0},  // 1005
    {2, -117.763, -51.51, 139.061, -0.292, -0.443, -0.277, -0.191, 0},  // 1006
    {2, -129.193, -41.212, 130.73, -0.246, -0.374, -0.329, -2.955, 0},  // 1007
    {2, -120.271, -64.543, 161.632, -0.2175, 0.0672, 0.1291, 2.4985, 0},  // 1008
    {2, -119.353, -48.301, 139.484, -0.415, -0.26, -0.437, -0.613, 0},  // 1009
    {4, 59.47, -5.04, 187.44, -0.47, 0.1, -1.024, -4.5993, 0},  // 1010
    {10, 419.3836, 99.3335, 591.3451, -0.850389, -1.817277, 7.862238, -0.99496, 0},  // 1011
    {52, -1.08, -0.27, -0.9, 0, 0, -0.16, -0.12, 0},  // 1012
    {52, 23.92, -141.27, -80.9, 0, -0.35, -0.82, -0.12, 0},  // 1013
    {52, 24.82, -131.21, -82.66, 0, 0, -0.16, -0.12, 0},  // 1014
    {10, -146.414, 507.337, 680.507, 0, 0, 0, 0, 0},  // 1015
    {4, -96.062, -82.428, -121.754, -4.801, -0.345, 1.376, 1.496, 0},  // 1016
    {53, 24, -123, -94, -0.02, -0.25, 0.13, 1.1, 0},  // 1017
    {3, -40.59527, -18.54979, -69.33956, -2.508, -1.8319, 2.6114, -4.2991, 0},  // 1018
    {4, -99.059, 53.322, -112.486, -0.419, 0.83, -1.885, 0.999999, 0},  // 1019
    {10, 589, 76, 480, 0, 0, 0, 0, -17.666666666667},  // 1020
};

}  // namespace

// A number outside the table yields WGS 84 instead of an error, so the output is filled in either
// case.
void GetEllipsoid(int number, EllipsoidConstants *out) {
  if (number < 0 || number >= kEllipsoidCount) number = kWgs84Ellipsoid;
  const EllipsoidRow &row = kEllipsoidTable[number];
  out->a = row.a;
  // Zero marks a sphere and must not be divided by. For 298.257223563 the flattening is about
  // 0.00335281, and the squared eccentricity below comes to about 0.00669438.
  out->f = row.inverseFlattening == 0.0 ? 0.0 : 1.0 / row.inverseFlattening;
  out->e2 = out->f * (2.0 - out->f);
}

// Fills the block for any number and reports no failure. A number in neither range, such as 500,
// gives the WGS 84 ellipsoid with the other fields as cleared, so callers that must tell known
// from unknown have to check the number themselves, as DatumNumberMatches does.
void GetDatumParams(int number, DatumBlock *out) {
  // Clearing comes first because the branches below set different fields; without it a reused
  // block would carry old rotations into a three-parameter datum.
  ClearDatumBlock(out);
  if (number >= 0 && number < kDatumTableCount) {
    const DatumRow &r = kDatumTable[number];
    out->ellipsoid = static_cast<std::uint8_t>(r.ellipsoid);
    out->dX = r.dX;
    out->dY = r.dY;
    out->dZ = r.dZ;
    out->datumNumber = static_cast<std::uint16_t>(number);
  } else if (number >= kSevenParamFirst && number < kSevenParamFirst + kSevenParamCount) {
    const SevenParamRow &r = kSevenParamTable[number - kSevenParamFirst];
    out->ellipsoid = static_cast<std::uint8_t>(r.ellipsoid);
    out->dX = r.dX;
    out->dY = r.dY;
    out->dZ = r.dZ;
    out->rX = r.rX;
    out->rY = r.rY;
    out->rZ = r.rZ;
    out->scale = r.scale;
    out->primeMeridian = r.primeMeridian;
    out->datumNumber = static_cast<std::uint16_t>(number);
  } else {
    out->ellipsoid = kWgs84Ellipsoid;
  }
}

// Compares the encoded forms, so padding inside the structures has no influence. The match is
// exact, with no tolerance on the parameters.
bool DatumBlocksEqual(const DatumBlock *a, const DatumBlock *b) {
  std::uint8_t ea[kDatumBlockSize], eb[kDatumBlockSize];
  EncodeDatumBlock(a, ea);
  EncodeDatumBlock(b, eb);
  if (std::memcmp(ea, eb, kDatumBlockSize) == 0) return true;
  // Bytes 72 and 73 are left out of the second comparison: blocks whose encodings differ nowhere
  // else count as equal.
  ea[72] = ea[73] = 0;
  eb[72] = eb[73] = 0;
  return std::memcmp(ea, eb, kDatumBlockSize) == 0;
}

// Looser than DatumBlocksEqual: it asks whether positions carry over unchanged, not whether the
// blocks are the same. A block on the Web Mercator sphere and one on the WGS 84 ellipsoid with
// equal parameters pass here.
bool DatumsConvertAlike(const DatumBlock *a, const DatumBlock *b) {
  if (DatumBlocksEqual(a, b)) return true;
  // A datum on the Web Mercator sphere is WGS 84's: its positions are WGS 84 positions.
  DatumBlock x = *a, y = *b;
  if (x.ellipsoid == kWebMercatorSphere) x.ellipsoid = kWgs84Ellipsoid;
  if (y.ellipsoid == kWebMercatorSphere) y.ellipsoid = kWgs84Ellipsoid;
  // The second comparison is worth making just when a sphere was replaced; otherwise it would
  // repeat the one that has already failed.
  return (x.ellipsoid != a->ellipsoid || y.ellipsoid != b->ellipsoid) && DatumBlocksEqual(&x, &y);
}

bool DatumNumberMatches(int number, const DatumBlock *block) {
  // 999 and 9999 have no rows but are accepted. GetDatumParams gives them its fallback block, so
  // they match a block on WGS 84 with no shifts and fail for one with other parameters.
  bool known = (number >= 0 && number < kDatumTableCount) ||
               (number >= kSevenParamFirst && number < kSevenParamFirst + kSevenParamCount) || number == 999 ||
               number == 9999;
  if (!known) return false;
  DatumBlock d;
  GetDatumParams(number, &d);
  return DatumBlocksEqual(&d, block);
}

// Answers false and leaves the number untouched when no table row fits, as for a datum with custom
// parameters.
bool FindDatumNumber(const DatumBlock *block, int *number) {
  // Trying the block's own number first keeps duplicates apart: a block made from datum 126
  // answers 126, although the search would reach the equal row 95 earlier.
  if (DatumNumberMatches(block->datumNumber, block)) {
    *number = block->datumNumber;
    return true;
  }
  DatumBlock d;
  // Searches upward and stops at the first match, so the lowest three-parameter number wins, and
  // the seven-parameter datums are tried after all of these.
  for (int n = 0; n < kDatumTableCount; n++) {
    GetDatumParams(n, &d);
    if (DatumBlocksEqual(&d, block)) {
      *number = n;
      return true;
    }
  }
  for (int n = kSevenParamFirst; n < kSevenParamFirst + kSevenParamCount; n++) {
    GetDatumParams(n, &d);
    if (DatumBlocksEqual(&d, block)) {
      *number = n;
      return true;
    }
  }
  return false;
}

// --- Recognisers ---------------------------------------------------------------------------

namespace {

// Both ends are included, and a NaN is in no range.
bool In(double v, double lo, double hi) { return v >= lo && v <= hi; }
// Exact zeros are required, so a tiny rotation is enough to fail. The prime meridian takes no
// part.
bool NoRotationOrScale(const DatumBlock *d) { return d->rX == 0.0 && d->rY == 0.0 && d->rZ == 0.0 && d->scale == 0.0; }
bool ZeroShifts(const DatumBlock *d) { return d->dX == 0.0 && d->dY == 0.0 && d->dZ == 0.0 && NoRotationOrScale(d); }

}  // namespace

// Ranges are used because regional variants of one datum have slightly different shifts. Datum 77
// with 61, -285, -181 lies inside.
bool IsNadconHawaiiDatum(const DatumBlock *d) {
  return (d->ellipsoid == 7 || d->ellipsoid == 8) && In(d->dX, 45, 89) && In(d->dY, -290, -279) &&
         In(d->dZ, -190, -172);
}

// Accepts either of two separate boxes. Datum 62 with -8, 160, 176 falls in the first, as does
// datum 73, which has the same shifts on ellipsoid 8; the Hawaiian box has negative dY and dZ, so
// no datum is in both.
bool IsNadconSourceDatum(const DatumBlock *d) {
  if ((d->ellipsoid == 7 || d->ellipsoid == 8) && In(d->dX, -20, 20) && In(d->dY, 100, 170) && In(d->dZ, 160, 210))
    return true;
  return IsNadconHawaiiDatum(d);
}

// Datum 104 passes. Datum 0 does not, since it names ellipsoid 29, although its axes are the same.
bool IsWgs84ZeroDatum(const DatumBlock *d) { return d->ellipsoid == 28 && ZeroShifts(d); }
// Datum 33 passes, as do the other rows with ellipsoid 0 and no shifts. The NADCON and Irish
// branches of DatumGridShift insist on this test for the geocentric side.
bool IsGrs80ZeroDatum(const DatumBlock *d) { return d->ellipsoid == 0 && ZeroShifts(d); }
// The Japanese and gr3df97a branches take either ellipsoid, whose flattenings differ very
// slightly.
bool IsGeocentricDatum(const DatumBlock *d) { return IsGrs80ZeroDatum(d) || IsWgs84ZeroDatum(d); }

bool IsIrishGridDatum(const DatumBlock *d) {
  // Comparing doubles with == works because these whole numbers are held exactly; they are the
  // values of datum 42.
  return d->ellipsoid == 13 && d->dX == 506 && d->dY == -122 && d->dZ == 611 && NoRotationOrScale(d);
}

// Matches the parameters of datum 97.
bool IsJgdSourceDatumExact(const DatumBlock *d) {
  return d->ellipsoid == 10 && d->dX == -128 && d->dY == 481 && d->dZ == 664 && NoRotationOrScale(d);
}

// Accepts variants around datum 1015, whose -146.414, 507.337, 680.507 lie within the ranges. The
// dY range begins at 502, so datum 97 with 481 is outside it and needs the exact test.
bool IsJgdSourceDatumNear(const DatumBlock *d) {
  return d->ellipsoid == 10 && In(d->dX, -168, -128) && In(d->dY, 502, 512) && In(d->dZ, 665, 705) &&
         NoRotationOrScale(d);
}

bool IsJgdSourceDatum(const DatumBlock *d) { return IsJgdSourceDatumExact(d) || IsJgdSourceDatumNear(d); }

// The prime meridian is not looked at, so datum 1002, with its meridian at about 2.337 degrees, is
// recognised as well as datum 107.
bool IsGr3dfSourceDatum(const DatumBlock *d) {
  return d->ellipsoid == 30 && d->dX == -168 && d->dY == -60 && d->dZ == 320 && d->rX == 0.0 && d->rY == 0.0 &&
         d->rZ == 0.0;
}

}  // namespace cv
