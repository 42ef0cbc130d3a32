// The collation table, opened by its soname on first use.
#include "platform/collation/collation_library.h"

// Two steps, so that ICU's renaming macro is applied before the name becomes a string.
#define CV_COLLATION_NAME_TEXT(name) #name
#define CV_COLLATION_NAME(name) CV_COLLATION_NAME_TEXT(name)

namespace cv {

namespace {
constinit DeferredTable<CollationFunctions> g_collationLibrary(CV_ICU_I18N_SONAME);
}  // namespace

bool CollationFunctions::Fill(DeferredLibrary &library) {
  bool ok = library.Resolve(CV_COLLATION_NAME(ucol_open), &open);
  ok = library.Resolve(CV_COLLATION_NAME(ucol_close), &close) && ok;
  ok = library.Resolve(CV_COLLATION_NAME(ucol_setStrength), &setStrength) && ok;
  ok = library.Resolve(CV_COLLATION_NAME(ucol_strcoll), &strcoll) && ok;
  return ok;
}

bool CollationReady() { return g_collationLibrary.Ready(); }

const CollationFunctions &Collation() { return g_collationLibrary.Get(); }

}  // namespace cv
