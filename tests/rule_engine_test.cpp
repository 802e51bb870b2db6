/*
 * Tests for the rule engine: register sets, the equation kinds that read and change registers, the
 * blocks that combine equations into sequences, alternatives and case choices, and the grammar's
 * rule store. Most tests build registers from f-structure text with regs, run one equation or
 * block, and compare the boolean result and the printed registers with str. FStruc::indentPrint
 * and the tracing fields of _EBlockBase are static, so any test that changes them sets them back
 * before it ends. Blocks get their children as fresh allocations through addBlock and addCase,
 * built by the alt and setv helpers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "kernel/eBlock.h"
#include "kernel/equation.h"
#include "kernel/grammar.h"
#include "kernel_text.h"
#include "toolbox/indent.h"

using namespace UKernel;
using testutil::F;
using testutil::P;
using testutil::str;
using testutil::V;

namespace {

// Operators and keywords are both Symbol codes, so the case tables can hold either in one field.
typedef Symbol::SymCode Op;

// A register set of n registers, X0 .. X(n-1), filled from texts ("" keeps
// a register empty).
FSRegisters regs(std::initializer_list<const char*> contents) {
  // add takes the highest index, not a count: three texts give add(2), so registers X0, X1 and X2.
  FSRegisters r;
  r.add(static_cast<unsigned>(contents.size()) - 1);
  unsigned i = 0;
  for (const char* c : contents) {
    // An empty text skips the copy, so the register stays as created: isEmpty holds and it prints
    // as "()".
    if (*c) r[i].copy(F(c));
    ++i;
  }
  return r;
}

// Puts a block's printed form in a string, for comparisons and failure messages.
std::string printed(const _EBlockBase& b) {
  std::ostringstream os;
  b.print(os);
  return os.str();
}

// Same for one equation; the case loops use it to name the equation that failed.
std::string printedEq(const _Equation& e) {
  std::ostringstream os;
  e.print(os);
  return os.str();
}

}  // namespace

TEST(Registers, LabelsAddResizeCopy) {
  FSRegisters r;
  EXPECT_EQ(r.size(), 0u);
  r.add(2);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].label, Symbol("X2"));
  EXPECT_TRUE(r[1].isEmpty());
  r.add(1);  // below the count: nothing
  EXPECT_EQ(r.size(), 3u);

  FSRegisters five(5);
  for (unsigned i = 0; i < 5; ++i) five[i].copy(F("((I " + std::to_string(i) + "))"));
  FSRegisters src(3);
  for (unsigned i = 0; i < 3; ++i) src[i].copy(F("((S " + std::to_string(i) + "))"));
  // copy(src, n) leaves the destination with n registers. Here five is cut to three, and its X2
  // keeps "((I 2))"; below, one grows to three and X2 takes src's "((S 2))" with the label X2,
  // while X0 keeps what it held.
  five.copy(src, 3);
  ASSERT_EQ(five.size(), 3u);
  EXPECT_EQ(str(five[2]), "((I 2))");  // below both counts: untouched
  FSRegisters one(1);
  one.copy(src, 3);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(str(one[0]), "()");
  EXPECT_EQ(str(one[2]), "((S 2))");
  EXPECT_EQ(one[2].label, Symbol("X2"));
  FSRegisters fresh;
  fresh.copy(src, 2);
  EXPECT_EQ(str(fresh[1]), "((S 1))");
  // resize works both ways: growing labels the new register X3, shrinking drops the registers
  // above the new size.
  fresh.resize(4);
  EXPECT_EQ(fresh[3].label, Symbol("X3"));
  fresh.resize(1);
  EXPECT_EQ(fresh.size(), 1u);
}

TEST(Registers, PrintedForm) {
  FSRegisters r = regs({"((A 1))", "", "((B ((C 2))))"});
  std::ostringstream os;
  // The flag is global; it is restored after the checks, and EXPECT does not stop the test, so a
  // failure cannot leave it changed.
  bool saved = FStruc::indentPrint;
  FStruc::indentPrint = false;
  os << r;
  EXPECT_EQ(os.str(), "X0: ((A 1))\nX1: ()\nX2: ((B ((C 2))))");
  FStruc::indentPrint = true;
  std::ostringstream ind;
  ind << Toolbox::indent(2);
  ind << r;
  // With indentPrint on, lines after the first start at the stream's indent (two spaces), and a
  // nested structure is aligned under its own opening parenthesis.
  EXPECT_EQ(ind.str(),
            "X0: ((A 1))\n  X1: ()\n  X2: ((B\n        ((C 2))))");
  FStruc::indentPrint = saved;
}

TEST(Equations, RegisterPathOperators) {
  // Each row runs (X0 lp) op (X1 rp) and gives the result and both registers afterwards. The rows
  // show that unify merges X1 into (X0 A), remove-assign moves (X1 B) to (X0 C) and deletes it
  // from X1, assigning NONE removes the path, push puts the new value first in a *MULTIPLE*, and
  // pop moves its first element out.
  struct Case {
    const char* x0;
    const char* x1;
    const char* lp;
    Op op;
    const char* rp;
    bool result;
    const char* x0after;
    const char* x1after;
  } cases[] = {
      {"((A ((N SG))))", "((N SG) (P 3))", "A", Symbol::codePseudoUnify, "",
       true, "((A ((N SG) (P 3))))", "((N SG) (P 3))"},
      {"((A ((N SG))))", "((N PL))", "A", Symbol::codePseudoUnify, "", false,
       "((A ((N SG))))", "((N PL))"},
      {"((A 1))", "((B 2))", "C", Symbol::codePseudoUnify, "Z", true,
       "((A 1))", "((B 2))"},
      {"((A 1))", "((B 2))", "C", Symbol::codeRemoveAssign, "Z", false,
       "((A 1))", "((B 2))"},
      {"((A 1))", "((B 2) (K 1))", "C", Symbol::codeRemoveAssign, "B", true,
       "((A 1) (C 2))", "((K 1))"},
      {"((A 1))", "((B (*OR* 1 2)))", "A", Symbol::codeConstrain, "B", true,
       "((A 1))", "((B (*OR* 1 2)))"},
      {"((A 1))", "((B 2))", "A", Symbol::codeConstrainNoFilter, "B", false,
       "((A 1))", "((B 2))"},
      {"((A ((C 1))))", "((B ((C 1) (D 2))))", "A", Symbol::codeTest, "B",
       false, "((A ((C 1))))", "((B ((C 1) (D 2))))"},
      {"((A ((C 1) (D 2))))", "((B ((C 1))))", "A", Symbol::codeTestNoFilter,
       "B", true, "((A ((C 1) (D 2))))", "((B ((C 1))))"},
      {"((A ((C 1))))", "((B ((C 1))))", "A", Symbol::codeIso, "B", true,
       "((A ((C 1))))", "((B ((C 1))))"},
      {"((A ((C 1))))", "((B ((C 1) (D 2))))", "A", Symbol::codeIsoNoFilter,
       "B", false, "((A ((C 1))))", "((B ((C 1) (D 2))))"},
      {"((A 1))", "((B ((C 2))))", "A", Symbol::codeAssign, "B", true,
       "((A ((C 2))))", "((B ((C 2))))"},
      {"((A 1) (K 1))", "((B 2))", "A", Symbol::codeAssign, "NONE", true,
       "((K 1))", "((B 2))"},
      {"((A ((C 1))))", "((B ((D 2))))", "A", Symbol::codePush, "B", true,
       "((A (*MULTIPLE* ((D 2)) ((C 1)))))", "((B ((D 2))))"},
      {"((K 1))", "((S (*MULTIPLE* ((D 2)) ((C 1)))))", "T", Symbol::codePop,
       "S", true, "((K 1) (T ((D 2))))", "((S ((C 1))))"},
  };
  for (const Case& c : cases) {
    FSRegisters r = regs({c.x0, c.x1});
    // The arguments are the left register and path, the operator, then the right register and
    // path; the printed form follows this order, as in "(X0 SUBJ) = X1".
    _EquType1 e(0, P(c.lp), c.op, 1, P(c.rp));
    EXPECT_EQ(e.run(r), c.result) << printedEq(e) << " on " << c.x0 << " / "
                                  << c.x1;
    EXPECT_EQ(str(r[0]), c.x0after) << printedEq(e);
    EXPECT_EQ(str(r[1]), c.x1after) << printedEq(e);
  }
}

TEST(Equations, SameRegisterOnBothSides) {
  FSRegisters r = regs({"((A 1) (B ((C 2))))"});
  _EquType1 a(0, P("D"), Symbol::codeRemoveAssign, 0, P("B"));
  // Remove-assign within one register: (X0 B) moves to (X0 D) and B is gone.
  EXPECT_TRUE(a.run(r));
  EXPECT_EQ(str(r[0]), "((A 1) (D ((C 2))))");
  _EquType1 b(0, P("E"), Symbol::codePseudoUnify, 0, P(""));
  EXPECT_TRUE(b.run(r));
  // Unifying with the whole register stores a copy of X0 as it was before the equation, not a
  // structure that contains itself.
  EXPECT_EQ(str(r[0]), "((A 1) (D ((C 2))) (E ((A 1) (D ((C 2))))))");
  // A register beyond the set fails.
  _EquType1 c(0, P("A"), Symbol::codePseudoUnify, 7, P(""));
  EXPECT_FALSE(c.run(r));
}

TEST(Equations, ValueOperators) {
  // Rows run (X1 lp) op value. They show that unify narrows a disjunction to the value, constrain
  // needs the path to be present and never changes it, and assign through "NUM A" replaces the
  // atom SG with a structure. Push onto an atom fails.
  struct Case {
    const char* x1;
    const char* lp;
    Op op;
    const char* value;
    bool result;
    const char* after;
  } cases[] = {
      {"((NUM SG))", "NUM", Symbol::codePseudoUnify, "(*OR* SG PL)", true,
       "((NUM SG))"},
      {"((NUM (*OR* SG PL)))", "NUM", Symbol::codePseudoUnify, "PL", true,
       "((NUM PL))"},
      {"((NUM SG))", "NUM", Symbol::codePseudoUnify, "PL", false,
       "((NUM SG))"},
      {"((A 1))", "NUM", Symbol::codePseudoUnify, "PL", true,
       "((A 1) (NUM PL))"},
      {"((NUM (*OR* SG PL)))", "NUM", Symbol::codeConstrain, "SG", true,
       "((NUM (*OR* SG PL)))"},
      {"((A 1))", "NUM", Symbol::codeConstrain, "SG", false, "((A 1))"},
      {"((NUM SG))", "NUM", Symbol::codeConstrainNoFilter, "(*NOT* PL)", true,
       "((NUM SG))"},
      {"((NUM SG))", "NUM", Symbol::codeTest, "SG", true, "((NUM SG))"},
      {"((NUM SG))", "NUM", Symbol::codeTestNoFilter, "PL", false,
       "((NUM SG))"},
      {"((NUM (*OR* SG PL)))", "NUM", Symbol::codeIso, "(*OR* PL SG)", true,
       "((NUM (*OR* SG PL)))"},
      {"((NUM (*OR* SG PL)))", "NUM", Symbol::codeIsoNoFilter, "SG", false,
       "((NUM (*OR* SG PL)))"},
      {"((NUM SG))", "NUM", Symbol::codeAssign, "PL", true, "((NUM PL))"},
      {"((NUM SG))", "NUM A", Symbol::codeAssign, "PL", true,
       "((NUM ((A PL))))"},
      {"((NUM SG))", "NUM", Symbol::codePush, "PL", false, "((NUM SG))"},
      // a disjunctive register: the walk distributes
      {"(*OR* ((NUM SG)) ((NUM PL)))", "NUM", Symbol::codePseudoUnify, "PL",
       true, "((NUM PL))"},
      {"(*OR* ((NUM SG)) ((NUM PL)))", "NUM", Symbol::codeConstrainNoFilter,
       "PL", true, "(*OR* ((NUM SG)) ((NUM PL)))"},
      // a stacked register: every element must agree
      {"(*MULTIPLE* ((NUM SG)) ((NUM PL)))", "NUM", Symbol::codeConstrainNoFilter,
       "SG", false, "(*MULTIPLE* ((NUM SG)) ((NUM PL)))"},
      {"(*MULTIPLE* ((NUM SG)) ((K 1)))", "NUM", Symbol::codePseudoUnify,
       "SG", true, "(*MULTIPLE* ((NUM SG)) ((K 1) (NUM SG)))"},
  };
  for (const Case& c : cases) {
    // X0 is left empty so that register index 1, not 0, is the one looked up.
    FSRegisters r = regs({"", c.x1});
    _EquType2 e(1, P(c.lp), c.op, V(c.value));
    EXPECT_EQ(e.run(r), c.result) << printedEq(e) << " on " << c.x1;
    EXPECT_EQ(str(r[1]), c.after) << printedEq(e) << " on " << c.x1;
  }
}

TEST(Equations, KeywordChecks) {
  // Rows run (X1 lp) keyword. The number checks fail on a missing path, as NOT-NUMBER shows.
  // Remove with an empty path empties the register, and DEFINED on a disjunctive register keeps
  // only the alternatives where the path exists.
  struct Case {
    const char* x1;
    const char* lp;
    Op keyword;
    bool result;
    const char* after;
  } cases[] = {
      {"((CASE NOM))", "CASE", Symbol::codeDefined, true, "((CASE NOM))"},
      {"((A 1))", "CASE", Symbol::codeDefined, false, "((A 1))"},
      {"((A 1))", "A B", Symbol::codeDefined, false, "((A 1))"},
      {"((A 1))", "CASE", Symbol::codeUndefined, true, "((A 1))"},
      {"((A 1))", "A B", Symbol::codeUndefined, true, "((A 1))"},
      {"((CASE NOM))", "CASE", Symbol::codeUndefined, false, "((CASE NOM))"},
      {"((N 12))", "N", Symbol::codeNumber, true, "((N 12))"},
      {"((N 1.5))", "N", Symbol::codeInteger, false, "((N 1.5))"},
      {"((N 0))", "N", Symbol::codePositive, false, "((N 0))"},
      {"((N X))", "N", Symbol::codeNotNumber, true, "((N X))"},
      {"((N 12))", "N", Symbol::codeNotNumber, false, "((N 12))"},
      {"((N 1.5))", "N", Symbol::codeNotInteger, true, "((N 1.5))"},
      {"((N -2))", "N", Symbol::codeNotPositive, true, "((N -2))"},
      {"((A 1))", "N", Symbol::codeNotNumber, false, "((A 1))"},
      {"((A 1) (B 2))", "B", Symbol::codeRemove, true, "((A 1))"},
      {"((A 1))", "", Symbol::codeRemove, true, "()"},
      {"(*OR* ((CASE NOM)) ((A 1)))", "CASE", Symbol::codeDefined, true,
       "((CASE NOM))"},
  };
  for (const Case& c : cases) {
    FSRegisters r = regs({"", c.x1});
    _EquType3 e(1, P(c.lp), c.keyword);
    EXPECT_EQ(e.run(r), c.result) << printedEq(e) << " on " << c.x1;
    EXPECT_EQ(str(r[1]), c.after) << printedEq(e) << " on " << c.x1;
  }
}

TEST(Equations, EmptyRegisterRule) {
  struct Case {
    // Each equation is held through a shared_ptr to _Equation, so one table mixes value and
    // keyword equations and runs and prints them through that type.
    std::shared_ptr<_Equation> eq;
    bool result;
    const char* after;
  } cases[] = {
      {std::make_shared<_EquType2>(3, P("A"), Symbol::codePseudoUnify, V("B")),
       true, "((A B))"},
      {std::make_shared<_EquType2>(3, P(""), Symbol::codePseudoUnify, V("B")),
       true, "B"},
      {std::make_shared<_EquType2>(3, P("A"), Symbol::codeConstrain, V("B")),
       false, "()"},
      {std::make_shared<_EquType2>(3, P("A"), Symbol::codeConstrainNoFilter,
                                   V("B")),
       false, "()"},
      {std::make_shared<_EquType2>(3, P("A"), Symbol::codeAssign, V("B")),
       true, "((A B))"},
      {std::make_shared<_EquType3>(3, P(""), Symbol::codeDefined), false,
       "()"},
      {std::make_shared<_EquType3>(3, P("A"), Symbol::codeUndefined), true,
       "()"},
      {std::make_shared<_EquType3>(3, P(""), Symbol::codeUndefined), true,
       "()"},
      {std::make_shared<_EquType3>(3, P("A"), Symbol::codeNumber), false,
       "()"},
  };
  for (const Case& c : cases) {
    // Every case uses X3 of four empty registers. Unify and assign build the path there, and an
    // empty path sets the register to the bare atom B. Constrain, DEFINED and NUMBER fail on the
    // empty register, and UNDEFINED holds.
    FSRegisters r = regs({"", "", "", ""});
    EXPECT_EQ(c.eq->run(r), c.result) << printedEq(*c.eq);
    EXPECT_EQ(str(r[3]), c.after) << printedEq(*c.eq);
  }
  FSRegisters r = regs({"", "((A 1))"});
  _EquType3 rm(1, P(""), Symbol::codeRemove);
  EXPECT_TRUE(rm.run(r));
  EXPECT_TRUE(r[1].isEmpty());
}

TEST(Equations, LiteralFStructure) {
  FSRegisters r = regs({"((SUBJ ((PERS 3))))"});
  // A literal assign replaces the whole value at SUBJ, so PERS 3 is lost. The failed unify below
  // leaves it as set here.
  _EquType5 e(0, P("SUBJ"), Symbol::codeAssign, F("((NUM SG) (PERS 1))"));
  EXPECT_TRUE(e.run(r));
  EXPECT_EQ(str(r[0]), "((SUBJ ((NUM SG) (PERS 1))))");
  _EquType5 u(0, P("SUBJ"), Symbol::codePseudoUnify, F("((NUM PL))"));
  EXPECT_FALSE(u.run(r));
  _EquType5 p(0, P("SUBJ"), Symbol::codePush, F("((NUM PL))"));
  EXPECT_TRUE(p.run(r));
  EXPECT_EQ(str(r[0]),
            "((SUBJ (*MULTIPLE* ((NUM PL)) ((NUM SG) (PERS 1)))))");
}

TEST(Equations, PrintedForms) {
  // The operator spellings are "=" for pseudo-unify, "=i'" for iso without filter and "=c" for
  // constrain. A keyword prints with stars, a literal after "<=" and a quote.
  EXPECT_EQ(printedEq(_EquType1(0, P("SUBJ"), Symbol::codePseudoUnify, 1,
                                P(""))),
            "(X0 SUBJ) = X1");
  EXPECT_EQ(printedEq(_EquType1(1, P("AGR NUM"), Symbol::codeIsoNoFilter, 2,
                                P("AGR"))),
            "(X1 AGR NUM) =i' (X2 AGR)");
  EXPECT_EQ(printedEq(_EquType2(1, P("NUM"), Symbol::codePseudoUnify, V("SG"))),
            "(X1 NUM) = SG");
  EXPECT_EQ(printedEq(_EquType2(1, P("NUM"), Symbol::codeConstrain,
                                V("(*OR* SG PL)"))),
            "(X1 NUM) =c (*OR* SG PL)");
  EXPECT_EQ(printedEq(_EquType3(1, P("CASE"), Symbol::codeDefined)),
            "(X1 CASE) = *DEFINED*");
  bool saved = FStruc::indentPrint;
  FStruc::indentPrint = true;
  EXPECT_EQ(printedEq(_EquType5(0, P("A"), Symbol::codeAssign,
                                F("((NUM SG) (AGR ((PERS 3))))"))),
            "(X0 A) <= '((NUM SG) (AGR ((PERS 3))))");
  // Printing a literal leaves indentPrint as it found it, and the literal stays on one line even
  // with the flag on.
  EXPECT_TRUE(FStruc::indentPrint);
  FStruc::indentPrint = saved;
}

TEST(Blocks, LeafRegistersAndJoining) {
  EBlockMain a(0, P("A"), 2, P(""), Symbol::codePseudoUnify);
  // maxRegister is the highest register that is named, and modified lists the registers the
  // equation may change. Unify changes only its left register, pop changes both sides,
  // constrain-no-filter changes none, and a keyword check on X4 counts X4.
  EXPECT_EQ(a.maxRegister, 2u);
  EXPECT_EQ(a.modified, (FSRegisters::FSIdxSet{0}));
  EBlockMain b(3, P("A"), 1, P(""), Symbol::codePop);
  EXPECT_EQ(b.modified, (FSRegisters::FSIdxSet{1, 3}));
  EBlockMain c(1, P("A"), V("X"), Symbol::codeConstrainNoFilter);
  EXPECT_TRUE(c.modified.empty());
  EBlockMain k(4, P("A"), Symbol::codeDefined);
  EXPECT_EQ(k.modified, (FSRegisters::FSIdxSet{4}));

  EBlockMain seq;
  seq.addBlock(new EBlockMain(0, P("A"), 2, P(""), Symbol::codeRemoveAssign));
  seq.addBlock(new EBlockMain(5, P("A"), V("X"), Symbol::codeTestNoFilter));
  // A sequence takes the largest maxRegister of its children and the union of their modified sets:
  // X5 is only tested, so only 0 and 2 are listed.
  EXPECT_EQ(seq.maxRegister, 5u);
  EXPECT_EQ(seq.modified, (FSRegisters::FSIdxSet{0, 2}));
  // Adding a child to a leaf drops its equation.
  EBlockMain* leaf = new EBlockMain(7, P("A"), V("X"), Symbol::codeAssign);
  leaf->addBlock(new EBlockMain(1, P("A"), V("X"), Symbol::codeAssign));
  EXPECT_EQ(leaf->equation, nullptr);
  // Register 7 from the dropped equation no longer counts; the values come from the child alone.
  EXPECT_EQ(leaf->maxRegister, 1u);
  EXPECT_EQ(leaf->modified, (FSRegisters::FSIdxSet{1}));
  seq.addBlock(leaf);
  seq.clearBlocks();
  // clearBlocks also resets the joined values, and a block without children runs true and prints
  // as "()".
  EXPECT_EQ(seq.maxRegister, 0u);
  EXPECT_TRUE(seq.modified.empty());
  FSRegisters r = regs({"((A 1))"});
  EXPECT_TRUE(seq.run(r));
  EBlockMain empty;
  EXPECT_TRUE(empty.run(r));
  EXPECT_EQ(printed(empty), "()");
}

namespace {

// Wraps leaves in a sequence, the form each alternative or case branch takes in these tests.
EBlockMain* alt(std::initializer_list<_EBlockBase*> leaves) {
  EBlockMain* s = new EBlockMain;
  for (_EBlockBase* l : leaves) s->addBlock(l);
  return s;
}

// A leaf block holding one value equation; pseudo-unify is the default operator.
EBlockMain* setv(unsigned reg, const char* path, const char* value,
                 Op op = Symbol::codePseudoUnify) {
  return new EBlockMain(reg, P(path), V(value), op);
}

}  // namespace

TEST(Blocks, OrMergesAlternatives) {
  EBlockOr orb;
  orb.addBlock(alt({setv(1, "NUM", "SG")}));
  orb.addBlock(alt({setv(1, "NUM", "PL")}));
  FSRegisters r = regs({"((CAT S))", "((PERS 3))"});
  // Both alternatives hold, so X1 becomes an *OR* of the two results, while X0, which neither
  // alternative changes, is kept as it was.
  EXPECT_TRUE(orb.run(r));
  EXPECT_EQ(str(r[1]), "(*OR* ((PERS 3) (NUM SG)) ((PERS 3) (NUM PL)))");
  EXPECT_EQ(str(r[0]), "((CAT S))");

  // Register-touching alternatives all fail, a register-free one holds.
  EBlockOr o2;
  o2.addBlock(alt({setv(1, "NUM", "SG")}));
  o2.addBlock(alt({setv(0, "CAT", "S", Symbol::codeConstrainNoFilter)}));
  FSRegisters r2 = regs({"((CAT S))", "((NUM PL))"});
  // The NUM SG alternative fails on NUM PL. The other changes no register, so X1 stays as given
  // and the block still succeeds.
  EXPECT_TRUE(o2.run(r2));
  EXPECT_EQ(str(r2[1]), "((NUM PL))");

  // A failing alternative contributes nothing.
  EBlockOr o3;
  o3.addBlock(alt({setv(1, "NUM", "SG")}));
  o3.addBlock(alt({setv(1, "NUM", "PL"), setv(0, "CAT", "NP")}));
  o3.addBlock(alt({setv(0, "CAT", "S", Symbol::codeConstrainNoFilter)}));
  FSRegisters r3 = regs({"((CAT S))", ""});
  // The second alternative fails on CAT, so only the first one's X1 is kept, and as a single
  // structure, with no *OR* around it.
  EXPECT_TRUE(o3.run(r3));
  EXPECT_EQ(str(r3[1]), "((NUM SG))");
  EXPECT_EQ(str(r3[0]), "((CAT S))");

  // Alternatives that disagree on whether a register is atomic: fail, and
  // nothing changes.
  EBlockOr o4;
  o4.addBlock(alt({setv(2, "", "ATOM")}));
  o4.addBlock(alt({setv(2, "F", "X")}));
  FSRegisters r4 = regs({"", "", ""});
  EXPECT_FALSE(o4.run(r4));
  EXPECT_TRUE(r4[2].isEmpty());

  // No alternative holds.
  EBlockOr o5;
  o5.addBlock(alt({setv(1, "NUM", "DU")}));
  FSRegisters r5 = regs({"", "((NUM SG))"});
  EXPECT_FALSE(o5.run(r5));
  EXPECT_EQ(str(r5[1]), "((NUM SG))");
  EBlockOr none;
  EXPECT_TRUE(none.run(r5));
}

TEST(Blocks, EorRestoresFailedAlternatives) {
  EBlockEor eor;
  // The first alternative changes X1 and then fails.
  eor.addBlock(alt({setv(1, "A", "1"), setv(1, "NUM", "DU")}));
  eor.addBlock(alt({setv(1, "B", "2")}));
  FSRegisters r = regs({"", "((NUM SG))"});
  EXPECT_TRUE(eor.run(r));
  EXPECT_EQ(str(r[1]), "((NUM SG) (B 2))");

  EBlockEor all;
  all.addBlock(alt({setv(1, "NUM", "DU")}));
  all.addBlock(alt({setv(1, "NUM", "PL")}));
  FSRegisters r2 = regs({"", "((NUM SG))"});
  EXPECT_FALSE(all.run(r2));
  EXPECT_EQ(str(r2[1]), "((NUM SG))");

  EBlockEor free;
  free.addBlock(alt({setv(1, "NUM", "SG", Symbol::codeConstrainNoFilter)}));
  free.addBlock(alt({setv(1, "B", "2")}));
  FSRegisters r3 = regs({"", "((NUM SG))"});
  // The first alternative holds without changes, so the second one is never run and B is not
  // added.
  EXPECT_TRUE(free.run(r3));
  EXPECT_EQ(str(r3[1]), "((NUM SG))");
}

TEST(Blocks, CaseChoosesTheFirstMatchingBranch) {
  EBlockCase c(0, P("TENSE"));
  // The branch value is matched against (X0 TENSE). PRES matches only through the disjunction of
  // the second branch, and PAST takes the first branch even though the second would also match.
  // maxRegister and modified come from the branches, as X1 is the only register changed.
  c.addCase(V("PAST"), alt({setv(1, "FORM", "ED")}));
  c.addCase(V("(*OR* PAST PRES)"), alt({setv(1, "FORM", "S")}));
  EXPECT_EQ(c.maxRegister, 1u);
  EXPECT_EQ(c.modified, (FSRegisters::FSIdxSet{1}));
  FSRegisters r = regs({"((TENSE PRES))", ""});
  EXPECT_TRUE(c.run(r));
  EXPECT_EQ(str(r[1]), "((FORM S))");
  FSRegisters past = regs({"((TENSE PAST))", ""});
  EXPECT_TRUE(c.run(past));
  EXPECT_EQ(str(past[1]), "((FORM ED))");
  FSRegisters fut = regs({"((TENSE FUT))", ""});
  EXPECT_FALSE(c.run(fut));
  FSRegisters empty = regs({"", ""});
  // An empty register matches no branch, so the block fails, as FUT does.
  EXPECT_FALSE(c.run(empty));
  // A failing first matching branch fails the block.
  FSRegisters busy = regs({"((TENSE PAST))", "((FORM X))"});
  EXPECT_FALSE(c.run(busy));
}

TEST(Blocks, PrintedForms) {
  EBlockMain seq;
  seq.addBlock(setv(0, "CAT", "S"));
  EBlockOr* o = new EBlockOr;
  o->addBlock(alt({setv(1, "NUM", "SG")}));
  o->addBlock(alt({setv(1, "NUM", "PL")}));
  seq.addBlock(o);
  // A sequence prints its children one to a line, aligned one column inside its parenthesis; *OR*
  // and *EOR* align each further alternative under the first.
  EXPECT_EQ(printed(seq),
            "(((X0 CAT) = S)\n"
            " (*OR* (((X1 NUM) = SG))\n"
            "       (((X1 NUM) = PL))))");
  EBlockEor e;
  e.addBlock(alt({setv(1, "A", "1"), setv(1, "B", "2")}));
  e.addBlock(alt({setv(1, "C", "3")}));
  EXPECT_EQ(printed(e),
            "(*EOR* (((X1 A) = 1)\n"
            "        ((X1 B) = 2))\n"
            "       (((X1 C) = 3)))");
  EBlockCase c(0, P("TENSE"));
  c.addCase(V("PAST"), alt({setv(1, "FORM", "ED"), setv(1, "X", "Y")}));
  c.addCase(V("PRES"), alt({setv(1, "FORM", "S")}));
  // A case prints its register path on the header line and each branch on its own line, indented
  // four spaces and led by its value.
  EXPECT_EQ(printed(c),
            "(*CASE* (X0 TENSE)\n"
            "    (PAST (((X1 FORM) = ED)\n"
            "         ((X1 X) = Y)))\n"
            "    (PRES (((X1 FORM) = S))))");
}

TEST(Blocks, TraceLines) {
  std::ostringstream out;
  // These fields are static and shared by all blocks: where trace lines go, whether to write them,
  // and how many leading spaces each line gets.
  _EBlockBase::outPtr = &out;
  _EBlockBase::tracingFlag = true;
  _EBlockBase::iLevel = 3;
  EBlockMain seq;
  seq.addBlock(setv(1, "NUM", "SG"));
  EBlockEor* e = new EBlockEor;
  e->addBlock(alt({setv(1, "NUM", "PL")}));
  e->addBlock(alt({setv(1, "PERS", "3")}));
  seq.addBlock(e);
  FSRegisters r = regs({"", ""});
  EXPECT_TRUE(seq.run(r));
  // Reset before checking the output, so later tests neither trace nor write to this local stream.
  _EBlockBase::tracingFlag = false;
  _EBlockBase::iLevel = 0;
  _EBlockBase::outPtr = nullptr;
  // Each leaf run gives one line: the equation, then T or NIL. The *EOR* line for PL shows NIL
  // because X1 already holds NUM SG, and then its second alternative runs.
  EXPECT_EQ(out.str(),
            "   Run '(X1 NUM) = SG' : T\n"
            "   Run '(X1 NUM) = PL' : NIL\n"
            "   Run '(X1 PERS) = 3' : T\n");
}

TEST(GrammarStore, RulesTrieAndOrder) {
  Grammar g;
  Symbol S("S"), NP("NP"), VP("VP");
  auto nt = [](const Symbol& s) { return RLiteral(s, true); };
  auto w = [](const char* s) { return RLiteral(Symbol(s), false); };
  // addRule returns the new rule's body for its block and its lexical flag; duplicate rules are
  // kept as separate entries.
  RuleBody& b1 = g.addRule(S, {nt(NP), nt(VP), w("R")});
  b1.block.addBlock(setv(0, "CAT", "S"));
  g.addRule(NP, {w("THE"), nt(Symbol("N"))});
  RuleBody& b2 = g.addRule(S, {nt(NP), nt(VP), w("T")});
  b2.lexical = true;
  g.addRule(S, {nt(NP), nt(VP)});
  g.addRule(S, {nt(NP), nt(VP)});

  auto e = g.index.find(S);
  ASSERT_NE(e, g.index.end());
  std::vector<std::string> rhss;
  // The index gives a first and a last rule for each left side, with last included, so the loop
  // checks for the end after handling each rule rather than before.
  for (auto r = e->second.first;; ++r) {
    std::ostringstream os;
    os << r->readRHS();
    rhss.push_back(os.str());
    if (r == e->second.last) break;
  }
  EXPECT_EQ(rhss, (std::vector<std::string>{"<NP> <VP> R", "<NP> <VP> T",
                                            "<NP> <VP>", "<NP> <VP>"}));
  // Shared prefixes share trie nodes.
  auto first = e->second.first;
  auto second = std::next(first);
  // The first two S rules end in nodes with a common parent, <NP> <VP>, and that node is itself
  // the end node of the third rule.
  EXPECT_EQ(first->trieNode->parent, second->trieNode->parent);
  EXPECT_EQ(std::next(second)->trieNode, first->trieNode->parent);
  // Five rules, counting the duplicate, which adds no trie node.
  EXPECT_EQ(g.rules.size(), 5u);
  EXPECT_EQ(g.trie.count, 7);

  std::ostringstream os;
  os << g;
  // A lexical rule prints with "-->", any other with "==>". The S rules print together ahead of
  // the NP rule, though it was added between them.
  EXPECT_EQ(os.str(),
            "(<S> ==> (<NP> <VP> R)\n"
            "  (((X0 CAT) = S)))\n"
            "\n"
            "(<S> --> (<NP> <VP> T)\n"
            "  ())\n"
            "\n"
            "(<S> ==> (<NP> <VP>)\n"
            "  ())\n"
            "\n"
            "(<S> ==> (<NP> <VP>)\n"
            "  ())\n"
            "\n"
            "(<NP> ==> (THE <N>)\n"
            "  ())");
  Grammar empty;
  std::ostringstream eo;
  eo << empty;
  EXPECT_EQ(eo.str(), "");
  // An empty grammar prints nothing and starts from START.
  EXPECT_EQ(empty.startSymbol, Symbol("START"));
}

TEST(GrammarStore, LiteralsPrintAndOrder) {
  std::ostringstream os;
  os << RLiteral(Symbol("a b"), true) << ' ' << RLiteral(Symbol(""), false)
     << ' ' << RLiteral(symWildcard, false);
  // A category prints in angle brackets, a name with a space or an empty name is quoted, and the
  // wildcard prints as %.
  EXPECT_EQ(os.str(), "<\"a b\"> \"\" %");
  RLiteral word(Symbol("X"), false), cat(Symbol("X"), true);
  // Given the same symbol, a word orders before a category, and the two never compare equal.
  EXPECT_TRUE(word < cat);
  EXPECT_FALSE(cat < word);
  EXPECT_FALSE(word == cat);
}
