// What the start opens: the "Startup" workspaces of the user's and the installation's
// folders, then the documents named on the command line by kind (workspaces and
// compiled programs run at once, tables open through a queued Open Table statement),
// and with no document the exit workspace of the previous run. Files dropped on the
// frame take the same road with queued statements.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/charset.h"
#include "tables/deferred_statements.h"
#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "settings/default_directories.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "app/startup_documents.h"
#include "language/statements/statement_files.h"
#include "foundation/vfile.h"
#include "app/user_setup.h"
#include "foundation/folder_name_memo.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

char g_exitWorkspace[260] = {};

// Switches the framework passes on as words of the command line.
const char *const kSkippedSwitches[] = {
    "-nosplash", "/nosplash", "-noexec", "/noexec", "-server", "/server",
    "-HelpDiag", "/HelpDiag", "-ShowFutureDialogs", "/ShowFutureDialogs", "-Automation",
    "/Automation", "-Embedding", "/Embedding", "-CaptureDrawTime", "/CaptureDrawTime", "--desktop"};

bool IsSkippedSwitch(const char *name) {
  for (const char *s : kSkippedSwitches)
    if (StringsEqualNoCase(name, s)) return true;
  return false;
}

std::string Text(unsigned id, const char *fallback) {
  return ResStringExists(id) && *LoadResString(id) ? std::string(LoadResString(id)) : fallback;
}

// The path in double quotes with inner quotes doubled, never cut.
std::string Quoted(const std::string &path) {
  std::string out(path.size() * 2 + 3, '\0');
  QuoteText(out.data(), path.c_str(), out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

void ShowUnsupported(const std::string &path) {
  char name[kMaxFileName];
  char part[kMaxPath];
  std::snprintf(part, sizeof part, "%s", path.c_str());
  SplitFileName(part, name);
  std::string text = LoadResString(kMsgUnsupportedDocument);
  std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  ShowMessage("%s", text.c_str());
  NoteAppError();
}

bool IsTableCompanion(int kind) {
  return (kind >= 5 && kind <= 10) || kind == 17 || kind == 56 || kind == 57 || kind == 58;
}

void RunWorkspaceReporting(const char *path, int notify) {
  EndStartupReadMemo();
  if (!RunWorkspaceFile(path, 0, nullptr, notify)) {
    NoteAppError();
    ReportErrors(1);
  }
}

std::string FolderSlash(int id) {
  char buf[1024] = {};
  if (!GetFolderPath(id, buf, sizeof buf) || !buf[0]) return std::string();
  std::string s = buf;
  if (s.back() != '/') s += '/';
  return s;
}

// Each document word of the command line, in order: switches and the files named by
// "--answers" and "--events" are left out.
void ForEachCommandLineDocument(int count, const std::function<void(const FwStartupFile &)> &take) {
  FwStartupFile file;
  bool answersFile = false;  // the word after "--answers" or "--events" names its file, not a document
  for (int i = 0; i < count; ++i, NextStartupFileItem()) {
    if (!GetStartupFileItem(&file)) break;
    if (answersFile) {
      answersFile = false;
      continue;
    }
    if (std::strcmp(file.name, "--answers") == 0 || std::strcmp(file.name, "--events") == 0) {
      answersFile = true;
      continue;
    }
    if (std::strncmp(file.name, "--answers=", 10) == 0 || std::strncmp(file.name, "--events=", 9) == 0) continue;
    if (IsSkippedSwitch(file.name)) continue;
    take(file);
  }
}

}  // namespace

void ResolveStartupFile(const FwStartupFile *file, std::string *path, int *kind) {
  std::string folder = Utf8ToSystem(GetStartupFileFolder(file));
  std::string name = Utf8ToSystem(file->name);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  *path = folder + name;
  *kind = 0;
  std::size_t dot = name.rfind('.');
  std::size_t slash = name.find_last_of("/\\:");
  if (dot != std::string::npos && (slash == std::string::npos || slash < dot)) {
    int k = FileKindFromExtension(name.c_str() + dot);
    if (k > 0) *kind = k;
  }
  if (*kind == 0 && file->typeCode[0]) {
    int k = FileKindFromExtension(file->typeCode);
    if (k > 0) *kind = k;
  }
}

std::string ComposeOpenTableStatement(const char *path, int direct) {
  std::string statement;
  if (direct)
    statement = "Open Table " + Quoted(path) + " View Automatic";
  else
    statement = Text(kTextOpenTableStatement, "Open Table ") + Quoted(path);
  // The grid handler chosen in the preferences.
  unsigned char handler[4] = {};
  if (GetPreference(handler, kPrefGeneral, 3804, 4)) {
    std::uint32_t h = handler[0] | (handler[1] << 8) | (handler[2] << 16) |
                      (static_cast<std::uint32_t>(handler[3]) << 24);
    if (h == 1) statement += " RAZora";
    if (h == 2) statement += " RAZedidu";
  }
  return statement;
}

std::string ComposeRunWorkspaceStatement(const char *path) {
  return Text(kTextRunWorkspaceStatement, "Run Application ") + Quoted(path);
}

namespace {

// A name holding a character the system's set has no room for would be opened under a
// changed name (a stand-in for the character), which is another file or none: it is
// refused with a message naming the character.
bool RefuseUnheldName(const FwStartupFile *file, const std::string &path) {
  std::string whole = GetStartupFileFolder(file);
  whole += '/';
  whole += file->name;
  std::string unheld;
  std::uint32_t codePoint = 0;
  if (!FindUnheldCharacter(kCharsetUtf8, SystemCharset(), whole.data(), whole.size(), &unheld, &codePoint))
    return false;
  char shown[16];
  std::snprintf(shown, sizeof shown, "U+%04X", static_cast<unsigned>(codePoint));
  PostError(4, kMsgFileNameCharacterUnheld, path.c_str(), shown);
  ReportErrors(1);
  NoteAppError();
  return true;
}

}  // namespace

int OpenCommandLineFile(const FwStartupFile *file, int direct, int refuse) {
  std::string path;
  int kind = 0;
  ResolveStartupFile(file, &path, &kind);
  if (refuse) return 0;
  if (RefuseUnheldName(file, path)) return 0;
  // A document opened may run statements of its own (a table's definition, a workspace).
  EndStartupReadMemo();
  if (kind == kKindWorkspace || kind == kKindProgram) {
    // The next file dialog of its kind starts where this document came from, as after a
    // file chosen in the dialog.
    SetDefaultDirectory(kind, path.c_str());
    if (direct)
      RunWorkspaceReporting(path.c_str(), 1);
    else
      QueueDeferredStatement(0, ComposeRunWorkspaceStatement(path.c_str()).c_str());
    return 1;
  }
  if (IsTableCompanion(kind)) {
    // The companion files of a table stand for the table itself.
    std::string table(path.size() + 8, '\0');
    std::memcpy(table.data(), path.c_str(), path.size() + 1);
    ReplaceExtension(table.data(), ".TAB");
    table.resize(std::strlen(table.c_str()));
    if (!FileExistsAsKind(table.c_str(), kKindTable)) {
      std::size_t dot = path.rfind('.');
      table = dot == std::string::npos ? path : path.substr(0, dot);
    }
    path = table;
    kind = kKindTable;
  }
  if (kind == kKindTable) {
    SetDefaultDirectory(kKindTable, path.c_str());
    QueueDeferredStatement(0, ComposeOpenTableStatement(path.c_str(), direct).c_str());
    return direct ? 1 : 0;
  }
  // Help files and shortcuts have no viewer or link resolver in this build; they count
  // as no document, like every other kind.
  ShowUnsupported(path);
  return 0;
}

namespace {

void OpenFileAsDocument(const char *path, int direct) {
  if (!path || !*path) return;
  FwStartupFile file{};
  std::string utf8 = SystemToUtf8(path);
  std::snprintf(file.name, sizeof file.name, "%s", utf8.c_str());
  const char *cut = std::strrchr(path, '.');
  const char *sep = std::strpbrk(cut ? cut : "", "/\\:");
  if (cut && !sep) std::snprintf(file.typeCode, sizeof file.typeCode, "%.4s", cut + 1);
  OpenCommandLineFile(&file, direct, 0);
}

}  // namespace

void OpenDroppedFile(const char *path) { OpenFileAsDocument(path, 0); }

void OpenHandedDocument(const char *path) {
  // As a document of the command line: the user's own, its table shown in its view.
  SetDialogAnswerNotes(true);
  OpenFileAsDocument(path, 1);
  SetDialogAnswerNotes(false);
}

void RunStartupWorkspaces() {
  const int folders[] = {kFolderVersionData, kFolderLocalVersionData, kFolderCommonVersionData,
                         kFolderProductData, kFolderProgram};
  for (int id : folders) {
    std::string folder = FolderSlash(id);
    if (folder.empty()) continue;
    char name[64];
    SetKindExtensionSized(name, sizeof name, "Startup", kKindWorkspace);
    // Mostly there is none: a folder whose names the run keeps tells so at one look.
    if (IsNameAbsentFromFolder(folder.c_str(), name)) continue;
    const std::string path = folder + name;
    if (FileExistsAsKind(path.c_str(), kKindWorkspace)) RunWorkspaceReporting(path.c_str(), 1);
  }
}

void RunAddUserWorkspace() {
  if (!PerUserSetupRan()) return;
  std::string folder = FolderSlash(kFolderProgram);
  if (folder.empty()) return;
  char path[kMaxPath];
  SetKindExtensionSized(path, sizeof path, (folder + "AddUser").c_str(), kKindWorkspace);
  if (FileExistsAsKind(path, kKindWorkspace)) RunWorkspaceReporting(path, 0);
}

const char *GetExitWorkspacePath() { return g_exitWorkspace; }

void GetExitWorkspaceSavePath(char *dst, int size) {
  if (!dst || size <= 0) return;
  dst[0] = 0;
  std::string base = FolderSlash(kFolderProductData) + Text(kTextSupportBaseName, "corvane");
  SetKindExtensionSized(dst, size, base.c_str(), kKindWorkspace);
  // The one found at the start is mostly this one: the answer is the same without a look.
  if (!g_exitWorkspace[0] || std::strcmp(g_exitWorkspace, dst) == 0) return;
  // Another one is saved again where it was when it is there and can be written (a check of
  // the existing file: CanWriteFile answers no for every existing file without its lock asked).
  if (FileExistsAsKind(g_exitWorkspace, kKindWorkspace) && CheckFileAccess(g_exitWorkspace, 0) == 0 &&
      CheckFileAccess(g_exitWorkspace, 2) == 0)
    std::snprintf(dst, static_cast<std::size_t>(size), "%s", g_exitWorkspace);
}

constexpr unsigned kQuickStartDialogId = 6120;

void OpenExitWorkspaceOrQuickStart(int enabled) {
  if (!enabled) return;
  char path[kMaxPath];
  SetKindExtensionSized(path, sizeof path, Text(kTextSupportBaseName, "corvane").c_str(), kKindWorkspace);
  // A path too long for the record is not cut into another file's name: left unused.
  if (LocateSupportFile(path, kKindWorkspace, 0) && std::strlen(path) < sizeof g_exitWorkspace) {
    std::memcpy(g_exitWorkspace, path, std::strlen(path) + 1);
    SetKnownFolder(1, path);
  } else {
    g_exitWorkspace[0] = 0;
  }
  unsigned char quickStart[2] = {};
  GetPreference(quickStart, kPrefStartup, 2, 2);
  if (quickStart[0] | quickStart[1]) {
    // Dialogs here take their answers from the run's answers file, batch or typed: a Quick
    // Start that no answer foresees could only be cancelled, so it is not offered (and no
    // start begins with a note about a dialog the user never asked for).
    if (!NextDialogAnswerIsFor(kQuickStartDialogId)) return;
    EndStartupReadMemo();
    SetStartupDialogNotes(true);
    RunQuickStartDialog();
    SetStartupDialogNotes(false);
    ReportErrors(1);
    return;
  }
  unsigned char flags[2] = {};
  GetPreference(flags, kPrefGeneral, 6, 2);
  if ((flags[0] & 16) && g_exitWorkspace[0] && FileExistsAsKind(g_exitWorkspace, kKindWorkspace))
    RunWorkspaceReporting(g_exitWorkspace, 1);
}

void OpenStartupDocuments() {
  const StartupFlags &flags = GetStartupFlags();
  if (flags.serverMode) return;  // a server opens nothing on its own
  RunStartupWorkspaces();
  std::int16_t refuse = 0;
  int count = GetStartupFileList(&refuse);
  if (refuse) {
    ShowMessage("%s", LoadResString(kMsgStartupDocumentsRefused));
    return;
  }
  bool opened = false;
  ForEachCommandLineDocument(count, [&](const FwStartupFile &file) {
    // A document named on the command line is the user's own: a dialog it opens without
    // an answer is told, as it is for a typed statement.
    SetDialogAnswerNotes(true);
    if (OpenCommandLineFile(&file, 1, refuse)) opened = true;
    SetDialogAnswerNotes(false);
  });
  if (!opened) OpenExitWorkspaceOrQuickStart(1);
}

std::vector<std::string> CommandLineDocumentPaths() {
  std::int16_t refuse = 0;
  const int count = GetStartupFileList(&refuse);
  std::vector<std::string> paths;
  if (refuse) return paths;
  char here[kMaxPath] = "";
  if (!::getcwd(here, sizeof here)) here[0] = 0;
  ForEachCommandLineDocument(count, [&](const FwStartupFile &file) {
    std::string path;
    int kind = 0;
    ResolveStartupFile(&file, &path, &kind);
    if (!path.empty() && path[0] != '/' && here[0]) path = std::string(here) + "/" + path;
    paths.push_back(path);
  });
  // The list is read again by the start.
  GetStartupFileList(&refuse);
  return paths;
}

}  // namespace cv
