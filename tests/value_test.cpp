/*
 * Tests the Value tree operations: pseudo-unification, compaction, isomorphism, box removal, the
 * or-merge and the stack calls, and the printed form. Each case is written as text, parsed with V
 * and checked by comparing str of the result with the expected text. Most tests run a table of
 * cases in a loop, so adding a case takes one table row. Every input is written in the exact form
 * str prints, because several checks compare the untouched value with its source text.
 */
#include <gtest/gtest.h>

#include "kernel_text.h"

using namespace UKernel;
using testutil::str;
using testutil::V;

namespace {

// Takes a fresh mutable iterator at the left root because pseudoUnify takes it by reference; the
// right side goes in through a const root iterator.
bool unify(Value& l, const Value& r, bool modify) {
  Value::iterator it = l.rootIt();
  return l.pseudoUnify(it, r.rootIt(), modify);
}

// Per the Isomorphism test, the members of *OR* and *NOT* match in any order, while *MULTIPLE*
// members must match in order.
bool iso(const Value& a, const Value& b) {
  return Value::isoMFunc(a.rootIt(), b.rootIt(), true);
}

}  // namespace

TEST(Value, PseudoUnificationTable) {
  struct Case {
    const char* left;
    const char* right;
    bool result;
    const char* after;  // the left value after unification with modify
  } cases[] = {
      // atom on the left
      {"A", "A", true, "A"},
      {"A", "B", false, "A"},
      {"A", "(*OR* [] B)", true, "A"},
      {"A", "(*OR* B A)", true, "A"},
      {"A", "(*OR* B C)", false, "A"},
      {"A", "(*NOT* B C)", true, "A"},
      {"A", "(*NOT* B A)", false, "A"},
      {"A", "(*MULTIPLE* A A)", true, "(*MULTIPLE* A A)"},
      {"A", "(*MULTIPLE* A B)", false, "A"},
      {"[]", "[]", true, "[]"},
      {"[]", "A", false, "[]"},
      // disjunction on the left
      {"(*OR* A B)", "B", true, "B"},
      {"(*OR* A B)", "Z", false, "(*OR* A B)"},
      {"(*OR* A B Z)", "(*OR* Z A)", true, "(*OR* A Z)"},
      {"(*OR* A B)", "(*OR* [] Z)", true, "(*OR* A B)"},
      {"(*OR* A B)", "(*OR* [] A)", true, "A"},
      {"(*OR* A B)", "(*OR* C D)", false, "(*OR* A B)"},
      {"(*OR* A B)", "(*OR* [])", true, "(*OR* A B)"},
      {"(*OR* A B C)", "(*NOT* A)", true, "(*OR* B C)"},
      {"(*OR* A B)", "(*NOT* A B)", false, "(*OR* A B)"},
      {"(*OR* [] A B)", "(*NOT* A)", true, "B"},
      {"(*OR* [] A)", "(*NOT* A)", true, "(*NOT* A)"},
      {"(*OR* (*NOT* A) B)", "(*NOT* C)", true, "(*OR* (*NOT* A C) B)"},
      // negation on the left
      {"(*NOT* A)", "B", true, "B"},
      {"(*NOT* A)", "A", false, "(*NOT* A)"},
      {"(*NOT* A)", "(*NOT* B)", true, "(*NOT* A B)"},
      {"(*NOT* A)", "(*NOT* A)", true, "(*NOT* A)"},
      {"(*NOT* A)", "(*OR* A B)", true, "B"},
      {"(*NOT* A)", "(*OR* A B C)", true, "(*OR* B C)"},
      {"(*NOT* A)", "(*OR* A)", false, "(*NOT* A)"},
      // stacks
      {"(*MULTIPLE* A B)", "(*OR* A B Z)", true, "(*MULTIPLE* B A)"},
      {"(*MULTIPLE* A B)", "A", false, "(*MULTIPLE* A B)"},
      {"(*MULTIPLE* A A)", "A", true, "(*MULTIPLE* A A)"},
      {"(*MULTIPLE* (*OR* A B) C)", "(*NOT* B)",
       true, "(*MULTIPLE* C A)"},
      {"(*MULTIPLE* (*OR* A B) (*OR* A C))", "(*MULTIPLE* A (*OR* A Z))",
       true, "(*MULTIPLE* A A A A)"},
      {"(*MULTIPLE* A B)", "(*MULTIPLE* A B)", false, "(*MULTIPLE* A B)"},
      {"(*OR* A B)", "(*MULTIPLE* A (*OR* A C))", true,
       "(*MULTIPLE* A A)"},
  };
  // The non-modifying call runs first, so it sees the original left value and the check after it
  // proves a test leaves the left value as it was. The modifying call then works on that same
  // value.
  for (const Case& c : cases) {
    Value l = V(c.left);
    Value r = V(c.right);
    EXPECT_EQ(unify(l, r, false), c.result) << c.left << " / " << c.right;
    EXPECT_EQ(str(l), c.left) << "a test must not change the left value";
    EXPECT_EQ(unify(l, r, true), c.result) << c.left << " / " << c.right;
    // For example, A against (*MULTIPLE* A A) succeeds and the left becomes the whole stack, while
    // a failed case must leave after equal to left.
    EXPECT_EQ(str(l), c.after) << c.left << " / " << c.right;
    EXPECT_EQ(str(r), c.right) << "the right value never changes";
  }
}

// A value unified with itself, or with a part of itself, behaves as if
// unified with a copy: the right side never changes under the left.
TEST(Value, UnificationWithItselfWorksOnACopy) {
  struct Case {
    const char* value;
    bool result;
    const char* after;  // with modify
  } cases[] = {
      {"A", true, "A"},
      {"(*MULTIPLE* A B)", false, "(*MULTIPLE* A B)"},
      {"(*MULTIPLE* A A)", true, "(*MULTIPLE* A A A A)"},
      {"(*OR* A B)", true, "(*OR* A B)"},
      {"(*OR* [] A)", true, "A"},
      {"(*NOT* A)", true, "(*NOT* A)"},
      {"(*NOT* A B)", true, "(*NOT* A B)"},
  };
  // The value is both sides of the call. For (*MULTIPLE* A A), the right side is taken as the
  // original two-member stack, so the result has four members.
  for (const Case& c : cases) {
    Value whole = V(c.value);
    EXPECT_EQ(whole.pseudoUnify(whole, false), c.result) << c.value;
    EXPECT_EQ(whole.pseudoUnify(whole, true), c.result) << c.value;
    EXPECT_EQ(str(whole), c.after) << c.value;
    // The same through iterators at the root of one value.
    Value v = V(c.value);
    Value::iterator l = v.rootIt();
    EXPECT_EQ(v.pseudoUnify(l, v.rootIt(), true), c.result) << c.value;
    EXPECT_EQ(str(v), c.after) << c.value;
  }
  // The right side a part of the left one.
  Value d = V("(*OR* (*NOT* A) B)");
  Value::iterator l = d.rootIt();
  EXPECT_TRUE(
      d.pseudoUnify(l, Value::const_iterator(d.root->firstChild()), true));
  EXPECT_EQ(str(d), "(*OR* (*NOT* A) B)");
  Value n = V("(*OR* (*NOT* A) B)");
  Value::iterator ln = n.rootIt();
  EXPECT_TRUE(
      n.puDifference(ln, Value::const_iterator(n.root->firstChild()), true));
  EXPECT_EQ(str(n), "(*OR* (*NOT* A) B)");
  // The first child here is (*MULTIPLE* A A). multiplePU, called directly, replaces the whole *OR*
  // with that stack.
  Value m = V("(*OR* (*MULTIPLE* A A) A)");
  Value::iterator lm = m.rootIt();
  EXPECT_TRUE(
      m.multiplePU(lm, Value::const_iterator(m.root->firstChild()), true));
  EXPECT_EQ(str(m), "(*MULTIPLE* A A)");
}

TEST(Value, EmptyValuesNeverCrash) {
  Value empty;
  Value a = V("A");
  EXPECT_FALSE(empty.pseudoUnify(a));
  EXPECT_FALSE(a.pseudoUnify(empty));
  EXPECT_FALSE(empty.pop());
  Value out = V("X");
  // The failed top still clears out, which held X before the call.
  EXPECT_FALSE(empty.top(out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(empty.removeBox());
  empty.compact();
  EXPECT_EQ(str(empty), "");
  // Pushing onto or merging into an empty value gives the other value.
  Value p;
  p.push(V("(*MULTIPLE* X Y)"));
  EXPECT_EQ(str(p), "(*MULTIPLE* X Y)");
  Value m;
  m.mergeOr(V("(*OR* A A)"));
  EXPECT_EQ(str(m), "A");
  // Pushing or merging an empty value leaves the receiver as it was.
  a.push(Value());
  a.mergeOr(Value());
  EXPECT_EQ(str(a), "A");
}

TEST(Value, Compaction) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"(*OR* A)", "A"},
      {"(*MULTIPLE* A)", "A"},
      {"(*OR* A B A)", "(*OR* A B)"},
      {"(*NOT* A A)", "(*NOT* A)"},
      {"(*NOT* A)", "(*NOT* A)"},
      {"(*OR* (*OR* A))", "A"},
      {"(*OR* (*OR* A B) (*OR* B A))", "(*OR* A B)"},
      {"(*OR* (*OR* A B) C)", "(*OR* (*OR* A B) C)"},
      {"(*MULTIPLE* A A)", "(*MULTIPLE* A A)"},
      {"(*OR* (*MULTIPLE* A B) (*MULTIPLE* B A))",
       "(*OR* (*MULTIPLE* A B) (*MULTIPLE* B A))"},
      {"A", "A"},
      // The first of each repeated member stays where it stood.
      {"(*OR* B A C A B D)", "(*OR* B A C D)"},
      {"(*NOT* C B A C B A)", "(*NOT* C B A)"},
      {"(*OR* (*NOT* X) A (*NOT* Y) (*NOT* X) A)", "(*OR* (*NOT* X) A (*NOT* Y))"},
      {"(*OR* (*MULTIPLE* A B) C (*MULTIPLE* A B) (*MULTIPLE* B A))",
       "(*OR* (*MULTIPLE* A B) C (*MULTIPLE* B A))"},
  };
  // The expected outputs show single-member groups collapsing to their member and nested *OR*
  // groups with equal members merging. Stacks and groups of distinct nested groups are kept.
  for (const Case& c : cases) {
    Value v = V(c.in);
    v.compact();
    EXPECT_EQ(str(v), c.out) << c.in;
  }
}

// A group of tens of thousands of members (a grammar or lexicon can hold
// one) compacts without comparing every member with every other one.
TEST(Value, CompactionOfLargeGroups) {
  // Member i is M(i % 10000), so M0 to M9999 each appear twice: at i = 10000 the text wraps back
  // to M0. Compaction must keep the first 10000 members in order.
  const int n = 20000;
  std::string in = "(*OR*", out = "(*OR*";
  for (int i = 0; i < n; ++i) in += " M" + std::to_string(i % (n / 2));
  for (int i = 0; i < n / 2; ++i) out += " M" + std::to_string(i);
  Value v = V(in + ")");
  v.compact();
  EXPECT_EQ(str(v), out + ")");
}

TEST(Value, Isomorphism) {
  EXPECT_TRUE(iso(V("(*OR* A B)"), V("(*OR* B A)")));
  EXPECT_FALSE(iso(V("(*MULTIPLE* A B)"), V("(*MULTIPLE* B A)")));
  EXPECT_FALSE(iso(V("(*OR* A A)"), V("(*OR* A B)")));
  EXPECT_TRUE(iso(V("A"), V("A")));
  EXPECT_FALSE(iso(V("A"), V("B")));
  EXPECT_FALSE(iso(V("(*OR* A B)"), V("(*NOT* A B)")));
  EXPECT_TRUE(iso(V("(*OR* (*NOT* A B) C)"), V("(*OR* C (*NOT* B A))")));
  // A code and the interned text of the code are different atoms.
  Value interned;
  interned.insert(Value::diterator(), Symbol("*OR*"));
  EXPECT_FALSE(iso(V("*OR*"), interned));
}

// The table expects removeBox to drop [] members inside *OR* and *MULTIPLE*. A box under *NOT* or
// at the root stays, and removeBox then reports false.
TEST(Value, BoxRemoval) {
  struct Case {
    const char* in;
    bool removed;
    const char* out;
  } cases[] = {
      {"(*OR* [] A B)", true, "(*OR* A B)"},
      {"(*OR* [] A)", true, "(*OR* A)"},
      {"(*OR* A (*MULTIPLE* [] B) (*NOT* []))", true,
       "(*OR* A (*MULTIPLE* B) (*NOT* []))"},
      {"(*NOT* [])", false, "(*NOT* [])"},
      {"[]", false, "[]"},  // a box at the root stays
      {"(*OR* [])", true, "*OR*"},
  };
  for (const Case& c : cases) {
    Value v = V(c.in);
    EXPECT_EQ(v.removeBox(), c.removed) << c.in;
    EXPECT_EQ(str(v), c.out) << c.in;
  }
}

TEST(Value, MergeOrPushTopPop) {
  Value v = V("A");
  v.mergeOr(V("B"));
  EXPECT_EQ(str(v), "(*OR* A B)");
  v.mergeOr(V("(*OR* B C)"));
  EXPECT_EQ(str(v), "(*OR* A B C)");
  // Merging a value with itself adds nothing, since each member is already present.
  v.mergeOr(v);
  EXPECT_EQ(str(v), "(*OR* A B C)");

  Value s = V("A");
  // push places the new members before the old ones: X Y go ahead of A, and a later Z goes to the
  // front.
  s.push(V("(*MULTIPLE* X Y)"));
  EXPECT_EQ(str(s), "(*MULTIPLE* X Y A)");
  s.push(V("Z"));
  EXPECT_EQ(str(s), "(*MULTIPLE* Z X Y A)");
  Value t;
  EXPECT_TRUE(s.top(t));
  EXPECT_EQ(str(t), "Z");
  // top of a value that is not a stack gives the whole value.
  EXPECT_TRUE(V("(*OR* A B)").top(t));
  EXPECT_EQ(str(t), "(*OR* A B)");

  Value p = V("(*MULTIPLE* A B)");
  // Popping a two-member stack leaves its remaining member as a plain value, not a one-member
  // stack.
  EXPECT_TRUE(p.pop());
  EXPECT_EQ(str(p), "B");
  // Popping a value that is not a stack fails and leaves the value empty.
  EXPECT_FALSE(p.pop());
  EXPECT_TRUE(p.empty());
  Value q = V("(*MULTIPLE* A B C)");
  EXPECT_TRUE(q.pop());
  // A stack of three keeps its *MULTIPLE* form after one pop.
  EXPECT_EQ(str(q), "(*MULTIPLE* B C)");
}

TEST(Value, PrintedForm) {
  EXPECT_EQ(str(V("(*OR* A (*NOT* B Z) W)")), "(*OR* A (*NOT* B Z) W)");
  // Symbols holding a blank, and the empty symbol, print in double quotes.
  Value blank(Symbol("two words"));
  EXPECT_EQ(str(blank), "\"two words\"");
  Value empty(Symbol(""));
  EXPECT_EQ(str(empty), "\"\"");
  Value copy(blank);
  // Self-assignment must keep the value intact.
  copy = copy;
  EXPECT_EQ(str(copy), "\"two words\"");
}
