// The Access table chooser (dialog 7250): control 4 shows the database's file name, list 5
// its ordinary tables (the system, hidden and linked ones are not listed), the first one
// chosen; OK takes the chosen table, Cancel takes none.
#include "commands/access_table_dialog.h"

#include <cstring>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/mbstring.h"
#include "tables/formats/access/access_tables.h"

namespace cv {

namespace {
namespace access_table_dialog {

constexpr unsigned kTableChooser = 7250;
enum Control : int { kCtlFileName = 4, kCtlTables = 5 };

struct ChooserState {
  std::string fileName;
  std::vector<std::string> names;
  std::string chosen;
  bool accepted = false;
};

int ChooserProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ChooserState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kCtlFileName, s->fileName.c_str());
    FwObject list = GetControlWindow(dialog, kCtlTables);
    ClearListBox(list);
    for (const std::string &name : s->names) AppendListBoxItem(list, name.c_str());
    SetListBoxSelection(list, 0, 1);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    char text[256] = "";
    GetListBoxSelText(GetControlWindow(dialog, kCtlTables), text, sizeof text);
    // Only a name of the list is taken.
    for (const std::string &name : s->names)
      if (name == text) {
        s->chosen = name;
        s->accepted = true;
      }
    if (s->accepted) CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace access_table_dialog
}  // namespace

int ChooseAccessTable(const char *databasePath, const char *password, std::string *table) {
  using namespace access_table_dialog;
  if (!databasePath || !table) return 0;
  ChooserState s;
  if (!ListAccessDatabaseTables(databasePath, password, &s.names)) return 0;
  const char *slash = std::strrchr(databasePath, '/');
  s.fileName = slash ? slash + 1 : databasePath;
  RunDialog(kDialogKindModal, kTableChooser, kDialogStyle, ChooserProc, &s);
  if (!s.accepted) return 0;
  *table = s.chosen;
  return 1;
}

}  // namespace cv
