// Keys held down now, as GetKeyState answers them (bit 7 while held). The event source
// that sees key downs and ups keeps them with SetFwKeyHeld.
#pragma once

namespace cv {

int GetFwKeyState(int virtualKey);  // 128 while held, else 0
void SetFwKeyHeld(int virtualKey, int held);

}  // namespace cv
