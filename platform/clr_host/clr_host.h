// The managed-runtime host: compiled programs call static methods of .NET assemblies
// through the Mono runtime, embedded in the library bin/cvclr.so beside the program and
// opened on the first such call (the core never links Mono). Each add-in (a program that
// declares managed methods) gets an application domain of its own, made on its first call
// and unloaded when the program ends.
//
// The host keeps, per add-in key, the list of its live domains. The runtime tells the end
// of a domain on a thread of its own while calls register new domains on the user's
// thread: the lists are only touched under the host's lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clr_host/clr_abi.h"

namespace cv {

// True when the runtime runs; on failure the failure code is stored in *code.
bool StartClrHost(std::int32_t *code);
// True when a running host was stopped and deleted; false when there is none.
bool StopClrHost();
bool IsClrHostRunning();
// Makes the next starts fail with this code (0: starts succeed again).
void SetClrHostStartFailure(std::int32_t code);

// Opens bin/cvclr.so and starts the runtime on first use; false with the reason given.
bool ClrRuntimeReady(std::string *failure);
// Calls a static method in the add-in key's domain (see clr_abi.h); needs ClrRuntimeReady.
int ClrCallMethod(const char *key, const char *assemblyPath, const char *className,
                  const char *methodName, CvClrArg *arguments, int count, CvClrArg *result,
                  CvClrError *error);
// Unloads the add-in key's domains; their lists empty as the runtime tells their end.
void ClrUnloadAddIn(const char *key);
// Frees a text the runtime returned in an argument or result.
void ClrFreeText(char *text);

// The add-in key of a program path (a 32-bit hash of it).
std::int32_t ClrAddInKey(const std::string &path);
// The child-domain lists: a domain joins its key's list; a domain's end takes it out of the
// first list (in key order) that holds it, and a list left empty goes with its key. Safe
// from any thread.
void RegisterChildDomain(std::int32_t key, std::int32_t domainId);
void NoteDomainUnloaded(std::int32_t domainId);
std::vector<std::int32_t> ChildDomains(std::int32_t key);
std::size_t ChildDomainKeyCount();

}  // namespace cv
