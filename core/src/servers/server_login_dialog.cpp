// The login prompt of a connection and the connection-string dialog (7230): a server, a
// user and a password asked for, and a connection string made of them. The password
// goes into that string, which only the driver is handed: it is never shown, echoed,
// logged or kept, and every copy of it is wiped before its memory is given back.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"

namespace cv {

namespace {

constexpr unsigned kConnectionStringDialog = 7230;
constexpr int kCtlUser = 5;
constexpr int kCtlPassword = 6;
constexpr int kCtlServer = 7;

void WipeText(std::string *text) {
  std::fill(text->begin(), text->end(), '\0');
  text->clear();
}


bool StartsWithNoCase(const std::string &text, const char *prefix) {
  std::size_t n = std::strlen(prefix);
  return text.size() >= n && StringsEqualNoCaseN(text.c_str(), prefix, static_cast<int>(n));
}

// The pieces of a connection string between ";" (a value in braces may hold ";").
std::vector<std::string> Pieces(const std::string &text) {
  std::vector<std::string> pieces;
  std::string piece;
  bool braced = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (braced) {
      if (ch == '}') {
        if (i + 1 < text.size() && text[i + 1] == '}') piece += text[i++];
        else braced = false;
      }
    } else if (ch == '{' && !piece.empty() && piece.back() == '=') {
      braced = true;
    } else if (ch == ';') {
      pieces.push_back(piece);
      WipeText(&piece);
      continue;
    }
    piece += ch;
  }
  if (!piece.empty()) pieces.push_back(piece);
  WipeText(&piece);
  return pieces;
}

// A value of a connection string: in braces when it holds a character the string gives a
// meaning to, a closing brace doubled.
std::string ItemValue(const std::string &value) {
  if (value.find_first_of(";{}= ") == std::string::npos && !value.empty()) return value;
  std::string out = "{";
  for (char ch : value) {
    out += ch;
    if (ch == '}') out += '}';
  }
  return out + "}";
}

int ConnectionStringProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ConnectionParts *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kCtlUser, r->user);
    SetDialogText(dialog, kCtlServer, r->server);
    FocusDialogControl(dialog, r->user[0] ? kCtlPassword : kCtlUser);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 2) {
    CloseDialogWindow(dialog);
  } else if (event->param == 1) {
    std::vector<char> user(sizeof r->user, '\0');
    GetDialogText(dialog, kCtlUser, user.data(), static_cast<int>(user.size()));
    if (!user[0]) {
      PostError(4, kMsgNoUserName, nullptr, nullptr);
      ReportErrors(1);
      FocusDialogControl(dialog, kCtlUser);
      return 0;
    }
    std::memcpy(r->user, user.data(), sizeof r->user);
    GetDialogText(dialog, kCtlPassword, r->password, sizeof r->password);
    GetDialogText(dialog, kCtlServer, r->server, sizeof r->server);
    // What the dialog leaves in its own fields is wiped with the record's owner.
    SetDialogText(dialog, kCtlPassword, "");
    r->ok = 1;
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace

void ParseConnectionString(const std::string &text, ConnectionParts *parts) {
  WipeConnectionParts(parts);
  std::vector<std::string> pieces = Pieces(text.substr(0, 1026));
  for (std::string &piece : pieces) {
    auto take = [&](char *field, std::size_t size, std::size_t skip) {
      std::string value = piece.substr(skip);
      if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
        std::string inner;
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
          inner += value[i];
          if (value[i] == '}' && value[i + 1] == '}') ++i;
        }
        WipeText(&value);
        value = inner;
        WipeText(&inner);
      }
      std::memset(field, 0, size);
      std::memcpy(field, value.data(), std::min(size - 1, value.size()));
      WipeText(&value);
    };
    if (StartsWithNoCase(piece, "PWD=")) take(parts->password, sizeof parts->password, 4);
    else if (StartsWithNoCase(piece, "UID=")) take(parts->user, sizeof parts->user, 4);
    else if (StartsWithNoCase(piece, "SRVR=")) take(parts->server, sizeof parts->server, 5);
    WipeText(&piece);
  }
}

void WipeConnectionParts(ConnectionParts *parts) {
  volatile char *p = reinterpret_cast<volatile char *>(parts);
  for (std::size_t i = 0; i < sizeof *parts; ++i) p[i] = 0;
}

bool RunConnectionStringDialog(ConnectionParts *parts) {
  parts->ok = 0;
  RunDialog(kDialogKindModal, kConnectionStringDialog, kDialogStyle, ConnectionStringProc, parts);
  if (!parts->ok) return false;
  std::string text = std::string("SRVR=") + ItemValue(parts->server) + ";UID=" + ItemValue(parts->user) +
                     ";PWD=" + ItemValue(parts->password) + ";";
  std::memset(parts->connectionString, 0, sizeof parts->connectionString);
  std::memcpy(parts->connectionString, text.data(), std::min(sizeof parts->connectionString - 1, text.size()));
  WipeText(&text);
  return true;
}

bool RunServerLoginDialog(const std::string &connectionString, ConnectionParts *parts) {
  ParseConnectionString(connectionString, parts);
  if (!RunConnectionStringDialog(parts)) return false;
  // The rebuilt string: the given one without its user, password and server pieces, then
  // the ones the user gave (the server only when one was given).
  std::string text;
  std::vector<std::string> pieces = Pieces(connectionString);
  for (std::string &piece : pieces) {
    std::string trimmed = piece;
    if (!trimmed.empty() && !StartsWithNoCase(trimmed, "UID=") && !StartsWithNoCase(trimmed, "PWD=") &&
        !StartsWithNoCase(trimmed, "SRVR="))
      text += trimmed + ";";
    WipeText(&trimmed);
    WipeText(&piece);
  }
  if (parts->server[0]) text += std::string("SRVR=") + ItemValue(parts->server) + ";";
  text += "UID=" + ItemValue(parts->user) + ";PWD=" + ItemValue(parts->password) + ";";
  std::memset(parts->connectionString, 0, sizeof parts->connectionString);
  std::memcpy(parts->connectionString, text.data(), std::min(sizeof parts->connectionString - 1, text.size()));
  WipeText(&text);
  std::memset(parts->password, 0, sizeof parts->password);
  return true;
}

}  // namespace cv
