// The statement an input runs next, for the statement running now (see following_statement.h).
#include "language/interpreter/following_statement.h"

#include <string>

#include "language/interpreter/interpreter.h"

namespace cv {

namespace {
std::string g_text;
bool g_known = false;
void (*g_ended)() = nullptr;
bool g_filesFollow = false;
std::string g_fileText;
}  // namespace

void SetFileStatementsFollowed(bool followed) { g_filesFollow = followed; }

void SetFollowingStatement(const char *text) {
  g_known = text != nullptr;
  g_text = text ? text : "";
}

const char *FollowingStatementText() {
  // A statement of a statements file the input runs is followed by the file's next one.
  if (IsReadingStatementFile()) {
    if (!g_filesFollow || !FollowingStatementOfFile(&g_fileText)) return nullptr;
    return g_fileText.c_str();
  }
  // The line's last statement at its outermost level alone is followed by the next line:
  // a statement of a Run Command, a file or a program is followed by their own next one.
  if (!g_known || !IsLastStatementOfOutermostText()) return nullptr;
  return g_text.c_str();
}

void ClaimFollowingStatement(void (*ended)()) { g_ended = ended; }

bool IsFollowingStatementClaimed() { return g_ended != nullptr; }

void EndFollowingStatement() {
  void (*ended)() = g_ended;
  g_ended = nullptr;
  g_known = false;
  g_text.clear();
  if (ended) ended();
}

}  // namespace cv
