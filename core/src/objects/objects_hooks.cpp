// Everything the objects layer installs: the object part of the value hooks (copying,
// releasing and naming the objects that values hold), the engine switches behind the Set
// Buffer/Combine Version statements, the built-in functions that make and measure
// simple objects, and the object-processing built-in functions.
#include "install_hooks.h"
#include "objects/object_operations.h"
#include "objects/object_values.h"
#include "language/statements/statement_files.h"

namespace cv {

void InstallObjectFunctions();
void InstallObjectMeasureFunctions();
void InstallObjectInfoFunctions();
void InstallStyleValueFunctions();

namespace {

int SetEngineVersion(int engine, std::int32_t version) {
  switch (engine) {
    case 0: return SetBufferEngineVersion(version);
    case 1: return SetNativeBufferVersion(version);
    case 2: return SetUnionEngineVersion(version);
    default: return 0;
  }
}

// The Set Buffer/Combine Version statements reach the engine switches here; the hooks
// other layers set are kept.
void InstallEngineVersionHook() {
  ProgramControlHooks hooks = GetProgramControlHooks();
  hooks.setEngineVersion = SetEngineVersion;
  SetProgramControlHooks(hooks);
}

}  // namespace

void InstallObjectHooks() {
  InstallObjectValueHooks();
  InstallEngineVersionHook();
  InstallObjectMeasureFunctions();
  InstallObjectFunctions();
  InstallObjectInfoFunctions();
  InstallStyleValueFunctions();
}

}  // namespace cv
