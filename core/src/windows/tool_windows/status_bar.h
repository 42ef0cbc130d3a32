// The status bar along the bottom of the frame: one message across its width, or a row of
// seven panes whose texts the front window keeps (display value, editable layer, selection
// layer, modes); two panes of a map open a small list that picks the map's display or its
// editable layer by running the statement the choice means.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/framework_app.h"

namespace cv {

constexpr int kStatusPaneCount = 7;
constexpr int kStatusMessageSize = 256;  // with the terminator
constexpr int kStatusPaneTextSize = 80;  // with the terminator
constexpr int kStatusPopupList = 99;     // the popup's list control
constexpr int kDrawTimePane = 5;         // a timed window's last drawing time, in seconds

// Makes the status bar window (hidden); 1 on success. A second call keeps the first bar.
int CreateStatusBar();
// The window, or 0 when there is none.
FwObject GetStatusBarWindow();
// Shows (1) or hides (0) the bar; the Status Bar command's check mark follows.
void ShowStatusBar(int flag);
int IsStatusBarVisible();
// Twice the status font's size plus 4 pixels.
int GetStatusBarHeight();
// One message across the bar (at most 255 characters); it covers the panes until they are
// painted again.
void SetStatusBarText(const char *text);
const char *GetStatusBarMessage();
// A pane's text (at most 79 characters); an index outside 0..6 only refreshes the texts
// the bar reports.
void SetStatusPaneText(int pane, const char *text);
const char *GetStatusPaneText(int pane);
bool IsStatusPaneVisible(int pane);
bool StatusPaneHasPopup(int pane);
// 1 while the panes are shown, 0 while a message covers them.
bool AreStatusPanesShown();
// What the bar shows as one text: the message, or the visible panes joined by tabs.
const char *GetRecordedStatusText();
// Told the bar's text each time it is set (the automation clients' status callbacks);
// null for none. Answers the recorder that was in force.
using StatusTextRecorder = void (*)(const char *text);
StatusTextRecorder SetStatusTextRecorder(StatusTextRecorder recorder);
// Applies the pane visibility of the window's type (0: no window) and its texts.
void UpdateStatusBar(FwObject window);
// Paints the panes again (force: every visible pane, else only when a message covered them).
void PaintStatusBar(int force);
// Whether a map's display (pane 0) or editable-layer (pane 1) popup may be offered.
void SetPanePopupAllowed(int pane, int flag);
// The panes' rectangles in the bar and the pane under a point (-1 for none).
void GetStatusPaneRect(int pane, int rect[4]);
int StatusPaneAt(int x, int y);
// The map's own pane texts (display value, editable layer, selection layer, modes),
// written when the map in front changes.
void RefreshMapStatusPanes(FwObject window);

// The popup list of a pane, opened above it for the window in front; 0 when the pane has
// no popup there.
FwObject OpenStatusPanePopup(FwObject front, int pane);
FwObject GetStatusPopupWindow();
const std::vector<std::string> &GetStatusPopupItems();
int GetStatusPopupSelection();
// The statement a choice of the open popup means ("" for none); the choice closes the
// popup and runs it.
std::string ComposeStatusPopupStatement(int item);
void ChooseStatusPopupItem(int item);

void InstallStatusBarWindows();
// The exit and tests: the bar and its popup go.
void DestroyStatusBar();

}  // namespace cv
