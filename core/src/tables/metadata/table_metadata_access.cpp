// Metadata through a table: the tree of the table's first member (or the record's own
// tree for views and query results); every change rewrites the .TAB file at once.
#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/metadata/table_metadata.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr const char kReadOnlyKey[] = "\\IsReadOnly";

int Rewrite(TableRecord *table) {
  if (table->ownsMembers && table->memberCount > 0 && table->members[0])
    return WriteTableDefinition(table->members[0]);
  return 1;  // a record's own tree lives in memory only
}

// The entries of a tree as they were before a change: a change whose .TAB cannot be
// written (the disk is full) is taken back, so memory and file keep telling the same.
struct TreeBefore {
  MetadataNode *tree = nullptr;
  MetadataNode *entries = nullptr;
  bool taken = false;
  bool Take(MetadataNode *t) {
    int ok = 1;
    tree = t;
    entries = CopyMetadataNodes(t->firstChild, &ok);
    taken = ok != 0;
    return taken;
  }
  // Rewrites the file; on failure the tree gets its old entries back.
  int Commit(TableRecord *table) {
    if (Rewrite(table)) return 1;
    FreeMetadataTree(tree->firstChild);
    tree->firstChild = entries;
    entries = nullptr;
    return 0;
  }
  ~TreeBefore() { FreeMetadataTree(entries); }
};

// The tree a change goes into; null, with the reason posted, when it takes none.
MetadataNode *WritableTree(TableRecord *table) {
  MetadataNode *tree = GetTableMetadataTree(table, 1);
  if (!tree) return nullptr;
  if (IsMetadataReadOnly(tree)) {
    PostError(4, kMsgMetadataReadOnly, table->name, nullptr);
    return nullptr;
  }
  return tree;
}

// A key a change can name: a path within the length limit whose levels all have names,
// and not the key the tree keeps for itself. The reason is posted when it is not.
int CheckChangedKey(const char *path) {
  if (!path) return 0;
  if (StringsEqualNoCase(path, kReadOnlyKey)) {
    PostError(4, kMsgMetadataKeptKey, kReadOnlyKey, nullptr);
    return 0;
  }
  if (static_cast<int>(std::strlen(path)) > kMetadataMaxPath) {
    char limit[16];
    std::snprintf(limit, sizeof limit, "%d", kMetadataMaxPath);
    PostError(4, kMsgMetadataKeyTooLong, limit, nullptr);
    return 0;
  }
  if (FindAnyChar(path, "\"\r\n")) {
    PostError(4, kMsgMetadataBadCharacters, nullptr, nullptr);
    return 0;
  }
  if (!IsValidMetadataPath(path)) {
    PostError(4, kMsgMetadataBadKey, path, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace

MetadataNode *GetTableMetadataTree(TableRecord *table, int post) {
  if (!table) return nullptr;
  MetadataNode *tree = nullptr;
  if (table->ownsMembers && table->memberCount > 0 && table->members[0])
    tree = table->members[0]->metadata;
  else
    tree = table->ownMetadata;
  if (!tree && post) PostError(4, kMsgTableHasNoMetadata, table->name, nullptr);
  return tree;
}

int GetTableMetadata(TableRecord *table, const char *path, int size, char *out) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  MetadataNode *tree = GetTableMetadataTree(table, 0);
  if (!tree) return 0;
  if (GetMetadataValue(tree, path, out, size) < 1) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

int GetMetadataValueSize(TableRecord *table, const char *path) {
  return FindMetadataValueSize(GetTableMetadataTree(table, 0), path);
}

int IsTableMetadataWritable(TableRecord *table) {
  MetadataNode *tree = GetTableMetadataTree(table, 0);
  return tree && !IsMetadataReadOnly(tree);
}

int SetTableMetadata(TableRecord *table, const char *path, const char *value) {
  MetadataNode *tree = WritableTree(table);
  if (!tree) return 0;
  if (!CheckChangedKey(path)) return 0;
  if (std::strcmp(path, "\\") == 0) {
    // The root holds the keys; it has no value of its own.
    PostError(4, kMsgMetadataBadKey, path, nullptr);
    return 0;
  }
  TreeBefore before;
  if (!before.Take(tree)) return 0;
  bool wasEmpty = IsMetadataEmpty(tree) != 0;
  if (!SetMetadataValueChecked(tree, path, value)) return 0;
  // A tree that gets its first value stays writable.
  if (wasEmpty && !SetMetadataKeyPath(tree, kReadOnlyKey, "FALSE")) return 0;
  return before.Commit(table);
}

int SetTableMetadataValues(TableRecord *table, const char *const *paths, const char *const *values, int count,
                           const char *definitionPath, MetadataNode **before) {
  if (before) *before = nullptr;
  MetadataNode *tree = WritableTree(table);
  if (!tree || !paths || !values || count <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    if (!CheckChangedKey(paths[i])) return 0;
    if (std::strcmp(paths[i], "\\") == 0) {
      PostError(4, kMsgMetadataBadKey, paths[i], nullptr);
      return 0;
    }
  }
  TreeBefore old;
  if (!old.Take(tree)) return 0;
  const bool wasEmpty = IsMetadataEmpty(tree) != 0;
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) ok = SetMetadataValueChecked(tree, paths[i], values[i]) != 0;
  if (ok && wasEmpty) ok = SetMetadataKeyPath(tree, kReadOnlyKey, "FALSE") != 0;
  if (ok) {
    if (!definitionPath) {
      ok = Rewrite(table) != 0;
    } else if (table->ownsMembers && table->memberCount > 0 && table->members[0]) {
      ok = WriteTabFileAs(table->members[0], nullptr, definitionPath) != 0;
    } else {
      ok = false;  // a tree in memory has no definition to write
    }
  }
  if (!ok) {
    FreeMetadataTree(tree->firstChild);
    tree->firstChild = old.entries;
    old.entries = nullptr;
    return 0;
  }
  if (before) {
    *before = old.entries;
    old.entries = nullptr;
  }
  return 1;
}

void RestoreTableMetadata(TableRecord *table, MetadataNode *before) {
  MetadataNode *tree = GetTableMetadataTree(table, 0);
  if (!tree) {
    FreeMetadataTree(before);
    return;
  }
  FreeMetadataTree(tree->firstChild);
  tree->firstChild = before;
}

int ClearTableMetadataValue(TableRecord *table, const char *path, int *wasSet) {
  if (wasSet) *wasSet = 0;
  MetadataNode *tree = WritableTree(table);
  if (!tree || !path) return 0;
  if (StringsEqualNoCase(path, kReadOnlyKey)) {
    PostError(4, kMsgMetadataKeptKey, kReadOnlyKey, nullptr);
    return 0;
  }
  MetadataNode *node = FindMetadataNode(tree, path);
  if (!node || node == tree || node->valueLength <= 0) return 1;
  if (wasSet) *wasSet = 1;
  TreeBefore before;
  if (!before.Take(tree)) return 0;
  if (!SetMetadataKeyPath(tree, path, "")) return 0;
  return before.Commit(table);
}

int DeleteTableMetadata(TableRecord *table, const char *path) {
  if (!path) return 0;
  if (StringsEqualNoCase(path, kReadOnlyKey)) {
    PostError(4, kMsgMetadataKeptKey, kReadOnlyKey, nullptr);
    return 0;
  }
  MetadataNode *tree = WritableTree(table);
  if (!tree) return 0;
  TreeBefore before;
  if (!before.Take(tree)) return 0;
  if (std::strcmp(path, "\\") == 0) {
    if (IsMetadataEmpty(tree)) return 1;
    FreeMetadataTree(tree->firstChild);
    tree->firstChild = nullptr;
    if (!SetMetadataKeyPath(tree, kReadOnlyKey, "FALSE")) return 0;
    return before.Commit(table);
  }
  MetadataNode *node = DetachMetadataNode(tree, path);
  if (!node) return 1;
  FreeMetadataTree(node);
  return before.Commit(table);
}

int BeginMetadataEnum(TableRecord *table, const char *path, MetadataEnum *e) {
  return BeginTreeMetadataEnum(GetTableMetadataTree(table, 0), path, e);
}

int BeginMetadataChildEnum(TableRecord *table, const char *path, MetadataEnum *e) {
  return BeginTreeMetadataChildEnum(GetTableMetadataTree(table, 0), path, e);
}

int RenumberFieldMetadata(TableRecord *table, int count, FieldMetadataMove *moves) {
  MetadataNode *tree = GetTableMetadataTree(table, 0);
  if (!tree || !moves || count <= 0) return 1;
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    moves[i].scratch = nullptr;
    if (moves[i].oldNumber == moves[i].newNumber) continue;
    char path[64];
    std::snprintf(path, sizeof path, "\\FIELDS\\COL%d", moves[i].oldNumber);
    MetadataNode *node = DetachMetadataNode(tree, path);
    if (!node) continue;
    changed = true;
    if (moves[i].newNumber < 0) FreeMetadataTree(node);
    else moves[i].scratch = node;
  }
  int ok = 1;
  for (int i = 0; i < count; ++i) {
    MetadataNode *node = moves[i].scratch;
    if (!node) continue;
    moves[i].scratch = nullptr;
    MetadataNode *root = NewMetadataNode();
    if (!root) {
      FreeMetadataTree(node);
      ok = 0;
      continue;
    }
    root->firstChild = node;
    std::snprintf(node->name, sizeof node->name, "Col%d", moves[i].newNumber);
    char top[64];
    std::snprintf(top, sizeof top, "\\Col%d", moves[i].newNumber);
    // The node itself and every entry below it go into the table's tree again.
    if (node->valueLength > 0) {
      char value[kMetadataNameSize * 8];
      GetMetadataValue(root, top, value, sizeof value);
      char target[kMetadataNameSize + 16];
      std::snprintf(target, sizeof target, "\\Fields%s", top);
      if (!SetMetadataValueChecked(tree, target, value)) ok = 0;
    }
    MetadataEnum e;
    BeginTreeMetadataEnum(root, top, &e);
    while (NextMetadataEntry(&e)) {
      char key[kMetadataNameSize];
      char value[kMetadataNameSize * 8];
      GetEnumMetadataKey(&e, sizeof key, key);
      GetEnumMetadataValue(&e, sizeof value, value);
      char target[kMetadataNameSize + 16];
      std::snprintf(target, sizeof target, "\\Fields%s", key);
      if (!SetMetadataValueChecked(tree, target, value)) ok = 0;
    }
    FreeMetadataTree(root);
  }
  if (changed && !Rewrite(table)) ok = 0;
  return ok;
}

}  // namespace cv
