// The tooltip window of ButtonPads and a few lists: a small bordered window ("Corvane
// Tooltip Window") that comes up after the pointer has rested over a tool's rectangle,
// shows one or more lines of text centred, and goes away as soon as the pointer leaves
// the rectangle or a key or mouse button is pressed. At most one exists at a time.
//
// The timer that drives it (800 ms, 200 ms quick, then a 50 ms watch) belongs to the
// frame's message handling, which calls TooltipTimerStep with the pointer position.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"

namespace cv {

constexpr unsigned kTooltipTimer = 666;
constexpr int kTooltipDelay = 800;
constexpr int kTooltipQuickDelay = 200;
constexpr int kTooltipWatch = 50;

using TooltipTextCallback = int (*)(char *buffer, int size);

bool ShowTooltip(FwObject owner, const char *text, const int toolRect[4], int quick);
bool ShowTooltipWithCallback(FwObject owner, const char *text, const int toolRect[4], int quick,
                             TooltipTextCallback callback);
void HideTooltip();
void SetTooltipsEnabled(int flag);
// Hides the tooltip on the messages that end it; answers 1 when it did.
int TooltipMessageFilter(unsigned message);
std::int16_t AreButtonTipsOn();
void SetButtonTipsOn(int on);
// The timer: with the pointer's screen position. Answers the next interval (0: stopped).
int TooltipTimerStep(int pointerX, int pointerY);
// A display's own tooltip showing the one armed over a window, once the pointer rested at
// x, y of its client area: the text and the tool's rectangle there, or false (and the tip
// gone) when the point is off the tool or the text is empty.
bool ShowArmedTooltipAt(FwObject owner, int x, int y, std::string *text, int rect[4]);
bool IsTooltipArmed();
bool IsTooltipVisible();
int GetTooltipInterval();
// The shown window's text and screen rectangle.
void GetTooltipRect(int rect[4]);
const char *GetTooltipText();
// The size a text needs: the widest line plus two blanks, lines x line height + 2.
void MeasureTooltipText(const char *text, int *width, int *height);
// Where a window of that size goes for a pointer on a screen of that size.
void PlaceTooltip(int pointerX, int pointerY, int width, int height, int screenWidth,
                  int screenHeight, int *left, int *top);

}  // namespace cv
