// The legend preview of the theme dialogs, drawn off screen: a white field framed in black
// with the theme's legend inside, clipped within the frame.
#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_drawing.h"
#include "platform/graphics/graphics.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_legend.h"
#include "themes/theme_record.h"

namespace cv {

int DrawThemePreview(FwObject target, const ThemeRecord *theme) {
  if (!target || !theme) return 0;
  int width = 0, height = 0;
  GetDrawTargetSize(target, &width, &height);
  if (width < 4 || height < 4) return 0;
  const FwPen frame{1, 2, 0, 0x000000};
  const FwBrush white{2, 0xFFFFFF};
  SetPen(target, &frame);
  SetBrush(target, &white);
  const IntRect whole{0, 0, width, height};
  DrawIntRect(target, &whole);
  // Inside the frame: one pixel in at the left, top and right, two at the bottom.
  const IntRect inner{1, 1, width - 1, height - 2};
  SetClipRect(target, &inner);
  IntPoint at{inner.x1, inner.y1};
  const int ok = DrawThemeLegend(target, theme, 0, &at);
  SetClipRect(target, nullptr);
  return ok;
}

}  // namespace cv
