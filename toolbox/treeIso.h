// Tree isomorphism over the tree library: do two subtrees have the same
// shape and content, where some nodes keep their children in a significant
// order (decided by the strictness policy) and all others are compared as
// unordered collections?
#ifndef TOOLBOX_TREEISO_H
#define TOOLBOX_TREEISO_H

#include <set>

#include "tree.h"

namespace Toolbox {

// Node equality of the ordered walk: values equal under Cmp in both ways.
template <class TreeType>
struct _DefaultTIsomorphismOp {
  template <class T>
  bool operator()(const T& a, const T& b) const {
    return a == b;
  }
};

// Leaf policy that accepts every candidate: the candidates already come
// from the index entry of an equal value.
struct _DefaultTIsomorphismRelaxedOp {
  template <class Node>
  bool operator()(const Node*, const Node*) const {
    return true;
  }
};

// The isomorphism function object.
//   StrictOp(node)   : true when the node's children form an ordered sequence
//   EqOp(a, b)       : equality of two node values in the ordered walk
//   LeafOp(c, d)     : acceptance of a candidate pair in the unordered
//                      matching (both have the same number of children)
template <class T, class StrictOp, class Node, class Cmp, class EqOp,
          class LeafOp>
class _TIsomorphismMixedBase {
 public:
  typedef _TreeIteratorBase<T, const T&, const T*, Node, Cmp> const_iterator;

  // Preorder walk that enters only the children of ordered nodes.
  struct StrictTestAgenda {
    Node* start = nullptr;
    template <class It>
    void init(It& it) {
      start = it.node;
    }
    template <class It>
    void visitNext(It& it) {
      Node* n = it.node;
      if (!n) return;
      if (n->hasChildren() && StrictOp()(n)) {
        it.node = n->firstChild();
        return;
      }
      while (n != start) {
        if (Node* s = n->next()) {
          it.node = s;
          return;
        }
        n = n->parent;
      }
      it.node = nullptr;
    }
  };

  bool operator()(const const_iterator& a, const const_iterator& b,
                  bool ordered) const {
    if (!a.node || !b.node) return a.node == b.node;
    return ordered ? orderedWalk(a.node, b.node) : unordered(a.node, b.node);
  }

 private:
  bool orderedWalk(Node* a, Node* b) const {
    typedef _TreeIterator<T, const T&, const T*, StrictTestAgenda, Node, Cmp>
        Walk;
    Walk x((const_iterator(a)));
    Walk y((const_iterator(b)));
    while (x.node && y.node) {
      if (!EqOp()(x.node->value, y.node->value)) return false;
      if (x.node->size() != y.node->size()) return false;
      if (x.node->hasChildren() && !StrictOp()(x.node) &&
          !unordered(x.node, y.node))
        return false;
      ++x;
      ++y;
    }
    return x.node == nullptr && y.node == nullptr;
  }

  bool unordered(Node* x, Node* y) const {
    if (x->size() != y->size()) return false;
    std::set<const Node*> matched;
    for (Node* c = x->firstChild(); c; c = c->next()) {
      auto range = y->entry(c->value);
      if (range.first == range.second) return false;
      bool found = false;
      for (auto it = range.first; it != range.second; ++it) {
        Node* d = it->second;
        if (matched.count(d)) continue;
        if (c->size() != d->size()) continue;
        if (!LeafOp()(c, d)) continue;
        if (c->hasChildren()) {
          bool ord = StrictOp()(c);
          if (!(ord ? orderedWalk(c, d) : unordered(c, d))) continue;
        }
        matched.insert(d);
        found = true;
        break;
      }
      if (!found) return false;
    }
    return true;
  }
};

}  // namespace Toolbox

#endif
