// Everything the objects layer installs: the object part of the value hooks (copying,
// releasing and naming the objects that values hold), the built-in functions that make
// and measure simple objects, and the object-processing built-in functions.
#include "app.h"
#include "object_values.h"

namespace cv {

void InstallObjectFunctions();
void InstallObjectMeasureFunctions();

void InstallObjectHooks() {
  InstallObjectValueHooks();
  InstallObjectMeasureFunctions();
  InstallObjectFunctions();
}

}  // namespace cv
