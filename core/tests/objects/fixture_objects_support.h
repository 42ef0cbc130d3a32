// Objects of the fixture tables, read straight from their map files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "shape_support.h"

namespace objtest {

struct FixtureObjects {
  cv::CoordSys cs{};
  // One entry per row (an empty one for a row without an object).
  std::vector<std::shared_ptr<Owned>> objects;
};

// base: "world/countries", "us/states", "us/counties".
FixtureObjects LoadFixtureObjects(const std::string &base);

}  // namespace objtest
