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

const unsigned long smallPage = 4096;
const unsigned long hugePage = 2UL << 20;

// Asks the system to hold as huge pages the whole huge pages within
// [lo, hi) that hold at least one resident page. One without any cannot
// be collapsed (the system refuses), so it is not asked about: a mapping
// may be far larger than what it holds (an allocator's reserve, a
// sanitizer's shadow). Where the system cannot collapse (no support, no
// free huge page) the range stays as it is.
void collapse(unsigned long lo, unsigned long hi) {
  // Residency of up to 64 huge pages a call.
  unsigned char resident[64 * (hugePage / smallPage)];
  unsigned long a = (lo + hugePage - 1) & ~(hugePage - 1);
  const unsigned long end = hi & ~(hugePage - 1);
  while (a < end) {
    const unsigned long n =
        end - a < 64 * hugePage ? end - a : 64 * hugePage;
    if (mincore(reinterpret_cast<void*>(a), n, resident) != 0) return;
    for (unsigned long h = 0; h < n; h += hugePage) {
      const unsigned char* page = resident + h / smallPage;
      bool any = false;
      for (unsigned long i = 0; i < hugePage / smallPage && !any; ++i)
        any = page[i] & 1;
      if (any)
        madvise(reinterpret_cast<void*>(a + h), hugePage, MADV_COLLAPSE);
    }
    a += n;
  }
}

// A mapping as /proc/self/smaps describes it, with what decides whether
// it is worth collapsing.
struct Mapping {
  unsigned long lo = 0, hi = 0;
  bool privateAnonymous = false;  // writable, private, no file (or the heap)
  unsigned long rssKiB = 0;
  bool noHugePages = false;       // marked so by madvise(MADV_NOHUGEPAGE)
};

// The process's private writable anonymous memory (the heap and the
// allocator's own mappings): the memory a fork has to share page by page.
// Only mappings that hold resident pages and may use huge pages are
// taken; a sanitizer build reserves terabytes of shadow memory marked as
// never huge, which would otherwise be walked huge page by huge page.
void collapseAnonymousMemory() {
  std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
  if (!smaps) return;
  Mapping m;
  bool open = false;
  auto settle = [&] {
    if (open && m.privateAnonymous && m.rssKiB > 0 && !m.noHugePages)
      collapse(m.lo, m.hi);
    open = false;
  };
  char line[512];
  while (std::fgets(line, sizeof line, smaps)) {
    unsigned long lo = 0, hi = 0, kib = 0;
    char perms[8] = {0};
    char name[256] = {0};
    if (std::sscanf(line, "Rss: %lu kB", &kib) == 1) {
      m.rssKiB = kib;
    } else if (std::strncmp(line, "VmFlags:", 8) == 0) {
      // Two-letter flags, each followed by a blank.
      m.noHugePages = std::strstr(line + 8, " nh ") != nullptr;
    } else {
      const int fields = std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %255s",
                                     &lo, &hi, perms, name);
      if (fields < 3) continue;
      settle();
      m = Mapping();
      m.lo = lo;
      m.hi = hi;
      m.privateAnonymous = perms[1] == 'w' && perms[3] == 'p' &&
                           (fields == 3 || std::strcmp(name, "[heap]") == 0);
      open = true;
    }
  }
  settle();
  std::fclose(smaps);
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
