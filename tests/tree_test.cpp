#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "toolbox/pool.h"
#include "toolbox/tree.h"
#include "toolbox/treeIso.h"

using namespace Toolbox;

namespace {

// Keys compare by their first character only, so "a1" and "a2" share an
// index entry while staying distinguishable.
struct FirstChar {
  bool operator()(const std::string& a, const std::string& b) const {
    return a.substr(0, 1) < b.substr(0, 1);
  }
};

typedef _TreeBase<std::string, _TreeNode<std::string, FirstChar>, FirstChar>
    STree;
typedef STree::NodeType SNode;

// Writes a subtree as "v(c1 c2 ...)" with depths checked on the way.
std::string dump(const SNode* n) {
  if (!n) return "-";
  std::string s = n->value;
  if (n->hasChildren()) {
    s += "(";
    for (SNode* c = n->firstChild(); c; c = c->next()) {
      EXPECT_EQ(c->depth, n->depth + 1) << c->value;
      EXPECT_EQ(c->parent, n);
      if (c != n->firstChild()) s += " ";
      s += dump(c);
    }
    s += ")";
  }
  return s;
}

int countNodes(const SNode* n) {
  int k = 1;
  for (SNode* c = n->firstChild(); c; c = c->next()) k += countNodes(c);
  return k;
}

void checkCount(const STree& t) {
  EXPECT_EQ(t.count, t.root ? countNodes(t.root) : 0);
}

// a(b c(d e) f)
void build(STree& t) {
  STree::iterator r = t.insert(STree::diterator(), "a");
  STree::diterator end = r.begin();
  t.insert(end, "b");
  STree::iterator c = t.insert(end, "c");
  t.insert(c.begin(), "d");
  t.insert(c.begin(), "e");  // goes before d
  t.insert(end, "f");
  // Put d before e: erase e and append it again.
  STree::diterator pe = c.begin();
  t.erase(pe);
  t.insert(STree::diterator(nullptr, c.node), "e");
}

template <class Agenda>
std::string walk(SNode* start) {
  typedef typename STree::template traversal<Agenda>::type TI;
  std::string s;
  for (TI it((STree::iterator(start))); !it.isNull(); ++it) s += it->substr(0, 1);
  return s;
}

}  // namespace

TEST(Tree, InsertAtRootAndPositions) {
  STree t;
  STree::iterator r = t.insert(STree::diterator(), "root");
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(r.node->depth, 0);
  t.insert(r.begin(), "x");
  // Inserting at the root position of a non-empty tree replaces the value.
  t.insert(STree::diterator(), "new");
  EXPECT_EQ(dump(t.root), "new(x)");
  EXPECT_EQ(t.count, 2);

  STree u;
  build(u);
  EXPECT_EQ(dump(u.root), "a(b c(d e) f)");
  checkCount(u);
  // Inserting at an existing child's position puts the new child before it.
  STree::diterator atF(u.root->lastChild(), u.root);
  u.insert(atF, "g");
  EXPECT_EQ(dump(u.root), "a(b c(d e) g f)");
}

TEST(Tree, EqualKeysShareAnEntryInInsertionOrder) {
  STree t;
  STree::iterator r = t.insert(STree::diterator(), "r");
  STree::diterator end(nullptr, r.node);
  t.insert(end, "m1");
  t.insert(end, "m2");
  t.insert(end, "m3");
  auto range = r.node->entry("m");
  std::string order;
  for (auto it = range.first; it != range.second; ++it) order += it->second->value;
  EXPECT_EQ(order, "m1m2m3");
  // Erasing the first keeps the entry, keyed by the others.
  t.erase(STree::diterator(r.node->firstChild(), r.node));
  EXPECT_EQ(r.node->findChild("m")->value, "m2");
  STree::diterator pos;
  EXPECT_TRUE(r.find("mx", pos));
  EXPECT_EQ(pos->substr(0), "m2");
  EXPECT_FALSE(r.find("q", pos));
  checkCount(t);
}

namespace {

// The values of the children filed under key in n's index, in index order.
template <class Node>
std::string entryOrder(const Node* n, const std::string& key) {
  auto range = n->entry(key);
  std::string s;
  for (auto it = range.first; it != range.second; ++it) {
    if (!s.empty()) s += " ";
    s += it->second->value;
  }
  return s;
}

// r(m1 m2(x) m3 q)
STree::iterator buildEqualKeys(STree& t) {
  STree::iterator r = t.insert(STree::diterator(), "r");
  STree::diterator end(nullptr, r.node);
  t.insert(end, "m1");
  STree::iterator m2 = t.insert(end, "m2");
  t.insert(m2.begin(), "x");
  t.insert(end, "m3");
  t.insert(end, "q");
  return r;
}

}  // namespace

// Children with equal keys are listed in the index in child order after
// every edit, so that a tree and its copy are looked up alike.
TEST(Tree, EqualKeysStayInChildOrderThroughEdits) {
  STree t;
  STree::iterator r = buildEqualKeys(t);
  ASSERT_EQ(entryOrder(r.node, "m"), "m1 m2 m3");

  STree copy(t);
  EXPECT_EQ(entryOrder(copy.root, "m"), "m1 m2 m3");
  STree below;
  below.insert(STree::diterator(), "top");
  STree::iterator sub =
      below.insert(STree::diterator(nullptr, below.root), STree::const_iterator(t.root));
  EXPECT_EQ(entryOrder(sub.node, "m"), "m1 m2 m3");

  // Inserted before an equal-key sibling.
  STree ins;
  STree::iterator ir = buildEqualKeys(ins);
  ins.insert(STree::diterator(ir.node->firstChild()->next(), ir.node), "m9");
  EXPECT_EQ(dump(ins.root), "r(m1 m9 m2(x) m3 q)");
  EXPECT_EQ(entryOrder(ir.node, "m"), "m1 m9 m2 m3");

  // Promoted into the place of an equal-key node.
  STree pro;
  STree::iterator pr = buildEqualKeys(pro);
  SNode* m2 = pr.node->firstChild()->next();
  STree::diterator px(m2->firstChild(), m2);
  pro.update(STree::iterator(px.node), "m5");
  pro.promote(px);
  EXPECT_EQ(dump(pro.root), "r(m1 m5 m3 q)");
  EXPECT_EQ(entryOrder(pr.node, "m"), "m1 m5 m3");

  // Demoted under a node of an equal key.
  STree dem;
  STree::iterator dr = buildEqualKeys(dem);
  STree::diterator dm(dr.node->firstChild(), dr.node);
  dem.demote(dm, "m0");
  EXPECT_EQ(dump(dem.root), "r(m0(m1) m2(x) m3 q)");
  EXPECT_EQ(entryOrder(dr.node, "m"), "m0 m2 m3");

  // Re-keyed under the same key, and moved into another key's entry.
  STree upd;
  STree::iterator ur = buildEqualKeys(upd);
  upd.update(STree::iterator(ur.node->firstChild()), "m7");
  EXPECT_EQ(entryOrder(ur.node, "m"), "m7 m2 m3");
  upd.update(STree::iterator(ur.node->lastChild()), "m8");
  EXPECT_EQ(entryOrder(ur.node, "m"), "m7 m2 m3 m8");
  upd.update(STree::iterator(ur.node->firstChild()->next()), "q2");
  EXPECT_EQ(entryOrder(ur.node, "m"), "m7 m3 m8");
  EXPECT_EQ(entryOrder(ur.node, "q"), "q2");
  checkCount(upd);
}

TEST(Tree, EraseReturnsNextSiblingPosition) {
  STree t;
  build(t);
  SNode* c = t.root->firstChild()->next();
  STree::diterator p = t.erase(STree::diterator(c, t.root));
  EXPECT_EQ(p->substr(0), "f");
  EXPECT_EQ(p.parent, t.root);
  p = t.erase(p);
  EXPECT_TRUE(p.isNull());
  EXPECT_EQ(p.parent, t.root);
  EXPECT_EQ(dump(t.root), "a(b)");
  checkCount(t);
  p = t.erase(STree::diterator(t.root, nullptr));
  EXPECT_TRUE(p.isNull());
  EXPECT_EQ(t.root, nullptr);
  EXPECT_EQ(t.count, 0);
}

TEST(Tree, CopySubtreeIntoSameTree) {
  STree t;
  build(t);
  SNode* c = t.root->firstChild()->next();
  // Copy c's subtree under b.
  t.insert(STree::diterator(nullptr, t.root->firstChild()), STree::const_iterator(c));
  EXPECT_EQ(dump(t.root), "a(b(c(d e)) c(d e) f)");
  checkCount(t);
  // Copying into the root position replaces the whole tree.
  t.insert(STree::diterator(), STree::const_iterator(c));
  EXPECT_EQ(dump(t.root), "c(d e)");
  EXPECT_EQ(t.root->depth, 0);
  checkCount(t);
  // A copy of a tree into itself at its own position.
  t.insert(STree::diterator(nullptr, t.root), STree::const_iterator(t.root));
  EXPECT_EQ(dump(t.root), "c(d e c(d e))");
  checkCount(t);
  // A null source inserts nothing.
  EXPECT_TRUE(t.insert(STree::diterator(), STree::const_iterator()).isNull());
}

TEST(Tree, PromoteAndDemote) {
  STree t;
  build(t);
  // Promoting a node with siblings removes them.
  STree::diterator pc(t.root->firstChild()->next(), t.root);
  STree::diterator pd(pc.node->firstChild(), pc.node);
  t.promote(pd);
  EXPECT_EQ(dump(t.root), "a(b d f)");
  EXPECT_EQ(pd.parent, t.root);
  checkCount(t);
  // Promoting the root changes nothing.
  STree::diterator pr(t.root, nullptr);
  t.promote(pr);
  EXPECT_EQ(dump(t.root), "a(b d f)");

  STree u;
  STree::iterator r = u.insert(STree::diterator(), "r");
  STree::iterator only = u.insert(r.begin(), "o");
  u.insert(only.begin(), "k");
  STree::diterator po(only);
  u.promote(po);
  EXPECT_EQ(dump(u.root), "o(k)");
  EXPECT_EQ(u.root->depth, 0);
  EXPECT_TRUE(po.parent == nullptr);
  checkCount(u);

  // Demoting the root.
  STree::diterator rp(u.root, nullptr);
  u.demote(rp, "n");
  EXPECT_EQ(dump(u.root), "n(o(k))");
  EXPECT_EQ(u.root->depth, 0);
  EXPECT_EQ(rp.parent, u.root);
  checkCount(u);
  // Demoting an inner node keeps its place among its siblings.
  STree::diterator pb(t.root->firstChild()->next(), t.root);
  t.demote(pb, "z");
  EXPECT_EQ(dump(t.root), "a(b z(d) f)");
  EXPECT_EQ(t.root->findChild("z")->value, "z");
  checkCount(t);
}

TEST(Tree, UpdateReKeys) {
  STree t;
  build(t);
  STree::iterator b(t.root->firstChild());
  t.update(b, "q");
  EXPECT_EQ(t.root->findChild("b"), nullptr);
  EXPECT_EQ(t.root->findChild("q"), b.node);
  EXPECT_EQ(dump(t.root), "a(q c(d e) f)");
}

// Each node re-keys itself; the tree's update does the same.
TEST(Tree, NodeUpdateReKeysInPlace) {
  STree t;
  STree::iterator r = buildEqualKeys(t);
  SNode* m1 = r.node->firstChild();
  m1->update("q1");
  EXPECT_EQ(r.node->findChild("q"), m1);
  EXPECT_EQ(entryOrder(r.node, "q"), "q1 q");
  EXPECT_EQ(entryOrder(r.node, "m"), "m2 m3");
  m1->update("m1");
  EXPECT_EQ(entryOrder(r.node, "m"), "m1 m2 m3");
  EXPECT_EQ(dump(t.root), "r(m1 m2(x) m3 q)");
  // A root has no index to re-key in.
  t.root->update("s");
  EXPECT_EQ(dump(t.root), "s(m1 m2(x) m3 q)");
}

// Every iterator type has its own null iterator, the end marker of walks.
TEST(Tree, EveryIteratorTypeHasItsNullIterator) {
  typedef STree::traversal<PreorderAgenda<SNode> >::type Pre;
  EXPECT_TRUE((std::is_same<decltype(STree::iterator::nullTI()),
                            const STree::iterator&>::value));
  EXPECT_TRUE((std::is_same<decltype(STree::const_diterator::nullTI()),
                            const STree::const_diterator&>::value));
  EXPECT_TRUE((std::is_same<decltype(STree::path_iterator::nullTI()),
                            const STree::path_iterator&>::value));
  EXPECT_TRUE((std::is_same<decltype(STree::const_path_iterator::nullTI()),
                            const STree::const_path_iterator&>::value));
  EXPECT_TRUE((std::is_same<decltype(Pre::nullTI()), const Pre&>::value));
  EXPECT_TRUE(STree::path_iterator::nullTI().isNull());
  EXPECT_TRUE(STree::path_iterator::nullTI().atEnd());
  EXPECT_TRUE(STree::path_iterator::nullTI().history.empty());
  EXPECT_EQ(&STree::path_iterator::nullTI(), &STree::path_iterator::nullTI());
  // A walk that breaks off ends equal to the null iterator.
  STree u;
  build(u);
  std::list<std::string> path{"x"};
  STree::path_iterator it(path);
  it = STree::iterator(u.root);
  ++it;
  EXPECT_TRUE(it == STree::path_iterator::nullTI());
}

TEST(Tree, PathIteratorStepsAndStepsBack) {
  STree t;
  build(t);
  std::list<std::string> path{"c", "x", "d"};
  STree::path_iterator it(path);
  it = STree::iterator(t.root);
  ++it;
  EXPECT_EQ(*it, "c");
  ++it;
  EXPECT_TRUE(it.isNull());
  --it;
  EXPECT_EQ(*it, "c");
  EXPECT_EQ(*it.pathPos, "x");
  --it;
  EXPECT_EQ(*it, "a");
  EXPECT_EQ(*it.pathPos, "c");
  --it;  // empty history: nothing happens
  EXPECT_EQ(*it, "a");
}

TEST(Tree, Agendas) {
  STree t;
  build(t);
  EXPECT_EQ(walk<PostorderAgenda<SNode> >(t.root), "bdecfa");
  EXPECT_EQ(walk<PreorderAgenda<SNode> >(t.root), "abcdef");
  EXPECT_EQ(walk<FrontAgenda<SNode> >(t.root), "bdef");
  SNode* c = t.root->firstChild()->next();
  EXPECT_EQ(walk<PreorderAgenda<SNode> >(c), "cde");
  SNode* leaf = t.root->firstChild();
  EXPECT_EQ(walk<PostorderAgenda<SNode> >(leaf), "b");
  EXPECT_EQ(walk<FrontAgenda<SNode> >(leaf), "b");
  EXPECT_TRUE((STree::traversal<PreorderAgenda<SNode> >::type::nullTI().isNull()));
}

TEST(Tree, CopyAndAssignAreDeep) {
  STree t;
  build(t);
  STree u(t);
  EXPECT_EQ(dump(u.root), dump(t.root));
  EXPECT_NE(u.root, t.root);
  u = u;
  EXPECT_EQ(dump(u.root), "a(b c(d e) f)");
  STree v;
  v = t;
  t.clear();
  EXPECT_EQ(dump(v.root), "a(b c(d e) f)");
  checkCount(v);
}

// A chain far deeper than the levels a copy takes by recursion, with
// siblings at every level: the copy has the same shape, depths and index,
// also when inserted below another node.
TEST(Tree, DeepTreesCopy) {
  STree t;
  STree::iterator n = t.insert(STree::diterator(), "r");
  const int levels = 3000;
  for (int i = 0; i < levels; ++i) {
    t.insert(STree::diterator(nullptr, n.node), "z" + std::to_string(i));
    n = t.insert(STree::diterator(n.node->firstChild(), n.node), "a" + std::to_string(i));
  }
  STree u(t);
  checkCount(u);
  ASSERT_EQ(u.count, t.count);
  const SNode* a = t.root;
  const SNode* b = u.root;
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(b->size(), 2u);
    EXPECT_EQ(b->depth, a->depth);
    EXPECT_EQ(b->firstChild()->value, a->firstChild()->value);
    EXPECT_EQ(b->lastChild()->value, a->lastChild()->value);
    EXPECT_EQ(b->findChild("a")->value, "a" + std::to_string(i));
    a = a->firstChild();
    b = b->firstChild();
  }
  STree v;
  STree::iterator top = v.insert(STree::diterator(), "top");
  STree::iterator inserted =
      v.insert(STree::diterator(nullptr, top.node), STree::const_iterator(t.root));
  EXPECT_EQ(inserted.node->depth, 1);
  EXPECT_EQ(v.count, t.count + 1);
  checkCount(v);
}

// Copies, deletions and depth shifts of trees wider than the walks keep
// in place: a root with 100 children, each with 3 children of its own.
TEST(Tree, WideTreesCopyDeleteAndShift) {
  STree t;
  STree::iterator r = t.insert(STree::diterator(), "r");
  std::string expected = "r(";
  for (int i = 0; i < 100; ++i) {
    STree::iterator c = t.insert(STree::diterator(nullptr, r.node), "c" + std::to_string(i));
    for (int j = 0; j < 3; ++j)
      t.insert(STree::diterator(nullptr, c.node), "l" + std::to_string(i) + "_" + std::to_string(j));
    if (i > 0) expected += " ";
    expected += "c" + std::to_string(i) + "(l" + std::to_string(i) + "_0 l" +
                std::to_string(i) + "_1 l" + std::to_string(i) + "_2)";
  }
  expected += ")";
  ASSERT_EQ(dump(t.root), expected);
  EXPECT_EQ(t.count, 401);
  STree u(t);
  EXPECT_EQ(dump(u.root), expected);
  checkCount(u);
  // Copied below a leaf of itself, then demoted and promoted again: every
  // depth is checked by dump.
  SNode* leaf = u.root->firstChild()->firstChild();
  u.insert(STree::diterator(nullptr, leaf), STree::const_iterator(u.root));
  EXPECT_EQ(u.count, 802);
  checkCount(u);
  STree::diterator pos(u.root, nullptr);
  u.demote(pos, "top");
  EXPECT_EQ(dump(u.root).substr(0, 6), "top(r(");
  STree::diterator back(u.root->firstChild(), u.root);
  u.promote(back);
  EXPECT_EQ(u.root->depth, 0);
  checkCount(u);
  u.erase(STree::diterator(u.root->firstChild(), u.root));
  EXPECT_EQ(u.count, 802 - 4 - 401);
  checkCount(u);
  u.clear();
  EXPECT_EQ(dump(t.root), expected);
}

TEST(UnorderedTree, ChildrenInIndexOrder) {
  typedef _TreeBase<int, _UTreeNode<int> > UTree;
  UTree t;
  UTree::iterator r = t.insert(UTree::diterator(), 0);
  UTree::diterator end = r.begin();
  t.insert(end, 5);
  t.insert(end, 2);
  UTree::iterator n9 = t.insert(end, 9);
  t.insert(end, 2);
  std::string order;
  for (auto* c = r.node->firstChild(); c; c = c->next()) order += std::to_string(c->value);
  EXPECT_EQ(order, "2259");
  EXPECT_EQ(r.node->size(), 4u);
  t.prune(n9);
  EXPECT_EQ(t.count, 4);
}

// An unordered node lists equal keys in the order they entered its index;
// a copy lists them alike.
TEST(UnorderedTree, CopyKeepsTheOrderOfEqualKeys) {
  typedef _TreeBase<std::string, _UTreeNode<std::string, FirstChar>, FirstChar> UTree;
  UTree t;
  UTree::iterator r = t.insert(UTree::diterator(), "r");
  UTree::diterator end = r.begin();
  for (const char* v : {"m1", "b", "m2", "m3"}) t.insert(end, v);
  auto children = [](const UTree& u) {
    std::string s;
    for (auto* c = u.root->firstChild(); c; c = c->next()) s += c->value;
    return s;
  };
  ASSERT_EQ(children(t), "bm1m2m3");
  UTree u(t);
  EXPECT_EQ(children(u), "bm1m2m3");
}

// Re-keying a node of an unordered tree under an equal key keeps its place.
TEST(UnorderedTree, UpdateUnderAnEqualKeyKeepsThePlace) {
  typedef _TreeBase<std::string, _UTreeNode<std::string, FirstChar>, FirstChar> UTree;
  UTree t;
  UTree::iterator r = t.insert(UTree::diterator(), "r");
  UTree::diterator end = r.begin();
  for (const char* v : {"m1", "m2", "m3", "z"}) t.insert(end, v);
  auto children = [&] {
    std::string s;
    for (auto* c = t.root->firstChild(); c; c = c->next()) s += c->value;
    return s;
  };
  t.update(UTree::iterator(t.root->firstChild()), "m0");
  EXPECT_EQ(children(), "m0m2m3z");
  t.update(UTree::iterator(t.root->firstChild()), "a");
  EXPECT_EQ(children(), "am2m3z");
  t.update(UTree::iterator(t.root->lastChild()), "m9");
  EXPECT_EQ(children(), "am2m3m9");
}

namespace {
// Isomorphism over int trees: a node holding 0 keeps its children in order.
typedef _TreeNode<int> INode;
typedef _TreeBase<int, INode> ITree;
struct ZeroIsOrdered {
  bool operator()(const INode* n) const { return n->value == 0; }
};
typedef _TIsomorphismMixedBase<int, ZeroIsOrdered, INode, std::less<int>,
                               _DefaultTIsomorphismOp<Tree<int> >,
                               _DefaultTIsomorphismRelaxedOp>
    IntIso;

// Builds from a compact text: digits are nodes, "(" opens the last node.
void parseInto(ITree& t, const std::string& s) {
  INode* cur = nullptr;
  INode* last = nullptr;
  for (char ch : s) {
    if (ch == '(') {
      cur = last;
    } else if (ch == ')') {
      cur = cur->parent;
    } else {
      last = t.insert(ITree::diterator(nullptr, cur), ch - '0').node;
    }
  }
}
bool iso(const std::string& a, const std::string& b) {
  ITree x, y;
  parseInto(x, a);
  parseInto(y, b);
  return IntIso()(ITree::const_iterator(x.root), ITree::const_iterator(y.root), true);
}
}  // namespace

TEST(TreeIsomorphism, OrderedAndUnorderedNodes) {
  EXPECT_TRUE(iso("1(23)", "1(32)"));
  EXPECT_FALSE(iso("0(23)", "0(32)"));
  EXPECT_TRUE(iso("0(23)", "0(23)"));
  EXPECT_FALSE(iso("1(22)", "1(23)"));
  EXPECT_TRUE(iso("1(2(34)0(56))", "1(0(56)2(43))"));
  EXPECT_FALSE(iso("1(2(34)0(56))", "1(0(65)2(43))"));
  EXPECT_TRUE(iso("5", "5"));
  EXPECT_FALSE(iso("5", "6"));
  EXPECT_FALSE(iso("1(2)", "1(2(3))"));
}

// Pooled objects: many at once, released in another order, then all of it
// again over the objects the first round released; containers over the
// pool allocator.
namespace {
struct Cell : Toolbox::Pooled<Cell> {
  explicit Cell(int v) : value(v) {}
  int value;
  char pad[40];
};
}  // namespace

TEST(Pool, ObjectsAndContainers) {
  auto work = [](int seed, bool& ok) {
    std::vector<Cell*> cells;
    for (int i = 0; i < 5000; ++i) cells.push_back(new Cell(seed + i));
    for (std::size_t i = 0; i < cells.size(); i += 2) delete cells[i];
    for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = new Cell(seed + static_cast<int>(i));
    ok = true;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      ok = ok && cells[i]->value == seed + static_cast<int>(i);
      delete cells[i];
    }
    std::list<int, PoolAllocator<int> > l;
    for (int i = 0; i < 1000; ++i) l.push_back(i);
    l.remove_if([](int v) { return v % 3 == 0; });
    ok = ok && l.size() == 666 && l.front() == 1 && l.back() == 998;
  };
  bool a = false, b = false;
  work(0, a);
  work(1000000, b);
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
}
