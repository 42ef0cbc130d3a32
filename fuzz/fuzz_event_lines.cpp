// Event lines (a batch run's standard input and --events files, the answers of dialogs): the
// reader must take any line, and every event it reads must reach a dialog of every control
// kind, its controls and its drop-down, through the framework's input, without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness_support.h"
#include "app/input_event_lines.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_input.h"

namespace {
namespace fuzz_event_lines {

int Proc(cv::FwObject dialog, cv::FwEvent *event) {
  if (event->code == cv::kFwEventCreate) {
    cv::SetWinText(cv::GetDlgCtl(dialog, 3), "text");
    return 0;
  }
  if (event->code == cv::kFwEventCommand && (event->param == 1 || event->param == 2))
    cv::EndFwDialog(dialog, event->param);
  return 0;
}

cv::FwDialogTemplate EveryKind() {
  cv::FwDialogTemplate t;
  t.kind = 9;  // modeless: it stays while the events come
  t.id = 7001;
  t.rect[2] = 300;
  t.rect[3] = 200;
  const int classes[] = {cv::kFwCtlButton, cv::kFwCtlButton, cv::kFwCtlEdit, cv::kFwCtlComboBox,
                         cv::kFwCtlListBox, cv::kFwCtlCheckBox, cv::kFwCtlBitmap, cv::kFwCtlStatic};
  int id = 1;
  for (int c : classes) {
    cv::FwControlDef d;
    d.id = id;
    d.controlClass = c;
    d.rect[0] = 10;
    d.rect[1] = 10 + 20 * (id - 1);
    d.rect[2] = 100;
    d.rect[3] = 28 + 20 * (id - 1);
    if (id == 1) d.style = cv::kFwStyleDefault;
    t.controls.push_back(d);
    ++id;
  }
  return t;
}

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string text(reinterpret_cast<const char *>(data), size);
  const cv::FwDialogTemplate t = EveryKind();
  auto dialog = static_cast<cv::FwObject>(cv::OpenDefinitionDialog(&t, 0, Proc, nullptr));
  cv::FwObject target = dialog;
  std::size_t at = 0, lines = 0;
  while (at < text.size() && ++lines <= 64) {
    const std::size_t nl = text.find('\n', at);
    const std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    for (bool centre : {false, true}) {
      cv::InputEventLine event;
      unsigned message = 0;
      std::vector<std::string> arguments;
      if (!cv::ParseInputEventLine(line, centre, &event, &message, &arguments)) {
        if (message == 0) std::abort();  // a line refused says why
        continue;
      }
      if ((event.kind == cv::InputEventLine::kPointer || event.kind == cv::InputEventLine::kKeys) && event.inputs.empty() &&
          !(event.kind == cv::InputEventLine::kKeys && event.word == "@type"))
        std::abort();
      if (!centre || !cv::FwObjectExists(dialog)) continue;
      if (event.kind == cv::InputEventLine::kWindow) {
        target = event.windowNone ? dialog
                 : event.windowPopup ? cv::GetFwDropDown(dialog)
                                     : cv::GetDlgCtl(dialog, static_cast<int>(event.windowNumber & 15));
        continue;
      }
      for (const cv::FwInput &in : event.inputs)
        if (target && cv::FwObjectExists(target)) cv::DeliverFwInput(target, in);
    }
  }
  if (cv::FwObjectExists(dialog)) cv::CloseFwWindow(dialog);
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_event_lines
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_event_lines::TestOneInput(data, size);
}
