// The dialogs on the desktop: the description of the shown dialogs the display's widgets
// follow, and the user's input to them delivered as steps of a strict script, so that a
// click, a typed key and an answers line reach the dialog procedure the same way.
#include "app/desktop_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "foundation/charset.h"
#include "dialogs/controls/check_list.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "foundation/error_stack.h"
#include "rasters/image_tool_windows.h"
#include "dialogs/controls/matrix_picker.h"
#include "dialogs/palette_editor.h"
#include "dialogs/progress_meter.h"
#include "dialogs/reference_grid.h"
#include "foundation/res_string.h"
#include "tables/table_hooks.h"
#include "dialogs/tooltip_window.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_display.h"
#include "platform/graphics/graphics.h"

namespace cv {

namespace {

std::string g_description;
std::vector<unsigned char> g_face;  // the last face painted
TableEngineHooks g_previousTableHooks;
bool g_tableHooksSet = false;

// Long table work (Commit Table As, Insert of many rows) on the desktop runs its steps under
// the progress meter, whose Cancel the user can press between two steps.
struct MeterRun {
  int (*step)(void *context);
  void *context;
  bool failed;
};

std::uint16_t MeterStep(ProgressState *s) {
  auto *run = static_cast<MeterRun *>(s->operation);
  const int r = run->step(run->context);
  if (r < 0) run->failed = true;
  // The bar shows the rows done, as the work tells them.
  std::int64_t done = 0, total = 0;
  if (GetTableWorkProgress(&done, &total)) {
    s->total = 10000;
    s->done = static_cast<std::int32_t>(10000.0 * static_cast<double>(std::min(done, total)) / static_cast<double>(total));
  }
  if (r == 0) s->complete = 1;
  return r > 0 ? 1 : 0;
}

int RunTableWorkUnderMeter(unsigned caption, const char *name, int (*step)(void *context), void *context) {
  if (!step) return 0;
  MeterRun run{step, context, false};
  ProgressState state{};
  // The caption names its table where it has a place for it.
  std::string text = LoadResString(caption);
  if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, name ? name : "");
  InitProgressState(&state, &run, text.c_str(), kProgressCancel, 1);
  NoteTableWorkProgress(0, 0);
  const std::uint32_t done = RunProgressOperation(&state, MeterStep);
  return done && !run.failed && state.complete ? 1 : 0;
}

// The items a list shows are bounded: a line of the description each.
constexpr int kMaxDescribedItems = 20000;

// A text as one field: UTF-8, its tabs, line ends and backslashes escaped.
std::string EscapedField(const std::string &systemText) {
  const std::string utf8 = SystemToUtf8(systemText.c_str());
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': break;
      default: out += c;
    }
  }
  return out;
}

std::string WindowText(FwObject w) {
  const int length = GetWinTextLength(w);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  const int n = GetWinText(w, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return text;
}

// Controls whose face their own drawing code paints: the bitmap control class (style
// samples, pickers, colour controls, pictures, bitmap buttons) and the classes with a
// procedure of their own.
// 2: a grid of cells drawn in its place (the reference grid, the palette editor's) whose
// pointer and keys are its dialog's.
int IsOwnerDrawn(FwObject dialog, FwObject c) {
  const int id = GetDlgCtlId(c);
  if (IsReferenceGridControl(dialog, id) || IsPaletteEditorGrid(dialog, id)) return 2;
  return GetWinType(c) == kFwCtlBitmap || FindBitmapButton(dialog, id) || HasFwControlProc(c) ||
                 IsCheckListAttached(c)
             ? 1
             : 0;
}

bool HasItems(int controlClass) {
  return controlClass == kFwCtlListBox || controlClass == kFwCtlComboBox || controlClass == kFwCtlTab ||
         controlClass == kFwCtlListView || controlClass == kFwCtlPopupMenuControl ||
         controlClass == kFwCtlPopupMenuButton;
}

void DescribeControl(FwObject dialog, FwObject c, std::string *s) {
  int r[4];
  GetWinOuterRect(c, r);
  const int cls = GetWinType(c);
  int low = 0, high = 0;
  GetCtlRange(c, &low, &high);
  *s += "control\t" + std::to_string(static_cast<long long>(c)) + "\t" + std::to_string(GetDlgCtlId(c)) + "\t" +
        std::to_string(cls) + "\t" + std::to_string(r[0]) + "\t" + std::to_string(r[1]) + "\t" +
        std::to_string(r[2]) + "\t" + std::to_string(r[3]) + "\t" + std::to_string(GetFwControlStyle(c)) + "\t" +
        (IsWinEnabled(c) ? "1" : "0") + "\t" + (IsWinVisible(c) ? "1" : "0") + "\t" +
        std::to_string(IsCtlChecked(c)) + "\t" + std::to_string(low) + "\t" + std::to_string(high) + "\t" +
        std::to_string(GetCtlPos(c)) + "\t" + (GetFwFocus() == c ? "1" : "0") + "\t" + EscapedField(WindowText(c)) +
        "\t" + std::to_string(IsOwnerDrawn(dialog, c));
  // An edit's selection, in bytes of the UTF-8 text the description gives.
  std::size_t selStart = 0, selEnd = 0;
  if (cls == kFwCtlEdit || cls == kFwCtlRichEdit) {
    int start = 0, end = 0;
    GetEditSelection(c, &start, &end);
    const std::string text = WindowText(c);
    auto utf8Length = [&text](int bytes) {
      return SystemToUtf8(text.substr(0, static_cast<std::size_t>(std::max(0, bytes))).c_str()).size();
    };
    selStart = utf8Length(start);
    selEnd = utf8Length(end);
  }
  *s += "\t" + std::to_string(selStart) + "\t" + std::to_string(selEnd) + "\n";
  if (cls == kFwCtlListBox || cls == kFwCtlListView) {
    // The columns of tab-separated items, in dialog units.
    int stops[20];
    const int n = GetListTabStops(dialog, GetDlgCtlId(c), stops);
    if (n > 0) {
      *s += "tabs";
      for (int i = 0; i < n; ++i) *s += "\t" + std::to_string(stops[i]);
      *s += "\n";
    }
  }
  if (HasItems(cls)) {
    const int count = std::min(CountListItems(c), kMaxDescribedItems);
    std::vector<char> item(4096);
    for (int i = 0; i < count; ++i) {
      GetListItemText(c, i, item.data(), static_cast<int>(item.size()));
      *s += std::string("item\t") + (IsListItemSelected(c, i) ? "1" : "0") + "\t" + EscapedField(item.data()) + "\n";
    }
  }
  if (cls == kFwCtlTreeView) {
    const int count = std::min(CountTreeItems(c), kMaxDescribedItems);
    std::vector<char> item(4096);
    for (int i = 1; i <= count; ++i) {
      GetTreeItemText(c, i, item.data(), static_cast<int>(item.size()));
      *s += "node\t" + std::to_string(i) + "\t" + std::to_string(GetTreeItemParent(c, i)) + "\t" +
            (IsTreeItemExpanded(c, i) ? "1" : "0") + "\t" + EscapedField(item.data()) + "\n";
    }
  }
}

int CheckListModifiers(int value) { return ((value & 1) ? kFwModShift : 0) | ((value & 2) ? kFwModCtrl : 0); }

// The rows a check list shows at once.
int GetCheckListRows(FwObject list) {
  int r[4];
  GetWinOuterRect(list, r);
  const int height = GetCheckListItemHeight(list);
  return height > 0 ? (r[3] - r[1]) / height : 0;
}

// The button down on a check list: the list's own handling first (the boxes' hit test, the
// selection of the row when the list passes the click on), then, as the list box itself
// tells its dialog of every click on a row, the selection's notification, which the dialog
// reads the click from.
void PressCheckList(FwObject dialog, FwObject list, const CvdDialogInput *in) {
  if (!IsWinEnabled(list) || !IsWinVisible(list)) return;
  const int passed = CheckListButtonDown(list, in->x, in->y, CheckListModifiers(in->value));
  CheckListClick click{-1, -1, -1, {2, 2, 1}, 0};
  GetListControlInfo(list, &click);
  if (passed && click.item >= 0) DeliverFwDialogStep(dialog, FwNotify(GetDlgCtlId(list), kFwNotifySelChange));
}

int ShowOnDesktop(FwObject, int) { return FwDisplay() ? 1 : 0; }

void WaitOnDesktop(FwObject) {
  // A short wait: posted events and the idle hook get their turn between two. The bus is
  // served meanwhile, so that its callers learn at once that a dialog holds the program.
  if (FwDisplay()) WaitFwDescriptors(-1, 250);
}

void PollDesktop(FwObject) {
  if (const CvdOps *display = FwDisplay()) display->wait(nullptr, nullptr, nullptr, 0, 0);
}

}  // namespace

void StartDesktopDialogs() {
  FwDialogDisplay display;
  display.show = &ShowOnDesktop;
  display.wait = &WaitOnDesktop;
  display.poll = &PollDesktop;
  SetFwDialogDisplay(display);
  StartDesktopChoosers();
  if (!g_tableHooksSet) {
    g_previousTableHooks = GetTableEngineHooks();
    TableEngineHooks tables = g_previousTableHooks;
    tables.runProgress = &RunTableWorkUnderMeter;
    SetTableEngineHooks(tables);
    g_tableHooksSet = true;
  }
}

void StopDesktopDialogs() {
  SetFwDialogDisplay(FwDialogDisplay{});
  StopDesktopChoosers();
  g_description.clear();
  if (g_tableHooksSet) {
    TableEngineHooks tables = GetTableEngineHooks();
    tables.runProgress = g_previousTableHooks.runProgress;
    SetTableEngineHooks(tables);
    g_tableHooksSet = false;
  }
}

namespace {

// The image tool windows (registration, adjustment) shown by the frame as pictures: their
// controls, for the desktop to stand over the picture ("panel" lines, client pixels).
void DescribeToolWindowPanels(std::string *s) {
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    const int templateId = r->hasOffscreen && IsAppWindowShown(r->window) ? IsImageToolWindow(r->window) : 0;
    if (!templateId) continue;
    int c[4] = {0, 0, 0, 0};
    GetWindowClientRect(r->window, c);
    *s += "panel\t" + std::to_string(static_cast<long long>(r->window)) + "\t" + std::to_string(templateId) + "\t" +
          std::to_string(c[2] - c[0]) + "\t" +
          std::to_string(c[3] - c[1]) + "\t" + EscapedField(WindowText(r->window)) + "\n";
    for (FwObject control : GetWinControls(r->window)) DescribeControl(r->window, control, s);
  }
}

// What the user did to a control of an image tool window, as the step an answer gives.
void DeliverToolWindowInput(FwObject window, const CvdDialogInput *in) {
  switch (in->kind) {
    case CVD_DLG_PRESS: case CVD_DLG_CHECK: case CVD_DLG_RADIO: DeliverImageWindowStep(window, FwPress(in->control)); break;
    case CVD_DLG_TEXT: DeliverImageWindowStep(window, FwType(in->control, Utf8ToSystem(in->text ? in->text : ""))); break;
    case CVD_DLG_SELECT: DeliverImageWindowStep(window, FwSelect(in->control, in->value)); break;
    case CVD_DLG_DOUBLE: DeliverImageWindowStep(window, FwNotify(in->control, kFwNotifyDoubleClick)); break;
    case CVD_DLG_POSITION: DeliverImageWindowStep(window, FwValue(in->control, std::to_string(in->value))); break;
    case CVD_DLG_KEY: DeliverImageWindowStep(window, FwKey(in->value)); break;
    case CVD_DLG_CLOSE: {
      WindowEvent e{};
      e.code = kEvClose;
      DispatchWindowEvent(window, &e);
      break;
    }
    default: break;
  }
  ReportErrors(1);
}

}  // namespace

const char *DescribeDesktopDialogs() {
  std::string &s = g_description;
  s.clear();
  DescribeToolWindowPanels(&s);
  for (FwObject d : ListFwShownDialogs()) {
    int r[4];
    GetWinOuterRect(d, r);
    const FwObject parent = GetWinParent(d);
    s += "dialog\t" + std::to_string(static_cast<long long>(d)) + "\t" +
         std::to_string(static_cast<long long>(IsFwDialogShown(parent) ? parent : 0)) + "\t" +
         (GetWinType(d) == kFwKindModelessDialog ? "0" : "1") + "\t" + (IsFwDialogInDialogUnits(d) ? "1" : "0") +
         "\t" + std::to_string(GetFwDialogTemplateId(d)) + "\t" + std::to_string(r[0]) + "\t" + std::to_string(r[1]) +
         "\t" + std::to_string(r[2]) + "\t" + std::to_string(r[3]) + "\t" + (IsWinVisible(d) ? "1" : "0") + "\t" +
         EscapedField(WindowText(d)) + "\n";
    for (FwObject c : GetWinControls(d)) DescribeControl(d, c, &s);
    // A picker's cells popup that is open.
    for (FwObject c : GetWinControls(d)) {
      const int id = GetDlgCtlId(c);
      MatrixControl *m = IsMatrixPopupOpen(d, id) ? FindMatrixControl(d, id) : nullptr;
      if (!m) continue;
      int w = 0, h = 0;
      GetMatrixClientSize(m, &w, &h);
      s += "popup\t" + std::to_string(id) + "\t" + std::to_string(w) + "\t" + std::to_string(h) + "\t" +
           std::to_string(m->cellWidth) + "\t" + std::to_string(m->cellHeight) + "\t" + std::to_string(m->margin) +
           "\t" + std::to_string(m->frameWidth) + "\t" + std::to_string(m->columns) + "\t" +
           std::to_string(m->rows) + "\n";
    }
  }
  return s.c_str();
}

namespace {

// An edit's selection given in bytes of its UTF-8 text, kept in bytes of its own.
void SelectTypedRange(FwObject edit, const char *utf8Text, int start, int end) {
  const std::string utf8 = utf8Text ? utf8Text : "";
  auto systemLength = [&utf8](int bytes) {
    const std::size_t cut = std::min(utf8.size(), static_cast<std::size_t>(std::max(0, bytes)));
    return static_cast<int>(Utf8ToSystem(utf8.substr(0, cut).c_str()).size());
  };
  SelectEditText(edit, systemLength(start), systemLength(end));
}

}  // namespace

void DeliverDesktopDialogInput(CvdWindow window, const CvdDialogInput *in) {
  const FwObject dialog = static_cast<FwObject>(window);
  if (in && IsImageToolWindow(dialog)) {
    DeliverToolWindowInput(dialog, in);
    return;
  }
  if (!in || !IsFwDialogShown(dialog)) return;
  const FwObject control = in->control ? GetDlgCtl(dialog, in->control) : 0;
  switch (in->kind) {
    case CVD_DLG_PRESS: DeliverFwDialogStep(dialog, FwPress(in->control)); break;
    // A click on a check box turns the program's box over, whatever the widget showed
    // (it may not yet show what the procedure last made of the box): the procedure
    // hears the click with the box in its new state, as in a batch run.
    case CVD_DLG_CHECK: DeliverFwDialogStep(dialog, FwPress(in->control)); break;
    case CVD_DLG_RADIO: DeliverFwDialogStep(dialog, FwValue(in->control, "on")); break;
    case CVD_DLG_TEXT: {
      const std::string typed = Utf8ToSystem(in->text ? in->text : "");
      DeliverFwDialogStep(dialog, FwType(in->control, typed));
      // The caret where the typing left it, unless the procedure made the text another.
      const FwObject edit = in->control ? GetDlgCtl(dialog, in->control) : 0;
      if (in->value == 1 && edit && WindowText(edit) == typed) SelectTypedRange(edit, in->text, in->x, in->y);
      break;
    }
    case CVD_DLG_SELECT: DeliverFwDialogStep(dialog, FwSelect(in->control, in->value)); break;
    case CVD_DLG_SELECTION: {
      std::vector<int> chosen;
      if (in->selected) chosen.assign(in->selected, in->selected + std::max(0, in->count));
      DeliverFwListSelection(dialog, in->control, chosen);
      break;
    }
    case CVD_DLG_DOUBLE:
      if (control && IsPaletteEditorGrid(dialog, in->control)) {
        PaletteEditorPointer(dialog, true, in->x, in->y);
        break;
      }
      if (control && IsCheckListAttached(control)) {
        if (!IsWinEnabled(control)) break;
        CheckListDoubleClick(control, in->x, in->y, CheckListModifiers(in->value));
      }
      DeliverFwDialogStep(dialog, FwNotify(in->control, kFwNotifyDoubleClick));
      break;
    case CVD_DLG_POSITION: {
      if (!control || !IsWinEnabled(control)) break;
      SetCtlPos(control, in->value);
      // The notification of a thumb moved.
      DeliverFwDialogStep(dialog, FwNotify(in->control, 5));
      break;
    }
    case CVD_DLG_KEY: DeliverFwDialogStep(dialog, FwKey(in->value)); break;
    case CVD_DLG_CLOSE: RequestFwDialogClose(dialog); break;
    case CVD_DLG_FOCUS:
      if (control) SetFwFocus(control);
      break;
    case CVD_DLG_FOCUS_LOST: DeliverFwDialogStep(dialog, FwNotify(in->control, kFwNotifyKillFocus)); break;
    case CVD_DLG_CARET: {
      // Where the user's caret stands: what the procedure puts in at the caret goes there.
      // Nothing is told to the procedure, as a caret's move tells it nothing.
      const int cls = control ? GetWinType(control) : 0;
      if (cls != kFwCtlEdit && cls != kFwCtlRichEdit) break;
      SelectTypedRange(control, SystemToUtf8(WindowText(control).c_str()).c_str(), in->x, in->y);
      break;
    }
    case CVD_DLG_POPUP_PRESS: {
      // A click in the cells: as the popup's own press and release there.
      MatrixControl *m = IsMatrixPopupOpen(dialog, in->control) ? FindMatrixControl(dialog, in->control) : nullptr;
      if (!m) break;
      MatrixMouseDown(&m, in->x, in->y, 0);
      if (IsMatrixPopupOpen(dialog, in->control)) MatrixMouseUp(&m, in->x, in->y);
      break;
    }
    case CVD_DLG_POPUP_CLOSE: CloseMatrixPopup(dialog, in->control); break;
    case CVD_DLG_DOWN:
      if (control && IsPaletteEditorGrid(dialog, in->control)) {
        PaletteEditorPointer(dialog, false, in->x, in->y);
        break;
      }
      if (control && IsReferenceGridControl(dialog, in->control)) {
        ReferenceGridPointer(dialog, true, in->x, in->y);
        break;
      }
      if (control && IsCheckListAttached(control)) {
        PressCheckList(dialog, control, in);
        break;
      }
      // An owner-drawn control works as its own class does: a picker opens its cells on the
      // press, a button acts on a release inside it.
      if (control && IsWinEnabled(control) && FindBitmapButton(dialog, in->control))
        PressBitmapButton(dialog, in->control, 0);
      break;
    case CVD_DLG_UP:
      if (control && IsReferenceGridControl(dialog, in->control)) {
        ReferenceGridPointer(dialog, false, in->x, in->y);
        break;
      }
      if (control && IsCheckListAttached(control)) {
        // A box of a row in a multiple selection reports itself here, as the list's command.
        CheckListButtonUp(control, in->x, in->y);
        ForgetCheckListClick(control);
        break;
      }
      if (control && FindBitmapButton(dialog, in->control)) {
        ReleaseBitmapButtonPress(dialog, in->control, in->x, in->y);
      } else if (control) {
        int r[4];
        GetWinOuterRect(control, r);
        if (in->x >= 0 && in->y >= 0 && in->x < r[2] - r[0] && in->y < r[3] - r[1])
          DeliverFwDialogStep(dialog, FwPress(in->control));
      }
      break;
    case CVD_DLG_MOVE:
      if (control && IsCheckListAttached(control)) CheckListMouseMove(control, in->x, in->y);
      break;
    case CVD_DLG_SCROLL:
      if (control && IsCheckListAttached(control)) {
        const int rows = std::max(1, GetCheckListRows(control));
        const int top = std::clamp(GetListTopIndex(control) + in->value, 0, std::max(0, CountListItems(control) - rows));
        SetListTopIndex(control, top);
      }
      break;
    default: break;
  }
  ReportErrors(1);
}

namespace {

// The cells popup of a picker: its picture of the cells with the chosen cell outlined.
int PaintPickerPopup(FwObject dialog, int id, CvdPixels *out) {
  MatrixControl *m = IsMatrixPopupOpen(dialog, id) ? FindMatrixControl(dialog, id) : nullptr;
  if (!m) return 0;
  int width = 0, height = 0;
  GetMatrixClientSize(m, &width, &height);
  const BitmapHandle bitmap = CreateDialogBitmap(width, height);
  if (!bitmap) return 0;
  if (DrawSurface *surface = BeginDialogDraw(bitmap)) {
    FillDrawRect(surface, DrawRect{0, 0, width, height}, GetInterfaceColour(15));
    int pw = 0, ph = 0;
    if (m->picture && DialogBitmapSize(m->picture, &pw, &ph)) {
      const int rowHeight = m->cellHeight + m->frameWidth;
      const int top = (m->flags & kMatrixScrollable) ? m->firstVisible * rowHeight : 0;
      const int shownHeight = std::min(ph - top, height - 2 * m->margin);
      if (shownHeight > 0)
        DrawBitmapPart(surface, m->picture, DrawRect{0, top, pw, top + shownHeight}, m->margin, m->margin, pw,
                         shownHeight);
    }
    if (m->selected >= 0 && m->columns > 0) {
      const int row = m->selected / m->columns - ((m->flags & kMatrixScrollable) ? m->firstVisible : 0);
      const int column = m->selected % m->columns;
      const int x = m->margin + column * (m->cellWidth + m->frameWidth);
      const int y = m->margin + row * (m->cellHeight + m->frameWidth);
      OutlineDrawRect(surface, DrawRect{x, y, x + m->cellWidth + 2 * m->frameWidth, y + m->cellHeight + 2 * m->frameWidth},
                      0x000000, 1);
    }
    EndDialogDraw(surface);
  }
  const unsigned char *data = nullptr;
  int w = 0, h = 0, stride = 0;
  bool opaque = true;
  int painted = 0;
  if (GetDrawTargetPixels(static_cast<FwObject>(bitmap), &data, &w, &h, &stride, &opaque) && data) {
    g_face.assign(data, data + static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    *out = CvdPixels{g_face.data(), w, h, stride, 0};
    painted = 1;
  }
  DestroyDialogBitmap(bitmap);
  return painted;
}

}  // namespace

int PaintDesktopDialogControl(CvdWindow window, int id, CvdPixels *out) {
  const FwObject dialog = static_cast<FwObject>(window);
  if (id < 0 && out && IsFwDialogShown(dialog)) return PaintPickerPopup(dialog, -id, out);
  const FwObject control = IsFwDialogShown(dialog) ? GetDlgCtl(dialog, id) : 0;
  if (!control || !out) return 0;
  int r[4];
  GetWinOuterRect(control, r);
  const int width = r[2] - r[0], height = r[3] - r[1];
  const BitmapHandle bitmap = CreateDialogBitmap(width, height);
  if (!bitmap) return 0;
  int painted = 0;
  if (DrawSurface *surface = BeginDialogDraw(bitmap)) {
    // The dialog's face colour under whatever the control leaves unpainted.
    FillDrawRect(surface, DrawRect{0, 0, width, height}, GetInterfaceColour(15));
    if (BitmapButton *button = FindBitmapButton(dialog, id)) {
      PaintBitmapButton(button, surface);
      painted = 1;
    } else if (IsReferenceGridControl(dialog, id)) {
      PaintReferenceGrid(dialog, surface, width, height);
      painted = 1;
    } else if (IsPaletteEditorGrid(dialog, id)) {
      PaintPaletteEditorGrid(dialog, surface, width, height);
      painted = 1;
    } else if (IsCheckListAttached(control)) {
      // Its visible rows, each by the list's own drawing of a row.
      FillDrawRect(surface, DrawRect{0, 0, width, height}, GetInterfaceColour(18));
      const int rowHeight = GetCheckListItemHeight(control);
      const int top = GetListTopIndex(control), count = CountListItems(control);
      for (int i = top; rowHeight > 0 && i < count && (i - top) * rowHeight < height; ++i) {
        const int y = (i - top) * rowHeight;
        DrawCheckListItem(control, i, surface, DrawRect{0, y, width, y + rowHeight});
      }
      painted = 1;
    } else if (HasFwControlProc(control)) {
      SendFwControlMessage(control, kFwCtlMsgPaint, 0, reinterpret_cast<std::intptr_t>(surface));
      painted = 1;
    }
    EndDialogDraw(surface);
  }
  const unsigned char *data = nullptr;
  int w = 0, h = 0, stride = 0;
  bool opaque = true;
  if (painted && GetDrawTargetPixels(static_cast<FwObject>(bitmap), &data, &w, &h, &stride, &opaque) && data) {
    g_face.assign(data, data + static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    out->data = g_face.data();
    out->width = w;
    out->height = h;
    out->stride = stride;
    out->serial = 0;
  } else {
    painted = 0;
  }
  DestroyDialogBitmap(bitmap);
  return painted;
}

const char *DesktopTooltip(CvdWindow window, int x, int y, int rect[4]) {
  static std::string shown;
  std::string text;
  int r[4] = {0, 0, 0, 0};
  if (!ShowArmedTooltipAt(static_cast<FwObject>(window), x, y, &text, r)) return nullptr;
  shown = SystemToUtf8(text.c_str());
  if (rect)
    for (int i = 0; i < 4; ++i) rect[i] = r[i];
  return shown.c_str();
}

const char *DesktopControlTip(CvdWindow window, int id, int x, int y, int rect[4]) {
  static std::string shown;
  const FwObject dialog = static_cast<FwObject>(window);
  const FwObject control = IsFwDialogShown(dialog) ? GetDlgCtl(dialog, id) : 0;
  char text[512];
  int r[4] = {0, 0, 0, 0};
  if (!control || !GetFwControlTip(control, x, y, text, sizeof text, r)) return nullptr;
  // The display splits lines at line feeds alone.
  shown.clear();
  for (const char *c = text; *c; ++c)
    if (*c != '\r') shown += *c;
  shown = SystemToUtf8(shown.c_str());
  if (rect)
    for (int i = 0; i < 4; ++i) rect[i] = r[i];
  return shown.c_str();
}

}  // namespace cv
