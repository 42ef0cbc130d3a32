// Register Table name Type ODBC Table query Connection {text | Handle n} [Toolkit text]
// [Cache On|Off] [MBRSearch On|Off] [Autokey On|Off] [Versioned On|Off] [Workspace text]
// [ParentWorkspace text] [Into path]: writes the .TAB of a live server table. The file
// holds the query, the connection string without its passwords and the toolkit as the
// table's link metadata; opening it reads the rows from the server on demand. A
// versioned table keeps its workspace there too: its rows are read and saved as that
// workspace holds them.
//
// The Table text is the query; a plain table name stands for all of its rows. Every
// clause is read before anything is written; in compile mode only read.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/live_table_sql.h"
#include "servers/versioning/versioned_tables.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_operations.h"
#include "tables/metadata/table_metadata.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr unsigned kResLinkQueryKey = 6093;
constexpr unsigned kResLinkConnectionKey = 6095;
constexpr unsigned kResLinkToolkitKey = 7127;
constexpr unsigned kResTypeWord = 6609;
constexpr unsigned kResAutokeyKey = 7129;

struct ServerRegistration {
  std::string query;
  std::string connection;
  std::string toolkit;
  bool cache = true;
  bool mbrSearch = true;
  bool versioned = false;
  std::string workspace, parent;
  bool autokey = false;
  bool oracle = false;  // the connection is known to be an Oracle one
};

bool ReadText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 0)) return false;
  *out = text ? text : "";
  if (text) ffree2(&text);
  return true;
}

bool ReadSwitch() {
  if (IsKeyword(kKwOff)) {
    NextToken();
    return false;
  }
  if (IsKeyword(kKwOn)) NextToken();
  return true;
}

int ParseServerRegistration(void **out) {
  auto *r = new ServerRegistration;
  *out = r;
  bool haveQuery = false, haveConnection = false;
  std::int32_t handle = -1;
  for (;;) {
    if (IsKeyword(kKwTable)) {
      NextToken();
      if (!ReadText(&r->query)) return 0;
      haveQuery = true;
    } else if (IsKeyword(kKwConnection)) {
      NextToken();
      if (IsKeyword(kKwHandle)) {
        NextToken();
        if (!ParseLongClause(&handle)) return 0;
      } else if (!ReadText(&r->connection)) {
        return 0;
      }
      haveConnection = true;
    } else if (IsKeyword(kKwToolkit)) {
      NextToken();
      if (!ReadText(&r->toolkit)) return 0;
    } else if (IsKeyword(kKwCache)) {
      NextToken();
      r->cache = ReadSwitch();
    } else if (IsKeyword(kKwMbrsearch)) {
      NextToken();
      r->mbrSearch = ReadSwitch();
    } else if (IsKeyword(kKwAutokey)) {
      NextToken();
      r->autokey = ReadSwitch();
    } else if (IsKeyword(kKwVersioned)) {
      NextToken();
      r->versioned = ReadSwitch();
    } else if (IsKeyword(kKwWorkspace)) {
      NextToken();
      if (!ReadText(&r->workspace)) return 0;
    } else if (IsKeyword(kKwParentworkspace)) {
      NextToken();
      if (!ReadText(&r->parent)) return 0;
    } else {
      break;
    }
  }
  if (!haveQuery) return ExpectKeyword(kKwTable);
  if (!haveConnection) return ExpectKeyword(kKwConnection);
  if (IsCompileMode()) return 1;
  for (const std::string *name : {&r->workspace, &r->parent}) {
    if (!name->empty() && !IsUsableWorkspaceName(*name)) {
      PostError(4, kMsgWorkspaceName, name->c_str(), nullptr);
      return 0;
    }
  }
  if (handle >= 0) {
    DbmsLayer *layer = GetDbmsLayer();
    DbmsConnection *c = layer ? FindConnection(layer, handle) : nullptr;
    if (!c) {
      ClearErrors();
      PostError(4, layer && layer->connections ? kMsgServerUnknownConnection : kMsgServerNoConnections, nullptr,
                nullptr);
      return 0;
    }
    r->connection = c->connectionString;
    if (r->toolkit.empty()) r->toolkit = c->toolkit;
    r->oracle = StringsEqualNoCaseN(c->dbmsName, "Oracle", 6) != 0;
  }
  if (r->toolkit.empty()) r->toolkit = LoadResString(kResDefaultToolkit);
  if (FindSqlToken(r->query, "FROM") == std::string::npos) {
    // A table name: all of its rows. Its parts are quoted as the server's names.
    std::string name, part;
    for (std::size_t at = 0; at <= r->query.size(); ++at) {
      if (at == r->query.size() || r->query[at] == '.') {
        if (part.empty()) {
          PostError(4, kMsgServerNoQuery, nullptr, nullptr);
          return 0;
        }
        std::string quoted = "\"";
        for (char ch : part) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        name += (name.empty() ? "" : ".") + quoted + "\"";
        part.clear();
      } else {
        part += r->query[at];
      }
    }
    r->query = "SELECT * FROM " + name;
  }
  return 1;
}

// The file is written whole under a temporary name and renamed over the path.
bool WriteWhole(const char *path, const std::string &text) {
  char os[4 * kMaxPath];
  if (!PathToOs(path, os, sizeof os)) return false;
  const std::string temporary = std::string(os) + ".new";
  std::FILE *f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), os) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

int WriteServerRegistration(void *request, const char *, const char *tabPath) {
  auto *r = static_cast<ServerRegistration *>(request);
  MetadataNode *tree = NewMetadataNode();
  if (!tree) return 0;
  // Metadata values are one line each.
  std::string query = r->query;
  for (char &ch : query)
    if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
  bool ok = SetMetadataKeyPath(tree, "\\IsReadOnly", "FALSE") &&
            SetMetadataValueChecked(tree, LoadResString(kResLinkQueryKey), query.c_str()) &&
            SetMetadataValueChecked(tree, LoadResString(kResLinkConnectionKey),
                                    ConnectionStringWithoutPasswords(r->connection).c_str()) &&
            SetMetadataValueChecked(tree, LoadResString(kResLinkToolkitKey), r->toolkit.c_str()) &&
            SetMetadataValueChecked(tree, "\\CACHE", r->cache ? "ON" : "OFF") &&
            SetMetadataValueChecked(tree, "\\MBRSEARCH", r->mbrSearch ? "ON" : "OFF");
  // Whether the server generates the keys is an Oracle table's property (its trigger and
  // sequence); other servers' tables keep no such switch.
  if (ok && r->oracle) ok = SetMetadataValueChecked(tree, LoadResString(kResAutokeyKey), r->autokey ? "ON" : "OFF");
  // Without Versioned the workspace clauses say nothing: the table reads LIVE.
  if (ok && r->versioned) {
    ok = SetMetadataValueChecked(tree, VersionedMetadataKey(), "TRUE") &&
         SetMetadataValueChecked(tree, WorkspaceMetadataKey(),
                                 r->workspace.empty() ? kLiveWorkspace : r->workspace.c_str()) &&
         (r->parent.empty() || SetMetadataValueChecked(tree, ParentWorkspaceMetadataKey(), r->parent.c_str()));
  }
  std::string text;
  if (ok) {
    text = std::string("!table\n!version 500\n!charset ") + CharsetName(SystemCharset()) +
           "\n\nDefinition Table\n  Type " + LoadResString(kResTypeWord) + "\n" + MetadataSectionText(tree, "");
  }
  FreeMetadataTree(tree);
  if (ok && !WriteWhole(tabPath, text)) {
    PostError(4, kMsgCannotWriteTab, tabPath, nullptr);
    ok = false;
  }
  return ok ? 1 : 0;
}

void FreeServerRegistration(void *request) { delete static_cast<ServerRegistration *>(request); }

}  // namespace

bool WriteLiveServerTableFile(const std::string &query, const DbmsConnection *c, bool cache, const char *tabPath) {
  ServerRegistration r;
  r.query = query;
  r.connection = c->connectionString;
  r.toolkit = c->toolkit[0] ? std::string(c->toolkit) : std::string(LoadResString(kResDefaultToolkit));
  r.cache = cache;
  r.oracle = StringsEqualNoCaseN(c->dbmsName, "Oracle", 6) != 0;
  return WriteServerRegistration(&r, nullptr, tabPath) != 0;
}

void InstallServerTableRegistration() {
  RemoteSaverHooks h = GetRemoteSaverHooks();
  h.parseServerRegistration = ParseServerRegistration;
  h.writeServerRegistration = WriteServerRegistration;
  h.freeServerRegistration = FreeServerRegistration;
  SetRemoteSaverHooks(h);
}

}  // namespace cv
