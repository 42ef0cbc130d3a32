// ICU's common library (conversion between code pages and Unicode, character properties),
// opened on first use (platform/deferred_libraries): text that is ASCII alone converts
// without it, so a run that meets no other text never maps it, nor its 30 MB of data.
// Every call of the system into it goes through Unicode().
#pragma once

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

// ICU names its functions with its version (ucnv_open is ucnv_open_72, through its
// renaming macros): the slots carry the renamed names, so a call written Unicode().ucnv_open
// reaches the function the header declares.
#define CV_UNICODE_FUNCTIONS(X)                                                            \
  X(ucnv_open) X(ucnv_close) X(ucnv_clone) X(ucnv_toUChars) X(ucnv_fromUChars)              \
  X(ucnv_resetToUnicode) X(ucnv_resetFromUnicode) X(ucnv_getMaxCharSize) X(ucnv_getStarters) \
  X(ucnv_setSubstChars) X(ucnv_setFallback) X(ucnv_setFromUCallBack) X(ucnv_setToUCallBack)  \
  X(UCNV_FROM_U_CALLBACK_SUBSTITUTE) X(UCNV_TO_U_CALLBACK_SUBSTITUTE)                        \
  X(UCNV_FROM_U_CALLBACK_STOP) X(UCNV_TO_U_CALLBACK_STOP)                                    \
  X(u_isupper) X(u_islower) X(u_isalpha) X(u_isdigit) X(u_toupper) X(u_tolower)              \
  X(u_getCombiningClass) X(u_charType) X(unorm2_getNFCInstance) X(unorm2_composePair)        \
  X(u_strToUTF8WithSub) X(u_strFromUTF8WithSub)

#define CV_UNICODE_SLOT(f) decltype(&::f) f = nullptr;
struct UnicodeFunctions {
  CV_UNICODE_FUNCTIONS(CV_UNICODE_SLOT)
  bool Fill(DeferredLibrary &library);
};
#undef CV_UNICODE_SLOT

extern DeferredTable<UnicodeFunctions> unicodeLibrary;

// The functions, the library opened on the first call (a process that cannot open it
// ends with the reason, as it ended at start-up when the library was linked).
inline const UnicodeFunctions &Unicode() { return unicodeLibrary.Get(); }

}  // namespace cv
