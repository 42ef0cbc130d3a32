// The column definition dialog (template 2670): the columns proposed for a new table,
// whose types were guessed from a foreign source, shown for correction before the table
// is made. Each column the caller allows may get another name, type, width or decimals
// (the controls and checks of field_list_controls.h); columns cannot be added, removed or
// moved. Before a column loses room (another type, narrower, fewer decimals) the user is
// asked, since the copy would lose what does not fit.
#include <string>
#include <vector>

#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "commands/field_list_controls.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "commands/structure_dialog.h"
#include "tables/structure/structure_statements.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr unsigned kColumnDefinitionDialog = 2670;
constexpr int kCtlOkKey = 10, kCtlHelp = 20;
enum Message : unsigned { kTextOk = 5000, kTextCancel = 5001 };

struct DefinitionState {
  FieldListEditor fields;
  std::vector<FieldEditEntry> proposed;
  int ok = 0;
};

void Refresh(FwObject dialog, const DefinitionState &s) {
  RefreshFieldEditControls(dialog, s.fields);
  EnableWin(GetDlgCtl(dialog, 1), !s.fields.list.empty());
}

int DefinitionProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<DefinitionState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    InitFieldList(dialog, &s->fields);
    FillFieldList(dialog, s->fields, 0);
    ShowFieldEntry(dialog, s->fields);
    Refresh(dialog, *s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (HandleFieldEdit(dialog, &s->fields, event->param)) {
    Refresh(dialog, *s);
    return 0;
  }
  switch (event->param) {
    case kFieldCtlList:
      ShowFieldEntry(dialog, s->fields);
      break;
    case kFwOk:
    case kCtlOkKey: {
      if (s->fields.list.empty() || !ValidateFieldEntries(dialog, &s->fields)) break;
      if (FieldsNarrowed(s->proposed, s->fields.list)) {
        const std::string ok = LoadResString(kTextOk), cancel = LoadResString(kTextCancel);
        if (ShowButtonMessage(ok.c_str(), cancel.c_str(), nullptr, "%s", LoadResString(kMsgColumnsNarrowed)) != 0)
          break;
      }
      ReleaseFieldList(dialog);
      s->ok = 1;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel:
      ReleaseFieldList(dialog);
      CloseDialogWindow(dialog);
      return 0;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  Refresh(dialog, *s);
  return 0;
}

}  // namespace

bool FieldsNarrowed(const std::vector<FieldEditEntry> &proposed, const std::vector<FieldEditEntry> &list) {
  for (std::size_t i = 0; i < proposed.size() && i < list.size(); ++i) {
    const FieldEditEntry &p = proposed[i], &e = list[i];
    if (p.type != e.type || e.width < p.width || (p.type == kTagDecimal && e.decimals < p.decimals)) return true;
  }
  return false;
}

int RunColumnDefinitionDialog(std::vector<FieldEditEntry> *list, const std::vector<int> &editable) {
  DefinitionState s;
  s.fields.list = *list;
  s.fields.editable = editable;
  s.fields.editable.resize(list->size(), 0);
  s.proposed = *list;
  RunDialog(kDialogKindModal, kColumnDefinitionDialog, kDialogStyle, DefinitionProc, &s);
  if (!s.ok) return 0;
  *list = s.fields.list;
  return 1;
}

int CreateTableFromProposedColumns(const char *path, const char *name, std::vector<FieldEditEntry> *list,
                                   const std::vector<int> &editable, int code, const TableOpenOptions *options,
                                   int version) {
  if (!RunColumnDefinitionDialog(list, editable)) {
    PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    return 0;
  }
  return RunCreateTableFromFields(path, name, *list, code, options, version, nullptr);
}

}  // namespace cv
