// The progress meter on a terminal: one line on standard error with the title, a bar,
// the percentage and the elapsed time, redrawn a few times a second at most and erased
// when the meter closes. Nothing is written when standard error is not a terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/mbstring.h"
#include "platform/framework/framework.h"
#include "dialogs/progress_meter.h"

namespace cv {

namespace {

struct TerminalBar {
  int mode = -1;
  bool shown = false;
  std::string title;
  std::uint32_t start = 0;
  std::uint32_t lastDraw = 0;
  int percent = 0;
};

TerminalBar &Bar() {
  static TerminalBar *b = new TerminalBar;
  return *b;
}

constexpr std::uint32_t kRedrawHundredths = 25;

bool Enabled() {
  auto &b = Bar();
  if (b.mode >= 0) return b.mode == 1;
  return ::isatty(2) == 1;
}

int TerminalWidth() {
  winsize ws{};
  if (::ioctl(2, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20) return ws.ws_col;
  return 80;
}

void Draw() {
  auto &b = Bar();
  char line[512];
  long seconds = static_cast<long>((DialogTicks() - b.start) / 100);
  FormatTerminalProgressLine(b.title.c_str(), b.percent, seconds, TerminalWidth(), line,
                             sizeof line);
  std::string out = "\r";
  out += line;
  out += "\x1b[K";
  FwWriteStderr(out.c_str());
  b.lastDraw = DialogTicks();
}

}  // namespace

void SetTerminalProgressMode(int mode) { Bar().mode = mode; }

void FormatTerminalProgressLine(const char *title, int percent, long seconds, int width,
                                char *out, int size) {
  if (!out || size <= 0) return;
  percent = std::clamp(percent, 0, 100);
  if (seconds < 0) seconds = 0;
  char tail[48];
  std::snprintf(tail, sizeof tail, " %3d%%  %ld:%02ld", percent, seconds / 60, seconds % 60);
  int room = width - 1 - static_cast<int>(std::strlen(tail));
  // The title takes at most a third of the line; the bar gets the rest.
  char name[256];
  strcpyn(name, title ? title : "", sizeof name);
  int titleRoom = std::max(0, room / 3);
  if (static_cast<int>(std::strlen(name)) > titleRoom)
    strcpyn(name, title ? title : "", static_cast<std::size_t>(titleRoom) + 1);
  int bar = room - static_cast<int>(std::strlen(name)) - 3;
  if (bar < 4) bar = 4;
  if (bar > 60) bar = 60;
  int filled = bar * percent / 100;
  std::string text = name;
  if (!text.empty()) text += ' ';
  text += '[';
  text.append(static_cast<std::size_t>(filled), '#');
  text.append(static_cast<std::size_t>(bar - filled), '-');
  text += ']';
  text += tail;
  strcpyn(out, text.c_str(), static_cast<std::size_t>(size));
}

void TerminalProgressBegin(const char *title) {
  auto &b = Bar();
  b.title = title ? title : "";
  b.start = DialogTicks();
  b.percent = 0;
  b.shown = Enabled();
  if (b.shown) Draw();
}

void TerminalProgressUpdate(int percent, int force) {
  auto &b = Bar();
  if (!b.shown) return;
  b.percent = percent;
  if (force || DialogTicks() - b.lastDraw >= kRedrawHundredths) Draw();
}

void TerminalProgressEnd() {
  auto &b = Bar();
  if (!b.shown) return;
  b.shown = false;
  FwWriteStderr("\r\x1b[K");
}

bool IsTerminalProgressShown() { return Bar().shown; }

}  // namespace cv
