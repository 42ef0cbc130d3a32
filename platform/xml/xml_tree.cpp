// Documents built and read through libxml2's tree interface.
#include "platform/xml/xml_tree.h"
#include "platform/xml/xml_library.h"

#include <cstring>

namespace cv {

// Two independent halves share the libxml2 table. The writing half keeps a live libxml2 document
// behind XmlTree: NewXmlTree makes it, elements, attributes and text are added through XmlElement
// handles, XmlTreeToText serialises it and FreeXmlTree ends it. The reading half, ReadXmlTree,
// parses a text, copies it into XmlNode values with ReadNode and frees the document, so its result
// does not depend on the library. On the way out names are checked by GoodName and refused, while
// values are repaired by XmlSafe.
struct XmlTree {
  xmlDocPtr doc;
};

namespace {

const xmlChar *X(const char *text) { return reinterpret_cast<const xmlChar *>(text); }
// An XmlElement pointer is the libxml2 node pointer under another type. It belongs to the document
// and dangles once FreeXmlTree has run.
xmlNodePtr Node(XmlElement *e) { return reinterpret_cast<xmlNodePtr>(e); }

// The text with every character XML 1.0 cannot hold replaced by '?': control characters
// other than tab, line feed and carriage return, U+FFFE and U+FFFF, surrogates, and bytes
// that do not form UTF-8 (each such byte becomes one '?').
std::string XmlSafe(const char *text) {
  std::string out;
  if (!text) return out;
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  const std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      out += c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? static_cast<char>(c) : '?';
      ++i;
      continue;
    }
    // The lead byte gives the sequence length. 0x80 to 0xC1 (stray continuation bytes and overlong
    // two-byte leads) and anything above 0xF4 give 0, which marks the byte as bad.
    int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 ? 2 : 0;
    unsigned code = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    // A sequence cut off by the end of the text is bad, and this test also keeps the loop below
    // inside the string. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    bool good = length > 0 && i + static_cast<std::size_t>(length) <= n;
    for (int k = 1; good && k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) good = false;
      else code = (code << 6) | (p[i + k] & 0x3F);
    }
    if (good) {
      // Overlong forms and surrogates pass the bit pattern test and show only in the decoded
      // value: ED A0 80 decodes to 0xD800. Two-byte sequences need no such test, as a lead of C2
      // or more already gives at least 0x80.
      if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) || code >= 0xFFFE)) good = false;
      if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) good = false;
    }
    // Only one byte is skipped, so decoding resumes at the next one and a valid character after a
    // broken lead is kept. ED A0 80 comes out as three '?'.
    if (!good) {
      out += '?';
      ++i;
      continue;
    }
    out.append(text + i, static_cast<std::size_t>(length));
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Element and attribute names are ours, never outside text; anything but letters, digits,
// '_', '-' and '.' is refused so that a name cannot break the document.
bool GoodName(const char *name) {
  if (!name || !*name) return false;
  for (const char *p = name; *p; ++p) {
    const char c = *p;
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
    // Digits, '-' and '.' may not come first: "d2" passes, "2d" does not. A colon is refused too,
    // so prefixed names cannot be written.
    if (!letter && !(other && p != name)) return false;
  }
  return true;
}

void ReadNode(xmlNodePtr node, XmlNode *out) {
  out->name = reinterpret_cast<const char *>(node->name);
  for (xmlAttrPtr a = node->properties; a; a = a->next) {
    std::string value;
    // The value may be split over several child nodes, so their contents are joined.
    for (xmlNodePtr t = a->children; t; t = t->next)
      if (t->content) value += reinterpret_cast<const char *>(t->content);
    out->attributes.emplace_back(reinterpret_cast<const char *>(a->name), value);
  }
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) {
      out->children.emplace_back();
      // The reference from back() stays valid during the recursion, which appends only to the new
      // child's own vectors.
      ReadNode(c, &out->children.back());
    } else if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
      // Text on both sides of a child element runs together: "a<b/>c" gives "ac", and the child's
      // position within the text is lost.
      out->text += reinterpret_cast<const char *>(c->content);
    }
  }
}

}  // namespace

bool XmlTreeAvailable() { return XmlReady(); }

XmlTree *NewXmlTree(const char *rootName) {
  if (!GoodName(rootName) || !XmlReady()) return nullptr;
  Xml().xmlInitParser();
  xmlDocPtr doc = Xml().xmlNewDoc(X("1.0"));
  if (!doc) return nullptr;
  xmlNodePtr root = Xml().xmlNewDocNode(doc, nullptr, X(rootName), nullptr);
  if (!root) {
    Xml().xmlFreeDoc(doc);
    return nullptr;
  }
  // From here the document owns the root, so freeing the document is enough.
  Xml().xmlDocSetRootElement(doc, root);
  auto *tree = new (std::nothrow) XmlTree{doc};
  if (!tree) Xml().xmlFreeDoc(doc);
  return tree;
}

// Takes the address of the caller's pointer and nulls it, so a second call does nothing.
void FreeXmlTree(XmlTree **tree) {
  if (!tree || !*tree) return;
  if ((*tree)->doc) Xml().xmlFreeDoc((*tree)->doc);
  delete *tree;
  *tree = nullptr;
}

XmlElement *XmlTreeRoot(XmlTree *tree) {
  if (!tree || !tree->doc) return nullptr;
  return reinterpret_cast<XmlElement *>(Xml().xmlDocGetRootElement(tree->doc));
}

XmlElement *AddXmlElement(XmlElement *parent, const char *name) {
  if (!parent || !GoodName(name)) return nullptr;
  // The content is passed as null because xmlNewChild would interpret entity references in it;
  // AddXmlText adds raw text, which is escaped when the document is written.
  return reinterpret_cast<XmlElement *>(Xml().xmlNewChild(Node(parent), nullptr, X(name), nullptr));
}

int SetXmlAttribute(XmlElement *element, const char *name, const char *value) {
  if (!element || !GoodName(name)) return 0;
  // A null value becomes an empty string, so the attribute is still set, as name="".
  const std::string safe = XmlSafe(value);
  return Xml().xmlSetProp(Node(element), X(name), X(safe.c_str())) ? 1 : 0;
}

int AddXmlText(XmlElement *element, const char *text) {
  if (!element) return 0;
  const std::string safe = XmlSafe(text);
  Xml().xmlNodeAddContent(Node(element), X(safe.c_str()));
  return 1;
}

int XmlTreeToText(XmlTree *tree, std::string *out) {
  if (!tree || !tree->doc || !out) return 0;
  xmlChar *bytes = nullptr;
  int size = 0;
  // The library allocates the buffer and size counts its bytes. It is released on both paths
  // below, and *out changes only on success.
  Xml().xmlDocDumpFormatMemoryEnc(tree->doc, &bytes, &size, "UTF-8", 1);
  if (!bytes || size <= 0) {
    XmlFreeValue(bytes);
    return 0;
  }
  out->assign(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(size));
  XmlFreeValue(bytes);
  return 1;
}

// The returned pointer refers into this node and lasts only while its attributes are unchanged.
const std::string *XmlNode::Attribute(const char *attribute) const {
  for (const auto &a : attributes)
    if (a.first == attribute) return &a.second;
  return nullptr;
}

const XmlNode *XmlNode::Child(const char *child) const {
  for (const XmlNode &c : children)
    if (c.name == child) return &c;
  return nullptr;
}

std::vector<const XmlNode *> XmlNode::Children(const char *child) const {
  std::vector<const XmlNode *> out;
  for (const XmlNode &c : children)
    if (c.name == child) out.push_back(&c);
  return out;
}

int ReadXmlTree(const char *data, int size, XmlNode *root) {
  if (!root) return 0;
  *root = XmlNode{};
  if (!data || size <= 0 || !XmlReady()) return 0;
  Xml().xmlInitParser();
  // No network, no messages on standard error, entities left as references.
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc = Xml().xmlReadMemory(data, size, "document.xml", nullptr, kOptions);
  if (!doc) return 0;
  xmlNodePtr top = Xml().xmlDocGetRootElement(doc);
  // A document type declaration, even an empty one, leaves an internal subset on the document, and
  // the whole text is then refused with root still empty.
  const bool ok = top && !doc->intSubset && !doc->extSubset;
  if (ok) ReadNode(top, root);
  Xml().xmlFreeDoc(doc);
  return ok ? 1 : 0;
}

}  // namespace cv
