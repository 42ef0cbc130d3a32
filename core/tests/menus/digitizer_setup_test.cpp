// The digitizer setup driven as a user would drive it over the stand-in tablet: points
// digitized with the puck and typed in, reaching the fit when OK stores them; Cancel (of
// the setup, of a point, of the capture) changing nothing; the stored setup shown again
// with the same tablet and dropped with another; the button roles; the unit choice by the
// map's coordinate system; and what switching digitizing on says about each setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/dialog_runner.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/tablet/tablet_stand_in.h"

namespace {
namespace digitizer_setup_test {

using namespace cv;

FwScriptStep Press(int id) { return FwPress(id); }
FwScriptStep Value(int id, const std::string &v) { return FwValue(id, v); }
FwScriptStep Tablet(int x, int y, int buttons) { return FwDevice(x, y, buttons); }

void Script(unsigned dialog, std::vector<FwScriptStep> steps) {
  FwDialogScript s;
  s.dialogId = dialog;
  s.strict = true;
  s.steps = std::move(steps);
  PushScriptedDialog(s);
}

// Add: the puck pressed and released at (u, v), then the point's name and coordinates.
void ScriptAddedPoint(int u, int v, const std::string &name, const std::string &x, const std::string &y) {
  Script(3750, {Tablet(u + 7, v + 3, 0), Tablet(u, v, 1), Tablet(u, v, 0)});
  Script(3760, {Value(4, name), Value(5, x), Value(6, y), Press(1)});
}

// The steps a strict script could not take: "dialog:step:fault".
std::string g_faults;
void RecordFault(FwObject dialog, std::size_t step, int fault) {
  g_faults += std::to_string(GetFwDialogTemplateId(dialog)) + ":" + std::to_string(step) + ":" +
              std::to_string(fault) + " ";
}

bool Posted(unsigned id) {
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    if (e.id == id) return true;
  return false;
}

class DigitizerSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearScriptedDialogs();
    ShutdownDigitizer();
    UseStandInTablet();
    saved_ = GetFwScriptHooks();
    FwScriptHooks hooks;
    hooks.fault = RecordFault;
    SetFwScriptHooks(hooks);
    g_faults.clear();
    const std::string folder = cvtest::FreshFolder("digitizer-setup");
    const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
    ASSERT_TRUE(RunStatementQuiet(("Open Table \"" + tab + "\" As countries\nMap From countries").c_str(), 0));
    map_ = GetFrontWindow();
    ASSERT_NE(map_, 0);
  }
  void TearDown() override {
    SetFwScriptHooks(saved_);
    ClearScriptedDialogs();
    RunStatementQuiet("Close All", 0);
    ShutdownDigitizer();
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  // The three points of a setup whose map degrees are tablet inches: (0, 0), (10, 0) and
  // (0, 10) digitized 1000 counts apart per degree from (1000, 1000).
  void ScriptThreePoints() {
    ScriptAddedPoint(1000, 1000, "origin", "0", "0");
    ScriptAddedPoint(11000, 1000, "east", "10", "0");
    ScriptAddedPoint(1000, 11000, "north", "0", "10");
  }
  int RunSetup() {
    ClearErrors();
    return RunDigitizerSetupDialog(map_);
  }
  FwObject map_ = 0;
  FwScriptHooks saved_;
};

TEST_F(DigitizerSetup, DigitizedPointsReachTheFitOnOk) {
  Script(3740, {Press(5), Press(5), Press(5), Press(1)});
  ScriptThreePoints();
  EXPECT_EQ(RunSetup(), 1);
  EXPECT_EQ(g_faults, "");
  const DigitizerState *st = GetDigitizerState();
  ASSERT_EQ(st->points.size(), 3u);
  EXPECT_STREQ(st->points[1].name, "east");
  // The press took the position, not the spot shown before it.
  EXPECT_EQ(st->points[1].tabletX, 11000);
  EXPECT_EQ(st->points[1].tabletY, 1000);
  EXPECT_DOUBLE_EQ(st->points[1].longitude, 10.0);
  EXPECT_TRUE(st->flags & kDigitizerTransformValid);
  EXPECT_TRUE(st->flags & kDigitizerGeographic);
  const double expected[6] = {1000, 0, 1000, 0, 1000, 1000};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(st->transform.t[6 + i], expected[i], 1e-9) << i;
  for (const ControlPointRecord &p : st->points) EXPECT_NEAR(p.residual, 0.0, 1e-12) << p.name;
  EXPECT_EQ(st->setupSize[0], 24000);
  EXPECT_EQ(st->setupResolution[0], 1000);
  EXPECT_EQ(st->pointBounds.x1, 1000);
  EXPECT_EQ(st->pointBounds.x2, 11000);
  // Each capture turned the tablet on and off again; then the whole setup switched
  // digitizing on, and the map in front took the tablet.
  EXPECT_EQ(StandInTabletEnableCount(), 4);
  EXPECT_TRUE(IsStandInTabletEnabled());
  EXPECT_TRUE(cvtest::PostedErrors().empty());
  EXPECT_TRUE(IsDigitizingOn());
  EXPECT_EQ(GetDigitizerWindow(), map_);
}

TEST_F(DigitizerSetup, ResidualsAreShownInThePaperUnit) {
  // A fourth point digitized half an inch off where the other three put it.
  Script(3740, {Press(5), Press(5), Press(5), Press(5), Press(1)});
  ScriptThreePoints();
  ScriptAddedPoint(6500, 6000, "off", "5", "5");
  ASSERT_EQ(RunSetup(), 1);
  EXPECT_EQ(g_faults, "");
  const DigitizerState *st = GetDigitizerState();
  ASSERT_EQ(st->points.size(), 4u);
  double largest = 0;
  for (const ControlPointRecord &p : st->points) {
    ControlPointRecord counts = p;
    ComputeControlPointResidual(&counts, st->transform, 0);
    // 1000 counts to the inch, the paper unit of a new user.
    EXPECT_NEAR(p.residual, counts.residual / 1000.0, 1e-12) << p.name;
    largest = std::max(largest, p.residual);
  }
  EXPECT_GT(largest, 0.1);
  EXPECT_LT(largest, 0.5);
}

TEST_F(DigitizerSetup, CancelChangesNothing) {
  Script(3740, {Press(5), Press(5), Press(5), Press(1)});
  ScriptThreePoints();
  ASSERT_EQ(RunSetup(), 1);
  const std::vector<ControlPointRecord> before = GetDigitizerState()->points;
  struct Case {
    const char *what;
    void (*script)();
  } cases[] = {
      {"setup cancelled after a point was added and one removed",
       [] {
         Script(3740, {Press(5), Value(4, "origin"), Press(6), Press(2)});
         ScriptAddedPoint(5000, 5000, "more", "4", "4");
       }},
      {"a point's coordinates cancelled",
       [] {
         Script(3740, {Press(5), Press(1)});
         Script(3750, {Tablet(5000, 5000, 2), Tablet(5000, 5000, 0)});
         Script(3760, {Value(5, "4"), Value(6, "4"), Press(2)});
       }},
      {"the capture cancelled", [] {
         Script(3740, {Press(5), Press(1)});
         Script(3750, {Tablet(5000, 5000, 0), Press(2)});
       }},
  };
  for (const Case &c : cases) {
    c.script();
    RunSetup();
    EXPECT_EQ(ScriptedDialogsLeft(), 0u) << c.what;
    const std::vector<ControlPointRecord> &now = GetDigitizerState()->points;
    ASSERT_EQ(now.size(), before.size()) << c.what;
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_STREQ(now[i].name, before[i].name) << c.what;
      EXPECT_EQ(now[i].tabletX, before[i].tabletX) << c.what;
    }
    // The dialogs left the tablet as they found it: with the map, whose setup (made
    // above) switched digitizing on.
    EXPECT_EQ(GetDigitizerWindow(), map_) << c.what;
    EXPECT_TRUE(IsStandInTabletEnabled()) << c.what;
    BindDigitizerToWindow(0);
    EXPECT_FALSE(IsStandInTabletEnabled()) << c.what;
    BindDigitizerToWindow(map_);
  }
}

TEST_F(DigitizerSetup, ReopenedWithTheSameTabletTheStoredPointsAreEdited) {
  Script(3740, {Press(5), Press(5), Press(5), Press(1)});
  ScriptThreePoints();
  ASSERT_EQ(RunSetup(), 1);
  // The list shows the stored points: "north" is there to be picked and edited, and the
  // edit dialog shows its coordinates.
  Script(3740, {Value(4, "north"), Press(7), Press(1)});
  Script(3770, {Value(5, "0.5"), Press(1)});
  ASSERT_EQ(RunSetup(), 1);
  const DigitizerState *st = GetDigitizerState();
  ASSERT_EQ(st->points.size(), 3u);
  EXPECT_DOUBLE_EQ(st->points[2].longitude, 0.5);
  EXPECT_EQ(st->points[2].tabletX, 1000);
  // The fit follows the edited point: the tablet's x now leans with the map's y.
  EXPECT_NEAR(st->transform.t[7], -50.0, 1e-9);
  // The Digitize button of the edit dialog takes a new tablet position.
  Script(3740, {Value(4, "north"), Press(7), Press(1)});
  Script(3770, {Press(11), Press(1)});
  Script(3750, {Tablet(1500, 11000, 1), Tablet(1500, 11000, 0)});
  ASSERT_EQ(RunSetup(), 1);
  EXPECT_EQ(GetDigitizerState()->points[2].tabletX, 1500);
  EXPECT_NEAR(GetDigitizerState()->transform.t[7], 0.0, 1e-9);
}

TEST_F(DigitizerSetup, ClearAsksBeforeItDiscardsThePoints) {
  Script(3740, {Press(5), Press(5), Press(5), Press(1)});
  ScriptThreePoints();
  ASSERT_EQ(RunSetup(), 1);
  // Cancel (the second button) keeps them; Discard clears the list and disables Clear.
  PushScriptedAnswer(1);
  Script(3740, {Press(8), Press(1)});
  ASSERT_EQ(RunSetup(), 1);
  EXPECT_EQ(GetDigitizerState()->points.size(), 3u);
  PushScriptedAnswer(0);
  Script(3740, {Press(8), Press(8), Press(1)});
  RunSetup();
  EXPECT_EQ(GetDigitizerState()->points.size(), 3u) << "Clear stayed enabled without points";
  PushScriptedAnswer(0);
  Script(3740, {Press(8), Press(1)});
  ASSERT_EQ(RunSetup(), 1);
  EXPECT_TRUE(GetDigitizerState()->points.empty());
  EXPECT_FALSE(GetDigitizerState()->flags & kDigitizerTransformValid);
}

TEST_F(DigitizerSetup, AnotherTabletStartsAFreshSetupAndIsRefused) {
  Script(3740, {Press(5), Press(5), Press(5), Press(1)});
  ScriptThreePoints();
  ASSERT_EQ(RunSetup(), 1);
  StandInTabletSetup other;
  other.width = 12000;
  UseStandInTablet(other);
  // The tablet the setup was made with is gone: switching on says so.
  ClearErrors();
  EXPECT_EQ(SetDigitizerActive(1), 0);
  EXPECT_TRUE(Posted(kMsgDigitizerOtherTablet));
  // The setup starts empty (nothing to pick in the list), and OK stores the empty setup.
  Script(3740, {Value(4, "origin"), Press(1)});
  RunSetup();
  EXPECT_EQ(GetDigitizerState()->points.size(), 3u) << "the refused answer cancelled the setup";
  Script(3740, {Press(1)});
  ASSERT_EQ(RunSetup(), 1);
  EXPECT_TRUE(GetDigitizerState()->points.empty());
  EXPECT_EQ(GetDigitizerState()->setupSize[0], 12000);
}

TEST_F(DigitizerSetup, SwitchingOnSaysWhatTheSetupLacks) {
  struct Case {
    const char *what;
    std::vector<std::vector<std::string>> points;  // u, v, x, y
    unsigned message;
  } cases[] = {
      {"two points", {{"1000", "1000", "0", "0"}, {"2000", "1000", "1", "0"}}, kMsgDigitizerFewPoints},
      {"points on a line",
       {{"1000", "1000", "0", "0"}, {"2000", "2000", "1", "1"}, {"3000", "3000", "2", "2"}},
       kMsgDigitizerNoTransform},
      {"points on one latitude",
       {{"1000", "1000", "0", "5"}, {"2000", "1500", "1", "5"}, {"3000", "1000", "2", "5"}},
       kMsgDigitizerNoTransform},
  };
  for (const Case &c : cases) {
    ShutdownDigitizer();
    UseStandInTablet();
    std::vector<FwScriptStep> setup;
    for (std::size_t i = 0; i < c.points.size(); ++i) setup.push_back(Press(5));
    setup.push_back(Press(1));
    Script(3740, setup);
    for (const auto &p : c.points) ScriptAddedPoint(std::stoi(p[0]), std::stoi(p[1]), "p", p[2], p[3]);
    ASSERT_EQ(RunSetup(), 1) << c.what;
    EXPECT_EQ(GetDigitizerState()->points.size(), c.points.size()) << c.what;
    EXPECT_TRUE(Posted(c.message)) << c.what;
    EXPECT_FALSE(GetDigitizerState()->flags & kDigitizerTransformValid) << c.what;
    EXPECT_FALSE(IsDigitizingOn()) << c.what;
  }
}

TEST_F(DigitizerSetup, TheButtonsDialogTakesTheFirstAndSecondPress) {
  struct Case {
    const char *what;
    std::vector<FwScriptStep> steps;
    int primary, secondary;
  } cases[] = {
      {"two buttons", {Tablet(0, 0, 2), Tablet(0, 0, 0), Tablet(0, 0, 8), Tablet(0, 0, 0)}, 2, 4},
      {"one button for both", {Tablet(0, 0, 4), Tablet(0, 0, 0), Tablet(0, 0, 4), Tablet(0, 0, 0)}, 3, 3},
      {"the lowest button of a chord", {Tablet(0, 0, 6), Tablet(0, 0, 0), Tablet(0, 0, 1), Tablet(0, 0, 0)}, 2, 1},
      {"cancelled after the first press", {Tablet(0, 0, 2), Tablet(0, 0, 0), Press(2)}, 1, 2},
  };
  for (const Case &c : cases) {
    Script(3740, {Press(11), Press(1)});
    Script(3780, c.steps);
    ASSERT_EQ(RunSetup(), 1) << c.what;
    EXPECT_EQ(GetDigitizerState()->buttons.primaryButton, c.primary) << c.what;
    EXPECT_EQ(GetDigitizerState()->buttons.secondaryButton, c.secondary) << c.what;
    EXPECT_FALSE(IsStandInTabletEnabled()) << c.what;
    // Back to the first roles for the next case.
    Script(3740, {Press(11), Press(1)});
    Script(3780, {Tablet(0, 0, 1), Tablet(0, 0, 0), Tablet(0, 0, 2), Tablet(0, 0, 0)});
    RunSetup();
  }
  // A tablet of one button has no roles to choose.
  StandInTabletSetup one;
  one.buttons = 1;
  UseStandInTablet(one);
  Script(3740, {Press(11), Press(1)});
  EXPECT_EQ(RunSetup(), 0);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
}

TEST_F(DigitizerSetup, TheUnitChoiceFollowsTheMapsSystem) {
  // Longitude/latitude: degrees only (a second entry is not there to choose).
  Script(3740, {Value(9, "Degrees"), Press(1)});
  EXPECT_EQ(RunSetup(), 1);
  Script(3740, {Value(9, "Meters"), Press(1)});
  EXPECT_EQ(RunSetup(), 0);
  // A projected map offers degrees and its own unit; points typed in metres keep their
  // degrees, computed through the system.
  ASSERT_TRUE(RunStatementQuiet(
      "Set Map CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", 0));
  Script(3740, {Value(9, "Meters"), Press(5), Press(1)});
  ScriptAddedPoint(1000, 1000, "utm", "500000", "0");
  ASSERT_EQ(RunSetup(), 1);
  const DigitizerState *st = GetDigitizerState();
  ASSERT_EQ(st->points.size(), 1u);
  EXPECT_FALSE(st->flags & kDigitizerGeographic);
  EXPECT_DOUBLE_EQ(st->points[0].mapX, 500000.0);
  EXPECT_NEAR(st->points[0].longitude, -93.0, 1e-6);
  EXPECT_NEAR(st->points[0].latitude, 0.0, 1e-6);
}

}  // namespace digitizer_setup_test
}  // namespace
