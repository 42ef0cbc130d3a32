// The binding of the web-service library: loading, entries, the four clients, their
// preferences and the library's errors.
#include "webservices/web_service_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"
#include "platform/module_files/module_files.h"
#include "platform/webservice/web_service_abi.h"

namespace cv {

namespace {

constexpr const char *kLibraryName = "cvwebsvc.so";
// Size of the whole stored section, which is always read at once. It has to cover the highest
// offset used here: the routing time-outs start at 656 and their third value ends at 668.
constexpr int kSection15Size = 728;
constexpr std::size_t kErrorTextSize = 2048;
constexpr std::size_t kMostLibraryText = 512;
constexpr unsigned kSupportFileGeocode = 7724;
constexpr unsigned kSupportFileRouting = 7725;
constexpr unsigned kSupportFileWfs = 7721;
constexpr unsigned kSupportFileWms = 7720;
constexpr const char *kWmsImageFormats = ".PNG;.JPG;.TIF;.GIF";

// The module handle and one untyped pointer for each name in CV_WS_COMMON_ENTRY_NAMES. The same
// list also drives the dlsym calls and the check in ResolveAll, so a name added there reaches all
// three. Assigning Binding{} clears the handle and the entries together, so no entry outlives its
// module.
struct Binding {
  void *module = nullptr;
#define CV_WS_POINTER(name) void *name = nullptr;
  CV_WS_COMMON_ENTRY_NAMES(CV_WS_POINTER)
#undef CV_WS_POINTER
};

Binding g_binding;
// Counted up on loading, not on unloading. It changes even when ResolveAll then rejects the
// module, so compare it for equality only.
unsigned g_generation = 0;
// Empty means the program's own folder. It is read only when the library is being loaded, so a
// change made while it is loaded has no effect until after an unload.
std::string g_folder;
// The four client slots. A null slot means no client yet; MakeClient fills it and DestroyClient or
// an unload empties it.
void *g_wms = nullptr;
void *g_wfs = nullptr;
void *g_geocode = nullptr;
void *g_routing = nullptr;
void *g_defaultGeocodeSettings = nullptr;
char g_errorText[kErrorTextSize] = {};
WebServiceLoginHook g_loginHook = nullptr;
WebServiceShutdownHook g_shutdownHook = nullptr;

// The authenticator the geocoding and routing clients call when a server asks for a login.
struct Authenticator {
  CvWsAuthenticateFn call;
};
Authenticator *g_authenticator = nullptr;

// The callback given to the library. It reads g_loginHook at the time of the call, so a hook
// installed after the clients were made is still used. Without a hook it answers 0, the same as a
// declined login.
int AskLogin(const char *server, char *user, int userSize, char *password, int passwordSize) {
  if (!g_loginHook) return 0;
  return g_loginHook(server, user, userSize, password, passwordSize);
}

// Gives an untyped dlsym result its function type. Nothing is checked here: a null pointer stays
// null, and the caller must test it before calling.
template <typename Fn>
Fn Entry(void *p) {
  return reinterpret_cast<Fn>(p);
}

bool ResolveAll() {
  Binding &b = g_binding;
// The field name doubles as the exported symbol name through #name, so the names in the list must
// match the library's exports exactly.
#define CV_WS_RESOLVE(name) b.name = dlsym(b.module, #name);
  CV_WS_COMMON_ENTRY_NAMES(CV_WS_RESOLVE)
#undef CV_WS_RESOLVE
  if (b.SetVelRegKey) Entry<CvWsSetVelRegKeyFn>(b.SetVelRegKey)("HKEY_LOCAL_MACHINE", "Software\\Corvane\\Corvane\\Common");
  // Every entry is required but the WFS client's factory, which its users check themselves.
  const void *required[] = {
#define CV_WS_REQUIRED(name) b.name,
      CV_WS_COMMON_ENTRY_NAMES(CV_WS_REQUIRED)
#undef CV_WS_REQUIRED
  };
  const void *unchecked = b.WFSClient_Create;
  for (const void *p : required)
    if (!p && p != unchecked) return false;
  return true;
}

std::int32_t Section32(const unsigned char *s, int pos) { return static_cast<std::int32_t>(GetU32(s + pos)); }

// A stored time-out as the client takes it: unchanged when 0 or more, -1 when negative.
std::int32_t Timeout(const unsigned char *s, int pos) {
  const std::int32_t v = Section32(s, pos);
  return v < 0 ? -1 : v;
}

// Reads the full section into s, which must hold kSection15Size bytes. The buffer is zeroed first,
// so no byte is left undefined. On false the callers push nothing and the client keeps the values
// it has.
bool ReadSection(unsigned char *s) {
  std::memset(s, 0, kSection15Size);
  return GetPreference(s, kPrefWebServices, 0, kSection15Size) != 0;
}

// Sends three consecutive 32-bit values starting at offset first. For WMS first is 12, so the
// values come from 12, 16 and 20; stored values 30, 0 and -5 would go out as 30, 0 and -1. A
// missing client is simply skipped, so the Apply functions may be called at any time.
void ApplyTimeouts(void *client, int first) {
  if (!client || !g_binding.WSClient_SetTimeouts) return;
  unsigned char s[kSection15Size];
  if (!ReadSection(s)) return;
  Entry<CvWsClientSetTimeoutsFn>(g_binding.WSClient_SetTimeouts)(client, Timeout(s, first), Timeout(s, first + 4),
                                                                   Timeout(s, first + 8));
}

// Reads a fixed-size text field that need not end in a zero byte: strnlen stops at size, so a
// completely filled 64-byte field gives 64 characters and never runs into the next field.
std::string SectionText(const unsigned char *s, int pos, int size) {
  const char *p = reinterpret_cast<const char *>(s + pos);
  return std::string(p, strnlen(p, static_cast<std::size_t>(size)));
}

// The support file of a client: found in the program's known folders, else the per-user
// data folder followed by the name; empty without one.
std::string SupportFile(unsigned id) {
  char name[kMaxPath] = {};
  std::strncpy(name, LoadResString(id), kMaxPath - 1);
  if (!name[0]) return {};
  // LocateSupportFile gets name as a writable buffer, so the plain name is kept for building the
  // fallback path below.
  std::string bare = name;
  if (LocateSupportFile(name, 0, 0)) return name;
  char folder[kMaxPath] = {};
  if (!GetFolderPath(kFolderProductData, folder, kMaxPath) || !folder[0]) return {};
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + bare;
}

using ApplyFn = void (*)();

// Shared by the four Create functions. An existing client is returned untouched. A failure leaves
// the slot null, so the next call tries again. With postFailure the library's errors go to the
// error stack; otherwise they stay in the library for the caller to retrieve.
void *MakeClient(void **slot, void *factory, unsigned supportId, int knownFile, ApplyFn applyTimeouts,
                 bool wms, bool takesAuthenticator, bool postFailure) {
  if (!LoadWebServiceLibrary() || *slot || !factory) return *slot;
  const std::string path = SupportFile(supportId);
  if (path.empty()) return nullptr;
  void *client = wms ? Entry<CvWsWmsClientCreateFn>(factory)(path.c_str(), kWmsImageFormats)
                     : Entry<CvWsClientCreateFn>(factory)(path.c_str());
  if (!client) {
    if (postFailure) RetrieveWebServiceErrors(true);
    return nullptr;
  }
  *slot = client;
  // The slot must be filled before these two calls, because both find the client through the
  // global slots and not through a parameter. ApplyWebServicePrefs also refreshes the connection
  // settings of the clients that already exist.
  applyTimeouts();
  ApplyWebServicePrefs();
  SetKnownFolder(knownFile, path.c_str());
  if (takesAuthenticator) {
    void *set = ResolveWebServiceEntry(supportId == kSupportFileGeocode ? "GeocodeClient_SetAuthenticator"
                                                                        : "RoutingClient_SetAuthenticator");
    if (set && GetRavelinAuthenticator())
      Entry<CvWsSetAuthenticatorFn>(set)(client, g_authenticator->call);
  }
  return client;
}

// The library gets the address of the slot, not the client itself. The slot is cleared here in any
// case, so a second call does nothing.
void DestroyClient(void **slot, void *destroy) {
  if (*slot && destroy) Entry<CvWsDestroyFn>(destroy)(slot);
  *slot = nullptr;
}

// Collecting: each error's message, expanded, on a line of the error text while it fits.
void CollectError(void *, std::int32_t code, const char *text1, std::int32_t length1, const char *text2,
                  std::int32_t length2) {
  // An address's password never reaches a message.
  const std::string a = MaskUrlPassword(
      std::string(text1 ? text1 : "", text1 ? std::min<std::size_t>(length1 < 0 ? 0 : length1, kMostLibraryText) : 0));
  const std::string b = MaskUrlPassword(
      std::string(text2 ? text2 : "", text2 ? std::min<std::size_t>(length2 < 0 ? 0 : length2, kMostLibraryText) : 0));
  // Codes missing from the table fall back to kMsgStatementFailed, so an unknown error still gives
  // a line.
  const char *message = LoadResString(MapWebServiceError(code, kMsgStatementFailed));
  const std::size_t used = std::strlen(g_errorText);
  // An early test on the unexpanded message. An error that doesn't fit is left out whole instead
  // of being cut, and a shorter one after it may still be added.
  if (used + std::strlen(message) + a.size() + b.size() > kErrorTextSize - 2) return;
  std::string line = ExpandWebServiceMessage(message, a.c_str(), b.c_str());
  line += '\n';
  // The exact test, needed because expansion can lengthen the text: a message using ^0 twice holds
  // the first text twice. At most 2047 characters may be in use, which leaves room for the
  // terminator.
  if (used + line.size() >= kErrorTextSize) return;
  // The extra byte copies the terminating zero, which the next call's strlen relies on to find
  // where to append.
  std::memcpy(g_errorText + used, line.c_str(), line.size() + 1);
}

// The posting counterpart of CollectError: each error goes straight to the error stack, and
// g_errorText is not touched. Both texts are cut to 511 characters, and a null text or negative
// length counts as empty.
void PostLibraryError(void *, std::int32_t code, const char *text1, std::int32_t length1, const char *text2,
                      std::int32_t length2) {
  const std::string a =
      MaskUrlPassword(std::string(text1 ? text1 : "", text1 ? std::min<std::size_t>(length1 < 0 ? 0 : length1, 511) : 0));
  const std::string b =
      MaskUrlPassword(std::string(text2 ? text2 : "", text2 ? std::min<std::size_t>(length2 < 0 ? 0 : length2, 511) : 0));
  PostError(4, MapWebServiceError(code, kMsgStatementFailed), a.c_str(), b.c_str());
}

struct CodeToMessage {
  int code;
  unsigned id;
};

// Searched from the top by MapWebServiceError, so a code should appear only once. Several codes
// may share a message, as 909 and 910 both give 1009. The numbering has gaps: 809, for example, is
// not listed and gets the caller's default.
const CodeToMessage kErrorMessages[] = {
    {1, 304},     {2, 370},     {3, 854},     {4, 906},     {101, 588},   {102, 681},   {103, 682},
    {104, 825},   {105, 864},   {106, 859},   {107, 1240},  {108, 432},   {109, 964},   {110, 369},
    {111, 366},   {112, 367},   {113, 371},   {114, 368},   {115, 848},   {116, 479},   {117, 8006},
    {118, 973},   {119, 1268},  {120, 988},   {201, 1800},  {202, 1801},  {203, 1802},  {204, 1803},
    {301, 890},   {302, 888},   {303, 889},   {304, 1357},  {401, 869},   {402, 899},   {403, 900},
    {404, 1294},  {405, 1804},  {501, 471},   {601, 1805},  {602, 1806},  {603, 1807},  {604, 1808},
    {605, 1809},  {606, 1810},  {607, 1811},  {608, 1812},  {609, 1821},  {610, 1822},  {611, 1823},
    {612, 1824},  {613, 1826},  {614, 1835},  {615, 1815},  {616, 53137}, {617, 53138}, {701, 1813},
    {702, 1806},  {703, 1807},
    {704, 1808},  {705, 1817},  {706, 1818},  {707, 1811},  {708, 1812},  {709, 1820},  {710, 1827},
    {711, 1828},  {712, 1829},  {713, 1830},  {714, 1831},  {715, 1832},  {716, 1833},  {717, 1815},
    {804, 1830},  {805, 1834},  {806, 1832},  {807, 1833},  {808, 1836},  {810, 1837},  {811, 1838},
    {901, 1819},  {902, 1814},  {903, 1815},  {904, 1807},  {905, 1816},  {906, 1811},  {907, 1007},
    {908, 1006},  {909, 1009},  {910, 1009},  {911, 1285},  {1001, 1841}, {1002, 1842}, {1003, 1843},
    {1004, 1844}, {1005, 1840}, {1006, 1005}, {1007, 1285}, {1008, 1010}, {1101, 1839}, {1102, 1003},
    {1103, 1004}, {1104, 1005}, {1105, 1806}, {1106, 1010}, {1107, 1285}, {1108, 1015}, {1109, 1022},
    {1110, 1023},
};

}  // namespace

void SetWebServiceLibraryFolder(const std::string &folder) { g_folder = folder; }

// Works out the folder anew on each call. A program file of /opt/cv/bin/app gives /opt/cv/bin/. A
// program file without any slash gives ./, which LoadWebServiceLibrary then refuses because it
// isn't a full path.
std::string WebServiceLibraryFolder() {
  std::string f = g_folder;
  if (f.empty()) {
    const std::string p = ProgramFile();
    const std::size_t slash = p.rfind('/');
    f = slash == std::string::npos ? "." : p.substr(0, slash);
  }
  if (f.back() != '/') f += '/';
  return f;
}

// Cheap to repeat: once the module is loaded, only the temporary folder is passed on again. A
// failed load leaves the binding empty, so the next call starts from the beginning.
std::int16_t LoadWebServiceLibrary() {
  if (!g_binding.module) {
    // By full path only: a bare name would be looked for in the current folder too.
    const std::string path = WebServiceLibraryFolder() + kLibraryName;
    if (path.front() != '/' || access(path.c_str(), R_OK) != 0) return 0;
    // RTLD_NOW makes missing function symbols fail here and not at some later call; RTLD_LOCAL
    // keeps the library's symbols from satisfying references in libraries loaded later.
    g_binding.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!g_binding.module) return 0;
    ++g_generation;
    if (!ResolveAll()) {
      // The module is closed before the binding is reset, since the binding holds the only copy of
      // the handle.
      dlclose(g_binding.module);
      g_binding = Binding{};
      return 0;
    }
  }
  if (void *tempDir = dlsym(g_binding.module, "temp_dir")) Entry<CvWsTempDirFn>(tempDir)(GetTempFolder());
  return 1;
}

// Only forgets the clients and settings; their own destroy entries are not called.
// ShutdownWebServices therefore destroys them first. It answers 1 even when nothing was loaded.
std::int16_t UnloadWebServiceLibrary() {
  if (g_binding.module) dlclose(g_binding.module);
  g_binding = Binding{};
  // Objects of the library die with it.
  g_wms = g_wfs = g_geocode = g_routing = nullptr;
  g_defaultGeocodeSettings = nullptr;
  return 1;
}

bool IsWebServiceLibraryLoaded() { return g_binding.module != nullptr; }

unsigned WebServiceLibraryGeneration() { return g_generation; }

// Looks the name up afresh each time and caches nothing. A caller that keeps the pointer must
// compare WebServiceLibraryGeneration before using it again, because an unload makes it invalid.
void *ResolveWebServiceEntry(const char *name) {
  if (!name || !LoadWebServiceLibrary()) return nullptr;
  return dlsym(g_binding.module, name);
}

void *CreateWmsClient() {
  // The factory argument is evaluated before MakeClient runs. With no module yet the pointer in
  // g_binding would still be null, so ResolveWebServiceEntry is used to load the library and find
  // the factory.
  return MakeClient(&g_wms, g_binding.module ? g_binding.WMSClient_Create : ResolveWebServiceEntry("WMSClient_Create"),
                    kSupportFileWms, 11, ApplyWmsTimeouts, true, false, false);
}
void *CreateWfsClient() {
  return MakeClient(&g_wfs, g_binding.module ? g_binding.WFSClient_Create : ResolveWebServiceEntry("WFSClient_Create"),
                    kSupportFileWfs, 12, ApplyWfsTimeouts, false, false, false);
}
void *CreateGeocodeClient() {
  return MakeClient(&g_geocode,
                    g_binding.module ? g_binding.GeocodeClientFactory_Create
                                     : ResolveWebServiceEntry("GeocodeClientFactory_Create"),
                    kSupportFileGeocode, 13, ApplyGeocodeTimeouts, false, true, true);
}
void *CreateRoutingClient() {
  return MakeClient(&g_routing,
                    g_binding.module ? g_binding.RoutingClientFactory_Create
                                     : ResolveWebServiceEntry("RoutingClientFactory_Create"),
                    kSupportFileRouting, 14, ApplyRoutingTimeouts, false, true, false);
}

void *GetDefaultGeocodeSettings() {
  if (g_defaultGeocodeSettings) return g_defaultGeocodeSettings;
  void *client = CreateGeocodeClient();
  auto create = reinterpret_cast<CvWsSettingsCreateFn>(ResolveWebServiceEntry("Geocode_CreateSettings"));
  // Stored only when both the client and the entry exist. A null result isn't remembered as a
  // failure, so the next call tries again.
  if (client && create) g_defaultGeocodeSettings = create(client);
  return g_defaultGeocodeSettings;
}

void ReleaseDefaultGeocodeSettings() {
  if (!g_defaultGeocodeSettings) return;
  auto release = reinterpret_cast<CvWsSettingsReleaseFn>(ResolveWebServiceEntry("Geocode_ReleaseSettings"));
  // The settings are given back to the client that made them, so this must run while g_geocode is
  // still alive. Without the client or the entry, only the pointer is dropped.
  if (g_geocode && release) release(g_geocode, g_defaultGeocodeSettings);
  g_defaultGeocodeSettings = nullptr;
}

void DestroyWmsClient() { DestroyClient(&g_wms, g_binding.WMSClient_Destroy); }
void DestroyWfsClient() { DestroyClient(&g_wfs, g_binding.WFSClient_Destroy); }
void DestroyGeocodeClient() {
  delete g_authenticator;
  g_authenticator = nullptr;
  DestroyClient(&g_geocode, g_binding.GeocodeClientFactory_Destroy);
}
void DestroyRoutingClient() {
  delete g_authenticator;
  g_authenticator = nullptr;
  DestroyClient(&g_routing, g_binding.RoutingClientFactory_Destroy);
}

void ApplyWmsTimeouts() {
  ApplyTimeouts(g_wms, 12);
  // A live WMS client also means a loaded module, since unloading clears g_wms, so the handle used
  // below is valid.
  if (!g_wms) return;
  // The two further WMS values go to the WMS client's own operation, when it has one.
  void *limits = dlsym(g_binding.module, "WMSClient_SetLimits");
  unsigned char s[kSection15Size];
  if (!limits || !ReadSection(s)) return;
  Entry<void (*)(void *, std::int32_t, std::int32_t)>(limits)(g_wms, Timeout(s, 24), Timeout(s, 28));
}
void ApplyWfsTimeouts() { ApplyTimeouts(g_wfs, 0); }
void ApplyGeocodeTimeouts() { ApplyTimeouts(g_geocode, 616); }
void ApplyRoutingTimeouts() { ApplyTimeouts(g_routing, 656); }

// Reads mode at 32, host at 34 (64 bytes), port at 98, flag at 100 and bypass at 102 (512 bytes,
// ending at 614). The section is read once and sent to each existing client; time-outs are left to
// the other Apply functions.
void ApplyWebServicePrefs() {
  if (!g_binding.module) return;
  unsigned char s[kSection15Size];
  if (!ReadSection(s)) return;
  const int mode = GetU16(s + 32);
  const std::string host = SectionText(s, 34, 64);
  const int port = GetU16(s + 98);
  const int flag = GetU16(s + 100) != 0;
  const std::string bypass = SectionText(s, 102, 512);
  for (void *client : {g_wms, g_wfs, g_geocode, g_routing}) {
    if (!client) continue;
    void *settings = Entry<CvWsClientConnectionSettingsFn>(g_binding.WSClient_ConnectionSettings)(client);
    if (settings)
      Entry<CvWsConnectionSettingsSetFn>(g_binding.WSConnectionSettings_Set)(settings, mode, host.c_str(), port, flag,
                                                                             bypass.c_str());
  }
}

// A null hook is allowed and makes AskLogin decline. The returned hook lets a caller put the
// earlier one back.
WebServiceLoginHook SetWebServiceLoginHook(WebServiceLoginHook hook) {
  const WebServiceLoginHook previous = g_loginHook;
  g_loginHook = hook;
  return previous;
}

void *GetRavelinAuthenticator() {
  // One authenticator serves both the geocoding and the routing client.
  if (!g_authenticator && LoadWebServiceLibrary()) g_authenticator = new Authenticator{AskLogin};
  return g_authenticator;
}

std::int16_t RetrieveWebServiceErrors(bool post) {
  // Without a loaded library the answer is 0 and the error text keeps what it held before.
  if (!g_binding.module) return 0;
  auto retrieve = Entry<CvWsRetrieveErrorsFn>(g_binding.RetrieveErrors);
  if (post) return retrieve(PostLibraryError, nullptr, 1) ? 1 : 0;
  g_errorText[0] = '\0';
  const bool any = retrieve(CollectError, nullptr, 1) != 0;
  // Each collected line ends in a newline, so the end is trimmed for display: two errors stored as
  // "A\nB\n" become "A\nB".
  std::size_t n = std::strlen(g_errorText);
  while (n > 0 && (g_errorText[n - 1] == ' ' || g_errorText[n - 1] == '\n' || g_errorText[n - 1] == '\t')) --n;
  g_errorText[n] = '\0';
  return any ? 1 : 0;
}

// Points at the shared buffer, which the next collecting call overwrites; copy the text to keep
// it.
const char *GetWebServiceErrorText() { return g_errorText; }

void ShowWebServiceErrors(std::intptr_t window) {
  if (RetrieveWebServiceErrors(false))
    ShowMessageBox(window, g_errorText, "Corvane", 0);
}

unsigned MapWebServiceError(int code, unsigned defaultId) {
  for (const CodeToMessage &m : kErrorMessages)
    if (m.code == code) return m.id;
  return defaultId;
}

// With texts "roads" and "timeout", the message "Layer ^0: ^1 (^^)" becomes "Layer roads: timeout
// (^)". Null texts count as empty and a null message gives an empty string. The inserted texts are
// not scanned again, so a caret inside them stays as it is.
std::string ExpandWebServiceMessage(const char *message, const char *text1, const char *text2) {
  std::string out;
  if (!message) return out;
  for (const char *p = message; *p; ++p) {
    if (IsLeadByte(p) && p[1]) {  // a double-byte character whole: its second byte may be a caret
      out += p[0];
      out += p[1];
      ++p;
      continue;
    }
    if (*p != '^') {
      out += *p;
      continue;
    }
    const char next = p[1];
    // A caret at the very end has nothing to select and is dropped.
    if (!next) break;
    ++p;
    if (next == '0') out += text1 ? text1 : "";
    else if (next == '1') out += text2 ? text2 : "";
    else if (next == '^') out += '^';
  }
  return out;
}

void SetWebServiceShutdownHook(WebServiceShutdownHook hook) { g_shutdownHook = hook; }

// The order matters. The hook runs first, while the clients its connections came from still exist.
// The default settings follow, because releasing them needs the geocoding client. The library goes
// last, since the destroy entries are code inside it.
void ShutdownWebServices() {
  if (g_shutdownHook) g_shutdownHook();
  ReleaseDefaultGeocodeSettings();
  DestroyWmsClient();
  DestroyWfsClient();
  DestroyGeocodeClient();
  DestroyRoutingClient();
  if (g_binding.module) UnloadWebServiceLibrary();
}

}  // namespace cv
