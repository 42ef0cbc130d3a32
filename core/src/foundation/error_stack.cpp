// The one error stack of the process: posting with repeats folded, position prefixes
// for statement files and compiled programs, formatting with ^0/^1 substitution,
// overflow into message 588, and the report after each statement.
#include "foundation/error_stack.h"
#include "foundation/large_zero_data.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

ErrorStack *g_stack = nullptr;
unsigned g_errorCount = 0;        // process-wide, read by GetLastErrorCode
int g_reportMode = 1;             // 1 show, 2 keep
unsigned g_reportsShown = 0;      // process-wide, never reset: how often errors were shown
unsigned g_failuresPosted = 0;    // process-wide, never reset: every error posted, repeats too
ErrorContextProvider g_provider = nullptr;
ErrorHandOver g_handOver = nullptr;

std::vector<std::pair<std::string, std::string>> g_shownNames;

// The text as the user is to read it: working names of files replaced by theirs, the
// names given last first (a save inside a copy names its own file by the copy's working
// name, which the copy's names then make the user's).
const char *ShownText(const char *text, std::string *out) {
  if (!text || g_shownNames.empty()) return text;
  *out = text;
  for (auto it = g_shownNames.rbegin(); it != g_shownNames.rend(); ++it) {
    const auto &[working, shown] = *it;
    if (working.empty()) continue;
    for (std::size_t at = out->find(working); at != std::string::npos; at = out->find(working, at + shown.size()))
      out->replace(at, working.size(), shown);
  }
  return out->c_str();
}

ErrorContext CurrentContext() {
  ErrorContext c;
  if (g_provider) g_provider(&c);
  return c;
}

ErrorStack *Stack() {
  if (!g_stack) InitErrorStack();
  return g_stack;
}

std::string FileNameOf(const char *path) {
  std::string p = path ? path : "";
  size_t cut = std::string::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    if (IsLeadByte(p.c_str() + i) && i + 1 < p.size()) {
      ++i;
      continue;
    }
    if (p[i] == '/' || p[i] == '\\' || p[i] == ':') cut = i;
  }
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

// Copies one text into the text area at *offset; cut to the room left.
void StoreText(ErrorStack *s, const char *text, std::uint16_t *off, std::uint16_t *len,
               int *next) {
  *off = 0;
  *len = 0;
  if (!text) return;
  int room = kErrorTextArea - *next;
  if (room <= 0) {
    s->overflow = 1;
    return;
  }
  int n = static_cast<int>(std::strlen(text)) + 1;
  if (n > room) {
    n = room;
    s->overflow = 1;
  }
  std::memcpy(s->text + *next, text, static_cast<size_t>(n - 1));
  s->text[*next + n - 1] = 0;
  *off = static_cast<std::uint16_t>(*next);
  *len = static_cast<std::uint16_t>(n);
  *next += n;
}

void StoreEntry(int severity, unsigned messageId, const char *arg1, const char *arg2,
                bool marker) {
  // Counted before anything can drop it: a caller that asks whether its step failed with
  // an error learns it also when the entry repeats one already stored.
  if (!marker && severity > kSeverityWarning) ++g_failuresPosted;
  ErrorContext ctx = CurrentContext();
  ErrorStack *s = Stack();
  if (!s) return;

  if (!marker) {
    int stored = s->postCount < kErrorEntries ? s->postCount : kErrorEntries;
    for (int i = 0; i < stored; ++i) {
      if (s->entries[i].id == messageId) {
        if (severity > s->entries[i].severity)
          s->entries[i].severity = static_cast<std::int16_t>(severity);
        return;
      }
    }
  }

  std::uint16_t before = s->entryCount;
  s->entryCount = static_cast<std::uint16_t>(before + 1);
  if (before >= kErrorEntries || s->postCount >= kErrorEntries) s->overflow = 1;
  if (s->overflow) return;

  int index = s->postCount;
  ErrorEntry &e = s->entries[index];
  e = ErrorEntry{};
  e.severity = static_cast<std::int16_t>(severity);
  e.id = messageId;
  // The new texts start after the last text of any stored entry: an entry without texts
  // (a bare message, a marker) holds no place in the area, so looking only at the entry
  // just before would start again at 0 over texts that are still in use.
  int next = 0;
  for (int i = 0; i < index; ++i) {
    const ErrorEntry &p = s->entries[i];
    for (auto [o, l] : {std::pair<int, int>{p.prefixOffset, p.prefixLength},
                        {p.arg1Offset, p.arg1Length}, {p.arg2Offset, p.arg2Length}})
      if (l && o + l > next) next = o + l;
  }

  std::string prefix;
  if (!marker) {
    char buf[600];
    if (ctx.runMode == 0 && ctx.readingFile && ctx.filePath && *ctx.filePath) {
      std::string path = ctx.filePath;  // as written: Linux names keep their case
      std::snprintf(buf, sizeof buf, "(%s:%ld) ", path.substr(0, 512).c_str(), ctx.fileLine);
      prefix = buf;
    } else if (ctx.runMode == 2 && s->postsSinceMark == 0 && ctx.hasFrame &&
               ctx.frameLine > 0) {
      std::string name = FileNameOf(ctx.frameSourceName);
      if (!name.empty()) {
        std::snprintf(buf, sizeof buf, "(%s:%ld) ", name.substr(0, 512).c_str(), ctx.frameLine);
        prefix = buf;
      }
    }
  }
  if (!prefix.empty()) StoreText(s, prefix.c_str(), &e.prefixOffset, &e.prefixLength, &next);
  std::string shown1, shown2;
  // No message shows the password of an address's user.
  const char *text1 = ShownText(arg1, &shown1), *text2 = ShownText(arg2, &shown2);
  const std::string masked1 = text1 ? MaskUrlPassword(text1) : std::string();
  const std::string masked2 = text2 ? MaskUrlPassword(text2) : std::string();
  StoreText(s, text1 ? masked1.c_str() : nullptr, &e.arg1Offset, &e.arg1Length, &next);
  StoreText(s, text2 ? masked2.c_str() : nullptr, &e.arg2Offset, &e.arg2Length, &next);

  s->postCount = static_cast<std::uint16_t>(s->postCount + 1);
  s->postsSinceMark = static_cast<std::uint16_t>(s->postsSinceMark + 1);
  ++g_errorCount;
}

// Appends src to the format area at *len, up to 1023 characters, never splitting a
// double-byte character.
void AppendWhole(char *area, int *len, const char *src) {
  if (!src) return;
  for (const char *p = src; *p;) {
    int w = (IsLeadByte(p) && p[1]) ? 2 : 1;
    if (IsLeadByte(p) && !p[1]) break;  // lone lead byte at the end
    if (*len + w > kErrorFormatArea - 1) break;
    std::memcpy(area + *len, p, static_cast<size_t>(w));
    *len += w;
    p += w;
  }
  area[*len] = 0;
}

}  // namespace

void SetErrorContextProvider(ErrorContextProvider provider) { g_provider = provider; }
void SetErrorHandOver(ErrorHandOver handOver) { g_handOver = handOver; }

// The stack lives in static storage: its pages stay untouched until an error is first
// stored, where a zeroed allocation wrote all its 10.5 KB at every start. Among the large
// zero-filled data: among the small variables, whose pages the start maps whole, its
// pages were mapped at every start too. A stack freed and made again is zeroed as a new
// one.
namespace {
CV_LARGE_ZERO_DATA ErrorStack g_storage;
bool g_storageUsed = false;
}  // namespace

int InitErrorStack() {
  if (g_stack) return 1;
  if (g_storageUsed) std::memset(&g_storage, 0, sizeof g_storage);
  g_storageUsed = true;
  g_stack = &g_storage;
  return 1;
}

void FreeErrorStack() {
  g_stack = nullptr;
  g_errorCount = 0;
}

ErrorStack *GetErrorStack() { return Stack(); }

void PostError(int severity, unsigned messageId, const char *arg1, const char *arg2) {
  StoreEntry(severity, messageId, arg1, arg2, false);
}

void PushShownName(const char *working, const char *shown) {
  g_shownNames.emplace_back(working ? working : "", shown ? shown : "");
}

void PopShownName() {
  if (!g_shownNames.empty()) g_shownNames.pop_back();
}

namespace {

// How far into the text area the stored entries' texts reach. Past that the area is
// zero: the clear zeroes up to it, and texts are only ever stored at its end.
int UsedText(const ErrorStack *s) {
  int used = 0;
  const int stored = s->postCount < kErrorEntries ? s->postCount : kErrorEntries;
  for (int i = 0; i < stored; ++i) {
    const ErrorEntry &e = s->entries[i];
    for (int end : {e.prefixOffset + e.prefixLength, e.arg1Offset + e.arg1Length,
                    e.arg2Offset + e.arg2Length})
      if (end > used) used = end;
  }
  return used > kErrorTextArea ? kErrorTextArea : used;
}

}  // namespace

void ClearErrors() {
  if (ErrorStack *s = Stack()) {
    // The text area is written only where the stored entries' texts lie: zeroing up to
    // the end of the last of them leaves the whole stack as zeroed as when it was made,
    // without writing its 9,000 bytes at every clear.
    const int used = UsedText(s);
    std::memset(s, 0, offsetof(ErrorStack, text));
    std::memset(s->text, 0, static_cast<std::size_t>(used));
    std::memset(s->format, 0, sizeof s->format);
  }
  g_errorCount = 0;
}

// A query sets the stack aside around its planning: only the entries, the part of the
// text area they use and the format area are copied each way, not the whole 10 KB.
void SaveErrors(SavedErrors *saved) {
  if (!saved) return;
  ErrorStack *s = Stack();
  saved->valid = s != nullptr;
  if (s) {
    std::memcpy(&saved->stack, s, offsetof(ErrorStack, text));
    std::memcpy(saved->stack.text, s->text, static_cast<std::size_t>(UsedText(s)));
    std::memcpy(saved->stack.format, s->format, sizeof s->format);
  }
  saved->count = g_errorCount;
}

void RestoreErrors(const SavedErrors *saved) {
  if (!saved || !saved->valid) return;
  if (ErrorStack *s = Stack()) {
    // What was stored since the save lies past the saved texts: zeroed, the area is again
    // what it was, zero past its used part.
    const int kept = UsedText(&saved->stack), now = UsedText(s);
    if (now > kept) std::memset(s->text + kept, 0, static_cast<std::size_t>(now - kept));
    std::memcpy(s, &saved->stack, offsetof(ErrorStack, text));
    std::memcpy(s->text, saved->stack.text, static_cast<std::size_t>(kept));
    std::memcpy(s->format, saved->stack.format, sizeof s->format);
  }
  g_errorCount = saved->count;
}

unsigned FailuresPosted() { return g_failuresPosted; }

int GetLastErrorCode() { return static_cast<int>(g_errorCount); }

int GetErrorCode() {
  ErrorStack *s = Stack();
  if (!s) return 0;
  const ErrorEntry &e = s->entries[0];
  if (e.id == kMsgErrorNumber) {
    long v = 0;
    if (e.arg1Length) v = std::strtol(s->text + e.arg1Offset, nullptr, 10);
    return static_cast<std::uint16_t>(v);
  }
  return e.id;
}

int HasError(unsigned messageId) {
  ErrorStack *s = Stack();
  if (!s || messageId == 0) return 0;
  for (const ErrorEntry &e : s->entries)
    if (e.id == messageId) return 1;
  return 0;
}

const char *FormatErrorEntry(const ErrorEntry *entry) {
  ErrorStack *s = Stack();
  if (!s || !entry) return "";
  char *area = s->format;
  int len = 0;
  area[0] = 0;
  auto textAt = [&](std::uint16_t off, std::uint16_t l) -> const char * {
    return l ? s->text + off : nullptr;
  };
  AppendWhole(area, &len, textAt(entry->prefixOffset, entry->prefixLength));
  const char *msg = LoadResString(entry->id);
  for (const char *p = msg; *p && len < kErrorFormatArea - 1;) {
    if (*p == '^') {
      if (p[1] == '0') {
        AppendWhole(area, &len, textAt(entry->arg1Offset, entry->arg1Length));
        p += 2;
        continue;
      }
      if (p[1] == '1') {
        AppendWhole(area, &len, textAt(entry->arg2Offset, entry->arg2Length));
        p += 2;
        continue;
      }
      if (p[1] == '^') {
        AppendWhole(area, &len, "^");
        p += 2;
        continue;
      }
      // Any other "^" stands for itself.
    }
    char one[3] = {*p, 0, 0};
    int w = 1;
    if (IsLeadByte(p)) {
      if (!p[1]) break;
      one[1] = p[1];
      w = 2;
    }
    int before = len;
    AppendWhole(area, &len, one);
    if (len == before) break;
    p += w;
  }
  return area;
}

namespace {

// Formats entries from the read cursor up to the next marker. The form for programs
// (FetchErrorText) ends every entry with a blank; the form a person reads puts each
// entry on its own line and leaves out a position prefix that only repeats the line
// above's.
int FetchEntries(int restart, char *buffer, int bufferSize, bool forPerson) {
  ErrorStack *s = Stack();
  if (!buffer || bufferSize <= 0) return 0;
  buffer[0] = 0;
  if (!s) return 0;
  if (restart) s->readCursor = 0;
  int any = 0;
  int len = 0;
  std::string previousPrefix;
  int index = s->readCursor;
  s->readCursor = static_cast<std::uint16_t>(s->readCursor + 1);
  while (index < kErrorEntries && s->entries[index].id != 0 &&
         s->entries[index].id != kErrorMarkerId) {
    const ErrorEntry &entry = s->entries[index];
    std::string text = FormatErrorEntry(&entry);
    std::string prefix = entry.prefixLength ? s->text + entry.prefixOffset : "";
    if (forPerson && !prefix.empty() && prefix == previousPrefix &&
        text.compare(0, prefix.size(), prefix) == 0)
      text.erase(0, prefix.size());
    previousPrefix = prefix;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    int separator = forPerson && any ? 1 : 0;
    int trailer = forPerson ? 0 : 1;
    if (len + separator + static_cast<int>(text.size()) + 1 >= bufferSize) {
      s->overflow = 1;
      break;
    }
    if (separator) buffer[len++] = '\n';
    any = 1;
    std::memcpy(buffer + len, text.data(), text.size());
    len += static_cast<int>(text.size());
    if (trailer && len + 1 < bufferSize) buffer[len++] = ' ';
    buffer[len] = 0;
    index = s->readCursor;
    s->readCursor = static_cast<std::uint16_t>(s->readCursor + 1);
  }
  if (s->overflow) {
    std::string lost = LoadResString(kMsgErrorsLost);
    if (forPerson && len > 0) lost.insert(0, 1, '\n');
    int limit = bufferSize - 1 < kErrorFormatArea - 1 ? bufferSize - 1 : kErrorFormatArea - 1;
    if (static_cast<int>(lost.size()) > limit) lost.resize(static_cast<size_t>(limit));
    int at = len;
    if (at + static_cast<int>(lost.size()) > bufferSize - 1)
      at = bufferSize - 1 - static_cast<int>(lost.size());
    std::memcpy(buffer + at, lost.data(), lost.size());
    buffer[at + static_cast<int>(lost.size())] = 0;
  }
  return any;
}

}  // namespace

int FetchErrorText(int restart, char *buffer, int bufferSize) {
  return FetchEntries(restart, buffer, bufferSize, false);
}

void PostPendingErrorMark() {
  ErrorStack *s = Stack();
  if (!s || s->postsSinceMark == 0) return;
  StoreEntry(0, kErrorMarkerId, nullptr, nullptr, true);
  s->postsSinceMark = 0;
}

int OnlyWarningsPosted() {
  ErrorStack *s = Stack();
  if (!s || g_errorCount == 0 || s->overflow) return 0;
  if (s->entries[0].id == 0 || s->entries[0].id == kErrorMarkerId) return 0;
  for (int i = 0; i < kErrorEntries && s->entries[i].id != 0 && s->entries[i].id != kErrorMarkerId; ++i)
    if (s->entries[i].severity > kSeverityWarning) return 0;
  return 1;
}

namespace {

// Severity 0: a note (what the user asked to learn, such as a check that passed).
constexpr int kSeverityNote = 0;

// 1 when entries are posted and every one of them is a note.
int OnlyNotesPosted() {
  ErrorStack *s = Stack();
  if (!OnlyWarningsPosted()) return 0;
  for (int i = 0; i < kErrorEntries && s->entries[i].id != 0 && s->entries[i].id != kErrorMarkerId; ++i)
    if (s->entries[i].severity > kSeverityNote) return 0;
  return 1;
}

}  // namespace

int ReportErrors(int onlyShow) {
  // A floating-point fault caught by the signal handler is shown here, outside it.
  ReportMathFault();
  ErrorContext ctx = CurrentContext();
  if (g_errorCount == 0) return 0;
  // A running program's OnError handler takes its errors whether errors are being shown
  // or kept for the caller. An error of the handler itself cannot go back to it: it is
  // told like any other, and the program ends.
  if (!onlyShow && ctx.runMode == 2 && ctx.hasFrame && !ctx.programTrapActive && g_handOver &&
      g_handOver())
    return 1;
  if (g_reportMode == 2) return 0;
  char buffer[2048];
  // Entries that are all warnings (an operation that made nothing, a part it left out)
  // are shown as a warning and leave the run's error count alone; notes alone (a check
  // the user asked for passed) are information, not a warning.
  const bool warningsOnly = OnlyWarningsPosted() != 0;
  const bool notesOnly = OnlyNotesPosted() != 0;
  if (FetchEntries(1, buffer, sizeof buffer, true)) {
    int code = GetErrorCode();
    ClearErrors();
    if (code != kMsgSilentFailure) {
      if (notesOnly) {
        ShowInfoBox(buffer);
      } else if (warningsOnly) {
        ShowWarningBox(buffer);
      } else {
        ++g_reportsShown;
        ShowErrorBox(buffer);
      }
    }
  }
  ClearErrors();
  return 0;
}

int SetErrorReportMode(int mode) {
  g_reportMode = mode == 2 ? 2 : 1;
  return 1;
}

int GetErrorReportMode() { return g_reportMode; }

unsigned ErrorReportsShown() { return g_reportsShown; }

}  // namespace cv
