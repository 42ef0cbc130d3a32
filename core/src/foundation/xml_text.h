// Texts written into XML documents of our own making (desktop type files, WFS transactions).
#pragma once

#include <string>

namespace cv {

// The text with the characters XML gives a meaning ("&", "<", ">" and '"') written as
// their entity references, fit for element content and for quoted attribute values.
std::string XmlEscaped(const std::string &text);

}  // namespace cv
