// The application main: the start-up record for the framework, the resource file, the
// framework's two start-up steps, the argument vector and the hand-over to
// RunApplication; then the way back out, which a fatal error of the framework also takes.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/app_internal.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/process_end.h"
#include "platform/resources/resources.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

void *g_instance = nullptr;
char *g_argumentVector[kArgumentSlots] = {};
int g_argumentCount = 0;
FwFatalExit g_fatalExit;
const std::uint16_t kVersionBlock[6] = {3, 2, 0, 3, 2, 0};

// Heap services lent to the framework, so that blocks pass freely between the two.
std::intptr_t HeapAllocWord(std::intptr_t size) {
  return reinterpret_cast<std::intptr_t>(SafeMalloc(size <= 0 ? 1 : static_cast<std::size_t>(size)));
}
std::intptr_t HeapReallocWord(std::intptr_t block, std::intptr_t size) {
  return reinterpret_cast<std::intptr_t>(
      SafeRealloc(reinterpret_cast<void *>(block), size <= 0 ? 1 : static_cast<std::size_t>(size)));
}
void HeapFreeWord(std::intptr_t block) { std::free(reinterpret_cast<void *>(block)); }

// Call-through functions: the first argument is the function, the rest its arguments.
using W = std::intptr_t;
std::int32_t CallThrough1(W f, W a) { return static_cast<std::int32_t>(reinterpret_cast<W (*)(W)>(f)(a)); }
std::int32_t CallThrough1b(W f, W a) { return static_cast<std::int32_t>(reinterpret_cast<W (*)(W)>(f)(a)); }
std::int32_t CallThrough2(W f, W a, W b) {
  return static_cast<std::int32_t>(reinterpret_cast<W (*)(W, W)>(f)(a, b));
}
std::int32_t CallThrough4(W f, W a, W b, W c, W d) {
  return static_cast<std::int32_t>(reinterpret_cast<W (*)(W, W, W, W)>(f)(a, b, c, d));
}
std::int32_t CallThrough5(W f, W a, W b, W c, W d, W e) {
  return static_cast<std::int32_t>(reinterpret_cast<W (*)(W, W, W, W, W)>(f)(a, b, c, d, e));
}
std::int32_t CallThrough8(W f, W a, W b, W c, W d, W e, W g, W h, W i) {
  return static_cast<std::int32_t>(
      reinterpret_cast<W (*)(W, W, W, W, W, W, W, W)>(f)(a, b, c, d, e, g, h, i));
}
std::int32_t CallThrough12(W f, W a, W b, W c, W d, W e, W g, W h, W i, W j, W k, W l, W m) {
  return static_cast<std::int32_t>(reinterpret_cast<W (*)(W, W, W, W, W, W, W, W, W, W, W, W)>(f)(
      a, b, c, d, e, g, h, i, j, k, l, m));
}
void ShowError479(W number) {
  std::string text = LoadResString(kMsgNoMemoryNumber);
  std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(static_cast<long>(number)));
  ShowErrorMessage("%s", text.c_str());
}
void ForwardOp6() { FrameworkOp6(); }

template <typename F>
W Word(F f) {
  return reinterpret_cast<W>(f);
}

void FillStartupRecord(FrameworkStartupRecord *r, void *instance, void *previous,
                       const char *commandLine, int showCommand) {
  std::memset(r, 0, sizeof *r);
  r->word[0] = Word(kVersionBlock);
  r->word[1] = Word(instance);
  r->word[2] = Word(previous);
  r->word[3] = Word(commandLine);
  r->word[4] = showCommand;
  r->word[5] = SplitCommandLine(commandLine, instance, nullptr);
  r->word[6] = Word(&g_fatalExit);
  r->word[7] = Word(&CallThrough2);
  r->word[8] = Word(&HeapFreeWord);
  r->word[9] = Word(&HeapAllocWord);
  r->word[10] = Word(&HeapReallocWord);
  r->word[11] = Word(&HeapFreeWord);
  r->word[12] = Word(&HeapAllocWord);
  r->word[13] = Word(&HeapReallocWord);
  r->word[14] = Word(&CallThrough5);
  r->word[15] = Word(&CallThrough5);
  r->word[16] = Word(&CallThrough1);
  r->word[17] = Word(&CallThrough1b);
  r->word[18] = Word(&CallThrough4);
  r->word[19] = Word(&ShowError479);
  r->word[20] = Word(&CallThrough2);
  r->word[21] = Word(&CallThrough1b);
  r->word[22] = Word(&CallThrough1b);
  r->word[23] = Word(&CallThrough12);
  r->word[24] = Word(&ForwardOp6);
  r->word[25] = Word(&CallThrough1);
  r->word[26] = Word(&CallThrough8);
}

// The handle of the module the core runs in (the library, or the program when the core is
// linked into it): an identity only. Its file is asked of CoreModuleFile (command_line.cpp),
// which names the library's path either way.
void *CoreModuleHandle() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&CoreModuleHandle), &info)) return info.dli_fbase;
  return nullptr;
}

}  // namespace

void *GetAppInstance() { return g_instance ? g_instance : CoreModuleHandle(); }
int GetArgumentCount() { return g_argumentCount; }
char **GetArgumentVector() { return g_argumentVector; }

void *LoadResourceDll() {
  std::string path = DefaultResourcePath();
  ResourceModule *module = LoadResourceModule(path.c_str());
  char text[1024];
  if (!module) {
    std::snprintf(text, sizeof text, "Resource file %s is missing or invalid", path.c_str());
    ShowMessageBox(0, text, "Corvane", 16);
    return nullptr;
  }
  const char *version = FindResourceText(module, kResResourceVersion);
  char *end = nullptr;
  long number = version ? std::strtol(version, &end, 10) : 0;
  if (version && end != version && number == kSystemVersion) return module;
  std::snprintf(text, sizeof text, "Resource file %s is not compatible with this version of %s",
                path.c_str(), "Corvane");
  ShowMessageBox(0, text, "Corvane", 16);
  FreeResourceModule(module);
  return nullptr;
}

void FreeResourceDll() {
  std::intptr_t module = GetWinAttr(kFwApplication, kFwAttrResourceModule);
  std::intptr_t instance = GetWinAttr(kFwApplication, kFwAttrInstance);
  if (module && module != instance) {
    if (ProcessEndsWithSession())
      FreeResourceModuleLeavingMapping(reinterpret_cast<ResourceModule *>(module));
    else
      FreeResourceModule(reinterpret_cast<ResourceModule *>(module));
    // Our instance is no resource module: with none set, texts come from the default
    // file again.
    SetWinAttr(kFwApplication, kFwAttrResourceModule, 0);
  }
}

int RunMainFrame(int, char **, FwObject parent, FwEventProc eventProcedure,
                 const FrameDescription *description) {
  FrameDescription copy{};
  if (description) {
    copy.number1 = description->number1;
    copy.number2 = description->number2;
    copy.text1 = description->text1;
    copy.text2 = description->text2;
    copy.text3 = description->text3;
  }
  return RunFrameworkApp(parent, eventProcedure, &copy);
}

int AppMainEntry(void *instance, void *previousInstance, const char *commandLine,
                 int showCommand) {
  g_instance = instance;
  ResetExitState();
  ClearAppErrors();
  FrameworkStartupRecord record;
  int started = 0;
  int result = 1;
  void *resources = nullptr;
  try {
    FillStartupRecord(&record, instance, previousInstance, commandLine, showCommand);
    resources = LoadResourceDll();
    record.word[kFwWordResourceModule] = reinterpret_cast<std::intptr_t>(resources);
    if (resources) {
      started = InitFramework(&record);
      if (started && InitFrameworkApp(&record)) {
        g_argumentCount = SplitCommandLine(commandLine, instance, g_argumentVector);
        // Non-zero when a registration switch could not be carried out or the start
        // failed before the application ran.
        result = RunApplication(g_argumentCount, g_argumentVector) != 0 ? 1 : 0;
      }
    }
  } catch (const FwFatalUnwind &unwind) {
    // A fatal error of the framework: everything between here and there has been left
    // the ordinary way; what was started is ended below, as after a normal run.
    if (unwind.target != &g_fatalExit) throw;
    // The windows made before the error go while their framework objects still exist: a
    // later run would otherwise find records of windows that are no more.
    CloseAllAppWindows();
  }
  // A module the framework never took is not known to FreeResourceDll.
  if (resources && GetWinAttr(kFwApplication, kFwAttrResourceModule) !=
                       reinterpret_cast<std::intptr_t>(resources))
    FreeResourceModule(static_cast<ResourceModule *>(resources));
  FreeResourceDll();
  // After a fatal error the terminal may still be attached to the abandoned loop.
  if (IsTerminalSessionActive()) StopTerminalSession();
  if (started) {
    ShutdownFrameworkApp();
    ShutdownFramework();
  }
  if (g_argumentCount > 0) FreeArgumentVector(g_argumentVector, g_argumentCount);
  g_argumentCount = 0;
  // A batch run reports its errors through its result, so that scripts can rely on it.
  if (result == 0 && AppErrorsReported() && IsBatchRun()) result = 1;
  return result;
}

}  // namespace cv
