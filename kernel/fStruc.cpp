/*
 * Builds, copies, clears and prints feature-structure trees, and supplies the isomorphism tests
 * that the path operations use. Every FStruc keeps a root node even when empty: the constructors
 * insert an unnamed root, and copy and makeEmpty restore one. Isomorphism uses the toolbox
 * mixed-base matcher, set up so that features compare by name, stack members keep their order, and
 * atomic leaves compare their Values either exactly (IsoFS) or by whether they unify
 * (IsoFSRelaxed). Printing recurses over children, and the class-wide indentPrint flag chooses
 * between the indented multi-line form and the single-line form.
 */
#include "kernel/fStruc.h"

#include <vector>

#include "toolbox/indent.h"

namespace UKernel {

namespace {

typedef FStruc::Node Node;

// Stacks keep their elements in order.
struct StrictOp {
  bool operator()(const Node* n) const {
    return n->hasChildren() && n->firstChild()->value.name == symMultiple;
  }
};

struct FeatureEq {
  bool operator()(const Feature& a, const Feature& b) const {
    return a.name == b.name;
  }
};

// Two candidates match when both are atomic with isomorphic Values, or
// both are not atomic.
struct FEqVIsomorphism {
  // Two atomic candidates are rejected when either has a null Value.
  bool operator()(const Node* c, const Node* d) const {
    bool ca = c->value.isAtomic(), da = d->value.isAtomic();
    if (ca != da) return false;
    if (!ca) return true;
    const Value* a = c->value.value;
    const Value* b = d->value.value;
    if (!a || !b) return false;
    return Value::isoMFunc(a->rootIt(), b->rootIt(), true);
  }
};

// Two candidates match when both are atomic with Values that unify, or
// both are not atomic.
struct FEqVUnifiable {
  // pseudoUnify is called on the left candidate's own Value and is non-strict. A Value without a
  // root on either side rejects the pair.
  bool operator()(const Node* c, const Node* d) const {
    bool ca = c->value.isAtomic(), da = d->value.isAtomic();
    if (ca != da) return false;
    if (!ca) return true;
    Value* a = c->value.value;
    const Value* b = d->value.value;
    if (!a || !b || !a->root || !b->root) return false;
    Value::iterator l = a->rootIt();
    return a->pseudoUnify(l, b->rootIt(), false);
  }
};

typedef Toolbox::_TIsomorphismMixedBase<Feature, StrictOp, Node,
                                        std::less<Feature>, FeatureEq,
                                        FEqVIsomorphism>
    IsoFS;
typedef Toolbox::_TIsomorphismMixedBase<Feature, StrictOp, Node,
                                        std::less<Feature>, FeatureEq,
                                        FEqVUnifiable>
    IsoFSRelaxed;

// Compares two nodes by their children. Two nulls count as equal, and a single null as different.
// Nodes of different size() differ at once, and childless nodes match. For a stack, the children
// are paired in order, first with first, and every pair must match; otherwise the two nodes are
// matched as a whole. For example, stacks of 2 and 3 members differ on size alone.
template <class Iso>
bool sameRoot(const Node* a, const Node* b) {
  // Built once per instantiation: one matcher for IsoFS and one for IsoFSRelaxed.
  static const Iso isoMFunc;
  if (!a || !b) return a == b;
  if (a->size() != b->size()) return false;
  if (!a->hasChildren()) return true;
  if (a->firstChild()->value.name == symMultiple) {
    for (const Node *x = a->firstChild(), *y = b->firstChild(); x;
         x = x->next(), y = y->next()) {
      if (!isoMFunc(FStruc::const_iterator(const_cast<Node*>(x)),
                    FStruc::const_iterator(const_cast<Node*>(y)), true))
        return false;
    }
    return true;
  }
  return isoMFunc(FStruc::const_iterator(const_cast<Node*>(a)),
                  FStruc::const_iterator(const_cast<Node*>(b)), false);
}

bool isGroupName(const Symbol& s) { return s == symOr || s == symMultiple; }

}  // namespace

bool FStruc::indentPrint = true;

Path makePath(std::initializer_list<Symbol> names) {
  Path p;
  for (const Symbol& s : names) p.push_back(Feature(s));
  return p;
}

// Every f-structure starts as a single unnamed, non-atomic root, which isEmpty treats as empty.
FStruc::FStruc() : label() { tree.insert(diterator(), Feature(Symbol())); }

FStruc::FStruc(const Symbol& l) : label(l) {
  tree.insert(diterator(), Feature(Symbol()));
}

FStruc::FStruc(const FStruc& o) : label(o.label) { copy(o); }

FStruc& FStruc::operator=(const FStruc& o) {
  if (this != &o) {
    label = o.label;
    copy(o);
  }
  return *this;
}

FStruc& FStruc::operator=(const const_iterator& node) {
  // The node may lie in this f-structure: copy its children out first.
  Node* n = node.node;
  Node* top = n;
  while (top && top->parent) top = top->parent;
  if (top && top == tree.root) {
    FStruc tmp;
    tmp = node;
    tree = std::move(tmp.tree);
    return *this;
  }
  // makeEmpty keeps the root, and the label is not touched. Each child of node is then copied in
  // as the last child of the root, in order. A null node leaves the f-structure empty.
  makeEmpty();
  if (!n) return *this;
  for (Node* c = n->firstChild(); c; c = c->next())
    tree.insert(diterator(nullptr, tree.root), const_iterator(c));
  return *this;
}

void FStruc::copy(const FStruc& other) {
  if (&other == this) return;
  // A source without a root still gives this f-structure its own empty root.
  if (!other.tree.root) {
    tree.clear();
    tree.insert(diterator(), Feature(Symbol()));
    return;
  }
  tree.insert(diterator(), other.tree.rootIt());
}

void FStruc::clear(const iterator& node) {
  Node* n = node.node;
  if (!n) return;
  // An atomic node has no children to erase. It loses its Value here, and each child of a
  // structure node is erased one at a time, always taking the current first child, until none is
  // left.
  if (n->value.isAtomic()) {
    delete n->value.value;
    n->value.value = nullptr;
    return;
  }
  while (Node* c = n->firstChild()) tree.erase(diterator(c, n));
}

void FStruc::makeEmpty() {
  if (!tree.root) {
    tree.insert(diterator(), Feature(Symbol()));
    return;
  }
  clear(rootIt());
  // clear leaves an atomic root flagged as atomic, so releaseValue is needed to make the root an
  // empty structure again.
  tree.root->value.releaseValue();
}

bool FStruc::holds(const Node* n) const {
  while (n->parent) n = n->parent;
  return n == tree.root;
}

bool FStruc::isEmpty() const {
  // A missing root, or a lone root that is not atomic, is empty. A lone atomic root holds a Value
  // and is not empty.
  return !tree.root || (tree.count == 1 && !tree.root->value.isAtomic());
}

// The parent indexes its children by name, so after a rename it has to reindex, or findChild would
// miss the node.
void FStruc::rename(Node* n, const Symbol& name) {
  n->value.name = name;
  if (n->parent) n->parent->reindex(n);
}

// Lifts the first child of node into node's place, where it takes node's name; node then names the
// lifted child. For example, SUBJ whose lone child is an *OR* member holding (NUM sg) becomes SUBJ
// holding (NUM sg).
void FStruc::reduceToAtomFS(iterator& node) {
  Node* n = node.node;
  if (!n || !n->hasChildren()) return;
  Node* c = n->firstChild();
  Symbol name = n->value.name;
  diterator pos(c, n);
  tree.promote(pos);
  rename(c, name);
  node = iterator(c);
}

void FStruc::reduceToAtomFSIfPossible(iterator& node) {
  Node* n = node.node;
  // Only a node with exactly one child named *OR* or *MULTIPLE* is reduced; a single ordinary
  // feature is left as it is.
  if (n && n->size() == 1 && isGroupName(n->firstChild()->value.name))
    reduceToAtomFS(node);
}

bool FStruc::isomorphicSameRoot(const const_iterator& a,
                                const const_iterator& b) {
  return sameRoot<IsoFS>(a.node, b.node);
}

bool FStruc::isomorphicSameRootRelaxed(const const_iterator& a,
                                       const const_iterator& b) {
  return sameRoot<IsoFSRelaxed>(a.node, b.node);
}

// ---------------------------------------------------------------------------
// Printed forms

namespace {

void separator(std::ostream& os) {
  if (FStruc::indentPrint) {
    Toolbox::indent::newLine(os);
  } else {
    os << ' ';
  }
}

void printValue(std::ostream& os, const Feature& f) {
  if (f.value) os << *f.value;
}

}  // namespace

void FStruc::printIter(std::ostream& os, const const_iterator& node) const {
  const Node* n = node.node;
  if (!n) return;
  // A box node prints as its name alone.
  if (n->value.name == Symbol(Symbol::codeBox)) {
    os << n->value.name;
    return;
  }
  for (const Node* c = n->firstChild(); c; c = c->next()) {
    if (c != n->firstChild()) separator(os);
    const Feature& f = c->value;
    if (f.isAtomic()) {
      os << '(' << f.name << ' ';
      printValue(os, f);
      os << ')';
    } else if (isGroupName(f.name)) {
      // The group name is printed once, before the first member. Later members print as bare
      // bracketed structures.
      if (!c->parent || c == c->parent->firstChild()) {
        os << f.name;
        separator(os);
      }
      os << '(' << Toolbox::indent(1);
      printIter(os, const_iterator(const_cast<Node*>(c)));
      os << ')' << Toolbox::indent(-1);
    } else {
      os << '(' << f.name;
      // In the indented form the value of a feature starts on a new line. Each indent(k) is
      // matched by an indent(-k) after the closing brackets, so the depth returns to where it was.
      if (indentPrint) {
        Toolbox::indent::newLine(os) << ' ';
      } else {
        os << ' ';
      }
      os << '(' << Toolbox::indent(2);
      printIter(os, const_iterator(const_cast<Node*>(c)));
      os << "))" << Toolbox::indent(-2);
    }
  }
}

std::ostream& operator<<(std::ostream& os, const FStruc& f) {
  const Node* r = f.tree.root;
  if (FStruc::indentPrint) {
    os << f.label << ": ";
    if (r && r->value.isAtomic()) {
      printValue(os, r->value);
      return os;
    }
    // The shift is the width of the label plus ": (", so continuation lines line up under the
    // first feature. For example, the label S gives 1 + 3 = 4.
    int shift = static_cast<int>(f.label.read().size()) + 3;
    os << '(' << Toolbox::indent(shift);
    f.printIter(os, f.rootIt());
    os << ')' << Toolbox::indent(-shift);
    return os;
  }
  // An atomic root prints its Value alone, without brackets.
  if (r && r->value.isAtomic()) {
    printValue(os, r->value);
    return os;
  }
  os << '(';
  f.printIter(os, f.rootIt());
  os << ')';
  return os;
}

std::ostream& operator<<(std::ostream& os, const Path& p) {
  bool first = true;
  for (const Feature& f : p) {
    // Names are separated by single spaces, and an empty path prints nothing.
    if (!first) os << ' ';
    first = false;
    os << f.name;
  }
  return os;
}

}  // namespace UKernel
