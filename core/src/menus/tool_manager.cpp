// The tool manager: the registry of tools (a text file of the user's), loading the tools
// marked Autoload at the start, and the Tool Manager dialog. The dialog works on copies:
// nothing is loaded, unloaded or written until it ends with OK, so a tool added and removed
// in one session never reaches the registry, and changing only whether a tool is loaded
// writes nothing back.
#include "menus/tool_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "foundation/folder_name_memo.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// 4u << 20 is 4,194,304 bytes. A registry file larger than this reads as no tools at all, while a
// text with more than kMaxTools tools keeps the first 4096.
constexpr std::size_t kMaxRegistryBytes = 4u << 20;
constexpr int kMaxTools = 4096;

// While this is empty, GetToolRegistryPath works out the user's own path afresh on each call.
std::string g_registryPath;

std::string Text(unsigned id, const char *fallback) {
  return ResStringExists(id) ? LoadResString(id) : fallback;
}

// Fields may hold neither tabs nor line ends: they are the file's separators.
std::string Clean(const std::string &s, std::size_t limit) {
  // A separator becomes one space, so the length in bytes stays the same until the cut: "a\tbc"
  // with a limit of 3 comes out as "a b".
  std::string out;
  for (char c : s) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  if (out.size() > limit) out.resize(limit);
  return out;
}

bool SameNoCase(const std::string &a, const std::string &b) { return StringsEqualNoCase(a.c_str(), b.c_str()); }

// Names compare byte by byte, so "Zoom" comes before "area". InsertSorted searches with the same
// comparison and relies on this order; equal names keep the order they had.
void SortByName(std::vector<ToolRecord> *tools) {
  std::stable_sort(tools->begin(), tools->end(),
                   [](const ToolRecord &a, const ToolRecord &b) { return a.name < b.name; });
}

bool ProgramFileExists(const std::string &path) {
  return !path.empty() && FileExistsAsKind(path.c_str(), 0);
}

int RunToolProgram(const ToolRecord &tool) {
  return RunWorkspaceFile(tool.path.c_str(), 0, nullptr, 1);
}

// ---- The dialogs --------------------------------------------------------------------------------

enum ManagerControl : int { kToolList = 5, kToolAdd = 10, kToolEdit = 11, kToolRemove = 12,
                            kToolDescription = 13, kToolLoad = 14, kToolAutoload = 15, kToolHelp = 9 };
enum EditControl : int { kEditName = 5, kEditPath = 6, kEditDescription = 7, kEditBrowse = 8 };

// A working copy of one tool. running is what was found when the node was made or last edited,
// load is what the user wants; RunToolManager acts on the difference between the two after OK.
struct ToolNode {
  ToolRecord record;
  // An edit leaves the key alone, so a renamed tool still finds its old line in the registry.
  std::string key;  // the name the registry knows it by (empty for a new tool)
  bool load = false, running = false, isNew = false, changed = false;
};

struct ManagerState {
  std::vector<ToolNode> nodes;    // by name
  std::vector<ToolNode> removed;  // from the registry, to be removed from it
  // Stays false unless the OK button ends the dialog, and then RunToolManager drops the whole
  // working copy.
  bool ok = false;
};

struct EditState {
  ToolRecord record;
  bool editing = false, ok = false;
};

// Works on the EditState that EditTool hands to RunDialog; the caller's record is touched only
// after the dialog has ended with ok set.
int EditDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<EditState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    if (!s->editing) SetWinText(dialog, Text(kMsgToolNewTitle, "New Tool").c_str());
    // The sizes count a terminator, so a name may have 128 characters where kToolNameSize is 129.
    // ParseToolRegistry refuses a field that reaches the full size.
    LimitEditText(GetDlgCtl(dialog, kEditName), kToolNameSize - 1);
    LimitEditText(GetDlgCtl(dialog, kEditDescription), kToolDescriptionSize - 1);
    LimitEditText(GetDlgCtl(dialog, kEditPath), kToolPathSize - 1);
    SetDialogText(dialog, kEditName, s->record.name.c_str());
    SetDialogText(dialog, kEditDescription, s->record.description.c_str());
    SetDialogText(dialog, kEditPath, s->record.path.c_str());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kEditBrowse: {
      char path[kMaxPath] = {};
      GetDialogText(dialog, kEditPath, path, sizeof path);
      int kind = kKindProgram;
      std::uint16_t view = 0;
      // The field changes only when a file was accepted, so leaving the chooser keeps the path
      // that was typed.
      if (ChooseFileToOpen(path, Text(kMsgToolBrowseTitle, "").c_str(), 0, &kind, &view) == kFileDialogAccepted)
        SetDialogText(dialog, kEditPath, path);
      return 0;
    }
    case kFwOk: {
      // The buffers are larger than the longest field allowed (1024 against 261), so a text that
      // is too long can be noticed and reported below instead of being cut to fit.
      char name[1024] = {}, description[1024] = {}, path[1024] = {};
      GetDialogText(dialog, kEditName, name, sizeof name);
      GetDialogText(dialog, kEditDescription, description, sizeof description);
      GetDialogText(dialog, kEditPath, path, sizeof path);
      unsigned problem = 0;
      // Only the first problem is reported, in this order. An empty description passes; an empty
      // name or path does not, and the path must name an existing program file.
      if (!*name) problem = kMsgToolNameMissing;
      else if (std::strlen(name) >= kToolNameSize) problem = kMsgToolNameTooLong;
      else if (std::strlen(description) >= kToolDescriptionSize) problem = kMsgToolDescriptionTooLong;
      else if (!*path) problem = kMsgToolPathMissing;
      else if (std::strlen(path) >= kToolPathSize) problem = kMsgToolPathTooLong;
      else if (!ProgramFileExists(path)) problem = kMsgToolFileMissing;
      if (problem) {
        // The dialog stays open with the field to mend.
        ShowMessage("%s", Text(problem, "The tool's fields are not complete.").c_str());
        return 0;
      }
      // The lengths were checked above, so for these three fields Clean matters for tabs and line
      // ends, which would split the tool's line in the registry.
      s->record.name = Clean(name, kToolNameSize - 1);
      s->record.description = Clean(description, kToolDescriptionSize - 1);
      s->record.path = Clean(path, kToolPathSize - 1);
      // The origin is set anew on every OK, for an edited tool too, and cut to 32 bytes as no
      // check above covers it. The autoload flag keeps the value the record came with.
      s->record.origin = Clean(Text(kMsgToolOrigin, ""), kToolOriginSize - 1);
      s->ok = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    default: return 0;
  }
}

// Answers false and leaves the record as it was when the dialog ends without OK. The state lives
// on this stack frame, for as long as RunDialog runs.
bool EditTool(ToolRecord *record, bool editing) {
  EditState s;
  s.record = *record;
  s.editing = editing;
  RunDialog(8, kToolEditDialog, kDialogStyle, EditDialogProc, &s);
  if (s.ok) *record = s.record;
  return s.ok;
}

// Set only while RunToolManager runs the dialog; the manager's dialog procedure ignores events
// when it is null.
ManagerState *g_manager = nullptr;

// Puts the node after those of the same name and answers its row. With the names A, B, B, C,
// another B gets index 3.
int InsertSorted(ManagerState *m, ToolNode node) {
  auto at = std::upper_bound(m->nodes.begin(), m->nodes.end(), node,
                             [](const ToolNode &a, const ToolNode &b) { return a.record.name < b.record.name; });
  // Taken before the insert, which makes the iterator invalid.
  const int index = static_cast<int>(at - m->nodes.begin());
  m->nodes.insert(at, std::move(node));
  return index;
}

void FillList(FwObject dialog, int select) {
  FwObject list = GetDlgCtl(dialog, kToolList);
  ClearList(list);
  // Rows are added in node order because the row number doubles as the index into nodes everywhere
  // in this dialog. A list that sorted its rows by itself would make the buttons act on the wrong
  // tool.
  for (const ToolNode &n : g_manager->nodes) AddListItem(list, -1, n.record.name.c_str());
  // A row past the end falls back to the last one: removing row 2 of three tools asks for row 2
  // again and gets row 1. With no tools left this gives -1 and nothing is selected.
  if (select >= static_cast<int>(g_manager->nodes.size())) select = static_cast<int>(g_manager->nodes.size()) - 1;
  if (select >= 0) SetListSel(list, select, 1);
}

// The selected tool's description and its two boxes; Edit and Remove while one is chosen.
void ShowSelected(FwObject dialog) {
  // The index is negative while no row is selected; the boxes are then cleared and, like Edit and
  // Remove, disabled.
  const int i = GetListSelIndex(GetDlgCtl(dialog, kToolList));
  const bool any = i >= 0 && i < static_cast<int>(g_manager->nodes.size());
  SetDialogText(dialog, kToolDescription, any ? g_manager->nodes[static_cast<std::size_t>(i)].record.description.c_str() : " ");
  SetCtlChecked(GetDlgCtl(dialog, kToolLoad), any && g_manager->nodes[static_cast<std::size_t>(i)].load ? 1 : 0);
  SetCtlChecked(GetDlgCtl(dialog, kToolAutoload),
                any && g_manager->nodes[static_cast<std::size_t>(i)].record.autoload ? 1 : 0);
  for (int id : {kToolEdit, kToolRemove, kToolLoad, kToolAutoload}) EnableWin(GetDlgCtl(dialog, id), any ? 1 : 0);
}

// The selected tool (row i) edited in the tool dialog; the list shows it in its new place.
void EditSelectedTool(FwObject dialog, ManagerState *m, int i) {
  ToolNode &selected = m->nodes[static_cast<std::size_t>(i)];
  ToolRecord r = selected.record;
  if (!EditTool(&r, true)) return;
  // Copied before the erase below, which leaves the reference pointing at another tool or past the
  // end.
  ToolNode n = selected;
  n.record = r;
  // Asked again because the path may have changed. If the new path's program is not running and
  // load is set, OK runs it.
  n.running = IsToolRunning(r) != 0;
  n.changed = true;
  m->nodes.erase(m->nodes.begin() + i);
  FillList(dialog, InsertSorted(m, n));
}

int ManagerDialogProc(FwObject dialog, FwEvent *event) {
  ManagerState *m = g_manager;
  if (!m) return 0;
  if (event->code == kFwEventCreate) {
    FillList(dialog, m->nodes.empty() ? -1 : 0);
    ShowSelected(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  FwObject list = GetDlgCtl(dialog, kToolList);
  const int i = GetListSelIndex(list);
  // Points into nodes and holds only until a case adds, edits or removes a tool. Nothing after the
  // switch uses it: ShowSelected asks the list again.
  ToolNode *selected = i >= 0 && i < static_cast<int>(m->nodes.size()) ? &m->nodes[static_cast<std::size_t>(i)] : nullptr;
  switch (event->param) {
    case kToolList:
      if (event->a == kFwNotifyDoubleClick && selected) EditSelectedTool(dialog, m, i);
      break;
    case kToolLoad:
      // Records the wish only; the program is loaded or unloaded after OK.
      if (selected) selected->load = IsCtlChecked(GetDlgCtl(dialog, kToolLoad)) != 0;
      break;
    case kToolAutoload:
      // Only the autoload flag is written back: it marks the tool changed.
      if (selected) {
        const int on = IsCtlChecked(GetDlgCtl(dialog, kToolAutoload)) != 0 ? 1 : 0;
        // The mark is not taken back: switching the box on and off again still has the registry
        // written on OK.
        if (on != selected->record.autoload) selected->changed = true;
        selected->record.autoload = on;
      }
      break;
    case kToolAdd: {
      ToolRecord r;
      if (EditTool(&r, false)) {
        ToolNode n;
        n.record = r;
        n.isNew = true;
        n.running = IsToolRunning(r) != 0;
        // A new tool starts with its Loaded box set, so OK runs its program unless the box is
        // cleared first or the program is already running.
        n.load = true;
        FillList(dialog, InsertSorted(m, n));
      }
      break;
    }
    case kToolEdit:
      if (selected) EditSelectedTool(dialog, m, i);
      break;
    case kToolRemove:
      if (selected && ShowButtonMessage(GetButtonCaption(0), GetButtonCaption(1), nullptr, "%s",
                                        Text(kMsgToolRemoveQuestion, "Remove the tool?").c_str()) == 0) {
        // Copied before the erase. A tool added in this session has no line in the registry, so it
        // is dropped without a note.
        if (!selected->isNew) m->removed.push_back(*selected);
        m->nodes.erase(m->nodes.begin() + i);
        // The same row number now belongs to the tool that moved up, or FillList takes the last
        // row.
        FillList(dialog, i);
      }
      break;
    // OK and Cancel return from inside the switch, as the controls that ShowSelected would refresh
    // belong to a window that is closing.
    case kFwOk:
      m->ok = true;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel:
      CloseDialogWindow(dialog);
      return 0;
    case kToolHelp: return 0;
    default: return 0;
  }
  ShowSelected(dialog);
  return 0;
}

}  // namespace

// ---- The registry ------------------------------------------------------------------------------

void SetToolRegistryPath(const std::string &path) { g_registryPath = path; }

// Answers the path set by SetToolRegistryPath, or tools.txt in the version data folder. When that
// folder cannot be found it answers "", and WriteToolRegistry then refuses to write.
std::string GetToolRegistryPath() {
  if (!g_registryPath.empty()) return g_registryPath;
  char folder[kMaxPath] = {};
  if (!GetFolderPath(kFolderVersionData, folder, sizeof folder) || !*folder) return "";
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + "tools.txt";
}

std::vector<ToolRecord> ParseToolRegistry(const std::string &text) {
  std::vector<ToolRecord> tools;
  std::istringstream in(text);
  std::string line;
  // Skipped lines do not count towards the limit, since only accepted tools are in the vector.
  while (std::getline(in, line) && static_cast<int>(tools.size()) < kMaxTools) {
    // getline removes the line feed alone, so a file with CR LF line ends would otherwise keep the
    // carriage return in the autoload field and lose every tool.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The heading line (and any other line that is not five fields) is not a tool; a
    // carriage return inside a field would not survive writing.
    if (line.find('\r') != std::string::npos) continue;
    // Split at each tab with empty fields kept: "Grid\t\tgrid.x\t\t1" gives five fields, the
    // description and origin empty. Of the five only the name must have text, and the last must be
    // exactly 0 or 1.
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // A line of another shape, or with fields too long, is not a tool.
    if (f.size() != 5 || f[0].empty() || f[0].size() >= kToolNameSize || f[1].size() >= kToolDescriptionSize ||
        f[2].size() >= kToolPathSize || f[3].size() >= kToolOriginSize || (f[4] != "0" && f[4] != "1"))
      continue;
    ToolRecord r;
    r.name = f[0];
    r.description = f[1];
    r.path = f[2];
    r.origin = f[3];
    r.autoload = f[4] == "1" ? 1 : 0;
    tools.push_back(std::move(r));
  }
  // The order of the lines in the file is free; callers get the tools by name, and the manager's
  // nodes depend on that.
  SortByName(&tools);
  return tools;
}

std::string FormatToolRegistry(const std::vector<ToolRecord> &tools) {
  // Keep tabs out of this line: without them the reader sees a single field and passes over it.
  std::string out = "# Corvane tools: name, description, program file, origin, autoload (tab-separated)\n";
  for (const ToolRecord &t : tools) {
    // The limits are one below the sizes that ParseToolRegistry refuses, so no field written here
    // is too long to be read back.
    out += Clean(t.name, kToolNameSize - 1) + "\t" + Clean(t.description, kToolDescriptionSize - 1) + "\t" +
           Clean(t.path, kToolPathSize - 1) + "\t" + Clean(t.origin, kToolOriginSize - 1) + "\t" +
           (t.autoload ? "1" : "0") + "\n";
  }
  return out;
}

// A missing, unreadable or oversized file gives an empty list, the same answer as a registry
// without tools.
std::vector<ToolRecord> ReadToolRegistry() {
  const std::string path = GetToolRegistryPath();
  // Mostly there is none: the start's reading of the folder tells so without a look.
  if (FolderNameMemoPresence(path.c_str()) == 0) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text;
  char chunk[4096];
  // The last read usually comes up short and fails, yet gcount still holds its bytes. A file of
  // 5000 bytes gives 4096, then 904 from a failed read, then 0, which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // An oversized file is refused whole, not cut, so a line broken in the middle cannot pass as a
    // tool.
    if (text.size() > kMaxRegistryBytes) return {};
  }
  return ParseToolRegistry(text);
}

int WriteToolRegistry(const std::vector<ToolRecord> &tools) {
  const std::string path = GetToolRegistryPath();
  if (path.empty()) return 0;
  // Written beside and renamed over: a failed write leaves the old registry whole.
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out << FormatToolRegistry(tools);
    // Closing writes out what is still buffered, so an error such as a full disk shows in the
    // stream's state only after this. The test must come between the close and the rename.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return 0;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return 0;
  }
  return 1;
}

// ---- Loading ------------------------------------------------------------------------------------

int IsToolRunning(const ToolRecord &tool) {
  // A tool without a path counts as not running, and no program is looked up for it.
  if (tool.path.empty()) return 0;
  if (FindProgramByPath(tool.path.c_str())) return 1;
  return 0;
}

// Unloads by running a statement: the command's text, one space, and the quoted path of the
// program.
int UnloadTool(const ToolRecord &tool) {
  char quoted[kToolPathSize + 8];
  QuoteText(quoted, tool.path.c_str(), sizeof quoted);
  std::string statement = Text(kMsgToolUnloadStatement, "Terminate Application");
  if (statement.empty() || statement.back() != ' ') statement += ' ';
  statement += quoted;
  // With the fallback text nothing is cut: it takes 22 characters with its space, and the quoted
  // buffer holds at most 268, which makes 290. A longer text from the resources can reach the
  // limit.
  if (statement.size() > 300) statement.resize(300);
  return RunStatementQuiet(statement.c_str(), 1);
}

int AutoloadTools() {
  int loaded = 0;
  for (const ToolRecord &t : ReadToolRegistry()) {
    // Tools that already run are passed over, so a second call does not start them twice.
    if (!t.autoload || IsToolRunning(t)) continue;
    if (ProgramFileExists(t.path)) {
      // A program that fails to run is not counted, but the tools after it still get their turn.
      if (RunToolProgram(t)) ++loaded;
      continue;
    }
    std::string text = Text(kMsgToolProgramMissing, "The program of the tool ^0 cannot be found.");
    // The first ^0 gives way to the tool's name; a text without the mark is shown as it is.
    const std::size_t mark = text.find("^0");
    if (mark != std::string::npos) text.replace(mark, 2, t.name);
    if (ShowButtonMessage(GetButtonCaption(8), GetButtonCaption(1), nullptr, "%s", text.c_str()) != 0) break;
  }
  return loaded;
}

// Answers 0 only when the registry could not be written. Cancelling the dialog and a program that
// does not load both answer 1.
int RunToolManager() {
  ManagerState m;
  for (const ToolRecord &t : ReadToolRegistry()) {
    ToolNode n;
    n.record = t;
    n.key = t.name;
    n.running = IsToolRunning(t) != 0;
    // Wanted equals running at the start, so a tool the user leaves alone is neither loaded nor
    // unloaded.
    n.load = n.running;
    m.nodes.push_back(std::move(n));
  }
  // The dialog reaches the state through this pointer to a local, so it is cleared as soon as
  // RunDialog returns.
  g_manager = &m;
  RunDialog(8, kToolManagerDialog, kDialogStyle, ManagerDialogProc, nullptr);
  g_manager = nullptr;
  if (!m.ok) return 1;
  // Read again so that the changes go onto what the file holds now: lines that the dialog did not
  // touch stay as they are, even if they were written while it was open.
  std::vector<ToolRecord> registry = ReadToolRegistry();
  // Removals go first. If a tool was removed and another added under the same name, the reverse
  // order would erase the new one too.
  for (const ToolNode &n : m.removed) {
    if (IsToolRunning(n.record)) UnloadTool(n.record);
    registry.erase(std::remove_if(registry.begin(), registry.end(), [&](const ToolRecord &r) { return SameNoCase(r.name, n.key); }),
                   registry.end());
  }
  bool write = !m.removed.empty();
  for (ToolNode &n : m.nodes) {
    // Acts only where the wish differs from the state noted earlier, and asks again whether the
    // program runs, since that may have changed while the dialog was open. Running with the box
    // cleared unloads; not running with the box set loads.
    if (n.running && !n.load) {
      if (IsToolRunning(n.record)) UnloadTool(n.record);
    } else if (!n.running && n.load && !IsToolRunning(n.record)) {
      // A missing program file only brings up a message; the tool's registry entry is still
      // handled below.
      if (ProgramFileExists(n.record.path)) {
        RunToolProgram(n.record);
      } else {
        std::string text = Text(kMsgToolProgramMissing, "The program of the tool ^0 cannot be found.");
        const std::size_t mark = text.find("^0");
        if (mark != std::string::npos) text.replace(mark, 2, n.record.name);
        ShowMessage("%s", text.c_str());
      }
    }
    if (n.isNew) {
      registry.push_back(n.record);
      write = true;
    } else if (n.changed) {
      // The registry's tool of the same name takes the new fields.
      bool found = false;
      for (ToolRecord &r : registry)
        if (!found && SameNoCase(r.name, n.key)) {
          r = n.record;
          found = true;
        }
      // The tool's line went from the file while the dialog was open, so the edited tool is added
      // instead of being lost.
      if (!found) registry.push_back(n.record);
      write = true;
    }
  }
  if (write) {
    SortByName(&registry);
    if (!WriteToolRegistry(registry)) {
      // The loads and unloads have already taken place and stay as they are when the file cannot
      // be written.
      PostError(4, kMsgToolRegistryNotWritten, GetToolRegistryPath().c_str(), nullptr);
      return 0;
    }
  }
  return 1;
}

}  // namespace cv
