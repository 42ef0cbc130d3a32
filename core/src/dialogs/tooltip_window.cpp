// The tooltip window: arming, the show delay and the watch that hides it, its size and
// place, and the messages that end it.
#include "dialogs/tooltip_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/dialog_drawing.h"
#include "dialogs/dialog_runner.h"

namespace cv {

namespace {

constexpr int kCursorHeight = 32;

// Serves one tip at a time. window is nonzero while a tip is armed, visible turns true later, and
// an interval of 0 means stopped. Both rectangles are left, top, right, bottom in screen
// coordinates.
struct TooltipState {
  FwObject window = 0;
  FwObject owner = 0;
  bool visible = false;
  int hot[4] = {0, 0, 0, 0};
  TooltipTextCallback callback = nullptr;
  std::string text;
  int interval = 0;
  bool enabled = true;
  bool buttonTips = true;
  int rect[4] = {0, 0, 0, 0};
};

TooltipState &Tip() {
  static TooltipState *s = new TooltipState;
  return *s;
}

// Fetched when the tip is about to show, so a callback's answer is current. The callback wins over
// the stored text, and its count is clamped to 0..511 to keep the closing zero inside the buffer:
// 600 becomes 511.
std::string CurrentText() {
  auto &t = Tip();
  if (t.callback) {
    char buffer[512] = "";
    int n = t.callback(buffer, sizeof buffer);
    if (n < 0) n = 0;
    if (n > 511) n = 511;
    buffer[n] = 0;
    return buffer;
  }
  return t.text.substr(0, 512);
}

bool Arm(FwObject owner, const char *text, const int toolRect[4], int quick,
         TooltipTextCallback callback) {
  auto &t = Tip();
  // Has to be read before HideTooltip clears window and visible. The quick delay is granted only
  // while another tip is showing; otherwise quick has no effect.
  bool quickDelay = quick && t.window && t.visible;
  HideTooltip();
  if (!owner || !FwObjectExists(owner) || !toolRect) return false;
  // Only over the window in front, or inside the modal dialog that has the keyboard.
  FwObject parent = GetWinParent(owner);
  // Here the focus must be on owner or on a direct child of it. Any refusal from this point on
  // leaves the earlier tip already taken down.
  if (parent && GetWinType(parent) == kFwKindModalDialog) {
    FwObject focus = GetFwFocus();
    if (focus != owner && GetWinParent(focus) != owner) return false;
  } else if (GetWinAttr(kFwApplication, kFwAttrInactive)) {
    return false;
  }
  int origin[2] = {0, 0};
  TranslateWinPoints(owner, 0, origin, 1);
  // Even indexes take the x origin, odd ones the y origin: {10, 5, 30, 25} with origin {100, 200}
  // becomes {110, 205, 130, 225}.
  for (int i = 0; i < 4; ++i) t.hot[i] = toolRect[i] + origin[i % 2];
  t.callback = callback;
  t.owner = owner;
  t.text = text ? text : "";
  t.window = CreateFwObject(kFwKindWindow, owner);
  if (!t.window) return false;
  // Stays hidden until TooltipTimerStep finds the pointer still over the tool.
  ShowWin(t.window, 0);
  SetWinText(t.window, t.text.c_str());
  t.interval = quickDelay ? kTooltipQuickDelay : kTooltipDelay;
  return true;
}

}  // namespace

bool ShowTooltip(FwObject owner, const char *text, const int toolRect[4], int quick) {
  return Arm(owner, text, toolRect, quick, nullptr);
}

bool ShowTooltipWithCallback(FwObject owner, const char *text, const int toolRect[4], int quick,
                             TooltipTextCallback callback) {
  // Refused before Arm is reached, so a tip that is already up stays.
  if (!callback || !Tip().enabled) return false;
  return Arm(owner, text, toolRect, quick, callback);
}

void HideTooltip() {
  auto &t = Tip();
  t.interval = 0;
  if (t.window) {
    // The text is released first, while the window handle still exists.
    ReleaseWinText(t.window);
    DestroyFwObject(t.window);
  }
  t.window = 0;
  t.visible = false;
}

void SetTooltipsEnabled(int flag) {
  Tip().enabled = flag != 0;
  if (!flag) HideTooltip();
}

int TooltipMessageFilter(unsigned message) {
  // Answers 1 for a tip that is armed but not yet visible too, since window is what counts.
  if (!Tip().window) return 0;
  bool ends = message == 0x00A1 || message == 0x00A2 || message == 0x0111 || message == 0x0112 ||
              (message >= 256 && message <= 264) || message == 0x0201 || message == 0x0202 ||
              message == 0x0207 || message == 0x0208 || message == 0x020A;
  if (ends) HideTooltip();
  return ends ? 1 : 0;
}

std::int16_t AreButtonTipsOn() { return Tip().buttonTips ? 1 : 0; }
void SetButtonTipsOn(int on) { Tip().buttonTips = on != 0; }

// Lines are split at '\n', so an empty text counts as one line and a trailing newline adds
// another. With a line height of 15, "a\nbc" is 2 x 15 + 2 = 32 high.
void MeasureTooltipText(const char *text, int *width, int *height) {
  int a = 0, d = 0, l = 0;
  GetDialogFontMetrics(&a, &d, &l);
  int line = a + d + l;
  int widest = 0, lines = 0;
  std::string s = text ? text : "";
  std::size_t at = 0;
  for (;;) {
    std::size_t nl = s.find('\n', at);
    std::string part = s.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    widest = std::max(widest, MeasureDialogText(part.c_str(), -1));
    ++lines;
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  if (width) *width = widest + 2 * MeasureDialogText(" ", 1);
  if (height) *height = lines * line + 2;
}

void PlaceTooltip(int pointerX, int pointerY, int width, int height, int screenWidth,
                  int screenHeight, int *left, int *top) {
  // The offset is 32 * 2 / 3 = 21, so a pointer at y 100 puts the top at 121. Near an edge the
  // window is pushed back: x 790 with width 60 on a screen 800 wide gives left 740.
  int x = pointerX, y = pointerY + kCursorHeight * 2 / 3;
  if (x + width > screenWidth) x = screenWidth - width;
  if (y + height > screenHeight) y = screenHeight - height;
  if (left) *left = x;
  if (top) *top = y;
}

int TooltipTimerStep(int pointerX, int pointerY) {
  auto &t = Tip();
  if (!t.window) return 0;
  bool inside = pointerX >= t.hot[0] && pointerX < t.hot[2] && pointerY >= t.hot[1] &&
                pointerY < t.hot[3];
  if (!inside) {
    HideTooltip();
    return 0;
  }
  // Once visible, a step only checks that the pointer is still inside; text and place are not
  // worked out again.
  if (t.visible) return t.interval;
  std::string text = CurrentText();
  if (text.empty()) {
    HideTooltip();
    return 0;
  }
  t.text = text;
  int w, h;
  MeasureTooltipText(text.c_str(), &w, &h);
  w += 2;   // the border
  h += 2;
  int sw = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenWidth));
  int sh = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenHeight));
  int x, y;
  PlaceTooltip(pointerX, pointerY, w, h, sw > 0 ? sw : 1920, sh > 0 ? sh : 1080, &x, &y);
  t.rect[0] = x;
  t.rect[1] = y;
  t.rect[2] = x + w;
  t.rect[3] = y + h;
  MoveWin(t.window, x, y, x + w, y + h);
  ShowWin(t.window, 1);
  t.visible = true;
  t.interval = kTooltipWatch;
  return t.interval;
}

// Marks the tip visible without showing or moving the tooltip window, so later timer steps merely
// watch the pointer. A wrong owner leaves the tip as it is, while a point off the tool hides it.
bool ShowArmedTooltipAt(FwObject owner, int x, int y, std::string *text, int rect[4]) {
  auto &t = Tip();
  if (!t.window || !owner || t.owner != owner || !FwObjectExists(owner)) return false;
  int origin[2] = {0, 0};
  TranslateWinPoints(owner, 0, origin, 1);
  const int sx = x + origin[0], sy = y + origin[1];
  if (sx < t.hot[0] || sx >= t.hot[2] || sy < t.hot[1] || sy >= t.hot[3]) {
    HideTooltip();
    return false;
  }
  const std::string shown = CurrentText();
  if (shown.empty()) {
    HideTooltip();
    return false;
  }
  t.text = shown;
  t.visible = true;
  t.interval = kTooltipWatch;
  if (text) *text = shown;
  // Back from screen to the owner's client coordinates, undoing the shift made in Arm.
  if (rect)
    for (int i = 0; i < 4; ++i) rect[i] = t.hot[i] - origin[i % 2];
  return true;
}

bool IsTooltipArmed() { return Tip().window != 0; }
bool IsTooltipVisible() { return Tip().visible; }
int GetTooltipInterval() { return Tip().interval; }
void GetTooltipRect(int rect[4]) { std::memcpy(rect, Tip().rect, sizeof Tip().rect); }
// The pointer holds only until the stored text is next changed, by arming or showing another tip.
const char *GetTooltipText() { return Tip().text.c_str(); }

}  // namespace cv
