// The window list: one record per registered window in creation order, lookups by window,
// the front-window bookkeeping, close-safe enumeration, titles with their ":n" numbers,
// the closing flags and the clean-up when a window goes.
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/status_bar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "foundation/text_fit.h"
#include "windows/lexaform_window.h"
#include "windows/windows_internal.h"
#include "windows/tool_windows/ruler_window.h"
#include "windows/tool_windows/info_window.h"
#include "platform/framework/fw_menus.h"

namespace cv {

namespace {

constexpr unsigned kResLexaformTitle = 3136;
constexpr unsigned kResInfoTitle = 3143;
constexpr unsigned kResLegendTitle = 3144;
constexpr unsigned kResRulerTitle = 3145;
constexpr unsigned kResReserved9Title = 3146;
constexpr unsigned kResStatisticsTitle = 3147;
constexpr unsigned kResLegendOfFormat = 3213;
constexpr unsigned kResMessageTitle = 3216;
constexpr unsigned kResOldLegendOfFormat = 4081;
// The words that end the default titles of document windows.
constexpr unsigned kResMapWord = 3137;
constexpr unsigned kResBrowserWord = 3138;
constexpr unsigned kResLayoutWord = 3139;
constexpr unsigned kResGraphWord = 3140;
constexpr unsigned kRes3DWindowWord = 3198;
constexpr unsigned kResPrismMapWord = 3279;   // followed by the prisms' expression
constexpr const char *kNoExpressionText = "Expr";
// The names a default title starts with are cut to leave room for the word.
constexpr std::size_t kTitleNamesSize = 89;

LinkedList g_list = {nullptr, nullptr};
FwObject g_front = 0, g_frontDoc = 0, g_lastCreated = 0;
FwObject g_topOfType[kWindowTypeCount] = {};
FwObject g_single[kSingleWindowCount] = {};
bool g_listChanged = false;
// The document windows in the order they were last activated, the latest last: the one
// before a closing front window comes forward in its place, as in a frame of documents.
std::vector<FwObject> g_activationOrder;
bool g_closingAll = false;
bool g_deferredDrawing = false;
WindowRegistryHooks g_hooks;
WindowSettingsWriter g_settingsWriter = nullptr;

int FrameworkKind(FwObject window) { return FwObjectExists(window) ? GetWinType(window) : -1; }

bool HasRecordKind(FwObject window) {
  int k = FrameworkKind(window);
  return k == 1 || k == 2 || k == 7;
}

FwObject Frame() { return static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame)); }

void SetShownTitle(AppWindowRecord *r, const char *text) { SetWinText(r->window, text); }

}  // namespace

std::string SpliceText(const char *format, const char *argument) {
  std::string f = format ? format : "";
  std::size_t at = f.find("%s");
  if (at == std::string::npos) return f;
  return f.substr(0, at) + (argument ? argument : "") + f.substr(at + 2);
}

void SetWindowRegistryHooks(const WindowRegistryHooks &hooks) { g_hooks = hooks; }
const WindowRegistryHooks &GetWindowRegistryHooks() { return g_hooks; }

WindowEventLists &WindowEvents() {
  static WindowEventLists events;
  return events;
}
const LinkedList *GetWindowList() { return &g_list; }

AppWindowRecord *GetWindowRecord(FwObject window) {
  if (window == 0 || !FwObjectExists(window) || !HasRecordKind(window)) return nullptr;
  auto *r = static_cast<AppWindowRecord *>(GetWinData(window));
  return r && r->window == window ? r : nullptr;
}

int GetWindowTypeAndData(FwObject window, int *type, void **typeRecord) {
  int t = 0;
  void *data = nullptr;
  if (window != 0 && FwObjectExists(window)) {
    if (window == Frame()) {
      t = kWinFrame;
    } else if (AppWindowRecord *r = GetWindowRecord(window)) {
      t = r->type;
      data = r->typeRecord;
    }
  }
  if (type) *type = t;
  if (typeRecord) *typeRecord = data;
  return t;
}

bool IsWindowType(FwObject window, int type) {
  int t = 0;
  GetWindowTypeAndData(window, &t, nullptr);
  return t == type;
}

bool IsDocumentWindowType(int t) {
  return (t >= 1 && t <= 4) || t == 6 || t == 7 || t == 27 || t == 28;
}
bool IsActivationType(int t) { return (t >= 1 && t <= 7) || t == 27 || t == 28; }
bool IsFrontDocumentType(int t) { return (t >= 1 && t <= 4) || t == 27 || t == 28; }
bool IsActivationWindow(FwObject window) {
  int t = 0;
  GetWindowTypeAndData(window, &t, nullptr);
  return IsActivationType(t);
}
bool IsMapOrLayout(FwObject w) { return IsWindowType(w, kWinMap) || IsWindowType(w, kWinLayout); }
bool IsMapLayoutOrCartLegend(FwObject w) { return IsMapOrLayout(w) || IsWindowType(w, kWinCartLegend); }

bool IsWindowInList(FwObject window) {
  if (window == 0) return false;
  for (auto *n = static_cast<AppWindowRecord *>(static_cast<void *>(g_list.first)); n; n = n->next)
    if (n->window == window) return true;
  return false;
}

bool IsWindowTypeOpen(int type) {
  for (auto *n = static_cast<AppWindowRecord *>(static_cast<void *>(g_list.first)); n; n = n->next)
    if (n->type == type) return true;
  return false;
}

bool IsAnyDocumentWindowOpen() {
  for (auto *n = static_cast<AppWindowRecord *>(static_cast<void *>(g_list.first)); n; n = n->next)
    if (IsDocumentWindowType(n->type)) return true;
  return false;
}

int GetClassCodeOfType(int type) {
  switch (type) {
    case 1: return 129;
    case 2: return 128;
    case 3: return 131;
    case 4: return 130;
    case 5: return 132;
    case 6: case 7: return 133;
    default: return 0;
  }
}

// ---- Front window -----------------------------------------------------------------------------

FwObject GetFrontWindow() { return g_front; }
FwObject GetFrontDocWindow() { return g_frontDoc; }
FwObject GetTopWindowOfType(int type) {
  return type >= 0 && type < kWindowTypeCount ? g_topOfType[type] : 0;
}
FwObject GetLastCreatedWindow() { return g_lastCreated; }
const std::vector<FwObject> &GetWindowActivationOrder() { return g_activationOrder; }
void SetLastCreatedWindow(FwObject window) { g_lastCreated = window; }
// A window a statement just made, whatever its type, is the one FrontWindow() and
// WindowID(0) answer until another window is activated: a program names it that way.
void MakeWindowFront(FwObject window) {
  if (IsWindowInList(window)) g_front = window;
}

namespace {

// The window-specific menu of the menu bar ("WinSpecific") that each kind of document window
// brings to the front with it; a handler may name another (a graph made from a template, the
// browser of a redistricting).
unsigned MenuWindowOfType(int type) {
  switch (type) {
    case kWinMap: return 9;
    case kWinBrowser: return 8;
    case kWinLayout: return 10;
    case kWinGraph: return 11;
    case kWinTextAlt: case kWinLexaform: return 12;
    case kWin3DMap: return 28;
    case kWinCartLegend: return 31;
    default: return 0;
  }
}

}  // namespace

void OnWindowActivated(FwObject window, int type) {
  if (!IsActivationType(type)) return;
  if (const unsigned menu = MenuWindowOfType(type)) SetFwMenuWindow(menu);
  if (g_front != window) {
    g_front = window;
    if (IsFrontDocumentType(type)) g_frontDoc = window;
  }
  if (IsFrontDocumentType(type)) {
    std::erase(g_activationOrder, window);
    g_activationOrder.push_back(window);
  }
  if (type < kWindowTypeCount) g_topOfType[type] = window;
  // The ruler measures the map in front.
  RulerTrackWindow(window, 1);
  // The status bar shows the panes of the document window in front.
  if (IsFrontDocumentType(type)) UpdateStatusBar(window);
  if (GetWindowRegistryHooks().windowActivated) GetWindowRegistryHooks().windowActivated(window);
  WindowEvents().windowActivated.Notify(window);
}

FwObject GetSingleWindow(SingleWindow which) {
  return which >= 0 && which < kSingleWindowCount ? g_single[which] : 0;
}
void SetSingleWindow(SingleWindow which, FwObject window) {
  if (which >= 0 && which < kSingleWindowCount) g_single[which] = window;
}

// ---- Enumeration ------------------------------------------------------------------------------

AppWindowRecord *NextWindowRecord(WindowCursor *c) {
  auto *r = static_cast<AppWindowRecord *>(ListNth(&g_list, c->index));
  if (r && r == c->last) r = static_cast<AppWindowRecord *>(ListNth(&g_list, ++c->index));
  c->last = r;
  return r;
}

FwObject NextDocWindow(bool restart, WindowCursor *cursor) {
  if (!cursor) return 0;
  if (restart) *cursor = WindowCursor{};
  AppWindowRecord *r = NextWindowRecord(cursor);
  return r ? r->window : 0;
}

// ---- Titles -----------------------------------------------------------------------------------

void StripTitleNumber(char *text) {
  if (!text) return;
  char *colon = std::strchr(text, ':');
  if (!colon) return;
  char *end = colon + 1;
  while (*end >= '0' && *end <= '9') ++end;
  std::memmove(colon, end, std::strlen(end) + 1);
}

void RenumberWindowTitles(FwObject window, const char *oldTitle, const char *newTitle) {
  const char *o = oldTitle ? oldTitle : "";
  const char *n = newTitle ? newTitle : "";
  if (StringsEqualNoCase(o, n)) return;
  int oldOthers = 0, newOthers = 0;
  for (auto *r = static_cast<AppWindowRecord *>(static_cast<void *>(g_list.first)); r; r = r->next) {
    if (r->window == window) continue;
    if (StringsEqualNoCase(r->title, o)) ++oldOthers;
    if (StringsEqualNoCase(r->title, n)) ++newOthers;
  }
  unsigned oldNumber = 0, newNumber = 0;
  char shown[kWindowTitleSize + 16];
  for (auto *r = static_cast<AppWindowRecord *>(static_cast<void *>(g_list.first)); r; r = r->next) {
    if (o[0] && StringsEqualNoCase(r->title, o)) {
      if (oldOthers >= 2) FormatFittingText(shown, sizeof shown, "%s:%u", o, ++oldNumber);
      else strcpyn(shown, o, sizeof shown);
      SetShownTitle(r, shown);
    } else if (n[0] && StringsEqualNoCase(r->title, n)) {
      if (newOthers >= 1) FormatFittingText(shown, sizeof shown, "%s:%u", n, ++newNumber);
      else strcpyn(shown, n, sizeof shown);
      SetShownTitle(r, shown);
    }
  }
}

namespace {
// The word a document window's default title ends with ("states Map", "Layout").
unsigned TitleWordOf(int type) {
  switch (type) {
    case kWinMap: return kResMapWord;
    case kWinBrowser: return kResBrowserWord;
    case kWinLayout: return kResLayoutWord;
    case kWinGraph: return kResGraphWord;
    case kWin3DMap: return kRes3DWindowWord;
    default: return 0;
  }
}

void ApplyBaseTitle(AppWindowRecord *r, const char *title) {
  char old[kWindowTitleSize];
  strcpyn(old, r->title, sizeof old);
  strcpyt(r->title, title, sizeof r->title);
  SetWinText(r->window, r->title);
  RenumberWindowTitles(r->window, old, r->title);
  if (std::strcmp(old, r->title) != 0) WindowEvents().windowRetitled.Notify(r->window);
}
}  // namespace

void MakeWindowTitle(FwObject window, int type, const char *name) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->explicitTitle) return;
  ThreeDTitle threeD;
  char expression[256] = "";
  if (type == kWin3DMap && g_hooks.threeDTitle) {
    threeD.gridView = g_hooks.threeDTitle(window, expression, sizeof expression) != 0;
    threeD.expression = expression;
  }
  std::string text = ComposeDefaultTitle(type, name, &threeD);
  ApplyBaseTitle(r, text.c_str());
}

void SetExplicitWindowTitle(FwObject window, const char *title) {
  if (window == Frame()) {
    SetWinText(window, title ? title : "");
    return;
  }
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  r->explicitTitle = 1;
  ApplyBaseTitle(r, title);
}

void SetWindowSettingsWriter(WindowSettingsWriter writer) { g_settingsWriter = writer; }

void WriteWindowSettingsStatements(FwObject window, std::string *out) {
  if (g_settingsWriter && out) g_settingsWriter(window, out);
}

std::string ComposeDefaultTitle(int type, const char *names, const ThreeDTitle *threeD) {
  std::string text = names ? names : "";
  // The names keep room for the word: a title is at most 100 bytes.
  if (text.size() > kTitleNamesSize) {
    char cut[kTitleNamesSize + 1];
    strcpyt(cut, text.c_str(), sizeof cut);
    text = cut;
  }
  if (type == kWin3DMap && threeD && !threeD->gridView) {
    // A prism map names the expression its prisms show.
    if (!text.empty()) text += ' ';
    text += LoadResString(kResPrismMapWord);
    text += ' ';
    const char *expression = threeD->expression && threeD->expression[0] ? threeD->expression : kNoExpressionText;
    text += expression;
  } else if (const unsigned word = TitleWordOf(type)) {
    if (!text.empty()) text += ' ';
    text += LoadResString(word);
  }
  if (text.size() >= static_cast<std::size_t>(kWindowTitleSize)) {
    char cut[kWindowTitleSize];
    strcpyt(cut, text.c_str(), sizeof cut);
    text = cut;
  }
  return text;
}

void UpdateWindowTitle(FwObject window, int type) {
  if (type == kWinFrame) {
    SetWinText(window, LoadResString(3772));
    return;
  }
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  r->explicitTitle = 0;
  unsigned id = 0;
  switch (type) {
    case kWinLexaform: id = kResLexaformTitle; break;
    case kWinMessage: id = kResMessageTitle; break;
    case kWinReserved9: id = kResReserved9Title; break;
    case kWinRuler: id = kResRulerTitle; break;
    case kWinInfo: id = kResInfoTitle; break;
    case kWinStatistics: id = kResStatisticsTitle; break;
    case kWinThemeLegend: case kWinCartLegend: id = kResLegendTitle; break;
    default: break;
  }
  if (id) {
    ApplyBaseTitle(r, LoadResString(id));
    return;
  }
  // Document windows build theirs from what they show (the map from its layers, the
  // browser from its table); the layer of the type supplies the names through the hook.
  char names[kWindowTitleSize] = "";
  if (g_hooks.defaultTitle) g_hooks.defaultTitle(window, type, names, sizeof names);
  MakeWindowTitle(window, type, names);
}

void WrapLegendTitle(char *buffer, int size) {
  if (!buffer || size <= 0) return;
  unsigned id = SyntaxVersion() >= 500 ? kResLegendOfFormat : kResOldLegendOfFormat;
  std::string out = SpliceText(LoadResString(id), buffer);
  strcpyt(buffer, out.c_str(), static_cast<std::size_t>(size));
}

void GetWindowTitle(int type, FwObject window, char *buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (type == 0 || window == 0) return;
  // The whole title first, so that a short buffer cuts it between characters.
  std::string whole(static_cast<std::size_t>(GetWinTextLength(window)) + 1, '\0');
  GetWinText(window, whole.data(), static_cast<int>(whole.size()));
  strcpyt(buffer, whole.c_str(), static_cast<std::size_t>(size));
  if (type == kWinThemeLegend && !IsWindowType(window, kWinThemeLegend)) WrapLegendTitle(buffer, size);
}

namespace {
// Whether the record answers a title lookup's step: its own title (legend 0) or its legend's
// title (legend 1) begins with the wanted text, numbers stripped from both in pass 2.
bool TitleStepMatches(AppWindowRecord *r, const char *wanted, int pass, int legend) {
  if (r->type < 0 || r->type >= kWindowTypeCount) return false;
  const int n = static_cast<int>(std::strlen(wanted));
  char shown[256];
  GetWinText(r->window, shown, kWindowTitleSize);
  if (pass == 2) StripTitleNumber(shown);
  if (legend) WrapLegendTitle(shown, sizeof shown);
  return StringsEqualNoCaseN(shown, wanted, n) && static_cast<int>(std::strlen(shown)) >= n;
}

// The text a lookup compares in the pass.
void WantedTitle(const char *title, int pass, char *wanted, std::size_t size) {
  strcpyn(wanted, title, size);
  if (pass == 2) StripTitleNumber(wanted);
}
}  // namespace

int FindWindowByTitle(const char *title, int *type, FwObject *window) {
  if (type) *type = 0;
  if (window) *window = 0;
  if (!title) return 0;
  for (int pass = 1; pass <= 2; ++pass) {
    char wanted[kWindowTitleSize];
    WantedTitle(title, pass, wanted, sizeof wanted);
    // A window's own title first, over every window (a legend window is found by its
    // title before the window whose legend title the same text is); then the legend
    // titles of the windows.
    for (int legend = 0; legend <= 1; ++legend) {
      WindowCursor c;
      while (AppWindowRecord *r = NextWindowRecord(&c)) {
        if (!TitleStepMatches(r, wanted, pass, legend)) continue;
        if (type) *type = legend ? kWinThemeLegend : r->type;
        if (window) *window = r->window;
        return 1;
      }
    }
  }
  return 0;
}

int TitleNamesWindowAlone(const char *title, FwObject window) {
  if (!title || !window) return 0;
  // The lookup takes the first window of the first step any window answers: the title
  // names this window alone when that step has it and no other, whatever the list's order.
  for (int pass = 1; pass <= 2; ++pass) {
    char wanted[kWindowTitleSize];
    WantedTitle(title, pass, wanted, sizeof wanted);
    for (int legend = 0; legend <= 1; ++legend) {
      int matches = 0;
      bool ours = false;
      WindowCursor c;
      while (AppWindowRecord *r = NextWindowRecord(&c)) {
        if (!TitleStepMatches(r, wanted, pass, legend)) continue;
        ++matches;
        ours = ours || r->window == window;
      }
      if (matches) return matches == 1 && ours;
    }
  }
  return 0;
}

// ---- Closing and flags ------------------------------------------------------------------------

int IsWindowClosing(FwObject window, bool mark) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return 0;
  if (r->closing) return 1;
  if (mark) r->closing = 1;
  return 0;
}

void EnableWindowSystemClose(FwObject window, int flag) {
  if (AppWindowRecord *r = GetWindowRecord(window)) r->closable = static_cast<std::uint16_t>(flag);
}

int IsWindowClosable(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  return r ? r->closable : 1;
}

int IsWindowActive(FwObject window) {
  if (window == 0 || window == Frame())
    return GetWinAttr(kFwApplication, kFwAttrActiveState) != 0 ? 1 : 0;
  AppWindowRecord *r = GetWindowRecord(window);
  return r && (r->flags & kWinFlagNextDocParent) ? 1 : 0;
}

void WindowListChanged() {
  g_listChanged = true;
  for (auto *r = static_cast<AppWindowRecord *>(static_cast<void *>(g_list.first)); r; r = r->next)
    if (IsActivationType(r->type)) return;
  UpdateStatusBar(0);
  if (g_hooks.noWindowLeft) g_hooks.noWindowLeft();
}

bool TakeWindowListChangedMark() {
  bool was = g_listChanged;
  g_listChanged = false;
  return was;
}

void SetDeferredDrawing(bool on) { g_deferredDrawing = on; }
bool IsDeferredDrawing() { return g_deferredDrawing; }

void RepaintDeferredWindows() {
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    if (!(r->flags & kWinFlagRepaintPending)) continue;
    r->flags &= ~kWinFlagRepaintPending;
    if (r->hasOffscreen) {
      if (r->hasPending) {
        int rect[4] = {r->pending.x1, r->pending.y1, r->pending.x2, r->pending.y2};
        InvalidateWindow(r->window, rect);
      }
    } else {
      InvalidateWindow(r->window, nullptr);
    }
  }
}

namespace {

// The shown document window activated last, which comes forward when the front one closes.
void ActivateWindowBeforeFront() {
  for (auto it = g_activationOrder.rbegin(); it != g_activationOrder.rend(); ++it) {
    const FwObject w = *it;
    int type = 0;
    GetWindowTypeAndData(w, &type, nullptr);
    if (!IsWindowInList(w) || !IsFrontDocumentType(type) || !IsAppWindowShown(w)) continue;
    WindowEvent e{};
    e.code = kEvActivate;
    e.param1 = 1;
    DispatchWindowEvent(w, &e);
    return;
  }
}

}  // namespace

void UnregisterWindow(FwObject window) {
  if (window == 0) return;
  std::erase(g_activationOrder, window);
  const bool wasFront = g_front == window;
  if (g_front == window) g_front = 0;
  if (g_frontDoc == window) g_frontDoc = 0;
  if (g_lastCreated == window) g_lastCreated = 0;
  for (FwObject &w : g_topOfType)
    if (w == window) w = 0;
  AppWindowRecord *r = nullptr;
  for (auto *n = static_cast<AppWindowRecord *>(static_cast<void *>(g_list.first)); n; n = n->next)
    if (n->window == window) r = n;
  if (!r) return;
  if (!r->closeStarted) NotifyWindowClosing(window);
  ffree2(&r->shownTables);
  r->shownTableCount = 0;
  FreeWindowLinks(r);
  if (r->printSettings) {
    std::free(r->printSettings);
    r->printSettings = nullptr;
  }
  std::free(r->snapState);
  r->snapState = nullptr;
  int type = r->type;
  for (int i = 0; i < kSingleWindowCount; ++i) {
    if (g_single[i] != window) continue;
    if (r->type == kWinMessage) ReleaseMessageWindowRecord(r);
    else if (r->type == kWinLexaform) ReleaseLexaformWindowRecord(r);
    else if (r->type == kWinRuler) ReleaseRulerWindowRecord(r);
    else if (r->type == kWinInfo) ReleaseInfoWindowRecord(r);
    else if (g_hooks.freeTypeRecord) g_hooks.freeTypeRecord(r);
    g_single[i] = 0;
  }
  ListRemove(&g_list, &r);
  char title[kWindowTitleSize];
  strcpyn(title, r->title, sizeof title);
  RenumberWindowTitles(window, title, "");
  ReleaseOffscreenBitmap(window);
  ReleaseFwSystemMenu(window);
  SetWinData(window, nullptr);
  ffree2(&r);
  if (IsActivationType(type)) WindowListChanged();
  if (wasFront && !g_closingAll && g_front == 0) ActivateWindowBeforeFront();
}

void CloseWindowsAtExit() {
  // Each window in list order gets its close event as if the user closed it, so its
  // handler tidies up (a map its layers, a program its handlers). The cursor survives
  // the removal of the window it returned; a handler that only hides its window (the
  // message window, the ruler) leaves it in the list, and the walk goes on past it.
  WindowCursor cursor;
  FwObject frame = Frame();
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    if (w == frame) continue;
    EnableWindowSystemClose(w, 1);
    WindowEvent e{};
    e.code = kEvClose;
    DispatchWindowEvent(w, &e);
  }
  // What is left (windows that only hide) goes without further events.
  CloseAllAppWindows();
}

void CloseAllAppWindows() {
  // Closing the first window until none is left: each close may close others. None of
  // them comes forward on the way.
  g_closingAll = true;
  for (int guard = 0; g_list.first && guard < 100000; ++guard) {
    auto *r = static_cast<AppWindowRecord *>(static_cast<void *>(g_list.first));
    FwObject w = r->window;
    r->closeStarted = 1;
    NotifyWindowClosing(w);
    UnregisterWindow(w);
    if (FwObjectExists(w)) DestroyFwObject(w);
  }
  g_closingAll = false;
  ResetCascade();
}

// ---- Next-document values ---------------------------------------------------------------------

void SetNextDocumentStyle(std::intptr_t style) { SetWinAttr(kFwApplication, kFwAttrNextDocStyle, style); }
std::intptr_t GetNextDocumentStyle() { return GetWinAttr(kFwApplication, kFwAttrNextDocStyle); }
void SetNextDocumentParent(FwObject parent) { SetWinAttr(kFwApplication, kFwAttrNextDocParent, parent); }
FwObject GetNextDocumentParent() { return GetWinAttr(kFwApplication, kFwAttrNextDocParent); }

// Used by creation, which appends the record.
void AppendWindowRecord(AppWindowRecord *r) {
  ListAdd(&g_list, &r, 1);
  // A document window joined the list: the menus that list or count windows follow.
  if (r && IsActivationType(r->type)) g_listChanged = true;
}

}  // namespace cv
