// The desktop module's entry: the toolkit's application, the wait of the framework's loop
// (the display's events handled while the program waits for its descriptors), the scene read
// from the host, and the modal parts the program asks for (message boxes, popup menus, file
// choosers) with the clipboard and the desktop's viewer.
#include <QApplication>
#include <QLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWheelEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/desktop/desktop_break_poll.h"
#include "platform/desktop/desktop_common_dialogs.h"
#include "platform/desktop/desktop_dialog.h"
#include "platform/desktop/desktop_menu_keys.h"
#include "platform/desktop/desktop_widgets.h"

namespace cvd {

namespace {

const CvdHost *g_host = nullptr;
QApplication *g_app = nullptr;
Frame *g_frame = nullptr;
bool g_hostCalled = false;
bool g_ownClipboardChange = false;
std::string g_dump;
int g_argc = 1;
char g_arg0[] = "zodavozi";
char *g_argv[] = {g_arg0, nullptr};

std::vector<std::string> Fields(const std::string &line) {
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

int Int(const std::vector<std::string> &f, std::size_t i) {
  return i < f.size() ? std::atoi(f[i].c_str()) : 0;
}
long long Long(const std::vector<std::string> &f, std::size_t i) {
  return i < f.size() ? std::atoll(f[i].c_str()) : 0;
}
std::string Text(const std::vector<std::string> &f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

// The program's formats on the desktop's clipboard: each as a type of our own, plain text
// as text, and a picture of the window (the bitmap of a window copy, or the pixels of a
// graph's or legend's copy) as an image, which other programs take as image/png.
const char kMimePrefix[] = "application/x-corvane-";
constexpr int kKindBitmap = 2;

std::uint32_t U32(const unsigned char *p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A device-independent bitmap (its info header, no file header) as an image; null when the
// bytes are not one.
QImage DibImage(const QByteArray &dib) {
  if (dib.size() < 40) return QImage();
  const auto *p = reinterpret_cast<const unsigned char *>(dib.constData());
  const std::uint32_t headerSize = U32(p);
  if (headerSize < 40 || headerSize > static_cast<std::uint32_t>(dib.size())) return QImage();
  // The file header the image reader wants before it: "BM", the size, the pixels' offset.
  const std::uint16_t bits = static_cast<std::uint16_t>(p[14] | p[15] << 8);
  const std::uint32_t colours = bits <= 8 ? (U32(p + 32) ? U32(p + 32) : 1u << bits) : 0;
  const std::uint64_t offset = 14 + static_cast<std::uint64_t>(headerSize) + 4ull * colours;
  const std::uint64_t total = 14 + static_cast<std::uint64_t>(dib.size());
  if (offset > total || total > 0x7fffffff) return QImage();
  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  for (int i = 0; i < 4; ++i) {
    file[2 + i] = static_cast<char>(total >> (8 * i));
    file[10 + i] = static_cast<char>(offset >> (8 * i));
  }
  file += dib;
  return QImage::fromData(file, "BMP");
}

// A picture block of the program's own: width and height (32-bit words), then the pixels
// row by row, 0x00RRGGBB each.
QImage PixelBlockImage(const QByteArray &block) {
  if (block.size() < 8) return QImage();
  const auto *p = reinterpret_cast<const unsigned char *>(block.constData());
  const std::uint32_t w = U32(p), h = U32(p + 4);
  if (w == 0 || h == 0 || w > 32768 || h > 32768 ||
      static_cast<std::uint64_t>(block.size()) != 8 + 4ull * w * h)
    return QImage();
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  for (std::uint32_t y = 0; y < h; ++y)
    std::memcpy(image.scanLine(static_cast<int>(y)), p + 8 + 4ull * w * y, 4ull * w);
  return image;
}

void ClaimClipboard() {
  if (!g_host || !g_app) return;
  const char *names[32];
  int kinds[32];
  const int count = g_host->clipboardFormats(names, kinds, 32);
  auto *data = new QMimeData;
  QImage picture;
  for (int i = 0; i < count; ++i) {
    std::size_t size = 0;
    const void *bytes = g_host->clipboardData(kinds[i], names[i], &size);
    const QByteArray array(static_cast<const char *>(bytes), static_cast<qsizetype>(size));
    if (kinds[i] == 1) {
      // The text ends with its terminator on the program's clipboard.
      QByteArray text = array;
      if (const qsizetype end = text.indexOf('\0'); end >= 0) text.truncate(end);
      data->setText(QString::fromUtf8(text));
      continue;
    }
    const std::string name = kinds[i] == 0 ? std::string(names[i]) : std::to_string(kinds[i]);
    data->setData(QString::fromStdString(kMimePrefix + name), array);
    if (!picture.isNull()) continue;
    if (name == "PNG") picture = QImage::fromData(array, "PNG");
    else if (kinds[i] == kKindBitmap) picture = DibImage(array);
    else if (name == "Corvane Graph Picture" || name == "Corvane Legend Picture") picture = PixelBlockImage(array);
  }
  if (!picture.isNull()) data->setImageData(picture);
  g_ownClipboardChange = true;
  QApplication::clipboard()->setMimeData(data);
  g_ownClipboardChange = false;
}

// What another program put on the desktop's clipboard goes to the program's.
void ClipboardChanged() {
  if (g_ownClipboardChange || !g_host) return;
  const QMimeData *data = QApplication::clipboard()->mimeData();
  if (!data) return;
  std::vector<std::pair<std::string, QByteArray>> named;
  for (const QString &format : data->formats()) {
    const std::string f = format.toStdString();
    if (f.rfind(kMimePrefix, 0) == 0) named.emplace_back(f.substr(sizeof kMimePrefix - 1), data->data(format));
  }
  const bool text = data->hasText();
  const QByteArray utf8 = text ? data->text().toUtf8() : QByteArray();
  const std::size_t total = named.size() + (text ? 1 : 0);
  std::size_t given = 0;
  if (total == 0) {
    g_host->clipboardOffer(-1, "", nullptr, 0, 1);
    return;
  }
  if (text) g_host->clipboardOffer(1, "", utf8.constData(), static_cast<std::size_t>(utf8.size()), ++given == total);
  for (const auto &[name, bytes] : named) {
    const bool numbered = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    g_host->clipboardOffer(numbered ? std::atoi(name.c_str()) : 0, numbered ? "" : name.c_str(), bytes.constData(),
                           static_cast<std::size_t>(bytes.size()), ++given == total);
  }
}

// Whether the display named by the environment answers: the toolkit ends the process when it
// cannot reach its display, so the module asks first. A local X display is its socket; a
// Wayland display the socket in the run-time folder; a display on another host is trusted.
bool ReachesSocket(const std::string &path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    ::close(fd);
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

bool DisplayAnswers(std::string *why) {
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = wayland[0] == '/' ? wayland : std::string(runtime ? runtime : "") + "/" + wayland;
    if (ReachesSocket(path)) return true;
  }
  const char *display = std::getenv("DISPLAY");
  if (!display || !*display) {
    *why = wayland && *wayland ? std::string("the display ") + wayland + " does not answer"
                               : "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  const std::string name = display;
  if (name[0] != ':') return true;
  const std::string number = name.substr(1, name.find('.') == std::string::npos ? std::string::npos : name.find('.') - 1);
  if (ReachesSocket("/tmp/.X11-unix/X" + number)) return true;
  *why = "the display " + name + " does not answer";
  return false;
}

// ---- Operations ---------------------------------------------------------------------------------

int Start(const CvdHost *host, char *error, int errorSize) {
  if (!host || host->version != CVD_ABI_VERSION) {
    std::snprintf(error, static_cast<std::size_t>(errorSize), "the program's desktop interface is of another version");
    return 0;
  }
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  const bool offscreen = platform && std::strcmp(platform, "offscreen") == 0;
  std::string why;
  if (!offscreen && !DisplayAnswers(&why)) {
    std::snprintf(error, static_cast<std::size_t>(errorSize), "%s", why.c_str());
    return 0;
  }
  g_host = host;
  if (!g_app) {
    // The program's own handlers of SIGINT and SIGTERM stay; the toolkit installs none.
    g_app = new QApplication(g_argc, g_argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setDesktopFileName("corvane");
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [] { ClipboardChanged(); });
    // What the desktop's clipboard holds already (a copy made in another copy of the
    // program before this one started) is the program's to paste.
    ClipboardChanged();
  }
  g_frame = new Frame;
  g_frame->Apply(ReadScene(host->describe()));
  g_frame->show();
  // Laid out at once: the program learns the document area its first windows open in.
  if (QLayout *layout = g_frame->layout()) layout->activate();
  g_frame->Apply(ReadScene(host->describe()));
  return 1;
}

void Stop() {
  DropDialogs();
  // The frame's widgets tell it of their windows' activation and states: no longer once it
  // is going, as they close while it is half destroyed.
  Frame *frame = g_frame;
  g_frame = nullptr;
  if (frame)
    for (QMdiArea *area : frame->findChildren<QMdiArea *>()) {
      QObject::disconnect(area, &QMdiArea::subWindowActivated, nullptr, nullptr);
      for (QMdiSubWindow *sub : area->findChildren<QMdiSubWindow *>())
        QObject::disconnect(sub, &QMdiSubWindow::windowStateChanged, nullptr, nullptr);
    }
  DropHeldInput();
  delete frame;
  if (g_app) QApplication::processEvents();
  g_host = nullptr;
}

void Sync() {
  if (!g_frame || !g_host) return;
  g_frame->Apply(ReadScene(g_host->describe()));
  SyncDialogs();
}

int Wait(const int *fds, const short *events, short *revents, int count, int timeoutMs) {
  for (int i = 0; i < count; ++i) revents[i] = 0;
  // What the user did while the program worked comes first, as it came first; the program
  // then looks at what it started before waiting.
  if (ReplayHeldInput() > 0) {
    Sync();
    return 0;
  }
  Sync();
  // Anything ready already is answered at once.
  std::vector<pollfd> ready(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) ready[static_cast<std::size_t>(i)] = {fds[i], events[i], 0};
  int rc = count ? ::poll(ready.data(), ready.size(), 0) : 0;
  if (rc > 0) {
    for (int i = 0; i < count; ++i) revents[i] = ready[static_cast<std::size_t>(i)].revents;
    return rc;
  }
  bool fired = false, timedOut = false;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  for (int i = 0; i < count; ++i) {
    if (fds[i] < 0) continue;
    const QSocketNotifier::Type types[2] = {QSocketNotifier::Read, QSocketNotifier::Write};
    for (QSocketNotifier::Type type : types) {
      if (type == QSocketNotifier::Write && !(events[i] & POLLOUT)) continue;
      if (type == QSocketNotifier::Read && !(events[i] & POLLIN)) continue;
      auto n = std::make_unique<QSocketNotifier>(fds[i], type);
      QObject::connect(n.get(), &QSocketNotifier::activated, [&fired, n = n.get()] {
        fired = true;
        n->setEnabled(false);
      });
      notifiers.push_back(std::move(n));
    }
  }
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&timedOut] { timedOut = true; });
  if (timeoutMs >= 0) timer.start(timeoutMs);
  // A signal does not wake the toolkit's wait: the run's end is looked for a few times a second.
  QTimer ending;
  QObject::connect(&ending, &QTimer::timeout, [&timedOut] {
    if (IsRunEnding()) timedOut = true;
  });
  ending.start(100);
  g_hostCalled = false;
  while (!fired && !timedOut && !g_hostCalled && g_frame) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  notifiers.clear();
  rc = count ? ::poll(ready.data(), ready.size(), 0) : 0;
  for (int i = 0; rc > 0 && i < count; ++i) revents[i] = ready[static_cast<std::size_t>(i)].revents;
  return rc < 0 ? 0 : rc;
}

QString Plain(const char *text) { return QString::fromUtf8(text ? text : ""); }

// The button the next message box is to be answered by, as the user would press it (the tests).
QString g_boxPress;
// The message box shown last, as the tests read it: "box CAPTION LABEL LABEL ..." (tabs).
std::string g_boxShown;

int MessageBox(const char *text, const char *caption, const char *const *labels, int count, int defaultIndex,
               int icon) {
  QMessageBox box(g_frame);
  box.setWindowTitle(Plain(caption));
  box.setText(Plain(text));
  switch (icon) {
    case 1: box.setIcon(QMessageBox::Critical); break;
    case 2: box.setIcon(QMessageBox::Question); break;
    case 3: box.setIcon(QMessageBox::Warning); break;
    case 4: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  std::vector<QPushButton *> buttons;
  for (int i = 0; i < count; ++i)
    buttons.push_back(box.addButton(Plain(labels[i]), i == count - 1 && count > 1 ? QMessageBox::RejectRole
                                                                                : QMessageBox::AcceptRole));
  if (defaultIndex >= 0 && defaultIndex < count) box.setDefaultButton(buttons[static_cast<std::size_t>(defaultIndex)]);
  g_boxShown = "box\t" + box.windowTitle().toStdString();
  for (QPushButton *b : buttons) {
    g_boxShown += '\t';
    g_boxShown += b->text().toStdString();
  }
  g_boxShown += '\n';
  if (!g_boxPress.isNull()) {
    // Once the box is up: its button of that label clicked, as the user would.
    const QString wanted = g_boxPress;
    g_boxPress = QString();
    QTimer::singleShot(0, &box, [&buttons, wanted] {
      for (QPushButton *b : buttons)
        if (b->text().remove('&') == wanted) b->click();
    });
  }
  CloseWhenTheRunEnds(&box);
  ModalLoop loop;
  box.exec();
  for (int i = 0; i < count; ++i)
    if (box.clickedButton() == buttons[static_cast<std::size_t>(i)]) return i;
  return defaultIndex;
}

// The item the next popup menu is to be chosen by, as the user would pick it (the tests).
QString g_popupChoice;
// The items the next popup menu highlights one after the other before it is answered, as
// the pointer passing over them would (the tests); the status line after each, kept for the
// dump until the next popup.
QStringList g_popupHovers;
std::vector<std::string> g_popupHoverLines;

// An entry of the popup highlighted, a sub-menu's title highlighted, or the popup closed:
// the program hears it as its menu highlight, so that the status bar says what the entry does.
constexpr unsigned kPopupEntry = 0x0100;
constexpr unsigned kPopupSubMenu = 0x10;
constexpr unsigned kPopupSeparator = 0x0800;
constexpr unsigned kPopupClosed = 0xFFFF;
void PopupSelected(unsigned entry, unsigned flags) {
  const CvdHost *host = Host();
  if (!host || !host->menuSelect) return;
  NoteHostCalled();
  host->menuSelect(entry, flags);
  // The popup holds the program in its own loop, where the scene is not applied: the status
  // bar is taken from it at once.
  if (g_frame) g_frame->ApplyStatus(ReadScene(host->describe()));
}

// The pointer over a greyed item, a separator or a sub-menu's title of the popup: the toolkit
// highlights none of them, so that the text of the item highlighted before would stay on the
// status bar; the program hears them as the highlight all the same (a greyed item says what
// it would do). A letter key several entries share goes to the entries that can be chosen
// (desktop_menu_keys.h).
class PopupPointerWatch : public QObject {
 public:
  explicit PopupPointerWatch(const std::map<QAction *, int> *ids) : ids_(ids) {}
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
    auto it = ids_->find(action);
    if (action->isSeparator()) PopupSelected(0, kPopupSeparator);
    else if (action->menu()) PopupSelected(0, kPopupSubMenu);
    else if (it != ids_->end()) PopupSelected(static_cast<unsigned>(it->second), kPopupEntry);
    return false;
  }

 private:
  const std::map<QAction *, int> *ids_;
  QPointer<QAction> last_;
};

// The frame's status line as the dump gives it.
std::string StatusLine() {
  std::string dump;
  if (g_frame) {
    dump = "\n";
    dump += g_frame->Dump();
  }
  const std::size_t at = dump.find("\nstatus\t");
  if (at == std::string::npos) return {};
  return dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
}

int PopupMenu(const CvdMenuEntry *entries, int count) {
  QMenu top(g_frame);
  std::vector<QMenu *> stack{&top};
  std::map<QAction *, int> ids;
  PopupPointerWatch watch(&ids);
  top.installEventFilter(&watch);
  for (int i = 0; i < count; ++i) {
    const CvdMenuEntry &e = entries[i];
    while (static_cast<int>(stack.size()) > e.depth + 1) stack.pop_back();
    QMenu *into = stack.back();
    if (e.separator) {
      into->addSeparator();
    } else if (e.subMenu) {
      QMenu *sub = into->addMenu(Plain(e.text));
      sub->setEnabled(e.enabled != 0);
      sub->installEventFilter(&watch);
      QObject::connect(sub->menuAction(), &QAction::hovered, [] { PopupSelected(0, kPopupSubMenu); });
      stack.push_back(sub);
    } else {
      QString label = Plain(e.text);
      QAction *a = into->addAction(label.section('\t', 0, 0));
      a->setEnabled(e.enabled != 0);
      if (e.checked) {
        a->setCheckable(true);
        a->setChecked(true);
      }
      ids[a] = e.id;
      const unsigned entry = static_cast<unsigned>(e.id);
      QObject::connect(a, &QAction::hovered, [entry] { PopupSelected(entry, kPopupEntry); });
    }
  }
  // Closed, chosen or not: the status bar gives the panes back (before a chosen entry runs).
  QObject::connect(&top, &QMenu::aboutToHide, [] { PopupSelected(0, kPopupClosed); });
  if (!g_popupHovers.isEmpty() || !g_popupHoverLines.empty()) {
    const QStringList hovers = g_popupHovers;
    g_popupHovers.clear();
    g_popupHoverLines.clear();
    QTimer::singleShot(0, &top, [&top, &ids, hovers] {
      for (const QString &wanted : hovers) {
        QAction *found = nullptr;
        for (const auto &[action, id] : ids)
          if (action->text().remove('&') == wanted) found = action;
        for (QAction *action : top.actions())
          if (action->menu() && action->text().remove('&') == wanted) found = action;
        if (found) {
          // The pointer moved onto the item, as the display sends the move.
          const QPoint at = top.actionGeometry(found).center();
          QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(top.mapToGlobal(at)), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
          QApplication::sendEvent(&top, &move);
        }
        g_popupHoverLines.push_back("popup hover\t" + wanted.toStdString() + '\t' + (found ? StatusLine() : "none"));
      }
      // The pointer gone off the items again: the answer that follows picks its own.
      top.setActiveAction(nullptr);
    });
  }
  if (!g_popupChoice.isNull()) {
    // Once the menu is up: the item made current and Enter pressed on it, or Esc.
    const QString wanted = g_popupChoice;
    g_popupChoice = QString();
    QTimer::singleShot(0, &top, [&top, &ids, wanted] {
      for (const auto &[action, id] : ids)
        if (action->text().remove('&') == wanted) top.setActiveAction(action);
      QKeyEvent key(QEvent::KeyPress, top.activeAction() ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&top, &key);
    });
  }
  CloseWhenTheRunEnds(&top);
  ModalLoop loop;
  QAction *chosen = top.exec(QCursor::pos());
  auto it = ids.find(chosen);
  return it == ids.end() ? 0 : it->second;
}

int ChooseFile(const CvdFileQuestion *q, char *out, int outSize, int *filterIndex) {
  // A question without a folder starts in the program's current folder, as the system's
  // dialog does, not wherever the toolkit's last chooser went.
  QString folder = Plain(q->folder);
  if (folder.isEmpty()) folder = QDir::currentPath();
  QFileDialog dialog(g_frame, Plain(q->title), folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(q->save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(q->save ? QFileDialog::AnyFile : q->multiple ? QFileDialog::ExistingFiles
                                                                  : QFileDialog::ExistingFile);
  QStringList filters;
  for (const char *p = q->filters; p && *p;) {
    const char *pattern = p + std::strlen(p) + 1;
    filters << NameFilterText(Plain(p), Plain(pattern));
    p = pattern + std::strlen(pattern) + 1;
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (q->filterIndex >= 0 && q->filterIndex < filters.size()) dialog.selectNameFilter(filters[q->filterIndex]);
  }
  if (q->name && *q->name) dialog.selectFile(Plain(q->name));
  if (!q->save) {
    AddPreferredView(&dialog, q->viewLabel, q->views, q->viewIndex);
    AddCopyCheck(&dialog, q->checkLabel, q->checkState, q->checkTypes);
  }
  ShowFileColumnsWhole(&dialog);
  NoteFileQuestion(&dialog);
  AnswerFileChooser(&dialog);
  CloseWhenTheRunEnds(&dialog);
  ModalLoop loop;
  if (dialog.exec() != QDialog::Accepted) return 0;
  const QByteArray chosen = dialog.selectedFiles().join('\n').toUtf8();
  if (chosen.size() >= outSize) return 0;
  std::memcpy(out, chosen.constData(), static_cast<std::size_t>(chosen.size()) + 1);
  *filterIndex = filters.indexOf(dialog.selectedNameFilter());
  if (q->viewChosen) *q->viewChosen = ChosenPreferredView(&dialog);
  if (q->checkChosen) *q->checkChosen = ChosenCopyCheck(&dialog);
  return 1;
}

void StatusMessage(const char *text) {
  if (g_frame) g_frame->ShowStatus(Plain(text));
}

void SetCursor(CvdWindow window, int shape) {
  if (!g_frame) return;
  if (Canvas *c = g_frame->CanvasOf(window)) c->SetCursorShape(shape);
}

int OpenUrl(const char *url) {
  const QString text = Plain(url);
  const QUrl address = text.contains("://") ? QUrl(text) : QUrl::fromLocalFile(text);
  return QDesktopServices::openUrl(address) ? 1 : 0;
}

const char *Dump() {
  g_dump = g_frame ? g_frame->Dump() + DumpDialogs() + DumpFileColumns() + g_boxShown : std::string();
  for (const std::string &line : g_popupHoverLines) g_dump += line + '\n';
  return g_dump.c_str();
}

int Grab(CvdWindow window, uint32_t *out, int max, int *width, int *height) {
  Canvas *c = g_frame ? g_frame->CanvasOf(window) : nullptr;
  if (!c) return 0;
  std::vector<std::uint32_t> pixels;
  if (!c->Grab(&pixels, width, height)) return 0;
  const int n = static_cast<int>(pixels.size());
  if (n > max) return 0;
  std::memcpy(out, pixels.data(), pixels.size() * sizeof(std::uint32_t));
  return 1;
}

int SendInput(CvdWindow window, const CvdInput *input);
int Trigger(const char *what) {
  if (g_frame && what && std::strncmp(what, "dialog ", 7) == 0) return TriggerDialog(what) ? 1 : 0;
  if (what && TriggerCommonDialog(what)) return 1;
  // "choose TEXT": the next popup menu's item of that text is chosen ("choose" alone: none).
  if (what && std::strncmp(what, "choose", 6) == 0) {
    g_popupChoice = QString::fromUtf8(what[6] ? what + 7 : "");
    return 1;
  }
  // "popuphover TEXT|TEXT|...": the next popup menu's items of those texts highlighted in
  // turn before it is answered; the dump's "popup hover" lines give the status line after each.
  if (what && std::strncmp(what, "popuphover ", 11) == 0) {
    g_popupHovers = QString::fromUtf8(what + 11).split('|');
    return 1;
  }
  // "hold key WINDOW C": the key C held for the window's canvas, as though it came while the
  // program worked; it is handed over with the rest of what was held.
  if (what && std::strncmp(what, "hold key ", 9) == 0) {
    char *end = nullptr;
    const long long id = std::strtoll(what + 9, &end, 10);
    Canvas *c = g_frame ? g_frame->CanvasOf(static_cast<CvdWindow>(id)) : nullptr;
    if (!c || !end || *end != ' ' || !end[1]) return 0;
    const unsigned char ch = static_cast<unsigned char>(end[1]);
    QKeyEvent key(QEvent::KeyPress, QChar(ch).toUpper().unicode(), Qt::NoModifier, QString(QChar(ch)));
    HoldInputFor(c, key);
    return 1;
  }
  // "press LABEL": the next message box's button of that label is pressed.
  if (what && std::strncmp(what, "press ", 6) == 0) {
    g_boxPress = QString::fromUtf8(what + 6);
    return 1;
  }
  return g_frame && what && g_frame->Trigger(what) ? 1 : 0;
}

void WindowBorders(int borders[4]) {
  const QMargins m = g_frame ? g_frame->DocumentBorders() : QMargins();
  borders[0] = m.left();
  borders[1] = m.top();
  borders[2] = m.right();
  borders[3] = m.bottom();
}

void RaiseFrame() {
  if (g_frame) g_frame->Raise();
}

// The display's own stacking decides: the toolkit asks the screen which top-level window
// stands at the point, the covering ones of other programs included.
int WindowOnTopAt(int x, int y) {
  if (!g_frame) return 0;
  QWidget *top = QApplication::topLevelAt(QPoint(x, y));
  if (!top) return 0;
  return top == g_frame ? 2 : 1;
}

const CvdOps kOps = {
    CVD_ABI_VERSION, Start, Stop, Wait, Sync, MessageBox, PopupMenu, ChooseFile, StatusMessage, SetCursor,
    ClaimClipboard, OpenUrl, Dump, Grab, SendInput, Trigger, WindowBorders, ChooseFolder, ChooseColour,
    PollBreak, RaiseFrame, WindowOnTopAt,
};

}  // namespace

const CvdHost *Host() { return g_host; }

bool IsRunEnding() {
  // Asked a few times a second by every wait and modal loop: the host's flag alone, not
  // the whole scene (every window, menu item and button) made for one line of it.
  return g_host && g_host->ending && g_host->ending() != 0;
}

void CloseWhenTheRunEnds(QWidget *modal) {
  auto *timer = new QTimer(modal);
  QObject::connect(timer, &QTimer::timeout, modal, [modal] {
    if (!IsRunEnding()) return;
    if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
    else modal->close();
  });
  timer->start(100);
}
// A caller on the bus waits at most this long for its answer while a box is up.
constexpr int kModalServeMs = 50;

ModalLoop::ModalLoop() : timer_(std::make_unique<QTimer>()) {
  if (!g_host || !g_host->modal || !g_host->serveWatches) return;
  g_host->modal(1);
  QObject::connect(timer_.get(), &QTimer::timeout, [] {
    if (g_host && g_host->serveWatches) g_host->serveWatches();
  });
  timer_->start(kModalServeMs);
}

ModalLoop::~ModalLoop() {
  if (!timer_->isActive()) return;
  timer_->stop();
  if (g_host && g_host->modal) g_host->modal(0);
}

void NoteHostCalled() { g_hostCalled = true; }
Frame *TheFrame() { return g_frame; }

namespace {

// Input sent to a window's widget as the display sends it: through the widget's own
// handlers, so that a test exercises what a user's click does.
int SendInput(CvdWindow window, const CvdInput *in) {
  Canvas *c = g_frame ? g_frame->CanvasOf(window) : nullptr;
  if (!c || !in) return 0;
  const QPointF local(in->x, in->y);
  const QPointF global = c->mapToGlobal(local);
  Qt::KeyboardModifiers mods;
  if (in->shift) mods |= Qt::ShiftModifier;
  if (in->ctrl) mods |= Qt::ControlModifier;
  if (in->alt) mods |= Qt::AltModifier;
  const Qt::MouseButton button = in->button == 1 ? Qt::RightButton : in->button == 2 ? Qt::MiddleButton : Qt::LeftButton;
  switch (in->kind) {
    case CVD_PRESS: case CVD_RELEASE: case CVD_DOUBLE_CLICK: case CVD_MOVE: {
      const QEvent::Type type = in->kind == CVD_PRESS ? QEvent::MouseButtonPress
                                : in->kind == CVD_RELEASE ? QEvent::MouseButtonRelease
                                : in->kind == CVD_DOUBLE_CLICK ? QEvent::MouseButtonDblClick
                                                               : QEvent::MouseMove;
      const Qt::MouseButtons held = in->kind == CVD_PRESS || in->kind == CVD_DOUBLE_CLICK || (in->kind == CVD_MOVE && in->held)
                                        ? Qt::MouseButtons(button) : Qt::MouseButtons();
      QMouseEvent e(type, local, global, in->kind == CVD_MOVE ? Qt::NoButton : button, held, mods);
      QApplication::sendEvent(c, &e);
      return 1;
    }
    case CVD_WHEEL: {
      QWheelEvent e(local, global, QPoint(), QPoint(0, in->delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
      QApplication::sendEvent(c, &e);
      return 1;
    }
    case CVD_KEY: {
      // The keys that type no character are the display's own keys (Esc, Backspace, the
      // arrows...), as a keyboard gives them.
      static const std::pair<int, int> kKeys[] = {
          {8, Qt::Key_Backspace}, {9, Qt::Key_Tab}, {13, Qt::Key_Return}, {27, Qt::Key_Escape},
          {301, Qt::Key_Up},      {302, Qt::Key_Down}, {303, Qt::Key_Right}, {304, Qt::Key_Left},
          {305, Qt::Key_PageUp},  {306, Qt::Key_PageDown}, {309, Qt::Key_Home}, {310, Qt::Key_End},
          {317, Qt::Key_Delete},
      };
      for (const auto &k : kKeys)
        if (k.first == in->key) {
          QKeyEvent e(QEvent::KeyPress, k.second, mods);
          QApplication::sendEvent(c, &e);
          return 1;
        }
      QKeyEvent e(QEvent::KeyPress, in->key < 256 ? QChar(in->key).toUpper().unicode() : 0, mods,
                  in->key < 256 ? QString(QChar(in->key)) : QString());
      QApplication::sendEvent(c, &e);
      return 1;
    }
    case CVD_TABLET: {
      // A stylus of the display's own at x, y in tablet units, holding the buttons of held:
      // what the widget answers (taken or left for the pointer) is the answer.
      static const QPointingDevice stylus(QStringLiteral("test stylus"), 1, QInputDevice::DeviceType::Stylus,
                                          QPointingDevice::PointerType::Pen,
                                          QInputDevice::Capability::Position, 1, 3);
      const QPointF at(in->x / 100.0, in->y / 100.0);
      const Qt::MouseButtons buttons = Qt::MouseButtons((in->held & 1 ? Qt::LeftButton : Qt::NoButton) |
                                                        (in->held & 2 ? Qt::RightButton : Qt::NoButton) |
                                                        (in->held & 4 ? Qt::MiddleButton : Qt::NoButton));
      QTabletEvent e(QEvent::TabletMove, &stylus, c->mapFromGlobal(at), at, 0.5, 0, 0, 0, 0, 0, mods, Qt::NoButton,
                     buttons);
      e.setAccepted(false);
      QApplication::sendEvent(c, &e);
      return e.isAccepted() ? 1 : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

// ---- The scene ----------------------------------------------------------------------------------

Scene ReadScene(const char *text) {
  Scene scene;
  std::istringstream in(text ? text : "");
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Fields(line);
    const std::string &word = f[0];
    if (word == "frame") {
      scene.frameTitle = Text(f, 1);
    } else if (word == "status") {
      scene.status = Text(f, 1);
    } else if (word == "ending") {
      scene.ending = Int(f, 1) != 0;
    } else if (word == "front") {
      scene.front = static_cast<CvdWindow>(Long(f, 1));
    } else if (word == "stack") {
      for (std::size_t i = 1; i < f.size(); ++i) scene.stack.push_back(static_cast<CvdWindow>(Long(f, i)));
    } else if (word == "window") {
      SceneWindow w;
      w.id = static_cast<CvdWindow>(Long(f, 1));
      w.type = Int(f, 2);
      w.place = Text(f, 3);
      w.x = Int(f, 4);
      w.y = Int(f, 5);
      w.width = Int(f, 6);
      w.height = Int(f, 7);
      w.shown = Int(f, 8) != 0;
      w.state = Int(f, 9);
      w.cursor = Int(f, 10);
      w.title = Text(f, 11);
      scene.windows.push_back(w);
    } else if (word == "bars") {
      // The scroll bars of the window just read.
      if (!scene.windows.empty() && scene.windows.back().id == static_cast<CvdWindow>(Long(f, 1))) {
        SceneWindow &w = scene.windows.back();
        w.hasBars = true;
        for (int b = 0; b < 2; ++b)
          for (int k = 0; k < 5; ++k) w.bars[b][k] = Int(f, 2 + b * 5 + k);
      }
    } else if (word == "menu") {
      SceneMenuItem m;
      m.depth = Int(f, 1);
      m.kind = Text(f, 2);
      m.command = static_cast<unsigned>(Long(f, 3));
      m.itemId = static_cast<unsigned>(Long(f, 4));
      m.enabled = Int(f, 5) != 0;
      m.checked = Int(f, 6) != 0;
      m.checkable = Int(f, 7) != 0;
      m.text = Text(f, 8);
      m.keys = Text(f, 9);
      scene.menu.push_back(m);
    } else if (word == "tips") {
      scene.padTips = Int(f, 1) != 0;
    } else if (word == "icons") {
      scene.iconArrangements = Int(f, 1);
    } else if (word == "statementfocus") {
      scene.statementFocus = Int(f, 1);
    } else if (word == "statusbar") {
      scene.statusBarShown = Int(f, 1) != 0;
    } else if (word == "pad") {
      ScenePad p;
      p.index = Int(f, 1);
      p.shown = Int(f, 2) != 0;
      p.docked = Int(f, 3) != 0;
      p.x = Int(f, 4);
      p.y = Int(f, 5);
      p.title = Text(f, 6);
      p.window = static_cast<CvdWindow>(Long(f, 7));
      p.width = Int(f, 8);
      p.height = Int(f, 9);
      scene.pads.push_back(p);
    } else if (word == "button" && !scene.pads.empty()) {
      SceneButton b;
      b.index = Int(f, 2);
      b.kind = Int(f, 3);
      b.icon = Int(f, 4);
      b.enabled = Int(f, 5) != 0;
      b.checked = Int(f, 6) != 0;
      b.tooltip = Text(f, 7);
      b.status = Text(f, 8);
      for (int i = 0; i < 4; ++i) b.rect[i] = Int(f, 9 + static_cast<std::size_t>(i));
      scene.pads.back().buttons.push_back(b);
    }
  }
  return scene;
}

}  // namespace cvd

extern "C" __attribute__((visibility("default"))) const CvdOps *CvdGetOps(void) { return &cvd::kOps; }
