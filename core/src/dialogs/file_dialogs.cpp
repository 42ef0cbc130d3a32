// The open and save dialogs: type lists by caller flags, the filter, the dialog with its
// extra controls, the save acceptance rules and multiple selections.
#include "dialogs/file_dialogs.h"

#include "platform/framework/fw_display.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "dialogs/file_type_list.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// These numbers must agree with the control ids in the dialog templates: the dialog procedure
// finds its controls by them, and RunDesktopChooser picks the view and check labels out of a
// template with them.
enum FileControl : int {
  kCtlHelp = 1038,
  kCtlTypeLabel = 1089,
  kCtlTypeList = 1136,
  kCtlFolder = 1137,
  kCtlFileName = 1152,
  kCtlExtra = 511,
  kCtlViewLabel = 513,
  kCtlViewList = 514,
  kCtlCheck = 515,
  kCtlOptions = 516,
  kCtlNote = 517,
};

constexpr int kKindAccess = 63;
constexpr int kKindRemoteTable = 75;
constexpr int kKindGrid = 69;
constexpr unsigned kTextTableServerSaveTypes = 2075;

// One state serves every open and save dialog, so a file dialog started from a callback while
// another is up would overwrite the first one's settings. The Run functions fill it, the dialog
// procedure or the desktop chooser changes it, and the Run functions copy the outcome back to the
// caller.
struct FileDialogState {
  int kind = 0;
  std::uint32_t flags = 0;
  bool open = true;
  // Pairs of description and pattern, each ended by a NUL, with an empty text after the last pair.
  char filter[kFilterBufferSize] = {0};
  bool hasFilter = false;
  // Kept without its dot; "*" means that the type gives no extension.
  char defaultExt[16] = "*";
  char title[80] = "";
  char folder[kFilePathSize] = "";
  char proposed[kFilePathSize] = "";
  unsigned helpId = 0;
  FileTypeList list{};
  std::uint32_t result = kFileDialogCancelled;
  std::uint16_t viewCode = 0;
  std::uint16_t check = 0;
  SaveCallback callback = nullptr;
  void *record = nullptr;
  // Taken from the kind the save dialog starts with, so choosing another type later does not
  // change it.
  bool noReplacePrompt = false;
  std::string chosen;        // "folder\0name\0name\0\0" or a full path
  bool multiple = false;
  // Reset leaves this alone, so GetLastFileDialogRecord can still return it after the dialog and
  // SetFileDialogRecord can fill it before one.
  ConnectionInfo connection{};
};

// Installed at the start, apart from the dialog's state: that is made when a dialog first
// opens (most runs open none).
TableNameInUse g_nameInUse = nullptr;
RasterPatternSource g_rasterPatterns = nullptr;

FileDialogState &Dlg() {
  static FileDialogState *s = new FileDialogState;
  return *s;
}

// Functions like this one fit the kindOfPosition slot of a type list in which every position means
// the same kind.
int AllKind67(int) { return 67; }
int AllKind70(int) { return 70; }
int AllKind44(int) { return 44; }
int ImageOpenKind(int p) { return ImageOpenKindForPosition(p); }
int AllKind1(int) { return 1; }

void Lower(char *s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s + 32);
}

// isFile is written only when the path exists, so callers set it to false beforehand. A folder
// gives true with isFile false.
bool PathExists(const char *path, bool *isFile) {
  char os[1024];
  if (!PathToOs(path, os, sizeof os)) return false;
  struct stat st {};
  if (::stat(os, &st) != 0) return false;
  if (isFile) *isFile = S_ISREG(st.st_mode);
  return true;
}

// Appends one NUL-terminated text when it fits together with the final empty text.
bool AppendText(char *buffer, int size, int *used, const char *text) {
  int n = static_cast<int>(std::strlen(text));
  // One extra byte is for the text's own NUL and one for the empty text that ends the list. With
  // size 10 and 4 used, "abcd" needs 4 + 4 + 2 = 10 and just fits.
  if (*used + n + 1 + 1 > size) return false;
  std::memcpy(buffer + *used, text, static_cast<std::size_t>(n) + 1);
  *used += n + 1;
  // Keeps the list closed after every append; the next text overwrites this byte.
  buffer[*used] = 0;
  return true;
}

bool AppendEntry(char *buffer, int size, int *used, const char *description,
                 const char *pattern) {
  // Both texts go in or neither does. A description left without its pattern would make
  // FilterEntry read the following texts in the wrong roles.
  int before = *used;
  if (AppendText(buffer, size, used, description) && AppendText(buffer, size, used, pattern))
    return true;
  *used = before;
  buffer[before] = 0;
  return false;
}

// The n-th description and pattern of the filter.
bool FilterEntry(const char *filter, int n, std::string *description, std::string *pattern) {
  const char *p = filter;
  // An empty description ends the walk, which is why BuildFileFilter never stores one. A position
  // past the end gives false, and callers use that to stop counting.
  for (int i = 0; *p; ++i) {
    const char *d = p;
    p += std::strlen(p) + 1;
    const char *pat = p;
    p += std::strlen(p) + 1;
    if (i == n) {
      if (description) *description = d;
      if (pattern) *pattern = pat;
      return true;
    }
  }
  return false;
}

// Brings the kind, the default extension, the view controls and the typed name into line with the
// chosen type. FileDialogProc runs it once at creation and again on each selection change.
void ApplyTypeChange(FwObject dialog, int position) {
  auto &st = Dlg();
  if (st.list.kindOfPosition && st.list.listClass != 0) {
    int kind = st.list.kindOfPosition(position);
    // In a save list of class 3, kind 2 is turned back to kind 1 when the record's coordSysTest is
    // set and its projection type is 26 to 31. The list selection and position move to 0 as well,
    // so that the extension worked out below belongs to kind 1.
    if (!st.open && st.list.listClass == 3 && kind == 2 && st.record) {
      auto *options = static_cast<const SaveOptionsRecord *>(st.record);
      if (options->coordSysTest && options->projectionType >= 26 &&
          options->projectionType <= 31) {
        kind = 1;
        SetListSel(GetDlgCtl(dialog, kCtlTypeList), 0, 1);
        position = 0;
        ShowMessage("%s", LoadResString(kMsgProjectionNeedsTable));
      }
    }
    st.kind = kind;
  }
  std::string pattern;
  // Looks up the pattern by list position, which works because the list was filled in filter
  // order.
  if (FilterEntry(st.filter, position, nullptr, &pattern))
    DefaultExtensionFromPattern(pattern.c_str(), st.defaultExt, sizeof st.defaultExt);
  if (st.open && st.list.listClass == 1) {
    bool view = st.kind != kKindWorkspace;
    EnableWin(GetDlgCtl(dialog, kCtlViewList), view);
    EnableWin(GetDlgCtl(dialog, kCtlViewLabel), view);
    // The check box follows the kind, so it can be ticked just for the kinds IsCopyableOpenKind
    // accepts.
    EnableWin(GetDlgCtl(dialog, kCtlCheck), IsCopyableOpenKind(st.kind));
  }
  char name[kFilePathSize] = "";
  GetWinText(GetDlgCtl(dialog, kCtlFileName), name, sizeof name);
  // A name in double quotes may be one of several, so it is left as typed instead of having its
  // end replaced.
  if (name[0] && std::strchr(name, '"') == nullptr) {
    std::string ext = std::string(".") + st.defaultExt;
    ReplaceExtension(name, ext.c_str());
    SetWinText(GetDlgCtl(dialog, kCtlFileName), name);
  }
}

// The names typed into the file-name field: one name, or several in double quotes.
std::vector<std::string> TypedNames(const char *text) {
  std::vector<std::string> names;
  const char *p = text;
  // Without quotes the whole text is a single name and inner spaces stay: "  my roads.tab " gives
  // "my roads.tab". A blank text gives no names.
  if (!std::strchr(text, '"')) {
    std::string one = text;
    while (!one.empty() && one.back() == ' ') one.pop_back();
    std::size_t b = one.find_first_not_of(' ');
    if (b != std::string::npos) names.push_back(one.substr(b));
    return names;
  }
  // Takes the text between each pair of quotes and skips what lies outside: "a.tab" "b c.tab"
  // gives a.tab and b c.tab. A quote that is never closed ends the search.
  while ((p = std::strchr(p, '"')) != nullptr) {
    const char *end = std::strchr(p + 1, '"');
    if (!end) break;
    names.emplace_back(p + 1, static_cast<std::size_t>(end - p - 1));
    // Moves past the closing quote, which would otherwise be taken as the opening quote of the
    // next name.
    p = end + 1;
  }
  return names;
}

// The name typed into the save dialog: one name, taken whole (a file name may hold a
// double quote); a name typed in double quotes is the text between them.
std::string SaveTypedName(const char *text) {
  std::string one = text ? text : "";
  while (!one.empty() && one.back() == ' ') one.pop_back();
  const std::size_t b = one.find_first_not_of(' ');
  one = b == std::string::npos ? std::string() : one.substr(b);
  // The quotes come off only when the second one is also the last character: "roads" becomes
  // roads, while "a"b" keeps all three quotes. A text of just two quotes becomes empty, and
  // AcceptSave refuses it.
  if (one.size() >= 2 && one.front() == '"' && one.back() == '"' &&
      one.find('"', 1) == one.size() - 1)
    one = one.substr(1, one.size() - 2);
  return one;
}

std::string JoinPath(const std::string &folder, const std::string &name) {
  // A name that starts with a separator already is a full path and replaces the folder.
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return name;
  if (folder.empty()) return name;
  char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

// A name typed into a folder, made a full path (the current folder for a relative one).
// false (41552 shown) when it is too long for a path.
bool FullTypedPath(const char *folder, const std::string &name, char *out) {
  const std::string joined = JoinPath(folder, name);
  // A path of exactly kFilePathSize characters is refused too, because the buffer also needs room
  // for the NUL.
  if (joined.size() >= kFilePathSize) {
    ShowMessage(LoadResString(kMsgPathTooLong), name.c_str());
    return false;
  }
  strcpyn(out, joined.c_str(), kFilePathSize);
  NormalizePath(out);
  return true;
}

// The file a full path names: itself, or the file whose name differs only in letter case
// (names written on another system). false when there is no such file.
bool FindExistingFile(const char *full, char *found) {
  bool isFile = false;
  // The exact spelling comes first, so when two files differ only in letter case the one typed is
  // the one opened.
  if (PathExists(full, &isFile) && isFile) {
    strcpyn(found, full, kFilePathSize);
    return true;
  }
  char other[kFilePathSize];
  // The match is checked again as a regular file, so a folder that matches apart from letter case
  // is not taken for one.
  if (FindPathIgnoringCase(full, other, sizeof other) == 1 && PathExists(other, &isFile) &&
      isFile) {
    strcpyn(found, other, kFilePathSize);
    return true;
  }
  return false;
}

// Returns false to keep the dialog up. Nothing in the shared state changes until every typed name
// has been matched to an existing file.
bool AcceptOpen(FwObject dialog) {
  auto &st = Dlg();
  char text[4096] = "";
  GetWinText(GetDlgCtl(dialog, kCtlFileName), text, sizeof text);
  char folder[kFilePathSize] = "";
  GetWinText(GetDlgCtl(dialog, kCtlFolder), folder, sizeof folder);
  std::vector<std::string> names = TypedNames(text);
  // A file's name may hold a double quote on this system: the text names that file when
  // it is there, before its quotes are read as grouping several names.
  if (std::strchr(text, '"')) {
    const std::string whole = SaveTypedName(text);
    char full[kFilePathSize], found[kFilePathSize];
    // The length is tested quietly here, since several quoted names together may well be longer
    // than one path; FullTypedPath would show a message for that.
    if (!whole.empty() && JoinPath(folder, whole).size() < kFilePathSize) {
      strcpyn(full, JoinPath(folder, whole).c_str(), sizeof full);
      NormalizePath(full);
      // When a file with the quotes in its name exists, it replaces the list that TypedNames made
      // from the same text.
      if (FindExistingFile(full, found)) names = {whole};
    }
  }
  if (names.empty()) return false;
  if (names.size() > 1 && !st.multiple) return false;
  // Every name as the full path of the file it names.
  std::vector<std::string> files;
  for (const std::string &n : names) {
    char full[kFilePathSize], found[kFilePathSize];
    if (!FullTypedPath(folder, n, full)) return false;
    // One missing file refuses the whole selection, and the message shows its full path.
    if (!FindExistingFile(full, found)) {
      ShowMessage(LoadResString(kMsgFileDialogNotFound), full);
      return false;
    }
    files.emplace_back(found);
  }
  st.chosen.clear();
  // For /a/x.tab and /a/b/y.tab the common folder is "/a/" and the result holds "/a/", "x.tab",
  // "b/y.tab" and an empty text. A file outside that folder keeps its full path, which JoinPath
  // later takes as it is.
  if (files.size() > 1) {
    // The folder of the first file, then each file's path from there.
    std::string common = files[0].substr(0, files[0].find_last_of('/') + 1);
    st.chosen.append(common);
    st.chosen.push_back('\0');
    for (const std::string &f : files) {
      st.chosen.append(f.compare(0, common.size(), common) == 0 ? f.substr(common.size()) : f);
      st.chosen.push_back('\0');
    }
    st.chosen.push_back('\0');
  } else {
    st.chosen = files[0];
  }
  // The list position is turned into a command and then into a view code. The check box is read
  // here alone, as no event handler follows it.
  st.viewCode = static_cast<std::uint16_t>(
      ViewCodeFromCommand(ViewCommandFromPosition(GetListSelIndex(GetDlgCtl(dialog, kCtlViewList)))));
  st.check = static_cast<std::uint16_t>(IsCtlChecked(GetDlgCtl(dialog, kCtlCheck)));
  return true;
}

// The file goes into a folder that is there: a name in a folder that is not (or in a path
// whose folder part is a file) is refused with a message, and the dialog stays, as the open
// dialog refuses a file that is not there.
bool SaveFolderIsThere(const char *path) {
  std::string inFolder = path;
  const std::size_t slash = inFolder.find_last_of('/');
  // Cuts the path to its folder: "/a/b.tab" gives "/a", "/b.tab" gives "/", and a path without a
  // slash gives an empty text, which passes without a test.
  inFolder.resize(slash == std::string::npos ? 0 : slash == 0 ? 1 : slash);
  bool folderIsFile = false;
  if (!inFolder.empty() && (!PathExists(inFolder.c_str(), &folderIsFile) || folderIsFile)) {
    ShowMessage(LoadResString(kMsgFileDialogNoFolder), inFolder.c_str());
    return false;
  }
  return true;
}

// The steps build on each other: the name becomes a full path, gets its extension, takes the
// spelling of an existing file, and only then is tested against open files and confirmed. A
// refusal at any step returns false and leaves the dialog up.
bool AcceptSave(FwObject dialog) {
  auto &st = Dlg();
  char text[kFilePathSize] = "", folder[kFilePathSize] = "";
  GetWinText(GetDlgCtl(dialog, kCtlFileName), text, sizeof text);
  GetWinText(GetDlgCtl(dialog, kCtlFolder), folder, sizeof folder);
  const std::vector<std::string> names = {SaveTypedName(text)};
  if (names[0].empty()) return false;
  char path[kFilePathSize];
  if (!FullTypedPath(folder, names[0], path)) return false;
  // With this flag AddDefaultExtension supplies the extension. For list class 3 it is given kind 1
  // whichever table type was chosen. Otherwise the branch below uses the extension of the chosen
  // pattern, looking for a dot only after the last slash, so "/maps.d/roads" still becomes
  // "/maps.d/roads.tab" when that extension is "tab".
  if (st.flags & 0x10000) {
    AddDefaultExtension(path, st.list.listClass == 3 ? 1 : st.kind);
  } else if (const char *slash = std::strrchr(path, '/');
             !std::strchr(slash ? slash + 1 : path, '.') && st.defaultExt[0] &&
             std::strcmp(st.defaultExt, "*") != 0) {
    // A name typed without an extension takes the one of the chosen type.
    const std::string withExt = std::string(path) + "." + st.defaultExt;
    // Measured again because the extension may push a path that fitted before over the limit.
    if (withExt.size() >= kFilePathSize) {
      ShowMessage(LoadResString(kMsgPathTooLong), names[0].c_str());
      return false;
    }
    strcpyn(path, withExt.c_str(), sizeof path);
  }
  if (!SaveFolderIsThere(path)) return false;
  // A file already there under the name in another letter case is that file.
  char existing[kFilePathSize];
  // Done before the checks below, so that the in-use test and the replace question concern the
  // file that would really be overwritten.
  if (FindExistingFile(path, existing)) strcpyn(path, existing, sizeof path);
  // May rewrite the extension in path, so the existence test below has to come after it.
  if (!CheckSaveTarget(path, st.flags, st.kind)) return false;
  bool isFile = false;
  if (PathExists(path, &isFile) && isFile) {
    if (st.kind == kKindWorkspace) {
      // The system's own overwrite question of workspaces.
      char question[600];
      std::snprintf(question, sizeof question, LoadResString(kMsgConfirmReplace),
                    names[0].c_str());
      if (ShowFwMessageBox(GetWinAttr(kFwApplication, kFwAttrFrame), question, st.title, 4) !=
          kFwYes)
        return false;
    } else if (!st.noReplacePrompt && !ConfirmReplaceFile(path)) {
      // Reached for kinds other than the workspace; noReplacePrompt skips the question.
      return false;
    }
  }
  // The caller has the last word. The callback's first argument tells the occasion: 1 to accept a
  // path, 2 for the options button, and 3 to ask whether that button should be enabled. Path is
  // null for 2 and 3.
  if (st.callback && !st.callback(1, st.kind, path, st.record)) return false;
  st.chosen = path;
  return true;
}

int FileDialogProc(FwObject dialog, FwEvent *event) {
  auto &st = Dlg();
  switch (event->code) {
    case kFwEventCreate: {
      SetWinText(dialog, st.title);
      FwObject types = GetDlgCtl(dialog, kCtlTypeList);
      int n = 0;
      std::string description;
      // Items are added in filter order, so a position in the list is also the index of its filter
      // entry and the argument of kindOfPosition.
      while (FilterEntry(st.filter, n, &description, nullptr)) {
        AddListItem(types, -1, description.c_str());
        ++n;
      }
      if (!st.hasFilter) {
        ShowWin(GetDlgCtl(dialog, kCtlTypeLabel), 0);
        ShowWin(types, 0);
      }
      int position = st.list.positionOfKind ? st.list.positionOfKind(st.kind) : 0;
      // For a save list of class 3, flag1 in the caller's record selects the type at position 3,
      // overriding the kind's own position.
      if (!st.open && st.list.listClass == 3 && st.record &&
          static_cast<const SaveOptionsRecord *>(st.record)->flag1)
        position = 3;
      // The text may offer fewer types than the position asks for; the first type is selected
      // then.
      if (position >= n) position = 0;
      if (n) SetListSel(types, position, 1);
      SetWinText(GetDlgCtl(dialog, kCtlFolder), st.folder);
      SetWinText(GetDlgCtl(dialog, kCtlFileName), st.proposed);
      ShowWin(GetDlgCtl(dialog, kCtlExtra), st.open && (st.flags & 0x1));
      bool options = !st.open && st.callback && (st.flags & 0x100);
      ShowWin(GetDlgCtl(dialog, kCtlOptions), options);
      if (options) EnableWin(GetDlgCtl(dialog, kCtlOptions), st.callback(3, st.kind, nullptr, st.record) != 0);
      // The note text depends on two flags, and 0x8000000 wins when both are set. Open dialogs
      // never show it.
      unsigned note = st.flags & 0x8000000 ? 2071 : st.flags & 0x10000000 ? 2072 : 0;
      ShowWin(GetDlgCtl(dialog, kCtlNote), !st.open && note);
      if (note && !st.open) SetWinText(GetDlgCtl(dialog, kCtlNote), LoadResString(note));
      bool viewList = st.open && st.list.listClass == 1 && !(st.flags & 0x2000000);
      ShowWin(GetDlgCtl(dialog, kCtlViewList), viewList);
      ShowWin(GetDlgCtl(dialog, kCtlViewLabel), viewList);
      ShowWin(GetDlgCtl(dialog, kCtlCheck), viewList);
      if (viewList) {
        FwObject views = GetDlgCtl(dialog, kCtlViewList);
        FillComboFromMessage(dialog, kCtlViewList, kMsgOpenViewChoices, 1);
        const int at = ViewPositionFromCode(st.viewCode);
        // A view code that has no place in the list leaves the selection as the fill made it.
        if (at >= 0 && at < CountListItems(views)) SetListSel(views, at, 1);
        SetCtlChecked(GetDlgCtl(dialog, kCtlCheck), st.check);
        // Disabled at first; ApplyTypeChange below enables it when the selected kind allows it.
        EnableWin(GetDlgCtl(dialog, kCtlCheck), 0);
      }
      ShowWin(GetDlgCtl(dialog, kCtlHelp), !IsHelpUnavailable());
      // Runs after the controls are filled, because it reads the name field and sets the enabled
      // state of the view controls.
      if (n) ApplyTypeChange(dialog, position);
      // What programs set for this dialog (by its help id) comes last.
      ApplyCommonDialogAlterations(dialog, st.helpId, 1);
      break;
    }
    case kFwEventCommand:
      switch (event->param) {
        case kFwOk:
          // A refused name leaves the result and the window untouched, so the user can correct it.
          if (st.open ? AcceptOpen(dialog) : AcceptSave(dialog)) {
            st.result = kFileDialogAccepted;
            CloseFwWindow(dialog);
          }
          break;
        case kFwCancel:
          st.result = kFileDialogCancelled;
          CloseFwWindow(dialog);
          break;
        case kCtlExtra:
          if (st.open) {
            st.result = kFileDialogExtraButton;
            CloseFwWindow(dialog);
          }
          break;
        case kCtlHelp:
          ShowHelpById(1, st.helpId);
          break;
        case kCtlTypeList:
          // Other notifications from the list are ignored; just a changed selection brings in a
          // new type.
          if (event->a == kFwNotifySelChange)
            ApplyTypeChange(dialog, GetListSelIndex(GetDlgCtl(dialog, kCtlTypeList)));
          break;
        case kCtlViewList:
          st.viewCode = static_cast<std::uint16_t>(ViewCodeFromCommand(
              ViewCommandFromPosition(GetListSelIndex(GetDlgCtl(dialog, kCtlViewList)))));
          break;
        case kCtlOptions:
          if (st.callback) st.callback(2, st.kind, nullptr, st.record);
          break;
        default:
          break;
      }
      // A command may have changed controls a program locked: they get their values back.
      ApplyCommonDialogAlterations(dialog, st.helpId, 0);
      break;
    case kFwEventKey:
      if (event->param == kFwKeyF1) ShowHelpById(1, st.helpId);
      break;
    default:
      break;
  }
  return 0;
}

// The desktop's own file chooser, when the display gives one and no answers wait for the
// dialog: -1 when the dialog is to run as without a display.
int RunDesktopChooser() {
  // Returns -1 when there is no chooser or it gives a negative answer, and RunFileDialog then runs
  // the program's own dialog. Otherwise the value is a file dialog result, with the paths left in
  // st.chosen.
  auto &st = Dlg();
  FwFileChooser chooser = GetFwFileChooser();
  if (!chooser) return -1;
  // Its texts cross in UTF-8.
  std::string filters;
  // Converted one text at a time, since the buffer holds many NUL-terminated texts. Without a
  // filter the loop adds nothing and the list is just the closing NUL.
  for (const char *p = st.filter; st.hasFilter && *p;) {
    filters += SystemToUtf8(p);
    filters.push_back('\0');
    p += std::strlen(p) + 1;
  }
  filters.push_back('\0');
  const std::string title = SystemToUtf8(st.title), folder = SystemToUtf8(st.folder),
                    name = SystemToUtf8(st.proposed);
  // The preferred view, as the dialog's template labels it and its list offers it, and the
  // copy box under it, which only the types of text and worksheet files can tick.
  std::string viewLabel, views, checkLabel, checkTypes;
  const bool viewList = st.open && st.list.listClass == 1 && !(st.flags & 0x2000000);
  if (viewList) {
    FwDialogTemplate t;
    if (LoadDialogTemplate(kOpenWithViewTemplate, &t))
      for (const FwControlDef &c : t.controls) {
        if (c.id == kCtlViewLabel) viewLabel = SystemToUtf8(c.text.c_str());
        if (c.id == kCtlCheck) checkLabel = SystemToUtf8(c.text.c_str());
      }
    // One character for each filter entry, in the same order: '1' where the check box may be
    // ticked and '0' elsewhere. Three types of which only the second is copyable give "010".
    for (int i = 0; FilterEntry(st.filter, i, nullptr, nullptr); ++i)
      checkTypes.push_back(st.list.kindOfPosition && IsCopyableOpenKind(st.list.kindOfPosition(i)) ? '1' : '0');
    const std::string entries = LoadResString(kMsgOpenViewChoices);
    // Splits the choices at semicolons into NUL-terminated UTF-8 texts; empty choices are dropped.
    for (std::size_t at = 0; at <= entries.size();) {
      const std::size_t semi = entries.find(';', at);
      const std::string one = entries.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
      if (!one.empty()) views += SystemToUtf8(one.c_str()) + '\0';
      if (semi == std::string::npos) break;
      at = semi + 1;
    }
    views.push_back('\0');
  }
  // Both start at -1, meaning no choice; a value of 0 or more is copied back to the state after
  // the chooser returns.
  int viewChosen = -1, checkChosen = -1;
  // The question holds bare pointers into the strings of this function, so those strings must stay
  // alive and unchanged while the chooser runs. The names for a second round are declared outside
  // the loop for the same reason.
  CvdFileQuestion q{};
  q.viewLabel = viewList ? viewLabel.c_str() : nullptr;
  q.views = viewList ? views.c_str() : nullptr;
  q.viewIndex = ViewPositionFromCode(st.viewCode);
  q.viewChosen = &viewChosen;
  q.checkLabel = viewList && !checkLabel.empty() ? checkLabel.c_str() : nullptr;
  q.checkState = st.check ? 1 : 0;
  q.checkTypes = checkTypes.c_str();
  q.checkChosen = &checkChosen;
  q.save = st.open ? 0 : 1;
  q.multiple = st.multiple ? 1 : 0;
  q.title = title.c_str();
  q.folder = folder.c_str();
  q.name = name.c_str();
  q.filters = filters.c_str();
  q.filterIndex = st.list.positionOfKind ? st.list.positionOfKind(st.kind) : 0;
  // A save the dialog's own rules refuse asks again, from the name refused.
  std::string chosen, again, againFolder;
  for (;;) {
    chosen.clear();
    int index = -1;
    const int answer = chooser(&q, &chosen, &index);
    if (answer < 0) return -1;
    if (answer == 0 || chosen.empty()) return kFileDialogCancelled;
    // As in ApplyTypeChange, list class 0 keeps the kind the caller asked for.
    if (index >= 0 && st.list.kindOfPosition && st.list.listClass != 0) st.kind = st.list.kindOfPosition(index);
    if (viewList && viewChosen >= 0)
      st.viewCode = static_cast<std::uint16_t>(ViewCodeFromCommand(ViewCommandFromPosition(viewChosen)));
    if (viewList && checkChosen >= 0) st.check = static_cast<std::uint16_t>(checkChosen);
    std::vector<std::string> paths;
    // The chooser returns its paths separated by newlines; each one is turned back from UTF-8 to
    // the system's character set.
    for (std::size_t at = 0; at <= chosen.size();) {
      const std::size_t nl = chosen.find('\n', at);
      const std::string one = chosen.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (!one.empty()) paths.push_back(Utf8ToSystem(one.c_str()));
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
    if (paths.empty()) return kFileDialogCancelled;
    if (st.multiple) {
      // "folder\0name\0name": the chooser's files share their folder.
      const std::size_t slash = paths[0].rfind('/');
      // For /a/x.tab and /a/y.tab this builds "/a", "x.tab" and "y.tab" with NULs between them.
      // RunOpenFileDialog adds the closing NULs before the text is split again.
      st.chosen = paths[0].substr(0, slash == std::string::npos ? 0 : slash);
      for (const std::string &p : paths) {
        st.chosen.push_back('\0');
        st.chosen += p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
      }
    } else {
      st.chosen = paths[0];
    }
    if (st.open) return kFileDialogAccepted;
    // A save's acceptance of the path it is given, as the dialog's own: the folder is there,
    // the target is not a file in use (a data file's name names its table), and the caller
    // takes it.
    char path[kFilePathSize];
    // Checked on a copy in a full-size buffer, because CheckSaveTarget may change the extension in
    // place; the copy then becomes the chosen path.
    strcpyn(path, st.chosen.c_str(), sizeof path);
    if (SaveFolderIsThere(path) && CheckSaveTarget(path, st.flags, st.kind)) {
      st.chosen = path;
      // The caller's refusal ends the dialog, as it always has on the desktop.
      if (st.callback && !st.callback(1, st.kind, st.chosen.c_str(), st.record)) return kFileDialogCancelled;
      return kFileDialogAccepted;
    }
    // The chooser opens again with the name refused, in its folder when that is there.
    const std::string refused = path;
    const std::size_t slash = refused.find_last_of('/');
    // When the folder does not exist the chooser keeps the folder it had and gets just the name
    // back.
    if (slash != std::string::npos && slash > 0 && IsDirectory(refused.substr(0, slash).c_str()))
      againFolder = SystemToUtf8(refused.substr(0, slash).c_str());
    again = SystemToUtf8(refused.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    if (!againFolder.empty()) q.folder = againFolder.c_str();
    q.name = again.c_str();
    q.filterIndex = index >= 0 ? index : q.filterIndex;
  }
}

// Tries the desktop chooser first and builds the program's own dialog from the template only when
// that gives no answer.
std::uint32_t RunFileDialog(unsigned templateId) {
  auto &st = Dlg();
  // Cleared before either way of asking, so a dialog closed without a decision counts as
  // cancelled.
  st.result = kFileDialogCancelled;
  st.chosen.clear();
  const int desktop = RunDesktopChooser();
  if (desktop >= 0) {
    st.result = static_cast<std::uint32_t>(desktop);
    NoteDialogOutcome(st.result != kFileDialogCancelled);
    // As any dialog's end: the status bar's panes come back from under the hint that
    // covered them while the chooser was up.
    if (GetDialogShellHooks().paintStatusBar) GetDialogShellHooks().paintStatusBar();
    return st.result;
  }
  FwDialogTemplate t;
  if (!LoadDialogTemplate(templateId, &t)) {
    PostError(4, kMsgMissingResource, nullptr, nullptr);
    st.result = kFileDialogFailed;
    return st.result;
  }
  // The list holds the windows that are enabled at this moment. Only these are enabled again
  // afterwards, so a window that was already disabled stays so.
  FwStrList *enabled = ListEnabledWins();
  EnableWinList(enabled, 0);
  // The system dialog is not one of the runner's: the current dialog stays as it is.
  OpenDefinitionDialog(&t, 0, FileDialogProc, nullptr);
  EnableWinList(enabled, 1);
  DestroyStrList(enabled);
  NoteDialogOutcome(st.result != kFileDialogCancelled);
  return st.result;
}

// Prepares the state for a new run. Result and chosen are cleared in RunFileDialog instead, while
// the folder, name, list and filter are filled by the Run functions.
void Reset(const char *title, std::uint32_t flags, int kind, bool open, unsigned helpId) {
  auto &st = Dlg();
  st.flags = flags;
  st.kind = kind;
  st.open = open;
  strcpyn(st.title, title ? title : "", sizeof st.title);
  st.helpId = helpId;
  st.callback = nullptr;
  st.record = nullptr;
  st.noReplacePrompt = false;
  st.multiple = false;
  st.viewCode = 0;
  st.check = 0;
}

}  // namespace

// ---- Type lists and filters ---------------------------------------------------------------------

FileTypeList ChooseOpenTypeList(std::uint32_t flags, bool hasView, int kind) {
  // The first matching test wins, so the order sets the priority among flags. Each result gives
  // the text id, the two conversions between position and kind, the list class and the default
  // help id. With flag 0x2 the help id here is 16; with 0x2000 alone it is 15.
  if (flags & 0x2002) return {2051, KindFromProjectOpenPosition, nullptr, 10, flags & 0x2 ? 16u : 15u};
  if (flags & 0x8800) return {2050, KindFromSourceOpenPosition, nullptr, 6, flags & 0x8000 ? 14u : 4u};
  if (flags & 0x4) return {2032, KindFromImportPosition, ImportPositionFromKind, 2, 53};
  if (flags & 0x80000) return {2026, AllKind67, nullptr, 0, 70};
  if (flags & 0x100000) return {2027, AllKind70, nullptr, 0, 72};
  if (flags & 0x20000000) return {16001, AllKind44, nullptr, 0, 52};
  if (flags & 0x40000000) return {2073, ImageOpenKind, nullptr, 0, 52};
  if (hasView) return {2021, KindFromOpenPosition, OpenPositionFromKind, 1, 52};
  // A single kind takes its description from text 3310 + kind, so kind 4 uses 3314. Kind 36 and
  // numbers outside 1 to 93 get 0; BuildFileFilter has a branch of its own for 36 and makes no
  // entries for the others.
  unsigned single = kind >= 1 && kind <= 93 && kind != 36 ? 3310u + static_cast<unsigned>(kind) : 0;
  return {single, nullptr, nullptr, 0, kind == 3 ? 59u : kind == 16 ? 61u : 51u};
}

FileTypeList ChooseSaveTypeList(std::uint32_t flags, int kind, const SaveOptionsRecord *o) {
  if (flags & 0x8) {
    // With the database option, a table of a server connection is the last type.
    if ((flags & 0x400000) && !(flags & 0x200000) && !(o && o->flag4))
      return {kTextTableServerSaveTypes, KindFromTableServerSavePosition, TableServerSavePositionFromKind, 3, 56};
    // Flag 0x200000 comes before the record's flag4: with both set the text is 2065, with flag4
    // alone 2019, and with neither 2020.
    unsigned text = flags & 0x200000 ? 2065 : (o && o->flag4) ? 2019 : 2020;
    return {text, KindFromTableSavePosition, TableSavePositionFromKind, 3, 56};
  }
  if (flags & 0x40000) return {2065, KindFromTableSavePosition, TableSavePositionFromKind, 3, 56};
  if (flags & 0x10) return {2033, KindFromExportPosition, ExportPositionFromKind, 4, 57};
  if (flags & 0x80000) return {2026, AllKind67, nullptr, 0, 71};
  if (flags & 0x400) return {2229, KindFromImageSavePosition, ImageSavePositionFromKind, 5, 58};
  if (flags & 0x4000000)
    return {2230, KindFromImageSaveExPosition, ImageSaveExPositionFromKind, 11, 58};
  if (flags & 0x4000) return {2060, KindFromSourceSavePosition, nullptr, 6, 13};
  if (flags & 0x1000000) return {2028, AllKind1, nullptr, 0, 0};
  // Tested after all the flags, so a flag that names a list overrides the workspace kind.
  if (kind == kKindWorkspace) return {3298, WorkspaceKindForPosition, nullptr, 0, 60};
  unsigned single = kind >= 1 && kind <= 93 && kind != 36 ? 3310u + static_cast<unsigned>(kind) : 0;
  // The first match decides: kinds 15 and 63 keep their own help ids even when flag 0x1000 is set,
  // and 55 serves when nothing matches.
  unsigned help = kind == 15 ? 13 : kind == kKindAccess ? 19 : (flags & 0x1000) ? 62
                  : kind == 71 ? 73 : 55;
  return {single, nullptr, nullptr, 0, help};
}

void GetKindPattern(int kind, char *buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  std::string pattern;
  if (kind == 20) pattern = LoadResString(3741);
  else if (kind == 88) pattern = LoadResString(4611);
  else if (kind == 93) pattern = LoadResString(4613);
  else if (kind == kKindRaster || kind == kKindGrid) {
    char engine[2048] = "";
    auto source = g_rasterPatterns;
    // The installed source is asked with 1 for grids and 0 for rasters. If there is none, or it
    // fails or returns an empty text, the pattern comes from the program's own texts.
    if (!source || !source(kind == kKindGrid ? 1 : 0, engine, sizeof engine) || !engine[0])
      pattern = LoadResString(kind == kKindGrid ? kMsgGridPatterns : kMsgRasterPatterns);
    else
      pattern = engine;
    char extra[260] = "";
    PrepareRegistryRead(kHkeyLocalMachine, "Software\\Corvane\\Corvane\\Common", "", 0,
                        kind == kKindGrid ? "GridExtensions" : "RasterExtensions", 1);
    ReadRegistryValue(extra, sizeof extra);
    // Patterns from the registry are added to the list, not put in its place: "*.tif" with an
    // extra "*.xyz" gives "*.tif;*.xyz".
    if (extra[0]) pattern += std::string(";") + extra;
  } else {
    const char *ext = FileKindExtension(kind);
    // A kind whose extension is ".tab" gives "*.tab"; a kind without one matches every file.
    pattern = ext ? std::string("*") + ext : "*.*";
  }
  strcpyn(buffer, pattern.c_str(), static_cast<std::size_t>(size));
}

namespace {

// True when one of the ';'-separated patterns is "*" followed by the extension ext
// (with its "."), ignoring case.
bool PatternsNameExtension(const char *patterns, const std::string &ext) {
  const std::string wanted = "*" + ext;
  const char *p = patterns;
  while (*p) {
    const char *end = std::strchr(p, ';');
    // Compares one whole pattern at a time: in "*.tab;*.dat" the extension ".DAT" matches the
    // second, while ".da" matches neither.
    const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    const std::string one(p, n);
    if (StringsEqualNoCase(one.c_str(), wanted.c_str())) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

}  // namespace

bool IsCopyableOpenKind(int kind) { return kind == 4 || kind == 20 || kind == 21 || kind == 85; }

// Works out the kind from the extension when the native table type was left selected, so that
// another file picked under it opens as what it is. Any other chosen kind is returned unchanged.
int OpenKindOfChosenName(const char *path, int chosen) {
  if (chosen != kKindTable || !path) return chosen;
  const char *slash = std::strrchr(path, '/');
  const char *base = slash ? slash + 1 : path;
  const char *dot = std::strrchr(base, '.');
  // Names without an extension keep the chosen kind; so do ".tab", whose dot comes first, and
  // "roads.", with nothing after the dot.
  if (!dot || dot == base || !dot[1]) return chosen;
  const std::string ext = dot;
  char pattern[kFilterBufferSize];
  GetKindPattern(chosen, pattern, sizeof pattern);
  // The native table's own patterns are tried first, so an extension it shares with another kind
  // stays with it.
  if (PatternsNameExtension(pattern, ext)) return chosen;
  // Position 0 is the native table; the table's default past its end is the native table too.
  for (int position = 1;; ++position) {
    const int kind = KindFromOpenPosition(position);
    // Also ends the walk when a kind does not lead back to the position it came from, which keeps
    // the open-ended loop from running on past the real types.
    if (kind == kKindTable || OpenPositionFromKind(kind) != position) break;
    GetKindPattern(kind, pattern, sizeof pattern);
    if (PatternsNameExtension(pattern, ext)) return kind;
  }
  return chosen;
}

// Builds the filter in one of three ways: a list of types with a kind for each position, a single
// kind with its description followed by all files, or kind 36 described by its own pattern.
// Returns the number of entries, and 0 makes the dialog hide its type list.
int BuildFileFilter(char *buffer, int size, const FileTypeList &list, int kind) {
  if (!buffer || size < 2) return 0;
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  int used = 0, entries = 0;
  bool truncated = false;
  char pattern[kFilterBufferSize];
  if (list.kindOfPosition && list.textId) {
    std::string text = ResStringExists(list.textId) ? LoadResString(list.textId) : "";
    std::size_t at = 0;
    // The text holds the descriptions separated by semicolons, and i counts them, so "A;B" asks
    // for the kinds at positions 0 and 1. The two must stay in step, or a description would get
    // another type's pattern.
    for (int i = 0; at <= text.size() && !truncated; ++i) {
      std::size_t semi = text.find(';', at);
      std::string description =
          text.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
      // An empty piece at the very end, as after a closing semicolon or in an empty text, is not a
      // type. An empty piece in the middle becomes "?" instead, because it still holds a position.
      if (description.empty() && semi == std::string::npos) break;
      if (description.empty()) description.assign(1, '?');
      GetKindPattern(list.kindOfPosition(i), pattern, sizeof pattern);
      Lower(pattern);
      std::string shown = description;
      shown.append(" (").append(pattern).append(")");
      // An entry that does not fit ends the list there. The entries before it stay whole and an
      // error is posted below.
      if (AppendEntry(buffer, size, &used, shown.c_str(), pattern)) ++entries;
      else truncated = true;
      if (semi == std::string::npos) break;
      at = semi + 1;
    }
  } else if (list.textId) {
    const char *ext = FileKindExtension(kind);
    std::string p = "*";
    p.append(ext ? ext : ".*");
    strcpyn(pattern, p.c_str(), sizeof pattern);
    Lower(pattern);
    // A kind without a description of its own is described by its pattern: an empty
    // description would end the list there.
    std::string description = ResStringExists(list.textId) ? LoadResString(list.textId) : "";
    if (description.empty()) description = pattern;
    if (AppendEntry(buffer, size, &used, description.c_str(), pattern)) ++entries;
    if (AppendEntry(buffer, size, &used, LoadResString(kMsgAllFilesText), "*.*")) ++entries;
  } else if (kind == 36) {
    GetKindPattern(kind, pattern, sizeof pattern);
    Lower(pattern);
    if (AppendEntry(buffer, size, &used, pattern, pattern)) ++entries;
    if (AppendEntry(buffer, size, &used, LoadResString(kMsgAllFilesText), "*.*")) ++entries;
  }
  if (truncated) PostError(2, kMsgFilterTooLong, nullptr, nullptr);
  return entries;
}

void DefaultExtensionFromPattern(const char *pattern, char *out, int size) {
  if (!out || size <= 0) return;
  std::string ext = "*";
  // Takes the first extension: "*.tab;*.dat" gives "tab" and "*.*" gives "*". A null pattern, or
  // one without "*.", also gives "*".
  const char *p = pattern ? FindSubstring(pattern, "*.") : nullptr;
  if (p) {
    p += 2;
    const char *end = p;
    while (*end && *end != ';') end = NextChar(end);
    ext.assign(p, static_cast<std::size_t>(end - p));
    if (ext.empty()) ext.assign(1, '*');
  }
  strcpyn(out, ext.c_str(), static_cast<std::size_t>(size));
  Lower(out);
}

void SplitInitialPath(const char *path, bool open, char *folder, char *name) {
  char work[kFilePathSize];
  strcpyn(work, path ? path : "", sizeof work);
  char base[kFilePathSize] = "";
  SplitFileName(work, base);
  std::size_t n = std::strlen(work);
  // For opening, a folder of at least five characters loses its closing separator: "/abc/" becomes
  // "/abc", while the shorter "/ab/" stays as it is.
  if (open && n >= 5 && (work[n - 1] == '/' || work[n - 1] == '\\')) work[n - 1] = 0;
  // Both output buffers must hold kFilePathSize bytes; either may be null when it is not wanted.
  if (folder) strcpyn(folder, work, kFilePathSize);
  if (name) strcpyn(name, base, kFilePathSize);
}

// Reads a folder followed by names, each ended by a NUL, with an empty text after the last.
// Returns how many paths were added to the list, which may be fewer than the names given.
int CollectMultipleSelection(const char *result, MemHandle *list) {
  if (!result || !list) return 0;
  const char *folder = result;
  // Steps past the folder's NUL, so even a single path must be followed by a second one;
  // RunOpenFileDialog adds them.
  const char *name = folder + std::strlen(folder) + 1;
  int added = 0;
  if (!*name) {
    // One file: the whole path.
    char one[kFilePathSize];
    if (std::strlen(folder) >= sizeof one) {
      PostError(4, kMsgPathTooLong, folder, nullptr);
      return 0;
    }
    strcpyn(one, folder, sizeof one);
    NormalizePath(one);
    return NameListAdd(list, one, nullptr, 0, 0) ? 1 : 0;
  }
  for (; *name; name += std::strlen(name) + 1) {
    std::string joined = JoinPath(folder, name);
    // The folder, separator and name must fit the working buffer; a longer path is
    // refused with its name rather than cut to a different file.
    if (joined.size() >= kMultiSelectWorkSize) {
      PostError(4, kMsgPathTooLong, name, nullptr);
      // Just this name is left out; the ones after it are still added.
      continue;
    }
    char work[kFilePathSize];
    strcpyn(work, joined.c_str(), sizeof work);
    NormalizePath(work);
    if (NameListAdd(list, work, nullptr, 0, 0)) ++added;
  }
  return added;
}

// ---- Running ------------------------------------------------------------------------------------

std::uint32_t RunOpenFileDialog(MemHandle *nameList, char *path, const char *title,
                                std::uint32_t flags, int *kind, std::uint16_t *viewCode,
                                std::uint16_t *check, DatabaseChoice *database,
                                unsigned helpId) {
  auto &st = Dlg();
  Reset(title, flags, kind ? *kind : 0, true, 0);
  // These must follow Reset, which clears them.
  st.check = check ? *check : 0;
  st.viewCode = viewCode ? *viewCode : 0;
  st.multiple = (flags & 0x200) != 0;
  if (database) st.connection = database->connection;
  if (IsUserInterfaceSuppressed()) {
    PostError(4, kMsgDialogsSuppressed, nullptr, nullptr);
    return kFileDialogCancelled;
  }
  char initial[kFilePathSize];
  strcpyn(initial, path ? path : "", sizeof initial);
  // With several files the first name already in the list sets the starting folder, in place of
  // path.
  if (st.multiple && nameList && *nameList) {
    char first[kFilePathSize];
    if (NameListGetNth(nameList, 0, first, sizeof first, nullptr, 0)) strcpyn(initial, first, sizeof initial);
  }
  SplitInitialPath(initial, true, st.folder, st.proposed);
  // Of that first name only the folder is used; the name field starts empty.
  if (st.multiple) st.proposed[0] = 0;
  // Passing a viewCode is what asks for the list with views, unless an earlier flag picks another
  // list.
  st.list = ChooseOpenTypeList(flags, viewCode != nullptr, st.kind);
  // A help id from the caller takes precedence over the one that comes with the type list.
  st.helpId = helpId > 0 ? helpId : st.list.helpId;
  st.hasFilter = BuildFileFilter(st.filter, sizeof st.filter, st.list, st.kind) > 0;
  if (!st.hasFilter) st.filter[0] = st.filter[1] = 0;
  unsigned tmpl = st.list.listClass == 1 ? kOpenWithViewTemplate : kOpenDialogTemplate;
  std::uint32_t result = RunFileDialog(tmpl);
  if (result == kFileDialogCancelled) {
    // Cancelling a multiple selection also frees the caller's list, so the names it held before
    // are gone; kind is left unwritten.
    if (nameList && st.multiple) ffree2(nameList);
    return result;
  }
  if (result == kFileDialogAccepted) {
    if (st.multiple && nameList) {
      // The old names are freed before the new ones are collected, so the list never mixes two
      // selections.
      ffree2(nameList);
      std::string chosen = st.chosen;
      // The dialog leaves one full path without closing NULs and the chooser leaves its last name
      // so; two more make either form end as CollectMultipleSelection expects, and extra ones
      // after the end are not read.
      chosen.push_back('\0');
      chosen.push_back('\0');
      if (!CollectMultipleSelection(chosen.data(), nameList)) return kFileDialogCancelled;
    } else if (path) {
      // Refused with an error rather than cut, since a shortened path could name a different file.
      if (st.chosen.size() >= kFilePathSize) {
        PostError(4, kMsgPathTooLong, st.chosen.c_str(), nullptr);
        return kFileDialogCancelled;
      }
      strcpyn(path, st.chosen.c_str(), kFilePathSize);
    }
    if (viewCode) *viewCode = st.viewCode;
    if (check) *check = st.check;
  }
  if (kind) *kind = st.kind;
  return result;
}

std::uint32_t RunSaveFileDialog(char *path, const char *title, std::uint32_t flags, int *kind,
                                SaveCallback callback, void *record, DatabaseChoice *database,
                                unsigned helpId) {
  auto &st = Dlg();
  Reset(title, flags, kind ? *kind : 0, false, 0);
  st.callback = callback;
  st.record = record;
  // Decided by the kind the caller passes in, before the user can change the type.
  st.noReplacePrompt = st.kind == kKindAccess;
  if (database) st.connection = database->connection;
  if (IsUserInterfaceSuppressed()) {
    PostError(4, kMsgDialogsSuppressed, nullptr, nullptr);
    if (kind) *kind = st.kind;
    return kFileDialogCancelled;
  }
  char folder[kFilePathSize];
  SplitInitialPath(path, false, folder, st.proposed);
  strcpyn(st.folder, folder, sizeof st.folder);
  st.list = ChooseSaveTypeList(flags, st.kind, static_cast<const SaveOptionsRecord *>(record));
  st.helpId = helpId > 0 ? helpId : st.list.helpId;
  st.hasFilter = BuildFileFilter(st.filter, sizeof st.filter, st.list, st.kind) > 0;
  std::uint32_t result = RunFileDialog(kSaveDialogTemplate);
  if (result == kFileDialogAccepted && path) strcpyn(path, st.chosen.c_str(), kFilePathSize);
  // Written on cancel too, unlike in RunOpenFileDialog, so the caller may see the type the user
  // last selected.
  if (kind) *kind = st.kind;
  // A template that failed to load is reported as cancelled here, while the open dialog passes
  // that result on.
  return result == kFileDialogAccepted ? kFileDialogAccepted : kFileDialogCancelled;
}

std::uint32_t ChooseFileToOpen(char *path, const char *title, std::uint32_t flags, int *kind,
                               std::uint16_t *viewCode) {
  // Clears the multiple-selection flag, so the answer goes into path even if the caller set the
  // flag.
  return RunOpenFileDialog(nullptr, path, title, flags & ~0x200u, kind, viewCode, nullptr,
                           nullptr, 0);
}

std::uint32_t ChooseFilesToOpen(MemHandle *nameList, char *path, const char *title,
                                std::uint32_t flags, int *kind, std::uint16_t *viewCode,
                                std::uint16_t *check, DatabaseChoice *database,
                                unsigned helpId) {
  // Sets the multiple-selection flag whatever the caller passed.
  return RunOpenFileDialog(nameList, path, title, flags | 0x200u, kind, viewCode, check,
                           database, helpId);
}

std::uint32_t ChooseFileToSave(char *path, const char *title, std::uint32_t flags, int *kind,
                               SaveCallback callback, void *record) {
  return RunSaveFileDialog(path, title, flags, kind, callback, record, nullptr, 0);
}

std::uint32_t ChooseFileToSaveEx(char *path, const char *title, std::uint32_t flags, int *kind,
                                 SaveCallback callback, void *record, unsigned helpId) {
  return RunSaveFileDialog(path, title, flags, kind, callback, record, nullptr, helpId);
}

std::uint32_t ChooseSaveDestination(char *path, const char *title, std::uint32_t flags,
                                    int *kind, SaveCallback callback, void *record,
                                    DatabaseChoice *database, unsigned helpId) {
  return RunSaveFileDialog(path, title, flags, kind, callback, record, database, helpId);
}

void GetLastFileDialogRecord(ConnectionInfo *out) {
  if (out) *out = Dlg().connection;
}

void SetFileDialogRecord(const ConnectionInfo *in) {
  if (in) Dlg().connection = *in;
}

bool ConfirmReplaceFile(const char *path) {
  char work[kFilePathSize], base[kFilePathSize] = "";
  // Worked on as a copy, because SplitFileName cuts the name off the text it is given. The
  // question shows the name without its folder.
  strcpyn(work, path ? path : "", sizeof work);
  SplitFileName(work, base);
  char text[600];
  std::snprintf(text, sizeof text, LoadResString(kMsgConfirmReplace), base);
  return AskTwoButtonQuestion(LoadResString(5000), LoadResString(5001), nullptr, text) != 0;
}

void GetChildRect(FwObject window, FwObject parent, int rect[4]) {
  int r[4];
  GetWinOuterRect(window, r);
  int p[2] = {r[0], r[1]};
  // Just the top left corner is translated, and the size comes from the outer rectangle: {100, 50,
  // 300, 150} with its corner moved to (20, 10) gives {20, 10, 220, 110}.
  TranslateWinPoints(GetWinParent(window), parent, p, 1);
  rect[0] = p[0];
  rect[1] = p[1];
  rect[2] = p[0] + r[2] - r[0];
  rect[3] = p[1] + r[3] - r[1];
}

// Decides whether a save may write to path, and may change the extension there, so path must be a
// buffer of kFilePathSize bytes. Returns false after a message when the file is in use, or when
// the installed name check objects.
bool CheckSaveTarget(char *path, std::uint32_t flags, int kind) {
  if (!path) return false;
  // With flag 0x40, kinds 1 and 2 are paired with kind 17; any other kind is its own companion.
  int companion = (flags & 0x40) ? ((kind == 1 || kind == 2) ? 17 : kind) : kind;
  if (flags & 0x40) {
    const char *ext = FileKindExtension(companion);
    std::size_t n = std::strlen(path), e = ext ? std::strlen(ext) : 0;
    // A path that ends in the companion's extension is given that of kind 1 instead, and the user
    // is told when the file name changes by it. Requiring n > e leaves alone a path that is
    // nothing but the extension.
    if (ext && n > e && StringsEqualNoCase(path + n - e, ext)) {
      char before[kFilePathSize], oldName[kFilePathSize] = "", newName[kFilePathSize] = "";
      strcpyn(before, path, sizeof before);
      ReplaceExtension(path, FileKindExtension(1));
      char a[kFilePathSize], b[kFilePathSize];
      strcpyn(a, before, sizeof a);
      strcpyn(b, path, sizeof b);
      SplitFileName(a, oldName);
      SplitFileName(b, newName);
      if (!StringsEqual(oldName, newName))
        ShowMessage(LoadResString(kMsgNameChanged), newName, oldName);
    }
  }
  char probe[kFilePathSize];
  strcpyn(probe, path, sizeof probe);
  bool open = false;
  if (flags & 0x40) {
    // With flag 0x40 the target counts as in use when either file is open: the path itself as kind
    // 1, or the same name with the companion's extension.
    open = FindVFileByPath(probe, 1) != 0;
    if (!open) {
      char other[kFilePathSize];
      SetKindExtensionSized(other, sizeof other, probe, companion);
      open = FindVFileByPath(other, companion) != 0;
    }
  } else {
    open = FindVFileByPath(probe, kind) != 0;
  }
  if (open) {
    char work[kFilePathSize], base[kFilePathSize] = "";
    strcpyn(work, path, sizeof work);
    SplitFileName(work, base);
    ShowMessage(LoadResString(kMsgFileInUse), base);
    return false;
  }
  if (flags & 0x20) {
    char name[kFilePathSize] = "";
    TableNameFromPath(path, name);
    auto check = g_nameInUse;
    // Without an installed check the table name is not tested. Errors are reported only when the
    // check left an error code.
    if (check && check(name)) {
      if (GetLastErrorCode()) ReportErrors(1);
      return false;
    }
  }
  return true;
}

void SetTableNameInUseCheck(TableNameInUse check) { g_nameInUse = check; }
void SetRasterPatternSource(RasterPatternSource source) { g_rasterPatterns = source; }

}  // namespace cv
