// The file names of the tables that hold a cartographic legend's frames: "LGNDnnnn.TAB" in
// the application's temporary folder, numbered from a counter that moves on before each try
// and wraps from 9999 to 0000, skipping names whose files exist.
#pragma once

namespace cv {

// The next free frame-table path in folder (the temporary folder when null), size bytes at
// most. When all 10,000 names are taken, 0 with 40160 posted (the counter then stands
// where it stood).
int NextFrameTableName(const char *folder, char *out, int size);
// The counter (the number last tried), for the wrap and for tests.
int GetFrameTableCounter();
void SetFrameTableCounter(int number);

}  // namespace cv
