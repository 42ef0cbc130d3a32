// The menus while a browser is in front: what applies to rows is enabled when the browser
// may change them and shows selected rows, Paste when the clipboard holds something the
// browser can take, and the commands of maps and layouts are off.
#include "windows/browser/browser_row_commands.h"
#include "windows/browser/browser_window.h"
#include "windows/edit_menu_texts.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "foundation/res_string.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kRedistrictMenuWindow = 13;

void Enable(unsigned command, bool on) { EnableFwMenuCommand(command, on ? 1 : 0); }

}  // namespace

void UpdateBrowserMenus(FwObject window, BrowserRecord *b) {
  if (!window || !b || window != GetFrontWindow()) return;
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->closing) return;
  const bool editable = IsBrowserEditable(b) != 0;
  const bool pasteable = editable && b->table->storageClass != kClassView;
  const bool selection = BrowserShowsSelection(b) != 0;
  Enable(111, true);
  Enable(112, true);
  // Save Window As: the window can be saved as an image.
  Enable(609, true);
  // Mail: a picture of the window, or the session.
  Enable(114, true);
  Enable(115, true);
  EnableFwMenuGroup(700, 1);
  for (unsigned group : {800u, 900u, 1000u, 1100u, 1600u}) EnableFwMenuGroup(group, 0);
  for (unsigned c : {307u, 308u}) Enable(c, false);  // the thematic map commands are a map's
  // Of the tools the browser carries out the select tool and, over HotLink columns, the
  // HotLink tool.
  SetWindowToolCommands([](unsigned command, const void *record) {
    const auto *browser = static_cast<const BrowserRecord *>(record);
    if (command != 1736) return false;
    for (int column = 0; column < static_cast<int>(browser->columns.size()); ++column)
      if (BrowserColumnHasHotlink(browser, column)) return true;
    return false;
  }, b);
  Enable(202, editable && selection);
  Enable(205, editable && selection);
  SetFwMenuCommandText(203, LoadResString(kTextEditCopy));
  Enable(203, selection);
  if (HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace)) {
    SetFwMenuCommandText(204, LoadResString(kTextEditPasteWindow));
    Enable(204, true);
  } else {
    SetFwMenuCommandText(204, LoadResString(kTextEditPaste));
    Enable(204, pasteable && (HasClipboardFormat(kFwClipboardNamed, kClipFormatTextObjects) ||
                              HasClipboardFormat(kFwClipboardText, nullptr)));
  }
  Enable(206, false);
  Enable(207, false);
  SetFwMenuCommandText(303, LoadResString(kTextEditSelectAll));
  // The district browser's rows are districts, not rows to select all of.
  const bool districts = b->pickRow != nullptr;
  Enable(303, !districts);
  Enable(702, pasteable && !districts);
  CheckFwMenuCommand(703, b->gridLines ? 1 : 0);
  // The district browser of a redistricter brings the Redistrict menu and its commands
  // instead of those of a table's rows and columns.
  Enable(703, !districts);
  Enable(704, !districts);
  for (unsigned c : {705u, 706u, 707u, 708u, 709u}) Enable(c, districts);
  if (districts) SetFwMenuWindow(kRedistrictMenuWindow);
}

}  // namespace cv
