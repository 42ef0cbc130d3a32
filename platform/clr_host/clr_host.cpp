// The managed-runtime host: the process-wide state of the runtime (started, stopped), the
// library bin/cvclr.so opened on the first managed call, and the child-domain lists that
// the runtime's own threads change when domains end.
#include "platform/clr_host/clr_host.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/module_files/module_files.h"

namespace cv {

namespace {

bool g_running = false;
std::int32_t g_failure = 0;

struct ClrTable {
  CvClrStart start = nullptr;
  CvClrCall call = nullptr;
  CvClrUnload unload = nullptr;
  CvClrDomainId domainId = nullptr;
  CvClrSetUnloadNotice setNotice = nullptr;
  CvClrFree freeText = nullptr;
};
ClrTable g_table;
bool g_tried = false;
bool g_ready = false;
std::string g_why;

// The child-domain lists, touched by the user's thread and the runtime's alike.
std::mutex g_listsLock;
std::map<std::int32_t, std::vector<std::int32_t>> g_lists;

void DomainEnded(std::int32_t domainId) { NoteDomainUnloaded(domainId); }

std::string LibraryPath() {
  const std::string program = ProgramFile();
  const std::size_t slash = program.rfind('/');
  return (slash == std::string::npos ? std::string("./") : program.substr(0, slash + 1)) + "cvclr.so";
}

template <typename T>
bool Bind(void *module, const char *name, T *slot) {
  *slot = reinterpret_cast<T>(dlsym(module, name));
  return *slot != nullptr;
}

}  // namespace

bool StartClrHost(std::int32_t *code) {
  if (g_failure != 0) {
    if (code) *code = g_failure;
    return false;
  }
  g_running = true;
  return true;
}

bool StopClrHost() {
  if (!g_running) return false;
  g_running = false;
  return true;
}

bool IsClrHostRunning() { return g_running; }

void SetClrHostStartFailure(std::int32_t code) { g_failure = code; }

bool ClrRuntimeReady(std::string *failure) {
  if (!g_tried) {
    g_tried = true;
    const std::string path = LibraryPath();
    // Kept open for the life of the process: a runtime cannot be started twice.
    void *module = path.front() == '/' ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!module) {
      const char *why = dlerror();
      g_why = path + (why ? std::string(": ") + why : std::string());
    } else if (!Bind(module, "cvclr_start", &g_table.start) ||
               !Bind(module, "cvclr_call", &g_table.call) ||
               !Bind(module, "cvclr_unload", &g_table.unload) ||
               !Bind(module, "cvclr_domain_id", &g_table.domainId) ||
               !Bind(module, "cvclr_set_unload_notice", &g_table.setNotice) ||
               !Bind(module, "cvclr_free", &g_table.freeText)) {
      g_why = path + ": an entry is missing";
    } else {
      char why[256] = "";
      g_table.setNotice(&DomainEnded);
      if (g_table.start(why, sizeof why)) g_ready = true;
      else g_why = why;
    }
  }
  if (!g_ready && failure) *failure = g_why;
  return g_ready;
}

int ClrCallMethod(const char *key, const char *assemblyPath, const char *className,
                  const char *methodName, CvClrArg *arguments, int count, CvClrArg *result,
                  CvClrError *error) {
  if (!g_ready) return 0;
  const int ok = g_table.call(key, assemblyPath, className, methodName, arguments, count, result, error);
  // The add-in's domain (made by its first call) joins the list of its key.
  if (const std::int32_t domain = g_table.domainId(key)) {
    const std::int32_t addIn = ClrAddInKey(key);
    bool known = false;
    for (std::int32_t id : ChildDomains(addIn)) known = known || id == domain;
    if (!known) RegisterChildDomain(addIn, domain);
  }
  return ok;
}

void ClrUnloadAddIn(const char *key) {
  if (g_ready) g_table.unload(key);
}

void ClrFreeText(char *text) {
  if (text && g_table.freeText) g_table.freeText(text);
}

std::int32_t ClrAddInKey(const std::string &path) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : path) h = (h ^ c) * 16777619u;
  return static_cast<std::int32_t>(h);
}

void RegisterChildDomain(std::int32_t key, std::int32_t domainId) {
  std::lock_guard<std::mutex> hold(g_listsLock);
  g_lists[key].push_back(domainId);
}

void NoteDomainUnloaded(std::int32_t domainId) {
  std::lock_guard<std::mutex> hold(g_listsLock);
  for (auto it = g_lists.begin(); it != g_lists.end(); ++it) {
    std::vector<std::int32_t> &list = it->second;
    for (auto id = list.begin(); id != list.end(); ++id) {
      if (*id != domainId) continue;
      list.erase(id);
      if (list.empty()) g_lists.erase(it);
      return;
    }
  }
}

std::vector<std::int32_t> ChildDomains(std::int32_t key) {
  std::lock_guard<std::mutex> hold(g_listsLock);
  auto found = g_lists.find(key);
  return found == g_lists.end() ? std::vector<std::int32_t>() : found->second;
}

std::size_t ChildDomainKeyCount() {
  std::lock_guard<std::mutex> hold(g_listsLock);
  return g_lists.size();
}

}  // namespace cv
