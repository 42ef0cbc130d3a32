// The labels of a layer in its label group of the CWS map: the layer's label settings,
// then the labels the user edited, each keyed by its row.
#include "cws/cws_writer.h"

#include <algorithm>
#include <cstdio>

#include "coordsys/coordsys.h"
#include "cws/coordsys_code.h"
#include "language/expressions/expression.h"
#include "windows/map/label_settings.h"
#include "windows/map/layer_styles.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "foundation/units.h"

namespace cv {

namespace {

// Writes one layer's labels into a CWS label group. WriteCwsLabels opens the label layer and sends
// the settings in a fixed run; with no edited labels it closes them, otherwise WriteEditedLabels
// closes them and adds one entry per edit. The layer's settings also fill in the font, pen and
// line type that an edit leaves out. A group call that fails ends the work with false, and what
// was sent before it is not taken back.
constexpr unsigned kResEditedLabels = 3488;

// Without settings, a table or a bound expression the label counts as a single column; otherwise
// the compiled expression is tested for being a lone column reference.
bool SingleColumnLabel(const LayerRecord *layer) {
  LabelSettings *s = layer->labels;
  if (!s || !layer->table) return true;
  const std::uint8_t *code = GetBoundLabelExpression(s, layer->table);
  if (!code) return true;
  void *reference = nullptr;
  std::uint8_t column = 0;
  return GetSingleColumnRef(reinterpret_cast<const ExpressionCode *>(code), &reference, &column) != 0;
}

// Reads layer->labels unchecked, so the caller must have tested it, as WriteCwsLabels does. The
// layer's own expression wins over the default text of its label columns table.
std::string LabelExpression(const LayerRecord *layer) {
  if (!layer->labels->expression.empty()) return layer->labels->expression;
  char text[2048] = "";
  if (layer->table && DefaultLabelExpressionText(LabelColumnsTable(layer), text, sizeof text)) return text;
  return "";
}

bool WriteEditedLabels(CwsLabelGroup *group, const LayerRecord *layer) {
  const LabelSettings *s = layer->labels;
  if (!group->CloseLabelSettings() || !group->NameEditedLabels(LoadResString(kResEditedLabels)) ||
      !group->BeginEditedLabels())
    return false;
  for (const auto &[row, edit] : s->edits) {
    char key[24];
    std::snprintf(key, sizeof key, "%d", static_cast<int>(row));
    if (!group->SetEditedLabelKey("CV_Key", key)) return false;
    // One call carries font and text, so either edit triggers it: a text edit alone goes with the
    // layer's font, a font edit alone passes null for the text.
    if (edit.given & (kLabelEditFont | kLabelEditText)) {
      const std::string text = (edit.given & kLabelEditText) ? QuotedLabelText(edit.text) : std::string();
      if (!group->SetEditedLabelFont(MakeCwsFont((edit.given & kLabelEditFont) ? edit.font : s->font),
                                     (edit.given & kLabelEditText) ? text.c_str() : nullptr))
        return false;
    }
    const PenStyle &pen = (edit.given & kLabelEditPen) ? edit.pen : s->linePen;
    const int kind = (edit.given & kLabelEditLineType) ? edit.lineType : GetLabelLineType(s);
    if (!group->SetEditedLabelLine(kind != 0, CwsLabelLineText(kind), MakeCwsPen(pen))) return false;
    // The anchor is held as integer table coordinates; it is converted through the same system
    // whose code is sent with it, so the two must stay paired.
    if (edit.given & kLabelEditAnchor) {
      char code[300] = "";
      FormatCoordSysCodeText(&layer->tableCs, code, sizeof code, 0);
      DblPoint at{};
      IntPointsToCoords(&edit.anchor, &at, &layer->tableCs, 1);
      if (!group->SetEditedLabelAnchor(code, at.x, at.y)) return false;
    }
    if (edit.given & (kLabelEditPosition | kLabelEditAngle | kLabelEditOffset)) {
      if (!group->BeginEditedLabelPlacement()) return false;
      if ((edit.given & kLabelEditPosition) && !group->SetEditedLabelPosition(edit.position)) return false;
      if ((edit.given & kLabelEditOffset) && !group->SetEditedLabelOffset(edit.offset, edit.offset)) return false;
      // Edited angles are held in tenths: 450 is written as 45.0.
      if ((edit.given & kLabelEditAngle) && !group->SetEditedLabelAngle(edit.angle / 10.0)) return false;
    }
    if (!group->EndEditedLabel()) return false;
  }
  return true;
}

}  // namespace

const char *CwsLabelLineText(int kind) {
  // A simple line is a line: it is written as what it is.
  switch (kind) {
    case 1: return "simple";
    case 2: return "arrow";
    default: return "none";
  }
}

bool SetCwsLabelZoomRange(const MapWindowRecord *map, const LayerRecord *layer, CwsLabelGroup *group) {
  const LabelSettings *s = layer->labels;
  int units = GetMapDistanceUnit(map);
  bool zoomMode = false, shown = false;
  double minimum = 0, maximum = 100000;
  if (s->visibility == 0) {
    zoomMode = true;
    minimum = s->zoomMin;
    maximum = s->zoomMax;
    // 0xFFFF stands for no unit of its own, which leaves the map's distance unit.
    if (s->zoomUnit != 0xFFFF) units = s->zoomUnit;
    shown = layer->displayMode != kLayerDisplayOff;
  } else {
    shown = s->visibility == 1 && layer->displayMode != kLayerDisplayOff;
  }
  if (layer->flags & kLayerZoomLayering) {
    if (zoomMode) {
      // Both ranges in the layer's units.
      double lo = minimum, hi = maximum;
      // Limits can be compared once they share a unit: labels at 5 to 50 in a layer at 10 to 100,
      // same unit, give 10 to 50.
      ConvertUnits(&lo, layer->zoomUnit, minimum, units);
      ConvertUnits(&hi, layer->zoomUnit, maximum, units);
      minimum = std::max(lo, layer->zoomMin);
      maximum = std::min(hi, layer->zoomMax);
    } else {
      zoomMode = true;
      minimum = layer->zoomMin;
      maximum = layer->zoomMax;
    }
    units = layer->zoomUnit;
  }
  // Ranges that do not meet, such as 0 to 5 and 10 to 20, leave 10 to 5: the labels are hidden and
  // the full range is written.
  if (zoomMode && maximum <= minimum) {
    zoomMode = false;
    shown = false;
    minimum = 0;
    maximum = 100000;
  }
  return group->SetLabelZoomRange(shown, zoomMode, minimum, maximum, units);
}

bool WriteCwsLabels(const CwsWindowState &state, const LayerRecord *layer, const char *table, CwsLabelGroup *group) {
  const LabelSettings *s = layer->labels;
  if (!s || !group->AddLabelLayer(table, s->maxLabels)) return false;
  const bool single = SingleColumnLabel(layer);
  const std::string expression = LabelExpression(layer);
  if (!SetCwsLabelZoomRange(state.map, layer, group) || !group->SetLabelTable(table) ||
      !group->SetLabelRules(IsLabelAuto(s), !IsLabelOverlapOff(s), !IsLabelDuplicatesOff(s),
                            IsLabelPartialSegments(s)) ||
      !group->SetLabelFont(MakeCwsFont(s->font), expression.c_str(), single) ||
      !group->SetLabelLine(CwsLabelLineText(GetLabelLineType(s)), MakeCwsPen(s->linePen)) ||
      !group->SetLabelPosition(s->position, s->offset, s->offset, s->orientation, 0.0))
    return false;
  if (CountEditedLabels(s) == 0) return group->CloseLabelSettings();
  return WriteEditedLabels(group, layer);
}

}  // namespace cv
