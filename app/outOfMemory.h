// What the program does when memory runs out: an allocation that fails
// anywhere (loading, reading, generating, in the server or one of its
// children) ends the process at once with "Out of memory" on standard
// error and status 1, instead of an abort without a word.
//
// Every allocation of the program goes through operator new (the pools
// take their blocks from it too). The C++ library's operator new calls
// the new handler set here when it cannot allocate. mimalloc's operator
// new never does (it aborts), so where the program is linked with
// mimalloc the same end is also registered as mimalloc's error handler,
// which it calls whenever it runs out of memory, for malloc as for new.
//
// The process ends where the allocation failed, without unwinding:
// nothing half-built is used again, and no output file is written, since
// batch mode writes its file only once everything has been generated. A
// sanitizer build allocates through the sanitizer, which reports the
// failure in its own way.
#ifndef APP_OUTOFMEMORY_H
#define APP_OUTOFMEMORY_H

// Installs the handlers; called first thing in main.
void endRunWhenMemoryRunsOut();

#endif
