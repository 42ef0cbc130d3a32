// The flat C interface of the session-bus library (bin/cvbus.so). The core binds every entry
// by name (platform/session_bus_host, beside this header) and hands nothing across but C types: no C++ object or exception
// crosses, since the library brings its own C++ runtime.
//
// Values travel as CvBusValue: type is the D-Bus signature character of the value ('s' text,
// 'o' object path, 'i' 32-bit, 'n' 16-bit, 'x' 64-bit, 'd' double, 'b' boolean; a 'v' argument
// arrives as the value it holds, with that value's type); text points
// at UTF-8 owned by whoever filled the value, valid until the call returns.
#ifndef CV_SESSION_BUS_ABI_H
#define CV_SESSION_BUS_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CvBusConnection CvBusConnection;

typedef struct CvBusValue {
  int type;
  int64_t integer;
  double number;
  const char *text;
} CvBusValue;

#define CV_BUS_MAX_VALUES 8

// What a handler answers: values, or an error (errorName non-empty) with its text.
typedef struct CvBusAnswer {
  CvBusValue values[CV_BUS_MAX_VALUES];
  int count;
  char errorName[128];
  char errorText[2048];
} CvBusAnswer;

// Kinds of exported members.
#define CV_BUS_METHOD 1
#define CV_BUS_PROPERTY_GET 2
#define CV_BUS_PROPERTY_PUT 4
#define CV_BUS_SIGNAL 8

typedef struct CvBusMember {
  const char *name;
  int kinds;              // CV_BUS_METHOD, or the property's GET|PUT, or CV_BUS_SIGNAL
  const char *input;      // method arguments / signal arguments / property type
  const char *output;     // method results ("" none)
} CvBusMember;

// One call of an exported member: kind is CV_BUS_METHOD, CV_BUS_PROPERTY_GET (no
// arguments, one value answered) or CV_BUS_PROPERTY_PUT (one argument). sender is the
// caller's unique bus name ("" when not known); callerUid its user (-1 when not known).
typedef void (*CvBusHandler)(void *context, const char *path, const char *interfaceName,
                             const char *member, int kind, const char *sender, int64_t callerUid,
                             const CvBusValue *arguments, int argumentCount, CvBusAnswer *answer);

// An object's interfaces are exported one by one, then the object is finished: only then
// does the bus see it.
// A signal goes to every listener, or to the one bus name destination when given.
// A call of another connection's method (cvbus_call): 1 with the answer's values (texts
// copied one after the other into `texts`, which they point into; a text cut when the room
// ends), 0 with answer->errorName and errorText set. In the answer's signature, 'A' reads an
// array of texts ("as"), answered as one text of type 'A', a line each.
// A bus name changed owner: newOwner "" means it is gone.
typedef void (*CvBusNameWatcher)(void *context, const char *name, const char *oldOwner,
                                 const char *newOwner);

// Processing (cvbus_process) reads what came, up to the first call of an exported method,
// which it keeps: cvbus_run_call runs the first kept call's handler and sends its answer
// (1; 0 when none is kept). A Set of a writable property is kept and run the same way;
// properties are read inside the processing.
// A method call reached the connection (any call addressed to it, those the library answers
// itself too: introspection, Ping, a path that holds no object): sender is the caller's
// unique bus name.
typedef void (*CvBusCallWatcher)(void *context, const char *sender, const char *path,
                                 const char *interfaceName, const char *member);

#define CV_SESSION_BUS_ENTRY_POINTS(X)                                                         \
  X(open, cvbus_open, CvBusConnection *, (const char *address, char *error, int errorSize))     \
  X(close, cvbus_close, void, (CvBusConnection * bus))                                         \
  X(uniqueName, cvbus_unique_name, int, (CvBusConnection * bus, char *name, int size))          \
  X(requestName, cvbus_request_name, int, (CvBusConnection * bus, const char *name))            \
  X(releaseName, cvbus_release_name, int, (CvBusConnection * bus, const char *name))            \
  X(exportObject, cvbus_export_object, int,                                                    \
    (CvBusConnection * bus, const char *path, const char *interfaceName,                       \
     const CvBusMember *members, int memberCount, CvBusHandler handler, void *context))          \
  X(finishObject, cvbus_finish_object, int, (CvBusConnection * bus, const char *path))          \
  X(removeObject, cvbus_remove_object, int, (CvBusConnection * bus, const char *path))          \
  X(emitSignal, cvbus_emit_signal, int,                                                        \
    (CvBusConnection * bus, const char *path, const char *interfaceName, const char *name,     \
     const char *destination, const CvBusValue *values, int count))                                                     \
  X(watchNames, cvbus_watch_names, int,                                                        \
    (CvBusConnection * bus, CvBusNameWatcher watcher, void *context))                          \
  X(watchCalls, cvbus_watch_calls, int,                                                        \
    (CvBusConnection * bus, CvBusCallWatcher watcher, void *context))                          \
  X(pollData, cvbus_poll_data, int,                                                            \
    (CvBusConnection * bus, int *fd, short *events, int64_t *timeoutMicroseconds))             \
  X(process, cvbus_process, int, (CvBusConnection * bus))                                        \
  X(runCall, cvbus_run_call, int, (CvBusConnection * bus))                                       \
  X(call, cvbus_call, int,                                                                     \
    (CvBusConnection * bus, const char *destination, const char *path,                         \
     const char *interfaceName, const char *member, const CvBusValue *arguments, int count,    \
     const char *output, CvBusAnswer *answer, char *texts, int textsSize,                      \
     int64_t timeoutMicroseconds))

#define CV_SESSION_BUS_DECLARE(slot, name, result, parameters) result name parameters;
CV_SESSION_BUS_ENTRY_POINTS(CV_SESSION_BUS_DECLARE)
#undef CV_SESSION_BUS_DECLARE

#ifdef __cplusplus
}
#endif

#endif
