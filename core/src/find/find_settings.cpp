// The Find choices remembered for the session: the table and column searched, the refine
// table and column, the matching options, the mark's symbol and the placement of address
// points. The Find statement's set-up forms and the Find command's dialogs store them;
// every search starts from them.
#include "find/find_engine.h"

namespace cv {

FindSettings &RememberedFindSettings() {
  static FindSettings settings = [] {
    FindSettings s;
    // A red star, the mark a found place gets when no symbol was chosen.
    s.symbol.code = 35;
    s.symbol.color = 0xFF0000;
    s.symbol.pointSize = 18;
    s.symbol.kind = 0;
    return s;
  }();
  return settings;
}

}  // namespace cv
