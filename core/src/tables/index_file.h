// Index files (.IND): several balanced trees of fixed-size blocks in one file, one tree
// per numbered slot. Block 0 holds the 48-byte header and the slot table (16 bytes a
// slot); every other block is a node: entry count, previous and next node of the same
// level, then entries of `width` key bytes and a 32-bit value (the row id in a leaf,
// the child's block offset in an inner node). All integers are little-endian.
//
// Keys are compared as unsigned byte strings (see column_key.h for how values become
// such bytes). Equal keys are allowed unless the index is unique; a new key equal to
// existing ones goes in at the place of the last of them, so the first key inserted
// stays last and later ones stand before it in the order they were inserted.
#pragma once

#include <cstdint>
#include <vector>

namespace cv {

constexpr std::uint32_t kIndexMagic = 24242424;  // 0x0171E8F8
constexpr std::uint16_t kIndexVersion = 100;
constexpr std::uint16_t kIndexVersionReadOnly = 200;
constexpr int kIndexHeaderSize = 48;
constexpr int kIndexSlotSize = 16;
constexpr int kIndexNodeHeader = 12;
constexpr int kIndexBlockTable = 512;
constexpr int kIndexBlockTemporary = 2048;
constexpr int kIndexMaxWidthTable = 128;
constexpr int kIndexMaxWidthTemporary = 255;
constexpr int kIndexMinPathLevels = 10;
// No tree of 2^32 entries in nodes of at least three is deeper.
constexpr int kIndexMaxDepth = 32;

struct IndexSlot {
  std::uint32_t root;        // block offset of the root, 0 for a free slot
  std::uint16_t maxEntries;  // entries a node holds at most (odd)
  std::uint8_t depth;        // 1: the root is a leaf
  std::uint8_t width;        // key bytes
  // Scan position (in memory only).
  std::uint32_t curLeaf;     // 0: none
  std::int32_t curPos;       // -1 before the leaf's first entry
  std::uint32_t changes;     // structural changes of this slot since it was loaded
  // The header's entry for the slot makes no sense (a root outside the file, a width that
  // does not give the entry count): the slot stays, every use of it fails as damaged.
  std::uint8_t damaged;
  std::uint8_t depthChecked; // the levels were checked against the nodes since loading
};

struct IndexPathEntry {
  std::uint32_t node;
  std::int32_t pos;
  std::int32_t count;
};

struct IndexFile {
  int file;  // virtual file handle
  std::uint32_t magic;
  std::uint16_t version;
  std::uint16_t blockSize;
  std::uint32_t freeHead;
  std::uint16_t slotCount;
  std::uint16_t normId;
  std::uint16_t charset;
  std::uint16_t normId2;
  IndexSlot *slots;            // slotCount entries (memory handle)
  std::uint8_t *buffer1;       // block size + 259: one entry more than a full node
  std::uint32_t buffer1Offset; // 0: holds no block
  std::uint8_t *buffer2;
  std::uint32_t buffer2Offset;
  std::uint8_t key1[256];
  std::uint8_t key2[256];
  int pathLevels;
  IndexPathEntry *path;
  int temporary;  // deleted when closed
  void *owner;    // the table storage, for reloading; none here
  int uses;       // nested uses (BeginIndexFileUse)
  // The user was told that the file is damaged and needs rebuilding (once while loaded).
  int damageTold;
};

// Search modes.
enum IndexSearchMode : int { kSearchFirst = 0, kSearchLast = 1, kSearchExact = 2 };

// Files. `fileHandle` is a virtual file handle that the index file owns from then on
// (freed by CloseIndexFile, and by a failing create or load).
int CreateIndexFile(int fileHandle, int temporary, IndexFile **out);
int LoadIndexFile(int fileHandle, int temporary, IndexFile **out);
int CloseIndexFile(IndexFile *file);
// Writes block 0 from memory; 0 (and a posted error) when the write fails.
int WriteIndexHeader(IndexFile *file);
// Nested opening for a series of operations: mode 1 read, 2 read and write. A file
// changed on disk since it was read is loaded again.
int BeginIndexFileUse(IndexFile *file, int mode);
int EndIndexFileUse(IndexFile *file);
// The table layer's answer when the file of a table (a file with an owner) was reloaded
// after another program changed it (openFailed 0), or could not be opened because it went
// away (openFailed 1): the owner's indexes are brought in line with the file.
using IndexOwnerReload = void (*)(IndexFile *file, int openFailed);
void SetIndexOwnerReload(IndexOwnerReload reload);

// Slots. `slot` counts from 1.
int AddIndexSlot(IndexFile *file, int width, int *slot);
int RemoveIndexSlot(IndexFile *file, int slot);
// Empties a slot's tree, keeping its number, width and root block: the nodes below the
// root go onto the free list and the root becomes a leaf without entries, ready for
// FillIndexSlotFrom. 1 done, 0 a failure (posted; a damaged tree is not walked).
int ClearIndexSlot(IndexFile *file, int slot);
int MaxEntriesForWidth(int blockSize, int width);

// Tree operations on encoded keys of the slot's width.
// SearchIndex: mode 0 the first entry equal to key (without one: the next greater entry,
// whose key is copied into `key`), mode 1 the last equal entry or the insertion point,
// mode 2 the entry with that key and row id `*value`. Result 1 on an exact match, 0
// otherwise (and -1 on a read failure); `*value` the value found (0 at the end).
int SearchIndex(IndexFile *file, int slot, std::uint8_t *key, int mode, std::uint32_t *value);
// 1 inserted, 0 a failure (posted), 2 refused because unique and the key exists.
int InsertIndexEntry(IndexFile *file, int slot, const std::uint8_t *key, std::uint32_t rowId,
                     int unique);
// Fills an empty slot with `count` entries given in their order in the tree (key bytes
// and the little-endian value, as in a leaf), building it from the leaves up: nodes as
// full as the count allows, each written once, every level above the leaves made from the
// level below as it reads back from the file (in memory that does not grow with the
// count). The entries are given by `next` as they are written, `n` at a time into `entry`
// (n * (width + 4) bytes): 1 given, 0 a failure (the source posts it, if any). 1 done, 0 a
// failure (posted).
using IndexEntrySource = int (*)(void *context, std::uint8_t *entry, std::uint32_t n);
int FillIndexSlotFrom(IndexFile *file, int slot, std::uint32_t count, IndexEntrySource next, void *context);
// 1 deleted, 0 not found or failure.
int DeleteIndexEntry(IndexFile *file, int slot, const std::uint8_t *key, std::uint32_t rowId);
// Scan position: before the first / after the last entry.
int SeekIndexStart(IndexFile *file, int slot);
int SeekIndexEnd(IndexFile *file, int slot);
// Moves one entry (direction +1 or -1) and copies its key and value; 0 at the end.
int StepIndex(IndexFile *file, int slot, int direction, std::uint8_t *key, std::uint32_t *value);
// The values of the entries after the current one whose keys are `key` (width bytes),
// as far as they lie in the current leaf while it is held as the last step read and
// checked it; the current entry moves to the last one taken. Returns how many were
// appended: none when the next entry lies in another leaf, or is another key (a step
// then goes on from there).
int TakeEqualInLeaf(IndexFile *file, int slot, const std::uint8_t *key, int width, std::vector<std::int32_t> *values);
// Checks the slot's tree: order, counts, links, depth; 1 when sound (tests, diagnostics).
int CheckIndexTree(IndexFile *file, int slot, std::uint32_t *entries);

}  // namespace cv
