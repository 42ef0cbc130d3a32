// Moving rows of Layer Control's layer list: one planner for the Up and Down buttons and
// for a drag of the rows, so that a press of Up or Down and a drag to the place it takes the
// rows give the same order.
//
// Rows are those of the list: 0 the cosmetic layer, then the working layers top first. A
// base layer moves with the theme layers directly above it (its group); theme layers
// selected alone move within their own group only, and stay ordered by rank (the higher
// ranks above).
#pragma once

#include <vector>

#include "commands/layer_control.h"

namespace cv {

// Whether the selected rows (ascending) may move at all; *message then gets the id of the
// text that says why not (0 when they may).
bool CanMoveLayerRows(const LayerControlModel *model, const std::vector<int> &rows, unsigned *message);
// The row after which Up (down false) or Down puts the selected rows; false when they go
// no further that way.
bool FindLayerMoveTarget(const LayerControlModel *model, const std::vector<int> &rows, bool down, int *target);
// Whether the selected rows may go after the row (-1 and 0: to the top, above every layer).
bool CanDropLayerRowsAt(const LayerControlModel *model, const std::vector<int> &rows, int row);
// Moves the selected rows, each base layer's group whole, to just after the row; the rows
// the selected ones stand on then (ascending).
std::vector<int> MoveLayerRows(LayerControlModel *model, const std::vector<int> &rows, int row);

}  // namespace cv
