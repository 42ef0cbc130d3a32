// The objects of linked server tables: the link's query rewritten so that each row brings
// the columns its object is made from, and the server's object of one row read again (to
// see whether another client changed it since the copy was made).
#include "servers/spatial/linked_objects.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/live_table_sql.h"
#include "servers/spatial/spatial_query_rewrite.h"

namespace cv {

namespace {

std::string Trimmed(const std::string &text) {
  std::size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

std::string Joined(const std::vector<std::string> &items) {
  std::string out;
  for (const std::string &item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

bool IsStar(const std::string &item) {
  return item == "*" || (item.size() > 2 && item.compare(item.size() - 2, 2, ".*") == 0);
}

// The select items of a query of the server table without those of its object: "*"
// stands for every column of the table but the ones the object is made from.
bool ObjectlessItems(DbmsConnection *c, const std::string &owner, const std::string &table,
                     const SpatialSearchTable &search, const std::string &select, std::vector<std::string> *items,
                     bool *changed) {
  items->clear();
  *changed = false;
  for (const std::string &item : SplitCommaList(select)) {
    if (IsStar(item)) {
      std::vector<ServerColumnDescription> columns;
      if (!ListServerColumns(c, owner, table, &columns)) return false;
      for (const ServerColumnDescription &column : columns) {
        std::string quoted;
        if (!QuoteSqlIdentifier(c, column.name, &quoted)) return false;
        if (IsSpatialSelectItem(search, quoted)) *changed = true;
        else items->push_back(quoted);
      }
    } else if (IsSpatialSelectItem(search, item)) {
      *changed = true;
    } else {
      items->push_back(item);
    }
  }
  return true;
}

// The text after a plain SELECT ("" for any other statement).
std::string AfterSelect(const std::string &query) {
  const std::string text = Trimmed(query);
  if (text.size() < 7 || strncasecmp(text.c_str(), "SELECT", 6) != 0 ||
      !std::isspace(static_cast<unsigned char>(text[6])))
    return "";
  return text.substr(6);
}

}  // namespace

bool LiveColumnsQuery(DbmsConnection *c, const std::string &query, std::string *out,
                      std::shared_ptr<LinkedObjects> *described) {
  *out = query;
  std::string owner, table;
  if (!QueryServerTable(query, &owner, &table)) return true;
  const std::string after = AfterSelect(query);
  if (after.empty()) return true;
  auto read = std::make_shared<LinkedObjects>();
  read->owner = owner;
  read->table = table;
  if (!DescribeServerObjects(c, owner, table, &read->objects, &read->entry, &read->mappable)) return false;
  if (described) *described = read;
  const ServerObjects &objects = read->objects;
  // Only objects made from columns of the row: a layer whose geometry lies in rows of
  // a table of its own keeps its columns.
  if (!read->mappable || LiveGeometryItems(objects.geometry).empty()) return true;
  SpatialSelectParts parts;
  if (!SplitSelectStatement(after, &parts)) return false;
  std::vector<std::string> items;
  bool changed = false;
  if (!ObjectlessItems(c, owner, table, LiveSearchTable(objects.geometry), parts.select, &items, &changed))
    return false;
  if (!changed) return true;
  if (items.empty()) {
    PostError(2, kMsgRewriteOnlySpatial, nullptr, nullptr);
    return false;
  }
  *out = "SELECT " + Joined(items) + " FROM " + parts.from + (parts.where.empty() ? "" : " WHERE " + parts.where) +
         (parts.rest.empty() ? "" : " " + parts.rest);
  return true;
}

bool PrepareLinkedQuery(DbmsConnection *c, const std::string &query, LinkedObjects *out, std::string *run,
                        std::string *stored) {
  *out = LinkedObjects{};
  *run = query;
  *stored = query;
  if (!QueryServerTable(query, &out->owner, &out->table)) return true;
  bool mappable = false;
  if (!DescribeServerObjects(c, out->owner, out->table, &out->objects, &out->entry, &mappable)) return false;
  if (!mappable) return true;
  const std::string after = AfterSelect(query);
  if (after.empty()) return true;  // not a plain SELECT: its rows come without objects
  SpatialSelectParts parts;
  if (!SplitSelectStatement(after, &parts)) return false;
  const SpatialSearchTable search = LiveSearchTable(out->objects.geometry);
  std::vector<std::string> items;
  bool changed = false;
  if (!ObjectlessItems(c, out->owner, out->table, search, parts.select, &items, &changed)) return false;
  if (items.empty()) {
    PostError(2, kMsgRewriteOnlySpatial, nullptr, nullptr);
    return false;
  }
  std::string where = parts.where;
  if (!where.empty()) {
    std::string server, local;
    int conditions = 0;
    if (!TranslateSpatialWhere(search, SpatialSearchRegions{}, where, &server, &local, &conditions)) return false;
    if (conditions > 0) {
      if (out->objects.geometry.storage == kLiveGeometryBlob) {
        // Object blobs are opaque to the server: it cannot choose the rows of a region.
        PostError(4, kMsgNoServerPredicate, where.c_str(), nullptr);
        return false;
      }
      where = server;
      *stored = "SELECT " + parts.select + " FROM " + parts.from + " WHERE " + where +
                (parts.rest.empty() ? "" : " " + parts.rest);
    }
  }
  const std::vector<std::string> geometry = LiveGeometryItems(out->objects.geometry);
  out->items = static_cast<int>(geometry.size());
  items.insert(items.end(), geometry.begin(), geometry.end());
  *run = "SELECT " + Joined(items) + " FROM " + parts.from + (where.empty() ? "" : " WHERE " + where) +
         (parts.rest.empty() ? "" : " " + parts.rest);
  out->mappable = true;
  return true;
}

namespace {

bool MakeLinkedObject(void *context, DbmsConnection *c, ServerStatement *s, int first, ObjectRecord **out) {
  return ServerRowObject(static_cast<const LinkedObjects *>(context)->objects, c, s, first, out);
}

}  // namespace

ServerRowObjects LinkedRowObjects(const LinkedObjects *objects) {
  ServerRowObjects r;
  r.columns = objects->items;
  r.make = MakeLinkedObject;
  r.context = const_cast<LinkedObjects *>(objects);
  return r;
}

std::string LinkedMapStatement(const LinkedObjects &objects, const std::string &alias) {
  return "Create Map For " + alias + " CoordSys " + objects.entry.coordSys;
}

bool ReadServerRowObject(DbmsConnection *c, const LinkedObjects &objects, const std::string &from,
                         const std::string &keyCondition, ObjectHandle *out, bool *found) {
  *out = nullptr;
  *found = false;
  const std::string sql = "SELECT " + Joined(LiveGeometryItems(objects.objects.geometry)) + " FROM " + from +
                          " WHERE " + keyCondition;
  ServerStatement *st = ServerExecute(c, sql.c_str());
  if (!st) return false;
  bool ok = ServerFetch(c, st, -1);
  *found = ok && !IsStatementAtEnd(st);
  if (*found) ok = ServerRowObject(objects.objects, c, st, 1, out);
  ServerCloseStatement(c, st);
  return ok;
}

}  // namespace cv
