#include "app/serverMemory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>

#ifdef TAVRIN_WITH_MIMALLOC
#include <mimalloc.h>
#endif

#include "kernel/memory.h"

// Linux 6.1 and later: collapse a range into huge pages now.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace {

// New symbols the children of one server may intern before the
// dictionary's look-up table would grow.
const std::size_t symbolRoom = 4096;

const unsigned long hugePage = 2UL << 20;

// Asks the system to hold the whole huge pages within [lo, hi) as huge
// pages. Where it cannot (no support, no free huge page, parts never
// touched) the range stays as it is.
void collapse(unsigned long lo, unsigned long hi) {
  for (unsigned long a = (lo + hugePage - 1) & ~(hugePage - 1);
       a + hugePage <= hi; a += hugePage)
    madvise(reinterpret_cast<void*>(a), hugePage, MADV_COLLAPSE);
}

// The process's private writable anonymous memory (the heap and the
// allocator's own mappings): the memory a fork has to share page by page.
void collapseAnonymousMemory() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return;
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long lo = 0, hi = 0;
    char perms[8] = {0};
    char name[256] = {0};
    const int fields =
        std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %255s", &lo, &hi, perms, name);
    if (fields < 3 || perms[1] != 'w' || perms[3] != 'p') continue;
    if (fields == 4 && std::strcmp(name, "[heap]") != 0) continue;
    collapse(lo, hi);
  }
  std::fclose(maps);
}

}  // namespace

void settleServerMemory() {
  UKernel::reserveSymbolRoom(symbolRoom);
  collapseAnonymousMemory();
}

void useChildMemory() {
#ifdef TAVRIN_WITH_MIMALLOC
  // A heap of the child's own: its allocations come from new pages.
  mi_heap_set_default(mi_heap_new());
#endif
  // The pools start new blocks, from that heap, instead of reusing the
  // server's freed objects.
  UKernel::dropFreeLists();
}
