// The input a picker button hands on to its drop-down matrix: the pointer moving outside
// the pressed button, the button's release, and the navigation keys while it has the
// focus. Called by the bitmap buttons' own input handling for picker and popup-menu
// buttons only.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"

namespace cv {

// x, y: the pointer in the button control's client pixels. Nothing happens unless the
// (owner, id) matrix exists and its popup is shown.
void ForwardMouseMoveToMatrix(FwObject control, int x, int y, FwObject owner, int id);
void ForwardMouseUpToMatrix(FwObject control, int x, int y, FwObject owner, int id);
// A virtual-key code as the matrix's key handling reads it: Page Up/Down, End, Home and the
// arrows become the framework's key codes, anything else keeps its low 16 bits.
std::int32_t TranslateMatrixKey(std::int32_t virtualKey);
// The matrix gets the key with the space bar's and Ctrl's held states (it only beeps while
// either is held, or while its popup is not shown).
void ForwardKeyToMatrix(FwObject control, std::int32_t virtualKey, FwObject owner, int id);

}  // namespace cv
