#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"

using namespace cv;

TEST(MemoryHandle, ZeroSizeGivesDistinctZeroedBlock) {
  char *a = nullptr, *b = nullptr, *w = nullptr;
  ASSERT_EQ(falloc2(0, &a, &w), 1);
  ASSERT_EQ(falloc2(0, &b, nullptr), 1);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(w, a);
  EXPECT_GE(HandleSize(&a), 1u);
  EXPECT_EQ(a[0], 0);
  ffree2(&a);
  ffree2(&b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(ffree2(&a), 1);  // a null handle frees nothing
  EXPECT_EQ(a, nullptr);
}

TEST(MemoryHandle, GrowZeroesNewBytesAndShrinkCleansTail) {
  unsigned char *h = nullptr, *w = nullptr;
  ASSERT_EQ(falloc2(16, &h, nullptr), 1);
  std::memset(h, 0xAB, HandleSize(&h));
  ASSERT_EQ(ReallocHandle(4096, &h, &w), 1);
  EXPECT_EQ(w, h);
  size_t n = HandleSize(&h);
  ASSERT_GE(n, 4096u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(h[i], 0xAB);
  for (size_t i = 16 + 64; i < n; ++i) ASSERT_EQ(h[i], 0) << i;  // past the old block
  std::memset(h, 0xCD, n);
  ASSERT_EQ(ReallocHandle(8, &h, nullptr), 1);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(h[i], 0xCD);
  for (size_t i = 8; i < HandleSize(&h); ++i) EXPECT_EQ(h[i], 0) << i;
  ffree2(&h);
}

TEST(MemoryHandle, FailedAllocationPosts632AndNullsBoth) {
  void *h = reinterpret_cast<void *>(0x1), *w = reinterpret_cast<void *>(0x1);
  SetMemoryFailureInjection(0, 1);
  EXPECT_EQ(falloc2(10, &h, &w), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(w, nullptr);
  EXPECT_TRUE(HasError(632));
}

// A block handed out uncleared (a file buffer) fails as any other: 632 posted, the handle
// null; the block it gives is freed as any other.
TEST(MemoryHandle, FailedUnclearedAllocationPosts632AndNullsTheHandle) {
  void *h = reinterpret_cast<void *>(0x1);
  SetMemoryFailureInjection(0, 1);
  EXPECT_EQ(AllocUnclearedHandle(10, &h), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_TRUE(HasError(632));
  ASSERT_EQ(AllocUnclearedHandle(64, &h), 1);
  EXPECT_GE(HandleSize(&h), 64u);
  ffree2(&h);
  EXPECT_EQ(h, nullptr);
}

TEST(MemoryHandle, FailedResizeKeepsOldBlockInBoth) {
  char *h = nullptr, *w = nullptr;
  ASSERT_EQ(falloc2(32, &h, nullptr), 1);
  std::strcpy(h, "keep");
  char *old = h;
  SetMemoryFailureInjection(0, 1);
  EXPECT_EQ(ReallocHandle(1 << 20, &h, &w), 0);
  EXPECT_EQ(h, old);
  EXPECT_EQ(w, old);
  EXPECT_STREQ(h, "keep");
  EXPECT_TRUE(HasError(633));
  ffree2(&h);
}

TEST(MemoryHandle, GrowHandleOnlyIfLargerLeavesBlockAlone) {
  char *h = nullptr, *w = nullptr;
  ASSERT_EQ(GrowHandle(100, &h, &w, 1), 1);  // null handle: allocates
  EXPECT_EQ(w, h);
  h[5] = 'x';
  char *before = h;
  EXPECT_EQ(GrowHandle(50, &h, nullptr, 1), 1);
  EXPECT_EQ(h, before);
  EXPECT_EQ(h[5], 'x');
  char *w2 = nullptr;
  EXPECT_EQ(GrowHandle(5000, &h, &w2, 1), 1);
  EXPECT_EQ(w2, h);
  EXPECT_EQ(h[5], 'x');
  ffree2(&h);
}

TEST(MemoryHandle, DuplicateBlockCopiesAllBytes) {
  EXPECT_EQ(DuplicateBlock(nullptr), nullptr);
  EXPECT_EQ(GetLastErrorCode(), 0);
  char *h = nullptr;
  ASSERT_EQ(falloc2(40, &h, nullptr), 1);
  std::strcpy(h, "copy me");
  char *d = static_cast<char *>(DuplicateBlock(h));
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d, "copy me");
  // The heap may round either block up by its own measure; the copy holds every byte of
  // the original block, and what lies past it is zero.
  ASSERT_GE(HandleSize(&d), HandleSize(&h));
  EXPECT_EQ(std::memcmp(d, h, HandleSize(&h)), 0);
  for (size_t i = HandleSize(&h); i < HandleSize(&d); ++i) EXPECT_EQ(d[i], 0) << i;
  ffree2(&h);
  ffree2(&d);
}
