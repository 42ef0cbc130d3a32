// The CommandInfo slots as programs and producers use them: Set Command Info and the
// CommandInfo function, the slots a producer fills and clears, click points converted
// into the current coordinate system when first read, and the listing for callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "statements/command_info/command_info.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "test_support.h"

namespace {

using namespace cv;

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

class CommandInfoSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMessageWindowSink(Capture);
    SetErrorReportMode(2);
    SetLocaleSettings(NeutralLocaleSettings());
    FreeCommandInfo();
    ClearErrors();
  }
  void TearDown() override {
    FreeCommandInfo();
    SetMessageWindowSink(previous_);
    ClearErrors();
    SetErrorReportMode(1);
    RunStatementText("Set CoordSys Earth", 0);
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  std::string Print(const std::string &expression) {
    g_lines.clear();
    ClearErrors();
    RunStatementText(("Print " + expression).c_str(), 0);
    return g_lines.empty() ? std::string() : g_lines.back();
  }
  MessageWindowSink previous_ = nullptr;
};

TEST_F(CommandInfoSlots, SetCommandInfoAndTheFunction) {
  ASSERT_EQ(RunStatementText("Set Command Info 2 To \"closing\", 20 To 7 * 6", 0), 1);
  EXPECT_EQ(Print("CommandInfo(2)"), "closing");
  EXPECT_EQ(Print("CommandInfo(20)"), "42");
  // An unset slot, slot 0 and a slot out of the store read as out of range.
  for (const char *slot : {"3", "0", "99"}) {
    EXPECT_EQ(Print(std::string("CommandInfo(") + slot + ")"), "") << slot;
    EXPECT_TRUE(HasError(kMsgArgumentOutOfRange)) << slot;
  }
  EXPECT_EQ(Print("CommandInfo(\"x\")"), "");
  EXPECT_TRUE(HasError(kMsgBadArgumentType));
  // A bad slot stops the statement; the pairs before it keep their values.
  ClearErrors();
  EXPECT_EQ(RunStatementText("Set Command Info 4 To 1, 32 To 2", 0), 0);
  EXPECT_TRUE(HasError(975));
  EXPECT_EQ(Print("CommandInfo(4)"), "1");
  EXPECT_EQ(RunStatementText("Set Command 4 To 1", 0), 0);
}

TEST_F(CommandInfoSlots, ProducersFillAndClear) {
  ASSERT_EQ(SetCommandInfo(8, kTagSmallInt, 301), 1);
  ASSERT_EQ(SetCommandInfo(20, kTagInteger, 5), 1);
  ASSERT_EQ(SetCommandInfo(kCommandInfoMessageSlot, kTagChar, "Print 1"), 1);
  EXPECT_EQ(SetCommandInfo(40, kTagInteger, 5), 0);
  ClearCommandInfo();
  EXPECT_EQ(Print("CommandInfo(8)"), "");
  EXPECT_EQ(Print("CommandInfo(20)"), "5");
  EXPECT_EQ(Print("CommandInfo(1000)"), "Print 1");
  ClearCommandInfoSlot(kCommandInfoMessageSlot);
  Value v{};
  EXPECT_EQ(GetCommandInfo(&v, kCommandInfoMessageSlot), 0);
  FreeValue(&v);
}

TEST_F(CommandInfoSlots, ClickPointsComeInTheCurrentSystem) {
  // A click in a window showing UTM 31N, read while longitude/latitude is current.
  CoordSys utm{}, lonlat{};
  ASSERT_EQ(CoordSysFromClauseText(&utm, "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0", 1), 1);
  ASSERT_EQ(RunStatementText("Set CoordSys Earth Projection 1, 104", 0), 1);
  GetCurrentCoordSys(&lonlat);
  const DblPoint points[2] = {{448251.9, 5411932.7}, {500000, 0}};
  const CoordSys systems[2] = {utm, utm};
  SetPendingClickPoints(2, points, systems);
  SetCommandInfo(3, kTagLogical, 1);
  Value x{}, y{};
  ASSERT_EQ(GetCommandInfo(&x, 1), 1);
  ASSERT_EQ(GetCommandInfo(&y, 2), 1);
  EXPECT_NEAR(x.u.number, 2.2945014, 1e-6);  // as cs2cs converts it (UTM 31N, WGS 84)
  EXPECT_NEAR(y.u.number, 48.8582002, 1e-6);
  ASSERT_EQ(GetCommandInfo(&x, 5), 1);
  EXPECT_NEAR(x.u.number, 3.0, 1e-6);
  char list[256];
  FormatCommandInfoList(list, sizeof list);
  EXPECT_EQ(std::string(list).substr(0, 3), "2.2") << list;
  EXPECT_NE(std::string(list).find(",T,"), std::string::npos) << list;
  EXPECT_NE(list[std::strlen(list) - 1], ',');
  FreeValue(&x);
  FreeValue(&y);
  // A tiny buffer is never overrun.
  char small[4];
  FormatCommandInfoList(small, sizeof small);
  EXPECT_LT(std::strlen(small), sizeof small);
}

}  // namespace
