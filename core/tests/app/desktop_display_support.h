// Runs of "zodavozi --desktop" on the tests' display, worked from outside as a user works
// them: each run with a session bus of its own (the automation interface reached through
// gdbus), its frame found by xdotool, and the run ended with the test whatever becomes of it.
#pragma once

#include <sys/types.h>

#include <string>

namespace desktopdisplay {

// A command's standard output, trailing line breaks and spaces cut.
std::string Shell(const std::string &command);
void Pause(int ms);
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

}  // namespace desktopdisplay
