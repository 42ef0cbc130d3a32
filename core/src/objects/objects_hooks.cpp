// Everything the objects layer installs: the object part of the value hooks (copying,
// releasing and naming the objects that values hold) and the object-processing
// built-in functions of the language.
#include "app.h"
#include "object_values.h"

namespace cv {

void InstallObjectFunctions();

void InstallObjectHooks() {
  InstallObjectValueHooks();
  InstallObjectFunctions();
}

}  // namespace cv
