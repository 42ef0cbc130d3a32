// The runner of statement files: header lines, the kind and version checks, the
// character set of the file, and the run of the statements that follow.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/lexer/lexer_internal.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "foundation/vfile.h"
#include "foundation/vfile_read_at.h"

namespace cv {

namespace {

StatementFileHooks g_hooks;
int g_workspaceNesting = 0;

// Reads one whole line (line end removed); answers 0 at the end of the file. Only the
// first kHeaderLineSize characters are kept: the rest of a long line is read and dropped
// so that the next read starts on the next line.
int ReadHeaderLine(int file, char *out, int size) {
  char buffer[kHeaderLineSize * 4 + 8];
  long start = VFileStreamTell(file);
  if (!VFileGetLine(buffer, sizeof buffer, file)) return 0;
  std::size_t n = std::strlen(buffer);
  bool ended = n > 0 && buffer[n - 1] == '\n';
  // A zero byte hides the line's end: reading on for it would swallow the lines after.
  // Such a line is no header line (a compiled program's binary part follows its header
  // lines; a damaged statement line is reported by the statement reader).
  if (!ended && RawBytesHoldZero(file, start)) return 0;
  while (!ended) {
    char rest[256];
    if (!VFileGetLine(rest, sizeof rest, file)) break;
    std::size_t m = std::strlen(rest);
    ended = m > 0 && rest[m - 1] == '\n';
  }
  while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = 0;
  // At most 80 characters (never half of a double-byte one).
  int limit = size < kHeaderLineSize + 1 ? size : kHeaderLineSize + 1;
  strcpyn(out, buffer, static_cast<std::size_t>(limit));
  return 1;
}

// Whether the file begins with the UTF-8 byte-order mark that Windows editors write. The
// stream stays where it was.
bool HasByteOrderMark(int file) {
  const long position = VFileStreamTell(file);
  // At the start, a first byte that begins no mark tells without a seek there and back.
  if (position == 0) {
    const int first = VFileStreamPeekByte(file);
    if (first >= 0 && first != 0xEF) return false;
  }
  unsigned char bytes[3] = {0, 0, 0};
  // Further on, the first bytes are read where they lie: a seek back to where the stream
  // was is one the C library asks the system for whenever that place ends what it has read.
  const long got = VFileStreamReadAt(file, bytes, sizeof bytes, 0);
  if (got >= 0) return got == 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
  bool marked = VFileStreamSeek(file, 0, SEEK_SET) == 0 &&
                VFileReadItems(bytes, 1, 3, file) == 3 && bytes[0] == 0xEF &&
                bytes[1] == 0xBB && bytes[2] == 0xBF;
  VFileStreamSeek(file, position, SEEK_SET);
  return marked;
}

int BeginsWithNoCase(const char *line, const char *word) {
  int n = static_cast<int>(std::strlen(word));
  return n > 0 && StringsEqualNoCaseN(line, word, n);
}

// The number after the first blank of a line; -1 when there is none (or it is not a
// version a file can carry).
long NumberAfterBlank(const char *line) {
  const char *blank = FindChar(line, ' ');
  if (!blank) blank = FindChar(line, '\t');
  if (!blank) return -1;
  char *end = nullptr;
  long n = std::strtol(blank + 1, &end, 10);
  if (end == blank + 1 || n < 0 || n > 32767) return -1;
  return n;
}

void FileNameOf(const char *path, char *out, int size) {
  const char *name = path;
  for (const char *p = path; *p; p = NextChar(p))
    if (*p == '/' || *p == '\\') name = p + 1;
  strcpyn(out, name, static_cast<std::size_t>(size));
}

// Peeks at the next line: 1 when a line of the given prefix was read (its number in
// *value), else the file goes back to where it was.
int ReadOptionalNumberLine(int file, const char *prefix, long *value) {
  // The prefixes are header words ("!edit_version"): a line that begins otherwise is left
  // unread, without a seek back over it.
  const int next = VFileStreamPeekByte(file);
  if (next >= 0 && prefix[0] && std::tolower(next) != std::tolower(static_cast<unsigned char>(prefix[0])))
    return 0;
  long position = VFileStreamTell(file);
  char line[kHeaderLineSize + 1];
  if (ReadHeaderLine(file, line, sizeof line) && BeginsWithNoCase(line, prefix)) {
    *value = std::strtol(line + std::strlen(prefix), nullptr, 10);
    return 1;
  }
  VFileStreamSeek(file, position, SEEK_SET);
  return 0;
}

// A workspace saved at exit or run at start-up is not remembered as the last one.
bool IsAutomaticWorkspace(const char *path) {
  char name[kMaxFileName];
  FileNameOf(path, name, sizeof name);
  const char *ext = FileKindExtension(kKindWorkspace);
  char expected[kMaxFileName];
  std::snprintf(expected, sizeof expected, "%s%s", LoadResString(kResDefaultWorkspaceName),
                ext ? ext : "");
  if (StringsEqualNoCase(name, expected)) return true;
  std::snprintf(expected, sizeof expected, "startup%s", ext ? ext : "");
  return StringsEqualNoCase(name, expected) != 0;
}

// Runs the statements after the header lines.
int RunFileStatements(int file, long line, bool workspace, std::int32_t *definition) {
  char saved[kMaxPath];
  int entered = EnterFileDirectory(file, saved);
  if (workspace) {
    ++g_workspaceNesting;
    if (g_hooks.restoreFrontWindow) g_hooks.restoreFrontWindow();
  }
  // A workspace's statements may be told the one that follows them in the file (its
  // table definitions are read as they run: they are not).
  const int following = workspace ? NextFileRunTellsFollowing() : 0;
  int ok = RunStatements(nullptr, file, line, definition);
  if (workspace) RestoreFileRunFollowing(following);
  if (ok && VFileError(file)) ok = 0;
  if (workspace) --g_workspaceNesting;
  if (entered) RestoreCurrentDirectory(saved);
  return ok;
}

// A path of a file already open: a program running from it is restarted.
int CheckAlreadyOpen(const char *path, const char *name) {
  int open = FindVFileByPath(path, kKindWorkspace);
  if (!open) open = FindVFileByPath(path, kKindProgram);
  void *program = g_hooks.findProgram ? g_hooks.findProgram(path) : nullptr;
  if (!open && !program) return 1;
  if (program) {
    if (g_hooks.isCurrentProgram && g_hooks.isCurrentProgram(program)) {
      PostError(4, kMsgProgramFileIsCurrent, name, nullptr);
      return 0;
    }
    if (g_hooks.endProgram) g_hooks.endProgram(program);
    if (FindVFileByPath(path, kKindWorkspace) || FindVFileByPath(path, kKindProgram)) {
      PostError(4, kMsgProgramFileStillOpen, name, nullptr);
      return 0;
    }
    return 1;
  }
  // Open, but by no program: a workspace that runs itself again ends here.
  PostError(4, kMsgFileOpenElsewhere, name, nullptr);
  return 0;
}

int RunTableDefinition(int file, long line, StatementFileTable *table, long version,
                       const char *name) {
  // Every header line read here is a line the errors of the statements count past.
  int consumed = 0;
  if (!ReadCharsetLineCounted(file, &consumed)) return 0;
  line += consumed;
  table->version = static_cast<std::int16_t>(version);
  table->readEntireVersion = table->version;
  table->editVersion = table->version;
  long value = 0;
  if (ReadOptionalNumberLine(file, "!readentire_version", &value)) {
    table->readEntireVersion = static_cast<std::int16_t>(value);
    table->editVersion = static_cast<std::int16_t>(value);
    ++line;
  }
  if (ReadOptionalNumberLine(file, "!edit_version", &value)) {
    table->editVersion = static_cast<std::int16_t>(value);
    ++line;
  }
  char versionText[32];
  if (version > kMaxStatementFileVersion) {
    FormatVersionNumber(versionText, sizeof versionText, static_cast<int>(version));
    PostError(4, kMsgNewerTable, table->name[0] ? table->name : name, versionText);
    return 0;
  }
  if (table->readEntireVersion > kMaxStatementFileVersion) {
    FormatVersionNumber(versionText, sizeof versionText, table->readEntireVersion);
    ShowMessageFormatted(kMsgTableNeedsNewerRead, table->name, versionText);
  } else if (table->editVersion > kMaxStatementFileVersion) {
    FormatVersionNumber(versionText, sizeof versionText, table->editVersion);
    ShowMessageFormatted(kMsgTableNeedsNewerEdit, table->name, versionText);
    table->readOnly = 1;
  }
  if (version < 300) {
    long position = VFileStreamTell(file);
    char next[kHeaderLineSize + 1] = "";
    int got = ReadHeaderLine(file, next, sizeof next);
    VFileStreamSeek(file, position, SEEK_SET);
    const char *start = next;
    while (*start == ' ' || *start == '\t') ++start;
    if (!got || !BeginsWithNoCase(start, "open")) {
      SetPendingSyntaxVersion(0);
      table->oldFormat = 1;
      if (!g_hooks.readOldTableDefinition) {
        PostError(4, kMsgOldTableReaderMissing, table->name, nullptr);
        return 0;
      }
      return g_hooks.readOldTableDefinition(table);
    }
  }
  return RunFileStatements(file, line, false, table->definition);
}

}  // namespace

void SetStatementFileHooks(const StatementFileHooks &hooks) { g_hooks = hooks; }
const StatementFileHooks &GetStatementFileHooks() { return g_hooks; }

int WorkspaceNestingLevel() { return g_workspaceNesting; }
int IsLoadingWorkspace() { return g_workspaceNesting > 0 ? 1 : 0; }

void FormatVersionNumber(char *buffer, int size, int version) {
  if (!buffer || size <= 0) return;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%d.%d", version / 100,
                version % 100);
}

int ReadCharsetLine(int file) {
  int consumed = 0;
  return ReadCharsetLineCounted(file, &consumed);
}

int ReadCharsetLineCounted(int file, int *consumed) {
  *consumed = 0;
  long position = VFileStreamTell(file);
  char line[kHeaderLineSize + 1];
  static const char kPrefix[] = "!Charset ";
  if (!ReadHeaderLine(file, line, sizeof line) || !BeginsWithNoCase(line, kPrefix)) {
    VFileStreamSeek(file, position, SEEK_SET);
    return 1;
  }
  *consumed = 1;
  char name[kHeaderLineSize + 1];
  const char *p = line + std::strlen(kPrefix);
  while (*p == ' ' || *p == '\t') ++p;
  strcpyn(name, p, sizeof name);
  TrimTrailingSpace(name);
  int id = CharsetFromName(name);
  if (id < 0) {
    PostError(4, kMsgUnknownCharset, name, nullptr);
    return 0;
  }
  if (!HasByteOrderMark(file)) VFileSetCharset(file, id);
  return 1;
}

int IsSameFile(const char *a, const char *b) {
  if (!a || !b || !*a || !*b) return 0;
  char left[kMaxPath * 2], right[kMaxPath * 2];
  strcpyn(left, a, sizeof left);
  strcpyn(right, b, sizeof right);
  // A path too long to be named is no file, and the same as none.
  if (!NormalizePath(left) || !NormalizePath(right)) return 0;
  if (std::strcmp(left, right) == 0) return 1;
  struct stat sa {}, sb {};
  bool hasA = StatFile(left, &sa) == 0;
  bool hasB = StatFile(right, &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
  // A name missing on disk is looked for again ignoring case: the same path in
  // another case names the file found that way.
  return StringsEqualNoCase(left, right) ? 1 : 0;
}

// A file that begins with the mark is in UTF-8 whatever its charset line says: its lines
// are read from the first byte after the mark and come to the statements in the system set.
void SkipUtf8ByteOrderMark(int file) {
  if (!HasByteOrderMark(file)) return;
  VFileSetCharset(file, kCharsetUtf8);
  VFileStreamSeek(file, 3, SEEK_SET);
}

int RunWorkspaceFile(const char *path, std::uint16_t startWord, StatementFileTable *table,
                     int notify) {
  int file = 0;
  bool madeHere = false;
  char fullPath[kMaxPath * 2] = "";
  char name[kMaxFileName] = "";
  if (table) {
    file = table->file;
    VFileGetPath(file, fullPath);
  } else {
    if (!path || !*path) {
      PostError(4, kMsgBadHeaderLines, "", nullptr);
      return 0;
    }
    strcpyn(fullPath, path, sizeof fullPath);
    for (char *p = fullPath; *p; p = NextChar(p))
      if (*p == '\\') *p = '/';
    struct stat st {};
    char found[kMaxPath * 2];
    if (StatFile(fullPath, &st) != 0 && FindPathIgnoringCase(fullPath, found, sizeof found))
      strcpyn(fullPath, found, sizeof fullPath);
    FileNameOf(fullPath, name, sizeof name);
    if (!CheckAlreadyOpen(fullPath, name)) return 0;
    file = NewVFileHandleUnchecked(fullPath, kKindWorkspace);
    if (file < kVFileFirstHandle) return 0;
    madeHere = true;
    // A device or a pipe would be read for ever (or block on opening), a folder not at
    // all: only a regular file is a statement file.
    char opened[kMaxPath * 2] = "";
    VFileGetPath(file, opened);
    if (StatFile(opened, &st) == 0 && !S_ISREG(st.st_mode)) {
      VFileFree(file);
      PostError(4, kMsgNotRegularFile, opened, nullptr);
      return 0;
    }
  }
  if (!*name) FileNameOf(fullPath, name, sizeof name);

  VFileSetCharset(file, SystemCharset());
  if (!VFileOpenStream(file, kVFileRead, nullptr)) {
    if (madeHere) VFileFree(file);
    return 0;
  }
  SkipUtf8ByteOrderMark(file);

  int ok = 0;
  int charsetLine = 0;
  bool ranStatements = false;
  char line1[kHeaderLineSize + 1] = "", line2[kHeaderLineSize + 1] = "";
  bool haveHeader = ReadHeaderLine(file, line1, sizeof line1) &&
                    ReadHeaderLine(file, line2, sizeof line2) &&
                    BeginsWithNoCase(line2, LoadResString(kResVersionHeader));
  long version = haveHeader ? NumberAfterBlank(line2) : -1;
  if (version < 0) haveHeader = false;
  char versionText[32];
  FormatVersionNumber(versionText, sizeof versionText, static_cast<int>(version));
  if (!haveHeader) {
    PostError(4, kMsgBadHeaderLines, name, nullptr);
  } else if (BeginsWithNoCase(line1, LoadResString(kResWorkspaceHeader))) {
    SetPendingSyntaxVersion(static_cast<std::int16_t>(version));
    if (table) {
      PostError(4, kMsgBadHeaderLines, name, nullptr);
    } else if (version > kMaxStatementFileVersion) {
      PostError(4, kMsgNewerWorkspace, name, versionText);
    } else if (ReadCharsetLineCounted(file, &charsetLine)) {
      if (!IsAutomaticWorkspace(fullPath)) {
        if (g_hooks.setLastWorkspace) g_hooks.setLastWorkspace(fullPath);
        if (notify && g_hooks.addRecentFile) g_hooks.addRecentFile(fullPath, kKindWorkspace);
      }
      ranStatements = true;
      ok = RunFileStatements(file, 2 + charsetLine, true, nullptr);
    }
  } else if (BeginsWithNoCase(line1, LoadResString(kResTableHeader))) {
    SetPendingSyntaxVersion(static_cast<std::int16_t>(version));
    if (!table) {
      PostError(4, kMsgBadHeaderLines, name, nullptr);
    } else {
      ok = RunTableDefinition(file, 2, table, version, name);
    }
  } else if (BeginsWithNoCase(line1, LoadResString(kResProgramHeader))) {
    SetPendingSyntaxVersion(static_cast<std::int16_t>(version));
    if (table) {
      PostError(4, kMsgBadHeaderLines, name, nullptr);
    } else if (version > kMaxStatementFileVersion) {
      PostError(4, kMsgNewerWorkspace, name, versionText);
    } else if (ReadCharsetLine(file)) {
      if (g_hooks.programHalted && g_hooks.programHalted()) {
        // The refusal says why itself: the run fails without the general message.
        ShowMessageFormatted(kMsgProgramHaltedNoRun, name, nullptr);
        PostError(4, kMsgSilentFailure, nullptr, nullptr);
      } else if (!g_hooks.loadAndRun) {
        PostError(4, kMsgProgramLoaderMissing, name, nullptr);
      } else {
        if (version >= 300) VFileStreamSeek(file, 256, SEEK_SET);
        ranStatements = true;
        // The program knows its file by its whole path, whatever name started it: its
        // folder (ApplicationDirectory$) is that of the file, also after a change of the
        // working folder.
        char programPath[kMaxPath * 2] = "";
        VFileGetPath(file, programPath);
        if (!programPath[0]) strcpyn(programPath, fullPath, sizeof programPath);
        ok = g_hooks.loadAndRun(file, startWord, programPath);
        if (ok && notify && !IsLoadingWorkspace() && g_hooks.addRecentFile)
          g_hooks.addRecentFile(programPath, kKindProgram);
      }
    }
  } else {
    PostError(4, kMsgBadHeaderLines, name, nullptr);
  }
  // A version read from a file that did not run must not leak into the next run.
  SetPendingSyntaxVersion(0);

  VFileClose(file);  // the stream opened here
  if (madeHere) VFileFree(file);
  if (!ok && ranStatements && !table) PostError(4, kMsgStatementFileFailed, name, nullptr);
  return ok;
}

}  // namespace cv
