// Texts by id from the resource file, in a ring of ten buffers: a caller may hold up
// to ten results at once (a format and the texts put into it) without copying.
#pragma once

namespace cv {

constexpr int kResStringBuffers = 10;
constexpr int kResStringSize = 513;

const char *LoadResString(unsigned id);
int ResStringExists(unsigned id);
void FreeResStringBuffers();

// Makes the next ring allocation fail (tests of the failure path).
void SetResStringRingFailure(bool fail);

}  // namespace cv
