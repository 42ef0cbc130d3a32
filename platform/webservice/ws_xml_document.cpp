// Reading the clients' XML documents with entity declarations refused.
#include "platform/webservice/ws_xml_document.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>

namespace cvws {
namespace {

// Called for every <!ENTITY ...> of the document's internal subset, general or parameter:
// the document is marked and the parse stops there, before any entity is declared.
void RefuseEntityDeclaration(void *context, const xmlChar *, int, const xmlChar *, const xmlChar *, xmlChar *) {
  auto *ctxt = static_cast<xmlParserCtxt *>(context);
  ctxt->_private = ctxt;
  xmlStopParser(ctxt);
}

}  // namespace

xmlDoc *ReadXmlDocument(const char *data, std::size_t size, int options) {
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return nullptr;
  xmlParserCtxt *ctxt = xmlCreateMemoryParserCtxt(data, static_cast<int>(size));
  if (!ctxt) return nullptr;
  xmlCtxtUseOptions(ctxt, options | XML_PARSE_NONET);
  ctxt->_private = nullptr;
  if (ctxt->sax) ctxt->sax->entityDecl = RefuseEntityDeclaration;
  xmlParseDocument(ctxt);
  xmlDoc *doc = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  const bool sound = ctxt->wellFormed && ctxt->_private == nullptr && ctxt->sax;
  xmlFreeParserCtxt(ctxt);
  if (!sound && doc) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  return doc;
}

}  // namespace cvws
