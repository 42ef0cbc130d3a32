// The library's entry: the managed-runtime host around the application main, and the
// message shown when that runtime cannot start.
#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "rasters/grid_engine.h"
#include "platform/clr_host/clr_host.h"
#include "platform/resources/resources.h"
#include "foundation/system_services.h"

namespace cv {

namespace {

// Replaces the first %d (or %ld) of a format read from the resource file with the
// number; the resource text never reaches printf as a format.
std::string FormatWithNumber(const char *format, long number) {
  std::string out = format ? format : "";
  std::size_t at = out.find("%d");
  std::size_t len = 2;
  std::size_t atLong = out.find("%ld");
  if (atLong != std::string::npos && (at == std::string::npos || atLong < at)) {
    at = atLong;
    len = 3;
  }
  if (at != std::string::npos) out.replace(at, len, std::to_string(number));
  return out;
}

}  // namespace

void *GetAppInstance();

bool IsServerCommandLine(const char *commandLine) {
  if (!commandLine) return false;
  std::string lower = commandLine;
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (const char *word : {"-server", "/server", "-automation", "/automation", "-embedding",
                           "/embedding"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

void ReportClrStartFailure(std::int32_t code) {
  std::string caption = "Corvane";
  std::string text = FormatWithNumber("Initialization error: unable to load CLR (%d)", code);
  // The resource file may offer its own caption and wording; it is read directly, as
  // nothing of the application has started.
  if (ResourceModule *module = LoadResourceModule(DefaultResourcePath().c_str())) {
    if (const char *c = FindResourceText(module, kResClrFailureCaption)) caption = c;
    const char *f = FindResourceText(module, kResClrFailureFormat);
    if (f && *f) text = FormatWithNumber(f, code);
    FreeResourceModule(module);
  }
  ShowMessageBox(0, text.c_str(), caption.c_str(), 0);
}

int VelMain(void *, void *previousInstance, const char *commandLine, int showCommand) {
  InstallCoreHooks();
  std::int32_t code = 0;
  if (!StartClrHost(&code)) {
    if (IsServerCommandLine(commandLine)) return -1;
    ReportClrStartFailure(code);
    return -1;
  }
  int result = AppMainEntry(GetAppInstance(), previousInstance, commandLine, showCommand);
  StopClrHost();
  // The grid engine's table of the process, when a grid made it.
  FreeProcessGridEngineHolder();
  return result;
}

}  // namespace cv
