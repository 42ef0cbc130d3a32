// Save CWS Window of maps with every kind of layer, style, label setting and theme: the
// document is read back with libxml2 and each element compared with the map's state; the
// statement fails (and writes nothing) when the document cannot be made; themes whose base
// layer comes after another base layer are written; a simple label line is "simple".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cws/cws_save.h"
#include "cws/cws_writer.h"
#include "cws_support.h"
#include "foundation/error_stack.h"
#include "windows/map/label_settings.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "themes/theme_record.h"

namespace {
namespace cws_map_writer_test {

using cwstest::Attr;
using cwstest::RunStatement;

// The 1-based position of the plain layer of a table.
int LayerOf(const cv::MapWindowRecord *map, const char *table) {
  // Theme layers are skipped because they carry the table of the layer they shade. With places, a
  // theme and states in the map, "states" gives 3, not 2. The added 1 turns the index of
  // GetMapLayer into the number that Set Map Layer and Shade take.
  for (int i = 0, n = cv::GetMapLayerCount(map); i < n; ++i) {
    const cv::LayerRecord *l = cv::GetMapLayer(map, i);
    if (!l->theme && l->table && std::string(l->table->name) == table) return i + 1;
  }
  // No layer has number 0, so it can stand for a table without a plain layer.
  return 0;
}

// The element name expected for a theme type. A type outside the list gives "?", which cannot be
// an XML element name, so a comparison with it fails instead of passing unnoticed.
const char *ThemeElement(int type) {
  switch (type) {
    case cv::kThemeRanges: return "RangesTheme";
    case cv::kThemeValues: return "ValuesTheme";
    case cv::kThemeDensity: return "DotDensityTheme";
    case cv::kThemeGraduated: return "GraduatedTheme";
    case cv::kThemePie: return "PieTheme";
    case cv::kThemeBar: return "BarTheme";
    default: return "?";
  }
}

// Picks direct children by the ending "Theme", so one call collects every kind of theme in
// document order. Names like ThemeLegend end differently and stay out. The pointers lead into the
// parent's own children and last only as long as that tree.
std::vector<const cv::XmlNode *> ThemeChildren(const cv::XmlNode *parent) {
  std::vector<const cv::XmlNode *> out;
  for (const cv::XmlNode &c : parent->children)
    if (c.name.size() > 5 && c.name.compare(c.name.size() - 5, 5, "Theme") == 0) out.push_back(&c);
  return out;
}

// Every element of the map's part of the document against the map's own state.
void CompareWithMap(const cv::XmlNode *doc, cv::FwObject window) {
  // A fatal assertion here returns from this helper only; the calling test carries on after it.
  ASSERT_NE(doc, nullptr);
  cv::MapWindowRecord *map = cv::GetMapRecord(window);
  const cv::XmlNode *layers = doc->Child("Layers");
  ASSERT_NE(layers, nullptr);
  std::vector<const cv::XmlNode *> docLayers = layers->Children("Layer");
  // Both lists keep the map's layer order, and the index pairings below depend on that. Layers
  // that IsLayerWrittenToCws turns down are in neither list, so they must not appear in the
  // document either.
  std::vector<const cv::LayerRecord *> plain, derived;
  for (int i = 0, n = cv::GetMapLayerCount(map); i < n; ++i) {
    const cv::LayerRecord *l = cv::GetMapLayer(map, i);
    if (!cv::IsLayerWrittenToCws(l)) continue;
    (l->theme ? derived : plain).push_back(l);
  }
  // The sizes must agree before the loop pairs layers, elements and control items by index.
  ASSERT_EQ(docLayers.size(), plain.size());
  const cv::XmlNode *control = doc->Child("LayerControl");
  ASSERT_NE(control, nullptr);
  std::vector<const cv::XmlNode *> items = control->Children("Item");
  ASSERT_EQ(items.size(), plain.size());
  for (std::size_t k = 0; k < plain.size(); ++k) {
    const cv::LayerRecord *l = plain[k];
    const cv::XmlNode *d = docLayers[k];
    EXPECT_EQ(Attr(d, "table"), l->table->name);
    EXPECT_EQ(Attr(d->Child("Table"), "name"), l->table->name);
    // The control item of the layer carries its selectable and editable flags.
    EXPECT_EQ(Attr(items[k], "layer"), Attr(d, "item"));
    EXPECT_EQ(Attr(items[k], "selectable"), (l->flags & cv::kLayerSelectable) ? "1" : "0");
    EXPECT_EQ(Attr(items[k], "editable"), (l->flags & cv::kLayerEditable) ? "1" : "0");
    // Display Global writes the layer's global styles.
    const cv::XmlNode *set = d->Child("StyleSet");
    // Checked in both directions: a layer in another display mode must have no StyleSet at all.
    EXPECT_EQ(set != nullptr, l->displayMode == cv::kLayerDisplayGlobal) << l->table->name;
    if (set) {
      EXPECT_EQ(Attr(set->Child("Brush"), "fore"), std::to_string(l->global.brush.foreColor));
      EXPECT_EQ(Attr(set->Child("Pen"), "colour"), std::to_string(l->global.borderPen.color));
      EXPECT_EQ(Attr(set->Child("LinePen"), "colour"), std::to_string(l->global.linePen.color));
      EXPECT_NE(set->Child("Symbol"), nullptr);
      EXPECT_EQ(Attr(set->Child("Font"), "face"), l->global.font.faceName);
    }
    // Themes drawn on this layer, in layer order.
    std::vector<const cv::LayerRecord *> own;
    // Only ranges, values and density themes belong inside a Layer element. Pie, bar and graduated
    // themes are collected further down as children of the map.
    for (const cv::LayerRecord *t : derived) {
      const int type = t->theme->themeType;
      if ((type == cv::kThemeRanges || type == cv::kThemeValues || type == cv::kThemeDensity) &&
          cv::FindThemeBaseLayer(map, t) == l)
        own.push_back(t);
    }
    std::vector<const cv::XmlNode *> themes = ThemeChildren(d);
    ASSERT_EQ(themes.size(), own.size()) << l->table->name;
    for (std::size_t j = 0; j < own.size(); ++j) {
      const cv::ThemeRecord *theme = own[j]->theme;
      EXPECT_EQ(themes[j]->name, ThemeElement(theme->themeType));
      EXPECT_EQ(Attr(themes[j], "id"), cv::CwsThemeId(map, own[j]));
      if (theme->themeType == cv::kThemeDensity) {
        // Compared as numbers, so 0.5 matches however its digits were written.
        EXPECT_EQ(std::stod(Attr(themes[j]->Child("DotValue"), "value")), theme->dotValue);
        EXPECT_EQ(Attr(themes[j]->Child("DotSymbol"), "shape"), "34");
        // Density themes are finished here; the range, AllOthers and Header checks below are for
        // the other two kinds.
        continue;
      }
      const char *each = theme->themeType == cv::kThemeValues ? "Value" : "Range";
      std::vector<const cv::XmlNode *> ranges = themes[j]->Children(each);
      ASSERT_EQ(static_cast<int>(ranges.size()), theme->rangeCount);
      // ThemeBinAt counts from 1 and the element vector from 0, hence r beside r - 1: bin 1
      // belongs to ranges[0].
      for (int r = 1; r <= theme->rangeCount; ++r) {
        const cv::ThemeBin *bin = cv::ThemeBinAt(theme, r);
        // A values theme keeps its single value in minValue, so there is no upper limit to
        // compare.
        if (theme->themeType == cv::kThemeValues) {
          EXPECT_EQ(Attr(ranges[r - 1], "value"), cv::FormatCwsValueText(&bin->minValue));
        } else {
          EXPECT_EQ(Attr(ranges[r - 1], "from"), cv::FormatCwsValueText(&bin->minValue));
          EXPECT_EQ(Attr(ranges[r - 1], "to"), cv::FormatCwsValueText(&bin->maxValue));
        }
        // The document holds only the low 24 bits of the colour. The mask drops whatever else the
        // stored number carries, which would otherwise make equal colours differ.
        EXPECT_EQ(Attr(ranges[r - 1]->Child("Brush"), "fore"), std::to_string(bin->styles.brush.foreColor & 0xFFFFFF));
      }
      EXPECT_NE(themes[j]->Child("AllOthers"), nullptr);
      EXPECT_EQ(Attr(themes[j]->Child("Header"), "expression"), cv::GetThemeExprSource(theme, 0));
    }
  }
  // Chart themes are the map's own, in layer order, on their base table.
  std::vector<const cv::LayerRecord *> charts;
  for (const cv::LayerRecord *t : derived)
    if (t->theme->themeType == cv::kThemeBar || t->theme->themeType == cv::kThemePie ||
        t->theme->themeType == cv::kThemeGraduated)
      charts.push_back(t);
  std::vector<const cv::XmlNode *> mapThemes = ThemeChildren(doc);
  ASSERT_EQ(mapThemes.size(), charts.size());
  for (std::size_t j = 0; j < charts.size(); ++j) {
    const cv::ThemeRecord *theme = charts[j]->theme;
    EXPECT_EQ(mapThemes[j]->name, ThemeElement(theme->themeType));
    EXPECT_EQ(Attr(mapThemes[j], "table"), charts[j]->table->name);
    EXPECT_EQ(Attr(mapThemes[j], "id"), cv::CwsThemeId(map, charts[j]));
    // Pie and bar themes write one Series per expression, each with its own brush. A graduated
    // theme has no series to compare and is checked by its symbol element instead.
    if (theme->themeType != cv::kThemeGraduated) {
      EXPECT_EQ(Attr(mapThemes[j], "series"), std::to_string(theme->exprCount));
      std::vector<const cv::XmlNode *> series = mapThemes[j]->Children("Series");
      ASSERT_EQ(static_cast<int>(series.size()), theme->exprCount);
      for (int s = 0; s < theme->exprCount; ++s) {
        EXPECT_EQ(Attr(series[s], "expression"), cv::GetThemeExprSource(theme, s));
        EXPECT_EQ(Attr(series[s]->Child("Brush"), "fore"), std::to_string(theme->exprs[s].brush.foreColor & 0xFFFFFF));
      }
    } else {
      EXPECT_EQ(Attr(mapThemes[j]->Child("GradSymbol"), "positive"), "1");
    }
  }
  // One legend per thematic layer, in layer order, naming its theme.
  const cv::XmlNode *legends = doc->Child("Legends");
  ASSERT_NE(legends, nullptr);
  // Counts every child, not just those with a known name, so a stray element under Legends fails
  // as well.
  ASSERT_EQ(legends->children.size(), derived.size());
  for (std::size_t j = 0; j < derived.size(); ++j) {
    const int type = derived[j]->theme->themeType;
    const bool chart = type == cv::kThemeBar || type == cv::kThemePie || type == cv::kThemeGraduated;
    EXPECT_EQ(legends->children[j].name, chart ? "ChartThemeLegend" : "ThemeLegend");
    EXPECT_EQ(Attr(&legends->children[j], "theme"), cv::CwsThemeId(map, derived[j]));
    EXPECT_EQ(Attr(legends->children[j].Child("Title"), "text"), derived[j]->theme->legendTitle);
  }
  // Labels: each automatically labelled layer in the group its overlap rule picks.
  for (const cv::LayerRecord *l : plain) {
    // A layer without label settings, or with automatic labelling off, is passed over here;
    // nothing is claimed about its label elements.
    if (!l->labels || !cv::IsLabelAuto(l->labels)) continue;
    // Overlap switched off puts the layer in the "exclusive" group, overlap allowed in the
    // "overlap" group.
    const char *kind = cv::IsLabelOverlapOff(l->labels) ? "exclusive" : "overlap";
    const cv::XmlNode *found = nullptr;
    // Only groups of the expected kind are searched, so a layer written to the wrong group leaves
    // found null and fails the assertion after the loop.
    for (const cv::XmlNode *g : doc->Children("LabelGroup")) {
      if (Attr(g, "kind") != kind) continue;
      EXPECT_EQ(Attr(g, "visible"), "1");
      for (const cv::XmlNode *ll : g->Children("LabelLayer"))
        if (Attr(ll, "table") == l->table->name) found = ll;
    }
    ASSERT_NE(found, nullptr) << l->table->name;
    EXPECT_EQ(Attr(found->Child("Line"), "kind"), cv::CwsLabelLineText(cv::GetLabelLineType(l->labels)));
    EXPECT_EQ(Attr(found->Child("Rules"), "auto"), "1");
  }
}

// Each test starts with a fresh map of two plain layers, places above states, and reaches it
// through window_. The record and the layer numbers are looked up on every call instead of being
// stored, because a Shade statement inserts a layer and moves those below it: states is layer 2 at
// first and 3 after one theme.
class CwsMapWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cwstest::OpenStatesAndPlaces("cws_map_writer");
    ASSERT_EQ(RunStatement("Map From places, states"), 1);
    window_ = cwstest::FrontMap();
    ASSERT_NE(window_, 0);
  }
  void TearDown() override { cwstest::CloseAll(); }
  cv::MapWindowRecord *Map() { return cv::GetMapRecord(window_); }
  std::string States() { return std::to_string(LayerOf(Map(), "states")); }
  std::string Places() { return std::to_string(LayerOf(Map(), "places")); }
  // Saves the current window_ alone and as the default map. The path comes back whether or not the
  // statement worked, so a caller that must tell a failed save from a bad document passes result.
  std::string Save(const std::string &name, unsigned *error = nullptr, int *result = nullptr) {
    const std::string path = folder_ + "/" + name;
    const std::string id = cwstest::Id(window_);
    const int r = RunStatement("Save CWS Window (" + id + ") Default " + id + " As \"" + path + "\"", error);
    if (result) *result = r;
    return path;
  }
  std::string folder_;
  cv::FwObject window_ = 0;
};

TEST_F(CwsMapWriter, EveryLayerStyleLabelAndThemeIsWrittenAsTheMapHasIt) {
  // Brush, border pen and line get three different colours, so a style written in another's place
  // shows up in the comparison.
  ASSERT_EQ(RunStatement("Set Map Layer " + States() +
                " Display Global Global Brush (2, 65280, 0) Pen (2, 2, 16711680) Line (3, 2, 255)"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer " + States() + " Label Line Simple Auto On Overlap On"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer " + Places() + " Label Auto On Overlap Off Zoom (0, 5000) Units \"mi\" On"), 1);
  // Every Shade from here on adds a layer above states, which is why States() is called again for
  // each statement.
  ASSERT_EQ(RunStatement("Shade " + States() + " With area_sqdeg Ranges 0 : 10 Brush (2, 255, 0), 10 : 100 Brush (2, 65280, 0)"), 1);
  ASSERT_EQ(RunStatement("Shade " + States() + " With name Values \"Alabama\" Brush (2, 255, 0), \"Alaska\" Brush (2, 65280, 0)"), 1);
  ASSERT_EQ(RunStatement("Shade " + States() + " With area_sqdeg Density 0.5 Square Width 2 Color 2117792"), 1);
  ASSERT_EQ(RunStatement("Shade " + States() + " With area_sqdeg Graduated 0 : 0 1 : 2"), 1);
  // Two expressions, so that the number and the order of the Series elements are tested too.
  ASSERT_EQ(RunStatement("Shade " + States() + " With area_sqdeg, fips Pie Angle 90 Max Size 0.3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Shade " + States() + " With area_sqdeg, fips Bar Max Size 1 Units \"in\""), 1);
  int result = 0;
  unsigned error = 0;
  const std::string path = Save("every.cws", &error, &result);
  ASSERT_EQ(result, 1) << error;
  const cv::XmlNode root = cwstest::ReadDocument(path);
  EXPECT_EQ(root.name, "CorvaneWorkspace");
  EXPECT_EQ(Attr(&root, "defaultMap"), "Map" + cwstest::Id(window_));
  // Both tables, with their files.
  const cv::XmlNode *tables = root.Child("Tables");
  ASSERT_NE(tables, nullptr);
  std::vector<std::string> names;
  for (const cv::XmlNode *t : tables->Children("Table")) {
    names.push_back(Attr(t, "name"));
    // The file attribute must lead to a real file, not merely repeat the table's name.
    EXPECT_TRUE(std::filesystem::exists(Attr(t, "file"))) << Attr(t, "file");
    EXPECT_EQ(Attr(t, "kind"), "10");
  }
  // Each table once, though the layer and three chart themes all show states.
  EXPECT_EQ(std::count(names.begin(), names.end(), "states"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "places"), 1);
  const cv::XmlNode *map = cwstest::FindMap(root, window_);
  CompareWithMap(map, window_);
  // The values as given, not only as the writer reads them back.
  const cv::XmlNode *states = nullptr;
  for (const cv::XmlNode *l : map->Child("Layers")->Children("Layer"))
    if (Attr(l, "table") == "states") states = l;
  ASSERT_NE(states, nullptr);
  const cv::XmlNode *ranges = states->Child("RangesTheme");
  ASSERT_NE(ranges, nullptr);
  // The helper compares the document with the map's records, which would also agree if the
  // statement had been read wrongly. These literals tie the result to the numbers in the
  // statements above, such as 0 : 10 for the first range.
  EXPECT_EQ(Attr(ranges->Children("Range")[0], "from"), "0");
  EXPECT_EQ(Attr(ranges->Children("Range")[0], "to"), "10");
  EXPECT_EQ(Attr(ranges->Children("Range")[1]->Child("Brush"), "fore"), "65280");
  EXPECT_EQ(Attr(states->Child("ValuesTheme")->Children("Value")[1], "value"), "Alaska");
  EXPECT_EQ(Attr(states->Child("StyleSet")->Child("Brush"), "fore"), "65280");
  EXPECT_EQ(Attr(map->Child("PieTheme")->Child("PieLayout"), "startAngle"), "90");
  // The map is in its first table's system (places: longitude/latitude).
  EXPECT_EQ(Attr(map->Child("View"), "coordSys"), "1,104");
  EXPECT_EQ(Attr(map->Child("CoordSys"), "code"), "1,104");
  // Stays false if states is in no label group, so a missing label layer fails like a wrong line
  // kind.
  bool simple = false;
  for (const cv::XmlNode *g : map->Children("LabelGroup"))
    for (const cv::XmlNode *ll : g->Children("LabelLayer"))
      if (Attr(ll, "table") == "states") simple = Attr(ll->Child("Line"), "kind") == "simple";
  EXPECT_TRUE(simple);
}

TEST_F(CwsMapWriter, ATitleWithMarkupAndControlCharactersStaysWellFormed) {
  // In the statement a doubled quote stands for one quote inside a string, and Chr$(1) adds the
  // control character through an expression.
  ASSERT_EQ(RunStatement("Set Window " + cwstest::Id(window_) + " Title \"A & <B> \"\"q\"\" \" + Chr$(1) + \"end\""), 1);
  const std::string path = Save("title.cws");
  const cv::XmlNode root = cwstest::ReadDocument(path);
  // The markup characters and quotes come back unchanged after the reader undoes their escapes.
  // Character 1 has no valid form in XML 1.0, not even as a reference, so a question mark takes
  // its place.
  EXPECT_EQ(Attr(cwstest::FindMap(root, window_), "title"), "A & <B> \"q\" ?end");
}

// Theme pairs wait for their own base layer: a theme whose base layer comes after
// another plain layer is written on its base, not dropped and not put on the other.
TEST_F(CwsMapWriter, AThemeWhoseBaseComesAfterAnotherBaseIsWrittenOnItsBase) {
  ASSERT_EQ(RunStatement("Shade " + States() + " With area_sqdeg Ranges 0 : 10 Brush (2, 255, 0), 10 : 100 Brush (2, 65280, 0)"), 1);
  // Layers now: places, the theme, states. Move the theme to the top.
  cv::MapWindowRecord *map = Map();
  cv::LayerRecord *places = cv::GetMapLayer(map, 0), *theme = cv::GetMapLayer(map, 1), *states = cv::GetMapLayer(map, 2);
  // The relinking below is only right for exactly this order, so it is confirmed before a pointer
  // is changed.
  ASSERT_TRUE(places && theme && states && theme->theme && !places->theme);
  // Turns places, theme, states into theme, places, states. This takes the theme out of the
  // middle, the next line puts it before places, and the new list head completes the move. States
  // remains last, so its own link needs no change.
  places->next = states;
  theme->next = places;
  map->layers.first = reinterpret_cast<cv::ListNode *>(theme);
  // The case depends on this: the nearest plain layer under the theme is places, yet its base is
  // states. A writer that attached a theme to the next plain layer would fail below.
  ASSERT_EQ(cv::FindThemeBaseLayer(map, theme), states);
  const cv::XmlNode root = cwstest::ReadDocument(Save("order.cws"));
  const cv::XmlNode *doc = cwstest::FindMap(root, window_);
  ASSERT_NE(doc, nullptr);
  std::vector<const cv::XmlNode *> layers = doc->Child("Layers")->Children("Layer");
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(Attr(layers[0], "table"), "places");
  EXPECT_EQ(layers[0]->Child("RangesTheme"), nullptr);
  EXPECT_EQ(Attr(layers[1], "table"), "states");
  EXPECT_NE(layers[1]->Child("RangesTheme"), nullptr);
  CompareWithMap(doc, window_);
}

TEST_F(CwsMapWriter, ZoomRangesOfThemesWidenTheirBase) {
  ASSERT_EQ(RunStatement("Shade " + States() + " With area_sqdeg Ranges 0 : 10 Brush (2, 255, 0)"), 1);
  // The theme lies directly above its base, so its number is one less: states is 3 and the theme
  // 2.
  const std::string theme = std::to_string(LayerOf(Map(), "states") - 1);
  ASSERT_EQ(RunStatement("Set Map Layer " + States() + " Zoom (2000, 8000) Units \"mi\" On"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer " + theme + " Zoom (1000, 5000) Units \"mi\" On"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer " + Places() + " Display Off"), 1);
  const cv::XmlNode root = cwstest::ReadDocument(Save("zoom.cws"));
  const cv::XmlNode *doc = cwstest::FindMap(root, window_);
  std::vector<const cv::XmlNode *> layers = doc->Child("Layers")->Children("Layer");
  ASSERT_EQ(layers.size(), 2u);
  // Places is off without layering: not visible.
  EXPECT_EQ(Attr(layers[0], "visible"), "0");
  const cv::XmlNode *zoom = layers[1]->Child("ZoomRange");
  ASSERT_NE(zoom, nullptr);
  // The written range covers both the layer's 2000 to 8000 and the theme's 1000 to 5000: the lower
  // minimum and the higher maximum, 1000 to 8000. With the layer's range alone, the theme would be
  // lost between 1000 and 2000.
  EXPECT_EQ(Attr(zoom, "min"), "1000");
  EXPECT_EQ(Attr(zoom, "max"), "8000");
  EXPECT_EQ(Attr(zoom, "zoomLayering"), "1");
  EXPECT_EQ(Attr(zoom, "units"), "mi");
}

TEST_F(CwsMapWriter, LabelZoomRangesMeetTheLayersRange) {
  struct Case {
    const char *label, *layer;
    // The attributes expected on the label layer's ZoomRange, as text because they are compared as
    // written.
    const char *shown, *mode, *min, *max;
  };
  // The written range is the overlap of the two. 0 to 10000 with 5000 to 20000 leaves 5000 to
  // 10000. 8000 to 10000 with 0 to 5000 leaves nothing, so the labels are marked not shown, zoom
  // layering is off and 0 to 100000 is written. Visibility On sets no range of its own, so the
  // layer's 10 to 400 holds.
  const Case cases[] = {
      {"Visibility Zoom (0, 10000) Units \"mi\"", "Zoom (5000, 20000) Units \"mi\" On", "1", "1", "5000", "10000"},
      {"Visibility Zoom (8000, 10000) Units \"mi\"", "Zoom (0, 5000) Units \"mi\" On", "0", "0", "0", "100000"},
      {"Visibility On", "Zoom (10, 400) Units \"mi\" On", "1", "1", "10", "400"},
  };
  for (const Case &c : cases) {
    // Each case sets both the label visibility and the layer's zoom on the same layer, replacing
    // what the case before it left. Auto On is needed for the layer to appear in a label group.
    ASSERT_EQ(RunStatement("Set Map Layer " + States() + " Label Auto On " + c.label + " " + c.layer), 1) << c.label;
    const cv::XmlNode root = cwstest::ReadDocument(Save("labelzoom.cws"));
    const cv::XmlNode *label = nullptr;
    for (const cv::XmlNode *g : cwstest::FindMap(root, window_)->Children("LabelGroup"))
      for (const cv::XmlNode *ll : g->Children("LabelLayer"))
        if (Attr(ll, "table") == "states") label = ll;
    ASSERT_NE(label, nullptr);
    const cv::XmlNode *zoom = label->Child("ZoomRange");
    EXPECT_EQ(Attr(zoom, "shown"), c.shown) << c.label;
    EXPECT_EQ(Attr(zoom, "zoomLayering"), c.mode) << c.label;
    EXPECT_EQ(Attr(zoom, "min"), c.min) << c.label;
    EXPECT_EQ(Attr(zoom, "max"), c.max) << c.label;
  }
}

TEST_F(CwsMapWriter, EditedLabelsAreKeyedByTheirRow) {
  ASSERT_EQ(RunStatement("Set Map Layer " + States() + " Label Auto On Label Object 17 Text \"Here\" Angle 45.5"), 1);
  const cv::XmlNode root = cwstest::ReadDocument(Save("edited.cws"));
  const cv::XmlNode *edited = nullptr;
  for (const cv::XmlNode *g : cwstest::FindMap(root, window_)->Children("LabelGroup"))
    for (const cv::XmlNode *ll : g->Children("LabelLayer"))
      if (ll->Child("EditedLabels")) edited = ll->Child("EditedLabels");
  ASSERT_NE(edited, nullptr);
  std::vector<const cv::XmlNode *> labels = edited->Children("EditedLabel");
  // Only the label that was changed is listed, although the whole layer is labelled automatically.
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(Attr(labels[0], "keyName"), "CV_Key");
  EXPECT_EQ(Attr(labels[0], "key"), "17");
  // The quotes are part of the attribute value: the text is written as a quoted string, not as
  // bare characters.
  EXPECT_EQ(Attr(labels[0]->Child("Font"), "text"), "\"Here\"");
  EXPECT_EQ(Attr(labels[0]->Child("Placement"), "angle"), "45.5");
}

TEST_F(CwsMapWriter, AMissingFolderFailsTheStatementAndWritesNothing) {
  unsigned error = 0;
  int result = 1;
  // Several levels of the folder are absent, so the file cannot be created unless the save makes
  // folders itself, which it must not.
  const std::string path = folder_ + "/no/such/folder/x.cws";
  const std::string id = cwstest::Id(window_);
  result = RunStatement("Save CWS Window (" + id + ") Default " + id + " As \"" + path + "\"", &error);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, cv::kMsgCwsNotCreated);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CwsMapWriter, TheStatementChecksEveryWindowBeforeWriting) {
  const std::string id = cwstest::Id(window_);
  ASSERT_EQ(RunStatement("Browse * From states"), 1);
  // The browser has a valid window number but is not a map, which separates that refusal from the
  // one for a number no window has.
  const std::string browser = cwstest::Id(cv::GetTopWindowOfType(cv::kWinBrowser));
  struct Case {
    std::string text;
    unsigned error;
  };
  const std::string path = folder_ + "/refused.cws";
  // In the first two cases the good map comes before the bad window, so a save that wrote while
  // checking would already have left a file. The third has a proper window list and fails on its
  // Default alone.
  const Case cases[] = {
      {"Save CWS Window (" + id + ", " + browser + ") Default " + id + " As \"" + path + "\"", cv::kMsgCwsNotMapWindow},
      {"Save CWS Window (" + id + ", 99999) Default " + id + " As \"" + path + "\"", 590},
      {"Save CWS Window (" + id + ") Default " + browser + " As \"" + path + "\"", cv::kMsgCwsNotMapWindow},
  };
  for (const Case &c : cases) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(c.text, &error), 0) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.text;
  }
  // A statement that does not parse runs nothing.
  unsigned error = 0;
  // The parenthesis after the window number is left open. Only the result and the absent file are
  // checked, not which error was reported.
  EXPECT_EQ(RunStatement("Save CWS Window (" + id + " Default " + id + " As \"" + path + "\"", &error), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CwsMapWriter, AFailingLayerStepEndsTheWalkOfItsWindowOnly) {
  ASSERT_EQ(RunStatement("Set Map Layer " + States() + " Display Global Global Brush (2, 65280, 0)"), 1);
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const cv::FwObject second = cwstest::FrontMap();
  // The second map needs a Display Global layer of its own, or the forced failure would not touch
  // it.
  ASSERT_EQ(RunStatement("Set Map Window " + cwstest::Id(second) + " Layer 1 Display Global Global Brush (2, 255, 0)"), 1);
  // The document is made directly instead of through Save CWS, because the failure has to be set
  // on it before the maps are written.
  cv::CwsDocument *document = cv::CwsDocument::Create((folder_ + "/fail.cws").c_str());
  ASSERT_NE(document, nullptr);
  // The style set of a Display Global layer cannot be made.
  document->FailOperation("AddStyleSet");
  EXPECT_FALSE(cv::WriteCwsMapWindow(document, window_));
  // Writing into the same document goes on after the first map failed, which shows that the
  // failure does not spoil the document for later windows.
  EXPECT_FALSE(cv::WriteCwsMapWindow(document, second));
  std::string text;
  // The text is copied out before the document is destroyed; the tree below is read from that
  // copy.
  ASSERT_TRUE(document->Text(&text));
  cv::CwsDocument::Destroy(document);
  cv::XmlNode root;
  ASSERT_EQ(cv::ReadXmlTree(text.data(), static_cast<int>(text.size()), &root), 1);
  // Both maps are there; the failed layer counts for no layer control item.
  const cv::XmlNode *first = cwstest::FindMap(root, window_), *other = cwstest::FindMap(root, second);
  ASSERT_TRUE(first && other);
  // Both Layer elements exist because the failing step comes after the element of states was
  // added. Places is not Display Global, needs no style set and so keeps its control item, the
  // single one expected below.
  EXPECT_EQ(first->Child("Layers")->Children("Layer").size(), 2u);
  ASSERT_NE(first->Child("LayerControl"), nullptr);
  ASSERT_EQ(first->Child("LayerControl")->Children("Item").size(), 1u);
  EXPECT_EQ(Attr(first->Child("LayerControl")->Children("Item")[0], "layer"),
            Attr(first->Child("Layers")->Children("Layer")[0], "item"));
  EXPECT_EQ(other->Child("Layers")->Children("Layer").size(), 1u);
  // The only layer of this map failed, so no item remains and the whole LayerControl element is
  // absent.
  EXPECT_EQ(other->Child("LayerControl"), nullptr);
  // Legends are written even though the layer walk ended early.
  EXPECT_NE(first->Child("Legends"), nullptr);
}

TEST_F(CwsMapWriter, ASavedQueryLayerAddsItsBaseTablesThenItsSelect) {
  ASSERT_EQ(RunStatement("Select * From states Where fips < 10 Into q"), 1);
  ASSERT_EQ(RunStatement("Map From q"), 1);
  // Points the fixture at the query's map, so Save and the checks work on it instead of the map
  // made in SetUp.
  window_ = cwstest::FrontMap();
  const cv::XmlNode root = cwstest::ReadDocument(Save("query.cws"));
  const cv::XmlNode *tables = root.Child("Tables");
  ASSERT_NE(tables, nullptr);
  ASSERT_GE(tables->children.size(), 2u);
  EXPECT_EQ(tables->children[0].name, "Table");
  // The base table stands before the query because the Select can only run once states is open.
  EXPECT_EQ(Attr(&tables->children[0], "name"), "states");
  EXPECT_EQ(Attr(&tables->children[0], "kind"), "10");
  EXPECT_EQ(tables->children[1].name, "Query");
  EXPECT_EQ(Attr(&tables->children[1], "name"), "q");
  const cv::XmlNode *select = tables->children[1].Child("Select");
  ASSERT_NE(select, nullptr);
  // The statement runs again as typed and makes the same query.
  EXPECT_EQ(select->text.rfind("Select ", 0), 0u) << select->text;
  // The query is closed first, so the q found at the end can only come from running the saved
  // statement again.
  ASSERT_EQ(RunStatement("Close Table q"), 1);
  ASSERT_EQ(RunStatement(select->text), 1) << select->text;
  EXPECT_NE(select->text.find("fips < 10"), std::string::npos) << select->text;
  EXPECT_NE(cv::FindTable("q"), nullptr);
}

}  // namespace cws_map_writer_test
}  // namespace
