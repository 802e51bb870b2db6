// Weighted random choice: one candidate, one candidate other than a given
// one, or several distinct candidates, each drawn with a probability
// proportional to its weight. The functions work on a cumulative weight
// table (entry i is the sum of the weights of candidates 0 to i) or on a
// Range of weighted candidates, from which they build that table. The
// source of randomness is the POSIX generator random().
//
// Weights are meant to be non-negative. A table whose steps are negative or
// not finite (NaN, overflow) is read with those weights as 0, so that every
// result is a valid index; a draw that floating-point rounding pushes past
// the last entry falls back to the last candidate allowed.
#ifndef TOOLBOX_RANDOM_H
#define TOOLBOX_RANDOM_H

#include <set>
#include <vector>

namespace Toolbox {

// One weighted candidate; candidates compare by id.
struct Candidate {
  int id;
  double weight;
  bool operator<(const Candidate& other) const { return id < other.id; }
};

class Range : public std::vector<Candidate> {
 public:
  using std::vector<Candidate>::vector;

  // Fills the cumulative table, resized to the range's size. A weight that
  // is negative or not finite counts as 0.
  void computePDist(std::vector<double>& table) const;
};

// Seeds random() with the current time in seconds.
void initRandom();

// An index drawn from the table, or -1 for an empty table.
int select(const std::vector<double>& table);
// An index drawn from the table other than `excluded`; -1 when no other
// index exists. An `excluded` outside the table excludes nothing.
int select(const std::vector<double>& table, int excluded);
// `chosen` receives min(n, table size) distinct indexes, each drawn from
// those not chosen before.
void selectMulti(const std::vector<double>& table, unsigned n,
                 std::set<int>& chosen);

// The same on a range, giving candidate ids. select gives -1 when there is
// no candidate to give. An excluded id that no candidate has excludes
// nothing; with several candidates of that id the first is excluded.
int select(const Range& range);
int select(const Range& range, int excludedId);
void selectMulti(const Range& range, unsigned n, std::set<int>& ids);

// The table forms with the draw given: u in [0, 1] in place of
// random() / 2147483647, and for _selectMulti a function giving each draw.
int _select(const std::vector<double>& table, double u);
int _select(const std::vector<double>& table, int excluded, double u);
void _selectMulti(const std::vector<double>& table, unsigned n,
                  std::set<int>& chosen, double (*draw)());

}  // namespace Toolbox

#endif
