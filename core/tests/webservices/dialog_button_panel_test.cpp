// The web-service button panel worked as a user works it: pages that copy their values
// when left (tab switch, OK, Back, not Cancel), Back shown only when asked for, a finish
// check that keeps the panel open on the page it chooses, and only the current page's
// controls reachable.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/dialog_controls.h"
#include "platform/framework/fw_dialogs.h"
#include "webservices/dialogs/button_panel_dialog.h"

namespace {
namespace dialog_button_panel_test {

using cv::FwPress;
using cv::FwSelect;
using cv::FwType;
using cv::PanelControl;

// Two pages over the same template (the input page's), each copying its street combo's
// text into its own string when left.
struct Values {
  std::string text[2];
  int opened[2] = {0, 0};
  int validations = 0;
  int refuseFirst = 0;   // validations to refuse, bringing page 1 forward
};

void PageProc(const cv::PanelPageContext &page, cv::FwEvent *event) {
  auto *v = static_cast<Values *>(page.parameter);
  if (event->code == cv::kFwEventCreate) {
    ++v->opened[page.page];
    cv::SetDialogText(page.panel, page.Id(6), v->text[page.page].c_str());
  }
}
int Leave(const cv::PanelPageContext &page) {
  auto *v = static_cast<Values *>(page.parameter);
  char text[64] = {};
  cv::GetDialogText(page.panel, page.Id(6), text, sizeof text);
  v->text[page.page] = text;
  return 1;
}
int Validate(cv::FwObject panel, void *parameter) {
  auto *v = static_cast<Values *>(parameter);
  ++v->validations;
  if (v->refuseFirst > 0) {
    --v->refuseFirst;
    cv::SelectPanelPage(panel, 1);
    return 0;
  }
  return 1;
}

struct PanelRun {
  Values values;
  cv::PanelPage pages[2];
  cv::ButtonPanelDialog panel{};
  explicit PanelRun(int mode) {
    for (int k = 0; k < 2; ++k) pages[k] = {7217u + static_cast<unsigned>(k), 3607, PageProc, Leave, &values};
    panel.mode = static_cast<std::int16_t>(mode);
    panel.title = panel.okCaption = panel.spare = -1;
    panel.pageCount = 2;
    panel.pages = pages;
    panel.validate = Validate;
    panel.validateParameter = &values;
    panel.result = 9;
  }
  int Go(std::vector<cv::FwScriptStep> steps) {
    cv::FwDialogScript script;
    script.dialogId = cv::kButtonPanelDialog;
    script.strict = true;
    script.steps = std::move(steps);
    cv::PushScriptedDialog(script);
    const int r = cv::RunButtonPanel(&panel);
    cv::ClearScriptedDialogs();
    return r;
  }
};

TEST(ButtonPanel, ResultsAndWhatEachEndCopies) {
  struct Case {
    const char *what;
    int mode;
    std::vector<cv::FwScriptStep> steps;
    int result;
    const char *page0, *page1;
  };
  const Case cases[] = {
      {"OK copies the current page", 0, {FwType(PanelControl(0, 6), "Main St"), FwPress(1)}, 1, "Main St", ""},
      {"Cancel keeps what a tab switch copied, not the current page's edit", 0,
       {FwType(PanelControl(0, 6), "A"), FwSelect(cv::kPanelTabs, 1), FwType(PanelControl(1, 6), "B"),
        FwPress(2)},
       0, "A", ""},
      {"Back copies, then ends with 2", 1,
       {FwSelect(cv::kPanelTabs, 1), FwType(PanelControl(1, 6), "B"), FwPress(cv::kPanelBack)}, 2, "", "B"},
      {"Back is hidden without mode: the press cancels", 0, {FwPress(cv::kPanelBack)}, 0, "", ""},
      {"another page's control is hidden: the edit cancels", 0,
       {FwType(PanelControl(1, 6), "B"), FwPress(1)}, 0, "", ""},
      {"a page shown again shows what was copied", 0,
       {FwType(PanelControl(0, 6), "A"), FwSelect(cv::kPanelTabs, 1), FwSelect(cv::kPanelTabs, 0),
        FwType(PanelControl(0, 6), "A2"), FwPress(1)},
       1, "A2", ""},
  };
  for (const Case &c : cases) {
    PanelRun run(c.mode);
    EXPECT_EQ(run.Go(c.steps), c.result) << c.what;
    EXPECT_EQ(run.panel.result, c.result) << c.what;
    EXPECT_EQ(run.values.text[0], c.page0) << c.what;
    EXPECT_EQ(run.values.text[1], c.page1) << c.what;
  }
}

TEST(ButtonPanel, RefusedFinishStaysOpenOnTheChosenPage) {
  PanelRun run(1);
  run.values.refuseFirst = 1;
  // The first OK is refused and page 1 comes forward, so its control can be typed in.
  EXPECT_EQ(run.Go({FwType(PanelControl(0, 6), "A"), FwPress(1), FwType(PanelControl(1, 6), "B"),
                    FwPress(1)}),
            1);
  EXPECT_EQ(run.values.validations, 2);
  EXPECT_EQ(run.values.text[0], "A");
  EXPECT_EQ(run.values.text[1], "B");
  EXPECT_EQ(run.values.opened[1], 1);
}

}  // namespace dialog_button_panel_test
}  // namespace
