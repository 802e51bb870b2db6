// Equation blocks: a leaf holding one equation, or a list of child blocks
// run in sequence, as "*OR*" (every alternative on its own register copies,
// the results merged as disjunctions), as "*EOR*" (the first alternative
// that holds wins) or as "*CASE*" (the first branch whose value matches a
// register path runs).
#ifndef UKERNEL_EBLOCK_H
#define UKERNEL_EBLOCK_H

#include <list>
#include <ostream>

#include "kernel/equation.h"
#include "kernel/fsRegs.h"

namespace UKernel {

class EFArgs;
class Grammar;

class _EBlockBase {
 public:
  typedef std::list<_EBlockBase*> BlockList;

  _EBlockBase() : maxRegister(0), children(nullptr) {}
  _EBlockBase(const _EBlockBase&) = delete;
  _EBlockBase& operator=(const _EBlockBase&) = delete;
  virtual ~_EBlockBase();

  virtual bool run(FSRegisters& registers) const = 0;
  virtual void print(std::ostream& os) const = 0;

  // Takes ownership of the child and appends it.
  void addBlock(_EBlockBase* child);
  // Deletes every child block.
  virtual void clearBlocks();

  // Highest register named by the block or any block below it.
  unsigned maxRegister;
  // Registers the block may change.
  FSRegisters::FSIdxSet modified;
  // The child blocks (owned); null until the first child is added.
  BlockList* children;

  // The equation trace.
  static bool tracingFlag;
  static int iLevel;
  static std::ostream* outPtr;

 protected:
  // Called before the first child is added.
  virtual void dropEquation() {}
  void printChildren(std::ostream& os) const;
};

class EBlockMain : public _EBlockBase {
 public:
  // An empty sequence.
  EBlockMain() : equation(nullptr) {}
  // Leaf: register path against register path.
  EBlockMain(unsigned lreg, const Path& lpath, unsigned rreg,
             const Path& rpath, Symbol::SymCode op);
  // Leaf: function call.
  EBlockMain(unsigned lreg, const Path& lpath, const Symbol& function,
             const EFArgs& args, const EFArgs& options, Symbol::SymCode op,
             Grammar& grammar);
  // Leaf: against a value.
  EBlockMain(unsigned lreg, const Path& lpath, const Value& value,
             Symbol::SymCode op);
  // Leaf: keyword check.
  EBlockMain(unsigned lreg, const Path& lpath, Symbol::SymCode keyword);
  // Leaf: against a literal f-structure.
  EBlockMain(unsigned lreg, const Path& lpath, const FStruc& fs,
             Symbol::SymCode op);
  ~EBlockMain() override;

  bool run(FSRegisters& registers) const override;
  void print(std::ostream& os) const override;

  _Equation* equation;

 protected:
  void dropEquation() override;
  void setLeaf(_Equation* e, unsigned maxReg, Symbol::SymCode op);
};

class EBlockOr : public EBlockMain {
 public:
  EBlockOr() {}
  bool run(FSRegisters& registers) const override;
  void print(std::ostream& os) const override;
};

class EBlockEor : public EBlockMain {
 public:
  EBlockEor() {}
  bool run(FSRegisters& registers) const override;
  void print(std::ostream& os) const override;
};

// One alternative of an "*OR*" run that held, with its private register
// copies.
struct _LocalFSRegsEntry {
  const _EBlockBase* alternative;
  FSRegisters registers;
};

struct _CaseEntry {
  Value value;
  _EBlockBase::BlockList::iterator block;
};

class EBlockCase : public _EBlockBase {
 public:
  EBlockCase(unsigned reg, const Path& path);
  // Adds the branch block and its value.
  void addCase(const Value& value, _EBlockBase* branch);
  void clearBlocks() override;

  bool run(FSRegisters& registers) const override;
  void print(std::ostream& os) const override;

  std::list<_CaseEntry> cases;
  unsigned reg;
  Path path;
};

std::ostream& operator<<(std::ostream& os, const _EBlockBase& b);

}  // namespace UKernel

#endif
