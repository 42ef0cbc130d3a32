// The items of a list box whose texts hold columns separated by tabs: each part drawn from
// its column's stop, the columns the program set for the list (in pixels from the start of
// the item's text), so that the columns of every row line up.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

namespace cvd {

class TabbedItemDelegate : public QStyledItemDelegate {
 public:
  explicit TabbedItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

  void SetStops(std::vector<int> stops) { stops_ = std::move(stops); }
  const std::vector<int> &Stops() const { return stops_; }

  // Where each part of a text starts, from the start of the text: the first at 0, the k-th
  // after it at the k-th stop. The program cut each part to its column, but measured in its
  // own idea of the font: a part that still reaches past its column is shortened there
  // (when drawn) and never pushes the parts after it along to later stops. Parts past the
  // last stop start at the first stop past the end of the part before, the stops going on
  // at the last one's spacing (a single stop: every multiple of it).
  static std::vector<int> PartStarts(const QStringList &parts, const QFontMetrics &fm, const std::vector<int> &stops);
  // The left edge of an item's text in a row's rectangle (the margin the style keeps).
  static int TextLeft(const QWidget *list, const QRect &row);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // As wide as the parts stand at their stops (the list scrolls only for what reaches past
  // its width that way).
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

 private:
  std::vector<int> stops_;
};

}  // namespace cvd
