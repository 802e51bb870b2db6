// The rule registers X0, X1, ...: X0 holds the f-structure of the item
// being expanded, Xi the one handed down to the rule's i-th item.
#ifndef UKERNEL_FSREGS_H
#define UKERNEL_FSREGS_H

#include <list>
#include <ostream>
#include <set>
#include <vector>

#include "kernel/fStruc.h"

namespace UKernel {

class FSRegisters {
 public:
  // An ordered set of register indices.
  class FSIdxSet : public std::set<unsigned> {
   public:
    using std::set<unsigned>::set;
    FSIdxSet& operator+=(const FSIdxSet& o) {
      insert(o.begin(), o.end());
      return *this;
    }
  };

  FSRegisters() {}
  // n fresh registers X0 ... X(n-1).
  explicit FSRegisters(unsigned n);
  FSRegisters(const FSRegisters& o);
  FSRegisters& operator=(const FSRegisters& o);

  // Grows to n+1 registers when n is not below the register count.
  void add(unsigned n);
  // Grows or shrinks to exactly n registers.
  void resize(unsigned n);
  // Makes this set hold exactly n registers: missing ones are appended as
  // copies of src's registers of the same index (label included), surplus
  // ones destroyed; registers below both counts stay as they are.
  void copy(const FSRegisters& src, unsigned n);

  unsigned size() const { return static_cast<unsigned>(positions.size()); }
  FStruc& operator[](unsigned i) { return *positions[i]; }
  const FStruc& operator[](unsigned i) const { return *positions[i]; }

 private:
  void appendFresh();
  std::vector<std::list<FStruc>::iterator> positions;
  std::list<FStruc> store;
};

// The label of register i: "X" followed by i.
Symbol registerLabel(unsigned i);

std::ostream& operator<<(std::ostream& os, const FSRegisters& regs);

}  // namespace UKernel

#endif
