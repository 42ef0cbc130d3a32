// Relief shading of a grid: the light's direction and elevation and the height exaggeration,
// and the run that stores one shade (-255..255) per cell through the grid engine, which keeps
// the shades in a file beside the grid. Grid themes own one settings record (with its on/off
// switch); the Relief Shade statement makes one on the stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid_engine.h"

namespace cv {

struct TableRecord;

enum ReliefShadingMessages : unsigned {
  kMsgReliefTableNotOpen = 405,     // ^0 the table
  kMsgReliefNotGrid = 1377,         // ^0 the table
  kMsgReliefShadingFailed = 1973,   // ^0 the table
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
  // The rows around the one being shaded, each read once: three rows of values and their
  // no-value flags, and which grid row each slot holds (-1: none).
  std::vector<double> windowValues;
  std::vector<std::uint8_t> windowNulls;
  std::int32_t windowRow[3] = {-1, -1, -1};
};

// Defaults 135, 45, 50, off, no handle, no holder (working values cleared).
void InitReliefShading(ReliefShadingSettings *settings);
// The angles, factor and switch of the source; the copy has no handle and no holder.
void CopyReliefShading(ReliefShadingSettings *settings, const ReliefShadingSettings *source);
// Closes a handle left open and frees the holder.
void ReleaseReliefShading(ReliefShadingSettings *settings);

// Shades every row of the grid file under the progress meter. True when every row was shaded;
// false when an engine call failed or the user cancelled (rows shaded before stay set).
// table (may be null) names an optional hillshade file.
// With besideTab (the grid table's .TAB), a shade file that lies beside the table under its
// name is written under the table's replacement name instead, which *written receives (""
// when the shade file lies elsewhere and is written whole in its place).
bool RunReliefShading(ReliefShadingSettings *settings, const char *gridFile, TableRecord *table,
                      const char *besideTab = nullptr, std::string *written = nullptr);
// One row (the run's handle open): true when shaded; false with *finished = 1 past the last
// row, or with *finished = 0 when an engine call failed.
bool ComputeReliefRow(ReliefShadingSettings *settings, std::int32_t row, int *finished);
// The shade of a cell from its four neighbours (already taken as the cell's own value where
// they are null or outside the grid), with the run's constants.
std::int32_t ReliefShade(const ReliefShadingSettings *settings, double east, double west, double north,
                         double south);

// The three values in the table's metadata ("%g"). False when a key cannot be set (the keys
// set before it stay).
// All three in one write of the definition, or none. With a .TAB path, the definition is
// written under its replacement name and moves in with the shade file `written` (may be
// ""): the table's files change in one step, and a process killed on the way leaves what
// the next open makes whole (the old files, or the new ones).
bool WriteReliefShadingMetadata(const ReliefShadingSettings *settings, TableRecord *table,
                                const char *tabPath = nullptr, const std::string &written = {});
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
// Hands the hillshade file the table names to the run's open handle.
void SetOptionalHillshadeFile(ReliefShadingSettings *settings, TableRecord *table);

// The Relief Shade statement's handler (installed with the raster layer's hooks).
void InstallReliefShadeStatement();

}  // namespace cv
