// The Lexaform statement window: placement (default, given, remembered across closing),
// running the current line or the selection, typing into it, the 65,535-character limit
// that drops the oldest lines, clearing and saving, and the statements that open,
// place and close it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/lexaform_window.h"
#include "menus/menu_records.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

std::vector<std::string> &g_printed = EchoedLines();

class Lexaform : public EchoingTest {
 protected:
  void TearDown() override {
    EchoingTest::TearDown();
    ResetLexaformWindowMemory();
  }
  static std::string Text() {
    EditBox *box = GetLexaformEditBox();
    if (!box) return "";
    std::string s(static_cast<std::size_t>(GetEditBoxTextLength(box)) + 1, '\0');
    s.resize(static_cast<std::size_t>(GetEditBoxText(box, s.data(), static_cast<int>(s.size()))));
    return s;
  }
  static void Key(int key) {
    WindowEvent e{};
    e.code = kEvKey;
    e.param1 = static_cast<std::uintptr_t>(key);
    DispatchWindowEvent(GetLexaformWindow(), &e);
  }
  static int Run(const char *statement) {
    ClearErrors();
    int ok = RunStatementQuiet(statement, 0);
    ClearErrors();
    return ok;
  }
};

TEST_F(Lexaform, FirstOpeningSitsAlongTheBottomOfTheDocumentArea) {
  ShowLexaformWindow(1);
  FwObject w = GetLexaformWindow();
  ASSERT_NE(w, 0);
  int area[4], r[4];
  GetDocumentArea(area);
  GetWinOuterRect(w, r);
  const int px = InchesToPixelsX(1.0), py = InchesToPixelsY(1.0);
  EXPECT_EQ(r[0], area[0] + px / 8);
  EXPECT_EQ(r[1], area[3] - 3 * py / 2);
  EXPECT_EQ(r[2], area[2] - px / 8);
  EXPECT_EQ(r[3], area[3] - py / 8);
  EXPECT_EQ(ShownTitle(w), "Lexaform");
  ShowLexaformWindow(-1);  // toggles it closed
  EXPECT_EQ(GetLexaformWindow(), 0);
}

TEST_F(Lexaform, WindowMenuCheckMarkAndTheMenuStateWhileActive) {
  ResetFwMenuState();
  ASSERT_EQ(Run("Open Window Lexaform"), 1);
  EXPECT_EQ(IsFwMenuCommandChecked(kLexaformMenuCommand), 1);
  // Activated, it greys what has nothing to act on while statements are typed.
  WindowEvent e{};
  e.code = kEvActivate;
  e.param1 = 1;
  const unsigned refreshes = GetFwMenuBarRefreshCount();
  DispatchWindowEvent(GetLexaformWindow(), &e);
  for (unsigned command : {112u, 111u, 307u, 114u, 206u, 207u, 303u})
    EXPECT_EQ(IsFwMenuCommandEnabled(command), 0) << command;
  EXPECT_STRNE(GetFwMenuCommandText(303), "");
  for (unsigned group : {1600u, 700u, 800u, 1000u, 900u}) EXPECT_EQ(IsFwMenuGroupEnabled(group), 0) << group;
  EXPECT_EQ(IsFwMenuGroupEnabled(1100), 1);
  EXPECT_EQ(GetFwMenuBarRefreshCount(), refreshes + 1);   // one refresh for all of it
  ASSERT_EQ(Run("Close Window Lexaform"), 1);
  EXPECT_EQ(IsFwMenuCommandChecked(kLexaformMenuCommand), 0);
  ResetFwMenuState();
}

TEST_F(Lexaform, ReopeningBringsBackPlacementAndTheStatementsPlaceIt) {
  ASSERT_EQ(Run("Set Window Lexaform Position (1, 0.5) Width 4 Height 2"), 1);
  ASSERT_NE(GetLexaformWindow(), 0);
  ASSERT_EQ(Run("Close Window Lexaform"), 1);
  EXPECT_EQ(GetLexaformWindow(), 0);
  double x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(GetLexaformPlacement(&x, &y, &w, &h));  // remembered while closed
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(w, 4.0);
  // Hide alone on a closed window does nothing and succeeds.
  ASSERT_EQ(Run("Set Window Lexaform Hide"), 1);
  EXPECT_EQ(GetLexaformWindow(), 0);
  ASSERT_EQ(Run("Open Window Lexaform"), 1);
  x = y = w = h = 0;
  ASSERT_TRUE(GetLexaformPlacement(&x, &y, &w, &h));
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(y, 0.5);
  EXPECT_DOUBLE_EQ(w, 4.0);
  EXPECT_DOUBLE_EQ(h, 2.0);
  // An open window is placed like any other.
  ASSERT_EQ(Run("Set Window 1002 Width 3"), 1);
  GetLexaformPlacement(&x, &y, &w, &h);
  EXPECT_DOUBLE_EQ(w, 3.0);
  EXPECT_DOUBLE_EQ(h, 2.0);
  ASSERT_EQ(Run("Set Window Lexaform Hide"), 1);
  EXPECT_EQ(GetLexaformWindow(), 0);
}

TEST_F(Lexaform, EnterRunsTheLineUnderTheCaretOrTheSelection) {
  ShowLexaformWindow(1);
  EditBox *box = GetLexaformEditBox();
  ASSERT_NE(box, nullptr);
  const std::string text = "Print 11\r\nPrint 22\r\nPrint 33";
  SetEditBoxText(box, text.c_str());
  // In the middle: exactly that line runs and the text is unchanged.
  SetEditBoxSelection(box, 13, 13);
  Key(13);
  ASSERT_EQ(g_printed, (std::vector<std::string>{"22"}));
  EXPECT_EQ(Text(), text);
  // On the last line: it runs and a new empty line follows, the caret at the end.
  SetEditBoxSelection(box, 22, 22);
  Key(13);
  EXPECT_EQ(g_printed.back(), "33");
  EXPECT_EQ(Text(), text + "\r\n");
  int first = 0, last = 0;
  GetEditBoxSelection(box, &first, &last);
  EXPECT_EQ(first, static_cast<int>(text.size()) + 2);
  // A selection over two lines runs as one statement text.
  SetEditBoxText(box, "Print 4 +\r\n 5\r\nPrint 0");
  SetEditBoxSelection(box, 0, 13);
  g_printed.clear();
  Key(13);
  EXPECT_EQ(g_printed, (std::vector<std::string>{"9"}));
}

TEST_F(Lexaform, TypedCharactersReplaceTheSelection) {
  ShowLexaformWindow(1);
  EditBox *box = GetLexaformEditBox();
  SetEditBoxText(box, "Print 1");
  SetEditBoxSelection(box, 6, 7);
  Key('7');
  Key(27);  // Esc is ignored
  Key('8');
  EXPECT_EQ(Text(), "Print 78");
  Key(13);
  EXPECT_EQ(g_printed.back(), "78");
}

TEST_F(Lexaform, AFullWindowDropsItsOldestLinesAndKeepsTheNewOne) {
  ShowLexaformWindow(1);
  char line[32];
  for (int i = 0; i < 7000; ++i) {
    std::snprintf(line, sizeof line, "line %04d", i);
    AppendLexaformWindowText(line);
  }
  const std::string t = Text();
  EXPECT_LE(t.size(), static_cast<std::size_t>(kLexaformTextLimit));
  EXPECT_GT(t.size(), static_cast<std::size_t>(kLexaformTextLimit) - 200);
  EXPECT_EQ(t.substr(t.size() - 11), "line 6999\r\n");
  EXPECT_EQ(t.rfind("line 0000", 0), std::string::npos);
  // Whole lines were dropped: the text starts at a line's beginning.
  EXPECT_EQ(t.rfind("line ", 0), 0u);
  // Closed: appending does nothing and fails nothing.
  ShowLexaformWindow(0);
  AppendLexaformWindowText("lost?");
  EXPECT_EQ(GetLexaformEditBox(), nullptr);
}

TEST_F(Lexaform, ClearAndSave) {
  ShowLexaformWindow(1);
  const std::string dir = cvtest::FreshFolder("lexaform_save");
  const std::string path = dir + "/typed.txt";
  AppendLexaformWindowText("Print 1");
  ASSERT_EQ(WriteLexaformText(path.c_str()), 1);
  EXPECT_EQ(cvtest::ReadWhole(path), "Print 1\r\n");
  EXPECT_EQ(LexaformCommand(kCmdLexaformClear), 0);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(LexaformCommand(999), 1);  // not its command
  // An empty window saves nothing and says so; the file is left as it was.
  ClearErrors();
  EXPECT_EQ(WriteLexaformText(path.c_str()), 0);
  ASSERT_GT(GetErrorStack()->postCount, 0u);
  EXPECT_EQ(GetErrorStack()->entries[0].id, 710u);
  EXPECT_EQ(cvtest::ReadWhole(path), "Print 1\r\n");
  // A folder that cannot be written: refused with a message, not a success.
  AppendLexaformWindowText("x");
  EXPECT_EQ(WriteLexaformText((dir + "/no/such/folder/f.txt").c_str()), 0);
}

// Save with its dialog cancelled writes no file, not even under the name it proposed.
TEST_F(Lexaform, SaveCancelledWritesNothing) {
  ShowLexaformWindow(1);
  const std::string dir = cvtest::FreshFolder("lexaform_cancel");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  AppendLexaformWindowText("Print 1");
  LexaformCommand(kCmdLexaformSave);  // no answer: the dialog is cancelled
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Lexaform, WindowInfoOfTheStatementWindow) {
  ASSERT_EQ(Run("Print WindowInfo(1002, 11)"), 1);
  EXPECT_EQ(g_printed.back(), "F");
  ShowLexaformWindow(1);
  ASSERT_EQ(Run("Print WindowInfo(1002, 11)"), 1);
  EXPECT_EQ(g_printed.back(), "T");
  ASSERT_EQ(Run("Print WindowInfo(1002, 3)"), 1);
  EXPECT_EQ(g_printed.back(), "1,002");  // Print groups thousands
  // The exit closes it with the others.
  CloseWindowsAtExit();
  EXPECT_EQ(GetLexaformWindow(), 0);
}

}  // namespace

TEST_F(Lexaform, FontOfSetWindowIsKeptAcrossReopening) {
  ASSERT_EQ(Run("Set Window Lexaform Font (\"Courier New\", 1, 14, 255)"), 1);
  EditBox *box = GetLexaformEditBox();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->font, nullptr);
  EXPECT_STREQ(box->font->faceName, "Courier New");
  EXPECT_EQ(box->font->pointSize, 14);
  ShowLexaformWindow(0);
  ShowLexaformWindow(1);
  box = GetLexaformEditBox();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->font, nullptr);
  EXPECT_STREQ(box->font->faceName, "Courier New");
  // A bad font clause changes nothing.
  EXPECT_EQ(Run("Set Window Lexaform Font (\"Arial\")"), 0);
  EXPECT_STREQ(GetLexaformEditBox()->font->faceName, "Courier New");
}

TEST_F(Lexaform, CopiedTextIsOnTheFrameworkClipboard) {
  EmptyFwClipboard();
  ShowLexaformWindow(1);
  EditBox *box = GetLexaformEditBox();
  SetEditBoxText(box, "Print 5");
  SetEditBoxSelection(box, 0, 5);
  auto command = [](std::uint32_t id) {
    WindowEvent e{};
    e.code = kEvCommand;
    e.param1 = kEvCommand;
    e.param2 = reinterpret_cast<std::uintptr_t>(&id);
    DispatchWindowEvent(GetLexaformWindow(), &e);
  };
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardText, nullptr));
  command(kEditCopy);
  EXPECT_TRUE(HasClipboardFormat(kFwClipboardText, nullptr));
  EXPECT_STREQ(GetClipboardText(), "Print");
  SetEditBoxSelection(box, 7, 7);
  command(kEditPaste);
  EXPECT_EQ(Text(), "Print 5Print");
  EmptyFwClipboard();
}

namespace {
namespace lexaform_window_test {

// Run Menu Command as a menu click runs it, with the statement window in front.
int RunMenu(unsigned id) {
  ClearErrors();
  const int ok = RunStatementQuiet(("Run Menu Command " + std::to_string(id)).c_str(), 0);
  ClearErrors();
  return ok;
}

}  // namespace lexaform_window_test
}  // namespace

// The Edit menu's Cut, Copy, Paste and Clear work on the statement text while the window
// is in front, and its menu shows them enabled with the texts of the window's own commands.
TEST_F(Lexaform, EditMenuCommandsWorkOnTheStatementText) {
  using lexaform_window_test::RunMenu;
  EmptyFwClipboard();
  ResetFwMenuState();
  ShowLexaformWindow(1);
  ActivateAppWindow(GetLexaformWindow());
  ASSERT_EQ(GetFrontWindow(), GetLexaformWindow());
  WindowEvent e{};
  e.code = kEvActivate;
  e.param1 = 1;
  DispatchWindowEvent(GetLexaformWindow(), &e);
  for (unsigned command : {202u, 203u, 204u, 205u}) EXPECT_EQ(IsMenuCommandShownEnabled(command), 1) << command;
  EXPECT_STREQ(GetFwMenuCommandText(203), "Copy");
  EXPECT_STREQ(GetFwMenuCommandText(204), "Paste");

  EditBox *box = GetLexaformEditBox();
  struct Case {
    unsigned command;
    int first, last;
    const char *text, *clipboard;
  };
  // Each starts from "Print 12345" with the clipboard holding "abc".
  const Case cases[] = {
      {202, 6, 11, "Print ", "12345"},        // Cut: copied, then taken out
      {203, 0, 5, "Print 12345", "Print"},    // Copy: the text stays
      {204, 6, 8, "Print abc345", "abc"},     // Paste replaces the selection
      {204, 11, 11, "Print 12345abc", "abc"}, // or goes in at the caret
      {205, 5, 11, "Print", "abc"},           // Clear leaves the clipboard alone
      {202, 3, 3, "Print 12345", "abc"},      // nothing selected: nothing cut or copied
  };
  for (const Case &c : cases) {
    SetEditBoxText(box, "Print 12345");
    SetEditBoxSelection(box, c.first, c.last);
    SetClipboardText("abc");
    EXPECT_EQ(RunMenu(c.command), 1) << c.command;
    EXPECT_EQ(Text(), c.text) << c.command << " " << c.first;
    EXPECT_STREQ(GetClipboardText(), c.clipboard) << c.command << " " << c.first;
  }
  // A copy replaces the whole clipboard: a window copied before is gone from it.
  SetClipboardFormatData(kFwClipboardNamed, "Corvane Window Workspace", "\x01\x00x", 4);
  SetEditBoxText(box, "Print 1");
  SetEditBoxSelection(box, 0, 5);
  EXPECT_EQ(RunMenu(203), 1);
  EXPECT_FALSE(HasClipboardFormat(kFwClipboardNamed, "Corvane Window Workspace"));
  EXPECT_STREQ(GetClipboardText(), "Print");
  EmptyFwClipboard();
  ResetFwMenuState();
}
