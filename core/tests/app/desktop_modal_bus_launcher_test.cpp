// Callers on the bus while the desktop waits for its user: "zodavozi --desktop" fed a
// statement that fails (its error box stays up until the user closes it) and then a menu
// command that opens the Line Style dialog. While the box or the dialog is up, automation
// calls and DDE requests are answered at once with the busy error and run nothing, also
// while the dialog is one that another client's call opened; once the user closed them, the
// same calls are answered as ever. A client's property Set whose work opens the dialog holds
// nobody either.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_modal_bus_launcher_test {

using namespace desktopdisplay;

constexpr const char *kAutomationBusy = "org.corvane.Error.E5967";
constexpr const char *kDdeBusy = "org.corvane.Dde.Error.Busy";
constexpr const char *kBusyText = "Corvane is busy";

// What gdbus printed for a call (its error too), given ten seconds: a call left unanswered
// ends in gdbus's own time-out, which is no busy answer.
std::string Answer(const std::string &call) { return Shell(call + " 2>&1"); }

TEST(DesktopModalBus, CallsAreAnsweredBusyWhileABoxOrDialogWaits) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  const std::string dir = cvtest::FreshFolder("desktop_modal_bus");
  const std::string statements = dir + "/statements.txt";
  cvtest::WriteWhole(statements, "Open Table \"" + dir + "/nowhere.tab\"\nRun Menu Command 501\n");
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  DesktopRun run(display, bus, dir, "run", "< " + Quoted(statements));
  ASSERT_GT(run.Pid(), 0);
  ASSERT_FALSE(run.WaitForFrame().empty()) << run.Errors();
  std::string automation = run.Gdbus();
  automation.replace(automation.find("--timeout 60"), 12, "--timeout 10");
  std::string properties = automation;
  properties.replace(properties.find("org.corvane.ICorvane2."), 22, "org.freedesktop.DBus.Properties.");
  const std::string dde = "DBUS_SESSION_BUS_ADDRESS=" + Quoted(bus.Address()) +
                          " gdbus call --session --dest org.corvane.Dde.corvane.system --object-path /org/corvane/Dde"
                          " --timeout 10 --method org.corvane.Dde.";
  const std::string made = dir + "/made.tab";
  const std::string create = "Create Table made (n Integer) File \"" + made + "\"";

  const std::string box = WaitForDialogWindow(run, "^Error$");
  ASSERT_FALSE(box.empty()) << "no error box came\n" << run.Errors();
  struct Case {
    const char *what;
    std::string call, error;
  };
  const Case whileBox[] = {
      {"Eval", automation + "Eval '1+2'", kAutomationBusy},
      {"Do", automation + "Do " + Quoted(create), kAutomationBusy},
      {"a property", properties + "Get org.corvane.ICorvane2 Version", kAutomationBusy},
      {"a DDE request", dde + "Request 1 '1+2'", kDdeBusy},
  };
  auto expectBusy = [&](const char *holder) {
    for (const Case &c : whileBox) {
      const std::string answer = Answer(c.call);
      EXPECT_NE(answer.find(c.error), std::string::npos) << c.what << " while " << holder << " is up: " << answer;
      EXPECT_NE(answer.find(kBusyText), std::string::npos) << c.what << ": " << answer;
    }
  };
  expectBusy("the box");
  // A conversation is still begun: only what would run anything waits.
  const std::string connected = Answer(dde + "Connect System");
  EXPECT_EQ(connected.rfind("(", 0), 0u) << connected;
  // The box is the user's to close; the menu command after the statement then opens its dialog.
  Shell(run.Xdo() + "windowfocus --sync " + box + " 2>/dev/null");
  Shell(run.Xdo() + "key Return");
  const std::string dialog = WaitForDialogWindow(run, "^Line Style$");
  ASSERT_FALSE(dialog.empty()) << "no Line Style dialog came\n" << run.Errors();
  for (const std::string &call : {automation + "Eval '1+2'", automation + "Do " + Quoted(create)}) {
    const std::string answer = Answer(call);
    EXPECT_NE(answer.find(kAutomationBusy), std::string::npos) << "while the dialog is up: " << answer;
  }
  Shell(run.Xdo() + "windowfocus --sync " + dialog + " 2>/dev/null");
  Shell(run.Xdo() + "key Escape");
  EXPECT_TRUE(WaitForTitleGone(run, "^Line Style$")) << "the dialog stayed open";
  // A client's own call opens the dialog: the other callers are answered busy at once too,
  // not left waiting past their time-outs for calls that would run once it closed.
  const std::string opener = dir + "/opener.txt";
  Shell(run.Gdbus() + "Do 'Run Menu Command 501' > " + Quoted(opener) + " 2>&1 &");
  const std::string own = WaitForDialogWindow(run, "^Line Style$");
  ASSERT_FALSE(own.empty()) << "the call opened no Line Style dialog\n" << run.Errors();
  expectBusy("a caller's dialog");
  Shell(run.Xdo() + "windowfocus --sync " + own + " 2>/dev/null");
  Shell(run.Xdo() + "key Escape");
  EXPECT_TRUE(WaitForTitleGone(run, "^Line Style$")) << "the dialog stayed open";
  for (int i = 0; i < 100 && cvtest::ReadWhole(opener).empty(); ++i) Pause(100);
  EXPECT_EQ(cvtest::ReadWhole(opener), "()\n") << "the call that opened the dialog";
  // A client's property Set whose work opens the dialog (the map generator's workspace runs
  // the menu command): it runs as the calls do, the other callers are answered busy at once,
  // and the Set is answered once the dialog closes.
  const std::string workspace = dir + "/dialog.wor";
  cvtest::WriteWhole(workspace, "!Workspace\n!Version 950\n!Charset WindowsLatin1\nRun Menu Command 501\n");
  const std::string generator = Answer(run.Gdbus() + "CVMapGen");
  const std::size_t quote = generator.find('\'');
  ASSERT_NE(quote, std::string::npos) << generator;
  std::string setter = properties;
  setter.replace(setter.find("/org/corvane/Application"), 24,
                 generator.substr(quote + 1, generator.find('\'', quote + 1) - quote - 1));
  setter.replace(setter.find("--timeout 10"), 12, "--timeout 60");
  const std::string set = dir + "/set.txt";
  Shell(setter + "Set org.corvane.ICVMapGen Workspace " + Quoted("<'" + workspace + "'>") + " > " + Quoted(set) +
        " 2>&1 &");
  const std::string byProperty = WaitForDialogWindow(run, "^Line Style$");
  ASSERT_FALSE(byProperty.empty()) << "the property's workspace opened no Line Style dialog\n" << run.Errors();
  expectBusy("a property's dialog");
  Shell(run.Xdo() + "windowfocus --sync " + byProperty + " 2>/dev/null");
  Shell(run.Xdo() + "key Escape");
  EXPECT_TRUE(WaitForTitleGone(run, "^Line Style$")) << "the dialog stayed open";
  for (int i = 0; i < 100 && cvtest::ReadWhole(set).empty(); ++i) Pause(100);
  EXPECT_EQ(cvtest::ReadWhole(set), "()\n") << "the Set that opened the dialog";
  // Nothing of the refused calls ran; now they run.
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_EQ(run.WaitForValue("1+2", "('3',)"), "('3',)");
  EXPECT_EQ(Answer(automation + "Do " + Quoted(create)), "()");
  EXPECT_TRUE(std::filesystem::exists(made));
  Answer(automation + "Do 'End Corvane'");
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(100, &status)) << "the run did not end";
}

}  // namespace desktop_modal_bus_launcher_test
}  // namespace
