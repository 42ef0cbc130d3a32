// The line editor's table, opened by its soname on first use.
#ifdef CV_HAVE_READLINE
#include "platform/line_editor/line_editor_library.h"

namespace cv {

namespace {
constinit DeferredTable<LineEditorFunctions> g_readlineLibrary(CV_READLINE_SONAME);
}  // namespace

bool LineEditorReady() { return g_readlineLibrary.Ready(); }

const LineEditorFunctions &LineEditor() { return g_readlineLibrary.Get(); }

void SetLineEditorCatchesSignals(bool on) {
  if (void *p = g_readlineLibrary.Variable("rl_catch_signals")) *static_cast<int *>(p) = on ? 1 : 0;
}

}  // namespace cv
#endif  // CV_HAVE_READLINE
