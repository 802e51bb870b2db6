// Memory of the server and of its children. Every child is forked from a
// server that has loaded its grammar and lexicons: the fork copies the
// server's page tables, and each page the child then writes first costs a
// fault and a copy. Both are kept small:
//
// - settleServerMemory(), once in the server before it accepts: the
//   symbol dictionary gets room ahead, so that no child rebuilds its
//   look-up table, and the server's data is gathered into huge pages
//   where the system allows, so that a fork copies a few page-table
//   entries instead of thousands.
// - useChildMemory(), first thing in a child, before it allocates
//   anything: the child's objects go to fresh memory of its own, packed
//   together, instead of among the server's free blocks, which lie on
//   pages it shares with the server.
//
// Neither changes what the server or a child computes or writes.
#ifndef APP_SERVERMEMORY_H
#define APP_SERVERMEMORY_H

void settleServerMemory();
void useChildMemory();

#endif
