// The user's break of long work on the desktop. The program polls for it a few times a
// second while it works (a query's scan, a drawing): the display's pending events are let
// through then, so that the windows keep being drawn, but the pointer's buttons, the wheel and
// the keys reach no window while the work runs (they would start other work inside it); an
// Esc among them is the user's break. What the user did meanwhile is not lost: it is held, in
// the order it came, and handed to the windows once the program waits for input again, as the
// display would have handed it then (input for a window that a modal box now blocks is
// dropped, as the display drops it). A window's close box is ignored while the work runs.
#include "platform/desktop/desktop_break_poll.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <memory>

namespace cvd {

namespace {

struct Held {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

std::deque<Held> &HeldEvents() {
  static std::deque<Held> held;
  return held;
}

bool g_polling = false;
// Set while the held input is handed over: what it hands over passes the filter below as it
// stands.
bool g_replaying = false;

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// Input that comes after the work's last poll and before the program waits again reaches the
// windows at once, as the display hands it over: the input held before it goes first, or a
// fast typist's keys would land out of their order ("Hlelo" for "Hello").
class HeldFirst : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject *object, QEvent *event) override {
    if (!g_polling && !g_replaying && IsUserInput(event->type()) && !HeldEvents().empty() &&
        (object->isWindowType() || object->isWidgetType()))
      ReplayHeldInput();
    return QObject::eventFilter(object, event);
  }
};

// Made with the first input held, for the application's life.
void EnsureHeldFirst() {
  static QPointer<HeldFirst> filter;
  if (filter) return;
  QCoreApplication *app = QCoreApplication::instance();
  if (!app) return;
  filter = new HeldFirst(app);
  app->installEventFilter(filter);
}

class HeldInput : public QObject {
 public:
  bool escPressed = false;
  bool eventFilter(QObject *object, QEvent *event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
          escPressed = true;
          return true;
        }
        Hold(object, event);
        return true;
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        Hold(object, event);
        return true;
      case QEvent::ShortcutOverride:
        return true;
      case QEvent::Close:
        // A window's close box waits for the work's end.
        event->ignore();
        return true;
      default:
        return QObject::eventFilter(object, event);
    }
  }

 private:
  // The display hands its input to the top-level window first, which passes it on to the
  // widget under the pointer or with the focus: that first delivery is the one held, so that
  // the window passes it on as it stands when the input is handed over.
  static void Hold(QObject *object, QEvent *event) {
    if (!object->isWindowType()) return;
    HeldEvents().push_back(Held{QPointer<QObject>(object), std::unique_ptr<QEvent>(event->clone())});
  }
};

// Whether a modal box other than the receiver's own window stands in the receiver's way.
bool Blocked(QObject *receiver) {
  QWidget *modal = QApplication::activeModalWidget();
  if (!modal) return false;
  auto *window = qobject_cast<QWindow *>(receiver);
  return !window || window != modal->windowHandle();
}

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
  if (!HeldEvents().empty()) EnsureHeldFirst();
  return held.escPressed ? 1 : 0;
}

void HoldInputFor(QObject *receiver, const QEvent &event) {
  if (!receiver) return;
  HeldEvents().push_back(Held{QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event.clone())});
  EnsureHeldFirst();
}

int ReplayHeldInput() {
  if (g_replaying) return 0;
  int handed = 0;
  g_replaying = true;
  // An input handed over may start work that holds input again: that comes after the rest.
  while (!HeldEvents().empty()) {
    Held next = std::move(HeldEvents().front());
    HeldEvents().pop_front();
    if (!next.receiver || Blocked(next.receiver)) continue;
    QCoreApplication::sendEvent(next.receiver, next.event.get());
    ++handed;
  }
  g_replaying = false;
  return handed;
}

void DropHeldInput() { HeldEvents().clear(); }

bool IsPollingBreak() { return g_polling; }

}  // namespace cvd
