// The View Entire Layer dialog (menu command 807 of a map window): the user picks one of
// the map's layers, or all of them, and the view is fitted to what they hold. The dialog
// changes nothing itself: on OK it runs the Set Map statement's Zoom Entire clause as a
// typed statement, so that it is echoed, recorded and checked like one.
#include <cstdio>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

constexpr unsigned kViewEntireDialog = 3810;
constexpr int kCtlLayerCombo = 4;

struct ViewEntireChoice {
  MapWindowRecord *map = nullptr;
  int layerCount = 0;   // the layers listed, in the map's order; the all-layers entry follows
  int position = -1;    // 0-based in the layer list; -1 for all layers
  bool ok = false;
};

int ViewEntireLayerProc(FwObject dialog, FwEvent *event) {
  auto *choice = static_cast<ViewEntireChoice *>(GetWinData(dialog));
  switch (event->code) {
    case kFwEventCreate: {
      CenterDialog(dialog);
      NameArray names{};
      choice->layerCount = GetMapLayerCount(choice->map);
      for (int i = 0; i < choice->layerCount; ++i) {
        char name[97] = "";
        GetLayerName(GetMapLayer(choice->map, i), name, sizeof name);
        AppendNameToArray(&names, name);
      }
      AppendNameToArray(&names, LoadResString(kMsgAllLayersItem));
      FillComboFromArray(dialog, kCtlLayerCombo, &names);
      SetComboSelection(dialog, kCtlLayerCombo, choice->layerCount);
      break;
    }
    case kFwEventCommand:
      if (event->param == 1) {
        // The layer is taken by its place in the list, not by its name: two layers of a
        // map may show tables of the same name.
        const int at = GetComboSelection(dialog, kCtlLayerCombo);
        choice->position = at >= 0 && at < choice->layerCount ? at : -1;
        choice->ok = true;
        CloseDialogWindow(dialog);
      } else if (event->param == 2) {
        CloseDialogWindow(dialog);
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

int RunViewEntireLayerDialog(FwObject window, MapWindowRecord *map) {
  if (!map) return 0;
  ViewEntireChoice choice;
  choice.map = map;
  RunDialog(kDialogKindModal, kViewEntireDialog, kDialogStyle, ViewEntireLayerProc, &choice);
  if (!choice.ok) return 1;
  char statement[128];
  int n = std::snprintf(statement, sizeof statement, LoadResString(kMsgZoomEntireStatement),
                        static_cast<long>(window));
  if (choice.position >= 0 && n > 0 && n < static_cast<int>(sizeof statement))
    std::snprintf(statement + n, sizeof statement - static_cast<std::size_t>(n), "%s%d",
                  LoadResString(kMsgLayerWord), choice.position + 1);
  return RunStatementText(statement, 1) ? 1 : 0;
}

}  // namespace cv
