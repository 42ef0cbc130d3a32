// libffi's table, opened by its soname on first use, with its scalar types.
#include "platform/outside_calls/ffi_library.h"

#include <mutex>
#include <string>

namespace cv {

namespace {

constinit DeferredTable<FfiFunctions> g_ffiLibrary(CV_FFI_SONAME);
FfiScalarTypes g_types;
std::once_flag g_typesOnce;
bool g_typesFound = false;
std::string g_failure;

// The type descriptions are variables of the library, not functions, so they are looked up by
// name, outside the function table.
ffi_type *TypeNamed(const char *name) { return static_cast<ffi_type *>(g_ffiLibrary.Variable(name)); }

}  // namespace

bool FfiReady() {
  if (!g_ffiLibrary.Ready()) {
    g_failure = g_ffiLibrary.library().failure();
    return false;
  }
  // Reached only with the library open, so a failed open does not use up the one lookup; a missing
  // type is final, and later calls return false again.
  std::call_once(g_typesOnce, [] {
    g_types.doubleType = TypeNamed("ffi_type_double");
    g_types.sint16 = TypeNamed("ffi_type_sint16");
    g_types.sint32 = TypeNamed("ffi_type_sint32");
    g_types.sint64 = TypeNamed("ffi_type_sint64");
    g_types.pointer = TypeNamed("ffi_type_pointer");
    g_types.voidType = TypeNamed("ffi_type_void");
    g_typesFound = g_types.doubleType && g_types.sint16 && g_types.sint32 && g_types.sint64 &&
                   g_types.pointer && g_types.voidType;
    if (!g_typesFound) g_failure = std::string(CV_FFI_SONAME) + ": its scalar types are missing";
  });
  return g_typesFound;
}

// Points into g_failure: valid until a later FfiReady() writes a new text there.
const char *FfiFailure() { return g_failure.c_str(); }

const FfiFunctions &Ffi() { return g_ffiLibrary.Get(); }

// The pointers are null until FfiReady() has looked them up, so it must have returned true first.
const FfiScalarTypes &FfiTypes() { return g_types; }

}  // namespace cv
