// The three-dimensional dialog-control library the product registers for its instance
// before the frame exists and unregisters at exit. A headless run draws no controls:
// the layer only keeps the registration, so the start-up and shutdown order can be seen.
#pragma once

namespace cv {

int Ctl3dRegister(void *instance);
int Ctl3dAutoSubclass(void *instance);
int Ctl3dUnregister(void *instance);
int Ctl3dColorChange();
bool IsCtl3dRegistered();
bool IsCtl3dAutoSubclassed();

}  // namespace cv
