// libxml2 of the process, opened by its soname on first use.
#include "platform/xml/xml_library.h"

namespace cv {

constinit DeferredTable<XmlFunctions> xmlLibrary(CV_XML_SONAME);

void XmlFreeValue(void *value) {
  if (!value) return;
  // The deallocator is a variable of the library (xmlFree), read where the library keeps
  // it: the library is open, as whatever allocated the value was called through it.
  static xmlFreeFunc *freeFunction = reinterpret_cast<xmlFreeFunc *>(xmlLibrary.Variable("xmlFree"));
  if (freeFunction && *freeFunction) (*freeFunction)(value);
}

}  // namespace cv
