// The datum-conversion list on libxml2: the document is read once into plain entries and
// freed, so the list object holds no libxml2 state.
#include "platform/xml/ntinfo_list.h"
#include "platform/xml/xml_library.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace cv {

// A named namespace: NtInfoEntry, which a header declares, holds these.
namespace ntinfo_list_parts {

// The document is parsed once, copied into a vector of entries and freed; after that the accessors
// read only the vector. Both create calls end in Build, which passes the document to ReadDocument,
// and that reads the two sides of an entry through ReadSide, Whole and Number. A failed load still
// gives a list object, marked invalid and without entries, so it can be queried like any other.
// Entries are addressed by their position among the Conversion elements, and the accessors answer
// 0 for a null list or an index out of range.
struct Side {
  int datum = 0;  // 0: given by parameters
  int ellipsoid = 0;
  double translation[3] = {0, 0, 0};
  double tolerance[3] = {0, 0, 0};
};

}  // namespace ntinfo_list_parts

using namespace ntinfo_list_parts;

struct NtInfoEntry {
  bool enabled = false;
  std::string file;
  Side side[2];  // [0] target, [1] source
};

// A position in entries is the index the accessors take. The valid flag is separate from the
// count: a document with the right root and no Conversion gives a valid list of length 0.
struct NtInfoList {
  bool valid = false;
  std::vector<NtInfoEntry> entries;
};

namespace {

bool IsElement(const xmlNode *n, const char *name) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(n->name), name) == 0;
}

// The attribute's text, or empty when absent.
std::string Attribute(const xmlNode *n, const char *name) {
  // xmlGetProp returns an allocated copy, which has to go back through libxml2's own deallocator
  // once the text is in the std::string.
  xmlChar *v = Xml().xmlGetProp(n, reinterpret_cast<const xmlChar *>(name));
  if (!v) return std::string();
  std::string s(reinterpret_cast<const char *>(v));
  XmlFreeValue(v);
  return s;
}

// A finite number in the C locale's form (strtod would follow the process locale, whose
// decimal separator may be a comma); a missing attribute is 0, a bad one fails.
bool Number(const xmlNode *n, const char *name, double *out) {
  const std::string s = Attribute(n, name);
  *out = 0;
  if (s.empty()) return true;
  // The character set keeps out forms strtod would accept, such as "inf", "nan" and "0x10". It
  // holds no comma, so "0,5" fails whatever the locale.
  if (s.size() > 64 || s.find_first_not_of("+-.0123456789eE \t") != std::string::npos) return false;
  std::string c = s;
  const struct lconv *lc = std::localeconv();
  // Under a locale with a decimal comma "0.5" becomes "0,5" here; otherwise strtod would stop at
  // the point and read 0.
  if (lc && lc->decimal_point && lc->decimal_point[0] != '.') {
    for (char &ch : c)
      if (ch == '.') ch = lc->decimal_point[0];
  }
  char *end = nullptr;
  const double v = std::strtod(c.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Text left after the number and its trailing blanks fails, as in "1.5 2". "1e999" overflows to
  // infinity and is stopped by isfinite. In both cases *out stays 0.
  if (!end || *end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// The range is tested on the double, before a cast that would be undefined for a value int cannot
// hold. "62" and "62.0" both give 62, while 62.5 differs from its floor and fails. On failure *out
// is left as it was.
bool Whole(const xmlNode *n, const char *name, int low, int high, int *out) {
  double v = 0;
  if (!Number(n, name, &v) || v != std::floor(v) || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ReadSide(const xmlNode *n, Side *side) {
  static const char *const kT[3] = {"dx", "dy", "dz"};
  static const char *const kTol[3] = {"dxTolerance", "dyTolerance", "dzTolerance"};
  if (!Whole(n, "datum", 0, 9999, &side->datum) || !Whole(n, "ellipsoid", 0, 255, &side->ellipsoid)) return false;
  for (int k = 0; k < 3; ++k)
    if (!Number(n, kT[k], &side->translation[k]) || !Number(n, kTol[k], &side->tolerance[k])) return false;
  return true;
}

void ReadDocument(xmlDoc *doc, const char *rootName, NtInfoList *list) {
  const xmlNode *root = doc ? Xml().xmlDocGetRootElement(doc) : nullptr;
  if (!root || !rootName || !IsElement(root, rootName)) return;
  for (const xmlNode *c = root->children; c; c = c->next) {
    if (!IsElement(c, "Conversion")) continue;
    NtInfoEntry e;
    const std::string enabled = Attribute(c, "enabled");
    // The comparison is exact: "TRUE", "yes" or a missing attribute leaves the entry disabled.
    e.enabled = enabled == "1" || enabled == "true";
    e.file = Attribute(c, "file");
    bool ok = true, seen[2] = {false, false};
    for (const xmlNode *s = c->children; s && ok; s = s->next) {
      const int which = IsElement(s, "Source") ? 1 : IsElement(s, "Target") ? 0 : -1;
      if (which < 0) continue;
      // A second Source or Target fails the entry without being read, so the first one's values
      // stay. Any failure also ends the loop over the children.
      ok = !seen[which] && ReadSide(s, &e.side[which]);
      seen[which] = true;
    }
    // An entry without both sides, or with a value that is no number, is kept disabled so
    // that the positions of the others do not move.
    if (!ok || !seen[0] || !seen[1]) e.enabled = false;
    list->entries.push_back(std::move(e));
    // The list is cut at 10000 entries and still counts as valid.
    if (list->entries.size() >= 10000) break;
  }
  list->valid = true;
}

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

// Takes ownership of doc, which may be null, and frees it even when the list itself could not be
// allocated.
NtInfoList *Build(xmlDoc *doc, const char *rootName) {
  NtInfoList *list = new (std::nothrow) NtInfoList;
  if (list) {
    try {
      ReadDocument(doc, rootName, list);
    } catch (const std::bad_alloc &) {
      // Running out of memory halfway drops the entries already read, so a partial list is never
      // handed out.
      list->valid = false;
      list->entries.clear();
    }
  }
  if (doc) Xml().xmlFreeDoc(doc);
  return list;
}

const Side *SideOf(const NtInfoList *list, int index, int source) {
  if (!list || index < 0 || index >= static_cast<int>(list->entries.size())) return nullptr;
  return &list->entries[static_cast<std::size_t>(index)].side[source ? 1 : 0];
}

}  // namespace

// Without libxml2 a list reads as an unreadable file does: an invalid list.
NtInfoList *CreateNtInfoList(const char *path, const char *rootName) {
  if (!XmlReady()) return Build(nullptr, rootName);
  Xml().xmlInitParser();
  return Build(path ? Xml().xmlReadFile(path, nullptr, kParseOptions) : nullptr, rootName);
}

NtInfoList *CreateNtInfoListFromMemory(const char *data, int size, const char *rootName) {
  if (!XmlReady()) return Build(nullptr, rootName);
  Xml().xmlInitParser();
  return Build(data && size > 0 ? Xml().xmlReadMemory(data, size, "list.xml", nullptr, kParseOptions) : nullptr,
               rootName);
}

void DestroyNtInfoList(NtInfoList *list) { delete list; }

int NtInfoListIsValid(const NtInfoList *list) { return list && list->valid ? 1 : 0; }

int NtInfoListCount(const NtInfoList *list) { return list ? static_cast<int>(list->entries.size()) : 0; }

int NtInfoGridFile(const NtInfoList *list, int index, char *buffer, int size) {
  if (!list || !buffer || size <= 0 || index < 0 || index >= NtInfoListCount(list)) return 0;
  const std::string &f = list->entries[static_cast<std::size_t>(index)].file;
  // The name needs room for its terminating zero: "ntv20.gsb" has 9 characters and fits a buffer
  // of 10, not of 9. A name that does not fit is refused rather than cut, and buffer is left
  // untouched.
  if (f.empty() || f.size() >= static_cast<std::size_t>(size) || f.find('\0') != std::string::npos) return 0;
  std::memcpy(buffer, f.c_str(), f.size() + 1);
  return 1;
}

int NtInfoEnabled(const NtInfoList *list, int index) {
  if (!list || index < 0 || index >= NtInfoListCount(list)) return 0;
  return list->entries[static_cast<std::size_t>(index)].enabled ? 1 : 0;
}

int NtInfoDatumNumber(const NtInfoList *list, int index, int source, int *number) {
  const Side *s = SideOf(list, index, source);
  // Datum 0 means the side is given by ellipsoid and translations, so it answers 0 just as a bad
  // index does, and *number is not written.
  if (!s || s->datum == 0) return 0;
  if (number) *number = s->datum;
  return 1;
}

int NtInfoEllipsoid(const NtInfoList *list, int index, int source) {
  const Side *s = SideOf(list, index, source);
  return s ? s->ellipsoid : 0;
}

// A result of 0.0 can be a real zero, a missing attribute, or an index or which out of range; the
// caller cannot tell them apart.
double NtInfoTranslation(const NtInfoList *list, int index, int source, int which) {
  const Side *s = SideOf(list, index, source);
  return s && which >= 0 && which < 3 ? s->translation[which] : 0.0;
}

double NtInfoTolerance(const NtInfoList *list, int index, int source, int which) {
  const Side *s = SideOf(list, index, source);
  return s && which >= 0 && which < 3 ? s->tolerance[which] : 0.0;
}

}  // namespace cv
