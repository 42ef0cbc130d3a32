// Relief shading of a grid: the light's direction and elevation and the height exaggeration,
// and the run that stores one shade (-255..255) per cell through the grid engine, which keeps
// the shades in a file beside the grid. Grid themes own one settings record (with its on/off
// switch); the Relief Shade statement makes one on the stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rasters/grid_engine.h"

namespace cv {

struct TableRecord;
struct MetadataNode;

enum ReliefShadingMessages : unsigned {
  kTextReliefShadingProgress = 4160,
};

// The light's defaults.
inline constexpr double kReliefDefaultHorizontal = 135;
inline constexpr double kReliefDefaultVertical = 45;
inline constexpr double kReliefDefaultScale = 50;

// Metadata keys of the grid's table.
inline constexpr const char *kReliefHorizontalKey = "\\Relief Shading\\Horizontal Angle";
inline constexpr const char *kReliefVerticalKey = "\\Relief Shading\\Vertical Angle";
inline constexpr const char *kReliefScaleKey = "\\Relief Shading\\Vertical Scale Factor";

struct ReliefShadingSettings {
  CvGridHandle grid = nullptr;            // open only during a run
  // Where the run reads the heights: the table's own open grid when it shows the file being
  // shaded (its blocks already read for its range), else `grid`. Not owned.
  CvGridHandle source = nullptr;
  GridEngineHolder *holder = nullptr;     // owned; null when none
  double horizontalAngle = kReliefDefaultHorizontal;  // degrees: where the light comes from
  double verticalAngle = kReliefDefaultVertical;      // degrees: the light's elevation
  double scaleFactor = kReliefDefaultScale;           // exaggeration of heights
  std::int32_t on = 0;                    // a theme shows the shading when non-zero
  // Working values of one run.
  double minimum = 0, maximum = 0;
  std::int32_t columns = 0, rows = 0;
  double range = 0;
  double kx = 0, ky = 0, kz = 0;
  // A band of whole rows read from the engine in one call (the row being shaded and its
  // neighbours within it): their values and no-value flags, the first grid row it holds and
  // how many (0: none), and the shades of one row.
  std::vector<double> windowValues;
  std::vector<std::uint8_t> windowNulls;
  std::int32_t windowFirst = 0, windowCount = 0;
  std::vector<std::int16_t> rowShades;
};

// Defaults 135, 45, 50, off, no handle, no holder (working values cleared).
// The shading file a grid table's definition names ("\Grid\Hillshade File"), when it may be
// written: a .tif beside the grid file, named by its full path, and not the grid itself.
bool TableShadingFileName(TableRecord *table, const char *gridFile, char *name, int size);

void InitReliefShading(ReliefShadingSettings *settings);
// The angles, factor and switch of the source; the copy has no handle and no holder.
void CopyReliefShading(ReliefShadingSettings *settings, const ReliefShadingSettings *source);
// Closes a handle left open and frees the holder.
void ReleaseReliefShading(ReliefShadingSettings *settings);

// Shades every row of the grid file under the progress meter. True when every row was shaded;
// false when an engine call failed or the user cancelled (rows shaded before stay set).
// table (may be null) names an optional hillshade file. With tabPath and made, a shading file
// named as the table's (its .TAB's name with other extensions, beside it) is written under the
// table's replacement name, which `made` receives for the caller to move in with the .TAB
// (MoveInTableFiles); any other shading file is written whole in its place.
bool RunReliefShading(ReliefShadingSettings *settings, const char *gridFile, TableRecord *table,
                      const char *tabPath = nullptr, std::string *made = nullptr);
// One row (the run's handle open): true when shaded; false with *finished = 1 past the last
// row, or with *finished = 0 when an engine call failed.
bool ComputeReliefRow(ReliefShadingSettings *settings, std::int32_t row, int *finished);
// The shade of a cell from its four neighbours (already taken as the cell's own value where
// they are null or outside the grid), with the run's constants.
std::int32_t ReliefShade(const ReliefShadingSettings *settings, double east, double west, double north,
                         double south);

// The three values in the table's metadata ("%g"), its definition written once: in its
// place, or as a new file at definitionPath to be moved in (SetTableMetadataValues, whose
// `before` takes the entries as they were). False, with none of them set, when one cannot be.
bool WriteReliefShadingMetadata(const ReliefShadingSettings *settings, TableRecord *table,
                                const char *definitionPath = nullptr, MetadataNode **before = nullptr);
// True when all three were read; false at the first missing one (those before it are taken).
bool ReadReliefShadingMetadata(ReliefShadingSettings *settings, TableRecord *table);
// 0 when the table's three stored values equal the settings'; 1 when they differ or are
// not all stored.
int ReliefSettingsDiffer(const ReliefShadingSettings *settings, TableRecord *table);
// Shows or hides the table's shading by the settings' switch.
int ShowReliefShading(const ReliefShadingSettings *settings, TableRecord *table);
// The engine's answer whether the grid file has shading (its hillshade file named by the
// table's metadata when it names one); 0 after any failure.
int GridHasHillshade(const char *gridFile, TableRecord *table);
// Hands the hillshade file the table names to the run's open handle; false when the table
// names one the shading may not be written under (TableShadingFileName).
bool SetOptionalHillshadeFile(ReliefShadingSettings *settings, TableRecord *table, const char *gridFile);

// The Relief Shade statement's handler (installed with the raster layer's hooks).
void InstallReliefShadeStatement();

}  // namespace cv
