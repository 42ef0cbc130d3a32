// The password of an address's user ("http://user:secret@host/...") never reaches a
// message: the error stack masks the texts it is given, as the statement echo does.
#include <cctype>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"

namespace cv {

namespace {

const char kAddressPasswordMask[] = "****";

// Whether the letters just before the colon at `colon` are a web scheme standing alone
// ("http", "https", "ftp", "ftps"): a path made of an address has lost one of its slashes
// ("/data/http:/user:secret@host/x") and still holds the address's password.
bool WebSchemeBefore(const std::string &text, std::size_t colon) {
  std::size_t begin = colon;
  while (begin > 0 && std::isalpha(static_cast<unsigned char>(text[begin - 1]))) --begin;
  std::string scheme = text.substr(begin, colon - begin);
  for (char &c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "ftps";
}

}  // namespace

std::string MaskUrlPassword(const std::string &text) {
  if (text.find('@') == std::string::npos) return text;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(":/"); at != std::string::npos; at = text.find(":/", at + 1)) {
    std::size_t start = at + 2;
    if (start < text.size() && text[start] == '/') ++start;
    else if (!WebSchemeBefore(text, at)) continue;
    // The authority: up to the path, the query, the fragment or the end of the address.
    std::size_t end = start;
    while (end < text.size() && std::strchr("/?#\"' \t\r\n<>", text[end]) == nullptr) ++end;
    if (end == start) continue;
    const std::size_t sign = text.rfind('@', end - 1);
    if (sign == std::string::npos || sign < start) continue;
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos || colon >= sign) continue;  // a user without a password
    out.append(text, from, colon + 1 - from);
    out += kAddressPasswordMask;
    from = sign;
    at = sign;
  }
  if (from == 0) return text;
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace cv
