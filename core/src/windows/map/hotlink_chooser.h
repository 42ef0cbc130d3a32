// The targets of the HotLinks under a click of the HotLink tool, and the chooser that
// offers them when there are several. A target is only ever opened after the user agreed
// to open exactly that text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/map/map_window.h"

namespace cv {

constexpr unsigned kHotlinkChooserDialog = 47040;
constexpr int kChooserList = 4;

struct HotlinkTarget {
  std::string text;          // the resolved target
  std::string label;         // the row's label text
  TableRecord *table = nullptr;
  LayerRecord *layer = nullptr;
  std::int32_t row = 0;
  int layerNumber = 0;       // 1-based in the map
};

// The target one of the table's HotLinks gives for a row (a relative path made absolute
// against the table's folder); 0 when it is empty or cannot be evaluated.
int ResolveHotlinkTarget(TableRecord *table, const MapHotlink *hotlink, std::int32_t rowId, std::string *out);
// Where a target to open came from: the window clicked, the row's table and id, and the
// layer's number in the map (-1 from a browser).
struct HotlinkOrigin {
  FwObject window = 0;
  const TableRecord *table = nullptr;
  std::int32_t row = 0;
  int layerId = -1;
};
// Asks first, then tells programs of the launch (the origin, when given) and opens (a
// table, program or workspace through its statement, anything else through the desktop's
// opener). 1 when opened.
int OpenHotlinkTarget(const std::string &target, const HotlinkOrigin *origin = nullptr);
// The distinct targets under a client point, layer by layer (limit 0: all): of the layers
// that offer the HotLink tool, the HotLinks for labels of the label shown there and those
// for objects of the objects there. Their count.
int CollectHotlinkTargetsAt(FwObject window, int x, int y, std::size_t limit, std::vector<HotlinkTarget> *out);
// The pointer's feedback of the HotLink tool: the one target under it (text 3450 for
// several) goes to the status bar and the tool's cursor takes its found form; nothing
// found clears both. Answers the count found (at most 2).
int HotlinkPointerFeedback(FwObject window, int x, int y);
const char *GetHotlinkFeedbackText();
// The chooser: the index the user picked, -1 when cancelled (one target: 0 at once).
int RunHotlinkChooser(const std::vector<HotlinkTarget> &targets);

}  // namespace cv
