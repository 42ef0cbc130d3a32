// The Register Table dialogs: the .TAB's place (beside the file; a shapefile's chosen in a
// save dialog; another one when the folder cannot be written), the question before an
// existing .TAB is replaced, the options of the file's kind (templates 2720 dBASE, 2710
// delimited and comma-separated text, 2725 shapefiles; worksheets their range dialogs;
// Access databases the table chooser, 7250),
// then the Register Table statement of those choices, run as typed. An image needs no
// choices: its .TAB is written from its own georeference.
#include "commands/register_table_dialogs.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "language/statements/statement_files.h"
#include "tables/structure/structure_statements.h"
#include "foundation/vfile.h"
#include "commands/worksheet_range_dialogs.h"
#include "commands/access_table_dialog.h"
#include "commands/access_password_dialog.h"
#include "webservices/dialogs/service_login.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kDelimitedDialog = 2710;
constexpr unsigned kDbaseDialog = 2720;
constexpr unsigned kShapefileDialog = 2725;
constexpr unsigned kTitleCsv = 3286;            // "Comma-Separated Text Options"
constexpr unsigned kTitleShapefileTab = 4325;   // where a shapefile's table goes
constexpr unsigned kTitleOtherPlace = 652;      // a folder that cannot be written
constexpr unsigned kTextOwnSystem = 58122;      // the shapefile's own system
constexpr unsigned kTextSystemOffered = 58123;  // its .prj gives none: the preferred one offered

enum OptionControl : int {
  kCtlDelimiter = 3, kCtlTitles = 4, kCtlCharset = 5, kCtlCache = 6,
  kCtlOwnSystem = 10, kCtlChosenSystem = 11, kCtlProjection = 12, kCtlSystemName = 13,
};

std::string Quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string WithExtension(const std::string &path, const char *ext) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot) + ext;
  return path + ext;
}

bool FolderWritable(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
  char os[kMaxPath];
  if (!PathToOs(folder.c_str(), os, sizeof os)) return false;
  return access(os, W_OK) == 0;
}

bool Exists(const std::string &path) {
  char os[kMaxPath];
  return PathToOs(path.c_str(), os, sizeof os) && access(os, F_OK) == 0;
}

struct OptionsState {
  int fileKind;
  RegistrationChoices *choices;
  CoordSys cs{};
  bool csChosen = false;
  // A shapefile whose .prj is missing or names a system with no form here: its own
  // system cannot be chosen, and the preferences' table system is offered instead.
  bool ownUnreadable = false;
  bool accepted = false;
};

void ShowSystemName(FwObject dialog, OptionsState *s) {
  char text[512] = "";
  if (s->csChosen) CoordSysToText(&s->cs, text, sizeof text, 0);
  else strcpyn(text, LoadResString(kTextOwnSystem), sizeof text);
  if (s->ownUnreadable) {
    SetDialogText(dialog, kCtlSystemName, ExpandResText(kTextSystemOffered, {text}).c_str());
  } else {
    SetDialogText(dialog, kCtlSystemName, text);
  }
  EnableWin(GetDlgCtl(dialog, kCtlProjection), IsCtlChecked(GetDlgCtl(dialog, kCtlChosenSystem)) != 0);
}

// Reads the dialog into the choices; false (with the reason shown) when a field is wrong.
bool StoreOptions(FwObject dialog, OptionsState *s) {
  RegistrationChoices &c = *s->choices;
  char text[256] = "";
  GetDialogText(dialog, kCtlCharset, text, sizeof text);
  if (CharsetFromName(text) < 0) {
    ShowMessage("%s", ExpandResText(kMsgBadCharset, {text}).c_str());
    return false;
  }
  c.charset = CharsetName(CharsetFromName(text));
  if (s->fileKind == kFileTypeDelimited) {
    GetDialogText(dialog, kCtlDelimiter, text, sizeof text);
    if (!text[0]) {
      c.delimiter = '\t';
    } else if (!text[1]) {
      c.delimiter = static_cast<unsigned char>(text[0]);
    } else {
      char *end = nullptr;
      const long code = std::strtol(text, &end, 10);
      if (*end || code < 1 || code > 255 || code == '\n' || code == '\r') {
        ShowMessage("%s", LoadResString(kMsgBadDelimiter));
        return false;
      }
      c.delimiter = static_cast<int>(code);
    }
  }
  if (s->fileKind == kFileTypeDelimited || s->fileKind == kFileTypeCsv)
    c.titles = IsCtlChecked(GetDlgCtl(dialog, kCtlTitles)) != 0;
  if (s->fileKind == kFileTypeShapefile) {
    c.persistentCache = IsCtlChecked(GetDlgCtl(dialog, kCtlCache)) != 0;
    c.coordSys.clear();
    if (IsCtlChecked(GetDlgCtl(dialog, kCtlChosenSystem))) {
      if (!s->csChosen) {
        // A chosen system that was never picked: pick it now.
        int changed = 0;
        if (!PickCoordSys(&s->cs, 0, &changed)) return false;
        s->csChosen = true;
      }
      char clause[2048] = "";
      CoordSysToText(&s->cs, clause, sizeof clause, 1);
      c.coordSys = clause;
    }
  }
  return true;
}

int OptionsProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<OptionsState *>(GetWinData(dialog));
  if (!s) return 0;
  RegistrationChoices &c = *s->choices;
  if (event->code == kFwEventCreate) {
    if (s->fileKind == kFileTypeCsv) {
      // The comma is the kind's own: shown, not to be changed (an empty field reads as Tab).
      SetDialogTitle(dialog, LoadResString(kTitleCsv));
      SetDialogText(dialog, kCtlDelimiter, ",");
      EnableWin(GetDlgCtl(dialog, kCtlDelimiter), 0);
    }
    SetDialogText(dialog, kCtlCharset, c.charset.c_str());
    if (s->fileKind == kFileTypeDelimited) {
      char text[8] = "";
      if (c.delimiter != '\t') std::snprintf(text, sizeof text, "%c", c.delimiter);
      SetDialogText(dialog, kCtlDelimiter, text);
    }
    if (s->fileKind == kFileTypeDelimited || s->fileKind == kFileTypeCsv)
      SetCtlChecked(GetDlgCtl(dialog, kCtlTitles), c.titles);
    if (s->fileKind == kFileTypeShapefile) {
      CheckRadioInGroup(dialog, s->ownUnreadable ? kCtlChosenSystem : kCtlOwnSystem, kCtlOwnSystem,
                        kCtlChosenSystem);
      if (s->ownUnreadable) EnableWin(GetDlgCtl(dialog, kCtlOwnSystem), 0);
      SetCtlChecked(GetDlgCtl(dialog, kCtlCache), c.persistentCache);
      ShowSystemName(dialog, s);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      if (!StoreOptions(dialog, s)) break;
      s->accepted = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlOwnSystem:
    case kCtlChosenSystem:
      CheckRadioInGroup(dialog, event->param, kCtlOwnSystem, kCtlChosenSystem);
      ShowSystemName(dialog, s);
      break;
    case kCtlProjection: {
      int changed = 0;
      if (PickCoordSys(&s->cs, 0, &changed)) s->csChosen = true;
      ShowSystemName(dialog, s);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Where the .TAB goes; false when the user cancelled or it is an open table's (posted).
bool ChooseTabPath(const char *dataPath, int fileKind, std::string *tab) {
  *tab = WithExtension(dataPath, ".TAB");
  if (fileKind == kFileTypeShapefile) {
    char path[kFilePathSize];
    strcpyn(path, tab->c_str(), sizeof path);
    int kind = kKindTable;
    if (ChooseFileToSave(path, LoadResString(kTitleShapefileTab), 0, &kind, nullptr, nullptr) != kFileDialogAccepted)
      return false;
    *tab = path;
  }
  for (;;) {
    if (FindVFileByPath(tab->c_str(), kKindTable)) {
      PostError(4, kMsgFileOpenAsTable, tab->c_str(), nullptr);
      return false;
    }
    if (Exists(*tab) &&
        ShowButtonMessage(LoadResString(kMsgOkButton), LoadResString(kMsgCancelButton), nullptr, "%s",
                          ExpandResText(kMsgReplaceTab, {tab->c_str()}).c_str()) != 0)
      return false;
    if (FolderWritable(*tab)) return true;
    char path[kFilePathSize];
    strcpyn(path, tab->c_str(), sizeof path);
    int kind = kKindTable;
    if (ChooseFileToSave(path, LoadResString(kTitleOtherPlace), 0, &kind, nullptr, nullptr) != kFileDialogAccepted)
      return false;
    *tab = path;
  }
}

}  // namespace

std::string ComposeRegisterStatement(const char *dataPath, const char *tabPath, const RegistrationChoices &c) {
  TableOpenOptions o{};
  o.charset = static_cast<std::int16_t>(c.charset.empty() ? SystemCharset() : CharsetFromName(c.charset.c_str()));
  o.delimiter = static_cast<char>(c.fileKind == kFileTypeCsv ? ',' : c.delimiter);
  o.titles = c.titles ? 1 : 0;
  o.alternateFormat = c.fileKind == kFileTypeShapefile ? 1 : 0;
  strcpyn(o.range, c.range.c_str(), sizeof o.range);
  std::string text = "Register Table " + Quoted(dataPath) + BuildTypeClause(c.fileKind, &o);
  if (c.fileKind == kFileTypeShapefile) {
    text += " " + (c.coordSys.empty() ? std::string("CoordSys Auto") : c.coordSys);
    text += c.persistentCache ? " PersistentCache On" : " PersistentCache Off";
  }
  return text + " Into " + Quoted(tabPath);
}

int RunRegisterTableDialog(const char *dataPath, int fileKind, std::string *tabPath) {
  std::string password;
  const int ok = RunRegisterTableDialog(dataPath, fileKind, tabPath, &password);
  WipeSecretText(&password);
  return ok;
}

int RunRegisterTableDialog(const char *dataPath, int fileKind, std::string *tabPath, std::string *password) {
  return RunRegisterTableDialog(dataPath, fileKind, tabPath, password, nullptr);
}

int RunRegisterTableDialog(const char *dataPath, int fileKind, std::string *tabPath, std::string *password,
                           std::string *temporaryTab) {
  if (password) WipeSecretText(password);
  if (temporaryTab) temporaryTab->clear();
  // For a copy in the native format the file is registered into a temporary table; the
  // .TAB it would have had is where the copy goes.
  const auto registerInto = [&](const std::string &tab, const RegistrationChoices &choices) {
    std::string into = tab;
    if (temporaryTab) {
      char temporary[kFilePathSize] = "";
      if (!MakeTempFileNameExt(temporary, nullptr, ".TAB")) return 0;
      into = temporary;
    }
    const std::string statement = ComposeRegisterStatement(dataPath, into.c_str(), choices);
    if (!RunStatementText(statement.c_str(), 1)) {
      if (temporaryTab) RemoveFile(into.c_str());
      return 0;
    }
    if (tabPath) *tabPath = tab;
    if (temporaryTab) *temporaryTab = into;
    return 1;
  };
  if (!dataPath || !*dataPath) return 0;
  unsigned dialog = 0;
  switch (fileKind) {
    case kFileTypeDbase: dialog = kDbaseDialog; break;
    case kFileTypeDelimited: case kFileTypeCsv: dialog = kDelimitedDialog; break;
    case kFileTypeShapefile: dialog = kShapefileDialog; break;
    case kFileTypeLotus:
    case kFileTypeExcel: {
      // The range and titles come from the range dialog; the rest has no options.
      std::string tab;
      if (!ChooseTabPath(dataPath, fileKind, &tab)) return 0;
      RegistrationChoices choices;
      choices.fileKind = fileKind;
      if (!AskWorksheetRange(dataPath, fileKind, &choices.range, &choices.titles)) return 0;
      return registerInto(tab, choices);
    }
    case kFileTypeAccess: {
      // The database's password first (asked when it has one), then the table, chosen from
      // its list; its .TAB is named after it.
      std::string secret;
      struct Wiper {
        std::string *text;
        ~Wiper() { WipeSecretText(text); }
      } wiper{&secret};
      if (!EnsureAccessPassword(dataPath, &secret, nullptr)) return 0;
      std::string table;
      if (!ChooseAccessTable(dataPath, secret.c_str(), &table)) return 0;
      std::string named = dataPath;
      const std::size_t slash = named.find_last_of('/');
      std::string file = table;
      for (char &c : file)
        if (c == '/' || c == '\\' || c == ':') c = '_';
      if (!file.empty() && file[0] == '.') file[0] = '_';
      named = (slash == std::string::npos ? std::string() : named.substr(0, slash + 1)) + file + ".mdb";
      std::string tab;
      if (!ChooseTabPath(named.c_str(), fileKind, &tab)) return 0;
      std::string statement = "Register Table " + Quoted(dataPath) + " Type ACCESS Table " + Quoted(table);
      if (!secret.empty()) statement += " Password " + Quoted(secret.c_str());
      statement += " Into " + Quoted(tab);
      // A statement carrying the password is neither echoed nor recorded.
      const int ran = secret.empty() ? RunStatementText(statement.c_str(), 1) : RunStatementQuiet(statement.c_str(), 0);
      WipeSecretText(&statement);
      if (!ran) return 0;
      if (tabPath) *tabPath = tab;
      if (password) password->swap(secret);
      return 1;
    }
    case kKindRaster: {
      // An image is registered at once from its own georeference: its .TAB is written, no
      // statement runs.
      std::string tab;
      if (!ChooseTabPath(dataPath, fileKind, &tab)) return 0;
      if (!WriteRasterTableFile(dataPath, tab.c_str(), kRasterImage, 1, nullptr, nullptr, 0)) return 0;
      if (tabPath) *tabPath = tab;
      return 1;
    }
    default:
      // Grids and translator sources.
      PostError(4, kMsgStatementNotAvailable, "Register Table of this kind of file", nullptr);
      return 0;
  }
  std::string tab;
  if (!ChooseTabPath(dataPath, fileKind, &tab)) return 0;
  RegistrationChoices choices;
  choices.fileKind = fileKind;
  choices.charset = CharsetName(SystemCharset());
  // A shapefile's dialog starts on the set its .cpg names.
  if (fileKind == kFileTypeShapefile) {
    const int named = ReadShapefileCharset(dataPath);
    if (named >= 0) choices.charset = CharsetName(named);
  }
  choices.titles = fileKind == kFileTypeCsv;
  OptionsState state;
  state.fileKind = fileKind;
  state.choices = &choices;
  if (fileKind == kFileTypeShapefile) {
    // Without a system of its own the registration would be refused ("CoordSys Auto"
    // finds none): the user starts from the preferred system, and may pick another.
    SavedErrors before{};
    SaveErrors(&before);
    CoordSys own{};
    if (!ReadShapefileCoordSys(dataPath, &own)) {
      state.ownUnreadable = true;
      PreferredCoordSys(&state.cs);
      state.csChosen = true;
    }
    RestoreErrors(&before);
  }
  RunDialog(kDialogKindModal, dialog, kDialogStyle, OptionsProc, &state);
  if (!state.accepted) return 0;
  return registerInto(tab, choices);
}

}  // namespace cv
