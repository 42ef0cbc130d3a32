// What the map statements share: the Set Map dispatcher and its layer clauses.
#pragma once

#include <cstdint>

namespace cv {

struct MapWindowRecord;

int RunSetMapStatement(int argument);
// The layer clauses after "Layer" of Set Map (and Set Map Layer): applied at once; *changed
// tells whether the map must be redrawn.
int RunSetMapLayerClauses(long window, int windowType, MapWindowRecord *map, int *changed);
std::int32_t GetLastAddedLayerPosition();
void ResetLastAddedLayerPosition(int ignored);
// Create statements drawing into a map window.
void InstallMapCreateTarget();

}  // namespace cv
