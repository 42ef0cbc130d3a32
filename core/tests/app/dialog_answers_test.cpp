// The reader of answers files: the steps each line gives, and the line and reason of
// every malformed file (nothing is taken from a file that is refused).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "foundation/message_ids.h"

namespace {

using namespace cv;

// Turns one parsed step into a short string, so that a test can compare a whole list of steps at
// once and a failure prints readable text. Each kind reads only the fields named in its case: a
// command its id, a key its value, an item its id and value, typed or set text its id and text.
std::string Describe(const FwScriptStep &s) {
  switch (s.kind) {
    case kFwStepCommand: return "press " + std::to_string(s.id);
    case kFwStepKey: return "key " + std::to_string(s.value);
    case kFwStepSelect: return "item " + std::to_string(s.id) + " " + std::to_string(s.value);
    // The brackets make blanks at the ends of the text visible: type 6 with a quoted value gives
    // "type 6 [  12 ]".
    case kFwStepText: return "type " + std::to_string(s.id) + " [" + s.text + "]";
    case kFwStepValue: return "set " + std::to_string(s.id) + " [" + s.text + "]";
    // A kind with no case here becomes "?", which matches none of the expected strings, so the
    // comparison fails.
    default: return "?";
  }
}

// One text mixes what the reader must accept: a byte order mark, both kinds of line end, words in
// any case, and bare and quoted values. Blanks around a bare value are dropped and those inside
// quotes are kept; a doubled quote stands for one, and "" is an empty value, not a missing one.
TEST(DialogAnswersFile, EachLineGivesItsStep) {
  const std::string text =
      "\xEF\xBB\xBF# Buffer the selection by 25 miles\r\n"
      "dialog 1910\r\n"
      "  set 4   25  \r\n"
      "SET 5 mi\n"
      "item 7 0\n"
      "type 6 \"  12 \"\n"
      "set 9 \"say \"\"cheese\"\"\"\n"
      "set 10 \"\"\n"
      "press 12\n"
      "\n"
      "Ok\n"
      "dialog \"Data Aggregation\"\n"
      "cancel\n";
  std::vector<DialogAnswer> answers;
  DialogAnswersFault fault;
  ASSERT_TRUE(ParseDialogAnswers(text, &answers, &fault)) << fault.line << " " << fault.message;
  // An assertion, not an expectation, because the lines below index both answers.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].dialogId, 1910u);
  EXPECT_EQ(answers[0].title, "");
  EXPECT_EQ(answers[0].line, 2);
  std::vector<std::string> steps;
  for (const FwScriptStep &s : answers[0].steps) steps.push_back(Describe(s));
  // The last entry comes from the line "Ok", which gives the same kind of step as a press line,
  // with id 1.
  EXPECT_EQ(steps, (std::vector<std::string>{"set 4 [25]", "set 5 [mi]", "item 7 0", "type 6 [  12 ]",
                                             "set 9 [say \"cheese\"]", "set 10 []", "press 12", "press 1"}));
  EXPECT_EQ(answers[0].stepLines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 11}));
  // A dialog is named by its id or its title, and the one not given stays 0 or empty.
  EXPECT_EQ(answers[1].dialogId, 0u);
  EXPECT_EQ(answers[1].title, "Data Aggregation");
  ASSERT_EQ(answers[1].steps.size(), 1u);
  EXPECT_EQ(Describe(answers[1].steps[0]), "key 27");  // Cancel is Esc

  // Only comments and blank lines: no answers, and nothing wrong.
  answers.clear();
  EXPECT_TRUE(ParseDialogAnswers("# nothing yet\n\n", &answers, &fault));
  EXPECT_TRUE(answers.empty());
}

// Message box answers stand between two dialog answers here, which shows that the file's order is
// kept and that the last dialog line starts an ordinary answer again.
TEST(DialogAnswersFile, AMessageBoxAnswerNamesItsBoxAndButton) {
  const std::string text =
      "dialog 1910\nok\n"
      "MESSAGE 3810\n  Press \"Replace\"  \n"
      "message \"Keep the \"\"clip\"\" object?\"\npress 2\n"
      "dialog 6280\ncancel\n";
  std::vector<DialogAnswer> answers;
  DialogAnswersFault fault;
  ASSERT_TRUE(ParseDialogAnswers(text, &answers, &fault)) << fault.line << " " << fault.message;
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_FALSE(answers[0].messageBox);
  // The two rows use opposite forms: the first names the box by id and the button by label, the
  // second the box by text and the button by number. The form not used stays 0 or empty.
  const struct {
    unsigned id;
    const char *text;
    int button;
    const char *label;
    int line, buttonLine;
  } kExpected[] = {{3810, "", 0, "Replace", 3, 4}, {0, "Keep the \"clip\" object?", 2, "", 5, 6}};
  for (int i = 0; i < 2; ++i) {
    // The first answer is the dialog's, so row i is compared with answer i + 1.
    const DialogAnswer &a = answers[static_cast<std::size_t>(i) + 1];
    const auto &e = kExpected[i];
    EXPECT_TRUE(a.messageBox) << i;
    EXPECT_EQ(a.dialogId, 0u) << i;
    EXPECT_EQ(a.messageId, e.id) << i;
    EXPECT_EQ(a.messageText, e.text) << i;
    EXPECT_EQ(a.button, e.button) << i;
    EXPECT_EQ(a.buttonLabel, e.label) << i;
    EXPECT_EQ(a.line, e.line) << i;
    EXPECT_EQ(a.buttonLine, e.buttonLine) << i;
    // The press line fills button or buttonLabel and adds no step.
    EXPECT_TRUE(a.steps.empty()) << i;
  }
  EXPECT_FALSE(answers[3].messageBox);
  EXPECT_EQ(answers[3].dialogId, 6280u);
}

// The same word can give different faults by context: "choose" is an unknown word under a dialog
// line, but breaks the one-press rule under a message line. An answer that lacks its button is
// reported at the line that opened it, not where the lack shows.
TEST(DialogAnswersFile, AMalformedFileIsRefusedWithItsLine) {
  const struct {
    const char *text;
    // Counted from 1; 0 is for a fault of the file as a whole, such as a zero byte.
    int line;
    unsigned message;
    // The word or dialog name the message quotes, empty if it has none. A title keeps its quotes,
    // as in "\"Data\"".
    const char *argument;
  } kCases[] = {
      {"set 4 25\nok\n", 1, kMsgAnswersNoDialogLine, ""},
      {"dialog 1910\nchoose 4 25\nok\n", 2, kMsgAnswersUnknownWord, "choose"},
      {"dialog\nok\n", 1, kMsgAnswersBadDialogName, ""},
      {"dialog -3\nok\n", 1, kMsgAnswersBadDialogName, ""},
      {"dialog 0\nok\n", 1, kMsgAnswersBadDialogName, ""},
      {"dialog Buffer Objects\nok\n", 1, kMsgAnswersBadDialogName, ""},
      {"dialog \"\"\nok\n", 1, kMsgAnswersBadDialogName, ""},
      {"dialog \"Buffer\nok\n", 1, kMsgAnswersOpenQuote, ""},
      {"dialog \"Buffer\" now\nok\n", 1, kMsgAnswersExtraText, "dialog"},
      {"dialog 1910\nset four 25\nok\n", 2, kMsgAnswersBadControlId, "set"},
      {"dialog 1910\npress 0\n", 2, kMsgAnswersBadControlId, "press"},
      {"dialog 1910\npress 32768\n", 2, kMsgAnswersBadControlId, "press"},
      {"dialog 1910\npress\n", 2, kMsgAnswersBadControlId, "press"},
      {"dialog 1910\nset 4\nok\n", 2, kMsgAnswersNoValue, "set"},
      {"dialog 1910\ntype 4\nok\n", 2, kMsgAnswersNoValue, "type"},
      {"dialog 1910\nset 4 \"25\nok\n", 2, kMsgAnswersOpenQuote, ""},
      {"dialog 1910\nset 4 \"25\" mi\nok\n", 2, kMsgAnswersExtraText, "set"},
      {"dialog 1910\nitem 7 -1\nok\n", 2, kMsgAnswersBadPosition, ""},
      {"dialog 1910\nitem 7 first\nok\n", 2, kMsgAnswersBadPosition, ""},
      {"dialog 1910\nitem 7 1 2\nok\n", 2, kMsgAnswersExtraText, "item"},
      {"dialog 1910\nok now\n", 2, kMsgAnswersExtraText, "ok"},
      {"dialog 1910\npress 1 2\n", 2, kMsgAnswersExtraText, "press"},
      // Every answer needs a button that can end its dialog, the last one too.
      {"dialog 1910\nset 4 25\ndialog 6280\nok\n", 1, kMsgAnswersNoButton, "1910"},
      {"dialog 1910\nok\ndialog \"Data\"\nset 5 on\n", 3, kMsgAnswersNoButton, "\"Data\""},
      {"dialog 1910\nset 4 2\0005\nok\n", 0, kMsgAnswersZeroByte, ""},
      // A message box's answer: the box by a text id or a quoted text, one press line.
      {"message\npress 1\n", 1, kMsgAnswersBadMessageName, ""},
      {"message 0\npress 1\n", 1, kMsgAnswersBadMessageName, ""},
      {"message The map\npress 1\n", 1, kMsgAnswersBadMessageName, ""},
      {"message \"\"\npress 1\n", 1, kMsgAnswersBadMessageName, ""},
      {"message \"The map\npress 1\n", 1, kMsgAnswersOpenQuote, ""},
      {"message \"The map\" now\npress 1\n", 1, kMsgAnswersExtraText, "message"},
      {"message 3810\npress 0\n", 2, kMsgAnswersBadButton, ""},
      {"message 3810\npress 4\n", 2, kMsgAnswersBadButton, ""},
      {"message 3810\npress\n", 2, kMsgAnswersBadButton, ""},
      {"message 3810\npress \"\"\n", 2, kMsgAnswersBadButton, ""},
      {"message 3810\npress \"Replace\n", 2, kMsgAnswersOpenQuote, ""},
      {"message 3810\npress \"Replace\" now\n", 2, kMsgAnswersExtraText, "press"},
      {"message 3810\npress 2 1\n", 2, kMsgAnswersExtraText, "press"},
      {"message 3810\npress 2\npress 1\n", 3, kMsgAnswersOnePress, ""},
      {"message 3810\nok\n", 2, kMsgAnswersOnePress, ""},
      {"message 3810\nset 4 25\n", 2, kMsgAnswersOnePress, ""},
      {"message 3810\ndialog 1910\nok\n", 1, kMsgAnswersOnePress, ""},
      {"dialog 1910\nok\nmessage 3810\n", 3, kMsgAnswersOnePress, ""},
      {"message 3810\nchoose 2\n", 2, kMsgAnswersOnePress, ""},
  };
  for (const auto &c : kCases) {
    // The zero byte case needs the length the literal really has.
    std::string text(c.text);
    // Built from c.text, the string would end before the zero byte, after 19 characters. The full
    // length is 12 for the first line, 10 for the second with its zero byte and 3 for the last, 25
    // in all. The octal escape takes three digits at most, so the 5 is a character of its own. The
    // case is picked by its message, so another row with this message would be given this text
    // too.
    if (c.message == kMsgAnswersZeroByte) text = std::string("dialog 1910\nset 4 2\0005\nok\n", 25);
    std::vector<DialogAnswer> answers;
    DialogAnswersFault fault;
    EXPECT_FALSE(ParseDialogAnswers(text, &answers, &fault)) << c.text;
    EXPECT_EQ(fault.line, c.line) << c.text;
    EXPECT_EQ(fault.message, c.message) << c.text;
    EXPECT_EQ(fault.argument, c.argument) << c.text;
    // Some cases hold a complete answer before the fault, such as "dialog 1910", "ok", "message
    // 3810"; that answer must not be handed over either.
    EXPECT_TRUE(answers.empty()) << c.text;
  }
  std::vector<DialogAnswer> answers;
  DialogAnswersFault fault;
  // One byte over the limit. The text is a single long comment, which is valid in itself, so only
  // its size can have it refused.
  EXPECT_FALSE(ParseDialogAnswers(std::string(kMaxAnswersFileSize + 1, '#'), &answers, &fault));
  EXPECT_EQ(fault.message, kMsgAnswersTooLarge);
}

}  // namespace
