// The translator's setting lists: the search by name (exact, or inside names and then
// inside comma-list values), the password setting, and the list as it may be stored.
#include <algorithm>
#include <cctype>

#include "tables/formats/translator/translator_tables.h"

namespace cv {

namespace {

std::string Upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Contains(const std::string &text, const std::string &part) {
  return Upper(text).find(Upper(part)) != std::string::npos;
}

std::vector<std::string> SplitComma(const std::string &text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

std::string JoinComma(const std::vector<std::string> &parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ',';
    out += parts[i];
  }
  return out;
}

bool IsPasswordName(const std::string &name) { return Contains(name, "Password"); }

// A comma list of names and values with its password values blanked.
std::string BlankInsideList(const std::string &value) {
  std::vector<std::string> parts = SplitComma(value);
  bool changed = false;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (IsPasswordName(parts[i]) && !parts[i + 1].empty()) {
      parts[i + 1].clear();
      changed = true;
    }
  }
  return changed ? JoinComma(parts) : value;
}

// A text that holds a password after its name and one separator ("Password=x,...",
// "password 'x'"): the value, up to the next ',' or ';', is blanked.
std::string BlankEmbedded(const std::string &text) {
  std::string out = text;
  std::size_t at = 0;
  while ((at = Upper(out).find("PASSWORD", at)) != std::string::npos) {
    std::size_t start = at + 8;
    if (start >= out.size() || (out[start] != '=' && out[start] != ':' && out[start] != ' ')) {
      at = start;
      continue;
    }
    ++start;  // the separator
    std::size_t end = out.find_first_of(",;", start);
    if (end == std::string::npos) end = out.size();
    out.erase(start, end - start);
    at = start;
  }
  return out;
}

}  // namespace

bool FindTranslatorSetting(const std::vector<std::string> &settings, const std::string &name, bool exact,
                           std::string *fullName, std::string *value) {
  if (name.empty()) return false;
  const std::size_t pairs = settings.size() & ~static_cast<std::size_t>(1);
  const std::string wanted = Upper(name);
  for (std::size_t i = 0; i < pairs; i += 2) {
    const std::string &n = settings[i], &v = settings[i + 1];
    if (exact) {
      if (Upper(n) != wanted) continue;
    } else if (!Contains(n, name)) {
      if (!Contains(v, name)) continue;
      // The value is a list of names and values: the match is inside it.
      if (FindTranslatorSetting(SplitComma(v), name, false, fullName, value)) return true;
      continue;
    }
    if (value) *value = v;
    if (fullName) *fullName = n;
    return true;
  }
  return false;
}

bool FindPasswordSetting(const std::vector<std::string> &settings, std::string *fullName,
                         std::string *value) {
  return FindTranslatorSetting(settings, "Password", false, fullName, value);
}

std::vector<std::string> SettingsWithoutPasswords(const std::vector<std::string> &settings) {
  std::vector<std::string> out = settings;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    if (IsPasswordName(out[i])) out[i + 1].clear();
    else out[i + 1] = BlankInsideList(out[i + 1]);
  }
  for (std::string &text : out) text = BlankEmbedded(text);
  return out;
}

}  // namespace cv
