// The map file of a native table: fixed-size blocks holding the record-size table and
// header, the spatial index (index nodes over object leaves), coordinate blocks, style
// blocks and free blocks; the object records with their coordinate data; the per-file
// style tables; and the row-position (.ID) file that maps rows to record addresses.
//
// Every multi-byte value in these files is little-endian and is read and written field
// by field. Results are 1 for success and 0 for failure (with an entry on the error
// stack for damaged files).
//
// The map file and the row-position file are reached through virtual file handles, so
// their blocks go through the shared block cache; every access lies inside a use
// (BeginMapFileUse / EndMapFileUse), and uses nest. The record-size table is kept per
// open file, so a file that declares a wider table never changes how other files are
// read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "rect.h"

namespace cv {

// ---- Constants and messages ------------------------------------------------------------

constexpr std::uint32_t kMapMagic = 42424242;
constexpr int kMapHeaderOffset = 256;
constexpr int kMapHeaderMax = 360;
constexpr int kMapDefaultBlockSize = 512;
constexpr int kMapBuiltinHighestCode = 72;
constexpr int kMapLeafHeader = 20;
constexpr int kMapCoordHeader = 8;
constexpr int kMapIndexEntrySize = 20;
constexpr int kMapStyleMaxItems = 255;

enum MapBlockKind : std::uint16_t {
  kMapBlockIndex = 1,
  kMapBlockLeaf = 2,
  kMapBlockCoord = 3,
  kMapBlockFree = 4,
  kMapBlockStyle = 5,
};

// The built-in record-size table (codes 1..72; bit 7 = coordinate data).
const std::uint8_t *BuiltinTypeSizeTable();

// ---- Header image and state ------------------------------------------------------------

struct MapHeaderImage {
  IntRect bounds;
  IntRect extent;
  std::uint8_t zmBlock[32];
  std::uint32_t pointCount;   // types 1, 13
  std::uint32_t lineCount;    // types 2, 3, 4
  std::uint32_t closedCount;  // types 5, 7, 8, 9
  std::uint32_t otherCount;
  std::uint32_t maxDataSize;
  std::uint32_t dataBufferSize;
  CoordSys coordSys;
  std::uint32_t headerChanged;
};

// One style table item: its entry position in the style chain and the packed bytes
// (6 pen, 8 brush, 8 symbol, 32 name); all zero when the entry is free.
struct MapStyleItem {
  std::uint32_t position;
  std::uint8_t data[32];
};

enum MapStyleKind : int { kMapStylePen = 1, kMapStyleBrush = 2, kMapStyleFont = 3, kMapStyleSymbol = 4 };

struct MapBlockLog;
struct StyleList;
struct MapBlockCache;

struct MapFileImage;

struct DbfSource;

struct MapFileState {
  int file;                       // virtual file handle, 0 when none
  std::int16_t version;
  std::int16_t blockSize;
  std::uint32_t charset;
  // The table's data source while whether its texts are UTF-8 is not told (a Neutral
  // native table): the set of the texts here is told with it (MapFileTextSet).
  DbfSource *textSource;
  std::uint8_t depth;
  std::uint8_t scaleExponent;
  std::uint8_t unitsCode;
  std::uint8_t highestCode;
  std::uint8_t styleCounts[5];    // pen, brush, symbol, font, style blocks
  MapStyleItem *styleTables[4];   // memory handles: pen, brush, symbol, font (255 items)
  std::uint32_t *styleBlocks;     // memory handle: 255 addresses
  double unitFactor;
  std::uint32_t root;
  std::uint32_t freeHead;
  std::uint32_t firstStyleBlock;
  std::uint32_t magic;
  // Changes with every write, allocation or release in the file. Values come from one
  // process-wide clock, so a buffer filled under an earlier open, or under another
  // state, never matches the current value.
  std::uint64_t generation;
  IntRect rootRect;
  std::uint16_t zm;
  std::uint8_t typeSizes[256];    // this file's record-size table
  std::int32_t uses;              // nested uses (BeginMapFileUse / EndMapFileUse)
  MapBlockLog *blockLog;          // while set: the blocks handed out and not yet returned
  MapBlockCache *blockCache;      // the blocks kept for readers (made on first read)
  // 1: no block cache of its own; blocks are read from the shared file cache in place
  // (KeepMapBlocksInFileCache).
  std::uint8_t fileCacheOnly;
  // 1: the blocks its own cache lacks are read past the shared file cache
  // (ReadMapBlocksAroundFileCache).
  std::uint8_t readAroundFileCache;
  MapFileImage *image;            // the file held whole in memory (HoldMapFileImage), or null
};

// Style table slots in MapFileState::styleCounts / styleTables.
enum MapStyleSlot : int { kSlotPen = 0, kSlotBrush = 1, kSlotSymbol = 2, kSlotFont = 3, kSlotBlocks = 4 };

// ---- Block buffers ------------------------------------------------------------------------

struct MapBlockBuffer {
  std::uint32_t address;
  std::uint64_t stamp;  // the file's generation when the bytes last matched the file
  std::uint32_t flags;  // bit 0 not valid, bit 1 has held a block
  std::uint8_t *bytes;  // block-size bytes (part of the same handle)
};

int AllocBlockBuffer(const MapFileState *st, MapBlockBuffer **out);
void FreeBlockBuffer(MapBlockBuffer **buffer);
void InitBlockBuffer(const MapFileState *st, MapBlockBuffer *b, std::uint16_t kind);
int AllocMapBlock(MapFileState *st, std::uint32_t *address);
int FreeMapBlock(MapFileState *st, std::uint32_t address);
int ReadMapBlock(MapFileState *st, MapBlockBuffer *b, std::uint32_t address);
int WriteMapBlock(MapFileState *st, MapBlockBuffer *b, std::uint32_t address);

// ---- Block cache ---------------------------------------------------------------------------
//
// Each open map file keeps copies of the whole blocks its readers asked for (index
// blocks kept before others), so that queries coming back to a block do not read it
// from the file again. The copies follow every write of the state and are dropped when
// a use finds the file changed by another program. The limit is per open file and
// counts all the cache's memory; 0 turns caching off. It applies to caches from their
// next read on (a cache larger than a lowered limit starts again).
constexpr std::int64_t kMapBlockCacheDefaultLimit = 8 * 1024 * 1024;
constexpr std::int64_t kMapBlockCacheMaxLimit = 1024 * 1024 * 1024;  // larger limits count as this
struct MapBlockCacheStats {
  std::uint64_t hits;    // block reads served from the cache
  std::uint64_t misses;  // block reads that went to the file
  std::int32_t blocks;   // blocks held
  std::int64_t bytes;    // memory held, bookkeeping included
};
// Returns the previous limit.
std::int64_t SetMapBlockCacheLimit(std::int64_t bytes);
std::int64_t GetMapBlockCacheLimit();
void GetMapBlockCacheStats(const MapFileState *st, MapBlockCacheStats *out);
// A file being written all over while the shared file cache holds it whole (a table
// copy's) keeps no copies of its own: each block written goes into that cache once, and
// readers take the blocks from there. Until the state is cleared.
void KeepMapBlocksInFileCache(MapFileState *st);
// A file read all over by a reader whose block cache may hold it whole (a table copy's
// source) reads the blocks that cache lacks straight from the file, so that they do not
// take the shared file cache's room from the files being written (on: 1; off: 0).
void ReadMapBlocksAroundFileCache(MapFileState *st, int on);

// A file written or read all over at random places (a table copy's, and the table it is
// copied from) may be held whole in memory for a time: the state's reads and writes go
// to the image, blocks are found by their offset, and no block cache is kept. Taken
// within a use, in one read. What changed reaches the file in long runs when the state's
// last use ends, or when the image is let go; an image that would grow past its budget
// (a quarter of the machine's memory, at most 1 GB) is written back and let go, and the
// state goes on through the file. A use that finds the file changed by another program
// lets an unchanged image go. 1 when held (0: not, the state reads the file as before).
int HoldMapFileImage(MapFileState *st);
// Writes back what changed and lets the image go; 1 when the file took every byte.
int ReleaseMapFileImage(MapFileState *st);
// The budget of new images (-1: the default); the budget before.
std::int64_t SetMapFileImageBudget(std::int64_t bytes);

// Raw file access of the state (positions are file offsets).
int MapFileRead(const MapFileState *st, std::uint32_t offset, void *buffer, int n);
int MapFileWrite(const MapFileState *st, std::uint32_t offset, const void *buffer, int n);
std::int64_t MapFileLength(const MapFileState *st);
int MapFileSetLength(const MapFileState *st, std::int64_t length);
void PostMapError(const MapFileState *st, unsigned id);

// ---- File and header ------------------------------------------------------------------------

void ClearMapFileState(MapFileState *st);
// Makes the map file: named after the base file (a virtual file handle) or by name, or
// a temporary file when neither is given. kind -1 is the map file kind (none for a
// temporary file: the name keeps its own extension). charset -1 takes the base file's
// charset (the system's without one); the table engine passes the table's. The file is
// closed again: callers begin a use before reading or writing.
int CreateMapFile(MapFileState *st, MapHeaderImage *image, int baseFile, const char *name, int kind,
                  const CoordSys *cs, int temporary, int charset = -1);
// Opens an existing file the same way (kind 0 or -1: the map file kind) and reads its
// header; on failure the state is freed.
int OpenMapFile(MapFileState *st, MapHeaderImage *image, int baseFile, const char *name, int kind,
                int charset = -1);
// The set of the map's texts, told first with the table's when a text beyond ASCII
// (`text`, n bytes; null: whatever it holds) is read or written.
int MapFileTextSet(MapFileState *st, const char *text, std::size_t n);
// Writes a changed header (within a use of its own) and frees the state.
int CloseMapFile(MapFileState *st, MapHeaderImage *image);
// A use of the file in a virtual-file open mode (1 read, 2 read and write): when the file
// changed on disk since the last use ended, the header and style tables are read again
// and *changed is set. Ending a use writes a changed header (unless the use reads only).
int BeginMapFileUse(MapFileState *st, MapHeaderImage *image, int mode, int *changed);
int EndMapFileUse(MapFileState *st, MapHeaderImage *image);
int RenameMapFile(MapFileState *st, const char *newName, int kind, char *oldPath, int oldPathSize);
void FreeMapFile(MapFileState *st);
int DeleteMapFile(MapFileState *st);
int ReadMapHeader(MapFileState *st, MapHeaderImage *image);
int WriteMapHeader(MapFileState *st, MapHeaderImage *image);
int InitMapHeader(MapFileState *st, MapHeaderImage *image, const CoordSys *cs);
int GetMapPenCount(const MapFileState *st);
int GetMapSymbolCount(const MapFileState *st);
int GetMapFontCount(const MapFileState *st);
// Size of a record of the code in this file (0 when the file's table has none).
int MapRecordSize(const MapFileState *st, int code);
bool MapCodeHasData(const MapFileState *st, int code);

// ---- Style tables -----------------------------------------------------------------------------

int LoadStyleTables(MapFileState *st);
void FreeStyleTables(MapFileState *st);
int PutPen(MapFileState *st, const PenStyle &pen, std::uint8_t *index, int countRefs);
int PutBrush(MapFileState *st, const BrushStyle &brush, std::uint8_t *index, int countRefs);
int PutSymbol(MapFileState *st, const SymbolStyle &symbol, std::uint8_t *index, int countRefs);
int PutFontName(MapFileState *st, const char *name, std::uint8_t *index, int countRefs);
int PutSymbolFileName(MapFileState *st, const char *name, std::uint8_t *index, int countRefs);
int GetPen(MapFileState *st, int index, PenStyle *pen, int releaseRefs);
int GetBrush(MapFileState *st, int index, BrushStyle *brush, int releaseRefs);
int GetSymbol(MapFileState *st, int index, SymbolStyle *symbol, int releaseRefs);
int GetFontName(MapFileState *st, int index, char name[32], int releaseRefs);
int GetSymbolFileName(MapFileState *st, int index, char name[32], int releaseRefs);
int AdjustStyleRefCount(MapFileState *st, std::uint32_t position, int delta, std::uint32_t *count);
int ReadStyleRefCount(MapFileState *st, std::uint32_t position, std::uint32_t *count);
int PenSimilarity(const std::uint8_t a[6], const std::uint8_t b[6]);
int BrushSimilarity(const std::uint8_t a[8], const std::uint8_t b[8]);
int SymbolSimilarity(const std::uint8_t a[8], const std::uint8_t b[8]);
void DefaultMapPen(PenStyle *pen);
void DefaultMapBrush(BrushStyle *brush);
void DefaultMapSymbol(SymbolStyle *symbol);
// Adds the styles the file's objects use, with their reference counts, to a style list:
// symbols when the header counts points, pens when it counts lines, brushes (each with the
// default pen) when it counts closed objects, and the default style of each class for the
// objects the counts leave over. The number of entries in the list afterwards.
int CollectMapFileStyles(MapFileState *st, const MapHeaderImage *header, StyleList *list);

// ---- Object records ---------------------------------------------------------------------------

// The code an object takes: against the leaf's base point (or none) in a map file (st
// set), inline when st is null.
int SelectMapRecordCode(const MapFileState *st, const ObjectRecord *r, const IntPoint *leafBase);
int MapCodeToObjectType(int code);
bool MapCodeCarriesBase(int code);

int WriteMapObject(MapFileState *st, const ObjectRecord *r, int code, std::uint8_t *record,
                   std::uint32_t dataAddress, const IntPoint *leafBase, int countRefs);
int ReadMapObject(MapFileState *st, const std::uint8_t *record, ObjectRecord *r,
                  std::uint32_t *dataAddress, const IntPoint *leafBase, int releaseRefs);

// Writes the coordinate data into the chain whose current block the buffer holds
// (kind 3, at *current); *current follows the chain. The caller writes the final block.
int WriteObjectData(MapFileState *st, const ObjectRecord *r, int code, MapBlockBuffer *buffer,
                    std::uint32_t *current, std::uint32_t *dataAddress);
int ReadObjectDataAt(MapFileState *st, MapBlockBuffer *buffer, std::uint32_t dataAddress,
                     ObjectRecord *r, int code);

// A record with no map file behind it: the inline-style code that SelectMapRecordCode
// gives without a file (Z and M ignored), full coordinates, no leaf base point. The
// coordinate data is not part of the record (see WriteObjectToMapRecord). capacity and
// length are the buffer's bytes; *size (may be null) receives the record size.
int WriteStandaloneMapObject(const ObjectRecord *r, std::uint8_t *record, int capacity,
                             int *size);
int ReadStandaloneMapObject(const std::uint8_t *record, int length, ObjectRecord *r);
// The size of the record WriteStandaloneMapObject writes for the object, 0 when the object
// has no record form.
int StandaloneMapRecordSize(const ObjectRecord *r);

// Frames show a window; the window layer installs how a window's title is found and
// how a title found in a record names its window. Without hooks a frame carries the
// title its record had.
struct MapFrameHooks {
  int (*getTitle)(std::uint32_t window, char title[60]);  // 1 when the window has one
  void (*findByTitle)(const char *title, std::uint32_t *window, std::uint32_t *value513);
};
void SetMapFrameHooks(const MapFrameHooks *hooks);
const MapFrameHooks *GetMapFrameHooks();

// Marks a record deleted (bit 30 of its row field).
std::uint32_t MarkRecordDeleted(std::uint32_t field);

// ---- Spatial index ------------------------------------------------------------------------------

using MapGetPosition = int (*)(std::uint32_t row, std::uint32_t *position, void *context);
using MapSetPosition = int (*)(std::uint32_t row, std::uint32_t position, void *context);
// mode 0 index entries, 1 single objects; nonzero accepts.
using MapRectFilter = int (*)(const IntRect *rect, int mode, void *context);

struct MapPathEntry {
  IntRect rect;
  std::uint32_t address;
  std::int32_t index;
};

struct MapReadSession {
  MapBlockBuffer *node;   // node or leaf of the current level (writers)
  MapBlockBuffer *coord;  // coordinate blocks
  MapPathEntry *path;     // memory handle
  std::int32_t level;
  std::int32_t capacity;
  std::uint32_t flags;    // none are defined: 0
  // Scans keep one buffer per level of the path (made on first use), so going back to
  // a parent or starting again at the root finds its block still there.
  MapBlockBuffer **levels;  // memory handle of kMapPathCapacity buffers
};
constexpr int kMapPathCapacity = 256;

struct MapWriteSession {
  MapReadSession read;
  MapBlockBuffer *split;       // second half of a split
  MapBlockBuffer *splitCoord;  // coordinate block of the leaves a split builds
  ObjectHandle scratch;        // receives records moved by a split or read for deletion
};

int BeginMapRead(MapReadSession *s, MapFileState *st);
void EndMapRead(MapReadSession *s);
int BeginMapWrite(MapWriteSession *s, MapFileState *st);
void EndMapWrite(MapWriteSession *s);

int InsertMapObject(MapWriteSession *s, MapFileState *st, MapHeaderImage *image,
                    const ObjectRecord *r, std::uint32_t row, MapSetPosition setPosition,
                    void *context);
// One point of an index built from its leaves up: where it lies, its row, and which of
// the given objects its record takes everything else from (type, styles).
struct MapBulkPoint {
  std::int32_t x, y;
  std::uint32_t row;
  std::uint32_t like;
  std::uint32_t key;  // the build's own
};
// (The points are written into a file whose index is empty by BuildMapIndexFromPointStore,
// map_bulk_points.h.)
int DeleteMapObject(MapWriteSession *s, MapFileState *st, MapHeaderImage *image,
                    std::uint32_t row, MapGetPosition getPosition, void *context,
                    int *hadObject, int *oldType, std::uint16_t *oldMask);
int ReplaceMapObject(MapWriteSession *s, MapFileState *st, MapHeaderImage *image,
                     const ObjectRecord *r, std::uint32_t row, MapGetPosition getPosition,
                     MapSetPosition setPosition, void *context);
// withData of a read that wants a point's position only (a query's CentroidX of each row):
// a plain point's record gives its type, row and position and nothing else (its styles
// are not unpacked); any other object is read as with withData 0.
constexpr int kMapReadPositionOnly = -1;
int ReadMapObjectOfRow(MapReadSession *s, MapFileState *st, std::uint32_t row, int withData,
                       MapGetPosition getPosition, void *context, MapRectFilter filter,
                       void *filterContext, ObjectRecord *r, int *code);
// Restarts a read session's scan at the root.
void RewindMapRead(MapReadSession *s, MapFileState *st);
int ReadNextMapObject(MapReadSession *s, MapFileState *st, int withData, MapRectFilter filter,
                      void *filterContext, ObjectRecord *r, int *code);
int GetMapIndexExtent(MapFileState *st, IntRect *out);
// The mbr that ReadMapObject gives a record, found from the record's own bytes without
// decoding its styles (scans test it before they decode); 0 for a code without an
// object type.
int MapRecordBounds(const MapFileState *st, const std::uint8_t *record, const IntPoint *leafBase,
                    IntRect *out);

// Adds delta to the class count of the object's type (collections once per part) and
// marks the header changed; the object store calls it after inserts and deletes.
void CountMapObject(MapHeaderImage *image, int type, std::uint16_t partMask, int delta);

// The index internals shared with tests.
int SplitSide(const IntRect *r, int alongX, std::int32_t value, int inverted);
void ResetSplitToggle();

// ---- Row-position file (.ID) -----------------------------------------------------------------------

struct RowPositionFile {
  int file;     // virtual file handle, 0 when none
  int uses;     // nested uses
  int writing;  // a use for writing is open
  MapFileImage *image;  // the file held whole in memory (HoldRowPositionImage), or null
};
// Names the file after the base file (a virtual file handle) or by name and begins a
// use in the mode (1 read, 2 read and write, 3 create).
int OpenRowPositionFile(RowPositionFile *f, int baseFile, const char *name, int mode);
int BeginRowPositionUse(RowPositionFile *f, int mode);
// Ends a use; a writing use first makes the file cover rowCount rows.
int EndRowPositionUse(RowPositionFile *f, std::uint32_t rowCount);
// Ends every use still open and frees the handle.
int CloseRowPositionFile(RowPositionFile *f, std::uint32_t rowCount);
// The file held whole in memory while it is written at random places (a table copy's,
// whose leaf splits move rows all over), as a map file's image is: taken within a use,
// written back in long runs when the last use ends or the image is let go, let go and
// written back when it would pass its budget. 1 when held.
int HoldRowPositionImage(RowPositionFile *f);
// Writes back what changed and lets the image go; 1 when the file took every byte.
int ReleaseRowPositionImage(RowPositionFile *f);
int GetRowPosition(std::uint32_t row, std::uint32_t *position, void *context);  // context: file
int SetRowPosition(std::uint32_t row, std::uint32_t position, void *context);

}  // namespace cv
