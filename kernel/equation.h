// Feature equations of grammar rules. Each equation reads and writes the
// register set; its left side is a register path, its right side another
// register path (kind 1), a value (kind 2), a keyword check (kind 3), a
// function call (kind 4) or a literal f-structure (kind 5).
#ifndef UKERNEL_EQUATION_H
#define UKERNEL_EQUATION_H

#include <ostream>

#include "kernel/fStruc.h"
#include "kernel/fsRegs.h"

namespace UKernel {

// A register path: a register index and feature names from its root.
struct FSPath {
  FSPath() : reg(0) {}
  FSPath(unsigned r, const Path& p) : reg(r), path(p) {}
  unsigned reg;
  Path path;
};

std::ostream& operator<<(std::ostream& os, const FSPath& p);

class _Equation {
 public:
  _Equation(unsigned reg, const Path& path) : lhs(reg, path) {}
  _Equation(const _Equation&) = delete;
  _Equation& operator=(const _Equation&) = delete;
  virtual ~_Equation() {}

  // True when the equation holds; the registers are changed as its
  // operator says. A register beyond the set makes it fail.
  virtual bool run(FSRegisters& registers) const = 0;
  virtual void print(std::ostream& os) const = 0;

  FSPath lhs;
};

std::ostream& operator<<(std::ostream& os, const _Equation& e);

// Applies an operator between a left register path and a right
// f-structure at a path (kinds 1, 4 and 5). pathKind tells whether the
// right side is a register (the operators "==" and "<" exist only there).
bool applyStructureOperator(Symbol::SymCode op, FStruc& left,
                            const Path& leftPath, FStruc& right,
                            const Path& rightPath, bool registerRight);

// Writes an operator or keyword code as its text.
std::ostream& writeCode(std::ostream& os, Symbol::SymCode code);

class _EquType1 : public _Equation {
 public:
  _EquType1(unsigned lreg, const Path& lpath, Symbol::SymCode op,
            unsigned rreg, const Path& rpath)
      : _Equation(lreg, lpath), op(op), rhs(rreg, rpath) {}
  bool run(FSRegisters& registers) const override;
  void print(std::ostream& os) const override;

  Symbol::SymCode op;
  FSPath rhs;
};

class _EquType2 : public _Equation {
 public:
  _EquType2(unsigned lreg, const Path& lpath, Symbol::SymCode op,
            const Value& value)
      : _Equation(lreg, lpath), op(op), value(value) {}
  bool run(FSRegisters& registers) const override;
  void print(std::ostream& os) const override;

  Symbol::SymCode op;
  Value value;
};

class _EquType3 : public _Equation {
 public:
  _EquType3(unsigned lreg, const Path& lpath, Symbol::SymCode keyword)
      : _Equation(lreg, lpath), keyword(keyword) {}
  bool run(FSRegisters& registers) const override;
  void print(std::ostream& os) const override;

  Symbol::SymCode keyword;
};

class _EquType5 : public _Equation {
 public:
  _EquType5(unsigned lreg, const Path& lpath, Symbol::SymCode op,
            const FStruc& fs)
      : _Equation(lreg, lpath), op(op), fstruc(fs) {}
  bool run(FSRegisters& registers) const override;
  void print(std::ostream& os) const override;

  Symbol::SymCode op;
  FStruc fstruc;
};

// Is the operator one of the read-only tests "=c'", "=t'", "=i'"?
bool isReadOnlyOperator(Symbol::SymCode op);

}  // namespace UKernel

#endif
