// Connections through the scripted driver: a script written to a file of this test
// process, a connection opened through the program's own connect path, and the texts the
// driver was sent. The toolkit "ORAINET" plays the Oracle client (a copy of the scripted
// driver under the Oracle client's file name); "SCRIPTED" is the driver by its own name.
#pragma once

#include <string>
#include <vector>

#include "drivers/server_driver_abi.h"

namespace cvtest {

class ScriptedServer {
 public:
  ScriptedServer(const std::string &toolkit, const std::string &script);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer &) = delete;
  ScriptedServer &operator=(const ScriptedServer &) = delete;

  cv::DbmsConnection *connection() const { return c_; }
  int number() const;
  // The texts sent since the connect (or the last Forget), one a line of the log.
  std::vector<std::string> Sent() const;
  void Forget();

 private:
  cv::DbmsConnection *c_ = nullptr;
  std::string log_;
};

// Points the program's driver folder at one holding the scripted driver under both names
// (and the ODBC driver), so that the next connect loads them (ScriptedServer does; its end
// gives the program its own folder back).
void UseScriptedDrivers();

}  // namespace cvtest
