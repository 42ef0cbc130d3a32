// The link of a translator table, kept in its .TAB's metadata under "\FME\": format,
// feature type, data source, the use-colour, database and single-file flags and the
// settings; the coordinate system and default styles under the table engine's own keys.
// Single settings (user name, password, server) are read and replaced inside the
// setting texts of database sources.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/mbstring.h"
#include "tables/formats/translator/translator_tables.h"

namespace cv {

namespace {

// All of these sit under one metadata branch; reader and writer share the constants, so changing a
// key here cuts existing tables off from their stored values.
constexpr const char *kKeyFormat = "\\FME\\Format";
constexpr const char *kKeySchema = "\\FME\\Schema";
constexpr const char *kKeyDataSource = "\\FME\\DataSource";
constexpr const char *kKeyUseColor = "\\FME\\UseColor";
constexpr const char *kKeyDatabase = "\\FME\\Database";
constexpr const char *kKeySingleFile = "\\FME\\SingleFile";
constexpr const char *kKeyCount = "\\FME\\Settings\\Count";
// A printf pattern whose number runs from 1, so the first setting is "\FME\Settings\Setting\1".
constexpr const char *kKeySetting = "\\FME\\Settings\\Setting\\%ld";

// Leaves *out alone unless the whole value was read, so a failed read keeps what the record
// already had.
bool ReadText(const MetadataNode *tree, const char *key, std::string *out) {
  const int size = FindMetadataValueSize(tree, key);
  if (size <= 0) return false;
  std::string value(static_cast<std::size_t>(size), '\0');
  if (GetMetadataValue(tree, key, value.data(), size) < 0) return false;
  // Cuts the buffer at its first zero byte; otherwise the terminator would count as part of the
  // string's length.
  value.resize(std::strlen(value.c_str()));
  *out = value;
  return true;
}

// A missing or empty value, or any word but TRUE (in any case), reads as 0.
std::uint16_t ReadFlag(const MetadataNode *tree, const char *key) {
  char value[16];
  if (GetMetadataValue(tree, key, value, sizeof value) <= 0) return 0;
  return StringsEqualNoCase(value, "TRUE") ? 1 : 0;
}

// Works byte by byte and keeps the length, so an offset found in the copy also fits the original
// text. The cast to unsigned char is needed because toupper is undefined for negative values.
std::string Upper(const std::string &s) {
  std::string u = s;
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

// Returns 1 only when format, feature type and data source were all read. The flags and settings
// are filled either way, so a 0 can still leave a partly filled record. Nothing here resets
// coordSysSet or the styles when the tree has no coordinate system.
int ReadFmeMetadata(const MetadataNode *tree, FmeOpenRecord *record) {
  if (!tree || !record) return 0;
  if (ReadMetadataCoordSys(tree, &record->coordSys)) {
    record->coordSysSet = 1;
    ReadDefaultStylesMetadata(tree, &record->styles, &record->styleFlags);
  }
  // Each of the three only while the ones before it were read.
  const bool ok = ReadText(tree, kKeyFormat, &record->format) &&
                  ReadText(tree, kKeySchema, &record->featureType) &&
                  ReadText(tree, kKeyDataSource, &record->dataSource);
  record->useColor = ReadFlag(tree, kKeyUseColor);
  record->database = ReadFlag(tree, kKeyDatabase);
  record->singleFile = ReadFlag(tree, kKeySingleFile);
  // Cleared first, so reading into a used record does not append to its old settings.
  record->settings.clear();
  char count[256];
  if (GetMetadataValue(tree, kKeyCount, count, sizeof count) > 0) {
    const long n = std::strtol(count, nullptr, 10);
    // The second bound limits the loop whatever the stored count claims; a count that is not a
    // number gives 0 and no settings.
    for (long i = 1; i <= n && i <= 100000; ++i) {
      char key[64];
      std::snprintf(key, sizeof key, kKeySetting, i);
      std::string value;
      // A number with no key is skipped and the later settings move up: a count of 3 without
      // Setting\2 gives two entries.
      if (FindMetadataValueSize(tree, key) > 0 && ReadText(tree, key, &value))
        record->settings.push_back(value);
      else if (FindMetadataValueSize(tree, key) == 1)
        record->settings.emplace_back();  // present and empty
    }
  }
  return ok ? 1 : 0;
}

// Returns 1 whenever both pointers are given; the results of the single writes are not looked at.
// An empty format or feature type is not written, so a value already in the tree stays.
int WriteFmeMetadata(MetadataNode *tree, const FmeOpenRecord *record) {
  if (!tree || !record) return 0;
  if (record->coordSysSet) WriteMetadataCoordSys(tree, &record->coordSys);
  if (record->styleFlags) WriteDefaultStylesMetadata(tree, &record->styles, record->styleFlags);
  if (!record->format.empty()) SetMetadataValueChecked(tree, kKeyFormat, record->format.c_str());
  if (!record->featureType.empty()) SetMetadataValueChecked(tree, kKeySchema, record->featureType.c_str());
  std::string source = record->dataSource;
  // A relative file source keeps only what follows its last separator, so "data\roads.gml" is
  // stored as "roads.gml". A database source is stored whole.
  if (record->relative && !record->database) {
    const std::size_t cut = source.find_last_of("\\/");
    if (cut != std::string::npos) source = source.substr(cut + 1);
  }
  SetMetadataValueChecked(tree, kKeyDataSource, source.c_str());
  SetMetadataValueChecked(tree, kKeyUseColor, record->useColor ? "TRUE" : "FALSE");
  SetMetadataValueChecked(tree, kKeyDatabase, record->database ? "TRUE" : "FALSE");
  SetMetadataValueChecked(tree, kKeySingleFile, record->singleFile ? "TRUE" : "FALSE");
  if (!record->settings.empty()) {
    // A password given for the source is never stored: whoever opens the table gives it.
    const std::vector<std::string> stored = SettingsWithoutPasswords(record->settings);
    char text[32];
    // Counts the filtered list, not the record's own, so the count matches the numbered keys
    // written below.
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(stored.size()));
    SetMetadataValueChecked(tree, kKeyCount, text);
    for (std::size_t i = 0; i < stored.size(); ++i) {
      char key[64];
      std::snprintf(key, sizeof key, kKeySetting, static_cast<long>(i + 1));
      SetMetadataValueChecked(tree, key, stored[i].c_str());
    }
  }
  return 1;
}

// Looks for the name in any case, anywhere in each text, and takes what lies between the one
// character after it and the next comma. For "server" in "SERVER=db1,USER=x" the name is at 0, the
// value starts at 7 and ends at 10, giving "db1".
bool GetFmeSetting(const FmeOpenRecord &record, const char *name, std::string *value) {
  if (!record.database || !name || !*name) return false;
  const std::string wanted = Upper(name);
  for (const std::string &text : record.settings) {
    const std::size_t at = Upper(text).find(wanted);
    if (at == std::string::npos) continue;
    const std::size_t start = at + wanted.size() + 1;  // past the separator
    // Without this, substr would throw for a start beyond the end; a start exactly at the end
    // gives an empty value, skipped below.
    if (start > text.size()) continue;                 // the name ends the text
    const std::size_t end = text.find(',', start);
    std::string found = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty value counts as not given, and the search goes on with the next text.
    if (found.empty()) continue;
    if (value) *value = found;
    return true;
  }
  return false;
}

// Changes each text that holds the name, where GetFmeSetting stops at its first non-empty value.
// It never adds a missing name, and returns false when no text has it.
bool SetFmeSetting(FmeOpenRecord *record, const char *name, const char *value) {
  if (!record || !record->database || !name || !*name) return false;
  const std::string wanted = Upper(name);
  bool changed = false;
  for (std::string &text : record->settings) {
    const std::size_t at = Upper(text).find(wanted);
    if (at == std::string::npos) continue;
    std::size_t keep = at + wanted.size() + 1;  // the name and its separator
    if (keep > text.size()) keep = text.size();
    const std::size_t rest = text.find(',', keep);
    // With "new", "PASSWORD=old,DB=x" keeps its first 9 characters, takes the value and then the
    // rest from the comma: "PASSWORD=new,DB=x". A null value leaves "PASSWORD=,DB=x".
    std::string updated = text.substr(0, keep) + (value ? value : "");
    if (rest != std::string::npos) updated += text.substr(rest);
    text = updated;
    changed = true;
  }
  return changed;
}

// Also changes the record: unless the SSPI setting is "yes", the password is emptied. The result
// says whether a non-empty one was there; it is false for a source that is not a database, as both
// helpers refuse it.
bool FmeSourceNeedsPassword(FmeOpenRecord *record) {
  if (!record) return false;
  std::string sspi;
  if (GetFmeSetting(*record, "MSSQL_SPATIAL_IN_USE_SSPI", &sspi) && StringsEqualNoCase(sspi.c_str(), "yes"))
    return false;
  std::string found;
  // Must come before the clearing below, after which no password would be found.
  const bool had = GetFmeSetting(*record, "Password", &found);
  SetFmeSetting(record, "Password", nullptr);
  return had;
}

}  // namespace cv
