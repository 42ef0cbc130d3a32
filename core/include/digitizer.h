// The digitizer: a tablet related to map coordinates by control points. Each point pairs a
// spot digitized on the tablet (counts) with its map position; three or more give, by a
// least-squares affine fit, the map-to-tablet transform and its inverse, and each point's
// residual (how far its digitized spot lies from where the transform puts it). The tablet's
// buttons become mouse events of the map window: the primary button presses and releases,
// the secondary one double-clicks (or, when one button plays both parts, a second press
// within the double-click time does).
#pragma once

#include <cstdint>

namespace cv {

struct ControlPointRecord {
  double residual = 0;
  double mapX = 0, mapY = 0;
  double longitude = 0, latitude = 0;
  std::int32_t tabletX = 0, tabletY = 0;
  char name[32] = {};
};

// t0..t5 tablet to map (X = t0 u + t1 v + t2, Y = t3 u + t4 v + t5), t6..t11 map to tablet
// (u = t6 X + t7 Y + t8, v = t9 X + t10 Y + t11).
struct DigitizerTransform {
  double t[12] = {};
};

// 1 on success; 0 for fewer than 3 points or points in a line (no fit).
int ComputeDigitizerTransform(const ControlPointRecord *points, int count, DigitizerTransform *out);
// Fills t0..t5 from t6..t11; 0 when the forward transform cannot be inverted.
int InvertAffineTransform(DigitizerTransform *t);
// The residual of a point in tablet counts.
void ComputeControlPointResidual(ControlPointRecord *point, const DigitizerTransform &t);

// Mouse event kinds the tablet's buttons make.
enum TabletEventKind : int { kTabletDown = 6, kTabletUp = 7, kTabletMove = 8, kTabletDoubleClick = 9 };

struct TabletButtons {
  int primaryButton = 1;    // 1-based
  int secondaryButton = 2;
  bool primaryWas = false, secondaryWas = false;
  std::uint32_t lastButtons = 0;
  std::uint32_t pressTime = 0;  // hundredths of a second
};
// The event kind of a new button state (bits, button n is bit n - 1) at a time, given the
// double-click time; the state follows.
int UpdateTabletButtons(TabletButtons *state, std::uint32_t buttons, std::uint32_t now,
                        std::uint32_t doubleClickTime);
// The mouse events the map window gets for an event kind (a click before a double click of
// a secondary button of its own): their count, into out.
int TabletEventSequence(int kind, const TabletButtons &state, int out[3]);

}  // namespace cv
