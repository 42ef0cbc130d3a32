// How an image is shown: the display settings record of a raster table and of an image
// layer that has its own, its accessors, and the statement clauses that carry it.
#include <cstdio>
#include <new>
#include <string>

#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "rasters/raster_tables.h"
#include "tables/table_record.h"

namespace cv {

namespace {

// The words of the clauses, written as the workspace statements write them.
const char *const kReprojectionWords[] = {"None", "Always", "Auto"};
// Indexed directly by the resampling number, so the order is fixed: 0 is cubic convolution and 1
// is nearest neighbour, as in RasterWarpMesh.
const char *const kResamplingWords[] = {"CubicConvolution", "NearestNeighbor"};

// Appends one keyword and its value. Contrast 40 becomes "  Contrast 40" and a line break with
// perLine set, and "Contrast 40 " without it; the lead is used only for separate lines.
void Clause(std::string *out, const char *lead, const char *keyword, const std::string &value, int perLine) {
  if (perLine) *out += std::string(lead) + keyword + " " + value + "\n";
  else *out += std::string(keyword) + " " + value + " ";
}

}  // namespace

// Gives null when memory runs out; the caller owns the record and hands it to
// FreeRasterDisplaySettings.
RasterDisplaySettings *NewRasterDisplaySettings() { return new (std::nothrow) RasterDisplaySettings(); }

void FreeRasterDisplaySettings(RasterDisplaySettings *settings) { delete settings; }

// Resets the settings to the defaults but carries the transparent colour over. A table with a
// raster record then replaces everything, that colour included, so the carried colour lasts only
// for tables without one.
int InitRasterDisplaySettings(RasterDisplaySettings *settings, const TableRecord *table) {
  if (!settings || !table) return 0;
  const std::uint32_t colour = settings->transparentColour;
  *settings = RasterDisplaySettings();
  settings->transparentColour = colour;
  if (const RasterTableRecord *record = GetTableRasterRecord(table)) *settings = record->display;
  return 1;
}

int CopyRasterDisplaySettings(RasterDisplaySettings *destination, const RasterDisplaySettings *source) {
  if (!destination || !source) return 0;
  *destination = *source;
  return 1;
}

// Takes its arguments in the opposite order to CopyRasterDisplaySettings, source first.
int CopyRasterDisplaySettingsBack(const RasterDisplaySettings *source, RasterDisplaySettings *destination) {
  return CopyRasterDisplaySettings(destination, source);
}

// The getters accept null and then answer with neutral values: the middle of 0..100 here, 255 for
// alpha and 0 for the transparency flag.
int GetRasterBrightness(const RasterDisplaySettings *s) { return s ? s->brightness : 50; }
int GetRasterContrast(const RasterDisplaySettings *s) { return s ? s->contrast : 50; }
int GetRasterAlpha(const RasterDisplaySettings *s) { return s ? s->alpha : 255; }
int GetRasterTransparencyFlag(const RasterDisplaySettings *s) { return s ? s->transparency : 0; }

// The setters store what they are given without a range check and ignore a null record, so callers
// keep values within range.
void SetRasterBrightness(RasterDisplaySettings *s, int value) {
  if (s) s->brightness = value;
}
void SetRasterContrast(RasterDisplaySettings *s, int value) {
  if (s) s->contrast = value;
}
void SetRasterGreyFlag(RasterDisplaySettings *s, int value) {
  if (s) s->grey = static_cast<std::int16_t>(value);
}
void SetRasterAlpha(RasterDisplaySettings *s, int value) {
  if (s) s->alpha = value;
}
void SetRasterTransparencyFlag(RasterDisplaySettings *s, int value) {
  if (s) s->transparency = static_cast<std::int16_t>(value);
}
void SetRasterTransparentColor(RasterDisplaySettings *s, std::uint32_t colour) {
  if (s) s->transparentColour = colour;
}

// A layer's own settings count only when both the flag and the record are there; otherwise the
// table's apply. The pointer still belongs to the layer or the table record, so the caller must
// not free it.
const RasterDisplaySettings *LayerRasterDisplay(const LayerRecord *layer) {
  if (!layer) return nullptr;
  if ((layer->flags & kLayerOwnRasterDisplay) && layer->rasterDisplay) return layer->rasterDisplay;
  const RasterTableRecord *record = GetTableRasterRecord(layer->table);
  return record ? &record->display : nullptr;
}

// Gives the layer its own settings, starting from a copy of the table's. A record that already
// exists keeps its values and only has its flag set again.
RasterDisplaySettings *EnsureLayerRasterDisplay(LayerRecord *layer) {
  if (!layer) return nullptr;
  if (!layer->rasterDisplay) {
    RasterDisplaySettings *s = NewRasterDisplaySettings();
    if (!s) return nullptr;
    if (!InitRasterDisplaySettings(s, layer->table)) {
      FreeRasterDisplaySettings(s);
      return nullptr;
    }
    layer->rasterDisplay = s;
  }
  // Set only once a record exists, so a failure above leaves the layer showing the table's
  // settings.
  layer->flags |= kLayerOwnRasterDisplay;
  return layer->rasterDisplay;
}

void FreeLayerRasterDisplay(LayerRecord *layer) {
  if (!layer) return;
  FreeRasterDisplaySettings(layer->rasterDisplay);
  layer->rasterDisplay = nullptr;
  // Cleared together with the pointer, so LayerRasterDisplay falls back to the table's settings.
  layer->flags &= ~kLayerOwnRasterDisplay;
}

// Changes the table's own settings, so layers with a display record of their own do not follow.
// Transparency and its colour stay as they were.
int SetTableRasterStyle(TableRecord *table, int brightness, int contrast, int grey, int alpha) {
  RasterTableRecord *record = GetTableRasterRecord(table);
  if (!record) return 0;
  record->display.brightness = brightness;
  record->display.contrast = contrast;
  record->display.grey = grey;
  record->display.alpha = alpha;
  return 1;
}

// Builds the text apart and assigns it at the end, so *out is untouched when an argument is null.
bool BuildRasterDisplayClause(const RasterDisplaySettings *s, int perLine, std::string *out) {
  if (!s || !out) return false;
  std::string text = perLine ? "" : " ";
  Clause(&text, "  ", "Contrast", std::to_string(s->contrast), perLine);
  Clause(&text, "  ", "Brightness", std::to_string(s->brightness), perLine);
  Clause(&text, "  ", "Alpha", std::to_string(s->alpha), perLine);
  Clause(&text, "    ", "Transparency", s->transparency > 0 ? "On" : "Off", perLine);
  // The colour is written as a decimal number: 0x00FF0000 gives 16711680.
  Clause(&text, "  ", "Color", std::to_string(s->transparentColour), perLine);
  Clause(&text, "    ", "GrayScale", s->grey ? "On" : "Off", perLine);
  if (perLine) RequireWorkspaceVersion(650);
  *out = text;
  return true;
}

// Mode 1 with resampling 0 gives "  Image Reprojection Always Resampling CubicConvolution" and a
// line break. A number outside its word list leaves that word out instead of reading past the
// array.
bool BuildImageReprojectionClause(int mode, int resampling, std::string *out) {
  if (!out) return false;
  std::string text = "  Image Reprojection";
  if (mode >= 0 && mode <= 2) text += std::string(" ") + kReprojectionWords[mode];
  text += " Resampling";
  if (resampling == 0 || resampling == 1) text += std::string(" ") + kResamplingWords[resampling];
  *out = text + "\n";
  RequireWorkspaceVersion(850);
  return true;
}

}  // namespace cv
