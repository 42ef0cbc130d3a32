// What every client of the library shares: its kind, its time-outs and its connection
// settings (the proxy), which the HTTP helper applies to each exchange.
#pragma once

#include <string>

namespace cvws {

enum class ClientKind { kWms = 1, kWfs = 2, kGeocode = 3, kRouting = 4 };

struct ConnectionSettings {
  int proxyMode = 0;        // 0 direct, 1 the system's, 3 host and port below
  std::string proxyHost;
  int proxyPort = 0;
  bool proxyLocal = false;  // this machine's addresses through the proxy too
  std::string noProxy;      // hosts reached directly
};

struct HttpSettings {
  long connectSeconds = -1;  // -1: the library's own
  long idleSeconds = -1;
  long totalSeconds = -1;
  ConnectionSettings connection;
  std::string user, password;  // a login sent with each exchange when the user is set
  // Called while an answer comes in (bytes so far, bytes expected or 0); answering 0 stops
  // the exchange, which then fails.
  int (*progress)(void *user, long long received, long long expected) = nullptr;
  void *progressUser = nullptr;
};

struct ClientBase {
  explicit ClientBase(ClientKind k) : kind(k) {}
  virtual ~ClientBase() = default;
  ClientKind kind;
  HttpSettings http;
  std::string supportFile;
};

// The library's temporary folder (temp_dir), empty when never given.
const std::string &TempFolder();

}  // namespace cvws
