// The session and program state functions: SystemInfo's attributes, SessionInfo's
// coordinate system and units, Timer, NumTables, the folders of the program and the
// user, Ask, and the settings of a running program.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/framework/framework.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace session_functions_test {

using namespace cv;

// Holds one evaluated value together with the evaluator's success result. The value starts zeroed,
// so the destructor has a defined value to free even when parsing failed and nothing was
// evaluated.
struct Result {
  Value v{};
  int ok = 0;
  ~Result() { FreeValue(&v); }
  std::string Text() const {
    char buffer[1024];
    ValueToText(&v, buffer, sizeof buffer, -1);
    return buffer;
  }
};

// Parses the text into a code handle, evaluates it into r and frees the handle. The function
// returns void because ASSERT_NE needs it. On a parse failure the assertion leaves only this
// helper: the calling test goes on, with r->ok still 0.
void Eval(const std::string &text, Result *r) {
  MemHandle code = ParseExpressionText(text.c_str(), 0);
  ASSERT_NE(code, nullptr) << text;
  // The outcome is stored, not asserted, because several tests expect the evaluation to fail.
  r->ok = EvaluateExpression(static_cast<ExpressionCode *>(code), &r->v);
  ffree2(&code);
}

class SessionFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    InitUserFolders();
    ClearErrors();
  }
  // The version, formats, units and coordinate system outlive a single test, so each is put back
  // here even when an assertion ended the test early. The syntax version comes first, so that the
  // two statements run under the current one. Errors are cleared last, to drop any that those
  // statements left.
  void TearDown() override {
    SetSyntaxVersion(kCurrentSyntaxVersion);
    GetSessionFormatSettings()->numberFormat = 0;
    GetSessionFormatSettings()->dateFormat = 0;
    RunStatementQuiet("Set Distance Units \"mi\"", 0);
    RunStatementQuiet("Set CoordSys Earth Projection 1, 0", 0);
    ClearErrors();
  }
};

TEST_F(SessionFunctions, SystemInfoAttributes) {
  // The tag is checked beside the text because the text alone can't tell the types apart: "2" for
  // attribute 14 has to be a small integer, while "200" for attribute 16 has to be an integer.
  struct Case {
    int attribute;
    unsigned tag;
    const char *text;
  } cases[] = {
      {1, kTagSmallInt, "1"},   {3, kTagSmallInt, "950"}, {4, kTagLogical, "F"},
      {6, kTagLogical, "F"},    {10, kTagChar, "Local"},  {11, kTagChar, "Local"},
      {12, kTagLogical, "F"},   {13, kTagLogical, "F"},   {14, kTagSmallInt, "2"},
      {16, kTagInteger, "200"}, {17, kTagInteger, "0"},   {18, kTagSmallInt, "62"},
  };
  for (const Case &c : cases) {
    Result r;
    Eval("SystemInfo(" + std::to_string(c.attribute) + ")", &r);
    ASSERT_TRUE(r.ok) << c.attribute;
    EXPECT_EQ(r.v.tag, c.tag) << c.attribute;
    EXPECT_EQ(r.Text(), c.text) << c.attribute;
  }
  // The language version of the statements being run.
  SetSyntaxVersion(450);
  Result version;
  Eval("SystemInfo(2)", &version);
  EXPECT_EQ(version.Text(), "450");
  // Put back at once, so that the evaluations below run under the current version again.
  SetSyntaxVersion(kCurrentSyntaxVersion);
  // The neutral forms once Set Format chose them.
  GetSessionFormatSettings()->numberFormat = 1;
  // With both settings at 0 the table above expects "Local" for attributes 10 and 11. At 1 they
  // give fixed forms instead. TearDown sets them to 0 again.
  GetSessionFormatSettings()->dateFormat = 1;
  Result number, date;
  Eval("SystemInfo(10)", &number);
  Eval("SystemInfo(11)", &date);
  EXPECT_EQ(number.Text(), "9,999.9");
  EXPECT_EQ(date.Text(), "US");
  // Nothing queued and nothing holding the queue back.
  Result queue;
  Eval("SystemInfo(8)", &queue);
  EXPECT_EQ(queue.Text(), "-1");
  Result charset;
  Eval("SystemInfo(5)", &charset);
  // Only some text is required, so the test isn't tied to one character set.
  EXPECT_FALSE(charset.Text().empty());

  for (const char *bad : {"SystemInfo(19)", "SystemInfo(0)"}) {
    // Without this, the 644 left by the first bad attribute would satisfy the check for the
    // second.
    ClearErrors();
    Result r;
    Eval(bad, &r);
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_TRUE(HasError(644)) << bad;
  }
  // A wrong argument type has its own error: text gives 305, where a number out of range gives
  // 644.
  ClearErrors();
  Result text;
  Eval(R"(SystemInfo("many"))", &text);
  EXPECT_FALSE(text.ok);
  EXPECT_TRUE(HasError(305));
}

// Attributes 3 and 4 are not set here. They show that choosing "km" for distances leaves "sq mi"
// and "in" as they were.
TEST_F(SessionFunctions, SessionInfoGivesTheCurrentSystemAndUnits) {
  ASSERT_EQ(RunStatementQuiet("Set CoordSys Earth Projection 8, 104, \"m\", -75, 0, 0.9996, 500000, 0", 0), 1);
  ASSERT_EQ(RunStatementQuiet("Set Distance Units \"km\"", 0), 1);
  struct Case {
    int attribute;
    std::string text;
  } cases[] = {
      {1, "CoordSys Earth Projection 8, 104, \"m\", -75, 0, 0.9996, 500000, 0"},
      {2, "km"},
      {3, "sq mi"},
      {4, "in"},
  };
  for (const Case &c : cases) {
    Result r;
    Eval("SessionInfo(" + std::to_string(c.attribute) + ")", &r);
    ASSERT_TRUE(r.ok) << c.attribute;
    EXPECT_EQ(r.v.tag, static_cast<unsigned>(kTagChar));
    // The clause carries the system's bounds after its parameters.
    EXPECT_EQ(r.Text().substr(0, c.text.size()), c.text) << c.attribute;
    // The prefix comparison above would accept "km2" for "km", so the attributes without bounds
    // are compared whole as well.
    if (c.attribute == 1) EXPECT_NE(r.Text().find("Bounds"), std::string::npos);
    else EXPECT_EQ(r.Text(), c.text);
  }
  ClearErrors();
  Result bad;
  Eval("SessionInfo(5)", &bad);
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(HasError(644));
}

TEST_F(SessionFunctions, TimerNumTablesFoldersAndAsk) {
  Result timer;
  Eval("Timer()", &timer);
  ASSERT_TRUE(timer.ok);
  // Fills the global timezone, the seconds west of UTC without daylight saving, which the next
  // line reads. One hour east of UTC it is -3600, so the expected time lies 3600 seconds above
  // std::time.
  tzset();
  double now = static_cast<double>(std::time(nullptr) - timezone), t = 0;
  ValueToDouble(&timer.v, &t);
  // The clock moves on between the two readings, hence the tolerance. As t starts at 0, a
  // conversion that wrote nothing would fail here.
  EXPECT_NEAR(t, now, 5.0);

  // Relies on no table being left open by an earlier test.
  Result none;
  Eval("NumTables()", &none);
  EXPECT_EQ(none.Text(), "0");
  std::string tab = cvtest::FixturePath("world/countries.tab");
  ASSERT_EQ(RunStatementQuiet(("Open Table \"" + tab + "\"").c_str(), 0), 1);
  Result one;
  Eval("NumTables()", &one);
  EXPECT_EQ(one.Text(), "1");
  RunStatementQuiet("Close All", 0);

  Result home;
  Eval("HomeDirectory$()", &home);
  EXPECT_EQ(home.Text(), cvtest::TempDir() + "/");
  Result program;
  Eval("ProgramDirectory$()", &program);
  char folder[260];
  ASSERT_TRUE(GetFolderPath(kFolderProgram, folder, sizeof folder));
  EXPECT_EQ(program.Text(), folder);

  // Answers are queued before the questions and used in order: 0 makes the first Ask true, 1 makes
  // the second false.
  PushScriptedAnswer(0);
  PushScriptedAnswer(1);
  Result yes, no;
  Eval(R"(Ask("Replace the file?", "Replace", "Keep"))", &yes);
  Eval(R"(Ask("Replace the file?", "Replace", "Keep"))", &no);
  EXPECT_EQ(yes.Text(), "T");
  EXPECT_EQ(no.Text(), "F");
  // Discards the two prompts shown so far, so that the comparison below sees the long prompt
  // alone.
  cvtest::TakeShownMessages();
  Result long_prompt;
  PushScriptedAnswer(0);
  Eval("Ask(String$(400, \"x\"), \"A\", \"B\")", &long_prompt);
  EXPECT_TRUE(long_prompt.ok);
  // A prompt of 400 characters is shown cut to its first 299, and Ask still succeeds.
  EXPECT_EQ(cvtest::TakeShownMessages(), std::string(299, 'x'));
  ClearErrors();
  Result bad;
  Eval(R"(Ask("Question", 1, "B"))", &bad);
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(HasError(305));
}

// ---- Settings of a running program ---------------------------------------------------------

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

// Runs a listing as a program and returns its printed lines, each closed by "|". Lines and errors
// are cleared first, so what a caller finds afterwards belongs to this run. A program that fails
// midway still returns what it printed before, with *ok telling of the failure.
std::string RunListing(const std::string &listing, int *ok) {
  std::string path = cvtest::WriteProgram("settings.lxx", listing);
  g_lines.clear();
  ClearErrors();
  MessageWindowSink previous = SetMessageWindowSink(Capture);
  *ok = RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0);
  // The former sink returns before the programs are ended, so anything printed while they end
  // isn't captured.
  SetMessageWindowSink(previous);
  EndAllPrograms();
  std::string out;
  for (const std::string &l : g_lines) out += l + "|";
  return out;
}

// The program starts in Longitude/Latitude with miles whatever the session uses, changes
// its own system, units and number format, and leaves the session's alone.
const char *kProgramSettings = R"(
proc Main
  code 252 kw:Print 253 #1 245 fn:SessionInfo 1 255 254
       252 kw:Print 253 #2 245 fn:SessionInfo 1 255 254
       252 kw:Set kw:CoordSys kw:Earth kw:Projection 253 #8 255 kw:, 253 #104 255 kw:, 253 "m" 255 kw:, 253 #-75 255 kw:, 253 #0 255 kw:, 253 #0.9996 255 kw:, 253 #500000 255 kw:, 253 #0 255 254
       252 kw:Set kw:Distance kw:Units 253 "km" 255 254
       252 kw:Set kw:Format kw:Number 253 "9,999.9" 255 254
       252 kw:Print 253 #1 245 fn:SessionInfo 1 255 254
       252 kw:Print 253 #2 245 fn:SessionInfo 1 255 254
       252 kw:Print 253 #10 245 fn:SystemInfo 1 255 254
       248
endproc
)";

TEST_F(SessionFunctions, ARunningProgramHasItsOwnSystemUnitsAndFormats) {
  // The session gets a system and a unit unlike those a program starts with, so a program that
  // took over the session's would show it in its first two lines.
  ASSERT_EQ(RunStatementQuiet("Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)", 0), 1);
  ASSERT_EQ(RunStatementQuiet("Set Distance Units \"ft\"", 0), 1);
  int ok = 0;
  std::string out = RunListing(kProgramSettings, &ok);
  char errors[512] = "";
  FetchErrorText(1, errors, sizeof errors);
  ASSERT_EQ(ok, 1) << errors << out;
  std::vector<std::string> lines;
  // Each line ends with a bar, so "a|b|" splits into "a" and "b" with no empty piece after them.
  for (std::size_t at = 0, bar; (bar = out.find('|', at)) != std::string::npos; at = bar + 1)
    lines.push_back(out.substr(at, bar - at));
  ASSERT_EQ(lines.size(), 5u) << out;
  EXPECT_EQ(lines[0], "CoordSys Earth Projection 1, 0");
  EXPECT_EQ(lines[1], "mi");
  // rfind with position 0 tests only whether the text starts this way, since bounds may follow the
  // parameters.
  EXPECT_EQ(lines[2].rfind("CoordSys Earth Projection 8, 104, \"m\", -75", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "km");
  EXPECT_EQ(lines[4], "9,999.9");
  // The session's own settings are untouched.
  Result system, unit, number;
  Eval("SessionInfo(1)", &system);
  Eval("SessionInfo(2)", &unit);
  Eval("SystemInfo(10)", &number);
  EXPECT_EQ(system.Text().rfind("CoordSys NonEarth Units \"m\"", 0), 0u) << system.Text();
  EXPECT_EQ(unit.Text(), "ft");
  EXPECT_EQ(number.Text(), "Local");
}

// TriggerControl and ReadControlValue read the running program's custom dialog through
// the dialog runtime's hooks: outside a program TriggerControl is 0 and ReadControlValue
// fails quietly; in a program without a dialog both say so.
int g_readId = 0;
int TriggeredBy(ProgramContext *, std::int32_t *id) {
  *id = 7;
  return 1;
}
// The id is recorded before it is judged, so a refused control can be seen too. Only control 3 has
// a value.
int ControlValue(ProgramContext *, std::int16_t id, Value *out) {
  g_readId = id;
  if (id != 3) return 0;
  return MakeValue(out, kTagChar, "typed");
}

TEST_F(SessionFunctions, TriggerControlAndReadControlValueOfTheProgramsDialog) {
  Result trigger, read;
  Eval("TriggerControl()", &trigger);
  ASSERT_TRUE(trigger.ok);
  EXPECT_EQ(trigger.Text(), "0");
  Eval("ReadControlValue(3)", &read);
  EXPECT_FALSE(read.ok);

  const char *listing = R"(
proc Main
  code 252 kw:Print 253 245 fn:TriggerControl 0 255 254
       248
endproc
)";
  const char *reading = R"(
proc Main
  code 252 kw:Print 253 #3 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #4 245 fn:ReadControlValue 1 255 254
       248
endproc
)";
  int ok = 1;
  // The failing function stops the Print statement before it writes, so the output is empty.
  EXPECT_EQ(RunListing(listing, &ok), "");
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(HasError(843));
  EXPECT_EQ(RunListing(reading, &ok), "");
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(HasError(842));

  // The runtime's own hooks are given back at the end: later tests run dialogs with them.
  const CustomDialogHooks runtimeHooks = GetCustomDialogHooks();
  CustomDialogHooks hooks;
  hooks.triggerControl = TriggeredBy;
  hooks.readControlValue = ControlValue;
  SetCustomDialogHooks(hooks);
  EXPECT_EQ(RunListing(listing, &ok), "7|");
  EXPECT_EQ(ok, 1);
  // Control 4 is no control of the dialog.
  EXPECT_EQ(RunListing(reading, &ok), "typed|");
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(HasError(644));
  // Shows that the program got as far as asking the hook for control 4, so the 644 follows from
  // the hook's refusal.
  EXPECT_EQ(g_readId, 4);
  SetCustomDialogHooks(runtimeHooks);
}

}  // namespace session_functions_test
}  // namespace
