// The value of the first attribute of an XML document's root element, in the order the
// start tag writes them (a namespace declaration counts as an attribute), read with
// libxml2. The installation's "mode.xml" names the workgroup folder this way.
//
// The document must be well-formed as a whole. Character references and the predefined
// entities are replaced; no document type definition is loaded, nothing is fetched from
// the network, and entities declared in the document are not expanded.
#pragma once

#include <string>

namespace cv {

// 1 with the value (UTF-8, may be empty) when the document is well-formed and its root
// element has an attribute; 0 otherwise (value left empty).
int ReadRootFirstAttribute(const char *data, int size, std::string *value);
// The same for a file; 0 when it cannot be read.
int ReadRootFirstAttributeFile(const char *path, std::string *value);

}  // namespace cv
