// Object stores as opening and closing a table sees them: a map file with its row-position
// file beside the table's files (kinds 1 and 5), bounds and a coordinate system only
// (kind 3), and the kinds other layers install (2 in memory, 4 remote).
#include "tables/rows/object_store.h"

#include <cstring>
#include <string>

#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The files and state behind a table's objects are created, opened, used, renamed, deleted and
// freed here, with the way chosen by the store's kind. Map kinds call the map file functions
// directly, while memory and remote kinds go through a table of installed callbacks. The
// row-position file is handled beside the kind's own state and is opened, begun, renamed and
// closed before it, so a failure in the second step has to undo the first. Uses are begun and
// ended in pairs around access to the store, and a freed store is all zeros.
ObjectStoreKindOps g_kindOps[6];

const ObjectStoreKindOps *KindOps(int kind) {
  // Kinds run from 0 to 5 and other numbers give null. A kind in range gives an entry even when
  // nothing was installed for it, so callers test the callback they want as well as the pointer.
  return kind >= 0 && kind < 6 ? &g_kindOps[kind] : nullptr;
}

int NotAvailable(const ObjectStore *store) {
  const char *name = store && store->owner ? store->owner->name : "";
  // Any kind but memory is described as remote, which holds because the callers come here with
  // these two kinds. The 0 returned below serves OpenObjectStore directly as its failed result.
  PostError(4, kMsgTableKindNotAvailable, name,
            store && store->kind == kStoreMemory ? "objects kept in memory" : "remote objects");
  return 0;
}

int Charset(const TableStorage *owner) {
  // -1 stands for a character set that is not known: there is no owner, or its source gives 0 or
  // less.
  if (!owner) return -1;
  // Told by the map's texts themselves when they go beyond ASCII (MapFileTextSet).
  int cs = SourceToldTextCharset(&owner->source);
  return cs > 0 ? cs : -1;
}

std::uint32_t OwnerRows(const ObjectStore *store) {
  const TableStorage *o = store->owner;
  if (!o) return 0;
  std::int32_t rows = SourceRowCount(&o->source);
  // While edits are pending the rows are those the store was made over and the rows
  // appended since: during a save the data file already counts the appended rows, which
  // must not be counted twice.
  if (o->editStore) rows = EditStoreSavedRows(static_cast<const EditStore *>(o->editStore));
  // With 100 saved rows and 5 appended the total is 105; a source count that already held the 5
  // would give 110. A total below zero is returned as 0, since the result is unsigned.
  rows += o->appendedRows;
  return rows > 0 ? static_cast<std::uint32_t>(rows) : 0;
}

void InstallRowPositions(ObjectStore *store) {
  store->getPosition = GetRowPosition;
  store->setPosition = SetRowPosition;
  // The context points into the store itself, so a byte copy of the store would still work on the
  // original's row positions. A store has to stay where it was set up.
  store->positionContext = &store->rowPositions;
}

}  // namespace

const ObjectStoreKindOps *GetObjectStoreKindOps(int kind) { return KindOps(kind); }

void SetObjectStoreKindOps(int kind, const ObjectStoreKindOps &ops) {
  // The callbacks are copied, so the caller's record need not outlive the call. Pointers handed
  // out earlier by GetObjectStoreKindOps see the new callbacks.
  if (kind >= 0 && kind < 6) g_kindOps[kind] = ops;
}

int HasObjectStore(const ObjectStore *store) { return store && store->kind != kStoreNone; }

int InitObjectStore(ObjectStore *store, int kind, TableStorage *owner, const CoordSys *cs,
                    int temporary, int withRowPositions, const char *fileName) {
  if (!store) return 0;
  // Whatever the record held is overwritten without being released, so a store that is open must
  // go through FreeObjectStore first.
  std::memset(store, 0, sizeof *store);
  store->kind = static_cast<std::int16_t>(kind);
  store->owner = owner;
  if (temporary) store->flags |= kStoreTemporary;
  int base = owner ? owner->tabFile : 0;
  if (withRowPositions) {
    store->flags |= kStoreHasRowPositions;
    // A file name and the owner's base file exclude each other: when a name is given, 0 is passed
    // in place of the base.
    if (!OpenRowPositionFile(&store->rowPositions, fileName ? 0 : base, fileName, kVFileCreate))
      goto failed;
    // The position file is not held between operations; BeginObjectStoreUse begins its use again
    // when it is needed.
    EndRowPositionUse(&store->rowPositions, 0);
    InstallRowPositions(store);
  }
  switch (kind) {
    case kStoreMapFile:
    case kStoreNamedMapFile: {
      CoordSys local{};
      if (cs) local = *cs;
      else SetDefaultLongLat(&local);
      if (!CreateMapFile(&store->map, &store->header, fileName ? 0 : base, fileName, -1, &local,
                         temporary, Charset(owner)))
        goto failed;
      // The map keeps a pointer into the owner's source, so the owner must stay in place for as
      // long as the map is open.
      if (owner && owner->source.dbf.neutralTexts == kNeutralTextsUntold) store->map.textSource = &owner->source.dbf;
      break;
    }
    case kStoreMemory:
    case kStoreRemote: {
      const ObjectStoreKindOps *ops = KindOps(kind);
      // Creating a store of these kinds requires an init callback, whereas missing callbacks for
      // beginning, ending and freeing are simply skipped.
      if (!ops || !ops->init) {
        NotAvailable(store);
        goto failed;
      }
      if (cs) store->header.coordSys = *cs;
      if (!ops->init(store, cs)) goto failed;
      break;
    }
    default:
      if (cs) store->header.coordSys = *cs;
      break;
  }
  return 1;
failed:
  // The position file was created by this call, so it is deleted as well as closed. Zeroing the
  // store afterwards keeps a half-made one from being used.
  if (store->rowPositions.file) {
    VFileDeleteFile(store->rowPositions.file);
    CloseRowPositionFile(&store->rowPositions, 0);
  }
  std::memset(store, 0, sizeof *store);
  return 0;
}

int OpenObjectStore(ObjectStore *store, int kind, TableStorage *owner, int withRowPositions,
                    const char *fileName) {
  if (!store) return 0;
  std::memset(store, 0, sizeof *store);
  store->kind = static_cast<std::int16_t>(kind);
  store->owner = owner;
  int base = owner ? owner->tabFile : 0;
  if (withRowPositions) {
    store->flags |= kStoreHasRowPositions;
    if (!OpenRowPositionFile(&store->rowPositions, fileName ? 0 : base, fileName, kVFileRead)) {
      std::memset(store, 0, sizeof *store);
      return 0;
    }
    EndRowPositionUse(&store->rowPositions, 0);
    InstallRowPositions(store);
  }
  int ok = 1;
  switch (kind) {
    case kStoreMapFile:
      ok = OpenMapFile(&store->map, &store->header, fileName ? 0 : base, fileName, -1,
                       Charset(owner));
      if (ok && owner && owner->source.dbf.neutralTexts == kNeutralTextsUntold) store->map.textSource = &owner->source.dbf;
      break;
    case kStoreNamedMapFile:
      // The owner's base file is not used for this kind, so a missing file name is a failure.
      ok = fileName && OpenMapFile(&store->map, &store->header, 0, fileName, -1, Charset(owner));
      if (ok && owner && owner->source.dbf.neutralTexts == kNeutralTextsUntold) store->map.textSource = &owner->source.dbf;
      break;
    case kStoreMemory:
    case kStoreRemote: {
      const ObjectStoreKindOps *ops = KindOps(kind);
      ok = ops && ops->open ? ops->open(store) : NotAvailable(store);
      break;
    }
    default:
      break;
  }
  if (!ok) {
    // The temporary flag was not set in this function, so freeing closes what was opened and
    // leaves the files on disk.
    FreeObjectStore(store);
    return 0;
  }
  return 1;
}

void FreeObjectStore(ObjectStore *store) {
  if (!store) return;
  // A temporary store loses its files here, and any other store has them closed and kept.
  bool temporary = (store->flags & kStoreTemporary) != 0;
  if (store->rowPositions.file) {
    if (temporary) VFileDeleteFile(store->rowPositions.file);
    CloseRowPositionFile(&store->rowPositions, 0);
  }
  store->getPosition = nullptr;
  store->setPosition = nullptr;
  store->positionContext = nullptr;
  switch (store->kind) {
    case kStoreMapFile:
    case kStoreNamedMapFile:
      if (store->map.file) {
        if (temporary) {
          DeleteMapFile(&store->map);
        } else if (!CloseMapFile(&store->map, &store->header)) {
          // The header could not be written back; what is in memory goes.
          FreeMapFile(&store->map);
        }
      }
      break;
    case kStoreMemory:
    case kStoreRemote: {
      const ObjectStoreKindOps *ops = KindOps(store->kind);
      if (ops && ops->free) ops->free(store);
      break;
    }
    default:
      break;
  }
  // With the handles and the kind at zero, freeing the same store a second time does nothing.
  std::memset(store, 0, sizeof *store);
}

namespace {

bool IsMapStore(const ObjectStore *store) {
  return store->kind == kStoreMapFile || store->kind == kStoreNamedMapFile;
}

// newBase with the extension of a file kind (".MAP", ".ID") in place of its own.
std::string WithKindExtension(const char *newBase, int kind) {
  std::string path = newBase;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot counts as the start of an extension when it comes after the last slash. "roads.tab"
  // becomes "roads.MAP", while "v1.2/roads" keeps its directory and becomes "v1.2/roads.MAP".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + (kind == kKindMap ? ".MAP" : ".ID");
}

}  // namespace

// The position file is first renamed aside, because a rename can be undone and a deletion cannot.
// If the map file then cannot be deleted, the position file gets its old name back; otherwise it
// is deleted too. The store is freed in either case, so the caller must not use it afterwards.
int DeleteObjectStoreFiles(ObjectStore *store) {
  if (!store) return 0;
  const int idFile = store->rowPositions.file;
  char idPath[kMaxPath] = "", setAside[kMaxPath] = "";
  if (idFile) {
    // Ends the uses first: the file is renamed while nobody holds it.
    while (store->rowPositions.uses > 0) EndRowPositionUse(&store->rowPositions, OwnerRows(store));
    char dir[kMaxPath] = "";
    // The temporary name is made (and its file created) to be unique; the rename wants
    // its place free.
    const bool named = VFileGetPath(idFile, idPath) >= 0 && VFileGetDirectory(idFile, dir) >= 0 &&
                       MakeWorkFileName(setAside, dir, ".ID") && RemoveFile(setAside) == 0;
    if (!named || !VFileRenameFile(idFile, setAside, kKindId)) {
      if (setAside[0]) RemoveFile(setAside);
      // Without the temporary flag FreeObjectStore closes the files and does not delete them, so
      // they survive when the renaming fails.
      store->flags &= ~kStoreTemporary;
      FreeObjectStore(store);
      return 0;
    }
  }
  int ok = 1;
  if (IsMapStore(store)) {
    ok = store->map.file ? DeleteMapFile(&store->map) : 1;
  } else if (store->kind == kStoreMemory || store->kind == kStoreRemote) {
    const ObjectStoreKindOps *ops = KindOps(store->kind);
    if (ops && ops->free) ops->free(store);
  }
  store->kind = kStoreNone;  // its state went above
  if (idFile) {
    if (ok) ok = VFileDeleteFile(idFile);
    else VFileRenameFile(idFile, idPath, kKindId);
  }
  // What happens to the files was settled above, so FreeObjectStore must not try to delete them
  // again.
  store->flags &= ~kStoreTemporary;
  FreeObjectStore(store);
  return ok;
}

// The position file goes first and its old path is kept. When the map file cannot be renamed, the
// position file is put back, so that the two keep a common base name.
int RenameObjectStoreFiles(ObjectStore *store, const char *newBase) {
  if (!store || !newBase || !*newBase) return 0;
  char oldId[kMaxPath] = "";
  const int idFile = store->rowPositions.file;
  if (idFile) {
    if (VFileGetPath(idFile, oldId) < 0) return 0;
    if (!VFileRenameFile(idFile, WithKindExtension(newBase, kKindId).c_str(), kKindId)) return 0;
  }
  if (IsMapStore(store) && store->map.file &&
      !RenameMapFile(&store->map, WithKindExtension(newBase, kKindMap).c_str(), kKindMap, nullptr, 0)) {
    if (idFile) VFileRenameFile(idFile, oldId, kKindId);
    return 0;
  }
  return 1;
}

int BeginObjectStoreUse(ObjectStore *store, int mode) {
  if (!store) return 0;
  int changedIds = 0;
  if (store->rowPositions.file && !BeginRowPositionUse(&store->rowPositions, mode)) return 0;
  int changed = 0;
  int ok = 1;
  switch (store->kind) {
    case kStoreMapFile:
    case kStoreNamedMapFile:
      ok = BeginMapFileUse(&store->map, &store->header, mode, &changed);
      break;
    case kStoreMemory:
    case kStoreRemote: {
      const ObjectStoreKindOps *ops = KindOps(store->kind);
      // A kind without this callback has nothing to begin and succeeds.
      ok = ops && ops->beginUse ? ops->beginUse(store, mode, &changed) : 1;
      break;
    }
    default:
      break;
  }
  if (!ok) {
    // A caller that gets 0 does not call EndObjectStoreUse, so the position use begun above has to
    // be ended here or it would stay counted.
    if (store->rowPositions.file) EndRowPositionUse(&store->rowPositions, OwnerRows(store));
    return 0;
  }
  // Listeners are told once the use has begun completely. A store without an owner has no storage
  // to report, so a change in it passes unannounced.
  if ((changed || changedIds) && store->owner)
    TableEvents().storageRowsChanged.Notify(store->owner);
  return 1;
}

// The kind's own use is ended even when ending the position use failed, so that one failure does
// not leave the other half in use. The result is 0 if either failed.
int EndObjectStoreUse(ObjectStore *store) {
  if (!store) return 0;
  int ok = 1;
  if (store->rowPositions.file && store->rowPositions.uses > 0)
    ok = EndRowPositionUse(&store->rowPositions, OwnerRows(store));
  switch (store->kind) {
    case kStoreMapFile:
    case kStoreNamedMapFile:
      if (!EndMapFileUse(&store->map, &store->header)) ok = 0;
      break;
    case kStoreMemory:
    case kStoreRemote: {
      const ObjectStoreKindOps *ops = KindOps(store->kind);
      if (ops && ops->endUse && !ops->endUse(store)) ok = 0;
      break;
    }
    default:
      break;
  }
  return ok;
}

std::uint32_t GetStorePointCount(const ObjectStore *s) { return s ? s->header.pointCount : 0; }
std::uint32_t GetStoreLineCount(const ObjectStore *s) { return s ? s->header.lineCount : 0; }
std::uint32_t GetStoreRegionCount(const ObjectStore *s) { return s ? s->header.closedCount : 0; }
std::uint32_t GetStoreOtherCount(const ObjectStore *s) { return s ? s->header.otherCount : 0; }

std::uint32_t GetStoreObjectCount(const ObjectStore *s) {
  if (!s) return 0;
  // Remote objects are not counted: the answer is a fixed 100 whatever the header holds, so
  // callers must not take it for a real number of objects.
  if (s->kind == kStoreRemote) return 100;
  return s->header.pointCount + s->header.lineCount + s->header.closedCount + s->header.otherCount;
}

static bool IsZero(const IntRect &r) { return r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0; }

int GetObjectStoreBounds(const ObjectStore *s, IntRect *out) {
  // The rectangle is copied out even when the result is 0. That result means it is all zeros,
  // which stands for no bounds.
  if (!s || !out) return 0;
  *out = s->header.bounds;
  return IsZero(*out) ? 0 : 1;
}

int GetObjectStoreExtent(const ObjectStore *s, IntRect *out) {
  if (!s || !out) return 0;
  *out = s->header.extent;
  return IsZero(*out) ? 0 : 1;
}

const CoordSys *GetObjectStoreCoordSys(const ObjectStore *s) {
  return s ? &s->header.coordSys : nullptr;
}

int SetObjectStoreBounds(ObjectStore *s, const IntRect *bounds) {
  // Other kinds are refused because their bounds grow from the objects written, in CountWritten.
  // The changed flag set below marks the header as differing from what was stored.
  if (!s || !bounds || s->kind != kStoreBoundsOnly) return 0;
  s->header.bounds = *bounds;
  s->header.headerChanged = 1;
  return 1;
}

int SetObjectStoreExtent(ObjectStore *s, const IntRect *extent) {
  // Unlike the bounds, the extent may be set on a store of any kind.
  if (!s || !extent) return 0;
  s->header.extent = *extent;
  s->header.headerChanged = 1;
  return 1;
}

int SetObjectStoreCoordSys(ObjectStore *s, const CoordSys *cs) {
  // For the other kinds the coordinate system is fixed when the store is created or opened.
  if (!s || !cs || s->kind != kStoreBoundsOnly) return 0;
  s->header.coordSys = *cs;
  s->header.headerChanged = 1;
  return 1;
}

int SetObjectStoreZFlag(ObjectStore *s, int on) {
  // Kind 1 alone is accepted; a map file opened under its own name (kind 5) is refused. Any
  // nonzero value of on is passed as 1.
  if (!s || s->kind != kStoreMapFile) return 0;
  SetCoordSysSupportsMZ(&s->header.coordSys, on ? 1 : 0);
  s->header.headerChanged = 1;
  return 1;
}

int RowHasStoredObject(ObjectStore *s, std::uint32_t row) {
  // The answer comes from the row positions and no object is read. A store without a position
  // callback answers 0 for every row, whatever objects it may hold.
  if (!s || !s->getPosition) return 0;
  std::uint32_t position = 0;
  return s->getPosition(row, &position, s->positionContext);
}

}  // namespace cv
