// Bus names of DDE services and topics, and how a name designates a program.
#include <string>

#include "automation/dde/dde_layer.h"
#include "foundation/charset.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

// An element of a bus name: the text lower-cased in the system's code page and written in
// UTF-8, as every text on the bus is (so that another application finds the same name for
// "Caf\xe9" as this one), lower-case letters and digits kept, every other byte as _hh; a
// leading digit is written as a byte too (an element must not begin with one).
std::string Element(const std::string &system) {
  static const char kHex[] = "0123456789abcdef";
  std::string lowered = system;
  StringToLower(lowered.data());
  const std::string text = SystemToUtf8(lowered.c_str());
  std::string out;
  for (unsigned char c : text) {
    // ASCII letters only: the bytes of other characters are written as they are.
    const unsigned char lower = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
    const bool letter = lower >= 'a' && lower <= 'z';
    const bool digit = lower >= '0' && lower <= '9';
    if (letter || (digit && !out.empty())) {
      out += static_cast<char>(lower);
    } else {
      out += '_';
      out += kHex[lower >> 4];
      out += kHex[lower & 15];
    }
  }
  return out.empty() ? std::string("_") : out;
}

std::string FileName(const std::string &path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Stem(const std::string &file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

std::string DdeBusName(const std::string &service, const std::string &topic) {
  std::string name = "org.corvane.Dde." + Element(service) + "." + Element(Stem(FileName(topic)));
  // A bus name holds at most 255 characters.
  if (name.size() > 255) name.resize(255);
  return name;
}

bool DdeNameDesignates(const std::string &name, const std::string &path) {
  const std::string file = FileName(path);
  for (const std::string &candidate : {path, file, Stem(file)})
    if (StringsEqualNoCase(name.c_str(), candidate.c_str())) return true;
  return false;
}

}  // namespace cv
