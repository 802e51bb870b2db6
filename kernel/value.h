// Values of atomic features: a small tree of symbols that is a plain atom,
// a disjunction (*OR*), a negation (*NOT*) or a stack (*MULTIPLE*, first
// element on top) of further values.
#ifndef UKERNEL_VALUE_H
#define UKERNEL_VALUE_H

#include <ostream>

#include "kernel/symbol.h"
#include "toolbox/pool.h"
#include "toolbox/tree.h"
#include "toolbox/treeIso.h"

namespace UKernel {

// Values are allocated one by one for every atomic feature: from the pool.
class Value : public Toolbox::Tree<Symbol>,
              public Toolbox::Pooled<Value> {
 public:
  typedef Toolbox::Tree<Symbol> Base;
  typedef Base::NodeType Node;
  typedef Base::iterator iterator;
  typedef Base::const_iterator const_iterator;
  typedef Base::diterator diterator;

  // A stack node keeps its elements in order.
  struct _StrictOp {
    bool operator()(const Node* n) const { return n->value == symMultiple; }
  };
  typedef Toolbox::_TIsomorphismMixedBase<
      Symbol, _StrictOp, Node, std::less<Symbol>,
      Toolbox::_DefaultTIsomorphismOp<Toolbox::Tree<Symbol> >,
      Toolbox::_DefaultTIsomorphismRelaxedOp>
      IsoFunc;
  // Value isomorphism, started with ordered = true at two value roots.
  static const IsoFunc isoMFunc;

  Value() {}
  // A value of one atom.
  explicit Value(const Symbol& atom) { insert(diterator(), atom); }

  // Pseudo-unification of the value at L (in this value) with the value at
  // R (never changed). With modify, the value at L becomes the unified
  // value and L names the node now holding it. A failure leaves L
  // unchanged. When R lies in this value a change of L could reach it, so
  // the unification then works on a copy of R; so do the two parts below.
  bool pseudoUnify(iterator& L, const const_iterator& R, bool modify = false);
  // Whole values: this value against other (a copy when it is this one).
  bool pseudoUnify(const Value& other, bool modify = false);
  bool puDifference(iterator& L, const const_iterator& R, bool modify);
  bool multiplePU(iterator& L, const const_iterator& R, bool modify);

  // Normalises the subtree at it: single-element stacks and single-member
  // disjunctions are promoted, duplicates among alternatives and excluded
  // values dropped. it names the node that then holds the subtree.
  void compact(iterator& it);
  void compact();
  // Removes every box reachable from the node through *OR* and *MULTIPLE*
  // nodes. A box that is the start itself is never removed.
  bool removeBox(const iterator& it);
  bool removeBox();
  // This value becomes the disjunction of this and other, compacted.
  void mergeOr(const Value& other);
  // Pushes other onto this value as a stack (other's top becomes the top).
  void push(const Value& other);
  // out becomes a copy of the top of this stack (of the whole value when it
  // is not a stack); false for an empty value.
  bool top(Value& out) const;
  // Removes the top of the stack; true when something remains.
  bool pop();

  // True for a value of one node holding an interned (non-code) symbol.
  bool isSingleAtom() const;
  bool isSingleAtom(Symbol& s) const;

 private:
  // The right operand of a unification: R's node, or a copy of it in
  // spare when R lies in this value and a change of L could reach it.
  const Node* operand(const const_iterator& R, bool modify,
                      Value& spare) const;
  bool pu(Node*& L, const Node* R, bool modify);
  bool puDiff(Node*& L, const Node* R, bool modify);
  bool multPU(Node*& L, const Node* R, bool modify);
  void compactNode(Node*& n);
  // Inserts a copy of src before `before` under parent.
  Node* copyBefore(Node* parent, Node* before, const Node* src);
  void erase(Node* n) { Base::erase(diterator(n, n->parent)); }
  void promote(Node*& n);
  void becomeAtom(Node* L, const Symbol& s);
};

// Kinds of value node, by root symbol.
inline bool isOrNode(const Value::Node* n) { return n->value == symOr; }
inline bool isNotNode(const Value::Node* n) { return n->value == symNot; }
inline bool isMultipleNode(const Value::Node* n) {
  return n->value == symMultiple;
}
inline bool isBoxNode(const Value::Node* n) {
  return n->value == Symbol(Symbol::codeBox);
}

// The box agenda: visits the box nodes below the start that are reached
// through *OR* and *MULTIPLE* nodes only.
template <class Node>
struct _BoxAgenda;

template <>
struct _BoxAgenda<Value::Node> {
  typedef Value::Node Node;
  Node* start = nullptr;
  template <class It>
  void init(It& it) {
    start = it.node;
    if (!start || !(isOrNode(start) || isMultipleNode(start))) {
      it.node = nullptr;
      return;
    }
    it.node = search(start->firstChild(), start);
  }
  template <class It>
  void visitNext(It& it) {
    if (!it.node) return;
    it.node = search(after(it.node), start);
  }

 private:
  // The node following n in document order, skipping n's subtree; null on
  // climbing back to the start.
  Node* after(Node* n) const {
    while (n && n != start) {
      if (Node* s = n->next()) return s;
      n = n->parent;
    }
    return nullptr;
  }
  Node* search(Node* n, Node*) const {
    while (n) {
      if (isBoxNode(n)) return n;
      if ((isOrNode(n) || isMultipleNode(n)) && n->hasChildren()) {
        n = n->firstChild();
      } else {
        n = after(n);
      }
    }
    return nullptr;
  }
};

// Printed form: an atom as its text; a group as "(" its symbol, its
// members separated by blanks ")". Texts that are empty or hold a blank are
// quoted.
std::ostream& operator<<(std::ostream& os, const Value& v);

}  // namespace UKernel

#endif
