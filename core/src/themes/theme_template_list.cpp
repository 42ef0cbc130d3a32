// The template list: the list file of the template folder and the folder's .thm files,
// renaming and deleting templates, and cleaning the names users give them.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A full line needs far less: 64 name characters, a tab, up to ten digits and a newline make 76.
// The reading buffer adds two bytes, for the newline and the terminator.
constexpr int kListLineSize = 128;

// Owned here and paired with g_listDirectory, the folder it was loaded from. Both are set and
// cleared together, so callers must not delete the pointer.
TemplateList *g_list = nullptr;
std::string g_listDirectory;

std::uint32_t Now() { return static_cast<std::uint32_t>(std::time(nullptr)); }

// Gives an empty string when there is no template folder. Callers test for that before opening
// anything.
std::string ListFilePath() {
  char dir[kMaxPath];
  GetTemplateDirectory(dir, sizeof dir);
  return dir[0] ? std::string(dir) + kTemplateListFileName : std::string();
}

// A name of the list file that is a plain template name (no separator, no dot names).
bool IsPlainTemplateName(const char *name) {
  if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char *p = name; *p; ++p) {
    // The cast matters for names with bytes above 127: where char is signed they are negative and
    // would be refused as control characters.
    if (std::strchr("/\\:*?\"<>|", *p) || static_cast<unsigned char>(*p) < 32) return false;
  }
  return true;
}

// The template's type, quietly: names that cannot be templates are no error here.
bool QuietTemplateType(const char *name, int *type) {
  // Errors are cleared only when none was pending on entry; otherwise the clearing would also lose
  // the caller's earlier error.
  const int before = GetLastErrorCode();
  const int ok = OpenTemplateFile(name, type);
  if (!before) ClearErrors();
  return ok != 0;
}

void Trim(char *s) {
  char *start = s;
  while (*start == ' ' || *start == '\t') ++start;
  // Source and destination overlap, hence memmove; the extra byte carries the terminator. Blanks
  // inside the text stay, so "  a b " becomes "a b".
  std::memmove(s, start, std::strlen(start) + 1);
  std::size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = 0;
}

// The message's text with the name in place of its "%s" (the text is never a format).
std::string TextOf(unsigned id, const char *name) {
  const char *text = LoadResString(id);
  std::string out = text ? text : "";
  // Only the first "%s" is replaced. A text without one gets the name appended, so the name is
  // still shown.
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, name ? name : "");
  else if (name) out += name;
  return out;
}

}  // namespace

// The pointer stays valid until the folder changes or FreeTemplateList runs. A change of folder
// deletes the old list, and edits not yet saved go with it.
TemplateList *GetTemplateList() {
  char dir[kMaxPath];
  GetTemplateDirectory(dir, sizeof dir);
  if (g_list && CompareNoCase(dir, g_listDirectory.c_str()) == 0) return g_list;
  FreeTemplateList();
  g_list = new TemplateList;
  LoadTemplateList(g_list);
  // Set after FreeTemplateList, which clears it.
  g_listDirectory = dir;
  return g_list;
}

void FreeTemplateList() {
  delete g_list;
  g_list = nullptr;
  g_listDirectory.clear();
}

// The list file is read first because it holds the time stamps and the order. The folder scan then
// adds only templates the file did not mention.
void LoadTemplateList(TemplateList *list) {
  if (!list) return;
  list->entries.clear();
  list->cursor = 0;
  const std::string listPath = ListFilePath();
  if (listPath.empty()) return;
  if (FILE *f = std::fopen(listPath.c_str(), "r")) {
    char line[kListLineSize + 2];
    while (std::fgets(line, sizeof line, f)) {
      // A last line without a newline also counts as whole, so nothing is skipped after it.
      const bool whole = std::strchr(line, '\n') != nullptr || std::feof(f);
      if (!whole) {  // a line longer than a list line: skip the rest of it
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
      }
      line[std::strcspn(line, "\r\n")] = 0;
      char *tab = std::strchr(line, '\t');
      if (!tab) continue;
      *tab = 0;
      char name[kTemplateNameSize];
      strcpyn(name, line, sizeof name);
      if (!IsPlainTemplateName(name)) continue;  // never a path out of the folder
      // Text without digits gives 0, which means never stamped.
      const std::uint32_t stamp = static_cast<std::uint32_t>(std::strtoul(tab + 1, nullptr, 10));
      int type = -1;
      // A line whose file is gone or is no template is dropped here, and so disappears from the
      // list file at the next save.
      if (!QuietTemplateType(name, &type)) continue;
      // With a repeated name the first line wins. The stamp is set only after a successful add,
      // since back() would otherwise be some other entry.
      if (AddTemplateEntry(list, name, type)) list->entries.back().timeStamp = stamp;
    }
    std::fclose(f);
  }
  char dir[kMaxPath];
  GetTemplateDirectory(dir, sizeof dir);
  DIR *d = opendir(dir);
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent *e = readdir(d)) {
    // The last dot is the one that counts: "Roads.v2.thm" gives the name "Roads.v2". A file called
    // just ".thm" gives an empty name, which the plain-name test below refuses.
    const char *dot = std::strrchr(e->d_name, '.');
    if (!dot || CompareNoCase(dot, ".thm") != 0) continue;
    names.emplace_back(e->d_name, static_cast<std::size_t>(dot - e->d_name));
  }
  closedir(d);
  // One order on every system, so the stamps and the warnings come in the same order.
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    // A longer name is skipped, not cut, because a cut name would point to a different file.
    if (name.size() >= kTemplateNameSize || !IsPlainTemplateName(name.c_str())) continue;
    if (FindTemplateEntry(list, name.c_str(), nullptr)) continue;
    int type = -1;
    if (!QuietTemplateType(name.c_str(), &type)) {
      // A damaged file is left out; the rest of the folder is still listed.
      PostError(kSeverityWarning, kMsgDamagedTemplate, (name + ".thm").c_str(), nullptr);
      continue;
    }
    if (AddTemplateEntry(list, name.c_str(), type)) list->entries.back().timeStamp = Now();
  }
}

int SaveTemplateList(const TemplateList *list) {
  if (!list) return 0;
  const std::string path = ListFilePath();
  // Written beside the list file and renamed over it at the end, so a failed write leaves the old
  // list intact.
  const std::string temp = path + ".new";
  FILE *f = path.empty() ? nullptr : std::fopen(temp.c_str(), "w");
  bool ok = f != nullptr;
  for (std::size_t i = 0; ok && i < list->entries.size(); ++i) {
    ok = std::fprintf(f, "%s\t%u\n", list->entries[i].name, list->entries[i].timeStamp) > 0;
  }
  // The close comes first in the expression so that it runs even after a failed write. Its result
  // counts because buffered data may reach the disk only then.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return 1;
  if (f) std::remove(temp.c_str());
  PostError(4, kMsgTemplateNotWritten, kTemplateListFileName, std::strerror(errno));
  return 0;
}

// The index is written only on a match and holds only until the list is sorted or an entry is
// erased.
bool FindTemplateEntry(const TemplateList *list, const char *name, int *index) {
  if (!list || !name) return false;
  for (std::size_t i = 0; i < list->entries.size(); ++i) {
    if (CompareNoCase(list->entries[i].name, name) == 0) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool AddTemplateEntry(TemplateList *list, const char *name, int themeType) {
  if (!list || !name || FindTemplateEntry(list, name, nullptr)) return false;
  // Zeroed, so a new entry has stamp 0 until the caller sets one.
  TemplateEntry e{};
  strcpyn(e.name, name, sizeof e.name);
  e.themeType = static_cast<std::uint8_t>(themeType);
  list->entries.push_back(e);
  return true;
}

void TouchTemplate(TemplateList *list, const char *name) {
  int i = 0;
  if (FindTemplateEntry(list, name, &i)) list->entries[static_cast<std::size_t>(i)].timeStamp = Now();
}

// The position is kept in the list itself, so only one walk can run at a time, and sorting or
// deleting during it can skip or repeat entries.
bool NextTemplateEntry(TemplateList *list, bool restart, char *name, int size, int *type) {
  if (!list) return false;
  if (restart) list->cursor = 0;
  if (list->cursor < 0 || list->cursor >= static_cast<int>(list->entries.size())) return false;
  const TemplateEntry &e = list->entries[static_cast<std::size_t>(list->cursor++)];
  if (name && size > 0) strcpyn(name, e.name, static_cast<std::size_t>(size));
  if (type) *type = e.themeType;
  return true;
}

// Both sorts are stable: sorting by 0 and then by 1 leaves entries with equal stamps in name
// order. Another order value changes nothing.
void SortTemplateList(TemplateList *list, int order) {
  if (!list) return;
  if (order == 0) {
    std::stable_sort(list->entries.begin(), list->entries.end(),
                     [](const TemplateEntry &a, const TemplateEntry &b) { return CompareNoCase(a.name, b.name) < 0; });
  } else if (order == 1) {
    std::stable_sort(list->entries.begin(), list->entries.end(),
                     [](const TemplateEntry &a, const TemplateEntry &b) { return a.timeStamp > b.timeStamp; });
  }
}

// The file goes first, so the entry stays when removal fails. Only the list in memory changes;
// SaveTemplateList makes it lasting.
bool DeleteTemplate(TemplateList *list, const char *name, bool deleteFile) {
  int index = 0;
  if (!list || !FindTemplateEntry(list, name, &index)) return false;
  if (deleteFile && TemplateFileExists(name)) {
    std::string path;
    // Only a template file is deleted.
    if (!OpenTemplateFile(name, nullptr) || !TemplatePath(name, &path) || std::remove(path.c_str()) != 0) return false;
  }
  list->entries.erase(list->entries.begin() + index);
  return true;
}

bool RenameTemplate(TemplateList *list, const char *oldName, const char *newName, bool renameFile) {
  int index = 0;
  if (!list || !newName || !FindTemplateEntry(list, oldName, &index)) return false;
  char clean[kTemplateNameSize];
  strcpyn(clean, newName, sizeof clean);
  if (!CleanTemplateName(clean, sizeof clean)) return false;
  if (renameFile && TemplateFileExists(oldName)) {
    std::string from, to;
    if (!OpenTemplateFile(oldName, nullptr) || !TemplatePath(oldName, &from) || !TemplatePath(clean, &to)) return false;
    struct stat st {};
    // A change of case only, such as "roads" to "Roads", skips this test, since a file system that
    // ignores case would find the file itself. For other names the test is needed because rename
    // can silently replace an existing file.
    if (CompareNoCase(oldName, clean) != 0 && ::stat(to.c_str(), &st) == 0) {
      ShowMessage("%s", TextOf(3846, clean).c_str());
      return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      ShowMessage("%s", TextOf(3844, clean).c_str());
      return false;
    }
  } else if (CompareNoCase(oldName, clean) != 0 && FindTemplateEntry(list, clean, nullptr)) {
    ShowMessage("%s", TextOf(3846, clean).c_str());
    return false;
  }
  // Reached only after the file, if there was one to rename, has its new name. Stamp and type stay
  // with the entry.
  strcpyn(list->entries[static_cast<std::size_t>(index)].name, clean, sizeof list->entries[0].name);
  return true;
}

bool CleanTemplateName(char *name, int size) {
  if (!name || size <= 0) return false;
  // Without forbidden characters the name is only trimmed, with no question asked, and one over 64
  // characters is refused. The path below cuts at 64 instead.
  if (!std::strpbrk(name, "/\\:*?\"<>|")) {
    Trim(name);
    return name[0] != 0 && IsPlainTemplateName(name) && std::strlen(name) < kTemplateNameSize;
  }
  char clean[kTemplateNameSize] = {};
  std::size_t n = 0;
  for (const char *p = name; *p && n + 1 < sizeof clean; ++p) {
    // "a/b: c" becomes "ab c". Control characters are not dropped here; the plain-name test then
    // refuses the name.
    if (!std::strchr("/\\:*?\"<>|", *p)) clean[n++] = *p;
  }
  clean[n] = 0;
  Trim(clean);
  if (!clean[0] || !IsPlainTemplateName(clean)) return false;
  const std::string question = TextOf(kMsgAskCleanName, clean);
  if (!AskTwoButtonQuestion(LoadResString(5000), LoadResString(5001), nullptr, question.c_str())) return false;
  // The caller's buffer is changed only after the user agrees, so a declined name stays as typed.
  strcpyn(name, clean, static_cast<std::size_t>(size));
  return true;
}

}  // namespace cv
