// The frame on the display: its title, menu bar, tool bars (the ButtonPads), status bar, the
// document windows in its document area, the tool windows beside it and the statement and
// message windows docked at its foot; each made to agree with the scene the host describes.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QMoveEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QHelpEvent>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "platform/desktop/desktop_menu_keys.h"
#include "platform/desktop/desktop_widgets.h"

namespace cvd {

namespace {

QString U(const std::string &text) { return QString::fromStdString(text); }

// A magnifier with a plus or a minus: the zoom tools' pointer, its hot spot the lens's middle.
QCursor Magnifier(bool plus) {
  QPixmap picture(24, 24);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  for (const auto &[colour, width] : {std::pair{QColor(Qt::white), 4.0}, std::pair{QColor(Qt::black), 2.0}}) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(9, 9), 6.5, 6.5);
    p.drawLine(QPointF(14, 14), QPointF(21, 21));
    p.drawLine(QPointF(6, 9), QPointF(12, 9));
    if (plus) p.drawLine(QPointF(9, 6), QPointF(9, 12));
  }
  p.end();
  return QCursor(picture, 9, 9);
}

// A pointer shape of the program's cursor numbers.
QCursor CursorOf(int cursor) {
  switch (cursor) {
    case 1: return Qt::CrossCursor;
    case 2: return Qt::PointingHandCursor;
    case 3: return Qt::WaitCursor;
    case 4: return Qt::IBeamCursor;
    case 5: return Qt::OpenHandCursor;
    case 6: return Qt::SizeAllCursor;
    case 7: return Magnifier(true);
    case 8: return Magnifier(false);
    default: return Qt::ArrowCursor;
  }
}

// Events of the widgets that carry a window of the program: its close box asks the program,
// a move tells it where the window now stands.
// A floating pad's window: its close box hides the pad; moved or sized by the user, it
// tells the program.
class PadBoxWatch : public QObject {
 public:
  PadBoxWatch(int pad, QObject *parent) : QObject(parent), pad_(pad) {}
  bool eventFilter(QObject *object, QEvent *event) override {
    Frame *frame = TheFrame();
    if (!frame) return false;
    if (event->type() == QEvent::Close) {
      event->ignore();
      if (!frame->Applying()) {
        NoteHostCalled();
        Host()->padShown(pad_, 0);
      }
      return true;
    }
    if (event->type() == QEvent::Move && frame->MovedByFrame(static_cast<QWidget *>(object))) return false;
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !frame->Applying()) frame->PadBoxPlaced(pad_);
    return false;
  }

 private:
  int pad_;
};

class WindowWatch : public QObject {
 public:
  WindowWatch(CvdWindow id, QObject *parent) : QObject(parent), id_(id) {}
  bool eventFilter(QObject *object, QEvent *event) override {
    Frame *frame = TheFrame();
    if (!frame) return false;
    if (event->type() == QEvent::Close) {
      event->ignore();
      if (!frame->Applying()) {
        NoteHostCalled();
        Host()->close(id_);
      }
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QMdiSubWindow *>(object)) {
      // A press on a window's title bar takes the part of the bar the window last saw the
      // pointer over: after a click on the bar it still holds the bar's move there, and sees
      // where the pointer is only at its second move. A pointer that came onto a box of the
      // bar in one move (a quick hand) pressed it for nothing. The window sees the pointer
      // where it is pressed first.
      auto *press = static_cast<QMouseEvent *>(event);
      if (press->button() == Qt::LeftButton && press->buttons() == Qt::LeftButton)
        for (int i = 0; i < 2; ++i) {
          QMouseEvent hover(QEvent::MouseMove, press->position(), press->globalPosition(), Qt::NoButton, Qt::NoButton,
                            press->modifiers());
          QApplication::sendEvent(object, &hover);
        }
      return false;
    }
    if (event->type() == QEvent::Move && !frame->Applying()) {
      Canvas *c = frame->CanvasOf(id_);
      auto *w = static_cast<QWidget *>(object);
      if (w->isWindow() && frame->MovedByFrame(w)) return false;
      // An icon stands where the area lays its icons out: the window's own place, the one it
      // is restored to, stays the program's. The area moves it there before it tells of the
      // new state, so the state is asked of the window itself.
      if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->isMinimized()) return false;
      if (c && c->width() > 0 && c->height() > 0) {
        NoteHostCalled();
        // A tool window stands on the screen; the program holds it from the document area's
        // corner (a document window's place is already in the area).
        const QPoint at = w->isWindow() ? w->pos() - frame->ProgramOrigin() : w->pos();
        Host()->placed(id_, at.x(), at.y(), c->width(), c->height());
      }
    }
    return false;
  }

 private:
  CvdWindow id_;
};

// The statement window's line: Enter runs it, Up and Down walk the lines run before.
class StatementLine : public QLineEdit {
 public:
  explicit StatementLine(QWidget *parent) : QLineEdit(parent) {}
  std::vector<QString> history;
  int at = 0;

 protected:
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      const QString line = text();
      if (!line.trimmed().isEmpty() && (history.empty() || history.back() != line)) history.push_back(line);
      at = static_cast<int>(history.size());
      clear();
      NoteHostCalled();
      Host()->typed(line.toUtf8().constData());
      return;
    }
    if (event->key() == Qt::Key_Up && at > 0) {
      setText(history[static_cast<std::size_t>(--at)]);
      return;
    }
    if (event->key() == Qt::Key_Down && at < static_cast<int>(history.size())) {
      ++at;
      setText(at < static_cast<int>(history.size()) ? history[static_cast<std::size_t>(at)] : QString());
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
};

// Without a window manager the toolkit gives a window the focus stamped with the time of the
// last event it saw, which the display refuses when another program took the focus since
// (a run handing this copy a document): there, the focus is set as of now. A window manager
// is asked by the toolkit itself and decides.
void FocusWithoutWindowManager(WId window) {
  auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t *c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kCheck - 1, kCheck), nullptr);
  bool managed = false;
  if (atom && atom->atom != XCB_ATOM_NONE) {
    xcb_get_property_reply_t *held =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    managed = held && xcb_get_property_value_length(held) > 0;
    std::free(held);
  }
  std::free(atom);
  if (managed) return;
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME);
  xcb_flush(c);
}

// An icon of the program's own (the ButtonPads' icons by number); null when it has none.
QIcon ProgramIcon(int n) {
  CvdIcon icon{};
  if (!Host()->icon(n, &icon) || !icon.pixels) return {};
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const std::uint32_t c =
          icon.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width) + static_cast<std::size_t>(x)];
      image.setPixel(x, y, c == icon.ground ? 0u : (0xFF000000u | c));
    }
  return QIcon(QPixmap::fromImage(image));
}

// The icon of a kind of document window: the icon of the button that opens such a window
// (a map, a browser), else the frame's (the About icon).
constexpr int kAboutIcon = 3;
int IconOfWindowType(int type) {
  switch (type) {
    case 1: case 28: return 12;  // maps, 3D maps
    case 2: return 13;           // browsers
    case 3: return 37;           // layouts: the frame tool
    case 4: return 26;           // graphs: the statistics button
    case 27: return 25;          // cartographic legends
    default: return kAboutIcon;
  }
}

}  // namespace

// ---- Canvas -------------------------------------------------------------------------------------

Canvas::Canvas(CvdWindow id, QWidget *parent) : QWidget(parent), id_(id) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(1, 1);
}

void Canvas::Refresh() {
  CvdPixels px{};
  Host()->paint(id_);
  // Against the picture the whole widget shows (or is asked to): a part repainted since with
  // a newer picture does not make the rest show it.
  if (Host()->pixels(id_, &px) && px.serial != wholeSerial_) {
    wholeSerial_ = px.serial;
    update();
  }
}

bool Canvas::PictureBehind() const {
  CvdPixels px{};
  return Host()->pixels(id_, &px) && px.serial != wholeSerial_;
}

bool Canvas::PaintsWhole(const QPaintEvent *event) const {
  // What other windows cover is painted when it is uncovered; the scroll bars over the
  // picture's strips paint themselves.
  QRegion wanted = visibleRegion();
  for (const QScrollBar *bar : bars_)
    if (bar && !bar->isHidden()) wanted -= bar->geometry();
  return (wanted - event->region()).isEmpty();
}

void Canvas::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  CvdPixels px{};
  if (!Host()->pixels(id_, &px) || !px.data) {
    painter.fillRect(event->rect(), Qt::white);
    return;
  }
  // A part repainted (what a scroll bar pressed or a window moved away uncovers) shows the
  // new picture there only: the rest of the widget still shows the old one until the whole
  // is asked for again.
  if (PaintsWhole(event)) wholeSerial_ = px.serial;
  // The program's own picture, shown where it lies: no copy of its pixels.
  const QImage picture(px.data, px.width, px.height, px.stride, QImage::Format_RGB32);
  const QRect wanted = event->rect();
  painter.drawImage(wanted.topLeft(), picture, wanted);
  // What the picture does not cover (the window grew before the program drew again).
  if (px.width < width()) painter.fillRect(QRect(px.width, 0, width() - px.width, height()), Qt::white);
  if (px.height < height()) painter.fillRect(QRect(0, px.height, width(), height() - px.height), Qt::white);
}

bool Canvas::Grab(std::vector<std::uint32_t> *out, int *w, int *h) {
  const QImage shown = grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shown.isNull()) return false;
  *w = shown.width();
  *h = shown.height();
  out->resize(static_cast<std::size_t>(*w) * static_cast<std::size_t>(*h));
  for (int y = 0; y < *h; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
    for (int x = 0; x < *w; ++x) (*out)[static_cast<std::size_t>(y) * static_cast<std::size_t>(*w) + static_cast<std::size_t>(x)] = row[x] & 0xFFFFFFu;
  }
  return true;
}

void Canvas::SetCursorShape(int cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  setCursor(CursorOf(cursor));
}

std::string Canvas::CursorName() const {
  static const char *const kNames[] = {"arrow", "cross", "hand", "wait", "text", "moving hand", "size all",
                                       "zoom in", "zoom out"};
  const int n = cursor_ >= 0 && cursor_ <= 8 ? cursor_ : 0;
  return std::string(kNames[n]) + (cursor().shape() == Qt::BitmapCursor ? " (picture)" : "");
}

// The thickness of the program's scroll bars: the strips its client area leaves free.
constexpr int kBarThickness = 16;

void Canvas::SetBars(const SceneWindow &w) {
  for (int b = 0; b < 2; ++b) {
    const int *v = w.bars[b];
    const bool wanted = w.hasBars && v[4] != 0;
    if (!wanted) {
      if (bars_[b]) bars_[b]->hide();
      continue;
    }
    if (!bars_[b]) {
      const bool vertical = b == 1;
      auto *bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, this);
      bar->setObjectName(vertical ? "vertical" : "horizontal");
      bar->setFocusPolicy(Qt::NoFocus);
      bars_[b] = bar;
      QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, vertical, bar](int action) {
        int a = 0;
        switch (action) {
          case QAbstractSlider::SliderSingleStepSub: a = 1; break;
          case QAbstractSlider::SliderSingleStepAdd: a = 2; break;
          case QAbstractSlider::SliderPageStepSub: a = 3; break;
          case QAbstractSlider::SliderPageStepAdd: a = 4; break;
          // The thumb being dragged (6) until it is let go (5, below); a jump of the thumb
          // without a drag is the thumb taken there.
          case QAbstractSlider::SliderMove: a = bar->isSliderDown() ? 6 : 5; break;
          default: return;
        }
        if (Frame *frame = TheFrame(); frame && frame->Applying()) return;
        NoteHostCalled();
        if (Host()->scrolled) Host()->scrolled(id_, vertical ? 1 : 0, a, bar->sliderPosition());
      });
      QObject::connect(bar, &QAbstractSlider::sliderReleased, this, [this, vertical, bar] {
        if (Frame *frame = TheFrame(); frame && frame->Applying()) return;
        NoteHostCalled();
        if (Host()->scrolled) Host()->scrolled(id_, vertical ? 1 : 0, 5, bar->sliderPosition());
      });
    }
    QScrollBar *bar = bars_[b];
    const QSignalBlocker quiet(bar);
    if (bar->minimum() != v[0] || bar->maximum() != std::max(v[0], v[1])) bar->setRange(v[0], std::max(v[0], v[1]));
    if (bar->pageStep() != std::max(1, v[3])) bar->setPageStep(std::max(1, v[3]));
    if (!bar->isSliderDown() && bar->value() != v[2]) bar->setValue(v[2]);
    bar->setEnabled(v[0] < v[1]);
    bar->show();
  }
  PlaceBars();
}

void Canvas::PlaceBars() {
  const bool h = bars_[0] && !bars_[0]->isHidden(), v = bars_[1] && !bars_[1]->isHidden();
  if (h) bars_[0]->setGeometry(0, height() - kBarThickness, width() - (v ? kBarThickness : 0), kBarThickness);
  if (v) bars_[1]->setGeometry(width() - kBarThickness, 0, kBarThickness, height() - (h ? kBarThickness : 0));
}

std::string Canvas::BarsText() const {
  std::string s;
  for (int b = 0; b < 2; ++b) {
    const QScrollBar *bar = bars_[b];
    if (!bar || bar->isHidden()) continue;
    const QRect g = bar->geometry();
    s += std::string(b ? " vbar " : " hbar ") + std::to_string(bar->minimum()) + ".." + std::to_string(bar->maximum()) +
         " at " + std::to_string(bar->value()) + " (" + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
         std::to_string(g.width()) + "x" + std::to_string(g.height()) + ")";
  }
  return s;
}

void Canvas::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  PlaceBars();
  Frame *frame = TheFrame();
  if (!frame || frame->Applying() || width() <= 0 || height() <= 0) return;
  QWidget *outer = window() == frame ? parentWidget() : window();
  if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) outer = sub;
  QPoint at = outer ? outer->pos() : QPoint();
  if (outer && outer->isWindow()) at -= frame->ProgramOrigin();
  NoteHostCalled();
  Host()->placed(id_, at.x(), at.y(), width(), height());
}

void Canvas::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  Frame *frame = TheFrame();
  if (frame && !frame->Applying()) {
    NoteHostCalled();
    Host()->activate(id_);
  }
}

// The keyboard left the picture, for whatever takes it (another window, a menu of the bar
// opened, the statement line, another program): the program hears it before the command or
// the line that may follow, so a value typed into a tool window's box is written first.
void Canvas::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  Frame *frame = TheFrame();
  if (frame && !frame->Applying()) {
    NoteHostCalled();
    Host()->focusLost(id_);
  }
}

// ---- Frame --------------------------------------------------------------------------------------

Frame::Frame() {
  setObjectName("frame");
  area_ = new QMdiArea(this);
  area_->setObjectName("documents");
  area_->setBackground(QColor(0x80, 0x80, 0x80));
  setCentralWidget(area_);
  // The bar in the frame itself, whatever the desktop's menu service.
  menuBar()->setNativeMenuBar(false);
  // The menu titles' Alt keys wherever the frame's keys go (see eventFilter).
  qApp->installEventFilter(this);
  statusField_ = new QLabel(this);
  statusBar()->addWidget(statusField_, 1);
  setAcceptDrops(true);
  // The program's own icon for the frame and every window that has none of its own.
  const QIcon own = ProgramIcon(kAboutIcon);
  if (!own.isNull()) {
    qApp->setWindowIcon(own);
    setWindowIcon(own);
  }
  resize(1100, 800);
  QObject::connect(area_, &QMdiArea::subWindowActivated, [this](QMdiSubWindow *sub) {
    if (applying_ || !sub) return;
    for (auto &[id, shown] : windows_)
      if (shown.sub == sub) {
        front_ = id;
        NoteHostCalled();
        Host()->activate(id);
      }
  });
}

void Frame::Raise() {
  if (isMinimized()) {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  } else if (QWindow *shown = windowHandle(); shown && isVisible() && !shown->isExposed()) {
    // Off the screen though the toolkit holds it shown: iconified by a window manager that
    // did not say so, or unmapped by another program. Mapped again, as it stood.
    hide();
    show();
  }
  raise();
  activateWindow();
  FocusWithoutWindowManager(winId());
}

// The bar takes a title's Alt key as a shortcut of the frame's window, which the toolkit
// matches against the window it holds active. That one lags behind the window manager's
// focus when a window of the frame goes or comes (the legend made by its wizard, a floating
// pad's tool window shown or hidden): the frame has the keyboard, yet Alt+W reached the
// window in front as a key and no menu opened. A key the shortcut did not take arrives
// here before any widget sees it: the title of its letter is opened then.
bool Frame::eventFilter(QObject *object, QEvent *event) {
  // The document area moved or sized within the frame (a row of tool bars came or went): told
  // and followed as a move of the frame, though the frame itself stayed.
  if (object == area_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) ReportDocumentArea();
  if (event->type() == QEvent::KeyPress && object->isWidgetType()) {
    QWidget *top = static_cast<QWidget *>(object)->window();
    const bool ours = top == this || (top && top->windowType() == Qt::Tool && top->parentWidget() &&
                                      top->parentWidget()->window() == this);
    if (ours && !QApplication::activePopupWidget() && !QApplication::activeModalWidget() &&
        OpenMenuOfMnemonic(static_cast<QKeyEvent *>(event)))
      return true;
  }
  return QMainWindow::eventFilter(object, event);
}

bool Frame::OpenMenuOfMnemonic(const QKeyEvent *key) {
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
  const int k = key->key();
  if (!((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))) return false;
  const QKeySequence typed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(k)));
  for (QAction *a : menuBar()->actions()) {
    if (!a->menu() || !a->isVisible() || !a->isEnabled()) continue;
    if (QKeySequence::mnemonic(a->text()).matches(typed) != QKeySequence::ExactMatch) continue;
    if (!isActiveWindow()) activateWindow();
    menuBar()->setActiveAction(a);
    return true;
  }
  return false;
}

void Frame::ShowStatus(const QString &text) { statusBar()->showMessage(text, 8000); }

Canvas *Frame::CanvasOf(CvdWindow id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.canvas;
}

void Frame::closeEvent(QCloseEvent *event) {
  // The program decides: its exit asks what it must and closes the frame itself.
  event->ignore();
  NoteHostCalled();
  Host()->close(0);
}

void Frame::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  ReportDocumentArea();
}

void Frame::moveEvent(QMoveEvent *event) {
  QMainWindow::moveEvent(event);
  ReportDocumentArea();
}

// The document area's size, and where it and the frame stand on the screen (a window dragged
// out of the frame is offered to the copy whose frame is under the pointer).
void Frame::ReportDocumentArea() {
  // Before the frame is shown its area has no size of its own yet (the toolkit's placeholder
  // of a few pixels): windows made or maximised meanwhile would take that for the area.
  if (!isVisible()) return;
  // While a scene is applied the area may pass through sizes it will not keep; Apply tells
  // where it stands once it is done.
  if (applying_) return;
  const QSize size = area_->viewport()->size();
  const QPoint corner = area_->viewport()->mapToGlobal(QPoint(0, 0));
  const QRect outer = frameGeometry();
  if (size.width() == reportedWidth_ && size.height() == reportedHeight_ && corner == reportedCorner_ &&
      outer == reportedFrame_)
    return;
  const QPoint moved = corner - reportedCorner_;
  const bool follow = cornerKnown_ && !moved.isNull();
  reportedWidth_ = size.width();
  reportedHeight_ = size.height();
  reportedCorner_ = corner;
  cornerKnown_ = true;
  reportedFrame_ = outer;
  if (follow) FollowDocumentArea(moved);
  NoteHostCalled();
  Host()->placed(0, corner.x(), corner.y(), size.width(), size.height());
  Host()->placed(CVD_FRAME_ON_SCREEN, outer.x(), outer.y(), outer.width(), outer.height());
}

// The frame moved or sized so that its document area's corner moved: the windows that stand
// beside it keep their places from the area, as the program holds them (a window manager
// moves only the frame).
void Frame::FollowDocumentArea(QPoint moved) {
  for (auto &[id, s] : windows_) {
    if (s.tool && s.tool->isVisible()) MoveOwnWindow(s.tool, ProgramOrigin() + QPoint(s.scene.x, s.scene.y));
    // A window of text floated out of its dock: the program does not hold its place; it
    // keeps the one it has from the area.
    if (s.dock && s.dock->isFloating() && s.dock->isVisible()) MoveOwnWindow(s.dock, s.dock->pos() + moved);
  }
  for (auto &[index, pad] : pads_) PlacePadBox(&pad);
}

void Frame::MoveOwnWindow(QWidget *window, QPoint to) {
  std::vector<QPoint> &given = ownMoves_[window];
  if (!given.empty() && given.back() == to && window->pos() == to) return;
  given.push_back(to);
  if (given.size() > 8) given.erase(given.begin());
  window->move(to);
}

bool Frame::MovedByFrame(QWidget *window) {
  auto it = ownMoves_.find(window);
  if (it == ownMoves_.end()) return false;
  std::vector<QPoint> &given = it->second;
  const auto at = std::find(given.begin(), given.end(), window->pos());
  if (at == given.end()) {
    // The user's move: what the frame gave before is past.
    given.clear();
    return false;
  }
  // The places given before this one are past; this one may be told again (the toolkit
  // tells a move when asked and again when the display did it).
  given.erase(given.begin(), at);
  return true;
}

void Frame::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Frame::dropEvent(QDropEvent *event) {
  for (const QUrl &url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    NoteHostCalled();
    Host()->openFile(url.toLocalFile().toUtf8().constData());
  }
  event->acceptProposedAction();
}

void Frame::ApplyStatus(const Scene &scene) {
  if (statusField_->text() != U(scene.status)) statusField_->setText(U(scene.status));
  if (statusBar()->isVisibleTo(this) != scene.statusBarShown) statusBar()->setVisible(scene.statusBarShown);
}

void Frame::Apply(const Scene &scene) {
  applying_ = true;
  if (scene.frameTitle != frameTitle_) {
    frameTitle_ = scene.frameTitle;
    setWindowTitle(U(frameTitle_));
  }
  ApplyStatus(scene);
  ApplyMenus(scene);
  SetPadTipsShown(scene.padTips);
  ApplyPads(scene);
  ApplyWindows(scene);
  if (scene.iconArrangements != iconArrangements_) {
    iconArrangements_ = scene.iconArrangements;
    LineUpIcons(scene);
  }
  applying_ = false;
  ReportDocumentArea();
  // A window brought forward while the one in front filled the area maximised is shown
  // maximised by the area in its turn, and that one at its own size again: states taken
  // while the scene was applied, which the program hears only now (it then sizes and draws
  // the window for the whole area). Gathered first: the program answers with a new scene.
  std::vector<std::pair<CvdWindow, int>> states;
  for (const auto &[id, shown] : windows_) {
    if (!shown.sub || !shown.scene.shown) continue;
    const Qt::WindowStates now = shown.sub->windowState();
    const int state = (now & Qt::WindowMinimized) ? 1 : (now & Qt::WindowMaximized) ? 2 : 0;
    if (state != shown.scene.state) states.emplace_back(id, state);
  }
  for (const auto &[id, state] : states) {
    NoteHostCalled();
    Host()->showState(id, state);
  }
  // A window maximised while the scene was applied fills the area at the size the area gives
  // it, which the program hears only now (the sizes made by applying are not reported).
  for (auto &[id, shown] : windows_) {
    if (!shown.sub || !shown.canvas || shown.scene.state != 2 || !shown.scene.shown) continue;
    // One the area took back to its normal state meanwhile (another brought forward) is at
    // the size the toolkit remembered for it: the program puts it at its own rectangle.
    if (!(shown.sub->windowState() & Qt::WindowMaximized)) continue;
    const int w = shown.canvas->width(), h = shown.canvas->height();
    if (w <= 0 || h <= 0 || (w == shown.scene.width && h == shown.scene.height)) continue;
    NoteHostCalled();
    Host()->placed(id, 0, 0, w, h);
  }
  if (const CvdWindow next = activateAfter_) {
    activateAfter_ = 0;
    NoteHostCalled();
    Host()->activate(next);
  }
}

// ---- Windows --------------------------------------------------------------------------------

void Frame::MakeWindow(Shown *s) {
  const SceneWindow &w = s->scene;
  if (w.place == "text") {
    s->dock = new QDockWidget(U(w.title), this);
    s->dock->setObjectName(QString("window%1").arg(w.type));
    auto *inner = new QWidget(s->dock);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(2, 2, 2, 2);
    s->text = new QPlainTextEdit(inner);
    s->text->setReadOnly(true);
    layout->addWidget(s->text);
    if (w.type == 7) {
      s->line = new StatementLine(inner);
      s->line->setObjectName("statement");
      layout->addWidget(s->line);
    }
    s->dock->setWidget(inner);
    // The statements stay with the frame: their dock moves and floats but has no close box.
    if (w.type == 7) s->dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    s->dock->installEventFilter(new WindowWatch(w.id, s->dock));
    addDockWidget(Qt::BottomDockWidgetArea, s->dock);
    return;
  }
  s->canvas = new Canvas(w.id);
  if (w.place == "doc") {
    s->sub = new QMdiSubWindow;
    s->sub->setWidget(s->canvas);
    s->sub->setAttribute(Qt::WA_DeleteOnClose, false);
    s->sub->installEventFilter(new WindowWatch(w.id, s->sub));
    s->sub->setWindowIcon(ProgramIcon(IconOfWindowType(w.type)));
    // The window's menu closes it with the frame's key for that, Ctrl+F4 (Ctrl+W is Query's
    // Unselect All); its Close, the key and the close box all ask the program.
    if (QMenu *menu = s->sub->systemMenu())
      for (QAction *a : menu->actions())
        if (a->shortcut() == QKeySequence(QKeySequence::Close)) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    area_->addSubWindow(s->sub);
    CvdWindow id = w.id;
    QObject::connect(s->sub, &QMdiSubWindow::windowStateChanged, [this, id](Qt::WindowStates, Qt::WindowStates now) {
      if (applying_) return;
      const int state = (now & Qt::WindowMinimized) ? 1 : (now & Qt::WindowMaximized) ? 2 : 0;
      auto it = windows_.find(id);
      if (it == windows_.end() || it->second.scene.state == state) return;
      NoteHostCalled();
      Host()->showState(id, state);
    });
  } else {
    s->tool = new QWidget(this, Qt::Tool);
    auto *layout = new QVBoxLayout(s->tool);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(s->canvas);
    s->tool->installEventFilter(new WindowWatch(w.id, s->tool));
  }
}

void Frame::DropWindow(Shown *s) {
  if (s->sub) {
    area_->removeSubWindow(s->sub);
    delete s->sub;
  }
  ownMoves_.erase(s->tool);
  ownMoves_.erase(s->dock);
  delete s->tool;
  if (s->dock) {
    removeDockWidget(s->dock);
    delete s->dock;
  }
}

void Frame::PlaceWindow(Shown *s) {
  const SceneWindow &w = s->scene;
  if (s->sub) {
    // The program's rectangle is the client area; its frame stands around it, at its place.
    if (w.state == 0) {
      const QMargins m = DocumentBorders();
      s->sub->setGeometry(w.x, w.y, w.width + m.left() + m.right(), w.height + m.top() + m.bottom());
    } else if (w.state == 2 && s->sub->geometry() != area_->viewport()->rect()) {
      // Maximised when it was made (a window opened while the one in front is maximised),
      // the area took it out of its frame but left it at the size it was made at: it fills
      // the area as a maximised window does.
      s->sub->setGeometry(area_->viewport()->rect());
    }
  } else if (s->tool) {
    MoveOwnWindow(s->tool, ProgramOrigin() + QPoint(w.x, w.y));
    s->tool->resize(w.width, w.height);
  }
}

void Frame::LineUpIcons(const Scene &scene) {
  const QSize area = area_->viewport()->size();
  int x = 0, bottom = area.height(), rowHeight = 0;
  for (const SceneWindow &w : scene.windows) {
    auto it = windows_.find(w.id);
    if (it == windows_.end() || !it->second.sub || !w.shown || !it->second.sub->isMinimized()) continue;
    QMdiSubWindow *icon = it->second.sub;
    if (x > 0 && x + icon->width() > area.width()) {
      x = 0;
      bottom -= rowHeight;
      rowHeight = 0;
    }
    icon->move(x, bottom - icon->height());
    x += icon->width();
    rowHeight = std::max(rowHeight, icon->height());
  }
}

void Frame::BringToFront(CvdWindow id) {
  if (applying_) return;
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  if (it->second.sub && area_->activeSubWindow() != it->second.sub) area_->setActiveSubWindow(it->second.sub);
  if (it->second.canvas && !it->second.canvas->hasFocus()) it->second.canvas->setFocus(Qt::MouseFocusReason);
  front_ = id;
  NoteHostCalled();
  Host()->activate(id);
}

QPoint Frame::ProgramOrigin() const { return area_->viewport()->mapToGlobal(QPoint(0, 0)); }

QMargins Frame::DocumentBorders() {
  if (!bordersKnown_) {
    // A window of the area as the style frames it: its margins are its borders and title bar.
    QMdiSubWindow probe(area_);
    probe.setWidget(new QWidget);
    probe.ensurePolished();
    probe.resize(400, 300);
    borders_ = probe.contentsMargins();
    bordersKnown_ = true;
  }
  return borders_;
}

void Frame::ApplyWindows(const Scene &scene) {
  std::map<CvdWindow, bool> seen;
  bool madeBehind = false;   // a document window made in this scene that is not the front one
  for (const SceneWindow &w : scene.windows) {
    seen[w.id] = true;
    auto it = windows_.find(w.id);
    const bool fresh = it == windows_.end();
    if (fresh && w.id != scene.front && w.shown) madeBehind = true;
    Shown &s = windows_[w.id];
    const SceneWindow before = s.scene;
    s.scene = w;
    if (fresh) MakeWindow(&s);
    QWidget *outer = s.sub ? static_cast<QWidget *>(s.sub) : s.tool ? s.tool : static_cast<QWidget *>(s.dock);
    if (fresh || before.title != w.title) {
      outer->setWindowTitle(U(w.title));
    }
    // The show state first: a window restored from maximised or minimised takes the
    // program's rectangle after, not the one the toolkit remembered.
    if (s.sub && (fresh || before.state != w.state || before.shown != w.shown)) {
      if (!w.shown) s.sub->hide();
      else if (w.state == 1) s.sub->showMinimized();
      else if (w.state == 2) s.sub->showMaximized();
      else s.sub->showNormal();
    }
    // A shown tool window away from its place though the program holds it as before: moved
    // while the window manager had not yet framed it, its frame's corner was taken for its
    // client's. The user's moves are the program's before this scene, so it is put back; a
    // few times only, should the window manager keep it elsewhere.
    if (fresh || before.x != w.x || before.y != w.y) s.putBack = 0;
    const bool strayed = s.tool && !fresh && s.tool->isVisible() && s.putBack < 3 &&
                         s.tool->pos() != ProgramOrigin() + QPoint(w.x, w.y);
    if (strayed) ++s.putBack;
    const bool moved = fresh || strayed || before.x != w.x || before.y != w.y || before.width != w.width ||
                       before.height != w.height || before.state != w.state;
    if (!s.sub) {
      // A tool window takes its rectangle before it shows: shown first, it is mapped at the
      // size the toolkit gives an empty window, and the window manager's answer of that
      // size comes back after the program's own and is taken as the user's sizing.
      if (moved) PlaceWindow(&s);
      if (fresh || before.shown != w.shown) outer->setVisible(w.shown);
    } else if (moved) {
      PlaceWindow(&s);
    } else if (w.shown && w.state == 0 && s.sub->windowState() == Qt::WindowNoState) {
      // A window the area took back from maximised (another one maximised or brought
      // forward) returns to the place and size the toolkit remembered for it, that of a bare
      // title bar when it was never shown at its own: it is put back at the program's.
      const QMargins m = DocumentBorders();
      if (s.sub->geometry() != QRect(w.x, w.y, w.width + m.left() + m.right(), w.height + m.top() + m.bottom()))
        PlaceWindow(&s);
    }
    if (s.canvas) {
      s.canvas->SetCursorShape(w.cursor);
      s.canvas->SetBars(w);
      if (w.shown) s.canvas->Refresh();
    }
    if (s.text) {
      const char *text = Host()->windowText(w.id);
      const std::string now = text ? text : "";
      if (now != s.lastText) {
        s.lastText = now;
        s.text->setPlainText(U(now));
        s.text->verticalScrollBar()->setValue(s.text->verticalScrollBar()->maximum());
      }
    }
  }
  // The statement window shown again (Options > Show Lexaform Window): typing goes to its line.
  if (scene.statementFocus != statementFocus_) {
    statementFocus_ = scene.statementFocus;
    for (auto &[id, s] : windows_)
      if (s.line && s.dock && s.dock->isVisible()) {
        s.dock->raise();
        s.line->setFocus(Qt::OtherFocusReason);
        if (!s.line->window()->isActiveWindow()) s.line->window()->activateWindow();
      }
  }
  bool dropped = false;
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    DropWindow(&it->second);
    it = windows_.erase(it);
    dropped = true;
  }
  // The front window closed and the area brought the one before it forward, as a frame of
  // documents does: the program hears of it once this scene is applied.
  if (dropped && windows_.find(scene.front) == windows_.end())
    if (QMdiSubWindow *now = area_->activeSubWindow())
      for (const auto &[id, shown] : windows_)
        if (shown.sub == now) activateAfter_ = id;
  // A window made behind the front one took the area's activation as it showed: the front
  // window is the program's still.
  if (scene.front != front_ || madeBehind) {
    front_ = scene.front;
    auto it = windows_.find(front_);
    if (it != windows_.end() && it->second.sub && area_->activeSubWindow() != it->second.sub)
      area_->setActiveSubWindow(it->second.sub);
  }
  // The program stacks its windows otherwise than the area does (several brought forward
  // in one run, as a workspace does): the area stacks them so, the one in front last.
  std::vector<QMdiSubWindow *> wanted, shown;
  for (CvdWindow id : scene.stack)
    if (auto it = windows_.find(id); it != windows_.end() && it->second.sub && it->second.scene.shown)
      wanted.push_back(it->second.sub);
  for (QMdiSubWindow *sub : area_->subWindowList(QMdiArea::StackingOrder))
    if (std::find(wanted.begin(), wanted.end(), sub) != wanted.end()) shown.push_back(sub);
  if (shown != wanted)
    for (QMdiSubWindow *sub : wanted) sub->raise();
}

// ---- Menus --------------------------------------------------------------------------------------

namespace {

constexpr unsigned kMenuSubMenu = 0x10;
constexpr unsigned kMenuClosed = 0xFFFF;

// An item of the bar's menus highlighted, or the menus closed: the program hears it as its
// menu-select message.
void MenuSelected(unsigned command, unsigned flags) {
  const CvdHost *host = Host();
  // Not while the scene is applied (a menu that goes with the bar's old items).
  Frame *frame = TheFrame();
  if (!host || !host->menuSelect || (frame && frame->Applying())) return;
  NoteHostCalled();
  host->menuSelect(command, flags);
}

constexpr unsigned kMenuSeparator = 0x0800;
const char *const kMenuCommandProperty = "cvCommand";

// The pointer over a greyed item, a separator or a greyed sub-menu's title: the toolkit
// highlights none of them, so that the text of the item highlighted before would stay on
// the status bar; the program hears each item the pointer comes onto as the highlight all
// the same (a greyed item says what it would do). A letter key several items share goes
// to the items that can be chosen (desktop_menu_keys.h).
class MenuPointerWatch : public QObject {
 public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::KeyPress)
      return TakeMenuLetterKey(qobject_cast<QMenu *>(watched), static_cast<QKeyEvent *>(event));
    if (event->type() != QEvent::MouseMove) return false;
    auto *menu = qobject_cast<QMenu *>(watched);
    if (!menu) return false;
    QAction *action = menu->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint());
    if (!action || action == last_) return false;
    last_ = action;
    // Every item the pointer comes onto, the highlighted ones too: the toolkit does not
    // highlight an item again that it kept highlighted under a greyed one.
    if (action->isSeparator()) MenuSelected(0, kMenuSeparator);
    else if (action->menu()) MenuSelected(0, kMenuSubMenu);
    else MenuSelected(action->property(kMenuCommandProperty).toUInt(), 0);
    return false;
  }

 private:
  QPointer<QAction> last_;
};

MenuPointerWatch *BarMenuWatch() {
  static MenuPointerWatch *watch = new MenuPointerWatch;
  return watch;
}

}  // namespace

void Frame::ApplyMenus(const Scene &scene) {
  // The structure (what the items are); their states are applied in place.
  std::string key;
  for (const SceneMenuItem &m : scene.menu)
    key += std::to_string(m.depth) + m.kind + std::to_string(m.command) + "/" + std::to_string(m.itemId) +
           (m.checkable ? "c" : "") + m.text + "\t" + m.keys + "\n";
  if (key != menuKey_) {
    menuKey_ = key;
    menuBar()->clear();
    menuActions_.clear();
    menuItems_ = scene.menu;
    std::vector<QMenu *> stack;
    for (const SceneMenuItem &m : scene.menu) {
      while (static_cast<int>(stack.size()) > m.depth) stack.pop_back();
      QAction *action = nullptr;
      if (m.kind == "sub") {
        const bool top = stack.empty();
        QMenu *menu = top ? menuBar()->addMenu(U(m.text)) : stack.back()->addMenu(U(m.text));
        stack.push_back(menu);
        menu->installEventFilter(BarMenuWatch());
        action = menu->menuAction();
        // The status bar says what the highlighted item does; a bar's menu closing (before
        // the chosen item's command runs) gives the panes back.
        if (top)
          QObject::connect(menu, &QMenu::aboutToHide, [] { MenuSelected(0, kMenuClosed); });
        else
          QObject::connect(action, &QAction::hovered, [] { MenuSelected(0, kMenuSubMenu); });
      } else if (stack.empty()) {
        action = menuBar()->addAction(U(m.text));
      } else if (m.kind == "sep") {
        action = stack.back()->addSeparator();
      } else {
        action = stack.back()->addAction(U(m.text));
        if (!m.keys.empty()) {
          action->setShortcut(QKeySequence(U(m.keys)));
          action->setShortcutContext(Qt::ApplicationShortcut);
        }
        const unsigned command = m.command, itemId = m.itemId;
        action->setProperty(kMenuCommandProperty, command);
        QObject::connect(action, &QAction::triggered, [command, itemId] {
          NoteHostCalled();
          Host()->command(command, itemId);
        });
        QObject::connect(action, &QAction::hovered, [command] { MenuSelected(command, 0); });
      }
      menuActions_.push_back(action);
    }
  }
  for (std::size_t i = 0; i < scene.menu.size() && i < menuActions_.size(); ++i) {
    const SceneMenuItem &m = scene.menu[i];
    QAction *a = menuActions_[i];
    if (m.kind == "sep") continue;
    if (a->isEnabled() != m.enabled) a->setEnabled(m.enabled);
    const bool checkable = m.checkable || m.checked;
    if (a->isCheckable() != checkable) a->setCheckable(checkable);
    if (checkable && a->isChecked() != m.checked) a->setChecked(m.checked);
  }
  menuItems_ = scene.menu;
}

// ---- ButtonPads -----------------------------------------------------------------------------------

void Frame::ApplyPads(const Scene &scene) {
  std::map<int, bool> seen;
  for (const ScenePad &p : scene.pads) {
    seen[p.index] = true;
    std::string key = p.title;
    for (const SceneButton &b : p.buttons)
      key.append("|").append(std::to_string(b.kind)).append(":").append(std::to_string(b.icon)).append(":").append(b.tooltip);
    Pad &pad = pads_[p.index];
    if (pad.key != key) {
      if (pad.bar) {
        removeToolBar(pad.bar);
        delete pad.bar;
      }
      pad.key = key;
      pad.actions.clear();
      pad.docked = p.docked;
      pad.bar = new QToolBar(U(p.title), this);
      pad.bar->setObjectName(U("pad:" + p.title));
      pad.bar->setIconSize(QSize(18, 16));
      const int padIndex = p.index;
      for (const SceneButton &b : p.buttons) {
        if (b.kind == 8) {
          pad.actions.push_back(pad.bar->addSeparator());
          continue;
        }
        CvdIcon icon{};
        QIcon shown;
        if (Host()->icon(b.icon, &icon) && icon.pixels) {
          QImage image(icon.width, icon.height, QImage::Format_ARGB32);
          for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x) {
              const std::uint32_t c = icon.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width) +
                                                  static_cast<std::size_t>(x)];
              image.setPixel(x, y, c == icon.ground ? 0u : (0xFF000000u | c));
            }
          shown = QIcon(QPixmap::fromImage(image));
        }
        QAction *a = pad.bar->addAction(shown, U(b.tooltip));
        a->setToolTip(U(b.tooltip));
        a->setStatusTip(U(b.status));
        a->setCheckable(b.kind == 2 || b.kind == 4);
        const int index = b.index;
        QObject::connect(a, &QAction::triggered, [padIndex, index, a] {
          // The program says what the button shows next.
          if (a->isCheckable()) a->setChecked(!a->isChecked());
          PressPadButtonAsClicked(padIndex, index);
        });
        pad.actions.push_back(a);
        if (QWidget *button = pad.bar->widgetForAction(a)) WatchPadButton(button, padIndex, index);
      }
      // A right click on the pad is the program's (the Toolbars dialog), not the toolkit's menu.
      pad.bar->setContextMenuPolicy(Qt::PreventContextMenu);
      // Docked, the bar moves along the tool bar area; it floats when the program floats
      // the pad (the Toolbars dialog, Alter ButtonPad Float), as the window below.
      pad.bar->setFloatable(false);
      // Floating: a tool window of the same buttons, standing where the program lays them
      // out in rows for the pad's width; its border sizes the pad, in whole buttons.
      ownMoves_.erase(pad.box);
      delete pad.box;
      pad.boxButtons.clear();
      pad.box = new QWidget(this, Qt::Tool);
      pad.box->setWindowTitle(U(p.title));
      pad.box->installEventFilter(new PadBoxWatch(padIndex, pad.box));
      for (QAction *a : pad.actions) {
        if (a->isSeparator()) {
          pad.boxButtons.push_back(nullptr);
          continue;
        }
        auto *button = new QToolButton(pad.box);
        button->setDefaultAction(a);
        button->setIconSize(QSize(18, 16));
        button->setAutoRaise(true);
        pad.boxButtons.push_back(button);
        WatchPadButton(button, padIndex, static_cast<int>(pad.boxButtons.size()) - 1);
      }
      QObject::connect(pad.bar, &QToolBar::visibilityChanged, [this, padIndex](bool visible) {
        if (applying_) return;
        auto it = pads_.find(padIndex);
        if (it == pads_.end() || !it->second.bar || it->second.bar->isVisible() != visible) return;
        NoteHostCalled();
        Host()->padShown(padIndex, visible ? 1 : 0);
      });
      // In the frame's tool bar area while the pad is docked.
      addToolBar(Qt::TopToolBarArea, pad.bar);
    }
    pad.scene = p;
    pad.docked = p.docked;
    pad.bar->setVisible(p.shown && p.docked);
    PlacePadBox(&pad);
    for (const SceneButton &b : p.buttons) {
      if (b.index < 0 || b.index >= static_cast<int>(pad.actions.size())) continue;
      QAction *a = pad.actions[static_cast<std::size_t>(b.index)];
      if (a->isSeparator()) continue;
      if (a->isEnabled() != b.enabled) a->setEnabled(b.enabled);
      if (a->isCheckable() && a->isChecked() != b.checked) a->setChecked(b.checked);
    }
  }
  for (auto it = pads_.begin(); it != pads_.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.bar) {
      removeToolBar(it->second.bar);
      delete it->second.bar;
    }
    ownMoves_.erase(it->second.box);
    delete it->second.box;
    it = pads_.erase(it);
  }
}

void Frame::PadBoxPlaced(int padIndex) {
  auto it = pads_.find(padIndex);
  if (it == pads_.end() || !it->second.box || !it->second.box->isVisible()) return;
  const ScenePad &p = it->second.scene;
  if (p.docked || !p.window) return;
  const QPoint at = it->second.box->pos() - ProgramOrigin();
  const QSize size = it->second.box->size();
  if (at == QPoint(p.x, p.y) && size == QSize(p.width, p.height)) return;
  NoteHostCalled();
  Host()->placed(p.window, at.x(), at.y(), size.width(), size.height());
}

// The floating pad's window where the program has it, each button at its place in the rows.
void Frame::PlacePadBox(Pad *pad) {
  if (!pad->box) return;
  const ScenePad &p = pad->scene;
  const bool floating = p.shown && !p.docked && p.width > 0 && p.height > 0;
  if (!floating) {
    if (pad->box->isVisible()) pad->box->hide();
    return;
  }
  for (const SceneButton &b : p.buttons) {
    if (b.index < 0 || b.index >= static_cast<int>(pad->boxButtons.size())) continue;
    QWidget *button = pad->boxButtons[static_cast<std::size_t>(b.index)];
    if (!button) continue;
    const QRect at(b.rect[0], b.rect[1], b.rect[2] - b.rect[0], b.rect[3] - b.rect[1]);
    if (at.isEmpty()) {
      button->hide();
      continue;
    }
    if (button->geometry() != at) button->setGeometry(at);
    button->show();
  }
  // From the document area's corner, as the program counts a tool window's place.
  const QPoint corner = ProgramOrigin() + QPoint(p.x, p.y);
  if (pad->box->pos() != corner) MoveOwnWindow(pad->box, corner);
  if (pad->box->size() != QSize(p.width, p.height)) pad->box->resize(p.width, p.height);
  if (!pad->box->isVisible()) pad->box->show();
}

bool Frame::PadButtonTarget(int padIndex, int index, CvdWindow *window, int rect[4]) const {
  auto it = pads_.find(padIndex);
  if (it == pads_.end() || !it->second.scene.window) return false;
  for (const SceneButton &b : it->second.scene.buttons)
    if (b.index == index) {
      *window = it->second.scene.window;
      for (int i = 0; i < 4; ++i) rect[i] = b.rect[i];
      return b.rect[2] > b.rect[0] && b.rect[3] > b.rect[1];
    }
  return false;
}

bool Frame::IsMenuShortcut(const QKeySequence &keys) const {
  for (const QAction *a : menuActions_)
    if (a && !a->shortcut().isEmpty() && a->shortcut().matches(keys) == QKeySequence::ExactMatch) return true;
  return false;
}

// ---- What the tests read ----------------------------------------------------------------------------

namespace {
void DumpMenu(const QMenu *menu, int depth, std::ostringstream &out) {
  for (QAction *a : menu->actions()) {
    out << "menu\t" << depth << '\t';
    if (a->isSeparator()) {
      out << "-\n";
      continue;
    }
    out << a->text().toStdString() << '\t' << (a->isEnabled() ? "enabled" : "disabled") << '\t'
        << (a->isChecked() ? "checked" : "") << '\t' << a->shortcut().toString().toStdString() << '\n';
    if (a->menu()) DumpMenu(a->menu(), depth + 1, out);
  }
}
}  // namespace

std::string Frame::Dump() const {
  std::ostringstream out;
  out << "frame\t" << windowTitle().toStdString() << '\t' << (isVisible() ? "shown" : "hidden") << '\n';
  out << "status\t" << statusField_->text().toStdString() << '\t' << statusBar()->currentMessage().toStdString()
      << (statusBar()->isVisibleTo(this) ? "" : "\thidden") << '\n';
  for (QAction *a : menuBar()->actions()) {
    out << "menu\t0\t" << a->text().toStdString() << '\t' << (a->isEnabled() ? "enabled" : "disabled") << "\t\t\n";
    if (a->menu()) DumpMenu(a->menu(), 1, out);
  }
  if (const QAction *open = menuBar()->activeAction(); open && open->menu() && open->menu()->isVisible())
    out << "open menu\t" << open->text().toStdString() << '\n';
  for (const auto &[index, pad] : pads_) {
    const bool floating = pad.box && pad.box->isVisible();
    out << "pad\t" << pad.bar->windowTitle().toStdString() << '\t'
        << (pad.bar->isVisible() || floating ? "shown" : "hidden") << '\t' << (floating ? "floating" : "docked");
    if (floating) {
      // The window's size and its buttons' rows: how many stand on its first row.
      int first = 0, top = -1;
      for (QWidget *b : pad.boxButtons)
        if (b && b->isVisibleTo(pad.box)) {
          if (top < 0) top = b->y();
          if (b->y() == top) ++first;
        }
      out << '\t' << pad.box->width() << 'x' << pad.box->height() << "\trow " << first;
    }
    out << '\n';
    for (QAction *a : pad.actions) {
      if (a->isSeparator()) continue;
      out << "button\t" << a->toolTip().toStdString() << '\t' << (a->isEnabled() ? "enabled" : "disabled") << '\t'
          << (a->isChecked() ? "checked" : "") << '\t' << (a->icon().isNull() ? "no icon" : "icon") << '\n';
    }
  }
  for (const auto &[id, s] : windows_) {
    QWidget *outer = s.sub ? static_cast<QWidget *>(s.sub) : s.tool ? s.tool : static_cast<QWidget *>(s.dock);
    out << "window\t" << id << '\t' << s.scene.type << '\t' << outer->windowTitle().toStdString() << '\t'
        << (outer->isVisible() ? "shown" : "hidden");
    if (s.canvas) out << '\t' << s.canvas->width() << 'x' << s.canvas->height() << "\tcursor " << s.canvas->CursorName();
    if (s.canvas && s.canvas->PictureBehind()) out << "\tpicture behind";
    if (s.sub && area_->activeSubWindow() == s.sub) out << "\tactive";
    if (s.line && s.line->window()->focusWidget() == s.line) out << "\tfocus";
    if (s.sub && s.sub->isMinimized()) out << "\tminimised";
    if (s.sub) {
      const QRect r = s.sub->geometry();
      out << "\tat " << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height();
    }
    out << '\n';
    if (s.canvas && !s.canvas->BarsText().empty()) out << "bars\t" << id << '\t' << s.canvas->BarsText().substr(1) << '\n';
    // A text window's lines, each break shown as "\n".
    if (s.text) out << "text\t" << id << '\t' << s.text->toPlainText().replace('\n', "\\n").toStdString() << '\n';
  }
  // The document windows as the area stacks them, the one behind the others first.
  out << "stacked";
  for (QMdiSubWindow *sub : area_->subWindowList(QMdiArea::StackingOrder))
    for (const auto &[id, s] : windows_)
      if (s.sub == sub) out << '\t' << id;
  out << '\n';
  const QSize area = area_->viewport()->size();
  out << "documents\t" << area.width() << ' ' << area.height() << '\n';
  return out.str();
}

bool Frame::Trigger(const std::string &what) {
  // "menu TEXT/TEXT/...": the item of the menu bar by its path (texts without their '&').
  // "button PAD/TIP": a ButtonPad's button by its tooltip. "type LINE": a statement typed.
  auto plain = [](const QString &t) { return t.section('\t', 0, 0).remove('&').toStdString(); };
  if (what.rfind("padsize ", 0) == 0) {
    // "padsize W H TITLE": a floating pad's window sized as the window manager's border does.
    std::istringstream in(what.substr(8));
    int w = 0, h = 0;
    std::string title;
    in >> w >> h;
    std::getline(in, title);
    if (!title.empty() && title[0] == ' ') title.erase(0, 1);
    for (auto &[index, pad] : pads_)
      if (pad.box && pad.box->isVisible() && pad.scene.title == title && w > 0 && h > 0) {
        pad.box->resize(w, h);
        return true;
      }
    return false;
  }
  if (what.rfind("menu ", 0) == 0) {
    QStringList path = U(what.substr(5)).split('/');
    QList<QAction *> actions = menuBar()->actions();
    for (int i = 0; i < path.size(); ++i) {
      QAction *found = nullptr;
      for (QAction *a : actions)
        if (!a->isSeparator() && plain(a->text()) == path[i].toStdString()) found = a;
      if (!found) return false;
      if (i + 1 == path.size()) {
        if (!found->isEnabled()) return false;
        found->trigger();
        return true;
      }
      if (!found->menu()) return false;
      actions = found->menu()->actions();
    }
    return false;
  }
  if (what.rfind("menumove ", 0) == 0) {
    // "menumove TEXT/TEXT/...": the bar's menu of the first text opened (the pointer on its
    // title) and the pointer moved onto the item of the path in it, as the display sends
    // the move; greyed items and separators ("-") included.
    QStringList path = U(what.substr(9)).split('/');
    QList<QAction *> actions = menuBar()->actions();
    QMenu *menu = nullptr;
    QAction *found = nullptr;
    for (int i = 0; i < path.size(); ++i) {
      found = nullptr;
      int separators = 0;
      for (QAction *a : actions) {
        if (a->isSeparator() && path[i] == "-" && ++separators == 1) found = a;
        else if (!a->isSeparator() && plain(a->text()) == path[i].toStdString()) found = a;
      }
      if (!found) return false;
      if (i + 1 == path.size()) break;
      if (!found->menu()) return false;
      menu = found->menu();
      actions = menu->actions();
    }
    if (!menu) return false;
    if (!menu->isVisible()) menu->popup(mapToGlobal(QPoint(0, 0)));
    const QPoint at = menu->actionGeometry(found).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(menu->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
    return true;
  }
  if (what.rfind("hover ", 0) == 0 || what.rfind("menuclose ", 0) == 0) {
    // "hover TEXT/TEXT/...": the item of the bar's menus highlighted, as the pointer or the
    // arrow keys do. "menuclose TEXT": the bar's menu closed.
    const bool close = what[0] == 'm';
    QStringList path = U(what.substr(close ? 10 : 6)).split('/');
    QList<QAction *> actions = menuBar()->actions();
    for (int i = 0; i < path.size(); ++i) {
      QAction *found = nullptr;
      for (QAction *a : actions)
        if (!a->isSeparator() && plain(a->text()) == path[i].toStdString()) found = a;
      if (!found) return false;
      if (i + 1 == path.size()) {
        if (!close) {
          found->hover();
        } else {
          if (!found->menu()) return false;
          Q_EMIT found->menu()->aboutToHide();
        }
        return true;
      }
      if (!found->menu()) return false;
      actions = found->menu()->actions();
    }
    return false;
  }
  if (what.rfind("bardrag ", 0) == 0) {
    // "bardrag WINDOW vertical|horizontal X1 Y1 X2 Y2": the left button pressed on the
    // window's scroll bar at x1, y1 of the bar, moved to x2, y2 and released there.
    std::istringstream in(what.substr(8));
    long long id = 0;
    std::string which;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    in >> id >> which >> x1 >> y1 >> x2 >> y2;
    Canvas *canvas = CanvasOf(static_cast<CvdWindow>(id));
    QScrollBar *bar = canvas ? canvas->Bar(which == "vertical") : nullptr;
    if (!bar || bar->isHidden() || in.fail()) return false;
    auto send = [bar](QEvent::Type type, int x, int y, Qt::MouseButtons held) {
      const QPointF at(x, y);
      QMouseEvent e(type, at, bar->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                    Qt::NoModifier);
      QApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, x1, y1, Qt::LeftButton);
    if (x1 != x2 || y1 != y2) send(QEvent::MouseMove, x2, y2, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, x2, y2, Qt::NoButton);
    // As on the display: the loop that took the press goes on with what it posted (the bar
    // repainted pressed and released) before the program looks at the scene again.
    QApplication::processEvents();
    return true;
  }
  if (what.rfind("windowtip ", 0) == 0) {
    // "windowtip WINDOW X Y TEXT": the pointer rests at x, y of a window: true when the
    // tooltip shows the text.
    std::istringstream in(what.substr(10));
    long long id = 0;
    int x = 0, y = 0;
    std::string text;
    in >> id >> x >> y;
    std::getline(in, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    Canvas *canvas = CanvasOf(static_cast<CvdWindow>(id));
    if (!canvas) return false;
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, QPoint(x, y), canvas->mapToGlobal(QPoint(x, y)));
    QApplication::sendEvent(canvas, &help);
    return !canvas->ShownTip().isEmpty() && canvas->ShownTip() == U(text) && QToolTip::text() == U(text);
  }
  if (what.rfind("tip ", 0) == 0) {
    // "tip PAD/TIP": the pointer rests on the button: true when its tooltip shows.
    const std::string rest = what.substr(4);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    for (const auto &[index, pad] : pads_) {
      if (pad.bar->windowTitle().toStdString() != rest.substr(0, slash)) continue;
      for (QAction *a : pad.actions) {
        QWidget *button = a->isSeparator() ? nullptr : pad.bar->widgetForAction(a);
        if (!button || a->toolTip().toStdString() != rest.substr(slash + 1)) continue;
        QToolTip::hideText();
        const QPoint at = button->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() && QToolTip::text() == a->toolTip();
      }
    }
    return false;
  }
  if (what.rfind("button ", 0) == 0) {
    const std::string rest = what.substr(7);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    for (const auto &[index, pad] : pads_) {
      if (pad.bar->windowTitle().toStdString() != rest.substr(0, slash)) continue;
      for (QAction *a : pad.actions)
        if (!a->isSeparator() && a->toolTip().toStdString() == rest.substr(slash + 1) && a->isEnabled()) {
          a->trigger();
          return true;
        }
    }
    return false;
  }
  if (what.rfind("click ", 0) == 0 || what.rfind("rightclick ", 0) == 0) {
    // "click PAD/TIP", "rightclick PAD/TIP": the pointer pressed and released on the button.
    const bool right = what[0] == 'r';
    const std::string rest = what.substr(right ? 11 : 6);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    for (const auto &[index, pad] : pads_) {
      if (pad.bar->windowTitle().toStdString() != rest.substr(0, slash)) continue;
      for (QAction *a : pad.actions) {
        QWidget *button = a->isSeparator() ? nullptr : pad.bar->widgetForAction(a);
        if (!button || a->toolTip().toStdString() != rest.substr(slash + 1)) continue;
        const QPointF middle(button->width() / 2.0, button->height() / 2.0);
        const Qt::MouseButton which = right ? Qt::RightButton : Qt::LeftButton;
        QMouseEvent press(QEvent::MouseButtonPress, middle, button->mapToGlobal(middle), which, which, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, middle, button->mapToGlobal(middle), which, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        return true;
      }
    }
    return false;
  }
  if (what.rfind("type ", 0) == 0) {
    for (auto &[id, s] : windows_) {
      if (!s.line) continue;
      s.line->setText(U(what.substr(5)));
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
      QApplication::sendEvent(s.line, &enter);
      return true;
    }
    return false;
  }
  if (what.rfind("drop ", 0) == 0) {
    // "drop PATH": a file of a file manager dropped on the frame.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(U(what.substr(5)))});
    const QPointF at(width() / 2.0, height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(this, &enter);
    const bool accepted = enter.isAccepted();
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    if (accepted) QApplication::sendEvent(this, &drop);
    delete data;
    return accepted;
  }
  if (what.rfind("closebox ", 0) == 0 || what.rfind("closekeys ", 0) == 0) {
    // "closebox WINDOW": the close box of a document window clicked. "closekeys WINDOW KEYS":
    // true when the Close of the window's menu shows the keys and the window has an icon.
    const bool box = what[5] == 'b';
    std::istringstream in(what.substr(box ? 9 : 10));
    long long id = 0;
    std::string keys;
    in >> id >> keys;
    auto it = windows_.find(static_cast<CvdWindow>(id));
    if (it == windows_.end() || !it->second.sub) return false;
    QMdiSubWindow *sub = it->second.sub;
    if (box) {
      sub->close();
      return true;
    }
    bool shown = false;
    if (QMenu *menu = sub->systemMenu())
      for (QAction *a : menu->actions())
        if (a->text().remove('&') == "Close" && a->shortcut().toString().toStdString() == keys) shown = true;
    return shown && !sub->windowIcon().isNull();
  }
  if (what.rfind("minimise ", 0) == 0 || what.rfind("restore ", 0) == 0) {
    // "minimise WINDOW", "restore WINDOW": the box of a document window's title bar (an
    // icon's restore box) clicked.
    const bool minimise = what[0] == 'm';
    auto it = windows_.find(static_cast<CvdWindow>(std::atoll(what.c_str() + (minimise ? 9 : 8))));
    if (it == windows_.end() || !it->second.sub) return false;
    if (minimise) it->second.sub->showMinimized();
    else it->second.sub->showNormal();
    return true;
  }
  if (what.rfind("titleclick ", 0) == 0) {
    // "titleclick WINDOW": the left button pressed and released on the middle of a document
    // window's title bar (an icon's name).
    auto it = windows_.find(static_cast<CvdWindow>(std::atoll(what.c_str() + 11)));
    if (it == windows_.end() || !it->second.sub) return false;
    QMdiSubWindow *sub = it->second.sub;
    const QPointF at(sub->width() / 2.0, std::max(1, sub->contentsMargins().top() / 2));
    for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent e(type, at, sub->mapToGlobal(at), button,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(sub, &e);
    }
    return true;
  }
  if (what.rfind("boxclick ", 0) == 0) {
    // "boxclick WINDOW min|max|restore|close": the pointer moved onto a box of a document
    // window's title bar in one move, as a quick hand moves it, pressed and released there.
    std::istringstream in(what.substr(9));
    long long id = 0;
    std::string which;
    in >> id >> which;
    auto it = windows_.find(static_cast<CvdWindow>(id));
    if (in.fail() || it == windows_.end() || !it->second.sub) return false;
    QMdiSubWindow *sub = it->second.sub;
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = static_cast<int>(sub->windowState());
    bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
    const QStyle::SubControl box = which == "min"       ? QStyle::SC_TitleBarMinButton
                                   : which == "max"     ? QStyle::SC_TitleBarMaxButton
                                   : which == "restore" ? QStyle::SC_TitleBarNormalButton
                                                        : QStyle::SC_TitleBarCloseButton;
    const QRect r = sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, box, sub);
    if (r.isEmpty()) return false;
    const QPointF at = QRectF(r).center();
    for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, sub->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(sub, &e);
    }
    return true;
  }
  if (what.rfind("windowmove ", 0) == 0) {
    // "windowmove WINDOW X Y": a document window (an icon) dragged by its title bar to x, y
    // of the area.
    std::istringstream in(what.substr(11));
    long long id = 0;
    int x = 0, y = 0;
    in >> id >> x >> y;
    auto it = windows_.find(static_cast<CvdWindow>(id));
    if (in.fail() || it == windows_.end() || !it->second.sub) return false;
    it->second.sub->move(x, y);
    return true;
  }
  if (what == "close") {
    QCloseEvent e;
    QApplication::sendEvent(this, &e);
    return true;
  }
  return false;
}

}  // namespace cvd
