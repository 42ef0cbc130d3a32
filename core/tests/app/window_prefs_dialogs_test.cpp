// The map-window, styles, output and legend preference dialogs with scripted answers:
// what OK stores, what a refused number keeps (the dialog stays open and a Cancel then
// stores nothing), the notices that follow, and the current coordinate system, which a
// Cancel never leaves changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "preference_dialogs/preference_dialogs.h"
#include "app/preference_defaults.h"
#include "settings/preferences.h"
#include "dialogs/reference_grid.h"
#include "dialogs/controls/bitmap_buttons.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_records.h"
#include "dialogs/styles/text_style_dialog.h"
#include "test_support.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/charset.h"
#include "render/fonts.h"

namespace {
namespace window_prefs_dialogs_test {

using cv::FwCheck;
using cv::FwPress;
using cv::FwType;

struct Prefs {
  Prefs() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ClearPreferencesChanged();
    cvtest::TakeShownMessages();
  }
  ~Prefs() {
    cv::FreePreferences();
    cv::ClearScriptedDialogs();
    cv::SetPreferenceNoticeHooks(cv::PreferenceNoticeHooks{});
  }
};

std::vector<unsigned char> Section(int id, int size) {
  std::vector<unsigned char> s(static_cast<std::size_t>(size));
  EXPECT_EQ(cv::GetPreference(s.data(), id, 0, size), 1);
  return s;
}
int Field16(int section, int pos) {
  unsigned char b[2] = {};
  EXPECT_EQ(cv::GetPreference(b, section, pos, 2), 1);
  return static_cast<std::int16_t>(cv::GetU16(b));
}
void SetField16(int section, int pos, int v) {
  unsigned char b[2];
  cv::PutU16(b, static_cast<std::uint16_t>(v));
  ASSERT_EQ(cv::SetPreference(b, section, pos, 2), 1);
}
std::string FieldText(int section, int pos, int size) {
  std::vector<char> b(static_cast<std::size_t>(size) + 1, 0);
  EXPECT_EQ(cv::GetPreference(b.data(), section, pos, size), 1);
  return b.data();
}

TEST(MapPrefsDialog, SnapThresholdAndCountAreCheckedOnOk) {
  struct Case {
    const char *snap, *count;
    bool accepted;
    const char *message;  // the range told when refused
  };
  const Case cases[] = {
      {"0", "1", true, ""},       {"50", "500", true, ""},     {"51", "10", false, "0 to 50"},
      {"", "10", false, "0 to 50"}, {"-1", "10", false, "0 to 50"}, {"abc", "10", false, "0 to 50"},
      {"10", "0", false, "1 to 500"}, {"10", "501", false, "1 to 500"},
  };
  for (const Case &c : cases) {
    Prefs p;
    const std::vector<unsigned char> before = Section(cv::kPrefMap, 1136);
    // A check box and an option group ride along: stored only with the OK.
    cv::PushScriptedDialog({cv::kMapPrefsDialog,
                            {FwCheck(15, 1), FwPress(29), FwType(13, c.snap), FwType(42, c.count), FwPress(1)}});
    EXPECT_EQ(cv::RunMapPrefsDialog(), c.accepted ? 1 : 0) << c.snap << " " << c.count;
    std::string shown = cvtest::TakeShownMessages();
    if (c.accepted) {
      EXPECT_EQ(Field16(cv::kPrefMap, 20), std::stoi(c.snap));
      EXPECT_EQ(Field16(cv::kPrefMap, 1102), std::stoi(c.count));
      EXPECT_EQ(Field16(cv::kPrefMap, 44), 1);
      EXPECT_EQ(Field16(cv::kPrefMap, 314), 1);
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_EQ(Section(cv::kPrefMap, 1136), before) << c.snap << " " << c.count;
      EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
      EXPECT_FALSE(cv::PreferencesChanged());
    }
  }
}

const char *kProjections =
    "\"--- Longitude / Latitude ---\"\n"
    "\"WGS 84\\p4326\", 1, 104\n"
    "\"NAD 83\\p4269\", 1, 74\n";

// The projection dialog answers NAD 83.
int PickNad83(cv::ProjectionPicker *pk) {
  cv::SelectProjectionPickerCategory(pk, 1);
  cv::SelectProjectionPickerMember(pk, 1);
  return cv::ConfirmProjectionPicker(pk);
}

std::string CurrentClause() {
  cv::CoordSys cs{};
  EXPECT_EQ(cv::GetCurrentCoordSys(&cs), 1);
  char text[400] = {};
  cv::CoordSysToText(&cs, text, sizeof text, 0);
  return text;
}

TEST(MapPrefsDialog, CancelAfterARefusedOkKeepsTheCurrentCoordinateSystem) {
  ASSERT_EQ(cv::LoadProjectionFileBytes(kProjections, std::strlen(kProjections)), 1);
  cv::SetProjectionPickerRunner(PickNad83);
  const int indexBefore = cv::GetCurrentCoordSysIndex();
  const std::string clauseBefore = CurrentClause();
  ASSERT_EQ(clauseBefore.find("Projection 1, 74"), std::string::npos);
  {
    Prefs p;
    // The map window's projection chosen, then a refused snap threshold, then Cancel.
    cv::PushScriptedDialog({cv::kMapPrefsDialog, {FwPress(7), FwType(13, "51"), FwPress(1), FwPress(2)}});
    EXPECT_EQ(cv::RunMapPrefsDialog(), 0);
    EXPECT_EQ(cv::GetCurrentCoordSysIndex(), indexBefore);
    EXPECT_EQ(CurrentClause(), clauseBefore);
    EXPECT_EQ(FieldText(cv::kPrefMap, 750, 300), "CoordSys Earth Projection 1, 0");
  }
  {
    Prefs p;
    // The table projection alone changes the preference, not the current system.
    cv::PushScriptedDialog({cv::kMapPrefsDialog, {FwPress(6), FwPress(1)}});
    EXPECT_EQ(cv::RunMapPrefsDialog(), 1);
    EXPECT_NE(FieldText(cv::kPrefMap, 450, 300).find("Projection 1, 74"), std::string::npos);
    EXPECT_EQ(cv::GetCurrentCoordSysIndex(), indexBefore);
  }
  {
    Prefs p;
    // OK with the map window's projection changed: it becomes the current system.
    cv::PushScriptedDialog({cv::kMapPrefsDialog, {FwPress(7), FwPress(1)}});
    EXPECT_EQ(cv::RunMapPrefsDialog(), 1);
    EXPECT_NE(FieldText(cv::kPrefMap, 750, 300).find("Projection 1, 74"), std::string::npos);
    EXPECT_NE(CurrentClause().find("Projection 1, 74"), std::string::npos);
  }
  cv::SetCurrentCoordSysIndex(indexBefore);
  cv::SetProjectionPickerRunner(nullptr);
  cv::CloseProjectionFileCache();
}

TEST(StylePrefsDialog, TransparencyPercentagesAndTheReferenceGrid) {
  struct Case {
    int control;
    const char *typed;
    int opacity;
  };
  // Typed into the edit (24) or set by the slider (16) and the spin control (25).
  const Case cases[] = {{24, "50", 127}, {24, "0", 255}, {24, "100", 0}, {24, "150", 0},
                        {16, "25", 191}, {25, "75", 63}};
  for (const Case &c : cases) {
    Prefs p;
    cv::PushScriptedDialog({cv::kStylePrefsDialog, {FwType(c.control, c.typed), FwPress(1)}});
    EXPECT_EQ(cv::RunStylePrefsDialog(), 1) << c.typed;
    EXPECT_EQ(Field16(cv::kPrefMap, 1112), c.opacity) << c.control << " " << c.typed;
  }
  // The reference grid switch takes effect at once and stays after a Cancel; the section
  // is not stored.
  Prefs p;
  cv::SetReferenceGridActive(0);
  const std::vector<unsigned char> before = Section(cv::kPrefMap, 1136);
  cv::PushScriptedDialog({cv::kStylePrefsDialog, {FwCheck(18, 1), FwType(24, "10"), FwPress(2)}});
  EXPECT_EQ(cv::RunStylePrefsDialog(), 0);
  EXPECT_EQ(cv::IsReferenceGridActive(), 1);
  EXPECT_EQ(Section(cv::kPrefMap, 1136), before);
  cv::SetReferenceGridActive(0);
}

std::vector<int> g_notices;
void RecordNotice(int notice) { g_notices.push_back(notice); }

TEST(OutputPrefsDialog, RangesAndTheNoticeOfTheFirstSettings) {
  struct Case {
    const char *what;
    std::vector<cv::FwScriptStep> steps;
    bool stored;
    bool notice;
  };
  const Case cases[] = {
      {"scale 0 refused", {FwType(21, "0"), FwPress(1)}, false, false},
      {"scale 101 refused", {FwType(21, "101"), FwPress(1)}, false, false},
      {"256 refused", {FwType(22, "256"), FwPress(1)}, false, false},
      {"limits accepted", {FwType(21, "100"), FwType(22, "255"), FwPress(1)}, true, false},
      {"second page only", {FwCheck(8, 1), FwPress(1)}, true, false},
      {"first setting", {FwCheck(4, 1), FwPress(1)}, true, true},
      {"cancel", {FwCheck(4, 1), FwPress(2)}, false, false},
  };
  for (const Case &c : cases) {
    Prefs p;
    g_notices.clear();
    cv::PreferenceNoticeHooks hooks;
    hooks.broadcastWindowNotice = RecordNotice;
    cv::SetPreferenceNoticeHooks(hooks);
    SetField16(cv::kPrefOutput, 0, 0);
    SetField16(cv::kPrefOutput, 36, 50);
    SetField16(cv::kPrefOutput, 34, 10);
    cv::ClearPreferencesChanged();
    const std::vector<unsigned char> before = Section(cv::kPrefOutput, 42);
    std::vector<cv::FwScriptStep> steps = c.steps;
    if (!c.stored && steps.back().id == 1) steps.push_back(FwPress(2));  // the user gives up
    cv::PushScriptedDialog({cv::kOutputPrefsDialog, steps});
    EXPECT_EQ(cv::RunOutputPrefsDialog(), c.stored ? 1 : 0) << c.what;
    if (!c.stored) {
      EXPECT_EQ(Section(cv::kPrefOutput, 42), before) << c.what;
    }
    EXPECT_EQ(!g_notices.empty(), c.notice) << c.what;
    if (c.notice) {
      EXPECT_EQ(g_notices.front(), cv::kNoticeOutputSettings);
    }
  }
  Prefs p;
  cv::PushScriptedDialog({cv::kOutputPrefsDialog, {FwType(21, "77"), FwType(22, "200"), FwCheck(19, 1), FwPress(1)}});
  EXPECT_EQ(cv::RunOutputPrefsDialog(), 1);
  EXPECT_EQ(Field16(cv::kPrefOutput, 36), 77);
  EXPECT_EQ(Field16(cv::kPrefOutput, 34), 200);
  EXPECT_EQ(Field16(cv::kPrefOutput, 32), 1);
}

cv::PenStyle StoredBorder() {
  cv::StoredPen stored{};
  EXPECT_EQ(cv::GetPreference(stored.bytes, cv::kPrefLegend, 192, 6), 1);
  cv::PenStyle pen{};
  cv::UnpackPen(stored, &pen);
  return pen;
}
void StoreBorder(const cv::PenStyle &pen) {
  cv::StoredPen stored{};
  cv::PackPen(pen, &stored);
  ASSERT_EQ(cv::SetPreference(stored.bytes, cv::kPrefLegend, 192, 6), 1);
}

TEST(LegendPrefsDialog, BorderSwitchAndTexts) {
  {
    // No border stored: switching it on gives a solid black pen of width 1.
    Prefs p;
    StoreBorder(cv::PenStyle{0, 1, 0, 0});
    cv::PushScriptedDialog({cv::kLegendPrefsDialog, {FwCheck(10, 1), FwType(4, "Rivers"), FwPress(1)}});
    EXPECT_EQ(cv::RunLegendPrefsDialog(), 1);
    cv::PenStyle pen = StoredBorder();
    EXPECT_EQ(pen.pattern, 2);
    EXPECT_EQ(pen.lineWidth, 1);
    EXPECT_EQ(pen.color, 0u);
    EXPECT_EQ(FieldText(cv::kPrefLegend, 198, 256), "Rivers");
  }
  {
    // A red border stored, switched off: OK stores the "none" pen.
    Prefs p;
    StoreBorder(cv::PenStyle{2, 2, 0, 0xFF0000});
    cv::PushScriptedDialog({cv::kLegendPrefsDialog, {FwCheck(10, 0), FwPress(1)}});
    EXPECT_EQ(cv::RunLegendPrefsDialog(), 1);
    EXPECT_EQ(StoredBorder().pattern, 1);
  }
  {
    // Cancel stores nothing.
    Prefs p;
    const std::vector<unsigned char> before = Section(cv::kPrefLegend, 976);
    cv::PushScriptedDialog({cv::kLegendPrefsDialog, {FwType(4, "Lakes"), FwCheck(15, 1), FwPress(2)}});
    EXPECT_EQ(cv::RunLegendPrefsDialog(), 0);
    EXPECT_EQ(Section(cv::kPrefLegend, 976), before);
  }
}

// The font buttons of the legend dialog run the text style dialog on their own font; OK
// of the text style dialog changes that font only, its Cancel nothing; the buttons show
// samples of their fonts.
std::vector<bool> g_samplesShown;
void NoteSamples(cv::FwObject dialog, int) {
  if (cv::GetFwDialogTemplateId(dialog) != cv::kLegendPrefsDialog) return;
  for (int id : {5, 7, 9}) g_samplesShown.push_back(cv::FindBitmapButton(dialog, id) != nullptr);
}

cv::FontStyle LegendFont(int pos) {
  unsigned char b[64] = {};
  EXPECT_EQ(cv::GetPreference(b, cv::kPrefLegend, pos, 64), 1);
  cv::FontStyle f{};
  cv::UnpackPreferenceFont(b, &f);
  return f;
}

// The default legend fonts name the faces the default font records are bound to, whether
// the section is read field by field or as the whole record is (saved to a file, say).
TEST(LegendPrefsDialog, DefaultFontsNameTheirInstalledFaces) {
  cv::BuildDefaultFonts(cv::kCharsetWindowsLatin1, false, 0);
  for (bool whole : {false, true}) {
    Prefs prefs;
    const int positions[3] = {0, 64, 128};
    for (int i = 0; i < 3; ++i) {
      cv::FontStyle f{};
      if (whole) {
        const unsigned char *record = cv::GetPreferenceRecord();
        ASSERT_NE(record, nullptr);
        cv::UnpackPreferenceFont(
            record + cv::FindPreferenceSection(cv::kPrefLegend)->position + positions[i], &f);
      } else {
        f = LegendFont(positions[i]);
      }
      const cv::FontStyle *expected = cv::GetDefaultFont(i < 2 ? 1 : 2);
      EXPECT_STREQ(f.faceName, expected->faceName) << whole << " " << i;
      EXPECT_EQ(f.pointSize, expected->pointSize) << whole << " " << i;
    }
  }
}

TEST(LegendPrefsDialog, FontButtonsChangeTheirOwnFont) {
  struct Case {
    int button, pos;
  } cases[] = {{5, 0}, {7, 64}, {9, 128}};
  for (const auto &c : cases) {
    Prefs p;
    const std::vector<unsigned char> before = Section(cv::kPrefLegend, 976);
    g_samplesShown.clear();
    cv::SetFwDialogObservers(nullptr, NoteSamples);
    cv::PushScriptedDialog({cv::kLegendPrefsDialog, {FwPress(c.button), FwPress(1)}});
    cv::PushScriptedDialog({cv::kTextStyleDialogId, {FwType(5, "31"), FwPress(6), FwPress(23), FwPress(1)}});
    EXPECT_EQ(cv::RunLegendPrefsDialog(), 1);
    cv::SetFwDialogObservers(nullptr, nullptr);
    EXPECT_EQ(g_samplesShown, (std::vector<bool>{true, true, true}));
    cv::FontStyle f = LegendFont(c.pos);
    EXPECT_EQ(f.pointSize, 31) << c.button;
    EXPECT_EQ(f.style & cv::kFontBold, before[static_cast<std::size_t>(c.pos)] & cv::kFontBold ? 0u : 1u);
    EXPECT_EQ(f.opaque, 1);
    // The other fonts and the rest of the section are as they were.
    std::vector<unsigned char> after = Section(cv::kPrefLegend, 976);
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (i < static_cast<std::size_t>(c.pos) || i >= static_cast<std::size_t>(c.pos + 64)) {
        ASSERT_EQ(after[i], before[i]) << c.button << " byte " << i;
      }
    }
    // Cancel in the text style dialog, then OK: nothing changes.
    cv::PushScriptedDialog({cv::kLegendPrefsDialog, {FwPress(c.button), FwPress(1)}});
    cv::PushScriptedDialog({cv::kTextStyleDialogId, {FwType(5, "9"), FwPress(2)}});
    EXPECT_EQ(cv::RunLegendPrefsDialog(), 1);
    EXPECT_EQ(Section(cv::kPrefLegend, 976), after);
    // OK in the text style dialog, Cancel in the legend dialog: nothing stored.
    cv::PushScriptedDialog({cv::kLegendPrefsDialog, {FwPress(c.button), FwPress(2)}});
    cv::PushScriptedDialog({cv::kTextStyleDialogId, {FwType(5, "9"), FwPress(1)}});
    EXPECT_EQ(cv::RunLegendPrefsDialog(), 0);
    EXPECT_EQ(Section(cv::kPrefLegend, 976), after);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(cvtest::TakeShownMessages().find("not available yet"), std::string::npos);
  }
}

// The styles dialog's text button edits the default text style of the style set; OK makes
// it the current text style of new objects.
TEST(StylePrefsDialog, TheTextButtonEditsTheDefaultTextStyle) {
  Prefs p;
  const cv::StyleSet saved = cv::CurrentStyles();
  cv::PushScriptedDialog({cv::kStylePrefsDialog, {FwPress(7), FwPress(1)}});
  cv::PushScriptedDialog({cv::kTextStyleDialogId, {FwType(5, "27"), FwPress(7), FwPress(1)}});
  EXPECT_EQ(cv::RunStylePrefsDialog(), 1);
  EXPECT_EQ(cv::CurrentStyles().font.pointSize, 27);
  EXPECT_NE(cv::CurrentStyles().font.style & cv::kFontItalic, 0u);
  cv::StoredStyleSet stored{};
  ASSERT_EQ(cv::GetPreference(stored.bytes, cv::kPrefMap, 340, sizeof stored.bytes), 1);
  cv::StyleSet read{};
  cv::UnpackStyleSet(stored, &read);
  EXPECT_EQ(read.font.pointSize, 27);
  // Cancel of the preference dialog keeps what is in force.
  cv::PushScriptedDialog({cv::kStylePrefsDialog, {FwPress(7), FwPress(2)}});
  cv::PushScriptedDialog({cv::kTextStyleDialogId, {FwType(5, "8"), FwPress(1)}});
  EXPECT_EQ(cv::RunStylePrefsDialog(), 0);
  EXPECT_EQ(cv::CurrentStyles().font.pointSize, 27);
  ASSERT_EQ(cv::GetPreference(stored.bytes, cv::kPrefMap, 340, sizeof stored.bytes), 1);
  cv::UnpackStyleSet(stored, &read);
  EXPECT_EQ(read.font.pointSize, 27);
  cv::CurrentStyles() = saved;
}

// The hub's buttons reach the dialogs; the highlight opacity changed there redraws both
// highlights when the command ends.
std::vector<int> g_redraws;
void RecordRedraw(int which) { g_redraws.push_back(which); }

TEST(PreferencesHub, ReachesTheWindowDialogs) {
  Prefs p;
  cv::PreferenceNoticeHooks hooks;
  hooks.redrawHighlight = RecordRedraw;
  cv::SetPreferenceNoticeHooks(hooks);
  g_redraws.clear();
  cv::PushScriptedDialog({cv::kPrefsHubDialog, {FwPress(6), FwPress(12), FwPress(10), FwPress(9), FwPress(1)}});
  cv::PushScriptedDialog({cv::kMapPrefsDialog, {FwType(13, "7"), FwPress(1)}});
  cv::PushScriptedDialog({cv::kStylePrefsDialog, {FwType(24, "0"), FwPress(1)}});
  cv::PushScriptedDialog({cv::kOutputPrefsDialog, {FwType(22, "9"), FwPress(1)}});
  cv::PushScriptedDialog({cv::kLegendPrefsDialog, {FwType(6, "Sub"), FwPress(1)}});
  cv::RunPreferencesCommand();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Field16(cv::kPrefMap, 20), 7);
  EXPECT_EQ(Field16(cv::kPrefMap, 1112), 255);
  EXPECT_EQ(Field16(cv::kPrefOutput, 34), 9);
  EXPECT_EQ(FieldText(cv::kPrefLegend, 454, 256), "Sub");
  EXPECT_EQ(g_redraws, (std::vector<int>{0, 1}));
  EXPECT_EQ(cvtest::TakeShownMessages().find("not available yet"), std::string::npos);
}

}  // namespace window_prefs_dialogs_test
}  // namespace
