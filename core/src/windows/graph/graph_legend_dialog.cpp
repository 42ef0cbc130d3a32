// The legend dialog of a graph made without a template (template 1380): the legend's title
// and subtitle with their fonts and the font of its entries, edited on a copy and, on OK,
// written back by the Set Graph statement that the choices mean, run as typed. A legend
// window showing the graph opens it on a double-click.
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "windows/graph/graph_window.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "dialogs/styles/text_style_dialog.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Copies a graph's legend texts and fonts into a local edit record, runs a modal dialog on it, and
// turns an accepted result into one statement for the interpreter. The dialog procedure reaches
// that record through the window's data and never touches the graph itself. Fonts change in the
// record as soon as they are picked, while the two texts are read from their fields only on
// acceptance.
constexpr unsigned kLegendDialog = 1380;
constexpr int kLegendTextLimit = 80;

enum LegendControl : int {
  kLgTitle = 4, kLgSubtitle = 5, kLgTitleFont = 6, kLgSubtitleFont = 7, kLgEntryFont = 8, kLgHelp = 9,
};

struct GraphLegendEdit {
  std::string title, subtitle;
  FontStyle titleFont{}, subtitleFont{}, entryFont{};
  bool accepted = false;
};

// Serves both the first showing and later changes: a control that already has a bitmap button gets
// its picture replaced, otherwise the button is made here.
void ShowLegendFontSample(FwObject dialog, int id, const FontStyle &font) {
  BitmapRecord *sample = DrawFontSample(dialog, id, &font);
  if (!sample) return;
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &sample);
  else SetButtonBitmap(dialog, id, &sample, 0, 0, kButtonPush);
  FreeBitmapRecord(&sample);
}

// The extra byte leaves room for the terminating zero after 80 characters; the returned string
// ends at the first zero.
std::string LegendDialogText(FwObject dialog, int id) {
  std::vector<char> text(kLegendTextLimit + 1, 0);
  GetDialogText(dialog, id, text.data(), kLegendTextLimit + 1);
  return text.data();
}

int GraphLegendProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<GraphLegendEdit *>(GetWinData(dialog));
  if (!e) return 0;
  if (event->code == kFwEventCreate) {
    LimitDialogText(dialog, kLgTitle, kLegendTextLimit);
    LimitDialogText(dialog, kLgSubtitle, kLegendTextLimit);
    SetDialogText(dialog, kLgTitle, e->title.c_str());
    SetDialogText(dialog, kLgSubtitle, e->subtitle.c_str());
    SelectEditText(GetDlgCtl(dialog, kLgTitle), 0, 32767);
    ShowLegendFontSample(dialog, kLgTitleFont, e->titleFont);
    ShowLegendFontSample(dialog, kLgSubtitleFont, e->subtitleFont);
    ShowLegendFontSample(dialog, kLgEntryFont, e->entryFont);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  // The button's id picks the font to edit, and the same id later names the sample to redraw; any
  // other id gives null and falls through to the branches below.
  FontStyle *font = id == kLgTitleFont ? &e->titleFont
                    : id == kLgSubtitleFont ? &e->subtitleFont
                    : id == kLgEntryFont ? &e->entryFont
                                         : nullptr;
  if (font) {
    std::uint32_t changed = 0;
    if (ChooseTextStyle(font, &changed, 0x1FBE00, 0, 0)) ShowLegendFontSample(dialog, id, *font);
  } else if (id == kLgHelp) {
    ShowHelpById(1, kLegendDialog);
  } else if (id == 1) {
    // The fields must be read before the dialog closes.
    e->title = LegendDialogText(dialog, kLgTitle);
    e->subtitle = LegendDialogText(dialog, kLgSubtitle);
    e->accepted = true;
    CloseDialogWindow(dialog);
  } else if (id == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace

// Returns 0 when there is no graph record or it is a kit graph, 1 when the dialog ends without
// acceptance, and otherwise the result of the statement.
int RunGraphLegendDialog(FwObject window) {
  GraphWindowRecord *g = GetGraphRecord(window);
  if (!g || IsKitGraph(g)) return 0;
  GraphLegendEdit e;
  e.title = g->s.legendTitle;
  e.subtitle = g->s.legendSubtitle;
  e.titleFont = g->s.legendTitleFont;
  e.subtitleFont = g->s.legendSubtitleFont;
  e.entryFont = g->s.legendEntryFont;
  RunDialog(kDialogKindModal, kLegendDialog, kDialogStyle, GraphLegendProc, &e);
  if (!e.accepted) return 1;
  // Both texts and all three fonts are written even if unchanged; the entry font follows Range.
  const std::string text = "Set Graph Window " + std::to_string(static_cast<long long>(window)) + " Legend Title " +
                           GraphQuotedText(e.title) + " " + GraphFontText(e.titleFont) + " Subtitle " +
                           GraphQuotedText(e.subtitle) + " " + GraphFontText(e.subtitleFont) + " Range " +
                           GraphFontText(e.entryFont);
  return RunStatementText(text.c_str(), 1);
}

}  // namespace cv
