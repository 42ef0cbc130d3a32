// The program's help as the user's guide made into HTML pages (guide_help.cpp).
#pragma once

#include <string>

namespace cv {

// The folder of the guide's pages beside the program, made absolute; false when the
// program has none.
bool FindGuideFolder(std::string *folder);
// The file: address of the page (and heading) of the help id in the guide of `folder`;
// the contents when `contents`, and for an id the table of topics does not hold.
std::string GuideTopicUrl(const std::string &folder, bool contents, unsigned id);
// Text percent-encoded but for the unreserved characters (and "/" when keepSlashes).
std::string EncodeUrlPart(const std::string &text, bool keepSlashes);

}  // namespace cv
