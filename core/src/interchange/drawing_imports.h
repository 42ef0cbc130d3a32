// Imports of the older drawing exchange files (core/src/interchange/drawing_imports.cpp):
// file type 23 (RVX, fixed-length line records), 24 (LXI, named regions given as
// boundary segments) and 25 (IMG, binary drawing records) into a new native table in the system the preferences name, their
// integer coordinates stored as they are.
#pragma once

#include "render/style_records.h"

namespace cv {

// 1 when every record was read into the new table; 0 with the failure posted, no table
// left and a replaced table put back.
int ImportFileType23(const char *source, const char *target);
int ImportFileType24(const char *source, const char *target);
// File type 25 (IMG): a dBASE-framed file of binary drawing records (text, circles,
// rectangles, lines, points).
int ImportFileType25(const char *source, const char *target);

// The pen and brush of a colour index of these files.
void PenFromColorIndex(int index, PenStyle *pen);
void BrushFromColorIndex(int index, BrushStyle *brush);

}  // namespace cv
