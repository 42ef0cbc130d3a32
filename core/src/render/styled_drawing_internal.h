// State shared by the styled drawing family and the line-style interpreter: the drawing-tool
// copy taken at the start of a drawing call, the working pen and brush, the path scratch and
// the band buffer. One drawing call at a time: the family is not reentrant.
#pragma once

#include <cstdint>

#include "render/drawing.h"

namespace cv {

struct PolygonLimits {
  std::int32_t fillPointLimit;
  std::int32_t directPolygonLimit;
  std::int32_t polylineChunkSize;
};

struct StyledDrawState {
  FwDrawTools copy;     // as read by GetDrawTools, pen width code clamped to 0..2047
  FwPen workingPen;     // the copy's pen, width in pixels
  FwBrush workingBrush;
};

StyledDrawState &DrawState();
IntPoint *PathScratch();
IntPoint *BandBuffer();
// The limits in force for a fill (printer while a print setup is current) and for chunking
// polylines (printer while a page prints).
const PolygonLimits &FillLimits();
const PolygonLimits &ChunkLimits();

// GetDrawTools into the copy, the working pen in pixels selected. Returns 1.
int PrepareStyledPen(FwObject target);
// The default colour of a pen whose colour is -1 (none given) for a record's flags.
std::uint32_t DefaultPatternColor(std::uint32_t color, int recordFlags);

// Record flags.
enum PenRecordFlags : int {
  kRecordFlagInterleave = 4,
  kRecordFlagExtentPlusPen = 8,
  kRecordFlagScaledPlusPen = 1 | 2 | 32,
  kRecordFlagScaled = 16,
};

}  // namespace cv
