// Helpers of the map window tests: statements run as a user types them, expressions
// printed and read back, the fixture tables opened under their own names.
#pragma once

#include <string>

#include "windows/map/map_window.h"

namespace maptest {

// Runs a statement; answers its result and leaves the first error id in *error.
int RunMap(const std::string &text, unsigned *error = nullptr);
// Prints an expression and answers the text printed ("error N" when it failed).
std::string Eval(const std::string &expression);
// Fonts, point symbols and pen patterns as start-up loads them, at 96 pixels per inch.
void PrepareDrawing();
// Opens world/countries, world/places and us/states.
void OpenFixtureTables();
// The front map window and its record.
cv::FwObject FrontMap();
cv::MapWindowRecord *FrontMapRecord();
std::string Id(cv::FwObject window);
// Closes every window and table.
void CloseAll();

}  // namespace maptest
