// The running programs as automation objects: one object per program and per global
// variable while a client holds it, values read and written as text, and objects that stay
// for their clients, disconnected, once their program has ended.
#include "automation/automation_layer.h"
#include "tables/deferred_statements.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "test_support.h"

namespace {
namespace automation_programs_test {

using cv::AutomationObject;
using cv::AutomationValue;

// A program that stays loaded (it has a handler) with two named globals.
const char *kListing = R"(
names
global Count integer
global Label char
proc Main
  code 235 G:Count #42 255 248
endproc
proc BeforeCloseHandler
  code 248
endproc
)";

AutomationValue Call(AutomationObject *object, const char *member, int kind, std::vector<AutomationValue> args = {}) {
  AutomationValue result;
  const cv::AutomationMember *m = cv::FindAutomationMember(object->Interface(), member);
  EXPECT_NE(m, nullptr) << member;
  if (m) object->Invoke(*m, kind, args, &result);
  return result;
}

// Drops the reference a call handed over.
void Drop(AutomationValue &v) {
  if (v.object) v.object->Release();
  v.object = nullptr;
}

TEST(AutomationPrograms, ProgramsAndGlobalsAreSharedAndDisconnectedAtTheEnd) {
  const std::string path = cvtest::WriteProgram("autoprog.lxx", kListing);
  ASSERT_EQ(cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0), 1);
  AutomationObject *app = cv::CreateAutomationApp();
  AutomationValue programs = Call(app, "LXApplications", cv::kMemberGet);
  ASSERT_NE(programs.object, nullptr);
  EXPECT_EQ(Call(programs.object, "Count", cv::kMemberGet).integer, 1);
  // By position from 1, by the file's name without its extension in any case.
  AutomationValue first = Call(programs.object, "Item", cv::kMemberMethod, {cv::IntegerValue(1)});
  AutomationValue named = Call(programs.object, "Item", cv::kMemberMethod, {cv::TextValue("AUTOPROG")});
  ASSERT_NE(first.object, nullptr);
  EXPECT_EQ(first.object, named.object);
  for (std::int64_t outside : {0, 2}) {
    AutomationValue none = Call(programs.object, "Item", cv::kMemberMethod, {cv::IntegerValue(outside)});
    EXPECT_EQ(none.object, nullptr) << outside;
  }
  EXPECT_EQ(Call(first.object, "Name", cv::kMemberGet).text, "autoprog.lxx");
  EXPECT_EQ(Call(first.object, "FullName", cv::kMemberGet).text, path);

  AutomationValue globals = Call(first.object, "LXGlobals", cv::kMemberGet);
  ASSERT_NE(globals.object, nullptr);
  EXPECT_EQ(Call(globals.object, "Count", cv::kMemberGet).integer, 2);
  AutomationValue count = Call(globals.object, "Item", cv::kMemberMethod, {cv::TextValue("count")});
  AutomationValue again = Call(globals.object, "Item", cv::kMemberMethod, {cv::IntegerValue(1)});
  ASSERT_NE(count.object, nullptr);
  EXPECT_EQ(count.object, again.object);   // the same object while it is held
  EXPECT_EQ(Call(count.object, "Name", cv::kMemberGet).text, "count");   // the name it was asked by
  EXPECT_EQ(Call(count.object, "Type", cv::kMemberGet).text, "Integer");
  EXPECT_EQ(Call(count.object, "Value", cv::kMemberGet).text, "42");
  Call(count.object, "Value", cv::kMemberPut, {cv::TextValue("17")});
  EXPECT_EQ(Call(again.object, "Value", cv::kMemberGet).text, "17");
  AutomationValue label = Call(globals.object, "Item", cv::kMemberMethod, {cv::IntegerValue(2)});
  ASSERT_NE(label.object, nullptr);
  EXPECT_EQ(Call(label.object, "Type", cv::kMemberGet).text, "String");
  EXPECT_EQ(Call(label.object, "Value", cv::kMemberGet).type, 0);   // an empty text answers null
  EXPECT_EQ(Call(label.object, "Name", cv::kMemberGet).text, "Label");   // the declared name
  EXPECT_EQ(Call(globals.object, "Item", cv::kMemberMethod, {cv::TextValue("nosuch")}).object, nullptr);
  // Without a remote-query handler Eval answers null and raises nothing; Do only queues the
  // text for the program, nothing runs inside the call.
  const cv::AutomationMember *doMember = cv::FindAutomationMember(first.object->Interface(), "Do");
  const cv::AutomationMember *evalMember = cv::FindAutomationMember(first.object->Interface(), "Eval");
  AutomationValue answer;
  EXPECT_EQ(first.object->Invoke(*evalMember, cv::kMemberMethod, {cv::TextValue("x")}, &answer).code, 0);
  EXPECT_EQ(answer.type, 0);
  const int queued = cv::DeferredStatementCount();
  EXPECT_EQ(first.object->Invoke(*doMember, cv::kMemberMethod, {cv::TextValue("x")}, &answer).code, 0);
  EXPECT_EQ(cv::DeferredStatementCount(), queued + 1);

  // The program ends: the objects stay, disconnected, and its message still queued goes
  // with it (whether or not a DDE server ever ran in the process).
  ASSERT_EQ(cv::RunStatementQuiet(("Terminate Application \"" + path + "\"").c_str(), 0), 1);
  EXPECT_EQ(cv::DeferredStatementCount(), queued);
  EXPECT_EQ(cv::LoadedProgramCount(), 0);
  EXPECT_EQ(Call(first.object, "Name", cv::kMemberGet).type, 0);
  EXPECT_EQ(Call(first.object, "FullName", cv::kMemberGet).type, 0);
  EXPECT_EQ(Call(globals.object, "Count", cv::kMemberGet).integer, 0);
  EXPECT_EQ(Call(count.object, "Value", cv::kMemberGet).type, 0);
  EXPECT_EQ(Call(count.object, "Parent", cv::kMemberGet).object, nullptr);
  Call(count.object, "Value", cv::kMemberPut, {cv::TextValue("5")});   // does nothing
  EXPECT_EQ(first.object->Invoke(*doMember, cv::kMemberMethod, {cv::TextValue("y")}, &answer).code, 0);
  EXPECT_EQ(cv::DeferredStatementCount(), queued);   // nothing queued once ended
  cv::ClearDeferredStatements();
  EXPECT_EQ(Call(programs.object, "Count", cv::kMemberGet).integer, 0);

  for (AutomationValue *v : {&label, &again, &count, &globals, &named, &first, &programs}) Drop(*v);
  cv::RevokeAutomationApp();
  cv::ClearErrors();
}

// Eval goes to the program's remote-query handler inside the call: its answer as text, null
// without such a handler or when the handler ends its own program (whose object then stays
// disconnected).
TEST(AutomationPrograms, EvalAnswersWhatTheRemoteQueryHandlerReturns) {
  struct Case {
    const char *file;
    const char *queryHandler;
    const char *answer;   // null: the call answers null
    int loadedAfter;
  };
  const Case cases[] = {
      {"answering.lxx", "proc RemoteQueryHandler char\n  code 231 \"answer to \" #1000 245 fn:CommandInfo 1 37 255 248\nendproc\n",
       "answer to weather", 1},
      {"silent.lxx", "", nullptr, 1},
      {"leaving.lxx", "proc RemoteQueryHandler char\n  code 252 kw:End kw:Program 254 231 \"never\" 255 248\nendproc\n",
       nullptr, 0},
  };
  AutomationObject *app = cv::CreateAutomationApp();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string listing = std::string(kListing) + c.queryHandler;
    const std::string path = cvtest::WriteProgram(c.file, listing);
    ASSERT_EQ(cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0), 1);
    AutomationValue programs = Call(app, "LXApplications", cv::kMemberGet);
    AutomationValue program = Call(programs.object, "Item", cv::kMemberMethod, {cv::IntegerValue(1)});
    ASSERT_NE(program.object, nullptr);
    AutomationValue answer = Call(program.object, "Eval", cv::kMemberMethod, {cv::TextValue("weather")});
    if (c.answer) EXPECT_EQ(answer.text, c.answer);
    else EXPECT_EQ(answer.type, 0);
    EXPECT_EQ(cv::LoadedProgramCount(), c.loadedAfter);
    if (c.loadedAfter) { ASSERT_EQ(cv::RunStatementQuiet(("Terminate Application \"" + path + "\"").c_str(), 0), 1); }
    EXPECT_EQ(Call(program.object, "Eval", cv::kMemberMethod, {cv::TextValue("weather")}).type, 0);   // ended
    Drop(program);
    Drop(programs);
  }
  cv::RevokeAutomationApp();
  cv::ClearErrors();
}

}  // namespace automation_programs_test
}  // namespace
