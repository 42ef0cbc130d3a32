// Helpers of the CWS tests: statements run as typed, fixture tables copied and opened,
// documents read back.
#pragma once

#include <string>

#include "windows/map/map_window.h"
#include "statement_support.h"
#include "platform/xml/xml_tree.h"

namespace cwstest {

using cvtest::RunStatement;
// Copies us/states and world/places into a fresh folder and opens them; the folder.
std::string OpenStatesAndPlaces(const std::string &name);
// The front map window, its record and its id as statement text.
cv::FwObject FrontMap();
std::string Id(cv::FwObject window);
// Reads a written document; fails the test when it is not well-formed.
cv::XmlNode ReadDocument(const std::string &path);
// The Map element of the document named "Map<id>".
const cv::XmlNode *FindMap(const cv::XmlNode &root, cv::FwObject window);
std::string Attr(const cv::XmlNode *node, const char *name);
void CloseAll();

}  // namespace cwstest
