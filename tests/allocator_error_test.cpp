// What the program does with an error its allocator reports: running out
// of memory ends the run with "Out of memory" and status 1; damage to the
// heap is named and aborts, never passed over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "app/outOfMemory.h"

TEST(AllocatorErrorDeathTest, RunningOutOfMemoryEndsTheRun) {
  // EOVERFLOW: a request too large to be met.
  for (int error : {ENOMEM, EOVERFLOW}) {
    SCOPED_TRACE(error);
    EXPECT_EXIT(onAllocatorError(error), ::testing::ExitedWithCode(1),
                ::testing::Eq(std::string("Out of memory\n")));
  }
}

TEST(AllocatorErrorDeathTest, HeapDamageIsNamedAndAborts) {
  const struct {
    int error;
    const char* message;
  } cases[] = {
      {EAGAIN, "mimalloc: error: double free detected\n"},
      {EFAULT, "mimalloc: error: corrupted free list or heap metadata detected\n"},
      {EINVAL, "mimalloc: error: invalid pointer freed or reallocated\n"},
      {12345, "mimalloc: error: code 12345\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EXIT(onAllocatorError(c.error), ::testing::KilledBySignal(SIGABRT),
                ::testing::Eq(std::string(c.message)));
  }
}
