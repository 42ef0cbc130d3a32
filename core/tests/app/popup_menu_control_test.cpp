// The "CorvanePopupMenu" control as a dialog sees it: items numbered as they are added and
// laid out in columns, a click opening the menu where the control is, a choice telling the
// dialog, the selection kept across an emptied menu, and the dialog's own reading and
// setting of its value through the combo functions and scripted answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "app/popup_menu_control.h"
#include "test_support.h"
#include "platform/framework/fw_dialogs.h"

using namespace cv;

namespace {
namespace popup_menu_control_test {

constexpr int kPopup = 5, kOther = 6;

struct Seen {
  std::vector<std::string> events;  // "code:control:notification"
  int readAtOk = -2;                // the selection the dialog read when OK was pressed
  std::string textAtOk;
};

int Recorder(FwObject dialog, FwEvent *event) {
  auto *seen = static_cast<Seen *>(GetWinData(dialog));
  if (!seen) return 0;
  if (event->code == kFwEventCommand) {
    seen->events.push_back(std::to_string(event->code) + ":" + std::to_string(event->param) + ":" +
                           std::to_string(event->a));
    if (event->param == 1) {
      seen->readAtOk = GetComboSelection(dialog, kPopup);
      char text[64];
      GetComboText(dialog, kPopup, text, sizeof text);
      seen->textAtOk = text;
      EndFwDialog(dialog, 1);
    } else if (event->param == 2) {
      EndFwDialog(dialog, 2);
    }
  } else if (event->code == kFwEventCreate) {
    // The dialog fills the control as it fills any combo and sets its value.
    FillComboList(dialog, kPopup, "Points;Lines;Regions;Text", 1);
    SetComboSelection(dialog, kPopup, 2);
  }
  return 0;
}

FwDialogTemplate PopupDialog(unsigned id) {
  FwDialogTemplate t;
  t.id = id;
  t.rect[0] = 100;
  t.rect[1] = 50;
  t.rect[2] = 400;
  t.rect[3] = 250;
  const struct {
    int id, cls;
    const char *text;
    int rect[4];
  } controls[] = {
      {1, kFwCtlButton, "OK", {10, 150, 80, 170}},
      {2, kFwCtlButton, "Cancel", {90, 150, 160, 170}},
      {kPopup, kFwCtlPopupMenuControl, "Object type", {10, 20, 160, 44}},
      {kOther, kFwCtlComboBox, "", {10, 60, 160, 84}},
  };
  for (const auto &c : controls) {
    FwControlDef d;
    d.id = c.id;
    d.controlClass = c.cls;
    d.text = c.text;
    for (int i = 0; i < 4; ++i) d.rect[i] = c.rect[i];
    t.controls.push_back(d);
  }
  return t;
}

class PopupMenuControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterOwnControlClasses(), 1);
    kept_ = GetPopupMenuItemsPerColumn();
  }
  void TearDown() override {
    if (dialog_) CloseFwWindow(dialog_);
    ClearScriptedDialogs();
    SetPopupMenuItemsPerColumn(kept_);
    cvtest::TakeShownMessages();
  }
  // A modeless dialog holding the control, its events recorded in seen_.
  FwObject Open() {
    FwDialogTemplate t = PopupDialog(61001);
    t.kind = kFwKindModelessDialog;
    dialog_ = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, Recorder, &seen_));
    return dialog_;
  }
  FwObject Control() { return GetDlgCtl(dialog_, kPopup); }

  Seen seen_;
  FwObject dialog_ = 0;
  int kept_ = 0;
};

TEST(PopupMenuItemsPerColumn, ComesFromTheScreenHeightAndTheSystemFont) {
  const struct {
    int screen, caption, font, leading, want;
  } cases[] = {
      {768, 19, 13, 0, 48},   // (768 - 38) / 15
      {600, 19, 16, 3, 26},   // (600 - 38) / 21
      {1080, 24, 15, 1, 57},  // (1080 - 48) / 18
      {30, 19, 13, 0, 1},     // a screen smaller than two captions still has one row
      {768, 19, -2, 0, 1},    // no usable font height: never a column of no items
  };
  for (const auto &c : cases)
    EXPECT_EQ(ComputePopupMenuItemsPerColumn(c.screen, c.caption, c.font, c.leading), c.want)
        << c.screen << " " << c.caption << " " << c.font << " " << c.leading;
}

TEST_F(PopupMenuControl, ItemsAreNumberedAsAddedAndFillColumnsOfTheirHeight) {
  ASSERT_NE(Open(), 0);
  FwObject c = Control();
  ClearList(c);
  SetPopupMenuItemsPerColumn(20);
  for (int i = 0; i < 41; ++i) EXPECT_EQ(AddListItem(c, -1, ("Item " + std::to_string(i)).c_str()), i);
  std::vector<PopupMenuItemView> items = GetPopupMenuItems(c);
  ASSERT_EQ(items.size(), 41u);
  for (int i = 0; i < 41; ++i) {
    EXPECT_EQ(items[i].id, i);
    // The 21st and 41st items begin a column; the first never does.
    EXPECT_EQ(items[i].columnBreak, i == 20 || i == 40) << i;
  }
  // An item inserted takes the count as its id, wherever it goes.
  EXPECT_EQ(AddListItem(c, 1, "Inserted"), 41);
  items = GetPopupMenuItems(c);
  EXPECT_EQ(items[1].text, "Inserted");
  EXPECT_EQ(items[1].id, 41);
  EXPECT_EQ(CountListItems(c), 42);
  // Past the end is no position: nothing is added.
  EXPECT_EQ(AddListItem(c, 43, "Nowhere"), -1);
  EXPECT_EQ(CountListItems(c), 42);
}

TEST_F(PopupMenuControl, AClickOpensTheMenuUnderTheControlAndAChoiceTellsTheDialog) {
  ASSERT_NE(Open(), 0);
  FwObject c = Control();
  // The value the dialog set when it opened, with no notification for it.
  EXPECT_EQ(GetComboSelection(dialog_, kPopup), 2);
  EXPECT_TRUE(seen_.events.empty());

  // A choice with no menu open does nothing.
  SendFwControlMessage(c, kFwCtlMsgMenuChoice, 0, 0);
  EXPECT_EQ(GetComboSelection(dialog_, kPopup), 2);

  SendFwControlMessage(c, kFwCtlMsgLButtonDown, 5, 5);
  int x = 0, y = 0;
  ASSERT_TRUE(IsPopupMenuOpen(c, &x, &y));
  int dialogRect[4];
  GetWinOuterRect(dialog_, dialogRect);
  // The control's left edge, two pixels above its bottom (it is 24 high), on the screen.
  EXPECT_EQ(x, dialogRect[0] + 10);
  EXPECT_EQ(y, dialogRect[1] + 20 + 24 - 2);

  TakeComboSelChange();
  SendFwControlMessage(c, kFwCtlMsgMenuChoice, 1, 0);
  EXPECT_FALSE(IsPopupMenuOpen(c));
  EXPECT_EQ(seen_.events, std::vector<std::string>{"15:5:1"});
  EXPECT_EQ(GetComboSelection(dialog_, kPopup), 1);
  char text[32];
  GetComboText(dialog_, kPopup, text, sizeof text);
  EXPECT_STREQ(text, "Lines");
  EXPECT_EQ(CheckComboSelChanged(dialog_, kPopup), 1);

  // Dismissing the menu chooses nothing and tells nobody.
  SendFwControlMessage(c, kFwCtlMsgLButtonDown, 5, 5);
  SendFwControlMessage(c, kFwCtlMsgMenuChoice, static_cast<std::uintptr_t>(-1), 0);
  EXPECT_FALSE(IsPopupMenuOpen(c));
  EXPECT_EQ(seen_.events.size(), 1u);
  EXPECT_EQ(GetComboSelection(dialog_, kPopup), 1);

  // A command carrying a control's handle is not the menu's: ignored.
  SendFwControlMessage(c, kFwCtlMsgCommand, 3, static_cast<std::intptr_t>(c));
  EXPECT_EQ(seen_.events.size(), 1u);
  EXPECT_EQ(GetComboSelection(dialog_, kPopup), 1);
}

TEST_F(PopupMenuControl, EmptyingTheMenuKeepsTheLastChoice) {
  ASSERT_NE(Open(), 0);
  FwObject c = Control();
  SendFwControlMessage(c, kFwCtlMsgLButtonDown, 0, 0);
  SendFwControlMessage(c, kFwCtlMsgMenuChoice, 3, 0);
  ASSERT_EQ(GetListSelIndex(c), 3);
  EXPECT_EQ(SendFwControlMessage(c, kFwCtlMsgResetContent, 0, 0), 1);
  EXPECT_EQ(CountListItems(c), 0);
  EXPECT_EQ(SendFwControlMessage(c, kFwCtlMsgGetCurSel, 0, 0), 3);
  // Refilled, the items are numbered from 0 again.
  FillComboList(dialog_, kPopup, "a;b", 0);
  std::vector<PopupMenuItemView> items = GetPopupMenuItems(c);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, 0);
  EXPECT_EQ(items[1].id, 1);
}

TEST_F(PopupMenuControl, ItsCaptionStaysAndItsItemsReadBackAsACombo) {
  ASSERT_NE(Open(), 0);
  FwObject c = Control();
  SetWinText(c, "Something else");
  char caption[64];
  GetWinText(c, caption, sizeof caption);
  EXPECT_STREQ(caption, "Object type");

  const std::string longItem(300, 'x');
  AddListItem(c, -1, longItem.c_str());
  char buffer[400];
  // At most 256 characters of an item come back.
  EXPECT_EQ(GetListItemText(c, 4, buffer, sizeof buffer), 256);
  EXPECT_EQ(std::string(buffer), std::string(256, 'x'));
  EXPECT_EQ(GetListItemText(c, 5, buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "");
  // Removing answers the count left; a position that is not there fails.
  EXPECT_EQ(RemoveListItem(c, 0), 4);
  EXPECT_EQ(RemoveListItem(c, 4), -1);
  EXPECT_EQ(RemoveListItem(c, -1), -1);
  EXPECT_EQ(SendFwControlMessage(c, 176, 0, 0), 1);
}

TEST_F(PopupMenuControl, ScriptedAnswersChooseInTheMenuAsAUser) {
  const struct {
    FwScriptStep step;
    int result;      // the dialog's result: 1 OK, 2 cancelled
    int selection;   // what the dialog read at OK
    const char *text;
  } cases[] = {
      {FwValue(kPopup, "regions"), 1, 2, "Regions"},
      {FwValue(kPopup, "Poi"), 1, 0, "Points"},
      {FwSelect(kPopup, 3), 1, 3, "Text"},
      {FwValue(kPopup, "Polylines"), 2, -2, ""},  // no such item: the strict script cancels
      {FwSelect(kPopup, 7), 2, -2, ""},
  };
  for (const auto &c : cases) {
    Seen seen;
    FwDialogScript script{61002, {c.step, FwPress(1)}, true};
    PushScriptedDialog(script);
    FwDialogTemplate t = PopupDialog(61002);
    EXPECT_EQ(OpenDefinitionDialog(&t, 0, Recorder, &seen), c.result) << c.step.text << c.step.value;
    EXPECT_EQ(seen.readAtOk, c.selection) << c.step.text << c.step.value;
    EXPECT_EQ(seen.textAtOk, c.text);
    if (c.result == 1) {
      ASSERT_FALSE(seen.events.empty());
      EXPECT_EQ(seen.events.front(), "15:5:1");
    }
    ClearScriptedDialogs();
  }
}

TEST_F(PopupMenuControl, TemplatesNameTheClassByItsOwnName) {
  const std::intptr_t kept = GetWinAttr(kFwApplication, kFwAttrOwnControlLookup);
  SetWinAttr(kFwApplication, kFwAttrOwnControlLookup, reinterpret_cast<std::intptr_t>(&FindOwnControlClass));
  FwDialogTemplate t;
  ParseDialogTemplate({"control 5 CorvanePopupMenu 10 20 160 44 : Type", "control 6 CVBitmapCtl 0 0 10 10 :",
                       "control 7 NoSuchClass 0 0 10 10 :"},
                      &t);
  SetWinAttr(kFwApplication, kFwAttrOwnControlLookup, kept);
  ASSERT_GE(t.controls.size(), 2u);
  EXPECT_EQ(t.controls[0].controlClass, kFwCtlPopupMenuControl);
  EXPECT_EQ(t.controls[1].controlClass, kFwCtlBitmap);
  for (const auto &c : t.controls) EXPECT_NE(c.id, 7);
}

// What a paint draws, as a recording drawing layer sees it.
struct Drawn {
  std::vector<std::string> texts;  // "x,y:text"
  std::vector<std::vector<int>> lines;
  std::vector<std::vector<int>> rectangles;
};
Drawn *g_drawn = nullptr;

TEST_F(PopupMenuControl, PaintingShowsTheFrameTheArrowAndTheCaptionThatFits) {
  const DialogDrawing kept = GetDialogDrawing();
  DialogDrawing rec;
  rec.rectangle = [](DrawSurface *, const DrawRect &r, const PenStyle *, const BrushStyle *) {
    g_drawn->rectangles.push_back({r.left, r.top, r.right, r.bottom});
  };
  rec.line = [](DrawSurface *, int x1, int y1, int x2, int y2, const PenStyle &) {
    g_drawn->lines.push_back({x1, y1, x2, y2});
  };
  rec.text = [](DrawSurface *, int x, int y, const char *text, int length, const FontStyle *, std::uint32_t) {
    g_drawn->texts.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + std::string(text, length));
  };
  rec.textWidth = [](const FontStyle *, const char *, int length) { return 6 * length; };
  rec.fontMetrics = [](const FontStyle *, int *ascent, int *descent, int *leading) {
    *ascent = 10;
    *descent = 3;
    *leading = 0;
  };
  ASSERT_NE(Open(), 0);
  FwObject c = Control();
  const struct {
    int width;         // the control's, 26 high
    const char *text;  // what the caption shows ("" none)
  } cases[] = {
      {120, "Object type"},  // 118 - 26 - 8 = 84 wide: the 66 of the caption fit
      {90, "Object..."},     // 54 wide: six letters and the dots
      {72, "Obj..."},        // 36 wide: three letters and the dots
      {52, ""},              // 16 wide: not even the dots
  };
  int surface = 0;
  for (const auto &k : cases) {
    Drawn drawn;
    g_drawn = &drawn;
    MoveWin(c, 10, 20, 10 + k.width, 46);
    SetDialogDrawing(rec);
    SendFwControlMessage(c, kFwCtlMsgPaint, 0, reinterpret_cast<std::intptr_t>(&surface));
    SetDialogDrawing(kept);
    g_drawn = nullptr;
    const int right = k.width - 2, bottom = 24;
    ASSERT_EQ(drawn.rectangles.size(), 1u);
    EXPECT_EQ(drawn.rectangles[0], (std::vector<int>{0, 0, right, bottom}));
    // Four shadow lines, then the arrow's six rows, each a pixel lower and two shorter,
    // centred in the inner height of 20.
    ASSERT_EQ(drawn.lines.size(), 10u);
    EXPECT_EQ(drawn.lines[0], (std::vector<int>{2, bottom, right + 2, bottom}));
    EXPECT_EQ(drawn.lines[3], (std::vector<int>{right + 1, 2, right + 1, bottom + 2}));
    for (int row = 0; row < 6; ++row)
      EXPECT_EQ(drawn.lines[4 + row], (std::vector<int>{right - 18 + row, 9 + row, right - 8 - row, 9 + row}));
    if (*k.text) {
      // At x 8, its top centred in the inner height (2 + (20 - 13) / 2), on its baseline.
      EXPECT_EQ(drawn.texts, std::vector<std::string>{std::string("8,15:") + k.text}) << k.width;
    } else {
      EXPECT_TRUE(drawn.texts.empty()) << k.width;
    }
  }
}

TEST(PopupMenuText, TooLongEndsInDotsAndTooNarrowShowsNothing) {
  auto sixEach = [](const char *, int length) { return 6 * length; };
  const struct {
    const char *text;
    int available;
    const char *want;
  } cases[] = {
      {"Regions", 42, "Regions"},        // 42 wide: fits exactly
      {"Regions", 41, "Reg..."},         // 41 - 18 for the dots leaves room for three letters
      {"Regions", 35, "Re..."},
      {"Regions", 18, "..."},            // room for the dots alone
      {"Regions", 17, ""},               // not even the dots
      {"", 0, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FitPopupMenuText(c.text, c.available, +sixEach), c.want) << c.text << " in " << c.available;
  // At most 100 characters are ever shown.
  EXPECT_EQ(FitPopupMenuText(std::string(150, 'w'), 100000, +sixEach).size(), 100u);
}

}  // namespace popup_menu_control_test
}  // namespace
