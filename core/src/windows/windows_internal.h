// What the files of the window layer share among themselves.
#pragma once

#include <cstdint>
#include <string>

#include "windows/registry/window_registry.h"

namespace cv {

// The format's first "%s" replaced by the argument (texts of the resource file).
std::string SpliceText(const char *format, const char *argument);
void AppendWindowRecord(AppWindowRecord *record);
void SetLastCreatedWindow(FwObject window);
// The scroll-bar controls of the framework (kinds of our own).
constexpr int kFwKindHScrollBar = 13;
constexpr int kFwKindVScrollBar = 14;
void LayoutScrollBars(FwObject window, const int *rect);
// The message window's record goes with its window.
void ReleaseMessageWindowRecord(AppWindowRecord *record);
void InstallMessageWindow();
struct ToolWindowCommon;
// The message window's shown flag and scroll state (null for other windows).
ToolWindowCommon *MessageWindowCommon(AppWindowRecord *record);
void InstallWindowStatements();
void InstallRulerWindow();
void InstallInfoWindow();
void InstallRulerTool();
void InstallWindowInfoFunctions();
void SetupScreenFromRegistry();
std::uint32_t DrawTimeStart(FwObject window, const WindowEvent *event);
void DrawTimeEnd(FwObject window, const WindowEvent *event, std::uint32_t start);

}  // namespace cv
