// Outside libraries opened on first use: a table of functions resolved from a library
// that has them, the reason given for a library that cannot be opened or lacks a function,
// the answer kept for later calls; and the core library itself, which must not name the
// heavy libraries it opens on first use among those the loader maps at start-up.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/deferred_libraries/deferred_library.h"
#include "platform/image_files/image_files.h"

namespace {

#define CV_TEST_C_FUNCTIONS(X) X(strlen) X(atoi)
CV_DEFERRED_FUNCTIONS(TestCFunctions, CV_TEST_C_FUNCTIONS);

TEST(DeferredLibrary, ResolvesEveryListedFunction) {
  cv::DeferredLibrary library("libc.so.6");
  TestCFunctions f;
  EXPECT_TRUE(library.Open([&](cv::DeferredLibrary &l) { return f.Fill(l); }));
  ASSERT_NE(f.strlen, nullptr);
  EXPECT_EQ(f.strlen("four"), 4u);
  EXPECT_EQ(f.atoi("-3"), -3);
  EXPECT_EQ(library.failure(), "");
}

TEST(DeferredLibrary, MissingLibrarySaysWhichAndStaysClosed) {
  cv::DeferredLibrary library("libcv_no_such_library.so.7");
  int fills = 0;
  auto fill = [&](cv::DeferredLibrary &) { return ++fills > 0; };
  EXPECT_FALSE(library.Open(fill));
  EXPECT_NE(library.failure().find("libcv_no_such_library.so.7"), std::string::npos) << library.failure();
  // The answer is kept: no second attempt, no fill without a library.
  EXPECT_FALSE(library.Open(fill));
  EXPECT_EQ(fills, 0);
}

#define CV_TEST_ABSENT_FUNCTIONS(X) X(strlen) X(cv_no_such_function_in_libc)
extern "C" int cv_no_such_function_in_libc(int);
CV_DEFERRED_FUNCTIONS(TestAbsentFunctions, CV_TEST_ABSENT_FUNCTIONS);

TEST(DeferredLibrary, MissingFunctionIsNamed) {
  cv::DeferredLibrary library("libc.so.6");
  TestAbsentFunctions f;
  EXPECT_FALSE(library.Open([&](cv::DeferredLibrary &l) { return f.Fill(l); }));
  EXPECT_EQ(library.failure(), "libc.so.6: no function cv_no_such_function_in_libc");
}

// The libraries the core library names in its dynamic section (the loader maps them, and
// theirs, before anything runs).
std::vector<std::string> CoreNeeded() {
  std::vector<std::string> needed;
  Dl_info info{};
  link_map *map = nullptr;
  if (!dladdr1(reinterpret_cast<void *>(&cv::ImageLibraryFailure), &info,
               reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) ||
      !map)
    return needed;
  const char *strings = nullptr;
  for (const ElfW(Dyn) *d = map->l_ld; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_STRTAB) {
      // The loader relocates the entry in place on most machines, not on all.
      ElfW(Addr) at = d->d_un.d_ptr;
      if (at < map->l_addr) at += map->l_addr;
      strings = reinterpret_cast<const char *>(at);
    }
  if (!strings) return needed;
  for (const ElfW(Dyn) *d = map->l_ld; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_NEEDED) needed.emplace_back(strings + d->d_un.d_val);
  return needed;
}

TEST(DeferredLibrary, CoreLibraryDoesNotNeedTheHeavyLibraries) {
  const std::vector<std::string> needed = CoreNeeded();
  ASSERT_FALSE(needed.empty());
  for (const std::string &name : needed) {
    EXPECT_NE(name.rfind("libgdal", 0), 0u) << name;
    EXPECT_NE(name.rfind("libcups", 0), 0u) << name;
    EXPECT_NE(name.rfind("libgeos", 0), 0u) << name;
  }
}

}  // namespace
