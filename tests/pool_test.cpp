// The free-list pools: released objects come back whole and last released
// first (under AddressSanitizer only once they have left the quarantine,
// in the order they went in), forgetting the free lists reaches every pool
// however many sizes are in use, and under AddressSanitizer a released
// object stays poisoned while it waits in quarantine, and the gap after
// each object is poisoned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "toolbox/pool.h"

using Toolbox::_FixedPool;

namespace {

#ifdef TOOLBOX_POOL_POISON
// Releases as many objects as the quarantine holds, all handed out at
// once, so that every object released before them has left the
// quarantine for the free list, the oldest first.
template <class P>
void turnOverQuarantine() {
  std::vector<void*> fillers(P::Quarantine::capacity);
  for (void*& p : fillers) p = P::allocate();
  for (void* p : fillers) P::release(p);
}
#endif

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
#ifdef TOOLBOX_POOL_POISON
  // None comes back while it waits in quarantine.
  std::vector<char*> others;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    others.push_back(static_cast<char*>(P::allocate()));
    ASSERT_EQ(std::count(objects.begin(), objects.end(), others.back()), 0)
        << i;
  }
  // They leave it first released first, so the free list then hands them
  // out last released first, as it does without the quarantine.
  turnOverQuarantine<P>();
#endif
  // Every byte is written again, the link word included: under the
  // sanitizer an object handed out again must be unpoisoned whole.
  for (std::size_t i = objects.size(); i-- > 0;) {
    char* p = static_cast<char*>(P::allocate());
    EXPECT_EQ(p, objects[i]);
    std::memset(p, 0x5A, 48);
  }
  for (char* p : objects) P::release(p);
#ifdef TOOLBOX_POOL_POISON
  for (char* p : others) P::release(p);
#endif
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

// An object handed out and released again, for the cases to touch.
volatile char* releasedObject() {
  char* p = static_cast<char*>(Pool64::allocate());
  Pool64::release(p);
  return p;
}

void readReleased() {
  volatile char* p = releasedObject();
  (void)p[40];
}
void readReleasedLink() {
  volatile char* p = releasedObject();
  (void)p[0];
}
void writePastEnd() {
  volatile char* p = static_cast<char*>(Pool64::allocate());
  p[64] = 1;
}
void writeForgotten() {
  volatile char* p = releasedObject();
  Toolbox::forgetFreeLists();
  p[8] = 1;
}
void readAfterReuse() {
  volatile char* p = releasedObject();
  Pool64::allocate();
  (void)p[40];
}
// As the readers and the generator do: many objects of the size come and
// go before the stale object is touched.
void writeAfterChurn() {
  volatile char* p = releasedObject();
  std::vector<void*> live(100);
  for (int round = 0; round < 100; ++round) {
    for (void*& q : live) q = Pool64::allocate();
    for (void* q : live) Pool64::release(q);
  }
  for (void*& q : live) q = Pool64::allocate();
  p[8] = 1;
}
// Had the quarantine kept the object, it would have left for the free
// list as the quarantine turned over, and been handed out next.
void writeForgottenInQuarantine() {
  volatile char* p = releasedObject();
  Toolbox::forgetFreeLists();
  turnOverQuarantine<Pool64>();
  Pool64::allocate();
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
      {"read a released object after another of its size was handed out",
       readAfterReuse},
      {"write to a released object after many of its size came and went",
       writeAfterChurn},
      {"write to a forgotten object once the quarantine has turned over",
       writeForgottenInQuarantine},
  };
  for (const Case& c : cases)
    EXPECT_DEATH(c.touch(), "use-after-poison") << c.what;
#endif
}

}  // namespace
