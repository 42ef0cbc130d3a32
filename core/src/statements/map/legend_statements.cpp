// Set Legend and Create Legend. Set Legend changes the legend settings of theme layers of a
// map: whether each shows in the legend, its title and subtitle and their fonts, which
// samples show, the row counts, the number of columns, the sample size, the order of the
// bins and their labels. Create Legend opens a theme legend window for a map or a graph.
//
// Set Legend reads the whole statement first, then applies each Layer section to a copy
// of its theme and puts the copies in place only when every section succeeded, so that a
// statement refused anywhere leaves every theme as it was.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "themes/theme_bins.h"
#include "themes/theme_labels.h"
#include "themes/theme_layers.h"
#include "themes/theme_legend.h"
#include "themes/theme_ranges.h"
#include "themes/theme_record.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

enum class LegendClause {
  kDisplay, kShades, kLines, kSymbols, kCount, kTitle, kSubtitle, kColumns, kStyleSize,
  kAscending, kOrderAscending, kOrderDescending, kOrderCustom, kRanges,
};

struct RangeEntry {
  bool custom = false;        // began with Range: value or Default
  bool isDefault = false;
  Value value{};
  bool autoLabel = false;
  bool textGiven = false;
  std::string text;
  int display = -1;           // -1 not given
};

struct Clause {
  LegendClause kind;
  int on = 1;
  bool autoText = false;
  std::string text;
  bool fontGiven = false;
  FontStyle font{};
  std::int32_t number = 0;
  std::vector<RangeEntry> entries;
};

struct LayerSection {
  bool prev = false;
  int layerIndex = -1;
  std::vector<Clause> clauses;
};

struct SetLegendRecord {
  long window = 0;
  int windowType = 0;
  std::vector<LayerSection> sections;
  ~SetLegendRecord() {
    for (LayerSection &s : sections)
      for (Clause &c : s.clauses)
        for (RangeEntry &e : c.entries) FreeValue(&e.value);
  }
};

int Unexpected() {
  if (!GetLastErrorCode()) PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
  return 0;
}

int ReadText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  *out = text ? text : "";
  if (text) ffree2(&text);
  return 1;
}

int ReadFont(Clause *c) {
  if (!IsKeyword(kKwFont)) return 1;
  c->fontGiven = true;
  return ParseFontClause(&c->font);
}

// Title {Auto | text} [Font f], and the same for Subtitle.
int ReadTitle(Clause *c) {
  NextToken();
  if (IsKeyword(kKwAuto)) {
    NextToken();
    c->autoText = true;
  } else if (!ReadText(&c->text)) {
    return 0;
  }
  return ReadFont(c);
}

// Style Size {Small | Large}.
int ParseLegendStyleSize(std::int32_t *size) {
  NextToken();  // past "style"
  if (!IsKeyword(kKwSize)) return Unexpected();
  NextToken();
  if (IsKeyword(kKwSmall)) *size = 0;
  else if (IsKeyword(kKwLarge)) *size = 1;
  else return Unexpected();
  NextToken();
  return 1;
}

int ReadRangeEntry(RangeEntry *e, bool custom) {
  if (custom) {
    if (!IsKeyword(kKwRange)) {
      ReportSyntaxError(kKwRange);
      return 0;
    }
    NextToken();
    e->custom = true;
    if (IsKeyword(kKwDefault)) {
      NextToken();
      e->isDefault = true;
    } else if (!ParseExpressionValue(&e->value, 0)) {
      return 0;
    }
  }
  if (IsKeyword(kKwAuto)) {
    NextToken();
    e->autoLabel = true;
  } else if (!IsKeyword(kKwDisplay)) {
    if (!ReadText(&e->text)) return 0;
    e->textGiven = true;
  }
  if (IsKeyword(kKwDisplay)) {
    NextToken();
    e->display = ParseOnOff(1);
  }
  return 1;
}

int ReadRanges(Clause *c, bool custom) {
  NextToken();  // past "ranges"
  if (!ReadFont(c)) return 0;
  for (;;) {
    c->entries.emplace_back();
    if (!ReadRangeEntry(&c->entries.back(), custom)) return 0;
    if (!IsKeyword(kKwComma)) return 1;
    NextToken();
  }
}

int ReadSection(LayerSection *s, bool *orderSeen, bool *ascendingSeen, bool *custom) {
  for (;;) {
    Clause c{};
    if (IsKeyword(kKwDisplay) || IsKeyword(kKwShades) || IsKeyword(kKwLines) || IsKeyword(kKwSymbols) ||
        IsKeyword(kKwCount)) {
      c.kind = IsKeyword(kKwDisplay) ? LegendClause::kDisplay
               : IsKeyword(kKwShades) ? LegendClause::kShades
               : IsKeyword(kKwLines)  ? LegendClause::kLines
               : IsKeyword(kKwSymbols) ? LegendClause::kSymbols
                                        : LegendClause::kCount;
      NextToken();
      // Display alone turns the legend on; the sample switches alone turn theirs off.
      c.on = ParseOnOff(c.kind == LegendClause::kDisplay ? 1 : 0);
    } else if (IsKeyword(kKwTitle) || IsKeyword(kKwSubtitle)) {
      c.kind = IsKeyword(kKwTitle) ? LegendClause::kTitle : LegendClause::kSubtitle;
      if (!ReadTitle(&c)) return 0;
    } else if (IsKeyword(kKwColumns)) {
      c.kind = LegendClause::kColumns;
      NextToken();
      if (!ParseLongClause(&c.number)) return 0;
      if (!IsCompileMode() && c.number < 1) {
        PostError(4, kMsgClauseValueRange, "Columns", std::to_string(c.number).c_str());
        return 0;
      }
    } else if (IsKeyword(kKwStyle)) {
      c.kind = LegendClause::kStyleSize;
      if (!ParseLegendStyleSize(&c.number)) return 0;
    } else if (IsKeyword(kKwAscending)) {
      if (*orderSeen) return Unexpected();
      *ascendingSeen = true;
      c.kind = LegendClause::kAscending;
      NextToken();
      c.on = ParseOnOff(1);
    } else if (IsKeyword(kKwOrder)) {
      if (*ascendingSeen) return Unexpected();
      *orderSeen = true;
      NextToken();
      if (IsKeyword(kKwAscending)) c.kind = LegendClause::kOrderAscending;
      else if (IsKeyword(kKwDescending)) c.kind = LegendClause::kOrderDescending;
      else if (IsKeyword(kKwCustom)) c.kind = LegendClause::kOrderCustom;
      else return Unexpected();
      *custom = c.kind == LegendClause::kOrderCustom;
      NextToken();
    } else if (IsKeyword(kKwRanges)) {
      c.kind = LegendClause::kRanges;
      if (!ReadRanges(&c, *custom)) {
        for (RangeEntry &e : c.entries) FreeValue(&e.value);
        return 0;
      }
    } else {
      return 1;
    }
    s->clauses.push_back(std::move(c));
  }
}

int ParseSetLegend(SetLegendRecord *r) {
  NextToken();  // past "legend"
  if (!ParseWindowClause(&r->window, &r->windowType, kWinMap)) return 0;
  if (IsKeyword(kKwScale)) {
    // Kept for old statement files; it changes nothing.
    NextToken();
    ParseOnOff(1);
  }
  bool orderSeen = false, ascendingSeen = false, custom = false;
  while (IsKeyword(kKwLayer)) {
    NextToken();
    LayerSection s;
    if (IsKeyword(kKwPrev)) {
      NextToken();
      s.prev = true;
    } else if (!ParseLayerClause(r->window, r->windowType, &s.layerIndex)) {
      return 0;
    }
    if (!ReadSection(&s, &orderSeen, &ascendingSeen, &custom)) return 0;
    r->sections.push_back(std::move(s));
  }
  return 1;
}

// The theme layer a section names: a base layer with themes above it stands for its
// nearest theme layer.
LayerRecord *SectionLayer(MapWindowRecord *map, const LayerSection &s) {
  const int index = s.prev ? GetLastThemeLayer() - 1 : s.layerIndex;
  LayerRecord *layer = GetMapLayer(map, index);
  if (!layer) {
    PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
    return nullptr;
  }
  if (!layer->theme && index > 0) {
    LayerRecord *above = GetMapLayer(map, index - 1);
    if (above && above->theme && above->table == layer->table) layer = above;
  }
  if (!layer->theme) {
    PostError(4, kMsgLayerWithoutTheme, nullptr, nullptr);
    return nullptr;
  }
  return layer;
}

int ApplyTitle(ThemeRecord *t, const Clause &c, bool subtitle) {
  if (c.autoText) {
    // The automatic text comes back with the mark of a text given by hand cleared.
    t->legendFlags &= ~(subtitle ? kLegendSubtitleExplicit : kLegendTitleExplicit);
    UpdateAutoLegendText(t, 0);
  } else {
    // The record keeps 255 characters.
    if (subtitle) SetLegendSubtitle(t, c.text.c_str(), 1);
    else SetLegendTitle(t, c.text.c_str(), 1);
  }
  if (c.fontGiven) {
    if (subtitle) SetLegendSubtitleFont(t, &c.font);
    else SetLegendTitleFont(t, &c.font);
  }
  return 1;
}

int BinOfEntry(ThemeRecord *t, const RangeEntry &e, int *bin) {
  if (e.isDefault) {
    *bin = 0;
    return 1;
  }
  Value converted{};
  const unsigned tag = t->rangeCount > 0 && t->bins ? t->bins[1].minValue.tag : e.value.tag;
  // Texts compare as they are; other values take the kind of the theme's values first.
  const bool texts = IsStringTag(tag) && IsStringTag(e.value.tag);
  if (!texts && !ConvertValueToTag(&converted, &e.value, tag, 0)) {
    FreeValue(&converted);
    PostError(4, kMsgNoRangeHoldsValue, nullptr, nullptr);
    return 0;
  }
  const int found = FindThemeBin(t, texts ? &e.value : &converted);
  FreeValue(&converted);
  if (found <= 0) {
    PostError(4, kMsgNoRangeHoldsValue, nullptr, nullptr);
    return 0;
  }
  *bin = found;
  return 1;
}

int ApplyRanges(ThemeRecord *t, const Clause &c) {
  if (c.fontGiven) SetLegendRangeFont(t, &c.font);
  // Charts keep a bin per expression; never past the bins the theme holds.
  int count = t->themeType == kThemeBar || t->themeType == kThemePie ? t->exprCount : t->rangeCount;
  if (count > t->rangeCount) count = t->rangeCount;
  for (std::size_t k = 0; k < c.entries.size(); ++k) {
    const RangeEntry &e = c.entries[k];
    int bin = static_cast<int>(k);
    if (e.custom) {
      if (!BinOfEntry(t, e, &bin)) return 0;
      if (!AppendCustomOrder(t, bin)) return 0;
    }
    // Entries past the bins address none and are left.
    if (bin < 0 || bin > count || !t->bins) continue;
    if (e.textGiven) SetThemeRangeLabel(t, bin, e.text.c_str(), 1);
    if (e.display >= 0) SetBinShown(t, bin, e.display);
  }
  return 1;
}

int ApplySection(ThemeRecord *t, const LayerSection &s) {
  // Each section starts from no sample size and one column.
  t->legendStyleSize = 2;
  t->legendColumns = 1;
  for (const Clause &c : s.clauses) {
    switch (c.kind) {
      case LegendClause::kDisplay: t->legendFlags = c.on ? t->legendFlags | kLegendDisplayed : t->legendFlags & ~kLegendDisplayed; break;
      case LegendClause::kShades: t->legendFlags = c.on ? t->legendFlags | kLegendRegionSwatches : t->legendFlags & ~kLegendRegionSwatches; break;
      case LegendClause::kLines: t->legendFlags = c.on ? t->legendFlags | kLegendLineSwatches : t->legendFlags & ~kLegendLineSwatches; break;
      case LegendClause::kSymbols: t->legendFlags = c.on ? t->legendFlags | kLegendSymbolSwatches : t->legendFlags & ~kLegendSymbolSwatches; break;
      case LegendClause::kCount:
        SetLegendCount(t, c.on);
        if (c.on && (t->themeType == kThemeRanges || t->themeType == kThemeValues) && !RecountThemeRanges(t)) return 0;
        break;
      case LegendClause::kTitle: ApplyTitle(t, c, false); break;
      case LegendClause::kSubtitle: ApplyTitle(t, c, true); break;
      case LegendClause::kColumns: SetLegendColumns(t, c.number); break;
      case LegendClause::kStyleSize: SetLegendStyleSize(t, static_cast<std::uint32_t>(c.number)); break;
      case LegendClause::kAscending: SetAscending(t, c.on); break;
      case LegendClause::kOrderAscending: SetLegendOrder(t, 1); break;
      case LegendClause::kOrderDescending: SetLegendOrder(t, 2); break;
      case LegendClause::kOrderCustom:
        if (t->themeType != kThemeValues) {
          PostError(4, kMsgCustomOrderNeedsValues, nullptr, nullptr);
          return 0;
        }
        SetLegendOrder(t, 0);
        break;
      case LegendClause::kRanges:
        if (!ApplyRanges(t, c)) return 0;
        break;
    }
  }
  const int entries = ListCount(&t->orderList);
  if (t->customOrder ? entries != t->rangeCount + 1 : entries != 0) {
    PostError(4, kMsgCustomOrderIncomplete, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int RunSetLegendStatement(int) {
  auto r = std::make_unique<SetLegendRecord>();
  if (!ParseSetLegend(r.get())) return 0;
  if (IsCompileMode()) return 1;
  const FwObject window = static_cast<FwObject>(r->window);
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  // Every section is applied to a copy first; the copies replace the themes' settings only
  // when all of them succeeded.
  std::vector<LayerRecord *> layers;
  std::vector<ThemeRecord *> copies;
  auto release = [&copies]() {
    for (ThemeRecord *&c : copies) FreeThemeHandle(&c);
  };
  for (const LayerSection &s : r->sections) {
    LayerRecord *layer = SectionLayer(map, s);
    if (!layer) {
      release();
      return 0;
    }
    // Two sections of one layer work on the same copy, in order.
    ThemeRecord *copy = nullptr;
    for (std::size_t i = 0; i < layers.size(); ++i)
      if (layers[i] == layer) copy = copies[i];
    if (!copy) {
      copy = DuplicateTheme(layer->theme);
      if (!copy) {
        release();
        return 0;
      }
      layers.push_back(layer);
      copies.push_back(copy);
    }
    if (!ApplySection(copy, s)) {
      release();
      return 0;
    }
  }
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (!CopyTheme(layers[i]->theme, copies[i])) {
      release();
      return 0;
    }
  }
  release();
  if (!layers.empty()) {
    RedrawMapWindow(window);
  }
  UpdateLegendWindows(window);
  return 1;
}

// Create Legend [From Window w] [Show | Hide]...
int RunCreateLegendStatement(int) {
  NextToken();  // past "legend"
  long window = 0;
  int type = 0;
  bool windowGiven = false;
  int hide = 0;
  for (;;) {
    if (IsKeyword(kKwFrom)) {
      NextToken();
      if (!IsKeyword(kKwWindow)) return Unexpected();
      if (!ParseWindowClause(&window, &type, 0)) return 0;
      windowGiven = true;
    } else if (IsKeyword(kKwShow)) {
      NextToken();
      hide = 0;
    } else if (IsKeyword(kKwHide)) {
      NextToken();
      hide = 1;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  if (!windowGiven) {
    window = static_cast<long>(GetTopWindowOfType(kWinMap));
    type = window ? kWinMap : 0;
  }
  // The legends of a map, or the legend of a graph.
  if (!window || (type != kWinMap && type != kWinGraph)) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  // The new window is the front one, so that the program (and a workspace) can name it
  // through FrontWindow() or WindowID(0) at once.
  if (FwObject legend = CreateMapLegendWindow(static_cast<FwObject>(window), hide)) MakeWindowFront(legend);
  return 1;
}

}  // namespace

void InstallLegendStatements() {
  RegisterStatementHandler(kDispatchSet, kKwLegend, RunSetLegendStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchCreate, kKwLegend, RunCreateLegendStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
