// The session-bus library: one connection per CvBusConnection, objects exported with the
// members their caller lists, every call handed to the caller's handler as flat values. All
// the bus library's exceptions stop here and become return codes.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/session_bus_host/session_bus_abi.h"

#define CV_BUS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
struct Member;

// A call taken off the connection: a method's, or a property's Set (the property's member).
struct KeptCall {
  std::shared_ptr<Member> member;
  sdbus::MethodCall call;
  bool propertySet = false;
};
}  // namespace

struct CvBusConnection {
  std::unique_ptr<sdbus::IConnection> connection;
  // Method calls (and property Sets) taken off the connection and not yet run: each runs,
  // and is answered, outside the library's processing (cvbus_run_call), so that a statement
  // of one that waits for the user lets the connection be served meanwhile.
  std::deque<KeptCall> calls;
  // Writable properties by "path interface name", whose Sets are taken off before the bus
  // library answers them itself, and the filter that takes them.
  std::map<std::string, std::shared_ptr<Member>> setters;
  void *setFilter = nullptr;
  CvBusCallWatcher callWatcher = nullptr;
  void *callWatcherContext = nullptr;
  std::map<std::string, std::unique_ptr<sdbus::IObject>> objects;
  std::unique_ptr<sdbus::IProxy> busProxy;  // the daemon's own object: NameOwnerChanged
  std::map<std::string, int64_t> uids;      // callers' users by unique name
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies;  // "destination path" -> proxy
};

namespace {

void CopyText(char *to, int size, const std::string &text) {
  if (!to || size <= 0) return;
  std::snprintf(to, static_cast<std::size_t>(size), "%s", text.c_str());
}

// An error name the bus takes: two or more elements of letters, digits and underscores (no
// element beginning with a digit), at most 255 bytes. The daemon drops a connection that
// sends any other, so a handler's name that is not one goes as the bus's own "Failed".
bool IsValidErrorName(const char *name) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > 255) return false;
  int elements = 0;
  bool elementStart = true;
  for (const char *p = name; *p; ++p) {
    const char c = *p;
    if (c == '.') {
      if (elementStart) return false;
      elementStart = true;
      continue;
    }
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) return false;
    if (elementStart && digit) return false;
    if (elementStart) ++elements;
    elementStart = false;
  }
  return !elementStart && elements >= 2;
}

// The text as valid UTF-8: a byte that begins no whole character (a text cut inside one, a
// byte of another character set) becomes '?'.
std::string ValidUtf8(const char *text) {
  std::string out;
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  while (*p) {
    const unsigned char c = *p;
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    bool whole = extra >= 0;
    for (int k = 1; whole && k <= extra; ++k) whole = (p[k] & 0xc0) == 0x80;
    if (whole && extra == 1) whole = c >= 0xc2;
    if (whole && extra == 2) {
      const unsigned cp = ((c & 0x0fu) << 12) | ((p[1] & 0x3fu) << 6) | (p[2] & 0x3fu);
      whole = cp >= 0x800 && (cp < 0xd800 || cp > 0xdfff);
    }
    if (whole && extra == 3) {
      const unsigned cp = ((c & 0x07u) << 18) | ((p[1] & 0x3fu) << 12) | ((p[2] & 0x3fu) << 6) | (p[3] & 0x3fu);
      whole = cp >= 0x10000 && cp <= 0x10ffff;
    }
    if (!whole) {
      out += '?';
      ++p;
      continue;
    }
    out.append(reinterpret_cast<const char *>(p), static_cast<std::size_t>(extra + 1));
    p += extra + 1;
  }
  return out;
}

// The handler's error as the bus carries it.
sdbus::Error AnswerError(const CvBusAnswer &answer) {
  const char *name = IsValidErrorName(answer.errorName) ? answer.errorName : "org.freedesktop.DBus.Error.Failed";
  return sdbus::Error(name, ValidUtf8(answer.errorText));
}

// Reads the message's values by the signature; texts are kept in `texts`.
bool ReadValues(sdbus::Message &message, const std::string &signature, std::vector<CvBusValue> *values,
                std::vector<std::string> *texts) {
  texts->reserve(signature.size());
  for (char c : signature) {
    CvBusValue v{};
    v.type = c;
    switch (c) {
      case 's': {
        std::string s;
        message >> s;
        texts->push_back(std::move(s));
        v.text = texts->back().c_str();
        break;
      }
      case 'o': {
        sdbus::ObjectPath p;
        message >> p;
        texts->push_back(std::move(p));
        v.text = texts->back().c_str();
        break;
      }
      case 'A': {
        // An array of texts (signature "as"), handed over as one text, a line each.
        std::vector<std::string> list;
        message >> list;
        std::string joined;
        for (const std::string &item : list) joined += item + "\n";
        texts->push_back(std::move(joined));
        v.text = texts->back().c_str();
        break;
      }
      case 'i': {
        int32_t i = 0;
        message >> i;
        v.integer = i;
        break;
      }
      case 'n': {
        int16_t i = 0;
        message >> i;
        v.integer = i;
        break;
      }
      case 'x': {
        int64_t i = 0;
        message >> i;
        v.integer = i;
        break;
      }
      case 'd':
        message >> v.number;
        break;
      case 'v': {
        // A variant argument arrives as the value it holds, typed by its own signature;
        // a kind not listed here arrives with type 'v' and no value.
        sdbus::Variant variant;
        message >> variant;
        const std::string held = variant.peekValueType();
        if (held == "s") {
          texts->push_back(variant.get<std::string>());
          v.text = texts->back().c_str();
          v.type = 's';
        } else if (held == "i") {
          v.integer = variant.get<int32_t>();
          v.type = 'i';
        } else if (held == "n") {
          v.integer = variant.get<int16_t>();
          v.type = 'n';
        } else if (held == "x") {
          v.integer = variant.get<int64_t>();
          v.type = 'x';
        } else if (held == "d") {
          v.number = variant.get<double>();
          v.type = 'd';
        }
        break;
      }
      case 'b': {
        bool b = false;
        message >> b;
        v.integer = b ? 1 : 0;
        break;
      }
      default:
        return false;
    }
    values->push_back(v);
  }
  return true;
}

void WriteValue(sdbus::Message &message, const CvBusValue &v) {
  switch (v.type) {
    case 's': message << std::string(v.text ? v.text : ""); break;
    case 'o': message << sdbus::ObjectPath(v.text && *v.text ? v.text : "/"); break;
    case 'i': message << static_cast<int32_t>(v.integer); break;
    case 'n': message << static_cast<int16_t>(v.integer); break;
    case 'x': message << static_cast<int64_t>(v.integer); break;
    case 'd': message << v.number; break;
    case 'b': message << (v.integer != 0); break;
    default: break;
  }
}

int64_t CallerUid(CvBusConnection *bus, const sdbus::Message &message, const std::string &sender) {
  if (sender.empty()) return -1;
  auto found = bus->uids.find(sender);
  if (found != bus->uids.end()) return found->second;
  int64_t uid = -1;
  try {
    uid = static_cast<int64_t>(message.getCredsUid());
  } catch (const sdbus::Error &) {
    uid = -1;
  }
  bus->uids[sender] = uid;
  return uid;
}

// A header field of a message, "" when it has none.
std::string MessageText(const sdbus::Message &message, std::string (sdbus::Message::*field)() const) {
  try {
    return (message.*field)();
  } catch (...) {
    return std::string();
  }
}

struct Member {
  CvBusConnection *bus;
  std::string path, interfaceName, name, input, output;
  CvBusHandler handler;
  void *context;
  sdbus::internal::ISdBus *library = nullptr;  // a writable property's, for its kept Sets
};

// The handler called for the caller of the message (a method call), or for the caller named
// (a property's: its user unknown).
void Answer(const Member &m, const sdbus::Message *message, int kind, const std::vector<CvBusValue> &args,
            CvBusAnswer *answer, const std::string &propertyCaller = std::string()) {
  std::string sender = propertyCaller;
  int64_t uid = -1;
  if (message) {
    try {
      sender = message->getSender();
    } catch (const sdbus::Error &) {
    }
    uid = CallerUid(m.bus, *message, sender);
  }
  std::memset(answer, 0, sizeof *answer);
  m.handler(m.context, m.path.c_str(), m.interfaceName.c_str(), m.name.c_str(), kind, sender.c_str(),
            uid, args.data(), static_cast<int>(args.size()), answer);
}

// The bus library answers a property's Set inside its processing, once the setter returned:
// a setter whose work waits for the user would hold every other caller meanwhile. A filter
// of the underlying connection (reached through libsystemd, already loaded with the bus
// library) sees each message before the objects do and takes the Sets of our writable
// properties off, to be run and answered as method calls are.
struct SdBus {
  using Handler = int (*)(void *message, void *userdata, void *error);
  int (*addFilter)(void *bus, void **slot, Handler callback, void *userdata) = nullptr;
  void *(*slotUnref)(void *slot) = nullptr;
  void *(*messageBus)(void *message) = nullptr;
  int (*isMethodCall)(void *message, const char *interfaceName, const char *member) = nullptr;
  const char *(*messagePath)(void *message) = nullptr;
  int (*read)(void *message, const char *types, ...) = nullptr;
  int (*rewind)(void *message, int complete) = nullptr;
  bool bound = false;
};

const SdBus &Sd() {
  static SdBus sd = [] {
    SdBus b;
    void *library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return b;
    auto bind = [library](auto &slot, const char *name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
      return slot != nullptr;
    };
    b.bound = bind(b.addFilter, "sd_bus_add_filter") && bind(b.slotUnref, "sd_bus_slot_unref") &&
              bind(b.messageBus, "sd_bus_message_get_bus") && bind(b.isMethodCall, "sd_bus_message_is_method_call") &&
              bind(b.messagePath, "sd_bus_message_get_path") && bind(b.read, "sd_bus_message_read") &&
              bind(b.rewind, "sd_bus_message_rewind");
    // The library stays loaded with the bus library that brought it.
    dlclose(library);
    return b;
  }();
  return sd;
}

// The underlying message of a bus-library message, and a call made of one (holding its own
// reference), through the members the library keeps for its own classes.
struct RawCall : sdbus::MethodCall {
  RawCall(void *message, sdbus::internal::ISdBus *sdbus) : sdbus::MethodCall(message, sdbus) {}
  static void *MessageOf(const sdbus::Message &m) { return m.*(&RawCall::msg_); }
  static sdbus::internal::ISdBus *LibraryOf(const sdbus::Message &m) { return m.*(&RawCall::sdbus_); }
};

int TakePropertySet(void *message, void *userdata, void *) {
  auto *bus = static_cast<CvBusConnection *>(userdata);
  const SdBus &sd = Sd();
  if (sd.isMethodCall(message, "org.freedesktop.DBus.Properties", "Set") <= 0) return 0;
  const char *path = sd.messagePath(message);
  const char *interfaceName = nullptr, *name = nullptr;
  if (!path || sd.read(message, "ss", &interfaceName, &name) < 0 || !interfaceName || !name) {
    sd.rewind(message, 1);
    return 0;
  }
  const std::string key = std::string(path) + " " + interfaceName + " " + name;
  sd.rewind(message, 1);
  auto found = bus->setters.find(key);
  if (found == bus->setters.end()) return 0;
  try {
    sdbus::MethodCall call = RawCall(message, found->second->library);
    if (bus->callWatcher) {
      const std::string sender = MessageText(call, &sdbus::Message::getSender);
      bus->callWatcher(bus->callWatcherContext, sender.c_str(), path, "org.freedesktop.DBus.Properties", "Set");
    }
    bus->calls.push_back(KeptCall{found->second, std::move(call), true});
  } catch (...) {
    return 0;  // left to the bus library
  }
  return 1;
}

// Installs the filter once per connection; false when it cannot be (the bus library then
// answers the Sets itself, as before).
bool FilterPropertySets(CvBusConnection *bus, sdbus::IObject &object, const char *interfaceName,
                        const char *name, sdbus::internal::ISdBus **library) {
  const SdBus &sd = Sd();
  if (!sd.bound) return false;
  // A message made on the connection (never sent) leads to it.
  auto probe = object.createSignal(interfaceName, name);
  *library = RawCall::LibraryOf(probe);
  if (bus->setFilter) return true;
  void *raw = RawCall::MessageOf(probe);
  void *sdBus = raw ? sd.messageBus(raw) : nullptr;
  if (!sdBus || !*library) return false;
  void *slot = nullptr;
  if (sd.addFilter(sdBus, &slot, &TakePropertySet, bus) < 0) return false;
  bus->setFilter = slot;
  return true;
}

}  // namespace

CV_BUS_EXPORT CvBusConnection *cvbus_open(const char *address, char *error, int errorSize) {
  try {
    auto bus = std::make_unique<CvBusConnection>();
    if (address && *address)
      bus->connection = sdbus::createSessionBusConnectionWithAddress(address);
    else
      bus->connection = sdbus::createSessionBusConnection();
    return bus.release();
  } catch (const sdbus::Error &e) {
    CopyText(error, errorSize, e.getMessage());
  } catch (const std::exception &e) {
    CopyText(error, errorSize, e.what());
  }
  return nullptr;
}

CV_BUS_EXPORT void cvbus_close(CvBusConnection *bus) {
  if (!bus) return;
  try {
    bus->calls.clear();
    if (bus->setFilter) Sd().slotUnref(bus->setFilter);
    bus->setFilter = nullptr;
    bus->setters.clear();
    bus->busProxy.reset();
    bus->proxies.clear();
    bus->objects.clear();
    bus->connection.reset();
  } catch (...) {
  }
  delete bus;
}

CV_BUS_EXPORT int cvbus_unique_name(CvBusConnection *bus, char *name, int size) {
  if (!bus) return 0;
  try {
    CopyText(name, size, bus->connection->getUniqueName());
    return 1;
  } catch (...) {
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_request_name(CvBusConnection *bus, const char *name) {
  if (!bus || !name) return 0;
  try {
    bus->connection->requestName(name);
    return 1;
  } catch (...) {
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_release_name(CvBusConnection *bus, const char *name) {
  if (!bus || !name) return 0;
  try {
    bus->connection->releaseName(name);
    return 1;
  } catch (...) {
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_export_object(CvBusConnection *bus, const char *path, const char *interfaceName,
                                      const CvBusMember *members, int memberCount, CvBusHandler handler,
                                      void *context) {
  if (!bus || !path || !interfaceName || !handler) return 0;
  try {
    auto &slot = bus->objects[path];
    if (!slot) slot = sdbus::createObject(*bus->connection, path);
    sdbus::IObject &object = *slot;
    for (int i = 0; i < memberCount; ++i) {
      const CvBusMember &d = members[i];
      auto m = std::make_shared<Member>(Member{bus, path, interfaceName, d.name, d.input ? d.input : "",
                                               d.output ? d.output : "", handler, context});
      if (d.kinds & CV_BUS_SIGNAL) {
        object.registerSignal(interfaceName, d.name, m->input);
      } else if (d.kinds & CV_BUS_METHOD) {
        object.registerMethod(interfaceName, d.name, m->input, m->output, [m](sdbus::MethodCall call) {
          m->bus->calls.emplace_back(m, std::move(call));
        });
      } else {
        // The bus library hands a property's callbacks the reply (addressed to the caller) or
        // the call being read, not the call itself: they run with the caller's name read from
        // these and an unknown user (the session bus admits only its user).
        auto get = [m](sdbus::PropertyGetReply &reply) {
          CvBusAnswer answer;
          Answer(*m, nullptr, CV_BUS_PROPERTY_GET, {}, &answer, MessageText(reply, &sdbus::Message::getDestination));
          if (answer.errorName[0]) throw AnswerError(answer);
          CvBusValue v = answer.count > 0 ? answer.values[0] : CvBusValue{};
          v.type = m->input.empty() ? 's' : m->input[0];
          WriteValue(reply, v);
        };
        if (d.kinds & CV_BUS_PROPERTY_PUT) {
          auto set = [m](sdbus::PropertySetCall &call) {
            std::vector<CvBusValue> args;
            std::vector<std::string> texts;
            if (!ReadValues(call, m->input, &args, &texts)) throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "type");
            CvBusAnswer answer;
            Answer(*m, nullptr, CV_BUS_PROPERTY_PUT, args, &answer, MessageText(call, &sdbus::Message::getSender));
            if (answer.errorName[0]) throw AnswerError(answer);
          };
          object.registerProperty(interfaceName, d.name, m->input, get, set);
          if (FilterPropertySets(bus, object, interfaceName, d.name, &m->library))
            bus->setters[std::string(path) + " " + interfaceName + " " + d.name] = m;
        } else {
          object.registerProperty(interfaceName, d.name, m->input, get);
        }
      }
    }
    return 1;
  } catch (...) {
    bus->objects.erase(path);
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_finish_object(CvBusConnection *bus, const char *path) {
  if (!bus || !path) return 0;
  try {
    auto found = bus->objects.find(path);
    if (found == bus->objects.end()) return 0;
    found->second->finishRegistration();
    return 1;
  } catch (...) {
    bus->objects.erase(path);
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_remove_object(CvBusConnection *bus, const char *path) {
  if (!bus || !path) return 0;
  try {
    const std::string prefix = std::string(path) + " ";
    for (auto it = bus->setters.begin(); it != bus->setters.end();)
      it = it->first.compare(0, prefix.size(), prefix) == 0 ? bus->setters.erase(it) : std::next(it);
    return bus->objects.erase(path) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_emit_signal(CvBusConnection *bus, const char *path, const char *interfaceName,
                                    const char *name, const char *destination, const CvBusValue *values,
                                    int count) {
  if (!bus || !path) return 0;
  try {
    auto found = bus->objects.find(path);
    if (found == bus->objects.end()) return 0;
    auto signal = found->second->createSignal(interfaceName, name);
    for (int i = 0; i < count; ++i) WriteValue(signal, values[i]);
    if (destination && *destination) {
      signal.setDestination(destination);
      signal.send();
    } else {
      found->second->emitSignal(signal);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_watch_names(CvBusConnection *bus, CvBusNameWatcher watcher, void *context) {
  if (!bus || !watcher) return 0;
  try {
    bus->busProxy = sdbus::createProxy(*bus->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bus->busProxy->registerSignalHandler("org.freedesktop.DBus", "NameOwnerChanged",
                                         [bus, watcher, context](sdbus::Signal &signal) {
                                           std::string name, oldOwner, newOwner;
                                           signal >> name >> oldOwner >> newOwner;
                                           if (newOwner.empty()) bus->uids.erase(name);
                                           watcher(context, name.c_str(), oldOwner.c_str(), newOwner.c_str());
                                         });
    bus->busProxy->finishRegistration();
    return 1;
  } catch (...) {
    bus->busProxy.reset();
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_watch_calls(CvBusConnection *bus, CvBusCallWatcher watcher, void *context) {
  if (!bus || !watcher) return 0;
  bus->callWatcher = watcher;  // also told of the property Sets the filter takes
  bus->callWatcherContext = context;
  try {
    // A match sees each call before the objects (and the library's own answers) take it,
    // and leaves it to them.
    bus->connection->addMatch(
        "type='method_call'",
        [watcher, context](sdbus::Message &message) {
          const std::string sender = MessageText(message, &sdbus::Message::getSender);
          const std::string path = MessageText(message, &sdbus::Message::getPath);
          const std::string interfaceName = MessageText(message, &sdbus::Message::getInterfaceName);
          const std::string member = MessageText(message, &sdbus::Message::getMemberName);
          watcher(context, sender.c_str(), path.c_str(), interfaceName.c_str(), member.c_str());
        },
        sdbus::floating_slot);
    return 1;
  } catch (...) {
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_poll_data(CvBusConnection *bus, int *fd, short *events, int64_t *timeoutMicroseconds) {
  if (!bus) return 0;
  try {
    auto data = bus->connection->getEventLoopPollData();
    if (fd) *fd = data.fd;
    if (events) *events = data.events;
    if (timeoutMicroseconds) *timeoutMicroseconds = static_cast<int64_t>(data.timeout_usec);
    return 1;
  } catch (...) {
    return 0;
  }
}

CV_BUS_EXPORT int cvbus_process(CvBusConnection *bus) {
  if (!bus) return 0;
  int handled = 0;
  try {
    // Up to the first method call: it runs before anything that came after it (a caller's
    // leaving the bus, say) is seen.
    while (bus->calls.empty() && bus->connection->processPendingRequest()) ++handled;
  } catch (...) {
    return -1;
  }
  return handled;
}

CV_BUS_EXPORT int cvbus_run_call(CvBusConnection *bus) {
  if (!bus || bus->calls.empty()) return 0;
  // Taken off first: a call served while this one runs is the next one.
  KeptCall kept = std::move(bus->calls.front());
  bus->calls.pop_front();
  const std::shared_ptr<Member> &m = kept.member;
  sdbus::MethodCall &call = kept.call;
  try {
    std::vector<CvBusValue> args;
    std::vector<std::string> texts;
    if (kept.propertySet) {
      // Set(interface, property, value): the value must be of the property's own type.
      bool read = false;
      try {
        std::string interfaceName, name;
        call >> interfaceName >> name;
        call.enterVariant(m->input);
        read = ReadValues(call, m->input, &args, &texts);
        call.exitVariant();
      } catch (...) {
        read = false;  // a value of another type
      }
      if (!read) {
        call.createErrorReply(sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "type")).send();
        return 1;
      }
      CvBusAnswer answer;
      Answer(*m, &call, CV_BUS_PROPERTY_PUT, args, &answer);
      if (answer.errorName[0]) call.createErrorReply(AnswerError(answer)).send();
      else call.createReply().send();
      return 1;
    }
    if (!ReadValues(call, m->input, &args, &texts)) {
      call.createErrorReply(sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "type")).send();
      return 1;
    }
    CvBusAnswer answer;
    Answer(*m, &call, CV_BUS_METHOD, args, &answer);
    if (answer.errorName[0]) {
      call.createErrorReply(AnswerError(answer)).send();
      return 1;
    }
    auto reply = call.createReply();
    for (int k = 0; k < answer.count && k < CV_BUS_MAX_VALUES && static_cast<std::size_t>(k) < m->output.size(); ++k)
      WriteValue(reply, answer.values[k]);
    reply.send();
  } catch (...) {
    // A caller that went meanwhile cannot be answered; the connection itself stays.
  }
  return 1;
}

CV_BUS_EXPORT int cvbus_call(CvBusConnection *bus, const char *destination, const char *path,
                             const char *interfaceName, const char *member, const CvBusValue *arguments,
                             int count, const char *output, CvBusAnswer *answer, char *texts, int textsSize,
                             int64_t timeoutMicroseconds) {
  if (!answer) return 0;
  std::memset(answer, 0, sizeof *answer);
  if (!bus || !destination || !path || !interfaceName || !member) {
    CopyText(answer->errorName, sizeof answer->errorName, "org.freedesktop.DBus.Error.InvalidArgs");
    return 0;
  }
  try {
    const std::string key = std::string(destination) + " " + path;
    auto &proxy = bus->proxies[key];
    if (!proxy) proxy = sdbus::createProxy(*bus->connection, destination, path);
    auto call = proxy->createMethodCall(interfaceName, member);
    for (int i = 0; i < count; ++i) WriteValue(call, arguments[i]);
    auto reply = proxy->callMethod(call, timeoutMicroseconds > 0 ? static_cast<uint64_t>(timeoutMicroseconds) : 0);
    std::vector<CvBusValue> values;
    std::vector<std::string> held;
    const std::string signature = output ? output : "";
    if (!ReadValues(reply, signature, &values, &held)) {
      CopyText(answer->errorName, sizeof answer->errorName, "org.freedesktop.DBus.Error.InvalidSignature");
      return 0;
    }
    int used = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < values.size() && i < CV_BUS_MAX_VALUES; ++i) {
      CvBusValue v = values[i];
      if (v.text) {
        const std::string &text = held[k++];
        const int room = textsSize - used;
        if (texts && room > 0) {
          const int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(room - 1)));
          std::memcpy(texts + used, text.data(), static_cast<std::size_t>(n));
          texts[used + n] = '\0';
          v.text = texts + used;
          used += n + 1;
        } else {
          v.text = "";
        }
      }
      answer->values[answer->count++] = v;
    }
    return 1;
  } catch (const sdbus::Error &e) {
    CopyText(answer->errorName, sizeof answer->errorName, e.getName());
    CopyText(answer->errorText, sizeof answer->errorText, e.getMessage());
  } catch (const std::exception &e) {
    CopyText(answer->errorName, sizeof answer->errorName, "org.freedesktop.DBus.Error.Failed");
    CopyText(answer->errorText, sizeof answer->errorText, e.what());
  }
  return 0;
}
