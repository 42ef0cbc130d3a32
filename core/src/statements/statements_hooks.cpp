// The domain statement handlers this layer registers with the interpreter.
#include "app.h"

namespace cv {

void InstallPrintStatement();

void InstallStatementHooks() { InstallPrintStatement(); }

}  // namespace cv
