// Mouse capture and bitmap capture: the window that takes every mouse event while a tool
// drags (remembered here as well as in the framework, so the frame can tell it when the
// application ends), and drawing recorded into a bitmap instead of a window.
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {
FwObject g_captureWindow = 0;
}  // namespace

void CaptureMouseToWindow(FwObject window) {
  if (!window || !FwObjectExists(window)) return;
  g_captureWindow = window;
  CaptureFwMouse(window);
}

void ReleaseMouseCapture() {
  g_captureWindow = 0;
  ReleaseFwMouse();
}

FwObject GetMouseCaptureWindow() {
  return g_captureWindow && FwObjectExists(g_captureWindow) ? g_captureWindow : 0;
}

FwObject BeginBitmapCapture(FwObject, const int *rect) {
  if (!rect) return 0;
  const int width = rect[2] - rect[0], height = rect[3] - rect[1];
  if (width <= 0 || height <= 0) return 0;
  return BeginBitmapDraw(width, height);
}

void *EndBitmapCapture(FwObject target) { return target ? EndBitmapDraw(target) : nullptr; }

}  // namespace cv
