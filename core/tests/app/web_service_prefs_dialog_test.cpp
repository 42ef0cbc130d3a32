// The web-service preference dialog with scripted answers: the ranges checked on OK (a
// refusal keeps the dialog open and the section as it was), the geocoding offsets against
// 50 miles in their own unit, the proxy sub-dialog, whose OK stores at once and which a
// Cancel of the whole dialog undoes, and the settings handed to the clients either way.
// No network is used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "byte_order.h"
#include "foundation/paths.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"
#include "platform/framework/fw_dialogs.h"

namespace {
namespace web_service_prefs_dialog_test {

using cv::FwCheck;
using cv::FwPress;
using cv::FwSelect;
using cv::FwType;

// Length of the whole section in bytes. The fixed offsets used below, up to the 32-bit field at
// 716, lie inside it.
constexpr int kSize = 728;
// Lives at file scope because CountApply takes no argument to carry a counter; the Prefs
// constructor sets it back to 0.
int g_applied = 0;
void CountApply() { ++g_applied; }

// One is built per case, so no case sees the messages, the count or the unused scripts of the one
// before. It must exist before Section or SetField16 is called, since it allocates the preferences
// they work on.
struct Prefs {
  Prefs() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    // Refused cases expect the changed flag to be down afterwards, so it has to be down before the
    // dialog runs.
    cv::ClearPreferencesChanged();
    // Takes and discards what earlier tests showed; accepted cases expect no message at all.
    cvtest::TakeShownMessages();
    g_applied = 0;
    cv::WebServicePrefsHooks h;
    h.applyWebServicePrefs = CountApply;
    cv::SetWebServicePrefsHooks(h);
  }
  ~Prefs() {
    cv::FreePreferences();
    // A case may end with a script still queued, which would otherwise answer a dialog of the next
    // test.
    cv::ClearScriptedDialogs();
    cv::SetWebServicePrefsHooks(cv::WebServicePrefsHooks{});
  }
};

// Returns a copy, so a snapshot taken before a dialog can be compared byte for byte with one taken
// after it.
std::vector<unsigned char> Section() {
  std::vector<unsigned char> s(kSize);
  EXPECT_EQ(cv::GetPreference(s.data(), cv::kPrefWebServices, 0, kSize), 1);
  return s;
}
std::int32_t Field32(const std::vector<unsigned char> &s, int pos) {
  return static_cast<std::int32_t>(cv::GetU32(s.data() + pos));
}
// Reads up to the first zero byte, so the field at pos must be terminated within the section.
std::string Text(const std::vector<unsigned char> &s, int pos) {
  return std::string(reinterpret_cast<const char *>(s.data() + pos));
}
// Only the low 16 bits of v are stored. The ASSERT leaves this helper alone; a calling test would
// run on after a failure.
void SetField16(int pos, int v) {
  unsigned char b[2];
  cv::PutU16(b, static_cast<std::uint16_t>(v));
  ASSERT_EQ(cv::SetPreference(b, cv::kPrefWebServices, pos, 2), 1);
}

TEST(WebServicePrefsDialog, RangesAreCheckedOnOk) {
  struct Case {
    int control;        // page k's control c is 100 * k + c
    const char *typed;
    int pos;            // the 32-bit field it fills
    bool accepted;
    const char *told;   // part of what the refusal says
  };
  // The rows sit on both sides of the limits: 500 is taken and 501 refused for control 318, 50 and
  // 51 likewise for 410. pos is read for accepted rows only, as a refused row compares the whole
  // section.
  const Case cases[] = {
      {104, "3600", 0, true, ""},          {104, "1", 0, true, ""},
      {104, "0", 0, false, "1 to 3600"},   {106, "3601", 8, false, "1 to 3600"},
      {104, "abc", 0, false, "1 to 3600"}, {208, "3601", 16, false, "1 to 3600"},
      {210, "999999", 24, true, ""},       {211, "1000000", 28, false, "1 to 999999"},
      {313, "0", 620, false, "1 to 3600"}, {318, "500", 652, true, ""},
      {318, "501", 652, false, "1 to 500"}, {410, "50", 716, true, ""},
      {410, "51", 716, false, "1 to 50"},  {405, "3600", 660, true, ""},
  };
  for (const Case &c : cases) {
    Prefs p;
    const std::vector<unsigned char> before = Section();
    // After a refused OK the script has no step left; the run is then expected to return 0, as for
    // a Cancel.
    cv::PushScriptedDialog({cv::kWebServicePrefsDialog, {FwType(c.control, c.typed), FwPress(1)}});
    EXPECT_EQ(cv::RunWebServicePrefsDialog(), c.accepted ? 1 : 0) << c.control << " " << c.typed;
    const std::string shown = cvtest::TakeShownMessages();
    const std::vector<unsigned char> after = Section();
    if (c.accepted) {
      EXPECT_EQ(Field32(after, c.pos), std::stoi(c.typed)) << c.control;
      EXPECT_EQ(shown, "") << c.control;
    } else {
      EXPECT_EQ(after, before) << c.control << " " << c.typed;
      EXPECT_NE(shown.find(c.told), std::string::npos) << c.control << ": " << shown;
      EXPECT_FALSE(cv::PreferencesChanged()) << c.control;
    }
    // The clients get the settings in force after OK and after Cancel alike.
    EXPECT_EQ(g_applied, 1) << c.control;
  }
}

// The index of a unit in the distance-unit combo.
int UnitIndex(const char *keyword) {
  int unit = -1;
  EXPECT_EQ(cv::UnitFromKeyword(keyword, &unit), 1) << keyword;
  const std::int16_t *codes = nullptr;
  // The position in this list and the unit's code are different numbers: FwSelect takes the
  // position, while the section stores the code.
  const int n = cv::GetUnitSet(4, &codes);
  for (int i = 0; i < n; ++i)
    if (codes[i] == unit) return i;
  // ADD_FAILURE records the failure without leaving the function, so a value must still be
  // returned.
  ADD_FAILURE() << keyword << " is not a distance unit of the combo";
  return 0;
}

TEST(WebServicePrefsDialog, GeocodingOffsetsAreAtMostFiftyMiles) {
  struct Case {
    const char *unit, *offset;
    bool accepted;
  };
  // 80 km is 80000 m, under the limit of 80467.2 m, and 81 km is over it. 80 m passes although 80
  // exceeds 50, so the bare number is not what is compared. Zero and text that is no number are
  // refused too.
  const Case cases[] = {
      {"km", "80", true}, {"km", "81", false}, {"m", "80", true},
      {"mi", "50", true}, {"mi", "50.5", false}, {"m", "0", false}, {"m", "x", false},
  };
  for (const Case &c : cases) {
    Prefs p;
    const std::vector<unsigned char> before = Section();
    cv::PushScriptedDialog({cv::kWebServicePrefsDialog,
                            {FwSelect(310, UnitIndex(c.unit)), FwType(308, c.offset), FwPress(1)}});
    EXPECT_EQ(cv::RunWebServicePrefsDialog(), c.accepted ? 1 : 0) << c.unit << " " << c.offset;
    const std::vector<unsigned char> after = Section();
    const std::string shown = cvtest::TakeShownMessages();
    if (c.accepted) {
      // The offset is stored as typed, not converted: 80 km is kept as 80 beside the code of its
      // unit.
      EXPECT_DOUBLE_EQ(cv::GetDouble(after.data() + 640), std::stod(c.offset));
      int unit = -1;
      cv::UnitFromKeyword(c.unit, &unit);
      EXPECT_EQ(cv::GetU16(after.data() + 648), unit);
    } else {
      EXPECT_EQ(after, before) << c.unit << " " << c.offset;
      EXPECT_NE(shown, "") << c.unit << " " << c.offset;
    }
  }
}

// 50 miles are 80467.2 metres.
TEST(WebServicePrefsDialog, TheOffsetLimitConvertsFromItsUnit) {
  // 264000 ft is 50 times 5280, exactly the limit, so the limit itself counts as within and one
  // foot more does not. Zero and negative distances are outside.
  struct Case {
    double value;
    const char *unit;
    bool within;
  } cases[] = {{80467, "m", true}, {80468, "m", false}, {50, "mi", true}, {0, "mi", false},
               {-1, "km", false}, {264000, "ft", true}, {264001, "ft", false}};
  for (const Case &c : cases) {
    int unit = -1;
    ASSERT_EQ(cv::UnitFromKeyword(c.unit, &unit), 1) << c.unit;
    EXPECT_EQ(cv::ServiceDistanceWithinLimit(c.value, unit), c.within) << c.value << " " << c.unit;
  }
}

TEST(WebServicePrefsDialog, TheProxySubDialogStoresAtOnceAndACancelUndoesIt) {
  struct Case {
    bool outerOk;
  } cases[] = {{true}, {false}};
  for (const Case &c : cases) {
    Prefs p;
    const std::vector<unsigned char> before = Section();
    // Button 14 chooses the mode stored as 3, and 15 opens the proxy dialog. The last press
    // decides whether what that dialog stored stays.
    cv::PushScriptedDialog({cv::kWebServicePrefsDialog, {FwPress(14), FwPress(15), FwPress(c.outerOk ? 1 : 2)}});
    // The final press closes the sub-dialog only; the outer script then goes on with its own last
    // step.
    cv::PushScriptedDialog({cv::kWebServiceProxyDialog,
                            {FwType(4, "proxy.example"), FwType(5, "8080"), FwCheck(6, 1),
                             FwType(7, "localhost;*.local"), FwPress(1)}});
    EXPECT_EQ(cv::RunWebServicePrefsDialog(), c.outerOk ? 1 : 0);
    const std::vector<unsigned char> after = Section();
    if (c.outerOk) {
      EXPECT_EQ(cv::GetU16(after.data() + 32), 3);
      EXPECT_EQ(Text(after, 34), "proxy.example");
      EXPECT_EQ(cv::GetU16(after.data() + 98), 8080);
      EXPECT_EQ(cv::GetU16(after.data() + 100), 1);
      EXPECT_EQ(Text(after, 102), "localhost;*.local");
    } else {
      // The sub-dialog's OK had already written its fields, so equality here means the Cancel put
      // the old bytes back.
      EXPECT_EQ(after, before);
    }
    // Once by the sub-dialog's OK, once when the dialog closed.
    EXPECT_EQ(g_applied, 2) << c.outerOk;
  }
}

TEST(WebServicePrefsDialog, ABadProxyPortOrAStoredModeTwoStoresNothing) {
  {
    Prefs p;
    const std::vector<unsigned char> before = Section();
    cv::PushScriptedDialog({cv::kWebServicePrefsDialog, {FwPress(14), FwPress(15), FwPress(2)}});
    // 70000 does not fit the 16-bit port field; cut to 16 bits it would read 4464.
    cv::PushScriptedDialog({cv::kWebServiceProxyDialog, {FwType(4, "proxy.example"), FwType(5, "70000"), FwPress(1)}});
    EXPECT_EQ(cv::RunWebServicePrefsDialog(), 0);
    EXPECT_NE(cvtest::TakeShownMessages().find("0 to 65535"), std::string::npos);
    EXPECT_EQ(Section(), before);
  }
  {
    // Mode 2 checks no option and leaves the proxy button without effect.
    Prefs p;
    // Written straight into the section, as no option of the dialog stands for this mode.
    SetField16(32, 2);
    cv::PushScriptedDialog({cv::kWebServicePrefsDialog, {FwPress(15), FwPress(1)}});
    // Queued although it should stay unused: if the button did open the dialog, this host name
    // would turn up in the text at 34.
    cv::PushScriptedDialog({cv::kWebServiceProxyDialog, {FwType(4, "never.example"), FwPress(1)}});
    EXPECT_EQ(cv::RunWebServicePrefsDialog(), 1);
    const std::vector<unsigned char> after = Section();
    // An OK with no option checked must keep the stored mode rather than replace it with a
    // default.
    EXPECT_EQ(cv::GetU16(after.data() + 32), 2);
    EXPECT_EQ(Text(after, 34), "");
  }
}

// The hub's web-service button opens the dialog.
TEST(WebServicePrefsDialog, ThePreferencesHubOpensIt) {
  Prefs p;
  // Button 13 opens the web-service dialog; the hub's own OK comes after that dialog has closed.
  cv::PushScriptedDialog({cv::kPrefsHubDialog, {FwPress(13), FwPress(1)}});
  cv::PushScriptedDialog({cv::kWebServicePrefsDialog, {FwType(105, "120"), FwPress(1)}});
  cv::RunPreferencesCommand();
  // Control 105 fills the field at 4, between those of 104 at 0 and 106 at 8.
  EXPECT_EQ(Field32(Section(), 4), 120);
  EXPECT_EQ(cvtest::TakeShownMessages().find("not available"), std::string::npos);
}

}  // namespace web_service_prefs_dialog_test
}  // namespace
