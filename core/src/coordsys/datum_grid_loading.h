// When the datum-shift grids are looked for.
#pragma once

namespace cv {

// The start asks for the grids without looking for them: they are found and loaded when
// a datum shift first offers a point (LoadDatumShiftGrids loads them at once).
void DeferDatumShiftGrids();

}  // namespace cv
