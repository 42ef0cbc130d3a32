// The interpolator properties dialog of a grid theme: the theme's interpolator plug-in edits
// a copy of the theme's parameters in the map's distance unit (search radius and border,
// kept as cell counts, are shown as distances), with the bounds the grid calculator gives;
// on OK the theme takes the edited list, its Cell Min and its border.
//
// The theme's grid part (grid_theme_part.h) holds what is edited: interpolatorName,
// interpolatorVersion, interpolatorParameters (names upper-cased), cellMin and border.
#pragma once

#include "platform/framework/framework.h"
#include "platform/interpolators/interpolator_abi.h"

namespace cv {

struct ThemeRecord;

// The default interpolator of a new grid theme: IDW version "100", Cell Min 100,
// EXPONENT 2 and SEARCH RADIUS 50 (cells).
void SetDefaultInterpolator(ThemeRecord *theme);

// The named parameter times the cell size (a count of cells becomes a distance), and back:
// divided by the cell size and rounded to a whole number, halves away from zero. Nothing
// happens when the list has no such parameter.
void ScaleParameter(CvParameterList *list, const char *name, double cellSize);
void UnscaleParameter(CvParameterList *list, const char *name, double cellSize);

// Runs the theme's interpolator's properties dialog over the map window (its CoordSys and
// distance unit; 0: the source table's). True when the user confirmed and the theme took
// the settings over; false when the theme has no interpolator, its plug-in cannot be found,
// the source table is missing (message 1376) or the user cancelled.
bool RunGridPropertiesDialog(FwObject window, ThemeRecord *theme);

}  // namespace cv
