// Calls of the methods of .NET assemblies a compiled program declares (Declare Method):
// the add-in layer installs the caller; without one such a call fails as not available.
#pragma once

#include <cstdint>

#include "foundation/value.h"

namespace cv {

// The caller gets the program's full path, the assembly as declared, the method's managed
// name ("Namespace.Type.Method") and the arguments as the program passes them; 1 with the
// result made, 0 with the error posted.
using ManagedMethodCaller = int (*)(const char *programPath, const char *assembly,
                                    const char *managedName, std::uint8_t resultTag,
                                    Value *arguments, int count, Value *result);
void SetManagedMethodCaller(ManagedMethodCaller caller);
// Told when a program whose library table declares .NET methods ends.
using ManagedAddInEnded = void (*)(const char *programPath);
void SetManagedAddInEnded(ManagedAddInEnded ended);

}  // namespace cv
