// The file statements of programs (Open File, Close File, Input #, Print # ...): the
// files a program opened are closed when it ends.
#include "programs.h"

namespace cv {

void CloseProgramFiles(void *) {}

}  // namespace cv
