// Default styles for the members of a graph series or an individual-value theme: the
// n-th member gets a distinct style set without the user choosing one. In colour the
// members cycle through twelve base colours and then paler versions of them; for
// monochrome output they vary fill patterns, greys and symbol shapes instead.
#pragma once

#include "render/style_records.h"

namespace cv {

// What the series styles need of the layers above: the colour-mode preference
// (1 monochrome, 2 colour, anything else: ask the device), the colour bits per pixel of
// a device, the number of fill patterns, and the current default text style. Each may be
// null (preference 0, 24 colour bits, 71 patterns, a zero font).
struct SeriesStyleHooks {
  int (*colorModePreference)() = nullptr;
  int (*colorBits)(void *deviceContext) = nullptr;
  int (*brushPatternCount)() = nullptr;
  void (*defaultFont)(FontStyle *out) = nullptr;
};
void SetSeriesStyleHooks(const SeriesStyleHooks &hooks);

// The style set of member n (0 is the "none" member; members count from 1).
void DefaultStyleForIndex(int n, StyleSet *out, int colour);
bool IsColorOutput(void *deviceContext);

}  // namespace cv
