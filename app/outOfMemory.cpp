#include "app/outOfMemory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#ifdef TAVRIN_WITH_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

// Writes the text on standard error without allocating.
void writeError(const char* text) {
  ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
  (void)written;  // nothing is left to tell it to
}

[[noreturn]] void outOfMemory() {
  // What was written so far goes out first; neither flush allocates.
  std::cout.flush();
  std::fflush(stdout);
  writeError("Out of memory\n");
  _exit(1);
}

// The errors mimalloc reports besides running out of memory, as its
// documentation describes them.
const char* heapDamage(int error) {
  switch (error) {
    case EAGAIN: return "double free detected";
    case EFAULT: return "corrupted free list or heap metadata detected";
    case EINVAL: return "invalid pointer freed or reallocated";
    default: return nullptr;
  }
}

#ifdef TAVRIN_WITH_MIMALLOC
void mimallocError(int error, void*) { onAllocatorError(error); }
#endif

}  // namespace

void onAllocatorError(int error) {
  if (error == ENOMEM || error == EOVERFLOW) outOfMemory();
  // Nothing else is flushed or freed: the heap can no longer be trusted.
  // snprintf into a buffer of its own does not allocate.
  char message[128];
  if (const char* damage = heapDamage(error))
    std::snprintf(message, sizeof message, "mimalloc: error: %s\n", damage);
  else
    std::snprintf(message, sizeof message, "mimalloc: error: code %d\n", error);
  writeError(message);
  std::abort();
}

void endRunWhenMemoryRunsOut() {
  // The standard streams, which the handler flushes, exist from here on,
  // also where this runs before the static initialisers that make them.
  static const std::ios_base::Init streams;
  std::set_new_handler(outOfMemory);
#ifdef TAVRIN_WITH_MIMALLOC
  mi_register_error(mimallocError, nullptr);
#endif
}
