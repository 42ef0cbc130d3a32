// Ear cutting: a convex corner whose triangle holds none of the ring's other concave
// corners is cut off, until three corners are left. Each test looks at the corners left,
// so a ring of n corners takes about n * n steps; a ring that takes more than four times as
// many (its ears few and far between) is given up, as is one that cannot be cut.
// A corner is tried against the triangle (three turns) only when it lies in the triangle's
// box, widened beyond what the turns' rounding can reach: the box passes over most corners
// at the cost of four comparisons, and never changes which triangles are cut.
#include "platform/vtk3d/cap_triangles.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <limits>

namespace cv3d {

bool TriangulateRing(const double *xy, const std::int64_t *order, int n, std::vector<std::int64_t> *out) {
  const std::size_t before = out->size();
  // The corners, each repeating the one before left out, in coordinates taken from the
  // first (so that the turns are told in the ring's own scale).
  std::vector<std::int64_t> ids;
  ids.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  auto same = [&](std::int64_t a, std::int64_t b) { return xy[2 * a] == xy[2 * b] && xy[2 * a + 1] == xy[2 * b + 1]; };
  for (int k = 0; k < n; ++k)
    if (ids.empty() || !same(ids.back(), order[k])) ids.push_back(order[k]);
  while (ids.size() > 1 && same(ids.front(), ids.back())) ids.pop_back();
  const int m = static_cast<int>(ids.size());
  if (m < 3) return true;
  std::vector<double> x(static_cast<std::size_t>(m)), y(static_cast<std::size_t>(m));
  const double x0 = xy[2 * ids[0]], y0 = xy[2 * ids[0] + 1];
  for (int i = 0; i < m; ++i) {
    x[static_cast<std::size_t>(i)] = xy[2 * ids[static_cast<std::size_t>(i)]] - x0;
    y[static_cast<std::size_t>(i)] = xy[2 * ids[static_cast<std::size_t>(i)] + 1] - y0;
  }
  std::vector<int> prev(static_cast<std::size_t>(m)), next(static_cast<std::size_t>(m));
  std::vector<char> concave(static_cast<std::size_t>(m));
  auto at = [](int i) { return static_cast<std::size_t>(i); };
  // Twice the signed area of a, b, c: positive where the path turns left at b.
  auto turn = [&](int a, int b, int c) {
    return (x[at(b)] - x[at(a)]) * (y[at(c)] - y[at(a)]) - (y[at(b)] - y[at(a)]) * (x[at(c)] - x[at(a)]);
  };
  auto coincide = [&](int a, int b) { return x[at(a)] == x[at(b)] && y[at(a)] == y[at(b)]; };
  for (int i = 0; i < m; ++i) {
    prev[at(i)] = (i + m - 1) % m;
    next[at(i)] = (i + 1) % m;
  }
  for (int i = 0; i < m; ++i) concave[at(i)] = turn(prev[at(i)], i, next[at(i)]) <= 0;
  // The ring's area (twice over), and the scale of its terms, to check the cut against.
  double area = 0, scale = 0;
  for (int i = 0; i < m; ++i) {
    const int j = (i + 1) % m;
    const double term = x[at(i)] * y[at(j)] - x[at(j)] * y[at(i)];
    area += term;
    scale += term < 0 ? -term : term;
  }
  // Twice the largest coordinate sizes (from the first point), which bound every
  // difference the turns take.
  double span = 0;
  {
    double mx = 0, my = 0;
    for (int i = 0; i < m; ++i) {
      mx = std::max(mx, x[at(i)] < 0 ? -x[at(i)] : x[at(i)]);
      my = std::max(my, y[at(i)] < 0 ? -y[at(i)] : y[at(i)]);
    }
    span = 2 * (mx + my);
  }
  const double *px = x.data(), *py = y.data();
  const int *pnext = next.data();
  const char *pconcave = concave.data();
  double covered = 0;
  int left = m, v = 0, misses = 0;
  const std::int64_t budget = 4 * static_cast<std::int64_t>(m) * m + 64;
  std::int64_t steps = 0;
  while (left > 3) {
    if (++steps > budget) {
      out->resize(before);
      return false;
    }
    const int a = prev[at(v)], c = next[at(v)];
    const double t = turn(a, v, c);
    // A corner on a straight line (or folded back on itself) covers nothing: it goes
    // without a triangle.
    bool cut = t == 0;
    if (t > 0) {
      cut = true;
      // The box. A corner p in the triangle has the turns t * (l_a, l_v, l_c), l summing to
      // 1; one whose l are all at least -e lies within 2 * e * width of the box across (and
      // 2 * e * height up and down). Each turn's rounding stays below 4 * DBL_EPSILON *
      // (width + height) * span, far below e * t with e as below (and t's own rounding
      // below a hundredth of t): outside the widened box some l is below -e and the turn
      // of that side is negative as computed too. A triangle too thin for that (e of 1 or
      // more) is tried against every corner.
      const double lox = std::min({px[a], px[v], px[c]}), hix = std::max({px[a], px[v], px[c]});
      const double loy = std::min({py[a], py[v], py[c]}), hiy = std::max({py[a], py[v], py[c]});
      const double width = hix - lox, height = hiy - loy;
      const double e = 256 * DBL_EPSILON * (width + height) * span / t;
      double boxLoX = -std::numeric_limits<double>::infinity(), boxHiX = std::numeric_limits<double>::infinity();
      double boxLoY = boxLoX, boxHiY = boxHiX;
      if (e < 1) {
        boxLoX = lox - 2 * width * e;
        boxHiX = hix + 2 * width * e;
        boxLoY = loy - 2 * height * e;
        boxHiY = hiy + 2 * height * e;
      }
      for (int p = pnext[c]; p != a; p = pnext[p]) {
        ++steps;
        if (!pconcave[p] || px[p] < boxLoX || px[p] > boxHiX || py[p] < boxLoY || py[p] > boxHiY) continue;
        if (coincide(p, a) || coincide(p, v) || coincide(p, c)) continue;
        if (turn(a, v, p) >= 0 && turn(v, c, p) >= 0 && turn(c, a, p) >= 0) {
          cut = false;
          break;
        }
      }
    }
    if (!cut) {
      v = c;
      if (++misses > left) {
        out->resize(before);
        return false;
      }
      continue;
    }
    if (t > 0) {
      out->insert(out->end(), {ids[at(a)], ids[at(v)], ids[at(c)]});
      covered += t;
    }
    next[at(a)] = c;
    prev[at(c)] = a;
    --left;
    misses = 0;
    concave[at(a)] = turn(prev[at(a)], a, c) <= 0;
    concave[at(c)] = turn(a, c, next[at(c)]) <= 0;
    v = c;
  }
  const int a = prev[at(v)], c = next[at(v)];
  const double t = turn(a, v, c);
  if (t < 0) {
    out->resize(before);
    return false;
  }
  covered += t > 0 ? t : 0;
  // Triangles that do not cover the ring's area exactly (a ring crossing itself can fool
  // the corners' turns) are not taken.
  const double gap = covered - area;
  if ((gap < 0 ? -gap : gap) > 1e-9 * scale) {
    out->resize(before);
    return false;
  }
  if (t > 0) out->insert(out->end(), {ids[at(a)], ids[at(v)], ids[at(c)]});
  return true;
}

}  // namespace cv3d
