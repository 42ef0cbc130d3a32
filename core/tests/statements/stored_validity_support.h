// Whether the objects a table keeps are valid by the geometry library's own rules, as
// outside readers judge them (a ring touching itself is a fault), read back from the
// table as stored: on the coordinate system's integer grid, which is where a ring
// narrower than one step of the grid collapses.
#pragma once

#include <string>

namespace cvtest {

// "" when every object of the open table is valid; else one line per faulty row (its row
// number and the library's reason).
std::string InvalidStoredObjects(const std::string &table);

}  // namespace cvtest
