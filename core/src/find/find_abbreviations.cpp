// The abbreviation lists of Find: an .ABB text file names words to replace (ST for
// STREET), words to delete (APT) and words from which the rest of a name is cut (UNIT
// 5). A failed exact lookup runs the typed name through the lists and tries again.
//
// The file is read once (at most kMaxFileBytes; a longer file is refused, not read in
// part), line by line in chunks of 79 characters. Section headers are "!WORD" lines
// whose word names a section by its place in the section-name text; data lines hold one
// or two tokens separated by blanks, or by a double quote when a token has blanks.
#include <cstring>
#include <memory>
#include <string>

#include "foundation/file_kinds.h"
#include "find/find_engine.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kLineRoom = 80;
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr std::size_t kMaxEntries = 20000;
constexpr int kNameField = 256;
constexpr char kDelete[] = "\x01";

// Sections by their place in the section-name text.
enum Section : int { kWholeWord = 0, kSubstring = 5, kCutWord = 12, kCutSubstring = 20, kNoSection = -1 };

const char *SectionNames() {
  return ResStringExists(kMsgFindAbbreviationSections) ? LoadResString(kMsgFindAbbreviationSections)
                                                        : "WORD SUBSTR CUTWORD CUTSUBSTR";
}

// The lists in their file order within each section; joined into block order at the end.
struct Sections {
  std::vector<std::string> cutSubstring, cutWord;
  std::vector<std::pair<std::string, std::string>> substring, wholeWord;
  std::size_t entries = 0;
};

std::string Framed(const std::string &token) { return " " + token + " "; }

void CollapseBlanks(std::string *s) {
  std::string out;
  out.reserve(s->size());
  for (char c : *s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  *s = out;
}

// The position of an unescaped character, or npos.
std::size_t FirstUnescaped(const std::string &line, char c) {
  const std::size_t at = line.find(c);
  if (at == std::string::npos || (at > 0 && line[at - 1] == '\\')) return std::string::npos;
  return at;
}

void ReadDataLine(std::string line, int section, Sections *out) {
  const char separator = FirstUnescaped(line, '"') != std::string::npos ? '"' : ' ';
  std::string cleaned;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      if (i + 1 < line.size()) cleaned += line[++i];
      continue;
    }
    cleaned += line[i];
  }
  CollapseBlanks(&cleaned);
  while (!cleaned.empty() && cleaned.back() == ' ') cleaned.pop_back();
  std::vector<std::string> tokens;
  std::size_t p = 0;
  while (p < cleaned.size() && tokens.size() < 2) {
    while (p < cleaned.size() && cleaned[p] == separator) ++p;
    if (p >= cleaned.size()) break;
    std::size_t e = cleaned.find(separator, p);
    if (e == std::string::npos) e = cleaned.size();
    std::string token = cleaned.substr(p, e - p);
    while (!token.empty() && token.front() == ' ') token.erase(token.begin());
    while (!token.empty() && token.back() == ' ') token.pop_back();
    if (!token.empty()) tokens.push_back(token);
    p = e;
  }
  if (tokens.empty() || out->entries >= kMaxEntries) return;
  ++out->entries;
  const bool pair = tokens.size() > 1;
  switch (section) {
    case kWholeWord:
      out->wholeWord.emplace_back(Framed(tokens[0]), pair ? Framed(tokens[1]) : std::string(kDelete));
      break;
    case kSubstring:
      out->substring.emplace_back(tokens[0], pair ? tokens[1] : std::string(kDelete));
      break;
    case kCutWord: out->cutWord.push_back(Framed(tokens[0])); break;
    case kCutSubstring: out->cutSubstring.push_back(tokens[0]); break;
    default: break;
  }
}

void ReadLine(std::string line, int *section, Sections *out) {
  if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '\n' || line[0] == '\r') return;
  for (char &c : line)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  std::vector<char> upper(line.begin(), line.end());
  upper.push_back('\0');
  StringToUpper(upper.data());
  line.assign(upper.data());
  const std::size_t mark = FirstUnescaped(line, '!');
  if (mark != std::string::npos) {
    std::size_t e = mark + 1;
    while (e < line.size() && line[e] != '!' && line[e] != ' ') ++e;
    const std::string word = line.substr(mark + 1, e - mark - 1);
    const char *names = SectionNames();
    const char *at = std::strstr(names, word.c_str());
    if (!at) return;  // an unknown word keeps the section
    const int place = static_cast<int>(at - names);
    *section = place == kWholeWord || place == kSubstring || place == kCutWord || place == kCutSubstring
                   ? place
                   : kNoSection;
    return;
  }
  if (*section != kNoSection) ReadDataLine(line, *section, out);
}

FindAbbreviations g_loaded;
int g_loadedOk = 0;

// Replaces text[at, at + length) of both strings with the replacement.
void Splice(std::string *s, std::size_t at, std::size_t length, const std::string &with) {
  s->erase(at, length);
  s->insert(at, with);
}

bool IsUpperLetter(char c) {
  return CharToUpper(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c) && CharToLower(static_cast<unsigned char>(c)) != static_cast<unsigned char>(c);
}
bool IsLowerLetter(char c) {
  return CharToLower(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c) && CharToUpper(static_cast<unsigned char>(c)) != static_cast<unsigned char>(c);
}

}  // namespace

void ParseFindAbbreviations(const char *data, std::size_t size, FindAbbreviations *out) {
  *out = FindAbbreviations{};
  Sections sections;
  int section = kWholeWord;
  std::size_t p = 0;
  while (p < size) {
    // As a line buffer of 80 bytes reads it: at most 79 characters, through the line feed.
    std::size_t e = p;
    while (e < size && e - p < kLineRoom - 1) {
      if (data[e++] == '\n') break;
    }
    std::string line(data + p, e - p);
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    ReadLine(line, &section, &sections);
    p = e;
  }
  out->cuts = std::move(sections.cutSubstring);
  out->cuts.insert(out->cuts.end(), sections.cutWord.begin(), sections.cutWord.end());
  out->replacements = std::move(sections.substring);
  out->replacements.insert(out->replacements.end(), sections.wholeWord.begin(), sections.wholeWord.end());
}

int LoadFindAbbreviations(const char *path) {
  FreeFindAbbreviations();
  const int file = NewVFileHandle(path, kKindAbbreviations);
  if (file <= 0) return 0;
  int ok = 0;
  if (VFileOpenStream(file, kVFileRead, nullptr)) {
    std::string bytes;
    char chunk[4096];
    std::size_t got = 0;
    bool tooLong = false;
    while ((got = VFileReadItems(chunk, 1, sizeof chunk, file)) > 0) {
      if (bytes.size() + got > kMaxFileBytes) {
        tooLong = true;
        break;
      }
      bytes.append(chunk, got);
    }
    if (!tooLong && !VFileError(file)) {
      ParseFindAbbreviations(bytes.data(), bytes.size(), &g_loaded);
      ok = 1;
    }
    VFileClose(file);
  }
  VFileFree(file);
  g_loadedOk = ok;
  return ok;
}

int FindAbbreviationsLoaded() { return g_loadedOk; }

void ForgetFindAbbreviationFile();

void FreeFindAbbreviations() {
  g_loaded = FindAbbreviations{};
  g_loadedOk = 0;
  // The next search that wants them reads the file again.
  ForgetFindAbbreviationFile();
}

int ApplyFindAbbreviations(char *name, int size, const FindAbbreviations *lists) {
  if (!lists) {
    if (!g_loadedOk) return 0;
    lists = &g_loaded;
  }
  if (size <= 1) return 0;
  std::string text(name);
  text += ' ';
  if (text[0] != ' ') text.insert(text.begin(), ' ');
  CollapseBlanks(&text);
  std::vector<char> up(text.begin(), text.end());
  up.push_back('\0');
  StringToUpper(up.data());
  std::string copy(up.data());
  bool changed = false;
  for (const std::string &cut : lists->cuts) {
    if (cut.empty()) continue;
    const std::size_t at = copy.find(cut);
    if (at == std::string::npos) continue;
    text.resize(at);
    copy.resize(at);
    text += ' ';
    copy += ' ';
    changed = true;
  }
  for (const auto &pair : lists->replacements) {
    const std::string &from = pair.first;
    if (from.empty()) continue;
    std::size_t start = 0;
    for (int rounds = 0; rounds < 1000; ++rounds) {
      const std::size_t at = copy.find(from, start);
      if (at == std::string::npos) break;
      std::string inserted;
      if (pair.second == kDelete) {
        inserted = " ";
        Splice(&copy, at, from.size(), inserted);
        Splice(&text, at, from.size(), inserted);
      } else {
        const std::size_t letter = at + (text[at] == ' ' ? 1 : 0);
        const bool firstUpper = letter < text.size() && IsUpperLetter(text[letter]);
        const bool secondLower = letter + 1 < text.size() && IsLowerLetter(text[letter + 1]);
        inserted = pair.second;
        std::string shown = inserted;
        if (secondLower) {
          std::vector<char> low(shown.begin(), shown.end());
          low.push_back('\0');
          StringToLower(low.data());
          shown.assign(low.data());
          if (firstUpper) {
            const std::size_t f = shown[0] == ' ' ? 1 : 0;
            if (f < shown.size()) shown[f] = static_cast<char>(CharToUpper(static_cast<unsigned char>(shown[f])));
          }
        }
        Splice(&copy, at, from.size(), inserted);
        Splice(&text, at, from.size(), shown);
      }
      changed = true;
      // Go on behind the inserted text (its closing blank may open the next word), so
      // a replacement that contains what it replaces is not found again.
      std::size_t next = at + inserted.size();
      if (!inserted.empty() && inserted.back() == ' ') --next;
      start = next;
      if (copy.size() > 4 * static_cast<std::size_t>(kNameField)) break;
    }
  }
  std::size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  std::size_t e = text.size();
  while (e > b && text[e - 1] == ' ') --e;
  text = text.substr(b, e - b);
  CollapseBlanks(&text);
  const int room = size < kNameField ? size : kNameField;
  strcpyn(name, text.c_str(), static_cast<std::size_t>(room));
  return changed ? 1 : 0;
}

}  // namespace cv
