// The C interface of the managed-runtime library bin/cvclr.so (platform/clr_module), which
// embeds Mono. The core never links Mono: platform/clr_host opens the library by its full
// path on the first managed call and reaches it through these entries alone.
#pragma once

#include <cstdint>

extern "C" {

// Kinds of argument and result data.
enum CvClrKind : int {
  kCvClrNone = -1,
  kCvClrDouble = 0,
  kCvClrInt32 = 1,
  kCvClrBoolean = 2,
  kCvClrInt16 = 3,
  kCvClrString = 4,
  kCvClrArray = 7,   // elements in members, each of memberKind
  kCvClrRecord = 8,  // a record: its fields in members, in their order
};

struct CvClrArg {
  int kind;
  int byRef;            // the callee may change it; the new data comes back here
  double number;        // Double
  std::int32_t integer; // Int32, Int16, Boolean (0/1)
  char *text;           // String: UTF-8, owned by the caller; a returned text is malloc'd
                        // by the library and replaces it (textReturned set)
  int textReturned;
  int memberKind;
  int memberCount;
  CvClrArg *members;
};

// The failure of a call: the message id and its two texts (empty when not used).
struct CvClrError {
  int failed;
  int messageId;
  char text1[256];
  char text2[256];
};

// Starts the runtime when it does not run yet; 1 when it runs, 0 with the reason in error.
typedef int (*CvClrStart)(char *error, int errorSize);
// Calls the static method methodName of the class className ("Namespace.Type") of the
// assembly at assemblyPath inside the domain of the add-in key (made on its first call).
// 1 on success; 0 with the error filled.
typedef int (*CvClrCall)(const char *key, const char *assemblyPath, const char *className,
                         const char *methodName, CvClrArg *arguments, int count,
                         CvClrArg *result, CvClrError *error);
// Unloads the domain of an add-in key, if it has one; the runtime tells the end of each
// unloaded domain through the callback given to cvclr_set_unload_notice (on its own thread).
typedef int (*CvClrUnload)(const char *key);
// The id of the domain of an add-in key; 0 when it has none.
typedef std::int32_t (*CvClrDomainId)(const char *key);
typedef void (*CvClrUnloadNotice)(std::int32_t domainId);
typedef void (*CvClrSetUnloadNotice)(CvClrUnloadNotice notice);
// Frees a text the library returned.
typedef void (*CvClrFree)(char *text);

}
