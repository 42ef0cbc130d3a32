// The desktop's own folder and colour choosers (Qt's dialogs, as the file chooser is), modal
// over the frame and closed when the run is asked to end. The tests answer the next one as a
// user would ("answer TEXT": a folder or file typed, or a colour #RRGGBB picked, then OK;
// "answer" alone: Cancel), once it shows.
#include "platform/desktop/desktop_common_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/desktop/desktop_widgets.h"

namespace cvd {

namespace {

bool g_answerWaiting = false;
QString g_answer;
// The preferred view the tests' next file chooser is answered with (null: as it shows).
QString g_viewAnswer;
// The copy box the tests' next file chooser is answered with (-1: as it shows; 0 cleared,
// 1 ticked, clicked as a user clicks it: only while it can be).
int g_checkAnswer = -1;
// The detail columns of the chooser last shown, as the tests read them: each column's title,
// its width and the width its title and contents need.
std::string g_columns;
// The file chooser's folder and types, as it showed them last.
std::string g_question;

void NoteColumns(QFileDialog *dialog) {
  std::ostringstream out;
  if (auto *view = dialog->findChild<QTreeView *>("treeView")) {
    QHeaderView *h = view->header();
    for (int i = 0; i < h->count(); ++i) {
      if (h->isSectionHidden(i)) continue;
      const QString title = view->model() ? view->model()->headerData(i, Qt::Horizontal).toString() : QString();
      // The title's room and each shown row's text with the cell's margins.
      int needed = h->sectionSizeHint(i);
      const QFontMetrics fm(view->font());
      if (QAbstractItemModel *m = view->model())
        for (int r = 0; r < std::min(m->rowCount(view->rootIndex()), 200); ++r)
          needed = std::max(needed, fm.horizontalAdvance(m->index(r, i, view->rootIndex()).data().toString()) + 8);
      out << "chooser\t" << title.toStdString() << '\t' << h->sectionSize(i) << '\t' << needed << '\n';
    }
  }
  g_columns = out.str();
}

QComboBox *PreferredViewList(QFileDialog *dialog) { return dialog->findChild<QComboBox *>("preferredView"); }
QCheckBox *CopyCheck(QFileDialog *dialog) { return dialog->findChild<QCheckBox *>("nativeCopy"); }

// The answer waiting for the next chooser, worked once the chooser is up.
template <typename Work>
void AnswerWhenShown(QDialog *dialog, Work work) {
  if (!g_answerWaiting) return;
  g_answerWaiting = false;
  const QString answer = g_answer;
  QTimer::singleShot(0, dialog, [dialog, answer, work] {
    if (answer.isEmpty()) dialog->reject();
    else work(answer);
  });
}

}  // namespace

void ShowFileColumnsWhole(QFileDialog *dialog) {
  // Room for the name and the details beside it; the details (size, type, date) as wide as
  // they need, the name taking the rest.
  const QFontMetrics fm(dialog->font());
  dialog->resize(std::max(dialog->width(), fm.averageCharWidth() * 110), std::max(dialog->height(), fm.height() * 28));
  if (auto *view = dialog->findChild<QTreeView *>("treeView")) {
    QHeaderView *h = view->header();
    h->setStretchLastSection(false);
    for (int i = 0; i < h->count(); ++i)
      h->setSectionResizeMode(i, i == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  QTimer::singleShot(0, dialog, [dialog] { NoteColumns(dialog); });
}

std::string DumpFileColumns() { return g_columns + g_question; }

QString NameFilterText(const QString &description, const QString &patterns) {
  // The chooser reads the patterns between the last parentheses, apart at blanks; it
  // matches them without regard to the letters' case, as the names of other systems' files
  // need.
  QString wanted = patterns;
  wanted.replace(';', ' ');
  wanted = wanted.simplified();
  QString shown = description.trimmed();
  const int open = shown.lastIndexOf('(');
  if (shown.endsWith(')') && open >= 0) {
    QString named = shown.mid(open + 1, shown.size() - open - 2);
    named.replace(';', ' ');
    if (named.simplified().compare(wanted, Qt::CaseInsensitive) == 0) shown = shown.left(open).trimmed();
  }
  if (wanted.isEmpty()) return shown;
  return shown.isEmpty() ? QStringLiteral("(") + wanted + ")" : shown + " (" + wanted + ")";
}

void NoteFileQuestion(QFileDialog *dialog) {
  g_question.clear();
  QTimer::singleShot(0, dialog, [dialog] {
    std::ostringstream out;
    out << "chooser folder\t" << dialog->directory().absolutePath().toStdString() << '\n';
    for (const QString &f : dialog->nameFilters()) out << "chooser filter\t" << f.toStdString() << '\n';
    out << "chooser type\t" << dialog->selectedNameFilter().toStdString() << '\n';
    if (auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit"))
      out << "chooser name\t" << edit->text().toStdString() << '\n';
    if (QComboBox *views = PreferredViewList(dialog))
      out << "chooser view\t" << views->currentText().toStdString() << '\n';
    if (QCheckBox *copy = CopyCheck(dialog))
      out << "chooser check\t" << copy->text().toStdString() << '\t' << (copy->isChecked() ? 1 : 0) << '\t'
          << (copy->isEnabled() ? "enabled" : "greyed") << '\n';
    g_question = out.str();
  });
}

void AddPreferredView(QFileDialog *dialog, const char *label, const char *entries, int index) {
  if (!entries || !*entries) return;
  auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
  if (!grid) return;
  auto *views = new QComboBox(dialog);
  views->setObjectName("preferredView");
  for (const char *p = entries; *p; p += std::strlen(p) + 1) views->addItem(QString::fromUtf8(p));
  if (index >= 0 && index < views->count()) views->setCurrentIndex(index);
  else views->setCurrentIndex(-1);
  auto *title = new QLabel(QString::fromUtf8(label ? label : ""), dialog);
  title->setBuddy(views);
  // A row of its own under the file name and the type, as the system dialog's third row.
  const int row = grid->rowCount();
  grid->addWidget(title, row, 0);
  grid->addWidget(views, row, 1);
}

void AddCopyCheck(QFileDialog *dialog, const char *label, int state, const char *types) {
  if (!label || !*label) return;
  auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
  if (!grid) return;
  auto *copy = new QCheckBox(QString::fromUtf8(label), dialog);
  copy->setObjectName("nativeCopy");
  copy->setChecked(state != 0);
  // Greyed for the types whose files cannot be copied, as the type chosen changes.
  const std::string typesCopy = types ? types : "";
  const auto follow = [dialog, copy, typesCopy](const QString &filter) {
    const qsizetype at = dialog->nameFilters().indexOf(filter);
    copy->setEnabled(at >= 0 && static_cast<std::size_t>(at) < typesCopy.size() &&
                     typesCopy[static_cast<std::size_t>(at)] == '1');
  };
  follow(dialog->selectedNameFilter());
  QObject::connect(dialog, &QFileDialog::filterSelected, copy, follow);
  // A row of its own under the preferred view, beside the type list's left edge.
  grid->addWidget(copy, grid->rowCount(), 1);
}

int ChosenCopyCheck(QFileDialog *dialog) {
  QCheckBox *copy = CopyCheck(dialog);
  return copy ? (copy->isChecked() ? 1 : 0) : -1;
}

int ChosenPreferredView(QFileDialog *dialog) {
  QComboBox *views = PreferredViewList(dialog);
  return views ? views->currentIndex() : -1;
}

void AnswerFileChooser(QFileDialog *dialog) {
  const QString view = g_viewAnswer;
  g_viewAnswer = QString();
  const int check = g_checkAnswer;
  g_checkAnswer = -1;
  AnswerWhenShown(dialog, [dialog, view, check](const QString &path) {
    // The view picked first, when the answer names one.
    if (QComboBox *views = PreferredViewList(dialog); views && !view.isNull()) {
      const int at = views->findText(view);
      if (at >= 0) views->setCurrentIndex(at);
    }
    // As a user does who picks the type of the file before typing its name: the first type
    // whose patterns take the name, when the chosen one does not.
    const auto takes = [&path](const QString &filter) {
      const qsizetype open = filter.lastIndexOf('('), close = filter.lastIndexOf(')');
      if (open < 0 || close < open) return false;
      for (const QString &pattern : filter.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts))
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                               QRegularExpression::CaseInsensitiveOption)
                .match(path.section('/', -1))
                .hasMatch())
          return true;
      return false;
    };
    if (!takes(dialog->selectedNameFilter()))
      for (const QString &filter : dialog->nameFilters())
        if (takes(filter)) {
          // As the user's pick in the type list, which tells the dialog's own listeners.
          dialog->selectNameFilter(filter);
          emit dialog->filterSelected(filter);
          break;
        }
    // The copy box clicked into the state asked, when it can be clicked.
    if (QCheckBox *copy = CopyCheck(dialog); copy && check >= 0 && copy->isEnabled() && copy->isChecked() != (check != 0))
      copy->click();
    if (auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit")) edit->setText(path);
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
  });
}

int ChooseFolder(const char *title, const char *start, char *out, int outSize) {
  QFileDialog dialog(TheFrame(), QString::fromUtf8(title ? title : ""), QString::fromUtf8(start ? start : ""));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  ShowFileColumnsWhole(&dialog);
  AnswerWhenShown(&dialog, [&dialog](const QString &folder) {
    // Typed into the name field and accepted, as a user types a path.
    if (auto *edit = dialog.findChild<QLineEdit *>("fileNameEdit")) edit->setText(folder);
    QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
  });
  CloseWhenTheRunEnds(&dialog);
  ModalLoop loop;
  if (dialog.exec() != QDialog::Accepted) return 0;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return 0;
  const QByteArray path = chosen.front().toUtf8();
  if (path.isEmpty() || path.size() >= outSize) return 0;
  std::memcpy(out, path.constData(), static_cast<std::size_t>(path.size()) + 1);
  return 1;
}

int ChooseColour(const char *title, uint32_t *colour) {
  QColorDialog dialog(QColor::fromRgb(static_cast<QRgb>(*colour & 0xFFFFFF)), TheFrame());
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (title && *title) dialog.setWindowTitle(QString::fromUtf8(title));
  AnswerWhenShown(&dialog, [&dialog](const QString &name) {
    dialog.setCurrentColor(QColor(name));
    dialog.accept();
  });
  CloseWhenTheRunEnds(&dialog);
  ModalLoop loop;
  if (dialog.exec() != QDialog::Accepted) return 0;
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return 0;
  *colour = static_cast<uint32_t>(chosen.rgb() & 0xFFFFFF);
  return 1;
}

bool TriggerCommonDialog(const std::string &what) {
  if (what.rfind("view ", 0) == 0) {
    g_viewAnswer = QString::fromUtf8(what.c_str() + 5);
    return true;
  }
  if (what == "check 0" || what == "check 1") {
    g_checkAnswer = what[6] - '0';
    return true;
  }
  if (what.rfind("answer", 0) != 0 || (what.size() > 6 && what[6] != ' ')) return false;
  g_answerWaiting = true;
  g_answer = QString::fromUtf8(what.size() > 7 ? what.c_str() + 7 : "");
  return true;
}

}  // namespace cvd
