// Runs alone in its process: the first text interned after start-up gets
// id 11, right after the eleven keywords.
#include <gtest/gtest.h>

#include "kernel/symbol.h"

TEST(SymbolFreshProcess, FirstNewTextGetsIdEleven) {
  EXPECT_EQ(UKernel::Symbol("START").getId(), 11);
  EXPECT_EQ(UKernel::Symbol(":AMBIGUITY").getId(), 10);
  EXPECT_EQ(UKernel::Symbol("NEXT").getId(), 12);
}
