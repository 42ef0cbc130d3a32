// The Universal Data command and the translator refresh command (universal_data_command.h).
// Both only compose statements and run them as typed, so whatever they do can be replayed
// as statements; the passwords of database data sets travel only in statements that are
// not echoed.
#include "commands/universal_data_command.h"

#include <cstdio>
#include <cstring>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "commands/table_chooser.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "tables/formats/translator/translator_tables.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Turns the choices made in two dialogs into statement texts and runs them layer by layer.
// RunUniversalDataCommand alternates between SourceProc and LayersProc, which both write into one
// UniversalDataChoices, until the layers are accepted or a dialog is cancelled.
// ComposeUniversalDataStatements then builds the texts without running anything, and the run loop
// uses each statement's kind and layer to drop the rest of a layer that failed to register or
// proved empty. The g_ variables carry the folder, view choice, check boxes and alias counter from
// one run to the next.
constexpr long kCmdUniversalData = 126;
constexpr long kCmdRefreshTranslator = 426;
constexpr unsigned kSourceDialog = 9490;
constexpr unsigned kLayersDialog = 9500;
constexpr unsigned kRefreshChooser = 2647;

// Source dialog controls.
constexpr int kCtlFormat = 4, kCtlDataSet = 6, kCtlSettings = 8;
// Layers dialog controls.
constexpr int kCtlLayers = 11, kCtlTableName = 12, kCtlViewChoice = 17, kCtlUseColor = 19,
              kCtlFolder = 20, kCtlApplyName = 21, kCtlUncheckAll = 22, kCtlCheckAll = 23,
              kCtlCloseEmpty = 24, kCtlBack = 25, kCtlToggle = 26;

// View choices by combo position, and back.
const int kViewByItem[] = {32, 1, 16, 2, 0};
// Item 0 gives 32 and item 3 gives 2. A combo with nothing selected (-1) also falls back to 2, a
// new map. The table must keep the order of the kMsgOpenViewChoices texts, which fill the combo by
// position.
int ViewFromItem(int item) { return item >= 0 && item <= 4 ? kViewByItem[item] : 2; }
int ItemFromView(int view) {
  for (int i = 0; i < 5; ++i)
    if (kViewByItem[i] == view) return i;
  // No item shows this view, so the caller leaves the combo without a selection.
  return -1;
}

// Kept between runs of the command while the application runs.
std::string g_folder;
// Stored only when the layers dialog is accepted, so a view picked before Back or Cancel is lost.
// The two check boxes below are stored at each click and survive both.
int g_viewChoice = 32;
bool g_useColor = false, g_closeEmpty = true;
// Moves on only when UniversalDataAlias shortens a name. It is not reset between runs, so long
// names shortened in a later run get other endings.
int g_aliasCounter = 1;

std::string Quoted(const std::string &text) {
  // Room for every character doubled, both quotes and the terminator: a text of 10 characters gets
  // 24 bytes.
  std::vector<char> out(text.size() * 2 + 4);
  QuoteText(out.data(), text.c_str(), out.size());
  return out.data();
}

std::string FileName(const std::string &path) {
  // Both separators count, since a typed path may hold either. "C:\data/roads.shp" gives
  // "roads.shp" here and "C:\data/" from Folder.
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Folder(const std::string &path) {
  const std::size_t cut = path.find_last_of("/\\");
  // The separator stays on the result, so a file name can be appended directly. A bare file name
  // has no folder and gives an empty string.
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string ValidName(const std::string &name) {
  char buffer[64];
  // The copy is bounded well below the buffer's 64 bytes before MakeValidName works on it in
  // place.
  strcpyn(buffer, name.c_str(), 33);
  MakeValidName(buffer);
  return buffer;
}

// "NAME=VALUE;NAME=VALUE" as the setting pairs.
std::vector<std::string> SettingsFromText(const std::string &text) {
  // Names and values alternate in the result: "A=1;B=x=y" gives A, 1, B, x=y, because only the
  // first '=' of an item splits it. Since ';' ends an item, a value cannot contain one.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const std::size_t eq = item.find('=');
    // Empty items, items without '=' and items without a name are dropped whole, which keeps the
    // list in pairs. "A=" is kept, with an empty value.
    if (!item.empty() && eq != std::string::npos && eq > 0) {
      out.push_back(item.substr(0, eq));
      out.push_back(item.substr(eq + 1));
    }
    start = end + 1;
  }
  return out;
}

// ---- The source dialog ----------------------------------------------------------------------

struct SourceState {
  // Borrowed from RunUniversalDataCommand, whose local variable outlives the modal dialog.
  UniversalDataChoices *choices;
  bool accepted = false;
};

// Fills the format list and copies the three fields back on OK. The fields are stored before they
// are checked, so the shared choices change even when OK is refused and the dialog is cancelled
// later.
int SourceProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<SourceState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FwObject combo = GetDlgCtl(dialog, kCtlFormat);
    for (const std::string &f : ReadableTranslatorFormats()) AddListItem(combo, -1, f.c_str());
    SetDialogText(dialog, kCtlFormat, s->choices->format.c_str());
    SetDialogText(dialog, kCtlDataSet, s->choices->dataSet.c_str());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    char text[1024] = "";
    GetDialogText(dialog, kCtlFormat, text, sizeof text);
    s->choices->format = text;
    GetDialogText(dialog, kCtlDataSet, text, sizeof text);
    s->choices->dataSet = text;
    GetDialogText(dialog, kCtlSettings, text, sizeof text);
    s->choices->settings = SettingsFromText(text);
    if (s->choices->format.empty() || s->choices->dataSet.empty()) return 0;  // stays open
    s->accepted = true;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

// ---- The layers dialog ----------------------------------------------------------------------

struct LayersState {
  UniversalDataChoices *choices;
  // Starts as Cancel, so a dialog that ends without OK or Back is taken as cancelled.
  int action = 1;  // 0 OK, 1 Cancel, 2 Back
};

std::string LayerLine(const UniversalLayer &l) {
  return std::string(l.checked ? "[x] " : "[ ] ") + l.featureType + "  " + l.tableFile;
}

// Rebuilds the list after a change to the layers. Row i has to stay layers[i], because LayersProc
// uses the selected row directly as an index.
void ShowLayers(FwObject dialog, LayersState *s) {
  FwObject list = GetDlgCtl(dialog, kCtlLayers);
  // Read before the list is cleared, so the same row can be selected again afterwards.
  const int selected = GetListSelIndex(list);
  ClearList(list);
  bool any = false;
  for (const UniversalLayer &l : s->choices->layers) {
    AddListItem(list, -1, LayerLine(l).c_str());
    any = any || l.checked;
  }
  if (selected >= 0 && selected < CountListItems(list)) SetListSel(list, selected, 1);
  // OK is enabled only while at least one layer is checked; without one there would be no
  // statement to run.
  EnableWin(GetDlgCtl(dialog, 1), any ? 1 : 0);
}

// Normalizes the folder and proves it writable by creating a file there. The caller's string
// changes only on success, and then ends in '/', which the path building in
// ComposeUniversalDataStatements relies on.
bool IsWritableFolder(std::string *folder) {
  char path[kMaxPath];
  strcpyn(path, folder->c_str(), sizeof path);
  for (char *p = path; *p; ++p)
    if (*p == '\\') *p = '/';
  // An empty folder is refused here. That is the state a database source starts in when no folder
  // has been used yet, so the user has to enter one.
  if (!*path || !NormalizePath(path)) return false;
  std::string f = path;
  if (f.back() != '/') f += '/';
  char temp[kMaxPath];
  if (!MakeWorkFileName(temp, f.c_str(), ".TMP")) return false;
  std::FILE *probe = std::fopen(temp, "wb");  // the folder must take a new file
  if (!probe) return false;
  std::fclose(probe);
  // The probe only had to be created; nothing is left in the user's folder.
  RemoveFile(temp);
  *folder = f;
  return true;
}

int LayersProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<LayersState *>(GetWinData(dialog));
  if (!s) return 0;
  UniversalDataChoices &c = *s->choices;
  if (event->code == kFwEventCreate) {
    FwObject combo = GetDlgCtl(dialog, kCtlViewChoice);
    const std::string views = LoadResString(kMsgOpenViewChoices);
    std::size_t start = 0;
    // Cuts the one resource string at each ';' into at most five items. A string with fewer parts
    // ends the loop early.
    for (int i = 0; i < 5; ++i) {
      std::size_t end = views.find(';', start);
      AddListItem(combo, -1, views.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
      if (end == std::string::npos) break;
      start = end + 1;
    }
    const int item = ItemFromView(c.viewChoice);
    if (item >= 0) SetListSel(combo, item, 1);
    SetDialogText(dialog, kCtlFolder, c.folder.c_str());
    SetCtlChecked(GetDlgCtl(dialog, kCtlUseColor), c.useColor);
    SetCtlChecked(GetDlgCtl(dialog, kCtlCloseEmpty), c.closeEmpty);
    ShowLayers(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  FwObject list = GetDlgCtl(dialog, kCtlLayers);
  const int current = GetListSelIndex(list);
  switch (event->param) {
    case kFwOk: {
      char text[kMaxPath] = "";
      GetDialogText(dialog, kCtlFolder, text, sizeof text);
      std::string folder = text;
      // Checked before anything is stored, so a refused folder leaves the choices and the
      // remembered view as they were.
      if (!IsWritableFolder(&folder)) {
        ShowMessage("%s", LoadResString(kMsgTranslatorFolderNotWritable));
        break;  // the dialog stays
      }
      c.folder = folder;
      c.viewChoice = g_viewChoice = ViewFromItem(GetListSelIndex(GetDlgCtl(dialog, kCtlViewChoice)));
      c.useColor = IsCtlChecked(GetDlgCtl(dialog, kCtlUseColor)) != 0;
      c.closeEmpty = IsCtlChecked(GetDlgCtl(dialog, kCtlCloseEmpty)) != 0;
      s->action = 0;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      s->action = 1;
      CloseDialogWindow(dialog);
      break;
    case kCtlBack:
      s->action = 2;
      CloseDialogWindow(dialog);
      break;
    case kCtlLayers:
      if (current >= 0 && current < static_cast<int>(c.layers.size()))
        SetDialogText(dialog, kCtlTableName, c.layers[static_cast<std::size_t>(current)].tableFile.c_str());
      break;
    case kCtlToggle:
      if (current >= 0 && current < static_cast<int>(c.layers.size())) {
        c.layers[static_cast<std::size_t>(current)].checked = !c.layers[static_cast<std::size_t>(current)].checked;
        ShowLayers(dialog, s);
      }
      break;
    case kCtlApplyName:
      if (current >= 0 && current < static_cast<int>(c.layers.size())) {
        char text[kMaxPath] = "";
        GetDialogText(dialog, kCtlTableName, text, sizeof text);
        // Only the last part of what was typed is used, without its extension: "C:\x\Roads.tab"
        // becomes "Roads". All tables go into the one output folder, and ".tab" is added again
        // below.
        std::string name = FileName(text);
        const std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos) name.erase(dot);
        // Text that leaves no name, such as ".tab", is ignored and the layer keeps its old name.
        if (!name.empty()) {
          UniversalLayer &l = c.layers[static_cast<std::size_t>(current)];
          l.tableFile = name + ".tab";
          // Stored as typed; UniversalDataAlias makes it valid when the statements are composed.
          l.alias = name;
          ShowLayers(dialog, s);
        }
      }
      break;
    case kCtlUncheckAll:
    case kCtlCheckAll:
      for (UniversalLayer &l : c.layers) l.checked = event->param == kCtlCheckAll;
      ShowLayers(dialog, s);
      break;
    case kCtlUseColor:
      // Kept at once, not at OK, because going Back refills the choices from the g_ variables.
      g_useColor = IsCtlChecked(GetDlgCtl(dialog, kCtlUseColor)) != 0;
      break;
    case kCtlCloseEmpty:
      g_closeEmpty = IsCtlChecked(GetDlgCtl(dialog, kCtlCloseEmpty)) != 0;
      break;
    default:
      break;
  }
  return 0;
}

int UniversalDataMenuCommand(long id) {
  // Each menu handler sees the command number and answers kMenuCommandNotMine for one it does not
  // handle.
  if (id == kCmdUniversalData) return RunUniversalDataCommand();
  if (id == kCmdRefreshTranslator) return RunFmeRefreshCommand();
  return kMenuCommandNotMine;
}

bool IsTranslatorTable(const TableRecord *t) { return IsFmeTable(t) != 0; }

}  // namespace

std::string UniversalDataAlias(const std::string &featureType, int *counter) {
  // The digit rule comes before the length test, so a 30-character name starting with a digit
  // grows to 31 and is then shortened.
  std::string alias = ValidName(featureType);
  if (!alias.empty() && alias[0] >= '0' && alias[0] <= '9') alias = "_" + alias;
  if (alias.size() >= 31) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", counter ? *counter : 1);
    const std::size_t n = std::strlen(digits);
    // The cut leaves room for "_" and the digits, so the result has 30 characters: with counter
    // 12, 27 characters of the name, then "_12". A null counter always writes 1.
    alias = alias.substr(0, 29 - n) + "_" + digits;
    if (counter) ++*counter;
  }
  return alias;
}

// Each checked layer yields a register, an open and, unless the view choice is 0, a view
// statement, next to each other. RunUniversalDataCommand needs that grouping to skip a layer by
// its number. Apart from moving the alias counter on, nothing is changed.
std::vector<ComposedStatement> ComposeUniversalDataStatements(const UniversalDataChoices &c, int *aliasCounter) {
  std::vector<ComposedStatement> out;
  std::string password, passwordName;
  // Only a database source with a non-empty password turns echo off, and then for both register
  // and open, since each text contains it. The view statement names only the alias and is echoed
  // in all cases.
  const bool hasPassword = c.database && FindPasswordSetting(c.settings, &passwordName, &password) &&
                           !password.empty();
  bool firstView = true;
  for (std::size_t i = 0; i < c.layers.size(); ++i) {
    const UniversalLayer &l = c.layers[i];
    if (!l.checked) continue;
    // The data set: a file in the output folder by its name alone.
    std::string dataSet = c.dataSet;
    // With folder "C:/out/", "C:/out/a.shp" is written as "a.shp", while a file elsewhere keeps
    // its full path. A database source is no path and is never shortened.
    if (!c.database && StringsEqualNoCase(Folder(dataSet).c_str(), c.folder.c_str())) dataSet = FileName(dataSet);
    std::string reg = "Register Table " + Quoted(dataSet) + " Type \"FME\" Format " + Quoted(c.format) +
                      " Schema " + Quoted(l.featureType) + " ";
    if (c.useColor) reg += "Use Color ";
    if (c.database) reg += "Database ";
    else reg += "SingleFile ";
    if (!c.settings.empty()) {
      reg += "Settings ";
      // Names and values are quoted one by one and separated by commas, in the order of the list:
      // "A", "1", "B", "2".
      for (std::size_t k = 0; k < c.settings.size(); ++k) reg += (k ? ", " : "") + Quoted(c.settings[k]);
      reg += " ";
    }
    const std::string path = c.folder + l.tableFile;
    reg += "Into " + Quoted(path);
    out.push_back({reg, !hasPassword, 1, static_cast<int>(i), std::string()});
    std::string open = "Open Table " + Quoted(path);
    const std::string alias = UniversalDataAlias(l.alias.empty() ? l.featureType : l.alias, aliasCounter);
    std::string plain = l.tableFile;
    const std::size_t dot = plain.find_last_of('.');
    if (dot != std::string::npos) plain.erase(dot);
    // As is written only where the alias differs from the file name without its extension. Both
    // "roads.tab" and alias "roads" give a plain Open Table.
    if (alias != plain) open += " As " + Quoted(alias);
    if (hasPassword) open += " Password " + Quoted(password);
    out.push_back({open, !hasPassword, 2, static_cast<int>(i), alias});
    std::string view;
    const std::string quotedAlias = Quoted(alias);
    switch (c.viewChoice) {
      case 1: view = "Browse * From " + quotedAlias; break;
      case 2: view = "Map From " + quotedAlias; break;
      case 16:
      // The first layer opens a map and the later ones are added to it, whereas choice 2 gives
      // each table its own map.
      case 32: view = (firstView ? "Map From " : "Add Map Auto Layer ") + quotedAlias; break;
      default: break;
    }
    if (!view.empty()) {
      firstView = false;
      out.push_back({view, true, 3, static_cast<int>(i), alias});
    }
  }
  return out;
}

int RunUniversalDataCommand() {
  // Declared outside the loop, so the format and data set are shown again after a failed listing
  // or Back.
  UniversalDataChoices c;
  for (;;) {
    SourceState source{&c};
    RunDialog(kDialogKindModal, kSourceDialog, kDialogStyle, SourceProc, &source);
    if (!source.accepted) return 1;  // cancelled: nothing registered
    std::vector<std::string> names;
    bool database = false;
    if (!ListTranslatorFeatureTypes(c.format, c.dataSet, c.settings, &names, &database)) {
      ReportErrors(1);
      continue;  // back to the source dialog
    }
    c.database = database;
    if (!database) {
      char path[kMaxPath];
      strcpyn(path, c.dataSet.c_str(), sizeof path);
      // Done before the folder is taken from the path, so the later comparison with the output
      // folder works on normalized text.
      NormalizePath(path);
      c.dataSet = path;
    }
    // The first file source proposes its own folder. From then on the last accepted folder is
    // proposed, even for a data set from another place.
    if (g_folder.empty()) g_folder = database ? std::string() : Folder(c.dataSet);
    c.folder = g_folder;
    c.viewChoice = g_viewChoice;
    c.useColor = g_useColor;
    c.closeEmpty = g_closeEmpty;
    // After Back the loop comes here again, and the layers of the earlier data set must not
    // remain.
    c.layers.clear();
    for (const std::string &n : names) {
      UniversalLayer l;
      l.featureType = n;
      l.alias = ValidName(n);
      l.tableFile = l.alias + ".tab";
      c.layers.push_back(l);
    }
    LayersState layers{&c};
    RunDialog(kDialogKindModal, kLayersDialog, kDialogStyle, LayersProc, &layers);
    if (layers.action == 1) return 1;
    if (layers.action == 2) continue;
    g_folder = c.folder;
    break;
  }
  int ok = 1;
  // One number is enough, because the statements of a layer follow each other directly.
  int skipLayer = -1;  // a layer whose registration failed, or whose empty table was closed
  for (const ComposedStatement &s : ComposeUniversalDataStatements(c, &g_aliasCounter)) {
    if (s.layer == skipLayer) continue;
    const int done = s.echo ? RunStatementText(s.text.c_str(), 1) : RunStatementQuiet(s.text.c_str(), 1);
    if (s.kind == 1 && !done) {
      // A failing registration is reported and the next layer goes on.
      ok = 0;
      skipLayer = s.layer;
    } else if (s.kind == 2) {
      // Tables opened by earlier layers stay open; the command ends here and reports failure.
      if (!done) return 0;  // no further layer
      TableRecord *t = FindTable(s.alias.c_str());
      // Tested right after the open and before the view statement, so an empty table is closed
      // without ever being shown.
      if (c.closeEmpty && t && GetTableRowCount(t) == 0) {
        RunStatementText(("Close Table " + Quoted(s.alias)).c_str(), 1);
        skipLayer = s.layer;
      }
    }
  }
  return ok;
}

int RunFmeRefreshCommand() {
  std::vector<std::string> names;
  if (!ChooseOpenTables(kRefreshChooser, IsTranslatorTable, &names)) return 1;
  int ok = 1;
  for (const std::string &n : names) {
    const std::string text = "Fme Refresh Table " + n;
    // One failed refresh makes the result 0, but the remaining tables are still refreshed.
    if (!RunStatementText(text.c_str(), 1)) ok = 0;
  }
  return ok;
}

void InstallUniversalDataCommands() { AddMenuCommandHandler(UniversalDataMenuCommand); }

}  // namespace cv
