// The menus while a layout is in front: Cut, Copy and Clear need objects of the layout
// selected, Paste says whether it makes a copied window again, Select All takes every
// object, the layout's own commands are on (those that move or restyle objects need a
// selection, Previous View a view to go back to) and the Autoscroll item carries the
// window's setting as its check mark; the commands of maps, tables and the Objects menu
// are off.
#include "windows/edit_menu_texts.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

void Enable(unsigned command, bool on) { EnableFwMenuCommand(command, on ? 1 : 0); }

}  // namespace

void UpdateLayoutWindowMenus(FwObject window, LayoutRecord *layout) {
  if (!window || !layout || window != GetFrontWindow()) return;
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->closing) return;
  const bool selectionHere = layout->table && TableHoldsSelection(layout->table) && SelectedRowCount() > 0;
  const int count = selectionHere ? CountSelectedRowsCapped(2) : 0;
  HoldFwMenuUpdates(1);
  Enable(111, true);
  Enable(112, true);
  // Save Window As: the window can be saved as an image.
  Enable(609, true);
  // Mail: a picture of the window, or the session.
  Enable(114, true);
  Enable(115, true);
  for (unsigned c : {307u, 308u}) Enable(c, false);  // the thematic map commands are a map's
  // A layout has no node editing, so nothing holds Cut and Clear back but the selection.
  Enable(202, selectionHere);
  Enable(205, selectionHere);
  SetFwMenuCommandText(203, LoadResString(kTextEditCopy));
  Enable(203, selectionHere);
  if (HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace)) {
    SetFwMenuCommandText(204, LoadResString(kTextEditPasteWindow));
    Enable(204, true);
  } else {
    SetFwMenuCommandText(204, LoadResString(kTextEditPaste));
    Enable(204, HasClipboardFormat(kFwClipboardNamed, kClipFormatMapObjects) ||
                    HasClipboardFormat(kFwClipboardText, nullptr));
  }
  Enable(206, false);
  Enable(207, count == 1);
  SetFwMenuCommandText(303, LoadResString(kTextEditSelectAll));
  Enable(303, true);
  for (unsigned group : {700u, 800u, 1000u, 1100u}) EnableFwMenuGroup(group, 0);
  // Of the Objects commands, smoothing and conversion work on a layout's own objects; the
  // others act on a map's objects only.
  EnableFwMenuGroup(1600, 0);
  for (unsigned command : {1602u, 1603u}) Enable(command, selectionHere);
  for (unsigned command : {1604u, 1607u}) Enable(command, count >= 1);
  EnableFwMenuGroup(900, 1);
  for (unsigned command : {901u, 902u, 903u, 904u, 910u}) Enable(command, true);
  const DblRect &v = layout->view, &p = layout->previousView;
  Enable(905, v.x1 != p.x1 || v.y1 != p.y1 || v.x2 != p.x2 || v.y2 != p.y2);
  for (unsigned command : {906u, 907u, 908u, 909u}) Enable(command, selectionHere);
  CheckFwMenuCommand(910, layout->autoscroll ? 1 : 0);
  Enable(104, true);
  // The tools the layout carries out; the others would act as the select tool.
  SetWindowToolCommands([](unsigned command, const void *) { return LayoutServesToolCommand(command) != 0; },
                        nullptr);
  HoldFwMenuUpdates(0);
}

}  // namespace cv
