// Theme template files (.thm, file kind 66): a theme kept on disk so that it can be applied
// again to another table. The file is a 5-byte header {u16 magic 0xD4D4, u8 theme type,
// u16 record count} and then records {u16 type, u16 body size, body}, little-endian. A
// list record's body is {u16 element count, u16 element size, elements}; long lists are
// split over a first record and continuation records because a body size is 16 bits.
// Readers take min(stored, known) bytes of fixed records and elements, so older and newer
// files both read.
//
// The file is built whole in memory and renamed over the old one, so a failed write never
// leaves half a template. What the format cannot hold (more than 255 ranges, 255 chart
// expressions, 8,191 numeric values) is refused before anything is written.
//
// Grid themes (type 6) need grid support, which is not built yet: their records are
// read into and written from `GridTemplateSettings`, and a grid template cannot yet be
// loaded into a theme (loading one says "not available yet").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cv {

struct ThemeRecord;

constexpr std::uint16_t kTemplateMagic = 0xD4D4;
constexpr int kTemplateFileKind = 66;
constexpr int kTemplateNameSize = 65;       // 64 characters and the terminator
constexpr int kTemplateTextSize = 81;       // fixed-width texts of the file, NUL included
// The most elements one list record of each kind holds, and the format's own limits.
constexpr int kTemplateLabelsPerRecord = 768;
constexpr int kTemplateTextsPerRecord = 768;
constexpr int kTemplateStylesPerRecord = 512;
constexpr int kTemplateMaxRanges = 255;     // RangesRecord keeps the count in a byte
constexpr int kTemplateMaxExprs = 255;      // so do the chart records
constexpr int kTemplateMaxNumbers = 8191;   // 8 * n + 4 must fit a 16-bit size

// What WriteThemeTemplate keeps besides the theme's own record.
struct TemplateSaveOptions {
  std::uint16_t saveLegend = 0;   // fonts, order, counts, style size, columns
  std::uint16_t saveLabels = 0;   // legend title, subtitle and row labels
  std::uint16_t saveBounds = 0;   // the bounds of ranges
  std::uint16_t saveValues = 0;   // individual values and their custom order
  std::uint16_t saveStyles = 0;   // the styles of every bin
};

// The grid theme's settings a template keeps.
struct GridTemplateProperty {
  std::string name;               // at most 80 characters
  double value = 0;
  bool present = true;
};
struct GridTemplateInflection {
  double number = 0;              // a percentage (modes 0, 2) or a value
  bool percent = false;
  std::uint32_t color = 0;        // 0xRRGGBB
};
struct GridTemplateSettings {
  std::string interpolatorName;   // at most 80 characters
  std::string interpolatorVersion;
  std::int16_t brightness = 50;
  std::int16_t contrast = 50;
  std::int16_t inflectionCount = 0;
  std::uint32_t gridWord = 0;
  bool grayscale = false;
  std::uint8_t inflectionMode = 0;   // 99 when the file did not say
  double reliefHorizontal = 135;
  double reliefVertical = 45;
  double reliefScale = 50;
  std::vector<GridTemplateProperty> properties;
  std::vector<GridTemplateInflection> inflections;
};

// ---- Bytes ----

// The record count the writer puts in the header.
std::uint16_t CountTemplateRecords(const ThemeRecord *theme, const TemplateSaveOptions &options);
// The whole file of a theme of types 0..5. 0 (posted) when the format cannot hold the theme.
int EncodeThemeTemplate(const ThemeRecord *theme, const TemplateSaveOptions &options,
                        std::vector<std::uint8_t> *out);
// The whole file of a grid template (the grid record, its properties and inflections,
// then the legend fonts of `legend` when saveLegend is on and legend is given).
int EncodeGridTemplate(const GridTemplateSettings &grid, const TemplateSaveOptions &options,
                       const ThemeRecord *legend, std::vector<std::uint8_t> *out);
// The theme type of the bytes when they start as a template does (magic and type byte); -1
// otherwise.
int TemplateTypeOfBytes(const std::uint8_t *data, std::size_t size);
// A new theme of the stored type filled from the records (a grid template's settings make
// a grid theme); the caller owns it. 0 (nothing made) for damaged bytes or memory.
int DecodeThemeTemplate(const std::uint8_t *data, std::size_t size, ThemeRecord **out);
// The grid settings of a grid template's bytes; 0 for damaged bytes or another type.
int DecodeGridTemplate(const std::uint8_t *data, std::size_t size, GridTemplateSettings *out);

// ---- Files in the template folder ----

// The template folder (the default folder of file kind 66), with its trailing "/".
void GetTemplateDirectory(char *buffer, int size);
// The path of the template of that name; 0 when the name is not a plain file name (empty,
// "." or "..", or holding a separator or another character a template name cannot hold).
int TemplatePath(const char *name, std::string *path);
// 1 when the file of the name is a template (magic 0xD4D4); its type in *type.
int OpenTemplateFile(const char *name, int *type);
bool TemplateFileExists(const char *name);
// Writes the theme as the template of that name, replacing an existing one whole.
int WriteThemeTemplate(const char *name, const TemplateSaveOptions &options, const ThemeRecord *theme);
int WriteGridTemplate(const char *name, const TemplateSaveOptions &options, const GridTemplateSettings &grid,
                      const ThemeRecord *legend);
// A new theme made from the template of that name; the caller owns it.
int LoadThemeTemplate(const char *name, ThemeRecord **out);
// The grid settings of the grid template of that name.
int LoadGridTemplate(const char *name, GridTemplateSettings *out);

}  // namespace cv
