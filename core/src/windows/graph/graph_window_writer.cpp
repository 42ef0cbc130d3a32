// The statements that recreate a graph window: Graph with its column list, the table and
// the window's place and size, then Set Graph statements for the chart settings, each
// axis, the series and wedges whose styles or titles differ from their defaults, and the
// legend texts. A graph template holds the same Set Graph statements.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "platform/graphics/graphics.h"
#include "windows/map/map_window_writer.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "foundation/series_style.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_table_statements.h"
#include "windows/workspace_writer.h"

namespace cv {

// The text in double quotes, each double quote in it doubled.
std::string GraphQuotedText(const std::string &text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"') s += '"';
    if (c == '\n') {
      s += ' ';
      continue;
    }
    s += c;
  }
  return s + "\"";
}

std::string GraphFontText(const FontStyle &font) {
  char text[512] = "";
  FormatFontClause(font, text, sizeof text);
  return text;
}

namespace {

constexpr unsigned kGraphTextPosition = 6563;
constexpr unsigned kGraphTextSize = 6589;

std::string GraphNumberText(double d) { return RoundTripDoubleText(d); }


std::string GraphExpressionText(const ColumnInfo &c) {
  char text[kExprTextArea] = "";
  unsigned type = 0;
  int width = 0;
  if (c.code) ExpressionToText(static_cast<const ExpressionCode *>(c.code), &type, &width, text, sizeof text, 0);
  return text;
}

// The text a graph's column is written with. A query's result names a column it computed
// after what it computes ("fips*2"), which reads back as that expression in the columns of
// the tables the query read, not the result's: such a column is written by its place
// ("col2"), which the result answers.
bool IsPlainColumnName(const char *name) {
  if (!name || !(std::isalpha(static_cast<unsigned char>(*name)) || *name == '_')) return false;
  for (const char *p = name; *p; ++p)
    if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') return false;
  return true;
}

std::string GraphColumnText(const TableRecord *table, const ColumnInfo &c) {
  const std::string text = GraphExpressionText(c);
  if (!table) return text;
  for (int i = 0; i < table->columnCount; ++i)
    if (StringsEqualNoCase(text.c_str(), table->columns[i].name) && !IsPlainColumnName(table->columns[i].name))
      return "col" + std::to_string(i + 1);
  return text;
}

const char *GraphOnOff(int flag) { return flag ? "On" : "Off"; }

const char *GraphTickName(int style) {
  switch (style) {
    case kTickInside: return "Inside";
    case kTickOutside: return "Outside";
    case kTickCross: return "Cross";
    default: return "None";
  }
}

std::string GraphAxisStatements(const GraphAxisRecord &a, const char *name, const std::string &window) {
  std::string s = std::string("Set Graph") + window + " " + name + " Axis\n";
  s += std::string("  Major Tick ") + GraphTickName(a.majorTick) + " Major Grid " + GraphOnOff(a.majorGrid) + " " +
       PenClauseText(a.majorGridPen) + "\n";
  s += std::string("  Minor Tick ") + GraphTickName(a.minorTick) + " Minor Grid " + GraphOnOff(a.minorGrid) + " " +
       PenClauseText(a.minorGridPen) + "\n";
  if ((a.autoFlags & kAxisAutoAll) != kAxisAutoAll) {
    s += "  ";
    if (!(a.autoFlags & kAxisAutoMin)) s += "Min " + GraphNumberText(a.minimum) + " ";
    if (!(a.autoFlags & kAxisAutoMax)) s += "Max " + GraphNumberText(a.maximum) + " ";
    if (!(a.autoFlags & kAxisAutoCross)) s += "Cross " + GraphNumberText(a.cross) + " ";
    if (!(a.autoFlags & kAxisAutoMajor)) s += "Major Unit " + GraphNumberText(a.majorUnit) + " ";
    if (!(a.autoFlags & kAxisAutoMinor)) s += "Minor Unit " + GraphNumberText(a.minorUnit) + " ";
    s += "\n";
  }
  // The placements beyond At Axis read back as At Axis.
  s += std::string("  Labels ") + (a.labelPlacement == 0 ? "None" : "At Axis") + " " + GraphFontText(a.labels.font) + "\n";
  s += "  " + PenClauseText(a.pen) + "\n";
  s += "  Title " + GraphQuotedText(a.title.text) + " " + GraphFontText(a.title.font) + "\n";
  return s;
}

// A graph made with a template: its subtitle, footnote and legend, and the items the
// user placed.
std::string GraphKitStatements(const GraphSettings &st, const std::string &window) {
  std::string s = "Set Graph" + window + "\n";
  s += "  Subtitle " + GraphQuotedText(st.subtitle.text) + " " + GraphFontText(st.subtitle.font) + "\n";
  s += "  Footnote " + GraphQuotedText(st.footnote.text) + " " + GraphFontText(st.footnote.font) + "\n";
  s += std::string("  Legend ") + GraphOnOff(st.legendShown) + "\n";
  static const char *const kItems[kKitItemCount] = {"", "Title", "Subtitle", "Footnote", "Legend", "Area"};
  for (int i = kKitTitle; i < kKitItemCount; ++i) {
    const GraphItemFrame &f = st.frames[i];
    if (!f.placed) continue;
    char line[160];
    std::snprintf(line, sizeof line, "  Frame %s (%d, %d) (%d, %d)\n", kItems[i], static_cast<int>(f.rect.x1),
                  static_cast<int>(f.rect.y1), static_cast<int>(f.rect.x2), static_cast<int>(f.rect.y2));
    s += line;
  }
  return s;
}

// The template a workspace keeps a graph made with a template in, beside the workspace
// file: its path without the extension, ", ", the window's title with the characters no
// file name should hold made underscores, and ".3tf". False when it would be too long.
bool GraphTemplateBesideWorkspace(FwObject window, const char *workspace, std::string *path, std::string *name) {
  std::string base = workspace;
  const std::size_t slash = base.find_last_of('/');
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  char title[260] = "";
  GetWindowTitle(kWinGraph, window, title, sizeof title);
  std::string clean = title;
  for (char &c : clean) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || std::strchr("<>\":\\/.|", c)) c = '_';
  }
  *path = base + ", " + clean + ".3tf";
  if (base.size() + 2 + clean.size() >= 260) return false;
  const std::size_t at = path->find_last_of('/');
  *name = at == std::string::npos ? *path : path->substr(at + 1);
  return true;
}

}  // namespace

std::string GraphSettingsStatements(const GraphWindowRecord *g, const char *windowClause) {
  const GraphSettings &st = g->s;
  const std::string window = windowClause && *windowClause ? std::string(" ") + windowClause : std::string();
  static const char *const kTypes[] = {"Area", "Bar", "Line", "Pie", "XY"};
  std::string s = "Set Graph" + window + "\n  Type ";
  if (st.type >= 0 && st.type <= 4) s += kTypes[st.type];
  s += std::string(" Stacked ") + GraphOnOff(st.stacked) + " Overlapped " + GraphOnOff(st.overlapped) + " Droplines " +
       GraphOnOff(st.droplines) + " Rotated " + GraphOnOff(st.rotated) + " Show3D " + GraphOnOff(st.show3d) + "\n";
  char line[128];
  std::snprintf(line, sizeof line, "  Overlap %d Gutter %d Angle %d\n", static_cast<int>(st.overlap),
                static_cast<int>(st.gutter), static_cast<int>(st.angle));
  s += line;
  s += "  Title " + GraphQuotedText(st.title.text) + " " + GraphFontText(st.title.font) + "\n";
  s += GraphAxisStatements(st.labelAxis, "Label", window);
  s += GraphAxisStatements(st.valueAxis, "Value", window);
  for (std::size_t i = 0; i < g->series.size(); ++i) {
    const GraphSeriesRecord &r = g->series[i];
    StyleSet def{};
    DefaultStyleForIndex(static_cast<int>(i) + 1, &def, g->seriesColourMode);
    std::string styles;
    if (PenClauseText(r.pen) != PenClauseText(def.borderPen)) styles += PenClauseText(r.pen);
    if (BrushClauseText(r.brush) != BrushClauseText(def.brush)) styles += BrushClauseText(r.brush);
    if (LineClauseText(r.line) != LineClauseText(def.linePen)) {
      RequireWorkspaceVersionForStyle(r.line);
      styles += LineClauseText(r.line);
    }
    if (SymbolClauseText(r.symbol) != SymbolClauseText(def.symbol)) styles += SymbolClauseText(r.symbol);
    const bool titled = r.text.text != r.defaultTitle;
    if (styles.empty() && !titled) continue;
    s += "Set Graph" + window + " Series " + std::to_string(i + 1) + "\n";
    if (!styles.empty()) s += "  " + styles + "\n";
    if (titled) s += "  Title " + GraphQuotedText(r.text.text) + "\n";
  }
  for (std::size_t i = 0; i < g->wedges.size(); ++i) {
    const GraphWedgeStyle &w = g->wedges[i];
    StyleSet def{};
    DefaultStyleForIndex(static_cast<int>(i) + 1, &def, g->wedgeColourMode);
    std::string styles;
    if (PenClauseText(w.pen) != PenClauseText(def.borderPen)) styles += PenClauseText(w.pen);
    if (BrushClauseText(w.brush) != BrushClauseText(def.brush)) styles += BrushClauseText(w.brush);
    if (!styles.empty()) s += "Set Graph" + window + " Wedge " + std::to_string(i + 1) + " " + styles + "\n";
  }
  s += "Set Graph" + window + " Legend\n";
  s += "  Title " + GraphQuotedText(st.legendTitle) + " " + GraphFontText(st.legendTitleFont) + "\n";
  s += "  Subtitle " + GraphQuotedText(st.legendSubtitle) + " " + GraphFontText(st.legendSubtitleFont) + "\n";
  s += "  Range " + GraphFontText(st.legendEntryFont) + "\n";
  if (IsKitGraph(g)) s += GraphKitStatements(st, window);
  return s;
}

int WriteGraphWindowStatements(FwObject window, std::string *out, int showState) {
  GraphWindowRecord *g = GetGraphRecord(window);
  if (!g || !out || !g->table) return 0;
  // A table a workspace does not keep (a query result while queries are not saved) takes
  // its graph with it; a saved query's Select comes before the windows and makes it again.
  // A window's copy (the clipboard, WindowInfo's copy statements) is written with queries
  // saved: it runs in this session, where the query's result is still open.
  if (!IsTableWrittenToWorkspace(g->table, SavingQueries())) return 1;
  // A graph of a column the exit workspace leaves out is left out with it.
  for (const ColumnInfo &c : g->columns) {
    if (!NamesLeftOutColumn(g->table, GraphExpressionText(c))) continue;
    char title[kWindowTitleSize + 8] = "";
    GetWindowTitle(kWinGraph, window, title, sizeof title);
    NoteLeftOutOfExitWorkspace(kTextLeftOutWindow, title);
    return 1;
  }
  std::string s = "Graph\n";
  for (std::size_t i = 0; i < g->columns.size(); ++i) {
    const ColumnInfo &c = g->columns[i];
    const std::string text = GraphColumnText(g->table, c);
    s += "  " + text;
    if (!StringsEqualNoCase(text.c_str(), c.name)) s += " " + GraphQuotedText(c.name);
    s += i + 1 < g->columns.size() ? ",\n" : "\n";
  }
  s += "From " + std::string(g->table->name) + "\n";
  // A graph made with a template, saved into a workspace file: its chart goes into a
  // template beside the workspace, which the Graph statement takes back with Restore.
  const char *workspace = WorkspacePathBeingWritten();
  bool besideWorkspace = false;
  if (IsKitGraph(g) && workspace && *workspace) {
    std::string path, name;
    if (!GraphTemplateBesideWorkspace(window, workspace, &path, &name) || !WriteGraphTemplateFile(window, path)) return 0;
    s += "  Using " + GraphQuotedText(name) + " Restore\n";
    if (!g->seriesInRows) s += "  Series In Columns\n";
    if (g->linked) s += "  Link Selection\n";
    RequireWorkspaceVersion(550);
    besideWorkspace = true;
  } else if (!g->templatePath.empty()) {
    // A graph made with a template keeps its orientation and its link through the template.
    s += "  Using " + GraphQuotedText(g->templatePath) + " Restore\n";
    if (!g->seriesInRows) s += "  Series In Columns\n";
    if (g->linked) s += "  Link Selection\n";
  }
  double x = 0, y = 0, width = 0, height = 0;
  GetWindowNormalPlacementInches(window, &x, &y, &width, &height);
  char text[1024];
  std::snprintf(text, sizeof text, LoadResString(kGraphTextPosition), GraphNumberText(x).c_str(), GraphNumberText(y).c_str());
  s += text;
  std::snprintf(text, sizeof text, LoadResString(kGraphTextSize), GraphNumberText(width).c_str(), GraphNumberText(height).c_str(),
                showState == 1 ? "Min" : showState == 2 ? "Max" : "");
  s += text;
  if (!besideWorkspace) s += GraphSettingsStatements(g, nullptr);
  *out += s;
  return 1;
}

}  // namespace cv
