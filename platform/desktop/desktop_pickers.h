// The owner-drawn controls of the dialogs that are more than a face to click: a check list
// whose rows the program draws with their boxes, and a grid of cells the program draws
// (desktop_pickers.cpp).
#pragma once

#include <QWidget>

#include <string>

#include "platform/desktop/desktop_abi.h"

namespace cvd {

// A list whose rows the program's own drawing code paints; the pointer goes to the list's
// own handling at the list's template size (its boxes, the selection, drags), the wheel
// scrolls it by rows and the arrow keys move the selection.
class DrawnList : public QWidget {
 public:
  DrawnList(CvdWindow dialog, int id, bool keysToDialog, QWidget *parent);
  void SetTemplateSize(int width, int height);
  // What the tests read: the rows' display texts and the selected ones, given by the update.
  void SetShown(std::string text) { shown_ = std::move(text); }
  const std::string &Shown() const { return shown_; }
  void SetRows(int count, int selected) {
    count_ = count;
    selected_ = selected;
  }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  // The pointer rested: the tip the program gives for the row under it.
  bool event(QEvent *event) override;

 private:
  void Pointer(int kind, QMouseEvent *event);
  void Deliver(CvdDialogInput *in);

  CvdWindow dialog_;
  int id_;
  bool keysToDialog_;
  int templateWidth_ = 1, templateHeight_ = 1;
  int count_ = 0, selected_ = -1;
  std::string shown_;
};

// The display text of a check list's row: its item text after the encoded boxes.
std::string CheckRowText(const std::string &item);

}  // namespace cvd
