// What the automation layer's files share: the application object and its family, the
// object makers, the callbacks, and the caller of the call being served.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/automation_object.h"
#include "platform/session_bus_host/session_bus_abi.h"
#include "windows/map/map_window.h"

namespace cv {

struct TableRecord;

// --- The application object --------------------------------------------------------------------
// Made once by the server; answers null before and after.
AutomationObject *GetAutomationApp();
// Makes the application object with one reference (the server's), or answers the one made.
AutomationObject *CreateAutomationApp();
// The server stops: the application object stops serving (every member answers an error)
// and goes when its last reference goes; the server's own reference is dropped here.
void RevokeAutomationApp();
// The application family's error state (LastErrorCode, LastErrorMessage).
AutomationErrorState &ApplicationErrorState();

// The bus name of the client whose call is being served ("" for calls made in-process).
const std::string &CurrentAutomationClient();
void SetCurrentAutomationClient(const std::string &client);

// An expression's value as text, as the statement window shows it; *haveText false when it
// has none (it failed, or it is an unknown name standing for itself). Errors are cleared.
std::string EvaluateExpressionText(const std::string &expression, bool *haveText);

// --- Program messages -------------------------------------------------------------------------
struct ProgramContext;
// Runs the program's handler of the slot with the text in CommandInfo's message slot; false
// when the program is not loaded or has no such handler switched on.
bool RunProgramTextHandler(ProgramContext *program, int slot, const std::string &text);
// The loaded program of that full path (case ignored), or null.
ProgramContext *FindProgramByPath(const std::string &path);
// The remote-query handler's answer as text; false when there is none (no handler, or the
// handler ended its own program: the answer is then empty).
bool QueryProgram(ProgramContext *program, const std::string &text, std::string *answer);
// Queues a text for the program's remote-message handler; 0 for a program not loaded.
int SendProgramMessage(ProgramContext *program, const std::string &text);
// Runs the map generator handler of the program of that path with the text, at once.
void SendMapGenMessage(const std::string &programPath, const std::string &text);
// The deferred queue delivers program messages.
void InstallProgramMessages();

// --- Reports -------------------------------------------------------------------------------------
// Hands the report file to the desktop's opener: 1 started; 0 with 1380 (no opener) or
// 1396 and the reason posted.
int LaunchReportDesigner(const char *reportPath);
// The Open Report statement of a file, its name quoted as the statement writer does.
std::string ComposeOpenReportStatement(const char *path);
// Whether the desktop's opener was found (looked for once per process, on the first need).
int InitReportWriterPaths();
// The Open Report statement and command, the Create Report statement and the New Report
// command.
void InstallReportWriter();

// The font of new report objects for a character set: the report writer's font character
// set and the id whose face (resource 2800 + id) they take.
struct ReportFont {
  int fontCharset;
  int faceId;
};
ReportFont ReportFontOfCharset(int charset);
// The font for the system's character set, or for what the common settings choose
// instead (value 6015: 1 no character set, 2 the set named by value 6016).
ReportFont ChooseReportFont();
std::string ReportFontFace(const ReportFont &font);
// The report writer's settings for new objects, under both of its keys, in order: text and
// field font character sets and faces. Stops at the first write that fails (0).
int WriteReportFontSettings(int fontCharset, const char *face);

// The file of a new report of the stem in the folder (with its "/"): "<stem> Report", or
// "<stem> Report n" (n from 1 to 999) while the file exists; the last one tried is kept
// even when it exists.
void ChooseReportFileNames(const std::string &folder, const std::string &stem, std::string *report);
// Makes the first report of the open table: a PDF of its rows under the titles of every
// column, with the report's title and page numbers. *reportPath empty: the name is chosen
// in the report directory and stored there. 1 on success; 0 (errors posted) leaves no file
// of its own behind.
int CreateReportDefinition(std::string *reportPath, const char *tableName);

// --- Objects made on request --------------------------------------------------------------------
AutomationObject *CreateMapGenerator();
AutomationObject *CreateLXApplications();
// An enumerator over the collection: it asks the collection's Item for the positions from
// firstPosition on (0 or 1, as the collection counts), and ends at the first that answers
// none.
AutomationObject *CreateEnumVariant(AutomationObject *collection, int firstPosition);
// The data object of a window: the formats a copy of the window offers, taken when it is
// made. Null for a number that names no window, or a window that offers nothing.
AutomationObject *CreateWindowDataObject(std::int64_t windowId);
// A table object of the open table of that name, or null.
AutomationObject *CreateTableObject(AutomationObject *parent, const char *name);
// A search result over the hits (copied).
AutomationObject *CreateSearchInfo(AutomationObject *parent, const MapSearchHit *hits, int count);
// Whether the record is one of the open tables now (the test before a stored record is used).
bool IsTableStillOpen(const TableRecord *table, const char *name);

// --- Callbacks ----------------------------------------------------------------------------------------
enum CallbackEvents : int { kCallbackMenuItem = 1, kCallbackWindowChanged = 2, kCallbackStatusText = 4 };
// The client's one callback (path "/" or empty: none), its registered callbacks.
void SetSingleCallback(const std::string &client, const std::string &path);
void RegisterClientCallback(const std::string &client, const std::string &path);
void SetClientCallbackEvents(const std::string &client, const std::string &path, int flags);
void UnregisterClientCallback(const std::string &client, const std::string &path);
// A client whose bus name went: its callbacks go with it.
void DropClientCallbacks(const std::string &client);
void RecordStatusBarText(const char *text);
void RecordChangedWindow(std::int32_t windowId);
void NotifyAutomationClients();
// Calls a menu item's automation method in every client that wants menu items; 1 when no
// client was dropped.
int CallAutomationCallback(const char *method, const char *text);
// How a notification reaches a client: a signal of the name with one value, to the client's
// callback path. Answers whether the client is still there.
using CallbackDelivery = bool (*)(const std::string &client, const std::string &path, const char *signal,
                                  const AutomationValue &value);
void SetCallbackDelivery(CallbackDelivery delivery);
// The counts the tests read: registered entries, and whether a single callback is set.
int RegisteredCallbackCount();
void ResetAutomationCallbacks();

// --- The server -------------------------------------------------------------------------------
// Registers the server: the application object made and published on the session bus under
// the product's name. 1 registered.
int RegisterAutomationServer(bool automationStart);
// The connection the application is served on (null while it is not).
CvBusConnection *AutomationBusConnection();
// Publishes an object on that connection and gives the client (a unique bus name) one
// reference on it, as an answer to its call would; its path ("" without a connection).
std::string PublishAutomationObjectFor(AutomationObject *object, const std::string &client);
void RevokeAutomationServer();
// The number of client references on the application object (0 without a server).
int HasAutomationClients();
// Run after an automation object that ends automation went: an automation-started process
// with no object left and its frame hidden ends.
void CheckAutomationTermination();
// The user asked an ordinary start to end while clients held it: the windows were hidden,
// and the end comes when the last client lets go.
void NoteExitWaitsForClients();
// Asked when the loop is idle: a process started for automation whose callers took nothing
// ends once they have all left the bus, or after a quiet while with one still on it.
void CheckUnclaimedAutomationStart();
// Writes (register) or removes the bus service file that starts the program for clients.
int RegisterApplication(int write, int explicitCall, int fileClasses);
// The service file's path in the user's data folder.
std::string AutomationServiceFilePath();
// The user's data folder ($XDG_DATA_HOME, else ~/.local/share), and the folders of a path
// made as needed (false when one cannot be).
std::string AutomationDataHome();
bool MakeDataFolders(const std::string &path);

// --- The desktop's registration ------------------------------------------------------------------
// Writes the desktop entry, its icons and the file types of tables, workspaces and compiled
// programs under the user's data folder (1 when all were written, else 0 with the error
// posted and nothing of the files changed), then refreshes the desktop's databases.
int RegisterDesktopFiles();
// Removes them; *removed tells whether any was there. 0 when one could not be removed.
int UnregisterDesktopFiles(bool *removed);
// The files the registration writes, by their paths under the data folder.
std::vector<std::string> DesktopRegistrationFiles();

// --- The running desktop copy --------------------------------------------------------------------
// The desktop copy claims the bus name that later runs with documents hand them to.
void ClaimDesktopCopy();
void ReleaseDesktopCopy();
// Work left from calls: documents handed over, opened when the loop is idle.
void OpenHandedDocuments();
// A run that would open the desktop with documents: 1 when a running desktop copy took
// them all, 0 when there is none (the run starts its own), -1 when one refused (posted).
int HandDocumentsToRunningCopy(const std::vector<std::string> &documents);

// The bus names and paths.
constexpr const char *kAutomationBusName = "org.corvane.Corvane";
constexpr const char *kAutomationAppPath = "/org/corvane/Application";
constexpr const char *kAutomationInterfacePrefix = "org.corvane.";
constexpr const char *kAutomationReferenceInterface = "org.corvane.Reference";
constexpr const char *kAutomationErrorPrefix = "org.corvane.Error.E";

}  // namespace cv
