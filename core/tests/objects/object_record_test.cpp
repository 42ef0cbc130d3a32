// The object record: creation, copies, release, storage sizes and collections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "shape_support.h"

using namespace cv;
using objtest::Owned;
using objtest::Ring;

namespace {

// The creation test below walks this list, so a new type is covered there once it is added here;
// kObjNone is not among them.
const int kAllTypes[] = {kObjPoint,   kObjLine,    kObjArc,   kObjPolyline, kObjRegion,
                         kObjText,    kObjRect,    kObjRoundrect, kObjEllipse, kObjFrame,
                         kObjMultipoint, kObjCollection};

TEST(ObjectRecord, EveryTypeIsMadeWithTheCurrentStylesAndFreed) {
  // The current styles are shared state that new objects copy from, so they are reset first;
  // otherwise the defaults expected below would depend on which test ran before.
  ResetCurrentStyles();
  for (int type : kAllTypes) {
    ObjectHandle h = nullptr;
    ObjectRecord *r = nullptr;
    ASSERT_EQ(NewObject(&h, &r, type, 0), 1) << type;
    EXPECT_EQ(r, h);
    EXPECT_EQ(r->type, type);
    PenStyle pen;
    BrushStyle brush;
    SymbolStyle symbol;
    if (type == kObjRegion || type == kObjRect || type == kObjEllipse) {
      ASSERT_TRUE(GetObjectBrush(r, &brush));
      EXPECT_EQ(brush.pattern, 2);
      EXPECT_EQ(brush.foreColor, 0xFFFFFFu);
      ASSERT_TRUE(GetObjectBorderPen(r, &pen));
      EXPECT_EQ(pen.lineWidth, 1);
      EXPECT_EQ(pen.pattern, 2);
    }
    if (type == kObjPoint || type == kObjMultipoint) {
      ASSERT_TRUE(GetObjectSymbol(r, &symbol));
      EXPECT_EQ(symbol.code, 35);
      EXPECT_EQ(symbol.pointSize, 12);
    }
    // These types get a node block at creation, while they are still empty; for the others
    // nodeBlock stays null.
    bool hasBlock = type == kObjPolyline || type == kObjRegion || type == kObjText ||
                    type == kObjMultipoint || type == kObjCollection;
    EXPECT_EQ(r->nodeBlock != nullptr, hasBlock) << type;
    EXPECT_EQ(FreeObject(&h), 1);
    EXPECT_EQ(h, nullptr);
  }
  // A null handle is accepted and reported as 0, against 1 for a real release, which lets the
  // Owned destructor run on an empty holder.
  ObjectHandle none = nullptr;
  EXPECT_EQ(FreeObject(&none), 0);
}

// Border and line pens get different colours so the result shows which one was taken: even a
// polyline starts with the border pen, 0xFF0000. Unlike NewObject, InitObject allocates no node
// block.
TEST(ObjectRecord, InitObjectTakesBorderPenAndBrushOnly) {
  ResetCurrentStyles();
  GetCurrentStyles()->borderPen.color = 0xFF0000;
  GetCurrentStyles()->linePen.color = 0x00FF00;
  ObjectRecord r;
  // Fills the record with junk so that a field InitObject fails to set shows up as 0x5A bytes
  // instead of passing as a lucky zero.
  std::memset(&r, 0x5A, sizeof r);
  ASSERT_EQ(InitObject(&r, kObjPolyline), 1);
  EXPECT_EQ(r.pen.color, 0xFF0000u);
  EXPECT_EQ(r.nodeBlock, nullptr);
  EXPECT_EQ(r.u.poly.sectionCount, 0);
  // Puts the defaults back so the two changed pens do not leak into later tests.
  ResetCurrentStyles();
}

TEST(ObjectRecord, DeepCopiesOwnTheirBlocks) {
  double z[4] = {1, 2, 3, 4};
  Owned zRegion;
  ASSERT_EQ(NewObject(&zRegion.h, nullptr, kObjRegion, 0), 1);
  // The flag is set before the insertion, which then stores the z array in zBlock beside the
  // nodes.
  zRegion->hasZ = 1;
  Ring ring = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  ASSERT_EQ(InsertObjectNodes(zRegion.get(), 0, 0, ring.data(), 4, z, nullptr), 1);

  Owned copy(DuplicateObject(zRegion.get()));
  ASSERT_TRUE(copy.get());
  EXPECT_NE(copy->nodeBlock, zRegion->nodeBlock);
  EXPECT_NE(copy->zBlock, zRegion->zBlock);
  std::int32_t nodeBytes = 0, zBytes = 0;
  GetObjectDataSizes(copy.get(), &nodeBytes, &zBytes, nullptr);
  // One 28-byte section header plus five 8-byte nodes, 68 bytes: four nodes were inserted and the
  // region gained a closing one. The Z block has no header, so it is 5 * 8 = 40.
  EXPECT_EQ(nodeBytes, 28 + 5 * 8);
  EXPECT_EQ(zBytes, 5 * 8);
  EXPECT_EQ(copy->zBlock[4], 1.0);  // the closing node's Z is the first's

  IntPoint moved = {99, 99};
  // Moves node 1 in the copy alone; the source must still read (0, 10), which it would not if both
  // records pointed at one block.
  ASSERT_EQ(SetObjectNode(copy.get(), copy->nodeBlock, 0, 1, &moved), 1);
  IntPoint orig;
  GetObjectNode(zRegion.get(), zRegion->nodeBlock, 0, 1, &orig);
  EXPECT_EQ(orig.x, 0);
  EXPECT_EQ(orig.y, 10);
}

TEST(ObjectRecord, CopiesOfTypesWithoutNodesHaveNoBlock) {
  for (int type : {kObjPoint, kObjLine, kObjArc, kObjRect, kObjRoundrect, kObjEllipse, kObjFrame}) {
    Owned src;
    ASSERT_EQ(NewObject(&src.h, nullptr, type, 0), 1);
    Owned copy(DuplicateObject2(src.get()));
    ASSERT_TRUE(copy.get());
    EXPECT_EQ(copy->nodeBlock, nullptr) << type;
    EXPECT_EQ(copy->zBlock, nullptr);
  }
  Owned text;
  ASSERT_EQ(NewObject(&text.h, nullptr, kObjText, 0), 1);
  ASSERT_EQ(SetTextObjectString(text.get(), "ten chars!"), 1);
  Owned copy(DuplicateObject(text.get()));
  ASSERT_TRUE(copy.get());
  EXPECT_STREQ(GetTextObjectString(copy.get()), "ten chars!");
  EXPECT_NE(copy->nodeBlock, text->nodeBlock);
  std::int32_t bytes = 0;
  GetObjectDataSizes(copy.get(), &bytes, nullptr, nullptr);
  // Ten characters and the terminating zero.
  EXPECT_EQ(bytes, 11);
  std::int32_t blob = 0;
  GetObjectBlobSize(copy.get(), &blob);
  EXPECT_EQ(blob, 165);
}

TEST(ObjectRecord, TransientObjectsNoLongerShareStorage) {
  // Two objects made with the scratch option: growing one must not disturb the other.
  Owned a, b;
  ASSERT_EQ(NewObject(&a.h, nullptr, kObjPolyline, 1), 1);
  ASSERT_EQ(NewObject(&b.h, nullptr, kObjPolyline, 1), 1);
  EXPECT_NE(a->nodeBlock, b->nodeBlock);
  Ring small = {{1, 1}, {2, 2}};
  ASSERT_EQ(InsertObjectNodes(b.get(), 0, 0, small.data(), 2, nullptr, nullptr), 1);
  Ring big(10000);
  for (int i = 0; i < 10000; ++i) big[i] = {i, -i};
  ASSERT_EQ(InsertObjectNodes(a.get(), 0, 0, big.data(), 10000, nullptr, nullptr), 1);
  // The 10000 nodes take 80000 bytes besides the section header, so the block of a has grown well
  // past 65000 while b keeps its two nodes.
  EXPECT_GT(a->u.poly.dataSize, 65000);
  EXPECT_EQ(objtest::SectionOf(b.get(), 0)[1].x, 2);
}

TEST(ObjectRecord, RetypingThroughTheTypeAttributeReleasesTheOldBlocks) {
  Owned o(objtest::MakeRegion({{{0, 0}, {0, 10}, {10, 10}}}));
  ASSERT_TRUE(o.get());
  // The type attribute is read through a pointer to one byte, hence the 8-bit variable rather than
  // an int.
  std::uint8_t type = kObjPoint;
  ASSERT_EQ(SetObjectAttr(o.get(), kAttrType, &type), 1);
  EXPECT_EQ(o->type, kObjPoint);
  EXPECT_EQ(o->nodeBlock, nullptr);
  // Going back to a type with nodes has to allocate a fresh block, since the step to kObjPoint
  // left none.
  type = kObjMultipoint;
  ASSERT_EQ(SetObjectAttr(o.get(), kAttrType, &type), 1);
  EXPECT_NE(o->nodeBlock, nullptr);
  // LeakSanitizer checks that nothing of the region survived unowned.
}

TEST(ObjectRecord, BorrowedBlocksStayWithTheirOwner) {
  Owned owner(objtest::MakePolyline({{{0, 0}, {5, 5}, {9, 1}}}));
  // The shallow copy is a record of its own, but its nodeBlock is the owner's pointer.
  ObjectHandle view = CopyObjectRecordShallow(owner.get());
  ASSERT_TRUE(view);
  // Must be set before FreeObject: without the flag the view would count as owner and release the
  // block that the owner still uses and later frees itself.
  view->storageFlags |= kObjBorrowed;
  EXPECT_FALSE(OwnsNodeBlock(view));
  EXPECT_EQ(FreeObject(&view), 1);
  // The owner's block is still valid.
  EXPECT_EQ(objtest::SectionOf(owner.get(), 0)[2].x, 9);

  ObjectStorageSnapshot snap;
  // The snapshot holds the block pointers, not copies of the data, so after the restore the probe
  // refers to the owner's block. The probe is not released here, as that would free the block a
  // second time.
  SaveObjectStorage(owner.get(), &snap);
  EXPECT_EQ(snap.nodeBlock, owner->nodeBlock);
  ObjectRecord probe;
  InitObject(&probe, kObjPolyline);
  RestoreObjectStorage(&probe, &snap);
  EXPECT_EQ(probe.nodeBlock, owner->nodeBlock);
}

// The other way to drop a shallow copy: no kObjBorrowed flag is set, and the call itself leaves
// the node block alone while it frees the record and its handle.
TEST(ObjectRecord, FreeObjectKeepBlockLeavesTheBlock) {
  Owned owner(objtest::MakePolyline({{{0, 0}, {5, 5}}}));
  void *block = owner->nodeBlock;
  ObjectHandle view = CopyObjectRecordShallow(owner.get());
  ASSERT_EQ(FreeObjectKeepBlock(&view, view), 1);
  EXPECT_EQ(owner->nodeBlock, block);
  EXPECT_EQ(objtest::SectionOf(owner.get(), 0)[1].y, 5);
}

TEST(ObjectRecord, FixedBlocksRefuseGrowth) {
  Owned o(objtest::MakeMultipoint({{1, 1}}));
  o->storageFlags |= kObjFixed;
  // The block has room for exactly what it holds (8 bytes rounded up by the heap); ask
  // for far more than any rounding.
  Ring many(100, IntPoint{3, 3});
  // The 100 nodes need 800 more bytes. The refusal has to come before any change to the record, so
  // nodeCount still reads 1.
  EXPECT_EQ(AppendMultipointNodes(o.get(), 100, many.data(), nullptr, nullptr), 0);
  EXPECT_EQ(o->u.multipoint.nodeCount, 1);
  Owned t;
  ASSERT_EQ(NewObject(&t.h, nullptr, kObjText, 0), 1);
  t->storageFlags |= kObjFixed;
  // The flag holds for text blocks too: even a one-character string is turned down.
  EXPECT_EQ(SetTextObjectString(t.get(), "x"), 0);
}

TEST(ObjectRecord, ResizeObjectBlockLimit) {
  void *block = nullptr;
  // A request of 0x40000000 bytes, 1 GiB, is refused and the caller's pointer stays null, so there
  // is nothing to free after the failure.
  EXPECT_EQ(ResizeObjectBlock(0x40000000u, &block, nullptr, 0), 0);
  EXPECT_EQ(block, nullptr);
  void *out = nullptr;
  ASSERT_EQ(ResizeObjectBlock(64, &block, &out, 0), 1);
  EXPECT_EQ(out, block);
  ASSERT_EQ(ResizeObjectBlock(16, &block, &out, 1), 1);  // grow-only keeps the block
  // At least 64 rather than exactly 64, because the heap may round a block up.
  EXPECT_GE(HandleSize(&block), 64u);
  // No Owned holder covers a raw block, so it is released by hand.
  ffree2(&block);
}

// One row of the storage table: the record fields to set, the ignoreZM argument, then the kind and
// byte size expected back.
struct KindCase {
  int type;
  std::int32_t sections;
  std::int32_t dataSize;
  int hasZ;
  int ignoreZM;
  int kind;
  std::int32_t size;
};

// The kind grows with section count, data size and Z or M values. For kind 1 the size leaves out 4
// bytes per section: 2730 sections with 273056 bytes give 262136. One more section makes it kind
// 2, and the full 273060 comes back. Ten sections that still leave 262144 after the deduction are
// kind 2 as well, so both count and size have a limit.
TEST(ObjectRecord, StorageKinds) {
  const KindCase cases[] = {
      {kObjRegion, 2730, 262136 + 4 * 2730, 0, 0, 1, 262136},
      {kObjRegion, 2731, 262136 + 4 * 2731, 0, 0, 2, 262136 + 4 * 2731},
      {kObjRegion, 10, 262144 + 40, 0, 0, 2, 262144 + 40},
      {kObjRegion, 32768, 32768 * 28, 0, 0, 3, 32768 * 28},
      {kObjPolyline, 1, 8388608, 0, 0, 3, 8388608},
      {kObjRegion, 1, 28 + 40, 1, 0, 3, 28 + 40 - 4},
      {kObjRegion, 1, 28 + 40, 1, 1, 1, 28 + 40 - 4},
      {kObjPoint, 0, 0, 0, 0, 1, 0},
  };
  // The Z rows show that Z raises the kind but not the size: one section of 68 bytes gives 64
  // either way, as kind 3 normally and as kind 1 when ignoreZM is set.
  for (const KindCase &c : cases) {
    ObjectRecord r;
    InitObject(&r, c.type);
    // The point row skips this, as the poly fields belong to regions and polylines.
    if (c.type == kObjRegion || c.type == kObjPolyline) {
      r.u.poly.sectionCount = c.sections;
      r.u.poly.dataSize = c.dataSize;
    }
    r.hasZ = static_cast<std::uint16_t>(c.hasZ);
    int kind = 0;
    EXPECT_EQ(GetObjectStorageKind(&r, &kind, c.ignoreZM), c.size) << c.sections;
    EXPECT_EQ(kind, c.kind) << c.sections << " " << c.dataSize;
  }
  ObjectRecord mp;
  InitObject(&mp, kObjMultipoint);
  mp.u.multipoint.nodeCount = 3;
  int kind = 0;
  // Three nodes of 8 bytes. A multipoint is kind 2 even at this small size.
  EXPECT_EQ(GetObjectStorageKind(&mp, &kind, 0), 24);
  EXPECT_EQ(kind, 2);
  mp.hasM = 1;
  GetObjectStorageKind(&mp, &kind, 0);
  // M values alone lift it to kind 3; with the second argument set, the check below disregards
  // them and finds kind 2 again.
  EXPECT_EQ(kind, 3);
  EXPECT_TRUE(IsObjectStorageKind2(&mp, 1));
}

TEST(ObjectRecord, BlobSizes) {
  std::int32_t size = 0;
  Owned point;
  NewObject(&point.h, nullptr, kObjPoint, 0);
  GetObjectBlobSize(point.get(), &size);
  EXPECT_EQ(size, 71);
  Owned rr;
  NewObject(&rr.h, nullptr, kObjRoundrect, 0);
  GetObjectBlobSize(rr.get(), &size);
  EXPECT_EQ(size, 33);
  Owned pl(objtest::MakePolyline({{{0, 0}, {1, 1}, {2, 0}}}));
  GetObjectBlobSize(pl.get(), &size);
  // The section takes 28 bytes of header and 3 * 8 of nodes, and the blob size counts those 52
  // bytes twice: 71 + 104 = 175.
  EXPECT_EQ(size, 71 + 2 * (28 + 24));
  Owned mp(objtest::MakeMultipoint({{0, 0}, {1, 1}}));
  GetObjectBlobSize(mp.get(), &size);
  // Two nodes at 16 bytes each, again twice their stored 8, on a fixed 99.
  EXPECT_EQ(size, 99 + 32);
  Owned coll;
  NewObject(&coll.h, nullptr, kObjCollection, 0);
  GetObjectBlobSize(coll.get(), &size);
  EXPECT_EQ(size, 82);
  AddToCollection(coll.get(), mp.get(), 0);
  AddToCollection(coll.get(), pl.get(), 0);
  GetObjectBlobSize(coll.get(), &size);
  // Parts cost less inside a collection than alone: the multipoint adds 52 + 32 where it took 99 +
  // 32, and the polyline 50 + 104 where it took 71 + 104. With the 82 of the empty collection that
  // makes 320.
  EXPECT_EQ(size, 82 + 52 + 32 + 50 + 2 * (28 + 24));
}

TEST(ObjectRecord, CollectionsTakePartsByKind) {
  Owned coll;
  ASSERT_EQ(NewObject(&coll.h, nullptr, kObjCollection, 0), 1);
  EXPECT_TRUE(IsObjectEmpty(coll.get()));
  // Starts at a value that is not a valid answer here, so reading 0 proves the call wrote it.
  std::uint16_t mask = 99;
  ASSERT_EQ(GetCollectionPartMask(coll.get(), &mask), 1);
  EXPECT_EQ(mask, 0);

  Owned point;
  NewObject(&point.h, nullptr, kObjPoint, 0);
  IntPoint at = {7, 8};
  SetPointObject(point.get(), &at, nullptr);
  // A point is stored as a multipoint part, so the second point below meets an occupied slot.
  ASSERT_EQ(AddToCollection(coll.get(), point.get(), 0), 1);
  EXPECT_TRUE(CollectionMultipointPresent(coll.get()));
  at = {9, 9};
  SetPointObject(point.get(), &at, nullptr);
  EXPECT_EQ(AddToCollection(coll.get(), point.get(), 0), 0);  // no replace
  ASSERT_EQ(AddToCollection(coll.get(), point.get(), 1), 1);
  // The part is reachable through two fields, and a replacement has to update both or one would
  // still point at the old part.
  EXPECT_EQ(coll->u.collection.multipointPart, coll->partHandles[kPartMultipoint]);
  IntPoint c;
  ASSERT_TRUE(GetObjectAttr(coll.get(), kAttrCentroid, &c));
  EXPECT_EQ(c.x, 9);

  Owned line;
  NewObject(&line.h, nullptr, kObjLine, 0);
  line->u.line = {0, 0, 10, 0};
  ASSERT_EQ(AddToCollection(coll.get(), line.get(), 0), 1);
  Owned rect(objtest::MakeRectLike(kObjRect, 0, 0, 4, 4));
  ASSERT_EQ(AddToCollection(coll.get(), rect.get(), 0), 1);
  // Parts are converted on the way in: the rectangle became a region and the line a polyline.
  EXPECT_EQ(coll->partHandles[kPartRegion]->type, kObjRegion);
  EXPECT_EQ(coll->partHandles[kPartPolyline]->type, kObjPolyline);
  GetCollectionPartMask(coll.get(), &mask);
  // One bit for each of the three parts.
  EXPECT_EQ(mask, 7);
  // The box is the union of the parts: x runs from 0 to the line's end at 10, and y2 = 9 comes
  // from the point at (9, 9).
  EXPECT_EQ(coll->mbr.x1, 0);
  EXPECT_EQ(coll->mbr.x2, 10);
  EXPECT_EQ(coll->mbr.y2, 9);

  Owned text;
  NewObject(&text.h, nullptr, kObjText, 0);
  // The result is still 1, so success does not tell a caller that a part was stored.
  EXPECT_EQ(AddToCollection(coll.get(), text.get(), 1), 1);  // matches no part
  Owned notColl;
  NewObject(&notColl.h, nullptr, kObjRegion, 0);
  EXPECT_EQ(AddToCollection(notColl.get(), point.get(), 0), 0);

  Owned copy(DuplicateObject(coll.get()));
  ASSERT_TRUE(copy.get());
  // The copy must have parts of its own, since both collections are released at the end of the
  // test.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(copy->partHandles[i]);
    EXPECT_NE(copy->partHandles[i], coll->partHandles[i]);
  }
  Owned part(CopyCollectionPart(copy.get(), kObjPolyline));
  ASSERT_TRUE(part.get());
  EXPECT_EQ(part->type, kObjPolyline);
  ObjectRecord dst;
  InitObject(&dst, kObjNone);
  // Fills a record supplied by the caller instead of returning a handle. As dst lives on the
  // stack, its blocks are released with ReleaseObjectParts and not FreeObject.
  ASSERT_EQ(GetCollectionPart(copy.get(), &dst, kObjRegion), 1);
  EXPECT_EQ(dst.type, kObjRegion);
  ReleaseObjectParts(&dst);
  // Parts are looked up by their stored type, so kObjPoint finds nothing although a point was
  // added.
  EXPECT_EQ(GetCollectionPart(copy.get(), &dst, kObjPoint), 0);
}

// The parts are put straight into slots 0, 1 and 2, bypassing AddToCollection. Presence depends on
// a part having content, not on its handle being set.
TEST(ObjectRecord, CollectionOfEmptyPartsIsEmpty) {
  Owned coll;
  NewObject(&coll.h, nullptr, kObjCollection, 0);
  for (int type : {kObjRegion, kObjPolyline, kObjMultipoint})
    NewObject(&coll->partHandles[type == kObjRegion ? 0 : type == kObjPolyline ? 1 : 2], nullptr,
              type, 0);
  EXPECT_TRUE(IsObjectEmpty(coll.get()));
  EXPECT_FALSE(CollectionRegionPresent(coll.get()));
  EXPECT_FALSE(CollectionPolylinePresent(coll.get()));
  EXPECT_FALSE(CollectionMultipointPresent(coll.get()));
}

TEST(ObjectRecord, CurveResolutionRange) {
  ClearErrors();
  EXPECT_EQ(GetCurveResolution(), 100);
  EXPECT_EQ(SetCurveResolution(1), 0);
  EXPECT_TRUE(HasError(869));
  // A refused value leaves the previous resolution in force.
  EXPECT_EQ(GetCurveResolution(), 100);
  EXPECT_EQ(SetCurveResolution(134217723), 0);
  ClearErrors();
  // The largest value accepted; one more was refused above.
  EXPECT_EQ(SetCurveResolution(134217722), 1);
  // The resolution outlives the test, so the default is restored.
  EXPECT_EQ(SetCurveResolution(100), 1);
  EXPECT_FALSE(HasError(869));
}

TEST(ObjectRecord, ZAndMFlagsAndNoData) {
  Owned point;
  NewObject(&point.h, nullptr, kObjPoint, 0);
  EXPECT_FALSE(ObjectHasZ(point.get()));
  IntPoint at = {1, 2};
  SetPointObjectZM(point.get(), &at, nullptr, 5.5, 6.5);
  EXPECT_TRUE(ObjectHasZ(point.get()));
  EXPECT_TRUE(ObjectHasM(point.get()));
  double v;
  SetNoDataValue(&v);
  EXPECT_TRUE(IsNanValue(v));
  // A NaN compares unequal even to itself, so the no-data value is checked by its bit pattern.
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
  Owned coll;
  NewObject(&coll.h, nullptr, kObjCollection, 0);
  Owned mp;
  NewObject(&mp.h, nullptr, kObjMultipoint, 0);
  mp->hasZ = 1;
  IntPoint n = {1, 1};
  double z = 3;
  AppendMultipointNodes(mp.get(), 1, &n, &z, nullptr);
  AddToCollection(coll.get(), mp.get(), 0);
  // The collection answers from its parts: the multipoint has Z but no M.
  EXPECT_TRUE(ObjectHasZ(coll.get()));
  EXPECT_FALSE(ObjectHasM(coll.get()));
}

}  // namespace
