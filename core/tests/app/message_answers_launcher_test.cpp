// Message boxes with a choice answered from the answers file of a batch run: Ask() in a
// statement and the confirmation of Set Clip Region, each box taking the button its
// answer names; answers that do not fit are errors naming their line.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {

namespace message_answers_launcher_test {

struct BatchRun {
  std::string dir;
  apptest::ProcessResult result;
};

// The answers (none when empty) and the statements, "@DIR@" standing for the run's folder.
BatchRun RunBatch(const std::string &name, const std::string &answers, std::string statements) {
  BatchRun r;
  r.dir = cvtest::FreshFolder(name);
  const std::string states = cvtest::CopyFixtureTable("us/states", r.dir);
  for (std::size_t at = statements.find("@DIR@"); at != std::string::npos; at = statements.find("@DIR@"))
    statements.replace(at, 5, r.dir);
  std::string args;
  if (!answers.empty()) {
    cvtest::WriteWhole(r.dir + "/answers.txt", answers);
    args = "--answers answers.txt";
  }
  r.result = apptest::RunLauncher(args, "Open Table \"" + states + "\" As states\n" + statements, "", r.dir);
  return r;
}

// The clip region the saved workspace gives the map: its "Create Region" line.
std::string SavedClipRegion(const std::string &workspace) {
  const std::string text = cvtest::ReadWhole(workspace);
  const std::size_t at = text.find("Create Region Into Variable TempClipObject");
  if (at == std::string::npos) return "(no clip region)";
  return text.substr(at, text.find('\n', at) - at);
}

const char kClipTwice[] =
    "Map From states\n"
    "Select * From states Where name = \"Utah\"\n"
    "Run Menu Command 812\n"
    "Select * From states Where name = \"Ohio\"\n"
    "Run Menu Command 812\n"
    "Save Workspace As \"@DIR@/clip.wor\"\n";

// Ask() takes the button named by its label or its number, and Set Clip Region's
// question (text 3810) is answered Replace: the map's clip region becomes Ohio (three
// polygons) instead of staying Utah (one).
TEST(MessageAnswersLauncher, AskAndSetClipRegionTakeTheAnsweredButton) {
  BatchRun r = RunBatch("message_answers_replace",
                   "# Ask() by the start of its text, then by its whole text\n"
                   "message \"go ON\"\npress \"no\"\n"
                   "message \"Keep the layer?\"\npress 1\n"
                   "message 3810\npress \"Replace\"\n",
                   std::string("Print Ask(\"Go on?\", \"Yes\", \"No\")\n"
                               "Print Ask(\"Keep the layer?\", \"Keep\", \"Drop\")\n") +
                       kClipTwice);
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.result.out, "F\nT\n") << r.result.err;
  EXPECT_EQ(SavedClipRegion(r.dir + "/clip.wor"), "Create Region Into Variable TempClipObject  3") << r.result.err;
  EXPECT_EQ(r.result.err.find("took its button"), std::string::npos) << r.result.err;

  // Unanswered, each box takes its first button as before, and a note says which.
  BatchRun plain = RunBatch("message_answers_none", "", std::string("Print Ask(\"Go on?\", \"Yes\", \"No\")\n") + kClipTwice);
  EXPECT_EQ(plain.result.status, 0) << plain.result.err;
  EXPECT_EQ(plain.result.out, "T\n") << plain.result.err;
  EXPECT_EQ(SavedClipRegion(plain.dir + "/clip.wor"), "Create Region Into Variable TempClipObject  1");
  const std::string messages = apptest::MessageTexts(plain.result.err);
  EXPECT_NE(messages.find("Message box \"Go on?\" took its button \"Yes\": no answer was given for it."),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("Message box \"The map has a clip region already. Replace it with the selected "
                          "object?\" took its button \"Cancel\": no answer was given for it."),
            std::string::npos)
      << messages;
}

// A yes/no question of the system's (Save Workspace's file already there, text 3303 with
// the file's name in it) answered by its text id: No keeps the file and leaves the dialog
// open (the dialog's answer cancels it then), Yes replaces it.
TEST(MessageAnswersLauncher, AYesNoQuestionTakesItsAnswerByTextId) {
  for (const char *button : {"no", "Yes"}) {
    SCOPED_TRACE(button);
    const std::string after = button[0] == 'n' ? "cancel\n" : "";
    const std::string name = std::string("message_answers_yes_no_") + button;
    const std::string dir = cvtest::FreshFolder(name);
    cvtest::WriteWhole(dir + "/chosen.wor", "old");
    BatchRun r = RunBatch(name,
                          "dialog 2582\ntype 1152 \"" + dir + "/chosen.wor\"\nok\n" + after + "message 3303\npress \"" + button +
                              "\"\n",
                          "Run Menu Command 109\n");
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_EQ(r.result.err.find("took its button"), std::string::npos) << r.result.err;
    EXPECT_EQ(r.result.err.find("answer(s)"), std::string::npos) << r.result.err;
    const std::string text = cvtest::ReadWhole(dir + "/chosen.wor");
    if (button[0] == 'n') EXPECT_EQ(text, "old");
    else EXPECT_NE(text.find("!Workspace"), std::string::npos) << text;
  }
}

// Answers that do not fit the box that opens: the box takes its first button, the error
// names the line, and the run ends with status 1.
TEST(MessageAnswersLauncher, AnAnswerThatDoesNotFitIsAnErrorNamingItsLine) {
  const struct {
    const char *name, *answers, *statements, *out, *error;
  } kCases[] = {
      {"message_answers_other_box", "message \"Delete the layer\"\npress 2\n", "Print Ask(\"Go on?\", \"Yes\", \"No\")\n",
       "T\n",
       "Message box \"Go on?\" took its button \"Yes\": the next answer (line 1 of answers.txt) is for message "
       "\"Delete the layer\"."},
      {"message_answers_no_label", "\n\nmessage \"Go on\"\npress \"Maybe\"\n", "Print Ask(\"Go on?\", \"Yes\", \"No\")\n",
       "T\n", "Message box \"Go on?\" took its button \"Yes\": it has no button \"Maybe\" (line 4 of answers.txt)."},
      {"message_answers_no_number", "message \"Go on\"\npress 3\n", "Print Ask(\"Go on?\", \"Yes\", \"No\")\n", "T\n",
       "Message box \"Go on?\" took its button \"Yes\": it has no button 3 (line 2 of answers.txt)."},
      {"message_answers_unused", "message \"Go on\"\npress 2\nmessage 3810\npress 2\n",
       "Print Ask(\"Go on?\", \"Yes\", \"No\")\n", "F\n",
       "1 answer(s) in answers.txt were not used; the first, at line 3, is for message 3810."},
      // A dialog that opens where a box's answer waits is cancelled; the answer stays.
      {"message_answers_dialog_first", "message 3810\npress 2\n", "Run Menu Command 102\n", "",
       "the next answer (line 1 of answers.txt) is for message 3810."},
  };
  for (const auto &c : kCases) {
    BatchRun r = RunBatch(c.name, c.answers, c.statements);
    EXPECT_EQ(r.result.status, 1) << c.name << "\n" << r.result.err;
    EXPECT_EQ(r.result.out, c.out) << c.name << "\n" << r.result.err;
    EXPECT_NE(apptest::MessageTexts(r.result.err).find(c.error), std::string::npos) << c.name << "\n"
                                                                                    << r.result.err;
  }
}

// A malformed message answer refuses the whole file before anything runs.
TEST(MessageAnswersLauncher, AMalformedMessageAnswerRefusesTheFile) {
  BatchRun r = RunBatch("message_answers_malformed", "message 3810\npress \"Replace\"\npress 1\n",
                   "Print Ask(\"Go on?\", \"Yes\", \"No\")\n");
  EXPECT_EQ(r.result.status, 1) << r.result.err;
  EXPECT_EQ(r.result.out, "");
  EXPECT_NE(r.result.err.find("answers.txt is not usable (line 3): The answer for a message box is one press line."),
            std::string::npos)
      << r.result.err;
}

}  // namespace message_answers_launcher_test

}  // namespace
