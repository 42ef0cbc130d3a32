// The desktop module's own parts: the scene read from the host, the frame and its widgets,
// and the conversion of the display's input (desktop_input.cpp).
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QMargins>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_abi.h"

class QAction;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QScrollBar;
class QToolBar;
class QKeyEvent;
class QKeySequence;
class QMouseEvent;
class QWheelEvent;

namespace cvd {

const CvdHost *Host();
// The host was called: whatever the program did may have changed the scene.
void NoteHostCalled();

// ---- The scene, as the host describes it -------------------------------------------------------
struct SceneWindow {
  CvdWindow id = 0;
  int type = 0;
  std::string place;  // "doc", "tool", "text"
  int x = 0, y = 0, width = 0, height = 0;
  bool shown = false;
  int state = 0;
  int cursor = 0;
  std::string title;
  // The window's scroll bars ([0] horizontal, [1] vertical): minimum, maximum, position,
  // page, shown.
  bool hasBars = false;
  int bars[2][5] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
};
struct SceneMenuItem {
  int depth = 0;
  std::string kind;  // "item", "sub", "sep"
  unsigned command = 0, itemId = 0;
  bool enabled = true, checked = false, checkable = false;
  std::string text, keys;
};
struct SceneButton {
  int index = 0, kind = 0, icon = 0;
  bool enabled = true, checked = false;
  std::string tooltip, status;
  int rect[4] = {0, 0, 0, 0};  // in the pad's window (client pixels)
};
struct ScenePad {
  int index = 0;
  bool shown = false, docked = true;
  int x = 0, y = 0;           // the floating window's place in the frame's client pixels
  int width = 0, height = 0;  // and its size, the buttons laid out in rows for it
  std::string title;
  CvdWindow window = 0;  // the pad's window, which the clicks on its buttons reach
  std::vector<SceneButton> buttons;
};
struct Scene {
  std::string frameTitle, status;
  CvdWindow front = 0;
  // The document windows as the program stacks them, the one behind the others first.
  std::vector<CvdWindow> stack;
  bool ending = false;  // the run was asked to end
  bool padTips = true;  // the ButtonPads' buttons show their tooltips
  bool statusBarShown = true;  // Options > Hide Status Bar hides it
  int iconArrangements = 0;    // Window > Arrange Icons: the icons lined up when it moves
  int statementFocus = 0;      // the statement window shown anew: its line takes the focus
  std::vector<SceneWindow> windows;
  std::vector<SceneMenuItem> menu;
  std::vector<ScenePad> pads;
};
Scene ReadScene(const char *text);
// Whether the run was asked to end; a modal window given closes itself once it was (its
// default answer given), so that the end is not held up by a box nobody answers.
bool IsRunEnding();
void CloseWhenTheRunEnds(QWidget *modal);
// While a modal loop of the module's own runs (for the life of the value, around its exec):
// the program knows it is in one, and what comes on its watched descriptors (the bus) is
// served a few times a second, so that a caller is answered while the box waits for the user.
class ModalLoop {
 public:
  ModalLoop();
  ~ModalLoop();
  ModalLoop(const ModalLoop &) = delete;
  ModalLoop &operator=(const ModalLoop &) = delete;

 private:
  std::unique_ptr<QTimer> timer_;
};

// ---- Input -----------------------------------------------------------------------------------
// The framework's key code of a key the display gives (0: none), and the input records of
// the display's events in a window's client pixels.
int FrameworkKeyOf(const QKeyEvent *event);
CvdInput MouseInput(const QMouseEvent *event, int kind);
CvdInput WheelInput(const QWheelEvent *event);
CvdInput KeyInput(const QKeyEvent *event, int key);
// Hands an input to the window (1 when something took it).
int Deliver(CvdWindow window, const CvdInput &input);
// Whether the ButtonPads' buttons show their tooltips (the user's setting, from the scene).
void SetPadTipsShown(bool shown);
bool PadTipsShown();
// The pointer on a ButtonPad's button goes to the pad's window, at the button's place there;
// its tooltip shows when the user's setting says so.
void WatchPadButton(QWidget *button, int pad, int index);
// A button pressed without the pointer (its keys, the tests): a click in its middle.
void PressPadButtonAsClicked(int pad, int index);

// ---- A window's picture -------------------------------------------------------------------------
class Canvas : public QWidget {
 public:
  explicit Canvas(CvdWindow id, QWidget *parent = nullptr);
  CvdWindow id() const { return id_; }
  // Asks for a repaint when the program's picture changed since it was last shown.
  void Refresh();
  // Whether the widget shows an older picture than the program's (and no repaint of the
  // whole is asked for).
  bool PictureBehind() const;
  // The picture as shown (0x00RRGGBB).
  bool Grab(std::vector<std::uint32_t> *out, int *width, int *height);
  void SetCursorShape(int cursor);
  std::string CursorName() const;
  // The program's scroll bars of the window, over the strips its picture leaves for them.
  void SetBars(const SceneWindow &scene);
  std::string BarsText() const;
  QScrollBar *Bar(bool vertical) const { return bars_[vertical ? 1 : 0]; }
  // The text of the tooltip last shown over the window (empty: none shows).
  const QString &ShownTip() const { return tip_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void tabletEvent(QTabletEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool event(QEvent *event) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the window

 private:
  void PlaceBars();
  bool PaintsWhole(const QPaintEvent *event) const;
  CvdWindow id_;
  QScrollBar *bars_[2] = {nullptr, nullptr};
  // The program's picture the whole widget shows, or is asked to show by a repaint.
  std::uint32_t wholeSerial_ = 0;
  int cursor_ = -1;
  QString tip_;
};

// ---- The frame ----------------------------------------------------------------------------------
class Frame : public QMainWindow {
 public:
  Frame();
  void Apply(const Scene &scene);
  // Only the scene's status bar: while a popup menu of the module's own holds the program,
  // what the highlighted item does is shown without the rest of the scene applied.
  void ApplyStatus(const Scene &scene);
  std::string Dump() const;
  Canvas *CanvasOf(CvdWindow id) const;
  bool Trigger(const std::string &what);
  void ShowStatus(const QString &text);
  void SetApplying(bool on) { applying_ = on; }
  // Where a click on a pad's button goes: the pad's window and the button's rectangle there.
  bool PadButtonTarget(int pad, int index, CvdWindow *window, int rect[4]) const;
  // Whether the keys are the accelerator of an item of the menu bar.
  bool IsMenuShortcut(const QKeySequence &keys) const;
  bool Applying() const { return applying_; }
  // The user moved or sized a floating pad's window (the window manager's border): the
  // program lays the pad out for it.
  void PadBoxPlaced(int pad);
  // The window made the front one by the user (a click on it): shown active, and the
  // program's front window.
  void BringToFront(CvdWindow id);
  // What a document window's frame adds around its client area (borders, title bar).
  QMargins DocumentBorders();
  // The origin of the program's coordinates on the screen: the document area's corner. A tool
  // window's place is given from there, and its moves are told from there.
  QPoint ProgramOrigin() const;
  // Whether the toolkit's news of a top-level window's move is of a place the frame gave it
  // itself (following the program or the document area), not a move by the user. Such news
  // may come late, after the frame moved on: told to the program from where the area stands
  // then, it would shift the window.
  bool MovedByFrame(QWidget *window);
  // Brought before the user: shown again when minimised, raised, given the focus.
  void Raise();

 protected:
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  bool eventFilter(QObject *object, QEvent *event) override;

 private:
  // Alt and a menu title's underlined letter typed in the frame or one of its tool windows:
  // that menu opened; false when no title of the bar has the letter.
  bool OpenMenuOfMnemonic(const QKeyEvent *key);
  struct Shown {
    SceneWindow scene;
    QMdiSubWindow *sub = nullptr;   // document windows
    QWidget *tool = nullptr;        // tool windows (floating)
    QDockWidget *dock = nullptr;    // windows of text
    QPlainTextEdit *text = nullptr;
    QLineEdit *line = nullptr;
    Canvas *canvas = nullptr;
    std::string lastText;
    int putBack = 0;  // times a tool window was put back at its place since the program moved it
  };
  struct Pad {
    QToolBar *bar = nullptr;   // docked: in the frame's tool bar area
    QWidget *box = nullptr;    // floating: a tool window of the buttons in their rows
    std::vector<QWidget *> boxButtons;  // the box's buttons, by the pad's button index
    std::vector<QAction *> actions;
    std::string key;  // what the bar was built from
    bool docked = true;
    ScenePad scene;
  };
  void ApplyWindows(const Scene &scene);
  void ApplyMenus(const Scene &scene);
  void ApplyPads(const Scene &scene);
  void PlacePadBox(Pad *pad);
  void MakeWindow(Shown *shown);
  void DropWindow(Shown *shown);
  void PlaceWindow(Shown *shown);
  // The icons of the minimised windows lined up along the foot of the area, each at its own
  // size, from the left and a row above another, in the order of the scene's windows.
  void LineUpIcons(const Scene &scene);
  void ReportDocumentArea();
  // The windows that stand on the screen beside the frame (tool windows, floating pads and
  // windows of text) kept at their places from the document area after its corner moved.
  void FollowDocumentArea(QPoint moved);
  // A top-level window of the frame moved by the frame; the place is kept to know its news.
  void MoveOwnWindow(QWidget *window, QPoint to);

  QMdiArea *area_ = nullptr;
  QLabel *statusField_ = nullptr;
  std::map<CvdWindow, Shown> windows_;
  std::map<int, Pad> pads_;
  std::string menuKey_;
  std::vector<QAction *> menuActions_;  // in the scene's order of items
  std::vector<SceneMenuItem> menuItems_;
  std::string frameTitle_;
  CvdWindow front_ = 0;
  CvdWindow activateAfter_ = 0;  // the window the area brought forward when the front one went
  bool applying_ = false;
  int iconArrangements_ = 0;
  int statementFocus_ = 0;
  int reportedWidth_ = -1, reportedHeight_ = -1;
  QPoint reportedCorner_{-1, -1};
  bool cornerKnown_ = false;
  std::map<QWidget *, std::vector<QPoint>> ownMoves_;  // the last places the frame gave each window
  QRect reportedFrame_;
  bool bordersKnown_ = false;
  QMargins borders_;
};

Frame *TheFrame();

}  // namespace cvd
