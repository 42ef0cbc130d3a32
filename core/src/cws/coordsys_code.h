// The coordinate-system code text: a system as a compact list of numbers separated by
// commas (the CoordSys clause reduced to its numbers). CWS documents carry it for every
// map and for moved labels, and it follows the prefix "corvane:coordsys " wherever a
// system is named in that form.
#pragma once

namespace cv {

struct CoordSys;

// Writes the code of cs into buffer (size bytes with the terminating zero), with the
// bounds when wantBounds is set and they are not the projection's default ones. 1 when
// the whole text was written; 0 when the buffer is missing or empty, the projection type
// is not valid (the text is then empty) or the text did not fit (the buffer then holds
// the pieces written before the first that did not fit, each piece whole).
int FormatCoordSysCodeText(const CoordSys *cs, char *buffer, int size, int wantBounds);

}  // namespace cv
