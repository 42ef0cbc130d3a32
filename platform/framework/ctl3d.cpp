// Registration state of the three-dimensional control library (headless: no drawing).
#include "platform/framework/ctl3d.h"

namespace cv {

namespace {
bool g_registered = false;
bool g_subclassed = false;
}  // namespace

int Ctl3dRegister(void *) {
  g_registered = true;
  return 1;
}

int Ctl3dAutoSubclass(void *) {
  if (!g_registered) return 0;
  g_subclassed = true;
  return 1;
}

int Ctl3dUnregister(void *) {
  bool was = g_registered;
  g_registered = false;
  g_subclassed = false;
  return was ? 1 : 0;
}

int Ctl3dColorChange() { return g_registered ? 1 : 0; }
bool IsCtl3dRegistered() { return g_registered; }
bool IsCtl3dAutoSubclassed() { return g_subclassed; }

}  // namespace cv
