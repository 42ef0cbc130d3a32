#pragma once

// Marks a zero-filled array of some kilobytes or more that a short run does not touch
// (buffers of large writes, caches, stacks kept for rare work) to lie after the program's
// other zero-filled data instead of among it. The kernel maps that data a page at a time as
// a run first writes to it, so the small variables a start writes, spread between large
// arrays, each cost a page fault of their own; gathered, they share a few pages. On x86-64
// ELF the large arrays go to the section the toolchain already places after the rest of the
// zero-filled data (.lbss, the large data section) in the same segment; elsewhere the mark
// does nothing.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__)
#define CV_LARGE_ZERO_DATA __attribute__((section(".lbss")))
#else
#define CV_LARGE_ZERO_DATA
#endif
