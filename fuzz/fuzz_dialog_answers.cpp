// Answers files of batch runs: the reader must take any bytes, and every answer it
// gives must run against a dialog of every control kind without crashing, whatever
// control, item or value it names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "harness_support.h"
#include "platform/framework/fw_dialogs.h"

namespace {

int AnswerProc(cv::FwObject dialog, cv::FwEvent *event) {
  if (event->code == cv::kFwEventCreate) {
    for (const char *s : {"Sum", "Average", "Count", "Counties", ""})
      for (int id : {5, 6}) cv::AddListItem(cv::GetDlgCtl(dialog, id), -1, s);
    return 0;
  }
  if (event->code == cv::kFwEventCommand && (event->param == 1 || event->param == 2))
    cv::EndFwDialog(dialog, event->param);
  return 0;
}

cv::FwDialogTemplate EveryKind() {
  cv::FwDialogTemplate t;
  t.id = 1910;
  t.title = "Buffer Objects";
  const int classes[] = {cv::kFwCtlButton, cv::kFwCtlButton, cv::kFwCtlStatic,   cv::kFwCtlEdit,
                         cv::kFwCtlComboBox, cv::kFwCtlListBox, cv::kFwCtlCheckBox, cv::kFwCtlRadio,
                         cv::kFwCtlTrackBar, cv::kFwCtlTreeView, cv::kFwCtlEdit};
  int id = 1;
  for (int c : classes) {
    cv::FwControlDef d;
    d.id = id++;
    d.controlClass = c;
    if (d.id == 11) d.style = cv::kFwStyleDisabled;
    t.controls.push_back(d);
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<cv::DialogAnswer> answers;
  cv::DialogAnswersFault fault;
  if (cv::ParseDialogAnswers(text, &answers, &fault)) {
    const cv::FwDialogTemplate t = EveryKind();
    std::size_t ran = 0;
    for (const cv::DialogAnswer &a : answers) {
      // Message boxes and shortcut menus are answered by a line of their own, not by steps.
      const bool stepless = a.messageBox || a.menu;
      if ((a.steps.empty() && !stepless) || a.steps.size() != a.stepLines.size()) std::abort();
      if (stepless) continue;
      if (++ran > 16) break;
      cv::FwDialogScript script;
      script.dialogId = t.id;
      script.steps = a.steps;
      script.strict = true;
      cv::PushScriptedDialog(script);
      cv::OpenDefinitionDialog(&t, 0, AnswerProc, nullptr);
      cv::ClearScriptedDialogs();
    }
  } else if (!answers.empty() || fault.message == 0) {
    std::abort();  // a refused file gives nothing, and says why
  }
  cvfuzz::EndInput();
  return 0;
}
