// The open table and the records it is made of.
//
// Every open table is one TableRecord: its name (alias), the storages it is made of
// (one TableStorage per member file), its columns (ColumnInfo) and the bookkeeping that
// decides when it may really be closed. A storage holds the table source through which
// its rows are read and written (TableSource, by source kind), the object store of its
// spatial objects (ObjectStore), its column definitions (FieldDef), its index file and
// its metadata tree. Records and storages are zero-filled memory handles owned by the
// open-table registry (open_tables.h); nothing here is copied to or from a file.
#pragma once

#include <cstdint>

#include "language/clauses/clause_parsers.h"
#include "tables/column_key.h"
#include "coordsys/coordsys.h"
#include "tables/formats/dbase/dbase_source.h"
#include "tables/index_file.h"
#include "foundation/linked_list.h"
#include "tables/map_file/map_file.h"
#include "foundation/memory_handle.h"
#include "tables/metadata/table_metadata.h"
#include "foundation/value.h"

namespace cv {

struct TableRecord;
struct TableStorage;
struct IndexRecord;

constexpr int kTableNameSize = 32;       // 31 characters and the terminator
constexpr int kMaxTableMembers = 10;
constexpr int kMaxSourceTables = 10;
constexpr int kMaxExtraStorages = 10;
constexpr int kMaxTableFileVersion = 950;
constexpr int kTableNameCut = 25;        // system-made names are cut here before "_n"

// Table types.
enum TableType : std::uint8_t {
  kTableOrdinary = 0,
  kTableCosmetic = 1,
  kTableLayout = 2,
  kTableRaster = 3,
  kTableThematic = 4,
  kTableSeamless = 5,
  kTableDrilldown = 6,
};

// Storage classes.
enum StorageClass : std::uint8_t {
  kClassClosed = 0,
  kClassBase = 1,
  kClassJoin = 2,       // live view or join
  kClassView = 3,       // view with a row map
  kClassAllRows = 4,    // query standing for all rows of one table
  kClassUpdateJoin = 5, // the join query of Update Column
};

// Source kinds of a TableSource.
enum SourceKind : std::uint8_t {
  kSourceKindNone = 0,
  kSourceKindDbase = 1,
  kSourceKindLotus = 2,
  kSourceKindDelimited = 3,
  kSourceKindExcel = 4,
  kSourceKindNative = 5,
  kSourceKindRaster = 6,
  kSourceKindAccess = 8,
  kSourceKindQuery = 9,
  kSourceKindRemote = 10,
  kSourceKindMemory = 11,
  kSourceKindCsv = 12,
  kSourceKindFme = 13,
  kSourceKindCount = 14,
};

// Access codes of storages and records.
enum TableAccess : std::uint8_t {
  kAccessWritable = 0,
  kAccessNoRowEdit = 1,      // bit 0: rows may not be edited
  kAccessNoStructure = 2,    // bit 1: coordinate system and structure locked
  kAccessReadOnly = 255,     // read-only throughout
};

// Why a storage is read-only, beyond its access code (told when a change is refused).
enum ReadOnlyCause : std::uint8_t {
  kReadOnlyCauseNone = 0,
  kReadOnlyCauseOpened = 1,   // opened read-only on purpose
  kReadOnlyCauseFile = 2,     // its .TAB file cannot be written
  kReadOnlyCauseFolder = 3,   // its folder cannot be written
  kReadOnlyCauseGrouped = 4,  // the rows a grouped query made: each sums up rows of others
};

// Object store kinds.
enum ObjectStoreKind : std::int16_t {
  kStoreNone = 0,
  kStoreMapFile = 1,
  kStoreMemory = 2,
  kStoreBoundsOnly = 3,
  kStoreRemote = 4,
  kStoreNamedMapFile = 5,
};

// Pseudo-columns of FindColumn.
constexpr int kColumnObject = 255;
constexpr int kColumnRowId = 254;
// The most columns a table has: a column's index stays clear of the pseudo-columns'.
constexpr int kMaxTableColumns = 250;

// One column definition of a storage: the name, ValueTag type, width, decimals and the
// Value buffer of the current row (the source reads into it), with the column's index
// record and its read-only and auto-key flags.
using FieldDef = DbfColumn;

// One column of an open table.
struct ColumnInfo {
  char name[kTableNameSize];
  MemHandle code;           // compiled ExpressionCode (a column reference for storages)
  std::uint8_t type;        // ValueTag
  std::uint8_t width;
  std::int8_t decimals;
  std::uint8_t editable;
  std::uint8_t displayWidth;
};

// ---- Table sources ---------------------------------------------------------------------------

// The open options of a source (the Type clause's record), and the per-kind state.
using SourceOpenOptions = TableOpenOptions;

struct TableSource {
  std::uint8_t kind;            // SourceKind
  std::uint8_t useCount;        // 0 closed, 1..254 nested uses, 255 disabled
  std::uint8_t temporary;       // the data file is deleted when the record is freed
  int file;                     // data file (virtual file handle), 0 when none
  std::int16_t fileOpen;        // the file is open for reading (OpenSourceFileForUse)
  std::int32_t columnCount;
  std::int32_t rowCount;
  std::int32_t currentRecord;
  SourceOpenOptions options;
  std::uint16_t accessFlags;    // Access sources: 2 interactive, 4 no index, 8 deny write
  DbfSource dbf;                // kinds 1, 5, 13
  void *kindState;              // the state other kinds keep (memory rows, readers)
  void *remoteCache;            // the local cache of a remote table, or null
  std::uint8_t disabledChecked; // a changed file was found not to fit any more
};

// ---- Object stores ------------------------------------------------------------------------------

struct ObjectStore {
  std::int16_t kind;            // ObjectStoreKind
  MapHeaderImage header;        // bounds, extent, class counts, coordinate system
  MapFileState map;             // kinds 1 and 5
  void *memoryStore;            // kind 2
  LinkedList remoteCursors;     // kind 4
  RowPositionFile rowPositions;
  MapGetPosition getPosition;
  MapSetPosition setPosition;
  void *positionContext;
  TableStorage *owner;
  void *secondary;
  std::uint32_t changeCount;
  std::uint32_t flags;          // bit 0 temporary, bit 1 has a row-position file
};

enum ObjectStoreFlags : std::uint32_t {
  kStoreTemporary = 1,
  kStoreHasRowPositions = 2,
};

// ---- Storages -------------------------------------------------------------------------------------

// What a storage knows of one of its files on disk: which file it is (device and inode,
// 0 when there is none) and, for the state its edits were made over, its length and time.
struct TableFileStamp {
  std::uint64_t device;
  std::uint64_t inode;
  std::int64_t size;
  std::int64_t modTime;
};
// The files stamped: data, objects, row positions, index.
constexpr int kTableFileStamps = 4;

struct TableStorage {
  int tabFile;                  // the .TAB definition file (virtual file handle)
  std::int32_t useCount;        // acquisitions holding the source open
  char *description;            // text handle, or null
  char name[kTableNameSize];
  TableSource source;
  ObjectStore objects;
  std::int32_t fieldCount;
  FieldDef *fields;             // memory handle of fieldCount entries
  std::int32_t auxColumnCount;
  void *auxColumns;             // columns attached by Update Column
  TableRecord *owner;
  void *editStore;              // pending edits, null when none
  IndexFile *indexFile;         // the .IND file, or null
  std::int32_t appendedRows;
  std::uint8_t access;          // TableAccess
  void *rasterInfo;             // the raster description of a raster table
  std::int16_t editFlag;
  std::int32_t tableVersion;
  std::int32_t readEntireVersion;
  std::int32_t editVersion;
  long window;                  // the window of a special table
  MetadataNode *metadata;
  std::int16_t dbmsLinked;
  std::int16_t drilldown;
  std::int16_t wfsLinked;
  void *wfsBlock;
  void *wfsRuntime;
  // Kept for the layers that fill them.
  std::int32_t currentRowId;
  std::uint32_t changeStamp;    // the system's change counter when the rows last changed
  std::uint8_t persistentCache; // a shapefile-backed storage keeps a persistent cache
  std::uint8_t closing;         // a Close Table is in progress
  char *secret;                 // a password kept for the source (never written out)
  void *linkBlock;              // the linked-table block of a remote-linked storage
  void *savedQuery;             // a view's saved query definition
  std::int16_t fastEdit;        // Set Table FastEdit: edits are saved as they are made
  std::int16_t undoOff;         // Set Table Undo Off: edits record no undo
  std::uint8_t convertObjects;  // the convert-objects mode of the next save
  // Why the storage is read-only, when it is for want of writable files
  // (ReadOnlyCause); told after the refusal of a change.
  std::uint8_t readOnlyCause;
  // The files as the storage opened them (or as its own last change left them): a writer
  // finds another program's replacement of them by their identity (table_write_lock.h).
  TableFileStamp openedFiles[kTableFileStamps];
  // The definition the storage was read from (or its own last write of it): a run that
  // opens a table while another program changes it reads the definition before that
  // change and the other files after it.
  TableFileStamp definitionFile;
};

// ---- Query definitions --------------------------------------------------------------------------

// The saved definition of a query table; the query layer owns its meaning, the registry
// frees its blocks.
struct QueryDefinition {
  char *text;                   // null: the table has no saved definition
  char *sourceFiles;            // paths in double quotes separated by "/"
  char *tables;                 // names separated by ","
  char *subFiles;
  char *subTables;
  void *extra;                  // further state of the query layer
  // The statements that make again the objects its clauses read from variables, each
  // into the variable the clauses name in its place, and those that drop them after the
  // Select; null when its clauses read no object.
  char *valueStatements;
  char *valueRelease;
};

// ---- Tables ----------------------------------------------------------------------------------------

struct TemporaryIndexCache;
struct DrilldownMaps;

struct TableRecord {
  TableRecord *next;
  char name[kTableNameSize];
  std::int32_t useCount;
  std::int32_t sourceTableCount;
  std::int32_t memberCount;
  std::int32_t columnCount;
  TableRecord *sourceTables[kMaxSourceTables];
  TableStorage *members[kMaxTableMembers];
  ColumnInfo *columns;          // memory handle of columnCount entries
  MemHandle condition;
  std::int32_t objectMember;    // 1-based member holding the objects, 0 none
  void *joinState;
  // View and join fields, filled by the query layer.
  std::uint8_t evaluation;      // 1 live view, 2 materialised
  std::uint8_t storageClass;    // StorageClass
  void *viewState;              // grouping, ordering, row matcher, row map ...
  std::int32_t viewRowCount;
  int viewDefinitionFile;
  std::int32_t currentRow;      // 0 before the first row
  std::uint8_t fetchedBeforeStart;  // the last Fetch statement went back past the first row
  std::uint8_t hidden;
  std::uint8_t access;
  std::uint8_t special;
  std::uint8_t ownsMembers;
  std::uint8_t tableType;       // TableType
  std::uint8_t unusable;
  std::int16_t openedInteractive;
  std::int16_t openedReadOnly;
  std::int16_t noUserBrowse;
  std::int16_t noUserClose;
  std::int16_t noUserDisplayMap;
  std::int16_t noUserEdit;
  std::int16_t noUserMap;
  std::int16_t noUserRemoveMap;
  MetadataNode *ownMetadata;
  std::uint16_t dependantCount;
  std::int16_t extraStorageCount;
  TableStorage *extraStorages[kMaxExtraStorages];
  std::uint8_t internal;
  void *seamlessState;
  std::int16_t userOpen;
  std::int32_t hiddenOpenCount;
  std::int16_t noSave;
  QueryDefinition query;
  DrilldownMaps *drilldownMaps;
  std::int32_t gridKind;
  TemporaryIndexCache *temporaryIndexes;
  std::uint8_t closing;         // a Close Table is in progress
  // Kept open by the Close All menu command (its tables are not offered for closing).
  std::int16_t keepOpen;
  // Queries scanning the table's rows now (a program's function in their condition may
  // run statements for each row): the table is not closed or changed in shape under them.
  std::int32_t scanCount;
};

}  // namespace cv
