// The documents named on the command line: workspaces and compiled programs run at
// once through the statement-file runner; other kinds open with their subsystems.
#include <cstdio>
#include <cstring>
#include <string>

#include "app.h"
#include "charset.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "mbstring.h"
#include "message_box.h"
#include "paths.h"
#include "res_string.h"
#include "statement_files.h"

namespace cv {

namespace {

// Switches the framework passes on as words of the command line.
const char *const kSkippedSwitches[] = {
    "-nosplash", "/nosplash", "-noexec", "/noexec", "-server", "/server",
    "-HelpDiag", "/HelpDiag", "-ShowFutureDialogs", "/ShowFutureDialogs", "-Automation",
    "/Automation", "-Embedding", "/Embedding", "-CaptureDrawTime", "/CaptureDrawTime"};

bool IsSkippedSwitch(const char *name) {
  for (const char *s : kSkippedSwitches)
    if (StringsEqualNoCase(name, s)) return true;
  return false;
}

// The path in the system character set (the command line is text of the OS boundary),
// and the kind of its last extension.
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

int OpenCommandLineFile(const FwStartupFile *file, int refuse) {
  std::string path;
  int kind = 0;
  ResolveStartupFile(file, &path, &kind);
  if (refuse) return 0;
  if (kind == kKindWorkspace || kind == kKindProgram) {
    if (!RunWorkspaceFile(path.c_str(), 0, nullptr, 1)) {
      NoteAppError();
      ReportErrors(1);
    }
    return 1;
  }
  // Tables, help files, shortcuts and the rest open once their subsystems are part of
  // the build.
  char name[1040];
  std::snprintf(name, sizeof name, "%s", path.c_str());
  char part[1040];
  std::snprintf(part, sizeof part, "%s", path.c_str());
  SplitFileName(part, name);
  std::string text = LoadResString(kMsgUnsupportedDocument);
  std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  ShowMessage("%s", text.c_str());
  NoteAppError();
  return 0;
}

}  // namespace

void OpenStartupDocuments() {
  const StartupFlags &flags = GetStartupFlags();
  if (flags.serverMode) return;  // a server opens nothing on its own
  std::int16_t refuse = 0;
  int count = GetStartupFileList(&refuse);
  FwStartupFile file;
  for (int i = 0; i < count; ++i, NextStartupFileItem()) {
    if (!GetStartupFileItem(&file)) break;
    if (IsSkippedSwitch(file.name)) continue;
    OpenCommandLineFile(&file, refuse);
  }
}

}  // namespace cv
