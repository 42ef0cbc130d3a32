// The display's pointer and key input as the framework takes it: one record per press,
// release, move, double click, wheel turn and key, in the client pixels of the window it came
// over, handed to the host, which delivers it through the framework's one entry of input as
// every input is delivered. Every pointer, wheel and key event of the windows' pictures and of
// the ButtonPads' buttons passes here.
#include <QAbstractButton>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/desktop/desktop_widgets.h"
#include "platform/framework/fw_controls.h"

namespace cvd {

namespace {

int ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return 0;
  }
}

void Modifiers(Qt::KeyboardModifiers m, CvdInput *in) {
  in->shift = (m & Qt::ShiftModifier) ? 1 : 0;
  in->ctrl = (m & Qt::ControlModifier) ? 1 : 0;
  in->alt = (m & Qt::AltModifier) ? 1 : 0;
}

}  // namespace

int FrameworkKeyOf(const QKeyEvent *event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return cv::kFwKeyEnter;
    case Qt::Key_Tab: return cv::kFwKeyTab;
    case Qt::Key_Backtab: return cv::kFwKeyShiftTab;
    case Qt::Key_Escape: return cv::kFwKeyEsc;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Up: return cv::kFwKeyUp;
    case Qt::Key_Down: return cv::kFwKeyDown;
    case Qt::Key_Right: return cv::kFwKeyRight;
    case Qt::Key_Left: return cv::kFwKeyLeft;
    case Qt::Key_PageUp: return ctrl ? 313 : cv::kFwKeyPageUp;
    case Qt::Key_PageDown: return ctrl ? 314 : cv::kFwKeyPageDown;
    case Qt::Key_Home: return ctrl ? 307 : cv::kFwKeyHome;
    case Qt::Key_End: return ctrl ? 308 : cv::kFwKeyEnd;
    case Qt::Key_F1: return cv::kFwKeyF1;
    case Qt::Key_Delete: return 317;
    case Qt::Key_Insert: return 318;
    default: break;
  }
  if (event->key() >= Qt::Key_F2 && event->key() <= Qt::Key_F12) return 319 + (event->key() - Qt::Key_F2);
  // A character: what the key types (Latin-1), or with Ctrl the letter's own code.
  if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) return 'A' + (event->key() - Qt::Key_A);
  const QString text = event->text();
  if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 256) return text[0].unicode();
  return 0;
}

CvdInput MouseInput(const QMouseEvent *event, int kind) {
  CvdInput in{};
  in.kind = kind;
  const QPoint p = event->position().toPoint();
  in.x = p.x();
  in.y = p.y();
  in.button = ButtonOf(kind == CVD_MOVE ? Qt::NoButton : event->button());
  if (kind == CVD_MOVE) {
    const Qt::MouseButtons held = event->buttons();
    in.held = held != Qt::NoButton ? 1 : 0;
    in.button = (held & Qt::RightButton) ? 1 : (held & Qt::MiddleButton) ? 2 : 0;
  }
  Modifiers(event->modifiers(), &in);
  return in;
}

CvdInput WheelInput(const QWheelEvent *event) {
  CvdInput in{};
  in.kind = CVD_WHEEL;
  const QPoint p = event->position().toPoint();
  in.x = p.x();
  in.y = p.y();
  in.delta = event->angleDelta().y();
  Modifiers(event->modifiers(), &in);
  return in;
}

CvdInput KeyInput(const QKeyEvent *event, int key) {
  CvdInput in{};
  in.kind = CVD_KEY;
  in.key = key;
  Modifiers(event->modifiers(), &in);
  return in;
}

int Deliver(CvdWindow window, const CvdInput &input) {
  NoteHostCalled();
  return Host()->input(window, &input);
}

// ---- A window's picture -----------------------------------------------------------------------

void Canvas::mousePressEvent(QMouseEvent *event) {
  // A click on a window behind brings it to the front before the click reaches it.
  if (Frame *frame = TheFrame()) frame->BringToFront(id_);
  Deliver(id_, MouseInput(event, CVD_PRESS));
}
void Canvas::mouseReleaseEvent(QMouseEvent *event) { Deliver(id_, MouseInput(event, CVD_RELEASE)); }
void Canvas::mouseMoveEvent(QMouseEvent *event) { Deliver(id_, MouseInput(event, CVD_MOVE)); }
void Canvas::mouseDoubleClickEvent(QMouseEvent *event) { Deliver(id_, MouseInput(event, CVD_DOUBLE_CLICK)); }
void Canvas::wheelEvent(QWheelEvent *event) { Deliver(id_, WheelInput(event)); }

// A tablet's stylus or puck: its absolute place, not the window's pixel under it, goes to
// the digitizer. While digitizing is off the program does not take it, and the display
// then delivers it as the pointer's press, move and release.
void Canvas::tabletEvent(QTabletEvent *event) {
  CvdInput in{};
  in.kind = CVD_TABLET;
  const QPointF at = event->globalPosition();
  in.x = qRound(at.x() * 100.0);
  in.y = qRound(at.y() * 100.0);
  const Qt::MouseButtons buttons = event->buttons();
  in.held = (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) | (buttons & Qt::MiddleButton ? 4 : 0);
  Modifiers(event->modifiers(), &in);
  if (Deliver(id_, in)) event->accept();
  else event->ignore();
}

void Canvas::keyPressEvent(QKeyEvent *event) {
  const int key = FrameworkKeyOf(event);
  if (!key) {
    QWidget::keyPressEvent(event);
    return;
  }
  Deliver(id_, KeyInput(event, key));
}

bool Canvas::event(QEvent *event) {
  // The accelerators of the menu bar typed in a window reach it as keys: the framework runs
  // their commands (when enabled) before the window sees them, as it does for every input.
  if (event->type() == QEvent::ShortcutOverride) {
    auto *key = static_cast<QKeyEvent *>(event);
    Frame *frame = TheFrame();
    if (FrameworkKeyOf(key) && frame && frame->IsMenuShortcut(QKeySequence(key->keyCombination()))) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::ToolTip) {
    // The pointer rested: the tip the window armed there (the map's object tips), shown in
    // the display's own tooltip, gone once the pointer leaves the tool's rectangle.
    auto *help = static_cast<QHelpEvent *>(event);
    const CvdHost *host = Host();
    int r[4] = {0, 0, 0, 0};
    const char *text = host && host->tooltip ? host->tooltip(id_, help->pos().x(), help->pos().y(), r) : nullptr;
    NoteHostCalled();
    tip_ = text ? QString::fromUtf8(text) : QString();
    if (!tip_.isEmpty())
      QToolTip::showText(help->globalPos(), tip_, this, QRect(r[0], r[1], r[2] - r[0], r[3] - r[1]));
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

// ---- ButtonPads ---------------------------------------------------------------------------------

namespace {

bool g_padTips = true;

}  // namespace

void SetPadTipsShown(bool shown) { g_padTips = shown; }
bool PadTipsShown() { return g_padTips; }

namespace {

// The pointer over a pad's button, in the pad's window: the button's middle while the
// pointer is on it, a point off the pad once it left it (a press released elsewhere does
// nothing, as on the pad itself).
class PadButtonInput : public QObject {
 public:
  PadButtonInput(int pad, int index, QObject *parent) : QObject(parent), pad_(pad), index_(index) {}

  bool eventFilter(QObject *object, QEvent *event) override {
    int kind = 0;
    switch (event->type()) {
      case QEvent::MouseButtonPress: kind = CVD_PRESS; break;
      case QEvent::MouseButtonRelease: kind = CVD_RELEASE; break;
      case QEvent::MouseButtonDblClick: kind = CVD_DOUBLE_CLICK; break;
      case QEvent::MouseMove: kind = CVD_MOVE; break;
      case QEvent::ToolTip: return !PadTipsShown();
      case QEvent::Leave: {
        // The pointer left the button: a move off the pad, so that the status bar gives
        // the button's text up.
        Frame *frame = TheFrame();
        CvdWindow window = 0;
        int rect[4];
        if (frame && frame->PadButtonTarget(pad_, index_, &window, rect)) {
          CvdInput off{};
          off.kind = CVD_MOVE;
          off.x = off.y = -1000;
          Deliver(window, off);
        }
        return false;
      }
      default: return false;
    }
    Frame *frame = TheFrame();
    CvdWindow window = 0;
    int rect[4];
    if (!frame || !frame->PadButtonTarget(pad_, index_, &window, rect)) return kind != CVD_MOVE;
    auto *mouse = static_cast<QMouseEvent *>(event);
    auto *button = static_cast<QWidget *>(object);
    CvdInput in = MouseInput(mouse, kind);
    const bool over = button->rect().contains(mouse->position().toPoint());
    in.x = over ? (rect[0] + rect[2]) / 2 : -1000;
    in.y = over ? (rect[1] + rect[3]) / 2 : -1000;
    Deliver(window, in);
    return kind != CVD_MOVE;
  }

 private:
  int pad_, index_;
};

}  // namespace

void WatchPadButton(QWidget *button, int pad, int index) {
  button->installEventFilter(new PadButtonInput(pad, index, button));
}

void PressPadButtonAsClicked(int pad, int index) {
  Frame *frame = TheFrame();
  CvdWindow window = 0;
  int rect[4];
  if (!frame || !frame->PadButtonTarget(pad, index, &window, rect)) return;
  CvdInput in{};
  in.x = (rect[0] + rect[2]) / 2;
  in.y = (rect[1] + rect[3]) / 2;
  in.kind = CVD_PRESS;
  Deliver(window, in);
  in.kind = CVD_RELEASE;
  Deliver(window, in);
}

}  // namespace cvd
