// GNU readline, the terminal's line editor, opened on first use (platform/deferred_libraries):
// only a person typing at a terminal needs it, and with its terminal library it is part of
// what the loader would otherwise map for every run. The terminal session asks
// LineEditorReady() before it starts the editor and types the line itself when the library
// cannot be opened; every call goes through LineEditor().
#pragma once

#include <cstdio>

#include <readline/history.h>
#include <readline/readline.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

#define CV_READLINE_FUNCTIONS(X) \
  X(add_history) X(clear_history) X(rl_callback_handler_install) \
  X(rl_callback_handler_remove) X(rl_callback_read_char) X(rl_crlf) X(rl_on_new_line) \
  X(rl_redisplay) X(rl_replace_line)
CV_DEFERRED_FUNCTIONS(LineEditorFunctions, CV_READLINE_FUNCTIONS);

// Opens the library on the first call; false when it cannot be opened.
bool LineEditorReady();
const LineEditorFunctions &LineEditor();
// Sets readline's rl_catch_signals (LineEditorReady() first): whether it takes the signals.
void SetLineEditorCatchesSignals(bool on);

}  // namespace cv
