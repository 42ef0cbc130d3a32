// Whether the process ends with the session (see process_end.h).
#include "foundation/process_end.h"

namespace cv {

namespace {
bool g_endsWithSession = false;
}  // namespace

void SetProcessEndsWithSession(bool ends) { g_endsWithSession = ends; }
bool ProcessEndsWithSession() { return g_endsWithSession; }

}  // namespace cv
