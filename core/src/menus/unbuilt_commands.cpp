// The menu commands whose work is still being built, and those that some kinds of front
// window do not carry out yet although others do. The menus and ButtonPads list them where
// they belong, greyed whatever state the rules give them, so a click never reaches a
// command that would only say it is not available yet. A command leaves these lists when
// its work is built. Commands that only some kinds of window carry out (a map's, a
// layout's, the 3D window's own) are greyed likewise while another window, or none, is in
// front.
#include <algorithm>
#include <iterator>

#include "menus/menu_records.h"
#include "platform/framework/fw_menus.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// In increasing order.
constexpr unsigned kUnbuiltCommands[] = {
    1627,  // an Objects command no menu offers
};

// The commands a kind of front window does not carry out yet (the others do); in
// increasing order, 0 ends.
struct FrontWindowGaps {
  int type;
  unsigned commands[8];
};
constexpr FrontWindowGaps kFrontWindowGaps[] = {
    {0, {0}},  // every kind of window carries out every built command now
};

// Commands that only some kinds of window carry out, in front: with any other window in
// front, or none, they are greyed whatever state was left to them (the window that set
// them may have gone to the back without taking them back).
struct FrontWindowOwn {
  unsigned first, last;
  int types[3];  // 0 ends
};
constexpr FrontWindowOwn kFrontWindowOwn[] = {
    {701, 704, {kWinBrowser}},
    {705, 706, {kWinBrowser, kWinMap}},  // a redistricter's base rows, from its map too
    {707, 709, {kWinBrowser}},
    {801, 821, {kWinMap}},
    {901, 910, {kWinLayout}},
    {1001, 1004, {kWinGraph}},
    {1101, 1102, {kWinTextAlt, kWinLexaform}},
    {1901, 1902, {kWinCartLegend}},
    {1903, 1903, {kWinCartLegend, kWinMap}},  // the legend wizard works on the map's layers
    {1904, 1904, {kWinCartLegend}},
    {2001, 2008, {kWinGraph}},
    {2101, 2107, {kWin3DMap}},
};

bool FrontWindowLacks(unsigned command) {
  const FwObject front = GetFrontWindow();
  int type = 0;
  if (front) GetWindowTypeAndData(front, &type, nullptr);
  for (const FrontWindowOwn &own : kFrontWindowOwn) {
    if (command < own.first || command > own.last) continue;
    bool carried = false;
    for (int t : own.types) carried = carried || (front && t && t == type);
    if (!carried) return true;
  }
  if (!front) return false;
  for (const FrontWindowGaps &gaps : kFrontWindowGaps) {
    if (gaps.type != type) continue;
    for (unsigned c : gaps.commands) {
      if (!c) break;
      if (c == command) return true;
    }
  }
  return false;
}

}  // namespace

int IsMenuCommandBuilt(unsigned command) {
  return std::binary_search(std::begin(kUnbuiltCommands), std::end(kUnbuiltCommands), command) ? 0 : 1;
}

int IsMenuCommandAvailable(unsigned command) {
  return IsMenuCommandBuilt(command) && !FrontWindowLacks(command) ? 1 : 0;
}

int IsMenuCommandShownEnabled(unsigned command) {
  return IsFwMenuCommandEnabled(command) && IsMenuCommandAvailable(command) ? 1 : 0;
}

}  // namespace cv
