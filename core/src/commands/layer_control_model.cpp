// Layer Control's working model and its apply: the copies of a map window's layers that the
// dialog changes freely, and the statements that turn their differences from the window's
// layers into the window's new state. Every clause is compared with the window's layer and
// left out when equal, so a dialog accepted without changes runs nothing at all.
#include "commands/layer_control.h"

#include <cstdio>
#include <cstring>

#include "themes/default_theme.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/label_settings.h"
#include "windows/map/layer_styles.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "tables/table_versions.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Statement fragments (resource ids): each carries its own spacing.
constexpr unsigned kTextAddLayer = 6223;        // "Add Map Layer "
constexpr unsigned kTextRemoveLayer = 6224;     // "Remove Map Layer "
constexpr unsigned kTextSetMap = 6225;          // "Set Map "
constexpr unsigned kTextOrder = 6226;           // "Order "
constexpr unsigned kTextDisplayOff = 6228;
constexpr unsigned kTextDisplayGraphic = 6229;
constexpr unsigned kTextDisplayGlobal = 6231;
constexpr unsigned kTextDisplayValue = 6232;
constexpr unsigned kTextInteractive = 6246;     // " Interactive"
constexpr unsigned kTextLayer = 6500;           // "Layer "
constexpr unsigned kTextEditable = 6501;        // " Editable"
constexpr unsigned kTextSelectable = 6502;      // " Selectable"
constexpr unsigned kTextGlobal = 6503;          // " Global "
constexpr unsigned kTextNodesOn = 6722;         // the switches, On then Off
constexpr unsigned kTextArrowsOn = 6724;
constexpr unsigned kTextCentroidsOn = 6726;

constexpr const char *kRedrawOff = "set map redraw off";
constexpr const char *kRedrawOn = "set map redraw on";
constexpr const char *kEnhancedOn = "Set Window FrontWindow() Enhanced On";
// Map preference (section 4): show an added table by its default theme.
constexpr int kPrefApplyDefaultThemes = 1106;

LayerControlCopier g_copier = nullptr;

std::string Text(unsigned id) { return LoadResString(id); }

// Editable implies selectable, in the copy and before any comparison.
std::uint32_t EditableImpliesSelectable(std::uint32_t flags) {
  return (flags & kLayerEditable) ? flags | kLayerSelectable : flags;
}

bool IsImageLayer(const LayerRecord &l) {
  return l.table && (IsRasterOrGridTable(l.table) || IsWmsTable(l.table)) && !IsGridTable(l.table);
}

std::string LayerName(const LayerRecord &l) {
  char name[64] = "";
  GetLayerName(&l, name, 33);
  return name;
}

// The layer as the statements name it: its 1-based position, or its name while added.
std::string LayerRef(const LayerControlEntry &e) {
  if (e.workPosition == -1) return LayerName(e.layer);
  return std::to_string(e.workPosition + 1);
}

void AppendSwitch(std::string *out, unsigned textId, bool sourceGiven, bool was, bool now) {
  if (sourceGiven && was == now) return;
  *out += Text(textId);
  *out += now ? " On" : " Off";
}

void AppendFlagSwitch(std::string *out, unsigned onTextId, bool sourceGiven, bool was, bool now) {
  if (sourceGiven && was == now) return;
  *out += Text(now ? onTextId : onTextId + 1);
}

std::string ZoomClause(const LayerRecord &l) {
  char unit[48] = "";
  UnitKeyword(l.zoomUnit, unit, 41);
  const double lo = l.zoomMin < l.zoomMax ? l.zoomMin : l.zoomMax;
  const double hi = l.zoomMin < l.zoomMax ? l.zoomMax : l.zoomMin;
  char text[160];
  std::snprintf(text, sizeof text, " Zoom (%g, %g) Units \"%s\" %s", lo, hi, unit,
                (l.flags & kLayerZoomLayering) ? "On" : "Off");
  return text;
}

bool SameZoom(const LayerRecord &a, const LayerRecord &b) {
  return ((a.flags ^ b.flags) & kLayerZoomLayering) == 0 && a.zoomMin == b.zoomMin &&
         a.zoomMax == b.zoomMax && a.zoomUnit == b.zoomUnit;
}

void AppendOverride(std::string *out, bool differs, int (*format)(const void *, char *, std::size_t),
                    const void *style) {
  if (!differs) return;
  char clause[512] = "";
  if (!format(style, clause, sizeof clause)) return;
  *out += Text(kTextGlobal);
  *out += clause;
}

template <typename Style, int (*F)(const Style &, char *, std::size_t)>
int FormatThunk(const void *style, char *buffer, std::size_t size) {
  return F(*static_cast<const Style *>(style), buffer, size);
}

// The HotLinks as Activate clauses: the whole list replaces the layer's.
bool SameHotlinks(const LayerRecord &a, const LayerRecord &b) {
  const int n = GetLayerHotlinkCount(&a);
  if (n != GetLayerHotlinkCount(&b)) return false;
  for (int i = 0; i < n; ++i) {
    const MapHotlink *x = GetLayerHotlink(&a, i), *y = GetLayerHotlink(&b, i);
    if (std::strcmp(x->expression, y->expression) != 0 || x->mode != y->mode ||
        x->relative != y->relative || x->enabled != y->enabled)
      return false;
  }
  return true;
}

// " Activate" and the whole list, which replaces the layer's: each HotLink's expression as
// written (an empty one as an empty string), the parts it opens on, its relative-path and
// enabled switches; " Remove All" for an empty list.
std::string HotlinkClause(const LayerRecord &l) {
  const int n = GetLayerHotlinkCount(&l);
  std::string out = " Activate";
  if (n == 0) return out + " Remove All";
  for (int i = 0; i < n; ++i) {
    const MapHotlink *h = GetLayerHotlink(&l, i);
    out += " Using ";
    out += h->expression[0] ? h->expression : "\"\"";
    out += " On";
    if (h->mode == 0 || h->mode == 2) out += " Labels";
    if (h->mode == 1 || h->mode == 2) out += " Objects";
    out += h->relative ? " Relative Path On" : " Relative Path Off";
    out += h->enabled ? " Enable On" : " Enable Off";
    if (i + 1 < n) out += ",";
  }
  return out;
}

int LabelAlphaOf(const LayerRecord &l);

// Transparency is drawn only with enhanced rendering: a layer or label alpha that changed
// away from opaque asks for it first.
bool NeedsEnhancedRendering(const LayerControlEntry &e, const LayerRecord *source) {
  if (!source) return true;
  const LayerRecord &l = e.layer;
  if (l.alpha != 255 && l.alpha != source->alpha) return true;
  const int labelAlpha = LabelAlphaOf(l);
  return labelAlpha != 255 && labelAlpha != LabelAlphaOf(*source);
}

int LabelAlphaOf(const LayerRecord &l) {
  return l.labels ? l.labels->alpha : 255;
}

// The clauses of one layer after its reference; empty when nothing differs.
std::string LayerClauses(const LayerControlEntry &e, bool *enhanced) {
  const LayerRecord &l = const_cast<LayerControlEntry &>(e).layer;
  const LayerRecord *source = e.origin ? e.origin : e.baseline;
  const bool given = source != nullptr;
  const LayerRecord &r = given ? *source : l;
  std::string out;
  if (!given || r.displayMode != l.displayMode) {
    switch (l.displayMode) {
      case kLayerDisplayOff: out += Text(kTextDisplayOff); break;
      case kLayerDisplayGraphic: out += Text(kTextDisplayGraphic); break;
      case kLayerDisplayGlobal: out += Text(kTextDisplayGlobal); break;
      case kLayerDisplayValue: out += Text(kTextDisplayValue); break;
      default: break;
    }
  }
  if (!given || !SameZoom(r, l)) out += ZoomClause(l);
  if (IsImageLayer(l)) {
    // The image's own display settings, and whether its objects may be selected.
    std::string display;
    if ((l.flags & kLayerOwnRasterDisplay) && BuildRasterDisplayClause(l.rasterDisplay, 0, &display)) {
      const RasterDisplaySettings *was = given ? LayerRasterDisplay(&r) : nullptr;
      if (!was || std::memcmp(was, l.rasterDisplay, sizeof *was) != 0) {
        while (!display.empty() && display.back() == ' ') display.pop_back();
        out += display;
      }
    }
    AppendSwitch(&out, kTextSelectable, given, r.flags & kLayerSelectable, l.flags & kLayerSelectable);
  } else {
    const std::uint32_t was = EditableImpliesSelectable(r.flags);
    const std::uint32_t now = EditableImpliesSelectable(l.flags);
    AppendSwitch(&out, kTextEditable, given, was & kLayerEditable, now & kLayerEditable);
    AppendSwitch(&out, kTextSelectable, given, was & kLayerSelectable, now & kLayerSelectable);
    const StyleSet &a = r.global, &b = l.global;
    AppendOverride(&out, !given || !PenStylesEqual(a.linePen, b.linePen),
                   FormatThunk<PenStyle, FormatLineClause>, &b.linePen);
    AppendOverride(&out, !given || !PenStylesEqual(a.borderPen, b.borderPen),
                   FormatThunk<PenStyle, FormatPenClause>, &b.borderPen);
    AppendOverride(&out, !given || !BrushStylesEqual(a.brush, b.brush),
                   FormatThunk<BrushStyle, FormatBrushClause>, &b.brush);
    AppendOverride(&out, !given || !SymbolStylesEqual(a.symbol, b.symbol),
                   FormatThunk<SymbolStyle, FormatSymbolClause>, &b.symbol);
    AppendOverride(&out, !given || !FontStylesEqual(a.font, b.font),
                   FormatThunk<FontStyle, FormatFontClause>, &b.font);
    if (l.labels) {
      std::string labels = LabelClauseChanges(given ? r.labels : nullptr, l.labels, l.owner);
      for (char &c : labels)
        if (c == '\n') c = ' ';
      while (!labels.empty() && labels.back() == ' ') labels.pop_back();
      out += labels;
    }
    AppendFlagSwitch(&out, kTextNodesOn, given, r.flags & kLayerNodes, l.flags & kLayerNodes);
    AppendFlagSwitch(&out, kTextArrowsOn, given, r.flags & kLayerArrows, l.flags & kLayerArrows);
    AppendFlagSwitch(&out, kTextCentroidsOn, given, r.flags & kLayerCentroids, l.flags & kLayerCentroids);
    if (l.table && !(l.flags & kLayerCosmetic) && (!given || !SameHotlinks(r, l)) &&
        (given || GetLayerHotlinkCount(&l) > 0))
      out += HotlinkClause(l);
    if (!given || r.alpha != l.alpha) out += " Alpha " + std::to_string(l.alpha);
    if (!out.empty()) *enhanced = NeedsEnhancedRendering(e, source);
  }
  return out;
}

// The cosmetic layer: only its editable and selectable switches and its transparency.
std::string CosmeticStatement(const LayerControlEntry &copy, const LayerRecord &window) {
  const std::uint32_t now = EditableImpliesSelectable(copy.layer.flags);
  const std::uint32_t was = EditableImpliesSelectable(window.flags);
  const bool editable = ((now ^ was) & kLayerEditable) != 0;
  const bool selectable = ((now ^ was) & kLayerSelectable) != 0;
  if (!editable && !selectable && copy.layer.alpha == window.alpha) return std::string();
  std::string out = "Set Map Layer 0";
  if (editable) out += Text(kTextEditable) + ((now & kLayerEditable) ? " On" : " Off");
  if (selectable) out += Text(kTextSelectable) + ((now & kLayerSelectable) ? " On" : " Off");
  out += " Alpha " + std::to_string(copy.layer.alpha);
  return out + " ";
}

bool AddedLayerTakesDefaultTheme(const LayerControlEntry &e) {
  if (e.origin || !e.layer.table) return false;
  std::int16_t apply = 0;
  return GetDefaultThemeBinCount(e.layer.table) > 0 &&
         GetPreference(&apply, 4, kPrefApplyDefaultThemes, 2) && apply;
}

}  // namespace

bool CopyLayerForControl(const LayerRecord *source, LayerRecord *copy) {
  if (!source || !copy) return false;
  *copy = *source;
  copy->next = nullptr;
  copy->styleList = nullptr;
  copy->styleListTag = 0;
  copy->labels = nullptr;
  copy->hotlinks = nullptr;
  copy->rasterDisplay = nullptr;
  copy->rasterMesh = nullptr;
  // An image layer's own display settings: the copy's own, changed only with it.
  if (source->rasterDisplay) {
    copy->rasterDisplay = NewRasterDisplaySettings();
    if (!copy->rasterDisplay || !CopyRasterDisplaySettings(copy->rasterDisplay, source->rasterDisplay)) {
      FreeRasterDisplaySettings(copy->rasterDisplay);
      copy->rasterDisplay = nullptr;
      return false;
    }
  }
  if (source->labels) {
    copy->labels = CopyLabelSettings(source->labels);
    if (!copy->labels) {
      FreeLayerRasterDisplay(copy);
      return false;
    }
    copy->labels->owner = copy;
  }
  if (GetLayerHotlinkCount(source) > 0) {
    copy->hotlinks = CopyLayerHotlinkList(source->hotlinks);
    if (!copy->hotlinks) {
      FreeLabelSettings(&copy->labels);
      FreeLayerRasterDisplay(copy);
      return false;
    }
  }
  return true;
}

void SetLayerControlCopier(LayerControlCopier copier) { g_copier = copier; }

void FreeLayerControlEntry(LayerControlEntry *entry) {
  if (!entry) return;
  FreeLabelSettings(&entry->layer.labels);
  FreeLayerHotlinkList(entry->layer.hotlinks);
  entry->layer.hotlinks = nullptr;
  FreeLayerRasterDisplay(&entry->layer);
  if (entry->baseline) FreeLayer(entry->baseline);
  FreeThemeHandle(&entry->editedTheme);
  // A style list made for the copy (the default styles dialog reads one) is the copy's.
  FreeLayerStyleList(&entry->layer);
  delete entry;
}

namespace {

LayerControlEntryPtr CopyEntry(const LayerRecord *source, std::int32_t position) {
  LayerControlEntryPtr e(new LayerControlEntry);
  e->workPosition = position;
  e->origin = source;
  const LayerControlCopier copy = g_copier ? g_copier : &CopyLayerForControl;
  if (!copy(source, &e->layer)) {
    e->layer.labels = nullptr;  // a failed copier keeps nothing of its own
    e->layer.hotlinks = nullptr;
    e->layer.rasterDisplay = nullptr;
    return nullptr;
  }
  return e;
}

}  // namespace

void ClearLayerControlModel(LayerControlModel *model) {
  if (!model) return;
  model->cosmetic.reset();
  model->layers.clear();
  model->complete = false;
}

int BuildLayerControlModel(FwObject window, MapWindowRecord *map, LayerControlModel *model) {
  ClearLayerControlModel(model);
  model->window = window;
  model->map = map;
  if (!map) return 0;
  bool ok = true;
  const int n = GetMapLayerCount(map);
  for (int i = 0; i < n && ok; ++i) {
    LayerControlEntryPtr e = CopyEntry(GetMapLayer(map, i), i);
    if (e) model->layers.push_back(std::move(e));
    else ok = false;
  }
  // A failed copy leaves an empty list rather than a part of one.
  if (!ok) model->layers.clear();
  if (ok && map->cosmetic) {
    model->cosmetic = CopyEntry(map->cosmetic, -2);
    ok = model->cosmetic != nullptr;
  }
  model->complete = ok;
  if (!ok) PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
  return ok ? 1 : 0;
}

LayerControlEntryPtr NewAddedLayerEntry(const char *tableName) {
  TableRecord *table = tableName ? FindTable(tableName) : nullptr;
  if (!table) {
    PostTableNotOpen(kMsgTableNotOpen, tableName ? tableName : "");
    return nullptr;
  }
  if (!IsTableMappable(table)) {
    PostError(4, kMsgMapNotMappable, table->name, nullptr);
    return nullptr;
  }
  LayerRecord *fresh = NewLayerForTable(table);
  if (!fresh) {
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return nullptr;
  }
  LayerControlEntryPtr e = CopyEntry(fresh, -1);
  if (!e) {
    FreeLayer(fresh);
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return nullptr;
  }
  e->origin = nullptr;
  e->baseline = fresh;
  return e;
}

std::vector<std::string> ComposeLayerControlStatements(LayerControlModel *model) {
  std::vector<std::string> run;
  if (!model || !model->map || !model->complete) return run;
  MapWindowRecord *map = model->map;
  auto &layers = model->layers;
  std::string text;
  bool enhancedFirst = false;
  // The cosmetic layer.
  if (model->cosmetic && map->cosmetic) {
    model->cosmetic->layer.flags = EditableImpliesSelectable(model->cosmetic->layer.flags);
    text += CosmeticStatement(*model->cosmetic, *map->cosmetic);
    if (!text.empty() && NeedsEnhancedRendering(*model->cosmetic, map->cosmetic)) enhancedFirst = true;
  }
  // Added layers take the top positions in their working order; the others move down.
  int added = 0;
  std::vector<LayerControlEntry *> fresh;
  for (auto &e : layers) {
    if (e->workPosition != -1) continue;
    text += added == 0 ? Text(kTextAddLayer) : std::string(", ");
    text += LayerName(e->layer);
    for (auto &o : layers)
      if (o.get() != e.get() && o->workPosition != -1 && o->workPosition >= added) ++o->workPosition;
    fresh.push_back(e.get());
    ++added;
  }
  for (int k = 0; k < added; ++k) fresh[static_cast<std::size_t>(k)]->workPosition = k;
  if (added) text += ' ';
  // Removed layers, numbered as they stand after the additions.
  int removed = 0;
  int retained = added;
  const int windowCount = GetMapLayerCount(map);
  for (int i = 0; i < windowCount; ++i) {
    const LayerRecord *w = GetMapLayer(map, i);
    bool kept = false;
    for (auto &e : layers)
      if (e->origin == w) kept = true;
    if (kept) {
      ++retained;
      continue;
    }
    text += removed == 0 ? Text(kTextRemoveLayer) : std::string(", ");
    text += std::to_string(i + added + 1);
    for (auto &e : layers)
      if (e->workPosition > retained) --e->workPosition;
    ++removed;
  }
  if (removed) text += Text(kTextInteractive) + " ";
  // The order, when some layer's place differs from its place in the list.
  bool moved = false;
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i]->workPosition != static_cast<std::int32_t>(i)) moved = true;
  if (moved) {
    text += Text(kTextSetMap) + Text(kTextOrder);
    for (std::size_t i = 0; i < layers.size(); ++i) {
      text += LayerRef(*layers[i]);
      text += i + 1 < layers.size() ? "," : " ";
    }
  }
  for (std::size_t i = 0; i < layers.size(); ++i) layers[i]->workPosition = static_cast<std::int32_t>(i);
  bool redrawHeld = false;
  if (!text.empty()) {
    run.push_back(kRedrawOff);
    redrawHeld = true;
    if (enhancedFirst) run.push_back(kEnhancedOn);
    run.push_back(text);
  }
  // One Set Map statement per changed layer.
  const bool windowEnhanced = false;  // the window keeps no enhanced-rendering state yet
  for (auto &e : layers) {
    bool enhanced = false;
    const std::string clauses = LayerClauses(*e, &enhanced);
    if (clauses.empty()) continue;
    if (!redrawHeld) {
      run.push_back(kRedrawOff);
      redrawHeld = true;
    }
    if (enhanced && !windowEnhanced) run.push_back(kEnhancedOn);
    run.push_back(Text(kTextSetMap) + Text(kTextLayer) + LayerRef(*e) + clauses);
  }
  // The themes edited through the Thematic button, each at the place its layer now has.
  for (auto &e : layers) {
    if (!e->editedTheme) continue;
    if (e->editedTheme->themeType == kThemeGrid) {
      // A grid layer takes its theme as its display clause (after Relief Shade when the
      // relief asked for is not the grid's yet); an unchanged one writes nothing.
      if (!e->themeChanged) continue;
      const std::vector<std::string> grid =
          GridThemeChangeStatements(model->window, &e->layer, e->workPosition, e->editedTheme);
      if (grid.empty()) {
        PostError(4, kMsgThemeNotWritten, std::to_string(e->workPosition + 1).c_str(), nullptr);
        continue;
      }
      if (!redrawHeld) {
        run.push_back(kRedrawOff);
        redrawHeld = true;
      }
      run.insert(run.end(), grid.begin(), grid.end());
      continue;
    }
    std::string shade;
    if (e->themeChanged &&
        !WriteShadeStatement(model->window, e->editedTheme, e->workPosition, kThemeCommandForm, 1, &shade))
      continue;  // checked when the dialog was accepted; posted
    if (!redrawHeld) {
      run.push_back(kRedrawOff);
      redrawHeld = true;
    }
    if (!shade.empty()) run.push_back(shade);
    const std::string legend = ThemeSetLegendText(model->window, e->editedTheme, e->workPosition + 1, false);
    if (!legend.empty()) run.push_back(legend);
  }
  // The default themes of added layers, from the lowest layer up so the positions hold.
  std::vector<const LayerControlEntry *> themed;
  for (auto &e : layers)
    if (AddedLayerTakesDefaultTheme(*e)) themed.push_back(e.get());
  for (auto it = themed.rbegin(); it != themed.rend(); ++it) {
    char statement[96];
    std::snprintf(statement, sizeof statement, "shade window %lu %u with metadata",
                  static_cast<unsigned long>(model->window),
                  static_cast<unsigned>((*it)->workPosition + 1));
    run.push_back(statement);
  }
  if (redrawHeld) run.push_back(kRedrawOn);
  return run;
}

int ApplyLayerControl(LayerControlModel *model) {
  if (!model || !model->map) return 0;
  if (!model->complete) {
    // Some layer could not be copied: what the dialog shows is not the whole window, and
    // applying part of it would change layers the user never saw.
    PostError(4, kMsgLayerControlIncomplete, nullptr, nullptr);
    return 0;
  }
  const std::vector<std::string> statements = ComposeLayerControlStatements(model);
  int ok = 1;
  for (const std::string &s : statements)
    if (!RunStatementText(s.c_str(), 1)) ok = 0;
  return ok;
}

}  // namespace cv
