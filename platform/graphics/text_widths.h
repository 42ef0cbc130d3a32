// The widths of measured texts are kept once measured (every target measures through the
// one text context, so a width holds for any of them).
#pragma once

namespace cv {

// Forgets the kept widths, so that the next measures are laid out afresh (a benchmark of a
// first drawing, a test of what is kept).
void ForgetMeasuredTextWidths();

}  // namespace cv
