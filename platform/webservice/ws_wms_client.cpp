// The WMS client of the web-service library: servers read from their capabilities and kept
// by address, the server list (a small XML file of ours), requests and their GetMap and
// GetFeatureInfo exchanges. Every failure stores an error (code, text 1, text 2) and
// returns null or 0.
#include "platform/webservice/web_service_abi.h"

#include <libxml/parser.h>
#include "platform/webservice/ws_xml_document.h"
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/webservice/ws_http.h"
#include "platform/webservice/ws_errors.h"
#include "platform/webservice/ws_wms_capabilities.h"
#include "platform/webservice/ws_wms_request.h"

namespace cvws {

namespace {

// One row of the server list. The five numbers are only carried from file to caller and back,
// never interpreted here; -1 stands for a number that was not given.
struct WmsServerEntryData {
  std::string name, address;
  std::int32_t numbers[5] = {-1, -1, -1, -1, -1};
};

// Named ahead of its definition because a server points back to its client while the client owns
// its servers.
struct WmsClient;

// A server whose capabilities were read. The client's map owns it through a unique_ptr, so its
// place in memory does not change and it can serve as a handle; layer handles point into caps and
// live exactly as long. The client pointer is not owning and is handed on to requests made from
// this server.
struct WmsServer {
  WmsClient *client = nullptr;
  std::string address;
  WmsCapabilities caps;
};

// Owns every connected server and the editable server list, two collections that do not depend on
// each other: connecting adds no row, and removing a row disconnects nothing. ClientBase brings
// the HTTP settings that the exchanges use.
struct WmsClient : ClientBase {
  WmsClient() : ClientBase(ClientKind::kWms) {}
  std::string listFile;
  std::vector<std::string> preferredFormats;
  // Keyed by the address exactly as the caller wrote it, so two spellings of one address give two
  // servers.
  std::map<std::string, std::unique_ptr<WmsServer>> servers;
  std::vector<WmsServerEntryData> list;
  // An index into list, or -1 for none. Whatever removes or reorders rows has to adjust it, as
  // WMS_ServerList_Remove does.
  int defaultEntry = -1;
};

// A request holds copies of the server's and layers' data, so it needs neither of them once built.
// Only the client pointer refers outside; it may be null, and then the exchanges run with default
// HTTP settings. A client that is set must still exist when an exchange starts.
struct WmsRequest {
  WmsClient *client = nullptr;
  WmsRequestData data;
};

// Returns the full length without the terminating zero, however little was copied. A caller can
// pass a null buffer to learn the length, then come back with length + 1 bytes. For example
// "EPSG:4326" into a buffer of 5 stores "EPSG" and returns 9.
std::int32_t CopyText(const std::string &s, char *buffer, std::int32_t size) {
  if (buffer && size > 0) {
    // The test above keeps size at 1 or more; with 0 the subtraction would give -1 and the cast
    // would turn it into a huge count.
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
  }
  return static_cast<std::int32_t>(s.size());
}

// Reads in binary mode so that the bytes arrive unchanged. An empty file is a success with empty
// text; false means the file could not be opened or reading it broke off.
bool ReadFile(const char *path, std::string *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return !in.bad();
}

// Writes the whole text through a temporary file renamed over the path; a durable file (a
// description, the server list) reaches the disk before it replaces the old one, a
// temporary image need not.
bool WriteFileWhole(const std::string &path, const std::string &data, bool durable = true) {
  // The temporary file lies beside the target, hence on the same file system, where rename can
  // replace the old file in one step. A reader sees the old text or the new one, never half of it.
  const std::string temp = path + ".part";
  FILE *f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  // The results are collected rather than returned at once, so that the file is closed on every
  // path.
  const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const bool flushed = std::fflush(f) == 0 && (!durable || fsync(fileno(f)) == 0);
  // The order matters: fclose runs first in any case and may itself report a late write error, and
  // rename is reached only when all before it succeeded. On failure the old file is still in place
  // and only the temporary one is removed.
  if (std::fclose(f) != 0 || !written || !flushed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Adds the separator that the address still lacks: "wms" gets "?", "wms?map=a" gets "&", and
// "wms?" or "wms?map=a&" gets none. Parameters that are already part of the address are kept.
std::string CapabilitiesAddress(const std::string &address, const char *version) {
  std::string a = address;
  const char last = a.empty() ? 0 : a.back();
  if (last != '?' && last != '&') a += a.find('?') == std::string::npos ? "?" : "&";
  return a + "SERVICE=WMS&REQUEST=GetCapabilities&VERSION=" + version;
}

// An answer that is a service exception stores its text and is refused.
bool RefuseException(const std::string &address, const HttpAnswer &answer) {
  const std::string text = ServiceExceptionText(answer.body.data(), answer.body.size());
  if (text.empty()) return false;
  StoreError(CV_WS_ERR_WMS_EXCEPTION, address, text);
  return true;
}

// One exchange; a server that refuses with a service exception (whatever the HTTP status)
// has its text stored as well.
bool Fetch(const HttpSettings &settings, const std::string &address, const std::string &url, HttpAnswer *answer) {
  // A completed exchange is not yet a success, since servers may send an exception report with an
  // ordinary HTTP status.
  if (HttpGet(settings, url, *answer)) return !RefuseException(address, *answer);
  // The result is not needed, as the exchange has failed either way; the call is made to store the
  // exception's text if the body holds one.
  if (!answer->body.empty()) RefuseException(address, *answer);
  return false;
}

// Capabilities are read once per address and client: a known address returns the same server
// without any exchange. Only a server whose document was parsed enters the map, so a failed
// attempt leaves nothing behind and the next call tries again.
WmsServer *Connect(WmsClient *client, const std::string &address) {
  auto found = client->servers.find(address);
  if (found != client->servers.end()) return found->second.get();
  auto server = std::make_unique<WmsServer>();
  server->address = address;
  server->client = client;
  // 1.3.0 first; a server that only speaks 1.1.1 answers with its own version anyway.
  HttpAnswer answer;
  if (!HttpGet(client->http, CapabilitiesAddress(address, "1.3.0"), answer)) {
    if (!answer.body.empty()) RefuseException(address, answer);
    return nullptr;
  }
  std::string error;
  bool exception = false;
  if (!ParseWmsCapabilities(answer.body.data(), answer.body.size(), &server->caps, &error, &exception)) {
    StoreError(exception ? CV_WS_ERR_WMS_EXCEPTION : CV_WS_ERR_WMS_CAPABILITIES, address, error);
    return nullptr;
  }
  // Taken before the move below empties the unique_ptr; the object itself stays where it is, so
  // the pointer remains valid.
  WmsServer *raw = server.get();
  client->servers[address] = std::move(server);
  return raw;
}

// Appends the rows of the list file to the client's list. Having no file name or no readable file
// counts as an empty list and returns true; false means that the content is not XML with a
// WmsServers root.
bool ReadList(WmsClient *client) {
  std::string text;
  if (client->listFile.empty() || !ReadFile(client->listFile.c_str(), &text)) return true;
  // The options keep libxml2 from fetching anything over the network and from printing its
  // messages.
  xmlDocPtr doc = cvws::ReadXmlDocument(text.data(), text.size(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const xmlNode *root = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!root || std::strcmp(reinterpret_cast<const char *>(root->name), "WmsServers") != 0) {
    // Also reached with a null document, which xmlFreeDoc accepts.
    xmlFreeDoc(doc);
    return false;
  }
  // A missing attribute and an empty one both give an empty text. xmlGetProp returns an allocated
  // copy, which has to be freed here.
  auto attr = [](const xmlNode *n, const char *name) {
    xmlChar *v = xmlGetProp(n, reinterpret_cast<const xmlChar *>(name));
    std::string s = v ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return s;
  };
  for (const xmlNode *c = root->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char *>(c->name), "Server") != 0) continue;
    WmsServerEntryData e;
    e.name = attr(c, "name");
    e.address = attr(c, "address");
    // Dropped before the default index is taken, so that index counts kept rows only.
    if (e.address.empty()) continue;
    std::istringstream numbers(attr(c, "numbers"));
    // After the first piece that is not a number the stream stays failed, so the rest become -1
    // too: "3 7 x 5 9" gives 3, 7, -1, -1, -1.
    for (auto &v : e.numbers)
      if (!(numbers >> v)) v = -1;
    // The size before push_back is the index this row is about to get. If several rows are marked,
    // the last one wins.
    if (attr(c, "default") == "1") client->defaultEntry = static_cast<int>(client->list.size());
    client->list.push_back(e);
  }
  xmlFreeDoc(doc);
  return true;
}

// Makes a text fit for a double-quoted XML attribute, the only place where the server list puts
// one; ">" and the apostrophe may stand there as they are.
std::string Escape(const std::string &s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Ignores case over the whole address, so the list treats two rows that differ only in case as the
// same server. Connect compares exactly instead.
bool SameAddress(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The handles of the C interface are plain void pointers. These casts check nothing: null stays
// null, and the caller has to pass a handle of the matching kind.
WmsClient *AsClient(void *p) { return static_cast<WmsClient *>(p); }
WmsServer *AsServer(void *p) { return static_cast<WmsServer *>(p); }
WmsLayerInfo *AsLayer(void *p) { return static_cast<WmsLayerInfo *>(p); }
WmsRequest *AsRequest(void *p) { return static_cast<WmsRequest *>(p); }

// Refuses a null client as well as an index out of range, and so also the -1 that means no
// default.
bool ValidIndex(const WmsClient *c, std::int32_t i) { return c && i >= 0 && i < static_cast<std::int32_t>(c->list.size()); }

}  // namespace

}  // namespace cvws

using namespace cvws;

extern "C" {

// Null texts count as empty ones. Without a support file the client works, but its server list
// starts empty and cannot be saved.
void *WMSClient_Create(const char *supportFile, const char *imageFormats) {
  auto *client = new (std::nothrow) WmsClient();
  if (!client) {
    StoreError(CV_WS_ERR_NO_MEMORY, "", "");
    return nullptr;
  }
  client->listFile = supportFile ? supportFile : "";
  client->supportFile = client->listFile;
  std::istringstream formats(imageFormats ? imageFormats : "");
  for (std::string f; std::getline(formats, f, ';');)
    if (!f.empty()) client->preferredFormats.push_back(f);
  // The result is not looked at: the client is also created when the file holds no server list,
  // and then starts with an empty one.
  ReadList(client);
  return client;
}

// Takes the address of the handle in order to clear it, so a second call deletes null and does
// nothing. The client's servers go with it, which ends every server and layer handle obtained
// through it; its requests are separate objects and have to be destroyed on their own.
void WMSClient_Destroy(void **object) {
  if (!object) return;
  delete AsClient(*object);
  *object = nullptr;
}

// The returned server belongs to the client and has no release call of its own.
void *WMS_ConnectServer(void *client, const char *address) {
  if (!client || !address || !*address) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, address ? address : "", "");
    return nullptr;
  }
  return Connect(AsClient(client), address);
}

// Returns the text's length as CopyText does, so 0 is an empty text while -1 is a null server or
// an unknown selector.
int32_t WMS_ServerText(void *server, int32_t which, char *buffer, int32_t size) {
  const WmsServer *s = AsServer(server);
  if (!s) return -1;
  switch (which) {
    case CV_WMS_SERVER_ADDRESS: return CopyText(s->address, buffer, size);
    case CV_WMS_SERVER_TITLE: return CopyText(s->caps.title, buffer, size);
    case CV_WMS_SERVER_ABSTRACT: return CopyText(s->caps.abstract, buffer, size);
    case CV_WMS_SERVER_NOTE: return CopyText(s->caps.note, buffer, size);
    case CV_WMS_SERVER_VERSION: return CopyText(s->caps.version, buffer, size);
    default: return -1;
  }
}

// Counts the layers of all levels, not only the roots.
int32_t WMS_ServerLayerCount(void *server) {
  return server ? static_cast<int32_t>(AsServer(server)->caps.layers.size()) : 0;
}

// The index runs over the flattened tree, where a parent comes before its children; together with
// WMS_LayerDepth a caller can rebuild the tree from it. The layer stays the server's property.
void *WMS_ServerLayer(void *server, int32_t index) {
  if (!server || index < 0 || index >= WMS_ServerLayerCount(server)) return nullptr;
  return AsServer(server)->caps.layers[static_cast<std::size_t>(index)];
}

// Compares exactly, and the first match in tree order wins. An empty name is refused because it
// would match the first layer that has no name.
void *WMS_ServerFindLayer(void *server, const char *name) {
  if (!server || !name || !*name) return nullptr;
  for (WmsLayerInfo *l : AsServer(server)->caps.layers)
    if (l->name == name) return l;
  return nullptr;
}

// Null gives -1, since 0 is a depth a layer can have.
int32_t WMS_LayerDepth(void *layer) { return layer ? AsLayer(layer)->depth : -1; }

int32_t WMS_LayerText(void *layer, int32_t which, char *buffer, int32_t size) {
  const WmsLayerInfo *l = AsLayer(layer);
  if (!l) return -1;
  if (which == CV_WMS_LAYER_NAME) return CopyText(l->name, buffer, size);
  if (which == CV_WMS_LAYER_TITLE) return CopyText(l->title, buffer, size);
  if (which == CV_WMS_LAYER_ABSTRACT) return CopyText(l->abstract, buffer, size);
  return -1;
}

// A layer can be requested only if it has a name, because GetMap refers to layers by name.
// WMS_Request_AddLayer insists on the same condition.
int32_t WMS_LayerFlags(void *layer) {
  const WmsLayerInfo *l = AsLayer(layer);
  if (!l) return 0;
  return (l->name.empty() ? 0 : CV_WMS_LAYER_REQUESTABLE) | (l->queryable ? CV_WMS_LAYER_QUERYABLE : 0);
}

int32_t WMS_LayerStyleCount(void *layer) { return layer ? static_cast<int32_t>(AsLayer(layer)->styles.size()) : 0; }

// Selector 0 gives the style's name and any other value its title.
int32_t WMS_LayerStyleText(void *layer, int32_t index, int32_t which, char *buffer, int32_t size) {
  if (!layer || index < 0 || index >= WMS_LayerStyleCount(layer)) return -1;
  const WmsStyleInfo &s = AsLayer(layer)->styles[static_cast<std::size_t>(index)];
  return CopyText(which == 0 ? s.name : s.title, buffer, size);
}

int32_t WMS_ServerFormatCount(void *server) {
  return server ? static_cast<int32_t>(AsServer(server)->caps.formats.size()) : 0;
}

int32_t WMS_ServerFormatText(void *server, int32_t index, char *buffer, int32_t size) {
  if (!server || index < 0 || index >= WMS_ServerFormatCount(server)) return -1;
  return CopyText(AsServer(server)->caps.formats[static_cast<std::size_t>(index)], buffer, size);
}

// Returns an index into the server's formats, trying PNG, JPEG and GIF in that order whatever
// order the server lists them in: for image/tiff, image/gif, image/jpeg the answer is 2. If none
// of the three is listed exactly so, the first format is taken; -1 means the server lists none.
int32_t WMS_ServerDefaultFormat(void *server) {
  if (!server) return -1;
  const auto &formats = AsServer(server)->caps.formats;
  for (const char *wanted : {"image/png", "image/jpeg", "image/gif"}) {
    auto at = std::find(formats.begin(), formats.end(), wanted);
    if (at != formats.end()) return static_cast<int32_t>(at - formats.begin());
  }
  return formats.empty() ? -1 : 0;
}

// Starts a request without layers and without an SRS; the caller adds both before asking for a
// map. The server's data are copied, so later changes to the request do not reach the server.
void *WMS_Request_Create(void *server) {
  WmsServer *s = AsServer(server);
  if (!s) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, "", "");
    return nullptr;
  }
  auto *r = new (std::nothrow) WmsRequest();
  if (!r) {
    StoreError(CV_WS_ERR_NO_MEMORY, "", "");
    return nullptr;
  }
  r->client = s->client;
  WmsRequestData &d = r->data;
  d.address = s->address;
  d.version = s->caps.version;
  d.mapUrl = s->caps.mapUrl;
  d.infoUrl = s->caps.infoUrl;
  d.title = s->caps.title;
  d.infoFormats = s->caps.infoFormats;
  // Taken from the first root only. OfferedSrs offers these while the request has no layers, and
  // counts them as inherited by each layer afterwards.
  if (!s->caps.roots.empty()) d.rootSrs = s->caps.roots.front()->srs;
  const int32_t format = WMS_ServerDefaultFormat(server);
  if (format >= 0) d.format = s->caps.formats[static_cast<std::size_t>(format)];
  return r;
}

// The client may be null, which leaves the request with default HTTP settings. No server is
// contacted: the description itself carries the addresses, formats and layers.
void *WMS_Request_Load(void *client, const char *path) {
  std::string text, error;
  if (!path || !ReadFile(path, &text)) {
    StoreError(CV_WS_ERR_FILE_NOT_FOUND, path ? path : "", "");
    return nullptr;
  }
  // Held by a unique_ptr until the text has been read, so the failure return below frees it.
  auto r = std::make_unique<WmsRequest>();
  r->client = AsClient(client);
  if (!ReadRequestText(text.data(), text.size(), &r->data, &error)) {
    StoreError(CV_WS_ERR_WMS_DESCRIPTION, path, error);
    return nullptr;
  }
  return r.release();
}

int32_t WMS_Request_Save(void *request, const char *path) {
  if (!request || !path || !*path) return 0;
  if (!WriteFileWhole(path, WriteRequestText(AsRequest(request)->data))) {
    StoreError(CV_WS_ERR_WMS_DESCRIPTION, path, "the file could not be written");
    return 0;
  }
  return 1;
}

void WMS_Request_Destroy(void **request) {
  if (!request) return;
  delete AsRequest(*request);
  *request = nullptr;
}

// Copies what the request needs from the layer and appends it. The position counts, since WMS
// draws the first layer at the bottom and the last on top. The style is taken as given, null
// meaning an empty one, and is not compared with the layer's styles.
int32_t WMS_Request_AddLayer(void *request, void *layer, const char *style) {
  WmsRequest *r = AsRequest(request);
  const WmsLayerInfo *l = AsLayer(layer);
  if (!r || !l || l->name.empty()) {
    // A layer refused for its missing name is reported by its title, the text a user knows it by.
    StoreError(CV_WS_ERR_BAD_ARGUMENT, l ? l->title : "", "");
    return 0;
  }
  WmsRequestLayer e;
  e.name = l->name;
  e.title = l->title;
  e.style = style ? style : "";
  e.queryable = l->queryable;
  e.hasLatLon = l->hasLatLon;
  std::copy(l->latLon, l->latLon + 4, e.latLon);
  e.srs = l->srs;
  e.boxes = l->boxes;
  r->data.layers.push_back(std::move(e));
  return 1;
}

// Later layers move down by one, so indexes the caller kept beyond this one are out of date.
int32_t WMS_Request_RemoveLayer(void *request, int32_t index) {
  WmsRequest *r = AsRequest(request);
  if (!r || index < 0 || index >= static_cast<int32_t>(r->data.layers.size())) return 0;
  r->data.layers.erase(r->data.layers.begin() + index);
  return 1;
}

// Up means towards index 0, that is, drawn earlier and lying further below. A layer already at
// that end stays put and the call still returns 1: index 0 moved up gives other = -1 and changes
// nothing.
int32_t WMS_Request_MoveLayer(void *request, int32_t index, int32_t up) {
  WmsRequest *r = AsRequest(request);
  if (!r || index < 0 || index >= static_cast<int32_t>(r->data.layers.size())) return 0;
  const int32_t other = up ? index - 1 : index + 1;
  if (other < 0 || other >= static_cast<int32_t>(r->data.layers.size())) return 1;
  std::swap(r->data.layers[static_cast<std::size_t>(index)], r->data.layers[static_cast<std::size_t>(other)]);
  return 1;
}

int32_t WMS_Request_LayerCount(void *request) {
  return request ? static_cast<int32_t>(AsRequest(request)->data.layers.size()) : 0;
}

// Selector 0 gives the name, 1 the style and any other value the title.
int32_t WMS_Request_LayerText(void *request, int32_t index, int32_t which, char *buffer, int32_t size) {
  if (!request || index < 0 || index >= WMS_Request_LayerCount(request)) return -1;
  const WmsRequestLayer &l = AsRequest(request)->data.layers[static_cast<std::size_t>(index)];
  return CopyText(which == 0 ? l.name : which == 1 ? l.style : l.title, buffer, size);
}

// Null is stored as an empty style, which in WMS asks for the layer's default style.
int32_t WMS_Request_SetLayerStyle(void *request, int32_t index, const char *style) {
  if (!request || index < 0 || index >= WMS_Request_LayerCount(request)) return 0;
  AsRequest(request)->data.layers[static_cast<std::size_t>(index)].style = style ? style : "";
  return 1;
}

// Worked out anew from the layers on each call, so the count and the indexes of
// WMS_Request_SrsText hold only until a layer is added or removed.
int32_t WMS_Request_SrsCount(void *request) {
  return request ? static_cast<int32_t>(OfferedSrs(AsRequest(request)->data).size()) : 0;
}

int32_t WMS_Request_SrsText(void *request, int32_t index, char *buffer, int32_t size) {
  if (!request) return -1;
  const auto list = OfferedSrs(AsRequest(request)->data);
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return -1;
  return CopyText(list[static_cast<std::size_t>(index)], buffer, size);
}

int32_t WMS_Request_Text(void *request, int32_t which, char *buffer, int32_t size) {
  if (!request) return -1;
  const WmsRequestData &d = AsRequest(request)->data;
  switch (which) {
    case CV_WMS_REQUEST_SRS: return CopyText(d.srs, buffer, size);
    case CV_WMS_REQUEST_FORMAT: return CopyText(d.format, buffer, size);
    case CV_WMS_REQUEST_ADDRESS: return CopyText(d.address, buffer, size);
    // Derived from the format on each call, so it follows a change of format.
    case CV_WMS_REQUEST_EXTENSION: return CopyText(ImageExtension(d.format), buffer, size);
    default: return -1;
  }
}

// Only the SRS and the format can be set; other selectors return 0. The text is stored as it is,
// without comparing it with what the server offers.
int32_t WMS_Request_SetText(void *request, int32_t which, const char *text) {
  if (!request || !text) return 0;
  WmsRequestData &d = AsRequest(request)->data;
  if (which == CV_WMS_REQUEST_SRS) d.srs = text;
  else if (which == CV_WMS_REQUEST_FORMAT) d.format = text;
  else return 0;
  return 1;
}

uint32_t WMS_Request_Transparent(void *request) { return request && AsRequest(request)->data.transparent ? 1 : 0; }

int32_t WMS_Request_SetTransparent(void *request, uint32_t on) {
  if (!request) return 0;
  AsRequest(request)->data.transparent = on != 0;
  return 1;
}

// Without a request the answer is white.
uint32_t WMS_Request_Background(void *request) { return request ? AsRequest(request)->data.background : 0xFFFFFFu; }

int32_t WMS_Request_SetBackground(void *request, uint32_t colour) {
  if (!request) return 0;
  // Keeps the lower 24 bits, the six hex digits that the address and the description file write.
  AsRequest(request)->data.background = colour & 0xFFFFFFu;
  return 1;
}

// With own set, the bounds are in the request's SRS, otherwise in degrees. The contents of out
// count only when 1 is returned, because the own bounds may be partly filled before a layer
// without a box is met.
int32_t WMS_Request_Bounds(void *request, int32_t own, double out[4]) {
  if (!request || !out) return 0;
  const WmsRequestData &d = AsRequest(request)->data;
  return (own ? RequestOwnBounds(d, out) : RequestLatLonBounds(d, out)) ? 1 : 0;
}

// One queryable layer is enough, as GetFeatureInfo then asks about that one and leaves out the
// rest.
int32_t WMS_Request_Queryable(void *request) {
  if (!request) return 0;
  for (const auto &l : AsRequest(request)->data.layers)
    if (l.queryable) return 1;
  return 0;
}

// Fetches, then measures, then writes, so the file at path is replaced only by an answer
// recognised as an image.
int32_t WMS_Request_GetMap(void *request, const double extent[4], int32_t width, int32_t height, const char *path,
                           int32_t *widthOut, int32_t *heightOut) {
  WmsRequest *r = AsRequest(request);
  if (!r || !extent || width <= 0 || height <= 0 || !path || !*path) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, "", "");
    return 0;
  }
  // Used by requests that have no client, such as those loaded with a null one.
  static const HttpSettings fallback;
  const std::string url = GetMapAddress(r->data, extent, width, height);
  HttpAnswer answer;
  if (!Fetch(r->client ? r->client->http : fallback, r->data.address, url, &answer)) return 0;
  int w = width, h = height;
  if (!ImageFileSize(answer.body, &w, &h)) {
    // The start of the answer, at most 200 bytes, goes into the error to show what came instead of
    // an image.
    StoreError(CV_WS_ERR_WMS_NOT_IMAGE, r->data.address, answer.body.substr(0, 200));
    return 0;
  }
  if (!WriteFileWhole(path, answer.body, false)) {
    StoreError(CV_WS_ERR_TRANSFER, path, "the image file could not be written");
    return 0;
  }
  // The size read from the image itself, which may differ from the size asked for. Either pointer
  // may be null.
  if (widthOut) *widthOut = w;
  if (heightOut) *heightOut = h;
  return 1;
}

// The position x, y is a pixel of the map that the same extent, width and height describe, so the
// caller has to repeat the values of the GetMap it refers to.
int32_t WMS_Request_GetFeatureInfo(void *request, const double extent[4], int32_t width, int32_t height, int32_t x,
                                   int32_t y, const char *path) {
  WmsRequest *r = AsRequest(request);
  if (!r || !extent || width <= 0 || height <= 0 || !path || !*path) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, "", "");
    return 0;
  }
  const std::string url = GetFeatureInfoAddress(r->data, extent, width, height, x, y);
  // An empty address is how GetFeatureInfoAddress says that no layer can be queried; nothing is
  // sent then.
  if (url.empty()) {
    StoreError(CV_WS_ERR_WMS_NOT_QUERYABLE, r->data.address, "");
    return 0;
  }
  static const HttpSettings fallback;
  HttpAnswer answer;
  if (!Fetch(r->client ? r->client->http : fallback, r->data.address, url, &answer)) return 0;
  // Stored byte for byte, as the format depends on what the server offers.
  if (!WriteFileWhole(path, answer.body, false)) {
    StoreError(CV_WS_ERR_TRANSFER, path, "the answer could not be written");
    return 0;
  }
  return 1;
}

// Builds the address that WMS_Request_GetMap would use for the same values, without sending it.
int32_t WMS_Request_MapAddress(void *request, const double extent[4], int32_t width, int32_t height, char *buffer,
                               int32_t size) {
  if (!request || !extent) return -1;
  return CopyText(GetMapAddress(AsRequest(request)->data, extent, width, height), buffer, size);
}

int32_t WMS_ServerList_Count(void *client) { return client ? static_cast<int32_t>(AsClient(client)->list.size()) : 0; }

int32_t WMS_ServerList_Text(void *client, int32_t index, int32_t which, char *buffer, int32_t size) {
  WmsClient *c = AsClient(client);
  if (!ValidIndex(c, index)) return -1;
  const WmsServerEntryData &e = c->list[static_cast<std::size_t>(index)];
  return CopyText(which == 0 ? e.name : e.address, buffer, size);
}

int32_t WMS_ServerList_Numbers(void *client, int32_t index, int32_t numbers[5]) {
  WmsClient *c = AsClient(client);
  if (!ValidIndex(c, index) || !numbers) return 0;
  std::copy(c->list[static_cast<std::size_t>(index)].numbers, c->list[static_cast<std::size_t>(index)].numbers + 5,
            numbers);
  return 1;
}

// Returns the new row's index, or -1. Without a name the address takes its place, and without
// numbers all five stay -1. The change lives in memory until WMS_ServerList_Save.
int32_t WMS_ServerList_Add(void *client, const char *address, const char *name, const int32_t numbers[5]) {
  WmsClient *c = AsClient(client);
  if (!c || !address || !*address) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, address ? address : "", "");
    return -1;
  }
  for (const auto &e : c->list)
    if (SameAddress(e.address, address)) {
      StoreError(CV_WS_ERR_WMS_ADDRESS_TAKEN, address, "");
      return -1;
    }
  WmsServerEntryData e;
  e.address = address;
  e.name = name && *name ? name : address;
  if (numbers) std::copy(numbers, numbers + 5, e.numbers);
  c->list.push_back(e);
  return static_cast<int32_t>(c->list.size() - 1);
}

int32_t WMS_ServerList_Remove(void *client, int32_t index) {
  WmsClient *c = AsClient(client);
  if (!ValidIndex(c, index)) return 0;
  c->list.erase(c->list.begin() + index);
  // Keeps the default on the same row after the shift: with default 3, removing row 1 makes it 2,
  // removing row 3 makes it -1, and removing row 5 leaves it alone.
  if (c->defaultEntry == index) c->defaultEntry = -1;
  else if (c->defaultEntry > index) --c->defaultEntry;
  return 1;
}

// Null or empty arguments leave their part of the row as it is, so a name cannot be emptied this
// way. The address is checked before anything is written, and a refused call changes nothing.
int32_t WMS_ServerList_Set(void *client, int32_t index, const char *name, const char *address,
                           const int32_t numbers[5]) {
  WmsClient *c = AsClient(client);
  if (!ValidIndex(c, index)) return 0;
  if (address && *address) {
    // The row itself is skipped, otherwise it could not keep its address or change only its case.
    for (std::size_t i = 0; i < c->list.size(); ++i)
      if (static_cast<int32_t>(i) != index && SameAddress(c->list[i].address, address)) {
        StoreError(CV_WS_ERR_WMS_ADDRESS_TAKEN, address, "");
        return 0;
      }
  }
  WmsServerEntryData &e = c->list[static_cast<std::size_t>(index)];
  if (name && *name) e.name = name;
  if (address && *address) e.address = address;
  if (numbers) std::copy(numbers, numbers + 5, e.numbers);
  return 1;
}

int32_t WMS_ServerList_Default(void *client) {
  WmsClient *c = AsClient(client);
  return c && ValidIndex(c, c->defaultEntry) ? c->defaultEntry : -1;
}

// An index of -1 is refused like any invalid one; the default is dropped only by removing its row.
int32_t WMS_ServerList_SetDefault(void *client, int32_t index) {
  WmsClient *c = AsClient(client);
  if (!ValidIndex(c, index)) return 0;
  c->defaultEntry = index;
  return 1;
}

// Writes the form that ReadList reads back, so element and attribute names have to be changed in
// both places together.
int32_t WMS_ServerList_Save(void *client) {
  WmsClient *c = AsClient(client);
  if (!c || c->listFile.empty()) return 0;
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WmsServers>\n";
  for (std::size_t i = 0; i < c->list.size(); ++i) {
    const auto &e = c->list[i];
    // Five 32-bit numbers take at most 11 characters each, which with four spaces and the zero
    // makes 60.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%d %d %d %d %d", e.numbers[0], e.numbers[1], e.numbers[2], e.numbers[3],
                  e.numbers[4]);
    t += "  <Server name=\"" + Escape(e.name) + "\" address=\"" + Escape(e.address) + "\" numbers=\"" + numbers +
         "\"" + (static_cast<int>(i) == c->defaultEntry ? " default=\"1\"" : "") + "/>\n";
  }
  t += "</WmsServers>\n";
  if (!WriteFileWhole(c->listFile, t)) {
    StoreError(CV_WS_ERR_TRANSFER, c->listFile, "the server list could not be written");
    return 0;
  }
  return 1;
}

}  // extern "C"
