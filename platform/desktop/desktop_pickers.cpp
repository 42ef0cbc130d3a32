// The owner-drawn lists on the display: the check list and the reference grid. Their picture
// is the program's (a check list's visible rows each by the list's own row drawing, the grid's
// headers and cells); what the user does reaches the control's own handling in the program,
// which tells the dialog.
#include "platform/desktop/desktop_pickers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

#include "platform/desktop/desktop_dialog.h"
#include "platform/desktop/desktop_widgets.h"

namespace cvd {

namespace {

// Shift is bit 0 and Control bit 1, so both held give 3; other modifiers are dropped.
int ModifiersOf(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0);
}

}  // namespace

// The first byte holds the number of boxes, with 50 added on some rows, and each box takes three
// bytes after it. A first byte of 2 or of 52 both skip 1 + 3 * 2 = 7 bytes, so the text starts at
// byte 7.
std::string CheckRowText(const std::string &item) {
  if (item.empty()) return item;
  // Read as unsigned, since a byte above 127 would turn negative where char is signed.
  int boxes = static_cast<unsigned char>(item[0]);
  if (boxes > 50) boxes -= 50;
  const std::size_t skip = 1 + 3 * static_cast<std::size_t>(std::clamp(boxes, 0, 10));
  return skip < item.size() ? item.substr(skip) : std::string();
}

DrawnList::DrawnList(CvdWindow dialog, int id, bool keysToDialog, QWidget *parent)
    : QWidget(parent), dialog_(dialog), id_(id), keysToDialog_(keysToDialog) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the background first, so paintEvent has to cover the whole rectangle in both
  // of its branches.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Neither side goes below 1, because the tooltip code divides by both.
void DrawnList::SetTemplateSize(int width, int height) {
  templateWidth_ = std::max(1, width);
  templateHeight_ = std::max(1, height);
}

void DrawnList::Deliver(CvdDialogInput *in) {
  const CvdHost *host = Host();
  if (!host || !host->dialogInput) return;
  if (!in->text) in->text = "";
  // The host's handling or SyncDialogs() may destroy this widget, so the guarded pointer decides
  // whether update() may still be called.
  const QPointer<DrawnList> self(this);
  host->dialogInput(dialog_, in);
  NoteHostCalled();
  SyncDialogs();
  if (self) update();
}

// Scales the pointer from widget to template pixels: with a template 150 wide shown 300 wide, x =
// 200 becomes 100. A drag that leaves the widget is passed on unclamped, so negative or too large
// places can reach the host.
void DrawnList::Pointer(int kind, QMouseEvent *event) {
  if (width() <= 0 || height() <= 0) return;
  const QPoint at = event->position().toPoint();
  CvdDialogInput in{};
  in.kind = kind;
  in.control = id_;
  in.value = ModifiersOf(event->modifiers());
  in.x = at.x() * templateWidth_ / width();
  in.y = at.y() * templateHeight_ / height();
  Deliver(&in);
}

bool DrawnList::event(QEvent *event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto *help = static_cast<QHelpEvent *>(event);
  const CvdHost *host = Host();
  int r[4] = {0, 0, 0, 0};
  const char *text = nullptr;
  if (host && host->controlTip && width() > 0 && height() > 0) {
    text = host->controlTip(dialog_, id_, help->pos().x() * templateWidth_ / width(),
                            help->pos().y() * templateHeight_ / height(), r);
    NoteHostCalled();
  }
  const QString tip = text ? QString::fromUtf8(text) : QString();
  if (tip.isEmpty()) {
    QToolTip::hideText();
    // Ignored, so that Qt can offer the tooltip request to the parent widget.
    event->ignore();
    return true;
  }
  // The rectangle it holds for, back at the widget's size.
  const QRect hold(r[0] * width() / templateWidth_, r[1] * height() / templateHeight_,
                   (r[2] - r[0]) * width() / templateWidth_, (r[3] - r[1]) * height() / templateHeight_);
  QToolTip::showText(help->globalPos(), tip, this, hold);
  return true;
}

void DrawnList::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const CvdHost *host = Host();
  CvdPixels pixels{};
  if (host && host->paintControl && host->paintControl(dialog_, id_, &pixels) && pixels.data) {
    // QImage only wraps the host's pixels here, so they must stay valid until drawImage() has
    // stretched them over the widget.
    const QImage face(pixels.data, pixels.width, pixels.height, pixels.stride, QImage::Format_ARGB32_Premultiplied);
    painter.drawImage(rect(), face);
  } else {
    painter.fillRect(rect(), palette().base());
  }
  // Sunken, as a list box's border.
  painter.setPen(palette().dark().color());
  // A one-pixel outline reaches one pixel past its rectangle's size, hence the -1 to keep the
  // right and bottom edges inside.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void DrawnList::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  Pointer(CVD_DLG_DOWN, event);
}

void DrawnList::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) Pointer(CVD_DLG_UP, event);
}

void DrawnList::mouseMoveEvent(QMouseEvent *event) {
  // A move event carries no button of its own; the buttons held are in buttons().
  if (event->buttons() & Qt::LeftButton) Pointer(CVD_DLG_MOVE, event);
}

void DrawnList::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  // The second press of a double click is a press too, then the double click.
  Pointer(CVD_DLG_DOWN, event);
  Pointer(CVD_DLG_DOUBLE, event);
}

void DrawnList::wheelEvent(QWheelEvent *event) {
  // One wheel notch is 120: a notch up sends -3, two notches down send 6.
  const int steps = event->angleDelta().y() / 120;
  if (!steps) return;
  CvdDialogInput in{};
  in.kind = CVD_DLG_SCROLL;
  in.control = id_;
  in.value = -steps * 3;
  Deliver(&in);
}

void DrawnList::keyPressEvent(QKeyEvent *event) {
  if (keysToDialog_) {
    const int key = FrameworkKeyOf(event);
    if (!key) {
      QWidget::keyPressEvent(event);
      return;
    }
    CvdDialogInput in{};
    // No control is filled in for these keys, unlike the selection below.
    in.kind = CVD_DLG_KEY;
    in.value = key;
    Deliver(&in);
    return;
  }
  int target = -1;
  // With nothing selected (-1), Up and Down both lead to row 0. selected_ is not changed here; it
  // follows when SetRows() is next called.
  if (event->key() == Qt::Key_Up) target = std::max(0, selected_ - 1);
  else if (event->key() == Qt::Key_Down) target = std::min(count_ - 1, selected_ + 1);
  else if (event->key() == Qt::Key_Home) target = 0;
  else if (event->key() == Qt::Key_End) target = count_ - 1;
  // Other keys leave -1, and in an empty list the four keys give 0 or -1, so all of these fall to
  // the base class.
  if (target < 0 || target >= count_) {
    QWidget::keyPressEvent(event);
    return;
  }
  CvdDialogInput in{};
  in.kind = CVD_DLG_SELECT;
  in.control = id_;
  in.value = target;
  Deliver(&in);
}

}  // namespace cvd
