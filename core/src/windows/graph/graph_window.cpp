// The graph window's record and lifetime: creation over a table's columns, the default
// settings and series styles, the data read from the table, the event handler, and what
// the window does when its table's rows, the selection or the table itself change.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <set>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "render/fonts.h"
#include "windows/graph/graph_window.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "platform/framework/fw_menus.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "foundation/series_style.h"
#include "tables/table_hooks.h"
#include "foundation/value.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

// The menu a graph made from a chart template shows in the menu bar.
constexpr unsigned kTemplateGraphMenuWindow = 29;

// The records this layer made; a window of the graph type made otherwise keeps its own data.
std::set<const GraphWindowRecord *> g_liveGraphs;

bool IsGraphNumericTag(unsigned tag) { return tag == 2 || tag == 3 || tag == 4 || tag == 8 || tag == 39; }

FontStyle DefaultGraphFont(int index, int points, bool bold) {
  FontStyle f{};
  if (const FontStyle *d = GetDefaultFont(index); d && d->faceName[0] && d->pointSize > 0) {
    f = *d;
  } else {
    strcpyn(f.faceName, "Arial", sizeof f.faceName);
    f.pointSize = static_cast<std::int16_t>(points);
  }
  if (f.pointSize <= 0) f.pointSize = static_cast<std::int16_t>(points);
  f.style = bold ? 1u : 0u;
  f.halo = f.allCaps = f.expanded = 0;
  f.opaque = 0;
  f.foreColor = 0x000000;
  f.backColor = 0xFFFFFF;
  return f;
}

template <typename Fn>
void ForEachGraph(Fn fn) {
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->type != kWinGraph || !r->typeRecord || r->closing ||
        !g_liveGraphs.count(static_cast<const GraphWindowRecord *>(r->typeRecord)))
      continue;
    fn(r->window, static_cast<GraphWindowRecord *>(r->typeRecord));
  }
}

bool GraphShowsStorage(const GraphWindowRecord *g, const TableStorage *storage) {
  return g->table && storage && TableContainsSourceRecord(g->table, storage);
}

void FreeGraphRecord(GraphWindowRecord *g) {
  if (!g) return;
  g_liveGraphs.erase(g);
  for (ColumnInfo &c : g->columns) FreeExpressionColumn(&c);
  g->columns.clear();
  delete g;
}

void MarkGraphStale(FwObject window, GraphWindowRecord *g) {
  g->stale = 1;
  RedrawGraph(window);
}

void GraphStorageRowsChanged(TableStorage *storage) {
  if (!storage || TableCloseNesting() > 0) return;
  ForEachGraph([&](FwObject window, GraphWindowRecord *g) {
    if (GraphShowsStorage(g, storage)) MarkGraphStale(window, g);
  });
}

void GraphSelectionChanged(TableStorage *before, TableStorage *now, std::int32_t row) {
  if (TableCloseNesting() > 0) return;
  ForEachGraph([&](FwObject window, GraphWindowRecord *g) {
    if (!g->linked) return;
    if (GraphShowsStorage(g, before) || GraphShowsStorage(g, now)) RedrawGraph(window);
  });
}

void ForgetTableInGraphs(TableRecord *table) {
  if (!table) return;
  ForEachGraph([&](FwObject window, GraphWindowRecord *g) {
    if (g->table == table) CloseAppWindow(window);
  });
}

void GraphWindowClosing(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->type != kWinGraph || !r->typeRecord) return;
  auto *g = static_cast<GraphWindowRecord *>(r->typeRecord);
  if (!g_liveGraphs.count(g)) return;
  r->typeRecord = nullptr;
  FreeGraphRecord(g);
}

// A click with the selection linked: the row under the point becomes the selection, or,
// with the modifier, is added to it or taken out of it.
void GraphClick(FwObject window, GraphWindowRecord *g, int x, int y, bool modifier) {
  if (!g->linked || !g->table) return;
  const std::int32_t row = GraphRowAtPoint(window, g, x, y);
  if (!AcquireTable(g->table)) {
    ClearErrors();
    return;
  }
  const std::int32_t rowId = row > 0 && row <= static_cast<std::int32_t>(g->rowIds.size())
                                 ? g->rowIds[static_cast<std::size_t>(row - 1)]
                                 : 0;
  if (!modifier) ClearSelection();
  if (rowId > 0) {
    const int selected = IsRowSelected(g->table, rowId);
    SelectRow(g->table, rowId, modifier && selected ? 0 : 1);
  }
  ReleaseTable(g->table);
  ClearErrors();
}

void HandleGraphNotification(FwObject window, GraphWindowRecord *g, const WindowNotification *n) {
  if (!n) return;
  switch (n->notice) {
    case kNoticeSelectionChanged:
      if (g->linked) RedrawGraph(window);
      break;
    case kNoticeTableRemoved:
      CloseAppWindow(window);
      break;
    case kNoticeObjectsChanged: case kNoticeRowsChanged:
      MarkGraphStale(window, g);
      break;
    case kNoticeRefreshMenus:
      UpdateGraphMenus(window, g);
      break;
    case kNoticeTableRenamed:
      if (g->table) MakeWindowTitle(window, kWinGraph, g->table->name);
      break;
    default:
      break;
  }
}

int HandleGraphEvent(FwObject window, WindowEvent *event, void **typeRecord) {
  auto *g = typeRecord ? static_cast<GraphWindowRecord *>(*typeRecord) : nullptr;
  if (g && !g_liveGraphs.count(g)) g = nullptr;
  if (!g || !event) return DocWindowDefaultEvent(window, event, nullptr);
  std::uint32_t code = event->code;
  if (code == kEvProgram) code = static_cast<std::uint32_t>(event->param1);
  switch (code) {
    case kEvPaint:
      RedrawGraph(window);
      return 1;
    case kEvResize:
      ResizeOffscreenBitmap(window);
      RedrawGraph(window);
      return 1;
    case kEvMouseDown: {
      // The right button: the graph's shortcut menu; the middle one nothing.
      if ((event->button & 0xFFFF) == 1 && GetWindowRegistryHooks().showShortcutMenu)
        GetWindowRegistryHooks().showShortcutMenu(window);
      if ((event->button & 0xFFFF) != 0) return 1;
      const int x = static_cast<std::int16_t>(event->position & 0xFFFFu);
      const int y = static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu);
      // A graph made with a template: its items first (a linked graph's data rows aside).
      if (HandleKitItemMouse(window, g, code, x, y)) return 1;
      GraphClick(window, g, x, y, event->shift != 0 || event->control != 0);
      return 1;
    }
    case kEvDoubleClick:
      // A double click on a graph made with a template formats what it selected.
      if ((event->button & 0xFFFF) == 0 && IsKitGraph(g) && !g->readOnly) {
        RunStatementQuiet("Run Menu Command 2007", 0);
        return 1;
      }
      return DocWindowDefaultEvent(window, event, nullptr);
    case kEvMouseMove:
    case kEvMouseUp: {
      const int x = static_cast<std::int16_t>(event->position & 0xFFFFu);
      const int y = static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu);
      if (HandleKitItemMouse(window, g, code, x, y)) return 1;
      return DocWindowDefaultEvent(window, event, nullptr);
    }
    case kEvActivate: {
      const int done = DocWindowDefaultEvent(window, event, nullptr);
      if (event->param1 != 0 && IsWindowInList(window)) {
        ShowGraphMenus(window, g);
      }
      return done;
    }
    case kEvNotification:
      HandleGraphNotification(window, g, reinterpret_cast<const WindowNotification *>(event->param2));
      if (!IsWindowInList(window)) return 1;
      return DocWindowDefaultEvent(window, event, nullptr);
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

std::string GraphLabelText(const ColumnInfo &column) {
  Value v{};
  if (!EvaluateColumnExpression(&column, &v)) {
    ClearErrors();
    return std::string();
  }
  char text[256] = "";
  ValueToTextCore(&v, text, 80, column.decimals, 1);
  FreeValue(&v);
  return text;
}

int WriteGraphWindow(FwObject window, void *, std::string *out, int showState, char *, int) {
  return WriteGraphWindowStatements(window, out, showState);
}

// A saved image or a printed page: a copy of the record laid out for the rectangle, so
// that the window keeps its own layout (and its data stays stale for its own next draw).
int DrawGraphForOutput(FwObject window, FwObject target, const IntRect *exportRect, const IntRect *, void *) {
  GraphWindowRecord *g = GetGraphRecord(window);
  if (!g || !exportRect) return 0;
  GraphWindowRecord copy = *g;
  copy.selectedItem = kKitNone;
  if (copy.stale) ReadGraphData(&copy);
  const IntRect whole{exportRect->x1, exportRect->y1, exportRect->x2 + 1, exportRect->y2 + 1};
  // The window's border (the printer's on a page, the export's in an image) frames the
  // picture: the graph is laid out and drawn inside it.
  const bool border = WantsOutputBorder(window);
  const IntRect rect = border ? IntRect{whole.x1 + 1, whole.y1 + 1, whole.x2 - 1, whole.y2 - 1} : whole;
  FwClipState saved{};
  GetClipState(target, &saved);
  IntRect outer{};
  GetClipRect(target, &outer);
  if (border) {
    IntRect inside{std::max(rect.x1, outer.x1), std::max(rect.y1, outer.y1), std::min(rect.x2, outer.x2),
                   std::min(rect.y2, outer.y2)};
    if (inside.x2 < inside.x1) inside.x2 = inside.x1;
    if (inside.y2 < inside.y1) inside.y2 = inside.y1;
    SetClipRect(target, &inside);
  }
  if (rect.x2 > rect.x1 && rect.y2 > rect.y1) {
    LayoutGraph(&copy, target, rect);
    DrawGraph(&copy, target);
  }
  SetClipState(target, &saved);
  if (border) DrawBorderOutline(target, whole, outer);
  // The copy shares the compiled columns: they stay with the window.
  copy.columns.clear();
  return 1;
}

}  // namespace

void ShowGraphMenus(FwObject window, GraphWindowRecord *g) {
  if (!window || !g) return;
  // A graph made from a chart template brings the template graph's menu.
  if (!g->templatePath.empty()) SetFwMenuWindow(kTemplateGraphMenuWindow);
  UpdateGraphMenus(window, g);
}

std::string FormatGraphNumber(double value) {
  if (std::fabs(value) < 1e-12) value = 0;
  char text[80] = "";
  FormatDoubleG(value, text, sizeof text, 1);
  return text;
}

double StackGraphValue(double running, double value) {
  const double sum = running + value;
  if (std::isfinite(sum) || !std::isfinite(running) || !std::isfinite(value)) return sum;
  return sum > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
}

double GraphValue(const GraphWindowRecord *g, std::int32_t row, int series) {
  const int n = static_cast<int>(g->series.size());
  if (row < 1 || row > g->rowCount || series < 0 || series >= n) return 0;
  const std::size_t at = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(series);
  return at < g->values.size() ? g->values[at] : 0;
}

std::string GraphRowLabel(const GraphWindowRecord *g, std::int32_t row) {
  const double position = GraphValue(g, row, 0);
  const auto index = static_cast<std::size_t>(position);
  if (row >= 1 && row <= g->rowCount && position >= 0 && index < g->rowLabels.size()) return g->rowLabels[index];
  return FormatGraphNumber(row);
}

void SetGraphDefaults(GraphWindowRecord *g) {
  GraphSettings &s = g->s;
  const FontStyle small = DefaultGraphFont(0, 8, false);
  const FontStyle middle = DefaultGraphFont(1, 9, true);
  const FontStyle large = DefaultGraphFont(2, 12, true);
  s.title.font = large;
  s.labelAxis.labels.font = small;
  s.labelAxis.title.font = middle;
  s.valueAxis = s.labelAxis;
  s.legendTitleFont = middle;
  s.legendSubtitleFont = small;
  s.legendEntryFont = small;
  s.subtitle.font = middle;
  s.footnote.font = small;
  g->series.clear();
  g->valueColumns.clear();
  for (std::size_t c = 0; c < g->columns.size(); ++c) {
    if (c > 0 && !IsGraphNumericTag(g->columns[c].type)) continue;
    if (c > 0) g->valueColumns.push_back(static_cast<std::int32_t>(c));
    GraphSeriesRecord r;
    r.column = static_cast<std::int32_t>(c);
    StyleSet styles{};
    DefaultStyleForIndex(static_cast<int>(g->series.size()) + 1, &styles, g->seriesColourMode);
    r.line = styles.linePen;
    r.pen = styles.borderPen;
    r.brush = styles.brush;
    r.symbol = styles.symbol;
    r.text.font = small;
    // A column named by two double quotes has no title.
    const char *name = g->columns[c].name;
    r.text.text = std::strcmp(name, "\"\"") == 0 ? std::string() : std::string(name);
    r.defaultTitle = r.text.text;
    g->series.push_back(r);
  }
}

namespace {

// One table row as read: its id, its label and each value column's value (and whether it
// could be evaluated).
struct GraphRowRead {
  std::int32_t rowId = 0;
  std::string label;
  std::vector<double> values;
  std::vector<char> valid;
};

// The place of a label in the label list (added when new).
double GraphLabelPosition(GraphWindowRecord *g, const std::string &label) {
  auto found = std::find(g->rowLabels.begin(), g->rowLabels.end(), label);
  if (found == g->rowLabels.end()) {
    g->rowLabels.push_back(label);
    found = g->rowLabels.end() - 1;
  }
  return static_cast<double>(found - g->rowLabels.begin());
}

// The series of table rows (series in rows): the label series stays, each row keeps the
// style and title it has; new rows get the automatic style of their place and their label.
void MakeRowSeries(GraphWindowRecord *g, const std::vector<GraphRowRead> &rows) {
  const std::size_t wanted = rows.size() + 1;
  const std::size_t old = g->series.size();
  // Series made for columns (before the orientation was set) give way to the rows'.
  if (old > 0 && g->series.size() > 1 && g->series[1].column >= 0) g->series.resize(1);
  const std::size_t kept = g->series.size();
  g->series.resize(std::max<std::size_t>(1, wanted));
  for (std::size_t k = kept; k < g->series.size(); ++k) {
    GraphSeriesRecord &r = g->series[k];
    r = GraphSeriesRecord{};
    r.column = -1;
    StyleSet styles{};
    DefaultStyleForIndex(static_cast<int>(k) + 1, &styles, g->seriesColourMode);
    r.line = styles.linePen;
    r.pen = styles.borderPen;
    r.brush = styles.brush;
    r.symbol = styles.symbol;
    r.text.font = g->series[0].text.font;
    r.text.text = rows[k - 1].label;
    r.defaultTitle = rows[k - 1].label;
  }
  (void)old;
}

// Minimum, maximum, running-sum bounds and the sum of absolute values of each series, over
// the values that could be read.
void ComputeSeriesStatistics(GraphWindowRecord *g, const std::vector<char> &valid) {
  const int n = static_cast<int>(g->series.size());
  for (GraphSeriesRecord &r : g->series) {
    r.minimum = r.maximum = r.minSum = r.maxSum = r.absSum = 0;
    r.noValue = true;
  }
  for (std::int32_t row = 1; row <= g->rowCount; ++row) {
    double running = 0;
    for (int k = 1; k < n; ++k) {
      const std::size_t at = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k);
      if (at >= valid.size() || !valid[at]) continue;
      GraphSeriesRecord &r = g->series[static_cast<std::size_t>(k)];
      const double v = g->values[at];
      running = StackGraphValue(running, v);
      if (r.noValue) {
        r.minimum = r.maximum = v;
        r.minSum = r.maxSum = running;
        r.noValue = false;
      } else {
        r.minimum = std::min(r.minimum, v);
        r.maximum = std::max(r.maximum, v);
        r.minSum = std::min(r.minSum, running);
        r.maxSum = std::max(r.maxSum, running);
      }
      r.absSum += std::fabs(v);
    }
  }
}

}  // namespace

void ReadGraphData(GraphWindowRecord *g) {
  g->values.clear();
  g->rowLabels.clear();
  g->rowIds.clear();
  g->rowCount = 0;
  if (g->valueColumns.empty()) {
    ComputeSeriesStatistics(g, {});
    return;
  }
  // The graph is read again in the middle of a statement (a change of its table marks it
  // stale): what cannot be read is dropped, but what the statement posted before (a
  // warning that its change cannot be undone) must still reach the user.
  SavedErrors before;
  SaveErrors(&before);
  if (!g->table || !AcquireTable(g->table)) {
    RestoreErrors(&before);
    ComputeSeriesStatistics(g, {});
    return;
  }
  const std::int32_t rows = std::max(0, GetTableRowCount(g->table));
  std::vector<GraphRowRead> read;
  if (rows > 0 && GraphDataFits(g, rows, false)) {
    for (std::int32_t row = 1; row <= rows; ++row) {
      GraphRowRead r;
      if (!FetchRow(g->table, kFetchRow, row, &r.rowId)) {
        ClearErrors();
        continue;
      }
      r.label = GraphLabelText(g->columns[0]);
      for (std::int32_t column : g->valueColumns) {
        double v = 0;
        const bool ok = EvaluateColumnAsNumber(&g->columns[static_cast<std::size_t>(column)], &v) != 0;
        if (!ok) ClearErrors();
        r.values.push_back(ok ? v : 0);
        r.valid.push_back(ok ? 1 : 0);
      }
      read.push_back(std::move(r));
    }
  }
  ReleaseTable(g->table);
  // The rows that could not be read, or their values, cleared the stack as they went.
  RestoreErrors(&before);
  for (const GraphRowRead &r : read) g->rowIds.push_back(r.rowId);
  std::vector<char> valid;
  const std::size_t columns = g->valueColumns.size();
  if (!g->seriesInRows) {
    // Each value column a series, each row a place along the label axis.
    g->rowCount = static_cast<std::int32_t>(read.size());
    for (const GraphRowRead &r : read) {
      g->values.push_back(GraphLabelPosition(g, r.label));
      valid.push_back(0);
      for (std::size_t c = 0; c < columns; ++c) {
        g->values.push_back(r.values[c]);
        valid.push_back(r.valid[c]);
      }
    }
  } else {
    // Each table row a series, each value column a place along the label axis.
    MakeRowSeries(g, read);
    g->rowCount = read.empty() ? 0 : static_cast<std::int32_t>(columns);
    for (std::size_t c = 0; c < columns && !read.empty(); ++c) {
      g->values.push_back(GraphLabelPosition(g, g->columns[static_cast<std::size_t>(g->valueColumns[c])].name));
      valid.push_back(0);
      for (const GraphRowRead &r : read) {
        g->values.push_back(r.values[c]);
        valid.push_back(r.valid[c]);
      }
    }
  }
  ComputeSeriesStatistics(g, valid);
  if (!g->wedges.empty()) MakeGraphWedges(g);
}

void MakeGraphWedges(GraphWindowRecord *g) {
  const std::size_t old = g->wedges.size();
  g->wedges.resize(static_cast<std::size_t>(std::max(0, g->rowCount)));
  for (std::size_t i = old; i < g->wedges.size(); ++i) {
    StyleSet styles{};
    DefaultStyleForIndex(static_cast<int>(i) + 1, &styles, g->wedgeColourMode);
    g->wedges[i].brush = styles.brush;
    g->wedges[i].pen = styles.borderPen;
    g->wedges[i].explode = 0;
  }
}

bool GraphDataFits(const GraphWindowRecord *g, std::int32_t rows, bool report) {
  if (!g->templateData) {
    const long long cells = static_cast<long long>(g->valueColumns.size() + 1) * rows;
    if (cells <= kGraphMaxValues) return true;
    if (report) PostError(4, kMsgGraphTooManyValues, nullptr, nullptr);
    return false;
  }
  const std::int32_t most = g->seriesInRows ? kGraphMostRowSeries : kGraphMostColumnRows;
  if (rows <= most) return true;
  if (report)
    PostError(4, g->seriesInRows ? kMsgGraphTooManyRowSeries : kMsgGraphTooManyColumnRows, std::to_string(most).c_str(),
              nullptr);
  return false;
}

FwObject CreateGraphWindow(TableRecord *table, std::vector<ColumnInfo> *columns, const int *rect, GraphDataShape shape) {
  auto freeColumns = [&] {
    if (!columns) return;
    for (ColumnInfo &c : *columns) FreeExpressionColumn(&c);
    columns->clear();
  };
  if (!table || !columns) {
    freeColumns();
    return 0;
  }
  auto *g = new (std::nothrow) GraphWindowRecord{};
  if (!g) {
    freeColumns();
    PostError(4, 632, nullptr, nullptr);
    return 0;
  }
  g_liveGraphs.insert(g);
  g->table = table;
  g->columns = std::move(*columns);
  columns->clear();
  g->seriesColourMode = g->wedgeColourMode = IsColorOutput(nullptr) ? 1 : 0;
  SetGraphDefaults(g);
  g->rowCount = std::max(0, GetTableRowCount(table));
  if (g->series.size() < 2 || g->rowCount == 0) {
    FreeGraphRecord(g);
    PostError(4, kMsgGraphNoData, nullptr, nullptr);
    return 0;
  }
  g->templateData = shape != kGraphPlainData ? 1 : 0;
  g->seriesInRows = shape == kGraphTemplateRowSeries ? 1 : 0;
  if (!GraphDataFits(g, g->rowCount, true)) {
    FreeGraphRecord(g);
    return 0;
  }
  g->s.title.text = std::string(LoadResString(kTextGraphTitlePrefix)) + table->name;
  // The label axis is titled by the first column, the value axis by the one value column.
  g->s.labelAxis.title.text = g->columns[0].name;
  if (g->series.size() == 2) g->s.valueAxis.title.text = g->columns[static_cast<std::size_t>(g->series[1].column)].name;
  ReadGraphData(g);
  int r[4] = {0, 0, 0, 0};
  if (rect) std::memcpy(r, rect, sizeof r);
  if (r[2] - r[0] <= 0 || r[3] - r[1] <= 0) {
    const int w = r[2] - r[0] > 0 ? r[2] - r[0] : 480;
    const int h = r[3] - r[1] > 0 ? r[3] - r[1] : 360;
    if (!rect || (r[0] == 0 && r[1] == 0)) NextCascadePosition(&r[0], &r[1]);
    r[2] = r[0] + w;
    r[3] = r[1] + h;
  }
  AppWindowCreate args;
  std::memcpy(args.rect, r, sizeof r);
  args.title = "";
  args.type = kWinGraph;
  args.typeRecord = g;
  FwObject window = CreateAppWindow(&args);
  if (!window) {
    FreeGraphRecord(g);
    return 0;
  }
  MakeWindowTitle(window, kWinGraph, table->name);
  AddWindowTable(true, window, table);
  EnableOffscreenDrawing(window);
  CreateOffscreenBitmap(window, nullptr);
  ShowAppWindow(window, 1);
  ActivateAppWindow(window);
  RedrawGraph(window);
  return window;
}

GraphWindowRecord *GetGraphRecord(FwObject window) {
  int type = 0;
  void *data = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &data) || type != kWinGraph) return nullptr;
  auto *g = static_cast<GraphWindowRecord *>(data);
  return g_liveGraphs.count(g) ? g : nullptr;
}

FwObject FrontGraphWindow() { return GetTopWindowOfType(kWinGraph); }

void RedrawGraph(FwObject window) {
  GraphWindowRecord *g = GetGraphRecord(window);
  if (!g) return;
  if (g->stale) {
    ReadGraphData(g);
    g->stale = 0;
  }
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  FwObject target = GetOffscreenTarget(window);
  if (!target || !BeginOffscreenDraw(window, 0)) return;
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  SetClipRect(target, nullptr);
  LayoutGraph(g, target, IntRect{c[0], c[1], c[2], c[3]});
  DrawGraph(g, target);
  DrawKitSelection(g, target);
  EndOffscreenDraw(window, 1);
  RedrawWindowByEvent(window);
}

void GraphSettingsChanged(FwObject window) { RedrawGraph(window); }

void InstallGraphWindow() {
  SetWindowTypeHandler(kWinGraph, HandleGraphEvent);
  SetWindowOutputDrawer(kWinGraph, DrawGraphForOutput);
  SetWindowWorkspaceWriter(kWinGraph, WriteGraphWindow);
  WindowEvents().windowClosing.Add(GraphWindowClosing);
  TableEvents().forgetTableInWindows.Add(ForgetTableInGraphs);
  TableEvents().storageRowsChanged.Add(GraphStorageRowsChanged);
  SelectionChangeListeners().Add(GraphSelectionChanged);
}

}  // namespace cv
