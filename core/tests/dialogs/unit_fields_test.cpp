// Value fields with units: unit combos with their spare slot, numbers written with their
// unit and read back, and degrees, minutes and seconds both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs_support.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"

using namespace cv;

namespace {

// Checks how dialog fields show numbers with their units and read them back, on a small dialog
// opened afresh for each test. It has edit fields and one combo box (4), and its procedure handles
// nothing, so what a field holds afterwards comes from the function under test. Tests write
// through the unit functions and then look at the raw text or the combo's items. The coordinate
// and point writers also give back the number as shown, which is compared too.
class UnitFields : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    FwDialogTemplate t;
    t.kind = 9;
    for (int id : {3, 4, 5, 6, 7, 8, 9, 10, 11}) {
      FwControlDef d;
      d.id = id;
      d.controlClass = id == 4 ? kFwCtlComboBox : kFwCtlEdit;
      t.controls.push_back(d);
    }
    dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *) { return 0; }, nullptr));
  }
  void TearDown() override { CloseFwWindow(dialog); }
  std::string Text(int id) {
    char b[256] = "";
    GetDialogText(dialog, id, b, sizeof b);
    return b;
  }
  FwObject dialog = 0;
};

std::string NameOf(int unit) {
  char n[40] = "";
  UnitName(unit, n, sizeof n);
  return n;
}

// The paper set fills indexes 0 to 4, so metres land at index 5. Reading the selection back needs
// the same set number, 1, to turn an index into a unit. Filling again with a unit of the set
// removes the spare entry.
TEST_F(UnitFields, AUnitTheSetLacksGoesIntoTheSpareSlot) {
  FillUnitCombo(dialog, 4, 1, 7, 0);   // metres: not among the paper units
  auto items = dlgtest::ItemsOf(GetDlgCtl(dialog, 4));
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[5], NameOf(7));
  EXPECT_EQ(GetComboSelection(dialog, 4), 5);
  EXPECT_EQ(GetUnitComboSelection(dialog, 4, 1), 7);
  FillUnitCombo(dialog, 4, 1, 2, 0);   // inches: in the set
  EXPECT_EQ(dlgtest::ItemsOf(GetDlgCtl(dialog, 4)).size(), 5u);
  EXPECT_EQ(GetUnitComboSelection(dialog, 4, 1), 2);
}

TEST_F(UnitFields, TheDegreeSetOffersTheCallersUnit) {
  FillUnitCombo(dialog, 4, 2, 13, 7);
  EXPECT_EQ(dlgtest::ItemsOf(GetDlgCtl(dialog, 4)), (std::vector<std::string>{NameOf(13), NameOf(7)}));
  SetComboSelection(dialog, 4, 1);
  EXPECT_EQ(GetUnitComboSelection(dialog, 4, 2), 7);
  // The caller's unit equals the degree unit here and is not listed twice.
  FillUnitCombo(dialog, 4, 2, 13, 13);
  EXPECT_EQ(dlgtest::ItemsOf(GetDlgCtl(dialog, 4)).size(), 1u);
}

// The parts add up as degrees + minutes / 60 + seconds / 3600, so 12, 15 and 36 give 12 + 0.25 +
// 0.01 = 12.26. The sign applies to the whole sum: -45 30 is -45.5, not -44.5.
TEST_F(UnitFields, DegreesMinutesAndSecondsAreRead) {
  struct Case {
    const char *text;
    int ok;
    double value;
  } cases[] = {
      {"45 30", 1, 45.5},
      {"-45 30 0", 1, -45.5},
      {"-0\xB0" "30'", 1, -0.5},       // the minus is honoured before a degree mark
      {"-0 30", 1, 0.5},               // but not without one
      {"  12\xB0 15' 36\"", 1, 12.26},
      {"10\xB0", 1, 10.0},
      {"", 0, 0},
      {"abc 30", 0, 0},
      {"7 x y", 1, 7.0},               // minutes and seconds that do not read count as 0
  };
  for (const auto &c : cases) {
    double v = 999;
    EXPECT_EQ(ParseDmsText(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-9) << c.text;
    }
  }
}

TEST_F(UnitFields, DegreesWrittenAsDmsReadBackToTheSameValue) {
  FieldFormat dms{kUnitDegree, 2, 1};
  for (double v : {45.5, -45.5, -0.5, 12.26, 179.999999, 0.0001}) {
    double back = SetDialogCoordinate(dialog, 3, 0, v, &dms);
    // The seconds have two decimals, so the value may move by up to a hundredth of a second, 0.01
    // / 3600 degrees.
    EXPECT_NEAR(back, v, 0.01 / 3600 + 1e-12) << v;
  }
  // Seconds that round to 60 carry into the minutes.
  SetDialogCoordinate(dialog, 3, 0, 10.999999999, &dms);
  // The value is 10 degrees 59 minutes 59.9999964 seconds; the seconds round to 60, which carries
  // into the minutes and from there into the degrees.
  EXPECT_EQ(Text(3), "11\xB0" "0'0\"");
}

TEST_F(UnitFields, CoordinatesShowTheirUnitInTheFieldOrBesideIt) {
  FieldFormat metres{7, 1, 0};
  double back = SetDialogCoordinate(dialog, 3, 0, 12.34, &metres);
  EXPECT_EQ(Text(3), "12.3 m");
  EXPECT_DOUBLE_EQ(back, 12.3);
  // With a second field id given, the unit goes there and the number stands alone.
  back = SetDialogCoordinate(dialog, 3, 5, 12.34, &metres);
  EXPECT_EQ(Text(3), "12.3");
  EXPECT_EQ(Text(5), "m");
  FieldFormat degrees{kUnitDegree, 3, 0};
  SetDialogCoordinate(dialog, 3, 0, -2.5, &degrees);
  EXPECT_EQ(Text(3), "-2.500\xB0");
  double xy[2];
  DblPoint p{1.26, 2.74};
  // Id 6 takes x and the next one, 7, takes y; with 10 given for the units, 11 shows one.
  SetDialogPointXY(xy, dialog, 6, 10, &p, &metres);
  EXPECT_EQ(Text(6), "1.3");
  EXPECT_EQ(Text(7), "2.7");
  EXPECT_DOUBLE_EQ(xy[0], 1.3);   // the caller goes on with what the user sees
  EXPECT_DOUBLE_EQ(xy[1], 2.7);
  EXPECT_EQ(Text(11), "m");
}

TEST_F(UnitFields, DistancesNameTheirKind) {
  FieldFormat km{1, 2, 0};
  SetDialogDistance(dialog, 3, 0, 877.45, &km, 0);
  EXPECT_EQ(Text(3), "877.45 km (spherical)");
  SetDialogDistance(dialog, 3, 5, 1.5, &km, 1);
  EXPECT_EQ(Text(5), "km (cartesian)");
}

TEST_F(UnitFields, AnUnchangedFieldLeavesTheVariableAlone) {
  double v = 2.5;
  SetDialogText(dialog, 3, "2.5");
  EXPECT_EQ(GetDialogDoubleIfChanged(dialog, 3, &v), 0);
  SetDialogText(dialog, 3, "2.75");
  EXPECT_EQ(GetDialogDoubleIfChanged(dialog, 3, &v), 1);
  EXPECT_DOUBLE_EQ(v, 2.75);
  SetDialogText(dialog, 3, "n/a");
  // Text that is no number counts as unchanged, so 2.75 stays.
  EXPECT_EQ(GetDialogDoubleIfChanged(dialog, 3, &v), 0);
  EXPECT_DOUBLE_EQ(v, 2.75);
  // NaN equals no number, so whatever is read counts as a change.
  v = std::nan("");
  SetDialogText(dialog, 3, "1");
  EXPECT_EQ(GetDialogDoubleIfChanged(dialog, 3, &v), 1);
}

}  // namespace
