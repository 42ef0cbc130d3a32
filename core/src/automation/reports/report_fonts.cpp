// The fonts of a new report's text and field objects. The report writer takes them from
// its own settings for new objects, which we write before each report is made: the font
// character set the system's character set (or the one the common settings name instead)
// calls for, and the face the resources give that set.
#include <cstring>
#include <string>

#include "automation/automation_layer.h"
#include "foundation/charset.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"

namespace cv {

namespace {

enum ReportFontText : unsigned {
  kTextFaceBase = 2800,        // + the set's id: the face
  kTextCharsetModeValue = 6015,  // the common settings' number: 1 no set, 2 the set named
  kTextCharsetNameValue = 6016,  // the common settings' text: the set's name
};

// The report writer's keys of settings for new objects, both written.
constexpr const char *kNewObjectKeys[] = {
    "Software\\Seagate Software\\Crystal Reports for Corvane Vel\\NewObject",
    "Software\\Seagate Software\\Crystal Reports Designer Component\\NewObject",
};

struct CharsetFontRow {
  int ids[4];  // the character sets of the row; 0 ends a short list (set 0 is listed first)
  int count;
  int fontCharset;
  int faceId;
};
constexpr CharsetFontRow kCharsetFonts[] = {
    {{0, 10, 34, 35}, 4, 0, 10},
    {{11, 36}, 2, 238, 11},
    {{12}, 1, 178, 12},
    {{13, 42}, 2, 204, 13},
    {{14}, 1, 161, 14},
    {{15}, 1, 177, 15},
    {{16}, 1, 162, 16},
    {{54}, 1, 222, 54},
    {{55}, 1, 186, 55},
    {{56}, 1, 163, 56},
};

// The faces are kept for the sets 0 to 99; a set beyond them (UTF-8) takes the face of
// the base entry.
constexpr int kLastFaceId = 99;

}  // namespace

ReportFont ReportFontOfCharset(int charset) {
  for (const CharsetFontRow &row : kCharsetFonts)
    for (int k = 0; k < row.count; ++k)
      if (row.ids[k] == charset) return ReportFont{row.fontCharset, row.faceId};
  return ReportFont{0, charset >= 0 && charset <= kLastFaceId ? charset : 0};
}

ReportFont ChooseReportFont() {
  const int system = SystemCharset();
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0,
                      LoadResString(kTextCharsetModeValue), kRegReadNumber);
  const std::int32_t mode = static_cast<std::int32_t>(ReadRegistryValue(nullptr, 0));
  if (mode == 1) {
    // No character set: the font's set is the default one, the face still the system's.
    ReportFont font = ReportFontOfCharset(system);
    font.fontCharset = 0;
    font.faceId = system >= 0 && system <= kLastFaceId ? system : 0;
    return font;
  }
  int charset = system;
  if (mode == 2) {
    char name[64] = "";
    PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, "", 0,
                        LoadResString(kTextCharsetNameValue), kRegReadText);
    ReadRegistryValue(name, sizeof name);
    if (name[0]) charset = CharsetFromName(name);
  }
  return ReportFontOfCharset(charset);
}

std::string ReportFontFace(const ReportFont &font) { return LoadResString(kTextFaceBase + static_cast<unsigned>(font.faceId)); }

int WriteReportFontSettings(int fontCharset, const char *face) {
  for (const char *key : kNewObjectKeys) {
    struct Setting {
      const char *name;
      bool number;
    } const settings[] = {
        {"TextFontCharSet", true}, {"TextFontFace", false}, {"FieldFontCharSet", true}, {"FieldFontFace", false}};
    for (const Setting &s : settings) {
      PrepareRegistryWrite(kHkeyCurrentUser, key, s.number ? nullptr : face, s.number ? fontCharset : 0, s.name,
                           s.number ? static_cast<std::uint32_t>(kRegWriteNumber) : 0u);
      if (!WriteRegistryValue()) return 0;
    }
  }
  return 1;
}

}  // namespace cv
