// The layout of a pad's buttons in rows: buttons go left to right and wrap when the next
// one would pass the width; a separator whose run of following buttons would not fit on the
// row (or that follows a wrap) becomes a line break with a small gap instead of taking room.
#include <algorithm>

#include "menus/button_pads.h"

namespace cv {

int MinPadWidth() {
  const ButtonMetrics &m = GetButtonMetrics();
  return m.w + 2 * m.mx;
}

int LayoutPadButtons(ButtonPadRecord *pad, int *width, int measureOnly) {
  const ButtonMetrics &m = GetButtonMetrics();
  auto &buttons = pad->buttons;
  if (buttons.empty()) {
    if (width) *width = MinPadWidth();
    return m.h + 2 * m.my;
  }
  int avail = width ? *width : pad->floatRect[2] - pad->floatRect[0];
  avail = std::max(avail, MinPadWidth());
  const int limit = avail + 1 - m.mx;
  int x = m.mx, y = m.my, widest = m.w + m.mx;
  bool wrapped = false;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    PadButtonRecord &b = buttons[i];
    int group = 0;
    for (std::size_t k = i + 1; k < buttons.size() && buttons[k].kind != kPadSeparator; ++k) group += m.w - 1;
    if (group) group += 1;
    if (b.kind == kPadSeparator && (wrapped || x + m.s + 1 + group > limit)) {
      y += m.gy + m.h;
      widest = std::max(widest, x);
      x = m.mx;
      wrapped = false;
      continue;
    }
    if (limit < x + m.w) {
      y += m.h;
      widest = std::max(widest, x);
      x = m.mx;
      wrapped = true;
    }
    const int step = b.kind == kPadSeparator ? m.s + 1 : m.w;
    if (!measureOnly) {
      b.rect[0] = x;
      b.rect[1] = y;
      b.rect[2] = x + step;
      b.rect[3] = y + m.h;
    }
    x += step;
  }
  const int height = y + m.h + m.my;
  if (width) *width = std::max(x, widest) + m.mx;
  return height;
}

int LongestPadRow(const ButtonPadRecord &pad) {
  int longest = 0, run = 0, rowTop = -1;
  for (const PadButtonRecord &b : pad.buttons) {
    if (b.kind == kPadSeparator) continue;
    if (b.rect[1] != rowTop) {
      rowTop = b.rect[1];
      run = 0;
    }
    longest = std::max(longest, ++run);
  }
  return std::max(longest, 1);
}

}  // namespace cv
