// The object statements' handlers, registered by the statements layer.
#pragma once

#include "rect.h"

namespace cv {

int RunCreateShapeStatement(int shape);
int RunSetStyleStatement(int);
int RunSetNodeStatement(int);
int RunAlterObjectStatement(int);
void InstallObjectStatements();
// The bounds of a text rectangle turned by angle (tenths of degrees) about its first corner.
void RotateIntRect(IntRect *rect, int angle);

}  // namespace cv
