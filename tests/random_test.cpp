#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "toolbox/random.h"

using Toolbox::Candidate;
using Toolbox::Range;
using D = std::vector<double>;

namespace {

const int kDraws = 20000;

D tableOf(std::initializer_list<double> weights) {
  Range range;
  int id = 0;
  for (double w : weights) range.push_back(Candidate{id++, w});
  D table;
  range.computePDist(table);
  return table;
}

// How often each result came out in kDraws calls.
template <class F>
std::map<int, int> tally(F f) {
  std::map<int, int> counts;
  for (int i = 0; i < kDraws; ++i) ++counts[f()];
  return counts;
}

double share(const std::map<int, int>& counts, int key) {
  auto it = counts.find(key);
  return it == counts.end() ? 0.0 : static_cast<double>(it->second) / kDraws;
}

double always(double u) { return u; }
double drawOne() { return 1.0; }
double drawZero() { return 0.0; }

}  // namespace

TEST(WeightedChoice, CumulativeTable) {
  EXPECT_EQ(tableOf({1, 0, 3}), D({1, 1, 4}));
  EXPECT_EQ(tableOf({2.5}), D({2.5}));
  EXPECT_EQ(tableOf({}), D());
  // Negative and non-finite weights count as 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(tableOf({-5, 2, nan, 3, inf}), D({0, 2, 2, 5, 5}));

  D table = {9, 9, 9, 9};
  Range().computePDist(table);
  EXPECT_TRUE(table.empty());
}

TEST(WeightedChoice, CandidatesCompareById) {
  EXPECT_TRUE((Candidate{-3, 9.0} < Candidate{2, 0.0}));
  EXPECT_FALSE((Candidate{2, 0.0} < Candidate{2, 5.0}));
}

TEST(WeightedChoice, SelectFollowsTheWeights) {
  srandom(12345);
  const D table = tableOf({1, 0, 3});
  auto counts = tally([&] { return Toolbox::select(table); });
  EXPECT_EQ(share(counts, 1), 0.0);
  EXPECT_NEAR(share(counts, 0), 0.25, 0.02);
  EXPECT_NEAR(share(counts, 2), 0.75, 0.02);
  EXPECT_EQ(counts.size(), 2u);

  srandom(777);
  const D even = tableOf({1, 1, 1, 1});
  counts = tally([&] { return Toolbox::select(even); });
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(share(counts, i), 0.25, 0.02) << i;
}

TEST(WeightedChoice, SelectWithAnExcludedIndex) {
  srandom(4242);
  const D table = tableOf({1, 0, 3});
  auto counts = tally([&] { return Toolbox::select(table, 2); });
  EXPECT_EQ(share(counts, 0), 1.0);

  counts = tally([&] { return Toolbox::select(table, 0); });
  EXPECT_EQ(share(counts, 2), 1.0);

  // The remaining weights keep their proportions: 2 : 6 of 8.
  srandom(99);
  const D four = tableOf({2, 4, 6, 0});
  counts = tally([&] { return Toolbox::select(four, 1); });
  EXPECT_EQ(share(counts, 1), 0.0);
  EXPECT_EQ(share(counts, 3), 0.0);
  EXPECT_NEAR(share(counts, 0), 0.25, 0.02);
  EXPECT_NEAR(share(counts, 2), 0.75, 0.02);
}

TEST(WeightedChoice, SelectMultiDrawsDistinctIndexes) {
  const D table = tableOf({6, 3, 1});
  std::set<int> chosen = {42};
  Toolbox::selectMulti(table, 5, chosen);
  EXPECT_EQ(chosen, std::set<int>({0, 1, 2}));
  Toolbox::selectMulti(table, 3, chosen);
  EXPECT_EQ(chosen, std::set<int>({0, 1, 2}));
  Toolbox::selectMulti(table, 0, chosen);
  EXPECT_TRUE(chosen.empty());

  // P(2 among two picks) = .1 + .6 * 1/4 + .3 * 1/7 = 0.2929
  srandom(2024);
  int withTwo = 0;
  for (int i = 0; i < kDraws; ++i) {
    Toolbox::selectMulti(table, 2, chosen);
    ASSERT_EQ(chosen.size(), 2u);
    withTwo += chosen.count(2);
  }
  EXPECT_NEAR(static_cast<double>(withTwo) / kDraws, 0.2929, 0.02);

  // A zero weight is taken only once nothing weighted is left.
  srandom(5);
  const D gap = tableOf({1, 0, 1});
  for (int i = 0; i < 2000; ++i) {
    Toolbox::selectMulti(gap, 2, chosen);
    ASSERT_EQ(chosen, std::set<int>({0, 2}));
  }
}

TEST(WeightedChoice, RangeFormsGiveIds) {
  srandom(31);
  Range range = {{7, 1}, {9, 0}};
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(Toolbox::select(range), 7);
    ASSERT_EQ(Toolbox::select(range, 7), 9);
    ASSERT_EQ(Toolbox::select(range, 9), 7);
    // An id no candidate has excludes nothing.
    ASSERT_EQ(Toolbox::select(range, 8), 7);
  }

  Range three = {{10, 1}, {20, 1}, {30, 2}};
  auto counts = tally([&] { return Toolbox::select(three, 30); });
  EXPECT_EQ(share(counts, 30), 0.0);
  EXPECT_NEAR(share(counts, 10), 0.5, 0.02);
  EXPECT_NEAR(share(counts, 20), 0.5, 0.02);

  std::set<int> ids = {1, 2};
  Toolbox::selectMulti(three, 9, ids);
  EXPECT_EQ(ids, std::set<int>({10, 20, 30}));
  Toolbox::selectMulti(three, 1, ids);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_TRUE(*ids.begin() == 10 || *ids.begin() == 20 || *ids.begin() == 30);
}

TEST(WeightedChoice, NothingToChooseFrom) {
  const D empty;
  EXPECT_EQ(Toolbox::select(empty), -1);
  EXPECT_EQ(Toolbox::select(empty, 0), -1);
  std::set<int> chosen = {1};
  Toolbox::selectMulti(empty, 3, chosen);
  EXPECT_TRUE(chosen.empty());

  // One entry, and that one excluded.
  const D one = {2.0};
  EXPECT_EQ(Toolbox::select(one, 0), -1);
  EXPECT_EQ(Toolbox::select(one), 0);
  // An excluded index outside the table excludes nothing.
  EXPECT_EQ(Toolbox::select(one, 5), 0);
  EXPECT_EQ(Toolbox::select(one, -1), 0);

  EXPECT_EQ(Toolbox::select(Range()), -1);
  EXPECT_EQ(Toolbox::select(Range(), 3), -1);
  EXPECT_EQ(Toolbox::select(Range{{4, 1}}, 4), -1);
  std::set<int> ids = {1};
  Toolbox::selectMulti(Range(), 2, ids);
  EXPECT_TRUE(ids.empty());
}

TEST(WeightedChoice, UnusableWeightsStayInRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  srandom(8);
  // Tables as a caller might fill them: a falling step (negative weight),
  // NaN, infinity, nothing but zeros, a sum that overflows to infinity.
  const D tables[] = {{2, 1, 3},  {nan, 1},     {1, nan, 3},
                      {inf, inf}, {-inf, 1},    {0, 0, 0},
                      {-1},       {-4, -2, -1}, tableOf({1e308, 1e308, 1e308})};
  for (const D& t : tables) {
    const int n = static_cast<int>(t.size());
    for (int k = 0; k < 200; ++k) {
      int i = Toolbox::select(t);
      ASSERT_TRUE(i >= 0 && i < n);
      int j = Toolbox::select(t, 0);
      if (n == 1)
        ASSERT_EQ(j, -1);
      else
        ASSERT_TRUE(j >= 1 && j < n);
      std::set<int> chosen;
      Toolbox::selectMulti(t, 2, chosen);
      ASSERT_EQ(chosen.size(), std::min<std::size_t>(2, t.size()));
      for (int c : chosen) ASSERT_TRUE(c >= 0 && c < n);
    }
  }

  // A falling step is a zero weight: {2, 1, 3} weighs 2, 0, 2.
  srandom(9);
  auto counts = tally([] { return Toolbox::select(D({2, 1, 3})); });
  EXPECT_EQ(share(counts, 1), 0.0);
  EXPECT_NEAR(share(counts, 0), 0.5, 0.02);

  // Candidates with unusable weights are never drawn while others remain.
  Range range = {{1, -5}, {2, 2}, {3, nan}, {4, 3}};
  counts = tally([&] { return Toolbox::select(range); });
  EXPECT_EQ(share(counts, 1) + share(counts, 3), 0.0);
  EXPECT_NEAR(share(counts, 2), 0.4, 0.02);
}

TEST(WeightedChoice, DrawsAtTheEndsOfTheRange) {
  const D table = tableOf({1, 0, 3, 0});
  // u = 0 lands on the first entry reaching 0, u = 1 on the last weighted.
  EXPECT_EQ(Toolbox::_select(table, always(0.0)), 0);
  EXPECT_EQ(Toolbox::_select(table, always(1.0)), 2);
  EXPECT_EQ(Toolbox::_select(table, 0.25), 0);
  EXPECT_EQ(Toolbox::_select(table, 0.2501), 2);

  // Rounding pushes w + r past the total: 10 + (19.27 - 0.92) > 19.27.
  const D drift = tableOf({10.0, 0.92, 8.35});
  EXPECT_EQ(Toolbox::_select(drift, 1, 1.0), 2);
  // Here r itself passes the entry below the excluded last index.
  const D top = tableOf({0.4, 1.0, 9.0});
  EXPECT_EQ(Toolbox::_select(top, 2, 1.0), 1);
  EXPECT_EQ(Toolbox::_select(top, 2, 0.0), 0);
  EXPECT_EQ(Toolbox::_select(top, 0, 1.0), 2);

  // After 2 is taken the remaining mass is 0.30000000000000004, above the
  // 0.3 left in the table: the pick is the weighted index 0, not 1.
  const D multi = tableOf({0.3, 0.0, 0.8});
  std::set<int> chosen;
  Toolbox::_selectMulti(multi, 2, chosen, drawOne);
  EXPECT_EQ(chosen, std::set<int>({0, 2}));
  Toolbox::_selectMulti(multi, 3, chosen, drawOne);
  EXPECT_EQ(chosen, std::set<int>({0, 1, 2}));
  Toolbox::_selectMulti(multi, 2, chosen, drawZero);
  EXPECT_EQ(chosen, std::set<int>({0, 1}));
}

TEST(WeightedChoice, SeedingFromTheClock) {
  Toolbox::initRandom();
  const D table = tableOf({1, 2, 3});
  for (int i = 0; i < 100; ++i) {
    int k = Toolbox::select(table);
    ASSERT_TRUE(k >= 0 && k <= 2);
  }
}
