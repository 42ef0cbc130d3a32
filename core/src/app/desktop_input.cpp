// The display's input delivered to a window: mouse events with the point in their two words
// and Shift, Ctrl and the button in their parameter, keys with the key in their parameter,
// the wheel as the native wheel message to the raw window procedure.
#include "desktop_input.h"

#include "platform/framework/framework_app.h"
#include "platform/framework/fw_window_services.h"

namespace cv {

int DeliverDesktopInput(FwObject window, const CvdInput &in) {
  // A window holding the mouse capture gets every mouse event, its point moved into it.
  FwObject to = window;
  int x = in.x, y = in.y;
  if (in.kind != CVD_KEY && in.kind != CVD_WHEEL) {
    if (FwObject capture = GetFwMouseCapture(); capture && capture != window) {
      IntPoint p{x, y};
      TranslateWinPoints(window, capture, &p, 1);
      to = capture;
      x = p.x;
      y = p.y;
    }
  }
  const int mods = (in.shift ? 1 : 0) | (in.ctrl ? 2 : 0) | (in.alt ? 4 : 0);
  FwEvent e{};
  switch (in.kind) {
    case CVD_PRESS: e.code = 6; break;
    case CVD_RELEASE: e.code = 7; break;
    case CVD_MOVE: e.code = 8; break;
    case CVD_DOUBLE_CLICK: e.code = 9; break;
    case CVD_WHEEL: {
      const std::uintptr_t word = (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(in.delta)) << 16) |
                                  (in.ctrl ? kFwMsgControlKey : 0);
      const std::intptr_t point = (static_cast<std::intptr_t>(static_cast<std::uint16_t>(y)) << 16) |
                                  static_cast<std::uint16_t>(x);
      return SendFwRawMessage(window, kFwMsgMouseWheel, word, point) != 0 ? 1 : 0;
    }
    case CVD_KEY:
      e.code = 10;
      e.param = static_cast<std::int16_t>(in.key);
      e.a = mods;
      return SendWinEvent(to, &e) != 0 ? 1 : 0;
    default:
      return 0;
  }
  e.param = static_cast<std::int16_t>(mods | (in.button << 8) | (in.held ? 0x400 : 0));
  e.a = x;
  e.b = y;
  return SendWinEvent(to, &e) != 0 ? 1 : 0;
}

}  // namespace cv
