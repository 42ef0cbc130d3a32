// The user's break of long work on the desktop. The program polls for it a few times a
// second while it works (a query's scan, a drawing): the display's pending events are let
// through then, so that the windows keep being drawn, but the pointer, the keys and the close
// boxes reach no window while the work runs (they would start other work inside it); an Esc
// among them is the user's break.
#include "platform/desktop/desktop_break_poll.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

namespace cvd {

namespace {

bool g_polling = false;

class HeldInput : public QObject {
 public:
  bool escPressed = false;
  bool eventFilter(QObject *object, QEvent *event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) escPressed = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      case QEvent::Close:
        // A window's close box waits for the work's end.
        event->ignore();
        return true;
      default:
        return QObject::eventFilter(object, event);
    }
  }
};

}  // namespace

int PollBreak() {
  auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
  if (!app) return 0;
  HeldInput held;
  app->installEventFilter(&held);
  g_polling = true;
  QApplication::processEvents(QEventLoop::AllEvents, 20);
  g_polling = false;
  app->removeEventFilter(&held);
  return held.escPressed ? 1 : 0;
}

bool IsPollingBreak() { return g_polling; }

}  // namespace cvd
