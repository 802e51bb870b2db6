#include "random.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace Toolbox {

namespace {

// A point in [0, 1]: random() gives 0 to 2147483647.
double draw() { return static_cast<double>(random()) / 2147483647.0; }

bool usable(double weight) { return weight >= 0 && std::isfinite(weight); }

double weightAt(const std::vector<double>& table, std::size_t i) {
  return i == 0 ? table[0] : table[i] - table[i - 1];
}

// The table itself when every entry is finite and no step is negative;
// otherwise `scratch`, rebuilt from the table's steps with the unusable
// ones as 0.
const std::vector<double>& usableTable(const std::vector<double>& table,
                                       std::vector<double>& scratch) {
  bool clean = true;
  for (std::size_t i = 0; i < table.size() && clean; ++i)
    clean = std::isfinite(table[i]) && usable(weightAt(table, i));
  if (clean) return table;
  scratch.resize(table.size());
  double sum = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    double w = weightAt(table, i);
    if (usable(w)) sum += w;
    scratch[i] = sum;
  }
  return scratch;
}

// The first index in [from, table size) whose entry is not less than r.
std::size_t lowerBound(const std::vector<double>& table, std::size_t from,
                       double r) {
  return static_cast<std::size_t>(
      std::lower_bound(table.begin() + static_cast<long>(from), table.end(),
                       r) -
      table.begin());
}

// Where a draw lands when rounding has pushed it past the last entry: the
// top of the remaining mass, i.e. the last allowed index with a positive
// weight, else the last allowed index (t.size() when none is allowed).
template <class Allowed>
std::size_t topIndex(const std::vector<double>& t, Allowed allowed) {
  std::size_t fallback = t.size();
  for (std::size_t i = t.size(); i-- > 0;) {
    if (!allowed(i)) continue;
    if (weightAt(t, i) > 0) return i;
    if (fallback == t.size()) fallback = i;
  }
  return fallback;
}

}  // namespace

void Range::computePDist(std::vector<double>& table) const {
  table.resize(size());
  double sum = 0;
  for (std::size_t i = 0; i < size(); ++i) {
    double w = (*this)[i].weight;
    if (usable(w)) sum += w;
    table[i] = sum;
  }
}

void initRandom() { srandom(static_cast<unsigned>(std::time(nullptr))); }

int _select(const std::vector<double>& table, double u) {
  if (table.empty()) return -1;
  std::vector<double> scratch;
  const std::vector<double>& t = usableTable(table, scratch);
  std::size_t i = lowerBound(t, 0, u * t.back());
  if (i >= t.size()) i = topIndex(t, [](std::size_t) { return true; });
  return static_cast<int>(i);
}

int _select(const std::vector<double>& table, int excluded, double u) {
  const std::size_t n = table.size();
  if (excluded < 0 || static_cast<std::size_t>(excluded) >= n)
    return _select(table, u);
  if (n == 1) return -1;
  const std::size_t x = static_cast<std::size_t>(excluded);
  std::vector<double> scratch;
  const std::vector<double>& t = usableTable(table, scratch);

  // Draw over the mass without x, then step over x's share of the table.
  double w = weightAt(t, x);
  double r = u * (t.back() - w);
  std::size_t i = lowerBound(t, 0, r);
  if (i < x) return static_cast<int>(i);
  i = lowerBound(t, x + 1, w + r);
  if (i >= n) i = topIndex(t, [x](std::size_t k) { return k != x; });
  return static_cast<int>(i);
}

void _selectMulti(const std::vector<double>& table, unsigned n,
                  std::set<int>& chosen, double (*drawOne)()) {
  chosen.clear();
  if (n > table.size()) n = static_cast<unsigned>(table.size());
  if (n == 0) return;
  std::vector<double> scratch;
  const std::vector<double>& t = usableTable(table, scratch);
  std::vector<bool> taken(t.size(), false);
  double mass = t.back();
  for (unsigned k = 0; k < n; ++k) {
    double r = drawOne() * mass;
    // Add up the weights of the indexes still free; the pick is the first
    // at which the sum reaches r.
    double sum = 0;
    std::size_t pick = t.size();
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (taken[i]) continue;
      sum += weightAt(t, i);
      if (sum >= r) {
        pick = i;
        break;
      }
    }
    if (pick == t.size())
      pick = topIndex(t, [&taken](std::size_t i) { return !taken[i]; });
    taken[pick] = true;
    chosen.insert(static_cast<int>(pick));
    mass -= weightAt(t, pick);
  }
}

int select(const std::vector<double>& table) {
  if (table.empty()) return -1;
  return _select(table, draw());
}

int select(const std::vector<double>& table, int excluded) {
  if (table.empty() || (table.size() == 1 && excluded == 0)) return -1;
  return _select(table, excluded, draw());
}

void selectMulti(const std::vector<double>& table, unsigned n,
                 std::set<int>& chosen) {
  _selectMulti(table, n, chosen, draw);
}

int select(const Range& range) {
  std::vector<double> table;
  range.computePDist(table);
  int i = select(table);
  return i < 0 ? -1 : range[static_cast<std::size_t>(i)].id;
}

int select(const Range& range, int excludedId) {
  std::vector<double> table;
  range.computePDist(table);
  Range::const_iterator it = std::find_if(
      range.begin(), range.end(),
      [excludedId](const Candidate& c) { return c.id == excludedId; });
  int excluded = it == range.end() ? -1 : static_cast<int>(it - range.begin());
  int i = select(table, excluded);
  return i < 0 ? -1 : range[static_cast<std::size_t>(i)].id;
}

void selectMulti(const Range& range, unsigned n, std::set<int>& ids) {
  std::vector<double> table;
  range.computePDist(table);
  std::set<int> chosen;
  selectMulti(table, n, chosen);
  ids.clear();
  for (int i : chosen) ids.insert(range[static_cast<std::size_t>(i)].id);
}

}  // namespace Toolbox
