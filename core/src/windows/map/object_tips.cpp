// Object tips: while the select, label, Info or HotLink tool is current and the object-tips
// preference is on, a pointer resting over an object of a map brings up a tooltip with the
// row's tip text (its layer's label text). The text is read only when the tip comes up,
// at the point where it was armed; a pointer resting on the same pixel arms no new tip.
#include "windows/map/object_tips.h"

#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "windows/map/map_labels.h"
#include "settings/preferences.h"
#include "dialogs/tooltip_window.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kPrefObjectTips = 52;

struct TipState {
  FwObject window = 0;
  IntPoint pointer{};      // of the pending tip
  bool created = false;
  IntPoint createdAt{};    // where the last tip was armed
  int armed = 0;           // tips armed (for the record)
} g_tip;

bool ObjectTipsOn() {
  std::int16_t on = 0;
  if (!GetPreference(&on, kPrefMap, kPrefObjectTips, 2)) {
    ClearErrors();
    return false;
  }
  return on != 0;
}

bool ToolShowsTips(int tool) {
  return tool == kToolSelect || tool == kToolLabel || tool == kToolInfo || tool == kToolHotlink;
}

}  // namespace

int GetObjectTipText(char *text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  FwObject window = g_tip.window;
  if (!window || !IsWindowInList(window) || !GetMapRecord(window)) return 0;
  MapHit hit;
  if (!PickObjectAtPoint(window, &g_tip.pointer, kHitObjects | kHitGrids, 0, kEvMouseDown, &hit, nullptr)) return 0;
  // A grid's cell value would be its tip: the grid engine is not part of this build.
  if (!hit.layer || !hit.table || hit.kind != 3) return 0;
  char buffer[512] = "";
  if (!GetLayerLabelText(hit.layer, hit.table, hit.row, nullptr, buffer, sizeof buffer)) return 0;
  std::string s = buffer;
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
  // One line of printable text for the tip.
  for (char &ch : s)
    if (static_cast<unsigned char>(ch) < ' ') ch = ' ';
  std::strncpy(text, s.c_str(), static_cast<std::size_t>(size - 1));
  text[size - 1] = 0;
  return static_cast<int>(std::strlen(text));
}

int ShowObjectTip(FwObject window, IntPoint pointer) {
  if (g_tip.created && g_tip.window == window && g_tip.createdAt.x == pointer.x && g_tip.createdAt.y == pointer.y)
    return 0;
  g_tip.window = window;
  g_tip.pointer = pointer;
  HideTooltip();
  const int rect[4] = {pointer.x - 7, pointer.y - 7, pointer.x + 7, pointer.y + 7};
  if (!ShowTooltipWithCallback(window, "dumy", rect, 0, GetObjectTipText)) return 0;
  g_tip.created = true;
  g_tip.createdAt = pointer;
  ++g_tip.armed;
  return 1;
}

int UpdateObjectTip(FwObject window, int tool, const WindowEvent *event) {
  if (!event || event->code != kEvMouseMove || !GetMapRecord(window)) return 0;
  if (!ToolShowsTips(tool) || !ObjectTipsOn()) return 0;
  return ShowObjectTip(window, ToolEventPoint(event));
}

int ObjectTipsArmed() { return g_tip.armed; }

}  // namespace cv
