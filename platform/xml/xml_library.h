// libxml2, opened on first use (platform/deferred_libraries): only the NTv2 grid list is
// XML, and few sessions read it. The layer's entries check XmlReady() and fail as for an
// unreadable file when the library cannot be opened.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

#define CV_XML_FUNCTIONS(X) \
  X(xmlCreatePushParserCtxt) X(xmlCtxtUseOptions) X(xmlDocGetRootElement) X(xmlFreeDoc) \
  X(xmlFreeParserCtxt) X(xmlGetPredefinedEntity) X(xmlGetProp) X(xmlInitParser) \
  X(xmlParseChunk) X(xmlReadFile) X(xmlReadMemory)
CV_DEFERRED_FUNCTIONS(XmlFunctions, CV_XML_FUNCTIONS);

extern DeferredTable<XmlFunctions> xmlLibrary;

// True when libxml2 can be used (opening it on the first call).
inline bool XmlReady() { return xmlLibrary.Ready(); }
inline const XmlFunctions &Xml() { return xmlLibrary.Get(); }
// Frees what the library allocated (a property's value) with libxml2's own deallocator,
// which the library keeps in a variable rather than a function.
void XmlFreeValue(void *value);

}  // namespace cv
