// Reading statements from a file: lines through the virtual file layer, header and
// comment lines skipped, Include of other files (suspending the including one) and
// Define macros expanded by the scanner.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/message_ids.h"
#include "language/lexer/lexer_internal.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "platform/module_files/module_files.h"
#include "language/statements/statement_files.h"
#include "foundation/vfile.h"


namespace cv {

namespace {

constexpr int kMaxIncludeDepth = 32;

std::string g_fallbackFolder;
bool g_fallbackSet = false;

void CloseIncludedFile(int file) {
  if (file >= kVFileFirstHandle) {
    VFileClose(file);
    VFileFree(file);
  }
}

// The path a name has as a file of `kind` (the kind's extension applied the way the file
// layer applies it when it opens the name), and whether that file exists, exactly or
// ignoring letter case; `found` is the path to open.
bool ExistsAsKind(const std::string &path, int kind, std::string *found) {
  FileRecord record;
  if (path.empty() || !MakeFileRecord(path.c_str(), &record, kind)) return false;
  char full[kMaxPath];
  FileRecordPath(&record, full);
  if (FileExistsAsKind(full, kind)) {
    *found = full;
    return true;
  }
  char out[kMaxPath];
  if (FindPathIgnoringCase(full, out, sizeof out)) {
    *found = out;
    return true;
  }
  return false;
}

std::string FolderOf(const char *path) {
  std::string p = path ? path : "";
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// The program's own folder, with its trailing "/".
std::string ProgramFolderForIncludes() {
  if (g_fallbackSet) return g_fallbackFolder;
  char folder[kMaxPath];
  if (GetFolderPath(kFolderProgram, folder, sizeof folder) && folder[0]) {
    std::string f = folder;
    if (f.back() != '/') f += '/';
    return f;
  }
  // Before the known folders are set up: the core module's folder, which is where they
  // would put it.
  if (const std::string core = CoreModuleFile(); !core.empty()) {
    char text[kMaxPath];
    if (PathFromOs(core.c_str(), text, sizeof text)) return FolderOf(text);
  }
  return std::string();
}

IncludedFileList *g_pendingNameOwner = nullptr;

// The file being read and every file suspended by an Include.
bool IsBeingRead(const StatementFileReader *reader, const char *path) {
  if (IsSameFile(reader->path, path)) return true;
  for (const ListNode *n = reader->includeStack.first; n; n = n->next)
    if (IsSameFile(reinterpret_cast<const IncludeNode *>(n)->path, path)) return true;
  return false;
}

void FreeMacroNode(MacroNode *node) {
  if (node->text) ffree2(&node->text);
  ffree2(&node);
}

}  // namespace

void KeepIncludedNamesOfNextRun(IncludedFileList *list) { g_pendingNameOwner = list; }

int IncludedFileCount(const IncludedFileList *list) { return list ? list->count : 0; }

const char *IncludedFileName(const IncludedFileList *list, int n) {
  if (!list || n < 0 || n >= list->count) return nullptr;
  auto *node = static_cast<IncludedNameNode *>(ListNth(&list->names, n));
  return node ? node->path : nullptr;
}

void FreeIncludedFileNames(IncludedFileList *list) {
  if (!list) return;
  if (g_pendingNameOwner == list) g_pendingNameOwner = nullptr;
  ListNode *n = list->names.first;
  while (n) {
    ListNode *next = n->next;
    ffree2(&n);
    n = next;
  }
  ListInit(&list->names);
  list->count = 0;
}

void SetIncludeFallbackFolder(const char *folder) {
  g_fallbackSet = folder != nullptr;
  g_fallbackFolder = folder ? folder : "";
  if (!g_fallbackFolder.empty() && g_fallbackFolder.back() != '/') g_fallbackFolder += '/';
}

StatementFileReader *NewStatementFileReader(int file, long line, const char *path) {
  StatementFileReader *reader = nullptr;
  if (!falloc2(sizeof(StatementFileReader), &reader, nullptr) || !reader) return nullptr;
  reader->file = file;
  reader->line = static_cast<std::int32_t>(line);
  for (auto &bucket : reader->macros) ListInit(&bucket);
  ListInit(&reader->includeStack);
  ListInit(&reader->names);
  // The reader comes zeroed: its path takes the copied bytes and their terminator alone.
  if (path) {
    strcpyt(reader->path, path, sizeof reader->path);
  } else if (file >= kVFileFirstHandle) {
    char buffer[kMaxPath] = {0};
    if (VFileGetPath(file, buffer)) strcpyt(reader->path, buffer, sizeof reader->path);
  }
  for (char *p = reader->path; *p; p = NextChar(p))
    if (*p == '\\') *p = '/';
  // The names belong to the run, not to the check of the file before it.
  if (g_pendingNameOwner && !IsCompileMode()) {
    reader->nameOwner = g_pendingNameOwner;
    reader->keepNames = 1;
    g_pendingNameOwner = nullptr;
  }
  return reader;
}

void FreeStatementFileReader(StatementFileReader **reader) {
  if (!reader || !*reader) return;
  StatementFileReader *r = *reader;
  for (auto &bucket : r->macros) {
    ListNode *n = bucket.first;
    while (n) {
      ListNode *next = n->next;
      FreeMacroNode(reinterpret_cast<MacroNode *>(n));
      n = next;
    }
    ListInit(&bucket);
  }
  // Included files still open are ours; the main file (number 0) is the caller's.
  if (r->fileNumber != 0) CloseIncludedFile(r->file);
  ListNode *n = r->includeStack.first;
  while (n) {
    ListNode *next = n->next;
    IncludeNode *inc = reinterpret_cast<IncludeNode *>(n);
    if (inc->fileNumber != 0) CloseIncludedFile(inc->file);
    ffree2(&inc);
    n = next;
  }
  if (r->nameOwner) {
    // The names go to the owner who asked for them, after any it holds already.
    ListConcat(&r->nameOwner->names, &r->names, 1);
    r->nameOwner->count += r->nameCount;
    ListInit(&r->names);
    r->nameCount = 0;
  }
  n = r->names.first;
  while (n) {
    ListNode *next = n->next;
    ffree2(&n);
    n = next;
  }
  ffree2(reader);
}

bool RawBytesHoldZero(int file, long from) {
  long to = VFileStreamTell(file);
  if (from < 0 || to <= from) return false;
  std::vector<char> raw(static_cast<std::size_t>(to - from));
  bool zero = false;
  if (VFileStreamSeek(file, from, SEEK_SET) == 0 &&
      VFileReadItems(raw.data(), 1, raw.size(), file) == raw.size())
    zero = std::memchr(raw.data(), 0, raw.size()) != nullptr;
  VFileStreamSeek(file, to, SEEK_SET);
  return zero;
}

int ReadStatementFileLine(StatementFileReader *reader) {
  char *line = reader->lineBuffer;
  if (reader->stopped) return 0;
  for (;;) {
    long start = VFileStreamTell(reader->file);
    char *got = VFileGetLine(line, kLineBufferSize + 1, reader->file);
    if (!got || line[0] == 26) {
      // End of this file: resume the file that included it.
      IncludeNode *inc = nullptr;
      if (!ListRemoveEnd(&reader->includeStack, &inc, 0) || !inc) return 0;
      CloseIncludedFile(reader->file);
      reader->file = inc->file;
      reader->line = inc->line;
      reader->fileNumber = inc->fileNumber;
      strcpyn(reader->path, inc->path, sizeof reader->path);
      VFileStreamSeek(reader->file, inc->position, SEEK_SET);
      ffree2(&inc);
      continue;
    }
    reader->line += 1;
    int len = static_cast<int>(std::strlen(line));
    reader->lineLength = len;
    bool ended = len > 0 && line[len - 1] == '\n';
    // A zero byte ends the text of a line before its line end: what follows it would be
    // dropped without a word. The file is damaged; it is read no further.
    // (An empty text that is no end of file can only be a zero byte in first place.)
    if (!ended && (len == 0 || RawBytesHoldZero(reader->file, start))) {
      PostError(4, kMsgLineHasZeroByte, nullptr, nullptr);
      reader->stopped = 1;
      return 0;
    }
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) --len;
    reader->lineCut = (!ended && len >= kLineBufferSize) ? 1 : 0;
    if (reader->lineCut) reader->lineLength = len;
    line[len] = '\n';
    line[len + 1] = 0;
    if (line[0] == '!' || line[0] == '\'') continue;  // header and comment lines
    reader->expansions = 0;
    return 1;
  }
}

void RewindCutLine(StatementFileReader *reader, const char *position) {
  reader->lineCut = 0;
  long unread = 0;
  if (position) {
    const char *line = reader->lineBuffer;
    long offset = position - line;
    if (offset >= 0 && offset <= reader->lineLength) unread = reader->lineLength - offset;
  }
  if (unread > 0) VFileStreamSeek(reader->file, -unread, SEEK_CUR);
  reader->line -= 1;
  g_interp.textPosition = nullptr;
}

MacroNode *FindMacro(StatementFileReader *reader, const char *name) {
  char upper[kMacroNameSize];
  strcpyn(upper, name, sizeof upper);
  StringToUpper(upper);
  return static_cast<MacroNode *>(FindNamedNode(upper, &reader->macros[HashIdentifier(upper)]));
}

int HandleIncludeDirective(StatementFileReader *reader, const char *pos) {
  ShownScanErrors errors;
  const char *p = SkipBlanks(pos);
  int length = 0;
  if (!p || ScanLexeme(p, &length) != kLexemeString) {
    PostError(4, kMsgIncludeNeedsString, nullptr, nullptr);
    return 1;
  }
  if (ScanLeftQuoteOpen()) {
    PostError(4, kMsgUnterminatedString, nullptr, nullptr);
    return 1;
  }
  std::string name = g_interp.tokenBuffer;
  for (char &c : name)
    if (c == '\\') c = '/';
  if (ListCount(&reader->includeStack) >= kMaxIncludeDepth || reader->fileCount == 255) {
    PostError(4, kMsgIncludeTooDeep, name.c_str(), nullptr);
    return 1;
  }
  // Against the including file's folder first; a bare name missing there is looked for
  // in the program's own folder (where the shared definition files are installed).
  std::string candidate = (!name.empty() && name[0] == '/') ? name : FolderOf(reader->path) + name;
  std::string found;
  if (ExistsAsKind(candidate, kKindProgramSource, &found)) {
    candidate = found;
  } else if (name.find('/') == std::string::npos) {
    std::string folder = ProgramFolderForIncludes();
    if (!folder.empty() && ExistsAsKind(folder + name, kKindProgramSource, &found))
      candidate = found;
  }

  // A file already being read would include itself again and again.
  if (IsBeingRead(reader, candidate.c_str())) {
    PostError(4, kMsgIncludeCycle, candidate.c_str(), nullptr);
    return 1;
  }
  int file = NewVFileHandle(candidate.c_str(), kKindProgramSource);
  if (file >= kVFileFirstHandle) {
    // What the file layer would open: a device or a pipe would be read for ever (or
    // block on opening).
    char opened[kMaxPath] = "";
    struct stat st {};
    VFileGetPath(file, opened);
    if (StatFile(opened, &st) == 0 && !S_ISREG(st.st_mode)) {
      VFileFree(file);
      PostError(4, kMsgNotRegularFile, opened, nullptr);
      return 1;
    }
  }
  if (file < kVFileFirstHandle || !VFileOpenStream(file, kVFileRead, nullptr)) {
    if (file >= kVFileFirstHandle) VFileFree(file);
    if (GetLastErrorCode() == 0) PostError(4, kMsgFileNotFound, candidate.c_str(), nullptr);
    return 1;
  }
  IncludeNode *inc = nullptr;
  if (!falloc2(sizeof(IncludeNode), &inc, nullptr) || !inc) {
    CloseIncludedFile(file);
    return 1;
  }
  // Its lines are in the including file's character set (its header line names the set
  // for the file and what it includes), unless a mark an editor put first says UTF-8; the
  // mark is no text of the first line.
  VFileSetCharset(file, VFileGetCharset(reader->file));
  SkipUtf8ByteOrderMark(file);
  inc->position = VFileStreamTell(reader->file);
  inc->line = reader->line;
  inc->file = reader->file;
  inc->fileNumber = reader->fileNumber;
  strcpyn(inc->path, reader->path, sizeof inc->path);
  ListAdd(&reader->includeStack, &inc, 0);
  reader->file = file;
  reader->line = 0;
  reader->fileCount = static_cast<std::uint8_t>(reader->fileCount + 1);
  reader->fileNumber = reader->fileCount;
  strcpyn(reader->path, candidate.c_str(), sizeof reader->path);
  if (reader->keepNames) {
    IncludedNameNode *nameNode = nullptr;
    if (falloc2(sizeof(IncludedNameNode), &nameNode, nullptr) && nameNode) {
      strcpyn(nameNode->path, candidate.c_str(), sizeof nameNode->path);
      ListAdd(&reader->names, &nameNode, 1);
      reader->nameCount += 1;
    }
  }
  return 1;
}

int HandleDefineDirective(StatementFileReader *reader, const char *pos) {
  ShownScanErrors errors;
  const char *p = SkipBlanks(pos);
  if (!p || *p == '\n') return errors.EndScanning(kMsgDefineEmpty);
  int length = 0;
  int code = ScanLexeme(p, &length);
  if (code != kLexemeIdentifier) {
    PostError(4, kMsgDefineNotName, g_interp.tokenBuffer, nullptr);
    return 1;
  }
  char name[kMacroNameSize];
  strcpyn(name, g_interp.tokenBuffer, sizeof name);
  StringToUpper(name);

  // The replacement text: the rest of the line, cut at a comment outside quotes.
  const char *text = SkipBlanks(p + length);
  std::string body;
  if (text) {
    bool quoted = false;
    for (const char *q = text; *q; q = NextChar(q)) {
      if (*q == '"') quoted = !quoted;
      if (!quoted && (*q == '\'' || *q == '!')) break;
      if (IsLeadByte(q) && q[1]) {
        body.append(q, 2);
      } else {
        body.push_back(*q);
      }
    }
  }
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' ' ||
                           body.back() == '\t'))
    body.pop_back();
  if (body.empty() || StringsEqualNoCase(body.c_str(), name))
    return errors.EndScanning(kMsgDefineEmpty);
  LinkedList *bucket = &reader->macros[HashIdentifier(name)];
  if (FindNamedNode(name, bucket)) {
    PostError(4, kMsgMacroDefinedTwice, name, nullptr);
    return 1;
  }
  MacroNode *node = nullptr;
  if (!falloc2(sizeof(MacroNode), &node, nullptr) || !node) return 1;
  std::memcpy(node->name, name, sizeof name);
  if (!falloc2(static_cast<std::uint32_t>(body.size() + 1), &node->text, nullptr) || !node->text) {
    ffree2(&node);
    return 1;
  }
  std::memcpy(node->text, body.c_str(), body.size() + 1);
  ListAdd(bucket, &node, 0);
  return 1;
}

}  // namespace cv
