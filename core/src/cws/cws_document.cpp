// The CWS document as elements. The document's form:
//
//   <CorvaneWorkspace version="1" defaultMap="Map7">
//     <Tables> <Table name file readOnly kind/> <Query name readOnly><Select>...</Select></Query> </Tables>
//     <Maps>
//       <Map name title>
//         <WindowSize/> <View/> <CoordSys/> <PreserveMode/> <ImageReprojection/>
//         <Layers> <Layer item table> <ZoomRange/> <Table/> <StyleSet/> <RangesTheme/>... </Layer> </Layers>
//         <LabelGroup kind="overlap|exclusive" name visible> <LabelLayer table max>...</LabelLayer> </LabelGroup>
//         <GraduatedTheme/> <BarTheme/> <PieTheme/>
//         <Legends> <ThemeLegend/> <ChartThemeLegend/> </Legends>
//         <LayerControl committed> <Item layer selectable editable/> </LayerControl>
//       </Map>
//     </Maps>
//   </CorvaneWorkspace>
#include "cws/cws_document.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/charset.h"
#include "foundation/file_replacement.h"
#include "platform/xml/xml_tree.h"
#include "foundation/units.h"

namespace cv {

// Builds a workspace as an XML tree in memory and writes it out as one text when Save is called.
// The document hands out small writer objects, each holding a raw pointer to its own element in
// that tree, and their methods add child elements or set attributes on it. Nearly all of them
// first pass through Own or Add, which refuse when the object was ended or the operation was
// marked to fail. Several objects remember the element added last, so detail calls such as range
// styles or edited labels must follow the call that opened their parent. The tree belongs to the
// document, so no writer object may be used after the document is destroyed.
int SetCwsNumber(XmlElement *element, const char *name, double value) {
  char text[40];
  // The shortest of 15 and 17 digits that reads back as the same number; -0 is 0.
  if (value == 0) value = 0;
  std::snprintf(text, sizeof text, "%.15g", value);
  // Reading the text back decides the precision: 0.1 survives as "0.1", while one third printed as
  // 0.333333333333333 reads back as a different double and is printed again as
  // 0.33333333333333331. 17 digits are enough to restore any finite double.
  if (std::strtod(text, nullptr) != value) std::snprintf(text, sizeof text, "%.17g", value);
  return SetXmlAttribute(element, name, text);
}

// The long long parameter takes both int and 32-bit unsigned arguments without changing their
// value, so a colour of 0xFFFFFFFF is written as 4294967295 and not as -1. The longest result, 20
// characters with the sign, fits the buffer.
int SetCwsInt(XmlElement *element, const char *name, long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  return SetXmlAttribute(element, name, text);
}

// A null text is written as an empty attribute, not left out. Callers for which absent and empty
// differ, such as the label setters, must test for null before calling this.
int SetCwsText(XmlElement *element, const char *name, const char *systemText) {
  return SetXmlAttribute(element, name, SystemToUtf8(systemText ? systemText : "").c_str());
}

// Like its siblings it passes on the int from SetXmlAttribute, and callers chain these results
// with &&, so nonzero counts as done.
int SetCwsFlag(XmlElement *element, const char *name, bool value) {
  return SetXmlAttribute(element, name, value ? "1" : "0");
}

namespace {

void SetUnits(XmlElement *e, int units) {
  // Starting from an empty string means the units attribute still gets a valid, empty text if
  // UnitKeyword puts nothing in the buffer.
  char keyword[32] = "";
  UnitKeyword(units, keyword, sizeof keyword);
  SetCwsText(e, "units", keyword);
}

}  // namespace

// ---- Shared ----

XmlElement *CwsObject::Own(const char *operation) {
  // The order of the tests matters: document_ must be known to be non-null before MayRun is called
  // on it. The operation string is matched literally against the names given to FailOperation, so
  // changing one of these strings also changes which name makes the call fail.
  if (ended_ || !element_ || !document_ || !document_->MayRun(operation)) return nullptr;
  return element_;
}

XmlElement *CwsObject::Add(const char *operation, const char *name) {
  // Since the check comes before the element is made, a refused operation leaves no trace in the
  // tree. Each successful call asks for a new child, so setters built on Add are meant to be
  // called once per object.
  XmlElement *own = Own(operation);
  return own ? AddXmlElement(own, name) : nullptr;
}

// The last two parameters are accepted but not written. The result tells only that the ZoomRange
// element was made; the results of the single attributes are not looked at.
bool CwsObject::SetZoomRange(bool shown, bool zoomMode, double minimum, double maximum, int units, int, int) {
  XmlElement *e = Add("SetZoomRange", "ZoomRange");
  if (!e) return false;
  SetCwsFlag(e, "shown", shown);
  SetCwsFlag(e, "zoomLayering", zoomMode);
  SetCwsNumber(e, "min", minimum);
  SetCwsNumber(e, "max", maximum);
  SetUnits(e, units);
  return true;
}

bool CwsObject::SetVisible(bool visible) {
  // Uses Own because visibility is an attribute of the object's own element, whereas the zoom
  // range is a child element.
  XmlElement *e = Own("SetVisible");
  return e && SetCwsFlag(e, "visible", visible);
}

// ---- Style sets ----

bool CwsStyleSet::SetLinePen(const CwsPen &pen) {
  // The pattern for all style setters here: Add makes the element, the matching Write function
  // fills it, and the answer reports only whether the element exists, since the Write call gives
  // no result that is checked.
  XmlElement *e = Add("SetLinePen", "LinePen");
  if (e) WriteCwsPen(e, pen);
  return e != nullptr;
}
bool CwsStyleSet::SetPen(const CwsPen &pen) {
  XmlElement *e = Add("SetPen", "Pen");
  if (e) WriteCwsPen(e, pen);
  return e != nullptr;
}
bool CwsStyleSet::SetBrush(const CwsBrush &brush) {
  XmlElement *e = Add("SetBrush", "Brush");
  if (e) WriteCwsBrush(e, brush);
  return e != nullptr;
}
bool CwsStyleSet::SetFontSymbol(const CwsFontSymbol &symbol) {
  // Font, bitmap and vector symbols all go into an element named Symbol, so the element name does
  // not tell the kinds apart; only the operation name and the Write function differ.
  XmlElement *e = Add("SetFontSymbol", "Symbol");
  if (e) WriteCwsFontSymbol(e, symbol);
  return e != nullptr;
}
bool CwsStyleSet::SetBitmapSymbol(const CwsBitmapSymbol &symbol) {
  XmlElement *e = Add("SetBitmapSymbol", "Symbol");
  if (e) WriteCwsBitmapSymbol(e, symbol);
  return e != nullptr;
}
bool CwsStyleSet::SetVectorSymbol(const CwsVectorSymbol &symbol) {
  XmlElement *e = Add("SetVectorSymbol", "Symbol");
  if (e) WriteCwsVectorSymbol(e, symbol);
  return e != nullptr;
}
bool CwsStyleSet::SetFont(const CwsFont &font) {
  XmlElement *e = Add("SetFont", "Font");
  if (e) WriteCwsFont(e, font);
  return e != nullptr;
}
bool CwsStyleSet::SetRasterDisplay(bool grayscale, bool transparent, std::uint32_t colour, int alpha,
                                   int contrast, int brightness) {
  XmlElement *e = Add("SetRasterDisplay", "RasterDisplay");
  if (!e) return false;
  SetCwsFlag(e, "grayscale", grayscale);
  SetCwsFlag(e, "transparent", transparent);
  // The colour is unsigned and is widened before printing, so one with its top bit set stays
  // positive: 0xFF0000FF is written as 4278190335.
  SetCwsInt(e, "transparentColour", colour);
  SetCwsInt(e, "alpha", alpha);
  SetCwsInt(e, "contrast", contrast);
  SetCwsInt(e, "brightness", brightness);
  return true;
}
bool CwsStyleSet::SetGridDisplay(bool grayscale, int alpha, int contrast, int brightness) {
  XmlElement *e = Add("SetGridDisplay", "GridDisplay");
  if (!e) return false;
  SetCwsFlag(e, "grayscale", grayscale);
  SetCwsInt(e, "alpha", alpha);
  SetCwsInt(e, "contrast", contrast);
  SetCwsInt(e, "brightness", brightness);
  return true;
}

// ---- Themes ----

bool CwsTheme::SetThemeId(const char *id) {
  XmlElement *e = Own("SetThemeId");
  return e && SetCwsText(e, "id", id);
}
bool CwsTheme::SetTable(const char *table) {
  XmlElement *e = Own("SetTable");
  return e && SetCwsText(e, "table", table);
}
bool CwsTheme::SetThemeHeader(const char *kind, const char *expression, int valueKind, bool singleColumn,
                              bool round, double roundBy) {
  // The header is a child of the theme, while the style mask, id, table and range mode are
  // attributes of the theme element itself. The dot density and graduated setters use the same
  // element name, Header, with fewer attributes.
  XmlElement *e = Add("SetThemeHeader", "Header");
  if (!e) return false;
  SetCwsText(e, "kind", kind);
  SetCwsText(e, "expression", expression);
  SetCwsInt(e, "valueKind", valueKind);
  SetCwsFlag(e, "singleColumn", singleColumn);
  SetCwsFlag(e, "round", round);
  SetCwsNumber(e, "roundBy", roundBy);
  return true;
}
bool CwsTheme::SetStyleMask(int mask) {
  XmlElement *e = Own("SetStyleMask");
  return e && SetCwsInt(e, "styleMask", mask);
}
bool CwsTheme::SetModelPen(const CwsPen &pen) {
  XmlElement *e = Add("SetModelPen", "ModelPen");
  if (e) WriteCwsPen(e, pen);
  return e != nullptr;
}
bool CwsTheme::SetModelBrush(const CwsBrush &brush) {
  XmlElement *e = Add("SetModelBrush", "ModelBrush");
  if (e) WriteCwsBrush(e, brush);
  return e != nullptr;
}
bool CwsTheme::SetModelFontSymbol(const CwsFontSymbol &symbol) {
  XmlElement *e = Add("SetModelFontSymbol", "ModelSymbol");
  if (e) WriteCwsFontSymbol(e, symbol);
  return e != nullptr;
}
bool CwsTheme::SetModelBitmapSymbol(const CwsBitmapSymbol &symbol) {
  XmlElement *e = Add("SetModelBitmapSymbol", "ModelSymbol");
  if (e) WriteCwsBitmapSymbol(e, symbol);
  return e != nullptr;
}
bool CwsTheme::SetModelVectorSymbol(const CwsVectorSymbol &symbol) {
  XmlElement *e = Add("SetModelVectorSymbol", "ModelSymbol");
  if (e) WriteCwsVectorSymbol(e, symbol);
  return e != nullptr;
}
bool CwsTheme::AddRange(const char *from, const char *to, bool allOthers) {
  // For the catch-all class the element is AllOthers and the from and to texts are ignored, so
  // they may be null. AddRange("0", "10", false) gives a Range with from="0" and to="10"; with
  // true as the last argument it gives a bare AllOthers.
  XmlElement *e = Add("AddRange", allOthers ? "AllOthers" : "Range");
  if (!e) return false;
  if (!allOthers) {
    SetCwsText(e, "from", from);
    SetCwsText(e, "to", to);
  }
  // From here on the SetRange style calls go to this element, until the next AddRange, AddValue or
  // AddSeries. It is set only on success, so after a false answer the earlier element is still the
  // target and the caller must not go on to style the refused one.
  lastRange_ = e;
  return true;
}
bool CwsTheme::AddValue(const char *value, bool allOthers) {
  XmlElement *e = Add("AddValue", allOthers ? "AllOthers" : "Value");
  if (!e) return false;
  if (!allOthers) SetCwsText(e, "value", value);
  // Values share the pointer with ranges, which is why the SetRange style calls serve individual
  // values as well.
  lastRange_ = e;
  return true;
}

namespace {
// Accepts null so that a style given before any range, value or series ends as a plain false in
// the caller.
XmlElement *RangeChild(XmlElement *range, const char *name) { return range ? AddXmlElement(range, name) : nullptr; }
}  // namespace

bool CwsTheme::SetRangeLinePen(const CwsPen &pen) {
  // Own is tested before lastRange_ is used, so an ended theme refuses even though the pointer is
  // still set. The pen becomes a child of the range, whereas SetModelPen puts its pen directly
  // under the theme.
  XmlElement *e = Own("SetRangeLinePen") ? RangeChild(lastRange_, "LinePen") : nullptr;
  if (e) WriteCwsPen(e, pen);
  return e != nullptr;
}
bool CwsTheme::SetRangePen(const CwsPen &pen) {
  XmlElement *e = Own("SetRangePen") ? RangeChild(lastRange_, "Pen") : nullptr;
  if (e) WriteCwsPen(e, pen);
  return e != nullptr;
}
bool CwsTheme::SetRangeBrush(const CwsBrush &brush) {
  XmlElement *e = Own("SetRangeBrush") ? RangeChild(lastRange_, "Brush") : nullptr;
  if (e) WriteCwsBrush(e, brush);
  return e != nullptr;
}
bool CwsTheme::SetRangeFontSymbol(const CwsFontSymbol &symbol) {
  XmlElement *e = Own("SetRangeFontSymbol") ? RangeChild(lastRange_, "Symbol") : nullptr;
  if (e) WriteCwsFontSymbol(e, symbol);
  return e != nullptr;
}
bool CwsTheme::SetRangeBitmapSymbol(const CwsBitmapSymbol &symbol) {
  XmlElement *e = Own("SetRangeBitmapSymbol") ? RangeChild(lastRange_, "Symbol") : nullptr;
  if (e) WriteCwsBitmapSymbol(e, symbol);
  return e != nullptr;
}
bool CwsTheme::SetRangeVectorSymbol(const CwsVectorSymbol &symbol) {
  XmlElement *e = Own("SetRangeVectorSymbol") ? RangeChild(lastRange_, "Symbol") : nullptr;
  if (e) WriteCwsVectorSymbol(e, symbol);
  return e != nullptr;
}
bool CwsTheme::SetRangeLabel(int index, const char *label, bool shown) {
  // The label hangs under the theme and finds its range by index, so unlike the range styles it
  // does not depend on which range was added last.
  XmlElement *e = Add("SetRangeLabel", "RangeLabel");
  if (!e) return false;
  SetCwsInt(e, "index", index);
  // With a null label the text attribute is left out, while an empty label writes text="". The two
  // cases stay distinct in the file.
  if (label) SetCwsText(e, "text", label);
  SetCwsFlag(e, "shown", shown);
  return true;
}
bool CwsTheme::SetRangeModeOn() {
  XmlElement *e = Own("SetRangeModeOn");
  // The flag can only be switched on; a theme for which this was not called has no rangeMode
  // attribute at all, not one with the value 0.
  return e && SetCwsFlag(e, "rangeMode", true);
}
bool CwsTheme::SetSecondExpression(const char *expression, int valueKind, bool singleColumn) {
  XmlElement *e = Add("SetSecondExpression", "SecondExpression");
  if (!e) return false;
  SetCwsText(e, "expression", expression);
  SetCwsInt(e, "valueKind", valueKind);
  SetCwsFlag(e, "singleColumn", singleColumn);
  return true;
}
bool CwsTheme::SetSpreadChoice(int choice) {
  XmlElement *e = Add("SetSpreadChoice", "Spread");
  return e && SetCwsInt(e, "choice", choice);
}
bool CwsTheme::SetColourSpread(int value) {
  XmlElement *e = Add("SetColourSpread", "ColourSpread");
  return e && SetCwsInt(e, "value", value);
}
bool CwsTheme::SetInflection(std::int32_t value, std::uint32_t colour) {
  XmlElement *e = Add("SetInflection", "Inflection");
  if (!e) return false;
  // The value is signed and may be written as a negative number; the colour below is unsigned and
  // cannot be.
  SetCwsInt(e, "value", value);
  SetCwsInt(e, "colour", colour);
  return true;
}
bool CwsTheme::SetSizeSpread(int value) {
  XmlElement *e = Add("SetSizeSpread", "SizeSpread");
  return e && SetCwsInt(e, "value", value);
}
bool CwsTheme::SetDotHeader(const char *kind, const char *expression, bool singleColumn, bool round,
                            double roundBy) {
  XmlElement *e = Add("SetDotHeader", "Header");
  if (!e) return false;
  SetCwsText(e, "kind", kind);
  SetCwsText(e, "expression", expression);
  SetCwsFlag(e, "singleColumn", singleColumn);
  SetCwsFlag(e, "round", round);
  SetCwsNumber(e, "roundBy", roundBy);
  return true;
}
bool CwsTheme::SetDotValue(double value) {
  XmlElement *e = Add("SetDotValue", "DotValue");
  return e && SetCwsNumber(e, "value", value);
}
bool CwsTheme::SetDotSymbol(const CwsVectorSymbol &symbol) {
  XmlElement *e = Add("SetDotSymbol", "DotSymbol");
  if (e) WriteCwsVectorSymbol(e, symbol);
  return e != nullptr;
}
bool CwsTheme::SetDotLabel(const char *label, bool shown) {
  XmlElement *e = Add("SetDotLabel", "DotLabel");
  if (!e) return false;
  if (label) SetCwsText(e, "text", label);
  SetCwsFlag(e, "shown", shown);
  return true;
}
bool CwsTheme::SetSizing(double size, double atValue) {
  XmlElement *e = Add("SetSizing", "Sizing");
  if (!e) return false;
  SetCwsNumber(e, "size", size);
  SetCwsNumber(e, "atValue", atValue);
  return true;
}
bool CwsTheme::SetGraduation(int method) {
  XmlElement *e = Add("SetGraduation", "Graduation");
  return e && SetCwsInt(e, "method", method);
}
bool CwsTheme::SetGradSymbol(bool positive, const CwsVectorSymbol *vector, const CwsFontSymbol *font,
                             const CwsBitmapSymbol *bitmap) {
  // The first non-null pointer in the order vector, font, bitmap decides both the operation name
  // and what is written below, so the two choices must keep the same order. If all three are null,
  // the call runs as SetGradBitmapSymbol and the element carries only the positive flag.
  const char *operation = vector ? "SetGradVectorSymbol" : font ? "SetGradFontSymbol" : "SetGradBitmapSymbol";
  XmlElement *e = Add(operation, "GradSymbol");
  if (!e) return false;
  SetCwsFlag(e, "positive", positive);
  if (vector) WriteCwsVectorSymbol(e, *vector);
  else if (font) WriteCwsFontSymbol(e, *font);
  else if (bitmap) WriteCwsBitmapSymbol(e, *bitmap);
  return true;
}
bool CwsTheme::SetGradHeader(const char *expression, bool singleColumn, bool round, double roundBy) {
  XmlElement *e = Add("SetGradHeader", "Header");
  if (!e) return false;
  SetCwsText(e, "expression", expression);
  SetCwsFlag(e, "singleColumn", singleColumn);
  SetCwsFlag(e, "round", round);
  SetCwsNumber(e, "roundBy", roundBy);
  return true;
}
bool CwsTheme::SetGradLabel(int item, const char *label, bool shown) {
  XmlElement *e = Add("SetGradLabel", "GradLabel");
  if (!e) return false;
  SetCwsInt(e, "item", item);
  if (label) SetCwsText(e, "text", label);
  SetCwsFlag(e, "shown", shown);
  return true;
}
bool CwsTheme::SetChartDimensions(double first, double second, int units) {
  XmlElement *e = Add("SetChartDimensions", "ChartDimensions");
  if (!e) return false;
  SetCwsNumber(e, "first", first);
  SetCwsNumber(e, "second", second);
  SetUnits(e, units);
  return true;
}
bool CwsTheme::SetBarLayout(bool stacked, bool graduated, bool normalized, int horizontal, int vertical) {
  XmlElement *e = Add("SetBarLayout", "BarLayout");
  if (!e) return false;
  SetCwsFlag(e, "stacked", stacked);
  SetCwsFlag(e, "graduated", graduated);
  SetCwsFlag(e, "normalized", normalized);
  SetCwsInt(e, "horizontal", horizontal);
  SetCwsInt(e, "vertical", vertical);
  return true;
}
bool CwsTheme::SetBarFramePen(const CwsPen &pen) {
  XmlElement *e = Add("SetBarFramePen", "FramePen");
  if (e) WriteCwsPen(e, pen);
  return e != nullptr;
}
bool CwsTheme::SetBarFrameBrush(bool frame, const CwsBrush &brush) {
  XmlElement *e = Add("SetBarFrameBrush", "FrameBrush");
  if (!e) return false;
  SetCwsFlag(e, "frame", frame);
  // The frame flag and the brush share one element, and the brush is written even when frame is
  // false.
  WriteCwsBrush(e, brush);
  return true;
}
bool CwsTheme::SetPieLayout(bool graduated, bool halfPie, bool clockwise, double startAngle, int horizontal,
                            int vertical) {
  XmlElement *e = Add("SetPieLayout", "PieLayout");
  if (!e) return false;
  SetCwsFlag(e, "graduated", graduated);
  SetCwsFlag(e, "halfPie", halfPie);
  SetCwsFlag(e, "clockwise", clockwise);
  SetCwsNumber(e, "startAngle", startAngle);
  SetCwsInt(e, "horizontal", horizontal);
  SetCwsInt(e, "vertical", vertical);
  return true;
}
bool CwsTheme::AddSeries(int index, const char *expression, bool singleColumn, bool round, double roundBy) {
  XmlElement *e = Add("AddSeries", "Series");
  if (!e) return false;
  SetCwsInt(e, "index", index);
  SetCwsText(e, "expression", expression);
  SetCwsFlag(e, "singleColumn", singleColumn);
  SetCwsFlag(e, "round", round);
  SetCwsNumber(e, "roundBy", roundBy);
  // A series takes over the pointer used for ranges, so the series style calls below reach it
  // through the same RangeChild helper.
  lastRange_ = e;
  return true;
}
bool CwsTheme::SetSeriesBrush(int, const CwsBrush &brush) {
  // The index parameter is unnamed and plays no part: the brush goes to the series added last.
  // Call this after its own AddSeries and before the next one.
  XmlElement *e = Own("SetSeriesBrush") ? RangeChild(lastRange_, "Brush") : nullptr;
  if (e) WriteCwsBrush(e, brush);
  return e != nullptr;
}
bool CwsTheme::SetSeriesStyle(int, const CwsBrush &brush, const CwsPen &pen) {
  if (!Own("SetSeriesStyle")) return false;
  // Both elements are asked for before either is filled. With no series added yet both are null,
  // and the answer is false.
  XmlElement *b = RangeChild(lastRange_, "Brush");
  XmlElement *p = RangeChild(lastRange_, "Pen");
  if (!b || !p) return false;
  WriteCwsBrush(b, brush);
  WriteCwsPen(p, pen);
  return true;
}
bool CwsTheme::SetSeriesLabel(int index, const char *label, bool shown) {
  XmlElement *e = Add("SetSeriesLabel", "SeriesLabel");
  if (!e) return false;
  // Here the index does count, since the label is a child of the theme and not of the series, so
  // labels may come after all the series.
  SetCwsInt(e, "index", index);
  if (label) SetCwsText(e, "text", label);
  SetCwsFlag(e, "shown", shown);
  return true;
}

// ---- Label groups ----

bool CwsLabelGroup::AddLabelLayer(const char *table, std::uint32_t maximum) {
  XmlElement *e = Add("AddLabelLayer", "LabelLayer");
  if (!e) return false;
  SetCwsText(e, "table", table);
  // Exactly this value is left out, so a LabelLayer without max means 0x7fffffff. Any other value
  // is written, 0 included: 25 gives max="25".
  if (maximum != 0x7fffffffu) SetCwsInt(e, "max", maximum);
  layer_ = e;
  // Clearing the deeper pointers keeps edited labels of the previous layer from receiving anything
  // more. Edited label calls on the new layer answer false until NameEditedLabels is called for
  // it.
  edited_ = label_ = placement_ = nullptr;
  return true;
}
bool CwsLabelGroup::SetLabelTable(const char *table) {
  // The pattern for the label settings: they go under the layer opened last by AddLabelLayer, not
  // under the group, and answer false when no layer is open.
  if (!Own("SetLabelTable") || !layer_) return false;
  XmlElement *e = AddXmlElement(layer_, "Table");
  return e && SetCwsText(e, "name", table);
}
bool CwsLabelGroup::SetLabelZoomRange(bool shown, bool zoomMode, double minimum, double maximum, int units) {
  // Runs under the name SetZoomRange, the same as the inherited method, so
  // FailOperation("SetZoomRange") stops both. The inherited method puts its range on the group
  // itself, this one on the current label layer.
  if (!Own("SetZoomRange") || !layer_) return false;
  XmlElement *e = AddXmlElement(layer_, "ZoomRange");
  if (!e) return false;
  SetCwsFlag(e, "shown", shown);
  SetCwsFlag(e, "zoomLayering", zoomMode);
  SetCwsNumber(e, "min", minimum);
  SetCwsNumber(e, "max", maximum);
  SetUnits(e, units);
  return true;
}
bool CwsLabelGroup::SetLabelRules(bool automatic, bool overlap, bool duplicates, bool partialSegments) {
  if (!Own("SetLabelRules") || !layer_) return false;
  XmlElement *e = AddXmlElement(layer_, "Rules");
  if (!e) return false;
  SetCwsFlag(e, "auto", automatic);
  SetCwsFlag(e, "overlap", overlap);
  SetCwsFlag(e, "duplicates", duplicates);
  SetCwsFlag(e, "partialSegments", partialSegments);
  return true;
}
bool CwsLabelGroup::SetLabelFont(const CwsFont &font, const char *expression, bool singleColumn) {
  if (!Own("SetLabelFont") || !layer_) return false;
  XmlElement *e = AddXmlElement(layer_, "Font");
  if (!e) return false;
  WriteCwsFont(e, font);
  SetCwsText(e, "expression", expression);
  SetCwsFlag(e, "singleColumn", singleColumn);
  return true;
}
bool CwsLabelGroup::SetLabelLine(const char *kind, const CwsPen &pen) {
  if (!Own("SetLabelLine") || !layer_) return false;
  XmlElement *e = AddXmlElement(layer_, "Line");
  if (!e) return false;
  SetCwsText(e, "kind", kind);
  WriteCwsPen(e, pen);
  return true;
}
bool CwsLabelGroup::SetLabelPosition(int position, int offsetX, int offsetY, int orientation, double angle) {
  if (!Own("SetLabelPosition") || !layer_) return false;
  XmlElement *e = AddXmlElement(layer_, "Position");
  if (!e) return false;
  SetCwsInt(e, "position", position);
  SetCwsInt(e, "offsetX", offsetX);
  SetCwsInt(e, "offsetY", offsetY);
  SetCwsInt(e, "orientation", orientation);
  SetCwsNumber(e, "angle", angle);
  return true;
}
// Writes nothing and keeps the layer open; it only answers whether a layer is there to close.
// NameEditedLabels can therefore still follow it.
bool CwsLabelGroup::CloseLabelSettings() { return Own("CloseLabelSettings") && layer_; }
bool CwsLabelGroup::NameEditedLabels(const char *name) {
  if (!Own("NameEditedLabels") || !layer_) return false;
  // Opens the container for the layer's edited labels. SetEditedLabelKey needs it, so this call
  // must come before the first edited label.
  edited_ = AddXmlElement(layer_, "EditedLabels");
  return edited_ && SetCwsText(edited_, "name", name);
}
// Only a check that NameEditedLabels succeeded; it changes neither the tree nor the object.
bool CwsLabelGroup::BeginEditedLabels() { return Own("BeginEditedLabels") && edited_; }
bool CwsLabelGroup::SetEditedLabelKey(const char *name, const char *key) {
  if (!Own("SetEditedLabelKey") || !edited_) return false;
  // Each call opens a new edited label, and the font, line, anchor and placement calls go to it
  // until EndEditedLabel or the next key.
  label_ = AddXmlElement(edited_, "EditedLabel");
  // The placement belongs to the label before, so it is dropped here; without this, a position
  // given for the new label would land on the old one.
  placement_ = nullptr;
  if (!label_) return false;
  SetCwsText(label_, "keyName", name);
  SetCwsText(label_, "key", key);
  return true;
}
bool CwsLabelGroup::SetEditedLabelFont(const CwsFont &font, const char *text) {
  if (!Own("SetEditedLabelFont") || !label_) return false;
  XmlElement *e = AddXmlElement(label_, "Font");
  if (!e) return false;
  WriteCwsFont(e, font);
  // The text is an attribute of the Font element beside the font's own, and is left out when null.
  if (text) SetCwsText(e, "text", text);
  return true;
}
bool CwsLabelGroup::SetEditedLabelLine(bool shown, const char *kind, const CwsPen &pen) {
  if (!Own("SetEditedLabelLine") || !label_) return false;
  XmlElement *e = AddXmlElement(label_, "Line");
  if (!e) return false;
  SetCwsFlag(e, "shown", shown);
  SetCwsText(e, "kind", kind);
  WriteCwsPen(e, pen);
  return true;
}
bool CwsLabelGroup::SetEditedLabelAnchor(const char *coordSys, double x, double y) {
  if (!Own("SetEditedLabelAnchor") || !label_) return false;
  XmlElement *e = AddXmlElement(label_, "Anchor");
  if (!e) return false;
  SetCwsText(e, "coordSys", coordSys);
  SetCwsNumber(e, "x", x);
  SetCwsNumber(e, "y", y);
  return true;
}
bool CwsLabelGroup::BeginEditedLabelPlacement() {
  if (!Own("BeginEditedLabelPlacement") || !label_) return false;
  // Position, offset, angle and follow path are attributes of this one element, so they answer
  // false until it has been opened for the current label.
  placement_ = AddXmlElement(label_, "Placement");
  return placement_ != nullptr;
}
bool CwsLabelGroup::SetEditedLabelPosition(int position) {
  return Own("SetEditedLabelPosition") && placement_ && SetCwsInt(placement_, "position", position);
}
bool CwsLabelGroup::SetEditedLabelOffset(int offsetX, int offsetY) {
  // The two offsets are written left to right and the chain stops at the first failure, so offsetY
  // is not tried when offsetX fails.
  return Own("SetEditedLabelOffset") && placement_ && SetCwsInt(placement_, "offsetX", offsetX) &&
         SetCwsInt(placement_, "offsetY", offsetY);
}
bool CwsLabelGroup::SetEditedLabelAngle(double degrees) {
  return Own("SetEditedLabelAngle") && placement_ && SetCwsNumber(placement_, "angle", degrees);
}
bool CwsLabelGroup::SetEditedLabelFollowPath(int value) {
  return Own("SetEditedLabelFollowPath") && placement_ && SetCwsInt(placement_, "followPath", value);
}
bool CwsLabelGroup::EndEditedLabel() {
  // The answer is taken before the pointers are cleared, or it would always be false. They are
  // cleared even when the operation is refused, while edited_ stays, so the next SetEditedLabelKey
  // can add another label to the same container.
  const bool ok = Own("EndEditedLabel") && label_;
  label_ = placement_ = nullptr;
  return ok;
}

// ---- Legends and layer control ----

bool CwsLegend::SetLegendTheme(const char *themeId, bool displayed, bool, bool styled, bool b) {
  // Works on the legend's own element, where the titles and fonts further down are children. The
  // unnamed third parameter is not written; the last one is kept as the flag64 attribute.
  XmlElement *e = Own("SetLegendTheme");
  if (!e) return false;
  SetCwsText(e, "theme", themeId);
  SetCwsFlag(e, "displayed", displayed);
  SetCwsFlag(e, "styled", styled);
  SetCwsFlag(e, "flag64", b);
  return true;
}
bool CwsLegend::SetLegendOption(bool counts, int) {
  // Only the counts flag is kept; the second argument is accepted but not written.
  XmlElement *e = Own("SetLegendOption");
  return e && SetCwsFlag(e, "counts", counts);
}
bool CwsLegend::SetLegendTitle(const char *text, const CwsFont &font) {
  XmlElement *e = Add("SetLegendTitle", "Title");
  if (!e) return false;
  SetCwsText(e, "text", text);
  WriteCwsFont(e, font);
  return true;
}
bool CwsLegend::SetLegendSubtitle(const char *text, const CwsFont &font) {
  XmlElement *e = Add("SetLegendSubtitle", "Subtitle");
  if (!e) return false;
  SetCwsText(e, "text", text);
  WriteCwsFont(e, font);
  return true;
}
bool CwsLegend::SetLegendBodyFont(const CwsFont &font) {
  XmlElement *e = Add("SetLegendBodyFont", "BodyFont");
  if (e) WriteCwsFont(e, font);
  return e != nullptr;
}
bool CwsLegend::SetLegendPosition(double x, double y) {
  XmlElement *e = Add("SetLegendPosition", "Position");
  if (!e) return false;
  SetCwsNumber(e, "x", x);
  SetCwsNumber(e, "y", y);
  return true;
}

bool CwsLayerControl::SetItemSelectable(int item, bool selectable) {
  XmlElement *e = Add("SetItemSelectable", "Item");
  if (!e) return false;
  SetCwsInt(e, "layer", item);
  SetCwsFlag(e, "selectable", selectable);
  // Remembered so that SetItemEditable can complete this same element. SetItemSelectable(3, true)
  // followed by SetItemEditable(3, false) gives one Item with layer="3", selectable="1" and
  // editable="0".
  last_ = e;
  return true;
}
bool CwsLayerControl::SetItemEditable(int item, bool editable) {
  // The item number is not compared with the one in last_: the flag goes to the item opened last,
  // so the two calls must come in pairs for each layer.
  if (!Own("SetItemEditable") || !last_) return false;
  (void)item;
  return SetCwsFlag(last_, "editable", editable);
}
bool CwsLayerControl::Commit() {
  XmlElement *e = Own("Commit");
  // Marks the control as complete with an attribute that is absent until then. It does not end the
  // object; End does that.
  return e && SetCwsFlag(e, "committed", true);
}

// ---- Layers ----

bool CwsLayer::SetTable(const char *table) {
  // This makes a Table child under the layer, separate from the table attribute that
  // CwsMap::AddLayer already wrote on the Layer element.
  XmlElement *e = Add("SetTable", "Table");
  return e && SetCwsText(e, "name", table);
}

namespace {
template <class T>
bool Make(CwsDocument *document, XmlElement *e, const char *name, std::unique_ptr<T> *out) {
  // Callers pass the result of Add straight in, so a refused operation arrives here as null and
  // leaves *out as it was.
  if (!e) return false;
  if (name) SetCwsText(e, "name", name);
  // The new object only borrows the element, which stays in the document's tree, so destroying the
  // object removes nothing from the file. An object already held by *out is destroyed here. With
  // nothrow, a lack of memory gives false and an empty *out.
  out->reset(new (std::nothrow) T(document, e));
  return *out != nullptr;
}
}  // namespace

bool CwsLayer::AddStyleSet(std::unique_ptr<CwsStyleSet> *out, const char *name) {
  return Make(document_, Add("AddStyleSet", "StyleSet"), name, out);
}
bool CwsLayer::AddRangesTheme(std::unique_ptr<CwsTheme> *out, const char *name) {
  return Make(document_, Add("AddRangesTheme", "RangesTheme"), name, out);
}
bool CwsLayer::AddValuesTheme(std::unique_ptr<CwsTheme> *out, const char *name) {
  return Make(document_, Add("AddValuesTheme", "ValuesTheme"), name, out);
}
bool CwsLayer::AddDotDensityTheme(std::unique_ptr<CwsTheme> *out, const char *name) {
  return Make(document_, Add("AddDotDensityTheme", "DotDensityTheme"), name, out);
}

// ---- Maps ----

bool CwsMap::SetWindowSize(int width, int height) {
  XmlElement *e = Add("SetWindowSize", "WindowSize");
  if (!e) return false;
  SetCwsInt(e, "width", width);
  SetCwsInt(e, "height", height);
  return true;
}
bool CwsMap::SetView(int units, const char *coordSys, double zoom, double x, double y) {
  XmlElement *e = Add("SetView", "View");
  if (!e) return false;
  SetUnits(e, units);
  SetCwsText(e, "coordSys", coordSys);
  SetCwsNumber(e, "zoom", zoom);
  SetCwsNumber(e, "centerX", x);
  SetCwsNumber(e, "centerY", y);
  return true;
}
bool CwsMap::SetCoordSys(const char *coordSys) {
  XmlElement *e = Add("SetCoordSys", "CoordSys");
  return e && SetCwsText(e, "code", coordSys);
}
bool CwsMap::SetPreserveMode(int mode) {
  XmlElement *e = Add("SetPreserveMode", "PreserveMode");
  return e && SetCwsInt(e, "value", mode);
}
bool CwsMap::SetImageReprojection(int mode, int resampling, int, int, int, int) {
  XmlElement *e = Add("SetImageReprojection", "ImageReprojection");
  if (!e) return false;
  SetCwsInt(e, "mode", mode);
  SetCwsInt(e, "resampling", resampling);
  return true;
}
XmlElement *CwsMap::Layers() {
  // The container is made on first use and then reused, so a map without layers has no Layers
  // element and one with several has a single one.
  if (!layers_ && element_) layers_ = AddXmlElement(element_, "Layers");
  return layers_;
}
bool CwsMap::AddLayer(std::unique_ptr<CwsLayer> *out, const char *table) {
  // Own comes first so that a refused AddLayer does not create an empty Layers element.
  if (!Own("AddLayer") || !Layers()) return false;
  XmlElement *e = AddXmlElement(layers_, "Layer");
  if (!e) return false;
  // Items count from 1 in the order of adding: the first layer gets 1, the second 2. The number is
  // taken only once the element exists, so a refused call leaves no gap, and the same number is
  // returned by GetItem.
  const int item = ++items_;
  SetCwsInt(e, "item", item);
  SetCwsText(e, "table", table);
  // Built here and not through Make, because the CwsLayer constructor also takes the item number.
  out->reset(new (std::nothrow) CwsLayer(document_, e, item));
  return *out != nullptr;
}
bool CwsMap::AddExclusiveLabelGroup(std::unique_ptr<CwsLabelGroup> *out, const char *name) {
  XmlElement *e = Add("AddExclusiveLabelGroup", "LabelGroup");
  // Both kinds of group use the same element and class; this attribute is what tells them apart.
  // The null test is needed because Make rejects a refused element only afterwards.
  if (e) SetCwsText(e, "kind", "exclusive");
  return Make(document_, e, name, out);
}
bool CwsMap::AddOverlapLabelGroup(std::unique_ptr<CwsLabelGroup> *out, const char *name) {
  XmlElement *e = Add("AddOverlapLabelGroup", "LabelGroup");
  if (e) SetCwsText(e, "kind", "overlap");
  return Make(document_, e, name, out);
}
bool CwsMap::BeginLegends() {
  if (!Own("BeginLegends")) return false;
  // Repeated calls reuse the same container. The two legend calls below do not make it themselves
  // and answer false until this has succeeded.
  if (!legends_) legends_ = AddXmlElement(element_, "Legends");
  return legends_ != nullptr;
}
bool CwsMap::AddGraduatedTheme(std::unique_ptr<CwsTheme> *out, const char *name) {
  return Make(document_, Add("AddGraduatedTheme", "GraduatedTheme"), name, out);
}
bool CwsMap::AddBarTheme(std::unique_ptr<CwsTheme> *out, const char *name, int series) {
  XmlElement *e = Add("AddBarTheme", "BarTheme");
  // The series count is recorded as given; it is not compared with the number of AddSeries calls
  // on the theme.
  if (e) SetCwsInt(e, "series", series);
  return Make(document_, e, name, out);
}
bool CwsMap::AddPieTheme(std::unique_ptr<CwsTheme> *out, const char *name, int series) {
  XmlElement *e = Add("AddPieTheme", "PieTheme");
  if (e) SetCwsInt(e, "series", series);
  return Make(document_, e, name, out);
}
bool CwsMap::AddThemeLegend(std::unique_ptr<CwsLegend> *out) {
  if (!Own("AddThemeLegend") || !legends_) return false;
  // Legends have no name, and the null passed to Make keeps it from writing a name attribute.
  return Make(document_, AddXmlElement(legends_, "ThemeLegend"), nullptr, out);
}
bool CwsMap::AddChartThemeLegend(std::unique_ptr<CwsLegend> *out) {
  if (!Own("AddChartThemeLegend") || !legends_) return false;
  return Make(document_, AddXmlElement(legends_, "ChartThemeLegend"), nullptr, out);
}
bool CwsMap::AddLayerControl(std::unique_ptr<CwsLayerControl> *out) {
  return Make(document_, Add("AddLayerControl", "LayerControl"), nullptr, out);
}

// ---- The document ----

CwsDocument *CwsDocument::Create(const char *path) {
  // A document with no path is refused at once, since Save would have nowhere to write.
  if (!path || !*path) return nullptr;
  auto *d = new (std::nothrow) CwsDocument;
  if (!d) return nullptr;
  d->path_ = path;
  d->tree_ = NewXmlTree("CorvaneWorkspace");
  XmlElement *root = XmlTreeRoot(d->tree_);
  if (root) {
    SetXmlAttribute(root, "version", "1");
    d->tables_ = AddXmlElement(root, "Tables");
    d->maps_ = AddXmlElement(root, "Maps");
  }
  // Both members start as null and are set only when there is a root, so this one test covers a
  // missing root as well as a failed container. Deleting the object also frees whatever tree was
  // made.
  if (!d->tables_ || !d->maps_) {
    delete d;
    return nullptr;
  }
  return d;
}

// The destructor is private, so outside code has to release a document through this function.
// Passing null does nothing.
void CwsDocument::Destroy(CwsDocument *document) { delete document; }

// Frees the whole tree, and with it every element that maps, layers, themes and legends point to.
CwsDocument::~CwsDocument() { FreeXmlTree(&tree_); }

bool CwsDocument::AddTable(const char *path, const char *name, bool readOnly, int kind) {
  if (!MayRun("AddTable")) return false;
  // A table the document already holds (shown by another layer or map) is named once.
  const std::string key = std::string(name ? name : "") + '\n' + (path ? path : "");
  // A repeat counts as done, and the first entry keeps its readOnly and kind whatever the repeat
  // asks for. The same name with another file is a different key and gets an element of its own.
  if (!tableKeys_.insert(key).second) return true;
  XmlElement *e = AddXmlElement(tables_, "Table");
  if (!e) return false;
  SetCwsText(e, "name", name);
  SetCwsText(e, "file", path);
  SetCwsFlag(e, "readOnly", readOnly);
  SetCwsInt(e, "kind", kind);
  return true;
}

bool CwsDocument::AddQuery(const char *name, const char *select, bool readOnly) {
  if (!MayRun("AddQuery")) return false;
  // Queries go into the same Tables container as tables but are not checked for repeats, so each
  // successful call adds one.
  XmlElement *e = AddXmlElement(tables_, "Query");
  if (!e) return false;
  SetCwsText(e, "name", name);
  SetCwsFlag(e, "readOnly", readOnly);
  XmlElement *s = AddXmlElement(e, "Select");
  // The statement is converted to UTF-8 and stored as the text of the Select element, not as an
  // attribute; null gives an empty text.
  return s && AddXmlText(s, SystemToUtf8(select ? select : "").c_str());
}

bool CwsDocument::AddMap(std::unique_ptr<CwsMap> *out, const char *title, const char *name) {
  if (!MayRun("AddMap")) return false;
  XmlElement *e = AddXmlElement(maps_, "Map");
  if (!e) return false;
  SetCwsText(e, "name", name);
  SetCwsText(e, "title", title);
  // The map keeps a pointer to this document for its later checks, so it has to be finished with
  // before Destroy is called.
  out->reset(new (std::nothrow) CwsMap(this, e));
  return *out != nullptr;
}

bool CwsDocument::SetDefaultMap(const char *name) {
  // The name is stored as given and not looked up among the maps, so this may be called before or
  // after the map is added.
  return MayRun("SetDefaultMap") && SetCwsText(XmlTreeRoot(tree_), "defaultMap", name);
}

// Does not ask MayRun, so the text can still be read when Save has been marked to fail.
bool CwsDocument::Text(std::string *out) { return XmlTreeToText(tree_, out) != 0; }

bool CwsDocument::Save() {
  if (!MayRun("Save")) return false;
  std::string text;
  // The target file is not touched until the complete text is in memory, so a failure up to this
  // point leaves it alone. Nothing is cleared from the tree, and the document can be extended and
  // saved again.
  if (!Text(&text)) return false;
  return ReplaceFile(path_.c_str(), text.data(), text.size()) != 0;
}

}  // namespace cv
