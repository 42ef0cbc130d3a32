// The per-user set-up's tool registration: the tool lists of the tool folders are read
// and their programs handed to the tool table (see tool_registration.h).
#include "app/tool_registration.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Both pointers are null until SetToolTableHooks copies a set in, so each use tests its pointer
// first.
ToolTableHooks g_hooks;

constexpr unsigned kTextToolFolder = 7713;
constexpr unsigned kTextExtraToolFolder = 7714;
constexpr unsigned kTextSampleToolFolder = 7728;
constexpr unsigned kTextToolList = 7715;
constexpr unsigned kTextTitleKey = 7716;
constexpr unsigned kTextDescriptionKey = 7717;
constexpr unsigned kTextNumberKey = 7718;
constexpr unsigned kTextOwner = 7719;
constexpr std::size_t kMaxProfileLine = 4096;
constexpr std::size_t kMaxValue = 299;           // what a 300-byte profile read keeps
constexpr long kMaxToolListSize = 1 << 20;       // a tool list is a few lines

// The cast to unsigned char matters: tolower on a negative char, as bytes above 127 may be, is
// undefined.
std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string &s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Res(unsigned id, const char *fallback) {
  return ResStringExists(id) ? std::string(LoadResString(id)) : std::string(fallback);
}

// An empty folder stays empty instead of becoming "/", so callers can still test for "no folder"
// afterwards.
std::string WithSlash(std::string folder) {
  for (char &c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool ReadSmallFile(const std::string &path, std::string *out) {
  char os[4 * kMaxPath];
  if (!PathToOs(path.c_str(), os, sizeof os)) return false;
  FILE *f = std::fopen(os, "rb");
  if (!f) return false;
  out->clear();
  char buffer[4096];
  std::size_t n = 0;
  // A read error ends the loop just as the end of the file does; what was read until then is
  // returned as the text.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    out->append(buffer, n);
    // The loop may overshoot the limit by up to one buffer; the resize below cuts the text back to
    // exactly kMaxToolListSize.
    if (out->size() > static_cast<std::size_t>(kMaxToolListSize)) break;  // not a tool list
  }
  std::fclose(f);
  if (out->size() > static_cast<std::size_t>(kMaxToolListSize))
    out->resize(static_cast<std::size_t>(kMaxToolListSize));
  return true;
}

// The .LXX files of a folder (not folders), in name order.
std::vector<std::string> ProgramFiles(const std::string &folder) {
  std::vector<std::string> files;
  char os[4 * kMaxPath];
  if (!PathToOs(folder.c_str(), os, sizeof os)) return files;
  DIR *d = opendir(os);
  if (!d) return files;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    // Five characters is the least that leaves a name before the extension: "a.LXX" passes, ".lxx"
    // alone does not.
    if (name.size() < 5 || Lower(name.substr(name.size() - 4)) != ".lxx") continue;
    if (IsDirectory((folder + name).c_str())) continue;
    files.push_back(name);
  }
  closedir(d);
  // readdir gives no particular order; sorting by bytes makes the registration order repeatable,
  // with capitals before small letters.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void SetToolTableHooks(const ToolTableHooks &hooks) { g_hooks = hooks; }
const ToolTableHooks &GetToolTableHooks() { return g_hooks; }

ProfileSections ParseProfileText(const std::string &text) {
  ProfileSections sections;
  std::map<std::string, std::string> *current = nullptr;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, std::min(end - at, kMaxProfileLine));
    // The next line starts after the newline, not after the cut, so the tail of an overlong line
    // is dropped and never parsed as a line of its own.
    at = end + 1;
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      if (close == std::string::npos) {
        // A header without its bracket closes the section before it; otherwise the keys that
        // follow would land there.
        current = nullptr;
        continue;
      }
      // "[ Report ]" has its bracket at 9, so 8 characters are taken and the name becomes
      // "report". A repeated section adds to the first one, and the pointer stays valid because
      // map insertions do not move elements.
      current = &sections[Lower(Trim(line.substr(1, close - 1)))];
      continue;
    }
    std::size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    std::string key = Lower(Trim(line.substr(0, eq)));
    if (key.empty()) continue;
    // The first value of a key counts, as a profile read finds it.
    if (current->count(key)) continue;
    // Only the first "=" splits the line, so "a=b=c" gives the value "b=c". An empty value is
    // stored too and counts as present.
    std::string value = Trim(line.substr(eq + 1));
    if (value.size() > kMaxValue) value.resize(kMaxValue);
    (*current)[key] = value;
  }
  return sections;
}

int RegisterFolderTools(const char *folderPath) {
  const std::string folder = WithSlash(folderPath ? folderPath : "");
  if (folder.empty() || !g_hooks.registerTool) return 1;
  std::string text;
  if (!ReadSmallFile(folder + Res(kTextToolList, "tools.ini"), &text)) return 1;
  const ProfileSections sections = ParseProfileText(text);
  // ParseProfileText lower-cases its keys, so the names looked up must be lower-cased as well.
  const std::string titleKey = Lower(Res(kTextTitleKey, "Title"));
  const std::string descriptionKey = Lower(Res(kTextDescriptionKey, "Description"));
  const std::string numberKey = Lower(Res(kTextNumberKey, "Flags"));
  const std::string owner = Res(kTextOwner, "Corvane");
  for (const std::string &file : ProgramFiles(folder)) {
    // "Chart.LXX" loses its last four characters and is looked up as "chart", which a section
    // "[CHART]" matches.
    auto section = sections.find(Lower(file.substr(0, file.size() - 4)));
    if (section == sections.end()) continue;
    const auto &keys = section->second;
    auto title = keys.find(titleKey), description = keys.find(descriptionKey),
         number = keys.find(numberKey);
    if (title == keys.end() || description == keys.end() || number == keys.end()) continue;
    const std::string path = folder + file;
    // The strings belong to this function, so a hook that keeps them must copy them. A number
    // without leading digits is passed as 0.
    if (!g_hooks.registerTool(title->second.c_str(), description->second.c_str(), path.c_str(),
                              owner.c_str(), std::strtol(number->second.c_str(), nullptr, 10)))
    {
      std::string message = Res(kMsgToolNotRegistered, "The tool %s could not be registered.");
      std::size_t mark = message.find("%s");
      if (mark != std::string::npos) message.replace(mark, 2, file);
      // The finished text goes in as an argument, so a percent sign in a file name is not taken as
      // a format.
      ShowMessage("%s", message.c_str());
    }
  }
  return 1;
}

void RegisterSetupTools() {
  if (!g_hooks.registerTool) return;
  // Done once, ahead of the loop: a removal for each folder would take away the tools just
  // registered from the folder before.
  if (g_hooks.unregisterAllByOwner) g_hooks.unregisterAllByOwner(Res(kTextOwner, "Corvane").c_str());
  char program[kMaxPath] = "";
  GetFolderPath(kFolderProgram, program, sizeof program);
  if (!program[0]) return;
  for (unsigned text : {kTextToolFolder, kTextExtraToolFolder, kTextSampleToolFolder})
    RegisterFolderTools((WithSlash(program) + Res(text, "")).c_str());
}

}  // namespace cv
