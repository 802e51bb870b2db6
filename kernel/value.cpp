/*
 * Pseudo-unifies value trees whose inner nodes are disjunctions, negations and stacks over atom
 * leaves, and also compacts them, merges them as disjunctions and uses them as stacks. pu
 * dispatches on the kinds of both nodes, handing disjunctions against negations to puDiff and
 * right-hand stacks to multPU. With modify false these only test; with modify true they rewrite
 * the left node in place and may replace it, so node pointers go by reference.
 */
#include "kernel/value.h"

#include <unordered_map>
#include <vector>

namespace UKernel {

const Value::IsoFunc Value::isoMFunc;

namespace {

typedef Value::Node Node;

// A box as first alternative lets the disjunction admit any value, so the tests succeed at once.
bool firstIsBox(const Node* n) {
  const Node* f = n->firstChild();
  return f && isBoxNode(f);
}

// A snapshot taken before a rewrite inserts or erases siblings, so loops do not follow changing
// links.
std::vector<Node*> childrenOf(const Node* n) {
  std::vector<Node*> v;
  for (Node* c = n->firstChild(); c; c = c->next()) v.push_back(c);
  return v;
}

bool iso(const Node* a, const Node* b) {
  return Value::isoMFunc(Value::const_iterator(const_cast<Node*>(a)),
                         Value::const_iterator(const_cast<Node*>(b)), true);
}

}  // namespace

// Inserts a copy of the subtree at src under parent, just before the child before, and returns it.
Node* Value::copyBefore(Node* parent, Node* before, const Node* src) {
  return insert(diterator(before, parent),
                const_iterator(const_cast<Node*>(src)))
      .node;
}

// Puts a lone child in its parent's place; callers then point their own reference at the child.
void Value::promote(Node*& n) {
  diterator pos(n, n->parent);
  Base::promote(pos);
}

void Value::becomeAtom(Node* L, const Symbol& s) {
  while (Node* c = L->firstChild()) erase(c);
  update(iterator(L), s);
}

// When modifying and R lies in this value's own tree, R's subtree is copied into spare and read
// instead, so rewriting L cannot change or erase the nodes being read; spare lives in the caller
// for the whole pu.
const Node* Value::operand(const const_iterator& R, bool modify,
                           Value& spare) const {
  if (!modify) return R.node;
  const Node* top = R.node;
  while (top->parent) top = top->parent;
  if (top != root) return R.node;
  spare.insert(diterator(), R);
  return spare.root;
}

bool Value::pseudoUnify(iterator& L, const const_iterator& R, bool modify) {
  if (!L.node || !R.node) return false;
  Value spare;
  return pu(L.node, operand(R, modify, spare), modify);
}

bool Value::pseudoUnify(const Value& other, bool modify) {
  if (!root || !other.root) return false;
  // Unifying a value with itself reads from a copy, since the rewrite would change its own
  // operand.
  if (&other == this) {
    Value copy(other);
    return pseudoUnify(copy, modify);
  }
  Node* l = root;
  return pu(l, other.root, modify);
}

bool Value::puDifference(iterator& L, const const_iterator& R, bool modify) {
  if (!L.node || !R.node) return false;
  Value spare;
  return puDiff(L.node, operand(R, modify, spare), modify);
}

bool Value::multiplePU(iterator& L, const const_iterator& R, bool modify) {
  if (!L.node || !R.node) return false;
  Value spare;
  return multPU(L.node, operand(R, modify, spare), modify);
}

bool Value::pu(Node*& L, const Node* R, bool modify) {
  // A stack only on the right: L must unify with every element and, when modifying, becomes a
  // stack of the results.
  if (isMultipleNode(R) && !isMultipleNode(L)) return multPU(L, R, modify);

  // A stack on the left: each element is unified on a copy placed in front, and the old elements
  // are erased only after every copy succeeded.
  if (isMultipleNode(L)) {
    std::vector<Node*> elems = childrenOf(L);
    if (isMultipleNode(R)) {
      std::vector<Node*> relems = childrenOf(R);
      if (!modify) {
        for (Node* l : elems)
          for (Node* r : relems) {
            Node* x = l;
            if (!pu(x, r, false)) return false;
          }
        return true;
      }
      // Each pair (l, r) gives one product in front; the last pair ends on top.
      for (Node* l : elems)
        for (Node* r : relems) {
          Node* c = copyBefore(L, L->firstChild(), l);
          bool ok = pu(c, r, true);
          if (!ok) {
            while (L->firstChild() != elems.front()) erase(L->firstChild());
            return false;
          }
        }
      for (Node* l : elems) erase(l);
      return true;
    }
    if (!modify) {
      for (Node* l : elems) {
        Node* x = l;
        if (!pu(x, R, false)) return false;
      }
      return true;
    }
    for (Node* l : elems) {
      Node* c = copyBefore(L, L->firstChild(), l);
      if (!pu(c, R, true)) {
        while (L->firstChild() != elems.front()) erase(L->firstChild());
        return false;
      }
    }
    for (Node* l : elems) erase(l);
    return true;
  }

  if (isOrNode(L)) {
    if (isNotNode(R)) return puDiff(L, R, modify);
    if (isOrNode(R)) {
      // A leading box lets R admit anything: testing succeeds at once, and when modifying, a
      // disjunction whose alternatives all fail stays as it was and still succeeds.
      bool rBox = firstIsBox(R);
      std::vector<Node*> rAlts = childrenOf(R);
      if (rBox) rAlts.erase(rAlts.begin());
      if (!modify) {
        if (rBox) return true;
        for (Node* a = L->firstChild(); a; a = a->next())
          for (Node* r : rAlts) {
            Node* x = a;
            if (pu(x, r, false)) return true;
          }
        return false;
      }
      std::vector<Node*> old = childrenOf(L);
      if (old.empty()) return rBox;
      Node* firstOld = old.front();
      std::vector<Node*> stayed;
      // Each old alternative is tried with each right alternative on a copy, keeping successes not
      // already kept: (*OR* a b) against (*OR* b c) keeps only b, which then replaces L.
      for (Node* a : old) {
        Node* c = nullptr;
        for (Node* r : rAlts) {
          if (!c) c = copyBefore(L, firstOld, a);
          if (!pu(c, r, true)) continue;  // unchanged: try it with the next r
          bool dup = false;
          for (Node* k : stayed)
            if (iso(k, c)) {
              dup = true;
              break;
            }
          if (dup) {
            erase(c);
          } else {
            stayed.push_back(c);
          }
          c = nullptr;
        }
        if (c) erase(c);
      }
      if (stayed.empty()) return rBox;
      for (Node* a : old) erase(a);
      if (L->size() == 1) {
        Node* only = L->firstChild();
        promote(only);
        L = only;
      }
      return true;
    }
    // R an atom.
    bool any = false;
    // If any alternative admits the atom R, the disjunction becomes R itself: (*OR* a b) with b
    // gives b.
    for (Node* a = L->firstChild(); a && !any; a = a->next()) {
      Node* x = a;
      any = pu(x, R, false);
    }
    if (any && modify) becomeAtom(L, R->value);
    return any;
  }

  if (isNotNode(L)) {
    if (isOrNode(R)) {
      // The right disjunction against the left negation, on a copy of R.
      Value c;
      c.insert(diterator(), const_iterator(const_cast<Node*>(R)));
      Node* cr = c.root;
      if (!c.puDiff(cr, L, modify)) return false;
      if (modify) {
        Node* p = L->parent;
        if (p) {
          Node* n = copyBefore(p, L, cr);
          erase(L);
          L = n;
        } else {
          insert(diterator(), const_iterator(cr));
          L = root;
        }
      }
      return true;
    }
    if (isNotNode(R)) {
      // Two negations exclude both sets: (*NOT* a b) with (*NOT* b c) gives (*NOT* a b c) once
      // compaction drops the repeated b.
      if (modify) {
        for (Node* x = R->firstChild(); x; x = x->next())
          copyBefore(L, nullptr, x);
        compactNode(L);
      }
      return true;
    }
    // R an atom: no excluded value may match it.
    for (Node* x = L->firstChild(); x; x = x->next()) {
      Node* y = x;
      if (pu(y, R, false)) return false;
    }
    if (modify) becomeAtom(L, R->value);
    return true;
  }

  // L an atom.
  if (isOrNode(R)) {
    // An atom against a disjunction or negation is only tested; the atom itself stays as the
    // result.
    if (firstIsBox(R)) return true;
    for (Node* r = R->firstChild(); r; r = r->next()) {
      Node* x = L;
      if (pu(x, r, false)) return true;
    }
    return false;
  }
  if (isNotNode(R)) {
    for (Node* r = R->firstChild(); r; r = r->next()) {
      Node* x = L;
      if (pu(x, r, false)) return false;
    }
    return true;
  }
  return L->value == R->value;
}

// Narrows the disjunction L by R: each alternative is unified in place and the failures are
// erased, so (*OR* a b c) with b leaves b, which then takes L's place.
bool Value::puDiff(Node*& L, const Node* R, bool modify) {
  bool box = firstIsBox(L);
  if (!modify) {
    if (box) return true;
    for (Node* a = L->firstChild(); a; a = a->next()) {
      Node* x = a;
      if (pu(x, R, false)) return true;
    }
    return false;
  }
  std::vector<Node*> alts = childrenOf(L);
  Node* boxNode = nullptr;
  if (box) {
    boxNode = alts.front();
    alts.erase(alts.begin());
  }
  // Unify each alternative in place; remember the cells of the failures.
  std::vector<bool> failed;
  bool anyOk = false;
  Node* prev = boxNode;
  for (std::size_t i = 0; i < alts.size(); ++i) {
    // Re-read from the predecessor each time, since pu may have replaced the node it was given.
    Node* a = prev ? prev->next() : L->firstChild();
    bool ok = pu(a, R, true);
    failed.push_back(!ok);
    anyOk = anyOk || ok;
    prev = a;
  }
  if (!anyOk && !box) return false;
  std::vector<Node*> current;
  // The failures are matched against the children as they are now; off skips the box, which still
  // sits first.
  for (Node* c = L->firstChild(); c; c = c->next()) current.push_back(c);
  std::size_t off = box ? 1 : 0;
  for (std::size_t i = 0; i < failed.size(); ++i)
    if (failed[i]) erase(current[i + off]);
  if (box) {
    if (!anyOk) {
      // Nothing but the unconstrained alternative is left: it takes R.
      copyBefore(L, boxNode, R);
    }
    erase(boxNode);
  }
  if (L->size() == 1) {
    Node* only = L->firstChild();
    promote(only);
    L = only;
  }
  return true;
}

// Testing requires L to unify with each element of R; modifying builds one product per element at
// the front, erases L's old children and relabels L as a stack.
bool Value::multPU(Node*& L, const Node* R, bool modify) {
  std::vector<Node*> relems = childrenOf(R);
  if (!modify) {
    for (Node* r : relems) {
      Node* x = L;
      if (!pu(x, r, false)) return false;
    }
    return true;
  }
  std::vector<Node*> old = childrenOf(L);
  // Every product starts from L as it was before the first copy.
  Value original;
  // Copying L itself would, after the first product, also carry the products already inserted
  // under it.
  original.insert(diterator(), const_iterator(L));
  std::size_t made = 0;
  for (Node* r : relems) {
    Node* c = copyBefore(L, L->firstChild(), original.root);
    ++made;
    if (!pu(c, r, true)) {
      // All products sit in front, so this erases this call's copies, the failed one included.
      for (std::size_t i = 0; i < made; ++i) erase(L->firstChild());
      return false;
    }
  }
  for (Node* o : old) erase(o);
  update(iterator(L), symMultiple);
  return true;
}

void Value::compact(iterator& it) {
  if (it.node) compactNode(it.node);
}

void Value::compact() {
  if (root) {
    Node* r = root;
    compactNode(r);
  }
}

// Compacts bottom-up, reading each next sibling from the child as it stands afterwards, since
// compacting a child may replace it.
void Value::compactNode(Node*& n) {
  if (!n->hasChildren()) return;  // an atom is compact
  Node* prev = nullptr;
  for (Node* c = n->firstChild(); c;) {
    compactNode(c);
    prev = c;
    c = prev->next();
  }
  // A stack keeps repeated elements; a one-element stack becomes its element.
  if (isMultipleNode(n)) {
    if (n->size() == 1) {
      Node* only = n->firstChild();
      promote(only);
      n = only;
    }
    return;
  }
  // Each member drops the later members that repeat it. Only members
  // holding the same symbol can repeat one another, and the child index
  // keeps those together, so each member is compared with them alone
  // rather than with every later member.
  std::vector<Node*> members = childrenOf(n);
  std::unordered_map<const Node*, std::size_t> position;
  for (std::size_t i = 0; i < members.size(); ++i) position[members[i]] = i;
  std::vector<bool> dropped(members.size(), false);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (dropped[i]) continue;
    Node* c = members[i];
    auto same = n->entry(c->value);
    for (auto it = same.first; it != same.second; ++it) {
      std::size_t j = position[it->second];
      if (j > i && !dropped[j] && iso(c, it->second)) dropped[j] = true;
    }
  }
  for (std::size_t j = 0; j < members.size(); ++j)
    if (dropped[j]) erase(members[j]);
  // A lone member replaces its node, except under a negation, where (*NOT* a) differs from a; so
  // (*OR* a a) compacts to a.
  if (n->size() == 1 && !isNotNode(n)) {
    Node* only = n->firstChild();
    promote(only);
    n = only;
  }
}

// Repeatedly erases what the box traversal yields from it, continuing from what erase returns;
// reports whether anything went.
bool Value::removeBox(const iterator& it) {
  if (!it.node) return false;
  typedef traversal<_BoxAgenda<Node> >::type BoxIt;
  bool removed = false;
  BoxIt b(it);
  while (!b.isNull()) {
    b = Base::erase(b);
    removed = true;
  }
  return removed;
}

bool Value::removeBox() { return removeBox(rootIt()); }

// Adds other's alternatives to this value's disjunction and compacts: a merged with (*OR* a b)
// gives (*OR* a a b), then (*OR* a b).
void Value::mergeOr(const Value& other) {
  if (!other.root) return;
  if (&other == this) {
    Value copy(other);
    mergeOr(copy);
    return;
  }
  if (!root) {
    insert(diterator(), other.rootIt());
    compact();
    return;
  }
  if (!isOrNode(root)) {
    diterator pos(root, nullptr);
    demote(pos, symOr);
  }
  if (isOrNode(other.root)) {
    for (Node* a = other.root->firstChild(); a; a = a->next())
      copyBefore(root, nullptr, a);
  } else {
    copyBefore(root, nullptr, other.root);
  }
  compact();
}

// The top is the first element: other's elements are copied in order before the old top, so
// pushing (*MULTIPLE* a b) onto (*MULTIPLE* x y) gives (*MULTIPLE* a b x y).
void Value::push(const Value& other) {
  if (!other.root) return;
  if (&other == this) {
    Value copy(other);
    push(copy);
    return;
  }
  if (!root) {
    insert(diterator(), other.rootIt());
    return;
  }
  if (!isMultipleNode(root)) {
    diterator pos(root, nullptr);
    demote(pos, symMultiple);
  }
  Node* first = root->firstChild();
  if (isMultipleNode(other.root)) {
    for (Node* e = other.root->firstChild(); e; e = e->next())
      copyBefore(root, first, e);
  } else {
    copyBefore(root, first, other.root);
  }
}

bool Value::top(Value& out) const {
  // Out is cleared first, so when out is this value the top is read from a copy.
  if (&out == this) {
    Value copy(*this);
    return copy.top(out);
  }
  out.clear();
  if (!root) return false;
  const Node* t = root;
  if (isMultipleNode(root) && root->hasChildren()) t = root->firstChild();
  out.insert(diterator(), const_iterator(const_cast<Node*>(t)));
  return true;
}

bool Value::pop() {
  if (!root) return false;
  // Popping a non-stack or the last element empties the value and returns false: (*MULTIPLE* a b)
  // pops to b, then to nothing.
  if (!isMultipleNode(root) || root->size() <= 1) {
    clear();
    return false;
  }
  erase(root->firstChild());
  if (root->size() == 1) {
    Node* only = root->firstChild();
    promote(only);
  }
  return true;
}

bool Value::isSingleAtom() const {
  Symbol s;
  return isSingleAtom(s);
}

bool Value::isSingleAtom(Symbol& s) const {
  // Only a childless root holding an interned symbol counts; a code, such as the default ?, does
  // not.
  if (!root || root->hasChildren() || root->value.isCode()) return false;
  s = root->value;
  return true;
}

namespace {

// Atoms print as their symbol, other nodes as their label and children in parentheses, as in (*OR*
// a b).
void printNode(std::ostream& os, const Node* n) {
  if (!n->hasChildren()) {
    os << n->value;
    return;
  }
  os << '(' << n->value;
  for (const Node* c = n->firstChild(); c; c = c->next()) {
    os << ' ';
    printNode(os, c);
  }
  os << ')';
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Value& v) {
  if (v.root) printNode(os, v.root);
  return os;
}

}  // namespace UKernel
