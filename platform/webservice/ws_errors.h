// The library's error store: every failing operation leaves (code, text 1, text 2) here
// until the program reads them with RetrieveErrors.
#pragma once

#include <string>

namespace cvws {

void StoreError(int code, const std::string &text1, const std::string &text2);

}  // namespace cvws
