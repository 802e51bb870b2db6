/*
 * Tests the generator by building small grammars in code and checking the sentence it emits and,
 * at raised verbosity, its trace text. The helpers turn item strings into right-hand sides and
 * wrap equations as leaf blocks added to a rule's block. A Generator then runs with its trace and
 * the blocks' static output stream both pointed at one string stream. The cases cover lexical
 * spacing, wildcards, backtracking, fork mode over disjunctions, the depth limit, the trace
 * levels, and a failed rule's edits to registers not reaching the next rule.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "gen/gen.h"
#include "kernel_text.h"

using namespace UKernel;
using Gen::Generator;
using testutil::F;
using testutil::P;
using testutil::V;

namespace {

// Items: "<X>" a category, "%" the wildcard, anything else a word.
RuleBody& rule(Grammar& g, const char* lhs,
               std::initializer_list<const char*> items, bool lexical = false) {
  Toolbox::RHS<RLiteral> rhs;
  for (const char* it : items) {
    std::string s(it);
    // A category needs at least one character between the brackets: "<>" has size 2 and so becomes
    // a word.
    if (s.size() > 2 && s.front() == '<' && s.back() == '>') {
      // The true flag marks a category; the brackets are stripped, so "<NP>" yields the symbol NP.
      rhs.push_back(RLiteral(Symbol(s.substr(1, s.size() - 2)), true));
    } else if (s == "%") {
      rhs.push_back(RLiteral(symWildcard, false));
    } else {
      rhs.push_back(RLiteral(Symbol(s), false));
    }
  }
  RuleBody& b = g.addRule(Symbol(lhs), rhs);
  // A lexical rule joins its tokens without spaces, as DO and G give DOG in the spacing test.
  b.lexical = lexical;
  return b;
}

// Leaf blocks.
_EBlockBase* pass(unsigned from, unsigned to) {  // Xto = Xfrom
  // Empty paths on both sides unify whole registers, so pass(0, 1) hands the rule's own
  // f-structure to its first item.
  return new EBlockMain(to, Path(), from, Path(), Symbol::codePseudoUnify);
}
_EBlockBase* check(unsigned reg, const char* path, const char* value) {
  // The no-filter constraint, shown as =c' in the showEq trace: the rule fails when (Xreg path)
  // does not hold the value.
  return new EBlockMain(reg, P(path), V(value), Symbol::codeConstrainNoFilter);
}
_EBlockBase* setv(unsigned reg, const char* path, const char* value) {
  return new EBlockMain(reg, P(path), V(value), Symbol::codePseudoUnify);
}

struct GenRun {
  bool ok;
  std::string out;
  std::string trace;
};

// A negative level runs without tracing; any other level is cast to a Generator::Verbosity such as
// showRule, showFS or showEq.
GenRun generate(Grammar& g, const FStruc& fs, int level = -1, int fork = 1,
             int maxDepth = 500) {
  std::ostringstream trace;
  // Blocks write through the static outPtr, so it is pointed at the generator's trace stream to
  // collect both in one string.
  _EBlockBase::outPtr = &trace;
  Generator gen(&g, &trace, fork, maxDepth);
  GenRun r;
  if (level < 0) {
    r.ok = gen.run(fs, r.out);
  } else {
    r.ok = gen.runTracing(fs, r.out, static_cast<Generator::Verbosity>(level));
  }
  r.trace = trace.str();
  // The stream is local and dies on return, so the static pointer is cleared to keep later code
  // from writing to it.
  _EBlockBase::outPtr = nullptr;
  // Every run, traced or not, must leave the static tracing flag off.
  EXPECT_FALSE(_EBlockBase::tracingFlag);
  return r;
}

}  // namespace

TEST(Generator, SpacingOfLexicalAndNonLexicalRules) {
  Grammar g;
  rule(g, "START", {"<NP>", "<VP>"});
  rule(g, "NP", {"THE", "<N>"});
  rule(g, "VP", {"BARKS"});
  rule(g, "N", {"DO", "G"}, true);
  GenRun r = generate(g, F("((CAT S))"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "THE DOG BARKS");
  EXPECT_EQ(r.trace, "");
}

TEST(Generator, WildcardEmitsTheValueOrNil) {
  Grammar g;
  // pass copies X0 into X1, the f-structure of <W>; the trailing % at X2 gets no value and prints
  // NIL.
  rule(g, "START", {"<W>", "%"}).block.addBlock(pass(0, 1));
  RuleBody& w = rule(g, "W", {"%", "!"}, true);
  // Inside W, X1 belongs to the wildcard, so its VALUE HELLO is emitted and joined to ! because W
  // is lexical.
  w.block.addBlock(setv(1, "VALUE", "HELLO"));
  GenRun r = generate(g, F("((A 1))"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "HELLO! NIL");
}

TEST(Generator, BacktrackingDiscardsCompletedSiblings) {
  Grammar g;
  // The first rule's second item fails after the first item generated.
  rule(g, "START", {"<A>", "<B>"});
  rule(g, "START", {"<A>", "C"}).block.addBlock(check(0, "K", "2"));
  rule(g, "START", {"<A>", "D"});
  rule(g, "A", {"A1"});
  rule(g, "A", {"A2"});
  rule(g, "B", {"B1"}).block.addBlock(check(0, "K", "1"));
  // K is 3, so B1's check on K 1 fails after A1 was generated; the second START rule fails on K 2,
  // and the third gives A1 D, the earlier A1 being dropped.
  GenRun r = generate(g, F("((K 3))"), Generator::showRule);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "A1 D");
  EXPECT_EQ(r.trace,
            "[1] Call '<START> ==> (<A> <B>)' : Succeeded.\n"
            "  [2] Call '<A> ==> (A1)' : Succeeded.\n"
            "    [3] Generate a token 'A1' without a following space.\n"
            "  [2] Call '<B> ==> (B1)' : Failed.\n"
            "[1] Backtracked to '<START> ==> (<A> <B>)'.\n"
            "[1] Call '<START> ==> (<A> C)' : Failed.\n"
            "[1] Call '<START> ==> (<A> D)' : Succeeded.\n"
            "  [2] Call '<A> ==> (A1)' : Succeeded.\n"
            "    [3] Generate a token 'A1' without a following space.\n"
            "  [2] Generate a token 'D' without a following space.\n");
}

TEST(Generator, FailingStartLeavesNoOutput) {
  Grammar g;
  // X is emitted before <NONE>, which has no rule; after the backtrack out must not keep X.
  rule(g, "START", {"X", "<NONE>"});
  GenRun r = generate(g, F("((A 1))"), Generator::showRule);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.trace,
            "[1] Call '<START> ==> (X <NONE>)' : Succeeded.\n"
            "  [2] Generate a token 'X' with a following space.\n"
            "[1] Backtracked to '<START> ==> (X <NONE>)'.\n");
  Grammar none;
  GenRun n = generate(none, F("((A 1))"), Generator::showRule);
  EXPECT_FALSE(n.ok);
  EXPECT_EQ(n.trace, "");
}

TEST(Generator, ForkModeTriesEachLeafAlternative) {
  Grammar g;
  rule(g, "START", {"<S>"}).block.addBlock(
      new EBlockMain(1, Path(), 0, P("F"), Symbol::codePseudoUnify));
  rule(g, "S", {"ONE"}).block.addBlock(check(0, "A", "1"));
  rule(g, "S", {"TWO"}).block.addBlock(check(0, "A", "2"));
  rule(g, "S", {"THREE"}).block.addBlock(check(0, "A", "3"));
  // The leaves in order are ((A 3)), ((A 9)), ((A 2)); with fork on, each leaf is tried against
  // ONE, TWO and THREE in turn, and the first leaf already satisfies THREE.
  FStruc fs = F("((F (*OR* (*OR* ((A 3)) ((A 9))) ((A 2)))))");
  GenRun r = generate(g, fs, Generator::showRule);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "THREE");
  // In plain mode the disjunction is copied whole: "=c'" passes when any
  // alternative passes, so the first rule's check on A 1 fails and TWO
  // (present in an alternative) is taken.
  GenRun p = generate(g, fs, Generator::showRule, 0);
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.out, "TWO");

  FStruc second = F("((F (*OR* ((A 9)) ((A 2)))))");
  GenRun s = generate(g, second, Generator::showRule);
  EXPECT_EQ(s.out, "TWO");
  // The leaf ((A 9)) fails all three rules before ((A 2)) fails ONE and passes TWO.
  EXPECT_EQ(s.trace,
            "[1] Call '<START> ==> (<S>)' : Succeeded.\n"
            "  [2] Fork Call '<S> ==> (ONE)' : Failed.\n"
            "  [2] Fork Call '<S> ==> (TWO)' : Failed.\n"
            "  [2] Fork Call '<S> ==> (THREE)' : Failed.\n"
            "  [2] Fork Call '<S> ==> (ONE)' : Failed.\n"
            "  [2] Fork Call '<S> ==> (TWO)' : Succeeded.\n"
            "    [3] Generate a token 'TWO' without a following space.\n");
}

TEST(Generator, DepthLimit) {
  Grammar g;
  rule(g, "START", {"<START>"});
  GenRun r = generate(g, F("((A 1))"), Generator::showRule);
  EXPECT_FALSE(r.ok);
  // Searching backward from size()-2 skips the final newline and finds the start of the last
  // entry; with maxDepth 500 the deepest traced call is level 499.
  std::string last = r.trace.substr(r.trace.rfind("[", r.trace.size() - 2));
  EXPECT_EQ(last, "[499] Call '<START> ==> (<START>)' : Succeeded.\n");
  GenRun tiny = generate(g, F("((A 1))"), -1, 1, 1);
  EXPECT_FALSE(tiny.ok);
  // A run after a stopped one starts afresh.
  Grammar ok;
  rule(ok, "START", {"W"});
  GenRun fine = generate(ok, F("((A 1))"), -1, 1, 2);
  EXPECT_FALSE(fine.ok);  // the one expansion reaches the limit of 2
  // One more level lets the single START expansion and its token through.
  GenRun fine3 = generate(ok, F("((A 1))"), -1, 1, 3);
  EXPECT_TRUE(fine3.ok);
  EXPECT_EQ(fine3.out, "W");
}

TEST(Generator, TraceAtShowFS) {
  Grammar g;
  rule(g, "START", {"<S>"}).block.addBlock(pass(0, 1));
  rule(g, "S", {"NO"}).block.addBlock(check(0, "A", "2"));
  rule(g, "S", {"YES", "%"});
  // indentPrint is global, so it is saved and restored so that other tests print as before.
  bool saved = FStruc::indentPrint;
  FStruc::indentPrint = true;
  // At showFS each call prints its registers before and after its block, then the outcome; the
  // wildcard's X2 prints as () and emits NIL.
  GenRun r = generate(g, F("((A 1))"), Generator::showFS);
  FStruc::indentPrint = saved;
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "YES NIL");
  EXPECT_EQ(r.trace,
            "[1] Call '<START> ==> (<S>)' : \n"
            "  X0: ((A 1))\n"
            "  ---\n"
            "  X0: ((A 1))\n"
            "  X1: ((A 1))\n"
            "  -> Succeeded.\n"
            "\n"
            "  [2] Call '<S> ==> (NO)' : \n"
            "    X0: ((A 1))\n"
            "    ---\n"
            "    X0: ((A 1))\n"
            "    -> Failed.\n"
            "\n"
            "  [2] Call '<S> ==> (YES %)' : \n"
            "    X0: ((A 1))\n"
            "    ---\n"
            "    X0: ((A 1))\n"
            "    X2: ()\n"
            "    -> Succeeded.\n"
            "\n"
            "    [3] Generate a token 'YES' with a following space.\n"
            "\n"
            "    [3] Generate a token 'NIL' without a following space.\n"
            "\n");
}

TEST(Generator, TraceAtShowEq) {
  Grammar g;
  RuleBody& start = rule(g, "START", {"<S>"});
  start.block.addBlock(pass(0, 1));
  rule(g, "S", {"NO"}).block.addBlock(check(0, "A", "2"));
  rule(g, "S", {"YES"});
  bool saved = FStruc::indentPrint;
  FStruc::indentPrint = true;
  // At showEq each equation's text and result, T or NIL, appear between the --- lines; the YES
  // rule has no equations, so its two --- lines are adjacent.
  GenRun r = generate(g, F("((A 1) (B ((C 2))))"), Generator::showEq);
  FStruc::indentPrint = saved;
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.trace,
            "[1] Call '<START> ==> (<S>)' : \n"
            "  X0: ((A 1)\n"
            "       (B\n"
            "        ((C 2))))\n"
            "  ---\n"
            "  Run 'X1 = X0' : T\n"
            "  ---\n"
            "  X0: ((A 1)\n"
            "       (B\n"
            "        ((C 2))))\n"
            "  X1: ((A 1)\n"
            "       (B\n"
            "        ((C 2))))\n"
            "  -> Succeeded.\n"
            "\n"
            "  [2] Call '<S> ==> (NO)' : \n"
            "    X0: ((A 1)\n"
            "         (B\n"
            "          ((C 2))))\n"
            "    ---\n"
            "    Run '(X0 A) =c' 2' : NIL\n"
            "    ---\n"
            "    X0: ((A 1)\n"
            "         (B\n"
            "          ((C 2))))\n"
            "    -> Failed.\n"
            "\n"
            "  [2] Call '<S> ==> (YES)' : \n"
            "    X0: ((A 1)\n"
            "         (B\n"
            "          ((C 2))))\n"
            "    ---\n"
            "    ---\n"
            "    X0: ((A 1)\n"
            "         (B\n"
            "          ((C 2))))\n"
            "    -> Succeeded.\n"
            "\n"
            "    [3] Generate a token 'YES' without a following space.\n"
            "\n");
}

TEST(Generator, ChildFStructuresAreTakenAtTheParentsExpansion) {
  Grammar g;
  RuleBody& s = rule(g, "START", {"<A>", "<B>"});
  // X1 and X2 are the f-structures of <A> and <B>; each child copies its W into its wildcard's
  // VALUE, showing which value it was handed.
  s.block.addBlock(setv(1, "W", "FIRST"));
  s.block.addBlock(setv(2, "W", "SECOND"));
  RuleBody& a = rule(g, "A", {"%"});
  a.block.addBlock(new EBlockMain(1, P("VALUE"), 0, P("W"),
                                  Symbol::codePseudoUnify));
  rule(g, "B", {"%"}).block.addBlock(new EBlockMain(
      1, P("VALUE"), 0, P("W"), Symbol::codePseudoUnify));
  GenRun r = generate(g, F("((K 1))"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "FIRST SECOND");
}

TEST(Generator, RegistersGrowForRulesBuiltInCode) {
  Grammar g;
  // X4 is the f-structure of <D>, the fourth item, so registers X0 to X4 are needed although the
  // rule was built in code, not read.
  rule(g, "START", {"A", "B", "C", "<D>"}).block.addBlock(setv(4, "V", "X"));
  rule(g, "D", {"%"}).block.addBlock(
      new EBlockMain(1, P("VALUE"), 0, P("V"), Symbol::codePseudoUnify));
  GenRun r = generate(g, F("((K 1))"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "A B C X");
  EXPECT_GE(g.registers.size(), 5u);
}

// A rule whose block changes X0 and then fails leaves nothing behind for
// the category's next rule: each rule starts from the item's f-structure.
TEST(Generator, EditsOfAFailedRuleToX0DoNotReachTheNextRule) {
  Grammar g;
  RuleBody& one = rule(g, "START", {"ONE"});
  one.block.addBlock(setv(0, "B", "2"));
  one.block.addBlock(check(0, "A", "9"));
  // B is 2 only if ONE's edit leaked, so TWO has to fail here.
  rule(g, "START", {"TWO"}).block.addBlock(check(0, "B", "2"));
  rule(g, "START", {"THREE"}).block.addBlock(setv(0, "B", "3"));
  GenRun r = generate(g, F("((A 1))"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "THREE");
}

// The same for a stack in X0: an element pushed by a failed rule is not
// there for the next one, which pops the original top.
TEST(Generator, PushOfAFailedRuleDoesNotReachTheNextRule) {
  for (int fork = 0; fork <= 1; ++fork) {
    Grammar g;
    RuleBody& push = rule(g, "START", {"%"});
    // Pushes ((VALUE 3)) onto X0's S stack; the check on B 9 then fails the rule.
    push.block.addBlock(
        new EBlockMain(0, P("S"), F("((VALUE 3))"), Symbol::codePush));
    push.block.addBlock(check(0, "B", "9"));
    RuleBody& pop = rule(g, "START", {"%"});
    // Pops the top of X0's S stack into X1, the wildcard, which emits its VALUE: 1 from the
    // original stack, where a leaked push would give 3.
    pop.block.addBlock(new EBlockMain(1, Path(), 0, P("S"), Symbol::codePop));
    GenRun r = generate(g, F("((S (*MULTIPLE* ((VALUE 1)) ((VALUE 2)))))"), -1,
                        fork);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, "1") << "fork " << fork;
  }
}

// And for a Value narrowed in place by a failed rule: the next rule sees
// the disjunction again.
TEST(Generator, ValueNarrowedByAFailedRuleIsWholeForTheNextRule) {
  Grammar g;
  RuleBody& one = rule(g, "START", {"ONE"});
  // Narrows A from (*OR* 1 2) to 1, then the B 9 check fails the rule; TWO's check on A 2 passes
  // only if the disjunction is whole again.
  one.block.addBlock(setv(0, "A", "1"));
  one.block.addBlock(check(0, "B", "9"));
  rule(g, "START", {"TWO"}).block.addBlock(check(0, "A", "2"));
  rule(g, "START", {"THREE"});
  GenRun r = generate(g, F("((A (*OR* 1 2)) (B 5))"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "TWO");
}
