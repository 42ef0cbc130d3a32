// An open menu's letter keys past its greyed items (desktop_menu_keys.h).
#include "platform/desktop/desktop_menu_keys.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

#include <vector>

namespace cvd {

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
  if (!greyed) return false;
  if (live.empty()) return true;
  if (live.size() == 1) {
    menu->setActiveAction(live.front());
    QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &choose);
    return true;
  }
  // Several: the one after the highlighted item, the first again past the last.
  std::size_t next = 0;
  for (std::size_t i = 0; i < live.size(); ++i)
    if (live[i] == menu->activeAction()) next = (i + 1) % live.size();
  menu->setActiveAction(live[next]);
  return true;
}

}  // namespace cvd
