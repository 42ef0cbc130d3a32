// The ICU common library's table, opened by its soname on first use.
#include "platform/unicode/unicode_library.h"

// Two steps, so that ICU's renaming macro is applied before the name becomes a string.
#define CV_UNICODE_NAME_TEXT(name) #name
#define CV_UNICODE_NAME(name) CV_UNICODE_NAME_TEXT(name)
#define CV_UNICODE_RESOLVE(f) ok = library.Resolve(CV_UNICODE_NAME(f), &f) && ok;

namespace cv {

constinit DeferredTable<UnicodeFunctions> unicodeLibrary(CV_ICU_UC_SONAME);

bool UnicodeFunctions::Fill(DeferredLibrary &library) {
  bool ok = true;
  CV_UNICODE_FUNCTIONS(CV_UNICODE_RESOLVE)
  return ok;
}

}  // namespace cv
