// libffi, opened on first use (platform/deferred_libraries): only a program that calls a
// declared outside function needs it. The caller asks FfiReady() first and fails the call
// when the library cannot be opened; the functions and the library's scalar types come
// from Ffi() and FfiTypes().
#pragma once

#include <ffi.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

#define CV_FFI_FUNCTIONS(X) X(ffi_call) X(ffi_prep_cif)
CV_DEFERRED_FUNCTIONS(FfiFunctions, CV_FFI_FUNCTIONS);

// The library's own descriptions of the scalar types an outside call passes.
struct FfiScalarTypes {
  ffi_type *doubleType = nullptr;
  ffi_type *sint16 = nullptr;
  ffi_type *sint32 = nullptr;
  ffi_type *sint64 = nullptr;
  ffi_type *pointer = nullptr;
  ffi_type *voidType = nullptr;
};

// Opens the library (and finds its types) on the first call; false when it cannot.
bool FfiReady();
// Why FfiReady() is false.
const char *FfiFailure();
const FfiFunctions &Ffi();
const FfiScalarTypes &FfiTypes();

}  // namespace cv
