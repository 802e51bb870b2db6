/*
 * Exercises the FStruc operations on feature structures that F reads from text and str prints
 * compactly: collecting a path into a Blueprint, path walks steered by callbacks,
 * pseudo-unification at paths and between nodes, compatibility tests, filters, and edits such as
 * assign, remove, push, pop and the disjunction merges. The walks read the static pointers
 * cbFuncPtr, mpPathExistFuncPtr, mpPathNotExistFuncPtr, mpVBlockFuncPtr and rpFuncPtr, and the
 * value vPtr. These keep their values from one test to the next, so each test that walks sets them
 * before it starts. Across the cases, an *OR* group holds when one alternative does and a
 * *MULTIPLE* stack when every element does, and a group left with one member gives way to that
 * member.
 */
#include <gtest/gtest.h>

#include "kernel_text.h"

using namespace UKernel;
using testutil::F;
using testutil::P;
using testutil::S;
using testutil::str;
using testutil::V;

namespace {

// Collects the path in f and describes the Blueprint: "{" "*OR*" ... "}",
// recorded nodes as their compact form, the empty alternative as "[]".
std::string blueprint(const FStruc& f, const std::string& path,
                      bool absentAllowed, int* result) {
  // The iterator is built on the path and then placed at the root. cbFuncPtr is static and shared
  // by every collection, so it is reset to the default before collect runs.
  Path p = P(path);
  Blueprint bp;
  FStruc::cbFuncPtr = &FStruc::cbDefaultFunc;
  FStruc::const_path_iterator it(p);
  it = f.rootIt();
  *result = f.collect(it, bp, absentAllowed);
  std::string s;
  // Each entry becomes one token: a closing entry gives }, the box kind gives [], any other kind
  // gives { and its group name, and an entry without a kind gives the node it recorded.
  for (const _BlueprintEntry& e : bp.entries) {
    if (!s.empty()) s += " ";
    if (e.close) {
      s += "}";
    } else if (e.kind == Symbol(Symbol::codeBox)) {
      s += "[]";
    } else if (e.kind != Symbol()) {
      s += "{" + e.kind.read();
    } else {
      const FStruc::Node* n = e.node.node;
      if (n->value.isAtomic()) {
        s += str(*n->value.value);
      } else {
        // A complex node is copied into a temporary FStruc so that it prints in the same compact
        // form as a whole structure.
        FStruc tmp;
        tmp = e.node;
        s += str(tmp);
      }
    }
  }
  return s;
}

bool pu(FStruc& l, const std::string& lp, const FStruc& r,
        const std::string& rp, bool strict = false) {
  // Path form: unifies what r holds at rp into l at lp.
  return l.pseudoUnify(P(lp), r, P(rp), strict);
}

bool puNodes(FStruc& l, const FStruc& r) {
  FStruc::iterator li = l.rootIt();
  // Node form: unifies the whole of r into the whole of l, starting from their roots.
  return l.pseudoUnify(li, r.rootIt());
}

}  // namespace

// The result is 2 when the path is found, 1 when absence is allowed and nothing is found, and 0 on
// failure, as when an atom blocks the path (((A 1)) at A B). Under *OR*, an alternative lacking
// the path adds one box [] only when absence is allowed. Under *MULTIPLE*, every element must have
// the path unless absence is allowed, in which case the lacking elements are simply left out.
TEST(Collect, BlueprintsOverGroups) {
  struct Case {
    const char* fs;
    const char* path;
    bool absentAllowed;
    int result;
    const char* bp;
  } cases[] = {
      {"((A ((B 1))))", "A B", false, 2, "1"},
      {"((A ((B 1))))", "A", false, 2, "((B 1))"},
      {"((A ((B 1))))", "A C", true, 1, ""},
      {"((A ((B 1))))", "A C", false, 0, ""},
      {"((A 1))", "A B", true, 0, ""},
      {"((A (*OR* ((B 1)) ((C 2)))))", "A B", true, 2, "{*OR* 1 [] }"},
      {"((A (*OR* ((B 1)) ((C 2)))))", "A B", false, 2, "{*OR* 1 }"},
      {"((A (*OR* ((B SG)) ((B PL)) ((C 2)))))", "A B", true, 2,
       "{*OR* SG PL [] }"},
      {"((A (*OR* ((B 1)) ((B ((C 2)))))))", "A B", true, 2, "{*OR* 1 }"},
      {"((A (*OR* ((C 1)) ((D 2)))))", "A B", true, 1, ""},
      {"((A (*OR* ((C 1)) ((D 2)))))", "A B", false, 0, ""},
      {"((A (*MULTIPLE* ((B 1)) ((B 2)))))", "A B", false, 2,
       "{*MULTIPLE* 1 2 }"},
      {"((A (*MULTIPLE* ((B 1)) ((C 2)))))", "A B", false, 0, ""},
      {"((A (*MULTIPLE* ((B 1)) ((C 2)))))", "A B", true, 2,
       "{*MULTIPLE* 1 }"},
      {"((A (*MULTIPLE* ((C 1)) ((C 2)))))", "A B", true, 1, ""},
      {"((A (*OR* ((B 1)) ((B (*MULTIPLE* ((C 1)) ((D 2))))))))", "A B C",
       false, 0, ""},
      {"((A (*OR* ((B 1)) ((B (*MULTIPLE* ((C 1)) ((D 2))))))))", "A B C",
       true, 2, "{*OR* {*MULTIPLE* 1 } }"},
  };
  for (const Case& c : cases) {
    int r = -1;
    std::string bp = blueprint(F(c.fs), c.path, c.absentAllowed, &r);
    EXPECT_EQ(r, c.result) << c.fs << " @ " << c.path;
    EXPECT_EQ(bp, c.bp) << c.fs << " @ " << c.path;
  }
}

TEST(Collect, ValuesAndStructuresFromBlueprints) {
  FStruc f = F("((A (*OR* ((B SG)) ((B PL)) ((C 2)))))");
  Path p = P("A B");
  Blueprint bp;
  FStruc::cbFuncPtr = &FStruc::cbDefaultFunc;
  FStruc::const_path_iterator it(p);
  it = f.rootIt();
  // The Blueprint holds SG, PL and a box for the alternative without B.
  ASSERT_EQ(f.collect(it, bp, true), 2);
  Value v;
  EXPECT_TRUE(f.collectValue(bp, v));
  // collectValue puts the box first in the disjunction it builds, ahead of SG and PL in their
  // collected order.
  EXPECT_EQ(str(v), "(*OR* [] SG PL)");

  FStruc g = F("((A (*OR* ((B ((X 1)))) ((B ((X 1)))) ((B ((Y 2)))) ((C 3)))))");
  Blueprint gb;
  FStruc::const_path_iterator git(p);
  git = g.rootIt();
  ASSERT_EQ(g.collect(git, gb, true), 2);
  FStruc out;
  EXPECT_TRUE(g.collectFS(gb, out));
  // collectFS merges the two equal ((X 1)) members and writes the box, as the structure (([] [])),
  // at the front.
  EXPECT_EQ(str(out), "(*OR* (([] [])) ((X 1)) ((Y 2)))");

  // A single surviving member takes the root's place.
  FStruc h = F("((A (*OR* ((B ((X 1)))) ((B ((X 1)))))))");
  Blueprint hb;
  FStruc::const_path_iterator hit(p);
  hit = h.rootIt();
  ASSERT_EQ(h.collect(hit, hb, false), 2);
  FStruc hout;
  // With both members equal, only ((X 1)) is left; collectFS returns false and writes that member
  // alone instead of a one-member disjunction.
  EXPECT_FALSE(h.collectFS(hb, hout));
  EXPECT_EQ(str(hout), "((X 1))");
}

// The result of a collection may be written over what was collected: it
// is the same as when written elsewhere.
TEST(Collect, IntoWhatWasCollected) {
  FStruc f = F("((A (*OR* ((B ((X 1)))) ((B ((Y 2)))) ((C 3)))))", "X0");
  Path p = P("A B");
  Blueprint bp;
  FStruc::cbFuncPtr = &FStruc::cbDefaultFunc;
  FStruc::const_path_iterator it(p);
  it = f.rootIt();
  ASSERT_EQ(f.collect(it, bp, true), 2);
  // The output is the very structure the Blueprint points into. The result is the same as writing
  // elsewhere, and the label X0 survives.
  EXPECT_TRUE(f.collectFS(bp, f));
  EXPECT_EQ(str(f), "(*OR* (([] [])) ((X 1)) ((Y 2)))");
  EXPECT_EQ(f.label, S("X0"));

  // A Value collected into one of the Values it is made from.
  FStruc g = F("((A (*OR* ((B SG)) ((B (*OR* PL DU))))))");
  Blueprint gb;
  FStruc::const_path_iterator git(p);
  git = g.rootIt();
  ASSERT_EQ(g.collect(git, gb, false), 2);
  // The entry after the one that opens the *OR* group records the node of SG; its Value serves as
  // the output.
  Value& first = *std::next(gb.entries.begin())->node.node->value.value;
  ASSERT_EQ(str(first), "SG");
  EXPECT_FALSE(g.collectValue(gb, first));
  // The inner disjunction PL DU stays nested as a single member rather than being spread out.
  EXPECT_EQ(str(first), "(*OR* SG (*OR* PL DU))");
}

TEST(Walks, ModifyPathDistributesOverGroups) {
  // An action that succeeds only where the path exists: the alternative
  // without B goes and the lone survivor takes A's place.
  FStruc f = F("((A (*OR* ((B 1)) ((D 2)))))");
  Path p = P("A B");
  // All three callbacks are static; those set here stay in force for the two walks below, which
  // change only mpPathExistFuncPtr.
  FStruc::mpPathExistFuncPtr = &FStruc::mpDefinedPathExistFunc;
  FStruc::mpPathNotExistFuncPtr = &FStruc::mpDefaultVBlockFunc;
  FStruc::mpVBlockFuncPtr = &FStruc::mpDefaultVBlockFunc;
  FStruc::path_iterator it(p);
  it = f.rootIt();
  EXPECT_TRUE(f.modifyPath(it));
  EXPECT_EQ(str(f), "((A ((B 1))))");

  // A stack walk whose action fails on one element changes nothing.
  FStruc s = F("((S (*MULTIPLE* ((B 1)) ((C 2)) ((B 3)))))");
  static const Value one = V("1");
  // vPtr supplies the value that mpAssignVFunc writes. It is static so that it stays valid while
  // the pointer is held.
  FStruc::vPtr = &one;
  FStruc::mpPathExistFuncPtr = &FStruc::mpAssignVFunc;
  Path sb = P("S B");
  FStruc::path_iterator sit(sb);
  sit = s.rootIt();
  // One failing element fails the whole stack, and B 3 is not overwritten with 1 either, so no
  // element changes.
  EXPECT_FALSE(s.modifyPath(sit));
  EXPECT_EQ(str(s), "((S (*MULTIPLE* ((B 1)) ((C 2)) ((B 3)))))");

  // Alternatives that become isomorphic are merged, then promoted.
  FStruc d = F("((A (*OR* ((B 1)) ((B 2)))))");
  FStruc::mpPathExistFuncPtr = &FStruc::mpAssignVFunc;
  FStruc::path_iterator dit(p);
  dit = d.rootIt();
  // ((B 1)) and ((B 2)) both become ((B 1)); one member is left, and it stands at A.
  EXPECT_TRUE(d.modifyPath(dit));
  EXPECT_EQ(str(d), "((A ((B 1))))");
}

TEST(Walks, RunPathEvaluatesEachGroupByItsOwnKind) {
  // Each case checks B, or B X, against the value 1 through rpConstrainVFunc.
  FStruc::rpFuncPtr = &FStruc::rpConstrainVFunc;
  static const Value one = V("1");
  FStruc::vPtr = &one;
  struct Case {
    const char* fs;
    bool result;
  } cases[] = {
      {"((A ((B 1))))", true},
      {"((A (*OR* ((B 2)) ((B 1)))))", true},
      {"((A (*OR* ((B 2)) ((C 1)))))", false},
      {"((A (*MULTIPLE* ((B 1)) ((B 1)))))", true},
      {"((A (*MULTIPLE* ((B 1)) ((B 2)))))", false},
      // A stack inside an alternative: the stack fails, the other
      // alternative passes, so the disjunction passes.
      {"((A (*OR* ((B (*MULTIPLE* ((X 1)) ((X 2))))) ((B ((X 1)))))))", true},
      {"((A (*OR* ((B (*MULTIPLE* ((X 1)) ((X 2))))) ((B ((X 2)))))))", false},
  };
  for (const Case& c : cases) {
    FStruc f = F(c.fs);
    // Cases whose text contains (X walk one level deeper, to A B X, so the constraint meets atoms
    // rather than structures.
    Path p = std::string(c.fs).find("(X ") != std::string::npos ? P("A B X")
                                                                 : P("A B");
    FStruc::const_path_iterator it(p);
    it = f.rootIt();
    EXPECT_EQ(f.runPath(it), c.result) << c.fs;
  }
}

// A missing right path succeeds without change unless strict is set. An empty left path takes the
// right value itself, even an atom. A clash leaves the left as it was, the atomic disjunction
// (*OR* 1 2) narrows to 2, and a left path that runs into an atom fails.
TEST(Unify, AtPaths) {
  struct Case {
    const char* left;
    const char* lp;
    const char* right;
    const char* rp;
    bool strict;
    bool result;
    const char* after;
  } cases[] = {
      {"((A 1))", "A", "((B 1))", "C", false, true, "((A 1))"},
      {"((A 1))", "A", "((B 1))", "C", true, false, "((A 1))"},
      {"()", "F", "((A 1))", "", false, true, "((F ((A 1))))"},
      {"()", "NUM", "((X SG))", "X", false, true, "((NUM SG))"},
      {"()", "", "((X SG))", "X", false, true, "SG"},
      {"((NUM SG))", "", "((NUM PL))", "", false, false, "((NUM SG))"},
      {"((NUM SG))", "", "((PERS 3))", "", false, true,
       "((NUM SG) (PERS 3))"},
      {"((A 1))", "A", "((X 2))", "X", false, false, "((A 1))"},
      {"((A (*OR* 1 2)))", "A", "((X 2))", "X", false, true, "((A 2))"},
      {"((A 1))", "A B", "((X 2))", "X", false, false, "((A 1))"},
      {"((A 1))", "", "()", "", true, true, "((A 1))"},
      {"((A 1))", "", "()", "X", true, false, "((A 1))"},
      {"((A 1))", "", "()", "X", false, true, "((A 1))"},
      // A right path through alternatives, one lacking it: the missing
      // left path receives the value without the box.
      {"((C 1))", "NUM",
       "((A (*OR* ((NUM SG)) ((NUM PL)) ((Z 1)))))", "A NUM", false, true,
       "((C 1) (NUM (*OR* SG PL)))"},
      {"((NUM SG))", "NUM",
       "((A (*OR* ((NUM SG)) ((NUM PL)) ((Z 1)))))", "A NUM", false, true,
       "((NUM SG))"},
      {"((NUM DU))", "NUM",
       "((A (*OR* ((NUM SG)) ((NUM PL)) ((Z 1)))))", "A NUM", false, true,
       "((NUM DU))"},
      {"((NUM DU))", "NUM", "((A (*OR* ((NUM SG)) ((NUM PL)))))", "A NUM",
       false, false, "((NUM DU))"},
  };
  // In the last three cases SG is kept as compatible, while DU passes only as long as the
  // alternative without NUM is present.
  for (const Case& c : cases) {
    FStruc l = F(c.left);
    FStruc r = F(c.right);
    EXPECT_EQ(pu(l, c.lp, r, c.rp, c.strict), c.result)
        << c.left << " " << c.lp << " / " << c.right << " " << c.rp;
    EXPECT_EQ(str(l), c.after) << c.left << " / " << c.right;
  }
}

// A failing unification leaves the left untouched even where some features matched, as with ((A 1)
// (B 2)) against ((B 3) (C 1)). A disjunction keeps the alternatives that unify, in its own order,
// merges equal results, and lets a single survivor replace it. An alternative (([] [])) accepts
// the other side unchanged.
TEST(Unify, StructureDispatch) {
  struct Case {
    const char* left;
    const char* right;
    bool result;
    const char* after;
  } cases[] = {
      {"((NUM SG))", "((NUM PL))", false, "((NUM SG))"},
      {"((NUM SG))", "((PERS 3))", true, "((NUM SG) (PERS 3))"},
      {"((A ((B 1))))", "((A ((C 2))))", true, "((A ((B 1) (C 2))))"},
      {"((A 1))", "((A ((B 1))))", false, "((A 1))"},
      {"((A 1) (B 2))", "((B 3) (C 1))", false, "((A 1) (B 2))"},
      // stack on the left against a plain structure: products in reverse
      {"(*MULTIPLE* ((X 1)) ((Y 2)))", "((Z 3))", true,
       "(*MULTIPLE* ((Y 2) (Z 3)) ((X 1) (Z 3)))"},
      {"(*MULTIPLE* ((X 1)) ((X 2)))", "((X 1))", false,
       "(*MULTIPLE* ((X 1)) ((X 2)))"},
      // stack against stack: one product per pair, the last pair first
      {"(*MULTIPLE* ((X 1)))", "(*MULTIPLE* ((A 1)) ((B 2)))", true,
       "(*MULTIPLE* ((X 1) (B 2)) ((X 1) (A 1)))"},
      // plain against a stack
      {"((X 1))", "(*MULTIPLE* ((A 1)) ((B 2)))", true,
       "(*MULTIPLE* ((X 1) (B 2)) ((X 1) (A 1)))"},
      {"((X 1))", "(*MULTIPLE* ((X 1)) ((X 2)))", false, "((X 1))"},
      // plain against a disjunction
      {"((A 1))", "(*OR* ((A 1)) ((A 2)))", true, "((A 1))"},
      {"((A 1))", "(*OR* ((B 1)) ((B 2)))", true,
       "(*OR* ((A 1) (B 1)) ((A 1) (B 2)))"},
      {"((A 1))", "(*OR* (([] [])) ((A 2)) ((A 3)))", true, "((A 1))"},
      {"((A 1))", "(*OR* ((A 2)) ((A 3)))", false, "((A 1))"},
      {"((A 1))", "(*OR* ((B 2)) ((B 2)))", true, "((A 1) (B 2))"},
      // disjunction against a plain structure
      {"(*OR* ((A 1)) ((A 2)))", "((A 2))", true, "((A 2))"},
      {"(*OR* ((A 1)) ((B 2)))", "((C 3))", true,
       "(*OR* ((A 1) (C 3)) ((B 2) (C 3)))"},
      {"(*OR* ((A 1)) ((A 2)))", "((A 3))", false, "(*OR* ((A 1)) ((A 2)))"},
      {"(*OR* ((A 1) (B 1)) ((A 1)))", "((B 1))", true, "((A 1) (B 1))"},
      // disjunction against a disjunction
      {"(*OR* ((A 1)) ((A 2)) ((A 3)))", "(*OR* ((A 3)) ((A 1)))", true,
       "(*OR* ((A 1)) ((A 3)))"},
      {"(*OR* ((A 1)) ((A 2)))", "(*OR* (([] [])) ((A 5)))", true,
       "(*OR* ((A 1)) ((A 2)))"},
      {"(*OR* ((A 1)) ((A 2)))", "(*OR* ((A 5)) ((A 6)))", false,
       "(*OR* ((A 1)) ((A 2)))"},
  };
  // A *MULTIPLE* on either side needs every product to succeed; one clash, such as X 2 against X
  // 1, fails the whole unification and changes nothing.
  for (const Case& c : cases) {
    FStruc l = F(c.left);
    FStruc r = F(c.right);
    EXPECT_EQ(puNodes(l, r), c.result) << c.left << " / " << c.right;
    EXPECT_EQ(str(l), c.after) << c.left << " / " << c.right;
  }
}

TEST(Unify, RightSideMayBeTheLeftFStructure) {
  FStruc x = F("((A ((B 1))) (C 2))");
  // x is read as it was before D was added, so D receives a copy that does not contain itself.
  EXPECT_TRUE(x.pseudoUnify(P("D"), x, P(""), false));
  EXPECT_EQ(str(x), "((A ((B 1))) (C 2) (D ((A ((B 1))) (C 2))))");
  FStruc y = F("((A ((B 1))))");
  // Assigning A's own B at A replaces the structure with the atom it held.
  EXPECT_TRUE(y.assign(P("A"), y, P("A B")));
  EXPECT_EQ(str(y), "((A 1))");
  FStruc z = F("((A ((B 1))))");
  EXPECT_TRUE(z.push(P("A"), z, P("A")));
  // Pushing A onto itself makes a two-element stack of the old value.
  EXPECT_EQ(str(z), "((A (*MULTIPLE* ((B 1)) ((B 1)))))");
  FStruc w = F("((A (*MULTIPLE* ((B 1)) ((B 2)))))");
  // Popping w's own stack moves the top ((B 1)) to T and leaves the single ((B 2)) in place of the
  // stack.
  EXPECT_TRUE(w.pop(P("T"), w, P("A")));
  EXPECT_EQ(str(w), "((A ((B 2))) (T ((B 1))))");
  FStruc v = F("((A 1))");
  // Merged with itself, mergeOr drops the duplicate while mergeOrMulti keeps it.
  v.mergeOr(v);
  EXPECT_EQ(str(v), "((A 1))");
  v.mergeOrMulti(v);
  EXPECT_EQ(str(v), "(*OR* ((A 1)) ((A 1)))");
  FStruc m = F("((A 1) (B 1))");
  EXPECT_TRUE(m.modifyByRHS(P("A"), m, P("B"),
                            &FStruc::mpConstrainVPathExistFunc,
                            &FStruc::mpConstrainFSPathExistFunc));
  EXPECT_TRUE(m.filter(m, P("")));
}

// A right node inside the left f-structure is read as if it were a copy,
// although the operation changes, and may free, what holds it.
TEST(Unify, RightNodeMayLieInTheLeftFStructure) {
  FStruc f = F("((A ((R ((A ((K 1))) (Y 2))))))");
  // r points into R's content: the root gains Y 2 and A gains K 1 from it, while R keeps its
  // content intact.
  FStruc::const_iterator r(f.root()->firstChild()->firstChild());
  FStruc::iterator l = f.rootIt();
  EXPECT_TRUE(f.pseudoUnify(l, r));
  EXPECT_EQ(str(f), "((A ((R ((A ((K 1))) (Y 2))) (K 1))) (Y 2))");

  FStruc s = F("((X 1) (S (*MULTIPLE* ((A 1)) ((B 2)))))");
  FStruc::iterator ls = s.rootIt();
  // The right node is the S feature inside s. Each stack element is unified with a copy of the old
  // s, and the results come back in reverse element order.
  EXPECT_TRUE(s.multiplePU(ls, FStruc::const_iterator(s.root()->lastChild())));
  EXPECT_EQ(str(s),
            "(*MULTIPLE* ((X 1) (S (*MULTIPLE* ((A 1)) ((B 2)))) (B 2)) "
            "((X 1) (S (*MULTIPLE* ((A 1)) ((B 2)))) (A 1)))");

  // The constraint lies in the alternative that fails it.
  FStruc g = F("(*OR* ((A ((A 2)))) ((B 1)))");
  EXPECT_TRUE(
      g.filter(FStruc::const_iterator(g.root()->firstChild()->firstChild())));
  EXPECT_EQ(str(g), "((B 1))");
}

// With missing set, features of the right may be absent from the left, as B 2 is; without it,
// every right feature must be on the left. A right *MULTIPLE* needs every element to pass, and
// disjunctions need one matching pair.
TEST(Tests, CompatibilityTest) {
  struct Case {
    const char* left;
    const char* right;
    bool missing;
    bool result;
  } cases[] = {
      {"((A 1))", "((B 2) (A 1))", true, true},
      {"((A 1))", "((B 2) (A 3))", true, false},
      {"((A 1))", "((B 2) (A 1))", false, false},
      {"((A 1))", "((B 2) (A 3))", false, false},
      {"((A (*OR* 1 2)))", "((A 2))", false, true},
      {"((A ((B 1))))", "((A ((B 1))))", false, true},
      {"((A ((B 1))))", "((A 1))", true, false},
      {"(*OR* ((A 1)) ((A 2)))", "((A 2))", false, true},
      {"(*OR* ((A 1)) ((A 2)))", "(*OR* ((A 3)) ((A 2)))", false, true},
      {"(*OR* ((A 1)) ((A 2)))", "(*OR* ((A 3)) ((A 4)))", false, false},
      {"((A 1))", "(*OR* (([] [])) ((A 4)))", false, true},
      // inside disjunctions missing features are never allowed
      {"((A 1))", "(*OR* ((A 1) (B 2)))", true, false},
      {"(*MULTIPLE* ((A 1)) ((A 1) (B 2)))", "((A 1))", false, true},
      {"((A 1))", "(*MULTIPLE* ((A 1)) ((A 1)))", false, true},
      {"((A 1))", "(*MULTIPLE* ((A 1)) ((A 2)))", false, false},
  };
  for (const Case& c : cases) {
    FStruc l = F(c.left);
    FStruc r = F(c.right);
    EXPECT_EQ(l.test(l.rootIt(), r.rootIt(), c.missing), c.result)
        << c.left << " / " << c.right << " missing " << c.missing;
  }
}

TEST(Tests, Filters) {
  FStruc f = F("(*OR* ((NUM SG) (A 1)) ((NUM PL) (A 2)))");
  FStruc c = F("((NUM PL))");
  // Only the PL alternative agrees with the constraint, and it replaces the group.
  EXPECT_TRUE(f.filter(c.rootIt()));
  EXPECT_EQ(str(f), "((NUM PL) (A 2))");

  FStruc g = F("(*OR* ((NUM SG)) ((NUM PL)))");
  // When no alternative survives, or when a plain structure clashes, filter returns false and
  // empties the structure.
  EXPECT_FALSE(g.filter(F("((NUM DU))").rootIt()));
  EXPECT_TRUE(g.isEmpty());

  FStruc h = F("((NUM SG))");
  EXPECT_FALSE(h.filter(F("((NUM PL))").rootIt()));
  EXPECT_TRUE(h.isEmpty());
  FStruc k = F("((NUM SG))");
  // A constraint on a feature the structure lacks passes and changes nothing.
  EXPECT_TRUE(k.filter(F("((GEN M))").rootIt()));
  EXPECT_EQ(str(k), "((NUM SG))");

  FStruc empty;
  // An empty structure fails, both here and in the path form below.
  EXPECT_FALSE(empty.filter(F("((NUM PL))").rootIt()));
  // The path form.
  FStruc m = F("((NUM SG))");
  // In the path form, an empty right structure passes on a non-empty left. A path missing from a
  // non-empty right fails, and so does a path that reaches an atom.
  EXPECT_TRUE(m.filter(FStruc(), P("X")));
  EXPECT_FALSE(empty.filter(FStruc(), P("X")));
  EXPECT_TRUE(m.filter(F("((CHK ((NUM SG))))"), P("CHK")));
  EXPECT_FALSE(m.filter(F("((CHK ((NUM SG))))"), P("NOPE")));
  FStruc n = F("((NUM SG))");
  EXPECT_FALSE(n.filter(F("((CHK SG))"), P("CHK")));
}

// Each check is a modifyPath at N whose exist callback is the number, integer or positive test. 0
// and -1 count as integers but not as positive, 1.5E3 and INF count as numbers but not integers,
// and a disjunction passes none of the checks.
TEST(Tests, NumberChecks) {
  struct Case {
    const char* value;
    bool number, integer, positive;
  } cases[] = {
      {"12", true, true, true},       {"1.5E3", true, false, true},
      {"\"\"", true, true, false},    {"12A", false, false, false},
      {"1.5", true, false, true},     {"0", true, true, false},
      {"-1", true, true, false},      {"(*OR* 1 2)", false, false, false},
      {"INF", true, false, true},
  };
  for (const Case& c : cases) {
    FStruc f = F(std::string("((N ") + c.value + "))");
    Path p = P("N");
    FStruc::MPFunc fns[] = {&FStruc::mpNumberPathExistFunc,
                            &FStruc::mpIntegerPathExistFunc,
                            &FStruc::mpPositivePathExistFunc};
    bool expected[] = {c.number, c.integer, c.positive};
    // The other two callbacks are reset on every pass, because earlier tests may have left them
    // pointing elsewhere.
    for (int k = 0; k < 3; ++k) {
      FStruc::mpPathExistFuncPtr = fns[k];
      FStruc::mpPathNotExistFuncPtr = &FStruc::mpDefaultVBlockFunc;
      FStruc::mpVBlockFuncPtr = &FStruc::mpDefaultVBlockFunc;
      FStruc::path_iterator it(p);
      it = f.rootIt();
      EXPECT_EQ(f.modifyPath(it), expected[k]) << c.value << " check " << k;
    }
  }
}

TEST(Tests, CompactAndRemoveBox) {
  // compact merges equal *OR* alternatives and puts a lone survivor in the group's place, whether
  // at A or at the root; equal *MULTIPLE* elements stay as they are.
  FStruc f = F("((A (*OR* ((X 1)) ((X 1)))))");
  FStruc::iterator r = f.rootIt();
  f.compact(r);
  EXPECT_EQ(str(f), "((A ((X 1))))");
  FStruc g = F("((A (*MULTIPLE* ((X 1)) ((X 1)))))");
  FStruc::iterator gr = g.rootIt();
  g.compact(gr);
  EXPECT_EQ(str(g), "((A (*MULTIPLE* ((X 1)) ((X 1)))))");
  FStruc h = F("(*OR* ((X 1)) ((X 1)))");
  FStruc::iterator hr = h.rootIt();
  h.compact(hr);
  EXPECT_EQ(str(h), "((X 1))");
}

// An atom assigned at a path: what stands at the path is replaced, missing
// features are made (after their siblings), an atom in the way gives way,
// and a group where the path goes on takes the atom in each member.
TEST(Edits, AssignAValueAtAPath) {
  struct Case {
    const char* fs;
    const char* path;
    const char* value;
    const char* after;
  };
  const Case cases[] = {
      {"((A ((B 1) (C 2))) (D 3))", "A", "X", "((A X) (D 3))"},
      {"((A 1) (D 3))", "A", "X", "((A X) (D 3))"},
      {"((A ((B 1))) (D 3))", "A C", "X", "((A ((B 1) (C X))) (D 3))"},
      {"((A 1) (D 3))", "A B C", "X", "((A ((B ((C X))))) (D 3))"},
      {"((A (*MULTIPLE* ((B 1)) ((B 2)))))", "A C", "X",
       "((A (*MULTIPLE* ((B 1) (C X)) ((B 2) (C X)))))"},
      {"((A (*OR* ((B 1)) ((C 2)))))", "A", "X", "((A X))"},
      {"((A (*OR* ((B 1)) ((C 2)))))", "A D", "X",
       "((A (*OR* ((B 1) (D X)) ((C 2) (D X)))))"},
      {"((A 1))", "", "X", "X"},
  };
  // In the *OR* cases, a path that stops at A replaces the whole group with X, while A D continues
  // and adds D X to each alternative.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fs) + " at " + c.path);
    FStruc f = F(c.fs);
    EXPECT_TRUE(f.assign(P(c.path), V(c.value)));
    EXPECT_EQ(str(f), c.after);
  }
}

TEST(Edits, AssignRemovePushPop) {
  FStruc f = F("((A 1) (B ((C 2))))");
  // When the right path is missing, assign removes what the left path holds; with an empty left
  // path, the whole structure is emptied.
  EXPECT_TRUE(f.assign(P("A"), F("((Z 1))"), P("NOPE")));
  EXPECT_EQ(str(f), "((B ((C 2))))");
  EXPECT_TRUE(f.assign(P(""), F("((Z 1))"), P("NOPE")));
  EXPECT_TRUE(f.isEmpty());

  FStruc g = F("((A 1))");
  EXPECT_TRUE(g.assign(P("A B"), V("X")));
  EXPECT_EQ(str(g), "((A ((B X))))");
  FStruc h = F("((A (*OR* ((B 1)) ((C 2)))))");
  EXPECT_TRUE(h.assign(P("A D"), V("X")));
  EXPECT_EQ(str(h), "((A (*OR* ((B 1) (D X)) ((C 2) (D X)))))");
  FStruc e;
  EXPECT_TRUE(e.assign(P("A B"), V("X")));
  EXPECT_EQ(str(e), "((A ((B X))))");
  FStruc e2;
  EXPECT_TRUE(e2.assign(P(""), V("X")));
  EXPECT_EQ(str(e2), "X");
  FStruc s = F("((A ((B 1))))");
  // A structure assigned at A replaces A's old content entirely: B 1 is gone, and R 1 stands
  // alone.
  EXPECT_TRUE(s.assign(P("A"), F("((Q ((R 1))))"), P("Q")));
  EXPECT_EQ(str(s), "((A ((R 1))))");

  // push X then Y at a missing path, then pop back
  FStruc p = F("((K 0))");
  EXPECT_TRUE(p.push(P("P"), F("((X 1))"), P("")));
  EXPECT_EQ(str(p), "((K 0) (P ((X 1))))");
  EXPECT_TRUE(p.push(P("P"), F("((Y 2))"), P("")));
  // The newest push goes on top, so the stack lists ((Y 2)) before ((X 1)).
  EXPECT_EQ(str(p), "((K 0) (P (*MULTIPLE* ((Y 2)) ((X 1)))))");
  FStruc out;
  // pop writes the top element at T in out and removes it from p; the single remaining element
  // then replaces the stack.
  EXPECT_TRUE(out.pop(P("T"), p, P("P")));
  EXPECT_EQ(str(out), "((T ((Y 2))))");
  EXPECT_EQ(str(p), "((K 0) (P ((X 1))))");
  // pushing a stack keeps its order on top
  FStruc q = F("((P ((X 1))))");
  EXPECT_TRUE(q.push(P("P"), F("(*MULTIPLE* ((Y 1)) ((Z 1)))"), P("")));
  EXPECT_EQ(str(q), "((P (*MULTIPLE* ((Y 1)) ((Z 1)) ((X 1)))))");
  // value stacks
  FStruc vs = F("((K 0))");
  // Pushing the atoms read at V gives a stack of atoms, with B above A.
  EXPECT_TRUE(vs.push(P("S"), F("((V A))"), P("V")));
  EXPECT_TRUE(vs.push(P("S"), F("((V B))"), P("V")));
  EXPECT_EQ(str(vs), "((K 0) (S (*MULTIPLE* B A)))");
  FStruc vout;
  EXPECT_TRUE(vout.pop(P("T"), vs, P("S")));
  EXPECT_EQ(str(vout), "((T B))");
  EXPECT_EQ(str(vs), "((K 0) (S A))");
  EXPECT_TRUE(vout.pop(P("U"), vs, P("S")));
  // Popping the last atom removes the feature S altogether.
  EXPECT_EQ(str(vs), "((K 0))");
  // popping non-stack content moves it; popping the root empties the right
  FStruc plain = F("((A ((B 1))) (C 2))");
  FStruc dst;
  EXPECT_TRUE(dst.pop(P("X"), plain, P("A")));
  EXPECT_EQ(str(dst), "((X ((B 1))))");
  EXPECT_EQ(str(plain), "((C 2))");
  FStruc whole = F("((B 1))");
  FStruc dst2 = F("((Z 1))");
  EXPECT_TRUE(dst2.pop(P("X"), whole, P("")));
  EXPECT_TRUE(whole.isEmpty());
  // a failing pop changes neither side
  FStruc conflict = F("((X ((B 2))))");
  FStruc src = F("((A ((B 1))))");
  // The left already holds B 2 at X, which clashes with the popped B 1.
  EXPECT_FALSE(conflict.pop(P("X"), src, P("A")));
  EXPECT_EQ(str(src), "((A ((B 1))))");
  EXPECT_EQ(str(conflict), "((X ((B 2))))");
  FStruc none;
  // An empty right has nothing at A, so the pop fails.
  EXPECT_FALSE(conflict.pop(P("X"), none, P("A")));
}

TEST(Edits, RemoveWithPromotion) {
  FStruc f = F("((A (*OR* ((B 1) (C 1)) ((B 2)))) (D 1))");
  // Removing B from each alternative empties ((B 2)), which is dropped, and ((C 1)) then replaces
  // the group.
  EXPECT_TRUE(f.remove(P("A B")));
  EXPECT_EQ(str(f), "((A ((C 1))) (D 1))");
  FStruc g = F("((A (*OR* ((B 1)) ((B 2)))) (D 1))");
  EXPECT_TRUE(g.remove(P("A B")));
  // When every alternative is emptied, A goes too; at the root, the structure becomes empty.
  EXPECT_EQ(str(g), "((D 1))");
  FStruc h = F("(*OR* ((B 1)) ((B 2)))");
  EXPECT_TRUE(h.remove(P("B")));
  EXPECT_TRUE(h.isEmpty());
  FStruc k = F("((A ((B ((C 1))))) (D 1))");
  EXPECT_TRUE(k.remove(P("A B C")));
  // Emptied parents are removed up the path: removing C leaves B empty and then A, so both go.
  EXPECT_EQ(str(k), "((D 1))");
  FStruc m = F("((A 1))");
  // A missing path succeeds and changes nothing; the empty path empties the whole structure.
  EXPECT_TRUE(m.remove(P("Z")));
  EXPECT_EQ(str(m), "((A 1))");
  EXPECT_TRUE(m.remove(P("")));
  EXPECT_TRUE(m.isEmpty());
  FStruc s = F("((A (*MULTIPLE* ((B 1) (C 1)) ((B 2) (C 2)))))");
  EXPECT_TRUE(s.remove(P("A B")));
  // In a stack, the feature is removed from every element and the elements themselves stay.
  EXPECT_EQ(str(s), "((A (*MULTIPLE* ((C 1)) ((C 2)))))");
}

TEST(Edits, PathReads) {
  FStruc f = F("((A ((B X))) (C (*OR* SG PL)) (D (*OR* ((E 1)) ((E 2)))))");
  Symbol s;
  // isAtomValue succeeds only for a plain atom; a disjunctive value at C and a path through the
  // alternatives at D both fail.
  EXPECT_TRUE(f.isAtomValue(P("A B"), s));
  EXPECT_EQ(s, Symbol("X"));
  EXPECT_FALSE(f.isAtomValue(P("C"), s));
  EXPECT_FALSE(f.isAtomValue(P("D E"), s));
  FStruc out;
  EXPECT_TRUE(f.getFS(P("A"), out));
  EXPECT_EQ(str(out), "((B X))");
  // getFS fails on an atom but returns a disjunction of structures as it stands.
  EXPECT_FALSE(f.getFS(P("A B"), out));
  EXPECT_TRUE(f.getFS(P("D"), out));
  EXPECT_EQ(str(out), "(*OR* ((E 1)) ((E 2)))");
  // Removing the atom at A B leaves A empty, so A is dropped as well.
  EXPECT_TRUE(f.removeAtomValue(P("A B"), s));
  EXPECT_EQ(str(f), "((C (*OR* SG PL)) (D (*OR* ((E 1)) ((E 2)))))");
  FStruc g = F("(*OR* ((CAT N)))");
  // The removal fails through a root *OR* group, even one with a single alternative.
  EXPECT_FALSE(g.removeAtomValue(P("CAT"), s));
}

TEST(Edits, Merges) {
  FStruc a = F("((A 1))");
  a.mergeOr(F("((A 2))"));
  // mergeOr turns two structures into a disjunction, flattens a disjunction argument, and skips
  // alternatives already present.
  EXPECT_EQ(str(a), "(*OR* ((A 1)) ((A 2)))");
  a.mergeOr(F("(*OR* ((A 2)) ((A 3)))"));
  EXPECT_EQ(str(a), "(*OR* ((A 1)) ((A 2)) ((A 3)))");
  a.mergeOr(F("((A 1))"));
  EXPECT_EQ(str(a), "(*OR* ((A 1)) ((A 2)) ((A 3)))");
  FStruc e;
  // An empty receiver takes the argument as it is; an empty argument changes nothing.
  e.mergeOr(F("((A 1))"));
  EXPECT_EQ(str(e), "((A 1))");
  e.mergeOr(FStruc());
  EXPECT_EQ(str(e), "((A 1))");
  FStruc v = F("SG");
  v.mergeOr(F("PL"));
  EXPECT_EQ(str(v), "(*OR* SG PL)");
  v.mergeOr(F("((A 1))"));  // not both atomic: nothing happens
  EXPECT_EQ(str(v), "(*OR* SG PL)");

  FStruc m = F("((A 1))");
  // mergeOrMulti appends even duplicates and spreads a disjunction argument into its alternatives.
  m.mergeOrMulti(F("((A 1))"));
  EXPECT_EQ(str(m), "(*OR* ((A 1)) ((A 1)))");
  m.mergeOrMulti(F("(*OR* ((B 1)) ((B 2)))"));
  EXPECT_EQ(str(m), "(*OR* ((A 1)) ((A 1)) ((B 1)) ((B 2)))");

  FStruc c = F("(*OR* ((A 1)) ((A 2)))");
  // assignComplexLast reaches only the last alternative of a disjunction, and on a plain structure
  // it adds a second A instead of replacing the first.
  c.assignComplexLast(P("W"), V("X"));
  EXPECT_EQ(str(c), "(*OR* ((A 1)) ((A 2) (W X)))");
  FStruc d = F("((A 1))");
  d.assignComplexLast(P("A"), V("Y"));
  EXPECT_EQ(str(d), "((A 1) (A Y))");
}

TEST(Edits, ModifyAndRunByRHS) {
  FStruc l = F("((A 1) (B ((C 2))))");
  // an empty right side succeeds without looking at the left
  EXPECT_TRUE(FStruc().modifyByRHS(P("Z"), FStruc(), P(""),
                                   &FStruc::mpConstrainVPathExistFunc,
                                   &FStruc::mpConstrainFSPathExistFunc));
  // A missing right path succeeds without any check, while an empty left fails against a present
  // right path.
  EXPECT_TRUE(l.modifyByRHS(P("A"), F("((X 1))"), P("NOPE"),
                            &FStruc::mpConstrainVPathExistFunc,
                            &FStruc::mpConstrainFSPathExistFunc));
  FStruc empty;
  EXPECT_FALSE(empty.modifyByRHS(P("A"), F("((X 1))"), P("X"),
                                 &FStruc::mpConstrainVPathExistFunc,
                                 &FStruc::mpConstrainFSPathExistFunc));
  // A 1 lies within (*OR* 1 3), so the constraint holds; against the atom 3 it fails.
  EXPECT_TRUE(l.runByRHS(P("A"), F("((X (*OR* 1 3)))"), P("X"),
                         &FStruc::rpConstrainVFunc, &FStruc::rpConstrainFSFunc));
  EXPECT_FALSE(l.runByRHS(P("A"), F("((X 3))"), P("X"),
                          &FStruc::rpConstrainVFunc,
                          &FStruc::rpConstrainFSFunc));
  // a right disjunction: any alternative passes
  EXPECT_TRUE(l.runByRHS(P("A"), F("((X (*OR* ((Y 3)) ((Y 1)))))"), P("X Y"),
                         &FStruc::rpConstrainVFunc, &FStruc::rpConstrainFSFunc));
  // a right stack: every element must pass
  EXPECT_FALSE(l.runByRHS(P("A"), F("((X (*MULTIPLE* ((Y 1)) ((Y 3)))))"),
                          P("X Y"), &FStruc::rpConstrainVFunc,
                          &FStruc::rpConstrainFSFunc));
  // The iso callbacks pass only for equal structures: B's ((C 2)) passes against ((C 2)) and fails
  // against ((C 2) (D 1)).
  EXPECT_TRUE(l.runByRHS(P("B"), F("((X ((C 2))))"), P("X"),
                         &FStruc::rpIsoVFunc, &FStruc::rpIsoFSFunc));
  EXPECT_FALSE(l.runByRHS(P("B"), F("((X ((C 2) (D 1))))"), P("X"),
                          &FStruc::rpIsoVFunc, &FStruc::rpIsoFSFunc));
}

// A right path through nested groups: each group is judged by its own
// kind, as the walks judge the groups of the left path. An *OR* group holds
// when one of its alternatives holds, a *MULTIPLE* group when every element
// does, wherever the group stands.
TEST(Edits, ModifyAndRunByRHSJudgeNestedGroupsByTheirOwnKind) {
  struct Case {
    const char* left;
    const char* lp;
    const char* right;
    bool result;
  } cases[] = {
      // A stack whose first element offers only 2 or 3.
      {"((A 1))", "A",
       "((Q (*MULTIPLE* ((V (*OR* ((W 2)) ((W 3))))) ((V ((W 1)))))))", false},
      {"((A 1))", "A",
       "((Q (*MULTIPLE* ((V (*OR* ((W 1)) ((W 3))))) ((V ((W 1)))))))", true},
      // A disjunction whose first alternative is a stack that fails.
      {"((A 1))", "A",
       "((Q (*OR* ((V (*MULTIPLE* ((W 1)) ((W 2))))) ((V ((W 1)))))))", true},
      {"((A 1))", "A",
       "((Q (*OR* ((V (*MULTIPLE* ((W 1)) ((W 2))))) ((V ((W 3)))))))", false},
      {"((A 1))", "A",
       "((Q (*OR* ((V (*MULTIPLE* ((W 1)) ((W 1))))) ((V ((W 3)))))))", true},
      // A left disjunction: the first element's disjunction holds, the
      // second element does not.
      {"((A (*OR* ((B 1)) ((B 2)) ((B 3)))))", "A B",
       "((Q (*MULTIPLE* ((V (*OR* ((W 1)) ((W 2))))) ((V ((W 4)))))))", false},
      {"((A (*OR* ((B 1)) ((B 2)) ((B 3)))))", "A B",
       "((Q (*MULTIPLE* ((V (*OR* ((W 4)) ((W 2))))) ((V ((W 2)))))))", true},
  };
  for (const Case& c : cases) {
    FStruc r = F(c.right);
    FStruc run = F(c.left);
    // The same right structure drives both runByRHS, which only tests, and modifyByRHS, which may
    // change its own left copy; both must give the result of the case.
    EXPECT_EQ(run.runByRHS(P(c.lp), r, P("Q V W"), &FStruc::rpConstrainVFunc,
                           &FStruc::rpConstrainFSFunc),
              c.result)
        << c.left << " / " << c.right;
    FStruc mod = F(c.left);
    EXPECT_EQ(mod.modifyByRHS(P(c.lp), r, P("Q V W"),
                              &FStruc::mpConstrainVPathExistFunc,
                              &FStruc::mpConstrainFSPathExistFunc),
              c.result)
        << c.left << " / " << c.right;
  }
  // A passing test through a left disjunction keeps the alternatives that
  // held.
  FStruc kept = F("((A (*OR* ((B 1)) ((B 2)) ((B 3)))))");
  EXPECT_TRUE(kept.modifyByRHS(
      P("A B"),
      F("((Q (*MULTIPLE* ((V (*OR* ((W 4)) ((W 2))))) ((V ((W 2)))))))"),
      P("Q V W"), &FStruc::mpConstrainVPathExistFunc,
      &FStruc::mpConstrainFSPathExistFunc));
  // B 1 and B 3 each fail an element, while B 2 passes both, so only B 2 is left and it replaces
  // the group at A.
  EXPECT_EQ(str(kept), "((A ((B 2))))");
}
