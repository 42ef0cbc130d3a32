// The display's pointer and key input as the framework takes it: one record per press,
// release, move, double click, wheel turn and key, in the client pixels of the window it came
// over, handed to the host, which delivers it to the window as every input is delivered.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/desktop/desktop_widgets.h"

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
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backtab: return 315;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Up: return 301;
    case Qt::Key_Down: return 302;
    case Qt::Key_Right: return 303;
    case Qt::Key_Left: return 304;
    case Qt::Key_PageUp: return ctrl ? 313 : 305;
    case Qt::Key_PageDown: return ctrl ? 314 : 306;
    case Qt::Key_Home: return ctrl ? 307 : 309;
    case Qt::Key_End: return ctrl ? 308 : 310;
    case Qt::Key_F1: return 316;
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

}  // namespace cvd
