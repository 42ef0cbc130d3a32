// Moving rows of Layer Control's layer list (layer_control_moves.h). Up and Down find the
// row after which the selection goes and then move it as a drop there does: both check the
// place with CanDropLayerRowsAt and move with MoveLayerRows.
#include "commands/layer_control_moves.h"

#include <algorithm>
#include <climits>

#include "foundation/message_ids.h"
#include "themes/theme_layers.h"

namespace cv {

namespace {

int LayerRowCount(const LayerControlModel *m) { return static_cast<int>(m->layers.size()); }

const LayerControlEntry *RowAt(const LayerControlModel *m, int row) {
  if (row < 1 || row > LayerRowCount(m)) return nullptr;
  return m->layers[static_cast<std::size_t>(row - 1)].get();
}

bool IsThemeRow(const LayerControlModel *m, int row) {
  const LayerControlEntry *e = RowAt(m, row);
  return e && IsThemeLayer(&e->layer);
}

// A theme layer's rank; the cosmetic row and base layers rank above every theme.
int RowRank(const LayerControlModel *m, int row) {
  const LayerControlEntry *e = RowAt(m, row);
  return e && IsThemeLayer(&e->layer) ? ThemeLayerRank(&e->layer) : INT_MAX;
}

bool Holds(const std::vector<int> &rows, int row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); }

// The base layer of a row: the row itself for a base layer, the first base layer below a
// theme layer; -1 when there is none.
int BaseRowOf(const LayerControlModel *m, int row) {
  int r = row;
  while (r <= LayerRowCount(m) && IsThemeRow(m, r)) ++r;
  return r <= LayerRowCount(m) ? r : -1;
}

// The nearest base layer above the row; 0 (the cosmetic row) when there is none.
int PreviousBaseRow(const LayerControlModel *m, int row) {
  for (int r = row - 1; r >= 1; --r)
    if (!IsThemeRow(m, r)) return r;
  return 0;
}

// The nearest base layer below the row; -1 when there is none.
int NextBaseRow(const LayerControlModel *m, int row) {
  for (int r = row + 1; r <= LayerRowCount(m); ++r)
    if (!IsThemeRow(m, r)) return r;
  return -1;
}

bool HoldsBaseLayer(const LayerControlModel *m, const std::vector<int> &rows) {
  for (int r : rows)
    if (!IsThemeRow(m, r)) return true;
  return false;
}

}  // namespace

bool CanMoveLayerRows(const LayerControlModel *m, const std::vector<int> &rows, unsigned *message) {
  unsigned why = 0;
  if (!m || LayerRowCount(m) == 0) why = kMsgLayerControlEmptyList;
  else if (rows.empty()) why = kMsgLayerControlNoSelection;
  else if (Holds(rows, 0)) why = kMsgLayerControlCosmeticFixed;
  for (int r : rows)
    if (!why && (r < 0 || r > LayerRowCount(m))) why = kMsgLayerControlNoSelection;
  if (!why && rows.size() > 1) {
    if (HoldsBaseLayer(m, rows)) {
      // A theme layer goes only with its own base layer.
      for (int r : rows)
        if (IsThemeRow(m, r) && !Holds(rows, BaseRowOf(m, r))) why = kMsgLayerControlMixedGroups;
    } else {
      // Theme layers alone: of one base layer, of one rank.
      for (int r : rows) {
        if (why) break;
        if (BaseRowOf(m, r) != BaseRowOf(m, rows.front())) why = kMsgLayerControlMixedGroups;
        else if (RowRank(m, r) != RowRank(m, rows.front())) why = kMsgLayerControlMixedRanks;
      }
    }
  }
  if (message) *message = why;
  return why == 0;
}

bool FindLayerMoveTarget(const LayerControlModel *m, const std::vector<int> &rows, bool down, int *target) {
  if (!CanMoveLayerRows(m, rows, nullptr)) return false;
  if (HoldsBaseLayer(m, rows)) {
    int first = INT_MAX, last = -1;
    for (int r : rows)
      if (!IsThemeRow(m, r)) {
        first = std::min(first, r);
        last = std::max(last, r);
      }
    if (down) {
      // Below the next base layer: past its group.
      const int next = NextBaseRow(m, last);
      if (next < 0) return false;
      *target = next;
      return true;
    }
    // Above the previous base layer's group: after the base layer above that one.
    const int previous = PreviousBaseRow(m, first);
    if (previous == 0) return false;
    *target = PreviousBaseRow(m, previous);
    return true;
  }
  // Theme layers alone change places with a theme layer of their rank beside them.
  const int rank = RowRank(m, rows.front());
  const int beside = down ? rows.back() + 1 : rows.front() - 1;
  if (!IsThemeRow(m, beside) || RowRank(m, beside) != rank) return false;
  *target = down ? beside : beside - 1;
  return true;
}

bool CanDropLayerRowsAt(const LayerControlModel *m, const std::vector<int> &rows, int row) {
  if (!CanMoveLayerRows(m, rows, nullptr)) return false;
  row = std::clamp(row, 0, LayerRowCount(m));
  // Groups go between groups: never below a theme layer, which would split its group.
  if (HoldsBaseLayer(m, rows)) return !IsThemeRow(m, row);
  // Theme layers stay over their own base layer, ordered by rank.
  const int base = BaseRowOf(m, rows.front());
  const int rank = RowRank(m, rows.front());
  if (row < PreviousBaseRow(m, base) || row >= base) return false;
  int above = row, below = row + 1;
  while (above > 0 && Holds(rows, above)) --above;
  while (below < base && Holds(rows, below)) ++below;
  if (RowRank(m, above) < rank) return false;
  return below == base || RowRank(m, below) <= rank;
}

std::vector<int> MoveLayerRows(LayerControlModel *m, const std::vector<int> &rows, int row) {
  if (!CanMoveLayerRows(m, rows, nullptr)) return rows;
  row = std::clamp(row, 0, LayerRowCount(m));
  // The rows that go: each base layer with the theme layers directly above it.
  std::vector<int> moved;
  for (int r : rows) {
    if (!IsThemeRow(m, r))
      for (int t = r - 1; t >= 1 && IsThemeRow(m, t); --t) moved.push_back(t);
    moved.push_back(r);
  }
  std::sort(moved.begin(), moved.end());
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
  // Where they go in the list without them.
  int at = row;
  for (int r : moved)
    if (r <= row) --at;
  auto &layers = m->layers;
  std::vector<LayerControlEntryPtr> taken;
  for (int r : moved) taken.push_back(std::move(layers[static_cast<std::size_t>(r - 1)]));
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) layers.erase(layers.begin() + (*it - 1));
  std::vector<int> selected;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    layers.insert(layers.begin() + at + static_cast<std::ptrdiff_t>(i), std::move(taken[i]));
    if (Holds(rows, moved[i])) selected.push_back(at + static_cast<int>(i) + 1);
  }
  return selected;
}

}  // namespace cv
