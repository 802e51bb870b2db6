/*
 * Builds and runs trees of equation blocks over a set of f-structure registers. A block is either
 * a leaf holding one equation or a list of owned children. A plain list runs its children in
 * order, EOR stops at the first alternative that succeeds, OR runs every alternative and merges
 * the results, and CASE picks a branch by testing a value at a path. Each block's maxRegister and
 * modified set are gathered from its children as they are added. Run uses these to check the
 * register count and to decide what to copy, and the static tracing state is shared by every
 * block.
 */
#include "kernel/eBlock.h"

#include <iostream>
#include <sstream>
#include <vector>

#include "toolbox/indent.h"

namespace UKernel {

// Shared by all blocks: the flag turns on the trace in EBlockMain::run, iLevel sets its indent,
// and outPtr is its stream (standard output when null).
bool _EBlockBase::tracingFlag = false;
int _EBlockBase::iLevel = 0;
std::ostream* _EBlockBase::outPtr = nullptr;

// A block owns its children and deletes them along with itself.
_EBlockBase::~_EBlockBase() {
  if (children) {
    for (_EBlockBase* c : *children) delete c;
    delete children;
  }
}

// The first child turns a leaf into a list. Its equation is dropped, which also resets maxRegister
// and modified, before the child's values are merged in. For example, children using registers up
// to 2 and 5 give a maxRegister of 5.
void _EBlockBase::addBlock(_EBlockBase* child) {
  if (!children) {
    dropEquation();
    children = new BlockList;
  }
  if (child->maxRegister > maxRegister) maxRegister = child->maxRegister;
  modified += child->modified;
  children->push_back(child);
}

// The list stays allocated but empty, so a later addBlock does not drop an equation again.
void _EBlockBase::clearBlocks() {
  if (children) {
    for (_EBlockBase* c : *children) delete c;
    children->clear();
  }
  maxRegister = 0;
  modified.clear();
}

void _EBlockBase::printChildren(std::ostream& os) const {
  if (!children) return;
  bool first = true;
  for (const _EBlockBase* c : *children) {
    if (!first) Toolbox::indent::newLine(os);
    first = false;
    c->print(os);
  }
}

std::ostream& operator<<(std::ostream& os, const _EBlockBase& b) {
  b.print(os);
  return os;
}

// ---------------------------------------------------------------------------

void EBlockMain::setLeaf(_Equation* e, unsigned maxReg, Symbol::SymCode op) {
  equation = e;
  maxRegister = maxReg;
  // Only a writing operator records its left register. A read-only one leaves modified empty, so
  // EOR and OR run it on the live registers.
  if (!isReadOnlyOperator(op)) modified.insert(e->lhs.reg);
}

EBlockMain::EBlockMain(unsigned lreg, const Path& lpath, unsigned rreg,
                       const Path& rpath, Symbol::SymCode op)
    : equation(nullptr) {
  setLeaf(new _EquType1(lreg, lpath, op, rreg, rpath),
          lreg > rreg ? lreg : rreg, op);
  // These two operators change the right-hand register as well.
  if (op == Symbol::codeRemoveAssign || op == Symbol::codePop)
    modified.insert(rreg);
}

EBlockMain::EBlockMain(unsigned lreg, const Path& lpath, const Value& value,
                       Symbol::SymCode op)
    : equation(nullptr) {
  setLeaf(new _EquType2(lreg, lpath, op, value), lreg, op);
}

EBlockMain::EBlockMain(unsigned lreg, const Path& lpath,
                       Symbol::SymCode keyword)
    : equation(nullptr) {
  setLeaf(new _EquType3(lreg, lpath, keyword), lreg, Symbol::codePseudoUnify);
}

EBlockMain::EBlockMain(unsigned lreg, const Path& lpath, const FStruc& fs,
                       Symbol::SymCode op)
    : equation(nullptr) {
  setLeaf(new _EquType5(lreg, lpath, op, fs), lreg, op);
}

EBlockMain::~EBlockMain() { delete equation; }

// Acts only on a leaf; it clears the values that describe the equation.
void EBlockMain::dropEquation() {
  if (equation) {
    delete equation;
    equation = nullptr;
    maxRegister = 0;
    modified.clear();
  }
}

bool EBlockMain::run(FSRegisters& registers) const {
  if (equation) {
    if (!tracingFlag) return equation->run(registers);
    std::ostream& out = outPtr ? *outPtr : std::cout;
    Toolbox::indent::blanks(out, iLevel);
    out << "Run '" << *equation << "' : ";
    bool ok = equation->run(registers);
    out << (ok ? "T" : "NIL") << std::endl;
    return ok;
  }
  // A non-empty list that needs more registers than are live fails without running any child.
  if (maxRegister >= registers.size() && children && !children->empty())
    return false;
  if (!children) return true;
  // Children share the registers and run in order. The first failure stops the list, and changes
  // made by earlier children stay.
  for (const _EBlockBase* c : *children)
    if (!c->run(registers)) return false;
  return true;
}

void EBlockMain::print(std::ostream& os) const {
  if (equation) {
    os << '(' << *equation << ')';
    return;
  }
  if (!children) {
    os << "()";
    return;
  }
  os << '(' << Toolbox::indent(1);
  printChildren(os);
  os << ')' << Toolbox::indent(-1);
}

// ---------------------------------------------------------------------------

bool EBlockEor::run(FSRegisters& live) const {
  // With no alternatives the block succeeds.
  if (!children || children->empty()) return true;
  if (maxRegister >= live.size()) return false;
  // Alternatives that write registers run on this copy of registers 0 to maxRegister, so a failure
  // leaves the live registers untouched.
  FSRegisters scratch;
  scratch.copy(live, maxRegister + 1);
  std::size_t left = children->size();
  for (const _EBlockBase* a : *children) {
    --left;
    if (a->modified.empty()) {
      if (a->run(live)) return true;
      // A failing last alternative fails the block.
      if (left == 0) return false;
      continue;
    }
    if (a->run(scratch)) {
      // Only the registers that the winning alternative writes are copied back.
      for (unsigned i : a->modified) {
        live[i].clear(live[i].rootIt());
        live[i].copy(scratch[i]);
      }
      return true;
    }
    if (left == 0) return false;
    // Restores the registers the failed alternative wrote, so the next one starts from the same
    // state; after the last alternative no restore is needed.
    for (unsigned i : a->modified) {
      scratch[i].clear(scratch[i].rootIt());
      scratch[i].copy(live[i]);
    }
  }
  return false;
}

void EBlockEor::print(std::ostream& os) const {
  os << "(*EOR* " << Toolbox::indent(7);
  printChildren(os);
  os << ')' << Toolbox::indent(-7);
}

// Unlike EOR, this runs every alternative. Writing ones each run on their own copy, which is kept
// only if they succeed.
bool EBlockOr::run(FSRegisters& live) const {
  if (!children || children->empty()) return true;
  if (maxRegister >= live.size()) return false;
  bool result = false;
  std::list<_LocalFSRegsEntry> kept;
  for (const _EBlockBase* a : *children) {
    if (a->modified.empty()) {
      if (a->run(live)) result = true;
      continue;
    }
    kept.push_back(_LocalFSRegsEntry{a, FSRegisters()});
    _LocalFSRegsEntry& k = kept.back();
    k.registers.copy(live, a->maxRegister + 1);
    if (a->run(k.registers)) {
      result = true;
    } else {
      kept.pop_back();
    }
  }
  if (kept.empty()) return result;
  // Every alternative that touches a register must agree on whether its
  // root holds a value.
  std::vector<int> atomic(live.size(), -1);
  // -1 means not seen yet, 1 an atomic root, 0 any other root. If one alternative leaves register
  // 3 atomic and another does not, the block fails with the live registers unchanged.
  for (const _LocalFSRegsEntry& k : kept) {
    for (unsigned i : k.alternative->modified) {
      int a = k.registers[i].root()->value.isAtomic() ? 1 : 0;
      if (atomic[i] == -1) {
        atomic[i] = a;
      } else if (atomic[i] != a) {
        return false;
      }
    }
  }
  // The first kept alternative that writes a register replaces it, and later ones are merged in
  // with mergeOr.
  std::vector<bool> replaced(live.size(), false);
  for (const _LocalFSRegsEntry& k : kept) {
    for (unsigned i : k.alternative->modified) {
      if (!replaced[i]) {
        live[i].clear(live[i].rootIt());
        live[i].copy(k.registers[i]);
        replaced[i] = true;
      } else {
        live[i].mergeOr(k.registers[i]);
      }
    }
  }
  return result;
}

void EBlockOr::print(std::ostream& os) const {
  os << "(*OR* " << Toolbox::indent(6);
  printChildren(os);
  os << ')' << Toolbox::indent(-6);
}

// ---------------------------------------------------------------------------

EBlockCase::EBlockCase(unsigned r, const Path& p) : reg(r), path(p) {
  // The tested register counts toward maxRegister so that run can check that it exists.
  maxRegister = r;
}

void EBlockCase::addCase(const Value& value, _EBlockBase* branch) {
  addBlock(branch);
  // The case points at the child just appended.
  cases.push_back(_CaseEntry{value, std::prev(children->end())});
}

void EBlockCase::clearBlocks() {
  cases.clear();
  _EBlockBase::clearBlocks();
  // The base reset zeroes maxRegister, so the tested register is put back.
  maxRegister = reg;
}

bool EBlockCase::run(FSRegisters& registers) const {
  if (reg >= registers.size() || maxRegister >= registers.size()) return false;
  const FStruc& f = registers[reg];
  if (f.isEmpty()) return false;
  for (const _CaseEntry& c : cases) {
    // The value and the constraint function reach runPath through FStruc's statics, set again for
    // each case. The first case whose path run succeeds decides the result through its branch; if
    // none succeeds, the block fails.
    FStruc::vPtr = &c.value;
    FStruc::rpFuncPtr = &FStruc::rpConstrainVFunc;
    FStruc::const_path_iterator it(path);
    it = f.rootIt();
    if (f.runPath(it)) return (*c.block)->run(registers);
  }
  return false;
}

void EBlockCase::print(std::ostream& os) const {
  os << "(*CASE* " << FSPath(reg, path) << Toolbox::indent(2);
  for (const _CaseEntry& c : cases) {
    Toolbox::indent::newLine(os) << "  ";
    std::ostringstream t;
    t << '(' << c.value << ' ';
    std::string text = t.str();
    // Indents by the width of the prefix, so the branch's later lines line up after it.
    os << text << Toolbox::indent(static_cast<int>(text.size()));
    (*c.block)->print(os);
    os << Toolbox::indent(-static_cast<int>(text.size())) << ')';
  }
  os << ')' << Toolbox::indent(-2);
}

}  // namespace UKernel
