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

int ShowPreviewInControl(FwObject dialog, int id, FwObject target) {
  if (!dialog || !target) return 0;
  // The control shows a copy of its own: the target is drawn again at the next change.
  BitmapHandle copy = CopyDialogBitmap(static_cast<BitmapHandle>(target));
  BitmapRecord *record = MakeBitmapRecord(&copy);
  if (!record) return 0;
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &record);
  else SetButtonBitmap(dialog, id, &record, 0, 0, 32);
  FreeBitmapRecord(&record);
  return 1;
}

BitmapHandle GetPreviewInControl(FwObject dialog, int id) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  return b && b->image ? b->image->bitmap : 0;
}

}  // namespace cv
