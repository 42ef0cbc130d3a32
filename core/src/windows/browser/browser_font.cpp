// The browser's font: changes by Set Window ... Font and by the text style command, and
// the grid's measures following them (the character width and row height decide every
// column's width and where each row lies, so all of them are taken again).
#include <cstdio>

#include "windows/browser/browser_window.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "render/style_clause.h"
#include "windows/registry/window_registry.h"

namespace cv {

// The text style dialog (text_style_dialog.h, whose drawing header cannot share a unit
// with the drawing layer's that the browser's own header brings in).
std::int16_t ChooseTextStyle(FontStyle *style, std::uint32_t *changed, std::uint32_t applies,
                             std::uint32_t unset, std::uint32_t disabled);

namespace {

// Halo and the background box (the change-mask bits of both) have no room in a grid
// cell: a browser never takes them.
constexpr std::uint32_t kBrowserFontHalo = 0x10000, kBrowserFontBox = 0x100000;
constexpr std::uint32_t kBrowserFontRefused = kBrowserFontHalo | kBrowserFontBox;

}  // namespace

void ApplyBrowserFont(FwObject window, BrowserRecord *b) {
  if (FwObject target = GetOffscreenTarget(window)) MeasureBrowserFont(target, b);
  else if (FwObject scratch = CreateImageDrawTarget(8, 8)) {
    MeasureBrowserFont(scratch, b);
    ForgetWindowFont(scratch);
    DestroyDrawTarget(scratch);
  }
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  // A taller row shows fewer rows: the first one shown stays within reach of the last.
  const std::int32_t maxRow = MaxFirstRow(b, c[3] - c[1]);
  if (b->firstRow > maxRow) b->firstRow = maxRow;
  if (b->firstRow < 1) b->firstRow = 1;
  LayoutBrowserToClient(window, b);
  for (BrowserRowSlot &s : b->rowCache) s = BrowserRowSlot{};
  InvalidateWindow(window, nullptr);
  RedrawBrowser(window);
}

int ChangeBrowserFont(FwObject window, BrowserRecord *b, const FontStyle &font, std::uint32_t mask) {
  if (!window || !b) return 0;
  mask &= ~kBrowserFontRefused;
  if (mask & 0x80000) b->fontColourSet = 1;  // the colour was given
  if (!ApplyFontStyleChanges(&b->font, font, mask)) return 0;
  ApplyBrowserFont(window, b);
  return 1;
}

int RunBrowserFontDialog(FwObject window, BrowserRecord *b) {
  if (!window || !b) return 0;
  FontStyle font = b->font;
  std::uint32_t changed = 0;
  if (!ChooseTextStyle(&font, &changed, kChangeTextStyle & ~kBrowserFontRefused, 0, kBrowserFontRefused))
    return 1;
  if (!changed) return 1;
  // Like every dialog, the change is made by the statement a user would type.
  char clause[kStyleClauseSize] = "";
  FormatFontClause(font, clause, sizeof clause);
  char statement[kStyleClauseSize + 64];
  std::snprintf(statement, sizeof statement, "Set Window %ld %s", static_cast<long>(window), clause);
  return RunStatementText(statement, 1) ? 1 : 0;
}

}  // namespace cv
