// Graph list From table [Using template [Series In Columns] [Restore] [Link Selection]...]
// [Position (x, y) [Units u]] [Width w [Units u]] [Height h [Units u]] [Min | Max], and
// Set Graph [Window w] with the clauses of the chart type and flags, the titles, both
// axes, the series, the pie wedges and the legend. Set Graph works on a copy of the
// graph's settings and puts it in place only when every clause was read and accepted.
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "language/lexer/token.h"
#include "statements/windows/window_placement_clauses.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The limit counts bytes of the stored text. A literal of 300 bytes keeps its first 255, and no
// error is raised.
constexpr std::size_t kGraphTitleLimit = 255;

// Holds one expression of the list with its optional name. There is no destructor, so code must
// either move to a ColumnInfo or be released through FreeGraphItems. A plain copy shares the same
// handle, and only one copy may free it.
struct GraphItem {
  MemHandle code = nullptr;
  char alias[kTableNameSize] = "";
};

// Tests the token's tag, not its words, so a keyword never counts as a title or alias. With no
// current token the answer is false.
bool AtGraphStringLiteral() {
  const Token *t = CurrentToken();
  return t && t->tag == kTokenString;
}

// Entries that MakeGraphColumnInfo has already handed over hold a null code here, so calling this
// after a partly finished conversion does not release a column's code.
void FreeGraphItems(std::vector<GraphItem> *items) {
  for (GraphItem &i : *items) ffree2(&i.code);
  items->clear();
}

// Leaves the current token on the first word after the list. On failure it has already released
// everything it read, so the caller returns without cleaning up.
int ParseGraphColumnList(std::vector<GraphItem> *items) {
  for (;;) {
    GraphItem item;
    std::uint16_t cls = 0;
    // A parse that succeeds but yields no code counts as a failure too. The item is not in the
    // list yet, so it is released on its own before the others.
    if (!ParseExpressionCode(&item.code, &cls) || !item.code) {
      ffree2(&item.code);
      FreeGraphItems(items);
      return 0;
    }
    if (AtGraphStringLiteral()) {
      strcpyn(item.alias, TokenBuffer(), sizeof item.alias);
      NextToken();
    }
    items->push_back(item);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  return 1;
}

// A graph column: the expression bound to the table, named by its alias or its text.
void MakeGraphColumnInfo(GraphItem &item, ColumnInfo *out) {
  // Clears the fields not set below as well, so the column starts from zeros whatever the caller
  // passed.
  std::memset(out, 0, sizeof *out);
  char text[kExprTextArea] = "";
  unsigned type = 0;
  int width = 0;
  // One call gives the type, the width and the text used as the default name. It reads item.code,
  // so it must come before the handle is moved away.
  ExpressionToText(static_cast<const ExpressionCode *>(item.code), &type, &width, text, sizeof text, 0);
  // The column now owns the code. Clearing item.code right after is what keeps FreeGraphItems from
  // releasing it a second time.
  out->code = item.code;
  item.code = nullptr;
  out->type = static_cast<std::uint8_t>(type == 0 ? kTagChar : type);
  // The width has to fit one byte: 300 becomes 254 and -5 becomes 0. Without the upper bound the
  // cast would turn 300 into 44.
  out->width = static_cast<std::uint8_t>(width < 0 ? 0 : (width > 254 ? 254 : width));
  strcpyn(out->name, item.alias[0] ? item.alias : text, sizeof out->name);
}

// Two words that must follow each other; 301 with the token when the second is missing.
int ExpectGraphSecondWord(unsigned id) {
  if (IsKeyword(id)) {
    NextToken();
    return 1;
  }
  PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
  return 0;
}

// Reads the whole statement first, then looks up the template and the table, binds the
// expressions, and makes the window last. An error in a clause therefore never leaves a window
// behind.
int RunGraphStatement(int) {
  NextToken();
  std::vector<GraphItem> items;
  if (!ParseGraphColumnList(&items)) return 0;
  char name[kTableNameSize] = "";
  if (!ExpectKeyword(kKwFrom) || !ParseFromTableName(name)) {
    FreeGraphItems(&items);
    return 0;
  }
  WindowPlacementClauses place;
  std::string templateName;
  // usingSeen gates Series, Restore and Link: before Using they are not taken as template options
  // but offered to the placement parser. It also keeps a second Using from being read as a new
  // template name.
  bool usingSeen = false, seriesInColumns = false, restore = false, link = false;
  // Common exit for errors once the list is read. It covers only the items; columns already built
  // must be released separately.
  auto fail = [&] {
    FreeGraphItems(&items);
    return 0;
  };
  for (;;) {
    if (IsKeyword(kKwUsing) && !usingSeen) {
      NextToken();
      char *text = nullptr;
      if (!ParseTextHandle(&text)) return fail();
      // The text is copied before its handle is released. A null or empty name leaves templateName
      // empty, and the graph is then made as if no template had been given.
      templateName = text ? text : "";
      ffree2(&text);
      if (templateName.size() > 259) templateName.resize(259);
      usingSeen = true;
      continue;
    }
    if (usingSeen && IsKeyword(kKwSeries)) {
      NextToken();
      if (!ExpectGraphSecondWord(kKwIn) || !ExpectGraphSecondWord(kKwColumns)) return fail();
      seriesInColumns = true;
      continue;
    }
    if (usingSeen && IsKeyword(kKwRestore)) {
      NextToken();
      restore = true;
      continue;
    }
    if (usingSeen && IsKeyword(kKwLink)) {
      NextToken();
      if (!ExpectGraphSecondWord(kKwSelection)) return fail();
      link = true;
      continue;
    }
    // read stays 0 when the current word is not a placement clause. That ends the loop without an
    // error and leaves the word for whoever reads on.
    int read = 0;
    if (!ParseWindowPlacementClause(&place, &read)) return fail();
    if (!read) break;
  }
  std::string templatePath;
  // The template is searched for only at run time, and before the table, so when both are missing
  // the template is the one reported.
  if (!templateName.empty() && !IsCompileMode() && !FindGraphTemplate(templateName, &templatePath)) {
    PostError(4, kMsgGraphTemplateNotFound, templateName.c_str(), nullptr);
    return fail();
  }
  // Compile mode stops here: the syntax has been checked, but no table is looked up and no name is
  // bound.
  if (IsCompileMode()) {
    FreeGraphItems(&items);
    return 1;
  }
  TableRecord *table = FindTable(name);
  if (!table) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return fail();
  }
  // Browse lets the user pick a member of such a table; a graph refuses the table outright.
  if (table->tableType == kTableSeamless) {
    PostError(4, kMsgTableNotUsable, name, nullptr);
    return fail();
  }
  std::vector<ColumnInfo> columns;
  void *tables[1] = {table};
  // Codes move from items to columns one at a time, so a failure finds both lists in use. If the
  // third of four expressions does not bind, columns holds codes 1 and 2, items still holds 3 and
  // 4, and each list releases its own.
  for (GraphItem &item : items) {
    if (!ResolveExpressionNames(1, tables, &item.code)) {
      for (ColumnInfo &c : columns) FreeExpressionColumn(&c);
      return fail();
    }
    ColumnInfo c{};
    MakeGraphColumnInfo(item, &c);
    columns.push_back(c);
  }
  // The codes now belong to the columns, so this only drops the emptied entries.
  FreeGraphItems(&items);
  // Without a column there is nothing to chart and nothing to fail.
  if (columns.empty()) return 1;
  int rect[4];
  WindowPlacementRect(place, rect);
  // One clause is enough to pass the rectangle: Width alone does it. With none of them, null is
  // passed instead.
  const bool placed = place.position || place.width > 0 || place.height > 0;
  // Decided by the path found, not by the word Using. With an empty template name, Series In
  // Columns has no effect on the data.
  const GraphDataShape shape = templatePath.empty() ? kGraphPlainData
                               : seriesInColumns     ? kGraphTemplateColumnSeries
                                                     : kGraphTemplateRowSeries;
  FwObject window = CreateGraphWindow(table, &columns, placed ? rect : nullptr, shape);
  if (!window) return 0;
  // The template is applied to a window that already exists, so a failure has to close it again or
  // a half-made graph would stay open.
  if (!templatePath.empty() && !ApplyGraphTemplate(window, templatePath, restore, seriesInColumns, link)) {
    CloseAppWindow(window);
    return 0;
  }
  if (place.show) SetAppWindowShowState(window, place.show);
  return 1;
}

// ---- Set Graph ------------------------------------------------------------------------------------

// The copy Set Graph works on.
struct SetGraphEdit {
  GraphSettings s;
  std::vector<GraphSeriesRecord> series;
  std::vector<GraphWedgeStyle> wedges;
  // The row count and colour mode are inputs for building the wedges in ParseGraphWedgeClause.
  // They are not written back to the graph.
  std::int32_t rowCount = 0;
  std::int16_t wedgeColourMode = 1;
  // False in compile mode, when there is no graph behind the copy. Series and wedge numbers are
  // then not checked, and their clauses go to a scratch record.
  bool run = false;
  bool kit = false;   // a graph made with a template: its kit items take the clauses
};

// String literals and Font clauses in any order; the last literal is the text.
int ParseTitleFontText(GraphTextItem *item) {
  // Succeeds even when neither a literal nor a Font clause follows; the item then keeps its text
  // and font. Callers rely on this by filling the item with the current values first.
  for (;;) {
    if (AtGraphStringLiteral()) {
      std::string text = TokenBuffer();
      if (text.size() > kGraphTitleLimit) text.resize(kGraphTitleLimit);
      item->text = text;
      NextToken();
    } else if (IsKeyword(kKwFont)) {
      if (!ParseFontClause(&item->font)) return 0;
    } else {
      return 1;
    }
  }
}

// Takes the same words as ParseTitleFontText but keeps only the text; a font read here is dropped.
// Starting from the current text means a Font clause alone does not blank the title.
int ParseGraphTextOnly(std::string *text) {
  GraphTextItem scratch;
  scratch.text = *text;
  if (!ParseTitleFontText(&scratch)) return 0;
  *text = scratch.text;
  return 1;
}

int ParseGraphFlag(std::int16_t *flag) {
  NextToken();
  *flag = static_cast<std::int16_t>(ParseOnOff(1));
  return 1;
}

// Both ends are allowed: with high 100, the values 0 and 100 pass and 101 fails. The setting is
// written only after the check, so a refused number does not reach it.
int ParseGraphRanged(std::int32_t *out, int high) {
  NextToken();
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  if (n < 0 || n > high) return 0;
  *out = n;
  return 1;
}

// Auto sets the bit and keeps the old number; a number is stored and clears the bit. With flags 5
// and bit 4, a number leaves flags 1, and a later Auto brings back 5. The other bits belong to the
// other axis values and must survive.
int ParseGraphAutoOrValue(double *value, std::uint16_t *flags, std::uint16_t bit) {
  NextToken();
  if (IsKeyword(kKwAuto)) {
    NextToken();
    *flags = static_cast<std::uint16_t>(*flags | bit);
    return 1;
  }
  double d = 0;
  if (!ParseDoubleClause(&d)) return 0;
  *value = d;
  *flags = static_cast<std::uint16_t>(*flags & ~bit);
  return 1;
}

// The word is passed over only after a match, so the error can still show the word that was wrong.
int ParseGraphTickStyle(std::uint8_t *style) {
  if (IsKeyword(kKwNone)) *style = kTickNone;
  else if (IsKeyword(kKwInside)) *style = kTickInside;
  else if (IsKeyword(kKwOutside)) *style = kTickOutside;
  else if (IsKeyword(kKwCross)) *style = kTickCross;
  else {
    PostError(4, kMsgGraphBadTick, TokenBuffer(), nullptr);
    return 0;
  }
  NextToken();
  return 1;
}

// Reads on until a word it does not know, so Title, Min or Pen after an axis belongs to that axis
// and not to the graph. For example, Value Axis Min 0 Title "Sales" names the value axis.
int ParseGraphAxisClauses(GraphAxisRecord *a) {
  for (;;) {
    if (IsKeyword(kKwMin)) {
      if (!ParseGraphAutoOrValue(&a->minimum, &a->autoFlags, kAxisAutoMin)) return 0;
    } else if (IsKeyword(kKwMax)) {
      if (!ParseGraphAutoOrValue(&a->maximum, &a->autoFlags, kAxisAutoMax)) return 0;
    } else if (IsKeyword(kKwCross)) {
      // Here Cross sets where the axes cross. The tick style of the same name never arrives here,
      // because ParseGraphTickStyle reads the word after Tick.
      if (!ParseGraphAutoOrValue(&a->cross, &a->autoFlags, kAxisAutoCross)) return 0;
    } else if (IsKeyword(kKwMajor) || IsKeyword(kKwMinor)) {
      // Must be remembered before NextToken moves past the word, since all three branches below
      // choose their field by it.
      const bool major = IsKeyword(kKwMajor);
      NextToken();
      if (IsKeyword(kKwTick)) {
        NextToken();
        if (!ParseGraphTickStyle(major ? &a->majorTick : &a->minorTick)) return 0;
      } else if (IsKeyword(kKwGrid)) {
        NextToken();
        std::uint16_t &grid = major ? a->majorGrid : a->minorGrid;
        // -1 marks that neither On nor Off was given. Major Grid Pen alone thus changes the pen
        // and leaves the grid shown or hidden as it was.
        const int on = ParseOnOff(-1);
        if (on >= 0) grid = static_cast<std::uint16_t>(on);
        if (IsKeyword(kKwPen) && !ParsePenClause(major ? &a->majorGridPen : &a->minorGridPen)) return 0;
      } else if (IsKeyword(kKwUnit)) {
        // No NextToken here, unlike Tick and Grid: ParseGraphAutoOrValue passes over the word Unit
        // itself, and a second step would skip the value.
        if (!ParseGraphAutoOrValue(major ? &a->majorUnit : &a->minorUnit, &a->autoFlags,
                              major ? kAxisAutoMajor : kAxisAutoMinor))
          return 0;
      } else {
        PostError(4, kMsgGraphMajorMinor, nullptr, nullptr);
        return 0;
      }
    } else if (IsKeyword(kKwLabels)) {
      NextToken();
      if (IsKeyword(kKwNone)) {
        NextToken();
        a->labelPlacement = 0;
      } else if (IsKeyword(kKwAt)) {
        NextToken();
        if (!IsKeyword(kKwAxis)) {
          PostError(4, kMsgGraphBadLabels, TokenBuffer(), nullptr);
          return 0;
        }
        NextToken();
        a->labelPlacement = 1;
      } else {
        PostError(4, kMsgGraphBadLabels, TokenBuffer(), nullptr);
        return 0;
      }
      if (IsKeyword(kKwFont) && !ParseFontClause(&a->labels.font)) return 0;
    } else if (IsKeyword(kKwPen)) {
      if (!ParsePenClause(&a->pen)) return 0;
    } else if (IsKeyword(kKwTitle)) {
      NextToken();
      if (!ParseTitleFontText(&a->title)) return 0;
    } else {
      return 1;
    }
  }
}

int ParseGraphSeriesClause(SetGraphEdit *e) {
  NextToken();
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  GraphSeriesRecord scratch;
  GraphSeriesRecord *s = &scratch;
  // A template may describe more series than the graph has. With three series, its clauses for
  // series 4 are read into scratch and dropped; outside a template the same number is an error.
  const bool passOver = IsApplyingGraphTemplate() && (n < 1 || n > static_cast<std::int32_t>(e->series.size()));
  if (e->run && !passOver) {
    if (n < 1 || n > static_cast<std::int32_t>(e->series.size())) {
      PostError(4, 766, std::to_string(n).c_str(), nullptr);
      return 0;
    }
    // Series are numbered from 1, so series 1 is entry 0. The pointer stays valid because nothing
    // below adds or removes series.
    s = &e->series[static_cast<std::size_t>(n - 1)];
  }
  for (;;) {
    if (IsKeyword(kKwTitle)) {
      NextToken();
      if (!ParseGraphTextOnly(&s->text.text)) return 0;
      continue;
    }
    if (IsKeyword(kKwPen) || IsKeyword(kKwBrush) || IsKeyword(kKwLine) || IsKeyword(kKwSymbol) || IsKeyword(kKwFont)) {
      ClauseStyleSet styles{};
      if (!ParseStyleClauses(&styles)) return 0;
      // Each bit of given tells that one style was written, and only those are copied. given 5 (1
      // + 4) replaces the line pen and the brush and leaves pen, font and symbol alone.
      if (styles.given & 1) s->line = styles.linePen;
      if (styles.given & 2) s->pen = styles.pen;
      if (styles.given & 4) s->brush = styles.brush;
      if (styles.given & 8) s->text.font = styles.font;
      if (styles.given & 16) s->symbol = styles.symbol;
      continue;
    }
    return 1;
  }
}

int ParseGraphWedgeClause(SetGraphEdit *e) {
  NextToken();
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  GraphWedgeStyle scratch;
  GraphWedgeStyle *w = &scratch;
  if (e->run) {
    // Wedge styles are built the first time they are needed. A temporary record carries just the
    // row count and colour mode to MakeGraphWedges, so the real graph stays untouched while
    // clauses can still fail.
    if (e->wedges.empty()) {
      GraphWindowRecord temp;
      temp.rowCount = e->rowCount;
      temp.wedgeColourMode = e->wedgeColourMode;
      MakeGraphWedges(&temp);
      e->wedges = temp.wedges;
    }
    if (n < 1 || n > static_cast<std::int32_t>(e->wedges.size())) {
      // While a template is applied, a wedge number outside the range leaves w on scratch: the pen
      // and brush are read to keep the parser in step, then dropped.
      if (!IsApplyingGraphTemplate()) {
        PostError(4, 766, std::to_string(n).c_str(), nullptr);
        return 0;
      }
    } else {
      w = &e->wedges[static_cast<std::size_t>(n - 1)];
    }
  }
  for (;;) {
    if (IsKeyword(kKwPen)) {
      if (!ParsePenClause(&w->pen)) return 0;
    } else if (IsKeyword(kKwBrush)) {
      if (!ParseBrushClause(&w->brush)) return 0;
    } else {
      return 1;
    }
  }
}

int ParseGraphLegendClause(SetGraphEdit *e) {
  NextToken();
  for (;;) {
    if (IsKeyword(kKwOn) || IsKeyword(kKwOff)) {
      // A graph made with a template shows its legend inside the chart.
      if (e->kit) e->s.legendShown = IsKeyword(kKwOn) ? 1 : 0;
      NextToken();
    } else if (IsKeyword(kKwPen)) {
      // The legend's pen and brush are read and checked for syntax, but nothing is kept.
      PenStyle pen{};
      if (!ParsePenClause(&pen)) return 0;
    } else if (IsKeyword(kKwBrush)) {
      BrushStyle brush{};
      if (!ParseBrushClause(&brush)) return 0;
    } else if (IsKeyword(kKwFont)) {
      if (!ParseFontClause(&e->s.legendEntryFont)) return 0;
    } else if (IsKeyword(kKwRange)) {
      // Range Font and plain Font set the same entry font, so the later of the two wins.
      NextToken();
      if (!IsKeyword(kKwFont)) {
        ReportSyntaxError(kKwFont);
        return 0;
      }
      if (!ParseFontClause(&e->s.legendEntryFont)) return 0;
    } else if (IsKeyword(kKwTitle) || IsKeyword(kKwSubtitle)) {
      const bool title = IsKeyword(kKwTitle);
      NextToken();
      GraphTextItem item;
      // Filled with the current text and font first, so giving only one of them keeps the other
      // when both are copied back.
      item.text = title ? e->s.legendTitle : e->s.legendSubtitle;
      item.font = title ? e->s.legendTitleFont : e->s.legendSubtitleFont;
      if (!ParseTitleFontText(&item)) return 0;
      (title ? e->s.legendTitle : e->s.legendSubtitle) = item.text;
      (title ? e->s.legendTitleFont : e->s.legendSubtitleFont) = item.font;
    } else {
      return 1;
    }
  }
}

// Frame {Title | Subtitle | Footnote | Legend | Area} {Auto | (x1, y1) (x2, y2)}: where an
// item of a graph made with a template stands, in world units (0..20000, y up), or back to
// its place in the layout. A graph without a template reads the clause and keeps nothing.
int ParseGraphFrameClause(SetGraphEdit *e) {
  NextToken();
  int item = kKitNone;
  if (IsKeyword(kKwTitle)) item = kKitTitle;
  else if (IsKeyword(kKwSubtitle)) item = kKitSubtitle;
  else if (IsKeyword(kKwFootnote)) item = kKitFootnote;
  else if (IsKeyword(kKwLegend)) item = kKitLegend;
  else if (IsKeyword(kKwArea)) item = kKitPlot;
  if (item == kKitNone) {
    ReportSyntaxError(kKwTitle);
    return 0;
  }
  NextToken();
  // A frame left at its defaults is what Auto stores; only explicit corners set placed.
  GraphItemFrame frame;
  if (IsKeyword(kKwAuto)) {
    NextToken();
  } else {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!ParseIntPairClause(&x1, &y1) || !ParseIntPairClause(&x2, &y2)) return 0;
    if (IsCompileMode()) return 1;
    const auto inside = [](std::int32_t v) { return v >= 0 && v <= kGraphWorld; };
    // The corners must be in order, lower left first, though equal values pass. (0, 0) (20000,
    // 20000) is accepted, while (500, 0) (400, 100) is refused because x1 exceeds x2.
    if (!inside(x1) || !inside(y1) || !inside(x2) || !inside(y2) || x1 > x2 || y1 > y2) {
      PostError(4, kMsgGraphBadFrame, nullptr, nullptr);
      return 0;
    }
    frame.placed = 1;
    frame.rect = IntRect{x1, y1, x2, y2};
  }
  if (e->kit) e->s.frames[item] = frame;
  return 1;
}

// Works only on the copy in e. Stops at the first word it does not know, and at least one clause
// is required, so a bare Set Graph is a syntax error.
int ParseSetGraphClauses(SetGraphEdit *e) {
  GraphSettings &s = e->s;
  bool any = false;
  for (;;) {
    int ok = 1;
    if (IsKeyword(kKwType)) {
      NextToken();
      if (IsKeyword(kKwArea)) s.type = kGraphArea;
      else if (IsKeyword(kKwBar)) s.type = kGraphBar;
      else if (IsKeyword(kKwLine)) s.type = kGraphLine;
      else if (IsKeyword(kKwPie)) s.type = kGraphPie;
      else if (IsKeyword(kKwXy)) s.type = kGraphXY;
      else {
        PostError(4, kMsgGraphBadType, TokenBuffer(), nullptr);
        return 0;
      }
      NextToken();
    } else if (IsKeyword(kKwStacked)) {
      ok = ParseGraphFlag(&s.stacked);
    } else if (IsKeyword(kKwOverlapped)) {
      ok = ParseGraphFlag(&s.overlapped);
    } else if (IsKeyword(kKwDroplines)) {
      ok = ParseGraphFlag(&s.droplines);
    } else if (IsKeyword(kKwRotated)) {
      ok = ParseGraphFlag(&s.rotated);
    } else if (IsKeyword(kKwShow3d)) {
      ok = ParseGraphFlag(&s.show3d);
    } else if (IsKeyword(kKwOverlap)) {
      ok = ParseGraphRanged(&s.overlap, 100);
    } else if (IsKeyword(kKwGutter)) {
      ok = ParseGraphRanged(&s.gutter, 100);
    } else if (IsKeyword(kKwAngle)) {
      ok = ParseGraphRanged(&s.angle, 360);
    } else if (IsKeyword(kKwTitle)) {
      NextToken();
      ok = ParseTitleFontText(&s.title);
    } else if ((IsKeyword(kKwSubtitle) || IsKeyword(kKwFootnote)) && e->kit) {
      // The target is chosen before NextToken, while the word that decides it is still current.
      GraphTextItem *item = IsKeyword(kKwSubtitle) ? &s.subtitle : &s.footnote;
      NextToken();
      ok = ParseTitleFontText(item);
    } else if ((IsKeyword(kKwTitlegroup) || IsKeyword(kKwTitleaxisy1)) && e->kit) {
      // The groups lie along the label axis; the first value axis is our value axis.
      GraphTextItem *item = IsKeyword(kKwTitlegroup) ? &s.labelAxis.title : &s.valueAxis.title;
      NextToken();
      ok = ParseTitleFontText(item);
    } else if (IsKeyword(kKwTitleseries) && e->kit) {
      // The series are listed in the legend: their title is the legend's.
      NextToken();
      GraphTextItem item;
      item.text = s.legendTitle;
      item.font = s.legendTitleFont;
      ok = ParseTitleFontText(&item);
      s.legendTitle = item.text;
      s.legendTitleFont = item.font;
    } else if (IsKeyword(kKwSubtitle) || IsKeyword(kKwFootnote) || IsKeyword(kKwTitleseries) ||
               IsKeyword(kKwTitlegroup) || IsKeyword(kKwTitleaxisy1) || IsKeyword(kKwTitleaxisy2)) {
      // Texts a graph without a template does not show, and the second value axis's
      // title (no chart of ours has a second value axis): read, nothing shows them.
      NextToken();
      // In compile mode kit is false, so the texts of a template graph come through here as well.
      // The grammar is the same, so the check holds for both kinds of graph.
      GraphTextItem scratch;
      ok = ParseTitleFontText(&scratch);
    } else if (IsKeyword(kKwFrame)) {
      ok = ParseGraphFrameClause(e);
    } else if (IsKeyword(kKwLabel) || IsKeyword(kKwValue)) {
      const bool label = IsKeyword(kKwLabel);
      NextToken();
      if (!ExpectKeyword(kKwAxis)) return 0;
      ok = ParseGraphAxisClauses(label ? &s.labelAxis : &s.valueAxis);
    } else if (IsKeyword(kKwSeries)) {
      ok = ParseGraphSeriesClause(e);
    } else if (IsKeyword(kKwLegend)) {
      ok = ParseGraphLegendClause(e);
    } else if (IsKeyword(kKwWedge)) {
      ok = ParseGraphWedgeClause(e);
    } else {
      break;
    }
    if (!ok) return 0;
    any = true;
  }
  if (!any) {
    ReportSyntaxError(kKwType);
    return 0;
  }
  return 1;
}

int RunSetGraphStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinGraph)) return 0;
  SetGraphEdit edit;
  GraphWindowRecord *g = nullptr;
  // Compile mode has no window to look up, so g stays null and the clauses run against a default
  // copy. The return after parsing keeps g from being used then.
  if (!IsCompileMode()) {
    g = GetGraphRecord(static_cast<FwObject>(window));
    if (!g) {
      PostError(4, kMsgGraphRequired, nullptr, nullptr);
      return 0;
    }
    edit.s = g->s;
    edit.series = g->series;
    edit.wedges = g->wedges;
    edit.rowCount = g->rowCount;
    edit.wedgeColourMode = g->wedgeColourMode;
    edit.run = true;
    // A graph still being set up from its template counts as a template graph too, so clauses run
    // during that work reach the titles, frames and legend.
    edit.kit = IsKitGraph(g) || IsApplyingGraphTemplate();
  }
  if (!ParseSetGraphClauses(&edit)) return 0;
  if (IsCompileMode()) return 1;
  // Reached only when every clause succeeded. All three parts are put in place before
  // GraphSettingsChanged is called, so it finds them consistent.
  g->s = edit.s;
  g->series = edit.series;
  g->wedges = edit.wedges;
  GraphSettingsChanged(static_cast<FwObject>(window));
  return 1;
}

}  // namespace

void InstallGraphStatements() {
  // The handlers are called in compile mode too, so each one must test IsCompileMode before it
  // touches a table or window.
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchMain, kKwGraph, RunGraphStatement, checked);
  RegisterStatementHandler(kDispatchSet, kKwGraph, RunSetGraphStatement, checked);
}

}  // namespace cv
