// Set Digitizer Mode On|Off (the word Mode may be left out): switches digitizing with the
// tablet on or off, as the map window's digitizer key does. Switching on says what the
// setup lacks, or that no map window is in front to take the puck. The form that sets up
// control points by statement is not built; the setup dialog makes them.
#include "digitizer.h"
#include "error_stack.h"
#include "interpreter.h"
#include "keywords.h"
#include "token.h"

namespace cv {

namespace {

int RunSetDigitizerStatement(int) {
  NextToken();  // past "digitizer"
  const bool modeWord = IsKeyword(kKwMode) != 0;
  if (modeWord) NextToken();
  int on = -1;
  if (IsKeyword(kKwOn)) on = 1;
  else if (IsKeyword(kKwOff)) on = 0;
  if (on < 0) {
    if (modeWord) {
      ReportSyntaxError(kKwOn);
      return 0;
    }
    PostError(4, kMsgStatementNotAvailable, "Set Digitizer (control points)", nullptr);
    return 0;
  }
  NextToken();
  if (IsCompileMode()) return 1;
  // Off always succeeds; On succeeds only when digitizing is on afterwards (what stopped it
  // was posted).
  const int now = SetDigitizerActive(on);
  return on ? now : 1;
}

}  // namespace

void InstallSetDigitizerStatement() {
  RegisterStatementHandler(kDispatchSet, kKwDigitizer, RunSetDigitizerStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
