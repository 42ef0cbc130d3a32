// Helpers of the CWS tests.
#include "cws_support.h"

#include <gtest/gtest.h>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace cwstest {

// Sets up, inspects and tears down the application state the CWS tests work on. Tables are opened
// through statements from copies in a fresh folder, and a written document is parsed into a tree
// that FindMap and Attr then read. Failed checks here do not stop a helper, so it still returns a
// value and the calling test goes on.
std::string OpenStatesAndPlaces(const std::string &name) {
  const std::string folder = cvtest::FreshFolder(name);
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string places = cvtest::CopyFixtureTable("world/places", folder);
  EXPECT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
  EXPECT_EQ(RunStatement("Open Table \"" + places + "\" As places"), 1);
  return folder;
}

cv::FwObject FrontMap() { return cv::GetTopWindowOfType(cv::kWinMap); }
std::string Id(cv::FwObject window) { return std::to_string(static_cast<long long>(window)); }

cv::XmlNode ReadDocument(const std::string &path) {
  const std::string bytes = cvtest::ReadWhole(path);
  cv::XmlNode root;
  EXPECT_FALSE(bytes.empty()) << path;
  EXPECT_EQ(cv::ReadXmlTree(bytes.data(), static_cast<int>(bytes.size()), &root), 1) << bytes;
  return root;
}

// Null means either that there is no Maps element or that no Map in it carries this window's id.
const cv::XmlNode *FindMap(const cv::XmlNode &root, cv::FwObject window) {
  const cv::XmlNode *maps = root.Child("Maps");
  if (!maps) return nullptr;
  for (const cv::XmlNode *m : maps->Children("Map"))
    if (Attr(m, "name") == "Map" + Id(window)) return m;
  return nullptr;
}

// A missing element or attribute yields a marker such as "<no defaultMap>", so a failed comparison
// shows what was absent.
std::string Attr(const cv::XmlNode *node, const char *name) {
  if (!node) return "<no element>";
  const std::string *v = node->Attribute(name);
  return v ? *v : "<no " + std::string(name) + ">";
}

void CloseAll() {
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  cv::ClearErrors();
  cvtest::TakeShownMessages();
}

}  // namespace cwstest
