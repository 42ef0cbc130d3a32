// Texts by id from the resource file, in a ring of ten buffers: a caller may hold up
// to ten results at once (a format and the texts put into it) without copying.
#pragma once

#include <string>
#include <vector>

namespace cv {

constexpr int kResStringBuffers = 10;
constexpr int kResStringSize = 513;

const char *LoadResString(unsigned id);
int ResStringExists(unsigned id);
void FreeResStringBuffers();

// The text of the id with its numbered places filled: ^0 to ^9 take the arguments of
// that position (nothing when there are fewer), ^^ stands for one ^.
std::string ExpandResText(unsigned id, const std::vector<std::string> &args);

// Makes the next ring allocation fail (tests of the failure path).
void SetResStringRingFailure(bool fail);

}  // namespace cv
