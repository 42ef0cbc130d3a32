// The charting kit's own dialogs of a graph made with a template: its texts (title,
// subtitle, footnote and the two axis titles), its 3D view (depth and the pie's turn),
// and the formatting of the selected item (the font of a text or of the legend; with
// nothing selected, or the plot area, every text of the graph). Each dialog composes the
// Set Graph statement its choices stand for and runs it as typed, so that a refused value
// changes nothing and a workspace or a program can say the same.
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "windows/graph/graph_commands.h"
#include "windows/graph/graph_window.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "render/style_clause.h"
#include "dialogs/styles/text_style_dialog.h"

namespace cv {

namespace {

enum GraphKitDialogId : unsigned {
  kKitTitlesDialog = 2005,
  kKitViewDialog = 2006,
};

enum KitTitlesControl : int {
  kKtTitle = 4, kKtSubtitle = 5, kKtFootnote = 6, kKtLabelTitle = 7, kKtValueTitle = 8, kKtHelp = 9,
};
enum KitViewControl : int { kKvShow3d = 4, kKvAngle = 5, kKvHelp = 6 };

std::string KitQuoted(const std::string &text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

std::string KitFontClause(const FontStyle &font) {
  char text[512] = "";
  FormatFontClause(font, text, sizeof text);
  return text;
}

std::string KitWindowClause(FwObject window) {
  return "Set Graph Window " + std::to_string(static_cast<long long>(window));
}

std::string KitDialogText(FwObject dialog, int id) {
  char text[257] = "";
  GetDialogText(dialog, id, text, sizeof text);
  return text;
}

int KitRun(const std::string &statement) { return RunStatementText(statement.c_str(), 1); }

// ---- Titles (2005) ------------------------------------------------------------------------------

struct KitTitlesEdit {
  std::string title, subtitle, footnote, labelTitle, valueTitle;
  bool accepted = false;
};

int KitTitlesProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<KitTitlesEdit *>(GetWinData(dialog));
  if (!e) return 0;
  if (event->code == kFwEventCreate) {
    const std::pair<int, const std::string *> fields[] = {{kKtTitle, &e->title},
                                                          {kKtSubtitle, &e->subtitle},
                                                          {kKtFootnote, &e->footnote},
                                                          {kKtLabelTitle, &e->labelTitle},
                                                          {kKtValueTitle, &e->valueTitle}};
    for (const auto &f : fields) {
      SetDialogText(dialog, f.first, f.second->c_str());
      LimitDialogText(dialog, f.first, 255);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk:
      e->title = KitDialogText(dialog, kKtTitle);
      e->subtitle = KitDialogText(dialog, kKtSubtitle);
      e->footnote = KitDialogText(dialog, kKtFootnote);
      e->labelTitle = KitDialogText(dialog, kKtLabelTitle);
      e->valueTitle = KitDialogText(dialog, kKtValueTitle);
      e->accepted = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kKtHelp: ShowHelpById(1, kKitTitlesDialog); break;
    default: break;
  }
  return 0;
}

// ---- 3D view (2006) -----------------------------------------------------------------------------

struct KitViewEdit {
  bool show3d = false;
  std::int32_t angle = 0;
  bool accepted = false;
};

int KitViewProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<KitViewEdit *>(GetWinData(dialog));
  if (!e) return 0;
  if (event->code == kFwEventCreate) {
    SetCtlChecked(GetDlgCtl(dialog, kKvShow3d), e->show3d ? 1 : 0);
    SetDialogLong(dialog, kKvAngle, e->angle);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk: {
      std::int32_t angle = e->angle;
      // The turn Set Graph takes: another value keeps the dialog open.
      if (!ReadDialogLongInRange(dialog, kKvAngle, &angle, 0, 360)) break;
      e->angle = angle;
      e->show3d = IsCtlChecked(GetDlgCtl(dialog, kKvShow3d)) != 0;
      e->accepted = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kKvHelp: ShowHelpById(1, kKitViewDialog); break;
    default: break;
  }
  return 0;
}

}  // namespace

int RunGraphTitlesDialog(FwObject window, GraphWindowRecord *g) {
  KitTitlesEdit e;
  e.title = g->s.title.text;
  e.subtitle = g->s.subtitle.text;
  e.footnote = g->s.footnote.text;
  e.labelTitle = g->s.labelAxis.title.text;
  e.valueTitle = g->s.valueAxis.title.text;
  RunDialog(kDialogKindModal, kKitTitlesDialog, kDialogStyle, KitTitlesProc, &e);
  if (!e.accepted) return 1;
  return KitRun(KitWindowClause(window) + " Title " + KitQuoted(e.title) + " Subtitle " + KitQuoted(e.subtitle) +
                " Footnote " + KitQuoted(e.footnote) + " Label Axis Title " + KitQuoted(e.labelTitle) +
                " Value Axis Title " + KitQuoted(e.valueTitle));
}

int RunGraphViewDialog(FwObject window, GraphWindowRecord *g) {
  KitViewEdit e;
  e.show3d = g->s.show3d != 0;
  e.angle = g->s.angle;
  RunDialog(kDialogKindModal, kKitViewDialog, kDialogStyle, KitViewProc, &e);
  if (!e.accepted) return 1;
  return KitRun(KitWindowClause(window) + " Show3D " + (e.show3d ? "On" : "Off") + " Angle " + std::to_string(e.angle));
}

int RunGraphFormattingDialog(FwObject window, GraphWindowRecord *g) {
  const GraphSettings &s = g->s;
  // The selected text, the legend's entries, or (nothing selected, the plot area, a
  // series) every text of the graph: the title's font is the one the dialog starts from.
  struct Part {
    int item;
    const char *clause;
    const FontStyle *font;
  };
  const Part parts[] = {{kKitTitle, "Title", &s.title.font},
                        {kKitSubtitle, "Subtitle", &s.subtitle.font},
                        {kKitFootnote, "Footnote", &s.footnote.font},
                        {kKitLegend, "Legend", &s.legendEntryFont}};
  std::vector<const Part *> chosen;
  for (const Part &p : parts)
    if (p.item == g->selectedItem) chosen.push_back(&p);
  if (chosen.empty())
    for (const Part &p : parts) chosen.push_back(&p);
  FontStyle font = *chosen.front()->font;
  std::uint32_t changed = 0;
  if (!ChooseTextStyle(&font, &changed, kTextPartEvery, 0, 0)) return 1;
  std::string text = KitWindowClause(window);
  for (const Part *p : chosen) text += std::string(" ") + p->clause + " " + KitFontClause(font);
  return KitRun(text);
}

}  // namespace cv
