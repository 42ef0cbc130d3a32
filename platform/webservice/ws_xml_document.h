// Reading the XML documents the clients take in: servers' answers and the files that
// describe servers and requests. Such a document has no business declaring entities, and
// one that does is refused whole: an entity nest can swell a few hundred bytes into
// gigabytes, and an outside entity would open a file or an address the document chose.
#pragma once

#include <libxml/tree.h>

#include <cstddef>

namespace cvws {

// The document of data (size bytes) parsed with the libxml2 options given (XML_PARSE_NONET
// is always added), or null when it is not well formed, too large, or declares an entity.
// The caller frees it with xmlFreeDoc.
xmlDoc *ReadXmlDocument(const char *data, std::size_t size, int options);

}  // namespace cvws
