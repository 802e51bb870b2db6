// What a server prepares before forking and what a child does first: the
// symbols keep their ids and texts across the reserve, and after the free
// lists are dropped no released object is handed out again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kernel/memory.h"
#include "kernel/symbol.h"
#include "kernel/value.h"

using namespace UKernel;

TEST(KernelMemory, ReservedSymbolRoomKeepsIdsAndTexts) {
  std::vector<Symbol> before;
  for (int i = 0; i < 300; ++i)
    before.push_back(Symbol("BEFORE-" + std::to_string(i)));
  reserveSymbolRoom(5000);
  std::vector<Symbol> after;
  for (int i = 0; i < 6000; ++i)
    after.push_back(Symbol("AFTER-" + std::to_string(i)));
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(Symbol("BEFORE-" + std::to_string(i)), before[i]);
    EXPECT_EQ(before[i].read(), "BEFORE-" + std::to_string(i));
  }
  for (int i = 0; i < 6000; ++i) {
    EXPECT_EQ(after[i].getId(), after[0].getId() + i);
    EXPECT_EQ(Symbol("AFTER-" + std::to_string(i)), after[i]);
  }
}

TEST(KernelMemory, DroppedFreeListsGiveFreshObjects) {
  std::set<const Value*> released;
  std::vector<Value*> values;
  for (int i = 0; i < 100; ++i) values.push_back(new Value(symCat));
  for (Value* v : values) {
    released.insert(v);
    delete v;
  }
  dropFreeLists();
  values.clear();
  for (int i = 0; i < 100; ++i) {
    values.push_back(new Value(symCat));
    EXPECT_EQ(released.count(values.back()), 0u) << i;
  }
  for (Value* v : values) delete v;
}
