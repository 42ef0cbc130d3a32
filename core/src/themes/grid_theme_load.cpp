// A grid theme read from a grid layer of a map: the colour inflections the grid is drawn
// with, how they were spread (the grid's metadata; by hand-set values without it), the
// layer's display settings, whether its relief shading is shown and with what angles.
#include <cstring>

#include "rasters/grid_engine.h"
#include "rasters/grid_files.h"
#include "themes/grid_theme_part.h"
#include "windows/map/map_window.h"
#include "rasters/raster_tables.h"
#include "rasters/relief_shading.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "themes/theme_record.h"

namespace cv {

bool IsGridThemeLayer(const LayerRecord *layer) {
  return layer && !layer->theme && layer->table && IsGridTable(layer->table);
}

ThemeRecord *LoadGridThemeFromLayer(const LayerRecord *layer) {
  if (!IsGridThemeLayer(layer)) return nullptr;
  TableRecord *table = layer->table;
  RasterTableRecord *record = GetTableRasterRecord(table);
  unsigned char block[kGridBlockSize] = {};
  if (!record || !record->image || !GetGridInflectionBlock(record->image, block)) return nullptr;
  std::uint16_t count = 0;
  std::memcpy(&count, block, 2);
  if (count < 1 || count > kGridBlockMaxInflections) return nullptr;
  ThemeRecord *theme = NewGridTheme();
  GridThemePart *part = GetGridPart(theme);
  if (!part) {
    FreeThemeHandle(&theme);
    return nullptr;
  }
  theme->baseTable = table;
  int method = 3;
  double roundBy = 0;
  if (CCVReadOnlyGrid *grid = TableOpenGrid(table)) {
    part->minValue = grid->Minimum();
    part->maxValue = grid->Maximum();
    grid->ReadInflectionSettings(&method, &roundBy);
    char name[64] = "";
    if (grid->GetInterpolatorName(name, sizeof name)) part->interpolatorName = name;
  }
  part->inflectionMethod = static_cast<std::uint8_t>(method);
  part->valuesKnown = true;
  theme->roundTo = roundBy;
  part->inflections.clear();
  for (int i = 0; i < count; ++i) {
    GridInflection in;
    std::memcpy(&in.value, block + 8 + 8 * i, 8);
    const unsigned char *bgr = block + kGridBlockColoursAt + 4 * i;
    in.color = (static_cast<std::uint32_t>(bgr[2]) << 16) | (static_cast<std::uint32_t>(bgr[1]) << 8) | bgr[0];
    const double span = part->maxValue - part->minValue;
    in.percent = span != 0 ? (in.value - part->minValue) * 100.0 / span : 0;
    part->inflections.push_back(in);
  }
  if (const RasterDisplaySettings *display = LayerRasterDisplay(layer)) {
    part->contrast = static_cast<std::int16_t>(display->contrast);
    part->brightness = static_cast<std::int16_t>(display->brightness);
    part->grayscale = display->grey != 0;
    theme->alpha = static_cast<std::uint16_t>(display->alpha < 0 ? 0 : display->alpha > 255 ? 255 : display->alpha);
  }
  // Relief asked before the grid had shading is the theme's relief all the same: a change
  // of its other settings must not switch it off.
  part->reliefOn = IsTableGridReliefAsked(table);
  // The angles and scale the grid was last shaded with (kept in its metadata), so that a
  // change of the theme's other settings keeps them.
  ReliefShadingSettings shaded;
  InitReliefShading(&shaded);
  if (ReadReliefShadingMetadata(&shaded, table)) {
    part->reliefHorizontal = shaded.horizontalAngle;
    part->reliefVertical = shaded.verticalAngle;
    part->reliefScale = shaded.scaleFactor;
  }
  ReleaseReliefShading(&shaded);
  // The engine shades any grid of values; a classified grid's file may carry shading only.
  part->reliefComputable = record->classified == 0;
  part->reliefFile = IsTableGridHillshadeShown(table);
  return theme;
}

}  // namespace cv
