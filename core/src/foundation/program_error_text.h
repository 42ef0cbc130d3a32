// The text of the pending errors as a running program's OnError handler reads it
// (Error$): each entry formatted as the report shows it, a position prefix that only
// repeats the one before given once, the entries separated by one blank, nothing after
// the last.
#pragma once

namespace cv {

// Formats the entries up to the first marker into the buffer (cut to its size, with the
// note that errors were lost when they do not all fit). 1 when any entry was formatted.
int FetchProgramErrorText(char *buffer, int bufferSize);

}  // namespace cv
