// ICU's collation library, opened on first use (platform/deferred_libraries): it is the
// largest of ICU's libraries, and only comparisons in the locale's order need it. The text
// comparisons ask CollationReady() and compare bytes when the library cannot be opened;
// the calls go through Collation().
#pragma once

#include <unicode/ucol.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

// ICU names its functions with its version (ucol_open is ucol_open_72): the table's slots
// keep the plain names, resolved by the versioned ones.
struct CollationFunctions {
  decltype(&::ucol_open) open = nullptr;
  decltype(&::ucol_close) close = nullptr;
  decltype(&::ucol_setStrength) setStrength = nullptr;
  decltype(&::ucol_strcoll) strcoll = nullptr;
  bool Fill(DeferredLibrary &library);
};

// Opens the library on the first call; false when it cannot be opened.
bool CollationReady();
const CollationFunctions &Collation();

}  // namespace cv
