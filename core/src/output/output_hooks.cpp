// The output layer's installer: the Save Window form of the Save statement.
#include "app.h"

namespace cv {

void InstallSaveWindowStatement();

void InstallOutputHooks() { InstallSaveWindowStatement(); }

}  // namespace cv
