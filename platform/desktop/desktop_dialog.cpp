// The program's dialogs on the display. The host describes every dialog it shows as lines
// of text (CvdHost.describeDialogs):
//   dialog  obj parent modal units template l t r b visible title
//   control obj id class l t r b style enabled visible checked min max pos focus text drawn
//           selStart selEnd                     (an edit's selection, in bytes of its UTF-8 text)
//   item    selected text                         (the items of the control above)
//   tabs    stop stop ...                         (a list's column stops, dialog units)
//   node    handle parent expanded text           (the tree items of the control above)
//   panel   obj template width height title       (a tool window's controls, client pixels)
// texts in UTF-8 with \\, \t and \n escaped. Each dialog becomes a window (a page shown
// inside another dialog, a child of that dialog's window) whose widgets stand at the
// template's rectangles converted by the dialog font's metrics: the resource file's
// templates are drawn for a dialog font of 6 pixels average width and 13 pixels a line, the
// programs' dialogs are in dialog units (4 a character's width, 8 a line's height).
// A panel's controls stand over the picture of the frame's tool window (an image
// registration or adjustment window) at their own pixels, the picture left to the pointer
// wherever no control stands.
//
// The widgets follow the description after every round of the program; what the user does
// goes to the host as CvdDialogInput, never to the widget's state alone: the dialog
// procedure decides, and the next description shows what it made of it. Programmatic
// updates run with the widgets' signals blocked, so every signal that arrives is the user's.
#include "platform/desktop/desktop_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/desktop/desktop_break_poll.h"
#include "platform/desktop/desktop_pickers.h"
#include "platform/desktop/desktop_tabbed_list.h"
#include "platform/desktop/desktop_widgets.h"
#include "platform/framework/fw_controls.h"

namespace cvd {

namespace {


struct Item {
  bool selected = false;
  std::string text;
};
struct Node {
  int handle = 0, parent = 0;
  bool expanded = false;
  std::string text;
};
struct ControlScene {
  CvdWindow obj = 0;
  int id = 0, cls = 0;
  int rect[4] = {0, 0, 0, 0};
  unsigned style = 0;
  bool enabled = true, visible = true, focus = false, drawn = false;
  bool drawnGrid = false;  // a grid of cells drawn in its place, its pointer and keys the dialog's
  int checked = 0, low = 0, high = 0, pos = 0;
  int selection[2] = {0, 0};  // an edit's selected bytes
  std::string text;
  std::vector<Item> items;
  std::vector<Node> nodes;
  std::vector<int> tabs;  // a list's column stops for its tab-separated items, dialog units
};
// The cells popup of a picker control that is open.
struct PopupScene {
  int id = 0, width = 0, height = 0, cellWidth = 0, cellHeight = 0, margin = 0, frame = 0, columns = 0, rows = 0;
};
struct DialogScene {
  CvdWindow obj = 0, parent = 0;
  bool modal = true, units = false, visible = true, panel = false;
  unsigned templateId = 0;
  int rect[4] = {0, 0, 0, 0};
  std::string title;
  std::vector<ControlScene> controls;
  std::vector<PopupScene> popups;
};

std::vector<std::string> Split(const std::string &line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return out;
}

std::string Unescaped(const std::string &field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char c = field[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
  }
  return out;
}

long long Num(const std::vector<std::string> &f, std::size_t i) { return i < f.size() ? std::atoll(f[i].c_str()) : 0; }
std::string Str(const std::vector<std::string> &f, std::size_t i) { return i < f.size() ? Unescaped(f[i]) : std::string(); }

std::vector<DialogScene> ReadDialogs(const char *text) {
  std::vector<DialogScene> out;
  std::istringstream in(text ? text : "");
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line);
    if (f[0] == "dialog") {
      DialogScene d;
      d.obj = static_cast<CvdWindow>(Num(f, 1));
      d.parent = static_cast<CvdWindow>(Num(f, 2));
      d.modal = Num(f, 3) != 0;
      d.units = Num(f, 4) != 0;
      d.templateId = static_cast<unsigned>(Num(f, 5));
      for (int i = 0; i < 4; ++i) d.rect[i] = static_cast<int>(Num(f, 6 + static_cast<std::size_t>(i)));
      d.visible = Num(f, 10) != 0;
      d.title = Str(f, 11);
      out.push_back(std::move(d));
    } else if (f[0] == "panel") {
      DialogScene d;
      d.obj = static_cast<CvdWindow>(Num(f, 1));
      d.panel = true;
      d.modal = false;
      d.templateId = static_cast<unsigned>(Num(f, 2));
      d.rect[2] = static_cast<int>(Num(f, 3));
      d.rect[3] = static_cast<int>(Num(f, 4));
      d.title = Str(f, 5);
      out.push_back(std::move(d));
    } else if (f[0] == "control" && !out.empty()) {
      ControlScene c;
      c.obj = static_cast<CvdWindow>(Num(f, 1));
      c.id = static_cast<int>(Num(f, 2));
      c.cls = static_cast<int>(Num(f, 3));
      for (int i = 0; i < 4; ++i) c.rect[i] = static_cast<int>(Num(f, 4 + static_cast<std::size_t>(i)));
      c.style = static_cast<unsigned>(Num(f, 8));
      c.enabled = Num(f, 9) != 0;
      c.visible = Num(f, 10) != 0;
      c.checked = static_cast<int>(Num(f, 11));
      c.low = static_cast<int>(Num(f, 12));
      c.high = static_cast<int>(Num(f, 13));
      c.pos = static_cast<int>(Num(f, 14));
      c.focus = Num(f, 15) != 0;
      c.text = Str(f, 16);
      c.drawn = Num(f, 17) != 0;
      c.drawnGrid = Num(f, 17) == 2;
      c.selection[0] = static_cast<int>(Num(f, 18));
      c.selection[1] = static_cast<int>(Num(f, 19));
      out.back().controls.push_back(std::move(c));
    } else if (f[0] == "popup" && !out.empty()) {
      PopupScene p;
      int *fields[] = {&p.id, &p.width, &p.height, &p.cellWidth, &p.cellHeight, &p.margin, &p.frame, &p.columns, &p.rows};
      for (std::size_t i = 0; i < 9; ++i) *fields[i] = static_cast<int>(Num(f, i + 1));
      out.back().popups.push_back(p);
    } else if (f[0] == "item" && !out.empty() && !out.back().controls.empty()) {
      out.back().controls.back().items.push_back(Item{Num(f, 1) != 0, Str(f, 2)});
    } else if (f[0] == "tabs" && !out.empty() && !out.back().controls.empty()) {
      std::vector<int> &tabs = out.back().controls.back().tabs;
      for (std::size_t i = 1; i < f.size() && tabs.size() < 20; ++i) tabs.push_back(static_cast<int>(Num(f, i)));
    } else if (f[0] == "node" && !out.empty() && !out.back().controls.empty()) {
      out.back().controls.back().nodes.push_back(
          Node{static_cast<int>(Num(f, 1)), static_cast<int>(Num(f, 2)), Num(f, 3) != 0, Str(f, 4)});
    }
  }
  return out;
}

QString Q(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The dialog font's measures: the average character width (of the 52 letters, as the dialog
// manager measures it) and the line height.
struct FontMeasure {
  int average = 6, line = 13;
};
FontMeasure MeasureDialogFont() {
  const QFontMetrics fm(QApplication::font());
  FontMeasure m;
  m.average = std::max(1, (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26) / 52);
  m.line = std::max(1, fm.height());
  return m;
}

// The corner of a window's client area on the screen (a frame's as its window system placed
// it, which its widgets may not have heard of yet).
QPoint ClientCorner(const QWidget *w) { return w->isWindow() ? w->geometry().topLeft() : w->mapToGlobal(QPoint(0, 0)); }

// A template coordinate in the display's pixels.
int ToPixelsX(int v, bool units, const FontMeasure &m) {
  return static_cast<int>(std::lround(static_cast<double>(v) * m.average / (units ? 4.0 : 6.0)));
}
int ToPixelsY(int v, bool units, const FontMeasure &m) {
  return static_cast<int>(std::lround(static_cast<double>(v) * m.line / (units ? 8.0 : 13.0)));
}
QRect ToPixels(const int r[4], bool units, const FontMeasure &m) {
  const int l = ToPixelsX(r[0], units, m), t = ToPixelsY(r[1], units, m);
  return QRect(l, t, std::max(0, ToPixelsX(r[2], units, m) - l), std::max(0, ToPixelsY(r[3], units, m) - t));
}

// The position of an up-down between the core and its scroll bar, which holds it mirrored
// within the range (the same both ways); a slider's as it is.
int UpDownPosition(const QAbstractSlider *a, int value) {
  return a->property("cvUpDown").toBool() ? a->minimum() + a->maximum() - value : value;
}

void Send(CvdWindow dialog, int kind, int control, int value = 0, const std::string &text = std::string(),
          const std::vector<int> *selected = nullptr) {
  const CvdHost *host = Host();
  if (!host || !host->dialogInput) return;
  CvdDialogInput in{};
  in.kind = kind;
  in.control = control;
  in.value = value;
  in.text = text.c_str();
  in.selected = selected && !selected->empty() ? selected->data() : nullptr;
  in.count = selected ? static_cast<int>(selected->size()) : 0;
  host->dialogInput(dialog, &in);
  NoteHostCalled();
  // What the procedure made of it shows at once.
  SyncDialogs();
}

// Where the user left an edit's selection, in bytes of its UTF-8 text: the program inserts
// what a picker gives at that place, as it does where the caret of a typed text stands.
void SendCaret(CvdWindow dialog, int control, const QString &text, int start, int end) {
  const CvdHost *host = Host();
  if (!host || !host->dialogInput) return;
  if (start > end) std::swap(start, end);
  CvdDialogInput in{};
  in.kind = CVD_DLG_CARET;
  in.control = control;
  in.x = static_cast<int>(text.left(start).toUtf8().size());
  in.y = static_cast<int>(text.left(end).toUtf8().size());
  host->dialogInput(dialog, &in);
  NoteHostCalled();
  // The scene learns it at once, so that the next one does not take it for a move of the
  // program's and put the caret back.
  SyncDialogs();
}
// An edit's text as the user left it, with the caret standing in it (value 1: x and y
// hold the selection as for CVD_DLG_CARET).
void SendText(CvdWindow dialog, int control, const QString &text, int start, int end) {
  const CvdHost *host = Host();
  if (!host || !host->dialogInput) return;
  if (start > end) std::swap(start, end);
  const std::string utf8 = text.toStdString();
  CvdDialogInput in{};
  in.kind = CVD_DLG_TEXT;
  in.control = control;
  in.value = 1;
  in.text = utf8.c_str();
  in.x = static_cast<int>(text.left(start).toUtf8().size());
  in.y = static_cast<int>(text.left(end).toUtf8().size());
  host->dialogInput(dialog, &in);
  NoteHostCalled();
  SyncDialogs();
}
void SendCaret(CvdWindow dialog, int control, QLineEdit *e) {
  const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  const int end = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
  SendCaret(dialog, control, e->text(), start, end);
}
void SendCaret(CvdWindow dialog, int control, QPlainTextEdit *e) {
  const QTextCursor c = e->textCursor();
  SendCaret(dialog, control, e->toPlainText(), c.selectionStart(), c.selectionEnd());
}

// An edit's selection as the program holds it (bytes of its UTF-8 text), in characters.
void SelectionInText(const ControlScene &c, int *start, int *end) {
  const QByteArray bytes = c.text.c_str();
  *start = static_cast<int>(QString::fromUtf8(bytes.left(c.selection[0])).size());
  *end = static_cast<int>(QString::fromUtf8(bytes.left(c.selection[1])).size());
  if (*end < *start) *end = *start;
}
bool SelectionMoved(const ControlScene &was, const ControlScene &now) {
  return was.obj && (was.selection[0] != now.selection[0] || was.selection[1] != now.selection[1]);
}

class DialogView;

// The cells popup of a picker: the cells as the program draws them, a click picks one.
class PickerPopup : public QWidget {
 public:
  PickerPopup(CvdWindow dialog, const PopupScene &scene, QWidget *parent)
      : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
        dialog_(dialog),
        scene_(scene) {
    // Not a grabbing popup: the dialog's other controls stay live, and a click on one of
    // them is the program's to answer (a picker closes its cells when another opens).
    setFixedSize(std::max(1, scene.width), std::max(1, scene.height));
  }
  const PopupScene &scene() const { return scene_; }
  void Dismiss() {
    dismissed_ = true;
    hide();
    deleteLater();
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    const CvdHost *host = Host();
    CvdPixels pixels{};
    if (host && host->paintControl && host->paintControl(dialog_, -scene_.id, &pixels) && pixels.data)
      painter.drawImage(QPoint(0, 0), QImage(pixels.data, pixels.width, pixels.height, pixels.stride,
                                             QImage::Format_ARGB32_Premultiplied));
  }
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Escape) close();
  }
  void closeEvent(QCloseEvent *event) override;

 private:
  CvdWindow dialog_;
  PopupScene scene_;
  bool dismissed_ = false;
};

// The application's popup-menu control: a drop-down button that offers its items as a menu
// and always shows the text it was made with (a pick list's caption), whichever item was
// chosen last.
class CaptionCombo : public QComboBox {
 public:
  explicit CaptionCombo(QWidget *parent) : QComboBox(parent) {}
  void SetCaption(const QString &caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    update();
  }
  const QString &Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent *) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = caption_;
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }

 private:
  QString caption_;
};

// A control whose face the program's own drawing code paints (style samples, pickers, colour
// controls, pictures, bitmap buttons): a button showing that face, scaled to its place.
class DrawnButton : public QPushButton {
 public:
  DrawnButton(CvdWindow dialog, int id, QWidget *parent) : QPushButton(parent), dialog_(dialog), id_(id) {}
  // The control's size in its template: the pointer is given in its units.
  void SetTemplateSize(int width, int height) {
    templateWidth_ = width;
    templateHeight_ = height;
  }

 protected:
  // The press and release go to the control's own handling (a picker opens its cells on the
  // press); the keyboard's Space still clicks.
  void mousePressEvent(QMouseEvent *event) override {
    if (event->button() != Qt::LeftButton) return;
    setDown(true);
    Pointer(CVD_DLG_DOWN, event);
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (event->button() != Qt::LeftButton) return;
    setDown(false);
    Pointer(CVD_DLG_UP, event);
  }
  void mouseMoveEvent(QMouseEvent *) override {}

 public:
  // Where the program's face stands: scaled by a whole step (a face stretched by a step
  // such as 7/6 doubles some of its columns and rows, so that a text's strokes show twice),
  // centred in the control's place.
  QRect FaceRect(QSize face) const {
    // Larger than its place (a small dialog font): shrunk into it.
    if (face.width() <= 0 || face.height() <= 0 || face.width() > width() || face.height() > height()) return rect();
    const int step = std::max(1, std::min(width() / face.width(), height() / face.height()));
    const QSize shown = face * step;
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
  }

 protected:
  void Pointer(int kind, QMouseEvent *event) {
    const CvdHost *host = Host();
    if (!host || !host->dialogInput || width() <= 0 || height() <= 0) return;
    const QPoint at = event->position().toPoint();
    CvdDialogInput in{};
    in.kind = kind;
    in.control = id_;
    in.text = "";
    const QRect face = FaceRect(QSize(templateWidth_, templateHeight_));
    in.x = face.width() > 0 ? (at.x() - face.x()) * templateWidth_ / face.width() : 0;
    in.y = face.height() > 0 ? (at.y() - face.y()) * templateHeight_ / face.height() : 0;
    const QPointer<DrawnButton> self(this);
    host->dialogInput(dialog_, &in);
    NoteHostCalled();
    SyncDialogs();
    if (self) update();
  }
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    const CvdHost *host = Host();
    CvdPixels pixels{};
    if (host && host->paintControl && host->paintControl(dialog_, id_, &pixels) && pixels.data) {
      const QImage face(pixels.data, pixels.width, pixels.height, pixels.stride, QImage::Format_ARGB32_Premultiplied);
      painter.drawImage(FaceRect(face.size()), face);
    }
    if (hasFocus()) {
      painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }

 private:
  CvdWindow dialog_;
  int id_;
  int templateWidth_ = 1, templateHeight_ = 1;
};

// A control's widget with what it was last made to show.
struct Shown {
  QPointer<QWidget> widget;
  ControlScene last;
  bool made = false;
};

class DialogView : public QDialog {
 public:
  DialogView(const DialogScene &scene, QWidget *owner, bool page)
      : QDialog(owner, page ? Qt::Widget : Qt::Dialog), id_(scene.obj), page_(page) {
    // A dialog is a window of its own whatever its flags say; a page (a panel) is a part of
    // the window it stands in.
    if (page) setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(scene.modal && !page);
    templateId_ = scene.templateId;
  }
  CvdWindow id() const { return id_; }
  unsigned templateId() const { return templateId_; }
  bool page() const { return page_; }
  bool modal() const { return isModal(); }
  const DialogScene &scene() const { return scene_; }
  QWidget *WidgetOf(int id) const {
    for (const auto &[obj, s] : shown_)
      if (s.last.id == id && s.widget) return s.widget;
    return nullptr;
  }
  const ControlScene *ControlOf(int id) const {
    for (const auto &[obj, s] : shown_)
      if (s.last.id == id) return &s.last;
    return nullptr;
  }
  QRect ControlRectOf(const ControlScene &c) const { return ToPixels(c.rect, scene_.units, measure_); }

  void Apply(const DialogScene &scene, const FontMeasure &m) {
    const bool first = scene_.obj == 0;
    scene_ = scene;
    measure_ = m;
    if (windowTitle() != Q(scene.title)) setWindowTitle(Q(scene.title));
    // The dialog's size converted as a size: where the program places it does not change it.
    const int size[4] = {0, 0, scene.rect[2] - scene.rect[0], scene.rect[3] - scene.rect[1]};
    const QRect r = ToPixels(scene.rect, scene.units, m);
    const QRect sized = ToPixels(size, scene.units, m);
    if (page_) {
      setGeometry(r);
    } else if (this->size() != sized.size() || first) {
      setFixedSize(sized.size());
    }
    // Controls gone from the dialog.
    for (auto it = shown_.begin(); it != shown_.end();) {
      bool kept = false;
      for (const ControlScene &c : scene.controls) kept = kept || c.obj == it->first;
      if (!kept) {
        if (it->second.widget) it->second.widget->deleteLater();
        it = shown_.erase(it);
      } else {
        ++it;
      }
    }
    std::vector<QWidget *> order;
    bool added = false;
    for (const ControlScene &c : scene.controls) {
      Shown &s = shown_[c.obj];
      if (!s.made) {
        Make(c, &s);
        added = true;
      }
      Update(c, &s);
      if (s.widget && s.widget->focusPolicy() != Qt::NoFocus) order.push_back(s.widget);
    }
    if (added) {
      // The Tab order is the template's; a label's mnemonic moves to the control after it.
      for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
      Buddies(scene);
      for (auto &[obj, s] : shown_)
        if (s.widget && s.last.cls == cv::kFwCtlGroup) s.widget->lower();
    }
    // A panel takes the pointer only on its controls: elsewhere the window's picture has it.
    if (scene.panel) {
      QRegion region;
      for (const auto &[obj, shown] : shown_)
        if (shown.widget && shown.widget->isVisibleTo(this) && shown.last.cls != cv::kFwCtlGroup) region += shown.widget->geometry();
      if (region != mask()) setMask(region);
    }
    // The focus the procedure gives a control (a change of it: the user's own moves of the
    // focus reach the procedure after the widget took it).
    CvdWindow focus = 0;
    const ControlScene *focused = nullptr;
    for (const ControlScene &c : scene.controls)
      if (c.focus) {
        focus = c.obj;
        focused = &c;
      }
    // A focus the widget already has (the user's Tab or click told back) keeps the
    // selection the move gave it.
    if (focus && focus != focus_ && shown_[focus].widget && !shown_[focus].widget->hasFocus()) {
      shown_[focus].widget->setFocus(Qt::OtherFocusReason);
      // An edit given the focus shows the selection the procedure gave it with the focus
      // (its whole text, to be typed over).
      if (auto *e = qobject_cast<QLineEdit *>(shown_[focus].widget.data())) {
        const QSignalBlocker block(e);
        int start = 0, end = 0;
        SelectionInText(*focused, &start, &end);
        if (end > start) e->setSelection(start, end - start);
        else e->setCursorPosition(start);
      }
    }
    focus_ = focus;
    if (first && !page_) {
      QWidget *owner = parentWidget();
      if (owner && scene.units && (scene.rect[0] || scene.rect[1])) {
        // A program's dialog given a Position stands there: dialog units from the corner of
        // the frame's client area.
        move(ClientCorner(owner) + QPoint(ToPixelsX(scene.rect[0], true, m), ToPixelsY(scene.rect[1], true, m)));
      } else {
        // Centred on its owner.
        const QRect around = owner ? owner->frameGeometry() : QRect();
        if (around.isValid()) move(around.center() - QPoint(width() / 2, height() / 2));
      }
    }
    if (scene.visible && !isVisible()) show();
    if (!scene.visible && isVisible()) hide();
    // The pickers' popups: open below their picker, gone once the program closed them.
    for (auto it = popups_.begin(); it != popups_.end();) {
      bool open = false;
      for (const PopupScene &p : scene.popups) open = open || p.id == it->first;
      if (!open || !it->second) {
        if (it->second) it->second->Dismiss();
        it = popups_.erase(it);
      } else {
        ++it;
      }
    }
    for (const PopupScene &p : scene.popups) {
      auto &popup = popups_[p.id];
      if (!popup) {
        QWidget *picker = WidgetOf(p.id);
        popup = new PickerPopup(id_, p, this);
        popup->move(picker ? picker->mapToGlobal(QPoint(1, picker->height())) : mapToGlobal(QPoint(0, 0)));
        popup->show();
      }
      popup->update();
    }
    // The first focus once the dialog shows (a dialog is made before its procedure's
    // creation work ends, and shown after it).
    if (!page_ && !opened_ && isVisible()) {
      opened_ = true;
      if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        raise();
        activateWindow();
      }
      // The control the procedure gave the focus keeps it; else the first that takes it.
      QWidget *given = focus_ && shown_.count(focus_) ? shown_[focus_].widget.data() : nullptr;
      if (given && given->isEnabled() && given->isVisibleTo(this)) {
        if (QApplication::focusWidget() != given) given->setFocus(Qt::OtherFocusReason);
      } else if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != this)
        for (QWidget *w : order)
          if (w->isEnabled() && w->isVisible()) {
            w->setFocus(Qt::TabFocusReason);
            // An edit that takes the focus as the dialog opens has its whole text selected,
            // so that typing replaces it (the focus reaches it before the window is active,
            // which its own Tab handling does not take for a Tab).
            if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
            if (auto *e = qobject_cast<QPlainTextEdit *>(w)) e->selectAll();
            break;
          }
    }
  }

  std::string Dump() const {
    std::ostringstream out;
    out << "dialog\t" << templateId_ << '\t' << windowTitle().toStdString() << '\t'
        << (scene_.panel ? "panel" : page_ ? "page" : isModal() ? "modal" : "modeless") << '\t' << (isVisible() ? "shown" : "hidden") << '\t'
        << width() << '\t' << height() << '\t' << measure_.average << '\t' << measure_.line << '\t'
        << (scene_.units ? "units" : "template") << '\t' << scene_.rect[0] << '\t' << scene_.rect[1] << '\t'
        << scene_.rect[2] << '\t' << scene_.rect[3];
    // Where it stands, from the corner of its owner's client area.
    const QPoint corner = parentWidget() ? ClientCorner(parentWidget()) : QPoint(0, 0);
    out << '\t' << pos().x() - corner.x() << '\t' << pos().y() - corner.y() << '\n';
    for (const ControlScene &c : scene_.controls) {
      auto it = shown_.find(c.obj);
      if (it == shown_.end() || !it->second.widget) continue;
      QWidget *w = it->second.widget;
      const QPushButton *push = qobject_cast<const QPushButton *>(w);
      out << "control\t" << templateId_ << '\t' << c.id << '\t' << c.cls << '\t' << w->metaObject()->className()
          << '\t' << w->x() << '\t' << w->y() << '\t' << w->width() << '\t' << w->height() << '\t' << c.rect[0] << '\t'
          << c.rect[1] << '\t' << c.rect[2] << '\t' << c.rect[3] << '\t' << (push && push->isDefault() ? "default" : "")
          << '\t' << (w->isEnabled() ? "enabled" : "disabled") << '\t' << (w->isVisibleTo(this) ? "shown" : "hidden")
          << '\t' << Shows(w);
      // A combo with an edit part says so.
      if (const auto *combo = qobject_cast<const QComboBox *>(w); combo && combo->isEditable()) out << "\teditable";
      // A text in a colour of its own (a warning's red) says which.
      if (qobject_cast<const QLabel *>(w) && w->palette().color(QPalette::WindowText) != palette().color(QPalette::WindowText))
        out << '\t' << w->palette().color(QPalette::WindowText).name().toStdString();
      out << '\n';
      // A face the program paints: where it stands, at which size.
      if (const auto *d = dynamic_cast<const DrawnButton *>(w)) {
        const QRect face = d->FaceRect(QSize(c.rect[2] - c.rect[0], c.rect[3] - c.rect[1]));
        out << "face\t" << templateId_ << '\t' << c.id << '\t' << face.x() << '\t' << face.y() << '\t' << face.width()
            << '\t' << face.height() << '\n';
      }
      if (const auto *l = qobject_cast<const QListWidget *>(w)) DumpColumns(out, templateId_, c.id, l);
      const QSize needed = Needed(w);
      if (w->isVisibleTo(this) && (needed.width() > w->width() || needed.height() > w->height()))
        out << "cut\t" << templateId_ << '\t' << c.id << '\t' << needed.width() << 'x' << needed.height() << '\t'
            << w->width() << 'x' << w->height() << '\t' << Shows(w) << '\t' << OneLine(w) << '\n';
    }
    for (const auto &[id, popup] : popups_)
      if (popup)
        out << "popup\t" << templateId_ << '\t' << id << '\t' << popup->width() << '\t' << popup->height() << '\t'
            << (popup->isVisible() ? "shown" : "hidden") << '\n';
    return out.str();
  }

 protected:
  void closeEvent(QCloseEvent *event) override {
    // The program decides: its dialog closes when its procedure closes it.
    event->ignore();
    if (!page_) Send(id_, CVD_DLG_CLOSE, 0);
  }
  void reject() override {
    // Esc: as the dialog manager does, the Cancel command.
    Send(id_, CVD_DLG_KEY, 0, cv::kFwKeyEsc);
  }
  void accept() override {}
  void keyPressEvent(QKeyEvent *event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !DefaultButton()) {
      // No default button: the dialog gets Enter as its procedure expects.
      Send(id_, CVD_DLG_KEY, 0, cv::kFwKeyEnter);
      return;
    }
    QDialog::keyPressEvent(event);
  }
  bool eventFilter(QObject *object, QEvent *event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      const auto *focus = static_cast<QFocusEvent *>(event);
      for (const auto &[obj, s] : shown_) {
        if (s.widget != object) continue;
        if (focus->reason() == Qt::ActiveWindowFocusReason || focus->reason() == Qt::PopupFocusReason) break;
        const int id = s.last.id;
        const bool edit = s.last.cls == cv::kFwCtlEdit || s.last.cls == cv::kFwCtlRichEdit;
        const CvdWindow dialog = id_;
        // After the widget's own handling: the procedure may move the focus itself. A move
        // that no longer holds when the notice would go (the procedure gave the focus to
        // another control meanwhile, as Add Field gives it to the name after the click on
        // the button) is not told: told late, it would take the focus back from where the
        // procedure put it, and the two moves would chase each other for ever, each one
        // selecting the text of the edit typed into.
        const QPointer<QWidget> widget = s.widget;
        if (event->type() == QEvent::FocusIn)
          QTimer::singleShot(0, this, [dialog, id, widget] {
            if (widget && widget->hasFocus()) Send(dialog, CVD_DLG_FOCUS, id);
          });
        else if (edit)
          QTimer::singleShot(0, this, [dialog, id, widget] {
            if (widget && !widget->hasFocus()) Send(dialog, CVD_DLG_FOCUS_LOST, id);
          });
        break;
      }
    }
    return QDialog::eventFilter(object, event);
  }

 private:
  QPushButton *DefaultButton() const {
    for (const auto &[obj, s] : shown_)
      if (auto *b = qobject_cast<QPushButton *>(s.widget.data()); b && b->isDefault()) return b;
    return nullptr;
  }

  // The room a control's text needs to show whole in the dialog font (0 x 0 for controls
  // whose text scrolls or is the user's): a label wraps at its width, so it needs its
  // longest word's width and the height of its lines; a button, check box or radio button
  // its text's width beside its mark.
  // The width of a label's text on one line.
  static int OneLine(const QWidget *w) {
    const auto *l = qobject_cast<const QLabel *>(w);
    return l ? QFontMetrics(l->font()).horizontalAdvance(l->text()) : 0;
  }
  static QSize Needed(const QWidget *w) {
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
      if (l->text().isEmpty() || !l->pixmap().isNull()) return QSize(0, 0);
      const QFontMetrics fm(l->font());
      int widest = 0;
      for (const QString &word : l->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
      const int margins = 2 * l->margin() + l->contentsMargins().left() + l->contentsMargins().right();
      const int height = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
      return QSize(widest + margins, height);
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
      const auto *b = static_cast<const QAbstractButton *>(w);
      return b->text().isEmpty() ? QSize(0, 0) : QSize(b->sizeHint().width(), 0);
    }
    if (const auto *b = qobject_cast<const QPushButton *>(w)) {
      if (b->text().isEmpty() || dynamic_cast<const DrawnButton *>(w)) return QSize(0, 0);
      // The face's frame takes a few pixels each side of the text.
      return QSize(QFontMetrics(b->font()).horizontalAdvance(b->text().remove(QLatin1Char('&'))) + 6, 0);
    }
    if (const auto *g = qobject_cast<const QGroupBox *>(w)) {
      if (g->title().isEmpty()) return QSize(0, 0);
      return QSize(QFontMetrics(g->font()).horizontalAdvance(g->title().remove(QLatin1Char('&'))) + 12, 0);
    }
    return QSize(0, 0);
  }

  // A mnemonic text as a label with a buddy draws it: "&&" one ampersand, "&x" an x.
  static std::string Drawn(const QString &text) {
    const std::string t = text.toStdString();
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '&' && i + 1 < t.size()) ++i;
      out += t[i];
    }
    return out;
  }

  static std::string Shows(const QWidget *w) {
    if (auto *d = dynamic_cast<const DrawnList *>(w)) return d->Shown();
    if (auto *e = qobject_cast<const QLineEdit *>(w)) return e->echoMode() == QLineEdit::Password ? "password" : e->text().toStdString();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w)) return e->toPlainText().toStdString();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
      return b->text().toStdString() + (b->isCheckable() ? (b->isChecked() ? " [on]" : " [off]") : "");
    if (auto *l = qobject_cast<const QLabel *>(w)) return l->buddy() ? Drawn(l->text()) : l->text().toStdString();
    if (auto *g = qobject_cast<const QGroupBox *>(w)) return g->title().toStdString();
    if (auto *c = dynamic_cast<const CaptionCombo *>(w)) return c->Caption().toStdString() + " (" + std::to_string(c->count()) + ")";
    if (auto *c = qobject_cast<const QComboBox *>(w)) return c->currentText().toStdString() + " (" + std::to_string(c->count()) + ")";
    if (auto *l = qobject_cast<const QListWidget *>(w)) {
      std::string out = std::to_string(l->count()) + ":";
      for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected()) out += " " + l->item(i)->text().toStdString();
      return out;
    }
    if (auto *t = qobject_cast<const QTabBar *>(w)) return std::to_string(t->count()) + ": " + t->tabText(t->currentIndex()).toStdString();
    if (auto *s = qobject_cast<const QAbstractSlider *>(w)) return std::to_string(s->value());
    if (auto *t = qobject_cast<const QTreeWidget *>(w)) return std::to_string(t->topLevelItemCount());
    return std::string();
  }

  void Make(const ControlScene &c, Shown *s) {
    s->made = true;
    s->last = c;
    s->last.text = "\x01";  // so that the first update sets every part
    s->last.items.clear();
    s->last.nodes.clear();
    const CvdWindow dialog = id_;
    const int id = c.id;
    QWidget *w = nullptr;
    const bool drawnList = c.drawn && (c.cls == cv::kFwCtlListBox || c.drawnGrid);
    const bool drawn = c.drawn && c.cls != cv::kFwCtlPopupMenuControl && c.cls != cv::kFwCtlPopupMenuButton && c.cls != cv::kFwCtlComboBox && !drawnList;
    if (drawnList) {
      // A check list: its rows as the program draws them.
      // A grid of cells takes no selection of rows from the arrow keys: its keys are the
      // dialog's.
      w = new DrawnList(dialog, id, c.drawnGrid, this);
      w->installEventFilter(this);
      s->widget = w;
      return;
    }
    switch (drawn ? cv::kFwCtlBitmap : c.cls) {
      case cv::kFwCtlBitmap: {
        auto *b = new DrawnButton(dialog, id, this);
        b->setAutoDefault(false);
        b->setDefault((c.style & cv::kFwStyleDefault) != 0);
        connect(b, &QPushButton::clicked, this, [dialog, id] { Send(dialog, CVD_DLG_PRESS, id); });
        w = b;
        break;
      }
      case cv::kFwCtlButton: case cv::kFwCtlPopupMenuButton: {
        auto *b = new QPushButton(this);
        b->setAutoDefault(false);
        b->setDefault((c.style & cv::kFwStyleDefault) != 0);
        connect(b, &QPushButton::clicked, this, [dialog, id] { Send(dialog, CVD_DLG_PRESS, id); });
        w = b;
        break;
      }
      case cv::kFwCtlCheckBox: {
        auto *b = new QCheckBox(this);
        connect(b, &QCheckBox::clicked, this, [dialog, id](bool on) { Send(dialog, CVD_DLG_CHECK, id, on ? 1 : 0); });
        w = b;
        break;
      }
      case cv::kFwCtlRadio: {
        auto *b = new QRadioButton(this);
        // The dialog's procedure keeps the groups.
        b->setAutoExclusive(false);
        connect(b, &QRadioButton::clicked, this, [dialog, id] { Send(dialog, CVD_DLG_RADIO, id); });
        w = b;
        break;
      }
      case cv::kFwCtlEdit: case cv::kFwCtlRichEdit: {
        if ((c.style & cv::kFwStyleMultiLine) || c.cls == cv::kFwCtlRichEdit) {
          auto *e = new QPlainTextEdit(this);
          e->setTabChangesFocus(true);
          connect(e, &QPlainTextEdit::textChanged, this, [dialog, id, e] {
            const QTextCursor c = e->textCursor();
            SendText(dialog, id, e->toPlainText(), c.selectionStart(), c.selectionEnd());
          });
          // A move of the caret alone is told once the widget's own handling is over: a key
          // that types moves the caret before its text is told.
          auto caretMoved = [dialog, id, e] { QTimer::singleShot(0, e, [dialog, id, e] { SendCaret(dialog, id, e); }); };
          connect(e, &QPlainTextEdit::cursorPositionChanged, this, caretMoved);
          connect(e, &QPlainTextEdit::selectionChanged, this, caretMoved);
          w = e;
        } else {
          auto *e = new QLineEdit(this);
          if (c.style & cv::kFwStylePassword) e->setEchoMode(QLineEdit::Password);
          if (c.style & cv::kFwStyleNumber)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
          // The text with where the caret stands in it.
          connect(e, &QLineEdit::textEdited, this, [dialog, id, e](const QString &t) {
            const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            const int end = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
            SendText(dialog, id, t, start, end);
          });
          auto caretMoved = [dialog, id, e] { QTimer::singleShot(0, e, [dialog, id, e] { SendCaret(dialog, id, e); }); };
          connect(e, &QLineEdit::cursorPositionChanged, this, caretMoved);
          connect(e, &QLineEdit::selectionChanged, this, caretMoved);
          w = e;
        }
        break;
      }
      case cv::kFwCtlComboBox: case cv::kFwCtlPopupMenuControl: {
        auto *b = c.cls == cv::kFwCtlPopupMenuControl ? new CaptionCombo(this) : new QComboBox(this);
        // A combo has an edit part unless it is a drop-down list.
        if (c.cls == cv::kFwCtlComboBox && !(c.style & cv::kFwStyleDropList)) {
          b->setEditable(true);
          b->setInsertPolicy(QComboBox::NoInsert);
          connect(b->lineEdit(), &QLineEdit::textEdited, this,
                  [dialog, id](const QString &t) { Send(dialog, CVD_DLG_TEXT, id, 0, t.toStdString()); });
        }
        // An entry clicked in the dropped list: the combo took the focus for it (the
        // program hears that first, as the click gave it), though its list held the
        // keyboard while it was open; the program may then give the focus elsewhere.
        connect(b, QOverload<int>::of(&QComboBox::activated), this, [dialog, id, b](int index) {
          if (b->hasFocus()) Send(dialog, CVD_DLG_FOCUS, id);
          Send(dialog, CVD_DLG_SELECT, id, index);
        });
        w = b;
        break;
      }
      case cv::kFwCtlListBox: case cv::kFwCtlListView: {
        auto *l = new QListWidget(this);
        const bool multi = (c.style & cv::kFwStyleMultiSelect) != 0;
        l->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        connect(l, &QListWidget::itemSelectionChanged, this, [dialog, id, l, multi] {
          std::vector<int> chosen;
          for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) chosen.push_back(i);
          if (multi) Send(dialog, CVD_DLG_SELECTION, id, 0, std::string(), &chosen);
          else if (!chosen.empty()) Send(dialog, CVD_DLG_SELECT, id, chosen.front());
        });
        connect(l, &QListWidget::itemDoubleClicked, this, [dialog, id] { Send(dialog, CVD_DLG_DOUBLE, id); });
        w = l;
        break;
      }
      case cv::kFwCtlTreeView: {
        auto *t = new QTreeWidget(this);
        t->setHeaderHidden(true);
        w = t;
        break;
      }
      case cv::kFwCtlTrackBar: {
        // Taller than wide: upright, its low end at the top (a view's vertical scroll bar).
        const bool upright = c.rect[3] - c.rect[1] > c.rect[2] - c.rect[0];
        auto *t = new QSlider(upright ? Qt::Vertical : Qt::Horizontal, this);
        t->setInvertedAppearance(upright);
        t->setInvertedControls(upright);
        connect(t, &QSlider::valueChanged, this, [dialog, id](int v) { Send(dialog, CVD_DLG_POSITION, id, v); });
        w = t;
        break;
      }
      case cv::kFwCtlUpDown: {
        // Up increases, as an up-down's arrows do: a scroll bar's upper arrow lowers its
        // value, so the bar holds the position mirrored within its range.
        auto *t = new QScrollBar(Qt::Vertical, this);
        t->setProperty("cvUpDown", true);
        connect(t, &QScrollBar::valueChanged, this,
                [dialog, id, t](int v) { Send(dialog, CVD_DLG_POSITION, id, UpDownPosition(t, v)); });
        w = t;
        break;
      }
      case cv::kFwCtlTab: {
        auto *t = new QTabBar(this);
        t->setDrawBase(true);
        connect(t, &QTabBar::currentChanged, this, [dialog, id](int index) {
          if (index >= 0) Send(dialog, CVD_DLG_SELECT, id, index);
        });
        w = t;
        break;
      }
      case cv::kFwCtlGroup: {
        auto *g = new QGroupBox(this);
        g->setFocusPolicy(Qt::NoFocus);
        w = g;
        break;
      }
      case cv::kFwCtlChild: {
        auto *f = new QFrame(this);
        f->setFocusPolicy(Qt::NoFocus);
        w = f;
        break;
      }
      default: {
        auto *l = new QLabel(this);
        l->setFocusPolicy(Qt::NoFocus);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (c.style & cv::kFwStyleAlert) {
          // A warning: its text in red.
          QPalette red = l->palette();
          red.setColor(QPalette::WindowText, QColor(255, 0, 0));
          l->setPalette(red);
        }
        w = l;
        break;
      }
    }
    w->installEventFilter(this);
    s->widget = w;
  }

  void Update(const ControlScene &c, Shown *s) {
    QWidget *w = s->widget;
    if (!w) return;
    const QSignalBlocker block(w);
    ControlScene &was = s->last;
    QRect r = ToPixels(c.rect, scene_.units, measure_);
    // A combo's rectangle holds its dropped list: closed, it is as high as its edit part.
    if (auto *b = qobject_cast<QComboBox *>(w)) r.setHeight(std::min(r.height(), b->sizeHint().height()));
    if (w->isEnabled() != c.enabled) w->setEnabled(c.enabled);
    if (w->isVisibleTo(this) != c.visible || !s->last.obj) w->setVisible(c.visible);
    const bool textChanged = was.text != c.text;
    const QString text = Q(c.text);
    if (auto *d = dynamic_cast<DrawnButton *>(w)) {
      d->SetTemplateSize(c.rect[2] - c.rect[0], c.rect[3] - c.rect[1]);
      d->update();  // its face is painted anew
    }
    if (auto *d = dynamic_cast<DrawnList *>(w)) {
      d->SetTemplateSize(c.rect[2] - c.rect[0], c.rect[3] - c.rect[1]);
      std::string shown = std::to_string(c.items.size()) + ":";
      int selected = -1;
      for (std::size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i].selected) {
          shown += " " + CheckRowText(c.items[i].text);
          if (selected < 0) selected = static_cast<int>(i);
        }
      d->SetShown(shown);
      d->SetRows(static_cast<int>(c.items.size()), selected);
      d->update();
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
      if (textChanged && !c.drawn) b->setText(text);
      if (c.cls == cv::kFwCtlCheckBox || c.cls == cv::kFwCtlRadio) {
        b->setCheckable(true);
        if (b->isChecked() != (c.checked != 0)) b->setChecked(c.checked != 0);
      }
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
      if (e->text() != text) e->setText(text);
      e->setReadOnly((c.style & cv::kFwStyleReadOnly) != 0);
      // A selection the program moved (a picker's text put in at the caret, the caret
      // left inside the parentheses it added) shows where it put it.
      if (SelectionMoved(was, c)) {
        int start = 0, end = 0;
        SelectionInText(c, &start, &end);
        const int caret = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        const int caretEnd = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
        if (caret != start || caretEnd != end) {
          if (end > start) e->setSelection(start, end - start);
          else e->setCursorPosition(start);
        }
      }
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
      if (e->toPlainText() != text) e->setPlainText(text);
      e->setReadOnly((c.style & cv::kFwStyleReadOnly) != 0);
      if (SelectionMoved(was, c)) {
        int start = 0, end = 0;
        SelectionInText(c, &start, &end);
        QTextCursor cursor = e->textCursor();
        if (cursor.selectionStart() != start || cursor.selectionEnd() != end) {
          cursor.setPosition(start);
          cursor.setPosition(end, QTextCursor::KeepAnchor);
          e->setTextCursor(cursor);
        }
      }
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
      if (textChanged) l->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
      if (textChanged) g->setTitle(text);
    } else if (auto *b = qobject_cast<QComboBox *>(w)) {
      if (!SameItems(was.items, c.items)) {
        b->clear();
        for (const Item &i : c.items) b->addItem(Q(i.text));
      }
      int selected = -1;
      for (std::size_t i = 0; i < c.items.size() && selected < 0; ++i)
        if (c.items[i].selected) selected = static_cast<int>(i);
      if (b->currentIndex() != selected) b->setCurrentIndex(selected);
      if (auto *caption = dynamic_cast<CaptionCombo *>(b)) caption->SetCaption(text);
      if (b->isEditable() && b->currentText() != text) {
        const QSignalBlocker blockEdit(b->lineEdit());
        b->setEditText(text);
      }
    } else if (auto *l = qobject_cast<QListWidget *>(w)) {
      SetColumnStops(l, c.tabs);
      if (!SameItems(was.items, c.items)) {
        l->clear();
        for (const Item &i : c.items) l->addItem(Q(i.text));
      }
      for (int i = 0; i < l->count() && i < static_cast<int>(c.items.size()); ++i)
        if (l->item(i)->isSelected() != c.items[static_cast<std::size_t>(i)].selected)
          l->item(i)->setSelected(c.items[static_cast<std::size_t>(i)].selected);
    } else if (auto *t = qobject_cast<QTabBar *>(w)) {
      if (!SameItems(was.items, c.items)) {
        while (t->count()) t->removeTab(0);
        for (const Item &i : c.items) t->addTab(Q(i.text));
      }
      for (std::size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i].selected && t->currentIndex() != static_cast<int>(i)) t->setCurrentIndex(static_cast<int>(i));
    } else if (auto *a = qobject_cast<QAbstractSlider *>(w)) {
      const int lo = std::min(c.low, c.high), hi = std::max(c.low, c.high);
      if (a->minimum() != lo || a->maximum() != hi) a->setRange(lo, hi);
      if (a->value() != UpDownPosition(a, c.pos)) a->setValue(UpDownPosition(a, c.pos));
    } else if (auto *t = qobject_cast<QTreeWidget *>(w)) {
      if (!SameNodes(was.nodes, c.nodes)) {
        t->clear();
        std::map<int, QTreeWidgetItem *> made;
        for (const Node &n : c.nodes) {
          auto parent = made.find(n.parent);
          auto *item = parent == made.end() ? new QTreeWidgetItem(t) : new QTreeWidgetItem(parent->second);
          item->setText(0, Q(n.text));
          made[n.handle] = item;
        }
        for (const Node &n : c.nodes)
          if (n.expanded) made[n.handle]->setExpanded(true);
      }
    }
    // A program's dialog is laid out from its texts' average widths: a text, check box or
    // radio button whose text is wider than that in the dialog font takes the room it needs
    // to its right, as far as the dialog reaches, instead of showing it cut.
    if (scene_.units && (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))) {
      const int needed = Needed(w).width();
      if (needed > r.width()) r.setWidth(std::max(r.width(), std::min(needed, width() - r.left())));
    }
    if (w->geometry() != r) w->setGeometry(r);
    s->last = c;
  }

  // A list's column stops, from dialog units (4 to the dialog font's average character width)
  // to the display's pixels; its items drawn at them. The font's own measure, also for a
  // panel whose rectangles are plain pixels: the program cut each column's text to the room
  // the stops give in that font.
  void SetColumnStops(QListWidget *l, const std::vector<int> &tabs) const {
    const FontMeasure font = MeasureDialogFont();
    std::vector<int> pixels;
    for (int t : tabs) pixels.push_back(static_cast<int>(std::lround(static_cast<double>(t) * font.average / 4.0)));
    auto *d = dynamic_cast<TabbedItemDelegate *>(l->itemDelegate());
    if (!d && pixels.empty()) return;
    if (d && d->Stops() == pixels) return;
    if (!d) {
      d = new TabbedItemDelegate(l);
      l->setItemDelegate(d);
    }
    d->SetStops(std::move(pixels));
    l->viewport()->update();
  }

  // Where the parts of a tabbed list's rows start, in the list's own pixels:
  //   tabs    template id stop...                  (the stops in pixels)
  //   columns template id row top height x...      (each row's band and its parts' starts)
  //   across  template id pixels                   (how far the list scrolls sideways)
  static void DumpColumns(std::ostringstream &out, unsigned templateId, int id, const QListWidget *l) {
    const auto *d = dynamic_cast<const TabbedItemDelegate *>(l->itemDelegate());
    if (!d || d->Stops().empty()) return;
    out << "tabs\t" << templateId << '\t' << id;
    for (int s : d->Stops()) out << '\t' << s;
    out << '\n';
    out << "across\t" << templateId << '\t' << id << '\t' << l->horizontalScrollBar()->maximum() << '\n';
    const QFontMetrics fm(l->font());
    for (int i = 0; i < l->count(); ++i) {
      const QRect row = l->visualItemRect(l->item(i));
      if (!row.isValid()) continue;
      const std::vector<int> starts = TabbedItemDelegate::PartStarts(l->item(i)->text().split(QLatin1Char('\t')), fm, d->Stops());
      out << "columns\t" << templateId << '\t' << id << '\t' << i << '\t' << l->viewport()->y() + row.y() << '\t'
          << row.height();
      const int left = l->viewport()->x() + TabbedItemDelegate::TextLeft(l, row);
      for (int x : starts) out << '\t' << left + x;
      out << '\n';
    }
  }

  static bool SameItems(const std::vector<Item> &a, const std::vector<Item> &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].text != b[i].text) return false;
    return true;
  }
  static bool SameNodes(const std::vector<Node> &a, const std::vector<Node> &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].text != b[i].text || a[i].parent != b[i].parent || a[i].expanded != b[i].expanded) return false;
    return true;
  }

  // Whether a text marks a mnemonic: an "&" before another character than "&" ("&&"
  // alone is no mnemonic, and a label without one shows its text as it is).
  static bool HasMnemonic(const std::string &text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] != '&') return true;
      ++i;
    }
    return false;
  }

  // A static's mnemonic moves the focus to the control that follows it.
  void Buddies(const DialogScene &scene) {
    for (std::size_t i = 0; i < scene.controls.size(); ++i) {
      auto *label = qobject_cast<QLabel *>(shown_[scene.controls[i].obj].widget.data());
      if (!label || !HasMnemonic(scene.controls[i].text)) continue;
      for (std::size_t k = i + 1; k < scene.controls.size(); ++k) {
        QWidget *next = shown_[scene.controls[k].obj].widget;
        if (next && next->focusPolicy() != Qt::NoFocus) {
          label->setBuddy(next);
          break;
        }
      }
    }
  }

  CvdWindow id_;
  bool page_;
  unsigned templateId_ = 0;
  DialogScene scene_;
  FontMeasure measure_;
  std::map<CvdWindow, Shown> shown_;
  CvdWindow focus_ = 0;
  bool opened_ = false;  // shown, and given its first focus

 public:
  std::map<int, QPointer<PickerPopup>> popups_;
};

void PickerPopup::mousePressEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  if (!rect().contains(at)) {
    close();
    return;
  }
  CvdDialogInput in{};
  const CvdHost *host = Host();
  if (!host || !host->dialogInput) return;
  in.kind = CVD_DLG_POPUP_PRESS;
  in.control = scene_.id;
  in.x = at.x();
  in.y = at.y();
  in.text = "";
  host->dialogInput(dialog_, &in);
  NoteHostCalled();
  SyncDialogs();
}

void PickerPopup::closeEvent(QCloseEvent *event) {
  QWidget::closeEvent(event);
  if (dismissed_) return;
  dismissed_ = true;
  // Dismissed by the user: the program closes its popup.
  Send(dialog_, CVD_DLG_POPUP_CLOSE, scene_.id);
}

std::map<CvdWindow, QPointer<DialogView>> &Views() {
  static auto *m = new std::map<CvdWindow, QPointer<DialogView>>;
  return *m;
}
std::vector<CvdWindow> g_order;  // the shown dialogs in the order they were opened
bool g_syncing = false;

// The tests' queued input: each waits for a dialog of its template to be the front one.
struct Pending {
  unsigned templateId = 0;
  std::string action;
};
std::deque<Pending> g_pending;
QTimer *g_pendingTimer = nullptr;

DialogView *FrontView() {
  for (auto it = g_order.rbegin(); it != g_order.rend(); ++it) {
    auto v = Views().find(*it);
    if (v != Views().end() && v->second && !v->second->page() && v->second->isVisible()) return v->second;
  }
  return nullptr;
}

DialogView *ViewOfTemplate(unsigned templateId) {
  for (auto it = g_order.rbegin(); it != g_order.rend(); ++it) {
    auto v = Views().find(*it);
    if (v != Views().end() && v->second && v->second->templateId() == templateId) return v->second;
  }
  return nullptr;
}

void MouseClick(QWidget *w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF local(at);
  const QPointF global = w->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, mods);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, mods);
  QApplication::sendEvent(w, &release);
}

// A press at one point, the pointer moved with the button held in steps, a release at the
// other.
void MouseDrag(QWidget *w, QPoint from, QPoint to) {
  auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const QPointF local(at);
    QMouseEvent e(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i)
    send(QEvent::MouseMove, from + (to - from) * i / kSteps, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void Key(QWidget *w, int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

// One action of the tests on a dialog window, through the widgets' own event handling:
//   press ID | check ID | type ID TEXT | select ID INDEX | position ID VALUE | key enter|esc|tab|home
//   keys TEXT (typed where the focus is, over what is selected there)
//   cell ID COLUMN ROW (in a picker's popup) | click ID X Y [ctrl|shift] (in a drawn list)
//   drag ID X1 Y1 X2 Y2 (in a drawn list) | tip ID X Y PATH (the tip of a drawn list's point
//   written to a file) | close | png PATH | dump PATH (the dialog windows as DumpDialogs gives them)
bool Act(DialogView *view, const std::string &action) {
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  int id = 0;
  if (verb == "press" || verb == "check" || verb == "type" || verb == "select" || verb == "position") in >> id;
  QWidget *w = id ? view->WidgetOf(id) : nullptr;
  if (verb == "press" || verb == "check") {
    if (!w) return false;
    // A check box or radio button takes a click on its box and label only, not on the rest
    // of its rectangle: "check" clicks its box.
    MouseClick(w, verb == "check" ? QPoint(std::min(8, w->width() / 2), w->height() / 2) : w->rect().center());
    return true;
  }
  if (verb == "type") {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (!w) return false;
    w->setFocus(Qt::MouseFocusReason);
    if (auto *b = qobject_cast<QComboBox *>(w); b && b->lineEdit()) w = b->lineEdit();
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) e->selectAll();
    Key(w, Qt::Key_Delete);
    for (QChar ch : QString::fromStdString(rest)) Key(w, 0, QString(ch));
    return true;
  }
  if (verb == "keys") {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != view) return false;
    for (QChar ch : QString::fromStdString(rest)) Key(target, 0, QString(ch));
    return true;
  }
  if (verb == "select") {
    int index = 0;
    in >> index;
    if (auto *l = qobject_cast<QListWidget *>(w)) {
      if (index < 0 || index >= l->count()) return false;
      l->scrollToItem(l->item(index));
      MouseClick(l->viewport(), l->visualItemRect(l->item(index)).center());
      return true;
    }
    if (auto *b = qobject_cast<QComboBox *>(w)) {
      if (index < 0 || index >= b->count() || !b->isEnabled()) return false;
      // As the drop-down's list does when an entry is clicked.
      b->setCurrentIndex(index);
      emit b->activated(index);
      return true;
    }
    if (auto *t = qobject_cast<QTabBar *>(w)) {
      if (index < 0 || index >= t->count()) return false;
      MouseClick(t, t->tabRect(index).center());
      return true;
    }
    return false;
  }
  if (verb == "position") {
    int value = 0;
    in >> value;
    auto *a = qobject_cast<QAbstractSlider *>(w);
    if (!a || !a->isEnabled()) return false;
    a->setValue(UpDownPosition(a, value));
    return true;
  }
  if (verb == "key") {
    std::string name;
    in >> name;
    QWidget *target = QApplication::focusWidget() && QApplication::focusWidget()->window() == view
                          ? QApplication::focusWidget() : view;
    if (name == "enter") Key(target, Qt::Key_Return);
    else if (name == "esc") Key(target, Qt::Key_Escape);
    else if (name == "tab") Key(target, Qt::Key_Tab);
    else if (name == "home") Key(target, Qt::Key_Home);
    else return false;
    return true;
  }
  if (verb == "close") {
    view->close();
    return true;
  }
  if (verb == "click") {
    // click ID X Y [ctrl|shift]: a press and release at a point of a drawn list, in its
    // template's pixels, with the key held.
    int x = 0, y = 0;
    std::string held;
    in >> id >> x >> y >> held;
    const Qt::KeyboardModifiers mods = held == "ctrl" ? Qt::ControlModifier : held == "shift" ? Qt::ShiftModifier
                                                                                            : Qt::NoModifier;
    if (!held.empty() && mods == Qt::NoModifier) return false;
    auto *d = dynamic_cast<DrawnList *>(view->WidgetOf(id));
    const ControlScene *c = view->ControlOf(id);
    const int tw = c ? c->rect[2] - c->rect[0] : 0, th = c ? c->rect[3] - c->rect[1] : 0;
    if (!d || tw <= 0 || th <= 0 || x < 0 || y < 0 || x >= tw || y >= th) return false;
    MouseClick(d, QPoint(static_cast<int>((x + 0.5) * d->width() / tw), static_cast<int>((y + 0.5) * d->height() / th)),
               mods);
    return true;
  }
  if (verb == "drag") {
    // drag ID X1 Y1 X2 Y2: a drag in a drawn list, from one point to another in its
    // template's pixels.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    in >> id >> x1 >> y1 >> x2 >> y2;
    auto *d = dynamic_cast<DrawnList *>(view->WidgetOf(id));
    const ControlScene *c = view->ControlOf(id);
    const int tw = c ? c->rect[2] - c->rect[0] : 0, th = c ? c->rect[3] - c->rect[1] : 0;
    if (!d || tw <= 0 || th <= 0) return false;
    auto at = [&](int x, int y) {
      return QPoint(static_cast<int>((x + 0.5) * d->width() / tw), static_cast<int>((y + 0.5) * d->height() / th));
    };
    MouseDrag(d, at(x1, y1), at(x2, y2));
    return true;
  }
  if (verb == "tip") {
    // tip ID X Y PATH: the pointer rests at a point of a drawn list (its template's pixels);
    // the tooltip's text then showing is written to the file (empty when none shows).
    int x = 0, y = 0;
    in >> id >> x >> y;
    std::string path;
    std::getline(in, path);
    if (!path.empty() && path[0] == ' ') path.erase(0, 1);
    auto *d = dynamic_cast<DrawnList *>(view->WidgetOf(id));
    const ControlScene *c = view->ControlOf(id);
    const int tw = c ? c->rect[2] - c->rect[0] : 0, th = c ? c->rect[3] - c->rect[1] : 0;
    if (!d || tw <= 0 || th <= 0 || path.empty()) return false;
    QToolTip::hideText();
    const QPoint at(static_cast<int>((x + 0.5) * d->width() / tw), static_cast<int>((y + 0.5) * d->height() / th));
    QHelpEvent help(QEvent::ToolTip, at, d->mapToGlobal(at));
    QApplication::sendEvent(d, &help);
    const std::string text = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    QToolTip::hideText();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  }
  if (verb == "cell") {
    // cell ID COLUMN ROW: a click in the middle of a cell of the picker's open popup.
    int column = 0, row = 0;
    in >> id >> column >> row;
    auto it = view->popups_.find(id);
    if (it == view->popups_.end() || !it->second) return false;
    const PopupScene &p = it->second->scene();
    MouseClick(it->second, QPoint(p.margin + column * (p.cellWidth + p.frame) + p.cellWidth / 2,
                                  p.margin + row * (p.cellHeight + p.frame) + p.cellHeight / 2));
    return true;
  }
  if (verb == "dump") {
    std::string path;
    std::getline(in, path);
    if (!path.empty() && path[0] == ' ') path.erase(0, 1);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::string text = DumpDialogs();
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  }
  if (verb == "png") {
    std::string path;
    std::getline(in, path);
    if (!path.empty() && path[0] == ' ') path.erase(0, 1);
    return view->grab().save(QString::fromStdString(path), "PNG");
  }
  return false;
}

void RunPending() {
  // Inside the program's work (its break poll lets the display's events through) the input
  // would be held back from the windows and lost: it waits for the work's end, as the
  // user's next click would.
  if (IsPollingBreak()) {
    if (!g_pending.empty() && g_pendingTimer) g_pendingTimer->start(10);
    return;
  }
  while (!g_pending.empty()) {
    DialogView *front = FrontView();
    // With no dialog in front, a tool window's panel of the template takes it.
    if (!front)
      if (DialogView *panel = ViewOfTemplate(g_pending.front().templateId); panel && panel->scene().panel) front = panel;
    if (!front || front->templateId() != g_pending.front().templateId) return;  // not yet
    const Pending p = g_pending.front();
    g_pending.pop_front();
    Act(front, p.action);
    // One action a round: the program answers it before the next.
    if (!g_pending.empty() && g_pendingTimer) g_pendingTimer->start(0);
    return;
  }
}

void ArmPending() {
  if (g_pending.empty()) return;
  if (!g_pendingTimer) {
    g_pendingTimer = new QTimer;
    g_pendingTimer->setSingleShot(true);
    QObject::connect(g_pendingTimer, &QTimer::timeout, [] { RunPending(); });
  }
  if (!g_pendingTimer->isActive()) g_pendingTimer->start(0);
}

}  // namespace

void SyncDialogs() {
  const CvdHost *host = Host();
  if (!host || !host->describeDialogs || g_syncing) return;
  g_syncing = true;
  const std::vector<DialogScene> scenes = ReadDialogs(host->describeDialogs());
  const FontMeasure measure = MeasureDialogFont();
  auto &views = Views();
  // Dialogs closed by the program.
  for (auto it = views.begin(); it != views.end();) {
    bool kept = false;
    for (const DialogScene &d : scenes) kept = kept || d.obj == it->first;
    if (!kept || !it->second) {
      if (it->second) {
        it->second->hide();
        it->second->deleteLater();
      }
      it = views.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<CvdWindow> order;
  for (const DialogScene &d : scenes) {
    order.push_back(d.obj);
    auto it = views.find(d.obj);
    DialogView *parent = nullptr;
    if (d.parent) {
      auto p = views.find(d.parent);
      if (p != views.end()) parent = p->second;
    }
    // A panel's controls stand on the picture of the frame's tool window.
    QWidget *canvas = d.panel ? TheFrame()->CanvasOf(d.obj) : nullptr;
    if (d.panel && !canvas) continue;  // the frame makes the window first
    const bool page = parent != nullptr || d.panel;
    if (it != views.end() && it->second && it->second->page() != page) {
      it->second->hide();
      it->second->deleteLater();
      views.erase(it);
      it = views.end();
    }
    if (it == views.end()) {
      // A dialog's owner: the dialog in front of which it opened, else the frame.
      QWidget *owner = parent;
      if (!owner)
        for (auto o = order.rbegin() + 1; o != order.rend() && !owner; ++o) {
          auto v = views.find(*o);
          if (v != views.end() && v->second && !v->second->page()) owner = v->second;
        }
      if (!owner) owner = TheFrame();
      if (canvas) owner = canvas;
      auto *view = new DialogView(d, owner, page);
      it = views.emplace(d.obj, view).first;
    }
    // A panel's rectangles are the window's own pixels.
    it->second->Apply(d, d.panel ? FontMeasure{} : measure);
    if (d.panel) it->second->setVisible(it->second->mask().isEmpty() ? false : true);
  }
  g_order = order;
  g_syncing = false;
  ArmPending();
}

std::string DumpDialogs() {
  std::string out;
  for (CvdWindow id : g_order) {
    auto v = Views().find(id);
    if (v != Views().end() && v->second) out += v->second->Dump();
  }
  return out;
}

bool TriggerDialog(const std::string &what) {
  // "dialog later TEMPLATE ACTION": once a dialog of the template is in front.
  // "dialog TEMPLATE ACTION": now, on the newest dialog of the template.
  std::istringstream in(what);
  std::string word, second;
  in >> word >> second;
  if (word != "dialog") return false;
  if (second == "later") {
    Pending p;
    in >> p.templateId;
    std::getline(in, p.action);
    if (!p.action.empty() && p.action[0] == ' ') p.action.erase(0, 1);
    g_pending.push_back(p);
    ArmPending();
    return true;
  }
  const unsigned templateId = static_cast<unsigned>(std::atol(second.c_str()));
  std::string action;
  std::getline(in, action);
  if (!action.empty() && action[0] == ' ') action.erase(0, 1);
  DialogView *view = ViewOfTemplate(templateId);
  return view && Act(view, action);
}

void DropDialogs() {
  for (auto &[id, view] : Views())
    if (view) delete view.data();
  Views().clear();
  g_order.clear();
  g_pending.clear();
  delete g_pendingTimer;
  g_pendingTimer = nullptr;
}

}  // namespace cvd
