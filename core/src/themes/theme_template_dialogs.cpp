// Saving the theme being customised as a template (dialog 5085) and loading a template
// into it (dialog 5087). Saving writes the .thm file whole and lists it; loading merges the
// template's settings and styles into a copy of the theme, shown in the preview, and only
// OK puts the copy in the theme's place.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_layers.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "themes/effective_bin_styles.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// Runs two modal dialogs over the theme of a wizard record. Each Run function keeps a state struct
// on its stack and hands it to the dialog as window data, which the event procedure and its
// helpers share until the dialog closes. Both lists are filled by FillTemplateNames, whose names
// vector follows the list's rows, so a selected row is also an index into it. In the load dialog
// every change of selection or option builds the merged copy anew, and TakeMerged swaps it in. The
// sort order and load options are globals and outlast a dialog.
constexpr unsigned kSaveTemplateDialog = 5085;
constexpr unsigned kLoadTemplateDialog = 5087;

enum SaveControl : int {
  kSavList = 4,
  kSavName = 5,
  kSavHelp = 6,
  kSavLabels = 7,
  kSavByName = 8,
  kSavByTime = 9,
  kSavValues = 10,
  kSavDelete = 11,
  kSavRename = 12,
};
// Numbered apart from SaveControl: 5 is the name edit there and a sort button here, so an id means
// nothing without its dialog.
enum LoadControl : int {
  kLodList = 4,
  kLodByName = 5,
  kLodByTime = 6,
  kLodPreview = 7,
  kLodHelp = 8,
  kLodInstall = 9,
  kLodKeepLabels = 10,
  kLodNotice = 11,
  kLodMatchValues = 12,
};

// The template dialogs' sort order and load options, kept while the application runs.
int g_templateSortOrder = 0;
// Set by the load dialog's boxes or by SetTemplateDialogOptions, and read at each merge.
bool g_keepLabels = false;
bool g_matchValues = false;

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

// Puts the name in by text replacement, not by printf, so a percent sign in a template name stays
// as typed. Only the first %s is replaced, and a missing text gives an empty string.
std::string Format(unsigned id, const char *name) {
  const char *text = LoadResString(id);
  std::string out = text ? text : "";
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, name ? name : "");
  return out;
}

// The list's names, sorted by the current order, of one theme type (type < 0: all).
void FillTemplateNames(FwObject dialog, int id, int type, std::vector<std::string> *names) {
  FwObject list = Ctl(dialog, id);
  ClearList(list);
  names->clear();
  // Without a template list both the control and names end up empty, which the callers treat as
  // nothing to select.
  if (TemplateList *all = GetTemplateList()) {
    SortTemplateList(all, g_templateSortOrder);
    for (const TemplateEntry &e : all->entries)
      if (type < 0 || e.themeType == type) names->push_back(e.name);
  }
  for (const std::string &n : *names) AddListItem(list, -1, n.c_str());
}

// Compares without regard to case and falls back to the first row: with Roads and Towns listed,
// "towns" selects 1 and "Lakes" selects 0. Returns -1 only for an empty list.
int SelectName(FwObject dialog, int id, const std::vector<std::string> &names, const std::string &name) {
  int at = names.empty() ? -1 : 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (CompareNoCase(names[i].c_str(), name.c_str()) == 0) at = static_cast<int>(i);
  if (at >= 0) SetListSel(Ctl(dialog, id), at, 1);
  return at;
}

bool NumericTag(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger || tag == kTagLargeInt;
}

// ---- Save --------------------------------------------------------------------------------------

struct SaveState {
  // Borrowed from the caller of RunSaveTemplateDialog; the dialog does not free it.
  ThemeWizardRecord *record = nullptr;
  TemplateSaveOptions options{};
  std::vector<std::string> names;
  bool saved = false;
};

void FillSaveList(FwObject dialog, SaveState *s, const std::string &select) {
  // Type -1 lists templates of every theme type, since a name typed here may replace any of them.
  FillTemplateNames(dialog, kSavList, -1, &s->names);
  SelectName(dialog, kSavList, s->names, select);
  CheckRadioInGroup(dialog, g_templateSortOrder ? kSavByTime : kSavByName, kSavByName, kSavByTime);
}

// Writes the theme as the template named in the edit; 1 when the dialog may close.
int SaveNamedTemplate(FwObject dialog, SaveState *s) {
  char name[kTemplateNameSize] = "";
  GetDialogText(dialog, kSavName, name, sizeof name);
  // A name that cannot be cleaned keeps the dialog open.
  if (!CleanTemplateName(name, sizeof name)) return 0;
  // Template names are told apart without regard to case: a listed name in another case
  // is that template, written over under the name it has.
  TemplateList *list = GetTemplateList();
  int index = -1;
  if (list && FindTemplateEntry(list, name, &index)) strcpyn(name, list->entries[static_cast<std::size_t>(index)].name, sizeof name);
  // The edit shows the final name before the question about replacing it is asked: "roads" typed
  // for a listed "Roads" appears as "Roads".
  SetDialogText(dialog, kSavName, name);
  ThemeRecord *theme = s->record->theme;
  const bool exists = TemplateFileExists(name);
  if (exists && !AskTwoButtonQuestion(LoadResString(5000), LoadResString(5001), nullptr, Format(kMsgAskReplace, name).c_str()))
    return 0;
  // Older errors are dropped so that ReportErrors shows those of this write.
  ClearErrors();
  if (!WriteThemeTemplate(name, s->options, theme)) {
    ReportErrors(0);
    return 0;
  }
  // With no list to update, the save still counts as done.
  if (list) {
    // The entry is added before the touch, so a new template has an entry to be touched.
    if (!FindTemplateEntry(list, name, nullptr)) AddTemplateEntry(list, name, theme->themeType);
    TouchTemplate(list, name);
    SaveTemplateList(list);
    ClearErrors();   // the list file is a convenience: the template itself is written
  }
  s->record->templateName = name;
  return 1;
}

// The selected template of the list is deleted, file and entry, once the user agrees; the
// last one is kept. The list file follows.
void DeleteSelected(FwObject dialog, SaveState *s) {
  const int at = GetListSelIndex(Ctl(dialog, kSavList));
  TemplateList *list = GetTemplateList();
  if (!list || at < 0 || at >= static_cast<int>(s->names.size())) return;
  // The names here cover all theme types, so this guards the last template of the whole list, not
  // the last of its type.
  if (s->names.size() < 2) {
    ShowMessage("%s", LoadResString(kMsgLastTemplate));
    return;
  }
  const std::string name = s->names[static_cast<std::size_t>(at)];
  if (!AskTwoButtonQuestion(LoadResString(5000), LoadResString(5001), nullptr, Format(kMsgAskDelete, name.c_str()).c_str()))
    return;
  if (!DeleteTemplate(list, name.c_str(), true)) ShowMessage("%s", Format(kMsgNotDeleted, name.c_str()).c_str());
  // The list is saved and shown again even when the deletion failed, so the rows follow the
  // entries as they now are.
  SaveTemplateList(list);
  ClearErrors();
  FillTemplateNames(dialog, kSavList, -1, &s->names);
  // The same row stays selected, which is now the following template; deleting row 3 of 0 to 3
  // selects row 2.
  if (!s->names.empty()) SetListSel(Ctl(dialog, kSavList), std::min(at, static_cast<int>(s->names.size()) - 1), 1);
}

// The selected template takes the name typed in the edit (cleaned; a name taken is refused
// with a message), its file renamed with it.
void RenameSelected(FwObject dialog, SaveState *s) {
  const int at = GetListSelIndex(Ctl(dialog, kSavList));
  TemplateList *list = GetTemplateList();
  if (!list || at < 0 || at >= static_cast<int>(s->names.size())) return;
  char name[kTemplateNameSize] = "";
  GetDialogText(dialog, kSavName, name, sizeof name);
  const std::string old = s->names[static_cast<std::size_t>(at)];
  // The comparison is exact, so a change of case alone, "roads" to "Roads", still goes through as
  // a rename.
  if (!name[0] || std::strcmp(old.c_str(), name) == 0) return;
  if (!RenameTemplate(list, old.c_str(), name, true)) return;
  SaveTemplateList(list);
  ClearErrors();
  // The name is read back from the entry, as it may differ from the typed one after cleaning; the
  // typed name serves if no entry is found.
  int index = -1;
  FindTemplateEntry(list, name, &index);
  const std::string renamed = index >= 0 ? list->entries[static_cast<std::size_t>(index)].name : name;
  // When the renamed template is the one the wizard remembers, the record must follow, or it would
  // name a template that is gone.
  if (CompareNoCase(s->record->templateName.c_str(), old.c_str()) == 0) s->record->templateName = renamed;
  FillTemplateNames(dialog, kSavList, -1, &s->names);
  SelectName(dialog, kSavList, s->names, renamed);
  SetDialogText(dialog, kSavName, renamed.c_str());
}

int SaveTemplateProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<SaveState *>(GetWinData(dialog));
  ThemeRecord *t = s->record->theme;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    s->options = TemplateSaveOptions{};
    s->options.saveLegend = 1;
    s->options.saveStyles = 1;
    // Bounds are saved only for a ranges theme whose method is custom. No control changes this
    // option, so it keeps this value until the dialog closes.
    s->options.saveBounds = t->themeType == kThemeRanges && t->rangeMethod == kRangeCustom ? 1 : 0;
    s->options.saveLabels = HasCustomLegendText(t) ? 1 : 0;
    s->options.saveValues = 0;
    // One less than the buffer, leaving room for the terminating null.
    LimitEditText(Ctl(dialog, kSavName), kTemplateNameSize - 1);
    FillSaveList(dialog, s, s->record->templateName);
    const int at = GetListSelIndex(Ctl(dialog, kSavList));
    // The remembered name wins over the selected row, because FillSaveList selects the first row
    // when that name is not listed.
    if (!s->record->templateName.empty()) SetDialogText(dialog, kSavName, s->record->templateName.c_str());
    else if (at >= 0) SetDialogText(dialog, kSavName, s->names[static_cast<std::size_t>(at)].c_str());
    // The whole name is selected, so typing replaces it.
    SelectEditText(Ctl(dialog, kSavName), 0, 32767);
    SetCtlChecked(Ctl(dialog, kSavLabels), s->options.saveLabels);
    EnableWin(Ctl(dialog, kSavLabels), HasCustomLegendText(t));
    EnableWin(Ctl(dialog, kSavValues), t->themeType == kThemeValues);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk:
      if (SaveNamedTemplate(dialog, s)) {
        s->saved = true;
        CloseDialogWindow(dialog);
      }
      return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case kSavLabels: s->options.saveLabels = IsCtlChecked(Ctl(dialog, kSavLabels)) == 1 ? 1 : 0; break;
    case kSavValues: {
      s->options.saveValues = IsCtlChecked(Ctl(dialog, kSavValues)) == 1 ? 1 : 0;
      // Values are kept as numbers when the theme's field is numeric.
      const bool numeric = t->bins && t->rangeCount > 0 && NumericTag(t->bins[1].minValue.tag);
      // The first range's tag speaks for all of them. The flag goes on the theme itself at once,
      // not when OK is pressed.
      SetValuesFlag(t, numeric ? 1 : 0);
      break;
    }
    case kSavByName:
    case kSavByTime: {
      g_templateSortOrder = event->param == kSavByTime ? 1 : 0;
      char name[kTemplateNameSize] = "";
      // The typed name is read before the list is rebuilt, so the row that matches it is selected
      // again in the new order.
      GetDialogText(dialog, kSavName, name, sizeof name);
      FillSaveList(dialog, s, name);
      break;
    }
    case kSavList: {
      const int at = GetListSelIndex(Ctl(dialog, kSavList));
      if (at >= 0 && at < static_cast<int>(s->names.size()))
        SetDialogText(dialog, kSavName, s->names[static_cast<std::size_t>(at)].c_str());
      break;
    }
    case kSavDelete: DeleteSelected(dialog, s); break;
    case kSavRename: RenameSelected(dialog, s); break;
    case kSavHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    default: return 0;
  }
  // Cases that break arrive here and have their boxes set from the options, so the two agree after
  // each command; cases that return skip it.
  SetCtlChecked(Ctl(dialog, kSavLabels), s->options.saveLabels);
  SetCtlChecked(Ctl(dialog, kSavValues), s->options.saveValues);
  return 0;
}

// ---- Load --------------------------------------------------------------------------------------

struct LoadState {
  // Borrowed; its theme stays unmerged until TakeMerged, while previews work on copies.
  ThemeWizardRecord *record = nullptr;
  std::vector<std::string> names;
  ThemeRecord *merged = nullptr;   // the theme with the selected template merged in
  std::string mergedName;
  // Made at the first successful preview, reused for the later ones and destroyed by
  // RunLoadTemplateDialog.
  FwObject preview = 0;
  bool accepted = false;
};

// The working theme with the template merged in, as OK would leave it: sizes in the map's
// units, and ranges computed again from the data when their count or method came from the
// template.
ThemeRecord *MergeSelected(LoadState *s, const char *name, bool *hasLabels, bool *hasValues) {
  // Returns a new theme owned by the caller, or null when the load, the merge or the range
  // computation fails. The two flags are written only once the template has loaded.
  ThemeRecord *templ = nullptr;
  if (!LoadThemeTemplate(name, &templ)) return nullptr;
  *hasLabels = HasCustomLegendText(templ);
  *hasValues = GetHasTemplateValues(templ) != 0;
  // Comes after hasLabels is read: that flag must tell what the template holds, otherwise clearing
  // the texts would also disable the box that brings them back.
  if (!g_keepLabels) ClearCustomLegendText(templ);
  SetTemplateFlags(templ, g_matchValues && *hasValues ? 1 : 0);
  ThemeRecord *copy = DuplicateTheme(s->record->theme);
  bool ok = copy && MergeThemeTemplate(copy, templ);
  if (ok && g_keepLabels) {
    // Starts at bin 0 and stops at the shorter of the two themes: six template ranges merged into
    // a theme of four give labels for bins 0 to 4.
    for (int i = 0; i <= copy->rangeCount && i <= templ->rangeCount && copy->bins && templ->bins; ++i)
      if (templ->bins[i].binFlags & kBinLabelSet) SetThemeRangeLabel(copy, i, templ->bins[i].label, 1);
  }
  // Custom ranges keep their bounds. Without an expression or a base table there is nothing to
  // compute from, and the merged settings are kept as they are.
  if (ok && copy->themeType == kThemeRanges && copy->rangeMethod != kRangeCustom && HasExpression(copy, 0) &&
      copy->baseTable) {
    ok = ComputeThemeRanges(copy) != 0;
    // Styles are spread only after the ranges are computed, and only when the theme uses a spread
    // at all, that is when useWhat is not 0.
    if (ok && copy->useWhat != 0) SpreadRangeStyles(copy);
  }
  FreeThemeHandle(&templ);
  if (!ok) {
    FreeThemeHandle(&copy);
    return nullptr;
  }
  SetThemeUnitContext(&s->record->unitContext, copy);
  ScaleThemeSizes(copy);
  return copy;
}

// Throws away the former merge and disables OK before anything else, so on each early return no
// stale copy can be accepted.
void ShowSelected(FwObject dialog, LoadState *s) {
  FreeThemeHandle(&s->merged);
  s->mergedName.clear();
  const int at = GetListSelIndex(Ctl(dialog, kLodList));
  const bool empty = s->names.empty();
  // With no template of this theme's type the install button takes the place of the preview and
  // its boxes.
  ShowDialogControl(dialog, kLodInstall, empty ? 1 : 0);
  for (int id : {kLodPreview, kLodKeepLabels, kLodMatchValues}) ShowDialogControl(dialog, id, empty ? 0 : 1);
  ShowDialogControl(dialog, kLodNotice, 0);
  EnableWin(Ctl(dialog, kFwOk), 0);
  if (empty || at < 0 || at >= static_cast<int>(s->names.size())) return;
  const std::string &name = s->names[static_cast<std::size_t>(at)];
  bool hasLabels = false, hasValues = false;
  s->merged = MergeSelected(s, name.c_str(), &hasLabels, &hasValues);
  if (!s->merged) {
    // A template that cannot be read: the notice stands in the preview's place.
    for (int id : {kLodPreview, kLodKeepLabels, kLodMatchValues}) EnableWin(Ctl(dialog, id), 0);
    ShowDialogControl(dialog, kLodPreview, 0);
    ShowDialogControl(dialog, kLodNotice, 1);
    if (GetErrorCode() == kMsgFileNotFound) ClearErrors();
    ClearErrors();
    return;
  }
  // Set only together with a successful merge, so the name and the merged theme belong to the same
  // template.
  s->mergedName = name;
  EnableWin(Ctl(dialog, kLodPreview), 1);
  EnableWin(Ctl(dialog, kLodKeepLabels), hasLabels);
  EnableWin(Ctl(dialog, kLodMatchValues), hasValues);
  EnableWin(Ctl(dialog, kFwOk), 1);
  if (!s->preview) {
    int rect[4] = {0, 0, 0, 0};
    GetControlSize(dialog, kLodPreview, rect);
    // A control of 8 pixels or less in a direction gets a 200 pixel target there.
    const int width = rect[2] - rect[0] > 8 ? rect[2] - rect[0] : 200;
    const int height = rect[3] - rect[1] > 8 ? rect[3] - rect[1] : 200;
    s->preview = CreateImageDrawTarget(width, height);
  }
  if (s->preview) {
    SetThemeLegendFlags(s->merged);
    DrawThemePreview(s->preview, s->merged);
    ShowPreviewInControl(dialog, kLodPreview, s->preview);
  }
}

void FillLoadList(FwObject dialog, LoadState *s, const std::string &select) {
  // Only templates of the theme's own type are listed, because MergeThemeTemplate refuses the
  // others.
  FillTemplateNames(dialog, kLodList, s->record->theme->themeType, &s->names);
  SelectName(dialog, kLodList, s->names, select);
  CheckRadioInGroup(dialog, g_templateSortOrder ? kLodByTime : kLodByName, kLodByName, kLodByTime);
}

void TakeMerged(FwObject dialog, LoadState *s) {
  // A double click can arrive while no merge stands, for instance on an unreadable template; the
  // dialog then stays open.
  if (!s->merged) return;
  ThemeRecord *theme = s->record->theme;
  // The contents are swapped and the record's theme pointer stays the same, so others holding that
  // pointer see the new theme. The old contents are then freed through merged.
  const ThemeRecord old = *theme;
  *theme = *s->merged;
  *s->merged = old;
  FreeThemeHandle(&s->merged);
  s->record->templateName = s->mergedName;
  if (TemplateList *list = GetTemplateList()) {
    TouchTemplate(list, s->mergedName.c_str());
    SaveTemplateList(list);
    ClearErrors();
  }
  SetPreviewRedraw(1);
  s->accepted = true;
  CloseDialogWindow(dialog);
}

int LoadTemplateProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<LoadState *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetTemplateFlags(s->record->theme, g_matchValues ? 1 : 0);
    SetCtlChecked(Ctl(dialog, kLodKeepLabels), g_keepLabels);
    SetCtlChecked(Ctl(dialog, kLodMatchValues), g_matchValues);
    FillLoadList(dialog, s, s->record->templateName);
    ShowSelected(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kFwOk: TakeMerged(dialog, s); return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case kLodList:
      if (event->a == kFwNotifyDoubleClick) {
        TakeMerged(dialog, s);
        return 0;
      }
      ShowSelected(dialog, s);
      return 0;
    case kLodKeepLabels:
    case kLodMatchValues: {
      // The box's own state is taken, so that a click and a set state agree.
      (id == kLodKeepLabels ? g_keepLabels : g_matchValues) = IsCtlChecked(Ctl(dialog, id)) == 1;
      // The options take part in the merge, so the copy is built again from the untouched theme
      // rather than adjusted.
      ShowSelected(dialog, s);
      return 0;
    }
    case kLodByName:
    case kLodByTime: {
      const int at = GetListSelIndex(Ctl(dialog, kLodList));
      // A copy of the string is needed, since FillLoadList clears the names it comes from.
      const std::string selected = at >= 0 && at < static_cast<int>(s->names.size()) ? s->names[static_cast<std::size_t>(at)] : "";
      g_templateSortOrder = id == kLodByTime ? 1 : 0;
      FillLoadList(dialog, s, selected);
      ShowSelected(dialog, s);
      return 0;
    }
    case kLodInstall:
      // The list is saved before the defaults are written, so that the reload below does not lose
      // changes held only in memory.
      if (TemplateList *list = GetTemplateList()) SaveTemplateList(list);
      InstallDefaultTemplates();
      if (TemplateList *list = GetTemplateList()) {
        // Emptied so that the reload starts from no entries.
        list->entries.clear();
        LoadTemplateList(list);
      }
      ClearErrors();
      // An empty name matches no template, so the first row is selected.
      FillLoadList(dialog, s, "");
      ShowSelected(dialog, s);
      return 0;
    case kLodHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    default: return 0;
  }
}

}  // namespace

int RunSaveTemplateDialog(ThemeWizardRecord *record) {
  if (!record || !record->theme) return 0;
  char folder[kMaxPath] = "";
  GetTemplateDirectory(folder, sizeof folder);
  // Tested before the dialog opens, so a folder that is not set or not writable is reported before
  // the user types a name.
  if (!folder[0] || CheckFileAccess(folder, 2) != 0) {
    ShowMessage("%s", Format(kMsgTemplateFolderNotWritable, folder).c_str());
    return 0;
  }
  SaveState state;
  state.record = record;
  // The dialog is modal: the call returns after it closes, which is why its state can live on this
  // stack.
  RunDialog(kDialogKindModal, kSaveTemplateDialog, kDialogStyle, SaveTemplateProc, &state);
  return state.saved ? 1 : 0;
}

int RunLoadTemplateDialog(ThemeWizardRecord *record) {
  if (!record || !record->theme) return 0;
  LoadState state;
  state.record = record;
  RunDialog(kDialogKindModal, kLoadTemplateDialog, kDialogStyle, LoadTemplateProc, &state);
  // Frees the copy left by Cancel or by closing without accepting; an accepted one has already
  // been swapped in.
  FreeThemeHandle(&state.merged);
  if (state.preview) DestroyDrawTarget(state.preview);
  return state.accepted ? 1 : 0;
}

// Changes the stored options without touching an open dialog, so they show at the next creation or
// merge.
void SetTemplateDialogOptions(bool keepLabels, bool matchValues) {
  g_keepLabels = keepLabels;
  g_matchValues = matchValues;
}
bool GetKeepTemplateLabels() { return g_keepLabels; }
int GetTemplateSortOrder() { return g_templateSortOrder; }
// Any order other than 1 becomes 0, so the value stays one of the two that the radio buttons can
// show.
void SetTemplateSortOrder(int order) { g_templateSortOrder = order == 1 ? 1 : 0; }
bool GetMatchTemplateValues() { return g_matchValues; }

}  // namespace cv
