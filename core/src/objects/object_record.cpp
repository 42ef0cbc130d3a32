// The spatial object record: creation, deep and shallow copies, release, block sizing,
// storage kinds for the map file, blob sizes for remote servers, and collections.
//
// Every object owns its own node block. Transient objects used to share one process-wide
// scratch block, which left other live objects pointing at freed memory when it grew and
// leaked when an object was re-typed onto it; the scratch option is now only a hint.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "objects/object_internal.h"
#include "objects/object_record.h"
#include "render/style_clause.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace objimpl;

namespace {

// Process-wide and changed only through SetCurveResolution, which keeps it between 2 and
// kMaxCurveResolution once a value has been accepted.
std::int32_t g_curveResolution = kDefaultCurveResolution;

// The default hooks treat a curved path as one flat block. A path that points at further blocks
// needs its own freePath and copyPath, installed together through SetTextPathHooks.
void DefaultFreePath(ObjectRecord *r) { ffree2(&r->u.text.curvedPath); }

int DefaultCopyPath(const ObjectRecord *src, ObjectRecord *dst) {
  // Cleared before the attempt, so a failed duplication leaves the copy without a path and not
  // with the source's pointer, which would then be freed twice.
  dst->u.text.curvedPath = nullptr;
  if (!src->u.text.curvedPath) return 1;
  void *copy = DuplicateBlock(src->u.text.curvedPath);
  if (!copy) return 0;
  dst->u.text.curvedPath = copy;
  return 1;
}

// The third hook, pathBounds, has no default function: TextPathBoundsOf tests it for null and
// answers with an all-zero rectangle.
TextPathHooks g_pathHooks = {DefaultFreePath, DefaultCopyPath, nullptr};

// Decides which types InitObjectStorage gives a block and CopyObject expects to find one on. A
// collection is listed although its geometry lies in its parts: NodeBytesOf counts 0 bytes for it,
// and CopyObject copies the parts and returns before it looks at the block.
bool TypeHasNodeBlock(int type) {
  switch (type) {
    case kObjPolyline:
    case kObjRegion:
    case kObjText:
    case kObjReserved11:
    case kObjReserved12:
    case kObjMultipoint:
    case kObjCollection:
      return true;
    default:
      return false;
  }
}

// Node bytes of a non-collection object (0 for types without a node block), and the bytes
// of its Z or M values. Both are taken in 64 bits: the counts of a record read from a
// damaged file may claim more than 32 bits hold.
std::int64_t NodeBytesOf(const ObjectRecord *r) {
  switch (r->type) {
    case kObjPolyline:
    case kObjRegion:
      // dataSize covers the whole block, the section records at its front as well as the nodes
      // behind them, so nothing is added for the sections here.
      return r->u.poly.dataSize;
    case kObjText:
      // One byte more than the text length, so an empty text still takes 1 byte and a text of 10
      // takes 11.
      return static_cast<std::int64_t>(r->u.text.textLength) + 1;
    case kObjReserved11:
      return static_cast<std::int64_t>(r->u.reserved.nodeUnits) * 12;
    case kObjReserved12:
      return static_cast<std::int64_t>(r->u.reserved.nodeUnits) * 24;
    case kObjMultipoint:
      return static_cast<std::int64_t>(r->u.multipoint.nodeCount) * kNodeSize;
    default:
      return 0;
  }
}

// The size of one of the two blocks, not of both together. It is worked out from the node count
// alone, so callers must check hasZ, hasM and the block pointers themselves before they use it.
std::int64_t ZMBytesOf(const ObjectRecord *r) {
  if (IsPoly(r)) return static_cast<std::int64_t>(StoredNodes(r)) * kNodeSize;
  if (r->type == kObjMultipoint) return static_cast<std::int64_t>(r->u.multipoint.nodeCount) * kNodeSize;
  return 0;
}

// A size handed out in 32 bits: no object block is larger, so a larger one says damage
// and stands at the largest value.
std::int32_t Size32(std::int64_t bytes) {
  return bytes > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(bytes);
}

// A missing source counts as success and leaves *dst null. The size is narrowed to 32 bits for the
// allocation, so the caller must have checked its range first, as CopyObject does against
// kMaxObjectBlock.
int CopyDoubles(const double *src, std::int64_t bytes, double **dst) {
  *dst = nullptr;
  if (!src) return 1;
  void *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(bytes), &block, nullptr)) return 0;
  if (bytes > 0) std::memcpy(block, src, static_cast<std::size_t>(bytes));
  *dst = static_cast<double *>(block);
  return 1;
}

}  // namespace

// ---- Process-wide state -------------------------------------------------------------------

// The current styles live with the style layer, which gives them their start values.
ObjectStyleBlock *GetCurrentStyles() { return &CurrentStyles(); }

void ResetCurrentStyles() { ResetCurrentStyleSet(); }

// No block is set up here; the one effect is that the current styles go back to their start
// values, so a second call discards styles chosen since the first.
int InitObjectScratchBlock() {
  ResetCurrentStyles();
  return 1;
}

void FreeObjectScratchBlock() {}

// The table is copied, so the caller's structure need not outlive the call. A null freePath or
// copyPath is replaced by the default, which lets the other functions call them unchecked; a null
// pathBounds stays null. Passing null restores the defaults.
void SetTextPathHooks(const TextPathHooks *hooks) {
  if (hooks) {
    g_pathHooks = *hooks;
    if (!g_pathHooks.freePath) g_pathHooks.freePath = DefaultFreePath;
    if (!g_pathHooks.copyPath) g_pathHooks.copyPath = DefaultCopyPath;
  } else {
    g_pathHooks = {DefaultFreePath, DefaultCopyPath, nullptr};
  }
}

namespace objimpl {

void FreeTextPathOf(ObjectRecord *r) {
  if (r->type == kObjText && r->u.text.curvedPath) {
    g_pathHooks.freePath(r);
    // Cleared here whatever the hook did with the pointer, so a second release of the same record
    // finds nothing to free.
    r->u.text.curvedPath = nullptr;
  }
}

int CopyTextPathOf(const ObjectRecord *src, ObjectRecord *dst) {
  dst->u.text.curvedPath = nullptr;
  if (src->type != kObjText || !src->u.text.curvedPath) return 1;
  return g_pathHooks.copyPath(src, dst);
}

int TextPathBoundsOf(IntRect *out, const ObjectRecord *r) {
  if (g_pathHooks.pathBounds) return g_pathHooks.pathBounds(out, r);
  SetIntRect(out, 0, 0, 0, 0);
  return 1;
}

int GrowWithSlack(void **block, std::uint32_t size) {
  // The slack grows with the block: an object built a section at a time (a combination
  // of thousands of pieces) would otherwise be copied whole for every section it gains.
  std::uint32_t slack = size / 4 < 80 ? 80 : size / 4;
  // The slack may not carry the block past kMaxObjectBlock; at exactly that size it becomes 0 and
  // the first attempt is skipped. Otherwise a size of 100 asks for 180 bytes (the minimum slack of
  // 80) and a size of 1000 for 1250.
  if (slack > kMaxObjectBlock - size) slack = kMaxObjectBlock - size;
  if (slack && ResizeObjectBlockUnchecked(size + slack, block, nullptr)) return 1;
  // Reached when there is no slack to add or the larger request failed: the exact size may still
  // fit when memory is short.
  return ResizeObjectBlockUnchecked(size, block, nullptr);
}

}  // namespace objimpl

// ---- Type classes ------------------------------------------------------------------------

bool IsAreaObject(int t) { return t >= kObjRegion && t <= kObjEllipse; }
// These class tests are ranges over the type codes, so they depend on the numeric order of the
// kObj constants. A new type code placed inside a range joins that class without any change here.
bool IsAreaOrFrameObject(int t) { return t >= kObjRegion && t <= kObjFrame; }
bool IsLinearObject(int t) { return t >= kObjLine && t <= kObjPolyline; }
bool IsPointLike(int t) { return t == kObjPoint || t == kObjMultipoint; }
bool IsMultiObject(int t) { return t == kObjMultipoint || t == kObjCollection; }
bool IsRegionType(int t) { return t == kObjRegion; }
bool IsCollectionPartType(int t) {
  return IsPointLike(t) || IsAreaObject(t) || IsLinearObject(t);
}
bool IsGeometricObject(int t) {
  return (t >= kObjLine && t <= kObjEllipse) || t == kObjMultipoint || t == kObjCollection;
}
bool CanConvertToPoly(int t) {
  // A list of exclusions: a type code not named here counts as convertible, so a new type that
  // cannot become a polyline or region has to be added.
  return t != kObjPoint && t != kObjText && t != kObjFrame && t != kObjMultipoint &&
         t != kObjCollection;
}
bool IsRegionObject(const ObjectRecord *r) { return r && r->type == kObjRegion; }

// ---- Creation ------------------------------------------------------------------------------

int SetObjectType(ObjectRecord *r, int type) {
  // Changes the type and empties the counts without freeing anything. Blocks or parts the record
  // still holds must be released first, while the old type is in place, because ReleaseObjectParts
  // frees parts only when the type is a collection.
  if (!r) return 0;
  r->type = static_cast<std::uint8_t>(type);
  r->hasZ = 0;
  r->hasM = 0;
  switch (type) {
    case kObjPolyline:
    case kObjRegion:
      r->u.poly.sectionCount = 0;
      r->u.poly.dataSize = 0;
      // Only the lowest flag bit is cleared; the other polyFlags keep their values through a
      // change of type.
      r->u.poly.polyFlags &= ~1u;
      break;
    case kObjText:
      r->u.text.textLength = 0;
      break;
    case kObjMultipoint:
      r->u.multipoint.nodeCount = 0;
      break;
    case kObjCollection:
      r->u.collection.regionPart = nullptr;
      r->u.collection.polylinePart = nullptr;
      r->u.collection.multipointPart = nullptr;
      break;
    default:
      break;
  }
  return 1;
}

int InitObjectStorage(ObjectRecord *r, int type, int /*scratch*/) {
  if (!r) return 0;
  SetObjectType(r, type);
  // The new block will belong to this record, so marks left from earlier storage must go: with
  // kObjBorrowed still set, ReleaseObjectParts would not free it.
  r->storageFlags &= ~(kObjBorrowed | kObjFixed);
  r->nodeBlock = nullptr;
  if (TypeHasNodeBlock(type)) {
    // An object without nodes gets a block of zero bytes and not a null pointer, since CopyObject
    // and CanResizeNodeBlock both refuse a null node block.
    if (!falloc2(0, &r->nodeBlock, nullptr)) return 0;
  }
  return 1;
}

// The current styles a new object of the type takes: of the faces still waiting for their
// first use, only the one the type shows is looked up (a text's font, a point's symbol), so
// that making the record a row's object is read into opens no font library.
namespace {
const ObjectStyleBlock &StylesForNewObject(int type) {
  // A collection counts as showing a symbol because one of its parts can be a multipoint.
  const bool symbol = type == kObjPoint || type == kObjMultipoint || type == kObjCollection;
  return CurrentStylesWithFaces(type == kObjText, symbol);
}
}  // namespace

// Prepares a record the caller provides, without allocating. Whatever the record pointed to is
// overwritten, not freed, and no node block is made: a type that needs one must go through
// InitObjectStorage before CopyObject accepts it as a source. Asking for the styles of kObjNone
// requests neither a font nor a symbol.
int InitObject(ObjectRecord *r, int type) {
  if (!r) return 0;
  std::memset(r, 0, sizeof(*r));
  r->type = static_cast<std::uint8_t>(type);
  const ObjectStyleBlock *s = &StylesForNewObject(kObjNone);
  r->pen = s->borderPen;
  r->brush = s->brush;
  return 1;
}

// The caller owns the new object and releases it with FreeObject. Both outputs are cleared first
// and record is filled only at the end, so after a failure neither points at the object that was
// given up.
int NewObject(ObjectHandle *handle, ObjectRecord **record, int type, int scratch) {
  if (!handle) return 0;
  *handle = nullptr;
  if (record) *record = nullptr;
  void *block = nullptr;
  if (!falloc2(sizeof(ObjectRecord), &block, nullptr)) return 0;
  auto *r = static_cast<ObjectRecord *>(block);
  *handle = r;
  if (!InitObjectStorage(r, type, scratch) || !SetObjectStyle(r, &StylesForNewObject(type))) {
    FreeObject(handle);
    return 0;
  }
  if (record) *record = r;
  return 1;
}

// A handle is the record's own address, so locking counts nothing and moves nothing; the pointer
// stays valid until the object is freed, not until UnlockObject.
ObjectRecord *LockObject(ObjectHandle handle) { return handle; }
int UnlockObject(ObjectHandle handle) { return handle != nullptr; }

// ---- Release -----------------------------------------------------------------------------

bool OwnsNodeBlock(const ObjectRecord *r) {
  // kObjBorrowed and kObjFixed are separate bits: the first says the storage is not this record's
  // to free, the second that the block may not be resized. CanResizeNodeBlock looks at the second
  // alone, so code that must respect both asks both questions.
  return r && r->nodeBlock && !(r->storageFlags & kObjBorrowed);
}
bool OwnsObjectParts(const ObjectRecord *r) { return r && !(r->storageFlags & kObjBorrowed); }
bool CanResizeNodeBlock(const ObjectRecord *r) {
  return r && r->nodeBlock && !(r->storageFlags & kObjFixed);
}
void *GetObjectNodeBlock(const ObjectRecord *r) { return r ? r->nodeBlock : nullptr; }
int GetObjectSectionCount(const ObjectRecord *r) {
  if (IsPoly(r)) return r->u.poly.sectionCount;
  return 1;
}

// Empties the record but keeps the record itself, its type and its counts. kObjBorrowed spares the
// node, Z and M blocks and the parts; a text's curved path is released either way.
int ReleaseObjectParts(ObjectRecord *r) {
  if (!r) return 0;
  FreeTextPathOf(r);
  bool owned = !(r->storageFlags & kObjBorrowed);
  if (owned) {
    if (r->type == kObjCollection) {
      for (auto &part : r->partHandles) FreeObject(&part);
      SyncParts(r);
    }
    ffree2(&r->nodeBlock);
    ffree2(&r->zBlock);
    ffree2(&r->mBlock);
  }
  // For borrowed storage this is the step that matters: the blocks live on with their owner while
  // this record forgets them. It also makes a repeated call harmless.
  r->nodeBlock = nullptr;
  r->zBlock = nullptr;
  r->mBlock = nullptr;
  for (auto &part : r->partHandles) part = nullptr;
  if (r->type == kObjCollection) SyncParts(r);
  return 1;
}

// A null handle returns 0 and does nothing, which lets error paths such as the one in
// AddToCollection call it without knowing whether anything was allocated.
int FreeObject(ObjectHandle *handle) {
  if (!handle || !*handle) return 0;
  ReleaseObjectParts(*handle);
  ffree2(handle);
  return 1;
}

int FreeObjectKeepBlock(ObjectHandle *handle, ObjectRecord *r) {
  if (!handle || !*handle) return 0;
  // With the pointer cleared, FreeObject passes over the node block and frees the rest. For this r
  // must be the record of *handle, and the caller must already hold the block's address, as it
  // then has to free the block.
  if (r) r->nodeBlock = nullptr;
  return FreeObject(handle);
}

// ---- Copies ------------------------------------------------------------------------------

int CopyObject(const ObjectRecord *src, ObjectRecord *dst) {
  if (!src || !dst) return 0;
  if (src == dst) return 1;
  // The whole of dst is overwritten and its former blocks are not freed, so dst must own nothing
  // on entry. All pointers are then cleared before the first step that can fail: after a failure
  // dst holds only what was copied for it, and FreeObject or ReleaseObjectParts can clean it up.
  std::memcpy(dst, src, sizeof(ObjectRecord));
  // Nothing of the source's storage may stay shared with the copy, whatever fails later.
  dst->nodeBlock = nullptr;
  dst->zBlock = nullptr;
  dst->mBlock = nullptr;
  for (auto &part : dst->partHandles) part = nullptr;
  dst->storageFlags &= ~(kObjBorrowed | kObjFixed);
  if (dst->type == kObjText) dst->u.text.curvedPath = nullptr;
  if (dst->type == kObjCollection) SyncParts(dst);

  if (src->type == kObjCollection) {
    for (int i = 0; i < 3; ++i) {
      const ObjectRecord *part = src->partHandles[i];
      if (!part) continue;
      ObjectHandle h = nullptr;
      ObjectRecord *pr = nullptr;
      // Type kObjNone gets no node block, so the copy that overwrites this record loses no
      // allocation.
      if (!NewObject(&h, &pr, kObjNone, 0)) {
        SyncParts(dst);
        return 0;
      }
      if (!CopyObject(part, pr)) {
        FreeObject(&h);
        SyncParts(dst);
        return 0;
      }
      // The part is handed over only once it is complete, so the failure path above frees it
      // exactly once. Parts copied earlier stay in dst for the caller to release.
      dst->partHandles[i] = h;
    }
    SyncParts(dst);
    return 1;
  }
  // Types without a node block are complete with the record alone.
  if (!TypeHasNodeBlock(src->type)) return 1;

  if (!src->nodeBlock) return 0;
  const std::int64_t bytes = NodeBytesOf(src);
  // The size comes from counts in the record, which may be damaged. A negative one would turn into
  // a huge unsigned request, and one above kMaxObjectBlock cannot belong to a valid block.
  if (bytes < 0 || bytes > kMaxObjectBlock) return 0;
  void *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(bytes), &block, nullptr)) return 0;
  if (bytes > 0) std::memcpy(block, src->nodeBlock, static_cast<std::size_t>(bytes));
  dst->nodeBlock = block;
  if (!CopyTextPathOf(src, dst)) return 0;
  const std::int64_t zm = ZMBytesOf(src);
  // The Z and M size is checked only when a flag is set, so an object without such values is not
  // refused for a size that is never used.
  if ((src->hasZ || src->hasM) && (zm < 0 || zm > kMaxObjectBlock)) return 0;
  if (src->hasZ && src->zBlock && !CopyDoubles(src->zBlock, zm, &dst->zBlock)) return 0;
  if (src->hasM && src->mBlock && !CopyDoubles(src->mBlock, zm, &dst->mBlock)) return 0;
  return 1;
}

static ObjectHandle DuplicateImpl(const ObjectRecord *src) {
  if (!src) return nullptr;
  ObjectHandle h = nullptr;
  if (!falloc2(sizeof(ObjectRecord), &h, nullptr)) return nullptr;
  if (!CopyObject(src, h)) {
    // CopyObject leaves no pointer of the source in a failed copy, so this frees only the
    // duplicate's own storage.
    FreeObject(&h);
    return nullptr;
  }
  return h;
}

ObjectHandle DuplicateObject(const ObjectRecord *src) { return DuplicateImpl(src); }
ObjectHandle DuplicateObject2(const ObjectRecord *src) { return DuplicateImpl(src); }

// Pointers and storage flags are copied as they are, so both records refer to the same blocks and
// parts. Only one of them may release these: before the copy goes to FreeObject, its pointers must
// be cleared or its storage marked as borrowed, and a text's path needs clearing in either case.
ObjectHandle CopyObjectRecordShallow(const ObjectRecord *src) {
  if (!src) return nullptr;
  ObjectHandle h = nullptr;
  if (!falloc2(sizeof(ObjectRecord), &h, nullptr)) return nullptr;
  std::memcpy(h, src, sizeof(ObjectRecord));
  return h;
}

// Takes down pointers, not contents, so the blocks must stay alive until the restore. The type,
// the counts and a text's path are not part of the snapshot.
void SaveObjectStorage(const ObjectRecord *r, ObjectStorageSnapshot *s) {
  s->nodeBlock = r->nodeBlock;
  s->storageBits = r->storageFlags & (kObjBorrowed | kObjFixed);
  for (int i = 0; i < 3; ++i) s->partHandles[i] = r->partHandles[i];
  s->zBlock = r->zBlock;
  s->mBlock = r->mBlock;
}

// Storage the record holds at this moment is overwritten, not freed, so it has to be released or
// handed on first. Only the borrowed and fixed bits are put back; other storage flags keep their
// present values. The type must already be the right one, as it decides whether the parts are
// synchronised.
void RestoreObjectStorage(ObjectRecord *r, const ObjectStorageSnapshot *s) {
  r->nodeBlock = s->nodeBlock;
  r->storageFlags = (r->storageFlags & ~(kObjBorrowed | kObjFixed)) | s->storageBits;
  for (int i = 0; i < 3; ++i) r->partHandles[i] = s->partHandles[i];
  if (r->type == kObjCollection) SyncParts(r);
  r->zBlock = s->zBlock;
  r->mBlock = s->mBlock;
}

// ---- Sections --------------------------------------------------------------------------------

ObjectSection *LockObjectSections(ObjectRecord *r, int /*convert*/) {
  if (!IsPoly(r)) return nullptr;
  return Sections(r);
}
void UnlockObjectSections(ObjectRecord *, int) {}

// nodeOffset counts bytes from the start of the block, so the address has to be taken again after
// a resize moves the block.
IntPoint *SectionNodes(void *block, const ObjectSection *section) {
  return reinterpret_cast<IntPoint *>(static_cast<char *>(block) + section->nodeOffset);
}
const IntPoint *SectionNodes(const void *block, const ObjectSection *section) {
  return reinterpret_cast<const IntPoint *>(static_cast<const char *>(block) +
                                            section->nodeOffset);
}

// Turns a section's byte offset into the index of its first node, by taking off the section
// records at the front of the block. With two sections, the first holding 5 nodes and stored
// first, the offsets give 0 and 5. The offsets must already allow for the current sectionCount, or
// the index is wrong.
std::int32_t SectionNodeBase(const ObjectRecord *r, const ObjectSection *section) {
  return static_cast<std::int32_t>(
      (static_cast<std::int64_t>(section->nodeOffset) -
       static_cast<std::int64_t>(kSectionRecordSize) * r->u.poly.sectionCount) /
      kNodeSize);
}

// ---- Block sizing --------------------------------------------------------------------------

int ResizeObjectBlockUnchecked(std::uint32_t size, void **block, void **out) {
  if (!block) return 0;
  int ok = *block ? ReallocHandle(size, block, nullptr) : falloc2(size, block, nullptr);
  // Filled after a failure too, so the return value and not this pointer tells whether the size
  // was reached.
  if (out) *out = *block;
  return ok;
}

int ResizeObjectBlock(std::uint32_t size, void **block, void **out, int growOnly) {
  if (size > kMaxObjectBlock || !block) return 0;
  // With growOnly a block that is already large enough is left alone, slack included. This keeps
  // its address, and with it the pointers into it.
  if (*block && growOnly && size <= HandleSize(block)) {
    if (out) *out = *block;
    return 1;
  }
  return ResizeObjectBlockUnchecked(size, block, out);
}

int GetObjectDataSizes(const ObjectRecord *r, std::int32_t *nodeBytes, std::int32_t *zBytes,
                       std::int32_t *mBytes) {
  if (nodeBytes) *nodeBytes = 0;
  if (zBytes) *zBytes = 0;
  if (mBytes) *mBytes = 0;
  if (!r) return 0;
  if (r->type == kObjCollection) {
    // A collection needs somewhere to put the node total: without nodeBytes the call returns 0,
    // and zBytes and mBytes stay at the 0 set above.
    if (!nodeBytes) return 0;
    std::int64_t nodes = 0, zs = 0, ms = 0;
    for (auto *part : r->partHandles) {
      if (!part) continue;
      std::int32_t n = 0, z = 0, m = 0;
      // The result is ignored because a part that fails leaves its sizes at 0. Each part is capped
      // at 32 bits, so the sums in 64 bits cannot overflow.
      GetObjectDataSizes(part, &n, &z, &m);
      nodes += n;
      zs += z;
      ms += m;
    }
    *nodeBytes = Size32(nodes);
    if (zBytes) *zBytes = Size32(zs);
    if (mBytes) *mBytes = Size32(ms);
    return 1;
  }
  if (!TypeHasNodeBlock(r->type)) return 0;
  if (nodeBytes) *nodeBytes = Size32(NodeBytesOf(r));
  const std::int32_t zm = Size32(ZMBytesOf(r));
  // Both the flag and the block are required: a flag without a block, or a block whose flag is
  // off, reports 0 bytes.
  if (zBytes && r->zBlock && r->hasZ) *zBytes = zm;
  if (mBytes && r->mBlock && r->hasM) *mBytes = zm;
  return 1;
}

// Returns the size and puts the kind, 1 to 3, in *kind. The kind rises when a size or section
// count passes a limit, or when Z or M values are present and not ignored. A null object gives
// kind 1 and size 0, so IsObjectStorageKind1 answers true for it.
std::int32_t GetObjectStorageKind(const ObjectRecord *r, int *kind, int ignoreZM) {
  int k = 1;
  std::int32_t size = 0;
  if (!r) {
    if (kind) *kind = 1;
    return 0;
  }
  switch (r->type) {
    case kObjPolyline:
    case kObjRegion: {
      std::int64_t s = r->u.poly.sectionCount;
      std::int64_t d = r->u.poly.dataSize;
      size = r->u.poly.dataSize;
      // Kind 1 counts 4 bytes less for each section, and the limit applies to that reduced size:
      // 1000 bytes with 3 sections give 988. With 2731 sections the object moves to kind 2 however
      // small it is, and the full dataSize is returned.
      if (d - 4 * s <= 0x3FFF8 && s <= 2730) {
        k = 1;
        size = static_cast<std::int32_t>(d - 4 * s);
      } else if (d <= 0x7FFFFF && s <= 32767) {
        k = 2;
      } else {
        k = 3;
      }
      if (!ignoreZM && (r->hasZ || r->hasM)) k = 3;
      break;
    }
    case kObjMultipoint:
      size = Size32(NodeBytesOf(r));
      // A multipoint starts at kind 2; it has no kind 1 form.
      k = (size > 0x7FFFFF || (!ignoreZM && (r->hasZ || r->hasM))) ? 3 : 2;
      break;
    case kObjCollection: {
      k = 2;
      // Parts declare sizes of up to a gigabyte each: the sum is taken wide and capped.
      std::int64_t total = 0;
      for (auto *part : r->partHandles) {
        if (!part) continue;
        int pk = 1;
        std::int32_t n = 0;
        GetObjectDataSizes(part, &n, nullptr, nullptr);
        total += n;
        // An empty part adds its bytes to the total but has no say in the kind, so Z or M flags
        // left on it do not push the collection to kind 3.
        if (!IsObjectEmpty(part)) {
          GetObjectStorageKind(part, &pk, ignoreZM);
          if (pk == 3) k = 3;
        }
      }
      size = total > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(total);
      break;
    }
    default:
      size = Size32(NodeBytesOf(r));
      k = 1;
      break;
  }
  if (kind) *kind = k;
  return size;
}

bool IsObjectStorageKind1(const ObjectRecord *r, int ignoreZM) {
  int k = 0;
  GetObjectStorageKind(r, &k, ignoreZM);
  return k == 1;
}
bool IsObjectStorageKind2(const ObjectRecord *r, int ignoreZM) {
  int k = 0;
  GetObjectStorageKind(r, &k, ignoreZM);
  return k == 2;
}

int GetObjectBlobSize(const ObjectRecord *r, std::int32_t *size) {
  if (!r || !size) return 0;
  std::int64_t n = 33;
  switch (r->type) {
    case kObjText:
      n = 155 + r->u.text.textLength;
      break;
    case kObjPoint:
    case kObjLine:
    case kObjArc:
    case kObjRect:
    case kObjEllipse:
      n = 71;
      break;
    case kObjPolyline:
    case kObjRegion: {
      int k = 1;
      GetObjectStorageKind(r, &k, 0);
      // The fixed share depends on the storage kind, and Z or M values count towards it because
      // ignoreZM is 0. With a dataSize of 1000, kind 1 gives 71 + 2000 = 2071 and the other kinds
      // give 2097.
      n = (k == 1 ? 71 : 97) + 2 * static_cast<std::int64_t>(r->u.poly.dataSize);
      break;
    }
    case kObjMultipoint:
      n = 99 + 16 * static_cast<std::int64_t>(r->u.multipoint.nodeCount);
      break;
    case kObjCollection: {
      // Each part present adds its own fixed share, even when it is empty. A multipoint of 10
      // nodes and a region of 1000 bytes give 82 + (52 + 160) + (50 + 2000) = 2344.
      n = 82;
      const ObjectRecord *mp = r->partHandles[kPartMultipoint];
      if (mp) n += 52 + 16 * static_cast<std::int64_t>(mp->u.multipoint.nodeCount);
      for (int i : {kPartPolyline, kPartRegion}) {
        const ObjectRecord *p = r->partHandles[i];
        if (p) n += 50 + 2 * static_cast<std::int64_t>(p->u.poly.dataSize);
      }
      break;
    }
    default:
      n = 33;
      break;
  }
  *size = n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
  return 1;
}

// ---- Predicates ------------------------------------------------------------------------------

bool IsObjectEmpty(const ObjectRecord *r) {
  if (!r) return true;
  switch (r->type) {
    case kObjPolyline:
    case kObjRegion:
      return r->u.poly.sectionCount <= 0;
    case kObjMultipoint:
      return r->u.multipoint.nodeCount <= 0;
    case kObjCollection: {
      // A collection is empty when it has no parts or when all of them are empty, so a part handle
      // that is set does not prove there is geometry.
      for (auto *part : r->partHandles) {
        if (part && !IsObjectEmpty(part)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

static bool HasFlag(const ObjectRecord *r, bool z) {
  if (!r) return false;
  switch (r->type) {
    case kObjPoint:
    case kObjPolyline:
    case kObjRegion:
    case kObjMultipoint:
      return z ? r->hasZ != 0 : r->hasM != 0;
    case kObjCollection:
      // The collection's own flags are not consulted: one non-empty part with the value is enough.
      for (auto *part : r->partHandles) {
        if (part && !IsObjectEmpty(part) && HasFlag(part, z)) return true;
      }
      return false;
    default:
      return false;
  }
}

bool ObjectHasZ(const ObjectRecord *r) { return HasFlag(r, true); }
bool ObjectHasM(const ObjectRecord *r) { return HasFlag(r, false); }

void SetNoDataValue(double *v) {
  // The exponent bits are all ones and the fraction is not zero, which makes this a NaN. It
  // compares unequal to everything, itself included, so it must be tested with IsNanValue, which
  // accepts other NaNs as well.
  const std::uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
  std::memcpy(v, &bits, sizeof bits);
}
bool IsNanValue(double v) { return std::isnan(v); }

int SetCurveResolution(std::int32_t count) {
  // Both limits are allowed values. Outside them the error is posted with the two limits and the
  // previous resolution stays in force.
  if (count < 2 || count > kMaxCurveResolution) {
    char lo[24], hi[24];
    std::snprintf(lo, sizeof lo, "%ld", 2L);
    std::snprintf(hi, sizeof hi, "%ld", static_cast<long>(kMaxCurveResolution));
    PostError(4, kMsgCurveResolution, lo, hi);
    return 0;
  }
  g_curveResolution = count;
  return 1;
}
std::int32_t GetCurveResolution() { return g_curveResolution; }

// ---- Collections -----------------------------------------------------------------------------

static bool PartPresent(const ObjectRecord *r, int index) {
  // A part that exists but has no sections or nodes counts as absent, unlike in AddToCollection,
  // where it still occupies its place.
  const ObjectRecord *p = Part(r, index);
  return p && !IsObjectEmpty(p);
}
bool CollectionRegionPresent(const ObjectRecord *r) { return PartPresent(r, kPartRegion); }
bool CollectionPolylinePresent(const ObjectRecord *r) { return PartPresent(r, kPartPolyline); }
bool CollectionMultipointPresent(const ObjectRecord *r) {
  return PartPresent(r, kPartMultipoint);
}

// The return value says only whether r is a collection; an empty one returns 1 with a mask of 0.
int GetCollectionPartMask(const ObjectRecord *r, std::uint16_t *mask) {
  if (!r || r->type != kObjCollection) return 0;
  std::uint16_t m = 0;
  if (CollectionRegionPresent(r)) m |= kMaskRegion;
  if (CollectionPolylinePresent(r)) m |= kMaskPolyline;
  if (CollectionMultipointPresent(r)) m |= kMaskMultipoint;
  if (mask) *mask = m;
  return 1;
}

// Stores a converted copy of o, which stays the caller's. The three places hold a region, a
// polyline and a multipoint, so a rectangle goes in as a region and an arc as a polyline. An
// occupied place is refused unless replace is set; nothing is merged.
int AddToCollection(ObjectRecord *c, const ObjectRecord *o, int replace) {
  if (!c || !o || c->type != kObjCollection || !IsCollectionPartType(o->type)) return 0;
  int index;
  switch (o->type) {
    case kObjPoint:
    case kObjMultipoint:
      index = kPartMultipoint;
      break;
    case kObjLine:
    case kObjArc:
    case kObjPolyline:
      index = kPartPolyline;
      break;
    case kObjRegion:
    case kObjRect:
    case kObjRoundrect:
    case kObjEllipse:
      index = kPartRegion;
      break;
    default:
      return 1;  // a text matches no part
  }
  if (c->partHandles[index]) {
    if (!replace) return 0;
    // The old part goes before the new one is built, so a failure further down leaves this place
    // empty. For the same reason o must not be the part being replaced.
    FreeObject(&c->partHandles[index]);
    SyncParts(c);
  }
  ObjectHandle h = nullptr;
  ObjectRecord *pr = nullptr;
  int ok = 0;
  if (o->type == kObjPoint) {
    if (NewObject(&h, &pr, kObjMultipoint, 0)) {
      IntPoint p = {o->u.point.x, o->u.point.y};
      // No Z or M values are passed on, so the multipoint made from a point has x, y and the style
      // only.
      ok = AppendMultipointNodes(pr, 1, &p, nullptr, nullptr) && CopyObjectStyle(pr, o);
      if (ok) NormalizeObject(pr, 1);
    }
  } else if (o->type == kObjMultipoint) {
    if (falloc2(sizeof(ObjectRecord), &h, nullptr)) {
      pr = h;
      ok = CopyObject(o, pr);
    }
  } else {
    h = ConvertToPolyObjectDefault(o, index == kPartRegion);
    ok = h != nullptr;
  }
  if (!ok) {
    FreeObject(&h);
    return 0;
  }
  // From here the collection owns the part. A 0 from the bounds calculation below does not take it
  // out again.
  c->partHandles[index] = h;
  SyncParts(c);
  return RecomputeObjectMBR(c);
}

int GetCollectionPart(const ObjectRecord *c, ObjectRecord *dst, int partType) {
  if (!c || !dst || c->type != kObjCollection) return 0;
  int index = partType == kObjRegion     ? kPartRegion
              : partType == kObjPolyline ? kPartPolyline
              : partType == kObjMultipoint ? kPartMultipoint
                                           : -1;
  if (index < 0 || !c->partHandles[index]) return 0;
  // CopyObject overwrites dst without freeing, so dst must hold no storage on entry. If the copy
  // then fails, dst has lost its former contents all the same.
  SetObjectType(dst, partType);
  return CopyObject(c->partHandles[index], dst);
}

ObjectHandle CopyCollectionPart(const ObjectRecord *c, int partType) {
  if (!c || c->type != kObjCollection) return nullptr;
  int index = partType == kObjRegion     ? kPartRegion
              : partType == kObjPolyline ? kPartPolyline
              : partType == kObjMultipoint ? kPartMultipoint
                                           : -1;
  if (index < 0 || !c->partHandles[index]) return nullptr;
  // The copy is independent of the collection and the caller frees it. Null stands for a missing
  // part, an unknown part type and a failed copy alike.
  return DuplicateObject2(c->partHandles[index]);
}

}  // namespace cv
