// The window framework of the system, headless by default.
//
// The application and every window, dialog and control are framework objects with
// numeric attributes and one data pointer for the program's own record. Object 0 is
// the application. With no display attached, message boxes write their text to
// standard error and answer from a queue of scripted answers (tests and batch runs
// fill it) or with the box's default button; later layers add dialogs, controls,
// events, timers and drawing to this same header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv {

struct ResourceModule;
using FwObject = std::intptr_t;
constexpr FwObject kFwApplication = 0;

// Attribute keys the system relies on.
enum FwAttrKey : int {
  kFwAttrScreen = 300,
  kFwAttrFrame = 301,
  kFwAttrNativeWindow = 602,
  kFwAttrInstance = 10001,
  kFwAttrNextIsDocument = 10018,
  kFwAttrCreationHook = 10019,
  kFwAttrResourceModule = 10038,
};

// Object kinds answered by GetWinType.
enum FwObjectKind : int {
  kFwKindApplication = 0,
  kFwKindWindow = 1,
  kFwKindModalDialog = 8,
  kFwKindModelessDialog = 9,
  kFwKindPopupMenuButton = 25,
};

// Objects.
FwObject CreateFwObject(int kind, FwObject parent);
void DestroyFwObject(FwObject obj);
bool FwObjectExists(FwObject obj);
std::intptr_t GetWinAttr(FwObject obj, int key);
void SetWinAttr(FwObject obj, int key, std::intptr_t value);
void *GetWinData(FwObject obj);
void SetWinData(FwObject obj, void *data);
int GetWinType(FwObject obj);
FwObject GetWinParent(FwObject obj);
// Every object but the application gets a native handle (key 602) when it is created.
// IsFrameworkHandle: whether a native handle belongs to a living framework object;
// GetWinFromHandle: that object, or 0.
bool IsFrameworkHandle(std::intptr_t handle);
FwObject GetWinFromHandle(std::intptr_t handle);
void SetWinParent(FwObject obj, FwObject parent);

// Texts of the resource module named by the application's resource-module attribute.
// Copies at most size - 1 bytes and a zero; answers 1 when the id has a text, else 0
// (the buffer is then emptied). With no module set, the default resource file beside
// the core library is loaded on first use.
int CopyResString(unsigned id, char *buffer, int size);
// The resource module in use (the application's, else the default file); null when
// neither can be read.
const ResourceModule *CurrentResourceModule();

// Small services.
void SoundBeep();
int GetBeepCount();
void SetWaitCursor(int on);  // nests: on increments, off decrements
int GetWaitCursorDepth();

// Message boxes. The style word follows the common box convention: the low four bits
// choose the buttons (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel,
// 4 Yes/No, 5 Retry/Cancel), bits 0x300 the default button, 0x10 stop, 0x20 question,
// 0x30 exclamation, 0x40 information icons. Answers: 1 OK, 2 Cancel, 3 Abort,
// 4 Retry, 5 Ignore, 6 Yes, 7 No. kFwOk and kFwCancel are also the control ids of a
// dialog's OK and Cancel buttons (the command event's param; Esc presses Cancel) and the
// results a modal dialog ends with.
enum FwAnswer : int {
  kFwOk = 1, kFwCancel = 2, kFwAbort = 3, kFwRetry = 4, kFwIgnore = 5, kFwYes = 6, kFwNo = 7
};
int ShowFwMessageBox(FwObject owner, const char *text, const char *caption, unsigned style);
// The framework's own boxes. The button box answers the index of the chosen button
// (0 for the first); absent buttons are null.
int ShowAlertBox(const char *text);
int ShowErrorBox(const char *text);
// A warning: what happened is told, nothing failed ("Warning: ..." on standard error).
int ShowWarningBox(const char *text);
int ShowInfoBox(const char *text);
int ShowButtonBox(const char *button1, const char *button2, const char *button3,
                  const char *text);
// Whether the last button box was answered (a scripted answer, the answers hook): false
// when nobody could answer it and it took its first button by itself.
bool LastButtonBoxAnswered();

// Who answers a box with a choice when no scripted answer waits (a batch run's answers
// file): given the box's text, its buttons' labels (null for a common box's buttons) and
// answer codes (0 for a button box's), their count and the default's index; gives the
// index of the button pressed, or -1 to leave the box its default.
using FwBoxAnswerHook = int (*)(const char *text, const char *const *labels, const int *codes, int count,
                                int defaultIndex);
void SetFwBoxAnswerHook(FwBoxAnswerHook hook);

// Scripted answers, consumed first in, first out, by every box and modal dialog.
void PushScriptedAnswer(int answer);
void ClearScriptedAnswers();
std::size_t ScriptedAnswersLeft();

// Where box texts go: by default "caption: text" on standard error, converted from
// the system character set to UTF-8. Tests install a sink to read them.
using FwMessageSink = void (*)(const char *caption, const char *text, void *context);
void SetMessageSink(FwMessageSink sink, void *context);
// The conversion applied before text leaves for the terminal; installed by the
// character-set layer once it knows the system character set. It writes a
// zero-terminated UTF-8 text into out and answers non-zero on success.
using FwTextToUtf8 = int (*)(const char *text, char *out, std::size_t outSize);
void SetFwOutputConverter(FwTextToUtf8 converter);
// Writes system text to standard error through the output converter.
void FwWriteStderr(const char *text);

// Releases every object and the default resource module (shutdown and tests).
void ShutdownFramework();

}  // namespace cv
