// Statements and keys for the browser tests: a statement run as typed, an expression
// printed, a key sent to a window.
#pragma once

#include <string>

#include "platform/framework/framework_app.h"

// Runs a statement as typed; the first error posted goes to *error.
int BrowserTestRun(const std::string &text, unsigned *error = nullptr);
// What Print shows for the expression, or "error <id>".
std::string BrowserTestEval(const std::string &expression);
void BrowserTestKey(cv::FwObject window, int key);
