// The text of a file a switch of the command line names ("--events FILE", "--answers FILE"),
// read whole before the run starts. The file may be a pipe (a FIFO) another process writes
// and holds open: the read waits for its end, and a request to end the run (SIGTERM, SIGHUP)
// ends that wait at once.
#pragma once

#include <cstddef>
#include <string>

namespace cv {

enum class SwitchFileRead {
  kRead,        // the whole text, up to the limit
  kUnreadable,  // missing, refused, not a file to read
  kEnded,       // a request to end the run came while it was read
};

// Reads the file's bytes into text; stops once text holds more than limit bytes (npos: no
// limit).
SwitchFileRead ReadSwitchFileText(const char *path, std::size_t limit, std::string *text);

}  // namespace cv
