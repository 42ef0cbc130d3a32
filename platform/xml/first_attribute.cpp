// The root element's first attribute through libxml2's first-generation event interface:
// it hands the start tag's attributes over as one list in the order they are written,
// namespace declarations among them, which the tree and reader interfaces do not keep.
#include "platform/xml/first_attribute.h"
#include "platform/xml/xml_library.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace cv {

namespace {

struct FirstAttribute {
  bool seenRoot = false;
  bool hasAttribute = false;
  std::string value;
};

void OnStartElement(void *context, const xmlChar *, const xmlChar **attributes) {
  auto *state = static_cast<FirstAttribute *>(context);
  if (!state || state->seenRoot) return;
  state->seenRoot = true;
  if (attributes && attributes[0]) {
    state->hasAttribute = true;
    state->value = attributes[1] ? reinterpret_cast<const char *>(attributes[1]) : "";
  }
}

// Entities declared in the document stay unexpanded: a reference to one is no character
// data the value could hold.
xmlEntityPtr NoDeclaredEntity(void *, const xmlChar *name) { return Xml().xmlGetPredefinedEntity(name); }

// References are replaced in the value (the entity lookup above answers only the
// predefined ones, so nothing else can be replaced or fetched).
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT;

}  // namespace

int ReadRootFirstAttribute(const char *data, int size, std::string *value) {
  if (value) value->clear();
  if (!data || size <= 0 || !value || !XmlReady()) return 0;
  Xml().xmlInitParser();
  // Only the two callbacks below: no tree is built, no declaration is kept, and the
  // callbacks get our own record (never the parser's context, through which the parser
  // would look up declared entities itself).
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.initialized = 1;
  handler.startElement = OnStartElement;
  handler.getEntity = NoDeclaredEntity;
  FirstAttribute state;
  xmlParserCtxtPtr ctxt = Xml().xmlCreatePushParserCtxt(&handler, &state, nullptr, 0, "mode.xml");
  if (!ctxt) return 0;
  Xml().xmlCtxtUseOptions(ctxt, kOptions);
  Xml().xmlParseChunk(ctxt, data, size, 1);
  const bool wellFormed = ctxt->wellFormed != 0;
  if (ctxt->myDoc) {
    Xml().xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
  }
  Xml().xmlFreeParserCtxt(ctxt);
  if (!wellFormed || !state.seenRoot || !state.hasAttribute) return 0;
  *value = state.value;
  return 1;
}

int ReadRootFirstAttributeFile(const char *path, std::string *value) {
  if (value) value->clear();
  if (!path || !value) return 0;
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return 0;
  std::vector<char> bytes;
  char chunk[4096];
  std::size_t n;
  // A workgroup file is a line or two; anything beyond a megabyte is no such file.
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= (1u << 20))
    bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  if (bytes.empty() || bytes.size() > (1u << 20)) return 0;
  return ReadRootFirstAttribute(bytes.data(), static_cast<int>(bytes.size()), value);
}

}  // namespace cv
