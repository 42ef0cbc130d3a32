// libxml2, opened on first use (platform/deferred_libraries): the NTv2 grid list, the
// workgroup file and the XML documents of map windows, which few sessions read or write.
// The layer's entries check XmlReady() and fail as for an unreadable file when the library
// cannot be opened.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

#define CV_XML_FUNCTIONS(X) \
  X(xmlCreatePushParserCtxt) X(xmlCtxtUseOptions) X(xmlDocGetRootElement) X(xmlFreeDoc) \
  X(xmlFreeParserCtxt) X(xmlGetPredefinedEntity) X(xmlGetProp) X(xmlInitParser) \
  X(xmlParseChunk) X(xmlReadFile) X(xmlReadMemory) \
  X(xmlNewDoc) X(xmlNewDocNode) X(xmlDocSetRootElement) X(xmlNewChild) X(xmlSetProp) \
  X(xmlNodeAddContent) X(xmlDocDumpFormatMemoryEnc) X(xmlNodeGetContent)
CV_DEFERRED_FUNCTIONS(XmlFunctions, CV_XML_FUNCTIONS);

extern DeferredTable<XmlFunctions> xmlLibrary;

// True when libxml2 can be used (opening it on the first call).
inline bool XmlReady() { return xmlLibrary.Ready(); }
inline const XmlFunctions &Xml() { return xmlLibrary.Get(); }
// Frees what the library allocated (a property's value) with libxml2's own deallocator,
// which the library keeps in a variable rather than a function.
void XmlFreeValue(void *value);

}  // namespace cv
