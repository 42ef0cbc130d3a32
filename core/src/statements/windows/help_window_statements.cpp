// The help window of the window statements: Open Window Help, Close Window Help and Set
// Window Help with its clauses (File "path" or File Default, Off, Permanent, Contents, ID n,
// Show, Hide). The help itself is shown by the desktop's viewer of help files.
#include "statements/windows/help_window_statements.h"

#include <cstdint>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct HelpClauses {
  bool file = false, fileDefault = false, off = false, permanent = false, contents = false;
  bool hasId = false;
  std::int32_t id = 0;
  int show = -1;
  std::string path;
};

// The clauses up to the end of the statement; 0 with the error posted.
int ParseHelpClauses(HelpClauses *c) {
  for (;;) {
    const Token *tok = CurrentToken();
    if (!tok || tok->tag != kTokenKeyword) return 1;
    const unsigned word = static_cast<std::uint16_t>(tok->u.integer);
    if (word == kKwEndOfStatement) return 1;
    NextToken();
    switch (word) {
      case kKwFile:
        c->file = true;
        if (IsKeyword(kKwDefault)) {
          NextToken();
          c->fileDefault = true;
        } else {
          char *text = nullptr;
          if (!ParseTextHandle(&text)) return 0;
          c->fileDefault = false;
          c->path = text ? text : "";
          ffree2(&text);
        }
        break;
      case kKwOff: c->off = true; break;
      case kKwPermanent: c->permanent = true; break;
      case kKwContents: c->contents = true; break;
      case kKwId:
        if (!ParseLongClause(&c->id)) return 0;
        c->hasId = true;
        break;
      case kKwShow: c->show = 1; break;
      case kKwHide: c->show = 0; break;
      default: {
        const std::string what = std::string("Set Window Help ") + KeywordText(word);
        PostError(4, kMsgStatementNotAvailable, what.c_str(), nullptr);
        return 0;
      }
    }
  }
}

}  // namespace

int RunSetHelpWindow() {
  HelpClauses c;
  if (!ParseHelpClauses(&c)) return 0;
  if (IsCompileMode()) return 1;
  // Without Show or Hide the help is shown, unless the statement only sets it up or ends it.
  const bool shown = c.show == 1 || (c.show < 0 && !c.permanent && !(c.file && c.fileDefault) && !c.off);
  bool opened = false;
  if (c.file) {
    if (c.fileDefault) {
      SetProgramHelpFile(nullptr, 0);
    } else {
      SetProgramHelpFile(c.path.c_str(), shown ? 1 : 0);
      opened = shown;
    }
  }
  if (c.permanent) ApplyProgramHelpFile();
  if (c.contents) {
    CallWinHelp(kHelpProgramSet);
    opened = true;
  }
  if (c.hasId) {
    ShowHelpById(kHelpProgramSet, static_cast<unsigned>(c.id));
    opened = true;
  }
  if (c.off || c.show == 0) {
    CloseHelp();
  } else if (shown && !opened) {
    CallWinHelp(kHelpProgramSet);
  }
  return 1;
}

int ShowHelpWindow(int show) {
  if (IsCompileMode()) return 1;
  if (show) CallWinHelp(kHelpProgram);
  else CloseHelp();
  return 1;
}

}  // namespace cv
