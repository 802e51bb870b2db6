// The kernel's memory as a process that forks children sees it (the
// server): what it prepares once before forking, and what a child does
// first so that its objects do not land on pages it shares with its
// parent. Neither changes what the kernel computes.
//
// Both act on process-wide state (the symbol dictionary, the free lists
// of the object pools) and assume the program's one thread.
#ifndef UKERNEL_MEMORY_H
#define UKERNEL_MEMORY_H

#include <cstddef>

namespace UKernel {

// Makes room for n new symbols now, so that interning up to that many
// later does not rebuild the dictionary's look-up table: a child that
// interns a few symbols then writes to no page of that table.
void reserveSymbolRoom(std::size_t n);

// From now on the process's pooled objects (f-structure nodes, values,
// the readers' tokens) come from fresh memory: the pools' free lists are
// dropped. For a child just forked; the freed objects on those lists are
// never used again by this process.
void dropFreeLists();

}  // namespace UKernel

#endif
