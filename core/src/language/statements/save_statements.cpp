// The Save statements: "save" and the word of the form, dispatched here. Save File copies
// a file whole or not at all (appending with Append as a whole new file too); the other forms (Workspace, CWS, Window) belong to the
// layers that write those things, which register their handlers with RegisterSaveForm,
// and say they are not available until then. Rename File, its neighbour, renames a file
// that nothing in the system holds open.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/held_files.h"
#include "foundation/file_replacement.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter_internal.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {

int IsProgramFileOpenAt(const char *path);

namespace {

struct SaveForm {
  std::uint16_t keyword;
  StatementHandler handler;
};
std::vector<SaveForm> g_forms;

int ReadPath(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  *out = text ? text : "";
  ffree2(&text);
  return 1;
}

// A file some part of the system has open: a table's, a workspace's, or one a running
// program opened with Open File.
int IsOpen(const std::string &path) {
  return FindVFileOfFile(path.c_str()) != 0 || IsProgramFileOpenAt(path.c_str());
}

// Save File source As target [Append]; the current token is File.
int RunSaveFileStatement(int) {
  NextToken();
  std::string source, target;
  if (!ReadPath(&source)) return 0;
  if (!ExpectKeyword(kKwAs)) return 0;
  if (!ReadPath(&target)) return 0;
  int append = 0;
  if (IsKeyword(kKwAppend)) {
    append = 1;
    NextToken();
  }
  if (IsCompileMode()) return 1;
  if (!CheckFileNameForWriting(target.c_str())) return 0;
  for (const std::string *path : {&source, &target}) {
    if (IsOpen(*path)) {
      PostError(4, kMsgFileAlreadyOpen, path->c_str(), nullptr);
      return 0;
    }
  }
  // A file copied onto itself would be emptied before it is read.
  if (IsSameFile(source.c_str(), target.c_str())) {
    PostError(4, kMsgFileAlreadyOpen, target.c_str(), nullptr);
    return 0;
  }
  int from = NewVFileHandle(source.c_str(), 0);
  if (!from) return 0;
  int to = NewVFileHandle(target.c_str(), 0);
  if (!to) {
    VFileFree(from);
    return 0;
  }
  char full[kMaxPath] = "";
  if (VFileGetPath(to, full) < 0 || !full[0]) strcpyn(full, target.c_str(), sizeof full);
  // The copy is made beside the target and takes its place once whole: a full disk or a
  // process killed on the way leaves the old file (or no file) rather than a part of the
  // new one. An append copies the target's own bytes first and the source after them.
  int ok = 0;
  struct stat st;
  const bool existed = append && StatFile(full, &st) == 0;
  // An append needs a file to append to, and one whose bytes can be copied.
  if (append && (!existed || !S_ISREG(st.st_mode))) {
    PostError(4, existed ? kMsgNotRegularFile : kMsgFileNotFound, full, nullptr);
  }
  std::string temp;
  if ((!append || (existed && S_ISREG(st.st_mode))) && MakeFileBeside(full, &temp)) {
    // What goes wrong is told of the file the user named, not of the copy's own name.
    const std::string named = full;
    PushShownName(temp.substr(temp.rfind('/') + 1).c_str(), named.substr(named.rfind('/') + 1).c_str());
    int fresh = NewVFileHandleUnchecked(temp.c_str(), 0);
    ok = fresh != 0;
    if (ok && existed) ok = VFileCopy(to, fresh, 0);
    if (ok) ok = VFileCopy(from, fresh, existed ? 1 : 0);
    if (fresh && VFileEntryOf(fresh)) VFileFree(fresh);
    if (ok) ok = CommitFileBeside(temp, full);
    else DiscardFileBeside(temp);
    PopShownName();
  }
  // The copy closes the files; the handles that are left are freed quietly.
  for (int handle : {from, to})
    if (VFileEntryOf(handle)) VFileFree(handle);
  if (!ok && !GetLastErrorCode()) PostError(4, kMsgStatementFailed, nullptr, nullptr);
  return ok;
}

}  // namespace

// Rename File old As new; the current token is File. A target that exists (or is open)
// is refused: nothing is overwritten; nor is a folder renamed. Both names are taken from the current folder, as
// Save File, Kill and Open File take theirs: "Rename File "a/x.txt" As "y.txt"" moves the
// file into the current folder, it does not name it beside its old self.
int RunRenameFileStatement(int) {
  NextToken();
  std::string from, to;
  if (!ReadPath(&from)) return 0;
  if (!ExpectKeyword(kKwAs)) return 0;
  if (!ReadPath(&to)) return 0;
  if (IsCompileMode()) return 1;
  if (!CheckFileNameForWriting(to.c_str())) return 0;
  for (std::string *path : {&from, &to}) {
    char full[kMaxPath];
    strcpyn(full, path->c_str(), sizeof full);
    NormalizePath(full);
    *path = full;
  }
  for (const std::string *path : {&from, &to}) {
    if (IsOpen(*path)) {
      PostError(4, kMsgFileAlreadyOpen, path->c_str(), nullptr);
      return 0;
    }
  }
  if (!FileExistsAsKind(from.c_str(), 0)) {
    PostError(4, kMsgFileNotFound, from.c_str(), nullptr);
    return 0;
  }
  // Only a file: a folder moved would take the files of the tables open in it from under
  // them, and their changes could no longer be saved.
  if (IsDirectory(from.c_str())) {
    PostError(4, kMsgNotRegularFile, from.c_str(), nullptr);
    return 0;
  }
  int handle = NewVFileHandle(from.c_str(), 0);
  if (!handle) return 0;
  int ok = VFileRenameFile(handle, to.c_str(), 0);
  if (VFileEntryOf(handle)) VFileFree(handle);
  if (!ok && !GetLastErrorCode()) PostError(4, kMsgStatementFailed, nullptr, nullptr);
  return ok;
}

namespace {

// Rename <form> ...: only Rename File is ours; Rename Table belongs to the tables.
int RunRenameStatement(int) {
  NextToken();
  if (IsKeyword(kKwFile)) return RunRenameFileStatement(0);
  Token *t = CurrentToken();
  char word[kMaxWordLength + 2] = "";
  if (t) TokenText(t, word, sizeof word);
  if (IsKeyword(kKwTable)) {
    PostError(4, kMsgStatementNotAvailable, "rename table", nullptr);
    return 0;
  }
  PostError(4, kMsgUnknownWordAfter, word, "rename");
  return 0;
}

// Save <form> ...: the current token is Save.
int RunSaveStatement(int) {
  NextToken();
  for (const SaveForm &form : g_forms) {
    if (IsKeyword(form.keyword)) return CallStatementHandler(form.handler, 0);
  }
  Token *t = CurrentToken();
  char word[kMaxWordLength + 2] = "";
  if (t) TokenText(t, word, sizeof word);
  if (IsKeyword(kKwWorkspace) || IsKeyword(kKwCws) || IsKeyword(kKwWindow)) {
    std::string words = std::string("save ") + word;
    PostError(4, kMsgStatementNotAvailable, words.c_str(), nullptr);
    return 0;
  }
  PostError(4, kMsgUnknownWordAfter, word, "save");
  return 0;
}

}  // namespace

void RegisterSaveForm(std::uint16_t keyword, StatementHandler handler, int flags) {
  if (flags & kHandlerParsesInCompileMode) MarkCheckedHandler(handler);
  for (SaveForm &form : g_forms) {
    if (form.keyword == keyword) {
      form.handler = handler;
      return;
    }
  }
  g_forms.push_back(SaveForm{keyword, handler});
}

void InstallSaveStatements() {
  RegisterSaveForm(kKwFile, RunSaveFileStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchMain, kKwSave, RunSaveStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchMain, kKwRename, RunRenameStatement,
                           kHandlerParsesInCompileMode);
}

}  // namespace cv
