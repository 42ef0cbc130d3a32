/*
 * Draws and measures list items whose text holds tabs, placing each part at a pixel column.
 * Painting and the size hint both take their positions from PartStarts and their margin from
 * TextLeft, so the reported width matches what is drawn. Items without a tab, and lists without
 * stops, go to the standard delegate. The stops are the only state kept, and they should be set
 * before the view asks for sizes or paints.
 */
#include "platform/desktop/desktop_tabbed_list.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace cvd {

namespace {

// The first stop past x.
int NextStop(int x, const std::vector<int> &stops) {
  for (int s : stops)
    if (s > x) return s;
  const int last = stops.back();
  // Stops 40 and 100 give a gap of 60, so x = 170 leads to 100 + (70 / 60 + 1) * 60 = 220. The
  // minimum of 1 avoids dividing by zero when the last two stops are equal. The list must not be
  // empty.
  const int gap = std::max(1, stops.size() > 1 ? last - stops[stops.size() - 2] : last);
  return last + ((x - last) / gap + 1) * gap;
}

}  // namespace

// With stops 60 and 120, four parts start at 0, 60, 120 and, if the third is 30 wide and so ends
// at 150, at 180.
std::vector<int> TabbedItemDelegate::PartStarts(const QStringList &parts, const QFontMetrics &fm,
                                                const std::vector<int> &stops) {
  std::vector<int> starts;
  int x = 0;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      const std::size_t k = static_cast<std::size_t>(i);
      // Stops out of order still move forward: 60 then 50 puts the second column at 61.
      if (stops.empty()) x += fm.horizontalAdvance(QLatin1Char(' '));
      else if (k <= stops.size()) x = std::max(stops[k - 1], k > 1 ? stops[k - 2] + 1 : 1);
      else x = NextStop(x, stops);
    }
    starts.push_back(x);
    x += fm.horizontalAdvance(parts[i]);
  }
  return starts;
}

int TabbedItemDelegate::TextLeft(const QWidget *list, const QRect &row) {
  const QStyle *style = list ? list->style() : QApplication::style();
  return row.left() + style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
}

QSize TabbedItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const QString text = index.data(Qt::DisplayRole).toString();
  if (stops_.empty() || !text.contains(QLatin1Char('\t'))) return size;
  const QStringList parts = text.split(QLatin1Char('\t'));
  const QFontMetrics fm(option.font);
  const std::vector<int> starts = PartStarts(parts, fm, stops_);
  // An empty rectangle at 0 leaves just the margin.
  const int left = TextLeft(option.widget, QRect(0, 0, 0, 0));
  // Only the last part's width counts, as the earlier ones are cut at the next start. Margin 3,
  // start 120 and width 40 give 3 + 120 + 40 + 6 = 169.
  size.setWidth(left + starts.back() + fm.horizontalAdvance(parts.back()) + 2 * left);
  return size;
}

void TabbedItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  if (stops_.empty() || !opt.text.contains(QLatin1Char('\t'))) {
    // The untouched option is passed, since the base class fills in its own copy.
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QStringList parts = opt.text.split(QLatin1Char('\t'));
  // The row's ground, selection and focus as the style draws them, without the text.
  opt.text.clear();
  const QWidget *list = opt.widget;
  QStyle *style = list ? list->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, list);

  const std::vector<int> starts = PartStarts(parts, opt.fontMetrics, stops_);
  const int left = TextLeft(list, opt.rect);
  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                          : QPalette::Inactive;
  // The view uses one painter for many rows, so font, pen and clip must be put back.
  painter->save();
  painter->setFont(opt.font);
  painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const int x = left + starts[k];
    // A part keeps to its column: the next part's stop ends it.
    const int right = k + 1 < starts.size() ? left + starts[k + 1] : opt.rect.right() + 1;
    const QRect cell(x, opt.rect.top(), std::max(0, right - x), opt.rect.height());
    painter->setClipRect(cell.intersected(opt.rect));
    // A part wider than its column ends in an ellipsis a blank before the next column.
    const int room = k + 1 < starts.size() ? cell.width() - opt.fontMetrics.horizontalAdvance(QLatin1Char(' ')) : cell.width();
    const QString shown = opt.fontMetrics.horizontalAdvance(parts[i]) > room ? opt.fontMetrics.elidedText(parts[i], Qt::ElideRight, std::max(0, room)) : parts[i];
    painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  painter->restore();
}

}  // namespace cvd
