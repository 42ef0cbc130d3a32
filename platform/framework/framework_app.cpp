// The headless framework's application: start-up, the frame, the message loop with
// posted events and window timers, the command-line file list and the fatal-error unwind.
#include "platform/framework/framework_app.h"

#include "platform/framework/fw_controls_internal.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_display.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace cv {

namespace {

using Clock = std::chrono::steady_clock;

// The window is kept by id and the event by value, so the window may be destroyed while its event
// waits; Deliver then finds no procedure and drops it.
struct PostedEvent {
  FwObject window;
  FwEvent event;
};

// Window and id together are the key: SetFwTimer restarts an existing pair instead of adding a
// second one.
struct FwTimer {
  FwObject window;
  unsigned id;
  unsigned interval;
  Clock::time_point due;
};

struct AppState {
  // 1 makes InitFramework fail, 2 makes InitFrameworkApp fail; both then return before changing
  // anything.
  int failStep = 0;
  const FwFatalExit *fatalExit = nullptr;
  // Stays set after CloseFwFrame has destroyed the object, so a non-zero id alone does not mean a
  // living frame; FrameAlive tests both.
  FwObject frame = 0;
  bool running = false;
  bool quit = false;
  std::deque<PostedEvent> posted;
  std::vector<FwTimer> timers;
  FwInputSource input = nullptr;
  void *inputContext = nullptr;
  std::vector<std::string> files;
  std::size_t fileCursor = 0;
  // Kept apart from the object records, so destroying an object leaves its text here until
  // ReleaseWinText or one of the clean-ups removes it.
  std::map<FwObject, std::string> texts;
  std::map<int, FwDescriptorWatch> watches;
  int nextWatch = 1;
  int displayModal = 0;  // modal loops of the display's own now running
};

// Allocated once and never deleted, so code that runs during static destruction can still reach
// it.
AppState &App() {
  static AppState *s = new AppState;
  return *s;
}

// Splits the command line as the program does, but drops the quote characters: what is
// left is the name of the file. Inside quotes a doubled quote is one quote of the name.
std::vector<std::string> CommandLineFiles(const char *commandLine) {
  std::vector<std::string> out;
  if (!commandLine) return out;
  std::string word;
  // any marks that a word has begun, even if it has no characters yet: an empty pair of quotes
  // gives an empty name, while a run of blanks gives nothing.
  bool quoted = false, any = false;
  for (const char *p = commandLine;; ++p) {
    char c = *p;
    // The ending zero is tested before the quotes count, so a name whose quote is never closed
    // still ends here and is listed. For example, a.gml "b c.gml" gives the two names a.gml and b
    // c.gml.
    if (c == 0 || (c == ' ' && !quoted)) {
      if (any) out.push_back(word);
      word.clear();
      any = false;
      if (c == 0) break;
      continue;
    }
    any = true;
    // Looking one character ahead stays within the text, since c is not the ending zero. Inside
    // quotes, x""y becomes x"y, and the extra step of p skips the second quote.
    if (c == '"' && quoted && p[1] == '"') {
      word += c;
      ++p;
    } else if (c == '"') {
      quoted = !quoted;
    } else {
      word += c;
    }
  }
  return out;
}

// The type code is the first four characters after the last dot, with a to z made capital:
// site.gml gives GML, map.geojson gives GEOJ. A dot in a folder name does not count, so
// data.old/site gives an empty code.
void TypeCodeOf(const std::string &name, char out[5]) {
  out[0] = 0;
  std::size_t dot = name.rfind('.');
  std::size_t slash = name.find_last_of("/\\:");
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return;
  int n = 0;
  for (std::size_t i = dot + 1; i < name.size() && n < 4; ++i, ++n) {
    char c = name[i];
    out[n] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  out[n] = 0;
}

// Idle events go to the idle notice and not to the window's own procedure. For a destroyed window
// GetWinAttr answers 0, so its late events end here quietly.
void Deliver(FwObject window, FwEvent *event) {
  if (event->code == kFwEventEnterIdle) {
    RunFwIdleNotice(window);
    return;
  }
  auto proc = reinterpret_cast<FwEventProc>(GetWinAttr(window, kFwAttrEventProc));
  if (proc && FwObjectExists(window)) proc(window, event);
}

void FireDueTimers() {
  auto &st = App();
  Clock::time_point now = Clock::now();
  // A timer procedure may set or kill timers: fire from a copy of the due ones.
  std::vector<FwTimer> due;
  for (auto &t : st.timers) {
    if (t.due <= now) {
      due.push_back(t);
      // The next time is counted from now, not from the missed one, so delays do not pile up into
      // a burst: a 100 ms timer due at 1000 but served at 1350 fires once and is next due at 1450.
      t.due = now + std::chrono::milliseconds(t.interval);
    }
  }
  auto proc = reinterpret_cast<FwRawWindowProc>(GetWinAttr(kFwApplication, kFwAttrRawWindowProc));
  for (const auto &t : due) {
    // A procedure called earlier in this pass may have killed this timer, and the copy would not
    // show it.
    if (!HasFwTimer(t.window, t.id)) continue;
    if (proc) proc(t.window, kFwMsgTimer, t.id, 0);
  }
}

// Answers -1 with no timers, which the waits take as no limit, and 0 for an overdue one. Fractions
// are cut off, so a timer 0.4 ms away also gives 0 and the loop goes round again until it is due.
int MillisecondsToNextTimer() {
  auto &st = App();
  if (st.timers.empty()) return -1;
  Clock::time_point next = st.timers.front().due;
  for (const auto &t : st.timers)
    if (t.due < next) next = t.due;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

bool FrameAlive() {
  auto &st = App();
  return st.frame != 0 && FwObjectExists(st.frame);
}

}  // namespace

std::intptr_t SendFwRawMessage(FwObject window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  auto proc = reinterpret_cast<FwRawWindowProc>(GetWinAttr(kFwApplication, kFwAttrRawWindowProc));
  return proc ? proc(window, message, wParam, lParam) : 0;
}

// ---- Application ----------------------------------------------------------------------------

void SetFrameworkStartFailure(int step) { App().failStep = step; }

int InitFramework(const FrameworkStartupRecord *record) {
  auto &st = App();
  if (!record || st.failStep == 1) return 0;
  SetWinAttr(kFwApplication, kFwAttrInstance, record->word[kFwWordInstance]);
  SetWinAttr(kFwApplication, kFwAttrPreviousInstance, record->word[kFwWordPreviousInstance]);
  SetWinAttr(kFwApplication, kFwAttrResourceModule, record->word[kFwWordResourceModule]);
  // Only the pointer is kept, so what it points to must live until ShutdownFrameworkApp;
  // FwFatalError throws this same pointer.
  st.fatalExit = reinterpret_cast<const FwFatalExit *>(record->word[kFwWordFatalExit]);
  return 1;
}

int InitFrameworkApp(const FrameworkStartupRecord *record) {
  auto &st = App();
  if (!record || st.failStep == 2) return 0;
  // A headless screen: what a plain desktop monitor would report.
  FwObject screen = GetWinAttr(kFwApplication, kFwAttrScreen);
  // A repeated start keeps the living screen object and makes a new one only after the objects
  // were cleared.
  if (!screen || !FwObjectExists(screen)) {
    screen = CreateFwObject(kFwKindWindow, kFwApplication);
    SetWinAttr(kFwApplication, kFwAttrScreen, screen);
  }
  SetWinAttr(kFwApplication, kFwAttrScreenWidth, 1920);
  SetWinAttr(kFwApplication, kFwAttrScreenHeight, 1080);
  SetWinAttr(kFwApplication, kFwAttrPixelsPerInchX, 96);
  SetWinAttr(kFwApplication, kFwAttrPixelsPerInchY, 96);
  SetWinAttr(kFwApplication, kFwAttrCascadeX, 26);
  SetWinAttr(kFwApplication, kFwAttrCascadeY, 26);
  st.files = CommandLineFiles(reinterpret_cast<const char *>(record->word[kFwWordCommandLine]));
  st.fileCursor = 0;
  return 1;
}

// Answers -1 when a loop is already running, without touching it, and 0 once its own loop has
// ended. The procedure is attached before the create event is delivered, so the frame's owner sees
// that event first.
int RunFrameworkApp(FwObject parent, FwEventProc eventProc, const FrameDescription *description) {
  auto &st = App();
  if (st.running) return -1;
  st.running = true;
  st.quit = false;
  st.frame = CreateFwObject(kFwKindFrame, parent);
  SetWinAttr(kFwApplication, kFwAttrFrame, st.frame);
  SetWinAttr(st.frame, kFwAttrEventProc, reinterpret_cast<std::intptr_t>(eventProc));
  SetWinAttr(st.frame, kFwAttrEnabled, 0);
  if (description && description->text1) SetWinText(st.frame, description->text1);

  // However the loop is left (the frame closed, a quit, a fatal error unwinding through
  // it), nothing of it is left for a later run.
  struct LoopEnd {
    AppState &st;
    ~LoopEnd() {
      // After CloseFwFrame the object is already gone but its id remains, which the clean-up of
      // the texts below still needs.
      if (st.frame && FwObjectExists(st.frame)) DestroyFwObject(st.frame);
      st.texts.erase(st.frame);
      st.frame = 0;
      SetWinAttr(kFwApplication, kFwAttrFrame, 0);
      st.posted.clear();
      st.running = false;
      st.quit = false;
    }
  } end{st};

  // The clean-up object already exists here, so a fatal error thrown while handling the creation
  // is tidied up as well.
  FwEvent create{kFwEventCreate, 0, 0, 0};
  Deliver(st.frame, &create);

  while (!st.quit && FrameAlive()) {
    // Posted events come before timers and waiting, one per round, so a quit or a closed frame is
    // noticed between two events. Events left over at that point are discarded.
    if (!st.posted.empty()) {
      PostedEvent pe = st.posted.front();
      st.posted.pop_front();
      Deliver(pe.window, &pe.event);
      continue;
    }
    FireDueTimers();
    // Timer procedures may have quit, closed the frame or posted events; waiting now would leave
    // that work lying until the wait ended.
    if (st.quit || !FrameAlive() || !st.posted.empty()) continue;
    int wait = MillisecondsToNextTimer();
    if (st.input) {
      // The source gets the time until the next timer, or -1 when there is none. It should return
      // by then, or the timers run late.
      st.input(wait, st.inputContext);
    } else if (!st.watches.empty() || IsFwDisplayOpen()) {
      // The display's input, the bus: what the user or a client does next.
      WaitFwDescriptors(-1, wait);
    } else if (wait < 0) {
      break;  // nothing left that could ever happen
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
  }
  return 0;
}

// Only sets a flag: the handler now running finishes first. RunFrameworkApp clears it on entry, so
// a request made before the loop starts has no effect.
void QuitFramework() { App().quit = true; }

void ProcessPendingEvents() {
  auto &st = App();
  DeliverFwPendingKeys();
  // Events posted while these run wait for the next call or the loop.
  std::size_t n = st.posted.size();
  // The second test is needed because a handler may itself call this function and empty the queue
  // before the count is reached.
  for (std::size_t i = 0; i < n && !st.posted.empty(); ++i) {
    PostedEvent pe = st.posted.front();
    st.posted.pop_front();
    Deliver(pe.window, &pe.event);
  }
}

bool HasPendingFwEvents() { return !App().posted.empty(); }
bool IsFwQuitRequested() { return App().quit; }

void CloseFwFrame() {
  auto &st = App();
  if (!st.frame) return;
  // DestroyFwObject knows nothing of timers or texts, so the frame's own are removed here.
  std::erase_if(st.timers, [&](const FwTimer &t) { return t.window == st.frame; });
  DestroyFwObject(st.frame);
  st.texts.erase(st.frame);
  SetWinAttr(kFwApplication, kFwAttrFrame, 0);
  // The loop sees the frame gone and ends; keep the id so the loop can tidy up.
}

FwObject GetFwFrame() { return FrameAlive() ? App().frame : 0; }
bool IsFrameworkLoopRunning() { return App().running; }

void ShutdownFrameworkApp() {
  auto &st = App();
  st.posted.clear();
  st.timers.clear();
  st.input = nullptr;
  st.inputContext = nullptr;
  st.files.clear();
  st.fileCursor = 0;
  st.texts.clear();
  st.fatalExit = nullptr;
  // The frame is only forgotten here; ShutdownFramework clears the objects themselves.
  st.frame = 0;
  st.running = false;
  st.quit = false;
}

void FrameworkOp6() {}
void FrameworkOp308() {}

// ---- Windows --------------------------------------------------------------------------------

void SetWinEventProc(FwObject window, FwEventProc proc) {
  SetWinAttr(window, kFwAttrEventProc, reinterpret_cast<std::intptr_t>(proc));
}

// Calls the procedure at once, past the queue, and gives back its answer. A 0 may also mean that
// there was no window, procedure or event.
int SendWinEvent(FwObject window, FwEvent *event) {
  auto proc = reinterpret_cast<FwEventProc>(GetWinAttr(window, kFwAttrEventProc));
  if (!proc || !event || !FwObjectExists(window)) return 0;
  return proc(window, event);
}

void PostWinEvent(FwObject window, const FwEvent &event) {
  App().posted.push_back({window, event});
}

void StoreFwWinText(FwObject window, const char *text) {
  if (!FwObjectExists(window)) return;
  // Writes straight to the table, without the control routing that SetWinText tries first. A null
  // text is stored as an empty one.
  App().texts[window] = text ? text : "";
}

void SetWinText(FwObject window, const char *text) {
  if (!FwObjectExists(window) || RouteFwControlText(window, text)) return;
  StoreFwWinText(window, text);
}

// Answers the number of bytes copied, without the zero. A size of 5 for the text Harbour gives
// Harb and 4; GetWinTextLength gives the full 7, so a buffer needs one byte more than that.
int GetWinText(FwObject window, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  auto &texts = App().texts;
  auto it = texts.find(window);
  if (it == texts.end() || !FwObjectExists(window)) return 0;
  std::size_t n = it->second.size();
  if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int GetWinTextLength(FwObject window) {
  auto &texts = App().texts;
  auto it = texts.find(window);
  if (it == texts.end() || !FwObjectExists(window)) return 0;
  return static_cast<int>(it->second.size());
}

void ReleaseWinText(FwObject window) { App().texts.erase(window); }

void EnableWin(FwObject window, int enable) { SetWinAttr(window, kFwAttrEnabled, enable ? 1 : 0); }
void ShowWin(FwObject window, int show) { SetWinAttr(window, kFwAttrVisible, show ? 1 : 0); }

// The rectangle is kept in four attributes of our own.
void MoveWin(FwObject window, int left, int top, int right, int bottom) {
  SetWinAttr(window, 20010, left);
  SetWinAttr(window, 20011, top);
  SetWinAttr(window, 20012, right);
  SetWinAttr(window, 20013, bottom);
}

void GetWinOuterRect(FwObject window, int rect[4]) {
  // Attributes never set read as 0, so a window that was never moved has an empty rectangle at the
  // origin.
  for (int i = 0; i < 4; ++i) rect[i] = static_cast<int>(GetWinAttr(window, 20010 + i));
}

// ---- Clock ------------------------------------------------------------------------------------

namespace {
FwClock g_clock = nullptr;
// Added to the real clock and to an installed one alike, and kept when the clock is changed.
std::uint32_t g_clockAdvance = 0;
}  // namespace

std::uint32_t GetFwTickHundredths() {
  if (g_clock) return g_clock() + g_clockAdvance;
  using namespace std::chrono;
  // The count wraps at 32 bits, after about 497 days, so compare times by unsigned subtraction.
  // Window timers read the steady clock directly and are not moved by AdvanceFwClock.
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(Clock::now().time_since_epoch()).count() / 10) +
         g_clockAdvance;
}

void AdvanceFwClock(std::uint32_t hundredths) { g_clockAdvance += hundredths; }

FwClock SetFwClock(FwClock clock) {
  // The former clock is handed back so that the caller can restore it; null selects the steady
  // clock.
  FwClock old = g_clock;
  g_clock = clock;
  return old;
}

// ---- Timers -----------------------------------------------------------------------------------

void SetFwTimer(FwObject window, unsigned id, unsigned intervalMs) {
  auto &timers = App().timers;
  Clock::time_point due = Clock::now() + std::chrono::milliseconds(intervalMs);
  for (auto &t : timers) {
    if (t.window == window && t.id == id) {
      t.interval = intervalMs;
      t.due = due;
      return;
    }
  }
  timers.push_back({window, id, intervalMs, due});
}

void KillFwTimer(FwObject window, unsigned id) {
  auto &timers = App().timers;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->window == window && it->id == id) {
      // Erasing makes the iterator invalid, so the search must stop here; the pair occurs only
      // once anyway.
      timers.erase(it);
      return;
    }
  }
}

bool HasFwTimer(FwObject window, unsigned id) {
  for (const auto &t : App().timers)
    if (t.window == window && t.id == id) return true;
  return false;
}

void SetFwInputSource(FwInputSource source, void *context) {
  App().input = source;
  App().inputContext = context;
}

int AddFwDescriptorWatch(const FwDescriptorWatch &watch) {
  auto &st = App();
  // Ids are not reused, so removing an old id a second time cannot hit a newer watch.
  const int id = st.nextWatch++;
  st.watches[id] = watch;
  return id;
}

void RemoveFwDescriptorWatch(int id) { App().watches.erase(id); }
bool HasFwDescriptorWatches() { return !App().watches.empty(); }

namespace {

// The watches' descriptors after the given entries, with their ids; the shortest limit of
// them all lowers *timeoutMs (-1: none); *due tells whether one's limit has run out already.
void CollectWatches(std::vector<pollfd> *fds, std::vector<int> *ids, int *timeoutMs, std::vector<int> *due) {
  for (const auto &[id, w] : App().watches) {
    int watchFd = -1;
    short events = POLLIN;
    // Called while the map is being walked, so a prepare function must not remove its own watch.
    const int limit = w.prepare ? w.prepare(w.context, &watchFd, &events) : -1;
    // -1 stands for no limit and must not win as the smallest number: from -1, limits of 200 and
    // 50 give 50, while a timeout of 20 stays 20.
    if (limit >= 0 && (*timeoutMs < 0 || limit < *timeoutMs)) *timeoutMs = limit;
    if (limit == 0 && due) due->push_back(id);
    if (watchFd < 0) continue;
    // Both lists grow together, which lets the callers match ids[i] to its descriptor by position.
    fds->push_back({watchFd, events, 0});
    ids->push_back(id);
  }
}

void CallReady(int id) {
  auto &st = App();
  // Looked up again by id, since a ready function called just before may have removed this watch.
  auto found = st.watches.find(id);
  if (found != st.watches.end() && found->second.ready) found->second.ready(found->second.context);
}

}  // namespace

void ServeReadyFwWatches() {
  std::vector<pollfd> fds;
  std::vector<int> ids, due;
  int timeoutMs = -1;
  CollectWatches(&fds, &ids, &timeoutMs, &due);
  // Polled here, not through the display: the display's own loop is the one running.
  const int rc = fds.empty() ? 0 : ::poll(fds.data(), fds.size(), 0);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const bool ready = rc > 0 && fds[i].revents;
    // A watch whose limit was 0 is called even when its descriptor shows nothing. The poll above
    // has a zero timeout, so this function does not block in it.
    if (ready || std::find(due.begin(), due.end(), ids[i]) != due.end()) CallReady(ids[i]);
  }
}

void EnterFwDisplayModal() { ++App().displayModal; }
void LeaveFwDisplayModal() {
  if (App().displayModal > 0) --App().displayModal;
}
// Covers both the display's own modal loops, counted here, and the framework's dialogs, which keep
// their own depth.
bool IsFwModalStateActive() { return App().displayModal > 0 || GetFwModalLoopDepth() > 0; }

bool WaitFwDescriptors(int fd, int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<int> ids;
  // The caller's descriptor, if there is one, takes the first place and moves the watches up by
  // one: with fd 7 and watches on 9 and 11, ids[0] belongs to fds[1].
  if (fd >= 0) fds.push_back({fd, POLLIN, 0});
  CollectWatches(&fds, &ids, &timeoutMs, nullptr);
  int rc = 0;
  if (const CvdOps *display = FwDisplay()) {
    // The display's events are handled while the loop waits for its descriptors.
    std::vector<short> events(fds.size()), revents(fds.size(), 0);
    std::vector<int> numbers(fds.size());
    for (std::size_t i = 0; i < fds.size(); ++i) {
      numbers[i] = fds[i].fd;
      events[i] = fds[i].events;
    }
    rc = display->wait(numbers.data(), events.data(), revents.data(), static_cast<int>(fds.size()), timeoutMs);
    // Copied back so that the code below reads the results the same way for the display and for
    // poll.
    for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = revents[i];
  } else {
    rc = ::poll(fds.data(), fds.size(), timeoutMs);
  }
  const std::size_t first = fd >= 0 ? 1 : 0;
  // A watch whose limit ran out is called as one that is ready: it has work due.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (rc > 0 && !fds[first + i].revents) continue;
    CallReady(ids[i]);
  }
  // Speaks only of the caller's own descriptor, not of the watches served meanwhile. A hang-up or
  // error counts as ready, so the caller goes on to read and learns of it.
  return fd >= 0 && rc > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
}

// ---- Command-line files ----------------------------------------------------------------------

int GetStartupFileList(std::int16_t *flag) {
  if (flag) *flag = 0;
  // Asking for the count also starts the list again from its first file.
  App().fileCursor = 0;
  return static_cast<int>(App().files.size());
}

int GetStartupFileItem(FwStartupFile *file) {
  auto &st = App();
  if (!file || st.fileCursor >= st.files.size()) return 0;
  // Zeroing the whole record ends a shortened name and leaves the folder text empty.
  std::memset(file, 0, sizeof *file);
  const std::string &name = st.files[st.fileCursor];
  std::size_t n = name.size() < sizeof file->name - 1 ? name.size() : sizeof file->name - 1;
  std::memcpy(file->name, name.data(), n);
  // Taken from the full name, so a name too long for the record still gets its right type. The
  // cursor does not move: the same file is answered until NextStartupFileItem is called.
  TypeCodeOf(name, file->typeCode);
  return 1;
}

void NextStartupFileItem() {
  auto &st = App();
  if (st.fileCursor < st.files.size()) ++st.fileCursor;
}

const char *GetStartupFileFolder(const FwStartupFile *file) { return file ? file->folder : ""; }

// ---- Fatal errors ------------------------------------------------------------------------------

void FwFatalError(const char *text) {
  // Shown before the throw, while the frame and its loop still exist.
  ShowErrorBox(text ? text : "");
  const FwFatalExit *target = App().fatalExit;
  // Unwinds through RunFrameworkApp, whose clean-up runs on the way to whoever catches it. With no
  // target registered the process is aborted, so this function does not return normally.
  if (target) throw FwFatalUnwind{target};
  std::abort();
}

}  // namespace cv
