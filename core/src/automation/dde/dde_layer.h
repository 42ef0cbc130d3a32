// What the DDE files share. DDE conversations travel over the session bus: every
// application and topic is a bus name of its own (DdeBusName), owned by the process that
// serves it, with one object whose methods are the transactions. Texts are UTF-8 on the bus
// and the system's character set inside.
#pragma once

#include <cstdint>
#include <string>

#include "platform/session_bus_host/session_bus.h"

namespace cv {

// The service this process answers as.
constexpr const char *kDdeOwnService = "Corvane";
constexpr const char *kDdeSystemTopic = "System";
constexpr const char *kDdeObjectPath = "/org/corvane/Dde";
constexpr const char *kDdeInterface = "org.corvane.Dde";
constexpr const char *kDdeRefusedError = "org.corvane.Dde.Error.Refused";
constexpr const char *kDdeNotAllowedError = "org.corvane.Dde.Error.NotAllowed";
// A request or poke while a modal box or dialog holds the program: nothing ran, the client
// may try again (a DDE server's busy answer).
constexpr const char *kDdeBusyError = "org.corvane.Dde.Error.Busy";
// The longest execute or poke data a program topic takes, and the longest answer.
constexpr std::size_t kDdeMaxData = 32767;
// Client transactions wait this long for the server.
constexpr std::int64_t kDdeTimeoutMilliseconds = 10000;

// The bus name of a service's topic. Names compare ignoring case, and a program topic is
// named by its file name without folder and extension, so every way of naming the same
// program (full path, file name, file name without extension) reaches the same bus name.
std::string DdeBusName(const std::string &service, const std::string &topic);

// Whether the name designates the program path: equal ignoring case to the path, its file
// name, or its file name without extension.
bool DdeNameDesignates(const std::string &name, const std::string &path);

// The connection the server and the client share (null when there is no local session bus).
CvBusConnection *DdeBus();
const SessionBusTable &DdeBusTable();

// Server.
int StartDdeServer(int skipFirstExecute);
void StopDdeServer();
// 0 while start-up goes on: executes are acknowledged and dropped.
void HoldDdeExecutes(int hold);
bool IsDdeServerRunning();
// After a global variable of the program may have changed: advise links of changed values
// send the new text.
void PostDdeAdvises();

// A call on a bus name this process owns is served here at once (a call to itself over the
// bus would wait for its own answer): false when the name is not this process's.
bool ServeOwnDdeCall(const std::string &busName, const char *member, const CvBusValue *arguments, int count,
                     CvBusAnswer *answer);

// Client (the language's DDE functions and statements reach it through their hooks).
void InstallDdeClientHooks();
// A program ends: the conversations it began end with it.
void EndDdeConversationsOf(const std::string &programPath);
// A menu item or button bound to another application's topic was chosen: the text goes as
// an execute on a conversation of its own. 1 sent; 0 with 697 or 699 posted.
int SendDdeCallback(const std::string &service, const std::string &topic, const std::string &text);

}  // namespace cv
