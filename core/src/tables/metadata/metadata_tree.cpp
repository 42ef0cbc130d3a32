// The metadata tree: nodes addressed by backslash-separated key paths, values kept as
// chunks joined by line feeds, and the enumerations over a key's subtree.
//
// The first-level keys are the children of the root node. Paths are split character by
// character, so a backslash that is the second byte of a double-byte character is part of
// its component.
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/metadata/table_metadata.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Keeps metadata in a tree of first-child and next-sibling links and finds nodes by walking a key
// path one component at a time. Lookups, setters and enumerations reach their nodes through Walk,
// which checks the path and can create what is missing. Long values are stored as chunks with line
// feeds between them, which JoinedValue leaves out on reading. An enumeration is started by a
// Begin function and moved by NextMetadataEntry, after which the getters describe the current
// entry; it holds pointers into the tree, so the nodes on its stack must not be freed meanwhile.
constexpr const char kReadOnlyKey[] = "\\IsReadOnly";

// Splits the next component of a path at *p (just after a backslash) into out; advances
// *p past the component and its backslash. 0 for an empty or oversized component.
int NextComponent(const char **p, char *out, int size) {
  // *p moves on success alone. "Pen\Color" yields "Pen" and leaves *p at "Color"; "Pen\" leaves it
  // at the terminator, so a trailing backslash passes here and IsValidMetadataPath tests for it
  // separately.
  const char *s = *p;
  int n = 0;
  while (*s && *s != '\\') {
    const char *next = NextChar(s);
    int len = static_cast<int>(next - s);
    if (n + len >= size) return 0;
    std::memcpy(out + n, s, static_cast<std::size_t>(len));
    n += len;
    s = next;
  }
  out[n] = 0;
  if (n == 0) return 0;
  *p = *s == '\\' ? s + 1 : s;
  return 1;
}

// The first match wins whatever its case, so Walk does not add a second child that differs just in
// case.
MetadataNode *FindChild(MetadataNode *parent, const char *name) {
  for (MetadataNode *n = parent->firstChild; n; n = n->nextSibling)
    if (StringsEqualNoCase(n->name, name)) return n;
  return nullptr;
}

// Walks the path from the tree's root; with create, missing nodes are appended at the
// end of their level. The root for "\".
MetadataNode *Walk(MetadataNode *tree, const char *path, bool create) {
  // The whole path is checked before a node is added, so an invalid path changes nothing. When
  // memory runs out further on, the nodes added so far stay.
  if (!tree || !IsValidMetadataPath(path)) return nullptr;
  const char *p = path + 1;
  MetadataNode *node = tree;
  char name[kMetadataNameSize];
  while (*p) {
    if (!NextComponent(&p, name, sizeof name)) return nullptr;
    MetadataNode *child = FindChild(node, name);
    if (!child) {
      if (!create) return nullptr;
      child = NewMetadataNode();
      if (!child) return nullptr;
      strcpyn(child->name, name, sizeof child->name);
      if (!node->firstChild) {
        node->firstChild = child;
      } else {
        MetadataNode *last = node->firstChild;
        while (last->nextSibling) last = last->nextSibling;
        last->nextSibling = child;
      }
    }
    node = child;
  }
  return node;
}

void ClearValue(MetadataNode *node) {
  ffree2(&node->valueBlock);
  node->valueLength = 0;
}

// At most max bytes of text, never half of a double-byte character.
int ChunkLength(const char *text, int max) {
  // With max 239 and 238 bytes taken, a two-byte character is left for the next chunk and the
  // result is 238.
  int n = 0;
  for (const char *p = text; *p;) {
    const char *next = NextChar(p);
    int len = static_cast<int>(next - p);
    if (n + len > max) break;
    n += len;
    p = next;
  }
  return n;
}

// The new block is filled before the old one is released, so a failed allocation keeps the old
// value.
int StoreValue(MetadataNode *node, const char *text, int length) {
  char *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(length + 1), &block, nullptr)) return 0;
  std::memcpy(block, text, static_cast<std::size_t>(length));
  block[length] = 0;
  ClearValue(node);
  node->valueBlock = block;
  node->valueLength = length;
  return 1;
}

// The value with its chunk separators dropped, into out (at most size - 1 bytes); the
// whole joined length.
int JoinedValue(const MetadataNode *node, char *out, int size) {
  // A value of "abc", a line feed and "def", read with size 5, puts "abcd" into out and returns 6;
  // a result of size or more thus means the text was cut. A null out just measures.
  int total = 0;
  int kept = 0;
  if (out && size > 0) out[0] = 0;
  if (!node || !node->valueBlock) return 0;
  for (const char *p = node->valueBlock; *p; ++p) {
    if (*p == '\n') continue;
    if (out && kept + 1 < size) out[kept++] = *p;
    ++total;
  }
  if (out && size > 0) {
    // Never end inside a double-byte character.
    out[kept] = 0;
    if (kept > 0 && kept < total) {
      const char *last = LastCharPointer(out);
      if (last && IsLeadByte(last) && !last[1]) out[kept - 1] = 0;
    }
  }
  return total;
}

// Searches the direct children of parent, not deeper levels. *previous becomes null when target is
// the first child.
MetadataNode *FindParentOf(MetadataNode *parent, MetadataNode *target, MetadataNode **previous) {
  MetadataNode *prev = nullptr;
  for (MetadataNode *n = parent->firstChild; n; n = n->nextSibling) {
    if (n == target) {
      *previous = prev;
      return parent;
    }
    prev = n;
  }
  return nullptr;
}

}  // namespace

// Callers use the links, value block and length without setting them first, so this relies on
// falloc2 handing out zeroed memory.
MetadataNode *NewMetadataNode() {
  MetadataNode *node = nullptr;
  if (!falloc2(sizeof(MetadataNode), &node, nullptr)) return nullptr;
  return node;
}

// The siblings after the node are freed too, so a node taken out of a tree needs a null
// nextSibling before it comes here.
void FreeMetadataTree(MetadataNode *node) {
  while (node) {
    MetadataNode *next = node->nextSibling;
    FreeMetadataTree(node->firstChild);
    ffree2(&node->valueBlock);
    ffree2(&node);
    node = next;
  }
}

MetadataNode *CopyMetadataNodes(const MetadataNode *first, int *ok) {
  *ok = 1;
  MetadataNode *head = nullptr;
  MetadataNode **tail = &head;
  for (const MetadataNode *n = first; n && *ok; n = n->nextSibling) {
    MetadataNode *copy = NewMetadataNode();
    if (!copy) {
      *ok = 0;
      break;
    }
    *tail = copy;
    // The copy is linked in before its value and children are filled, so freeing head after a
    // failure reaches the half-made node as well.
    tail = &copy->nextSibling;
    std::memcpy(copy->name, n->name, sizeof copy->name);
    if (n->valueBlock && !StoreValue(copy, n->valueBlock, n->valueLength)) {
      *ok = 0;
      break;
    }
    copy->firstChild = CopyMetadataNodes(n->firstChild, ok);
  }
  if (*ok) return head;
  FreeMetadataTree(head);
  return nullptr;
}

int IsMetadataEmpty(const MetadataNode *tree) {
  return !tree || (!tree->nextSibling && !tree->firstChild);
}

// An empty tree is writable, but one with entries and no "\IsReadOnly" is read-only. So is one
// with any value other than FALSE, which is how SUSPEND_FALSE takes effect.
int IsMetadataReadOnly(const MetadataNode *tree) {
  if (IsMetadataEmpty(tree)) return 0;
  char value[32];
  if (GetMetadataValue(tree, kReadOnlyKey, value, sizeof value) < 0) return 1;
  return StringsEqualNoCase(value, "FALSE") ? 0 : 1;
}

// Unlike "\IsReadOnly", a missing key means 0 here; a present key counts as set unless it says
// FALSE, even when its value is empty.
static int FlagKey(const MetadataNode *tree, const char *key) {
  if (IsMetadataEmpty(tree)) return 0;
  char value[32];
  if (GetMetadataValue(tree, key, value, sizeof value) < 0) return 0;
  return StringsEqualNoCase(value, "FALSE") ? 0 : 1;
}

int IsMetadataSeamless(const MetadataNode *tree) { return FlagKey(tree, "\\IsSeamless"); }
int IsMetadataDrilldown(const MetadataNode *tree) { return FlagKey(tree, "\\IsDrilldown"); }

int IsValidMetadataPath(const char *path) {
  if (!path || path[0] != '\\') return 0;
  int n = static_cast<int>(std::strlen(path));
  if (n > kMetadataMaxPath) return 0;
  if (n == 1) return 1;
  // No empty component, no trailing backslash.
  const char *p = path + 1;
  char name[kMetadataNameSize];
  while (*p)
    if (!NextComponent(&p, name, sizeof name)) return 0;
  // A final backslash is accepted when it is the second byte of a double-byte character, in which
  // case PrevChar steps back to the lead byte.
  return path[n - 1] != '\\' || IsLeadByte(PrevChar(path, path + n - 1)) ? 1 : 0;
}

MetadataNode *FindMetadataNode(MetadataNode *tree, const char *path) {
  return Walk(tree, path, false);
}

// The root and a malformed path that starts with a backslash give -1, like an absent key. In those
// cases out is empty, while the early return of 0 leaves it untouched.
int GetMetadataValue(const MetadataNode *tree, const char *path, char *out, int size) {
  if (!tree || !path || !out || size <= 0 || path[0] != '\\') return 0;
  out[0] = 0;
  MetadataNode *node = Walk(const_cast<MetadataNode *>(tree), path, false);
  if (!node || node == tree) return -1;
  return JoinedValue(node, out, size);
}

// A key without a value gives 1, the room for the terminator.
int FindMetadataValueSize(const MetadataNode *tree, const char *path) {
  MetadataNode *node = Walk(const_cast<MetadataNode *>(tree), path, false);
  if (!node || node == tree) return 0;
  return JoinedValue(node, nullptr, 0) + 1;
}

// "\IsReadOnly" is accepted here, so the code that maintains that key uses this setter.
int SetMetadataKeyPath(MetadataNode *tree, const char *path, const char *value) {
  if (!tree || !path || std::strcmp(path, "\\") == 0) return 0;
  MetadataNode *node = Walk(tree, path, true);
  if (!node) return 0;
  if (!value) return 1;
  if (!*value) {
    ClearValue(node);
    return 1;
  }
  return StoreValue(node, value, ChunkLength(value, kMetadataChunk));
}

int AppendMetadataValue(MetadataNode *tree, const char *path, const char *text) {
  MetadataNode *node = Walk(tree, path, false);
  if (!node || node == tree || !text) return 0;
  int add = ChunkLength(text, kMetadataChunk);
  if (add == 0) return 1;
  int old = node->valueLength;
  // No separator is needed after an empty value or one that ends in a line feed. "abc" plus "def"
  // takes 3 + 1 + 3 = 7 bytes and the terminator.
  bool separator = old > 0 && node->valueBlock[old - 1] != '\n';
  int length = old + (separator ? 1 : 0) + add;
  char *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(length + 1), &block, nullptr)) return 0;
  if (old > 0) std::memcpy(block, node->valueBlock, static_cast<std::size_t>(old));
  int at = old;
  if (separator) block[at++] = '\n';
  std::memcpy(block + at, text, static_cast<std::size_t>(add));
  block[length] = 0;
  ClearValue(node);
  node->valueBlock = block;
  node->valueLength = length;
  return 1;
}

int SetMetadataValueChecked(MetadataNode *tree, const char *path, const char *value) {
  if (!tree || !path) return 0;
  // A line feed inside a value would be taken for a chunk separator and vanish on reading. Quotes
  // are refused in the path but accepted in the value.
  if (FindAnyChar(path, "\"\r\n") || (value && FindAnyChar(value, "\r\n"))) {
    PostError(4, kMsgMetadataBadCharacters, nullptr, nullptr);
    return 0;
  }
  if (StringsEqualNoCase(path, kReadOnlyKey)) return 0;
  if (!IsValidMetadataPath(path) || std::strcmp(path, "\\") == 0) return 0;
  // Null clears the value here, whereas SetMetadataKeyPath takes null to mean that the value
  // stays.
  if (!value || !*value) return SetMetadataKeyPath(tree, path, "");
  // Chunks whose characters plus quotes stay within the budget: the section writer
  // doubles every quote.
  const char *p = value;
  bool first = true;
  while (*p) {
    int used = 0;
    const char *q = p;
    while (*q) {
      const char *next = NextChar(q);
      // A quote costs 2, so 300 plain bytes split into 237 and 63, while a run of quotes fills a
      // chunk at 118, since 119 would cost 238.
      int cost = static_cast<int>(next - q) + (*q == '"' ? 1 : 0);
      if (used + cost > kMetadataChunkBudget) break;
      used += cost;
      q = next;
    }
    char chunk[kMetadataNameSize + 8];
    int len = static_cast<int>(q - p);
    std::memcpy(chunk, p, static_cast<std::size_t>(len));
    chunk[len] = 0;
    // The first chunk replaces the old value and later ones are appended; if one fails, those
    // stored before it stay.
    int ok = first ? SetMetadataKeyPath(tree, path, chunk) : AppendMetadataValue(tree, path, chunk);
    if (!ok) return 0;
    first = false;
    p = q;
  }
  return 1;
}

MetadataNode *DetachMetadataNode(MetadataNode *tree, const char *path) {
  MetadataNode *node = Walk(tree, path, false);
  if (!node || node == tree) return nullptr;
  // Find the parent by walking the path's parent.
  char parentPath[kMetadataNameSize];
  strcpyn(parentPath, path, sizeof parentPath);
  char *cut = FindLastChar(parentPath, '\\');
  if (!cut) return nullptr;
  // "\Pen" keeps its backslash and becomes "\", the root; "\Pen\Color" becomes "\Pen".
  if (cut == parentPath) cut[1] = 0;
  else *cut = 0;
  MetadataNode *parent = Walk(tree, parentPath, false);
  MetadataNode *previous = nullptr;
  if (!parent || !FindParentOf(parent, node, &previous)) return nullptr;
  if (previous) previous->nextSibling = node->nextSibling;
  else parent->firstChild = node->nextSibling;
  // Otherwise FreeMetadataTree on the detached node would also free siblings that are still in the
  // tree.
  node->nextSibling = nullptr;
  return node;
}

// *firstChild still belongs to the tree and can serve as the cursor of NextChildNode.
int GetChildNodes(MetadataNode *tree, const char *path, MetadataNode **firstChild) {
  if (firstChild) *firstChild = nullptr;
  MetadataNode *node = Walk(tree, path, false);
  if (!node || !node->firstChild) return 0;
  if (firstChild) *firstChild = node->firstChild;
  return 1;
}

// The end is -1 because 0 stands for a child without a value. The cursor has already moved on at
// return, so the node just reported may be detached before the next call.
int NextChildNode(MetadataNode **cursor, char *name, int nameSize, char *value, int valueSize) {
  if (!cursor || !*cursor) return -1;
  MetadataNode *node = *cursor;
  if (name && nameSize > 0) strcpyn(name, node->name, static_cast<std::size_t>(nameSize));
  int length = JoinedValue(node, value, valueSize);
  *cursor = node->nextSibling;
  return length;
}

// A read-only tree is left unmarked, so ResumeMetadataWritable cannot make it writable later. An
// empty tree counts as writable and gets the key.
void SuspendMetadataReadOnly(MetadataNode *tree) {
  if (!tree || IsMetadataReadOnly(tree)) return;
  SetMetadataKeyPath(tree, kReadOnlyKey, "SUSPEND_FALSE");
}

int ResumeMetadataWritable(MetadataNode *tree) {
  char value[32];
  if (!tree || GetMetadataValue(tree, kReadOnlyKey, value, sizeof value) < 0) return 0;
  if (!StringsEqualNoCase(value, "SUSPEND_FALSE")) return 0;
  return SetMetadataKeyPath(tree, kReadOnlyKey, "FALSE");
}

// ---- Enumerations -------------------------------------------------------------------------------

namespace {

// A missing key or one without children still gives 1; depth then stays -1 and NextMetadataEntry
// returns 0 at once.
int BeginEnum(MetadataNode *tree, const char *path, MetadataEnum *e, int mode) {
  if (!e) return 0;
  std::memset(e, 0, sizeof *e);
  e->mode = mode;
  e->depth = -1;
  if (!tree || !path) return 0;
  strcpyn(e->basePath, path, sizeof e->basePath);
  int n = static_cast<int>(std::strlen(e->basePath));
  // "\" becomes "", so GetEnumMetadataKey can put a backslash before each name without doubling
  // it.
  if (n > 0 && e->basePath[n - 1] == '\\') e->basePath[n - 1] = 0;
  MetadataNode *node = Walk(tree, e->basePath[0] ? e->basePath : "\\", false);
  if (!node || !node->firstChild) return 1;
  e->stack[0] = node->firstChild;
  e->depth = 0;
  // Goes down to the first leaf, since children are reported before their parent. Nodes below the
  // tenth level are not visited.
  if (mode == 1) {
    while (e->depth < kMetadataEnumLevels - 1 && e->stack[e->depth]->firstChild) {
      e->stack[e->depth + 1] = e->stack[e->depth]->firstChild;
      ++e->depth;
    }
  }
  return 1;
}

bool HasValue(const MetadataNode *n) { return n && n->valueLength > 0; }

}  // namespace

int BeginTreeMetadataEnum(MetadataNode *tree, const char *path, MetadataEnum *e) {
  return BeginEnum(tree, path, e, 1);
}

int BeginTreeMetadataChildEnum(MetadataNode *tree, const char *path, MetadataEnum *e) {
  return BeginEnum(tree, path, e, 2);
}

// A null current means nothing has been reported yet, so the starting node itself is still a
// candidate. At the end depth becomes -1 and further calls keep returning 0.
int NextMetadataEntry(MetadataEnum *e) {
  if (!e || e->depth < 0 || e->depth >= kMetadataEnumLevels) return 0;
  for (int i = 0; i <= e->depth; ++i)
    if (!e->stack[i]) {
      e->depth = -1;
      e->current = nullptr;
      return 0;
    }
  if (e->mode == 2) {
    MetadataNode *n = e->current ? e->stack[0]->nextSibling : e->stack[0];
    while (n && !HasValue(n)) n = n->nextSibling;
    if (!n) {
      e->depth = -1;
      e->current = nullptr;
      return 0;
    }
    e->stack[0] = n;
    e->current = n;
    return 1;
  }
  // Depth first, the children of a node before the node itself.
  if (!e->current && HasValue(e->stack[e->depth])) {
    e->current = e->stack[e->depth];
    return 1;
  }
  // Moves to the next sibling and down to its first leaf, or up to the parent when no sibling is
  // left. With values on "\Pen", "\Pen\Color" and "\Pen\Pattern", the last two created in that
  // order, the order is Color, Pattern, Pen.
  for (;;) {
    MetadataNode *sibling = e->stack[e->depth]->nextSibling;
    if (sibling) {
      e->stack[e->depth] = sibling;
      while (e->depth < kMetadataEnumLevels - 1 && e->stack[e->depth]->firstChild) {
        e->stack[e->depth + 1] = e->stack[e->depth]->firstChild;
        ++e->depth;
      }
    } else {
      --e->depth;
      if (e->depth < 0) {
        e->current = nullptr;
        return 0;
      }
    }
    if (HasValue(e->stack[e->depth])) {
      e->current = e->stack[e->depth];
      return 1;
    }
  }
}

int GetEnumMetadataKey(const MetadataEnum *e, int size, char *path) {
  if (!path || size <= 0) return 0;
  path[0] = 0;
  if (!e || !e->current || e->depth < 0) return 0;
  char key[kMetadataNameSize * 2];
  strcpyn(key, e->basePath, sizeof key);
  // The stack holds the chain from the base key's child down to the current node, so its names in
  // order complete the path.
  for (int i = 0; i <= e->depth; ++i) {
    std::size_t n = std::strlen(key);
    if (n + 2 + std::strlen(e->stack[i]->name) >= sizeof key) break;
    key[n] = '\\';
    std::strcpy(key + n + 1, e->stack[i]->name);
  }
  strcpyn(path, key, static_cast<std::size_t>(size));
  return 1;
}

int GetEnumMetadataValue(const MetadataEnum *e, int size, char *text) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  if (!e || !e->current) return 0;
  JoinedValue(e->current, text, size);
  return 1;
}

// Counts the terminator, so a buffer of this size takes the whole joined value from
// GetEnumMetadataValue.
int GetEnumMetadataValueSize(const MetadataEnum *e) {
  if (!e || !e->current) return 0;
  return JoinedValue(e->current, nullptr, 0) + 1;
}

}  // namespace cv
