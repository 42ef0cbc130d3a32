// Table metadata: a tree of text values addressed by backslash-separated key paths
// ("\IsReadOnly", "\DefaultStyles\Pen\Color"), kept with a table's storage and written to
// the metadata section of its .TAB file.
//
// A tree is named by its root node, which has no name and no value. Components compare
// without regard to case; a whole path holds at most 239 characters. A value longer than
// one chunk (239 characters) is kept as chunks joined by line feeds, which are separators
// only: reading a value gives the chunks one after the other. A tree can be changed only
// when it is empty or its "\IsReadOnly" key says "FALSE"; "SUSPEND_FALSE" marks a writable
// tree that is read-only for the time its .TAB file cannot be written.
#pragma once

#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "render/style_records.h"

namespace cv {

struct TableRecord;

constexpr int kMetadataNameSize = 240;   // a component or a whole path, terminator included
constexpr int kMetadataMaxPath = 239;    // characters of a path
constexpr int kMetadataChunk = 239;      // characters of one value chunk
constexpr int kMetadataChunkBudget = 237;  // characters plus quotes of a chunk written
constexpr int kMetadataEnumLevels = 10;

enum MetadataMessage : unsigned {
  kResExpectedName = 611,
  kResExpectedString = 612,
  kResExpectedNumber = 613,
  kResExpectedSomething = 614,
};

struct MetadataNode {
  MetadataNode *nextSibling;
  MetadataNode *firstChild;
  char name[kMetadataNameSize];
  char *valueBlock;               // memory handle of the value text, or null
  std::int32_t valueLength;       // 0: no value
};

// The state of an enumeration; the caller owns it and zeroes it before the start.
struct MetadataEnum {
  std::int32_t mode;              // 1 depth first below a key, 2 the key's children
  char basePath[kMetadataNameSize];
  std::int16_t depth;             // -1 when finished or empty
  MetadataNode *stack[kMetadataEnumLevels];
  MetadataNode *current;
};

// ---- Tree level ----------------------------------------------------------------------------
MetadataNode *NewMetadataNode();
void FreeMetadataTree(MetadataNode *node);
// A copy of a node, its siblings after it and everything below them; null for null, and
// *ok 0 when memory ran out (what was copied is freed).
MetadataNode *CopyMetadataNodes(const MetadataNode *first, int *ok);
int IsMetadataEmpty(const MetadataNode *tree);
int IsMetadataReadOnly(const MetadataNode *tree);
int IsMetadataSeamless(const MetadataNode *tree);
int IsMetadataDrilldown(const MetadataNode *tree);
// 1 when the path is a key path a tree can hold (a backslash first, at most 239
// characters, no empty component).
int IsValidMetadataPath(const char *path);
MetadataNode *FindMetadataNode(MetadataNode *tree, const char *path);
// -1 absent; 0 for a missing tree, path or output or a path without its backslash;
// otherwise the value's length (chunks joined), at most size - 1 characters copied.
int GetMetadataValue(const MetadataNode *tree, const char *path, char *out, int size);
// The value's length plus one, 0 when the key is absent.
int FindMetadataValueSize(const MetadataNode *tree, const char *path);
// Creates the missing nodes; null value: unchanged, empty value: cleared, else replaced
// (at most one chunk kept). 0 for an invalid path or no memory.
int SetMetadataKeyPath(MetadataNode *tree, const char *path, const char *value);
int AppendMetadataValue(MetadataNode *tree, const char *path, const char *text);
// Refuses forbidden characters (1999) and "\IsReadOnly" (silently), cuts long values
// into chunks. 1 on success.
int SetMetadataValueChecked(MetadataNode *tree, const char *path, const char *value);
MetadataNode *DetachMetadataNode(MetadataNode *tree, const char *path);
int GetChildNodes(MetadataNode *tree, const char *path, MetadataNode **firstChild);
int NextChildNode(MetadataNode **cursor, char *name, int nameSize, char *value, int valueSize);
void SuspendMetadataReadOnly(MetadataNode *tree);
int ResumeMetadataWritable(MetadataNode *tree);

// Enumerations over a tree: every entry with a value below the key (depth first, at
// most 10 levels), or the key's direct children with a value.
int BeginTreeMetadataEnum(MetadataNode *tree, const char *path, MetadataEnum *e);
int BeginTreeMetadataChildEnum(MetadataNode *tree, const char *path, MetadataEnum *e);
int NextMetadataEntry(MetadataEnum *e);
int GetEnumMetadataKey(const MetadataEnum *e, int size, char *path);
int GetEnumMetadataValue(const MetadataEnum *e, int size, char *text);
int GetEnumMetadataValueSize(const MetadataEnum *e);

// The coordinate system as clause text under
// "\Spatial Reference\Geographic\Projection\Clause".
int WriteMetadataCoordSys(MetadataNode *tree, const CoordSys *cs);
int ReadMetadataCoordSys(const MetadataNode *tree, CoordSys *cs);

// Default styles below "\DefaultStyles": flags 1 brush, 2 region pen, 4 line pen,
// 8 symbol, 16 font.
enum DefaultStyleFlags : std::uint8_t {
  kDefaultBrush = 1,
  kDefaultRegionPen = 2,
  kDefaultLinePen = 4,
  kDefaultSymbol = 8,
  kDefaultFont = 16,
};
void ReadDefaultStylesMetadata(const MetadataNode *tree, StyleSet *styles, std::uint8_t *flags);
int WriteDefaultStylesMetadata(MetadataNode *tree, const StyleSet *styles, std::uint8_t flags);

// ---- The section of a .TAB file ------------------------------------------------------------
// The section's text: "begin_metadata", one "key" = "value" line per chunk (a further
// chunk under the key followed by "\+n"), and "end_metadata", each entry after the
// indent; lines end with a line feed. A "SUSPEND_FALSE" mark is written as "FALSE".
std::string MetadataSectionText(MetadataNode *tree, const char *indent);
// The same text written to a file open for binary writing.
int WriteMetadataSection(MetadataNode *tree, int file, const char *indent);
// Reads a section from a text file (its stream open for reading) with the statement
// scanner's token rules: an optional prefix is stripped from each line; with skipToStart
// everything before "begin_metadata" is passed over. Stops after "end_metadata".
int ReadMetadataSection(MetadataNode *tree, int file, const char *prefix, int skipToStart);

// The entries of a section one token at a time, for readers that tokenise themselves (the
// begin_metadata statement reads the statement file's tokens). Feed "key", then "value";
// keys of the form key "\+n" append chunks to the key just set.
struct MetadataSectionReader {
  MetadataNode *tree;
  char lastKey[kMetadataNameSize];
  int state;                       // 0 key, 1 "=", 2 value
  char key[kMetadataNameSize];
};
void BeginMetadataSectionReader(MetadataSectionReader *r, MetadataNode *tree);
// One entry: key and value texts as they stood between the quotes (unquoted). 1 on
// success.
int AddMetadataSectionEntry(MetadataSectionReader *r, const char *key, const char *value);
// Posts 615 with the expected token text (a resource id of 611..614, or a keyword id
// when it is above 1000) and the text found.
void PostMetadataSyntaxError(unsigned expected, const char *found);

// ---- Table level -------------------------------------------------------------------------------
MetadataNode *GetTableMetadataTree(TableRecord *table, int post);
int GetTableMetadata(TableRecord *table, const char *path, int size, char *out);
int GetMetadataValueSize(TableRecord *table, const char *path);
int SetTableMetadata(TableRecord *table, const char *path, const char *value);
// Sets several keys at once and writes the table's definition once: into its own file, or,
// given definitionPath, as a new file there (the table's own left as it is, for the caller to
// move into its place with other files). 0, with the tree as it was, when a key is refused or
// the definition is not written. `before` (may be null) takes the tree's entries as they
// were, which RestoreTableMetadata puts back (a move that failed) or FreeMetadataTree frees.
int SetTableMetadataValues(TableRecord *table, const char *const *paths, const char *const *values, int count,
                           const char *definitionPath, MetadataNode **before);
void RestoreTableMetadata(TableRecord *table, MetadataNode *before);
int ClearTableMetadataValue(TableRecord *table, const char *path, int *wasSet);
int DeleteTableMetadata(TableRecord *table, const char *path);
int IsTableMetadataWritable(TableRecord *table);
int BeginMetadataEnum(TableRecord *table, const char *path, MetadataEnum *e);
int BeginMetadataChildEnum(TableRecord *table, const char *path, MetadataEnum *e);
// Moves the per-column keys below "\FIELDS\COLn": each move is {old number, new number
// (negative: dropped), scratch}.
struct FieldMetadataMove {
  std::int32_t oldNumber;
  std::int32_t newNumber;
  MetadataNode *scratch;
};
int RenumberFieldMetadata(TableRecord *table, int count, FieldMetadataMove *moves);

}  // namespace cv
