// The free-list pools: released objects come back whole and last released
// first, forgetting the free lists reaches every pool however many sizes
// are in use, and under AddressSanitizer a released object and the gap
// after each object are poisoned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "toolbox/pool.h"

using Toolbox::_FixedPool;

namespace {

// More objects than one block holds, so that the pool refills on the way.
TEST(Pool, HandsOutReleasedObjectsWholeAndLastFirst) {
  typedef _FixedPool<48> P;
  std::vector<char*> objects;
  for (int i = 0; i < 200; ++i) {
    char* p = static_cast<char*>(P::allocate());
    std::memset(p, 0xA5, 48);
    objects.push_back(p);
  }
  std::vector<char*> sorted(objects);
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    ASSERT_GE(sorted[i] - sorted[i - 1], 48) << "objects overlap";

  for (char* p : objects) P::release(p);
  // Every byte is written again, the link word included: under the
  // sanitizer an object handed out again must be unpoisoned whole.
  for (std::size_t i = objects.size(); i-- > 0;) {
    char* p = static_cast<char*>(P::allocate());
    EXPECT_EQ(p, objects[i]);
    std::memset(p, 0x5A, 48);
  }
  for (char* p : objects) P::release(p);
}

// Each pool of sizes 16, 32, ... 16 * sizeof...(K) hands out an object
// and takes it back; after forgetFreeLists() none of them may hand that
// object out again. Gives the sizes whose pool did.
template <std::size_t... K>
std::vector<std::size_t> sizesNotForgotten(std::index_sequence<K...>) {
  void* released[] = {_FixedPool<16 * (K + 1)>::allocate()...};
  (_FixedPool<16 * (K + 1)>::release(released[K]), ...);
  Toolbox::forgetFreeLists();
  void* again[] = {_FixedPool<16 * (K + 1)>::allocate()...};
  std::vector<std::size_t> sizes;
  ((again[K] == released[K] ? sizes.push_back(16 * (K + 1)) : void()), ...);
  (_FixedPool<16 * (K + 1)>::release(again[K]), ...);
  return sizes;
}

TEST(Pool, ForgettingReachesEveryPool) {
  EXPECT_EQ(sizesNotForgotten(std::make_index_sequence<100>()),
            std::vector<std::size_t>());
}

#ifdef TOOLBOX_POOL_POISON
typedef _FixedPool<64> Pool64;

void readReleased() {
  volatile char* p = static_cast<char*>(Pool64::allocate());
  Pool64::release(const_cast<char*>(p));
  (void)p[40];
}
void readReleasedLink() {
  volatile char* p = static_cast<char*>(Pool64::allocate());
  Pool64::release(const_cast<char*>(p));
  (void)p[0];
}
void writePastEnd() {
  volatile char* p = static_cast<char*>(Pool64::allocate());
  p[64] = 1;
}
void writeForgotten() {
  volatile char* p = static_cast<char*>(Pool64::allocate());
  Pool64::release(const_cast<char*>(p));
  Toolbox::forgetFreeLists();
  p[8] = 1;
}
#endif

TEST(PoolDeathTest, SanitizerSeesReleasedObjectsAndGaps) {
#ifndef TOOLBOX_POOL_POISON
  GTEST_SKIP() << "only an AddressSanitizer build poisons pooled memory";
#else
  struct Case {
    const char* what;
    void (*touch)();
  };
  const Case cases[] = {
      {"read a released object", readReleased},
      {"read the link word of a released object", readReleasedLink},
      {"write one byte past an object", writePastEnd},
      {"write to an object on a forgotten free list", writeForgotten},
  };
  for (const Case& c : cases)
    EXPECT_DEATH(c.touch(), "use-after-poison") << c.what;
#endif
}

}  // namespace
