// The digitizer's control-point fit and its button logic. The fit runs on the differences
// between tablet and map positions about the means of the map positions, which keeps it
// exact for a tablet already in map units; every zero test is exact, so points on a line
// (or sharing one map coordinate) fail instead of giving a transform of huge coefficients.
#include "menus/digitizer.h"

#include <algorithm>
#include <cmath>

namespace cv {

namespace {

// Map positions are kept to the range coordinates may take.
constexpr double kCoordLimit = 1e9;

double Clamp(double v) { return std::isfinite(v) ? std::clamp(v, -kCoordLimit, kCoordLimit) : 0.0; }

}  // namespace

int InvertAffineTransform(DigitizerTransform *out) {
  double *t = out->t;
  const double det = t[6] * t[10] - t[9] * t[7];
  if (det == 0.0 || !std::isfinite(det)) return 0;
  t[0] = t[10] / det;
  t[1] = -t[7] / det;
  t[2] = (t[11] * t[7] - t[8] * t[10]) / det;
  t[3] = -t[9] / det;
  t[4] = t[6] / det;
  t[5] = (t[9] * t[8] - t[11] * t[6]) / det;
  return 1;
}

int ComputeDigitizerTransform(const ControlPointRecord *points, int n, DigitizerTransform *out) {
  if (!points || n < 3 || !out) return 0;
  double mX = 0, mY = 0;
  for (int i = 0; i < n; ++i) {
    mX += Clamp(points[i].mapX);
    mY += Clamp(points[i].mapY);
  }
  mX /= n;
  mY /= n;
  double sxx = 0, syy = 0, sxy = 0, sexx = 0, sexy = 0, seyx = 0, seyy = 0, sex = 0, sey = 0;
  for (int i = 0; i < n; ++i) {
    const double x = Clamp(points[i].mapX), y = Clamp(points[i].mapY);
    const double dx = x - mX, dy = y - mY;
    const double ex = points[i].tabletX - x, ey = points[i].tabletY - y;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
    sexx += ex * dx;
    sexy += ex * dy;
    seyx += ey * dx;
    seyy += ey * dy;
    sex += ex;
    sey += ey;
  }
  if (syy == 0.0 || sxx == 0.0) return 0;
  const double a = sxy / syy, b = sxy / sxx;
  const double d1 = sxx - a * sxy;
  if (d1 == 0.0) return 0;
  DigitizerTransform r;
  double *t = r.t;
  t[9] = (seyx - a * seyy) / d1;
  const double d2 = syy - b * sxy;
  if (d2 == 0.0) return 0;
  t[7] = (sexy - b * sexx) / d2;
  t[10] = 1 - a * t[9] + seyy / syy;
  t[6] = sexx / sxx + 1 - t[7] * b;
  t[8] = sex / n + mX - t[6] * mX - t[7] * mY;
  t[11] = sey / n + mY - mY * t[10] - mX * t[9];
  if (!InvertAffineTransform(&r)) return 0;
  *out = r;
  return 1;
}

void ComputeControlPointResidual(ControlPointRecord *p, const DigitizerTransform &tr, int inPaperUnits) {
  const double *t = tr.t;
  const double x = Clamp(p->mapX), y = Clamp(p->mapY);
  const double u = std::round(Clamp(t[6] * x + t[7] * y + t[8]));
  const double v = std::round(Clamp(t[9] * x + t[10] * y + t[11]));
  if (!inPaperUnits) {
    p->residual = std::hypot(p->tabletX - u, p->tabletY - v);
    return;
  }
  // Both spots go into the paper unit the dialogs show tablet positions in.
  const TabletFacts &facts = LastTabletFacts();
  double spot[2], predicted[2];
  TabletToPaperUnits(facts, p->tabletX, p->tabletY, spot);
  TabletToPaperUnitsF(facts, u, v, predicted);
  p->residual = std::hypot(spot[0] - predicted[0], spot[1] - predicted[1]);
}

int UpdateTabletButtons(TabletButtons *s, std::uint32_t buttons, std::uint32_t now, std::uint32_t doubleClickTime) {
  const std::uint32_t primaryMask = 1u << std::clamp(s->primaryButton - 1, 0, 31);
  const std::uint32_t secondaryMask = 1u << std::clamp(s->secondaryButton - 1, 0, 31);
  const bool primaryNow = (buttons & primaryMask) != 0, secondaryNow = (buttons & secondaryMask) != 0;
  int kind = kTabletMove;
  if (s->primaryWas && !primaryNow) {
    kind = kTabletUp;
    s->pressTime = now;
  } else if (s->secondaryWas && !secondaryNow) {
    kind = kTabletUp;
    s->pressTime = now;
  } else if (primaryNow && !s->primaryWas) {
    // One button in both parts: a second press soon after a release double-clicks (no
    // release yet: a plain press).
    if (s->primaryButton == s->secondaryButton)
      kind = s->pressTime != 0 && now - s->pressTime <= doubleClickTime ? kTabletDoubleClick : kTabletDown;
    else
      kind = kTabletDown;
  } else if (secondaryNow && !s->secondaryWas) {
    kind = kTabletDoubleClick;
  }
  s->primaryWas = primaryNow;
  s->secondaryWas = secondaryNow;
  s->lastButtons = buttons;
  return kind;
}

int TabletEventSequence(int kind, const TabletButtons &s, int out[3]) {
  // With a button of its own the secondary one clicks first, then double-clicks.
  if (kind == kTabletDoubleClick && s.primaryButton != s.secondaryButton) {
    out[0] = kTabletDown;
    out[1] = kTabletUp;
    out[2] = kTabletDoubleClick;
    return 3;
  }
  out[0] = kind;
  return 1;
}

}  // namespace cv
