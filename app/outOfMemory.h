// What the program does when memory runs out: an allocation that fails
// anywhere (in a static initialiser, loading, reading, generating, in the
// server or one of its children) ends the process at once with "Out of
// memory" on standard error and status 1, instead of an abort without a
// word.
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
//
// The handlers must be in place before anything allocates: the program
// installs them from a constructor that runs before every static
// initialiser of its own (app/TavrinTest.cpp).
#ifndef APP_OUTOFMEMORY_H
#define APP_OUTOFMEMORY_H

// Installs the handlers.
void endRunWhenMemoryRunsOut();

// What the program does with an error that mimalloc reports, by its
// errno code. Running out of memory (ENOMEM, or EOVERFLOW for a request
// too large to be met) ends the run as above. Any other error means the
// heap is damaged (a double free, a corrupted free list, an invalid
// pointer): going on could corrupt results, so the error is named on
// standard error and the process aborts, as the C library's allocator
// does.
[[noreturn]] void onAllocatorError(int error);

#endif
