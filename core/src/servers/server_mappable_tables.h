// Making a server table mappable: the kinds of spatial storage a server table can have,
// which of them a table of a connection offers, dialog 7220 where the user describes where
// the table keeps its objects (a spatial column, X and Y columns, or both), their
// coordinate system, map bounds, kind of objects and default styles, and the Server Create
// Map statement those choices make. Menu command 415 runs it for the tables of a
// connection that the map catalog does not describe yet; menu command 418 changes the
// default styles of a table it describes (dialog 7100, Server Set Map).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct DbmsConnection;

// A column of the table being described, as the server's catalog gives it.
struct StorageColumn {
  std::string name;
  std::uint8_t type = 0;  // kServerType*
};

// What the storage kinds test a table by: its columns, and the columns the server itself
// says hold geometry (the PostGIS geometry columns; on SQLite the BLOB columns).
struct StorageTable {
  std::vector<StorageColumn> columns;
  std::vector<std::string> geometryColumns;
};

using TableHasKindFn = bool (*)(const DbmsConnection *c, const StorageTable &table);
// Whether a column may serve as the kind's spatial, key or code column, and whether it is
// the one chosen by default.
using ColumnTestFn = bool (*)(const StorageTable &table, const StorageColumn &column, bool *preferred);
using KindAvailableFn = bool (*)(const DbmsConnection *c);

struct SpatialStorageKind {
  std::uint32_t kind;
  std::uint32_t listText;   // the text shown in kind lists
  std::uint32_t keyword;    // the text written after Type in the create-map statement
  std::uint16_t usesColumn;
  std::uint16_t usesXY;
  std::uint32_t objectTypes;  // 1 points, 2 lines, 4 regions, 8 all, 16 text
  TableHasKindFn tableHasKind;
  ColumnTestFn columnTest;
  int available;            // 0 never, 1 always, 2 availableFn decides
  KindAvailableFn availableFn;
  const char *defaultColumn;
};

enum MappableObjectType : std::uint32_t {
  kMappablePoints = 1,
  kMappableLines = 2,
  kMappableRegions = 4,
  kMappableAll = 8,
  kMappableText = 16,
};

enum MappableBoundsKind : std::uint32_t {
  kBoundsFromData = 1,
  kBoundsFromCoordSys = 2,
  kBoundsGiven = 3,
};

// The record of dialog 7220: one table described.
struct MappableRequest {
  std::string tableName;  // qualified: owner.table, or the table alone
  DbmsConnection *connection = nullptr;
  const SpatialStorageKind *kind = nullptr;
  std::string spatialColumn, xColumn, yColumn, styleColumn;
  bool styleColumnOn = true;
  StyleSet styles{};
  std::uint32_t objectTypes = kMappablePoints;
  std::uint32_t boundsKind = kBoundsFromData;
  DblRect bounds{0, 0, 0, 0};
  CoordSys coordSys{};
  bool coordSysFromServer = false;
  bool ok = false;
  StorageTable table;     // the columns the dialog offers
};

// The kind of the code, or null (no row for a code outside 0..13).
const SpatialStorageKind *FindStorageKind(std::uint32_t kind);
// With a table: whether the table has the kind; without: whether the kind is offered for a
// new table on the connection.
bool IsStorageKindAvailable(const SpatialStorageKind *kind, const DbmsConnection *c, const StorageTable *table);
// The lowest kind offered on the connection and its default column ("" when none); false
// when the connection offers none.
bool FirstAvailableStorageKind(const DbmsConnection *c, std::uint32_t *kind, std::string *defaultColumn);
// The kinds a table has, lowest code first.
std::vector<const SpatialStorageKind *> StorageKindsOfTable(const DbmsConnection *c, const StorageTable &table);
// The columns of owner.table and those holding geometry; false with the server's message.
bool LoadStorageTable(DbmsConnection *c, const std::string &owner, const std::string &table, StorageTable *out);

// The object-type flag of an object-type list text (1 when it is none of them).
std::uint32_t ObjectTypesFromText(const std::string &text);

// The create-map statement the choices make; false (nothing composed) when the kind needs
// a column that is not given.
bool ComposeServerCreateMapStatement(const SpatialStorageKind *kind, const DbmsConnection *c,
                                     const std::string &qualifiedName, const std::string &spatialColumn,
                                     const std::string &xColumn, const std::string &yColumn,
                                     const CoordSys *coordSys, std::uint32_t boundsKind, const DblRect &bounds,
                                     std::uint32_t objectTypes, const StyleSet &styles,
                                     const std::string &styleColumn, std::string *text);
// Composes and runs it; 1 when the statement succeeded.
int RunServerCreateMapStatement(const SpatialStorageKind *kind, DbmsConnection *c, const std::string &qualifiedName,
                                const std::string &spatialColumn, const std::string &xColumn,
                                const std::string &yColumn, const CoordSys *coordSys, std::uint32_t boundsKind,
                                const DblRect &bounds, std::uint32_t objectTypes, const StyleSet &styles,
                                const std::string &styleColumn);

// A table of a connection: its owner (schema; empty on servers without them), its name, and
// the two as a list shows them and statements name it.
struct ServerTableItem {
  std::string owner, table, label;
};
// The tables of the connection that the map catalog does not describe (nor the catalog).
bool ListTablesNotInMapCatalog(DbmsConnection *c, std::vector<ServerTableItem> *out);

// Dialog 7220 on a table and its create-map statement: 1 when the table was made mappable.
int MakeServerTableMappable(const std::string &qualifiedName, DbmsConnection *c);
// Menu command 415: the tables of a connection that the map catalog does not describe,
// made mappable one after the other until the user cancels. 1 also when cancelled.
int MakeServerTablesMappableCommand();
// The map bounds dialog (7225) on a request: 1 when confirmed.
int RunMapBoundsDialog(MappableRequest *request);

// The style statement of a table the map catalog describes, and running it.
std::string ComposeServerStyleStatement(const DbmsConnection *c, const std::string &qualifiedName,
                                        std::uint32_t objectTypes, const StyleSet &styles);
int RunServerStyleStatement(DbmsConnection *c, const std::string &qualifiedName, std::uint32_t objectTypes,
                            const StyleSet &styles);
// Menu command 418: one table of the map catalog chosen, its default styles changed in
// dialog 7100. 1 also when cancelled.
int ChangeServerTableStylesCommand();
// A table chosen from a list dialog of table labels (control 70; OK keeps the dialog until a
// table is chosen). The chosen label's index, -1 when cancelled.
int ChooseListedServerTable(int dialogId, const std::vector<std::string> &labels);
// Menu commands 415 and 418 in the main menu's chain.
void InstallMappableTableCommands();

}  // namespace cv
