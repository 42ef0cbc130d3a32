// Runs of "zodavozi --desktop" on the tests' display, worked from outside as a user works
// them: each run with a session bus of its own (the automation interface reached through
// gdbus), its frame found by xdotool, and the run ended with the test whatever becomes of it.
// One desktop at a time on the display (its pointer and keyboard focus are shared): each run
// holds the display's lock.
#pragma once

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace desktopdisplay {

// What a display test lacks to run: the tests' display (CV_TEST_DISPLAY) or one of the
// programs named; empty when nothing is missing.
std::string MissingForDisplayTest(const std::vector<std::string> &programs,
                                  const char *displayVariable = "CV_TEST_DISPLAY");

// A command's standard output, trailing line breaks and spaces cut.
std::string Shell(const std::string &command);
void Pause(int ms);
// A text in single quotes for the shell.
std::string Quoted(const std::string &text);
// A value of xdotool's --shell output ("WIDTH=360\nHEIGHT=..."); -1 when absent.
int GeometryValue(const std::string &shell, const std::string &name);

// The tests' display, taken for the life of the value: the keyboard's focus and the pointer
// are the display's, so two tests at once would work each other's windows.
class DisplayLock {
 public:
  explicit DisplayLock(const std::string &display);
  ~DisplayLock();
  DisplayLock(const DisplayLock &) = delete;
  DisplayLock &operator=(const DisplayLock &) = delete;

 private:
  int fd_ = -1;
};

// What a window manager sends when the user clicks a window's close box (WM_DELETE_WINDOW),
// sent to the window of that id on the display; false when the display could not be reached.
// The tests' display has no window manager to draw the box.
bool SendCloseRequest(const std::string &display, const std::string &windowId);

// A session bus of its own, stopped with the value.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus &) = delete;
  PrivateBus &operator=(const PrivateBus &) = delete;
  const std::string &Address() const { return address_; }

 private:
  std::string address_;
  int pid_ = 0;
};

// One run of the desktop, killed when the value goes unless it ended.
class DesktopRun {
 public:
  // Starts the launcher with "--desktop -nosplash" and the arguments on the display, with
  // standard input the null device and its errors into dir/<name>.err.
  DesktopRun(const std::string &display, const PrivateBus &bus, const std::string &dir, const std::string &name,
             const std::string &arguments = "");
  ~DesktopRun();
  DesktopRun(const DesktopRun &) = delete;
  DesktopRun &operator=(const DesktopRun &) = delete;

  pid_t Pid() const { return pid_; }
  // The frame's window id as xdotool gives it; empty when it did not come within 30 s.
  std::string WaitForFrame();
  // "xdotool " with the display, to go before a command.
  std::string Xdo() const;
  // "DISPLAY=<the run's display> ", to go before an X client's command.
  std::string Display() const;
  // "gdbus call" to the run's automation interface on its bus, to go before a method's name.
  std::string Gdbus() const;
  // An automation method called on the run's bus ("Do", "Eval") with the text, quoted for
  // the shell; what gdbus printed.
  std::string Call(const std::string &method, const std::string &text) const;
  // An expression's value as gdbus prints it ("('1',)"), asked until it is `want` or
  // the tries are over; the last answer.
  std::string WaitForValue(const std::string &expression, const std::string &want, int tries = 100) const;
  // Whether the run ended within the tries (tenths of a second); its exit status then.
  bool WaitForEnd(int tries, int *status);
  std::string Errors() const;

 private:
  std::string display_, busAddress_, log_;
  pid_t pid_ = -1;
};

// Windows of a run as a user meets them: a dialog of the title (an anchored pattern, such as
// '^Print$') once shown, activated and given a second to draw (empty when none came
// within 10 s); the run's windows shown now; a window of the run shown that was not among
// `before` and is not titled `except` (a list or grid a click opened; empty when none came
// within 10 s); a window's size in the display's pixels (false when it has none); a click
// of the pointer at a point of a window.
std::string WaitForDialogWindow(const DesktopRun &run, const std::string &title);
// Whether the window shows its picture drawn within about 10 s: more than one colour, and
// the same picture in two looks one after the other (its painting done).
bool WaitForDrawn(const DesktopRun &run, const std::string &window);
std::set<std::string> ShownWindowsOf(const DesktopRun &run);
std::string WaitForNewWindow(const DesktopRun &run, const std::set<std::string> &before, const std::string &except);
bool WindowSize(const DesktopRun &run, const std::string &window, int *width, int *height);
void ClickIn(const DesktopRun &run, const std::string &window, double x, double y);
// Whether the window of the run, or every shown window of the title (a pattern), went within
// 10 s.
bool WaitForWindowGone(const DesktopRun &run, const std::string &window);
bool WaitForTitleGone(const DesktopRun &run, const std::string &title);

// A run whose start is checked whole (the display, the tools, the bus, the frame and the
// automation interface answering), worked through its bus and xdotool; its folder is a fresh
// one of the name, and the lock, the bus and the run end with the value.
class DesktopSession {
 public:
  // On the display the variable names (CV_TEST_WM_DISPLAY: the one with a window manager).
  explicit DesktopSession(const std::string &name, const char *displayVariable = "CV_TEST_DISPLAY");
  ~DesktopSession();
  DesktopSession(const DesktopSession &) = delete;
  DesktopSession &operator=(const DesktopSession &) = delete;
  // Starts the run; false with the reason.
  bool Start(std::string *why);
  // A statement through the bus; its answer ("()" when it ran).
  std::string Do(const std::string &statement);
  // A statement that waits for the user (a dialog, a tool window): run in the background.
  void DoLater(const std::string &statement);
  // The same, the call's answer (or its error) put into the file once it came.
  void DoLater(const std::string &statement, const std::string &answerFile);
  std::string Eval(const std::string &expression);
  // An expression's value as a number ("('12.5',)"); NaN when it has none.
  double Number(const std::string &expression);
  std::string Xdo(const std::string &words);
  // "xdotool " with the display, to go before a command.
  std::string XdoCommand() const;
  // The newest shown window whose title matches; empty when none came within the time.
  std::string WaitForWindow(const std::string &title, int tenths = 100);
  // Whether the window shows its picture drawn (as the free function above).
  bool WaitForDrawn(const std::string &window);
  // A dialog of the title (a pattern) come, activated and drawn; empty when none came.
  std::string ActiveDialog(const std::string &title);
  // A click at a point of a dialog given in its template's units (the template's size
  // across and down), scaled to the window's size on the screen.
  void ClickInTemplate(const std::string &window, double x, double y, double across, double down);
  // Whether no shown window has the title (waiting a while for it to go).
  bool Gone(const std::string &title);
  // The screen into a PNG beside the test programs; true when one was written.
  bool Screenshot(const std::string &name);
  // Ends the run by its statement; true when it ended.
  bool End();
  const std::string &frame() const { return frame_; }
  const std::string &dir() const { return dir_; }
  std::string Log() const;

 private:
  std::string dir_, frame_, display_;
  const char *displayVariable_;
  // Declared in the order they start: the run ends first, then its bus, then the lock.
  std::unique_ptr<DisplayLock> lock_;
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<DesktopRun> run_;
};

}  // namespace desktopdisplay
