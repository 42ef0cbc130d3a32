// The range methods over the ascending values of a scan: equal count, equal ranges,
// natural break, standard deviation and quantile, with a forced break and rounding.
// Breaks are range numbers; the caller turns them back into values of the expression.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/numbers.h"
#include "themes/theme_ranges.h"

namespace cv {

namespace {

struct Work {
  const std::vector<double> &v;
  const RangeSettings &s;
  unsigned tag;
  double minValue = 0, maxValue = 0;   // rounded ends of the data
  int n() const { return static_cast<int>(v.size()); }
  double Rounded(int pos) const { return RoundToMultiple(v[static_cast<std::size_t>(pos)], s.roundTo); }
};

// Splits rows rows into k ranges between low and high from the scan position pos. Range i
// takes rows until the rows taken reach its cumulative share; its bound is the last row's
// value rounded to the step. Rows whose rounded value ties with that bound stay in the range
// (each counts as taken and lowers the share still to come), and the bound becomes the
// rounded value of the first row above it, which begins the next range.
void SplitEqualCount(const Work &w, int rows, int k, double low, double high, double *lo, double *up, int &pos) {
  const int n = w.n();
  const int q = rows / k, r = rows % k;
  long taken = 0, target = 0;
  for (int i = 0; i < k; ++i) {
    target += q + (i < r ? 1 : 0);
    lo[i] = i == 0 ? low : std::min(up[i - 1], high);
    if (i < k - 1) {
      up[i] = lo[i];
      while (pos < n) {
        ++taken;
        up[i] = w.v[static_cast<std::size_t>(pos)];
        if (taken >= target || pos + 1 >= n) break;
        ++pos;
      }
      up[i] = RoundToMultiple(up[i], w.s.roundTo);
      if (pos < n) ++pos;
      while (pos < n) {
        const double next = w.Rounded(pos);
        if (next > up[i]) {
          up[i] = next;
          break;
        }
        ++taken;
        --target;
        ++pos;
      }
    } else {
      while (pos < n && w.v[static_cast<std::size_t>(pos)] < high) ++pos;
      if (pos > 0) --pos;
      up[i] = high;
    }
  }
}

int EqualCount(const Work &w, double *lo, double *up) {
  const int n = w.n(), count = w.s.count;
  if (n < 1) return 0;
  int c = 0, k = 0, pos = 0;
  const double breakAt = w.s.breakAtValue;
  if (w.s.breakAtMode != kBreakAtNone) {
    const double rb = RoundToMultiple(breakAt, w.s.roundTo);
    c = 1;
    while (c < n && w.Rounded(c) < rb) ++c;
    k = static_cast<std::int16_t>((static_cast<long>(count) * c) / n);
  }
  if (k > 0) {
    if (count - k < 1) return 0;
    SplitEqualCount(w, c, k, w.minValue, breakAt, lo, up, pos);
    pos = c;   // the rows from the break on
    SplitEqualCount(w, n - c, count - k, breakAt, w.maxValue, lo + k, up + k, pos);
  } else {
    SplitEqualCount(w, n - c, count, w.minValue, w.maxValue, lo, up, pos);
  }
  return 1;
}

void SplitEqualWidth(const Work &w, double a, double b, int k, double *lo, double *up) {
  const double width = (b - a) / k;
  for (int i = 0; i < k; ++i) {
    lo[i] = i == 0 ? a : up[i - 1];
    up[i] = (i == k - 1 && k > 1) ? b : RoundToMultiple(lo[i] + width, w.s.roundTo);
  }
}

int EqualRanges(const Work &w, double *lo, double *up) {
  const int count = w.s.count;
  const double mn = w.minValue, mx = w.maxValue;
  if (w.s.breakAtMode != kBreakAtNone && mn != mx) {
    const double b = w.s.breakAtValue;
    const int k = static_cast<std::int16_t>(std::trunc(count * (b - mn) / (mx - mn)));
    if (k > 0) {
      if (k >= count) return 0;   // no range would remain above the break
      SplitEqualWidth(w, mn, b, k, lo, up);
      SplitEqualWidth(w, b, mx, count - k, lo + k, up + k);
      return 1;
    }
  }
  SplitEqualWidth(w, mn, mx, count, lo, up);
  return 1;
}

int StandardDeviation(const Work &w, double *lo, double *up) {
  const int n = w.n(), count = w.s.count;
  if (n < 1) return 0;
  double sum = 0, sumsq = 0;
  for (double x : w.v) {
    sum += x;
    sumsq += x * x;
  }
  double sd = 0;
  if (n > 1) {
    const double var = (sumsq - sum * sum / n) / (n - 1);
    sd = var > 0 ? std::sqrt(var) : 0;
  }
  const double mean = sum / n;
  const int h = (count - 1) / 2;
  for (int i = 0; i < count; ++i) {
    const double top = mean - (h - i) * sd;
    up[i] = std::clamp(RoundToMultiple(top, w.s.roundTo), w.minValue, w.maxValue);
    lo[i] = std::clamp(RoundToMultiple(top - sd, w.s.roundTo), w.minValue, w.maxValue);
  }
  return 1;
}

int Quantile(const Work &w, const std::vector<double> &weights, double total, double *lo, double *up) {
  const int n = w.n(), count = w.s.count;
  if (n < 1 || weights.size() != w.v.size()) return 0;
  const double per = total / count;
  double t = 0, acc = 0;
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    lo[i] = i == 0 ? w.minValue : std::min(up[i - 1], w.maxValue);
    t += per;
    if (i == count - 1) {
      up[i] = w.maxValue;
      break;
    }
    bool exceeded = false;
    while (pos < n) {
      acc += weights[static_cast<std::size_t>(pos)];
      if (acc > t) {
        exceeded = true;
        break;
      }
      if (pos + 1 >= n) break;
      ++pos;
    }
    if (exceeded) acc -= weights[static_cast<std::size_t>(pos)];   // it counts for the next range
    up[i] = w.Rounded(std::min(pos, n - 1));
  }
  return 1;
}

// ---- Natural break: classes of the ascending rows, bounded by b[i] .. b[i + 1] ----------

struct Classes {
  const Work &w;
  std::vector<int> b;                 // k + 1 boundaries, b[0] = 0, b[k] = n
  std::vector<double> sum, sumsq;     // prefix sums over the rows

  explicit Classes(const Work &work) : w(work) {
    const int n = w.n();
    sum.assign(static_cast<std::size_t>(n) + 1, 0);
    sumsq.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
      const double x = w.v[static_cast<std::size_t>(i)];
      sum[static_cast<std::size_t>(i) + 1] = sum[static_cast<std::size_t>(i)] + x;
      sumsq[static_cast<std::size_t>(i) + 1] = sumsq[static_cast<std::size_t>(i)] + x * x;
    }
  }
  // count x standard deviation of the rows s .. e - 1.
  double Cost(int s, int e) const {
    const int count = e - s;
    if (count <= 0) return 0;
    const double m = (sum[static_cast<std::size_t>(e)] - sum[static_cast<std::size_t>(s)]) / count;
    const double var = (sumsq[static_cast<std::size_t>(e)] - sumsq[static_cast<std::size_t>(s)]) / count - m * m;
    return var > 0 ? count * std::sqrt(var) : 0;
  }
  double V(int pos) const { return w.v[static_cast<std::size_t>(pos)]; }
  // Moves the boundary between classes i and i + 1 to nb when that lowers the spread of
  // the two classes and leaves neither empty.
  bool Try(int i, int nb) {
    const int s = b[static_cast<std::size_t>(i)], m = b[static_cast<std::size_t>(i) + 1],
              e = b[static_cast<std::size_t>(i) + 2];
    if (nb == m || nb <= s || nb >= e) return false;
    if (Cost(s, nb) + Cost(nb, e) < Cost(s, m) + Cost(m, e)) {
      b[static_cast<std::size_t>(i) + 1] = nb;
      return true;
    }
    return false;
  }
  // Rows at the top of class i with its high value (and those within its rounding step)
  // move up into class i + 1.
  bool Up(int i) {
    const int s = b[static_cast<std::size_t>(i)], e = b[static_cast<std::size_t>(i) + 1];
    if (e - s < 1) return false;
    const double v = V(e - 1);
    const double d = RoundRangeBreak(w.tag, v, w.s.roundTo, 0);
    int p = e - 1;
    while (p >= s && V(p) == v) --p;
    while (p >= s && V(p) > d) --p;
    return Try(i, p + 1);
  }
  // Rows at the bottom of class i with its low value (and those in its rounding step) move
  // down into class i - 1.
  bool Down(int i) {
    const int s = b[static_cast<std::size_t>(i)], e = b[static_cast<std::size_t>(i) + 1];
    if (e - s < 1) return false;
    const double v = V(s);
    const double d = RoundRangeBreak(w.tag, v, w.s.roundTo, 0), u = RoundRangeBreak(w.tag, v, w.s.roundTo, 1);
    int p = s;
    while (p < e && (V(p) == v || (V(p) >= d && V(p) < u))) ++p;
    return Try(i - 1, p);
  }
};

int NaturalBreak(const Work &w, double *lo, double *up) {
  if (!EqualCount(w, lo, up)) return 0;
  const int n = w.n(), k = w.s.count;
  Classes c(w);
  c.b.assign(static_cast<std::size_t>(k) + 1, 0);
  int pos = 0;
  for (int i = 0; i < k; ++i) {
    c.b[static_cast<std::size_t>(i)] = pos;
    if (i < k - 1) {
      while (pos < n && w.v[static_cast<std::size_t>(pos)] < up[i]) ++pos;
    } else {
      pos = n;
    }
  }
  c.b[static_cast<std::size_t>(k)] = n;
  for (int i = 0; i < k; ++i) {
    if (c.b[static_cast<std::size_t>(i)] >= c.b[static_cast<std::size_t>(i) + 1]) return 1;   // an empty class: keep the equal counts
  }
  // Every kept move lowers the total spread, so the sweeps end; the bound is a guard.
  long budget = 64L * n * k + 1000;
  auto pass1 = [&]() {
    bool kept = true;
    while (kept && budget-- > 0) {
      kept = false;
      for (int i = 0; i + 1 < k && !kept; ++i) kept = c.Up(i) || c.Down(i + 1);
    }
  };
  auto pass2 = [&]() {
    for (int i = 1; i < k; ++i) {
      const std::vector<int> saved = c.b;
      if (c.Down(i) && !c.Down(i)) c.b = saved;
    }
  };
  auto pass3 = [&]() {
    for (int i = k - 2; i >= 0; --i) {
      const std::vector<int> saved = c.b;
      if (c.Up(i) && !c.Up(i)) c.b = saved;
    }
  };
  pass1();
  pass2();
  pass3();
  pass2();
  pass3();
  pass1();
  for (int i = 0; i < k; ++i) {
    lo[i] = RoundRangeBreak(w.tag, c.V(c.b[static_cast<std::size_t>(i)]), w.s.roundTo, 0);
    up[i] = i < k - 1 ? RoundRangeBreak(w.tag, c.V(c.b[static_cast<std::size_t>(i) + 1]), w.s.roundTo, 0)
                      : RoundToMultiple(c.V(n - 1), w.s.roundTo);
  }
  return 1;
}

}  // namespace

int ComputeRangeBreaks(const RangeData &data, RangeSettings *settings, std::vector<double> *lower,
                       std::vector<double> *upper) {
  if (!settings || !lower || !upper || data.values.empty()) return 0;
  const int count = settings->count;
  if (count < 1 || count > kThemeMaxRanges) return 0;
  RangeSettings s = *settings;
  const double dataMin = data.values.front(), dataMax = data.values.back();
  // The break: the mean, the middle of the rounded ends, or the value given.
  if (s.breakAtMode == kBreakAtMean) {
    double sum = 0;
    for (double x : data.values) sum += x;
    s.breakAtValue = RoundToMultiple(sum / static_cast<double>(data.values.size()), s.roundTo);
  } else if (s.breakAtMode == kBreakAtMedian) {
    s.breakAtValue = (RoundRangeBreak(data.tag, dataMin, s.roundTo, 0) + RoundRangeBreak(data.tag, dataMax, s.roundTo, 1)) / 2;
  }
  s.breakAtValue = RoundToMultiple(s.breakAtValue, s.roundTo);
  Work w{data.values, s, data.tag};
  w.minValue = RoundRangeBreak(data.tag, dataMin, s.roundTo, 0);
  w.maxValue = RoundRangeBreak(data.tag, dataMax, s.roundTo, 1);
  std::vector<double> lo(static_cast<std::size_t>(count) + 1, 0), up(static_cast<std::size_t>(count) + 1, 0);
  int ok = 0;
  switch (s.method) {
    case kRangeEqualCount: ok = EqualCount(w, lo.data(), up.data()); break;
    case kRangeEqualRanges: ok = EqualRanges(w, lo.data(), up.data()); break;
    case kRangeNaturalBreak: ok = NaturalBreak(w, lo.data(), up.data()); break;
    case kRangeStdDev: ok = StandardDeviation(w, lo.data(), up.data()); break;
    case kRangeQuantile: ok = Quantile(w, data.weights, data.totalWeight, lo.data(), up.data()); break;
    default: ok = 0; break;
  }
  if (!ok) return 0;
  // The ends reach the data's rounded extremes.
  if (w.minValue < lo[0]) lo[0] = w.minValue;
  if (!(up[static_cast<std::size_t>(count) - 1] > w.maxValue)) up[static_cast<std::size_t>(count) - 1] = w.maxValue;
  lo.resize(static_cast<std::size_t>(count));
  up.resize(static_cast<std::size_t>(count));
  *lower = std::move(lo);
  *upper = std::move(up);
  settings->breakAtValue = s.breakAtValue;
  return 1;
}

}  // namespace cv
