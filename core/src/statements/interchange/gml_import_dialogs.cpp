// The GML and XML layer dialogs of the Import command and the import of every layer into
// a folder (see gml_import_dialogs.h). The dialogs only choose; what is imported is
// always an Import statement run through the interpreter, echoed as if typed.
#include "statements/interchange/gml_import_dialogs.h"

#include <string>
#include <vector>

#include "app/app.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "statements/interchange/file_formats.h"
#include "foundation/file_kinds.h"
#include "interchange/gml_import.h"
#include "dialogs/help.h"
#include "statements/interchange/import_export_dispatch.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "app/recent_files_menu.h"
#include "foundation/res_string.h"
#include "language/interpreter/statement_text.h"
#include "foundation/vfile.h"

namespace cv {

namespace gml_import_dialogs {
namespace {

// Turns a GML or XML source into Import statements, one for each layer wanted. RunGmlImportDialog
// lists the layers, hands them to LayerDialogProc in a LayerChoice record and reads the answer
// from that record once the modal dialog has closed. One chosen layer goes on to a save dialog and
// a single statement; the choice of all layers goes to ImportGmlLayersToFolder, which checks every
// target before it runs the first statement. Both paths build their text with
// GmlImportStatementText, and g_styleOff alone carries over from one run to the next.
enum GmlDialogText : unsigned {
  kTextAllLayers = 2044,        // "(all layers)", the last item of a file of several layers
  kTextLayerClause = 6189,      // ^0 the quoted layer name
  kTextStyleAutoOn = 53042,
  kTextStyleAutoOff = 53043,
};

enum GmlControl : int {
  kCtlLayers = 4,
  kCtlStyleOn = 5,    // every object takes the current styles
  kCtlStyleOff = 6,   // the features' own styles
  kCtlHelp = 7,
  kCtlSchemaHelp = 99,
};

// Apart from the reset, only an accepted GML dialog writes this: a style clicked before Cancel is
// dropped with the record, and an XML import leaves the value alone.
bool g_styleOff = false;

// Input and answer of one dialog run. The names are borrowed, so the vector must outlive the
// dialog; chosen counts only when ok is true and all is false.
struct LayerChoice {
  const std::vector<std::string> *names;
  bool withStyle;      // the GML dialog (1700); the XML one has no style choice
  bool styleOff;
  bool all = false;
  std::string chosen{};
  bool ok = false;
};

int LayerDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<LayerChoice *>(GetWinData(dialog));
  if (!rec) return 0;
  FwObject list = GetDlgCtl(dialog, kCtlLayers);
  if (event->code == kFwEventCreate) {
    for (const std::string &name : *rec->names) AddListItem(list, -1, name.c_str());
    // The extra item goes in after the names, so list index k stays names[k]. A file of one layer
    // gets no such item and has its only layer selected.
    if (rec->names->size() > 1) {
      SetListSel(list, AddListItem(list, -1, LoadResString(kTextAllLayers)), 1);
    } else {
      SetListSel(list, 0, 1);
    }
    if (rec->withStyle) CheckRadioInGroup(dialog, rec->styleOff ? kCtlStyleOff : kCtlStyleOn, kCtlStyleOn, kCtlStyleOff);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      const int index = GetListSelIndex(list);
      if (index < 0) return 0;  // nothing chosen: the dialog stays
      const int count = CountListItems(list);
      // With three layers the list has four items and index 3 means all of them. A single layer
      // gives count 1 and index 0, which is also the last item; the count > 1 test keeps it from
      // being read as "all".
      rec->all = count > 1 && index == count - 1;
      rec->chosen.clear();
      if (!rec->all) rec->chosen = (*rec->names)[static_cast<std::size_t>(index)];
      if (rec->withStyle) rec->styleOff = IsCtlChecked(GetDlgCtl(dialog, kCtlStyleOff)) != 0;
      rec->ok = true;
      CloseDialogWindow(dialog);
      break;
    }
    // ok stays false here, which is how the caller tells a cancelled dialog from an accepted one.
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlStyleOn:
    case kCtlStyleOff:
      if (rec->withStyle) {
        CheckRadioInGroup(dialog, static_cast<int>(event->param), kCtlStyleOn, kCtlStyleOff);
        rec->styleOff = event->param == kCtlStyleOff;
      }
      break;
    case kCtlHelp:
    case kCtlSchemaHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// "/in/city.v2.gml" gives "city.v2": only the last extension goes. A name whose only dot comes
// first, such as ".gml", is kept whole.
std::string BaseName(const char *path) {
  std::string name = path ? path : "";
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// The trailing slash is kept, and a path without a slash gives an empty string.
std::string FolderOf(const char *path) {
  std::string folder = path ? path : "";
  const std::size_t slash = folder.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool Exists(const std::string &path) {
  char found[kFilePathSize];
  return CheckFileAccess(path.c_str(), 0) == 0 || FindPathIgnoringCase(path.c_str(), found, sizeof found);
}

// The names of a list, one a line, each but the last ending in a comma, the last in a period.
std::string NameList(const std::vector<std::string> &names) {
  std::string list;
  for (std::size_t k = 0; k < names.size(); ++k) {
    list += names[k];
    list += k + 1 < names.size() ? ",\n" : ".";
  }
  return list;
}

std::string FileName(const std::string &path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace
}  // namespace gml_import_dialogs

bool RememberedGmlStyleOff() { return gml_import_dialogs::g_styleOff; }
void ResetRememberedGmlStyle() { gml_import_dialogs::g_styleOff = false; }

// An empty result means the statement could not be built, and callers must not run it. The layer
// clause follows whatever ImportStatementText wrote, including its overwrite clause when the
// target exists. styleOff has no effect unless the type is GML.
std::string GmlImportStatementText(const char *source, const char *target, int fileType, const std::string &layer,
                                   bool styleOff) {
  using namespace gml_import_dialogs;
  std::string text = ImportStatementText(source, target, fileType);
  char quoted[4 * kMaxQuotedLiteral + 8];
  if (text.empty() || !QuoteStatementLiteral(layer.c_str(), quoted, sizeof quoted)) return std::string();
  text += ExpandResText(kTextLayerClause, {quoted});
  if (fileType == kFormatGml) text += LoadResString(styleOff ? kTextStyleAutoOff : kTextStyleAutoOn);
  return text;
}

int ImportGmlLayersToFolder(const std::vector<std::string> &layers, const char *source, const char *folder,
                            int fileType, bool styleOff) {
  using namespace gml_import_dialogs;
  if (layers.empty() || !source || !folder || !*folder) return 0;
  std::string dir = folder;
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  const std::string base = BaseName(source);
  // targets runs parallel to layers, so targets[k] is the table of layers[k]; the other two hold
  // bare file names for the messages.
  std::vector<std::string> targets, existing, locked;
  for (const std::string &layer : layers) {
    char target[kFilePathSize];
    // Folder "/out", source "/in/city.gml" and layer "Road" give "/out/city_Road" before the table
    // extension is set.
    ToggleTableExtension(target, (dir + base + "_" + layer).c_str());
    targets.emplace_back(target);
    if (!Exists(target)) continue;
    existing.push_back(FileName(target));
    // A table open here, or a file another program holds, cannot be replaced.
    if (FindVFileByPath(target, kKindTable) || IsFileLocked(target)) locked.push_back(FileName(target));
  }
  // Tested before the replace question, so the user is not asked to agree to an import that cannot
  // start.
  if (!locked.empty()) {
    ShowMessage("%s", ExpandResText(kMsgTargetsLocked, {NameList(locked)}).c_str());
    return 0;
  }
  // Only the first button, result 0, goes on; any other answer leaves before a statement has run.
  if (!existing.empty() &&
      ShowButtonMessage(GetButtonCaption(0), GetButtonCaption(1), nullptr, "%s",
                        ExpandResText(kMsgTargetsExist, {NameList(existing)}).c_str()) != 0)
    return 0;
  // A failure ends the loop without undoing anything: tables imported by earlier rounds stay, and
  // are already in the recent files.
  for (std::size_t k = 0; k < layers.size(); ++k) {
    const std::string text = GmlImportStatementText(source, targets[k].c_str(), fileType, layers[k], styleOff);
    if (text.empty()) {
      ReportErrors(0);
      return 0;
    }
    if (!RunStatementText(text.c_str(), 1)) return 0;
    NoteRecentFile(targets[k].c_str(), kKindTable);
  }
  return 1;
}

// A result of 0 covers a cancelled dialog as well as a failed import.
int RunGmlImportDialog(const char *source, int fileType) {
  using namespace gml_import_dialogs;
  std::vector<std::string> names;
  if (!ListGmlLayers(source, fileType, &names)) {
    ReportErrors(0);
    return 0;
  }
  if (names.empty()) {
    PostError(4, kMsgGmlNoLayer, FormatWord(fileType), nullptr);
    ReportErrors(0);
    return 0;
  }
  const bool gml = fileType == kFormatGml;
  LayerChoice rec{&names, gml, gml && g_styleOff};
  RunDialog(kDialogKindModal, gml ? kGmlLayerDialog : kGmlSchemaLayerDialog, kDialogStyle, LayerDialogProc, &rec);
  if (!rec.ok) return 0;
  // Stored before the folder or target is asked, so the style is remembered even if the user
  // cancels that next dialog.
  if (gml) g_styleOff = rec.styleOff;
  if (rec.all) {
    char folder[kFilePathSize];
    strcpyn(folder, FolderOf(source).c_str(), sizeof folder);
    if (!BrowseForFolder(folder, sizeof folder)) return 0;
    return ImportGmlLayersToFolder(names, source, folder, fileType, rec.styleOff);
  }
  // The table is named after the file, and after the layer too when the file has several.
  char target[kFilePathSize];
  ToggleTableExtension(target, source);
  std::string proposed = target;
  const std::size_t dot = proposed.find_last_of('.');
  const std::size_t slash = proposed.find_last_of('/');
  // "/in/city.TAB" with layer "Road" becomes "/in/city_Road.TAB". The dot must come after the last
  // slash, or a folder such as "/maps.v2/" would be split instead of the file name.
  if (names.size() > 1 && dot != std::string::npos && (slash == std::string::npos || dot > slash))
    proposed = proposed.substr(0, dot) + "_" + rec.chosen + proposed.substr(dot);
  strcpyn(target, proposed.c_str(), sizeof target);
  int kind = kKindTable;
  // target is both the proposal and the answer, so the statement below uses the path the user
  // settled on. The flags equal kImportTargetFlags in import_export_dispatch.cpp; keep the two in
  // step.
  if (ChooseFileToSave(target, LoadResString(kTextImportTargetTitle), 0x40060, &kind, nullptr, nullptr) !=
          kFileDialogAccepted ||
      !target[0])
    return 0;
  const std::string text = GmlImportStatementText(source, target, fileType, rec.chosen, rec.styleOff);
  if (text.empty()) {
    ReportErrors(0);
    return 0;
  }
  const int ok = RunStatementText(text.c_str(), 1);
  NoteRecentFile(target, kKindTable);
  return ok;
}

}  // namespace cv
