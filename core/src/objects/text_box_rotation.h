// The box of a turned text object. A text object keeps the bounds of its turned
// rectangle (textBox) and the height of its lines (textHeight); a Create Text statement
// gives the unturned rectangle and the angle. The two conversions between them are here,
// so that what a statement writes reads back as the same object.
#pragma once

#include <cstdint>

#include "rect.h"

namespace cv {

struct CoordSys;

// The bounds of a text rectangle turned by angle (tenths of degrees, counter-clockwise on
// the internal grid) about its first corner, rounded to whole grid units.
void RotateTextBounds(IntRect *rect, int angle);
// The unturned rectangle (first corner the anchor, height the given one) whose turned
// bounds are `bounds`; among the rectangles next to the exact answer, the one that
// RotateTextBounds turns into `bounds` exactly when there is one.
IntRect UnrotatedTextBox(const IntRect &bounds, std::int32_t height, int angle);
// The same in unrounded units, for a rectangle turned by `degrees` counter-clockwise in
// the units' own axes: its first corner (the one the rectangle turns about) and its width.
void UnrotatedTextFrame(const DblRect &bounds, double height, double degrees, DblPoint *corner, double *width);

// A text's angle turns it counter-clockwise as it is seen, x to the right and y up the
// map or page, in the units of its system. Internal grids may run an axis the other way
// (longitude and latitude: x is the negated longitude; a layout's page) and scale their
// axes apart (a projected table's); the functions below take the grid rectangle into the
// system's units as seen, turn there and take it back, so that a text's bounds are the
// ones it is drawn in and other readers of the file take. The corner turned about is the
// lower-left one as seen.
void RotateTextBoundsAsSeen(IntRect *rect, int angle, const CoordSys *cs);
IntRect UnrotatedTextBoxAsSeen(const IntRect &bounds, std::int32_t height, int angle, const CoordSys *cs);
// The four corners of the text's turned rectangle on the grid, from its first corner as
// seen, counter-clockwise as seen.
void TextFrameCornersAsSeen(const IntRect &bounds, std::int32_t height, int angle, const CoordSys *cs,
                            IntPoint corners[4]);
// The height on the grid of the text whose turned rectangle has these bounds, for a file
// that keeps the bounds and the angle alone: the bounds are w|cos| + h|sin| wide and
// w|sin| + h|cos| high as seen, which give both back but where the text is turned by an
// odd multiple of 45 degrees (or the bounds fit no rectangle); `fallback` there.
std::int32_t TurnedTextHeightAsSeen(const IntRect &bounds, int angle, const CoordSys *cs, std::int32_t fallback);

}  // namespace cv
