// The dialog host the interpolator plug-ins show their properties dialogs through: a
// template of our resources, filled from the plug-in's fields and read back on OK.
#include <cmath>
#include <cstdint>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "rasters/grid_interpolation.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

struct HostRun {
  CvDialogField *fields = nullptr;
  int32_t count = 0;
  bool confirmed = false;
};

void EnableField(FwObject dialog, const CvDialogField &f) {
  const int n = f.kind == CV_FIELD_CHOICE ? f.choices : 1;
  for (int i = 0; i < n; ++i) EnableWin(GetDlgCtl(dialog, f.control + i), f.enabled ? 1 : 0);
}

void FillFields(FwObject dialog, const HostRun &run) {
  for (int32_t i = 0; i < run.count; ++i) {
    const CvDialogField &f = run.fields[i];
    switch (f.kind) {
      case CV_FIELD_NUMBER: SetDialogDouble(dialog, f.control, f.value); break;
      case CV_FIELD_CHECK: SetCtlChecked(GetDlgCtl(dialog, f.control), f.value != 0); break;
      case CV_FIELD_TEXT: SetDialogText(dialog, f.control, f.text); break;
      case CV_FIELD_CHOICE:
        if (f.choices > 0) {
          const int index = static_cast<int>(std::fmin(std::fmax(std::round(f.value), 0), f.choices - 1));
          CheckRadioInGroup(dialog, f.control + index, f.control, f.control + f.choices - 1);
        }
        break;
      default: break;
    }
    if (f.kind != CV_FIELD_TEXT) EnableField(dialog, f);
  }
}

// A number of the field's edit within its bounds (whole when asked); the user is told
// otherwise and the edit is focused.
bool ReadNumber(FwObject dialog, const CvDialogField &f, double *out) {
  if (f.flags & CV_FIELD_WHOLE) {
    // A whole number: the text must be one, not merely begin with one.
    const double lo = std::ceil((f.flags & CV_FIELD_BOUNDED) ? std::fmax(f.lower, -2147483647.0) : -2147483647.0);
    const double hi = std::floor((f.flags & CV_FIELD_BOUNDED) ? std::fmin(f.upper, 2147483647.0) : 2147483647.0);
    double v = 0;
    if (!GetDialogDouble(dialog, f.control, &v) || v != std::floor(v) || v < lo || v > hi) {
      ShowMessage(LoadResString(kMsgWholeNumberRange), static_cast<long>(lo), static_cast<long>(hi));
      FocusDialogControl(dialog, f.control);
      return false;
    }
    *out = v;
    return true;
  }
  const bool ok = (f.flags & CV_FIELD_BOUNDED) ? GetDialogDoubleInRange(dialog, f.control, out, f.lower, f.upper) != 0
                                               : GetDialogDouble(dialog, f.control, out) != 0;
  if (!ok) FocusDialogControl(dialog, f.control);
  return ok && std::isfinite(*out);
}

// Every field read before any is changed: a refused number leaves the fields as they were.
bool TakeFields(FwObject dialog, HostRun *run) {
  std::vector<double> values(static_cast<size_t>(run->count));
  for (int32_t i = 0; i < run->count; ++i) {
    const CvDialogField &f = run->fields[i];
    values[i] = f.value;
    if (!f.enabled) continue;
    switch (f.kind) {
      case CV_FIELD_NUMBER:
        if (!ReadNumber(dialog, f, &values[i])) return false;
        break;
      case CV_FIELD_CHECK: values[i] = IsCtlChecked(GetDlgCtl(dialog, f.control)) ? 1 : 0; break;
      case CV_FIELD_CHOICE:
        for (int k = 0; k < f.choices; ++k)
          if (IsCtlChecked(GetDlgCtl(dialog, f.control + k))) values[i] = k;
        break;
      default: break;
    }
  }
  for (int32_t i = 0; i < run->count; ++i) run->fields[i].value = values[i];
  return true;
}

int HostDialogProc(FwObject dialog, FwEvent *event) {
  auto *run = static_cast<HostRun *>(GetWinData(dialog));
  if (!run) return 0;
  if (event->code == kFwEventCreate) {
    FillFields(dialog, *run);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  if (id == kFwOk) {
    if (!TakeFields(dialog, run)) return 0;
    run->confirmed = true;
    CloseDialogWindow(dialog);
  } else if (id == kFwCancel) {
    CloseDialogWindow(dialog);
  } else {
    // A radio button of a choice: the group shows the one pressed.
    for (int32_t i = 0; i < run->count; ++i) {
      const CvDialogField &f = run->fields[i];
      if (f.kind == CV_FIELD_CHOICE && id >= f.control && id < f.control + f.choices)
        CheckRadioInGroup(dialog, id, f.control, f.control + f.choices - 1);
    }
  }
  return 0;
}

int32_t RunHostDialog(CvDialogHost *, int32_t templateId, CvDialogField *fields, int32_t count) {
  if (templateId <= 0 || count < 0 || (count > 0 && !fields)) return 0;
  HostRun run;
  run.fields = fields;
  run.count = count;
  RunDialog(kDialogKindModal, static_cast<unsigned>(templateId), kDialogStyle, HostDialogProc, &run);
  return run.confirmed ? 1 : 0;
}

const CvDialogHostOps kHostOps = {RunHostDialog};
CvDialogHost g_host = {&kHostOps};

}  // namespace

CvDialogHost *InterpolatorDialogHost() { return &g_host; }

}  // namespace cv
