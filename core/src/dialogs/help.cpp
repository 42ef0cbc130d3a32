// Help by id: the help files, the program-set file of the Lexaform window statement,
// help ids of menus and window parts, the context-help mode and its cursor, and the
// diagnostic prompt of "-HelpDiag".
#include "dialogs/help.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The caption of the "-HelpDiag" prompt (kMsgHelpDiagnosticPrompt: %lu the help id).
constexpr unsigned kResHelpDiagnosticCaption = 41532;

constexpr int kKindHelpFile = 12;
constexpr unsigned kCommandContextHelp = 1207;

// One record holds all state of the help functions. `programFile` is the file requests use,
// `defaultFile` is what ApplyProgramHelpFile goes back to when no program-set file is kept, and
// `lastFile` and `lastId` describe the last successful request.
struct HelpState {
  bool hook = false;
  bool unavailable = false;
  bool helpMode = false;
  bool cursorShown = false;
  bool diagnostics = false;
  bool enabled = false;   // the program-set file is switched on
  std::string programFile = "ZodavozI.chm";
  std::string defaultFile = "ZodavozI.chm";
  std::string chartingFile = "RORUZURA.HLP";
  std::string programSet;
  std::string lastFile;
  unsigned lastId = 0;
  std::string lastError;
  HelpViewer viewer;
};

// Created on first use and never deleted, so it stays usable while static objects are being
// destroyed at exit.
HelpState &Help() {
  static HelpState *s = new HelpState;
  return *s;
}

bool FileExists(const std::string &path) {
  if (path.empty()) return false;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The viewer of the system: without one installed, a missing file is the error, and an
// existing one is remembered as shown.
int View(int command, const std::string &file, unsigned id, int winHelp) {
  auto &h = Help();
  if (h.viewer.request) {
    int ok = h.viewer.request(command, file.c_str(), id, winHelp);
    // Closing is not a request for a topic, so it leaves the remembered file and id alone.
    if (ok && command != kHelpCloseAll) {
      h.lastFile = file;
      h.lastId = id;
    }
    return ok;
  }
  // Without a viewer nothing is open, so closing succeeds before the file is looked for.
  if (command == kHelpCloseAll) return 1;
  char path[kMaxPath];
  strcpyn(path, file.c_str(), sizeof path);
  // The name is tried as given first, and only a miss goes on to the search that ignores letter
  // case. What is remembered below is still the name asked for, not the path found.
  if (!FileExists(path) && FindPathIgnoringCase(file.c_str(), path, sizeof path) != 1) {
    char text[512];
    std::snprintf(text, sizeof text, LoadResString(kMsgHelpFileMissing), file.c_str());
    h.lastError = text;
    return 0;
  }
  h.lastFile = file;
  h.lastId = id;
  return 1;
}

// The viewer's own error text wins; the text kept by View serves only when no lastError hook is
// set.
const char *ViewerError() {
  auto &h = Help();
  if (h.viewer.lastError) return h.viewer.lastError();
  return h.lastError.c_str();
}

// Replaces the name only when the file is located. Otherwise the bare name stays, and a later
// request reports it as missing.
void LocateHelpFile(std::string *file) {
  char name[kMaxPath];
  strcpyn(name, file->c_str(), sizeof name);
  if (LocateSupportFile(name, kKindHelpFile, 0)) *file = name;
}

}  // namespace

void SetHelpViewer(const HelpViewer &viewer) { Help().viewer = viewer; }

bool InitHelp() {
  auto &h = Help();
  h.hook = true;
  h.programFile = "ZodavozI.chm";
  h.chartingFile = "RORUZURA.HLP";
  h.programSet.clear();
  h.enabled = false;
  LocateHelpFile(&h.chartingFile);
  LocateHelpFile(&h.programFile);
  h.unavailable = false;
  // Copied after LocateHelpFile has run, so that the fallback holds the located path and not the
  // bare name.
  h.defaultFile = h.programFile;
  return true;
}

void EndHelpSession() {
  auto &h = Help();
  h.hook = false;
  CloseHelp();
  h.cursorShown = false;
}

void CloseHelp() {
  auto &h = Help();
  View(kHelpCloseAll, h.programFile, 0, 0);
  View(kHelpCloseAll, h.chartingFile, 0, 1);
}

// Id 0 becomes the general topic 600, and the 80 ids from 66156 to 66235 share one topic: 66200
// gives 66156, while 66236 passes unchanged.
unsigned NormaliseHelpId(unsigned id) {
  if (id == 0) return kHelpGeneralTopic;
  if (id >= 66156 && id <= 66235) return kHelpWindowListTopic;
  return id;
}

// The source picks the file, and a program-set source without a program-set file falls through to
// the program's file. The id is normalised before the diagnostic prompt, so the prompt shows the
// id that is really requested.
void ShowHelpById(int source, unsigned id) {
  auto &h = Help();
  std::string file;
  bool winHelp = false;
  if (source == kHelpCharting) {
    file = h.chartingFile;
    winHelp = true;
  } else if (source == kHelpProgramSet && !h.programSet.empty()) {
    file = h.programSet;
    winHelp = !IsChmFile(file.c_str());
  } else {
    file = h.programFile;
  }
  bool programSet = source == kHelpProgramSet && !h.programSet.empty();
  // Unavailable help blocks the program's and the charting files only; a program-set file stays
  // reachable.
  if (h.unavailable && !programSet) return;
  id = NormaliseHelpId(id);
  if (h.diagnostics) {
    char text[256];
    std::snprintf(text, sizeof text, LoadResString(kMsgHelpDiagnosticPrompt), static_cast<unsigned long>(id));
    const std::string caption = LoadResString(kResHelpDiagnosticCaption);
    // Any answer but Yes drops the request before View, which leaves the last request as it was.
    if (ShowFwMessageBox(GetWinAttr(kFwApplication, kFwAttrFrame), text, caption.c_str(), 4) != kFwYes)
      return;
  }
  // A failure to show a program-set WinHelp file is passed over without a message; the other files
  // report theirs below.
  if (programSet && winHelp) {
    View(kHelpShowContext, file, id, 1);
    return;
  }
  if (!View(kHelpShowContext, file, id, winHelp ? 1 : 0)) ShowHtmlHelpError(file.c_str());
}

// Opens the contents of the source's file. Unlike ShowHelpById it neither tests `unavailable` nor
// prompts in diagnostic mode, and a failure is reported only for files that are not WinHelp.
void CallWinHelp(int source) {
  auto &h = Help();
  std::string file = source == kHelpCharting ? h.chartingFile
                     : source == kHelpProgramSet && !h.programSet.empty() ? h.programSet
                                                                          : h.programFile;
  bool winHelp = source == kHelpCharting || (source == kHelpProgramSet && !IsChmFile(file.c_str()));
  if (!View(kHelpShowContents, file, 0, winHelp ? 1 : 0) && !winHelp) ShowHtmlHelpError(file.c_str());
}

void ShowHelpContents() {
  if (!View(kHelpShowContents, Help().programFile, 0, 0)) ShowHtmlHelpError(Help().programFile.c_str());
}

void ShowUpdateHelpTopic() {
  if (!View(kHelpShowContext, Help().programFile, kHelpUpdateTopic, 0))
    ShowHtmlHelpError(Help().programFile.c_str());
}

void ShowFeedbackHelpTopic() {
  if (!View(kHelpShowContext, Help().programFile, kHelpFeedbackTopic, 0))
    ShowHtmlHelpError(Help().programFile.c_str());
}

// Records the program-set file; `programFile` changes only when ApplyProgramHelpFile is called
// afterwards. `enabled` stays true even if the file is dropped below, so applying then falls back
// to the default file instead of making help unavailable.
void SetProgramHelpFile(const char *path, int openNow) {
  auto &h = Help();
  if (!path) {
    h.enabled = false;
    h.programSet.clear();
    return;
  }
  h.enabled = true;
  h.programSet = path;
  // With openNow, opening the file is itself the test of whether to keep it; otherwise only its
  // existence is tested.
  if (openNow) {
    if (IsChmFile(path)) {
      if (!View(kHelpShowContents, h.programSet, 0, 0)) {
        ShowHtmlHelpError(path);
        h.programSet.clear();
      }
    } else if (!View(kHelpForceFile, h.programSet, 0, 1)) {
      h.programSet.clear();
    }
  } else if (!FileExistsAsKind(path, 0)) {
    h.programSet.clear();
  }
}

void ApplyProgramHelpFile() {
  auto &h = Help();
  if (!h.enabled) {
    h.unavailable = true;
    return;
  }
  h.programFile = h.programSet.empty() ? h.defaultFile : h.programSet;
  h.unavailable = false;
}

void SetHelpMode(int on) {
  auto &h = Help();
  // The mode cannot be entered while help is unavailable. The cursor, status bar and menu mark
  // below follow this result and not `on`, so a refused request also resets them.
  h.helpMode = on && !h.unavailable;
  SetHelpModeCursor(h.helpMode ? 1 : 0);
  const DialogShellHooks &shell = GetDialogShellHooks();
  if (h.helpMode) {
    if (shell.setStatusBarText) shell.setStatusBarText(LoadResString(kMsgHelpModeStatus));
  } else if (shell.paintStatusBar) {
    shell.paintStatusBar();
  }
  if (shell.checkMenuCommand) shell.checkMenuCommand(kCommandContextHelp, h.helpMode ? 1 : 0);
}

void SetHelpModeCursor(int on) { Help().cursorShown = on != 0; }
bool IsHelpModeOn() { return Help().helpMode; }
bool IsHelpCursorShown() { return Help().cursorShown; }
bool IsHelpUnavailable() { return Help().unavailable; }
void SetHelpUnavailable(bool unavailable) { Help().unavailable = unavailable; }
void SetHelpDiagnostics(bool on) { Help().diagnostics = on; }
bool IsHelpHookInstalled() { return Help().hook; }
const char *GetProgramHelpFile() { return Help().programFile.c_str(); }
const char *GetProgramSetHelpFile() { return Help().programSet.c_str(); }

// Takes the hit-test codes of Windows and gives ids 301 to 308, the range IsNotNonClientHelpId
// tests; 0 means that the part has no topic.
unsigned GetNonClientHelpId(int hit) {
  switch (hit) {
    case 2: return 301;             // caption
    case 4: return 302;             // size box
    case 8: return 303;             // minimise
    case 9: return 304;             // maximise
    case 3:
    case 20: return 305;            // system menu, close
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17:
      return 306;                   // the sizing borders
    case 6: return 307;             // horizontal scroll bar
    case 7: return 308;             // vertical scroll bar
    default: return 0;
  }
}

bool IsNotNonClientHelpId(unsigned id) { return id < 301 || id > 308; }

bool IsSystemMenuCommand(unsigned command) {
  // Windows uses the low four bits of a system command internally, so they are cleared first:
  // 0xF012 is matched as 0xF010.
  switch (command & ~15u) {
    case 0xF000: case 0xF010: case 0xF020: case 0xF030: case 0xF040:
    case 0xF050: case 0xF060: case 0xF120: case 0xF130:
      return true;
    default:
      return false;
  }
}

bool HasCommandHelp(unsigned command) { return command != 0 && command != 17 && command != 26; }

// The text comes from ViewerError and not from the path, so this belongs directly after a failed
// View. An empty text shows no box.
void ShowHtmlHelpError(const char *) {
  const char *text = ViewerError();
  if (!text || !*text) return;
  AskTwoButtonQuestion("OK", nullptr, nullptr, text);
}

// The file may be null when only the id is wanted. A contents request is remembered with id 0.
unsigned GetLastHelpRequest(char *file, int size) {
  if (file && size > 0) strcpyn(file, Help().lastFile.c_str(), static_cast<std::size_t>(size));
  return Help().lastId;
}

}  // namespace cv
