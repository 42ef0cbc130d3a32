// What the map statements share: the Set Map dispatcher and its layer clauses.
#pragma once

#include <cstdint>

namespace cv {

struct MapWindowRecord;

int RunSetMapStatement(int argument);
std::int32_t GetLastAddedLayerPosition();
void ResetLastAddedLayerPosition(int ignored);
// Create statements drawing into a map window.
void InstallMapCreateTarget();

// AutoLabel (autolabel_statement.cpp).
int RunAutoLabelStatement(int);

}  // namespace cv
