/*
 * Keeps the numbered registers as a list of f-structures plus a vector of iterators into that
 * list, so indexing is direct and growing the set never moves a register. Every path that adds a
 * register pushes onto store and then records the new node in positions. Every path that drops one
 * erases positions.back() from store first. The two therefore stay the same length and in the same
 * order, and register i is labelled X followed by i.
 */
#include "kernel/fsRegs.h"

#include "toolbox/indent.h"
#include "toolbox/misc.h"

namespace UKernel {

Symbol registerLabel(unsigned i) {
  std::string digits;
  Toolbox::intToString(static_cast<int>(i), digits);
  return Symbol("X" + digits);
}

FSRegisters::FSRegisters(unsigned n) {
  for (unsigned i = 0; i < n; ++i) appendFresh();
}

FSRegisters::FSRegisters(const FSRegisters& o) { copy(o, o.size()); }

FSRegisters& FSRegisters::operator=(const FSRegisters& o) {
  if (this != &o) {
    resize(0);
    copy(o, o.size());
  }
  return *this;
}

void FSRegisters::appendFresh() {
  store.push_back(FStruc(registerLabel(size())));
  positions.push_back(std::prev(store.end()));
}

void FSRegisters::add(unsigned n) {
  // add(3) on four registers does nothing; on two it appends X2 and X3, leaving four.
  if (n < size()) return;
  while (size() <= n) appendFresh();
}

void FSRegisters::resize(unsigned n) {
  while (size() < n) appendFresh();
  while (size() > n) {
    store.erase(positions.back());
    positions.pop_back();
  }
}

void FSRegisters::copy(const FSRegisters& src, unsigned n) {
  if (&src == this) {
    if (n < size()) resize(n);
    return;
  }
  while (size() > n) {
    store.erase(positions.back());
    positions.pop_back();
  }
  while (size() < n) {
    unsigned i = size();
    if (i < src.size()) {
      store.push_back(src[i]);
    } else {
      store.push_back(FStruc(registerLabel(i)));
    }
    positions.push_back(std::prev(store.end()));
  }
}

std::ostream& operator<<(std::ostream& os, const FSRegisters& regs) {
  for (unsigned i = 0; i < regs.size(); ++i) {
    if (i > 0) Toolbox::indent::newLine(os);
    if (!FStruc::indentPrint) os << regs[i].label << ": ";
    os << regs[i];
  }
  return os;
}

}  // namespace UKernel
