// Cartographic legends in a workspace: each legend is written right after its map as the
// Create Cartographic Legend statement that makes it again (without a From clause, so
// that it takes the map just made), then its grid of columns or lines. Frames whose rows
// follow their layer are written without rows, so that they follow it again; frames with
// rows of their own write them and NoRefresh. Texts are written with the layer-name and
// kind placeholders escaped, so that they come back as they stand.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "themes/cart_legend.h"
#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

std::string Quote(const std::string &text) {
  std::string buffer(2 * text.size() + 3, '\0');
  QuoteText(buffer.data(), text.c_str(), buffer.size());
  return buffer.c_str();
}

std::string Escaped(const std::string &text, bool rows) {
  std::string out;
  const std::string layer = LoadResString(kTextLayerPlaceholder);
  const std::string kind = LoadResString(kTextKindPlaceholder);
  for (std::size_t i = 0; i < text.size();) {
    if (!layer.empty() && text.compare(i, layer.size(), layer) == 0) {
      out += "\\" + layer;
      i += layer.size();
    } else if (rows && !kind.empty() && text.compare(i, kind.size(), kind) == 0) {
      out += "\\" + kind;
      i += kind.size();
    } else if (rows && text[i] == '\n') {
      out += "\\n";
      ++i;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string Font(const FontStyle &font) {
  char buffer[160] = "";
  FormatFontClause(font, buffer, sizeof buffer);
  return buffer;
}

std::string Pen(const PenStyle &pen) {
  char buffer[64] = "";
  FormatPenClause(pen, buffer, sizeof buffer);
  return buffer;
}

std::string Brush(const BrushStyle &brush) {
  char buffer[64] = "";
  FormatBrushClause(brush, buffer, sizeof buffer);
  return buffer;
}

std::string Symbol(const SymbolStyle &symbol) {
  char buffer[256] = "";
  FormatSymbolClause(symbol, buffer, sizeof buffer);
  return buffer;
}

std::string RowStyle(const StyleEntry &s) {
  switch (s.kind) {
    case kEntryRegion: return " Region " + Pen(s.borderPen) + " " + Brush(s.brush);
    case kEntryLine: return " Line " + Pen(s.linePen);
    case kEntrySymbol: return " " + Symbol(s.symbol);
    case kEntryCollection: {
      std::string out = " Collection";
      if (s.partMask & 4) out += " " + Symbol(s.symbol);
      if (s.partMask & 2) out += " Line " + Pen(s.linePen);
      if (s.partMask & 1) out += " Region " + Pen(s.borderPen) + " " + Brush(s.brush);
      return out;
    }
    default: return "";
  }
}

std::string Number(double d) { return RoundTripDoubleText(d); }

std::string FrameText(const CartLegendRecord *r, const CartFrame *f, int layerNumber) {
  std::string s = "  Frame From Layer " + std::to_string(layerNumber) + "\n";
  if (r->arrangement == -1) s += "    Position (" + Number(f->x) + "," + Number(f->y) + ") Units \"in\"\n";
  s += "    Border " + Pen(f->border) + "\n";
  if (IsCartThemeFrame(f)) {
    // A grid layer's frame keeps the titles it was given (its theme is read from the grid).
    if (f->source && !f->source->theme && !f->title.empty())
      s += "    Title " + Quote(Escaped(f->title, false)) + " " + Font(f->titleFont) + "\n";
    if (f->source && !f->source->theme && !f->subtitle.empty())
      s += "    Subtitle " + Quote(Escaped(f->subtitle, false)) + " " + Font(f->subtitleFont) + "\n";
    return s;
  }
  s += "    Title " + Quote(Escaped(f->title, false)) + " " + Font(f->titleFont) + "\n";
  s += "    Subtitle " + Quote(Escaped(f->subtitle, false)) + " " + Font(f->subtitleFont) + "\n";
  if (!f->styleColumn.empty() || f->fromCatalog || !f->labelExpression.empty()) {
    s += "    Using ";
    if (!f->styleColumn.empty()) s += "Column " + f->styleColumn + " ";
    if (f->fromCatalog) s += "FromMapCatalog On ";
    if (!f->labelExpression.empty()) s += "Label " + f->labelExpression + " ";
    s += "\n";
  }
  s += "    Style " + Font(f->styleFont) + (f->automatic ? "\n" : " Norefresh\n");
  if (!f->automatic)
    for (const CartRow &row : f->rows) s += "      Text " + Quote(Escaped(row.text, true)) + RowStyle(row.style) + "\n";
  return s;
}

std::string LegendText(FwObject legend, const CartLegendRecord *r) {
  MapWindowRecord *map = GetMapRecord(r->map);
  if (!map) return std::string();
  std::string s = "Create Cartographic Legend\n";
  double x = 0, y = 0, w = 0, h = 0;
  GetWindowNormalPlacementInches(legend, &x, &y, &w, &h);
  s += "  Position (" + Number(x) + "," + Number(y) + ") Units \"in\"\n";
  s += "  Width " + Number(w) + " Units \"in\" Height " + Number(h) + " Units \"in\"\n";
  // The title the legend was given, without the number it shows beside other windows of
  // that title: one the legend takes anyway follows its map's again when read back.
  char title[kWindowTitleSize + 1] = "";
  if (const AppWindowRecord *w = GetWindowRecord(legend)) strcpyn(title, w->title, sizeof title);
  else GetWinText(legend, title, sizeof title);
  s += "  Window Title " + StatementTextExpression(title) + "\n";
  if (!r->scrollbars) s += "  Scrollbars Off\n";
  s += r->arrangement == 1 ? "  Landscape\n" : r->arrangement == -1 ? "  Custom\n" : "  Portrait\n";
  s += r->styleSize == kCartSmall ? "  Style Size Small\n" : "  Style Size Large\n";
  const CartFrameDefaults &d = r->defaults;
  s += "  Default Frame Title " + Quote(Escaped(d.title, false)) + " " + Font(d.titleFont) + "\n";
  s += "  Default Frame Subtitle " + Quote(Escaped(d.subtitle, false)) + " " + Font(d.subtitleFont) + "\n";
  s += "  Default Frame Style " + Quote(d.style) + " " + Font(d.styleFont) + "\n";
  s += "  Default Frame Border " + Pen(d.border) + "\n";
  bool any = false;
  for (const auto &f : r->frames) {
    const int index = GetMapLayerIndex(map, f->source);
    if (index < 0) continue;
    s += FrameText(r, f.get(), index + 1);
    any = true;
  }
  if (!any) return std::string();
  if (r->arrangement == 1 && r->lines > 1) s += "Set Cartographic Legend Landscape Lines " + std::to_string(r->lines) + "\n";
  if (r->arrangement == 0 && r->columns > 1) s += "Set Cartographic Legend Portrait Columns " + std::to_string(r->columns) + "\n";
  return s;
}

// Windows that take a place of their own in the window list (the Window menu and WindowID
// count them), but for layouts, which a workspace makes after every other window anyway.
bool TakesListPlace(int type) {
  switch (type) {
    case kWinMap: case kWinBrowser: case kWinGraph: case kWinTextAlt: case kWinLexaform: case kWinCartLegend: case kWin3DMap:
      return true;
    default:
      return false;
  }
}

// Whether the legend follows its map in the window list with nothing between them that
// takes a place of its own but other legends of that map: written right after its map,
// it then comes back at the place it had. A legend listed before its map (which nothing
// makes) goes with its map all the same.
bool FollowsItsMap(FwObject legend, FwObject map) {
  bool mapSeen = false;
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->window == legend) return true;
    if (a->window == map) {
      mapSeen = true;
      continue;
    }
    if (!mapSeen || !TakesListPlace(a->type)) continue;
    const auto *other = a->type == kWinCartLegend ? static_cast<const CartLegendRecord *>(a->typeRecord) : nullptr;
    if (!other || other->map != map) return false;
  }
  return true;
}

// A legend that other windows stand between it and its map is written at its own place,
// naming its map by the variable the workspace keeps the map's id in.
void MapsOfLegendsApart(std::vector<FwObject> *maps) {
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinCartLegend || !a->typeRecord) continue;
    const auto *r = static_cast<const CartLegendRecord *>(a->typeRecord);
    if (r->map && !FollowsItsMap(a->window, r->map)) maps->push_back(r->map);
  }
}

// The legend as written is in the workspace only once its file is on disk: a save that
// failed, or a text only composed, leaves it changed.
void KeepWhenSaved(FwObject legend) {
  MarkWhenWorkspaceSaved([legend] {
    if (CartLegendRecord *r = GetCartLegendRecord(legend)) r->changed = false;
  });
}

// After a map's own statements: the legends of the map that follow it (a copy of the map
// alone: all of them).
void MapWrittenWithCartLegends(FwObject window, void *, std::string *out, std::size_t, int flags) {
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinCartLegend || !a->typeRecord) continue;
    const auto *r = static_cast<const CartLegendRecord *>(a->typeRecord);
    if (r->map != window) continue;
    if (!(flags & kMapWriteAlone) && !FollowsItsMap(a->window, window)) continue;
    const std::string text = LegendText(a->window, r);
    *out += text;
    // The legend is the front window now: a layout's frame may name it by its id.
    if (!text.empty()) NameWorkspaceWindowMade(a->window, out);
    // Kept by the workspace once it is on disk (a copy of the map alone keeps nothing).
    if (!(flags & kMapWriteAlone)) KeepWhenSaved(a->window);
  }
}

// The legend's own turn in the window list: one that follows its map was written with it;
// one apart from it is written here, from the map the workspace made earlier (kept in a
// variable; a map the workspace left out takes its legends with it). A copy of the legend
// alone (Copy with the legend in front) names the map it belongs to, so that Paste makes a
// second legend of that map.
int WriteCartLegendWindow(FwObject legend, void *record, std::string *out, int, char *, int flags) {
  if (!record || !out) return 1;
  auto *r = static_cast<CartLegendRecord *>(record);
  std::string map;
  if (flags & kMapWriteAlone) {
    map = std::to_string(static_cast<long long>(r->map));
  } else {
    if (FollowsItsMap(legend, r->map)) return 1;
    map = WorkspaceWindowVariable(r->map);
    if (map.empty()) return 1;
  }
  std::string text = LegendText(legend, r);
  if (text.empty()) return (flags & kMapWriteAlone) ? 0 : 1;
  const std::string head = "Create Cartographic Legend\n";
  text.replace(0, head.size(), "Create Cartographic Legend From Window " + map + "\n");
  *out += text;
  if (!(flags & kMapWriteAlone)) {
    NameWorkspaceWindowMade(legend, out);
    KeepWhenSaved(legend);
  }
  return 1;
}

}  // namespace

int WriteCartLegendStatements(FwObject legend, std::string *out) {
  const CartLegendRecord *r = GetCartLegendRecord(legend);
  if (!r || !out) return 0;
  *out += LegendText(legend, r);
  return 1;
}

void InstallCartLegendWorkspace() {
  WindowWrittenListenersOf(kWinMap).Add(MapWrittenWithCartLegends);
  SetWindowWorkspaceWriter(kWinCartLegend, WriteCartLegendWindow);
  WorkspaceNamedWindowsListeners().Add(MapsOfLegendsApart);
}

}  // namespace cv
