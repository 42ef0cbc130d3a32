// The cartographic legend wizard (command 1903): for the map in front a new legend, for a
// legend in front frames for more of its map's layers. Three pages: the layers to frame
// (6800), the legend's window and frame defaults (6810), each frame's title, subtitle and
// styles and row label (6850, where they may also be kept in the table's metadata). Finish composes Create Cartographic Legend or Add Cartographic
// Frame and runs it as a typed statement.

#include "dialogs/styles/text_style_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "themes/cart_legend.h"
#include "app/cart_legend_clauses.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "themes/grid_theme_part.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/layer_styles.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "commands/update_column_dialog.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "themes/theme_drawing.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

using cart_legend_text::FontClause;
using cart_legend_text::kFontOptions;
using cart_legend_text::PenClause;
using cart_legend_text::Quote;

constexpr unsigned kPageLayers = 6800, kPageLegend = 6810, kPageFrames = 6850;
constexpr unsigned kTextDefaultTitle = 4100, kTextNoLayers = 4101, kTextNoMoreLayers = 4122;
constexpr unsigned kTextObjectColumn = 6042;
constexpr unsigned kTextDefaultLabel = 4130, kTextUpdateColumn = 2038, kTextExpression = 2041;
constexpr unsigned kTextObjectStyles = 6043, kUpdateColumnTitle = 2058;
enum FramesPageControl : int {
  kFrLayers = 10, kFrOverrideNote = 11, kFrTitle = 12, kFrSubtitle = 13, kFrCatalog = 14, kFrObjects = 15, kFrByColumn = 16,
  kFrColumn = 20, kFrLabel = 21, kFrStore = 22,
};

struct LayerSettings {
  std::string title, subtitle, column, label;
  std::uint32_t flags = 0;   // 1 title set, 2 subtitle set, 4 styles and label set
  bool filled = false;       // the table's legend settings were read once
  bool fromCatalog = false;  // the styles of the table's map catalog
};

// A layer framed by its theme's legend: a thematic layer, or a grid layer (its grid theme).
bool ThemeFramed(const LayerRecord *layer) { return layer && (layer->theme || IsGridThemeLayer(layer)); }

// Whether the layer's table takes its styles from a server's map catalog.
bool CatalogStyled(const LayerRecord *layer) {
  return layer && !ThemeFramed(layer) && layer->table && CartTableHasCatalogStyles(layer->table);
}

struct Wizard {
  FwObject window = 0, map = 0;
  bool add = false;
  std::vector<int> candidates, chosen;
  std::string mapTitle, legendTitle;
  bool scrollbars = true, landscape = false, large = false;
  CartFrameDefaults defaults;
  bool border = false;
  std::vector<LayerSettings> layers;
  int selected = -1;     // page 6850: index into chosen
  int result = 2;
};

FwObject Ctl(FwObject dialog, int id) { return GetControlWindow(dialog, id); }
bool Checked(FwObject dialog, int id) { return IsCtlChecked(Ctl(dialog, id)) != 0; }

std::string LayerLabel(const Wizard *w, int index) {
  MapWindowRecord *map = GetMapRecord(w->map);
  return CartLayerName(map ? GetMapLayer(map, index) : nullptr);
}

int EndPage(FwObject dialog, Wizard *w, int button) {
  w->result = button;
  CloseDialogWindow(dialog);
  return 0;
}

// ---- 6800: the layers ------------------------------------------------------------------------------
void FillLayerLists(FwObject dialog, Wizard *w) {
  FwObject left = Ctl(dialog, 11), right = Ctl(dialog, 14);
  ClearList(left);
  ClearList(right);
  for (int i : w->candidates) {
    bool taken = false;
    for (int c : w->chosen) taken = taken || c == i;
    if (!taken) AddListItem(left, -1, LayerLabel(w, i).c_str());
  }
  for (int c : w->chosen) AddListItem(right, -1, LayerLabel(w, c).c_str());
  EnableWin(Ctl(dialog, 5), !w->chosen.empty());
  EnableWin(Ctl(dialog, 1), !w->chosen.empty());
}

std::vector<int> Remaining(const Wizard *w) {
  std::vector<int> out;
  for (int i : w->candidates) {
    bool taken = false;
    for (int c : w->chosen) taken = taken || c == i;
    if (!taken) out.push_back(i);
  }
  return out;
}

int LayersPageProc(FwObject dialog, FwEvent *event) {
  auto *w = static_cast<Wizard *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetDialogText(dialog, 10, w->mapTitle.c_str());
    EnableWin(Ctl(dialog, 4), 0);
    FillLayerLists(dialog, w);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case 12: {
      const std::vector<int> left = Remaining(w);
      const int sel = GetListSelIndex(Ctl(dialog, 11));
      if (sel >= 0 && sel < static_cast<int>(left.size())) w->chosen.push_back(left[static_cast<std::size_t>(sel)]);
      FillLayerLists(dialog, w);
      break;
    }
    case 13: {
      const int sel = GetListSelIndex(Ctl(dialog, 14));
      if (sel >= 0 && sel < static_cast<int>(w->chosen.size())) w->chosen.erase(w->chosen.begin() + sel);
      FillLayerLists(dialog, w);
      break;
    }
    case 15:
    case 16: {
      const int sel = GetListSelIndex(Ctl(dialog, 14));
      const int to = id == 15 ? sel - 1 : sel + 1;
      if (sel >= 0 && to >= 0 && to < static_cast<int>(w->chosen.size()))
        std::swap(w->chosen[static_cast<std::size_t>(sel)], w->chosen[static_cast<std::size_t>(to)]);
      FillLayerLists(dialog, w);
      if (to >= 0 && to < static_cast<int>(w->chosen.size())) SetListSel(Ctl(dialog, 14), to, 1);
      break;
    }
    case kFwOk: case kFwCancel: case 5: return EndPage(dialog, w, id);
    default: break;
  }
  return 0;
}

// ---- 6810: the legend ------------------------------------------------------------------------------
void ReadLegendPage(FwObject dialog, Wizard *w) {
  char text[257] = "";
  GetDialogText(dialog, 12, text, 101);
  w->legendTitle = text;
  GetDialogText(dialog, 16, text, sizeof text);
  w->defaults.title = text;
  GetDialogText(dialog, 18, text, sizeof text);
  w->defaults.subtitle = text;
  GetDialogText(dialog, 20, text, sizeof text);
  w->defaults.style = text;
}

int LegendPageProc(FwObject dialog, FwEvent *event) {
  auto *w = static_cast<Wizard *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetDialogText(dialog, 10, w->mapTitle.c_str());
    SetDialogText(dialog, 12, w->legendTitle.c_str());
    SetCtlChecked(Ctl(dialog, 13), w->scrollbars);
    CheckRadioInGroup(dialog, w->landscape ? 15 : 14, 14, 15);
    CheckRadioInGroup(dialog, w->large ? 25 : 24, 24, 25);
    SetDialogText(dialog, 16, w->defaults.title.c_str());
    SetDialogText(dialog, 18, w->defaults.subtitle.c_str());
    SetDialogText(dialog, 20, w->defaults.style.c_str());
    SetCtlChecked(Ctl(dialog, 22), w->border);
    // Adding frames keeps the legend's own window settings.
    for (int id : {12, 13, 14, 15, 24, 25}) EnableWin(Ctl(dialog, id), !w->add);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case 13: w->scrollbars = Checked(dialog, 13); break;
    case 14: w->landscape = false; break;
    case 15: w->landscape = true; break;
    case 24: w->large = false; break;
    case 25: w->large = true; break;
    case 17: ChooseTextStyle(&w->defaults.titleFont, nullptr, kFontOptions, 0, 0); break;
    case 19: ChooseTextStyle(&w->defaults.subtitleFont, nullptr, kFontOptions, 0, 0); break;
    case 21: ChooseTextStyle(&w->defaults.styleFont, nullptr, kFontOptions, 0, 0); break;
    case 22:
      w->border = Checked(dialog, 22);
      if (w->border && w->defaults.border.pattern <= 1) w->defaults.border = PenStyle{1, 2, 0, 0};
      break;
    case 23: {
      PenStyle pen = w->defaults.border;
      std::uint32_t changed = 0;
      if (PickLineStyle(&pen, &changed, 7, 0)) {
        w->defaults.border = pen;
        w->border = pen.pattern != 1;
        SetCtlChecked(Ctl(dialog, 22), w->border);
      }
      break;
    }
    case kFwOk: case 4: case 5:
      ReadLegendPage(dialog, w);
      return EndPage(dialog, w, id);
    case kFwCancel: return EndPage(dialog, w, id);
    default: break;
  }
  return 0;
}

// ---- 6850: the frames ----------------------------------------------------------------------------
LayerSettings *Selected(Wizard *w) {
  if (w->selected < 0 || w->selected >= static_cast<int>(w->chosen.size())) return nullptr;
  return &w->layers[static_cast<std::size_t>(w->chosen[static_cast<std::size_t>(w->selected)])];
}

LayerRecord *SelectedLayer(Wizard *w) {
  MapWindowRecord *map = GetMapRecord(w->map);
  return map && Selected(w) ? GetMapLayer(map, w->chosen[static_cast<std::size_t>(w->selected)]) : nullptr;
}

bool IsDefaultLabel(const std::string &label) {
  return label.empty() || StringsEqualNoCase(label.c_str(), LoadResString(kTextDefaultLabel));
}

bool ReadLegendKey(LayerRecord *layer, const char *key, std::string *out) {
  char value[257] = "";
  if (!layer || !layer->table || !GetTableMetadata(layer->table, key, sizeof value, value)) {
    ClearErrors();
    return false;
  }
  *out = value;
  return true;
}

// A style layer's styles column and row label from its table's legend settings, once.
void FillFromTable(LayerRecord *layer, LayerSettings *s) {
  if (s->filled || !layer || ThemeFramed(layer)) return;
  s->filled = true;
  if (s->flags & 4) return;
  std::string column, label, from;
  // A table whose styles its map catalog gives starts from them unless it keeps another choice.
  s->fromCatalog = CatalogStyled(layer) &&
                   !(ReadLegendKey(layer, "\\Legend\\StylesFrom", &from) && !StringsEqualNoCase(from.c_str(), "MapCatalog"));
  if (ReadLegendKey(layer, "\\Legend\\Column", &column) &&
      !StringsEqualNoCase(column.c_str(), LoadResString(kTextObjectStyles)))
    s->column = column;
  s->label = ReadLegendKey(layer, "\\Legend\\Label", &label) && !label.empty() ? label : LoadResString(kTextDefaultLabel);
  s->flags |= 4;
}

// The label choices: the table's columns, the default label, a new column made by Update
// Column, an expression; the current label shown.
void FillLabelCombo(FwObject dialog, const LayerRecord *layer, const LayerSettings *s) {
  FwObject combo = Ctl(dialog, kFrLabel);
  ClearList(combo);
  const bool theme = !layer || ThemeFramed(layer);
  if (!theme && layer->table)
    for (int c = 0; c < layer->table->columnCount; ++c) AddListItem(combo, -1, layer->table->columns[c].name);
  if (!theme) {
    for (unsigned id : {kTextDefaultLabel, kTextUpdateColumn, kTextExpression}) AddListItem(combo, -1, LoadResString(id));
    SetDialogText(dialog, kFrLabel, s && !s->label.empty() ? s->label.c_str() : LoadResString(kTextDefaultLabel));
  }
  EnableWin(combo, !theme);
}

void ShowFrame(FwObject dialog, Wizard *w) {
  LayerSettings *s = Selected(w);
  LayerRecord *layer = SelectedLayer(w);
  FillFromTable(layer, s);
  SetDialogText(dialog, kFrTitle, s ? s->title.c_str() : "");
  SetDialogText(dialog, kFrSubtitle, s ? s->subtitle.c_str() : "");
  FwObject combo = Ctl(dialog, kFrColumn);
  ClearList(combo);
  const bool theme = ThemeFramed(layer);
  // A layer drawn in one style of its own (a style override) shows that style in its
  // frame whatever the objects carry: the note says so.
  ShowWin(Ctl(dialog, kFrOverrideNote), !theme && GetLayerKindCode(layer) == 2 ? 1 : 0);
  // A theme frame shows the theme's legend: no styles of its own. Styles from a map
  // catalog are those of a live server table the catalog describes.
  const bool catalog = CatalogStyled(layer);
  EnableWin(Ctl(dialog, kFrCatalog), catalog);
  EnableWin(Ctl(dialog, kFrObjects), !theme);
  EnableWin(Ctl(dialog, kFrByColumn), !theme);
  EnableWin(Ctl(dialog, kFrStore), !theme && layer && layer->table);
  const bool byColumn = s && !theme && !s->column.empty();
  const bool fromCatalog = !byColumn && catalog && s && s->fromCatalog;
  CheckRadioInGroup(dialog, byColumn ? kFrByColumn : fromCatalog ? kFrCatalog : kFrObjects, kFrCatalog, kFrByColumn);
  if (!theme && layer && layer->table) {
    for (int c = 0; c < layer->table->columnCount; ++c) AddListItem(combo, -1, layer->table->columns[c].name);
  }
  if (byColumn) SetDialogText(dialog, kFrColumn, s->column.c_str());
  EnableWin(combo, byColumn);
  FillLabelCombo(dialog, layer, s);
}

void ReadFrame(FwObject dialog, Wizard *w) {
  LayerSettings *s = Selected(w);
  if (!s) return;
  char text[257] = "";
  GetDialogText(dialog, kFrTitle, text, sizeof text);
  if (text != s->title) {
    s->title = text;
    s->flags |= 1;
  }
  GetDialogText(dialog, kFrSubtitle, text, sizeof text);
  if (text != s->subtitle) {
    s->subtitle = text;
    s->flags |= 2;
  }
  const bool fromCatalog = IsWinEnabled(Ctl(dialog, kFrCatalog)) && Checked(dialog, kFrCatalog);
  if (fromCatalog != s->fromCatalog) {
    s->fromCatalog = fromCatalog;
    s->flags |= 4;
  }
  if (Checked(dialog, kFrByColumn)) {
    GetDialogText(dialog, kFrColumn, text, 32);
    if (text[0] && text != s->column) {
      s->column = text;
      s->flags |= 4;
    }
  } else if (!s->column.empty()) {
    s->column.clear();
    s->flags |= 4;
  }
  if (IsWinEnabled(Ctl(dialog, kFrLabel))) {
    GetDialogText(dialog, kFrLabel, text, sizeof text);
    // The two actions of the list are not labels.
    if (text[0] && !StringsEqualNoCase(text, LoadResString(kTextUpdateColumn)) &&
        !StringsEqualNoCase(text, LoadResString(kTextExpression)) && text != s->label) {
      s->label = text;
      s->flags |= 4;
    }
  }
}

// A label chosen from the list: an expression built, a column made by Update Column, or
// the item as it stands.
void LabelChosen(FwObject dialog, Wizard *w) {
  LayerSettings *s = Selected(w);
  LayerRecord *layer = SelectedLayer(w);
  if (!s || !layer || !layer->table) return;
  char text[257] = "";
  GetDialogText(dialog, kFrLabel, text, sizeof text);
  if (StringsEqualNoCase(text, LoadResString(kTextExpression))) {
    char expression[257] = "";
    if (!IsDefaultLabel(s->label)) std::snprintf(expression, sizeof expression, "%s", s->label.c_str());
    TableRecord *tables[1] = {layer->table};
    if (EditExpression(expression, sizeof expression, tables, 1, 0) && expression[0]) {
      s->label = expression;
      s->flags |= 4;
    }
  } else if (StringsEqualNoCase(text, LoadResString(kTextUpdateColumn))) {
    std::string column;
    if (RunUpdateColumnDialog(layer->table->name, kValueAny, &column, kUpdateColumnTitle) && !column.empty()) {
      s->label = column;
      s->flags |= 4;
    }
  } else {
    return;
  }
  FillLabelCombo(dialog, layer, s);
}

// Button 22: the layer's frame settings kept in its table's metadata, so that later
// legends of the table start from them.
void StoreInTable(FwObject dialog, Wizard *w) {
  ReadFrame(dialog, w);
  LayerSettings *s = Selected(w);
  LayerRecord *layer = SelectedLayer(w);
  if (!s || !layer || !layer->table || ThemeFramed(layer)) return;
  const bool byColumn = !s->column.empty();
  const std::pair<const char *, std::string> keys[] = {
      {"\\Legend\\Title", s->title},
      {"\\Legend\\Subtitle", s->subtitle},
      {"\\Legend\\Column", byColumn ? s->column : std::string(LoadResString(kTextObjectStyles))},
      {"\\Legend\\StylesFrom", byColumn ? "ColumnStyles" : s->fromCatalog ? "MapCatalog" : "MapStyles"},
      {"\\Legend\\Label", IsDefaultLabel(s->label) ? std::string() : s->label},
  };
  for (const auto &key : keys)
    if (!SetTableMetadata(layer->table, key.first, key.second.c_str())) {
      ClearErrors();
      ShowMessage("%s", LoadResString(kMsgLegendMetadataNotStored));
      return;
    }
}

int FramesPageProc(FwObject dialog, FwEvent *event) {
  auto *w = static_cast<Wizard *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    FwObject list = Ctl(dialog, kFrLayers);
    ClearList(list);
    for (int c : w->chosen) AddListItem(list, -1, LayerLabel(w, c).c_str());
    w->selected = w->chosen.empty() ? -1 : 0;
    if (w->selected == 0) SetListSel(list, 0, 1);
    ShowFrame(dialog, w);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kFrLayers:
      if (event->a != kFwNotifySelChange) break;
      ReadFrame(dialog, w);
      w->selected = GetListSelIndex(Ctl(dialog, kFrLayers));
      ShowFrame(dialog, w);
      break;
    case kFrCatalog: case kFrObjects: case kFrByColumn: EnableWin(Ctl(dialog, kFrColumn), id == kFrByColumn); break;
    case kFrLabel:
      if (event->a == kFwNotifySelChange) LabelChosen(dialog, w);
      break;
    case kFrStore: StoreInTable(dialog, w); break;
    case kFwOk: case 4:
      ReadFrame(dialog, w);
      return EndPage(dialog, w, id);
    case kFwCancel: return EndPage(dialog, w, id);
    default: break;
  }
  return 0;
}

// The statement of the wizard's choices.
std::string WizardStatement(const Wizard &w) {
  std::string s;
  if (w.add) {
    s = "Add Cartographic Frame Window " + std::to_string(static_cast<long long>(w.window));
  } else {
    s = "Create Cartographic Legend From Window " + std::to_string(static_cast<long long>(w.map));
    if (!w.legendTitle.empty() && !StringsEqualNoCase(w.legendTitle.c_str(), LoadResString(kTextDefaultTitle)))
      s += " Window Title " + Quote(w.legendTitle);
    s += w.scrollbars ? " Scrollbars On" : " Scrollbars Off";
    s += w.landscape ? " Landscape" : " Portrait";
    s += w.large ? " Style Size Large" : " Style Size Small";
  }
  if (!w.defaults.title.empty()) s += " Default Frame Title " + Quote(w.defaults.title) + " " + FontClause(w.defaults.titleFont);
  if (!w.defaults.subtitle.empty())
    s += " Default Frame Subtitle " + Quote(w.defaults.subtitle) + " " + FontClause(w.defaults.subtitleFont);
  if (!w.defaults.style.empty()) s += " Default Frame Style " + Quote(w.defaults.style) + " " + FontClause(w.defaults.styleFont);
  if (w.border) s += " Default Frame Border " + PenClause(w.defaults.border);
  for (int c : w.chosen) {
    const LayerSettings &l = w.layers[static_cast<std::size_t>(c)];
    s += " Frame From Layer " + std::to_string(c + 1);
    if (l.flags & 1) s += " Title " + Quote(l.title);
    if (l.flags & 2) s += " Subtitle " + Quote(l.subtitle);
    if (l.flags & 4) {
      s += " Using";
      // The objects' own styles are named too: a column kept in the table's metadata
      // would stand in for a choice left out.
      s += " Column " + (l.column.empty() ? std::string(LoadResString(kTextObjectColumn)) : l.column);
      if (l.column.empty() && l.fromCatalog) s += " FromMapCatalog On";
      s += IsDefaultLabel(l.label) ? " Label Default" : " Label " + l.label;
    }
  }
  return s;
}

}  // namespace

int RunCartLegendWizard(FwObject window) {
  Wizard w;
  w.window = window;
  CartLegendRecord *legend = GetCartLegendRecord(window);
  w.add = legend != nullptr;
  w.map = legend ? legend->map : window;
  MapWindowRecord *map = GetMapRecord(w.map);
  if (!map) {
    PostError(4, kMsgNoMapForLegend, nullptr, nullptr);
    return 0;
  }
  char title[kWindowTitleSize] = "";
  GetWinText(w.map, title, sizeof title);
  w.mapTitle = title;
  const int count = GetMapLayerCount(map);
  w.layers.resize(static_cast<std::size_t>(count));
  // Style layers first, then theme layers, each in layer order; in add mode without the
  // layers the legend frames already.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      LayerRecord *layer = GetMapLayer(map, i);
      if (!layer || !IsLayerDisplayed(map, layer)) continue;
      if (pass == 0 ? (ThemeFramed(layer) || !IsLegendVectorLayer(layer)) : !ThemeFramed(layer)) continue;
      bool framed = false;
      if (legend)
        for (const auto &f : legend->frames) framed = framed || f->source == layer;
      if (!framed) w.candidates.push_back(i);
    }
  }
  if (w.candidates.empty()) {
    ShowMessage("%s", LoadResString(w.add ? kTextNoMoreLayers : kTextNoLayers));
    return 1;
  }
  if (legend) {
    char text[kWindowTitleSize] = "";
    GetWinText(window, text, sizeof text);
    w.legendTitle = text;
    w.defaults = legend->defaults;
    w.scrollbars = legend->scrollbars;
    w.landscape = legend->arrangement == 1;
    w.large = legend->styleSize != kCartSmall;
  } else {
    w.legendTitle = LoadResString(kTextDefaultTitle);
    CartPreferenceDefaults(&w.defaults, &w.large);
  }
  w.border = w.defaults.border.pattern != 1;
  // The frames list opens with the map's thematic layers (and grids): the legend a theme
  // needs; the other layers wait in the layers list for ">>". A map without a theme starts
  // with an empty frames list, Next and Finish disabled until a layer is moved over.
  for (int i : w.candidates)
    if (ThemeFramed(GetMapLayer(map, i))) w.chosen.push_back(i);
  unsigned page = kPageLayers;
  for (;;) {
    w.result = 2;
    DialogProc proc = page == kPageLayers ? LayersPageProc : page == kPageLegend ? LegendPageProc : FramesPageProc;
    RunDialog(kDialogKindModal, page, kDialogStyle, proc, &w);
    if (w.result == 1) return RunStatementText(WizardStatement(w).c_str(), 1);
    if (w.result == 2) return 1;
    if (w.result == 4) page = page == kPageFrames ? kPageLegend : kPageLayers;
    else if (w.result == 5) page = page == kPageLayers ? kPageLegend : kPageFrames;
  }
}

}  // namespace cv
