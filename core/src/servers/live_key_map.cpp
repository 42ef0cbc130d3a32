// The key map of live server tables (see live_key_map.h).
#include "servers/live_key_map.h"

#include <algorithm>

namespace cv {

// Rows count from 1, so row 1 reads keys_[0]. A deleted or out-of-range row leaves *key untouched.
bool LiveKeyMap::KeyOfRow(std::int32_t row, double *key) const {
  if (row < 1 || row > Known() || deleted_[static_cast<std::size_t>(row - 1)]) return false;
  *key = keys_[static_cast<std::size_t>(row - 1)];
  return true;
}

// The binary search needs scanned_ ascending, which AddScannedKey ensures; keys added out of order
// go to saved_. Deleted rows are still found; 0 means no row.
std::int32_t LiveKeyMap::RowOfKey(double key) const {
  auto it = std::lower_bound(scanned_.begin(), scanned_.end(), key);
  if (it != scanned_.end() && *it == key) return scannedRows_[static_cast<std::size_t>(it - scanned_.begin())];
  auto saved = saved_.find(key);
  return saved == saved_.end() ? 0 : saved->second;
}

std::int32_t LiveKeyMap::AddScannedKey(double key) {
  if (scannedAny_ && key <= lastScanned_) return 0;  // never numbered twice
  lastScanned_ = key;
  scannedAny_ = true;
  // A key already in saved_ keeps its row, yet the scan position has moved past it: with 7 saved,
  // scanning 5, 7, 9 adds rows for 5 and 9 only.
  if (saved_.count(key)) return 0;
  keys_.push_back(key);
  deleted_.push_back(false);
  scanned_.push_back(key);
  scannedRows_.push_back(Known());
  return Known();
}

void LiveKeyMap::AddSavedKey(std::int32_t row, double key) {
  // Rows must arrive without gaps: with 3 known, only row 4 is accepted.
  if (row != Known() + 1 || RowOfKey(key)) return;
  keys_.push_back(key);
  deleted_.push_back(false);
  saved_[key] = row;
}

std::int32_t LiveKeyMap::AddMetKey(double key) {
  if (RowOfKey(key)) return 0;
  keys_.push_back(key);
  deleted_.push_back(false);
  saved_[key] = Known();
  return Known();
}

// Only sets a flag, so later rows keep their numbers and the key gets no second row.
void LiveKeyMap::MarkDeleted(std::int32_t row) {
  if (row >= 1 && row <= Known()) deleted_[static_cast<std::size_t>(row - 1)] = true;
}

bool LiveKeyMap::LastScannedKey(double *key) const {
  if (!scannedAny_) return false;
  *key = lastScanned_;
  return true;
}

void LiveKeyMap::Clear() {
  keys_.clear();
  deleted_.clear();
  scanned_.clear();
  scannedRows_.clear();
  saved_.clear();
  allRead_ = false;
  scannedAny_ = false;
  lastScanned_ = 0;
}

}  // namespace cv
