// Helpers of the map window tests: statements run as a user types them, expressions
// printed and read back, the fixture tables opened under their own names.
#pragma once

#include <string>

#include "windows/map/map_window.h"
#include "statement_support.h"

namespace maptest {

using cvtest::PrintValue;
using cvtest::RunStatement;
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
