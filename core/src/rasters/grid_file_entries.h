// The grid objects' calls of the engine's flat entry points through their own holder.
#pragma once

#include "rasters/grid_engine.h"

// The entry point of a holder by its GE_ name; null while the holder is unbound.
#define CV_GRID_ENTRY(holder, name) ::cv::BoundGridEntry<name##_Fn>((holder), ::cv::kGridWord_##name)
