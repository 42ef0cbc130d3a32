// AutoLabel [Window w] [Selection | Layer l] [Overlap [On|Off]] [Duplicates [On|Off]]: the
// labels of a map's layers become text objects of its cosmetic layer. Overlap and
// Duplicates are allowed only when their clause says so (a bare clause means On).
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/label_placement.h"
#include "windows/map/map_window.h"
#include "foundation/message_ids.h"
#include "statements/map/map_statements_internal.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"

namespace cv {

int RunAutoLabelStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinMap)) return 0;
  bool selection = false;
  int layerIndex = -1;
  bool oneLayer = false;
  if (IsKeyword(kKwSelection)) {
    NextToken();
    selection = true;
  } else if (IsKeyword(kKwLayer)) {
    NextToken();
    if (!ParseLayerClause(window, type, &layerIndex)) return 0;
    oneLayer = true;
  }
  bool overlap = false, duplicates = false;
  for (;;) {
    if (IsKeyword(kKwOverlap)) {
      NextToken();
      overlap = ParseOnOff(1) != 0;
    } else if (IsKeyword(kKwDuplicates)) {
      NextToken();
      duplicates = ParseOnOff(1) != 0;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  MapWindowRecord *map = GetMapRecord(static_cast<FwObject>(window));
  if (!map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  LayerRecord *layer = oneLayer ? GetMapLayer(map, layerIndex) : nullptr;
  if (oneLayer && !layer) {
    PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
    return 0;
  }
  return AutoLabelMap(static_cast<FwObject>(window), map, layer, selection, overlap, duplicates);
}

}  // namespace cv
