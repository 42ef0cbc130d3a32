// The Irish polynomial: the shift from the Irish grid datum to GRS 80 given as a
// third-degree polynomial in latitude and longitude, valid inside a fixed window over
// the island. The forward shift adds the polynomial's seconds of arc; the reverse starts
// from the parameter transformation and iterates the forward until it gives the input
// back. Outside the window nothing is written and the parameters apply.
#include <cmath>

#include "coordsys/coordsys.h"
#include "coordsys/shift_inversion.h"

namespace cv {

namespace {

// Coefficients of u^i v^j, row i, column j (u = 0.1 (lat - 53.5), v = 0.1 (lon + 7.7)).
constexpr double kLonTerms[4][4] = {{-2.81, -4.68, 0.17, 2.163},
                                    {-0.341, -0.119, 3.913, 18.867},
                                    {1.196, 4.877, -27.795, -284.294},
                                    {-0.265, -46.666, -95.377, -853.95}};
constexpr double kLatTerms[4][4] = {{0.763, 0.123, 0.183, -0.374},
                                    {-4.487, -0.515, 0.414, 13.11},
                                    {0.215, -0.57, 5.703, 113.743},
                                    {-0.265, 2.852, -61.678, -265.898}};

bool InIrishWindow(const DblPoint &p) {
  return -10.768649 < p.x && p.x < -5.28263 && 51.33413 < p.y && p.y < 55.524947;
}

}  // namespace

std::uint16_t IrishPolynomialShift(const DblPoint *in, DblPoint *out) {
  if (!in || !out || !InIrishWindow(*in)) return 0;  // NaN fails the window too
  const double u = 0.1 * (in->y - 53.5), v = 0.1 * (in->x + 7.7);
  double dLon = 0, dLat = 0, ui = 1;
  for (int i = 0; i < 4; ++i, ui *= u) {
    double vj = 1;
    for (int j = 0; j < 4; ++j, vj *= v) {
      dLon += kLonTerms[i][j] * ui * vj;
      dLat += kLatTerms[i][j] * ui * vj;
    }
  }
  const DblPoint p = *in;
  out->x = p.x + dLon / 3600.0;
  out->y = p.y + dLat / 3600.0;
  return 1;
}

std::uint16_t IrishPolynomialShiftReverse(const DblPoint *in, const DatumBlock *src,
                                          const EllipsoidConstants *srcEll, DblPoint *out,
                                          const DatumBlock *dst, const EllipsoidConstants *dstEll) {
  if (!in || !out || !src || !dst || !srcEll || !dstEll) return 0;
  const DblPoint target = *in;
  DblPoint guess;
  ShiftDatumByParameters(&target, src, srcEll, &guess, dst, dstEll, 1);
  return InvertShiftByIteration(target, guess, out, [&](const DblPoint &g, DblPoint *trial) {
    return IrishPolynomialShift(&g, trial) != 0;
  });
}

}  // namespace cv
