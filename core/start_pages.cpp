// The pages a run of the core writes first, mapped in a few system calls when the core is
// loaded instead of one page fault at a time. A short batch run of the launcher took some
// two hundred faults in the core's code, data and stack; on a virtual machine (where our
// CI and many desktops run) a fault of a page that must be zeroed or copied costs
// microseconds, and asking the kernel to map a whole range at once (MADV_POPULATE_WRITE,
// Linux 5.14) costs a little less a page (1.08 against 1.20 microseconds for a zero page
// here), so it pays only over a range the run writes nearly whole. On an older kernel the
// requests fail and nothing changes. The price is resident memory: the core's writable
// data, some hundred kilobytes. The code is not mapped ahead: its pages are the file's,
// which the kernel maps many at a time around each fault (the more so as the file is
// cached in large pieces, see cv_rewrite_in_large_writes), and mapping the start's code
// whole (some 160 pages) made the indexed query run 3-4% slower than the faults of the
// pages it touches. Nor is the heap: a short query run touches some seventy of the pages
// the allocator takes from the system at first, scattered over twice as many, and mapping
// them all took longer than the faults of those it touches (a run of an indexed query 5%
// longer). The allocator only keeps a wide margin beyond its top, so that a block freed
// does not give the room back to the system to be faulted in again by the next. Nor is
// the stack: of the 120 KB the start once mapped, the indexed runs wrote some 92 KB and
// `Print 1` far less, and the pages never written cost more than the faults saved (left
// to the faults, those runs came out 0.3-1.6% faster).
// Linked into the product only (the library, and the launcher that links the core's objects
// itself, where the segments mapped are the program's): the test and benchmark library keeps
// the ordinary faults, and the peak memory its benchmarks report.
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The core library's own ELF header, placed by the linker at the start of its first segment.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((weak, visibility("hidden")));
// The end of the zero-filled data the small variables share (the product's link names it;
// the large arrays lie after it).
extern "C" char cv_small_zero_data_end[] __attribute__((weak, visibility("hidden")));

namespace cv {

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

std::uintptr_t g_page = 4096;

std::uintptr_t PageDown(std::uintptr_t a) { return a & ~(g_page - 1); }
std::uintptr_t PageUp(std::uintptr_t a) { return (a + g_page - 1) & ~(g_page - 1); }

bool Populate(std::uintptr_t begin, std::uintptr_t end, int advice) {
  begin = PageDown(begin);
  end = PageUp(end);
  return end > begin && ::madvise(reinterpret_cast<void *>(begin), end - begin, advice) == 0;
}

// The core's writable data a file holds (past the part the loader made read-only after
// relocating it), written to, and the zero-filled data of the small variables. The large
// zero-filled arrays (buffers of writes, caches) lie after those, apart (CV_LARGE_ZERO_DATA):
// a short run touches few of their pages, and mapping them too cost more than the faults of
// the pages it touches, where of the small variables' pages it writes to nearly every one.
void MapOwnSegments() {
  const ElfW(Ehdr) *header = &__ehdr_start;
  if (!header) return;
  const auto *phdr = reinterpret_cast<const ElfW(Phdr) *>(reinterpret_cast<const char *>(header) + header->e_phoff);
  std::uintptr_t bias = 0;
  bool biasFound = false;
  std::uintptr_t relroBegin = 0, relroEnd = 0;
  for (int i = 0; i < header->e_phnum; ++i) {
    if (phdr[i].p_type == PT_LOAD && phdr[i].p_offset == 0 && !biasFound) {
      bias = reinterpret_cast<std::uintptr_t>(header) - phdr[i].p_vaddr;
      biasFound = true;
    }
  }
  if (!biasFound) return;
  for (int i = 0; i < header->e_phnum; ++i) {
    if (phdr[i].p_type == PT_GNU_RELRO) {
      relroBegin = bias + phdr[i].p_vaddr;
      relroEnd = relroBegin + phdr[i].p_memsz;
    }
  }
  for (int i = 0; i < header->e_phnum; ++i) {
    const ElfW(Phdr) &p = phdr[i];
    if (p.p_type != PT_LOAD || p.p_memsz == 0) continue;
    std::uintptr_t begin = bias + p.p_vaddr, end = begin + p.p_memsz;
    if (!(p.p_flags & PF_W)) continue;
    // The relocated part is read-only by now, and every page of it was written already.
    if (begin >= relroBegin && begin < relroEnd) begin = PageUp(relroEnd);
    end = bias + p.p_vaddr + p.p_filesz;
    const auto small = reinterpret_cast<std::uintptr_t>(cv_small_zero_data_end);
    if (small > end && small <= bias + p.p_vaddr + p.p_memsz) end = small;
    if (begin < end) Populate(begin, end, MADV_POPULATE_WRITE);
  }
}

// The allocator is asked to keep this much room beyond its top (instead of 128 KB) whenever
// it grows or gives memory back. The margin stays for the session: with the usual one, the
// first large block freed gave the room back to the system, and the next growth faulted it
// in again, page by page. (A session keeps at most these 640 KB more than it uses.)
constexpr std::size_t kHeapReach = 640 * 1024;

// Setting the margin also stops the allocator from raising, as blocks are freed, the size
// from which it maps a block on its own (128 KB at first): every block of a row batch
// (a few hundred kilobytes) was then mapped, faulted in and given back again, batch after
// batch (a live table's update of 50,000 rows: some 800 faults of 9,000). Blocks below a
// megabyte come from the heap, whose freed room is used again; larger ones are still
// mapped apart and given back whole when freed.
constexpr std::size_t kMappedBlock = 1024 * 1024;

void KeepHeapMargin() {
  ::mallopt(M_TOP_PAD, static_cast<int>(kHeapReach));
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlock));
}

// Before every other initialiser of the library (they touch its pages too). Not in the
// sanitizer builds, whose shadow memory and instrumented code would make it map far
// more than a run touches.
#if defined(__SANITIZE_ADDRESS__)
#define CV_MAP_START_PAGES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_MAP_START_PAGES 0
#endif
#endif
#ifndef CV_MAP_START_PAGES
#define CV_MAP_START_PAGES 1
#endif
__attribute__((constructor(101))) void MapStartPages() {
  if (!CV_MAP_START_PAGES) return;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page > 0) g_page = static_cast<std::uintptr_t>(page);
  MapOwnSegments();
  KeepHeapMargin();
}

}  // namespace

}  // namespace cv
