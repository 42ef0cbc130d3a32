// XML documents built element by element and serialised whole (libxml2 underneath), and
// documents read back into plain nodes.
//
// Names and values are UTF-8. Characters XML cannot carry (control characters other than
// tab, line feed and carriage return, and bytes that are no UTF-8) are written as '?', so
// a document written here is always well-formed. The reader never reaches the network,
// never loads or expands a document type definition (a document that declares one is
// refused), and keeps entity references of the document unexpanded.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cv {

struct XmlTree;      // a document being built
struct XmlElement;   // an element of it, owned by its document

// Whether documents can be built and read (libxml2 opens).
bool XmlTreeAvailable();
// A new document with its root element; null when libxml2 cannot be opened or memory fails.
XmlTree *NewXmlTree(const char *rootName);
void FreeXmlTree(XmlTree **tree);
XmlElement *XmlTreeRoot(XmlTree *tree);
// A new last child of parent; null on failure.
XmlElement *AddXmlElement(XmlElement *parent, const char *name);
// Sets (or replaces) an attribute; 1 done.
int SetXmlAttribute(XmlElement *element, const char *name, const char *value);
// Appends character data to the element; 1 done.
int AddXmlText(XmlElement *element, const char *text);
// The whole document, indented, with its UTF-8 declaration; 1 done.
int XmlTreeToText(XmlTree *tree, std::string *out);

// A document read back.
struct XmlNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  std::string text;                                             // character data, joined
  std::vector<XmlNode> children;                                // elements only
  // The attribute's value, or null when the element has none of that name.
  const std::string *Attribute(const char *attribute) const;
  // The first child element of that name, or null.
  const XmlNode *Child(const char *child) const;
  // Every child element of that name, in order.
  std::vector<const XmlNode *> Children(const char *child) const;
};
// 1 with the root element when the text is a well-formed document without a document
// type declaration; 0 otherwise (root left empty).
int ReadXmlTree(const char *data, int size, XmlNode *root);

}  // namespace cv
