// The text style dialog with scripted answers: what OK gives back (the style and the
// changed mask), Cancel, the size field, the background choices, enabling by the applies
// and disabled masks, the unset mask, Alter Control values, and the sample picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_runner.h"
#include "dialogs_support.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/styles/text_style_dialog.h"
#include "foundation/value.h"

using namespace cv;

namespace {
namespace text_style_dialog_test {

// Drives the text style dialog with scripted control steps and checks the font record and changed
// mask that come back. Tests push a script and then call ChooseTextStyle, or call RunLooked, which
// runs the same dialog with Spy as its procedure so that control states can be read while it is
// open. A script has to be pushed before the call that uses it up. The fixture installs three
// fixed faces and one substitution, so list positions do not depend on the fonts of the machine.
// The globals g_look and g_alter carry data to callbacks that have no parameter for it.
const char *const kFaces[] = {"Arial", "Courier New", "Times New Roman"};

// Answers indexes 0 to 2 and refuses the rest. The order matters: the "face" case selects index 1
// and expects "Courier New".
bool NthFace(int n, char *buffer, int size) {
  if (n < 0 || n >= 3) return false;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", kFaces[n]);
  return true;
}

// "Helvetica" stands for Arial here, as installed-font substitution would make it.
void Substitute(const char *name, char out[kFaceNameSize]) {
  // The comparison is exact, so a name other than "Helvetica" goes through unchanged.
  CopyFontName(std::strcmp(name, "Helvetica") == 0 ? "Arial" : name, out);
}

class TextStyle : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    // The text colour case picks palette entry 2 and expects 0xFF0000, which holds with the
    // built-in colours.
    ResetPaletteToBuiltIns();
    TextStyleServices s;
    s.nthFontName = NthFace;
    s.substituteFontName = Substitute;
    SetTextStyleServices(s);
  }
  void TearDown() override {
    SetTextStyleServices(TextStyleServices{});
    // A test that stops at a failed ASSERT skips its own clean-up, and the source would then still
    // hand out a value local to that test.
    SetAlterControlValueSource(nullptr);
    dlgtest::ResetDialogState();
  }
};

// Fields not named here are zero from the braces, so a fresh style has neither halo nor box and no
// size fraction. The size must fit 16 bits.
FontStyle Font(const char *face, int size, std::uint32_t style = 0) {
  FontStyle f{};
  CopyFontName(face, f.faceName);
  f.pointSize = static_cast<std::int16_t>(size);
  f.style = style;
  f.foreColor = 0x000000;
  f.backColor = 0xFFFFFF;
  return f;
}

// Each case lists the whole expected style, so an attribute that changes without being asked for
// fails as well as one that does not change.
TEST_F(TextStyle, OkGivesTheEditedStyleAndExactlyTheChangedAttributes) {
  struct Case {
    const char *what;
    FontStyle before;
    std::vector<FwScriptStep> steps;
    // A typed size is reported even when it ends where it began: "big" is no number, the size
    // stays 10, and kTextPartSize is still set.
    std::uint32_t changed;
    int size;
    std::uint32_t style;
    int halo, opaque;
    const char *face;
    std::uint32_t foreColour;
  } cases[] = {
      {"nothing", Font("Arial", 10), {}, 0, 10, 0, 0, 0, "Arial", 0},
      {"size 14", Font("Arial", 10), {FwType(5, "14")}, kTextPartSize, 14, 0, 0, 0, "Arial", 0},
      {"size 0 limited", Font("Arial", 10), {FwType(5, "0")}, kTextPartSize, 1, 0, 0, 0, "Arial", 0},
      {"size 1200 limited", Font("Arial", 10), {FwType(5, "1200")}, kTextPartSize, 999, 0, 0, 0,
       "Arial", 0},
      {"size not a number", Font("Arial", 10), {FwType(5, "big")}, kTextPartSize, 10, 0, 0, 0,
       "Arial", 0},
      {"bold and italic", Font("Arial", 10), {FwPress(6), FwPress(7)},
       kTextPartBold | kTextPartItalic, 10, kFontBold | kFontItalic, 0, 0, "Arial", 0},
      {"bold off by a scripted check", Font("Arial", 10, kFontBold), {FwCheck(6, 0)},
       kTextPartBold, 10, 0, 0, 0, "Arial", 0},
      {"underline and shadow", Font("Arial", 10), {FwPress(8), FwPress(10)},
       kTextPartUnderline | kTextPartShadow, 10, kFontUnderline | kFontShadow, 0, 0, "Arial", 0},
      {"face", Font("Arial", 10), {FwSelect(4, 1)}, kTextPartFace, 10, 0, 0, 0, "Courier New", 0},
      {"text colour red", Font("Arial", 10), {FwPick(13, 2)}, kTextPartColour, 10, 0, 0, 0, "Arial",
       0xFF0000},
      {"box from none", Font("Arial", 10), {FwPress(23)}, kTextPartBackground, 10, 0, 0, 1, "Arial",
       0},
      {"halo from none", Font("Arial", 10), {FwPress(22)}, kTextPartHalo, 10, 0, 1, 0, "Arial", 0},
  };
  for (auto &c : cases) {
    FontStyle f = c.before;
    // A start value no case expects, so the "nothing" case proves that 0 is written and not just
    // left there.
    std::uint32_t changed = 0xDEAD;
    std::vector<FwScriptStep> steps = c.steps;
    // OK goes last because it ends the dialog; steps behind it would have no dialog to act on.
    steps.push_back(FwPress(1));
    PushScriptedDialog({kTextStyleDialogId, steps});
    ASSERT_EQ(ChooseTextStyle(&f, &changed, kTextPartEvery, 0, 0), 1) << c.what;
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(f.pointSize, c.size) << c.what;
    EXPECT_EQ(f.style, c.style) << c.what;
    EXPECT_EQ(f.halo, c.halo) << c.what;
    EXPECT_EQ(f.opaque, c.opaque) << c.what;
    EXPECT_STREQ(f.faceName, c.face) << c.what;
    EXPECT_EQ(f.foreColor, c.foreColour) << c.what;
  }
}

TEST_F(TextStyle, CancelLeavesTheStyleAndTheMaskAsTheyWere) {
  FontStyle f = Font("Arial", 10);
  // A fraction other than zero lets the comparison below notice a cancel that writes the size back
  // without it.
  f.sizeFraction = 0.5;
  const FontStyle before = f;
  std::uint32_t changed = 77;
  // Size, bold, halo and face are all edited before Cancel (2), so each would show if edits went
  // straight into the caller's style.
  PushScriptedDialog({kTextStyleDialogId,
                      {FwType(5, "30"), FwPress(6), FwPress(22), FwSelect(4, 2), FwPress(2)}});
  EXPECT_EQ(ChooseTextStyle(&f, &changed, kTextPartEvery, 0, 0), 0);
  // Comparing the bytes covers every field of the record, also those this test never names.
  EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
  EXPECT_EQ(changed, 77u);
  // With nobody to answer the dialog is cancelled as well.
  EXPECT_EQ(ChooseTextStyle(&f, &changed, kTextPartEvery, 0, 0), 0);
  EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
}

// Halo and box exclude each other, so turning one on while the other is on changes two attributes.
// Going to none (21) changes just the one that was on: halo 1 to 0 reports kTextPartHalo alone.
TEST_F(TextStyle, SwitchingBetweenHaloAndBoxReportsBothAttributes) {
  struct Case {
    int halo, opaque;
    // With the background unset the old choice is unknown, so picking halo or box reports both
    // bits although the record holds 0 for both.
    std::uint32_t unset;
    int press;
    std::uint32_t changed;
  } cases[] = {
      {0, 1, 0, 22, kTextPartHalo | kTextPartBackground},   // halo when box was on
      {1, 0, 0, 23, kTextPartHalo | kTextPartBackground},   // box when halo was on
      {0, 0, kTextPartBackground, 22, kTextPartHalo | kTextPartBackground},   // unset background
      {0, 0, kTextPartBackground, 23, kTextPartHalo | kTextPartBackground},
      {1, 0, 0, 21, kTextPartHalo},
      {0, 1, 0, 21, kTextPartBackground},
      {0, 0, 0, 21, 0},
  };
  for (const auto &c : cases) {
    FontStyle f = Font("Arial", 10);
    f.halo = static_cast<std::uint16_t>(c.halo);
    f.opaque = static_cast<std::uint8_t>(c.opaque);
    std::uint32_t changed = 0;
    PushScriptedDialog({kTextStyleDialogId, {FwPress(c.press), FwPress(1)}});
    ASSERT_EQ(ChooseTextStyle(&f, &changed, kTextPartEvery, c.unset, 0), 1);
    EXPECT_EQ(changed, c.changed) << c.halo << c.opaque << " " << c.press;
    EXPECT_EQ(f.halo, c.press == 22 ? 1 : 0);
    EXPECT_EQ(f.opaque, c.press == 23 ? 1 : 0);
  }
}

// The state of the dialog after it opened and after every command.
struct Look {
  bool sizeVisible = false;
  std::string sizeText;
  bool radiosEnabled[3] = {};
  bool backEnabled = false;
  bool underlineEnabled = false, capsEnabled = false, expandedEnabled = false;
  // Starts at -2 because -1 is a real answer, meaning that no face is selected.
  int faceSelected = -2;
  // Gets one entry for each command after which the dialog still exists: presses 23, 21, 22 and
  // then OK leave three.
  std::vector<bool> backEnabledAfter;
};
// Set by RunLooked for the length of one run; while it is null, Spy just passes events on.
Look *g_look = nullptr;

// The real procedure runs first, so what is recorded is the state after it handled the event, and
// its result is returned unchanged.
int Spy(FwObject dialog, FwEvent *event) {
  int r = TextStyleDialogProc(dialog, event);
  // The event may have closed the dialog, and then there are no controls left to ask.
  if (!g_look || !IsFwDialog(dialog)) return r;
  auto on = [&](int id) { return IsWinEnabled(GetDlgCtl(dialog, id)); };
  if (event->code == kFwEventCreate) {
    g_look->sizeVisible = IsWinVisible(GetDlgCtl(dialog, 5));
    char text[64] = "";
    GetWinText(GetDlgCtl(dialog, 5), text, sizeof text);
    g_look->sizeText = text;
    for (int i = 0; i < 3; ++i) g_look->radiosEnabled[i] = on(21 + i);
    g_look->underlineEnabled = on(8);
    g_look->capsEnabled = on(19);
    g_look->expandedEnabled = on(20);
    g_look->faceSelected = GetListSelIndex(GetDlgCtl(dialog, 4));
  } else if (event->code == kFwEventCommand) {
    // When control 16 has a bitmap button, that button's own state tells whether it is enabled;
    // the window is asked only when there is none.
    BitmapButton *b = FindBitmapButton(dialog, 16);
    g_look->backEnabledAfter.push_back(b ? b->state != kButtonDisabled : on(16));
    char text[64] = "";
    GetWinText(GetDlgCtl(dialog, 5), text, sizeof text);
    // Overwritten at each command, so after the run it holds the text left by the last command
    // recorded, such as "999" after typing "1200".
    g_look->sizeText = text;
  }
  return r;
}

// Fills the dialog state itself, because ChooseTextStyle takes no procedure and Spy could not be
// passed in. The style and the mask are copied out only after OK; a cancelled run leaves both as
// the caller had them.
std::int16_t RunLooked(FontStyle *f, std::uint32_t applies, std::uint32_t unset,
                       std::uint32_t disabled, Look *look, std::uint32_t *changed = nullptr) {
  g_look = look;
  StyleDialogState state{};
  // Has to come before the font is copied in, since it fills the whole style set, font included.
  DefaultStyleSet(&state.styles);
  state.styles.font = *f;
  state.templateId = kTextStyleDialogId;
  state.enable = applies;
  state.mixed = unset;
  state.disabled = disabled;
  RunDialog(kDialogKindModal, kTextStyleDialogId, kDialogStyle, Spy, &state);
  g_look = nullptr;
  if (state.ok) {
    *f = state.styles.font;
    if (changed) *changed = state.changed;
  }
  return state.ok;
}

TEST_F(TextStyle, TheAppliesAndDisabledMasksDecideWhatCanBeTouched) {
  FontStyle f = Font("Helvetica", 12);
  Look every;
  PushScriptedDialog({kTextStyleDialogId, {FwPress(23), FwPress(21), FwPress(22), FwPress(1)}});
  ASSERT_EQ(RunLooked(&f, kTextPartEvery, 0, 0, &every), 1);
  EXPECT_TRUE(every.sizeVisible);
  EXPECT_EQ(every.sizeText, "12");
  for (bool on : every.radiosEnabled) EXPECT_TRUE(on);
  EXPECT_TRUE(every.underlineEnabled && every.capsEnabled && every.expandedEnabled);
  EXPECT_EQ(every.faceSelected, 0);   // Helvetica is Arial once substituted
  // The background colour follows halo or box: box on, none, halo on.
  ASSERT_EQ(every.backEnabledAfter.size(), 3u);
  EXPECT_TRUE(every.backEnabledAfter[0]);
  EXPECT_FALSE(every.backEnabledAfter[1]);
  EXPECT_TRUE(every.backEnabledAfter[2]);

  Look few;
  f = Font("Nowhere Sans", 12);
  PushScriptedDialog({kTextStyleDialogId, {FwPress(2)}});
  // Size and background are missing from the applies mask: the size field is hidden, the
  // background radios are disabled. Underline, all caps and expanded are named in the disabled
  // mask too.
  RunLooked(&f, kTextPartFace | kTextPartBold, 0,
            kTextPartUnderline | kTextPartAllCaps | kTextPartExpanded, &few);
  EXPECT_FALSE(few.sizeVisible);
  for (bool on : few.radiosEnabled) EXPECT_FALSE(on);
  EXPECT_FALSE(few.underlineEnabled);
  EXPECT_FALSE(few.capsEnabled);
  EXPECT_FALSE(few.expandedEnabled);
  EXPECT_EQ(few.faceSelected, -1);   // a face not installed selects nothing
}

TEST_F(TextStyle, AnUnsetSizeShowsNothingAndStaysUnsetWhenLeftEmpty) {
  FontStyle f = Font("Arial", 10);
  Look look;
  // Starts at 99 so that the 0 expected below must have been written by the run.
  std::uint32_t changed = 99;
  PushScriptedDialog({kTextStyleDialogId, {FwType(5, ""), FwPress(1)}});
  ASSERT_EQ(RunLooked(&f, kTextPartEvery, kTextPartSize, 0, &look, &changed), 1);
  EXPECT_EQ(look.sizeText, "");
  EXPECT_EQ(changed, 0u);
  EXPECT_EQ(f.pointSize, 10);
  // Typing a size sets it, and the field shows the limited number.
  PushScriptedDialog({kTextStyleDialogId, {FwType(5, "1200"), FwPress(1)}});
  ASSERT_EQ(RunLooked(&f, kTextPartEvery, kTextPartSize, 0, &look, &changed), 1);
  EXPECT_EQ(look.sizeText, "999");
  EXPECT_EQ(changed, kTextPartSize);
  EXPECT_EQ(f.pointSize, 999);
}

// Sizes are held to 1 to 999, and text without a number gives the current size.
TEST_F(TextStyle, TheSizeFieldNeverRefusesInput) {
  struct Case {
    const char *text;
    int current;
    int size;
    // True when the field's text must be replaced by the size taken: "0" becomes 1. "12.5" reads
    // as 12 and is left as typed.
    bool rewrite;
  } cases[] = {{"14", 10, 14, false}, {"0", 10, 1, true},    {"1200", 10, 999, true},
               {"-5", 10, 1, true},   {"x", 10, 10, true},   {"", 12, 12, true},
               {"999", 10, 999, false}, {"1", 10, 1, false}, {"12.5", 10, 12, false}};
  for (const auto &c : cases) {
    TextSizeResult r = ReadTextSizeField(c.text, c.current);
    EXPECT_EQ(r.size, c.size) << c.text;
    EXPECT_EQ(r.rewrite, c.rewrite) << c.text;
  }
}

const Value *g_alter = nullptr;
const Value *AlterSource() { return g_alter; }

TEST_F(TextStyle, AnAlterControlFontTakesThePlaceOfTheDialog) {
  FontStyle given = Font("Times New Roman", 18, kFontBold);
  Value v{};
  ASSERT_TRUE(MakeFontValue(&given, &v));
  g_alter = &v;
  SetAlterControlValueSource(AlterSource);
  FontStyle f = Font("Arial", 10);
  std::uint32_t changed = 0;
  EXPECT_EQ(ChooseTextStyle(&f, &changed, kTextPartEvery, 0, 0), 1);   // no script: no dialog ran
  // The whole style is replaced, so all bits are set without comparing it with the old one.
  EXPECT_EQ(changed, 0xFFFFFFFFu);
  EXPECT_STREQ(f.faceName, "Times New Roman");
  EXPECT_EQ(f.pointSize, 18);
  FreeValue(&v);
  // A value of another kind is refused and the style kept.
  Value pen{};
  ASSERT_TRUE(MakeValue(&pen, kTagPen, 1, 2, 0));
  // Must be set before the next call, as the pointer still leads to the value just freed.
  g_alter = &pen;
  FontStyle kept = Font("Arial", 10);
  EXPECT_EQ(ChooseTextStyle(&kept, &changed, kTextPartEvery, 0, 0), 0);
  EXPECT_EQ(kept.pointSize, 10);
  FreeValue(&pen);
  g_alter = nullptr;
}

TEST_F(TextStyle, TheSampleIsTheTextInTheStyleInsideAFrame) {
  dlgtest::RecordingDrawing drawing;
  FontStyle plain = Font("Arial", 10);
  BitmapRecord *r = MakeFontSampleBitmap(&plain, "Sample", 0x123456, DrawRect{0, 0, 120, 40});
  ASSERT_NE(r, nullptr);
  bool text = false, frame = false;
  for (const auto &c : drawing.Calls(r->bitmap)) {
    if (c.op == "text" && c.text == "Sample") text = true;
    // The frame is an outline in the colour passed in: a pen and no brush.
    if (c.op == "rect" && c.hasPen && !c.hasBrush && c.pen.color == 0x123456) frame = true;
  }
  EXPECT_TRUE(text);
  EXPECT_TRUE(frame);
  FreeBitmapRecord(&r);
  // A size beyond what can be drawn is limited for the sample only.
  FontStyle huge = Font("Arial", 3000);
  r = MakeFontSampleBitmap(&huge, "Sample", 0x123456, DrawRect{0, 0, 120, 40});
  ASSERT_NE(r, nullptr);
  // The limit is applied to a copy; the caller's style keeps 3000.
  EXPECT_EQ(huge.pointSize, 3000);
  FreeBitmapRecord(&r);
  // Fails one creation only, so the button image made afterwards succeeds.
  drawing.FailNextCreate();
  EXPECT_EQ(MakeFontSampleBitmap(&huge, "Sample", 0, DrawRect{0, 0, 120, 40}), nullptr);
  BitmapRecord *unset = MakeTextStyleButtonImage(DrawRect{0, 0, 60, 20});
  ASSERT_NE(unset, nullptr);
  FreeBitmapRecord(&unset);
}

}  // namespace text_style_dialog_test
}  // namespace
