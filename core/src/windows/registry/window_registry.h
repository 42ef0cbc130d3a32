// The document-window registry: one record per window the program creates through the
// framework, kept in one process-wide list in creation order; the window types; which
// window is in front; titles and their numbering; creation, closing (deferred while a
// modal dialog runs) and the small window services every handler uses; offscreen
// bitmaps on the drawing layer's image surfaces; event dispatch by window type; the
// notifications between windows; the message window; placement in inches.
//
// Window ids are framework objects (pointer-wide); they are never narrowed to 32 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/linked_list.h"
#include "foundation/listener_list.h"
#include "platform/framework/framework_app.h"
#include "rect.h"

namespace cv {

struct TableRecord;
struct TableStorage;

enum WindowType : int {
  kWinNone = 0,
  kWinMap = 1,
  kWinBrowser = 2,
  kWinLayout = 3,
  kWinGraph = 4,
  kWinReserved5 = 5,
  kWinTextAlt = 6,
  kWinLexaform = 7,
  kWinMessage = 8,
  kWinReserved9 = 9,
  kWinReserved10 = 10,
  kWinRuler = 11,
  kWinInfo = 12,
  kWinThemeLegend = 13,
  kWinHidden = 14,
  kWinStatistics = 15,
  kWinStatusBar = 16,
  kWinFrame = 17,
  kWinStatusPopup = 18,
  kWinButtonPad = 19,
  kWinMatrixPicker = 20,
  kWinRasterRegistration = 21,
  kWinGridPicker = 22,
  kWinRasterAdjust = 23,
  kWinReserved24 = 24,
  kWinDockedButtonPad = 25,
  kWinToolbarManager = 26,
  kWinCartLegend = 27,
  kWin3DMap = 28,
  kWinReserved29 = 29,
  kWinMapRender = 30,
  kWindowTypeCount = 31,
};

// Flag bits of AppWindowRecord::flags.
enum AppWindowFlag : std::uint32_t {
  kWinFlagDocument = 1u << 0,
  kWinFlagHBarHidden = 1u << 1,
  kWinFlagVBarHidden = 1u << 2,
  kWinFlagRepaintPending = 1u << 3,
  kWinFlagHBarWanted = 1u << 4,
  kWinFlagVBarWanted = 1u << 5,
  kWinFlagNextDocParent = 1u << 8,
  kWinFlagRefused = 1u << 9,
  kWinFlagDrawTimeCapture = 1u << 10,
};

constexpr int kWindowTitleSize = 100;

struct WindowPrintSettings;
struct WindowSnapState;

struct AppWindowRecord {
  AppWindowRecord *next;
  FwObject window;
  std::int32_t type;
  void *typeRecord;
  // Shown tables: count entries of TableRecord* (kSeamlessEntry for a seamless layer).
  TableRecord **shownTables;
  std::int32_t shownTableCount;
  // Windows linked to this one: {dependent window, argument}.
  struct Link {
    FwObject window;
    std::intptr_t argument;
  } *links;
  std::int32_t linkCount;
  std::uint32_t closeStarted;
  FwObject hScrollBar, vScrollBar;
  std::uint32_t flags;
  std::int32_t hBarTop, vBarLeft;
  std::int32_t background;       // 0x00RRGGBB, or -1, -2, -3 for the interface colours
  char title[kWindowTitleSize];  // the base title, without ":n"
  std::int32_t restoreX, restoreY, restoreWidth, restoreHeight;
  std::uint16_t pendingShow;
  // Offscreen drawing.
  std::uint16_t offscreenWanted, hasOffscreen;
  bool hasPending;
  IntRect pending;               // the union of what must be redrawn
  std::int32_t bitmapWidth, bitmapHeight, scrollOriginX, scrollOriginY;
  FwObject bitmap;               // an image draw target of the drawing layer
  std::int32_t dependencyCount;
  std::uint16_t explicitTitle;
  void *scrollProcedure;
  std::uint16_t closable;
  std::uint16_t closing;
  WindowPrintSettings *printSettings;
  std::uint32_t paintFlags;
  std::uint32_t lastDrawTime;    // hundredths of a second
  // The mouse tools' snapping and tool-tracking state (window_snap_state.h), made on
  // first use and freed with the record.
  WindowSnapState *snapState;
  // Copies of the offscreen bitmap to the screen (headless, the copy is only counted)
  // and the framework clock's time of the last one.
  std::uint32_t screenCopies;
  std::uint32_t lastScreenCopy;
  // A paint asked for while pictures are drawn on demand and not drawn yet: the picture
  // is out of date until something looks at it.
  bool pictureOutOfDate;
};

inline TableRecord *const kSeamlessEntry = reinterpret_cast<TableRecord *>(std::intptr_t{-1});

// ---- Lookup ---------------------------------------------------------------------------------
AppWindowRecord *GetWindowRecord(FwObject window);
int GetWindowTypeAndData(FwObject window, int *type, void **typeRecord);
bool IsWindowType(FwObject window, int type);
bool IsDocumentWindowType(int type);
bool IsActivationType(int type);
bool IsActivationWindow(FwObject window);
bool IsFrontDocumentType(int type);
bool IsMapOrLayout(FwObject window);
bool IsMapLayoutOrCartLegend(FwObject window);
bool IsWindowInList(FwObject window);
bool IsWindowTypeOpen(int type);
bool IsAnyDocumentWindowOpen();
const LinkedList *GetWindowList();
int GetClassCodeOfType(int type);
// The window a number names as WindowID takes it (0 the front window, an id, the numbers of
// the single windows, a position in the window list), with its type; false (648 posted)
// when none.
bool ResolveWindowArgument(std::int64_t n, FwObject *window, int *type);

// ---- Front window bookkeeping ---------------------------------------------------------------
FwObject GetFrontWindow();
FwObject GetFrontDocWindow();
FwObject GetTopWindowOfType(int type);
FwObject GetLastCreatedWindow();
// Makes a window just made by a statement the front window (FrontWindow(), WindowID(0)).
void MakeWindowFront(FwObject window);
void OnWindowActivated(FwObject window, int type);
// The document windows in the order they were last activated, the front one last: how
// they are stacked.
const std::vector<FwObject> &GetWindowActivationOrder();

// The single-instance windows.
enum SingleWindow : int {
  kSingleRuler, kSingleInfo, kSingleThemeLegend, kSingleStatistics, kSingleMessage,
  kSingleStatusBar, kSingleToolbarManager, kSingleLexaform, kSingleWindowCount
};
FwObject GetSingleWindow(SingleWindow which);
void SetSingleWindow(SingleWindow which, FwObject window);

// ---- Enumeration ----------------------------------------------------------------------------
// A cursor over the window list that survives the removal of the window it returned
// (or any earlier one) between two steps.
struct WindowCursor {
  int index = 0;
  AppWindowRecord *last = nullptr;
};
FwObject NextDocWindow(bool restart, WindowCursor *cursor);
AppWindowRecord *NextWindowRecord(WindowCursor *cursor);

// ---- Titles ---------------------------------------------------------------------------------
// The default title of a window (Title Default): the names its layer gives through the
// defaultTitle hook, with the word of its type for document windows.
void UpdateWindowTitle(FwObject window, int type);
// Unless the title was set explicitly: the names followed by the word of the type (map,
// browser, layout, graph, 3D window), "states Map"; other types take the names alone.
void MakeWindowTitle(FwObject window, int type, const char *name);
// A 3D window's title ends with "3D Window" when it views a grid, else with "Prism Map of"
// and the text of its expression ("Expr" when that gives no text); without a 3D window
// layer to say which (threeDTitle hook), with the grid word.
struct ThreeDTitle {
  bool gridView = true;
  const char *expression = "";
};
std::string ComposeDefaultTitle(int type, const char *names, const ThreeDTitle *threeD = nullptr);
void SetExplicitWindowTitle(FwObject window, const char *title);
void RenumberWindowTitles(FwObject window, const char *oldTitle, const char *newTitle);
void GetWindowTitle(int type, FwObject window, char *buffer, int size);
void WrapLegendTitle(char *buffer, int size);
int FindWindowByTitle(const char *title, int *type, FwObject *window);
// 1 when FindWindowByTitle finds the window by the title and no other window could take
// its place (one that another window's title or legend title also answers is not).
int TitleNamesWindowAlone(const char *title, FwObject window);
void StripTitleNumber(char *text);

// ---- Closing and flags ----------------------------------------------------------------------
int IsWindowClosing(FwObject window, bool mark);
void EnableWindowSystemClose(FwObject window, int flag);
int IsWindowClosable(FwObject window);
int IsWindowActive(FwObject window);
void WindowListChanged();
// Whether a document window joined or left the list since the last call (the menus ask it
// after each statement text ran).
bool TakeWindowListChangedMark();
void UnregisterWindow(FwObject window);
void RepaintDeferredWindows();
void SetDeferredDrawing(bool on);
bool IsDeferredDrawing();

// Next-document values (framework application values 10052 style, 10051 parent).
void SetNextDocumentStyle(std::intptr_t style);
std::intptr_t GetNextDocumentStyle();
void SetNextDocumentParent(FwObject parent);
FwObject GetNextDocumentParent();

// What the windows tell every layer that keeps something about windows: each adds its
// listener as it is installed; the listeners of an event hear in the order they were added.
struct WindowEventLists {
  // A window goes (before the close-safe clean-up): legends, the digitizer, the
  // redistricter and each window type forget it.
  ListenerList<FwObject> windowClosing;
  // A window's contents changed (its redraw by event), with its type: legends, layout
  // frames, the programs' handlers and automation clients follow.
  ListenerList<FwObject, int> windowChanged;
  // A window's own title changed (made again from what it shows, set or put back to its
  // default): the legends that show a map's title in theirs follow.
  ListenerList<FwObject> windowRetitled;
  // A window the user works in became the active one (a document window, the statement
  // window ...): the Info window writes what was typed into it, as it has lost the user.
  ListenerList<FwObject> windowActivated;
};
WindowEventLists &WindowEvents();

// What the registry asks of the layer above it (each member has one answer).
struct WindowRegistryHooks {
  void (*freeTypeRecord)(AppWindowRecord *record) = nullptr;
  void (*noWindowLeft)() = nullptr;                    // menus and status bar
  // The names a document window's default title is made of (a map's layers).
  void (*defaultTitle)(FwObject window, int type, char *buffer, int size) = nullptr;
  // What a 3D window's title word depends on: 1 when it views a grid; otherwise the text
  // of the expression its prisms show goes into the buffer (empty when it has none).
  int (*threeDTitle)(FwObject window, char *expression, int size) = nullptr;
  // A right-click in a document window: the menu layer shows the window type's shortcut
  // menu (nothing happens while no menu layer is installed).
  void (*showShortcutMenu)(FwObject window) = nullptr;
  // A window came to the front (the digitizer follows it).
  void (*windowActivated)(FwObject window) = nullptr;
};
void SetWindowRegistryHooks(const WindowRegistryHooks &hooks);
const WindowRegistryHooks &GetWindowRegistryHooks();

// Closes every window (shutdown and tests): the list ends empty.
void CloseAllAppWindows();
// The exit's closing of the windows: every window but the frame, in list order, is
// allowed its system close and sent the close event through dispatch; the windows that
// only hide on close are then released without events. The list ends empty.
void CloseWindowsAtExit();

// ---- Creation and services ------------------------------------------------------------------
struct AppWindowCreate {
  int rect[4] = {0, 0, 0, 0};  // in/out, parent's client coordinates
  const char *title = "";
  int kind = 1;                // framework kind: 1 document, 2 child, 7 tool window
  int document = 1;
  int vertical = 0;            // 0 none, -1 created hidden, else created shown
  int horizontal = 0;
  int styleX = 1;
  FwObject parent = 0;         // 0: the frame
  int styleY = 0;
  int styleZ = 1;
  std::int32_t background = -1;
  int type = 0;
  void *typeRecord = nullptr;
};
FwObject CreateAppWindow(AppWindowCreate *args);
void CloseAppWindow(FwObject window);
// A map, browser, layout, graph, legend or 3D window closed as Close Window closes it:
// asked (interactive: the prompts of work it would lose, which may keep it) and closed
// through its handler. The user's close box, Ctrl+F4 and the window's menu come this way,
// interactive, and only while the window is closable. True when it is a window of those
// kinds.
bool CloseDocumentWindow(FwObject window, bool interactive, bool byUser = false);
// The close posted while a dialog ran; a window that is no longer registered is ignored.
void RunDeferredClose(FwObject window);
// The window brought to the front; a minimised one is restored, as the Window menu and
// the statements bring a window forward.
int ActivateAppWindow(FwObject window);
// The window brought to the front as the user's click on it brings it: an icon stays an
// icon (a press on it may be the start of its drag), only its restore box restores it.
int ActivateAppWindowAsShown(FwObject window);
void ShowAppWindow(FwObject window, int command);
bool IsAppWindowShown(FwObject window);
void GetAppClientRect(FwObject window, int rect[4]);
void GetWindowClientRect(FwObject window, int rect[4]);
void InvalidateWindow(FwObject window, const int *rect);
// Paints the window now; a map window whose pictures are drawn on demand is only marked
// out of date (PaintWindowNow paints it whatever the mode).
void UpdateWindowNow(FwObject window);
void PaintWindowNow(FwObject window);
void MoveAppWindow(FwObject window, int left, int top, int width, int height);
// The mouse capture: the window that gets every mouse event until released.
void CaptureMouseToWindow(FwObject window);
void ReleaseMouseCapture();
FwObject GetMouseCaptureWindow();
// Recording drawing into a bitmap (style samples, palette cells, button images): a
// drawing target of the rectangle's size, or 0; End answers the bitmap (null for none).
FwObject BeginBitmapCapture(FwObject window, const int *rect);
void *EndBitmapCapture(FwObject target);
// The show state: 0 normal, 1 minimised, 2 maximised.
int GetAppWindowShowState(FwObject window);
void SetAppWindowShowState(FwObject window, int state);
// A maximised window given the size its display shows it at (the document area it fills);
// its rectangle to restore to stays. Nothing for a window not maximised.
void FitMaximisedWindow(FwObject window, int width, int height);
// Our own framework attribute of the show state.
constexpr int kFwAttrShowState = 20020;
constexpr int kFwAttrClassCode = 10005;
constexpr int kFwAttrNextDocParent = 10051;
constexpr int kFwAttrNextDocStyle = 10052;
constexpr int kFwAttrActiveState = 10050;
constexpr int kFwAttrNoActivation = 10055;

// ---- Offscreen bitmaps ----------------------------------------------------------------------
void EnableOffscreenDrawing(FwObject window);
int CreateOffscreenBitmap(FwObject window, const int *rect);
int ResizeOffscreenBitmap(FwObject window);
void ReleaseOffscreenBitmap(FwObject window);
int HasOffscreenBitmap(FwObject window);
// Pictures drawn when looked at. In a batch run nobody sees a map window between statements,
// so a statement that changes the map marks its picture out of date instead of drawing it;
// whatever looks at the picture draws it first, once, through BringWindowPictureUpToDate.
// The desktop keeps drawing at once (its paint looks at the picture anyway).
void SetWindowPicturesOnDemand(bool on);
bool AreWindowPicturesOnDemand();
// Draws the window's picture when it is out of date (never while a window draws: the
// picture stays marked for later). Every reader of the picture comes through here.
void BringWindowPictureUpToDate(FwObject window);
// The window's bitmap as a picture: brought up to date first. Drawing code that paints the
// window reads it the same way; the mark is gone by the time it runs.
FwObject GetOffscreenTarget(FwObject window);
// The same bitmap as a surface that text is measured on, as it stands: no picture is drawn.
FwObject GetOffscreenMeasuringSurface(FwObject window);
void AddPendingUpdate(FwObject window, const int *rect);
bool GetPendingUpdate(FwObject window, IntRect *rect);
int BeginOffscreenDraw(FwObject window, int allowRefresh);
int EndOffscreenDraw(FwObject window, int copy);
bool IsOffscreenDrawingWindow(FwObject window);
int GetOffscreenDrawDepth();
// Called regularly by long drawings: while a window draws offscreen with refreshes allowed,
// its bitmap is copied to the screen once the interval (hundredths of a second, on the
// framework's clock) has passed since the last copy; the first copy comes only after
// twice the interval less the lead, so short drawings are never shown half done.
void FlushOffscreenDrawIfDue();
// Copies the window's bitmap to the screen.
void BlitOffscreen(FwObject window);
// The copies shown so far, the picture brought up to date first (asking is looking).
std::uint32_t GetOffscreenScreenCopies(FwObject window);
void SetOffscreenFlushTiming(int lead, int interval);
void GetOffscreenFlushTiming(int *lead, int *interval);
void SetOffscreenAllowed(bool allowed);
// Writes the window's bitmap (brought up to date) as PNG; 1 on success.
int SaveWindowImage(FwObject window, const char *path);
// Draw-time capture ("-CaptureDrawTime").
void SetDrawTimeCaptureSwitch(bool on);
void SetDrawTimeCapture(FwObject window, int on);
bool IsDrawTimeCaptured(FwObject window);
double GetLastDrawTime(FwObject window);

// ---- Event dispatch -------------------------------------------------------------------------
// Event codes of window events (framework codes, then program codes from 100 carried as
// code 18 with the program code in the first word).
enum WindowEventCode : int {
  kEvCreated = 0, kEvDestroyed = 1, kEvActivate = 2, kEvResize = 3, kEvPaint = 4,
  kEvClose = 5, kEvMouseDown = 6, kEvMouseUp = 7, kEvMouseMove = 8, kEvDoubleClick = 9,
  kEvKey = 10, kEvVScroll = 11, kEvHScroll = 12, kEvMenuPick = 13, kEvFont = 14,
  kEvControl = 15, kEvAppEnd = 17, kEvProgram = 18,
  // The application activated (param1 non-zero) or deactivated, at the frame.
  kEvAppActivate = 28,
  kEvNotification = 100, kEvRelease = 101, kEvDefaultStyle = 102, kEvDigitizer = 103,
  kEvCommand = 105, kEvRepeatTool = 106,
  // The current tool of map windows changed (sent to the image registration window).
  kEvToolChanged = 113,
  // Our own program code: a close posted while a modal dialog ran.
  kEvDeferredClose = 120,
};
struct WindowEvent {
  std::uint32_t code;
  std::uintptr_t param1;
  std::uintptr_t param2;
  std::uint16_t shift, control;
  std::uint32_t button;
  std::uint32_t position;
  std::uint32_t fontTarget;
};
using WindowHandler = int (*)(FwObject window, WindowEvent *event, void **typeRecord);
// Installs the handler of a window type (the map, browser ... layers); the previous one
// is answered. Types without one go to DocWindowDefaultEvent.
WindowHandler SetWindowTypeHandler(int type, WindowHandler handler);
int DispatchWindowEvent(FwObject window, WindowEvent *event);
// Set Window clauses read by a layer above the windows (the printer and export items):
// the hook reads its clause from the current token into what it keeps for the statement
// and answers 1 done, 0 failed (error posted), -1 not its keyword. Once the statement's
// clauses are all read, the commit hook applies what was read (apply 1) or drops it (0).
using SetWindowClauseHook = int (*)(std::uint16_t keyword, FwObject window, int windowType);
using SetWindowCommitHook = void (*)(FwObject window, int apply);
void SetWindowExtraClauseHook(SetWindowClauseHook hook, SetWindowCommitHook commit = nullptr);
// The statements that give a window back the settings a layer above keeps for it (its
// printer and export settings), appended to *out by the writers of window statements;
// nothing when the window has none of its own.
using WindowSettingsWriter = void (*)(FwObject window, std::string *out);
void SetWindowSettingsWriter(WindowSettingsWriter writer);
void WriteWindowSettingsStatements(FwObject window, std::string *out);
// WindowInfo attributes answered by a layer above the windows (the printer and export
// settings and the smoothing settings): the hook fills the result and answers 1 done, 0
// failed (error posted), -1 not its code. window is 0 for single windows without one.
struct Value;
using WindowInfoHook = int (*)(FwObject window, int windowType, int code, Value *result);
void SetWindowInfoExtraHook(WindowInfoHook hook);
int DocWindowDefaultEvent(FwObject window, WindowEvent *event, void **ignored);
// The framework's event procedure: converts the framework's record and dispatches.
int DispatchFrameworkEvent(FwObject window, FwEvent *event);
// What dispatch needs of the layers above (each may be null).
struct WindowDispatchHooks {
  void (*frameEvent)(FwObject frame, WindowEvent *event) = nullptr;
  int (*menuItemToCommand)(std::uintptr_t item, std::int16_t *itemNumber) = nullptr;
  bool (*isCommandEnabled)(std::uint32_t command) = nullptr;
  bool (*programsLoaded)() = nullptr;
  bool (*offerToPrograms)(FwObject window, WindowEvent *event) = nullptr;
  void (*activeWindowChanged)(FwObject window) = nullptr;
  // A document window closes (before its type's tear-down): what the programs' handlers
  // hear. (That its contents changed goes to the listeners of WindowEvents.)
  void (*windowClosed)(FwObject window) = nullptr;
  void (*runMenuCommand)(std::uint32_t command) = nullptr;
  void (*requestExit)(WindowEvent *event) = nullptr;
};
void SetWindowDispatchHooks(const WindowDispatchHooks &hooks);
const WindowDispatchHooks &GetWindowDispatchHooks();
void SetModalState(bool on);
bool IsModalState();
int GetDrawNesting();

// ---- Notifications --------------------------------------------------------------------------
struct WindowNotification {
  std::uint32_t notice;
  std::uint32_t scope;
  FwObject source;
  void *table;          // the matching TableRecord, or the source window's type record
  std::intptr_t row;
  std::uint16_t flag;
  std::uint16_t editFlag;
  std::int32_t findArea[4];
  double bounds[4];
  char coordinateKey[80];
  std::uint16_t marginX, marginY;
  std::uint32_t windowType;
  std::intptr_t argument2;
  std::int32_t column;
  std::int32_t nodeRange[3];
  std::intptr_t extra;
  std::intptr_t selectionArgument;
  std::uint16_t quiet;
};
void SendWindowCommand(FwObject window, int notice);
void SendFrontWindowCommand(int notice);
void SendWindowCommandArg(FwObject window, int notice, std::intptr_t argument);
void BroadcastToWindows(int notice, std::intptr_t argument);
void BroadcastWindowNotice(int notice);
void NotifyCartLegends(std::intptr_t argument, int notice);
void NotifyDependents(FwObject window, WindowEvent *event);
void RedrawWindowByEvent(FwObject window);
void NotifyWindowSettingsChanged(FwObject window);
void NotifyWindowClosing(FwObject window);
int AddWindowTable(bool clearFirst, FwObject window, TableRecord *table);
int AddWindowLink(bool clearFirst, FwObject owner, FwObject dependent, std::intptr_t argument);
void FreeWindowLinks(AppWindowRecord *record);
std::int32_t GetWindowDependencyCount(FwObject window);
bool IsTableSourceRecord(const TableRecord *table, const TableStorage *storage);
bool TableContainsSourceRecord(const TableRecord *table, const TableStorage *storage);
void BroadcastTableEvent(TableStorage *storage, WindowEvent *event);
void BroadcastTableRecordEvent(TableRecord *table, WindowEvent *event);
// A notice with its row (the notice's own meaning: -1 every row, 0 none) to the same windows.
void BroadcastTableNotice(TableRecord *table, std::uint32_t notice, std::intptr_t row);
void NotifyWindowsListingTable(TableRecord *table, WindowEvent *event);
void NotifyTableRowsChanged(TableStorage *storage, std::intptr_t row, std::int32_t column);
// The windows of the selection's table, or of the editing target's, hear that all its
// objects changed (nothing without one): the highlight styles changed.
void NotifySelectionRedraw();
void NotifyTargetRedraw();
void NotifyTableEditState(TableStorage *storage, std::uint16_t flag);
void NotifyTableRenamed(TableRecord *table);
void NotifyTableRemoved(TableRecord *table);
void NotifyStorageClosed(TableStorage *storage);
// How a map decides whether it shows a table (installed by the map layer; null: shown).
struct WindowTableHooks {
  bool (*showsVisibly)(AppWindowRecord *record, TableRecord *table) = nullptr;
  bool (*attachedLayerShows)(AppWindowRecord *record, TableRecord *table) = nullptr;
  bool (*isBaseTable)(const TableRecord *table) = nullptr;
};
void SetWindowTableHooks(const WindowTableHooks &hooks);

// ---- Message window -------------------------------------------------------------------------
constexpr int kMessageWindowLimit = 65535;
FwObject CreateMessageWindow();
void ShowMessageWindow(int mode);  // 1 show, 0 hide, -1 toggle
void AppendMessageText(const char *text, int flags);
// The text the message window holds now (empty without one).
const char *GetMessageWindowText();
// Where every printed line also goes (the terminal); null: standard output.
using MessageEchoSink = void (*)(const char *text);
MessageEchoSink SetMessageEchoSink(MessageEchoSink sink);

// ---- Status bar and progress bar (what their statements keep) ------------------------------
const char *GetStatusBarText();
bool IsStatusBarShown();
bool WereProgressBarsSwitchedOff();
// Whether the last ProgressBar statement ran its operation to the end (also CommandInfo 1).
bool LastProgressBarCompleted();

// ---- Placement ------------------------------------------------------------------------------
int InchesToPixelsX(double inches);
int InchesToPixelsY(double inches);
double PixelsToInchesX(int pixels);
double PixelsToInchesY(int pixels);
// The frame's client rectangle in pixels (the document area).
void GetDocumentArea(int rect[4]);
// The next cascade position (pixels, document area), advancing it.
void NextCascadePosition(int *x, int *y);
// The document window of the frame made next after NextCascadePosition gave its place is cut
// to fit the document area, its frame included (windows made on the way are left alone).
// Answers whether it was cut so.
bool FitNewWindowInDocumentArea(int rect[4], bool document);
// A rectangle (left, top, right, bottom) of which no part lies in the document area is
// moved, at its size, to the nearest place inside it (its top left corner first when it
// is larger). Answers whether it was moved.
bool BringIntoDocumentArea(int rect[4]);
// Whether a window of the frame is being placed by a workspace that is read.
bool PlacedByWorkspaceInFrame(FwObject window);
// A window so cut keeps fitting the area while the frame is laid out (its bars and docked
// windows placed after it was made): until the user's first input, and while nothing else
// placed it, it is cut again whenever the display tells a smaller area.
void KeepFittingDocumentArea(FwObject window);
void DocumentAreaPlaced();
// The user's first input (ended): the frame stands as laid out; windows keep their places
// from now. A frame made anew (not ended) is laid out again.
void EndDocumentAreaFitting(bool ended = true);
// The point (frame client coordinates) where the next new document window opens, once: a
// window dropped on the document area is recreated there.
void SetPendingDropPoint(int x, int y);
void ClearPendingDropPoint();
// The pending drop point, taken (a window made with its size but no position opens there).
bool TakePendingDropPoint(int *x, int *y);
void ResetCascade();
// A window's placement in inches from the document area's top left.
bool GetWindowPlacementInches(FwObject window, double *x, double *y, double *width,
                              double *height);
// The placement a window has when it is neither maximised nor minimised: a maximised
// window's last normal one (what a workspace restores it to), else as above.
bool GetWindowNormalPlacementInches(FwObject window, double *x, double *y, double *width,
                                    double *height);
void SetWindowPlacementInches(FwObject window, const double *x, const double *y,
                              const double *width, const double *height);
// What a statement may ask of a window's placement, in screen pixels: a size of 1 to
// 16384 pixels (a larger window has no picture to draw into), a corner within 32767
// pixels of the document area's. 0 with 766 posted ("Width 1e+09 (0.01042 to 170.667
// inches)", word first) for a value outside, or not a number; size 0 checks a corner.
constexpr int kMinWindowPixels = 1, kMaxWindowPixels = 16384, kMaxWindowOffsetPixels = 32767;
int CheckWindowPlacementInches(double inches, int vertical, int size, const char *word);
void CascadeWindows();
void TileWindows(int horizontal);
// The minimised document windows lined up from the bottom left corner of the document
// area, a row of icons at a time, in the order of the window list.
void ArrangeIcons();
// How many times the icons were arranged: a display whose document area lays out the
// icons itself (at their own size) lines them up again when the count moves.
int IconArrangements();
constexpr int kMinimisedIconWidth = 160, kMinimisedIconHeight = 24;

}  // namespace cv
