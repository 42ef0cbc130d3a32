// The reverse of a datum shift that is only known forward (a grid, a mesh table, a
// polynomial): start from an estimate, run the forward shift, move the estimate by what is
// still missing, and stop when both coordinates agree within 1e-9 degree. Ten rounds at
// most; a forward step that fails, or no agreement, gives the caller's output back
// untouched, never a half-finished estimate.
#pragma once

#include <cmath>

#include "coordsys/coordsys.h"

namespace cv {

template <class Forward>
int InvertShiftByIteration(const DblPoint &target, DblPoint guess, DblPoint *out, Forward forward) {
  for (int round = 0; round < 10; ++round) {
    DblPoint trial;
    if (!forward(guess, &trial)) break;
    const double dx = target.x - trial.x, dy = target.y - trial.y;
    bool moved = false;
    if (std::fabs(dx) > 1e-9) {
      guess.x += dx;
      moved = true;
    }
    if (std::fabs(dy) > 1e-9) {
      guess.y += dy;
      moved = true;
    }
    if (!moved) {
      *out = guess;
      return 1;
    }
  }
  return 0;
}

}  // namespace cv
