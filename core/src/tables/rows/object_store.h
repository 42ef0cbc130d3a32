// Object stores: where the spatial object of each row of a storage is kept. This header
// holds what opening and closing a table needs (making, opening and freeing a store,
// nested use of its files, the counters, bounds and coordinate system); the sessions
// that read and write objects build on it.
#pragma once

#include <cstdint>

#include "tables/table_record.h"

namespace cv {

struct StyleList;
struct ObjectReadSession;
struct ObjectRecord;

// Sets up a new store. kind: ObjectStoreKind; the files are named after the owner's
// .TAB (or the name given). 1 on success; on failure nothing is left behind.
int InitObjectStore(ObjectStore *store, int kind, TableStorage *owner, const CoordSys *cs,
                    int temporary, int withRowPositions, const char *fileName);
// Opens an existing store of the owner. 1 on success; failure frees the store.
int OpenObjectStore(ObjectStore *store, int kind, TableStorage *owner, int withRowPositions,
                    const char *fileName);
void FreeObjectStore(ObjectStore *store);
// Deletes the store's files and frees it (Drop Table, Drop Map). The row-position file is
// first set aside under a temporary name and only deleted once the objects' file is
// gone; when that fails it gets its name back. 0 when either step failed.
int DeleteObjectStoreFiles(ObjectStore *store);
// Renames the store's files after newBase (a path whose extension is replaced by each
// file's own) for Rename Table; when the objects' file cannot follow, the row-position
// file gets its old name back. 1 on success.
int RenameObjectStoreFiles(ObjectStore *store, const char *newBase);
int BeginObjectStoreUse(ObjectStore *store, int mode);
int EndObjectStoreUse(ObjectStore *store);
// A store that holds objects (a nonzero kind).
int HasObjectStore(const ObjectStore *store);

std::uint32_t GetStoreObjectCount(const ObjectStore *store);
std::uint32_t GetStorePointCount(const ObjectStore *store);
std::uint32_t GetStoreLineCount(const ObjectStore *store);
std::uint32_t GetStoreRegionCount(const ObjectStore *store);
std::uint32_t GetStoreOtherCount(const ObjectStore *store);
int GetObjectStoreBounds(const ObjectStore *store, IntRect *out);
int GetObjectStoreExtent(const ObjectStore *store, IntRect *out);
const CoordSys *GetObjectStoreCoordSys(const ObjectStore *store);
int SetObjectStoreBounds(ObjectStore *store, const IntRect *bounds);
int SetObjectStoreExtent(ObjectStore *store, const IntRect *extent);
int SetObjectStoreCoordSys(ObjectStore *store, const CoordSys *cs);
// Says whether the objects of a map-file store carry Z and M values. A store made with a
// coordinate system that supports them keeps room for them in every record; a loader that
// learns only afterwards that no object used it clears the flag, so the table does not
// report values it does not have. 0 for other stores.
int SetObjectStoreZFlag(ObjectStore *store, int on);
int RowHasStoredObject(ObjectStore *store, std::uint32_t row);

// ---- The styles a store's objects use --------------------------------------------------
// Adds the styles kept in the store's style tables (map files) to the list; a remote
// store has no style tables of its own and adds nothing (its default styles come with
// the remote tables). Nonzero when the list holds entries afterwards.
int CollectStoreStyles(ObjectStore *store, StyleList *list);
// Whether the style tables cannot stand for the objects, so that they must be read: a
// store without style tables that holds objects; a map file that holds points (a font or
// bitmap symbol is not kept in the symbol table), text or other objects, closed objects
// with a pen other than the default in its pen table (border pens share it with lines) or whose brush or pen
// table is full (later styles were then stored as the most similar item). Never for no store, a
// remote store or a store without objects.
bool StoreStylesNeedScan(const ObjectStore *store);

// Kinds 2 and 4 belong to the in-memory store and the remote tables; their layers install
// how such stores open and close. Null members: "not available yet".
struct ObjectStoreKindOps {
  int (*init)(ObjectStore *store, const CoordSys *cs) = nullptr;
  int (*open)(ObjectStore *store) = nullptr;
  void (*free)(ObjectStore *store) = nullptr;
  int (*beginUse)(ObjectStore *store, int mode, int *changed) = nullptr;
  int (*endUse)(ObjectStore *store) = nullptr;
  // Kind 4: the reads of a session (the next object of its scan or search, the object of
  // one row) and its end; null: the store reads no objects.
  int (*readNext)(ObjectReadSession *session, int withData, ObjectRecord *object) = nullptr;
  int (*readRow)(ObjectReadSession *session, std::uint32_t row, int withData, ObjectRecord *object) = nullptr;
  void (*endRead)(ObjectReadSession *session) = nullptr;
};
void SetObjectStoreKindOps(int kind, const ObjectStoreKindOps &ops);
const ObjectStoreKindOps *GetObjectStoreKindOps(int kind);

}  // namespace cv
