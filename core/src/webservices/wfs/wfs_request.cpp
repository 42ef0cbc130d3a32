// The request file of a WFS table: one WfsRequest element whose attributes hold the request.
#include "webservices/wfs/wfs_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/charset.h"

namespace cv {

namespace {

std::string Escape(const std::string &s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      default: out += c;
    }
  }
  return out;
}

bool Unescape(const std::string &s, std::string *out) {
  out->clear();
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k] != '&') {
      *out += s[k];
      continue;
    }
    const auto end = s.find(';', k);
    if (end == std::string::npos) return false;
    const std::string e = s.substr(k + 1, end - k - 1);
    if (e == "amp") *out += '&';
    else if (e == "lt") *out += '<';
    else if (e == "gt") *out += '>';
    else if (e == "quot") *out += '"';
    else if (e == "apos") *out += '\'';
    else if (e == "#9") *out += '\t';
    else if (e == "#10") *out += '\n';
    else return false;
    k = end;
  }
  return true;
}

bool IsNameCharacter(char c, bool first) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalpha(u) || c == '_' || c == ':' || (!first && (std::isdigit(u) || c == '-' || c == '.'));
}

// The element's attributes (the text after its name, up to "/>"), read one after the other:
// name="value" pairs apart by white space. False for anything else between them, a name
// given twice, or a value holding an entity this file never has: a damaged file is refused
// whole, never read in part (a filter row dropped would fetch every feature). Read here
// rather than by the XML reader: older files keep their texts in the system's character
// set as they were written, which is not the UTF-8 a parser demands.
bool ReadAttributes(const std::string &element, std::map<std::string, std::string> *out) {
  out->clear();
  std::size_t k = 0;
  for (;;) {
    const std::size_t gap = k;
    while (k < element.size() && std::isspace(static_cast<unsigned char>(element[k]))) ++k;
    if (k == element.size()) return true;
    if (k == gap && gap != 0) return false;  // a value runs into the next name
    const std::size_t name = k;
    while (k < element.size() && IsNameCharacter(element[k], k == name)) ++k;
    if (k == name || k + 1 >= element.size() || element[k] != '=' || element[k + 1] != '"') return false;
    const std::string key = element.substr(name, k - name);
    const std::size_t start = k + 2;
    const std::size_t end = element.find('"', start);
    std::string value;
    if (end == std::string::npos || !Unescape(element.substr(start, end - start), &value)) return false;
    if (!out->emplace(key, std::move(value)).second) return false;
    k = end + 1;
  }
}

// The attribute's value; false when the element has none of that name.
bool Attribute(const std::map<std::string, std::string> &attributes, const char *name, std::string *value) {
  const auto it = attributes.find(name);
  if (it == attributes.end()) return false;
  *value = it->second;
  return true;
}

}  // namespace

std::string FormatWfsRequest(const WfsRequest &r) {
  std::ostringstream o;
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WfsRequest server=\"" << Escape(r.server) << "\" version=\""
    << Escape(r.version) << "\" typeName=\"" << Escape(r.typeName) << "\" srsName=\"" << Escape(r.srsName)
    << "\" maxFeatures=\"" << r.maxFeatures << "\"";
  if (!r.geometryName.empty()) o << " geometryName=\"" << Escape(r.geometryName) << "\"";
  if (r.hasBbox) {
    char b[160];
    std::snprintf(b, sizeof b, "%.17g,%.17g,%.17g,%.17g", r.bbox[0], r.bbox[1], r.bbox[2], r.bbox[3]);
    o << " bbox=\"" << b << "\"";
  }
  if (!r.coordSys.empty()) o << " coordSys=\"" << Escape(r.coordSys) << "\"";
  if (!r.styles.empty()) o << " styles=\"" << Escape(r.styles) << "\"";
  if (!r.properties.empty()) {
    std::string names;
    for (const std::string &n : r.properties) names += n + "\n";
    o << " properties=\"" << Escape(names) << "\"";
  }
  if (!r.filters.empty()) {
    std::string rows;
    for (const WfsFilterRow &f : r.filters) rows += f.property + "\t" + f.op + "\t" + f.value + "\n";
    o << " filter=\"" << Escape(rows) << "\"";
  }
  o << "/>\n";
  // In the UTF-8 the file declares, for any reader; a text of the system set that has no
  // UTF-8 form to come back from stays as it is (which this program's reader takes too).
  const std::string text = o.str();
  const std::string utf8 = SystemToUtf8(text.c_str());
  return Utf8ToSystem(utf8.c_str()) == text ? utf8 : text;
}

bool ParseWfsRequest(const std::string &file, WfsRequest *out) {
  // A NUL byte is no character of any XML text: a file holding one is damaged (its text
  // read into the system set would stop there, and a value holding one be written cut).
  if (file.find('\0') != std::string::npos) return false;
  // A file in the UTF-8 it declares (well-formed and beyond ASCII, which no text of a
  // single-byte set is by chance) is read into the system set, the set every user of the
  // request works in; one of the system set's bytes (as older files hold) as it is.
  const std::string text =
      Utf8TextKind(file.data(), file.size()) == 1 ? Utf8ToSystem(file.c_str()) : file;
  const auto start = text.find("<WfsRequest ");
  if (start == std::string::npos) return false;
  const auto end = text.find("/>", start);
  if (end == std::string::npos) return false;
  std::map<std::string, std::string> e;
  const std::size_t names = start + std::strlen("<WfsRequest");
  if (!ReadAttributes(text.substr(names, end - names), &e)) return false;
  WfsRequest r;
  std::string n;
  if (!Attribute(e, "server", &r.server) || r.server.empty()) return false;
  if (!Attribute(e, "typeName", &r.typeName) || r.typeName.empty()) return false;
  Attribute(e, "version", &r.version);
  if (r.version.empty()) r.version = "1.0.0";
  Attribute(e, "srsName", &r.srsName);
  Attribute(e, "geometryName", &r.geometryName);
  Attribute(e, "coordSys", &r.coordSys);
  Attribute(e, "styles", &r.styles);
  if (r.styles.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  if (Attribute(e, "properties", &n)) {
    std::istringstream in(n);
    std::string line;
    while (std::getline(in, line))
      if (!line.empty()) r.properties.push_back(line);
  }
  if (Attribute(e, "filter", &n)) {
    std::istringstream in(n);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      const auto t1 = line.find('\t');
      const auto t2 = t1 == std::string::npos ? std::string::npos : line.find('\t', t1 + 1);
      if (t2 == std::string::npos) return false;
      r.filters.push_back(WfsFilterRow{line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
    }
  }
  if (Attribute(e, "maxFeatures", &n)) {
    char *stop = nullptr;
    const long v = std::strtol(n.c_str(), &stop, 10);
    if (*stop || v < 0 || v > 2147483647L) return false;
    r.maxFeatures = static_cast<int>(v);
  }
  if (Attribute(e, "bbox", &n)) {
    const char *p = n.c_str();
    for (int k = 0; k < 4; ++k) {
      char *stop = nullptr;
      r.bbox[k] = std::strtod(p, &stop);
      if (stop == p || (k < 3 && *stop != ',') || (k == 3 && *stop)) return false;
      p = stop + 1;
    }
    r.hasBbox = true;
  }
  *out = r;
  return true;
}

bool ReadWfsRequest(const char *path, WfsRequest *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  return ParseWfsRequest(s.str(), out);
}

bool WriteWfsRequest(const char *path, const WfsRequest &request) {
  const std::string text = FormatWfsRequest(request);
  const std::string temp = std::string(path) + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

int WfsSrsCode(const std::string &srs) {
  const auto epsg = srs.find("EPSG");
  if (epsg == std::string::npos) return 0;
  const auto end = srs.find_last_not_of("0123456789");
  if (end == std::string::npos || end + 1 >= srs.size() || end < epsg) return 0;
  const long code = std::strtol(srs.c_str() + end + 1, nullptr, 10);
  return code > 0 && code < 1000000 ? static_cast<int>(code) : 0;
}

std::string WfsSettingsRequestPath(const std::string &tabPath) {
  const std::filesystem::path tab(tabPath);
  return (tab.parent_path() / (".wfs-settings-" + tab.stem().string() + ".xml")).string();
}

void RemoveWfsSettingsLeftover(const std::string &tabPath) {
  std::error_code ec;
  const std::string leftover = WfsSettingsRequestPath(tabPath);
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(leftover, ec))) std::filesystem::remove(leftover, ec);
}

}  // namespace cv
