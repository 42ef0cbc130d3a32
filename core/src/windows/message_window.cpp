// The message window (type 8): the floating tool window that receives Print output. It
// is made on first use, shows itself when text arrives, and closing it only hides it.
//
// Nothing printed is lost: every piece also goes to the echo sink (the terminal in a
// headless run, standard output until one is set), and when the window's text would pass
// its 65,535-character limit, the oldest lines are dropped and the window says that
// earlier text was trimmed, instead of refusing the new text.
#include <cstdio>
#include <string>

#include "foundation/charset.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

constexpr unsigned kResMessageTitle = 3216;
constexpr unsigned kResTrimmedNote = 45000;

struct MessageWindowRecord {
  ToolWindowCommon common{};
  std::string text;
  bool trimmed = false;
  bool cleared = false;
};

MessageEchoSink g_echo = nullptr;

MessageWindowRecord *RecordOf(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  return r && r->type == kWinMessage ? static_cast<MessageWindowRecord *>(r->typeRecord) : nullptr;
}

void Echo(const char *text) {
  if (g_echo) {
    g_echo(text);
    return;
  }
  std::string utf8 = SystemToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Keeps the text within the limit: whole lines are dropped from the front and the note
// that says so leads what is left.
void Trim(MessageWindowRecord *m) {
  if (m->text.size() <= static_cast<std::size_t>(kMessageWindowLimit)) return;
  std::string note = LoadResString(kResTrimmedNote);
  note += "\r\n";
  std::size_t keep = kMessageWindowLimit - note.size();
  std::size_t from = m->text.size() - keep;
  std::size_t eol = m->text.find("\r\n", from);
  if (eol != std::string::npos) {
    from = eol + 2;
  } else {
    // No line break left to cut at: cut at a character boundary.
    std::size_t i = 0;
    while (i < from) i += IsLeadByte(&m->text[i]) && i + 1 < m->text.size() ? 2 : 1;
    from = i;
  }
  m->text = note + m->text.substr(from);
  m->trimmed = true;
}

int HandleMessageWindowEvent(FwObject window, WindowEvent *event, void **) {
  switch (event->code) {
    case kEvClose:
      // Closing only hides it; the text stays for the next Print.
      ShowMessageWindow(0);
      return 1;
    case kEvCommand: case kEvKey: case kEvMouseUp: {
      FwObject front = GetFrontWindow();
      if (front && front != window) DispatchWindowEvent(front, event);
      else DocWindowDefaultEvent(0, event, nullptr);
      return 1;
    }
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

void PrintSink(const char *text) { AppendMessageText(text, 1); }

}  // namespace

MessageEchoSink SetMessageEchoSink(MessageEchoSink sink) {
  MessageEchoSink old = g_echo;
  g_echo = sink;
  return old;
}

FwObject CreateMessageWindow() {
  if (FwObject w = GetSingleWindow(kSingleMessage)) {
    if (FwObjectExists(w) && IsWindowInList(w)) return w;
    // The framework was shut down under it (tests): its record goes, a new one is made.
    UnregisterWindow(w);
    SetSingleWindow(kSingleMessage, 0);
  }
  auto *m = new MessageWindowRecord;
  AppWindowCreate a;
  int area[4];
  GetDocumentArea(area);
  // Along the bottom right of the document area, 250 x 88 pixels, as a tool window.
  a.rect[0] = area[2] - 250;
  a.rect[1] = area[3] - 88;
  a.rect[2] = area[2];
  a.rect[3] = area[3];
  a.title = LoadResString(kResMessageTitle);
  a.kind = 7;
  a.document = 0;
  a.styleX = 0;
  a.background = 0xFFFFFF;
  a.type = kWinMessage;
  a.typeRecord = m;
  FwObject w = CreateAppWindow(&a);
  if (!w) {
    delete m;
    return 0;
  }
  SetSingleWindow(kSingleMessage, w);
  ShowWin(w, 0);
  return w;
}

void ReleaseMessageWindowRecord(AppWindowRecord *r) {
  if (!r || r->type != kWinMessage) return;
  delete static_cast<MessageWindowRecord *>(r->typeRecord);
  r->typeRecord = nullptr;
}

void ShowMessageWindow(int mode) {
  FwObject w = CreateMessageWindow();
  if (!w) return;
  int show = mode == -1 ? !IsAppWindowShown(w) : mode;
  ShowToolWindow(w, show ? 1 : 0);
}

ToolWindowCommon *MessageWindowCommon(AppWindowRecord *r) {
  if (!r || r->type != kWinMessage || !r->typeRecord) return nullptr;
  return &static_cast<MessageWindowRecord *>(r->typeRecord)->common;
}

void AppendMessageText(const char *text, int flags) {
  if (!text) text = "";
  // The terminal gets every piece, whatever the window can hold.
  Echo(text);
  FwObject w = CreateMessageWindow();
  MessageWindowRecord *m = RecordOf(w);
  if (!m) return;
  m->cleared = false;
  std::string rest;
  for (const char *p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 9) {
      rest += ' ';
    } else if (c == 12) {
      m->text.clear();
      m->trimmed = false;
      rest.clear();
      m->cleared = true;
    } else if (c == 13) {
      rest += "\r\n";
      if (p[1] == '\n') ++p;
    } else if (c == 10) {
      rest += "\r\n";
    } else {
      rest += static_cast<char>(c);
    }
  }
  if (!m->text.empty() && (flags & 1) && !m->cleared) m->text += "\r\n";
  m->text += rest;
  Trim(m);
  if (!IsAppWindowShown(w) && !m->text.empty()) ShowMessageWindow(1);
}

const char *GetMessageWindowText() {
  MessageWindowRecord *m = RecordOf(GetSingleWindow(kSingleMessage));
  return m ? m->text.c_str() : "";
}

void InstallMessageWindow() {
  SetWindowTypeHandler(kWinMessage, HandleMessageWindowEvent);
  SetMessageWindowSink(PrintSink);
}

}  // namespace cv
