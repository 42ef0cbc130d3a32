// The one binding of the web-service library (bin/cvwebsvc.so, platform/webservice): loaded
// from the program's folder on first need, its entries resolved by name, the four
// process-wide clients (WMS, WFS, geocoding, routing) made on first use and given the
// web-service preferences, and the library's errors turned into our messages.
//
// Other files bind the operations of their own client with ResolveWebServiceEntry, so the
// WMS and geocoding files never edit one shared table.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

// 1 when the library is loaded with every required entry (SetVelRegKey given, temp_dir
// given the temporary folder when the library has it), 0 when not; nothing is posted.
std::int16_t LoadWebServiceLibrary();
// Frees the module (the clients with it) and clears the handle. 1.
std::int16_t UnloadWebServiceLibrary();
bool IsWebServiceLibraryLoaded();
// Changes each time the library is loaded: entries bound under another value are stale.
unsigned WebServiceLibraryGeneration();
// Loads the library first; null when it cannot load or lacks the entry.
void *ResolveWebServiceEntry(const char *name);
// The folder the library is loaded from (with a trailing "/"): the program's, unless a
// test named another (empty puts the program's back).
void SetWebServiceLibraryFolder(const std::string &folder);
std::string WebServiceLibraryFolder();

// The clients: made on the first call (null when the library, its factory or the
// creation fails; tried again on the next call), the same one afterwards.
void *CreateWmsClient();
void *CreateWfsClient();
void *CreateGeocodeClient();
void *CreateRoutingClient();
void DestroyWmsClient();
void DestroyWfsClient();
void DestroyGeocodeClient();
void DestroyRoutingClient();

// The geocoding settings the dialogs start from: made by the geocoding client on first
// need and kept (null when there is no client); released at exit or here.
void *GetDefaultGeocodeSettings();
void ReleaseDefaultGeocodeSettings();

// Preference section 15 pushed into the existing clients: each time-out as stored, a
// negative one as -1; the connection settings of every client.
void ApplyWebServicePrefs();
void ApplyWmsTimeouts();
void ApplyWfsTimeouts();
void ApplyGeocodeTimeouts();
void ApplyRoutingTimeouts();

// The login asked of the user when a geocoding or routing server wants one. Answers 1 with
// the user and password filled, 0 when the user declined. Dialogs install their own.
using WebServiceLoginHook = int (*)(const char *server, char *user, int userSize, char *password,
                                    int passwordSize);
// Answers the hook it replaced.
WebServiceLoginHook SetWebServiceLoginHook(WebServiceLoginHook hook);
// The authenticator handed to the geocoding and routing clients: created on the first call
// once the library is loaded; null when it cannot load.
void *GetRavelinAuthenticator();

// The library's errors: post false collects their texts into the error text (read with
// GetWebServiceErrorText); post true posts each on the error stack. True when there were any.
std::int16_t RetrieveWebServiceErrors(bool post);
const char *GetWebServiceErrorText();
// Collects the errors and, when any, shows their text in a message box.
void ShowWebServiceErrors(std::intptr_t window);
// A library error code's message id; codes not known give defaultId.
unsigned MapWebServiceError(int code, unsigned defaultId);
// A message with ^0 and ^1 replaced by the two texts, ^^ by one caret; a caret before any
// other character is dropped with that character.
std::string ExpandWebServiceMessage(const char *message, const char *text1, const char *text2);

// At exit: the clients, the default settings and the library go.
void ShutdownWebServices();

// Layers above that keep objects made by a client (connections) release them here before
// the clients go; one hook, set by the connections.
using WebServiceShutdownHook = void (*)();
void SetWebServiceShutdownHook(WebServiceShutdownHook hook);

}  // namespace cv
