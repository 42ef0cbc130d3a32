// An open menu's letter keys shared by several items (desktop_menu_keys.h).
#include "platform/desktop/desktop_menu_keys.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

#include <vector>

namespace cvd {

namespace {

void SendKey(QMenu *menu, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(menu, &press);
}

// The item highlighted as the arrow keys move there, which opens no sub-menu on the way.
void Highlight(QMenu *menu, QAction *target) {
  const int steps = static_cast<int>(menu->actions().size()) + 1;
  for (int i = 0; i < steps && menu->activeAction() != target; ++i) SendKey(menu, Qt::Key_Down);
  if (menu->activeAction() != target) menu->setActiveAction(target);
}

}  // namespace

bool TakeMenuLetterKey(QMenu *menu, const QKeyEvent *event) {
  if (!menu || !event) return false;
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).isSpace()) return false;
  const int letter = text.at(0).toUpper().unicode();
  std::vector<QAction *> live;
  bool greyed = false;
  for (QAction *action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    if (mnemonic.isEmpty() || (mnemonic[0].toCombined() & 0xffff) != letter) continue;
    if (action->isEnabled()) live.push_back(action);
    else greyed = true;
  }
  if (live.size() <= 1 && !greyed) return false;
  if (live.empty()) return true;
  if (live.size() == 1) {
    Highlight(menu, live.front());
    SendKey(menu, Qt::Key_Return);
    return true;
  }
  // Several: the one after the highlighted item, the first again past the last.
  std::size_t next = 0;
  for (std::size_t i = 0; i < live.size(); ++i)
    if (live[i] == menu->activeAction()) next = (i + 1) % live.size();
  Highlight(menu, live[next]);
  return true;
}

}  // namespace cvd
