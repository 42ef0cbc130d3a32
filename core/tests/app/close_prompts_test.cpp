// The save prompts before tables close: Close Table Interactive, Close All Interactive and
// the exit, answered by scripted answers. Save writes the edits into the table's files,
// Discard drops them, and Cancel (or a save that fails) keeps every table open with its
// edits and its files as they were; "save all" and "discard all" answer the rest of the
// walk without further prompts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "app_support.h"
#include "app/close_prompts.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/table_hooks.h"
#include "foundation/message_ids.h"
#include "statement_support.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"

namespace {

namespace fs = std::filesystem;

using cvtest::ReadWhole;

// A writable copy of the fixture's places table in a folder of its own; its path without
// the extension.
std::string CopyPlaces(const std::string &name) {
  const std::string tab = cvtest::CopyFixtureTable("world/places", cvtest::FreshFolder(name));
  return tab.substr(0, tab.size() - 4);
}

using cvtest::RunText;

std::string Errors() {
  std::string out;
  for (const auto &e : cvtest::PostedErrors()) out += std::to_string(e.id) + " " + e.arg1 + "; ";
  return out;
}

bool HasEdits(const char *alias) {
  cv::TableRecord *t = cv::FindTable(alias);
  return t && cv::GetTableEngineHooks().hasUnsavedEdits(t);
}

// Two edited copies of places, "a" and "b", each with a marker word in row 2.
struct TwoEditedTables {
  std::string a = CopyPlaces("a"), b = CopyPlaces("b");
  std::string aBytes, bBytes;
  TwoEditedTables() {
    aBytes = ReadWhole(a + ".dat");
    bBytes = ReadWhole(b + ".dat");
    EXPECT_EQ(RunText("Open Table \"" + a + ".tab\" As a"), 1) << Errors();
    EXPECT_EQ(RunText("Open Table \"" + b + ".tab\" As b"), 1) << Errors();
    EXPECT_EQ(RunText("Update a Set name = \"Qzalpha\" Where RowID = 2"), 1) << Errors();
    EXPECT_EQ(RunText("Update b Set name = \"Qzbeta\" Where RowID = 2"), 1) << Errors();
  }
  ~TwoEditedTables() {
    cv::SetSaveFailureStep(0);
    cv::CloseAllTables();
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cv::ClearErrors();
  }
  bool ASaved() const { return ReadWhole(a + ".dat").find("Qzalpha") != std::string::npos; }
  bool BSaved() const { return ReadWhole(b + ".dat").find("Qzbeta") != std::string::npos; }
  bool AUntouched() const { return ReadWhole(a + ".dat") == aBytes; }
  bool BUntouched() const { return ReadWhole(b + ".dat") == bBytes; }
};

void ScriptSaveChoice(int button) { cv::PushScriptedDialog({cv::kDialogSaveSeveral, {cv::FwPress(button)}}); }

// Close Table Interactive: the button box's three answers, and a save that fails.
TEST(ClosePrompts, CloseTableInteractiveSavesDiscardsOrKeeps) {
  struct Case {
    const char *what;
    int answer;       // button index: 0 Save, 1 Discard, 2 Cancel; -1 nobody answers
    bool saveFails;
    bool stillOpen, saved;
  };
  const Case cases[] = {
      {"save", 0, false, false, true},
      {"discard", 1, false, false, false},
      {"cancel", 2, false, true, false},
      {"failed save", 0, true, true, false},
      // A headless run with no answer for the prompt: cancelled like any unanswered
      // dialog, so nothing is written behind the user's back.
      {"unanswered", -1, false, true, false},
  };
  for (const Case &c : cases) {
    TwoEditedTables t;
    cvtest::TakeShownMessages();
    if (c.answer >= 0) cv::PushScriptedAnswer(c.answer);
    if (c.saveFails) cv::SetSaveFailureStep(1);
    // A failed save is the statement's failure, with the save's own errors.
    EXPECT_EQ(RunText("Close Table a Interactive"), c.saveFails ? 0 : 1) << c.what << ": " << Errors();
    cv::SetSaveFailureStep(0);
    if (c.saveFails) {
      EXPECT_TRUE(cv::HasError(cv::kMsgEditsNotSaved)) << c.what;
    }
    cv::ClearErrors();
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u) << c.what;
    EXPECT_NE(cvtest::TakeShownMessages().find("Save the changes to a"), std::string::npos) << c.what;
    EXPECT_EQ(cv::FindTable("a") != nullptr, c.stillOpen) << c.what;
    EXPECT_EQ(t.ASaved(), c.saved) << c.what;
    if (!c.saved) {
      EXPECT_TRUE(t.AUntouched()) << c.what;
    }
    // Kept open: the edits are still there, and saving them now works.
    if (c.stillOpen) {
      EXPECT_TRUE(HasEdits("a")) << c.what;
      EXPECT_EQ(RunText("Commit Table a"), 1) << c.what << ": " << Errors();
      EXPECT_TRUE(t.ASaved()) << c.what;
    }
    // The other table was never asked about.
    EXPECT_TRUE(HasEdits("b")) << c.what;
  }
}

// Without Interactive a program's Close Table closes at once, as it always did.
TEST(ClosePrompts, CloseTableWithoutInteractiveAsksNothing) {
  TwoEditedTables t;
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunText("Close Table a"), 1) << Errors();
  EXPECT_EQ(cv::FindTable("a"), nullptr);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  EXPECT_TRUE(t.AUntouched());
}

// Close All Interactive walks the tables with the several-tables choice.
TEST(ClosePrompts, CloseAllInteractiveWalksWithAnswersForAll) {
  struct Case {
    const char *what;
    std::vector<int> buttons;  // dialog 3621's buttons, in order
    bool saveFails;
    bool closed, aSaved, bSaved, aEdits, bEdits;
  };
  const Case cases[] = {
      // Save all: one choice answers both tables.
      {"save all", {cv::kChoiceSaveAll}, false, true, true, true, false, false},
      {"discard all", {cv::kChoiceDiscardAll}, false, true, false, false, false, false},
      {"save then discard", {cv::kChoiceSave, cv::kChoiceDiscard}, false, true, true, false, false, false},
      // Cancel at the first table: nothing changes and nothing closes.
      {"cancel", {cv::kChoiceCancel}, false, false, false, false, true, true},
      // Cancel at the second: the first was dealt with, but every table stays open.
      {"discard then cancel", {cv::kChoiceDiscard, cv::kChoiceCancel}, false, false, false, false, false, true},
      // A save that fails stops the walk as a Cancel does.
      {"failed save", {cv::kChoiceSaveAll}, true, false, false, false, true, true},
  };
  for (const Case &c : cases) {
    TwoEditedTables t;
    for (int b : c.buttons) ScriptSaveChoice(b);
    if (c.saveFails) cv::SetSaveFailureStep(1);
    EXPECT_EQ(RunText("Close All Interactive"), c.saveFails ? 0 : 1) << c.what << ": " << Errors();
    cv::SetSaveFailureStep(0);
    cv::ClearErrors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << c.what;
    EXPECT_EQ(cv::FindTable("a") == nullptr && cv::FindTable("b") == nullptr, c.closed) << c.what;
    if (!c.closed) {
      EXPECT_NE(cv::FindTable("a"), nullptr) << c.what;
      EXPECT_NE(cv::FindTable("b"), nullptr) << c.what;
    }
    EXPECT_EQ(t.ASaved(), c.aSaved) << c.what;
    EXPECT_EQ(t.BSaved(), c.bSaved) << c.what;
    if (!c.aSaved) {
      EXPECT_TRUE(t.AUntouched()) << c.what;
    }
    if (!c.bSaved) {
      EXPECT_TRUE(t.BUntouched()) << c.what;
    }
    if (!c.closed) {
      EXPECT_EQ(HasEdits("a"), c.aEdits) << c.what;
      EXPECT_EQ(HasEdits("b"), c.bEdits) << c.what;
    }
    EXPECT_EQ(cv::GetAnswerForAll(), 0) << c.what;
  }
}

// A table without edits is closed without a question.
TEST(ClosePrompts, TablesWithoutEditsAreNotAskedAbout) {
  std::string a = CopyPlaces("plain");
  ASSERT_EQ(RunText("Open Table \"" + a + ".tab\" As a"), 1) << Errors();
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunText("Close All Interactive"), 1);
  EXPECT_EQ(cv::FindTable("a"), nullptr);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
}

// Close All closes every table and every window: a layout whose frame showed a closed
// map, and one that never showed a table, go as well, so that a workspace opened after it
// does not land beside empty frames of the session before.
TEST(ClosePrompts, CloseAllClosesTheLayoutsToo) {
  auto documentWindows = [] {
    std::vector<int> types;
    cv::WindowCursor cursor;
    while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor))
      if (r->type == cv::kWinMap || r->type == cv::kWinBrowser || r->type == cv::kWinLayout ||
          r->type == cv::kWinGraph || r->type == cv::kWinCartLegend)
        types.push_back(r->type);
    return types;
  };
  for (const char *close : {"Close All", "Close All Interactive"}) {
    SCOPED_TRACE(close);
    std::string a = CopyPlaces("layouts");
    ASSERT_EQ(RunText("Open Table \"" + a + ".tab\" As a"), 1) << Errors();
    ASSERT_EQ(RunText("Map From a"), 1) << Errors();
    ASSERT_EQ(RunText("Browse * From a"), 1) << Errors();
    ASSERT_EQ(RunText("Layout"), 1) << Errors();
    ASSERT_EQ(RunText("Set CoordSys Layout Units \"in\""), 1) << Errors();
    ASSERT_EQ(RunText("Create Frame Into Window FrontWindow() (1, 1) (4, 3) From Window WindowID(1)"), 1) << Errors();
    ASSERT_EQ(RunText("Layout"), 1) << Errors();
    ASSERT_EQ(documentWindows().size(), 4u);
    cvtest::TakeShownMessages();
    // The framed layout changed since it was made: Close All Interactive warns first.
    const bool asks = std::string(close).find("Interactive") != std::string::npos;
    if (asks) cv::PushScriptedDialog({cv::kDialogWorkLoss, {cv::FwPress(4)}});
    EXPECT_EQ(RunText(close), 1) << Errors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(cv::FindTable("a"), nullptr);
    EXPECT_TRUE(documentWindows().empty()) << documentWindows().size() << " windows left, the first of type "
                                           << (documentWindows().empty() ? 0 : documentWindows().front());
    EXPECT_EQ(cvtest::TakeShownMessages(), "");
  }
}

// While a modal state is active nothing may close: message 3276, every table stays.
TEST(ClosePrompts, ModalStateRefusesTheWalk) {
  TwoEditedTables t;
  cvtest::TakeShownMessages();
  cv::SetModalState(true);
  EXPECT_EQ(cv::CloseAllTables(1), 0);
  cv::SetModalState(false);
  EXPECT_NE(cvtest::TakeShownMessages().find("tables were not closed"), std::string::npos);
  EXPECT_TRUE(HasEdits("a"));
  EXPECT_TRUE(HasEdits("b"));
}

// Work shown in windows that closing would lose: dialog 3622 before the walk.
int g_atRisk = 0;
int WorkAtRisk(cv::TableRecord *) { return g_atRisk; }

TEST(ClosePrompts, WindowWorkWarningComesFirst) {
  cv::CloseWarningHooks hooks;
  hooks.windowWorkAtRisk = WorkAtRisk;
  cv::SetCloseWarningHooks(hooks);
  g_atRisk = 1;
  {
    // Cancel at the warning: no save choice is even offered.
    TwoEditedTables t;
    cv::PushScriptedDialog({cv::kDialogWorkLoss, {cv::FwPress(2)}});
    ScriptSaveChoice(cv::kChoiceSaveAll);
    EXPECT_EQ(RunText("Close All Interactive"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 1u);
    EXPECT_TRUE(HasEdits("a"));
    EXPECT_TRUE(HasEdits("b"));
    cv::ClearScriptedDialogs();
  }
  {
    // Continue: the walk goes on.
    TwoEditedTables t;
    cv::PushScriptedDialog({cv::kDialogWorkLoss, {cv::FwPress(4)}});
    ScriptSaveChoice(cv::kChoiceSaveAll);
    EXPECT_EQ(RunText("Close All Interactive"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(cv::FindTable("a"), nullptr);
    EXPECT_TRUE(t.ASaved());
    EXPECT_TRUE(t.BSaved());
  }
  cv::SetCloseWarningHooks(cv::CloseWarningHooks{});
}

// The exit: a Cancel keeps the application running with every edit; the run goes on, and
// at the end of input the edits still pending are discarded with a message, never
// silently.
TEST(ClosePrompts, ExitCancelKeepsEverythingAndTheRunGoesOn) {
  std::string a = CopyPlaces("exit-a"), b = CopyPlaces("exit-b");
  std::string bBytes = ReadWhole(b + ".dat");
  ScriptSaveChoice(cv::kChoiceCancel);
  std::string input = "Open Table \"" + a + ".tab\" As a\n" + "Open Table \"" + b + ".tab\" As b\n" +
                      "Update a Set name = \"Qzalpha\" Where RowID = 2\n" +
                      "Update b Set name = \"Qzbeta\" Where RowID = 2\n" + "End Corvane Interactive\n" +
                      "Commit Table a\n";
  cvtest::TakeShownMessages();
  apptest::RunApp("", input);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(ReadWhole(a + ".dat").find("Qzalpha"), std::string::npos);
  EXPECT_EQ(ReadWhole(b + ".dat"), bBytes);
  EXPECT_NE(cvtest::TakeShownMessages().find("unsaved edits of b were discarded"), std::string::npos);
  EXPECT_TRUE(cv::IsExitDone());
}

TEST(ClosePrompts, ExitSaveAllSavesEveryTable) {
  std::string a = CopyPlaces("exit-a"), b = CopyPlaces("exit-b");
  ScriptSaveChoice(cv::kChoiceSaveAll);
  std::string input = "Open Table \"" + a + ".tab\" As a\n" + "Open Table \"" + b + ".tab\" As b\n" +
                      "Update a Set name = \"Qzalpha\" Where RowID = 2\n" +
                      "Update b Set name = \"Qzbeta\" Where RowID = 2\n" + "End Corvane Interactive\n";
  EXPECT_EQ(apptest::RunApp("", input), 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(ReadWhole(a + ".dat").find("Qzalpha"), std::string::npos);
  EXPECT_NE(ReadWhole(b + ".dat").find("Qzbeta"), std::string::npos);
}

}  // namespace
