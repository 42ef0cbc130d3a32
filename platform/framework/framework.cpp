// The headless framework: objects with attributes, scripted message boxes, beeps and
// the wait cursor. Everything runs on one thread, like the user interface it stands for.
#include "platform/framework/framework.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "platform/framework/fw_controls_internal.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_display.h"
#include "platform/framework/fw_input.h"
#include "platform/framework/fw_interrupt.h"
#include "platform/framework/fw_window_services.h"
#include "platform/resources/resources.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct FwObjectRecord {
  int kind = 0;
  FwObject parent = 0;
  void *data = nullptr;
  std::map<int, std::intptr_t> attrs;
};

struct FrameworkState {
  std::map<FwObject, FwObjectRecord> objects;
  // Object ids start above the small numbers the language gives windows (positions in
  // the window list, 1001..1011 for the single windows), as native handles do, so that
  // an id never reads as one of those numbers.
  FwObject nextId = 0x10000;
  // Native handles are a number space of their own, as a native windowing system's are.
  std::intptr_t nextNative = 0x300000;
  std::deque<int> answers;
  FwBoxAnswerHook boxHook = nullptr;
  FwMessageSink sink = nullptr;
  void *sinkContext = nullptr;
  FwTextToUtf8 converter = nullptr;
  int beeps = 0;
  int waitDepth = 0;
  bool lastBoxAnswered = false;  // the last box with a choice was answered, not defaulted
  ResourceModule *defaultModule = nullptr;
  bool defaultTried = false;
};

FrameworkState &State() {
  static FrameworkState *s = [] {
    auto *st = new FrameworkState;
    st->objects[kFwApplication].kind = kFwKindApplication;
    return st;
  }();
  return *s;
}

FwObjectRecord *Find(FwObject obj) {
  auto &objs = State().objects;
  auto it = objs.find(obj);
  return it == objs.end() ? nullptr : &it->second;
}

int TakeAnswer(int fallback) {
  auto &q = State().answers;
  if (q.empty()) return fallback;
  int a = q.front();
  q.pop_front();
  return a;
}

void Emit(const char *caption, const char *text) {
  auto &st = State();
  if (st.sink) {
    st.sink(caption ? caption : "", text ? text : "", st.sinkContext);
    return;
  }
  if (caption && *caption) {
    FwWriteStderr(caption);
    FwWriteStderr(": ");
  }
  // Error texts end in the blank that separates entries; a terminal line need not.
  std::string line = text ? text : "";
  while (!line.empty() && line.back() == ' ') line.pop_back();
  FwWriteStderr(line.c_str());
  FwWriteStderr("\n");
}

// The buttons of a common box, in order, by its type bits.
int ButtonsOf(unsigned style, int out[3]) {
  switch (style & 15u) {
    case 1: out[0] = kFwOk; out[1] = kFwCancel; return 2;
    case 2: out[0] = kFwAbort; out[1] = kFwRetry; out[2] = kFwIgnore; return 3;
    case 3: out[0] = kFwYes; out[1] = kFwNo; out[2] = kFwCancel; return 3;
    case 4: out[0] = kFwYes; out[1] = kFwNo; return 2;
    case 5: out[0] = kFwRetry; out[1] = kFwCancel; return 2;
    default: out[0] = kFwOk; return 1;
  }
}

// The labels of the common boxes' buttons, by button code.
const unsigned kCommonLabels[] = {0,
                                  kMsgOkButton,
                                  kMsgCancelButton,
                                  kMsgAbortButton,
                                  kMsgRetryButton,
                                  kMsgIgnoreButton,
                                  kMsgYesButton,
                                  kMsgNoButton};

std::string BoxText(unsigned id) {
  char text[256];
  return id && CopyResString(id, text, sizeof text) ? std::string(text) : std::string();
}

// A box shown on the display always has a caption: the product's name where the caller
// gave none.
std::string DisplayCaption(const char *caption) {
  return caption && *caption ? std::string(caption) : BoxText(kMsgProductName);
}

// The icon of a box's style for the display: 0 none, 1 stop, 2 question, 3 exclamation,
// 4 information.
int IconOf(unsigned style) { return static_cast<int>((style >> 4) & 7u); }

}  // namespace

FwObject CreateFwObject(int kind, FwObject parent) {
  auto &st = State();
  FwObject id = st.nextId++;
  auto &rec = st.objects[id];
  rec.kind = kind;
  rec.parent = parent;
  rec.attrs[kFwAttrNativeWindow] = st.nextNative;
  st.nextNative += 4;
  return id;
}

bool IsFrameworkHandle(std::intptr_t handle) { return GetWinFromHandle(handle) != 0; }

FwObject GetWinFromHandle(std::intptr_t handle) {
  if (handle == 0) return 0;
  for (auto &[id, rec] : State().objects) {
    if (id == kFwApplication) continue;
    auto it = rec.attrs.find(kFwAttrNativeWindow);
    if (it != rec.attrs.end() && it->second == handle) return id;
  }
  return 0;
}

void DestroyFwObject(FwObject obj) {
  if (obj == kFwApplication) return;
  State().objects.erase(obj);
}

bool FwObjectExists(FwObject obj) { return Find(obj) != nullptr; }

std::intptr_t GetWinAttr(FwObject obj, int key) {
  FwObjectRecord *r = Find(obj);
  if (!r) return 0;
  auto it = r->attrs.find(key);
  return it == r->attrs.end() ? 0 : it->second;
}

void SetWinAttr(FwObject obj, int key, std::intptr_t value) {
  if (FwObjectRecord *r = Find(obj)) r->attrs[key] = value;
}

void *GetWinData(FwObject obj) {
  FwObjectRecord *r = Find(obj);
  return r ? r->data : nullptr;
}

void SetWinData(FwObject obj, void *data) {
  if (FwObjectRecord *r = Find(obj)) r->data = data;
}

int GetWinType(FwObject obj) {
  FwObjectRecord *r = Find(obj);
  return r ? r->kind : 0;
}

void ChangeFwObjectKind(FwObject obj, int kind) {
  if (FwObjectRecord *r = Find(obj)) r->kind = kind;
}

FwObject GetWinParent(FwObject obj) {
  FwObjectRecord *r = Find(obj);
  return r ? r->parent : 0;
}

void SetWinParent(FwObject obj, FwObject parent) {
  if (FwObjectRecord *r = Find(obj)) r->parent = parent;
}

const ResourceModule *CurrentResourceModule() {
  auto &st = State();
  auto *module = reinterpret_cast<ResourceModule *>(GetWinAttr(kFwApplication, kFwAttrResourceModule));
  if (!module) {
    if (!st.defaultTried) {
      st.defaultTried = true;
      st.defaultModule = LoadResourceModule(DefaultResourcePath().c_str());
    }
    module = st.defaultModule;
  }
  return module;
}

int CopyResString(unsigned id, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  const char *text = FindResourceText(CurrentResourceModule(), id);
  if (!text) return 0;
  std::size_t n = std::strlen(text);
  if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return 1;
}

void SoundBeep() { ++State().beeps; }
int GetBeepCount() { return State().beeps; }

void SetWaitCursor(int on) {
  auto &st = State();
  if (on) ++st.waitDepth;
  else if (st.waitDepth > 0) --st.waitDepth;
}
int GetWaitCursorDepth() { return State().waitDepth; }

int ShowFwMessageBox(FwObject, const char *text, const char *caption, unsigned style) {
  Emit(caption, text);
  int buttons[3] = {kFwOk, 0, 0};
  int n = ButtonsOf(style, buttons);
  int def = static_cast<int>((style >> 8) & 3u);
  if (def >= n) def = 0;
  if (State().answers.empty() && State().boxHook) {
    const char *labels[3] = {nullptr, nullptr, nullptr};
    const int index = State().boxHook(text ? text : "", labels, buttons, n, def);
    if ((index >= 0 && index < n) || !FwDisplay()) return buttons[index >= 0 && index < n ? index : def];
  }
  if (State().answers.empty()) {
    if (const CvdOps *display = FwDisplay()) {
      // Nobody scripted it: the user answers a real box.
      std::string texts[3];
      const char *labels[3] = {nullptr, nullptr, nullptr};
      for (int i = 0; i < n; ++i) {
        texts[i] = BoxText(kCommonLabels[buttons[i]]);
        labels[i] = texts[i].c_str();
      }
      const std::string shown = DisplayCaption(caption);
      const int index = display->messageBox(text ? text : "", shown.c_str(), labels, n, def, IconOf(style));
      return buttons[index >= 0 && index < n ? index : def];
    }
  }
  int answer = TakeAnswer(buttons[def]);
  // A scripted answer the box does not offer falls back to its default.
  for (int i = 0; i < n; ++i)
    if (buttons[i] == answer) return answer;
  return buttons[def];
}

int ShowAlertBox(const char *text) { return ShowFwMessageBox(0, text, BoxText(kMsgAlertBoxCaption).c_str(), 0x30); }
int ShowErrorBox(const char *text) { return ShowFwMessageBox(0, text, BoxText(kMsgErrorBoxCaption).c_str(), 0x10); }
int ShowWarningBox(const char *text) {
  return ShowFwMessageBox(0, text, BoxText(kMsgWarningBoxCaption).c_str(), 0x30);
}
int ShowInfoBox(const char *text) { return ShowFwMessageBox(0, text, "", 0x40); }

int ShowButtonBox(const char *b1, const char *b2, const char *b3, const char *text) {
  std::string caption;
  for (const char *b : {b1, b2, b3}) {
    if (!b) continue;
    if (!caption.empty()) caption += " | ";
    caption += b;
  }
  Emit(caption.c_str(), text);
  int count = b3 ? 3 : (b2 ? 2 : 1);
  State().lastBoxAnswered = false;
  if (State().answers.empty() && State().boxHook) {
    // The labels in the order of the buttons shown (an absent middle one is skipped).
    const char *labels[3] = {b1, b2, b3};
    const int codes[3] = {0, 0, 0};
    const int index = State().boxHook(text ? text : "", labels, codes, count, 0);
    State().lastBoxAnswered = index >= 0 && index < count;
    if (State().lastBoxAnswered || !FwDisplay()) return State().lastBoxAnswered ? index : 0;
  }
  if (State().answers.empty()) {
    if (const CvdOps *display = FwDisplay()) {
      const char *labels[3] = {nullptr, nullptr, nullptr};
      int shown = 0;
      for (const char *b : {b1, b2, b3})
        if (b) labels[shown++] = b;
      const int index = display->messageBox(text ? text : "", DisplayCaption(nullptr).c_str(), labels, shown, 0, 2);
      // The index among the buttons shown, back to the button's own place.
      int place = -1;
      for (int i = 0, seen = 0; i < 3; ++i) {
        const char *b = i == 0 ? b1 : i == 1 ? b2 : b3;
        if (!b) continue;
        if (seen++ == index) place = i;
      }
      State().lastBoxAnswered = place >= 0;
      return place >= 0 && place < count ? place : 0;
    }
    return 0;
  }
  int answer = TakeAnswer(0);
  State().lastBoxAnswered = answer >= 0 && answer < count;
  return State().lastBoxAnswered ? answer : 0;
}

bool LastButtonBoxAnswered() { return State().lastBoxAnswered; }

void SetFwBoxAnswerHook(FwBoxAnswerHook hook) { State().boxHook = hook; }

void PushScriptedAnswer(int answer) { State().answers.push_back(answer); }
void ClearScriptedAnswers() { State().answers.clear(); }
std::size_t ScriptedAnswersLeft() { return State().answers.size(); }

void SetMessageSink(FwMessageSink sink, void *context) {
  State().sink = sink;
  State().sinkContext = context;
}

void SetFwOutputConverter(FwTextToUtf8 converter) { State().converter = converter; }

void FwWriteStderr(const char *text) {
  if (!text) return;
  auto &st = State();
  std::string out;
  if (st.converter) {
    std::size_t cap = std::strlen(text) * 3 + 1;
    out.resize(cap);
    if (st.converter(text, out.data(), cap)) out.resize(std::strlen(out.c_str()));
    else out = text;
  } else {
    out = text;
  }
  // A reader of standard error that stalls does not keep a run that was asked to end.
  FwWriteOutput(2, out.data(), out.size());
}

void ShutdownFramework() {
  ShutdownFwDialogs();
  ResetFwWindowServices();
  ResetFwInput();
  auto &st = State();
  st.objects.clear();
  st.objects[kFwApplication].kind = kFwKindApplication;
  st.answers.clear();
  FreeResourceModule(st.defaultModule);
  st.defaultModule = nullptr;
  st.defaultTried = false;
}

}  // namespace cv
