// The advanced output options of one window: its export options (dialog 5012, from the
// Save Window As options) and its printer options (dialog 1744, from the print dialog).
// Each dialog edits a copy of the window's settings and stores it only on OK; Cancel
// leaves the window as it was. A small list object ties a combo box to the two dither
// methods.
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"

namespace cv {

namespace {

constexpr unsigned kResHalftone = 4180;
constexpr unsigned kResErrorDiffusion = 4181;
// One message holds all the filter names, separated by semicolons; their order matters, because
// the setting stores the position in the list.
constexpr unsigned kResFilterItems = 4612;

// The combo box of the dither methods: its entries are {message, Dither value}.
class DitherMethodList {
 public:
  DitherMethodList(FwObject dialog, int control) : dialog_(dialog), control_(control) {}

  // Fills the combo and selects the entry whose Dither value is the given one. A value that
  // matches neither entry leaves the first one selected, and the caller's own setting is untouched
  // until the user changes the combo.
  bool Fill(int value) {
    static const Entry kEntries[2] = {{kResHalftone, 1}, {kResErrorDiffusion, 2}};
    count_ = 2;
    selected_ = 0;
    for (int i = 0; i < count_; ++i) {
      entries_[i] = kEntries[i];
      const std::string text = LoadResString(entries_[i].message);
      FillComboList(dialog_, control_, text.c_str(), i == 0);
      if (entries_[i].value == value) selected_ = i;
    }
    // The call with a null text comes after the last entry and before the selection is set.
    FillComboList(dialog_, control_, nullptr, 0);
    SetComboSelection(dialog_, control_, selected_);
    return true;
  }
  // The combo's choice when it reports one.
  int SelectionChanged() {
    const int index = GetComboSelection(dialog_, control_);
    // With nothing chosen the earlier selection stays. The 0 returned here is also the index of
    // the first entry, so callers read SelectedValue afterwards instead of relying on this result.
    if (index < 0) return 0;
    selected_ = index;
    return index;
  }
  int SelectedValue() const {
    // Turns the list position into the stored value: position 1 gives 2. Before Fill has run
    // count_ is 0, so the answer is 0.
    return selected_ >= 0 && selected_ < count_ ? entries_[selected_].value : 0;
  }

 private:
  struct Entry {
    unsigned message;
    int value;
  };
  FwObject dialog_;
  int control_;
  Entry entries_[2]{};
  int count_ = 0;
  int selected_ = 0;
};

// A control id that the dialog does not have is passed over.
void Enable(FwObject dialog, int id, bool on) {
  if (FwObject c = GetDlgCtl(dialog, id)) EnableWin(c, on ? 1 : 0);
}
void Check(FwObject dialog, int id, int on) {
  if (FwObject c = GetDlgCtl(dialog, id)) SetCtlChecked(c, on ? 1 : 0);
}
// Any nonzero setting counts as on and goes to 0, so a toggled setting is always 0 or 1.
std::int16_t Toggle(std::int16_t v) { return v == 0 ? 1 : 0; }

bool IsLayout(FwObject window) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  return type == kWinLayout;
}

// ---- Export options (5012) --------------------------------------------------------------------

struct ExportOptionsState {
  FwObject window = 0;
  bool antialiasEnabled = false;
  WindowPrintSettings copy{};
  // Made on the create event, because the list needs the dialog; deleted and set to null on the
  // destroyed event.
  DitherMethodList *dither = nullptr;
  bool accepted = false;
};

void ShowExportChecks(FwObject dialog, const WindowPrintSettings &s) {
  Check(dialog, 4, s.exportBorder);
  Check(dialog, 6, s.exportRasterTransparency);
  Check(dialog, 5, s.exportVectorTransparency);
  Check(dialog, 7, s.exportTrueColor);
}

// Commands change only the copy in the state, and the check boxes are then redrawn from that copy,
// so the two cannot drift apart. OK is the one path that writes to the window's record.
int ExportAdvancedOptionsProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<ExportOptionsState *>(GetWinData(dialog));
  if (!st) return 0;
  WindowPrintSettings &s = st->copy;
  if (event->code == kFwEventCreate) {
    st->dither = new DitherMethodList(dialog, 8);
    st->dither->Fill(s.exportDither);
    SetDialogLong(dialog, 10, s.maskSize);
    SetDialogLong(dialog, 11, s.threshold);
    const std::string filters = LoadResString(kResFilterItems);
    std::size_t at = 0;
    bool first = true;
    // Cuts the message at each semicolon. For "A;B" the first pass takes "A" and moves to 2, the
    // second finds no separator, takes "B" and moves to 4, past the size of 3, which ends the
    // loop. A trailing semicolon would add an empty entry.
    while (!filters.empty() && at <= filters.size()) {
      std::size_t end = filters.find(';', at);
      if (end == std::string::npos) end = filters.size();
      FillComboList(dialog, 9, filters.substr(at, end - at).c_str(), first);
      first = false;
      at = end + 1;
    }
    FillComboList(dialog, 9, nullptr, 0);
    SetComboSelection(dialog, 9, s.filter);
    // The border choice cannot be changed for a layout window; its stored value is still shown and
    // kept.
    if (IsLayout(st->window)) Enable(dialog, 4, false);
    // Filter, mask size and threshold can be edited only when the caller said that antialiasing is
    // on.
    for (int id : {9, 10, 11}) Enable(dialog, id, st->antialiasEnabled);
    ShowExportChecks(dialog, s);
    return 0;
  }
  if (event->code == kFwEventDestroyed) {
    delete st->dither;
    st->dither = nullptr;
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case 4: s.exportBorder = Toggle(s.exportBorder); break;
    case 5: s.exportVectorTransparency = Toggle(s.exportVectorTransparency); break;
    case 6: s.exportRasterTransparency = Toggle(s.exportRasterTransparency); break;
    case 7: s.exportTrueColor = Toggle(s.exportTrueColor); break;
    case 8:
      if (st->dither) {
        st->dither->SelectionChanged();
        s.exportDither = static_cast<std::int16_t>(st->dither->SelectedValue());
      }
      break;
    case kFwOk: {
      // Empty fields keep their values; a number out of range keeps the dialog open.
      std::int32_t mask = s.maskSize, threshold = s.threshold;
      // Both numbers go into locals first, so a refused threshold does not leave a new mask size
      // in the copy. Mask size must lie in 1 to 100, threshold in 0 to 255.
      if (!GetDialogLongOrDefault(dialog, 10, &mask, 1, 100, s.maskSize)) break;
      if (!GetDialogLongOrDefault(dialog, 11, &threshold, 0, 255, s.threshold)) break;
      s.maskSize = mask;
      s.threshold = threshold;
      const int filter = GetComboSelection(dialog, 9);
      if (filter >= 0) s.filter = filter;
      s.exportSet = 1;
      // The record is looked up again by window, and the whole copy replaces it, including
      // settings this dialog does not show.
      if (WindowPrintSettings *stored = GetWindowPrintRecord(st->window)) *stored = s;
      st->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case 99: ShowHelpById(1, kExportAdvancedDialog); break;
    default: break;
  }
  ShowExportChecks(dialog, s);
  return 0;
}

// ---- Printer options (1744) -------------------------------------------------------------------

struct PrintOptionsState {
  FwObject window = 0;
  WindowPrintSettings copy{};
  DitherMethodList *dither = nullptr;
  bool accepted = false;
  bool bitmapPrinting = false;
};

void ShowPrintChoices(FwObject dialog, const PrintOptionsState &st) {
  const WindowPrintSettings &s = st.copy;
  // Only methods 1 and 2 have a radio button. Method 3, or bitmap printing, shows both buttons
  // cleared.
  if (st.bitmapPrinting || (s.method != 1 && s.method != 2)) {
    Check(dialog, 4, 0);
    Check(dialog, 5, 0);
  } else {
    // Button ids are the method plus 3: method 1 checks control 4, method 2 checks control 5.
    CheckRadioInGroup(dialog, s.method + 3, 4, 5);
  }
  Check(dialog, 6, s.border);
  Check(dialog, 8, s.rasterTransparency);
  Check(dialog, 7, s.vectorTransparency);
  Check(dialog, 11, s.scalePatterns);
  Check(dialog, 9, s.trueColor);
}

int PrintAdvancedOptionsProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<PrintOptionsState *>(GetWinData(dialog));
  if (!st) return 0;
  WindowPrintSettings &s = st->copy;
  if (event->code == kFwEventCreate) {
    st->dither = new DitherMethodList(dialog, 10);
    st->dither->Fill(s.dither);
    if (IsLayout(st->window)) Enable(dialog, 6, false);
    ShowPrintChoices(dialog, *st);
    // Bitmap printing locks the method buttons and controls 7 to 10. Enhanced rendering alone
    // locks only 7 to 10, leaving the method free. Control 11, the pattern scaling, stays usable
    // in both cases.
    const bool rendered = st->bitmapPrinting || GetEnhancedRendering(st->window);
    Enable(dialog, 4, !st->bitmapPrinting);
    Enable(dialog, 5, !st->bitmapPrinting);
    for (int id : {7, 8, 9, 10}) Enable(dialog, id, !rendered);
    return 0;
  }
  if (event->code == kFwEventDestroyed) {
    delete st->dither;
    st->dither = nullptr;
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    // Reverse of the mapping in ShowPrintChoices. Picking either button replaces a stored method
    // 3; with the buttons disabled the stored method passes through OK unchanged.
    case 4: s.method = 1; break;
    case 5: s.method = 2; break;
    case 6: s.border = Toggle(s.border); break;
    case 7: s.vectorTransparency = Toggle(s.vectorTransparency); break;
    case 8: s.rasterTransparency = Toggle(s.rasterTransparency); break;
    case 9: s.trueColor = Toggle(s.trueColor); break;
    case 11: s.scalePatterns = Toggle(s.scalePatterns); break;
    case 10:
      if (st->dither) {
        st->dither->SelectionChanged();
        s.dither = static_cast<std::int16_t>(st->dither->SelectedValue());
      }
      break;
    case kFwOk:
      s.printerOptionsSet = 1;
      if (WindowPrintSettings *stored = GetWindowPrintRecord(st->window)) *stored = s;
      st->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case 99: ShowHelpById(1, kPrintAdvancedDialog); return 0;
    default: return 0;
  }
  ShowPrintChoices(dialog, *st);
  return 0;
}

}  // namespace

// The tests run in order and the first that holds decides: the machine-wide PrintOSBM setting
// equal to 1, then the window's stored method 3, then enhanced rendering together with the hook's
// answer. Other window types get 0 before any setting is read.
int UsesOffscreenBitmapPrinting(FwObject window) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (type != kWinMap && type != kWinLayout && type != 27) return 0;
  // This call names the value to read and its default of 0; ReadRegistryValue then fetches it, so
  // the two must stay together.
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "PrintOSBM", kRegReadNumber);
  if (ReadRegistryValue(nullptr, 0) == 1) return 1;
  const WindowPrintSettings *s = GetWindowPrintRecord(window);
  if (s && s->method == 3) return 1;
  const MapExportHooks &hooks = GetMapExportHooks();
  // The hook may be unset, which counts as no need for a bitmap.
  return GetEnhancedRendering(window) && hooks.needsBitmapRendering && hooks.needsBitmapRendering(window)
             ? 1
             : 0;
}

int RunExportAdvancedOptions(FwObject window, int antialiasEnabled) {
  WindowPrintSettings *stored = GetWindowPrintRecord(window);
  if (!stored) return 0;
  ExportOptionsState st;
  st.window = window;
  st.antialiasEnabled = antialiasEnabled != 0;
  st.copy = *stored;
  // The dialog is modal, so the state can live on the stack: the procedure uses its address only
  // until this call returns.
  RunDialog(kDialogKindModal, kExportAdvancedDialog, kDialogStyle, ExportAdvancedOptionsProc, &st);
  // Does nothing when the destroyed event has already freed the list and cleared the pointer;
  // otherwise it frees it here.
  delete st.dither;
  return st.accepted ? 1 : 0;
}

int RunPrintAdvancedOptions(FwObject window) {
  WindowPrintSettings *stored = GetWindowPrintRecord(window);
  if (!stored) return 0;
  PrintOptionsState st;
  st.window = window;
  st.copy = *stored;
  // Worked out once from the stored settings, before the dialog opens; choices made in the dialog
  // do not change which controls are enabled.
  st.bitmapPrinting = UsesOffscreenBitmapPrinting(window) != 0;
  RunDialog(kDialogKindModal, kPrintAdvancedDialog, kDialogStyle, PrintAdvancedOptionsProc, &st);
  delete st.dither;
  return st.accepted ? 1 : 0;
}

}  // namespace cv
