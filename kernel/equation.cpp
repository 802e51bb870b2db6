/*
 * Runs and prints the feature equations of grammar rules against a register set. Each kind first
 * checks that its register indices lie inside the set. The register and literal kinds then pass
 * both sides to applyStructureOperator. The value and keyword kinds instead fill FStruc's
 * class-wide operand and action slots themselves and start a path walk. Those slots are shared by
 * every FStruc, so each run sets them just before its modifyPath or runPath call and does not
 * count on anything set earlier. Printing writes the left register path, the operator or keyword
 * text, then the right side.
 */
#include "kernel/equation.h"

namespace UKernel {

std::ostream& operator<<(std::ostream& os, const FSPath& p) {
  // A register path without features prints as the bare register, e.g. X2; with features, e.g.
  // register 2 and path SUBJ NUM, it prints as (X2 SUBJ NUM).
  if (p.path.empty()) return os << 'X' << p.reg;
  return os << "(X" << p.reg << ' ' << p.path << ')';
}

std::ostream& operator<<(std::ostream& os, const _Equation& e) {
  e.print(os);
  return os;
}

std::ostream& writeCode(std::ostream& os, Symbol::SymCode code) {
  return os << Symbol(code);
}

// These are the three operators whose cases below go through runByRHS, which takes the left
// f-structure as const.
bool isReadOnlyOperator(Symbol::SymCode op) {
  return op == Symbol::codeConstrainNoFilter ||
         op == Symbol::codeTestNoFilter || op == Symbol::codeIsoNoFilter;
}

// Sends op to one FStruc operation on L at lp, with R at rp. Constrain, test and iso go through
// modifyByRHS; their no-filter forms go through runByRHS. Any code not listed fails without
// touching either side, and so do removeAssign and pop when R is not a register.
bool applyStructureOperator(Symbol::SymCode op, FStruc& L, const Path& lp,
                            FStruc& R, const Path& rp, bool registerRight) {
  switch (op) {
    case Symbol::codePseudoUnify:
      return L.pseudoUnify(lp, R, rp, false);
    case Symbol::codeConstrain:
      return L.modifyByRHS(lp, R, rp, &FStruc::mpConstrainVPathExistFunc,
                           &FStruc::mpConstrainFSPathExistFunc);
    case Symbol::codeConstrainNoFilter:
      return L.runByRHS(lp, R, rp, &FStruc::rpConstrainVFunc,
                        &FStruc::rpConstrainFSFunc);
    case Symbol::codeTest:
      return L.modifyByRHS(lp, R, rp, &FStruc::mpConstrainVPathExistFunc,
                           &FStruc::mpTestFSPathExistFunc);
    case Symbol::codeTestNoFilter:
      return L.runByRHS(lp, R, rp, &FStruc::rpConstrainVFunc,
                        &FStruc::rpTestFSFunc);
    case Symbol::codeIso:
      return L.modifyByRHS(lp, R, rp, &FStruc::mpIsoVPathExistFunc,
                           &FStruc::mpIsoFSPathExistFunc);
    case Symbol::codeIsoNoFilter:
      return L.runByRHS(lp, R, rp, &FStruc::rpIsoVFunc, &FStruc::rpIsoFSFunc);
    case Symbol::codeAssign:
      return L.assign(lp, R, rp);
    case Symbol::codeRemoveAssign:
      // RemoveAssign and pop change R, so they are refused unless R is a register; _EquType5
      // passes only a local copy.
      if (!registerRight) return false;
      // Strict pseudo-unification fails when the right path is absent, so the right path is
      // removed only after it has been merged into L.
      if (!L.pseudoUnify(lp, R, rp, true)) return false;
      R.remove(rp);
      return true;
    case Symbol::codePush:
      return L.push(lp, R, rp);
    case Symbol::codePop:
      if (!registerRight) return false;
      return L.pop(lp, R, rp);
    default:
      return false;
  }
}

bool _EquType1::run(FSRegisters& registers) const {
  // An index equal to or beyond the register count fails the equation before either register is
  // touched.
  if (lhs.reg >= registers.size() || rhs.reg >= registers.size()) return false;
  return applyStructureOperator(op, registers[lhs.reg], lhs.path,
                                registers[rhs.reg], rhs.path, true);
}

void _EquType1::print(std::ostream& os) const {
  os << lhs << ' ';
  writeCode(os, op) << ' ' << rhs;
}

bool _EquType2::run(FSRegisters& registers) const {
  if (lhs.reg >= registers.size()) return false;
  FStruc& L = registers[lhs.reg];
  // Assignment needs no walk set-up here, because FStruc::assign copies value and fills its own
  // slots.
  if (op == Symbol::codeAssign) return L.assign(lhs.path, value);
  FStruc::path_iterator it(lhs.path);
  it = L.rootIt();
  // On an empty register only pseudo-unification can succeed. It builds the whole path from the
  // root and stores a copy of value at its end; any other operator fails.
  if (L.isEmpty()) {
    // The path counts as absent, whatever it is.
    if (op != Symbol::codePseudoUnify) return false;
    FStruc::vPtr = &value;
    return L.mpPUVPathNotExistFunc(it);
  }
  FStruc::vPtr = &value;
  // Both failure slots start as the constant false action, so a missing path or an atomic node in
  // the way fails the filtered checks. Pseudo-unification then replaces the missing-path action
  // with one that creates the path.
  FStruc::mpPathNotExistFuncPtr = &FStruc::mpDefaultVBlockFunc;
  FStruc::mpVBlockFuncPtr = &FStruc::mpDefaultVBlockFunc;
  switch (op) {
    case Symbol::codePseudoUnify:
      FStruc::mpPathNotExistFuncPtr = &FStruc::mpPUVPathNotExistFunc;
      FStruc::mpPathExistFuncPtr = &FStruc::mpPUVPathExistFunc;
      return L.modifyPath(it);
    case Symbol::codeConstrain:
    // Constrain and test share one value check: the stored Value must pseudo-unify, non-strictly,
    // with value.
    case Symbol::codeTest:
      FStruc::mpPathExistFuncPtr = &FStruc::mpConstrainVPathExistFunc;
      return L.modifyPath(it);
    case Symbol::codeIso:
      FStruc::mpPathExistFuncPtr = &FStruc::mpIsoVPathExistFunc;
      return L.modifyPath(it);
    case Symbol::codeConstrainNoFilter:
    case Symbol::codeTestNoFilter:
    case Symbol::codeIsoNoFilter: {
      // The no-filter forms only read L. runPath calls rpFuncPtr at the end of the path and judges
      // disjunctions and stacks on the way, without erasing any alternative.
      FStruc::rpFuncPtr = op == Symbol::codeIsoNoFilter
                              ? &FStruc::rpIsoVFunc
                              : &FStruc::rpConstrainVFunc;
      FStruc::const_path_iterator rit(lhs.path);
      rit = L.rootIt();
      return L.runPath(rit);
    }
    default:
      return false;
  }
}

void _EquType2::print(std::ostream& os) const {
  os << lhs << ' ';
  writeCode(os, op) << ' ' << value;
}

bool _EquType3::run(FSRegisters& registers) const {
  if (lhs.reg >= registers.size()) return false;
  FStruc& L = registers[lhs.reg];
  // FStruc::remove(const Path&) returns true on every path, so this keyword always succeeds.
  if (keyword == Symbol::codeRemove) return L.remove(lhs.path);
  // A register with nothing in it leaves every path undefined, so only the undefined check holds.
  if (L.isEmpty()) return keyword == Symbol::codeUndefined;
  // exist runs when the walk reaches the end of the path; absent and blocked run when a feature is
  // missing or an atomic node stops the walk. Both start as failure for every keyword. Undefined
  // turns them into success and makes an existing path fail instead.
  FStruc::MPFunc exist = nullptr;
  FStruc::MPFunc absent = &FStruc::mpDefaultVBlockFunc;
  FStruc::MPFunc blocked = &FStruc::mpDefaultVBlockFunc;
  switch (keyword) {
    case Symbol::codeNumber:
      exist = &FStruc::mpNumberPathExistFunc;
      break;
    case Symbol::codeInteger:
      exist = &FStruc::mpIntegerPathExistFunc;
      break;
    case Symbol::codePositive:
      exist = &FStruc::mpPositivePathExistFunc;
      break;
    case Symbol::codeNotNumber:
      exist = &FStruc::mpNotNumberPathExistFunc;
      break;
    case Symbol::codeNotInteger:
      exist = &FStruc::mpNotIntegerPathExistFunc;
      break;
    case Symbol::codeNotPositive:
      exist = &FStruc::mpNotPositivePathExistFunc;
      break;
    case Symbol::codeDefined:
      exist = &FStruc::mpDefinedPathExistFunc;
      break;
    case Symbol::codeUndefined:
      exist = &FStruc::mpUndefinedPathExistFunc;
      absent = &FStruc::mpUndefinedVBlockFunc;
      blocked = &FStruc::mpUndefinedVBlockFunc;
      break;
    default:
      return false;
  }
  FStruc::mpPathExistFuncPtr = exist;
  FStruc::mpPathNotExistFuncPtr = absent;
  FStruc::mpVBlockFuncPtr = blocked;
  FStruc::path_iterator it(lhs.path);
  it = L.rootIt();
  return L.modifyPath(it);
}

void _EquType3::print(std::ostream& os) const {
  os << lhs << " = ";
  writeCode(os, keyword);
}

bool _EquType5::run(FSRegisters& registers) const {
  if (lhs.reg >= registers.size()) return false;
  // applyStructureOperator takes a non-const right side, so working on a copy keeps the stored
  // literal the same from one run to the next.
  FStruc right(fstruc);
  // The empty path takes the literal from its root, as a whole.
  static const Path emptyPath;
  return applyStructureOperator(op, registers[lhs.reg], lhs.path, right,
                                emptyPath, false);
}

void _EquType5::print(std::ostream& os) const {
  // indentPrint is class-wide. It is switched off so that the literal prints on one line, then set
  // back to whatever the caller had.
  bool saved = FStruc::indentPrint;
  FStruc::indentPrint = false;
  os << lhs << ' ';
  writeCode(os, op) << " '" << fstruc;
  FStruc::indentPrint = saved;
}

}  // namespace UKernel
