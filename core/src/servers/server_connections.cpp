// Connections: opening one through the toolkit's driver, numbering, finding and closing
// them, transactions, and the connection string as it may be shown (never its password).
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "servers/server_entries.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

void Unlink(DbmsLayer *layer, DbmsConnection *c) {
  // The walk holds the address of the link rather than the record, so the head of the list is cut
  // out like any other entry. A connection not in the list changes nothing, and the record itself
  // is not freed.
  for (DbmsConnection **p = &layer->connections; *p; p = &(*p)->next) {
    if (*p == c) {
      *p = c->next;
      return;
    }
  }
}

std::string UpperNoBlanks(const std::string &key) {
  std::string k;
  for (char ch : key)
    if (ch != ' ' && ch != '\t') k += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return k;
}

// Wipes a text that may hold a password before its memory is given back.
void Wipe(char *text, std::size_t size) {
  // Written through volatile, since a compiler may drop plain writes to memory that is about to be
  // freed.
  volatile char *p = text;
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

}  // namespace

bool IsPasswordItemKey(const std::string &key) {
  std::string k = UpperNoBlanks(key);
  // Blanks and case are already gone, so "New Password" is tested as NEWPASSWORD and matches by
  // its ending, as ODBC_PWD does. PWDX does not match.
  return k == "PWD" || k == "UPWD" || k == "PASSWORD" || k == "PASSWD" || k == "PASS" ||
         (k.size() > 3 && k.compare(k.size() - 3, 3, "PWD") == 0) ||
         (k.size() > 8 && k.compare(k.size() - 8, 8, "PASSWORD") == 0);
}

namespace {

// The items of a connection string ("key=value", a value in braces may hold ";").
std::vector<std::string> ConnectionItems(const std::string &text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t eq = text.find('=', i);
    std::size_t end = text.find(';', i);
    // The "=" must come before the next ";", otherwise it belongs to a later item and this one has
    // no value to look into for braces.
    if (eq != std::string::npos && (end == std::string::npos || eq < end)) {
      std::size_t v = eq + 1;
      while (v < text.size() && text[v] == ' ') ++v;
      if (v < text.size() && text[v] == '{') {
        // "}}" inside the braces is a brace of the value.
        std::size_t close = v + 1;
        // Stops at the first single "}". In PWD={a;b}};c};X=1 the pair after b is skipped, the
        // brace after c closes the value, and the item ends at the ";" before X. A brace never
        // closed makes the rest of the text one item, so no part of a password is split off as an
        // item of its own.
        for (;; ++close) {
          close = text.find('}', close);
          if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != '}') break;
          ++close;
        }
        end = close == std::string::npos ? std::string::npos : text.find(';', close);
      }
    }
    if (end == std::string::npos) end = text.size();
    items.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  return items;
}

}  // namespace

std::string ConnectionStringWithoutPasswords(const std::string &text) {
  std::string out;
  for (const std::string &item : ConnectionItems(text)) {
    std::size_t itemEq = item.find('=');
    std::string key = itemEq == std::string::npos ? item : item.substr(0, itemEq);
    // Blank items are dropped along with the password ones, so DSN=a;;PWD=x;UID=b gives
    // DSN=a;UID=b. An item without "=" is all key, so a bare PWD goes too.
    if (!UpperNoBlanks(item).empty() && !IsPasswordItemKey(key)) {
      if (!out.empty()) out += ';';
      out += item;
    }
  }
  return out;
}

// Returns the first item that names a file, or an empty string when there is none. DRIVER counts
// only if its value holds a slash or backslash: Driver=/opt/x.so is returned, Driver={Name} is
// not.
std::string ConnectionFileItem(const std::string &text) {
  for (const std::string &item : ConnectionItems(text)) {
    const std::size_t eq = item.find('=');
    const std::string key = UpperNoBlanks(eq == std::string::npos ? item : item.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    // The driver manager loads a driver named by its path, reads a DSN file and writes
    // one where these items say.
    const bool path = value.find('/') != std::string::npos || value.find('\\') != std::string::npos;
    if ((key == "DRIVER" && path) || key == "FILEDSN" || key == "SAVEFILE")
      return ConnectionStringWithoutPasswords(item);
  }
  return {};
}

DbmsConnection *FindConnection(DbmsLayer *layer, std::int32_t number) {
  if (!layer) return nullptr;
  for (DbmsConnection *c = layer->connections; c; c = c->next)
    if (c->number == number) return c;
  return nullptr;
}

DbmsConnection *StatementConnection(std::int32_t number) {
  DbmsLayer *layer = GetDbmsLayer();
  if (!layer || !layer->connections) {
    // Errors posted earlier are cleared, so the one reported is about the connection.
    ClearErrors();
    PostError(4, kMsgServerNoConnections, nullptr, nullptr);
    return nullptr;
  }
  DbmsConnection *c = FindConnection(layer, number);
  if (!c) {
    ClearErrors();
    PostError(4, kMsgServerUnknownConnection, nullptr, nullptr);
    return nullptr;
  }
  return c;
}

// The pointer is only compared with the listed ones and never read, so it may be one whose
// connection is already closed.
bool CheckConnectionHandle(DbmsLayer *layer, const DbmsConnection *c) {
  if (layer && c)
    for (DbmsConnection *k = layer->connections; k; k = k->next)
      if (k == c) return true;
  PostError(4, kMsgServerNoConnection, nullptr, nullptr);
  return false;
}

// Gives the lowest free number, so numbers of closed connections are used again: with 1, 2 and 4
// open the next is 3.
std::int32_t NextConnectionNumber(DbmsLayer *layer) {
  for (std::int32_t n = 1;; ++n)
    if (!FindConnection(layer, n)) return n;
}

DbmsConnection *ConnectServer(const char *toolkit, const char *connectionString) {
  if (!GetDbmsLayer() && !InitDbmsLayer()) return nullptr;
  DbmsLayer *layer = GetDbmsLayer();
  auto *c = new (std::nothrow) DbmsConnection{};
  if (!c) {
    PostError(4, kMsgServerNoMemory, nullptr, nullptr);
    return nullptr;
  }
  c->number = NextConnectionNumber(layer);
  c->layer = layer;
  // A longer string is cut to fit. The record starts zeroed, so the last byte stays as the
  // terminator; the toolkit copy below relies on the same.
  std::size_t n = std::min<std::size_t>(std::strlen(connectionString), sizeof c->connectionString - 1);
  std::memcpy(c->connectionString, connectionString, n);
  const char *kit = toolkit && *toolkit && !StringsEqualNoCase(toolkit, LoadResString(kResToolkitDefaultWord))
                        ? toolkit
                        : LoadResString(kResDefaultToolkit);
  std::strncpy(c->toolkit, kit, sizeof c->toolkit - 1);
  c->entryTable = GetDriverEntryTable(c->toolkit);
  // The record is not in the list yet, so it is wiped and deleted here without Unlink.
  if (!c->entryTable) {
    PostError(4, kMsgServerNoDriver, toolkit ? toolkit : "", nullptr);
    Wipe(c->connectionString, sizeof c->connectionString);
    delete c;
    return nullptr;
  }
  // Linked at the end before the driver is called, so the list keeps the order of opening and a
  // failed connect has to unlink the record again.
  DbmsConnection **tail = &layer->connections;
  while (*tail) tail = &(*tail)->next;
  *tail = c;
  bool connected = CV_SERVER_CALL(c, SrvConnect, c, c->connectionString) != 0;
  // One login prompt, for a string of the login toolkit that gives no password (the test
  // is case-sensitive, as the driver reads the piece only in capitals).
  if (!connected && std::strcmp(c->toolkit, LoadResString(kResLoginToolkit)) == 0 &&
      !std::strstr(c->connectionString, "PWD")) {
    ClearErrors();
    ConnectionParts parts{};
    if (RunServerLoginDialog(c->connectionString, &parts)) {
      // The whole buffer is cleared first: the copy below brings no terminator, and a shorter new
      // string would otherwise keep the tail of the old one.
      Wipe(c->connectionString, sizeof c->connectionString);
      std::memcpy(c->connectionString, parts.connectionString,
                  std::min(sizeof c->connectionString - 1, std::strlen(parts.connectionString)));
      connected = CV_SERVER_CALL(c, SrvConnect, c, c->connectionString) != 0;
    } else {
      // With both texts emptied, PostServerError reports the cancelling and not the driver's words
      // from the failed attempt.
      c->messageId = kMsgServerLoginCancelled;
      c->errorText1[0] = c->errorText2[0] = '\0';
    }
    WipeConnectionParts(&parts);
  }
  if (!connected) {
    // Posted before the delete, because the message and its texts lie in the record.
    PostServerError(c);
    Unlink(layer, c);
    Wipe(c->connectionString, sizeof c->connectionString);
    delete c;
    return nullptr;
  }
  InitConnectionSettings(c);
  return c;
}

namespace {

// The connections with a transaction begun and not yet ended.
std::set<const DbmsConnection *> &OpenTransactions() {
  static std::set<const DbmsConnection *> open;
  return open;
}

}  // namespace

bool ServerDisconnect(DbmsConnection *c, bool checkInUse) {
  DbmsLayer *layer = c->layer;
  // An open live table keeps the connection for its rows and its saves.
  if (checkInUse && IsConnectionInUse(c)) {
    PostError(4, kMsgServerConnectionInUse, nullptr, nullptr);
    return false;
  }
  for (ServerStatement *s = layer->statements; s;) {
    // Taken before the close, so the walk does not need the statement afterwards.
    ServerStatement *next = s->next;
    if (s->connection == c) ServerCloseStatement(c, s);
    s = next;
  }
  // On failure the connection stays listed and allocated, but its statements have already been
  // closed.
  if (!CV_SERVER_CALL(c, SrvDisconnect, c)) {
    PostServerError(c);
    return false;
  }
  Unlink(layer, c);
  // The set is keyed by address: an entry left behind would make a later connection allocated at
  // the same place seem to be in a transaction.
  OpenTransactions().erase(c);
  // The partner outlives this record for a while, so its pointer back is cleared before the
  // delete.
  if (c->pair && c->pair->pair == c) c->pair->pair = nullptr;
  Wipe(c->connectionString, sizeof c->connectionString);
  delete c;
  return true;
}

bool DisconnectServer(DbmsConnection *c, bool checkInUse) {
  // Nothing is closed here, yet the answer is success: the second of a pair is closed through its
  // first.
  if (c->isSecondOfPair) return true;
  // Read before the first is closed, which deletes c. If that close fails, the second is left open
  // as well.
  DbmsConnection *second = c->pair;
  if (!ServerDisconnect(c, checkInUse)) return false;
  return second ? ServerDisconnect(second, checkInUse) : true;
}

bool ServerBeginTransaction(DbmsConnection *c) {
  if (CV_SERVER_CALL(c, SrvBeginTransaction, c)) {
    // Entered only once the driver has agreed; a repeated begin leaves a single entry.
    OpenTransactions().insert(c);
    return true;
  }
  PostServerError(c);
  return false;
}

bool ServerCommit(DbmsConnection *c) {
  // Taken out before the call, so the transaction counts as ended here even when the driver
  // reports a failed commit. ServerRollback does the same.
  OpenTransactions().erase(c);
  if (CV_SERVER_CALL(c, SrvCommit, c)) return true;
  PostServerError(c);
  return false;
}

bool ServerRollback(DbmsConnection *c) {
  OpenTransactions().erase(c);
  if (CV_SERVER_CALL(c, SrvRollback, c)) return true;
  PostServerError(c);
  return false;
}

bool IsInServerTransaction(const DbmsConnection *c) { return OpenTransactions().count(c) != 0; }

}  // namespace cv
