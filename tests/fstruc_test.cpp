/*
 * These tests cover the f-structure type: its compact and indented printing, deep copying and
 * assignment, clearing, folding of one-alternative disjunctions, strict and relaxed isomorphism,
 * and box removal. Each test builds structures from text with F, sometimes with a label, and most
 * checks compare the printed form from str. So a change to the printer's spacing or quoting shows
 * up in nearly every test. FStruc::indentPrint is static state shared by all tests, so a test that
 * sets it saves and restores it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "kernel_text.h"
#include "toolbox/indent.h"

using namespace UKernel;
using testutil::F;
using testutil::P;
using testutil::str;
using testutil::V;

namespace {

// Wraps rootIt so that const structures, including temporaries such as FStruc(r), can be passed to
// the static isomorphism functions.
FStruc::const_iterator rootOf(const FStruc& f) { return f.rootIt(); }

}  // namespace

TEST(FStrucPrint, CompactAndIndentedForms) {
  FStruc f = F("((CAT V) (SUBJ ((AGR ((NUM SG))))))", "X0");
  EXPECT_EQ(str(f), "((CAT V) (SUBJ ((AGR ((NUM SG))))))");
  // Continuation lines start at the label length plus 3. For X0 that is 2+3=5 spaces. A nested
  // value starts on its own line, one column past its feature's opening parenthesis.
  EXPECT_EQ(str(f, true),
            "X0: ((CAT V)\n"
            "     (SUBJ\n"
            "      ((AGR\n"
            "        ((NUM SG))))))");

  FStruc d = F("((CAT N) (AGR (*OR* ((NUM SG)) ((NUM PL) (PERS 3)))))", "X1");
  EXPECT_EQ(str(d), "((CAT N) (AGR (*OR* ((NUM SG)) ((NUM PL) (PERS 3)))))");
  EXPECT_EQ(str(d, true),
            "X1: ((CAT N)\n"
            "     (AGR\n"
            "      (*OR*\n"
            "       ((NUM SG))\n"
            "       ((NUM PL)\n"
            "        (PERS 3)))))");

  EXPECT_EQ(str(F("((STACK (*MULTIPLE* ((A 1)) ((B 2)))))")),
            "((STACK (*MULTIPLE* ((A 1)) ((B 2)))))");
  EXPECT_EQ(str(F("((NUM (*OR* SG PL)))")), "((NUM (*OR* SG PL)))");
  // A disjunction nested in a disjunction names its keyword once per group.
  EXPECT_EQ(str(F("(*OR* (*OR* ((A 1)) ((A 2))) ((B 3)))")),
            "(*OR* (*OR* ((A 1)) ((A 2))) ((B 3)))");
}

TEST(FStrucPrint, EmptyAtomicAndQuotedNames) {
  FStruc empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(str(empty), "()");
  // An empty structure without a label prints ? in place of the label.
  EXPECT_EQ(str(empty, true), "?: ()");
  FStruc atom = F("SG", "X3");
  EXPECT_EQ(str(atom), "SG");
  EXPECT_EQ(str(atom, true), "X3: SG");

  FStruc q = F("((\"a b\" X))", "my label");
  EXPECT_EQ(str(q), "((\"a b\" X))");
  EXPECT_EQ(str(q, true), "\"my label\": ((\"a b\" X))");
  // The indentation grows by the unquoted label length plus 3.
  FStruc two = F("((A 1) (B 2))", "my label");
  EXPECT_EQ(str(two, true), "\"my label\": ((A 1)\n           (B 2))");

  std::ostringstream os;
  Path quoted = makePath({Symbol("x y"), Symbol("Z")});
  // P("") prints nothing, so the two separators end up adjacent. A symbol containing a space is
  // printed in quotes.
  os << P("SUBJ AGR NUM") << "|" << P("") << "|" << quoted;
  EXPECT_EQ(os.str(), "SUBJ AGR NUM||\"x y\" Z");
}

TEST(FStrucPrint, FollowsTheStreamIndentation) {
  FStruc f = F("((A 1) (B 2))", "X0");
  std::ostringstream os;
  os << Toolbox::indent(4);
  bool saved = FStruc::indentPrint;
  FStruc::indentPrint = true;
  os << f;
  FStruc::indentPrint = saved;
  // The stream indent adds to the label offset only on continuation lines: 4+2+3=9 spaces before
  // (B 2), and none before X0.
  EXPECT_EQ(os.str(), "X0: ((A 1)\n         (B 2))");
  // Printing leaves the stream's indent width as it was.
  EXPECT_EQ(Toolbox::indent::width(os), 4);
}

TEST(FStrucModel, CopyIsDeepAndSafe) {
  FStruc f = F("((A 1) (B (*OR* ((C 2)) ())))", "X0");
  FStruc g(f);
  EXPECT_EQ(g.label, f.label);
  EXPECT_EQ(str(g), "((A 1) (B (*OR* ((C 2)) ())))");
  // Empty alternatives are copied as empty alternatives without a Value.
  FStruc::Node* b = g.root()->findChild(Feature(Symbol("B")));
  FStruc::Node* emptyAlt = b->lastChild();
  EXPECT_FALSE(emptyAlt->value.isAtomic());
  EXPECT_EQ(emptyAlt->value.value, nullptr);
  // No Value is shared.
  FStruc::Node* a1 = f.root()->firstChild();
  FStruc::Node* a2 = g.root()->firstChild();
  EXPECT_NE(a1->value.value, a2->value.value);
  // Self-assignment and self-copy must keep the content. A copy that cleared its target first
  // would destroy its own source.
  g = g;
  EXPECT_EQ(str(g), "((A 1) (B (*OR* ((C 2)) ())))");
  g.copy(g);
  EXPECT_EQ(str(g), "((A 1) (B (*OR* ((C 2)) ())))");
  FStruc h;
  h = f;
  // h keeps its content after f is emptied, so assignment shares no nodes with its source.
  f.makeEmpty();
  EXPECT_EQ(str(h), "((A 1) (B (*OR* ((C 2)) ())))");
  EXPECT_EQ(h.label, Symbol("X0"));
}

TEST(FStrucModel, AssignFromANodeCopiesItsChildren) {
  FStruc src = F("((A 1) (B ((C 2) (D 3))))");
  FStruc dst = F("((Z 9))", "X1");
  FStruc::Node* b = src.root()->lastChild();
  // Assigning from an iterator replaces the content with copies of that node's children. It keeps
  // dst's own label, X1.
  dst = FStruc::const_iterator(b);
  EXPECT_EQ(str(dst), "((C 2) (D 3))");
  EXPECT_EQ(dst.label, Symbol("X1"));
  dst = FStruc::const_iterator(src.root()->firstChild());  // atomic
  // An atomic node has no children, so the result is empty.
  EXPECT_TRUE(dst.isEmpty());
  // From a node of the same f-structure.
  FStruc self = F("((A ((B 1) (C 2))))");
  // The source node lies inside the target itself, and the copy still comes out whole.
  self = FStruc::const_iterator(self.root()->firstChild());
  EXPECT_EQ(str(self), "((B 1) (C 2))");
}

TEST(FStrucModel, ClearAndEmptiness) {
  FStruc f = F("((A 1) (B ((C 2))))");
  f.clear(f.rootIt());
  // Clearing the root leaves only the root node, so the count is 1.
  EXPECT_EQ(f.tree.count, 1);
  EXPECT_TRUE(f.isEmpty());
  FStruc a = F("SG");
  EXPECT_FALSE(a.isEmpty());
  a.clear(a.rootIt());
  EXPECT_FALSE(a.isEmpty());  // the caller still has to clear the flag
  // Only after its atomic Value is released does the structure count as empty.
  a.root()->value.releaseValue();
  EXPECT_TRUE(a.isEmpty());
}

TEST(FStrucModel, ReduceToAtomFS) {
  FStruc f = F("((A (*OR* ((B 1)))))");
  FStruc::iterator a(f.root()->firstChild());
  // A disjunction with one alternative is replaced by that alternative. The iterator still refers
  // to A's node, which stays in the tree.
  f.reduceToAtomFSIfPossible(a);
  EXPECT_EQ(str(f), "((A ((B 1))))");
  EXPECT_EQ(a->name, Symbol("A"));
  EXPECT_EQ(f.root()->findChild(Feature(Symbol("A"))), a.node);
  FStruc g = F("((A (*OR* ((B 1)) ((B 2)))))");
  FStruc::iterator ga(g.root()->firstChild());
  // With two alternatives nothing can be folded, and the structure is unchanged.
  g.reduceToAtomFSIfPossible(ga);
  EXPECT_EQ(str(g), "((A (*OR* ((B 1)) ((B 2)))))");
  FStruc r = F("(*OR* ((B 1)))");
  FStruc::iterator rr = r.rootIt();
  // Folding at the root renumbers depths from 0 for the root and 1 for its children.
  r.reduceToAtomFS(rr);
  EXPECT_EQ(str(r), "((B 1))");
  EXPECT_EQ(r.root()->depth, 0);
  EXPECT_EQ(r.root()->firstChild()->depth, 1);
}

TEST(FStrucModel, Isomorphism) {
  // Strict matching ignores the order of pairs and of *OR* alternatives but keeps *MULTIPLE*
  // order. Relaxed matching also accepts an atom against a disjunction that holds it. An atom
  // never matches an empty value, and *MULTIPLE* never matches *OR*.
  struct Case {
    const char* a;
    const char* b;
    bool iso;
    bool relaxed;
  } cases[] = {
      {"((A X) (B Y))", "((B Y) (A X))", true, true},
      {"((A X))", "((A Z))", false, false},
      {"((A X))", "((A (*OR* X Z)))", false, true},
      {"((A X))", "((A ()))", false, false},
      {"(*OR* ((A 1)) ((A 2)))", "(*OR* ((A 2)) ((A 1)))", true, true},
      {"(*MULTIPLE* ((A 1)) ((A 2)))", "(*MULTIPLE* ((A 2)) ((A 1)))", false,
       false},
      {"(*MULTIPLE* ((A 1)) ((A 2)))", "(*MULTIPLE* ((A 1)) ((A 2)))", true,
       true},
      {"((S (*MULTIPLE* ((A 1)) ((A 2)))))", "((S (*OR* ((A 1)) ((A 2)))))",
       false, false},
      {"()", "()", true, true},
      {"((A 1))", "((A 1) (B 2))", false, false},
  };
  for (const Case& c : cases) {
    FStruc a = F(c.a), b = F(c.b);
    EXPECT_EQ(FStruc::isomorphicSameRoot(rootOf(a), rootOf(b)), c.iso)
        << c.a << " ~ " << c.b;
    EXPECT_EQ(FStruc::isomorphicSameRootRelaxed(rootOf(a), rootOf(b)),
              c.relaxed)
        << c.a << " ~ " << c.b;
  }
  // Two atomic nodes have no children: equal whatever their Values.
  FStruc x = F("SG"), y = F("PL");
  EXPECT_TRUE(FStruc::isomorphicSameRoot(rootOf(x), rootOf(y)));
}

// Matching up to unifiable values is greedy, so the order in which
// alternatives of one name are tried decides it: an f-structure, its copy
// and one whose alternative was promoted into place must agree.
TEST(FStrucModel, RelaxedMatchIsTheSameOnACopy) {
  auto relaxed = [](const FStruc& a, const FStruc& b) {
    return FStruc::isomorphicSameRootRelaxed(rootOf(a), rootOf(b));
  };
  FStruc l = F("((D (*OR* ((A (*OR* P Q))) ((A P)))))");
  FStruc r = F("((D (*OR* ((A P)) ((A Q)))))");
  EXPECT_FALSE(relaxed(l, r));
  EXPECT_FALSE(relaxed(l, FStruc(r)));
  EXPECT_FALSE(relaxed(FStruc(l), FStruc(r)));

  FStruc promoted = F("((D (*OR* (*OR* ((A Q))) ((A P)))))");
  FStruc::iterator d(promoted.root()->firstChild());
  // compact moves the alternatives of the nested one-alternative *OR* into its parent's group, at
  // the place where it stood, as the assertion shows.
  promoted.compact(d);
  ASSERT_EQ(str(promoted), "((D (*OR* ((A Q)) ((A P)))))");
  FStruc l2 = F("((D (*OR* ((A (*OR* P Q))) ((A Q)))))");
  // The promoted structure and its copy must give the same answer as each other.
  EXPECT_FALSE(relaxed(l2, promoted));
  EXPECT_FALSE(relaxed(l2, FStruc(promoted)));
}

TEST(FStrucModel, BoxAgendaFindsBoxesInsideGroupsOnly) {
  FStruc f = F("(*OR* (([] [])) ((A 1)) ((B (*OR* (([] [])) ((C 1))))))");
  FStruc::iterator r = f.rootIt();
  // The first call empties the top group's first alternative and returns true, but leaves the box
  // nested under B in place. A second call finds nothing more to remove and returns false.
  EXPECT_TRUE(f.removeBox(r));
  EXPECT_EQ(str(f), "(*OR* () ((A 1)) ((B (*OR* (([] [])) ((C 1))))))");
  EXPECT_FALSE(f.removeBox(r));
}
