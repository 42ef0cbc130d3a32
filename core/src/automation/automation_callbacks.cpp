// Callbacks to clients: the one callback of SetCallback and the callbacks registered with
// their chosen events. Status text and window changes are recorded where they happen and
// delivered when the loop is idle (one status text, at most 20 windows, each once); menu
// items are called at once. A client whose bus name has gone is dropped.
#include <algorithm>
#include <map>
#include <utility>

#include "automation/automation_layer.h"
#include "foundation/charset.h"
#include "windows/tool_windows/status_bar.h"

namespace cv {

namespace {

// Keeps what clients asked to be told and what has changed since they were last told. The Record
// functions only store, and only while somebody wants that kind of event; NotifyAutomationClients
// later sends the stored text and window ids to the single callback, then to the registered ones,
// and empties the store. CallAutomationCallback bypasses the store. Both sending paths treat a
// failed delivery as a client that has gone and remove its entry.
constexpr int kMaxPendingWindows = 20;

struct CallbackEntry {
  bool status = true;
  bool windows = true;
  bool menuItems = true;
};

using CallbackKey = std::pair<std::string, std::string>;  // client, callback path

bool g_haveSingle = false;
CallbackKey g_single;
std::map<CallbackKey, CallbackEntry> g_registered;
// Kept after delivery, so that a later identical text is recognised as no change.
std::string g_recordedText;
bool g_textChanged = false;
std::vector<std::int32_t> g_pendingWindows;
// Set during a round of notifications: changes the deliveries themselves cause are not recorded,
// and a nested round returns at once.
bool g_notifying = false;
CallbackDelivery g_delivery = nullptr;

int StatusWanted() {
  int n = 0;
  for (const auto &[key, e] : g_registered) n += e.status ? 1 : 0;
  return n;
}
int WindowsWanted() {
  int n = 0;
  for (const auto &[key, e] : g_registered) n += e.windows ? 1 : 0;
  return n;
}

bool Deliver(const CallbackKey &key, const char *signal, const AutomationValue &value) {
  // Without a delivery function this answers false, which callers take as the client being gone.
  return g_delivery ? g_delivery(key.first, key.second, signal, value) : false;
}

bool IsNone(const std::string &path) { return path.empty() || path == "/"; }

}  // namespace

void SetCallbackDelivery(CallbackDelivery delivery) { g_delivery = delivery; }

void SetSingleCallback(const std::string &client, const std::string &path) {
  // An empty path or "/" removes the single callback, whichever client set it.
  g_haveSingle = !IsNone(path);
  g_single = g_haveSingle ? CallbackKey{client, path} : CallbackKey{};
  // The current text is recorded again for the new client.
  if (g_haveSingle) {
    // Clearing first makes the current text differ from the recorded one; otherwise it would be
    // skipped as unchanged and the new client would not get it. An empty status text still counts
    // as unchanged.
    g_recordedText.clear();
    RecordStatusBarText(GetRecordedStatusText());
  }
}

void RegisterClientCallback(const std::string &client, const std::string &path) {
  if (IsNone(path)) return;
  // Registering the same client and path again keeps the existing entry and its chosen events; a
  // new entry starts with all three on.
  g_registered.emplace(CallbackKey{client, path}, CallbackEntry{});
}

void SetClientCallbackEvents(const std::string &client, const std::string &path, int flags) {
  auto found = g_registered.find({client, path});
  if (found == g_registered.end()) return;
  // The flags replace the earlier choice: 6 turns windows and status text on and menu items off,
  // and 0 silences the entry without removing it.
  found->second.windows = (flags & kCallbackWindowChanged) != 0;
  found->second.status = (flags & kCallbackStatusText) != 0;
  found->second.menuItems = (flags & kCallbackMenuItem) != 0;
}

void UnregisterClientCallback(const std::string &client, const std::string &path) {
  g_registered.erase({client, path});
}

void DropClientCallbacks(const std::string &client) {
  if (g_haveSingle && g_single.first == client) {
    g_haveSingle = false;
    g_single = {};
  }
  std::erase_if(g_registered, [&](const auto &item) { return item.first.first == client; });
}

int RegisteredCallbackCount() { return static_cast<int>(g_registered.size()); }

void ResetAutomationCallbacks() {
  g_haveSingle = false;
  g_single = {};
  g_registered.clear();
  g_recordedText.clear();
  g_textChanged = false;
  g_pendingWindows.clear();
  g_notifying = false;
}

void RecordStatusBarText(const char *text) {
  // The single callback has no event choice, so its presence alone is enough to record.
  if ((!g_haveSingle && StatusWanted() == 0) || g_notifying) return;
  std::string t = text ? text : "";
  // Cut before the comparison, so texts that differ only after byte 255 count as the same.
  if (t.size() > 255) t.resize(255);
  if (t == g_recordedText) return;
  g_recordedText = t;
  g_textChanged = true;
}

void RecordChangedWindow(std::int32_t windowId) {
  if ((!g_haveSingle && WindowsWanted() == 0) || g_notifying) return;
  if (std::find(g_pendingWindows.begin(), g_pendingWindows.end(), windowId) != g_pendingWindows.end()) return;
  // Further windows are dropped until the next round empties the list.
  if (static_cast<int>(g_pendingWindows.size()) >= kMaxPendingWindows) return;
  g_pendingWindows.push_back(windowId);
}

void NotifyAutomationClients() {
  if (!g_textChanged && g_pendingWindows.empty()) return;
  if (!g_haveSingle && g_registered.empty()) return;
  if (g_notifying) return;
  g_notifying = true;
  const AutomationValue text = TextValue(SystemToUtf8(g_recordedText.c_str()));
  // Answers false at the first failed delivery, so a client that has gone gets no further signals.
  auto notify = [&](const CallbackKey &key, bool status, bool windows) {
    if (status && g_textChanged && !Deliver(key, "SetStatusText", text)) return false;
    if (windows)
      for (std::int32_t id : g_pendingWindows)
        if (!Deliver(key, "WindowContentsChanged", IntegerValue(id))) return false;
    return true;
  };
  if (g_haveSingle && !notify(g_single, true, true)) {
    g_haveSingle = false;
    g_single = {};
  }
  for (auto it = g_registered.begin(); it != g_registered.end();) {
    // Erasing answers the next entry, which keeps the loop valid; only a kept entry is stepped
    // over.
    if (!notify(it->first, it->second.status, it->second.windows)) it = g_registered.erase(it);
    else ++it;
  }
  // Cleared after everyone was served, as each client reads the same flag and list.
  g_textChanged = false;
  g_pendingWindows.clear();
  g_notifying = false;
}

int CallAutomationCallback(const char *method, const char *text) {
  bool dropped = false;
  const AutomationValue value = TextValue(SystemToUtf8(text ? text : ""));
  if (g_haveSingle && !Deliver(g_single, method, value)) {
    g_haveSingle = false;
    g_single = {};
    dropped = true;
  }
  for (auto it = g_registered.begin(); it != g_registered.end();) {
    // Entries with menu items switched off are neither called nor dropped here.
    if (it->second.menuItems && !Deliver(it->first, method, value)) {
      it = g_registered.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  }
  // With nobody to call this also answers 1, as nothing was dropped.
  return dropped ? 0 : 1;
}

}  // namespace cv
