// The Lexaform statement window: an edit box over the client area of a type 7 window.
// Enter runs the line under the caret (or the selection) as a statement, quietly (it is
// in the window already); statements that others run are appended as lines. The window
// holds at most 65,535 characters: appending to a full window drops its first ten lines
// first, so the newest text always shows. Closing remembers the placement (inches) and
// the font for the next opening in this run.
#include "windows/lexaform_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "windows/edit_menu_texts.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_replacement.h"
#include "windows/map/map_window.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

constexpr unsigned kResLexaformTitle = 3136;
constexpr unsigned kResSaveTitle = 3226;
constexpr unsigned kResSaveName = 3178;
constexpr int kEditBoxId = 1;
constexpr int kTrimLines = 10;
constexpr int kTextFileKind = 4;

struct LexaformRecord {
  EditBox *box = nullptr;
  std::uint16_t flags = 0;  // bit 0: text was trimmed during an append
  FontStyle font{};
};

struct Remembered {
  bool saved = false;
  double x = 0, y = 0, width = 0, height = 0;
  FontStyle font{};
};
Remembered g_memory;
LexaformWindowFace g_face;

bool HasFace() { return g_face.isShown && g_face.show; }

FwObject Frame() { return static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame)); }

LexaformRecord *RecordOf(FwObject window) {
  AppWindowRecord *r = window ? GetWindowRecord(window) : nullptr;
  return r && r->type == kWinLexaform ? static_cast<LexaformRecord *>(r->typeRecord) : nullptr;
}

LexaformRecord *Current() { return RecordOf(GetSingleWindow(kSingleLexaform)); }

std::string TextOf(EditBox *box) {
  int n = GetEditBoxTextLength(box);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  int got = GetEditBoxText(box, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return text;
}

void PlaceOverClient(FwObject window, EditBox *box) {
  int rect[4];
  GetWindowClientRect(window, rect);
  PlaceEditBox(box, rect, 0);
}

// Appends one piece, dropping ten lines at a time while the window would overflow; at
// most `attempts` rounds (the last piece that still does not fit is cut).
bool AppendPiece(LexaformRecord *rec, const char *piece, int attempts) {
  const std::size_t add = std::strlen(piece);
  for (int i = 0; i < attempts; ++i) {
    std::size_t have = static_cast<std::size_t>(GetEditBoxTextLength(rec->box));
    if (have + add <= static_cast<std::size_t>(kLexaformTextLimit)) {
      AppendEditBoxText(rec->box, piece);
      return true;
    }
    TrimLexaformText();
  }
  std::size_t have = static_cast<std::size_t>(GetEditBoxTextLength(rec->box));
  if (have < static_cast<std::size_t>(kLexaformTextLimit)) {
    std::string cut(piece, std::min(add, static_cast<std::size_t>(kLexaformTextLimit) - have));
    AppendEditBoxText(rec->box, cut.c_str());
  }
  return false;
}

int HandleLexaformEvent(FwObject window, WindowEvent *event, void **) {
  LexaformRecord *rec = RecordOf(window);
  switch (event->code) {
    case kEvCreated: {
      if (!rec) return 0;
      MakeWindowTitle(window, kWinTextAlt, LoadResString(kResLexaformTitle));
      int rect[4];
      GetWindowClientRect(window, rect);
      rec->box = CreateEditBox(rect, &rec->font, window, kEditBoxId, 1);
      if (!rec->box) return 0;
      LimitEditBoxText(rec->box, kLexaformTextLimit);
      ShowAppWindow(window, 1);
      return 1;
    }
    case kEvActivate:
      if (event->param1) SetLexaformMenuState();
      if (rec && rec->box && event->param1) FocusEditBox(rec->box, 1);
      return 1;
    case kEvResize:
      if (rec && rec->box) PlaceOverClient(window, rec->box);
      return 1;
    case kEvClose:
      ShowLexaformWindow(0);
      return 1;
    case kEvMouseDown: case kEvMouseUp: case kEvMouseMove: case kEvDoubleClick:
      SetWinCursor(window, 0);
      return 1;
    case kEvKey: {
      if (!rec || !rec->box) return 1;
      const auto key = static_cast<int>(event->param1);
      if (key == 13) {
        RunCurrentLine(rec->box);
      } else if (key != 27 && key > 0 && key < 256) {
        const char one[2] = {static_cast<char>(key), 0};
        int first = 0, last = 0;
        GetEditBoxSelection(rec->box, &first, &last);
        std::string text = TextOf(rec->box);
        if (first < 0) first = 0;
        if (last < first) last = first;
        text.replace(static_cast<std::size_t>(first),
                     static_cast<std::size_t>(last - first), one);
        SetEditBoxText(rec->box, text.c_str());
        SetEditBoxSelection(rec->box, first + 1, first + 1);
      }
      return 1;
    }
    case kEvRelease:
      CloseLexaformWindow();
      return 1;
    case kEvDefaultStyle:
      // A new font for the text (Set Window ... Font); kept for the next opening.
      if (rec && rec->box && event->param2) {
        rec->font = *reinterpret_cast<const FontStyle *>(event->param2);
        SetEditBoxFont(window, rec->box, &rec->font);
        InvalidateWindow(window, nullptr);
      }
      return 1;
    case kEvCommand: {
      const auto *command = reinterpret_cast<const std::uint32_t *>(event->param2);
      if (!command) return 1;
      if (rec && rec->box && *command >= kEditUndo && *command <= kEditClear) {
        FwEvent fe{};
        fe.code = kFwEventMenuCommand;
        std::int32_t c = static_cast<std::int32_t>(*command);
        fe.a = reinterpret_cast<std::intptr_t>(&c);
        if (HandleEditBoxKeys(window, rec->box, &fe)) return 1;
      }
      if (LexaformCommand(*command) != 0) DocWindowDefaultEvent(0, event, nullptr);
      return 1;
    }
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

}  // namespace

FwObject GetLexaformWindow() {
  FwObject w = GetSingleWindow(kSingleLexaform);
  return w && IsWindowInList(w) ? w : 0;
}

EditBox *GetLexaformEditBox() {
  LexaformRecord *rec = Current();
  return rec ? rec->box : nullptr;
}

int OpenLexaformWindow(const int *rect) {
  if (GetLexaformWindow()) return 1;
  auto *rec = new (std::nothrow) LexaformRecord;
  if (!rec) return 0;
  AppWindowCreate a;
  if (rect) {
    for (int i = 0; i < 4; ++i) a.rect[i] = rect[i];
  } else {
    int x = 0, y = 0;
    NextCascadePosition(&x, &y);
    int area[4];
    GetDocumentArea(area);
    a.rect[0] = x;
    a.rect[1] = y;
    a.rect[2] = x + (area[2] - area[0]) / 2;
    a.rect[3] = y + (area[3] - area[1]) / 3;
  }
  a.title = "";
  a.kind = 1;
  a.document = 1;
  a.styleX = 1;
  a.parent = Frame();
  a.type = kWinLexaform;
  a.typeRecord = rec;
  FwObject w = CreateAppWindow(&a);
  if (!w) {
    delete rec;
    return 0;
  }
  if (!rec->box) {  // no edit box: the window is no use
    CloseAppWindow(w);
    return 0;
  }
  SetSingleWindow(kSingleLexaform, w);
  ActivateAppWindow(w);
  return 1;
}

void ReleaseLexaformWindowRecord(AppWindowRecord *r) {
  if (!r || r->type != kWinLexaform) return;
  auto *rec = static_cast<LexaformRecord *>(r->typeRecord);
  if (rec) DestroyEditBox(&rec->box);
  delete rec;
  r->typeRecord = nullptr;
}

void CloseLexaformWindow() {
  FwObject w = GetLexaformWindow();
  if (!w) return;
  CloseAppWindow(w);
  SetSingleWindow(kSingleLexaform, 0);
}

void SetLexaformMenuState() {
  // Typing statements: the map, table and layout commands have nothing to act on.
  HoldFwMenuUpdates(1);
  for (unsigned command : {112u, 111u, 609u, 307u, 308u, 114u, 206u, 207u}) EnableFwMenuCommand(command, 0);
  ResetToolCommandsToSelect();
  SetFwMenuCommandText(303, LoadResString(kTextEditSelectAll));
  EnableFwMenuCommand(303, 0);
  for (unsigned group : {1600u, 700u, 800u, 1000u, 900u}) EnableFwMenuGroup(group, 0);
  EnableFwMenuGroup(1100, 1);
  // Cut, Copy, Paste and Clear work on the statement text (an empty selection changes
  // nothing); Paste and Copy say so rather than what a map window's would.
  for (unsigned command : {202u, 203u, 204u, 205u}) EnableFwMenuCommand(command, 1);
  SetFwMenuCommandText(203, LoadResString(kTextEditCopy));
  SetFwMenuCommandText(204, LoadResString(kTextEditPaste));
  HoldFwMenuUpdates(0);
}

void ShowLexaformWindow(int show, const double *x, const double *y, const double *width,
                        const double *height) {
  if (HasFace()) {
    // The display places its face of the window itself: only shown or hidden here.
    const bool on = show >= 0 ? show != 0 : !g_face.isShown();
    CheckFwMenuCommand(kLexaformMenuCommand, on);
    g_face.show(on);
    return;
  }
  FwObject open = GetLexaformWindow();
  const int want = show >= 0 ? show != 0 : !open;
  // The Window menu's item shows the state asked for, even when the opening fails.
  CheckFwMenuCommand(kLexaformMenuCommand, want);
  if (!want) {
    if (!open) return;
    // Remembered for the next opening in this run.
    double px = 0, py = 0, pw = 0, ph = 0;
    if (GetWindowPlacementInches(open, &px, &py, &pw, &ph)) {
      g_memory.x = px;
      g_memory.y = py;
      g_memory.width = pw;
      g_memory.height = ph;
      if (LexaformRecord *rec = Current()) g_memory.font = rec->font;
      g_memory.saved = true;
    }
    CloseLexaformWindow();
    return;
  }
  if (open) {
    if (x || y || width || height) SetWindowPlacementInches(open, x, y, width, height);
    return;
  }
  int area[4];
  GetDocumentArea(area);
  const int ppiX = InchesToPixelsX(1.0), ppiY = InchesToPixelsY(1.0);
  int rect[4];
  // Each value: the given one, else the remembered one, else the default placement
  // (1/8 inch in from the area's left, right and bottom, 1.5 inches above the bottom).
  const bool mem = g_memory.saved;
  rect[0] = x ? area[0] + InchesToPixelsX(*x) : mem ? area[0] + InchesToPixelsX(g_memory.x)
                                                    : area[0] + ppiX / 8;
  rect[1] = y ? area[1] + InchesToPixelsY(*y) : mem ? area[1] + InchesToPixelsY(g_memory.y)
                                                    : area[3] - (3 * ppiY) / 2;
  rect[2] = width ? rect[0] + InchesToPixelsX(*width)
                  : mem ? rect[0] + InchesToPixelsX(g_memory.width) : area[2] - ppiX / 8;
  rect[3] = height ? rect[1] + InchesToPixelsY(*height)
                   : mem ? rect[1] + InchesToPixelsY(g_memory.height) : area[3] - ppiY / 8;
  if (!OpenLexaformWindow(rect)) return;
  if (g_memory.saved) {
    if (LexaformRecord *rec = Current()) {
      rec->font = g_memory.font;
      SetEditBoxFont(GetLexaformWindow(), rec->box, &rec->font);
    }
  }
}

void AppendLexaformWindowText(const char *text) {
  LexaformRecord *rec = Current();
  if (!rec || !rec->box) return;
  if (!AppendPiece(rec, text ? text : "", 3)) return;  // cut short: no line break after it
  AppendPiece(rec, "\r\n", 2);
}

bool GetLexaformPlacement(double *x, double *y, double *width, double *height) {
  if (FwObject w = GetLexaformWindow()) return GetWindowPlacementInches(w, x, y, width, height);
  if (!g_memory.saved) return false;
  if (x) *x = g_memory.x;
  if (y) *y = g_memory.y;
  if (width) *width = g_memory.width;
  if (height) *height = g_memory.height;
  return true;
}

int RunCurrentLine(EditBox *box) {
  if (!box) return 0;
  int start = 0, end = 0;
  GetEditBoxSelection(box, &start, &end);
  std::string text = TextOf(box);
  const int length = static_cast<int>(text.size());
  if (start < 0) start = 0;
  if (end > length) end = length;
  if (start > length) start = length;
  if (start == end) {
    while (start > 0 && text[static_cast<std::size_t>(start) - 1] != '\r' &&
           text[static_cast<std::size_t>(start) - 1] != '\n')
      --start;
    while (end < length && text[static_cast<std::size_t>(end)] != '\r' &&
           text[static_cast<std::size_t>(end)] != '\n')
      ++end;
  }
  if (end == length) {
    // On the last line: the next line starts empty, the caret at the end.
    AppendEditBoxText(box, "\r\n");
    SetEditBoxSelection(box, 32767, 32767);
  }
  if (start >= end) return 1;
  std::string statement = text.substr(static_cast<std::size_t>(start),
                                      static_cast<std::size_t>(end - start));
  return RunStatementQuiet(statement.c_str(), 1);
}

void TrimLexaformText() {
  LexaformRecord *rec = Current();
  if (!rec || !rec->box) return;
  rec->flags |= 1;
  std::string text = TextOf(rec->box);
  int first = 0, last = 0;
  GetEditBoxSelection(rec->box, &first, &last);
  std::size_t from = 0;
  for (int i = 0; i < kTrimLines && from < text.size(); ++i) {
    std::size_t lf = text.find('\n', from);
    from = lf == std::string::npos ? text.size() : lf + 1;
  }
  SetEditBoxText(rec->box, text.c_str() + from);
  const int dropped = static_cast<int>(from);
  first = first - dropped < 0 ? 0 : first - dropped;
  last = last - dropped < 0 ? 0 : last - dropped;
  SetEditBoxSelection(rec->box, first, last);
}

int WriteLexaformText(const char *path) {
  LexaformRecord *rec = Current();
  std::string text = rec && rec->box ? TextOf(rec->box) : std::string();
  if (text.empty()) {
    PostError(4, kMsgStatementWindowEmpty, path ? path : "", nullptr);
    return 0;
  }
  if (!path || !*path) return 0;
  // Whole or not at all: a full disk leaves the file that was there as it was.
  if (!ReplaceFile(path, text.data(), text.size())) {
    ShowMessage("%s", LoadResString(kMsgShortWrite));
    return 0;
  }
  ClearEditBoxModified(rec->box);
  return 1;
}

int LexaformCommand(unsigned command) {
  LexaformRecord *rec = Current();
  switch (command) {
    case kCmdLexaformClear:
      if (rec && rec->box) {
        SetEditBoxText(rec->box, "");
        SetEditBoxSelection(rec->box, 0, 0);
      }
      return 0;
    case kCmdLexaformSave: {
      char path[kFilePathSize];
      std::snprintf(path, sizeof path, "%s", LoadResString(kResSaveName));
      int kind = kTextFileKind;
      if (ChooseFileToSave(path, LoadResString(kResSaveTitle), 0, &kind, nullptr, nullptr) == kFileDialogAccepted)
        WriteLexaformText(path);
      return 0;
    }
    default:
      return 1;
  }
}

void ResetLexaformWindowMemory() { g_memory = Remembered{}; }

void SetLexaformWindowFace(const LexaformWindowFace &face) { g_face = face; }

bool IsLexaformWindowShown() { return HasFace() ? g_face.isShown() : GetLexaformWindow() != 0; }

void UpdateLexaformMenuCheck() { CheckFwMenuCommand(kLexaformMenuCommand, IsLexaformWindowShown()); }

namespace {

// Run Menu Command for the statement window's own commands and for Cut, Copy, Paste and
// Clear of its text while it is in front; the others go on to whoever handled them before.
int LexaformMenuCommand(long id) {
  const bool edit = id >= kEditCut && id <= kEditClear;
  if (id != kCmdLexaformClear && id != kCmdLexaformSave && !edit) return kMenuCommandNotMine;
  const FwObject front = GetFrontWindow();
  if (!front || front != GetLexaformWindow()) return kMenuCommandNotMine;
  if (edit) {
    LexaformRecord *rec = Current();
    if (!rec || !rec->box) return kMenuCommandNotMine;
    FwEvent fe{};
    fe.code = kFwEventMenuCommand;
    std::int32_t c = static_cast<std::int32_t>(id);
    fe.a = reinterpret_cast<std::intptr_t>(&c);
    return HandleEditBoxKeys(front, rec->box, &fe) ? 1 : 0;
  }
  LexaformCommand(static_cast<unsigned>(id));
  return GetErrorCode() == 0 ? 1 : 0;
}

}  // namespace

void InstallLexaformWindow() {
  // The statements the menus and dialogs compose are shown in the window (when it is
  // open), so that what a dialog did can be read, copied and run again.
  SetStatementEchoSink(&AppendLexaformWindowText);
  SetWindowTypeHandler(kWinLexaform, HandleLexaformEvent);
  SetWindowTypeHandler(kWinTextAlt, HandleLexaformEvent);
  AddMenuCommandHandler(LexaformMenuCommand);
}

}  // namespace cv
