// Helpers of the dialog tests: a drawing layer that records what is drawn into each
// bitmap, a fake table registry for the table lists, and a fresh dialog state per test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_drawing.h"
#include "dialogs/table_lists.h"

namespace dlgtest {

struct DrawCall {
  std::string op;   // "rect", "line", "polygon", "text", "symbol", "bitmap", "clip"
  cv::DrawRect rect{0, 0, 0, 0};
  bool hasPen = false, hasBrush = false;
  cv::PenStyle pen{};
  cv::BrushStyle brush{};
  std::string text;
  std::uint32_t colour = 0;
  std::vector<cv::DrawPoint> points;
};

// Installs itself as the dialogs' drawing layer; restores the default when destroyed.
class RecordingDrawing {
 public:
  RecordingDrawing();
  ~RecordingDrawing();
  // What was drawn into a bitmap, in order (empty for an unknown one).
  const std::vector<DrawCall> &Calls(cv::BitmapHandle bitmap) const;
  int LiveBitmaps() const;
  void FailNextCreate();
};

// A registry of open tables for the table lists.
struct FakeColumn {
  std::string name;
  std::uint32_t type;
  bool updatable = true;
  bool indexed = false;
};
struct FakeTable {
  cv::DialogTableInfo info;
  std::string name;
  std::string dataFile;
  std::vector<FakeColumn> columns;
};
void InstallFakeTables(std::vector<FakeTable> *tables, int selectionIndex = -1);
void RemoveFakeTables();

// Every test starts from the same toolkit state: no dialogs, scripts or hooks left over.
void ResetDialogState();

// The texts of a list or combo control.
std::vector<std::string> ItemsOf(cv::FwObject control);

}  // namespace dlgtest
