// The built-in functions on files, paths and folders: the open and save dialogs asked
// for a file name, the state of the files a running program opened (EOF, Seek, LOF,
// FileAttr), the parts of a path, FileExists, temporary names, the system's own and the
// desktop's special folders, the known support files, and the two DDE client functions,
// which reach the conversation layer through hooks (none yet: "not available").
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "language/programs/programs.h"
#include "language/builtins/text_function_support.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr int kScratchKind = 36;
constexpr int kKnownFileSlots = 16;
constexpr int kModernPathSyntax = 300;
constexpr int kMaxDdeAnswer = 32767;
constexpr int kPathSize = kFilePathSize;  // path texts, terminator included

DdeClientHooks g_dde;

// ---- Dialogs ---------------------------------------------------------------------------------

// A type text ("TAB", ".TAB", "*.TAB") to a file kind: the first kind whose extension
// starts with the type's first three characters, ignoring case. No kind of this system
// carries a four-character type code of its own, so only extensions are compared.
int FileKindOfType(const char *type) {
  if (*type == '*') ++type;
  if (*type == '.') ++type;
  if (!*type) return kScratchKind;
  for (int kind = 1; kind < kFileKindCount; ++kind) {
    const char *ext = FileKindExtension(kind);
    if (!ext || ext[0] != '.' || !ext[1]) continue;
    if (CompareNoCaseN(ext + 1, type, 3) == 0) return kind;
  }
  return kScratchKind;
}

int EvalFileDialog(Value **top, const BuiltinFunctionRow *row) {
  const char *texts[4];
  for (int k = 1; k <= 4; ++k) {
    texts[k - 1] = TextArgument(BuiltinArgument(*top, row, k));
    if (!texts[k - 1]) return PostBadArgument(row, k);
  }
  const bool open = BuiltinId(row) == 1537;
  std::string path = texts[0], file = texts[1], type = texts[2];
  const std::string prompt = texts[3];
  if (open && type.empty()) type = FileKindExtension(kKindTable);
  int kind = FileKindOfType(type.c_str());
  // The folder (an empty one is the current folder), then the file's name or a pattern.
  std::string initial = path;
  if (!initial.empty() && initial.back() != '\\' && initial.back() != '/') initial += '/';
  if (!file.empty()) {
    std::size_t cut = file.find_last_of("\\/");
    initial += cut == std::string::npos ? file : file.substr(cut + 1);
  } else {
    std::string bare = type;
    if (!bare.empty() && bare[0] == '*') bare.erase(0, 1);
    if (!bare.empty() && bare[0] == '.') bare.erase(0, 1);
    initial += "*." + bare;
  }
  char chosen[kFilePathSize];
  strcpyn(chosen, initial.c_str(), sizeof chosen);
  // A cancelled dialog is no failure: the program gets the empty text, and what the
  // dialog itself posted (dialogs suppressed) is not the program's error.
  auto *saved = new SavedErrors;
  SaveErrors(saved);
  std::uint32_t result = open ? ChooseFileToOpen(chosen, prompt.c_str(), 0, &kind, nullptr)
                              : ChooseFileToSave(chosen, prompt.c_str(), 0, &kind, nullptr, nullptr);
  if (result != kFileDialogFailed) RestoreErrors(saved);
  delete saved;
  Value *slot = BuiltinResultSlot(*top, row);
  if (result == kFileDialogFailed) {
    SetTextResult(slot, "");
    PostError(4, kMsgFileDialogFailed, row->name, nullptr);
    return 0;
  }
  return SetTextResult(slot, result == kFileDialogAccepted ? chosen : "");
}

// ---- The running program's files ---------------------------------------------------------------

int EvalFileState(Value **top, const BuiltinFunctionRow *row) {
  if (GetRunMode() != kRunModeProgram || !CurrentProgram()) {
    PostError(4, kMsgProgramOnly, row->name, nullptr);
    return 0;
  }
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int32_t number = 0;
  if (!ValueToLong(arg, &number)) return PostBadArgument(row, 1);
  ProgramOpenFile file{};
  if (!FindProgramOpenFile(number, &file)) return 0;
  Value *slot = BuiltinResultSlot(*top, row);
  FreeValue(slot);
  *slot = Value{};
  switch (BuiltinId(row)) {
    case 1281:  // EOF
      return MakeValue(slot, kTagLogical, file.atEnd ? 1 : 0);
    case 1283: {  // Seek: the next record of a random file, the next byte of the others
      std::int64_t size = file.recordLength > 0 ? file.recordLength : 1;
      return SetValueFromInt64(file.position / size + 1, kTagInteger, slot);
    }
    default:  // LOF
      return SetValueFromInt64(file.length, kTagInteger, slot);
  }
}

int EvalFileAttr(Value **top, const BuiltinFunctionRow *row) {
  if (GetRunMode() != kRunModeProgram || !CurrentProgram()) {
    PostError(4, kMsgProgramOnly, row->name, nullptr);
    return 0;
  }
  std::int32_t number = 0;
  std::int16_t attribute = 0;
  if (!ValueToLong(BuiltinArgument(*top, row, 1), &number)) return PostBadArgument(row, 1);
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &attribute)) return PostBadArgument(row, 2);
  ProgramOpenFile file{};
  if (!FindProgramOpenFile(number, &file)) return 0;
  if (attribute != 1 && attribute != 2) return PostArgumentOutOfRange(row, 2);
  Value *slot = BuiltinResultSlot(*top, row);
  FreeValue(slot);
  *slot = Value{};
  if (attribute == 1) return SetValueFromLong(file.mode, kTagSmallInt, slot);
  return SetValueFromInt64(file.length, kTagInteger, slot);
}

// ---- Paths ---------------------------------------------------------------------------------------

// The byte offset just past the last separator ("\", "/" or ":"), 0 when none.
std::size_t AfterLastSeparator(const std::string &path) {
  std::size_t after = 0;
  for (const char *p = path.c_str(); *p; p = NextChar(p)) {
    if (*p == '\\' || *p == '/' || *p == ':') after = static_cast<std::size_t>(p - path.c_str()) + 1;
  }
  return after;
}

int EvalPathFunction(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  const char *text = TextArgument(arg);
  if (!text) return PostBadArgument(row, 1);
  std::string path = text;
  std::size_t cut = AfterLastSeparator(path);
  switch (BuiltinId(row)) {
    case 1287: {  // PathToDirectory$
      std::string dir = path.substr(0, cut);
      // Old programs get the folder without its final separator, except after a drive
      // ("C:\") and for the root itself.
      if (SyntaxVersion() < kModernPathSyntax && dir.size() > 1 &&
          (dir.back() == '\\' || dir.back() == '/') && dir[dir.size() - 2] != ':')
        dir.pop_back();
      return SetTextResult(arg, dir);
    }
    case 1288:  // PathToFileName$
      return SetTextResult(arg, path.substr(cut));
    case 1289: {  // PathToTableName$
      char name[kPathSize] = "";
      char work[kPathSize];
      strcpyn(work, path.c_str(), sizeof work);
      TableNameFromPath(work, name);
      return SetTextResult(arg, name);
    }
    default: {  // FileExists: the name as it stands, no extension applied
      int exists = !path.empty() && FileExistsAsKind(path.c_str(), kKindNone) &&
                   !IsDirectory(path.c_str());
      FreeValue(arg);
      return MakeValue(arg, kTagLogical, exists ? 1 : 0);
    }
  }
}

int EvalTempFileName(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  const char *text = TextArgument(arg);
  if (!text) return PostBadArgument(row, 1);
  std::string folder = text;
  char made[kPathSize] = "";
  if (!folder.empty()) {
    // Only a folder that exists takes the file; a name that does not fit is refused too.
    if (folder.size() >= kPathSize - 16 || !IsDirectory(folder.c_str())) {
      PostError(4, kMsgTempFolderRefused, row->name, ArgumentNumberTexts[1]);
      return 0;
    }
  }
  if (!MakeTempFileName(made, folder.empty() ? nullptr : folder.c_str())) {
    PostError(4, kMsgTempFolderRefused, row->name, ArgumentNumberTexts[1]);
    return 0;
  }
  return SetTextResult(arg, made);
}

// ---- Folders ---------------------------------------------------------------------------------------

std::string HomeFolder() {
  const char *home = std::getenv("HOME");
  return home && *home == '/' ? home : "";
}

std::string XdgFolder(const char *variable, const char *belowHome) {
  const char *v = std::getenv(variable);
  if (v && *v == '/') return v;
  std::string home = HomeFolder();
  return home.empty() ? home : home + "/" + belowHome;
}

std::string WithoutFinalSeparator(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string KnownFolderText(int id) {
  char dir[kPathSize] = "";
  return GetFolderPath(id, dir, sizeof dir) ? WithoutFinalSeparator(dir) : std::string();
}

// The desktop's special folders a program may ask for by their Windows number; the
// counterpart of each on this system, empty when there is none or it does not exist.
std::string SpecialFolder(std::int32_t id) {
  std::string os;
  switch (id) {
    case 0x0000: os = XdgFolder("XDG_DESKTOP_DIR", "Desktop"); break;
    case 0x0005: return KnownFolderText(kFolderDocuments);
    case 0x000d: os = XdgFolder("XDG_MUSIC_DIR", "Music"); break;
    case 0x000e: os = XdgFolder("XDG_VIDEOS_DIR", "Videos"); break;
    case 0x0014: os = XdgFolder("XDG_DATA_HOME", ".local/share") + "/fonts"; break;
    case 0x0015: os = XdgFolder("XDG_TEMPLATES_DIR", "Templates"); break;
    case 0x001a: os = XdgFolder("XDG_DATA_HOME", ".local/share"); break;
    case 0x001c: os = XdgFolder("XDG_CACHE_HOME", ".cache"); break;
    case 0x0023: {
      const char *dirs = std::getenv("XDG_DATA_DIRS");
      os = dirs && *dirs == '/' ? std::string(dirs) : "/usr/local/share";
      os = os.substr(0, os.find(':'));
      break;
    }
    case 0x0024: return KnownFolderText(kFolderWindows);
    case 0x0027: os = XdgFolder("XDG_PICTURES_DIR", "Pictures"); break;
    case 0x0028: os = HomeFolder(); break;
    default: return std::string();
  }
  char text[kPathSize] = "";
  if (os.empty() || !PathFromOs(os.c_str(), text, sizeof text) || !IsDirectory(text))
    return std::string();
  return WithoutFinalSeparator(text);
}

int EvalGetFolderPath(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int32_t id = 0;
  if (!ValueToLong(arg, &id)) return PostBadArgument(row, 1);
  switch (id) {
    case -1: return SetTextResult(arg, KnownFolderText(kFolderVersionData));
    case -2: return SetTextResult(arg, KnownFolderText(kFolderLocalVersionData));
    case -3: return SetTextResult(arg, KnownFolderText(kFolderProductData));
    case -4: return SetTextResult(arg, KnownFolderText(kFolderCommonVersionData));
    default: break;
  }
  std::string folder = SpecialFolder(id);
  if (folder.empty()) {
    PostError(4, kMsgNoSpecialFolder, row->name, ArgumentNumberTexts[1]);
    return 0;
  }
  return SetTextResult(arg, folder);
}

int EvalLocateFile(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int32_t id = 0;
  if (!ValueToLong(arg, &id)) return PostBadArgument(row, 1);
  if (id < 0 || id >= kKnownFileSlots) return PostArgumentOutOfRange(row, 1);
  char path[kPathSize] = "";
  GetKnownFolder(id, path, sizeof path);
  return SetTextResult(arg, path);
}

// ---- DDE -------------------------------------------------------------------------------------------

int EvalDdeInitiate(Value **top, const BuiltinFunctionRow *row) {
  const char *application = TextArgument(BuiltinArgument(*top, row, 1));
  if (!application) return PostBadArgument(row, 1);
  const char *topic = TextArgument(BuiltinArgument(*top, row, 2));
  if (!topic) return PostBadArgument(row, 2);
  if (!g_dde.initiate) {
    PostError(4, kMsgFunctionNotAvailable, row->name, nullptr);
    return 0;
  }
  std::string service = *application ? application : kDdeServiceName;
  std::string subject = *topic ? topic : "SYSTEM";
  ProgramContext *p = CurrentProgram();
  std::string caller = p && GetRunMode() == kRunModeProgram ? ProgramPath(p) : "INTERPRET";
  std::int32_t channel = 0;
  if (!g_dde.initiate(service.c_str(), subject.c_str(), caller.c_str(), &channel)) {
    PostError(4, kMsgDdeInitiateFailed, row->name, nullptr);
    return 0;
  }
  Value *slot = BuiltinResultSlot(*top, row);
  FreeValue(slot);
  *slot = Value{};
  return SetValueFromLong(channel, kTagInteger, slot);
}

int EvalDdeRequest(Value **top, const BuiltinFunctionRow *row) {
  std::int32_t channel = 0;
  const char *item = TextArgument(BuiltinArgument(*top, row, 2));
  if (!ValueToLong(BuiltinArgument(*top, row, 1), &channel)) return PostBadArgument(row, 1);
  if (!item) return PostBadArgument(row, 2);
  if (!g_dde.request) {
    PostError(4, kMsgFunctionNotAvailable, row->name, nullptr);
    return 0;
  }
  std::string answer;
  int status = g_dde.request(channel, item, &answer);
  if (status == 0) {
    PostError(4, kMsgNoDdeChannel, row->name, nullptr);
    return 0;
  }
  if (status < 0) {
    PostError(4, kMsgDdeTransactionFailed, row->name, nullptr);
    return 0;
  }
  if (answer.size() > static_cast<std::size_t>(kMaxDdeAnswer)) answer.resize(kMaxDdeAnswer);
  return SetTextResult(BuiltinResultSlot(*top, row), answer);
}

}  // namespace

void SetDdeClientHooks(const DdeClientHooks &hooks) { g_dde = hooks; }
const DdeClientHooks &GetDdeClientHooks() { return g_dde; }

int FileKindOfTypeText(const char *type) { return FileKindOfType(type ? type : ""); }

void InstallFileFunctions() {
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  };
  static const Entry entries[] = {
      {"FileOpenDlg", EvalFileDialog},        {"FileSaveAsDlg", EvalFileDialog},
      {"EOF", EvalFileState},                 {"Seek", EvalFileState},
      {"LOF", EvalFileState},                 {"FileAttr", EvalFileAttr},
      {"PathToDirectory$", EvalPathFunction}, {"PathToFileName$", EvalPathFunction},
      {"PathToTableName$", EvalPathFunction}, {"FileExists", EvalPathFunction},
      {"TempFileName$", EvalTempFileName},    {"GetFolderPath$", EvalGetFolderPath},
      {"LocateFile$", EvalLocateFile},        {"DDEInitiate", EvalDdeInitiate},
      {"DDERequest$", EvalDdeRequest},
  };
  for (const Entry &e : entries) {
    int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
