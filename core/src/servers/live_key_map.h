// The key map of a live server table: local row numbers given to the server's keys in
// key order. The keys come in blocks from the scan of the key column (the first block
// when the table opens, the next ones when a row beyond them is read); rows saved by this
// program take the next numbers; a row deleted through the table keeps its number, read
// as deleted. Keys are held as numbers: the key column is numeric (integer, small
// integer, decimal or float), and a double holds every such key exactly up to 2^53.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace cv {

class LiveKeyMap {
 public:
  // Rows numbered so far (1 .. Known()).
  std::int32_t Known() const { return static_cast<std::int32_t>(keys_.size()); }
  bool AllRead() const { return allRead_; }
  void SetAllRead(bool all) { allRead_ = all; }
  // The key of row n (false: not numbered yet, or deleted).
  bool KeyOfRow(std::int32_t row, double *key) const;
  // The row of a key, 0 when it has none.
  std::int32_t RowOfKey(double key) const;
  // A key met by the scan (in ascending order after every key scanned before): the next
  // row number, or 0 when it is numbered already (a row this program saved).
  std::int32_t AddScannedKey(double key);
  // A key given to a new row by the server: numbered `row` when that is the next number
  // (the map is whole up to it), else left for the scan to meet in key order.
  void AddSavedKey(std::int32_t row, double key);
  // A key met outside the scan (the rows of a rectangle): the next row number; the scan
  // passes it by when it meets it. 0 when it is numbered already.
  std::int32_t AddMetKey(double key);
  void MarkDeleted(std::int32_t row);
  // The last key the scan met (for its continuation).
  bool LastScannedKey(double *key) const;
  void Clear();

 private:
  std::vector<double> keys_;      // by row - 1
  std::vector<bool> deleted_;     // by row - 1
  std::vector<double> scanned_;   // the scanned keys, ascending
  std::vector<std::int32_t> scannedRows_;
  std::map<double, std::int32_t> saved_;  // keys numbered outside the scan
  double lastScanned_ = 0;
  bool scannedAny_ = false;
  bool allRead_ = false;
};

}  // namespace cv
