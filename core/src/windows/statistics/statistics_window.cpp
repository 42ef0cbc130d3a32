// The statistics window: the figures of the selection (its table, the selected rows that
// can be read, the sum and average of each numeric column), computed when the window is
// shown and again whenever the selection or the rows of its table change while it shows,
// drawn into the window's bitmap as a small table, and copied to the clipboard as text.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialogs/dialog_controls.h"
#include "dialogs/edit_box.h"
#include "dialogs/window_painting.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "windows/statistics/statistics_window.h"
#include "tables/table_hooks.h"
#include "render/text_output.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Keeps one record of row count, sums and averages, and turns it into a drawn table or clipboard
// text. Selection and row listeners, the window being shown and output requests lead to
// ComputeStatistics, which rebuilds the record from the selection table. Drawing and copying then
// read only that record, and both ask StatisticsMessage first whether a sentence replaces the
// figures. DrawStatisticsInto also measures the content, which UpdateStatisticsScroll needs to
// keep the scroll position in range. The window owns the record from creation until
// StatisticsWindowClosing deletes it, and GetStatisticsRecord answers null outside that span.
enum StatisticsResource : unsigned {
  kTextNoSelection = 3129,
  kTextTitle = 3130,
  kTextRowsSelected = 3131,
  kTextColumn = 3132,
  kTextSum = 3133,
  kTextAverage = 3134,
  kTextWindowTitle = 3147,
  kTextManyRowsNoNumbers = 3237,  // name, rows
  kTextOneRowNoNumbers = 3238,    // name
};


// Picks the columns ComputeStatistics sums; a column with another tag gets no entry in names, sums
// or counts.
bool IsNumericTag(unsigned tag) { return tag == 2 || tag == 3 || tag == 4 || tag == 8 || tag == 39; }

std::string Number(double d) {
  char text[128] = "";
  FormatDoubleG(d, text, sizeof text, 1);
  return text;
}

// A hidden window without keepCurrent skips the table scan. Its figures may then be old, so being
// shown again or drawn for output computes them afresh.
bool FollowsSelection(FwObject window, const StatisticsRecord *s) {
  return s->keepCurrent || IsWindowShown(window);
}

// Callers give a baseline, and the text is placed by its top: baseline 49 with ascent 11 draws at
// y 38.
void DrawText(FwObject target, int x, int baseline, int ascent, const std::string &text) {
  if (!text.empty()) DrawSystemText(target, x, baseline - ascent, text.c_str(), static_cast<int>(text.size()));
}

// Measures in the font selected on the target at that moment, so select the font the text will be
// drawn in before calling.
int Width(FwObject target, const std::string &text) {
  return text.empty() ? 0 : TextExtentEx(target, text.c_str(), static_cast<int>(text.size()));
}

// The figures drawn with their top left at (x0, y0): the window's scroll offsets, negated,
// on the screen; (0, 0) on paper and in pictures. The content's size is measured as it is
// drawn.
void DrawStatisticsInto(FwObject target, StatisticsRecord *s, int x0, int y0) {
  // The caller's pen and font are saved here and put back at the end, because both change several
  // times in between.
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  FontStyle bold = s->font;
  bold.style |= 1;
  SelectFontStyle(target, &bold);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  // All vertical distances below are fractions of L, and the floor of 1 keeps them from collapsing
  // if the metrics come back as zero.
  const int L = std::max(1, leading + ascent + descent);
  s->lineHeight = L;
  // Both helpers add the origin, so the layout is worked out in unscrolled content coordinates and
  // the measured size does not depend on the scroll position.
  auto Text = [&](int x, int baseline, const std::string &text) { DrawText(target, x0 + x, y0 + baseline, ascent, text); };
  auto Line = [&](int xa, int ya, int xb, int yb) { DrawLine(target, x0 + xa, y0 + ya, x0 + xb, y0 + yb); };
  const std::string message = StatisticsMessage(s);
  if (!message.empty()) {
    SelectFontStyle(target, &s->font);
    Text(4, L + 4 - descent, message);
    // The message has a margin of 4 pixels on each side, hence 8 more than its text in both
    // directions.
    s->common.contentWidth = Width(target, message) + 8;
    s->common.contentHeight = L + 8;
  } else {
    const int w8 = std::max(1, Width(target, "8"));
    // The headings are measured while bold is selected, and the cells below after the switch to
    // the plain font. Swapping that order would size the columns for the wrong font.
    int labelWidth = Width(target, LoadResString(kTextColumn));
    int sumWidth = Width(target, LoadResString(kTextSum));
    int averageWidth = Width(target, LoadResString(kTextAverage));
    std::vector<std::string> sums, averages;
    SelectFontStyle(target, &s->font);
    for (std::size_t j = 0; j < s->names.size(); ++j) {
      labelWidth = std::max(labelWidth, Width(target, s->names[j]));
      sums.push_back(Number(s->sums[j]));
      // A column with no readable value gets an empty cell, which also avoids dividing by zero.
      averages.push_back(s->counts[j] ? Number(s->sums[j] / s->counts[j]) : std::string());
      sumWidth = std::max(sumWidth, Width(target, sums.back()));
      averageWidth = std::max(averageWidth, Width(target, averages.back()));
    }
    // Right edges of the three columns, each with one digit width of padding on both sides. With
    // w8 = 7 and widths 60, 50 and 40 they fall at 74, 138 and 192.
    const int labelRight = labelWidth + 2 * w8;
    const int sumRight = labelRight + 2 * w8 + sumWidth;
    const int averageRight = sumRight + 2 * w8 + averageWidth;
    SelectFontStyle(target, &bold);
    const std::string title = std::string(LoadResString(kTextTitle)) + s->selectionName;
    // Centred over the table; a title wider than the table would start left of it, so the offset
    // is held at 0.
    Text(std::max(0, (averageRight - Width(target, title)) / 2), L - descent, title);
    const std::string count = std::string(LoadResString(kTextRowsSelected)) + std::to_string(s->rowCount);
    Text(std::max(0, (averageRight - Width(target, count)) / 2), 2 * L - descent, count);
    const FwPen rule{2, 2, 0, 0x000000};
    SetPen(target, &rule);
    // With L = 14 and descent 3 the heading's top rule is at 35, its baseline at 49 and its lower
    // rule at 56. The first row starts at 59, leaving a gap of 3 that reads as a double rule.
    const int t = 2 * L + L / 2;
    const int rowHeight = 3 * L / 2;
    // Draws a row's top rule and its four uprights but no bottom rule: the next row's top closes
    // it, and the heading and the last row get a separate line.
    auto Rules = [&](int top) {
      Line(0, top, averageRight, top);
      for (int x : {0, labelRight, sumRight, averageRight}) Line(x, top, x, top + rowHeight);
    };
    Rules(t);
    const int headingBaseline = t + 5 * L / 4 - descent;
    Text((labelRight - Width(target, LoadResString(kTextColumn))) / 2, headingBaseline, LoadResString(kTextColumn));
    Text(labelRight + (sumRight - labelRight - Width(target, LoadResString(kTextSum))) / 2, headingBaseline, LoadResString(kTextSum));
    Text(sumRight + (averageRight - sumRight - Width(target, LoadResString(kTextAverage))) / 2, headingBaseline, LoadResString(kTextAverage));
    SetPen(target, &rule);
    Line(0, t + rowHeight, averageRight, t + rowHeight);
    SelectFontStyle(target, &s->font);
    int r = t + 7 * L / 4;
    for (std::size_t j = 0; j < s->names.size(); ++j, r += rowHeight) {
      SetPen(target, &rule);
      Rules(r);
      const int baseline = r + 5 * L / 4 - descent;
      Text(w8, baseline, s->names[j]);
      // Numbers are right-aligned one digit width inside the border, while names start one digit
      // width from the left.
      Text(sumRight - w8 - Width(target, sums[j]), baseline, sums[j]);
      Text(averageRight - w8 - Width(target, averages[j]), baseline, averages[j]);
    }
    SetPen(target, &rule);
    // The loop leaves r just below the last row. With L = 14 and two columns, rows start at 59 and
    // 80 and this closing rule is at 101.
    Line(0, r, averageRight, r);
    // One more than the last coordinate, since the border itself occupies that pixel.
    s->common.contentWidth = averageRight + 1;
    s->common.contentHeight = r + 1;
  }
  SetDrawTools(target, &tools);
}

// The view over the figures and the scroll positions kept within them. The window's bars
// stand over its client area, at its right and its foot, while the figures do not fit
// across or down: the view is what they leave, and a bar that shows may call for the
// other.
void UpdateStatisticsScroll(FwObject window, StatisticsRecord *s) {
  ToolWindowCommon &c = s->common;
  int rect[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, rect);
  c.client = IntRect{rect[0], rect[1], rect[2], rect[3]};
  const int width = rect[2] - rect[0], height = rect[3] - rect[1], bar = static_cast<int>(GetScrollBarSize(1));
  bool down = false, across = false;
  // The second pass catches a bar that only the other bar makes necessary. For content 260 by 80
  // in a 250 by 88 client with bars of 16, the first pass finds only across; the second sees 80 >
  // 72 and adds down.
  for (int pass = 0; pass < 2; ++pass) {
    down = c.contentHeight > height - (across ? bar : 0);
    across = c.contentWidth > width - (down ? bar : 0);
  }
  c.viewWidth = std::max(0, width - (down ? bar : 0));
  c.viewHeight = std::max(0, height - (across ? bar : 0));
  // The furthest scroll shows the content's end at the view's edge: height 102 in a view of 88
  // allows 0 to 14, so 40 becomes 14. Content that fits allows only 0.
  const int x = std::clamp(c.scrollX, 0, std::max(0, c.contentWidth - c.viewWidth));
  const int y = std::clamp(c.scrollY, 0, std::max(0, c.contentHeight - c.viewHeight));
  // Painting comes through here too, so invalidating without a change of position would make each
  // paint ask for another.
  if (x == c.scrollX && y == c.scrollY) return;
  c.scrollX = x;
  c.scrollY = y;
  InvalidateWindow(window, nullptr);
}

// The window's picture: the figures as far as they are scrolled. Drawing measures them;
// when the measure leaves the scroll position past the content's end (fewer columns than
// before) the position comes back and the picture is drawn again there.
void RedrawStatistics(FwObject window, StatisticsRecord *s) {
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  FwObject target = GetOffscreenTarget(window);
  if (!target) return;
  for (int pass = 0; pass < 2; ++pass) {
    if (!BeginOffscreenDraw(window, 0)) return;
    // Noted before drawing, because UpdateStatisticsScroll may move the position; a difference
    // afterwards means the picture was drawn at the old place.
    const int x = s->common.scrollX, y = s->common.scrollY;
    ClearDrawTarget(target, 0xFFFFFF);
    DrawStatisticsInto(target, s, -x, -y);
    EndOffscreenDraw(window, 1);
    UpdateStatisticsScroll(window, s);
    if (s->common.scrollX == x && s->common.scrollY == y) return;
  }
}

// Save Window and printing: the figures brought up to date, drawn from the top left.
int DrawStatisticsForOutput(FwObject window, FwObject target, const IntRect *, const IntRect *, void *) {
  StatisticsRecord *s = GetStatisticsRecord(window);
  if (!s) return 0;
  // With keepCurrent set the listeners have kept the figures current, so only the other case needs
  // a scan here.
  if (!s->keepCurrent) ComputeStatistics(window, s);
  DrawStatisticsInto(target, s, 0, 0);
  return 1;
}

void Refresh(FwObject window, StatisticsRecord *s) {
  ComputeStatistics(window, s);
  RedrawStatistics(window, s);
}

// The arguments are not used, as ComputeStatistics asks for the selection itself. Nothing is read
// while tables are being closed.
void SelectionChanged(TableStorage *before, TableStorage *now, std::int32_t row) {
  if (TableCloseNesting() > 0) return;
  FwObject window = GetSingleWindow(kSingleStatistics);
  StatisticsRecord *s = GetStatisticsRecord(window);
  if (s && FollowsSelection(window, s)) Refresh(window, s);
}

// Only a storage that the shown table contains causes a new scan, so edits to unrelated tables
// cost nothing.
void StorageRowsChanged(TableStorage *storage) {
  if (!storage || TableCloseNesting() > 0) return;
  FwObject window = GetSingleWindow(kSingleStatistics);
  StatisticsRecord *s = GetStatisticsRecord(window);
  if (s && s->table && FollowsSelection(window, s) && TableContainsSourceRecord(s->table, storage))
    Refresh(window, s);
}

// A table going away takes the figures with it.
void ForgetTable(TableRecord *table) {
  FwObject window = GetSingleWindow(kSingleStatistics);
  StatisticsRecord *s = GetStatisticsRecord(window);
  // Not subject to FollowsSelection: even a hidden window must drop its pointer to a table that is
  // going away.
  if (!s || !table || s->table != table) return;
  // The null table makes StatisticsMessage answer with the no-selection text, so the redraw below
  // never reaches the old figures or name.
  s->table = nullptr;
  s->rowCount = 0;
  s->names.clear();
  s->sums.clear();
  s->counts.clear();
  RedrawStatistics(window, s);
}

// Frees the record, then clears both ways of reaching it, so that later listener calls find no
// record and do nothing.
void StatisticsWindowClosing(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  // Only the window this layer made holds a statistics record.
  if (!r || r->type != kWinStatistics || !r->typeRecord || GetSingleWindow(kSingleStatistics) != window) return;
  delete static_cast<StatisticsRecord *>(r->typeRecord);
  r->typeRecord = nullptr;
  SetSingleWindow(kSingleStatistics, 0);
}

int HandleStatisticsEvent(FwObject window, WindowEvent *event, void **typeRecord) {
  // The record is used only for the registered window. Events that arrive while the window is
  // still being created, before it is registered, take the default path.
  auto *s = typeRecord && GetSingleWindow(kSingleStatistics) == window
                ? static_cast<StatisticsRecord *>(*typeRecord) : nullptr;
  if (!s || !event) return DocWindowDefaultEvent(window, event, nullptr);
  std::uint32_t code = event->code;
  // A program event carries the real event code in its first parameter.
  if (code == kEvProgram) code = static_cast<std::uint32_t>(event->param1);
  switch (code) {
    case kEvPaint:
      RedrawStatistics(window, s);
      return 1;
    case kEvClose:
      ShowToolWindow(window, 0);
      return 1;
    case kEvResize:
      UpdateStatisticsScroll(window, s);
      return DocWindowDefaultEvent(window, event, nullptr);
    case kEvVScroll:
    case kEvHScroll:
      ScrollListWindow(window, event, &s->common);
      return 1;
    case kEvCommand: {
      // The second parameter points to the command number; without one, 0 matches no command here
      // and the default handling follows.
      const std::uint32_t command = event->param2 ? *reinterpret_cast<std::uint32_t *>(event->param2) : 0;
      if (command == 203 || command == 2301) return CopyStatisticsToClipboard(window);
      return DocWindowDefaultEvent(window, event, nullptr);
    }
    case kEvNotification: {
      auto *n = reinterpret_cast<const WindowNotification *>(event->param2);
      // Shown again: the figures are brought up to date.
      if (n && n->notice == kNoticeToolWindowShown && n->row != 0) Refresh(window, s);
      return DocWindowDefaultEvent(window, event, nullptr);
    }
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

// The Window menu's Statistics command shows the window, or hides it when it shows.
constexpr long kCommandStatisticsWindow = 607;

// Any other id is passed on as not handled here. A window made by this call starts hidden, so the
// first use shows it.
int StatisticsMenuCommand(long id) {
  if (id != kCommandStatisticsWindow) return kMenuCommandNotMine;
  FwObject window = CreateStatisticsWindow();
  if (!window) return 0;
  ShowToolWindow(window, -1);
  return 1;
}

}  // namespace

// Accepts a null window, so listeners can pass the registered window without checking that one
// exists.
StatisticsRecord *GetStatisticsRecord(FwObject window) {
  int type = 0;
  void *data = nullptr;
  if (!window || window != GetSingleWindow(kSingleStatistics) ||
      !GetWindowTypeAndData(window, &type, &data) || type != kWinStatistics)
    return nullptr;
  return static_cast<StatisticsRecord *>(data);
}

FwObject CreateStatisticsWindow() {
  if (FwObject w = GetSingleWindow(kSingleStatistics)) return w;
  // Owned by this function until CreateAppWindow succeeds, and by the window afterwards; the
  // failure path must therefore delete it.
  auto *s = new StatisticsRecord{};
  // The default font is taken only if it has a face name and a positive size.
  if (const FontStyle *f = GetDefaultFont(0); f && f->faceName[0] && f->pointSize > 0) s->font = *f;
  else {
    strcpyn(s->font.faceName, "Arial", sizeof s->font.faceName);
    s->font.pointSize = 9;
  }
  // The record's font must stay plain, since drawing derives the bold one from it by adding a
  // style bit.
  s->font.style = 0;
  s->font.halo = s->font.allCaps = s->font.expanded = 0;
  s->font.foreColor = 0x000000;
  int area[4] = {0, 0, 640, 480};
  GetDocumentArea(area);
  AppWindowCreate a;
  // Placed 8 pixels in from the bottom right corner: an area of 640 by 480 gives left 382, top
  // 384, right 632, bottom 472.
  a.rect[0] = area[2] - 250 - 8;
  a.rect[1] = area[3] - 88 - 8;
  a.rect[2] = a.rect[0] + 250;
  a.rect[3] = a.rect[1] + 88;
  // Held in a local because the creation record keeps only a pointer to its characters.
  const std::string title = LoadResString(kTextWindowTitle);
  a.title = title.c_str();
  a.kind = 7;
  a.document = 0;
  a.background = 0xFFFFFF;
  a.type = kWinStatistics;
  a.typeRecord = s;
  FwObject window = CreateAppWindow(&a);
  if (!window) {
    delete s;
    return 0;
  }
  // Registered before the calls below, since the event handler and GetStatisticsRecord recognise
  // the window only by this entry.
  SetSingleWindow(kSingleStatistics, window);
  ShowWin(window, 0);
  EnableOffscreenDrawing(window);
  return window;
}

void ComputeStatistics(FwObject window, StatisticsRecord *s) {
  (void)window;
  // Everything is emptied first, so each early return leaves a record that shows as no selection.
  s->rowCount = 0;
  s->names.clear();
  s->sums.clear();
  s->counts.clear();
  s->selectionName.clear();
  TableRecord *selection = GetSelectionTable() ? ResolveSelectionTable() : nullptr;
  s->table = selection;
  if (!selection) return;
  s->selectionName = selection->name;
  // Entry j of numeric, names, sums and counts is the same column. Column types 1, 3 and 4 give
  // numeric = {1, 2} and two entries in each of the others.
  std::vector<int> numeric;
  for (int i = 0; i < selection->columnCount; ++i)
    if (IsNumericTag(selection->columns[i].type)) {
      numeric.push_back(i);
      s->names.push_back(selection->columns[i].name);
    }
  s->sums.assign(numeric.size(), 0.0);
  s->counts.assign(numeric.size(), 0);
  // If the table cannot be acquired, its error is dropped and rowCount stays 0, which
  // StatisticsMessage reports as no selection. There is nothing to release on this path.
  if (!AcquireTable(selection)) {
    ClearErrors();
    return;
  }
  // The selection's rows in order; rows that cannot be read (deleted ones) are left out.
  const std::int32_t rows = GetTableRowCount(selection);
  // Row numbers start at 1.
  for (std::int32_t row = 1; row <= rows; ++row) {
    if (!FetchRow(selection, kFetchRow, row)) {
      ClearErrors();
      continue;
    }
    // Counts the row even if some of its values cannot be read; counts[j] tracks those per column.
    // Values 10, unreadable and 20 give 3 rows, sum 30, count 2 and average 15.
    ++s->rowCount;
    for (std::size_t j = 0; j < numeric.size(); ++j) {
      double d = 0;
      if (EvaluateColumnAsNumber(&selection->columns[numeric[j]], &d)) {
        s->sums[j] += d;
        ++s->counts[j];
      } else {
        // A value that cannot be read is an expected case, so its error is not left behind.
        ClearErrors();
      }
    }
  }
  ReleaseTable(selection);
}

// An empty result tells callers to show the figures. The row count is tested before the columns,
// so a table without numeric columns and without readable rows still gives the no-selection text.
std::string StatisticsMessage(const StatisticsRecord *s) {
  if (!s->table || s->rowCount == 0) return LoadResString(kTextNoSelection);
  if (!s->names.empty()) return std::string();
  char text[300];
  // The single-row text takes only the name, while the other also takes the row count as a long.
  if (s->rowCount == 1)
    std::snprintf(text, sizeof text, LoadResString(kTextOneRowNoNumbers), s->selectionName.c_str());
  else
    std::snprintf(text, sizeof text, LoadResString(kTextManyRowsNoNumbers), s->selectionName.c_str(),
                  static_cast<long>(s->rowCount));
  return text;
}

// Gives the same content as the drawn table, with the same message in its place when there are no
// figures.
std::string StatisticsText(const StatisticsRecord *s) {
  const std::string message = StatisticsMessage(s);
  if (!message.empty()) return message;
  std::string text = s->selectionName + "\r\n";
  text += std::string(LoadResString(kTextRowsSelected)) + std::to_string(s->rowCount) + "\r\n";
  text += std::string(LoadResString(kTextColumn)) + "\t" + LoadResString(kTextSum) + "\t" +
          LoadResString(kTextAverage) + "\r\n";
  for (std::size_t j = 0; j < s->names.size(); ++j) {
    text += s->names[j] + "\t" + Number(s->sums[j]) + "\t";
    // Without a readable value the average is left out but the tab before it stays, so the line
    // keeps its three fields.
    if (s->counts[j]) text += Number(s->sums[j] / s->counts[j]);
    text += "\r\n";
  }
  return text;
}

// Copies the figures as last computed, without reading the table again.
int CopyStatisticsToClipboard(FwObject window) {
  StatisticsRecord *s = GetStatisticsRecord(window);
  if (!s) return 0;
  SetClipboardText(StatisticsText(s).c_str());
  return 1;
}

// Makes no window: until the menu command creates one, the listeners added here find no record and
// return.
void InstallStatisticsWindow() {
  SetWindowTypeHandler(kWinStatistics, HandleStatisticsEvent);
  SetWindowOutputDrawer(kWinStatistics, DrawStatisticsForOutput);
  WindowEvents().windowClosing.Add(StatisticsWindowClosing);
  TableEvents().forgetTableInWindows.Add(ForgetTable);
  TableEvents().storageRowsChanged.Add(StorageRowsChanged);
  SelectionChangeListeners().Add(SelectionChanged);
  AddMenuCommandHandler(StatisticsMenuCommand);
}

}  // namespace cv
