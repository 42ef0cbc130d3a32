// The Info window: its record, the row and list modes, the edit boxes of the editable
// columns and the write-back of their changes, and what it draws.
//
// The boxes' texts are compared with the values they were filled with: only a changed box
// becomes an edit, and every edit of the row is written by one update (one Undo). A value
// that does not read as its column's type is refused whole (posted): nothing of the row
// is written then and the boxes keep what the user typed.
#include "windows/tool_windows/info_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialogs/dialog_controls.h"
#include "dialogs/edit_box.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/statements/statement_files.h"
#include "render/fonts.h"
#include "windows/map/map_labels.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/edits/edit_store.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_hooks.h"
#include "render/text_output.h"
#include "foundation/value.h"
#include "output/window_export.h"
#include "foundation/message_ids.h"
#include "windows/browser/browser_row_commands.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

InfoWindowRecord *RecordOf(FwObject window) {
  AppWindowRecord *r = window ? GetWindowRecord(window) : nullptr;
  return r && r->type == kWinInfo ? static_cast<InfoWindowRecord *>(r->typeRecord) : nullptr;
}

// The user typed into a box: the edits are marked, and the first mark counts the table as
// edited for the menus (Save Table offered while the value is still in the box).
void MarkTyped(InfoWindowRecord *rec) {
  if (!rec || rec->editsMarked) return;
  rec->editsMarked = 1;
  GetTableEngineHooks().menusStale();
}

bool IsEditableTag(unsigned tag) {
  switch (tag) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 10: case 16: case 21:
    case 24: case 37: case 38: case 39:
      return true;
    default:
      return false;
  }
}

bool IsNumericTag(unsigned tag) { return tag == 2 || tag == 3 || tag == 4 || tag == 8 || tag == 39; }

std::string Trimmed(const char *text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

bool TableReadOnly(const TableRecord *t) {
  return !t || t->access == kAccessReadOnly || (t->access & kAccessNoRowEdit) || t->noUserEdit ||
         t->sourceTableCount >= 2;
}

// The storage column a table column names, when it is a plain column.
bool PlainColumn(const TableRecord *t, int index, std::uint8_t *field) {
  if (!t || index < 0 || index >= t->columnCount || t->memberCount < 1) return false;
  const ColumnInfo &c = t->columns[index];
  void *reference = nullptr;
  const auto *code = static_cast<const ExpressionCode *>(c.code);
  return code && GetSingleColumnRef(code, &reference, field) && reference == t->members[0];
}

bool ColumnEditable(const InfoWindowRecord *rec, int index) {
  if (!rec->table || rec->readOnly || rec->accessReadOnly || index >= rec->table->columnCount) return false;
  const ColumnInfo &c = rec->table->columns[index];
  std::uint8_t field = 0;
  return c.editable && IsEditableTag(c.type) && PlainColumn(rec->table, index, &field);
}

int BoxLimit(const ColumnInfo &c) {
  int limit = c.width > 0 ? c.width : 254;
  if (IsNumericTag(c.type)) limit = c.width > 0 ? c.width + (c.width - 1) / 3 : 40;
  return std::min(limit, 256);
}

void DestroyBoxes(InfoWindowRecord *rec) {
  for (EditBox *&box : rec->slots)
    if (box) DestroyEditBox(&box);
}

bool FetchInfoRow(InfoWindowRecord *rec) {
  return rec->table && rec->row > 0 && FetchRow(rec->table, kFetchRow, static_cast<std::int32_t>(rec->row)) != 0;
}

// The rectangle of a shown line's box: from the column names to the value's width.
void SlotRect(const InfoWindowRecord *rec, int slot, int clientWidth, int rect[4]) {
  const int column = rec->firstRow + slot;
  int chars = 10;
  if (rec->table && column < rec->table->columnCount) {
    const ColumnInfo &c = rec->table->columns[column];
    // A number's box is as wide as its longest text (a Float's has no width of its own).
    chars = IsNumericTag(c.type) ? std::max(c.width + (c.width - 1) / 3, 20) : c.width;
  }
  const int right = std::max(rec->labelWidth + 20, std::min(clientWidth - 3, rec->labelWidth + 8 * (chars + 1) + 6));
  rect[0] = rec->labelWidth;
  rect[1] = rec->lineStep * slot + 2;
  rect[2] = right;
  rect[3] = rec->lineStep * (slot + 1) + 3;
}

// Lays out the shown lines: one edit box per editable column line.
void LayoutInfoRows(FwObject window, InfoWindowRecord *rec) {
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  const int height = client[3] - client[1], width = client[2] - client[0];
  if (!rec->table || rec->listMode) {
    DestroyBoxes(rec);
    rec->rowsShown = 0;
    if (!rec->table) rec->firstRow = 0;
    return;
  }
  rec->columnCount = rec->table->columnCount;
  const int fit = std::max(1, (height - rec->footerHeight) / std::max(1, rec->lineStep));
  rec->rowsShown = std::max(0, std::min({kInfoMaxLines, rec->columnCount - rec->firstRow, fit}));
  rec->labelWidth = 0;
  for (int i = 0; i < rec->columnCount; ++i)
    rec->labelWidth = std::max(rec->labelWidth, static_cast<int>(std::strlen(rec->table->columns[i].name) + 2) * 7);
  for (int i = 0; i < kInfoMaxLines; ++i) {
    const int column = rec->firstRow + i;
    const bool wanted = i < rec->rowsShown && ColumnEditable(rec, column);
    if (!wanted) {
      if (rec->slots[i]) DestroyEditBox(&rec->slots[i]);
      continue;
    }
    const ColumnInfo &c = rec->table->columns[column];
    int rect[4];
    SlotRect(rec, i, width, rect);
    // A box is made hidden: placing it shows it.
    if (!rec->slots[i]) rec->slots[i] = CreateEditBox(rect, &rec->font, window, kInfoFirstBox + i, 0);
    PlaceEditBox(rec->slots[i], rect, 0);
    if (rec->slots[i]) LimitEditBoxText(rec->slots[i], BoxLimit(c));
  }
}

// The texts of the shown boxes that differ from the row's values become pending edits
// (and a box put back to its value drops its column's).
void CollectTypedValues(InfoWindowRecord *rec) {
  for (int i = 0; i < rec->rowsShown; ++i) {
    EditBox *box = rec->slots[i];
    const int column = rec->firstRow + i;
    if (!box || column >= static_cast<int>(rec->shownValues.size())) continue;
    char buffer[260] = "";
    GetEditBoxText(box, buffer, sizeof buffer);
    const std::string text = Trimmed(buffer);
    if (text == rec->shownValues[static_cast<std::size_t>(column)]) rec->pending.erase(column);
    else rec->pending[column] = text;
  }
}

// Whether the boxes hold just what the last write refused, typed over by nothing since.
bool RefusalStands(InfoWindowRecord *rec) {
  if (!rec->writeRefused || rec->committing) return false;
  CollectTypedValues(rec);
  return rec->pending == rec->refused;
}

// Fills the boxes (and the values drawn) from the row.
void ShowInfoValues(InfoWindowRecord *rec) {
  rec->shownValues.clear();
  rec->pending.clear();
  rec->writeRefused = 0;
  rec->refused.clear();
  if (!rec->table || rec->listMode) return;
  if (!FetchInfoRow(rec)) {
    rec->row = 0;
    return;
  }
  rec->shownValues.resize(static_cast<std::size_t>(rec->table->columnCount));
  for (int i = 0; i < rec->table->columnCount; ++i) {
    char text[257] = "";
    FormatColumnValueEx(&rec->table->columns[i], text, sizeof text, 1);
    rec->shownValues[static_cast<std::size_t>(i)] = Trimmed(text);
  }
  for (int i = 0; i < rec->rowsShown; ++i)
    if (EditBox *box = rec->slots[i])
      SetEditBoxText(box, rec->shownValues[static_cast<std::size_t>(rec->firstRow + i)].c_str());
  rec->valuesShown = 1;
  rec->editsMarked = 0;
}

// The lines, then the footer along the bottom of a target height pixels high.
void DrawInfoInto(FwObject target, InfoWindowRecord *rec, int height) {
  ClearDrawTarget(target, GetInterfaceColour(18));
  FontStyle font = rec->font;
  font.foreColor = GetInterfaceColour(21);
  font.backColor = GetInterfaceColour(18);
  SelectFontStyle(target, &font);
  SetBackColor(target, font.backColor);
  const std::vector<std::string> lines = GetInfoWindowLines();
  // The lines from the first shown, as many as fit above the foot; a rule across the
  // window parts them from it.
  const int foot = height - rec->footerHeight;
  std::size_t first = 0;
  if (!rec->listMode && rec->table && rec->firstRow > 0) first = static_cast<std::size_t>(rec->firstRow);
  if (rec->listMode && rec->firstHit > 0) first = static_cast<std::size_t>(rec->firstHit);
  int width = 0, ignored = 0;
  GetDrawTargetSize(target, &width, &ignored);
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  int y = 2;
  if (!rec->listMode && rec->table && rec->row && rec->valuesShown) {
    // A row: each shown column's name right-aligned before its value, the value of an
    // editable column in its box's sunken frame.
    for (int i = 0; i < rec->rowsShown && first + static_cast<std::size_t>(i) + 1 < lines.size(); ++i) {
      const int column = rec->firstRow + i;
      const std::string name = std::string(rec->table->columns[column].name) + ": ";
      const std::string &line = lines[static_cast<std::size_t>(column)];
      const std::string value = line.size() > name.size() ? line.substr(name.size()) : std::string();
      const int top = rec->lineStep * i + 2;
      const int nameWidth = TextExtentEx(target, name.c_str(), static_cast<int>(name.size()));
      TextOutEx(target, std::max(3, rec->labelWidth - nameWidth), top + 3, name.c_str(), static_cast<int>(name.size()));
      if (rec->slots[i]) {
        int r[4];
        SlotRect(rec, i, width, r);
        const FwPen dark{1, 2, 0, GetInterfaceColour(19)};
        SetPen(target, &dark);
        DrawLine(target, r[0], r[3] - 1, r[0], r[1]);
        DrawLine(target, r[0], r[1], r[2] - 1, r[1]);
        const FwPen light{1, 2, 0, GetInterfaceColour(20)};
        SetPen(target, &light);
        DrawLine(target, r[2] - 1, r[1], r[2] - 1, r[3] - 1);
        DrawLine(target, r[2] - 1, r[3] - 1, r[0], r[3] - 1);
      }
      TextOutEx(target, rec->labelWidth + 3, top + 3, value.c_str(), static_cast<int>(value.size()));
      if (rec->slots[i] && i == rec->focusSlot) {
        // The box that takes the keys: the caret after the selection, and what is selected
        // (typed over by the next key) underlined.
        int start = 0, end = 0;
        GetEditBoxSelection(rec->slots[i], &start, &end);
        const int size = static_cast<int>(value.size());
        if (end < 0 || end > size) end = size;
        if (start < 0 || start > end) start = end;
        const int x0 = rec->labelWidth + 3 + TextExtentEx(target, value.c_str(), start);
        const int x1 = rec->labelWidth + 3 + TextExtentEx(target, value.c_str(), end);
        const FwPen caret{1, 2, 0, GetInterfaceColour(21)};
        SetPen(target, &caret);
        DrawLine(target, x1, top + 3, x1, top + 3 + rec->textHeight);
        if (x1 > x0) DrawLine(target, x0, top + 4 + rec->textHeight, x1, top + 4 + rec->textHeight);
      }
    }
  } else {
    for (std::size_t i = first; i + 1 < lines.size() && y + rec->lineStep <= foot + 3; ++i, y += rec->lineStep)
      TextOutEx(target, 3, y, lines[i].c_str(), static_cast<int>(lines[i].size()));
  }
  const FwPen rule{1, 2, 0, GetInterfaceColour(21)};
  SetPen(target, &rule);
  DrawLine(target, 0, foot + 5, width, foot + 5);
  SetDrawTools(target, &saved);
  if (!lines.empty()) {
    // The table's name at the foot's right, clear of the buttons on its left.
    const std::string &text = lines.back();
    const int length = static_cast<int>(text.size());
    const int x = std::max(144, width - 3 - TextExtentEx(target, text.c_str(), length));
    TextOutEx(target, rec->table && !rec->listMode ? x : 3, height - rec->lineStep, text.c_str(), length);
  }
}

// The foot's buttons as the screen shows them: a display that shows only the window's
// picture has no buttons of its own over it. A hidden button is not drawn, a disabled one
// has its text greyed.
void DrawInfoButtons(FwObject target, InfoWindowRecord *rec) {
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  for (FwObject b : {rec->prevButton, rec->nextButton, rec->listButton}) {
    if (!b || !IsWinVisible(b)) continue;
    int r[4];
    GetWinOuterRect(b, r);
    if (r[2] - r[0] < 3 || r[3] - r[1] < 3) continue;
    const FwPen light{1, 2, 0, GetInterfaceColour(20)};
    SetPen(target, &light);
    DrawLine(target, r[0], r[3] - 1, r[0], r[1]);
    DrawLine(target, r[0], r[1], r[2] - 1, r[1]);
    const FwPen dark{1, 2, 0, GetInterfaceColour(19)};
    SetPen(target, &dark);
    DrawLine(target, r[2] - 1, r[1], r[2] - 1, r[3] - 1);
    DrawLine(target, r[2] - 1, r[3] - 1, r[0], r[3] - 1);
    char text[64];
    const int length = GetWinText(b, text, sizeof text);
    if (length <= 0) continue;
    FontStyle font = rec->font;
    font.foreColor = IsWinEnabled(b) ? GetInterfaceColour(21) : GetInterfaceColour(7);
    font.backColor = GetInterfaceColour(18);
    SelectFontStyle(target, &font);
    const int across = TextExtentEx(target, text, length);
    const int x = r[0] + std::max(1, (r[2] - r[0] - across) / 2);
    const int y = r[1] + std::max(0, (r[3] - r[1] - rec->textHeight) / 2);
    TextOutEx(target, x, y, text, length);
  }
  SetDrawTools(target, &saved);
}

// The shown, enabled foot button under a point of the window, or 0.
FwObject InfoButtonAt(InfoWindowRecord *rec, int x, int y) {
  for (FwObject b : {rec->prevButton, rec->nextButton, rec->listButton}) {
    if (!b || !IsWinVisible(b) || !IsWinEnabled(b)) continue;
    int r[4];
    GetWinOuterRect(b, r);
    if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) return b;
  }
  return 0;
}

void PaintInfoWindow(FwObject window, InfoWindowRecord *rec) {
  FwObject target = GetOffscreenTarget(window);
  if (!target) return;
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  // Drawn whole, then handed to the screen: a display that shows the window's picture takes
  // the new one (a picture only drawn into the bitmap stays unseen until the next copy).
  const int drawing = BeginOffscreenDraw(window, 0);
  DrawInfoInto(target, rec, client[3] - client[1]);
  DrawInfoButtons(target, rec);
  if (drawing) EndOffscreenDraw(window, 1);
}

// Save Window and printing: what the window shows, over the export rectangle.
int DrawInfoForOutput(FwObject window, FwObject target, const IntRect *exportRect, const IntRect *, void *) {
  InfoWindowRecord *rec = RecordOf(window);
  if (!rec) return 0;
  int height = 0;
  if (exportRect) {
    height = exportRect->y2 - exportRect->y1 + 1;
  } else {
    int client[4] = {0, 0, 0, 0};
    GetWindowClientRect(window, client);
    height = client[3] - client[1];
  }
  DrawInfoInto(target, rec, height);
  return 1;
}

void Repaint(FwObject window) {
  if (InfoWindowRecord *rec = RecordOf(window)) PaintInfoWindow(window, rec);
  InvalidateWindow(window, nullptr);
}

void UpdateInfoButtons(InfoWindowRecord *rec) {
  const bool rowMode = !rec->listMode && (rec->table || rec->serviceKind);
  if (rec->hitCount < 1) rec->hitCount = 1;
  auto set = [&](FwObject b, bool enable) {
    if (!b) return;
    ShowWin(b, rowMode ? 1 : 0);
    EnableWin(b, rowMode && enable ? 1 : 0);
  };
  set(rec->prevButton, rec->chosenHit != 0);
  set(rec->nextButton, rec->chosenHit != rec->hitCount - 1);
  set(rec->listButton, rec->hitCount >= 2);
}

void PlaceInfoButtons(FwObject window, InfoWindowRecord *rec) {
  if (rec->prevButton) return;
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  const int bottom = client[3] - client[1] - 2, top = bottom - rec->lineStep;
  FwControlDef def;
  def.controlClass = kFwCtlButton;
  def.id = kInfoPrevButton;
  def.text = "<<";
  def.rect[0] = 4; def.rect[1] = top; def.rect[2] = 34; def.rect[3] = bottom;
  rec->prevButton = CreateCtlFromDef(window, &def);
  def.id = kInfoNextButton;
  def.text = ">>";
  def.rect[0] = 38; def.rect[2] = 68;
  rec->nextButton = CreateCtlFromDef(window, &def);
  def.id = kInfoListButton;
  def.text = LoadResString(kMsgInfoListButton);
  def.rect[0] = 72; def.rect[2] = 140;
  rec->listButton = CreateCtlFromDef(window, &def);
}

void SetInfoTable(FwObject window, InfoWindowRecord *rec, TableRecord *table) {
  if (rec->table == table) return;
  rec->table = table;
  rec->firstRow = 0;
  rec->row = 0;
  rec->valuesShown = 0;
  rec->readOnly = TableReadOnly(table) ? 1 : 0;
  rec->focusSlot = 0;
  DestroyBoxes(rec);
  LayoutInfoRows(window, rec);
}

// The hit lines the list has room for above the foot.
int HitLinesShown(FwObject window, const InfoWindowRecord *rec) {
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  return std::max(1, (client[3] - client[1] - rec->footerHeight) / std::max(1, rec->lineStep));
}

// The list's first line shown: kept while the list still fills the window from it, else
// the last page.
void ClampFirstHit(FwObject window, InfoWindowRecord *rec) {
  const int last = std::max(0, static_cast<int>(rec->hits.size()) - HitLinesShown(window, rec));
  rec->firstHit = std::clamp(rec->firstHit, 0, last);
}

void EnterListMode(FwObject window, InfoWindowRecord *rec) {
  rec->listMode = 1;
  rec->hitCount = static_cast<std::int32_t>(rec->hits.size());
  rec->chosenHit = 0;
  ClampFirstHit(window, rec);
  DestroyBoxes(rec);
  AddWindowTable(true, window, nullptr);
  for (const InfoHit &h : rec->hits) AddWindowTable(false, window, h.table);
  if (rec->sourceWindow) AddWindowLink(false, rec->sourceWindow, window, 1);
  UpdateInfoButtons(rec);
}

void DropHitsOfTable(InfoWindowRecord *rec, const TableRecord *table) {
  rec->hits.erase(std::remove_if(rec->hits.begin(), rec->hits.end(),
                                 [&](const InfoHit &h) { return h.table == table; }),
                  rec->hits.end());
  rec->hitCount = static_cast<std::int32_t>(rec->hits.size());
  if (rec->chosenHit >= rec->hitCount) rec->chosenHit = std::max(0, rec->hitCount - 1);
}

bool IsServiceKind(int kind) { return kind == 2 || kind == 5; }

InfoGridCellTextFn g_gridCellText = nullptr;
InfoServiceLinesFn g_serviceLines = nullptr;

// A grid hit's text: the cell's value, that it has none, or that values are not available.
std::string GridHitText(FwObject source, const MapHit &m) {
  char text[256] = "";
  const int got = g_gridCellText && m.layer ? g_gridCellText(source, m.layer, &m.point, text, sizeof text) : -1;
  if (got > 0) return text;
  return LoadResString(got == 0 ? kMsgInfoGridNoValue : kMsgInfoGridNotAvailable);
}

void ClearServiceHit(InfoWindowRecord *rec) {
  rec->serviceKind = 0;
  rec->serviceTable = nullptr;
  rec->serviceText.clear();
  rec->serviceLines.clear();
}

// A table closed (null: every table), or its rows all replaced: nothing of it may stay,
// not a row shown nor what was typed into it.
void ForgetInfoTable(FwObject window, InfoWindowRecord *rec, const TableRecord *closed) {
  if (closed) DropHitsOfTable(rec, closed);
  else rec->hits.clear();
  if (!closed || rec->serviceTable == closed) ClearServiceHit(rec);
  if (!closed || rec->table == closed) {
    rec->table = nullptr;
    rec->row = 0;
    rec->valuesShown = 0;
    rec->pending.clear();
    DestroyBoxes(rec);
  }
  if (rec->listMode && rec->hits.size() < 2) rec->listMode = 0;
  UpdateInfoButtons(rec);
  Repaint(window);
}

// A grid or web-service layer's hit in row mode: no row and no boxes, only the layer's line.
void ShowServiceHit(FwObject window, InfoWindowRecord *rec, const InfoHit &h) {
  rec->listMode = 0;
  SetInfoTable(window, rec, nullptr);
  rec->serviceKind = h.kind;
  rec->serviceTable = h.table;
  rec->serviceText = h.kind == 2 ? h.text : std::string();
  rec->serviceLines = h.lines;
}

}  // namespace

void SetInfoGridCellText(InfoGridCellTextFn fn) { g_gridCellText = fn; }
void SetInfoServiceLines(InfoServiceLinesFn fn) { g_serviceLines = fn; }

FwObject GetInfoWindow() {
  FwObject w = GetSingleWindow(kSingleInfo);
  return w && IsWindowInList(w) ? w : 0;
}

InfoWindowRecord *GetInfoRecord() { return RecordOf(GetInfoWindow()); }

FwObject CreateInfoWindow(const IntPoint *position) {
  if (FwObject w = GetInfoWindow()) return w;
  auto *rec = new (std::nothrow) InfoWindowRecord();
  if (!rec) return 0;
  if (const FontStyle *f = GetDefaultFont(0)) rec->font = *f;
  if (!rec->font.faceName[0]) std::strcpy(rec->font.faceName, "Sans");
  if (rec->font.pointSize <= 0) rec->font.pointSize = 9;
  int leading = 0, ascent = 10, descent = 3;
  if (FwObject scratch = CreateImageDrawTarget(4, 4)) {
    SelectFontStyle(scratch, &rec->font);
    GetFontMetricsEx(scratch, &leading, &ascent, &descent);
    DestroyDrawTarget(scratch);
  }
  rec->textHeight = std::max(8, leading + ascent + descent);
  rec->lineStep = rec->textHeight + 7;
  rec->footerHeight = rec->textHeight + 17;
  int area[4];
  GetDocumentArea(area);
  const int w = 250, h = rec->footerHeight + 8 * rec->lineStep;
  const int x = position ? position->x : area[2] - w - 8;
  const int y = position ? position->y : area[1] + 120;
  AppWindowCreate a;
  a.rect[0] = x;
  a.rect[1] = y;
  a.rect[2] = x + w;
  a.rect[3] = y + h;
  const std::string title = LoadResString(kMsgInfoTitle);
  a.title = title.c_str();
  a.kind = 7;
  a.document = 0;
  a.styleX = 1;
  a.background = -1;
  a.type = kWinInfo;
  a.typeRecord = rec;
  FwObject window = CreateAppWindow(&a);
  if (!window) {
    delete rec;
    return 0;
  }
  SetSingleWindow(kSingleInfo, window);
  ShowWin(window, 0);
  EnableOffscreenDrawing(window);
  PlaceInfoButtons(window, rec);
  UpdateInfoButtons(rec);
  return window;
}

void ReleaseInfoWindowRecord(AppWindowRecord *r) {
  if (!r || r->type != kWinInfo || !r->typeRecord) return;
  auto *rec = static_cast<InfoWindowRecord *>(r->typeRecord);
  DestroyBoxes(rec);
  delete rec;
  r->typeRecord = nullptr;
}

int SetInfoWindowRow(TableRecord *table, std::uint32_t rowNumber, int show, int keepHits) {
  FwObject window = GetInfoWindow();
  if (!window) window = CreateInfoWindow(nullptr);
  InfoWindowRecord *rec = RecordOf(window);
  if (!rec) return 0;
  // A typed value that cannot be written keeps the window on its row, the value in its box.
  if (!CommitInfoEdits()) return 0;
  rec->listMode = 0;
  ClearServiceHit(rec);
  if (!keepHits) {
    rec->hits.clear();
    rec->hitCount = 0;
    rec->chosenHit = 0;
    AddWindowTable(true, window, table);
  }
  SetInfoTable(window, rec, table);
  rec->row = rowNumber;
  rec->valuesShown = 0;
  LayoutInfoRows(window, rec);
  ShowInfoValues(rec);
  UpdateInfoButtons(rec);
  if (show && !IsWindowShown(window)) ShowToolWindow(window, 1);
  Repaint(window);
  return rec->row != 0;
}

int SetInfoWindowReadOnly(int on) {
  FwObject window = GetInfoWindow();
  InfoWindowRecord *rec = RecordOf(window);
  if (!rec) return 0;
  const std::uint16_t flag = on ? 1 : 0;
  if (flag == rec->accessReadOnly) return 1;
  // What was typed is the user's: written before the boxes go, which stay when it cannot be.
  if (flag && !CommitInfoEdits()) return 0;
  rec->accessReadOnly = flag;
  if (!rec->listMode && rec->table) {
    DestroyBoxes(rec);
    LayoutInfoRows(window, rec);
    ShowInfoValues(rec);
  }
  Repaint(window);
  return 1;
}

void ShowInfoHits(FwObject source, const std::vector<MapHit> &found) {
  FwObject window = GetInfoWindow();
  if (!window) window = CreateInfoWindow(nullptr);
  InfoWindowRecord *rec = RecordOf(window);
  if (!rec) return;
  // The window stays on the row whose typed value cannot be written (the error says why).
  if (!CommitInfoEdits()) return;
  if (source != rec->sourceWindow) {
    AddWindowLink(false, source, window, 1);
    rec->sourceWindow = source;
  }
  rec->hits.clear();
  for (const MapHit &m : found) {
    InfoHit h;
    h.row = m.row;
    h.layer = m.layer;
    h.table = m.table ? m.table : (m.layer ? m.layer->table : nullptr);
    h.kind = m.kind;
    if (!h.table) continue;
    h.name = h.table->name;
    char text[64] = "";
    if (h.kind == 5) {
      h.text = LoadResString(kMsgInfoServiceHit);
      if (g_serviceLines && m.layer && !g_serviceLines(source, m.layer, &m.point, &h.lines)) h.lines.clear();
    }
    else if (h.kind == 2) h.text = GridHitText(source, m);
    else if (m.layer && GetLayerLabelText(m.layer, h.table, m.row, nullptr, text, sizeof text)) h.text = text;
    for (char &ch : h.text)
      if (static_cast<unsigned char>(ch) < ' ') ch = ' ';
    rec->hits.push_back(std::move(h));
  }
  rec->hitCount = static_cast<std::int32_t>(rec->hits.size());
  rec->chosenHit = 0;
  rec->firstHit = 0;
  ClearServiceHit(rec);
  if (rec->hits.empty()) {
    rec->listMode = 0;
    SetInfoTable(window, rec, nullptr);
    AddWindowTable(true, window, nullptr);
  } else if (rec->hits.size() > 1) {
    SetInfoTable(window, rec, nullptr);
    EnterListMode(window, rec);
  } else if (IsServiceKind(rec->hits.front().kind)) {
    AddWindowTable(true, window, rec->hits.front().table);
    ShowServiceHit(window, rec, rec->hits.front());
  } else {
    rec->listMode = 0;
    const InfoHit &h = rec->hits.front();
    AddWindowTable(true, window, h.table);
    SetInfoWindowRow(h.table, static_cast<std::uint32_t>(RowIdToRowNumber(h.table, h.row, nullptr)), 1, 1);
  }
  UpdateInfoButtons(rec);
  if (!IsWindowShown(window)) ShowToolWindow(window, 1);
  Repaint(window);
}

int ChooseInfoHit(int index) {
  InfoWindowRecord *rec = GetInfoRecord();
  if (!rec || index < 0 || index >= static_cast<int>(rec->hits.size())) return 0;
  // A typed value that cannot be written keeps the hit shown, the value in its box.
  if (!CommitInfoEdits()) return 0;
  rec->chosenHit = index;
  const InfoHit h = rec->hits[static_cast<std::size_t>(index)];
  if (IsServiceKind(h.kind)) {
    FwObject window = GetInfoWindow();
    ShowServiceHit(window, rec, h);
    UpdateInfoButtons(rec);
    Repaint(window);
    return 1;
  }
  const int ok = SetInfoWindowRow(h.table, static_cast<std::uint32_t>(RowIdToRowNumber(h.table, h.row, nullptr)), 1, 1);
  rec->chosenHit = index;
  UpdateInfoButtons(rec);
  return ok;
}

int ShowInfoHitList() {
  FwObject window = GetInfoWindow();
  InfoWindowRecord *rec = RecordOf(window);
  if (!rec || rec->hits.size() < 2) return 0;
  if (!CommitInfoEdits()) return 0;
  ClearServiceHit(rec);
  SetInfoTable(window, rec, nullptr);
  EnterListMode(window, rec);
  Repaint(window);
  return 1;
}

std::vector<std::string> GetInfoWindowLines() {
  std::vector<std::string> out;
  InfoWindowRecord *rec = GetInfoRecord();
  if (!rec) return out;
  char footer[160] = "";
  if (rec->listMode) {
    std::vector<const LayerRecord *> layers;
    for (const InfoHit &h : rec->hits) {
      out.push_back(h.name + " : " + h.text);
      if (std::find(layers.begin(), layers.end(), h.layer) == layers.end()) layers.push_back(h.layer);
    }
    const unsigned id = layers.size() == 1 ? kMsgInfoHitsOneLayer : kMsgInfoHitsLayers;
    std::snprintf(footer, sizeof footer, LoadResString(id), static_cast<long>(rec->hits.size()),
                  static_cast<long>(layers.size()));
  } else if (rec->table && rec->row && rec->valuesShown) {
    for (int i = 0; i < rec->table->columnCount; ++i) {
      std::string value = i < static_cast<int>(rec->shownValues.size()) ? rec->shownValues[static_cast<std::size_t>(i)] : "";
      if (const auto it = rec->pending.find(i); it != rec->pending.end()) value = it->second;
      const int slot = i - rec->firstRow;
      if (slot >= 0 && slot < rec->rowsShown && rec->slots[slot]) {
        char text[260] = "";
        GetEditBoxText(rec->slots[slot], text, sizeof text);
        value = text;
      }
      out.push_back(std::string(rec->table->columns[i].name) + ": " + value);
    }
    std::snprintf(footer, sizeof footer, " %s ", rec->table->name);
  } else if (rec->serviceKind && rec->serviceTable) {
    // A grid's line: its cell's value (or why there is none); a web map layer's lines: what
    // its server answered for the point (or why it could not).
    if (rec->serviceKind == 5 && !rec->serviceLines.empty()) {
      // A web map layer's lines are the server's answer as it gave them.
      out.insert(out.end(), rec->serviceLines.begin(), rec->serviceLines.end());
    } else {
      const std::string text = rec->serviceKind == 2 ? rec->serviceText : LoadResString(kMsgInfoServiceNotAvailable);
      out.push_back(std::string(rec->serviceTable->name) + ": " + text);
    }
    std::snprintf(footer, sizeof footer, " %s ", rec->serviceTable->name);
  } else {
    std::snprintf(footer, sizeof footer, "%s", LoadResString(kMsgInfoNoRow));
  }
  out.push_back(footer);
  return out;
}

EditBox *GetInfoEditBox(int column) {
  InfoWindowRecord *rec = GetInfoRecord();
  if (!rec || rec->listMode) return nullptr;
  const int slot = column - rec->firstRow;
  return slot >= 0 && slot < rec->rowsShown ? rec->slots[slot] : nullptr;
}

int TypeInfoValue(int column, const char *text) {
  EditBox *box = GetInfoEditBox(column);
  if (!box || !text) return 0;
  SetEditBoxText(box, text);
  MarkTyped(GetInfoRecord());
  return 1;
}

int CommitInfoEdits() {
  InfoWindowRecord *rec = GetInfoRecord();
  if (!rec || !rec->table || !rec->row || rec->readOnly || rec->accessReadOnly || rec->committing ||
      !rec->valuesShown)
    return 1;
  rec->committing = 1;
  CollectTypedValues(rec);
  std::vector<ColumnAssignment> edits;
  int ok = 1;
  for (const auto &[column, text] : rec->pending) {
    if (column >= rec->table->columnCount) continue;
    const ColumnInfo &c = rec->table->columns[column];
    std::uint8_t field = 0;
    if (!PlainColumn(rec->table, column, &field)) continue;
    ColumnAssignment a{};
    a.column = field;
    a.kind = kAssignConstant;
    if (!TextReadsAs(text, c.type) || !ValueFromTextCore(text.c_str(), c.type, BoxLimit(c), c.decimals, 1, &a.value, 1)) {
      FreeValue(&a.value);
      PostError(4, kMsgInfoValueNotRead, text.c_str(), c.name);
      ok = 0;
      break;
    }
    edits.push_back(a);
  }
  if (ok && !edits.empty()) {
    const std::int32_t rowId = RowNumberToRowId(rec->table, static_cast<std::int32_t>(rec->row));
    ok = UpdateRows(rec->table, rec->table->members[0], edits.data(), static_cast<int>(edits.size()), rowId, 0, 0);
    // A write refused leaves the boxes as typed and Undo able to put the row's values back.
    if (ok) rec->editsMarked = 0;
  }
  for (ColumnAssignment &a : edits) FreeValue(&a.value);
  rec->committing = 0;
  rec->writeRefused = ok ? 0 : 1;
  if (ok) rec->refused.clear();
  else rec->refused = rec->pending;
  if (ok && !edits.empty()) {
    ShowInfoValues(rec);
    Repaint(GetInfoWindow());
  }
  return ok;
}

bool InfoHoldsTypedValues(const TableRecord *table) {
  const InfoWindowRecord *rec = GetInfoRecord();
  return rec && table && rec->table == table && rec->row && rec->editsMarked && !rec->readOnly &&
         !rec->accessReadOnly && !rec->listMode;
}

bool InfoHoldsRefusedValue() {
  const InfoWindowRecord *rec = GetInfoRecord();
  return rec && rec->writeRefused && InfoHoldsTypedValues(rec->table);
}

int UndoInfoEdits() {
  InfoWindowRecord *rec = GetInfoRecord();
  if (!rec || !rec->editsMarked) return 0;
  ShowInfoValues(rec);
  rec->editsMarked = 0;
  GetTableEngineHooks().menusStale();
  Repaint(GetInfoWindow());
  return 1;
}

int InfoScrollLimit() {
  InfoWindowRecord *rec = GetInfoRecord();
  if (!rec) return 0;
  if (rec->listMode) return std::max(0, static_cast<int>(rec->hits.size()) - HitLinesShown(GetInfoWindow(), rec));
  return std::max(0, rec->columnCount - rec->rowsShown);
}

namespace {

// Lays the lines out again from the first line given; what the boxes hold stays typed.
void RelayoutKeepingTyped(FwObject window, InfoWindowRecord *rec, int first) {
  CollectTypedValues(rec);
  rec->firstRow = first;
  LayoutInfoRows(window, rec);
  if (rec->firstRow > InfoScrollLimit()) {
    rec->firstRow = InfoScrollLimit();
    LayoutInfoRows(window, rec);
  }
  rec->focusSlot = std::clamp(rec->focusSlot, 0, std::max(0, rec->rowsShown - 1));
  for (int i = 0; i < rec->rowsShown; ++i)
    if (EditBox *box = rec->slots[i]) {
      const int column = rec->firstRow + i;
      std::string text = column < static_cast<int>(rec->shownValues.size()) ? rec->shownValues[static_cast<std::size_t>(column)] : "";
      if (const auto it = rec->pending.find(column); it != rec->pending.end()) text = it->second;
      SetEditBoxText(box, text.c_str());
    }
  Repaint(window);
}

}  // namespace

int ScrollInfoTo(int line) {
  FwObject window = GetInfoWindow();
  InfoWindowRecord *rec = RecordOf(window);
  if (rec && rec->listMode) {
    rec->firstHit = std::clamp(line, 0, InfoScrollLimit());
    Repaint(window);
    return 1;
  }
  if (!rec || !rec->table || rec->columnCount <= 0) return 0;
  line = std::clamp(line, 0, InfoScrollLimit());
  if (line == rec->firstRow) return 1;
  rec->focusSlot -= line - rec->firstRow;
  RelayoutKeepingTyped(window, rec, line);
  return 1;
}

int MoveInfoFocus(int direction) {
  InfoWindowRecord *rec = GetInfoRecord();
  if (!rec || !rec->table || rec->listMode || rec->columnCount <= 0) return -1;
  int column = rec->firstRow + rec->focusSlot;
  for (int step = 0; step < rec->columnCount; ++step) {
    column = (column + (direction < 0 ? -1 : 1) + rec->columnCount) % rec->columnCount;
    if (!ColumnEditable(rec, column)) continue;
    // Out of view: scrolled so that the line is shown.
    if (column < rec->firstRow) ScrollInfoTo(column);
    else if (column >= rec->firstRow + rec->rowsShown) ScrollInfoTo(column - rec->rowsShown + 1);
    rec->focusSlot = column - rec->firstRow;
    if (EditBox *box = rec->slots[rec->focusSlot]) {
      FocusEditBox(box, 1);
      SetEditBoxSelection(box, 0, -1);
    }
    return column;
  }
  return -1;
}

int InfoFocusColumn() {
  InfoWindowRecord *rec = GetInfoRecord();
  return rec && rec->table && !rec->listMode ? rec->firstRow + rec->focusSlot : -1;
}

namespace {

// The box of the focused line, when it has one.
EditBox *FocusedInfoBox(const InfoWindowRecord *rec) {
  if (!rec || rec->listMode || rec->focusSlot < 0 || rec->focusSlot >= rec->rowsShown) return nullptr;
  return rec->slots[rec->focusSlot];
}

// A key typed into the focused box, as an edit control takes it: a character replaces the
// selection (within the box's limit), Backspace and Delete take the selection or the
// character before or after the caret, Home, End, Left and Right move the caret. False for
// the keys a box does not take.
bool TypeIntoInfoBox(InfoWindowRecord *rec, std::uintptr_t key, bool control, bool shift) {
  EditBox *box = FocusedInfoBox(rec);
  if (!box) return false;
  const bool typed = key >= 32 && key < 256 && key != 127 && !control;
  const bool erases = key == 8 || key == 127 || key == 317;
  const bool moves = key == 303 || key == 304 || key == 309 || key == 310;
  if (!typed && !erases && !moves) return false;
  char buffer[260] = "";
  GetEditBoxText(box, buffer, sizeof buffer);
  std::string text = buffer;
  const int size = static_cast<int>(text.size());
  int start = 0, end = 0;
  GetEditBoxSelection(box, &start, &end);
  if (start < 0 || start > size) start = size;
  if (end < start || end > size) end = start;
  if (moves) {
    // The caret stands at the end of the selection that is not its anchor; Shift keeps the
    // anchor where it is and moves the caret, so that the selection grows or shrinks.
    int anchor = start, caret = end;
    if (start < end && rec->selectionAnchor == end) {
      anchor = end;
      caret = start;
    }
    if (key == 309) caret = 0;
    else if (key == 310) caret = size;
    else if (shift) caret = key == 304 ? std::max(0, caret - 1) : std::min(size, caret + 1);
    else if (key == 304) caret = start < end ? start : std::max(0, end - 1);
    else caret = start < end ? end : std::min(size, end + 1);
    if (shift) {
      rec->selectionAnchor = anchor;
      SetEditBoxSelection(box, std::min(anchor, caret), std::max(anchor, caret));
    } else {
      SetEditBoxSelection(box, caret, caret);
    }
    return true;
  }
  if (erases && start == end) {
    if (key == 8 && start > 0) --start;
    else if (key != 8 && end < size) ++end;
    if (start == end) return true;
  }
  const int column = rec->firstRow + rec->focusSlot;
  if (typed && rec->table && column < rec->table->columnCount &&
      size - (end - start) >= BoxLimit(rec->table->columns[column]))
    return true;
  text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), typed ? 1 : 0,
               static_cast<char>(key));
  if (typed) ++start;
  SetEditBoxText(box, text.c_str());
  SetEditBoxSelection(box, start, start);
  MarkTyped(rec);
  return true;
}

}  // namespace

int OfferInfoEditKey(FwObject window, int virtualKey, int modifiers) {
  if (!window || window != GetInfoWindow() || (modifiers & 7) != 2 || virtualKey != 'A') return 0;
  InfoWindowRecord *rec = RecordOf(window);
  EditBox *box = FocusedInfoBox(rec);
  if (!box) return 0;
  SetEditBoxSelection(box, 0, -1);
  Repaint(window);
  return 1;
}

int HandleInfoEvent(FwObject window, WindowEvent *event, void **) {
  if (!event) return 0;
  InfoWindowRecord *rec = RecordOf(window);
  std::uint32_t code = event->code;
  if (code == kEvProgram) code = static_cast<std::uint32_t>(event->param1);
  switch (code) {
    case kEvPaint:
      if (rec) PaintInfoWindow(window, rec);
      return 1;
    case kEvClose:
      // Closing writes the edits back and only hides it; a value that cannot be written
      // keeps it open, the value in its box for the user to put right or undo.
      if (!CommitInfoEdits()) return 1;
      ShowToolWindow(window, 0);
      return 1;
    case kEvActivate:
      // The keyboard leaving the window writes what was typed; when what it holds is what
      // was just refused (the refusal's own box taking the focus), the user has been told.
      if (rec && !(event->param1 & 1) && !RefusalStands(rec)) CommitInfoEdits();
      return 1;
    case kEvMouseDown: {
      if (!rec || event->button != 0) return 1;
      const int y = static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu);
      if (FwObject b = InfoButtonAt(rec, static_cast<std::int16_t>(event->position & 0xFFFFu), y)) {
        // A press on a foot button drawn in the picture works as the button.
        WindowEvent pressed = *event;
        pressed.code = kEvControl;
        pressed.param1 = static_cast<std::uintptr_t>(GetDlgCtlId(b));
        return HandleInfoEvent(window, &pressed, nullptr);
      }
      if (!rec->listMode) {
        // A press on a line's box gives it the focus, its text selected.
        const int x = static_cast<std::int16_t>(event->position & 0xFFFFu);
        const int slot = (y - 2) / std::max(1, rec->lineStep);
        if (x >= rec->labelWidth && y >= 2 && slot >= 0 && slot < rec->rowsShown && rec->slots[slot]) {
          rec->focusSlot = slot;
          FocusEditBox(rec->slots[slot], 1);
          SetEditBoxSelection(rec->slots[slot], 0, -1);
          Repaint(window);
        }
        return 1;
      }
      // A hit line of the list as it is scrolled; the foot below the lines is none.
      const int row = y / std::max(1, rec->lineStep);
      const int line = rec->firstHit + row;
      if (y >= 0 && row < HitLinesShown(window, rec) && line < static_cast<int>(rec->hits.size()))
        ChooseInfoHit(line);
      return 1;
    }
    case kEvControl: {
      const int id = static_cast<int>(event->param1 & 0xFFFF);
      if (!rec) return 1;
      if (id == kInfoPrevButton && rec->chosenHit > 0) ChooseInfoHit(rec->chosenHit - 1);
      else if (id == kInfoNextButton && rec->chosenHit + 1 < static_cast<int>(rec->hits.size()))
        ChooseInfoHit(rec->chosenHit + 1);
      else if (id == kInfoListButton) ShowInfoHitList();
      else if (id >= kInfoFirstBox && id < kInfoFirstBox + kInfoMaxLines) MarkTyped(rec);
      return 1;
    }
    case kEvKey: {
      if (!rec || rec->listMode || !rec->table) return 1;
      const std::uintptr_t key = event->param1;
      if (key == 9) MoveInfoFocus(event->shift ? -1 : 1);
      else if (key == 13) {
        // Enter writes what was typed to the row (one update, undone as one) and goes on.
        CommitInfoEdits();
        MoveInfoFocus(1);
      }
      else if (key == 315) MoveInfoFocus(-1);
      else if (!TypeIntoInfoBox(rec, key, event->control != 0, event->shift != 0)) return 1;
      // What was typed, and where the focus went, is seen at once.
      Repaint(window);
      return 1;
    }
    case kEvVScroll: {
      if (!rec) return 1;
      // Row mode over the column lines, list mode over the hit lines.
      const int first = rec->listMode ? rec->firstHit : rec->firstRow;
      const int shown = rec->listMode ? HitLinesShown(window, rec) : std::max(1, rec->rowsShown);
      const int end = InfoScrollLimit();
      switch (event->param1) {
        case 1: ScrollInfoTo(first - 1); break;
        case 2: ScrollInfoTo(first + 1); break;
        case 3: ScrollInfoTo(std::max(first - shown + 1, 0)); break;
        case 4: ScrollInfoTo(std::min(end, first + shown - 1)); break;
        case 5: ScrollInfoTo(static_cast<int>(static_cast<std::uint16_t>(event->param2))); break;
        default: break;
      }
      return 1;
    }
    case kEvResize:
      if (rec && !rec->listMode && rec->table) RelayoutKeepingTyped(window, rec, rec->firstRow);
      if (rec && rec->listMode) {
        ClampFirstHit(window, rec);
        Repaint(window);
      }
      return 1;
    case kEvCommand:
      // Undo with edits pending puts the row's values back; other commands belong to the
      // window in front.
      if (rec && event->param1 == 201 && UndoInfoEdits()) return 1;
      if (FwObject front = GetFrontWindow(); front && front != window) return DispatchWindowEvent(front, event);
      return DocWindowDefaultEvent(0, event, nullptr);
    case kEvNotification: {
      auto *n = reinterpret_cast<const WindowNotification *>(event->param2);
      if (!rec || !n) return 1;
      if (n->notice == kNoticeTableRemoved) {
        ForgetInfoTable(window, rec, static_cast<const TableRecord *>(n->table));
      } else if (n->notice == kNoticeRowsChanged && !rec->committing && rec->table && !rec->listMode) {
        ShowInfoValues(rec);
        Repaint(window);
      } else if (n->notice == kNoticeSourceClosing && n->source == rec->sourceWindow) {
        // The map the rows were picked in closed: what was typed is written, and the window
        // that showed its objects goes with it.
        CommitInfoEdits();
        rec->hits.clear();
        rec->hitCount = 0;
        rec->sourceWindow = 0;
        ClearServiceHit(rec);
        rec->listMode = 0;
        rec->table = nullptr;
        rec->row = 0;
        rec->valuesShown = 0;
        DestroyBoxes(rec);
        UpdateInfoButtons(rec);
        ShowToolWindow(window, 0);
        Repaint(window);
      }
      return 1;
    }
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

int HandleInfoTool(FwObject window, WindowEvent *event) {
  if (!event || event->code != kEvMouseDown) return 0;
  if (!GetMapRecord(window)) return 0;
  const IntPoint p = ToolEventPoint(event);
  std::vector<MapHit> hits;
  CollectHitsAtPoint(window, &p, kHitObjects | kHitGrids | kHitWms, &hits);
  if (InfoWindowRecord *rec = GetInfoRecord()) rec->pickPoint = p;
  ShowInfoHits(window, hits);
  return 1;
}

namespace {

// Rows of a storage were written (an edit, its Undo, a reload): the row shown is read again
// when it is one of them. What the user is writing at that moment is not read back.
void InfoTableRowsReplaced(TableRecord *table) {
  FwObject window = GetInfoWindow();
  InfoWindowRecord *rec = RecordOf(window);
  if (!rec || !table) return;
  bool holds = rec->table == table || rec->serviceTable == table;
  for (const InfoHit &h : rec->hits) holds = holds || h.table == table;
  if (holds) ForgetInfoTable(window, rec, table);
}

// Another window took the user's work: as a deactivation of the Info window, what was
// typed into its boxes is written to the row (a table saved or closed next has it).
void InfoLostToWindow(FwObject window) {
  InfoWindowRecord *rec = GetInfoRecord();
  if (rec && window != GetInfoWindow() && !RefusalStands(rec)) CommitInfoEdits();
}

// A menu command is about to run (File > Save Table, Close Table, Exit, a ButtonPad's
// button, a key of the menus, Run Menu Command): what was typed into the boxes is written
// first, so that the command finds it in the row. A value that cannot be written (text in
// a number's box, a date that is none, a number too large for its column) holds the
// command back: the error says why, and the box keeps what was typed for the user to put
// right, or to take back with Undo. Undo itself, with values typed, takes them back from
// the boxes and writes nothing (the table's own last change stays).
int InfoBeforeMenuCommand(long id) {
  InfoWindowRecord *rec = GetInfoRecord();
  if (!rec) return kMenuCommandGoesOn;
  if (id == kUndoCommand && InfoHoldsTypedValues(rec->table) && !rec->committing) {
    CollectTypedValues(rec);
    if (!rec->pending.empty() && UndoInfoEdits()) return kMenuCommandDoneHere;
  }
  if (CommitInfoEdits()) return kMenuCommandGoesOn;
  PostError(4, kMsgInfoValueHoldsCommand, nullptr, nullptr);
  return kMenuCommandHeldBack;
}

void InfoStorageRowsChanged(TableStorage *storage) {
  if (!storage || TableCloseNesting() > 0) return;
  FwObject window = GetInfoWindow();
  InfoWindowRecord *rec = RecordOf(window);
  if (!rec || rec->committing || rec->listMode || !rec->table || !rec->row) return;
  if (!TableContainsSourceRecord(rec->table, storage)) return;
  ShowInfoValues(rec);
  Repaint(window);
}

}  // namespace

void InstallInfoWindow() {
  TableEvents().storageRowsChanged.Add(InfoStorageRowsChanged);
  TableEvents().tableRowsReplaced.Add(InfoTableRowsReplaced);
  WindowEvents().windowActivated.Add(InfoLostToWindow);
  MenuCommandStarting().Add(InfoBeforeMenuCommand);
  SetWindowTypeHandler(kWinInfo, HandleInfoEvent);
  SetWindowOutputDrawer(kWinInfo, DrawInfoForOutput);
}

}  // namespace cv
