// A copy of an open table as a new table (Commit Table As): the columns of the table, its
// rows as a user reads them (pending edits included), and its objects, in the table's
// coordinate system or a new one.
//
// The copy is made with the engines a user's statements use: an empty table is created
// and opened hidden, given objects when the table has them, and filled with the rows (the
// objects travel with them, moved into the new coordinate system), which stream into its
// files as they come (a text file's rows are saved part by part), so that memory does not
// grow with the rows.
//
// The copy is built under a name of its own beside the target, which carries the number
// of the process making it ("<name>.~cv<process>.new.tab" and its data and object files)
// and which no user opens, and takes the target's name only once it is whole. Then a list
// of the moves is written ("<name>.~cv<process>.swap"), the files that were at the target
// are put aside ("<name>.~cv<process>.old.<ext>"), the copy's data and object files are
// moved in, and moving its definition in last is the moment the copy exists. A process
// killed on the way leaves its names behind: the next copy to the same target or the next
// open of it takes them back once that process no longer runs (a target put aside
// returns; a copy not yet moved in goes), so the target is never a part of a table. A
// failed copy leaves the target as it was.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/message_ids.h"
#include "tables/formats/access/access_tables.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "foundation/process_liveness.h"
#include "foundation/file_kinds.h"
#include "foundation/held_files.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/folder_name_memo.h"
#include "foundation/paths.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/edits/row_range_copy.h"
#include "tables/table_hooks.h"
#include "tables/edits/row_stream.h"
#include "tables/structure/table_copy_parts.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "tables/structure/table_file_paths.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"
#include "tables/map_file/map_file.h"

namespace cv {

namespace {

constexpr int kTextColumnWidth = 254;

ColumnTypesAsker g_asker = nullptr;
constexpr std::int32_t kDefaultCopyPartRows = 50000;
// The block cache the table's objects are read through while it is copied.
constexpr std::int64_t kCopySourceCacheBytes = std::int64_t{1} << 20;
std::int32_t g_copyPartRows = kDefaultCopyPartRows;

bool IsStorableType(unsigned type) {
  switch (type) {
    case kTagChar: case kTagDecimal: case kTagInteger: case kTagSmallInt: case kTagDate: case kTagLogical:
    case kTagFloat: case kTagTime: case kTagDateTime: case kTagLargeInt:
      return true;
    default:
      return false;
  }
}

// The files a table of the kind at the path may have, in both letter cases of their
// extensions. A text file beside a native or dBASE target is not the table's, so it is
// left alone.
std::vector<std::string> TargetFiles(const std::string &tab, int kind) {
  std::vector<std::string> out;
  for (const char *ext : {".tab", ".dat", ".dbf", ".map", ".id", ".ind", ".TAB", ".DAT", ".DBF",
                          ".MAP", ".ID", ".IND"}) {
    const std::string p = WithExtension(tab, ext);
    if (TableFileExists(p)) out.push_back(p);
  }
  if (kind == kSourceKindDelimited)
    for (const char *ext : {".txt", ".TXT"}) {
      const std::string p = WithExtension(tab, ext);
      if (TableFileExists(p)) out.push_back(p);
    }
  return out;
}

// Whether the path ends in ".tab" in any letter case.
bool HasTabExtension(const std::string &path) {
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".tab") == 0;
}

// ---- The names a copy is made under ---------------------------------------------------------------

// The target's path without its ".tab" extension.
std::string StemOf(const std::string &tab) { return tab.substr(0, tab.size() - 4); }
// The mark of the names a process makes beside the target.
std::string Mark(long maker) { return ".~cv" + std::to_string(maker); }
long Self() { return static_cast<long>(::getpid()); }
// The definition the copy is built under (the extension's letter case kept, so that its
// other files take the case the target's will have).
std::string WorkTab(const std::string &tab, long maker) {
  return StemOf(tab) + Mark(maker) + ".new" + tab.substr(tab.size() - 4);
}
// Where a file of the target waits while the copy is moved in.
std::string ParkedName(const std::string &file, long maker) {
  return WithExtension(file, "") + Mark(maker) + ".old" + ExtensionOf(file);
}
std::string SwapList(const std::string &tab, long maker) { return StemOf(tab) + Mark(maker) + ".swap"; }


std::string OsName(const std::string &path) {
  std::string os;
  if (!PathToOsText(path.c_str(), &os, kMaxOsPath)) return path;
  return os;
}

std::string SystemName(const std::string &os) {
  char path[kMaxPath];
  if (!PathFromOs(os.c_str(), path, sizeof path)) return os;
  return path;
}

// The file name of a path (after its last slash), and the folder part before it (with
// its slash, "" for a bare name).
std::string FileNameOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string FolderPartOf(const std::string &path) { return path.substr(0, path.size() - FileNameOf(path).size()); }

// The names (system charset) of the entries of the folder of `path`.
std::vector<std::string> NamesBeside(const std::string &path) {
  std::vector<std::string> out;
  const std::string os = OsName(path);
  const std::size_t slash = os.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : os.substr(0, slash);
  std::vector<std::string> names;
  if (!ListFolderEntries(folder.c_str(), &names)) return out;
  for (const std::string &name : names) out.push_back(SystemName(name));
  return out;
}

// The names (as on disk) of the entries of the folder of `path` that `keep` takes, read
// from the folder as it is: a working folder of tens of thousands of entries (a shared
// temporary folder) is not held whole, nor kept, for the few names a sweep looks at; a
// table's folder of a few entries is kept for the lookups of its files that follow.
std::vector<std::string> OsNamesBesideThat(const std::string &path, bool (*keep)(const char *)) {
  std::vector<std::string> out;
  const std::string os = OsName(path);
  const std::size_t slash = os.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : os.substr(0, slash);
  if (!ListFolderEntriesThat(folder.c_str(), keep, &out)) out.clear();
  return out;
}

// Those names as the system charset spells them.
std::vector<std::string> SystemNames(const std::vector<std::string> &osNames) {
  std::vector<std::string> out;
  out.reserve(osNames.size());
  for (const std::string &name : osNames) out.push_back(SystemName(name.c_str()));
  return out;
}

// The files in the folder of `stem` whose names are the stem's file name followed by
// `infix` (".~cv<process>.new."): what a copy left under its own names.
std::vector<std::string> FilesNamed(const std::string &stem, const std::string &infix) {
  std::vector<std::string> out;
  const std::string lead = FileNameOf(stem) + infix;
  for (const std::string &name : NamesBeside(stem))
    if (name.size() > lead.size() && name.compare(0, lead.size(), lead) == 0) out.push_back(FolderPartOf(stem) + name);
  return out;
}

// A process that left names beside a target, and the target's stem as those names spell it.
struct Maker {
  std::string stem;  // file name without ".tab", as on the disk
  long pid;
};

// The processes that left names beside the target ("<name>.~cv<process>."). The target may
// be named in another letter case than its files have (a name typed by the user, whose
// files the open finds ignoring case): the names of each spelling are found, each under
// its own, so that what a killed process left is taken back under the names it made.
std::vector<Maker> MakersBeside(const std::string &tab) {
  std::vector<Maker> makers;
  const std::string stem = FileNameOf(StemOf(tab));
  for (const std::string &name : NamesBeside(tab)) {
    if (name.size() <= stem.size() + 4 || name.compare(stem.size(), 4, ".~cv") != 0) continue;
    const std::string spelled = name.substr(0, stem.size());
    if (!StringsEqualNoCase(spelled.c_str(), stem.c_str())) continue;
    const char *digits = name.c_str() + stem.size() + 4;
    char *end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (pid <= 0 || !end || *end != '.') continue;
    bool known = false;
    for (const Maker &m : makers) known = known || (m.pid == pid && m.stem == spelled);
    if (!known) makers.push_back({spelled, pid});
  }
  return makers;
}

// The moves that give the copy the target's name: each file of the target put aside, then
// each file of the copy moved in, the definition last.
struct Swap {
  std::vector<std::string> olds;   // files at the target
  std::vector<std::string> news;   // files of the copy (under the copy's names)
};

// What follows the stem and a maker's mark in the name of a file made beside the target
// (".tif.aux.xml" of "x.~cv12.new.tif.aux.xml"); "" when the name is not made so.
std::string MadeSuffix(const std::string &stem, const std::string &name) {
  if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(stem.size(), 4, ".~cv") != 0)
    return {};
  std::size_t at = stem.size() + 4;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
  if (at == stem.size() + 4 || name.compare(at, 5, ".new.") != 0) return {};
  return name.substr(at + 4);
}

// The target's file a file made beside it takes the place of: the target's stem with all
// that followed the maker's mark, so that a file of two extensions keeps both.
std::string TargetNameOf(const std::string &tab, const std::string &made) {
  const std::string suffix = MadeSuffix(FileNameOf(StemOf(tab)), FileNameOf(made));
  return StemOf(tab) + (suffix.empty() ? ExtensionOf(made) : suffix);
}

bool WriteSwapList(const std::string &tab, const Swap &swap) {
  const std::string list = SwapList(tab, Self()), temp = list + "-new";
  std::FILE *f = std::fopen(OsName(temp).c_str(), "wb");
  if (!f) {
    PostWriteError(temp.c_str(), errno);
    return false;
  }
  // The files are named by the list's own folder as the system resolves it; the reader
  // takes only their file names, in the list's folder, however that folder is named then.
  std::string folder;
  {
    const std::string osFolder = OsName(FolderPartOf(tab).empty() ? std::string(".") : FolderPartOf(tab));
    char *real = ::realpath(osFolder.c_str(), nullptr);
    if (real) {
      folder = SystemName(real);
      std::free(real);
      if (folder.empty() || folder.back() != '/') folder += '/';
    }
  }
  bool ok = true;
  for (const std::string &o : swap.olds) ok = ok && std::fprintf(f, "old %s%s\n", folder.c_str(), FileNameOf(o).c_str()) > 0;
  for (const std::string &n : swap.news) ok = ok && std::fprintf(f, "new %s%s\n", folder.c_str(), FileNameOf(n).c_str()) > 0;
  int err = ok ? 0 : errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && RenameFile(temp.c_str(), list.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    RemoveFile(temp.c_str());
    PostWriteError(list.c_str(), err);
  }
  return ok;
}

// Reads the list a copy wrote before its moves. Its files are taken by their file names in
// the list's folder: the list may have been written under another spelling of the folder
// (a relative one, one through ".."), or the folder moved since. 1 read; 0 with no list.
// `foreign` tells of a line that names no file of the target, which the list's maker never
// writes: such a list is not the target's to act on.
bool ReadSwapList(const std::string &tab, long maker, Swap *swap, bool *foreign = nullptr) {
  if (foreign) *foreign = false;
  std::FILE *f = std::fopen(OsName(SwapList(tab, maker)).c_str(), "rb");
  if (!f) return false;
  char line[kMaxPath * 2];
  const std::string folder = FolderPartOf(tab), stem = FileNameOf(StemOf(tab));
  while (std::fgets(line, sizeof line, f)) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) continue;
    const bool old = text.compare(0, 4, "old ") == 0, made = text.compare(0, 4, "new ") == 0;
    const std::string name = text.size() > 4 ? FileNameOf(text.substr(4)) : std::string();
    // A file of the target is the stem with its extensions; one made beside it carries
    // the maker's mark between the two.
    const bool targets = name.size() > stem.size() + 1 && name.compare(0, stem.size() + 1, stem + ".") == 0 &&
                         name.find(".~cv", stem.size()) == std::string::npos;
    const bool ours = name.compare(0, stem.size() + Mark(maker).size() + 5, stem + Mark(maker) + ".new.") == 0 &&
                      name.size() > stem.size() + Mark(maker).size() + 5;
    if ((!old && !made) || name.empty() || !(targets || ours)) {
      if (foreign) *foreign = true;
      continue;
    }
    (old ? swap->olds : swap->news).push_back(folder + name);
  }
  std::fclose(f);
  return true;
}

// Puts the target back as it was before the moves began: the copy's files moved in go,
// the files put aside return. 1 when all went back.
int UndoSwap(const std::string &tab, long maker, const Swap &swap) {
  int ok = 1;
  for (const std::string &n : swap.news) {
    const std::string placed = TargetNameOf(tab, n);
    if (!TableFileExists(n) && TableFileExists(placed) && !TableFileExists(ParkedName(placed, maker)) &&
        std::find(swap.olds.begin(), swap.olds.end(), placed) == swap.olds.end())
      ok = RemoveFile(placed.c_str()) == 0 && ok;
  }
  for (const std::string &o : swap.olds)
    if (TableFileExists(ParkedName(o, maker))) ok = RenameFile(ParkedName(o, maker).c_str(), o.c_str()) == 0 && ok;
  return ok;
}

// Watches each move of a swap (tests stop the process there).
void (*g_moveWatcher)(int step) = nullptr;
int g_moveStep = 0;
int g_failMove = 0;  // the move of the next swap that fails (tests), 0 none

int WatchedRename(const std::string &from, const std::string &to) {
  const int step = ++g_moveStep;
  if (g_moveWatcher) g_moveWatcher(step);
  if (g_failMove && step == g_failMove) {
    errno = 0;  // asked for: the system has nothing to say about it
    return -1;
  }
  return RenameFile(from.c_str(), to.c_str());
}

// Moves the copy in: the list of the moves first, each file of the target put aside, then
// each file of the copy moved in, the definition last. 1 done (the files put aside and the
// list are kept until EndSwap); 0 with the target as it was, or listed for the next open to
// take back.
int MoveSwap(const std::string &tab, const Swap &swap) {
  g_moveStep = 0;
  struct FailOnce {
    ~FailOnce() { g_failMove = 0; }
  } failOnce;
  if (!WriteSwapList(tab, swap)) return 0;
  int ok = 1;
  for (const std::string &o : swap.olds)
    if (ok && WatchedRename(o, ParkedName(o, Self())) != 0) ok = 0;
  // The definition comes last: until it is in place no table is at the target.
  std::vector<std::string> order = swap.news;
  std::stable_partition(order.begin(), order.end(),
                        [](const std::string &n) { return strcasecmp(ExtensionOf(n).c_str(), ".tab") != 0; });
  for (const std::string &n : order)
    if (ok && WatchedRename(n, TargetNameOf(tab, n)) != 0) ok = 0;
  if (ok) {
    if (g_moveWatcher) g_moveWatcher(++g_moveStep);
    return 1;
  }
  const int err = errno;
  // What could not go back stays listed for the next open to take back.
  if (!UndoSwap(tab, Self(), swap)) return 0;
  if (err) PostWriteError(tab.c_str(), err);
  for (const std::string &n : swap.news) RemoveFile(n.c_str());
  RemoveFile(SwapList(tab, Self()).c_str());
  return 0;
}

// Ends a swap that moved the copy in: kept, the files put aside go; else the target's
// files come back. 1 when done; 0 when they could not come back (the list stays for the
// next open to take back).
int EndSwap(const std::string &tab, const Swap &swap, bool keep) {
  if (keep) {
    for (const std::string &o : swap.olds) RemoveFile(ParkedName(o, Self()).c_str());
  } else if (!UndoSwap(tab, Self(), swap)) {
    return 0;
  }
  for (const std::string &n : swap.news) RemoveFile(n.c_str());
  RemoveFile(SwapList(tab, Self()).c_str());
  return 1;
}

// Moves the copy in. 1 done (the old files are gone); 0 with the target as it was.
int DoSwap(const std::string &tab, const Swap &swap) { return MoveSwap(tab, swap) && EndSwap(tab, swap, true); }

// The swap of files made under replacement names: the target's files of the same
// extensions are put aside.
// The files of `goes` are put aside as well, and go with the others when the swap is kept.
Swap ReplacementSwap(const std::string &tab, const std::vector<std::string> &news,
                     const std::vector<std::string> &goes) {
  Swap swap;
  swap.news = news;
  for (const std::string &n : news) {
    const std::string target = TargetNameOf(tab, n);
    if (TableFileExists(target)) swap.olds.push_back(target);
  }
  for (const std::string &g : goes)
    if (TableFileExists(g) && std::find(swap.olds.begin(), swap.olds.end(), g) == swap.olds.end())
      swap.olds.push_back(g);
  return swap;
}

void FillArgument(std::string *text, const char *mark, const std::string &value) {
  for (std::size_t at = text->find(mark); at != std::string::npos; at = text->find(mark, at + value.size()))
    text->replace(at, std::strlen(mark), value);
}

// The rows whose object needs a newer table version than the one given; -1 on failure.
std::int32_t RowsNeedingNewerVersion(TableRecord *table, int version) {
  if (!table->objectMember) return 0;
  TableStorage *objects = GetTableSourceRecord(table);
  const TableVersions asked{version, version, version};
  SavedRow saved{};
  SaveCurrentRow(&saved, table);
  std::int32_t lost = 0;
  const std::int32_t rows = GetTableRowCount(table);
  for (std::int32_t r = 1; r <= rows; ++r) {
    if (!FetchRow(table, kFetchRow, r)) continue;
    ObjectHandle object = nullptr;
    char type[64];
    if (!GetRowObjectTypeName(table, type, sizeof type, &object) || !object) continue;
    TableVersions raised = asked;
    if (RaiseVersionsForObject(asked, &raised, object, objects)) ++lost;
    FreeObject(&object);
  }
  RestoreCurrentRow(&saved);
  return lost;
}

}  // namespace

void SetColumnTypesAsker(ColumnTypesAsker asker) { g_asker = asker; }

std::int32_t SetTableCopyPartRows(std::int32_t rows) {
  const std::int32_t old = g_copyPartRows;
  g_copyPartRows = rows > 0 ? rows : kDefaultCopyPartRows;
  return old;
}

namespace {

// Takes back what the maker left beside the target (typed as the caller named it). 1 when
// nothing of it is left to take back.
int TakeBackCopyOf(const std::string &typed, const Maker &m) {
  const long maker = m.pid;
  // The target under the names the maker gave its files.
  const std::string tab = FolderPartOf(typed) + m.stem + typed.substr(typed.size() - 4);
  Swap swap;
  bool foreign = false;
  int back = 1;
  if (ReadSwapList(tab, maker, &swap, &foreign)) {
    bool committed = false;
    for (const std::string &n : swap.news)
      if (strcasecmp(ExtensionOf(n).c_str(), ".tab") == 0 && !TableFileExists(n) &&
          TableFileExists(TargetNameOf(tab, n)))
        committed = true;
    if (foreign) {
      // Files the list names and we cannot tell stay as they are, and so does the list.
      back = 0;
    } else if (committed) {
      for (const std::string &o : swap.olds) RemoveFile(ParkedName(o, maker).c_str());
    } else {
      back = UndoSwap(tab, maker, swap);
    }
    if (back) RemoveFile(SwapList(tab, maker).c_str());
  } else if (TableFileExists(SwapList(tab, maker))) {
    // A list that cannot be read is kept with every file it may name.
    back = 0;
  }
  RemoveFile((SwapList(tab, maker) + "-new").c_str());
  // A copy that never reached its moves, or whose moves were taken back: its files go.
  if (back)
    for (const std::string &f : FilesNamed(StemOf(tab), Mark(maker) + ".new.")) RemoveFile(f.c_str());
  return back;
}

// The process number of a name made by a save of a table beside it, after `lead`
// ("-journal-", "-new-"), with what must follow it; 0 for another name.
long SaveMaker(const std::string &tail, const std::string &lead, const std::string &after = "") {
  if (tail.size() <= lead.size() + after.size() || tail.compare(0, lead.size(), lead) != 0) return 0;
  if (!after.empty() && tail.compare(tail.size() - after.size(), after.size(), after) != 0) return 0;
  const std::string digits = tail.substr(lead.size(), tail.size() - lead.size() - after.size());
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::strtol(digits.c_str(), nullptr, 10);
}

bool LeftByTheDead(long pid) { return pid > 0 && pid != Self() && !ProcessRuns(pid); }

}  // namespace

int RecoverTableCopy(const char *tabPath) {
  if (!tabPath || !HasTabExtension(tabPath)) return 1;
  const std::string typed = tabPath;
  int ok = 1;
  for (const Maker &m : MakersBeside(typed)) {
    // A copy still being made by a process that runs is that process's own.
    if (m.pid != Self() && ProcessRuns(m.pid)) continue;
    ok = TakeBackCopyOf(typed, m) && ok;
  }
  return ok;
}

void RemoveLeftoversBeside(const char *tabPath) {
  if (!tabPath || !*tabPath) return;
  const std::string folder = FolderPartOf(tabPath);
  // Only the names a leftover of ours can have, and the tables' definitions they belong to.
  // The hidden working names of ours are among them, so the folder is read once for both
  // passes below (a second time only when the first changed it).
  auto leftover = [](const char *name) -> bool {
    const std::size_t length = std::strlen(name);
    return std::strstr(name, ".~cv") || std::strstr(name, "-sort-") || std::strstr(name, "-journal-") ||
           std::strstr(name, "-new-") || (length > 4 && strcasecmp(name + length - 4, ".tab") == 0);
  };
  std::vector<std::string> osNames = OsNamesBesideThat(tabPath, leftover);
  // Hidden working names of ours (a file being written whole, a definition being written,
  // an export's work folder).
  {
    const std::string os = OsName(folder.empty() ? std::string(".") : folder);
    if (RemoveStaleFilesAmong(os.c_str(), osNames)) osNames = OsNamesBesideThat(tabPath, leftover);
  }
  const std::vector<std::string> names = SystemNames(osNames);
  auto isTab = [](const std::string &name) { return HasTabExtension(name); };
  // The definition of a table of the folder named by its stem ("x." with the dot), in its
  // own letter case; "" when there is none.
  auto tabOfStem = [&](const std::string &stem) -> std::string {
    for (const std::string &n : names)
      if (n.size() == stem.size() + 3 && isTab(n) && StringsEqualNoCase(n.substr(0, stem.size()).c_str(), stem.c_str()))
        return n;
    return {};
  };
  std::vector<std::pair<std::string, Maker>> copies;  // target (as a .tab path), maker
  std::vector<std::string> saves;                      // definitions to take a save back for
  for (const std::string &name : names) {
    // A copy, a rewrite or a replacement of a table: "<stem>.~cv<process>.<...>".
    const std::size_t mark = name.find(".~cv");
    if (mark != std::string::npos && mark > 0) {
      char *end = nullptr;
      const long pid = std::strtol(name.c_str() + mark + 4, &end, 10);
      if (end && *end == '.' && LeftByTheDead(pid)) {
        const Maker m{name.substr(0, mark), pid};
        bool known = false;
        for (const auto &c : copies) known = known || (c.second.pid == pid && c.second.stem == m.stem);
        if (!known) copies.push_back({folder + m.stem + ".tab", m});
        continue;
      }
    }
    // The working file of a sort's runs (an index build's keys, a copy's points) that its
    // process, killed, could not remove: "<file>-sort-<process>".
    const std::size_t sorting = name.rfind("-sort-");
    if (sorting != std::string::npos && sorting > 0 && LeftByTheDead(SaveMaker(name.substr(sorting), "-sort-"))) {
      RemoveFile((folder + name).c_str());
      continue;
    }
    // What a save leaves beside a table: "<table>.TAB-journal-<process>" (its marker),
    // "<file>-journal-<process>[-new]" and "<file>-new-<process>".
    const std::size_t journal = name.rfind("-journal-"), fresh = name.rfind("-new-");
    const std::size_t dash = journal != std::string::npos ? journal : fresh;
    if (dash == std::string::npos || dash == 0) continue;
    const std::string tail = name.substr(dash);
    long pid = journal != std::string::npos ? SaveMaker(tail, "-journal-") : SaveMaker(tail, "-new-");
    if (!pid && journal != std::string::npos) pid = SaveMaker(tail, "-journal-", "-new");
    if (!pid && journal != std::string::npos) pid = SaveMaker(tail, "-journal-", "-old");
    if (!LeftByTheDead(pid)) continue;
    const std::string file = name.substr(0, dash);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string tab = isTab(file) ? file : tabOfStem(file.substr(0, dot + 1));
    if (tab.empty()) {
      // The table is gone: what its save left is of no use to anyone.
      if (!isTab(file)) RemoveFile((folder + name).c_str());
      continue;
    }
    if (std::find(saves.begin(), saves.end(), tab) == saves.end()) saves.push_back(tab);
  }
  for (const auto &c : copies) TakeBackCopyOf(c.first, c.second);
  for (const std::string &tab : saves) RecoverTableJournal((folder + tab).c_str());
}

std::string TableReplacementName(const char *tabPath, const char *extension) {
  if (!tabPath || !HasTabExtension(tabPath)) return {};
  return StemOf(tabPath) + Mark(Self()) + ".new" + (extension ? extension : "");
}

std::vector<std::string> TableReplacementFiles(const char *tabPath) {
  if (!tabPath || !HasTabExtension(tabPath)) return {};
  return FilesNamed(StemOf(tabPath), Mark(Self()) + ".new.");
}

int MoveInTableFiles(const char *tabPath, const std::vector<std::string> &news, const std::vector<std::string> &goes) {
  if (!tabPath || !HasTabExtension(tabPath) || news.empty()) return 0;
  return MoveSwap(tabPath, ReplacementSwap(tabPath, news, goes));
}

void SetTableFileMoveFailure(int step) { g_failMove = step; }

int FinishTableFileMove(const char *tabPath, const std::vector<std::string> &news, int keep) {
  if (!tabPath || !HasTabExtension(tabPath)) return 0;
  // The target's files put aside are those the list names.
  Swap swap;
  if (!ReadSwapList(tabPath, Self(), &swap)) return 0;
  swap.news = news;
  return EndSwap(tabPath, swap, keep != 0);
}

void SetTableFileMoveWatcher(void (*watch)(int step)) { g_moveWatcher = watch; }

int CreateTableCopy(TableRecord *table, const char *pathIn, int kind, const SourceOpenOptions *options,
                    const CoordSys *cs, int version, int askTypes) {
  if (!table || !pathIn || !*pathIn) return 0;
  if (kind != kSourceKindNative && kind != kSourceKindDbase && kind != kSourceKindDelimited) {
    // Access databases are read here, never written (no Jet writer on this system).
    if (kind == kSourceKindAccess) PostError(4, kMsgAccessNotWritten, nullptr, nullptr);
    else PostError(4, kMsgSourceKindNotAvailable, SourceKindName(kind), nullptr);
    return 0;
  }
  // A shapefile is the dBASE kind in its other format: read through a registration,
  // never written as a copy.
  if (kind == kSourceKindDbase && options && options->alternateFormat) {
    PostError(4, kMsgTableKindNotAvailable, table->name, LoadResString(kResCopiesAsShapefiles));
    return 0;
  }
  // The definition always goes to a .tab file: a target named by its data file ("x.txt",
  // "x.dbf") or without an extension gets one, so the definition never lands on the data.
  const std::string tab = HasTabExtension(pathIn) ? std::string(pathIn) : WithExtension(pathIn, ".tab");
  char openName[kTableNameSize];
  if (FindVFileByPath(tab.c_str(), kKindTable) || FindJoinTableOfFile(tab.c_str(), openName)) {
    PostError(4, kMsgFileOpenAsTable, tab.c_str(), nullptr);
    return 0;
  }
  // The files of a table at the target are replaced, but never those of an open table
  // (in either letter case of their extensions): that table would lose them.
  for (const std::string &f : TargetFiles(tab, kind)) {
    if (FindVFileOfFile(f.c_str())) {
      PostError(4, kMsgFileOpenAsTable, f.c_str(), nullptr);
      return 0;
    }
  }
  // Nor those the user marked read-only: the copy's files go in beside them and take their
  // names, which only the folder would forbid. Any one of them keeps the whole table.
  for (const std::string &f : TargetFiles(tab, kind))
    if (RefuseReadOnlyFile(f.c_str())) return 0;
  // A folder that cannot be written takes no table (the copy made there would open
  // read-only, and its rows be refused as changes to a table that cannot be changed).
  {
    std::string folder = tab;
    const std::size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    if (!IsWritableByMode(folder.c_str())) {
      PostError(4, kMsgTableFolderNotWritable, folder.c_str(), nullptr);
      return 0;
    }
  }
  if (!AcquireTable(table)) return 0;
  ReleaseTable(table);
  // Objects that need a newer version than 100 would be cut down or left out of a
  // version 100 copy: such a copy is written as version 300 instead, and the user told
  // how many rows would have lost their object.
  const bool olderThan300 = version >= 0 && version < 300;
  if (olderThan300) {
    const std::int32_t lost = RowsNeedingNewerVersion(table, version);
    if (lost < 0) return 0;
    if (lost > 0) {
      std::string text = LoadResString(kMsgCopyVersionRaised);
      FillArgument(&text, "^0", pathIn);
      FillArgument(&text, "^1", std::to_string(version));
      FillArgument(&text, "^2", std::to_string(lost));
      ShowMessage("%s", text.c_str());
      version = 300;
    }
  }
  const int count = table->columnCount > 0 ? table->columnCount : 1;
  TableStorage *s = NewTableStorage();
  if (!s) return 0;
  if (!falloc2(sizeof(FieldDef) * count, &s->fields, nullptr)) {
    FreeTableStorage(s);
    return 0;
  }
  if (table->columnCount == 0) {
    // A table without columns still gets one.
    strcpyn(s->fields[0].name, "Id", sizeof s->fields[0].name);
    s->fields[0].type = kTagInteger;
    s->fields[0].width = 4;
  }
  std::vector<int> renamed;
  for (int i = 0; i < table->columnCount; ++i) {
    FieldDef &f = s->fields[i];
    const ColumnInfo &c = table->columns[i];
    MakeColumnName(table, i, f.name, sizeof f.name);
    // The statement form of a column named by a reserved word (count, sum ...) or by no
    // identifier is "COLn", which no new column may be called: such a column keeps its own
    // name, made valid and unique below, so that the copy can be written at all. So does a
    // column that is called "COLn" itself (a query's alias), which no table could open.
    char numbered[16];
    std::snprintf(numbered, sizeof numbered, "COL%d", i + 1);
    // A column named like one before it (a join's columns of the same name in two of its
    // tables) would be out of reach in the copy: it takes a name of its own too.
    bool taken = false;
    for (int k = 0; k < i && !taken; ++k) taken = StringsEqualNoCase(f.name, s->fields[k].name);
    if (!StringsEqual(f.name, c.name) || StringsEqualNoCase(f.name, numbered) || taken) renamed.push_back(i);
    f.type = c.type;
    f.width = c.width;
    f.decimals = c.decimals;
    const TableStorage *base = table->memberCount > 0 ? table->members[0] : nullptr;
    // Columns of a base table keep their field's own width (Char and Decimal widths).
    if (base && table->storageClass == kClassBase && i < base->fieldCount) {
      f.width = base->fields[i].width;
      f.decimals = base->fields[i].decimals;
    }
  }
  if (!renamed.empty()) {
    MemHandle names = nullptr;
    for (int i = 0; i < table->columnCount; ++i)
      if (std::find(renamed.begin(), renamed.end(), i) == renamed.end())
        NameListAdd(&names, s->fields[i].name, nullptr, 0, 0);
    for (int i : renamed) {
      strcpyn(s->fields[i].name, table->columns[i].name, sizeof s->fields[i].name);
      MakeValidColumnName(s->fields[i].name, &names);
    }
    ffree2(&names);
  }
  s->fieldCount = count;
  // Columns no table can store are copied as text, and the user is told which.
  std::string converted;
  std::vector<int> convertedAt;
  for (int i = 0; i < table->columnCount; ++i) {
    FieldDef &f = s->fields[i];
    if (IsStorableType(f.type)) continue;
    f.type = kTagChar;
    f.width = kTextColumnWidth;
    f.decimals = 0;
    MakeValidColumnName(f.name, nullptr);
    converted += "\n\t" + std::string(f.name);
    convertedAt.push_back(i);
  }
  if (!convertedAt.empty()) {
    std::string text = LoadResString(kMsgColumnsAsText);
    FillArgument(&text, "^0", std::to_string(kTextColumnWidth));
    FillArgument(&text, "^1", converted);
    ShowMessage("%s", text.c_str());
    if (askTypes && g_asker) {
      std::vector<FieldEditEntry> list;
      for (int i = 0; i < count; ++i) {
        FieldEditEntry e{};
        strcpyn(e.name, s->fields[i].name, sizeof e.name);
        e.width = s->fields[i].width;
        e.decimals = s->fields[i].decimals;
        e.sourcePosition = i;
        e.type = s->fields[i].type;
        list.push_back(e);
      }
      std::vector<int> editable(static_cast<std::size_t>(count), 1);
      if (!g_asker(&list, editable) || static_cast<int>(list.size()) != count) {
        FreeTableStorage(s);
        PostError(4, kMsgOperationCancelled, nullptr, nullptr);
        return 0;
      }
      for (int i = 0; i < count; ++i) {
        const FieldEditEntry &e = list[static_cast<std::size_t>(i)];
        strcpyn(s->fields[i].name, e.name, sizeof s->fields[i].name);
        s->fields[i].type = e.type;
        s->fields[i].width = e.width;
        s->fields[i].decimals = e.decimals;
      }
    }
  }
  unsigned needType = 0;
  int needed = RequiredTableVersion(s->fields, count, &needType);
  if (version < 0) {
    version = table->memberCount > 0 && table->members[0] ? table->members[0]->tableVersion : 300;
    if (version < needed) version = needed;
    if (version < 300) version = 300;
  }
  s->tableVersion = s->readEntireVersion = s->editVersion = version;
  s->source.kind = static_cast<std::uint8_t>(kind);
  if (options) s->source.options = *options;
  else InitSourceOpenOptions(kind, &s->source.options);
  // The copy is called by its file's name (made unique among the open tables): what its
  // rows tell the user names the new table.
  char alias[kTableNameSize];
  MakeUniqueTableName(tab.c_str(), alias);
  strcpyn(s->name, alias, sizeof s->name);

  // What a copy to the same target left when its process was killed is taken back first.
  if (!RecoverTableCopy(tab.c_str())) {
    FreeTableStorage(s);
    PostError(4, kMsgFileAlreadyOpen, tab.c_str(), nullptr);
    return 0;
  }
  const std::string work = WorkTab(tab, Self());
  // The copy's working names are no names of the user's: what goes wrong while it is
  // made (a full disk) is told by the target's files.
  struct ShownNames {
    int pushed = 0;
    void Push(const std::string &working, const std::string &shown) {
      PushShownName(working.c_str(), shown.c_str());
      ++pushed;
    }
    ~ShownNames() {
      while (pushed-- > 0) PopShownName();
    }
  } shownNames;
  {
    auto nameOf = [](const std::string &path) {
      const std::size_t slash = path.rfind('/');
      return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    const std::string stem = nameOf(StemOf(tab));
    shownNames.Push(nameOf(StemOf(work)), stem);
    shownNames.Push(nameOf(SwapList(tab, Self())), nameOf(tab));
    shownNames.Push(stem + Mark(Self()) + ".old", stem);
  }
  // The copy holds no file whole, whatever the table's size: the table's objects are
  // read through a small block cache (rows are read in their order, so mostly one block
  // after the other) and the copy's files are written through the file cache as it is;
  // memory stays the same for any number of rows.
  struct SmallSourceCache {
    std::int64_t before = -1;
    SmallSourceCache() {
      if (GetMapBlockCacheLimit() > kCopySourceCacheBytes) before = SetMapBlockCacheLimit(kCopySourceCacheBytes);
    }
    ~SmallSourceCache() {
      if (before >= 0) SetMapBlockCacheLimit(before);
    }
    SmallSourceCache(const SmallSourceCache &) = delete;
    SmallSourceCache &operator=(const SmallSourceCache &) = delete;
  } smallSourceCache;
  s->tabFile = NewVFileHandle(work.c_str(), kKindTable);
  if (!s->tabFile) {
    FreeTableStorage(s);
    return 0;
  }
  int ok = RecreateTableEmpty(s, 1);
  TableRecord *copy = ok ? FindTable(alias) : nullptr;
  if (!copy) {
    TableRecord *hidden = nullptr;
    if (ok && FindTableEntry(alias, nullptr, &hidden, 1)) copy = hidden;
  }
  ok = ok && copy;
  // The copy's rows are no operation of the user's: they keep the user's undo as it was.
  if (ok) copy->members[0]->undoOff = 1;
  CoordSys from{}, to{};
  std::int32_t objectsLeftOut = 0;
  // A delimited text file has no place for objects: its copy holds the rows only.
  const bool objects = kind != kSourceKindDelimited && table->objectMember != 0 &&
                       GetTableCoordSys(table, &from);
  if (ok && objects) {
    to = cs ? *cs : from;
    ok = CreateMapForTable(alias, &to);
  }
  if (ok) {
    std::vector<ColumnAssignment> assignments;
    for (int i = 0; i < table->columnCount; ++i) {
      ColumnAssignment a{};
      a.column = i;
      a.kind = kAssignExpression;
      a.code = static_cast<const ExpressionCode *>(table->columns[i].code);
      assignments.push_back(a);
    }
    // The rows go in parts, each written before the next is read: the copy never holds
    // more than one part in memory, whatever the table's size. A native or dBASE copy
    // takes its rows straight into its files; a text file, which is written whole, takes
    // each part as pending rows saved before the next. A part that fails leaves the whole
    // copy to be removed below.
    RowStream *stream = kind != kSourceKindDelimited ? BeginRowStream(copy->members[0]) : nullptr;
    if (kind != kSourceKindDelimited && !stream) {
      PostError(4, kMsgCopyNotWritten, table->name, tab.c_str());
      ok = 0;
    }
    // The parts are the steps of one progress meter (on the desktop, whose Cancel stops the
    // copy between two parts); a part's own rows never show a meter of their own.
    struct Parts {
      TableRecord *copy, *table;
      std::vector<ColumnAssignment> *assignments;
      RowStream *stream;
      const std::string *tab;
      std::int32_t rows, first;
      std::int32_t objectsLeftOut;  // objects with no place in the copy's system
    } parts{copy, table, &assignments, stream, &tab, GetTableRowCount(table), 1, 0};
    auto part = [](void *context) -> int {
      auto *p = static_cast<Parts *>(context);
      if (p->first > p->rows) return 0;
      std::int32_t last = 0;
      const std::int32_t end = p->rows - p->first < g_copyPartRows ? p->rows : p->first + g_copyPartRows - 1;
      // The row copy converts each object from the table's system into the copy's.
      if (!CopyRowRange(p->copy, p->assignments->data(), static_cast<int>(p->assignments->size()), p->table,
                        p->first, end, &last, &p->objectsLeftOut, p->stream))
        return -1;
      if (!p->stream && p->copy->members[0]->editStore && !SaveNewTableRows(p->copy->members[0])) {
        PostError(4, kMsgCopyNotWritten, p->table->name, p->tab->c_str());
        return -1;
      }
      p->first = end + 1;
      NoteTableWorkProgress(p->first - 1, p->rows);
      return p->first > p->rows ? 0 : 1;
    };
    if (ok) {
      const std::string shown = FileNameOf(StemOf(tab));
      ok = GetTableEngineHooks().runProgress(kResInsertingRows, shown.c_str(), part, &parts) != 0;
    }
    objectsLeftOut = parts.objectsLeftOut;
    if (stream && !EndRowStream(stream, ok)) {
      PostError(4, kMsgCopyNotWritten, table->name, tab.c_str());
      ok = 0;
    }
  }
  if (copy) {
    if (!ok) RollbackTable(copy->members[0]);
    CloseTable(copy);
  }
  // Blocks of the copy's files still cached would otherwise be written later, to files
  // that are moved by then.
  if (VFileFlushBlocks(-1) < 0) ok = 0;
  Swap swap;
  for (const std::string &f : TargetFiles(work, kind)) swap.news.push_back(f);
  for (const std::string &f : TargetFiles(tab, kind)) swap.olds.push_back(f);
  for (const std::string &n : swap.news)
    if (TableFileExists(n + "-journal")) RemoveFile((n + "-journal").c_str());
  if (ok) ok = DoSwap(tab, swap);
  if (!ok) {
    for (const std::string &f : swap.news) RemoveFile(f.c_str());
    return 0;
  }
  if (objectsLeftOut > 0) {
    // Their rows are in the copy, without objects: the user learns how many, and which
    // table lacks them (by the name it opens as, never the name of its work files).
    PostError(kSeverityWarning, kMsgCopyObjectsLeftOut, std::to_string(objectsLeftOut).c_str(),
              FileNameOf(StemOf(tab)).c_str());
  }
  if (!swap.olds.empty()) {
    // Replacing files is what the statement does; the user is told which they were.
    std::string list;
    for (const std::string &f : swap.olds) list += "\n\t" + f;
    std::string text = LoadResString(kMsgCopyReplacedFiles);
    FillArgument(&text, "^0", tab);
    FillArgument(&text, "^1", list);
    ShowMessage("%s", text.c_str());
  }
  return 1;
}

}  // namespace cv
