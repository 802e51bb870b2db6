#include "app/outOfMemory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>

#ifdef TAVRIN_WITH_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

[[noreturn]] void outOfMemory() {
  // What was written so far goes out first; neither flush allocates.
  std::cout.flush();
  std::fflush(stdout);
  static const char message[] = "Out of memory\n";
  ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  (void)written;  // nothing is left to tell it to
  _exit(1);
}

#ifdef TAVRIN_WITH_MIMALLOC
// mimalloc reports other errors (a double free, say) too: they are not
// this handler's to act on, and it returns, as mimalloc's own does in a
// release build.
void onAllocatorError(int error, void*) {
  if (error == ENOMEM) outOfMemory();
}
#endif

}  // namespace

void endRunWhenMemoryRunsOut() {
  std::set_new_handler(outOfMemory);
#ifdef TAVRIN_WITH_MIMALLOC
  mi_register_error(onAllocatorError, nullptr);
#endif
}
