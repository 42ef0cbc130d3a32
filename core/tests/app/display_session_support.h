// The desktop on the tests' display, for the tests that work it as a user does: a run of
// "zodavozi --desktop" with a session bus of its own, statements through its automation
// bus, xdotool's real pointer and keys, and screenshots. One desktop at a time on the
// display (its pointer and keyboard focus are shared): each run holds the display's lock
// (apptest::LockTestDisplay).
#pragma once

#include <sys/types.h>

#include <string>

#include "desktop_display_support.h"

namespace displaytest {

using desktopdisplay::GeometryValue;
using desktopdisplay::Pause;
using desktopdisplay::Shell;

class DesktopRun {
 public:
  explicit DesktopRun(const std::string &name);
  ~DesktopRun();
  // Starts the run; false with the reason.
  bool Start(std::string *why);
  // A statement through the bus; its answer ("()" when it ran).
  std::string Do(const std::string &statement);
  // A statement that waits for the user (a dialog, a tool window): run in the background.
  void DoLater(const std::string &statement);
  std::string Eval(const std::string &expression);
  // An expression's value as a number ("('12.5',)"); NaN when it has none.
  double Number(const std::string &expression);
  std::string Xdo(const std::string &words);
  // The newest shown window whose title matches; empty when none came within the time.
  std::string WaitForWindow(const std::string &title, int tenths = 100);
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
  std::string dir_, xdo_, gdbus_, frame_, display_;
  pid_t app_ = -1;
  int bus_ = -1;
  int lock_ = -1;
};

}  // namespace displaytest
