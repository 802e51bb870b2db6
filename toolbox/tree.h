// Generic trees with child indexes, structural edits, path iterators and
// agenda-driven traversals.
//
// A node keeps its children twice: in order (ordered nodes only) and in an
// index by value, so that a child is found by key with a logarithmic search.
// Children with equal keys share one index range, listed in child order
// (for an unordered node, in the order they entered the index). Copies and
// re-keyed nodes keep that order too, so a tree and its copy are looked up,
// and matched, alike.
//
// Edits that replace, promote or re-key a node hand the node now standing in
// its place back through the position iterator the caller passed.
//
// A value changed in place, through an iterator, must be re-keyed
// (reindex) before its parent's index is searched again: the searches
// rely on the index's key order, which debug builds check.
#ifndef TOOLBOX_TREE_H
#define TOOLBOX_TREE_H

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <type_traits>
#include <vector>

#include "pool.h"

namespace Toolbox {

// Compares two values through pointers with Cmp.
template <class T, class Cmp>
struct _PtrCmp {
  bool operator()(const T* a, const T* b) const { return Cmp()(*a, *b); }
};

// ---------------------------------------------------------------------------
// Nodes

// An ordered node: children in order on a list threaded through the
// children themselves, and in an index by value. The index is a vector of
// (key, child) entries sorted by key, children with equal keys in child
// order, so a child is found by key with a binary search and a node takes
// no memory of its own for children beyond the index's array. Nodes come
// from the pools.
template <class T, class Cmp = std::less<T> >
class _TreeNode : public Pooled<_TreeNode<T, Cmp> > {
 public:
  typedef _TreeNode Node;
  // An index entry: key is a pointer to the child's value.
  typedef std::pair<const T*, Node*> _DEntry;
  typedef std::vector<_DEntry, SmallArrayAllocator<_DEntry> > _DMap;

  explicit _TreeNode(const T& v)
      : parent(nullptr), prevSibling(nullptr), nextSibling(nullptr),
        first(nullptr), last(nullptr), depth(0), value(v) {}
  _TreeNode(const _TreeNode&) = delete;
  _TreeNode& operator=(const _TreeNode&) = delete;

  Node* firstChild() const { return first; }
  Node* lastChild() const { return last; }
  // The next sibling in child order, or null for the last child.
  Node* next() const { return nextSibling; }
  // The previous sibling in child order, or null for the first child.
  Node* prev() const { return prevSibling; }
  std::size_t size() const { return index.size(); }
  bool hasChildren() const { return first != nullptr; }

  // The first index entry whose key is not less than key.
  typename _DMap::const_iterator lowerBound(const T& key) const {
    return std::lower_bound(index.begin(), index.end(), key, KeyBefore());
  }
  // The first child whose value equals key under Cmp, or null.
  Node* findChild(const T& key) const {
    typename _DMap::const_iterator it = lowerBound(key);
    if (it == index.end() || Cmp()(key, *it->first)) return nullptr;
    return it->second;
  }
  std::pair<typename _DMap::const_iterator, typename _DMap::const_iterator>
  entry(const T& key) const {
    return std::equal_range(index.begin(), index.end(), key, KeyOrder());
  }

  // c becomes a child placed before `before` (last when null).
  void link(Node* c, Node* before) {
    c->parent = this;
    c->nextSibling = before;
    c->prevSibling = before ? before->prevSibling : last;
    (c->prevSibling ? c->prevSibling->nextSibling : first) = c;
    (before ? before->prevSibling : last) = c;
    enter(c);
  }
  void unlink(Node* c) {
    (c->prevSibling ? c->prevSibling->nextSibling : first) = c->nextSibling;
    (c->nextSibling ? c->nextSibling->prevSibling : last) = c->prevSibling;
    c->prevSibling = c->nextSibling = nullptr;
    index.erase(positionOf(c));
    c->parent = nullptr;
  }
  // n takes o's place among the children; o leaves the index, n enters it.
  void replace(Node* o, Node* n) {
    n->prevSibling = o->prevSibling;
    n->nextSibling = o->nextSibling;
    (o->prevSibling ? o->prevSibling->nextSibling : first) = n;
    (o->nextSibling ? o->nextSibling->prevSibling : last) = n;
    o->prevSibling = o->nextSibling = nullptr;
    index.erase(positionOf(o));
    o->parent = nullptr;
    n->parent = this;
    enter(n);
  }
  // Enters c again under its current value, which may have been changed
  // since c entered the index.
  void reindex(Node* c) {
    // c's entry may stand out of order now, so the whole index is scanned;
    // c must be in it.
    typename _DMap::iterator it = index.begin();
    for (;; ++it) {
      assert(it != index.end() && "reindex: not a child of this node");
      if (it->second == c) break;
    }
    index.erase(it);
    enter(c);
  }
  // Replaces the node's value, re-keying it in its parent's index; its
  // place among its siblings stays.
  void update(const T& v) {
    if (parent) parent->index.erase(parent->positionOf(this));
    value = v;
    if (parent) parent->enter(this);
  }
  void forgetChildren() {
    first = last = nullptr;
    index.clear();
  }
  // Links the nodes, in this order, as the children of a node that has
  // none; the index is built at once rather than child by child.
  void adopt(Node* const* kids, std::size_t n) {
    index.reserve(n);
    Node* before = nullptr;
    for (std::size_t k = 0; k < n; ++k) {
      Node* c = kids[k];
      c->parent = this;
      c->prevSibling = before;
      c->nextSibling = nullptr;
      (before ? before->nextSibling : first) = c;
      before = c;
      index.push_back(_DEntry(&c->value, c));
    }
    last = before;
    // Stable, so that equal keys stay in child order; the usual few
    // children are sorted in place, without the buffer stable_sort takes.
    if (n > 32) {
      std::stable_sort(index.begin(), index.end(), EntryOrder());
      return;
    }
    for (std::size_t k = 1; k < n; ++k) {
      const _DEntry e = index[k];
      std::size_t j = k;
      for (; j > 0 && Cmp()(*e.first, *index[j - 1].first); --j)
        index[j] = index[j - 1];
      index[j] = e;
    }
  }

  // Files c (already among the children) in the index: before the first
  // later sibling with an equal key, else last among its equal keys. Only
  // when siblings share c's key are the later ones looked at.
  void enter(Node* c) {
    if (index.capacity() == 0) index.reserve(4);
    typename _DMap::iterator at =
        std::upper_bound(index.begin(), index.end(), c->value, KeyOrder());
    if (at != index.begin() && !Cmp()(*std::prev(at)->first, c->value)) {
      for (Node* s = c->next(); s; s = s->next()) {
        if (!Cmp()(c->value, s->value) && !Cmp()(s->value, c->value)) {
          at = positionOf(s);
          break;
        }
      }
    }
    index.insert(at, _DEntry(&c->value, c));
  }

  Node* parent;
  Node* prevSibling;
  Node* nextSibling;
  Node* first;
  Node* last;
  _DMap index;
  std::int32_t depth;
  T value;

 private:
  // Orders index entries and keys.
  struct KeyOrder {
    bool operator()(const _DEntry& e, const T& k) const { return Cmp()(*e.first, k); }
    bool operator()(const T& k, const _DEntry& e) const { return Cmp()(k, *e.first); }
  };
  struct KeyBefore {
    bool operator()(const _DEntry& e, const T& k) const { return Cmp()(*e.first, k); }
  };
  struct EntryOrder {
    bool operator()(const _DEntry& a, const _DEntry& b) const {
      return Cmp()(*a.first, *b.first);
    }
  };
  // The index entry of child c, among the entries of its key.
  // The index must be in key order with c filed under its current value
  // (a value changed in place is reindexed first): otherwise the search
  // lands elsewhere and the scan runs off the end.
  typename _DMap::iterator positionOf(Node* c) {
    assert(std::is_sorted(index.begin(), index.end(), EntryOrder()) &&
           "child index out of key order");
    typename _DMap::iterator it =
        std::lower_bound(index.begin(), index.end(), c->value, KeyBefore());
    for (;; ++it) {
      assert(it != index.end() && !Cmp()(c->value, *it->first) &&
             "child not filed under its key");
      if (it->second == c) return it;
    }
  }
};

// An unordered node: the index is the only record of the children, which
// are enumerated in index order.
template <class T, class Cmp = std::less<T> >
class _UTreeNode : public Pooled<_UTreeNode<T, Cmp> > {
 public:
  typedef _UTreeNode Node;
  typedef std::multimap<const T*, Node*, _PtrCmp<T, Cmp>,
                        PoolAllocator<std::pair<const T* const, Node*> > >
      _DMap;

  explicit _UTreeNode(const T& v) : parent(nullptr), depth(0), value(v) {}
  _UTreeNode(const _UTreeNode&) = delete;
  _UTreeNode& operator=(const _UTreeNode&) = delete;

  Node* firstChild() const {
    return index.empty() ? nullptr : index.begin()->second;
  }
  Node* lastChild() const {
    return index.empty() ? nullptr : std::prev(index.end())->second;
  }
  Node* next() const {
    if (!parent) return nullptr;
    typename _DMap::iterator it = ownIdx;
    ++it;
    return it == parent->index.end() ? nullptr : it->second;
  }
  std::size_t size() const { return index.size(); }
  bool hasChildren() const { return !index.empty(); }

  typename _DMap::const_iterator lowerBound(const T& key) const {
    return index.lower_bound(&key);
  }
  Node* findChild(const T& key) const {
    typename _DMap::const_iterator it = index.lower_bound(&key);
    if (it == index.end() || Cmp()(key, *it->first)) return nullptr;
    return it->second;
  }
  std::pair<typename _DMap::const_iterator, typename _DMap::const_iterator>
  entry(const T& key) const {
    return index.equal_range(&key);
  }

  void link(Node* c, Node* /*before: unordered*/) {
    c->parent = this;
    c->ownIdx = index.insert(typename _DMap::value_type(&c->value, c));
  }
  void unlink(Node* c) {
    index.erase(c->ownIdx);
    c->parent = nullptr;
  }
  // n enters the index where o stood when their keys are equal.
  void replace(Node* o, Node* n) {
    typename _DMap::iterator at = index.erase(o->ownIdx);
    o->parent = nullptr;
    n->parent = this;
    enter(n, at);
  }
  // Enters c again under its current value, in its old place when the key
  // did not change.
  void reindex(Node* c) {
    enter(c, index.erase(c->ownIdx));
  }
  // Replaces the node's value, re-keying it in its parent's index.
  void update(const T& v) {
    value = v;
    if (parent) parent->reindex(this);
  }
  void forgetChildren() { index.clear(); }
  // Links the nodes, in this order, as children.
  void adopt(Node* const* kids, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) link(kids[k], nullptr);
  }

  // Files c in the index just before `at` when c's key fits there, else
  // last among its equal keys.
  void enter(Node* c, typename _DMap::iterator at) {
    const T& v = c->value;
    bool fits = (at == index.end() || !Cmp()(*at->first, v)) &&
                (at == index.begin() || !Cmp()(v, *std::prev(at)->first));
    if (!fits) at = index.upper_bound(&v);
    c->ownIdx = index.insert(at, typename _DMap::value_type(&v, c));
  }

  _DMap index;
  typename _DMap::iterator ownIdx;
  Node* parent;
  std::int32_t depth;
  T value;
};

// ---------------------------------------------------------------------------
// Iterators

template <class T, class Ref, class Ptr, class Node, class Cmp>
class _TreeDIterator;

// A node iterator: names one node (null is the end).
template <class T, class Ref, class Ptr, class Node, class Cmp>
class _TreeIteratorBase {
 public:
  typedef _TreeIteratorBase<T, T&, T*, Node, Cmp> MutableIt;
  typedef _TreeDIterator<T, Ref, Ptr, Node, Cmp> Position;
  typedef typename Node::_DMap::const_iterator EntryPos;

  _TreeIteratorBase() : node(nullptr) {}
  explicit _TreeIteratorBase(Node* n) : node(n) {}
  // A mutable iterator converts to a read-only one.
  template <class R2, class P2,
            class = typename std::enable_if<
                std::is_convertible<P2, Ptr>::value>::type>
  _TreeIteratorBase(const _TreeIteratorBase<T, R2, P2, Node, Cmp>& o)
      : entryPos(o.entryPos), node(o.node) {}

  Ref operator*() const { return node->value; }
  Ptr operator->() const { return &node->value; }
  template <class R2, class P2>
  bool operator==(const _TreeIteratorBase<T, R2, P2, Node, Cmp>& o) const {
    return node == o.node;
  }
  template <class R2, class P2>
  bool operator!=(const _TreeIteratorBase<T, R2, P2, Node, Cmp>& o) const {
    return node != o.node;
  }
  bool isNull() const { return node == nullptr; }
  Node* getNode() const { return node; }

  // The position at the node's first child (parent = this node).
  Position begin() const { return Position(node->firstChild(), node); }

  // Looks the key up among the node's children. When found, records the
  // index entry, sets pos to its first child and returns true.
  bool find(const T& key, Position& pos) {
    EntryPos it = node->lowerBound(key);
    if (it == node->index.end() || Cmp()(key, *it->first)) return false;
    entryPos = it;
    pos = Position(it->second, node);
    return true;
  }

  static const _TreeIteratorBase& nullTI() {
    static const _TreeIteratorBase nullIt;
    return nullIt;
  }

  EntryPos entryPos;
  Node* node;
};

// A position among a parent's children: at a node (a later insert goes
// before it) or at the end (node null). A null parent names the root.
template <class T, class Ref, class Ptr, class Node, class Cmp>
class _TreeDIterator : public _TreeIteratorBase<T, Ref, Ptr, Node, Cmp> {
 public:
  typedef _TreeIteratorBase<T, Ref, Ptr, Node, Cmp> Base;

  _TreeDIterator() : parent(nullptr) {}
  _TreeDIterator(Node* n, Node* p) : Base(n), parent(p) {}
  // The position at a node iterator's node.
  template <class R2, class P2,
            class = typename std::enable_if<
                std::is_convertible<P2, Ptr>::value>::type>
  _TreeDIterator(const _TreeIteratorBase<T, R2, P2, Node, Cmp>& it)
      : Base(it.node), parent(it.node ? it.node->parent : nullptr) {}
  template <class R2, class P2,
            class = typename std::enable_if<
                std::is_convertible<P2, Ptr>::value>::type>
  _TreeDIterator(const _TreeDIterator<T, R2, P2, Node, Cmp>& it)
      : Base(it.node), parent(it.parent) {}

  _TreeDIterator& operator=(Node* n) {
    this->node = n;
    parent = n ? n->parent : nullptr;
    return *this;
  }
  // Moves to the next sibling's position (the end after the last child).
  _TreeDIterator& operator++() {
    this->node = this->node->next();
    return *this;
  }

  static const _TreeDIterator& nullTI() {
    static const _TreeDIterator nullIt;
    return nullIt;
  }

  Node* parent;
};

// A node iterator that walks down along a path of keys, remembering each
// step so that it can step back.
template <class T, class Ref, class Ptr, class Node, class Cmp>
class _TreePathIterator : public _TreeIteratorBase<T, Ref, Ptr, Node, Cmp> {
 public:
  typedef _TreeIteratorBase<T, Ref, Ptr, Node, Cmp> Base;
  typedef std::list<T> PathList;
  struct HEntry {
    Node* node;
    bool advanced;
  };

  explicit _TreePathIterator(const PathList& p)
      : path(&p), pathPos(p.begin()) {
    history.reserve(4);
  }

  // Restarts at a node: history emptied, back at the first key.
  template <class R2, class P2>
  _TreePathIterator& operator=(const _TreeIteratorBase<T, R2, P2, Node, Cmp>& it) {
    this->node = it.node;
    history.clear();
    pathPos = path->begin();
    return *this;
  }

  // One step along the path; the node becomes null when the next key is
  // missing or the path is used up.
  _TreePathIterator& operator++() {
    Node* child = nullptr;
    if (pathPos != path->end()) child = this->node->findChild(*pathPos);
    if (!child) {
      history.push_back(HEntry{this->node, false});
      this->node = nullptr;
    } else {
      history.push_back(HEntry{this->node, true});
      this->node = child;
      ++pathPos;
    }
    return *this;
  }
  // Back to the node before the last step.
  _TreePathIterator& operator--() {
    if (history.empty()) return *this;
    HEntry h = history.back();
    history.pop_back();
    this->node = h.node;
    if (h.advanced) --pathPos;
    return *this;
  }
  // Steps into a member of a group without following a key.
  void enter(Node* member) {
    history.push_back(HEntry{this->node, false});
    this->node = member;
  }

  bool atEnd() const { return pathPos == path->end(); }

  // The null path iterator, over an empty path.
  static const _TreePathIterator& nullTI() {
    static const PathList noPath;
    static const _TreePathIterator nullIt(noPath);
    return nullIt;
  }

  // The steps taken, the last one at the back; its room comes from the
  // pools, as a walk takes and leaves steps all the time.
  std::vector<HEntry, SmallArrayAllocator<HEntry> > history;
  const PathList* path;
  typename PathList::const_iterator pathPos;
};

// A node iterator whose ++ is decided by an agenda.
template <class T, class Ref, class Ptr, class Agenda, class Node, class Cmp>
class _TreeIterator : public _TreeIteratorBase<T, Ref, Ptr, Node, Cmp> {
 public:
  typedef _TreeIteratorBase<T, Ref, Ptr, Node, Cmp> Base;

  _TreeIterator() {}
  template <class R2, class P2,
            class = typename std::enable_if<
                std::is_convertible<P2, Ptr>::value>::type>
  explicit _TreeIterator(const _TreeIteratorBase<T, R2, P2, Node, Cmp>& start)
      : Base(start.node) {
    agenda.init(*this);
  }

  _TreeIterator& operator++() {
    agenda.visitNext(*this);
    return *this;
  }

  static const _TreeIterator& nullTI() {
    static const _TreeIterator nullIt;
    return nullIt;
  }

  Agenda agenda;
};

// ---------------------------------------------------------------------------
// Agendas: each remembers its start node and never leaves its subtree.

template <class Node>
inline Node* _leftmostLeaf(Node* n) {
  while (n->hasChildren()) n = n->firstChild();
  return n;
}

// Children left to right, each subtree completely, then the node.
template <class Node>
struct PostorderAgenda {
  Node* start = nullptr;
  template <class It>
  void init(It& it) {
    start = it.node;
    if (start) it.node = _leftmostLeaf(start);
  }
  template <class It>
  void visitNext(It& it) {
    Node* n = it.node;
    if (!n) return;
    if (n == start) {
      it.node = nullptr;
    } else if (Node* s = n->next()) {
      it.node = _leftmostLeaf(s);
    } else {
      it.node = n->parent;
    }
  }
};

// The start first, then each child's subtree in child order.
template <class Node>
struct PreorderAgenda {
  Node* start = nullptr;
  template <class It>
  void init(It& it) {
    start = it.node;
  }
  template <class It>
  void visitNext(It& it) {
    Node* n = it.node;
    if (!n) return;
    if (n->hasChildren()) {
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

// The leaves of the start's subtree, left to right.
template <class Node>
struct FrontAgenda {
  PostorderAgenda<Node> post;
  template <class It>
  void init(It& it) {
    post.init(it);
  }
  template <class It>
  void visitNext(It& it) {
    do {
      post.visitNext(it);
    } while (it.node && it.node->hasChildren());
  }
};

// ---------------------------------------------------------------------------
// The tree

template <class T, class Node, class Cmp = std::less<T> >
class _TreeBase {
 public:
  typedef T value_type;
  typedef Node NodeType;
  typedef _TreeIteratorBase<T, T&, T*, Node, Cmp> iterator;
  typedef _TreeIteratorBase<T, const T&, const T*, Node, Cmp> const_iterator;
  typedef _TreeDIterator<T, T&, T*, Node, Cmp> diterator;
  typedef _TreeDIterator<T, const T&, const T*, Node, Cmp> const_diterator;
  typedef _TreePathIterator<T, T&, T*, Node, Cmp> path_iterator;
  typedef _TreePathIterator<T, const T&, const T*, Node, Cmp>
      const_path_iterator;
  template <class Agenda>
  struct traversal {
    typedef _TreeIterator<T, T&, T*, Agenda, Node, Cmp> type;
    typedef _TreeIterator<T, const T&, const T*, Agenda, Node, Cmp>
        const_type;
  };

  _TreeBase() : root(nullptr), count(0) {}
  _TreeBase(const _TreeBase& o) : root(nullptr), count(0) {
    if (o.root) insert(diterator(), const_iterator(o.root));
  }
  _TreeBase(_TreeBase&& o) noexcept : root(o.root), count(o.count) {
    o.root = nullptr;
    o.count = 0;
  }
  _TreeBase& operator=(const _TreeBase& o) {
    if (this == &o) return *this;
    if (o.root) {
      insert(diterator(), const_iterator(o.root));
    } else {
      clear();
    }
    return *this;
  }
  _TreeBase& operator=(_TreeBase&& o) noexcept {
    if (this == &o) return *this;
    clear();
    root = o.root;
    count = o.count;
    o.root = nullptr;
    o.count = 0;
    return *this;
  }
  ~_TreeBase() { clear(); }

  bool empty() const { return root == nullptr; }
  std::int32_t size() const { return count; }
  iterator rootIt() { return iterator(root); }
  const_iterator rootIt() const { return const_iterator(root); }
  // The root position (insert here to set or replace the root).
  diterator rootPosition() { return diterator(root, nullptr); }

  // Inserts a copy of the value at the position (see the class comment).
  iterator insert(const diterator& pos, const T& v) {
    if (pos.parent) {
      Node* n = new Node(v);
      n->depth = pos.parent->depth + 1;
      pos.parent->link(n, pos.node);
      ++count;
      return iterator(n);
    }
    if (root) {
      root->value = v;
      return iterator(root);
    }
    root = new Node(v);
    root->depth = 0;
    count = 1;
    return iterator(root);
  }

  // Inserts a copy of the whole subtree at src; at the root position the
  // copy replaces the entire tree. src may lie in this tree.
  iterator insert(const diterator& pos, const const_iterator& src) {
    if (!src.node) return iterator();
    std::int32_t base = pos.parent ? pos.parent->depth + 1 : 0;
    std::int32_t copied = 0;
    Node* copy = copySubtree(src.node, base - src.node->depth, copied);
    if (pos.parent) {
      pos.parent->link(copy, pos.node);
      count += copied;
    } else {
      clear();
      root = copy;
      count = copied;
    }
    return iterator(copy);
  }

  // Removes the position's node with its subtree; the root clears the
  // tree. Returns the position of the removed node's next sibling.
  diterator erase(const diterator& pos) {
    Node* n = pos.node;
    if (!n) return pos;
    Node* p = n->parent;
    if (!p) {
      clear();
      return diterator();
    }
    Node* next = n->next();
    p->unlink(n);
    count -= deleteSubtree(n);
    return diterator(next, p);
  }

  void prune(const iterator& it) { erase(diterator(it)); }

  // Removes the traversal's node with its subtree and advances the
  // traversal past it.
  template <class Agenda>
  _TreeIterator<T, T&, T*, Agenda, Node, Cmp> erase(
      const _TreeIterator<T, T&, T*, Agenda, Node, Cmp>& it) {
    typedef _TreeIterator<T, T&, T*, Agenda, Node, Cmp> TI;
    Node* n = it.node;
    if (!n->parent) {
      clear();
      return TI::nullTI();
    }
    std::int32_t removed = 0;
    while (Node* c = n->firstChild()) {
      n->unlink(c);
      removed += deleteSubtree(c);
    }
    TI next(it);
    ++next;
    n->parent->unlink(n);
    delete n;
    count -= removed + 1;
    return next;
  }

  // The position's node takes its parent's place; the parent and the
  // node's siblings go. The position's parent becomes the old grandparent.
  void promote(diterator& pos) {
    Node* n = pos.node;
    if (!n || !n->parent) return;
    Node* p = n->parent;
    while (Node* c = p->firstChild()) {
      if (c == n) break;
      p->unlink(c);
      count -= deleteSubtree(c);
    }
    while (Node* c = p->lastChild()) {
      if (c == n) break;
      p->unlink(c);
      count -= deleteSubtree(c);
    }
    p->unlink(n);
    Node* g = p->parent;
    if (g) {
      g->replace(p, n);
    } else {
      root = n;
      n->parent = nullptr;
    }
    pos.parent = g;
    delete p;
    --count;
    shiftDepth(n, -1);
  }

  // A new node holding the value takes the position's node's place and
  // receives it as its only child. The position's parent becomes the new
  // node.
  void demote(diterator& pos, const T& v) {
    Node* n = pos.node;
    if (!n) return;
    Node* p = n->parent;
    Node* m = new Node(v);
    m->depth = n->depth;
    if (p) {
      p->replace(n, m);
    } else {
      root = m;
    }
    m->link(n, nullptr);
    pos.parent = m;
    ++count;
    shiftDepth(n, +1);
  }

  // Replaces a node's value, re-keying it in its parent's index.
  void update(const iterator& it, const T& v) { it.node->update(v); }

  _TreeBase& clear() {
    if (root) deleteSubtree(root);
    root = nullptr;
    count = 0;
    return *this;
  }

  Node* root;
  std::int32_t count;

 private:
  // The pending nodes of a copy or delete walk: held in place for the
  // usual small walks, so that a walk allocates nothing, and moved to the
  // heap only when they outgrow that room.
  class WalkStack {
   public:
    WalkStack() : size(0) {}
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;

    bool empty() const { return size == 0; }
    Node* back() const { return fromTop(0); }
    // The node k places below the top.
    Node* fromTop(std::size_t k) const {
      return size <= inPlace ? held[size - 1 - k] : spilled[size - 1 - k];
    }
    // The top n nodes, the top one last.
    Node* const* top(std::size_t n) const {
      return size <= inPlace ? held + (size - n) : spilled.data() + (size - n);
    }
    void push_back(Node* n) {
      if (size < inPlace) {
        held[size] = n;
      } else {
        if (size == inPlace) spilled.assign(held, held + inPlace);
        spilled.push_back(n);
      }
      ++size;
    }
    void pop_back() {
      if (size > inPlace) {
        spilled.pop_back();
        if (size == inPlace + 1) spilled.clear();
      }
      --size;
    }

   private:
    static const std::size_t inPlace = 32;
    Node* held[inPlace];
    std::vector<Node*> spilled;
    std::size_t size;
  };

  // Copies the subtree at src. The usual shallow trees are copied by
  // recursion, a level at a time; below `recursionLevels` levels the walk
  // of walkCopy takes over, so that deep trees cannot exhaust the stack.
  static Node* copySubtree(Node* src, std::int32_t shift,
                           std::int32_t& copied) {
    return copyLevels(src, shift, copied, recursionLevels);
  }

  static const int recursionLevels = 48;

  static Node* copyLevels(Node* src, std::int32_t shift, std::int32_t& copied,
                          int levels) {
    if (src->hasChildren() && levels == 0) return walkCopy(src, shift, copied);
    Node* c = new Node(src->value);
    c->depth = src->depth + shift;
    ++copied;
    const std::size_t n = src->size();
    if (n == 0) return c;
    Node* held[16];
    std::vector<Node*> many;
    Node** kids = held;
    if (n > 16) {
      many.resize(n);
      kids = many.data();
    }
    std::size_t k = 0;
    for (Node* s = src->firstChild(); s; s = s->next())
      kids[k++] = copyLevels(s, shift, copied, levels - 1);
    c->adopt(kids, n);
    return c;
  }

  static Node* walkCopy(Node* src, std::int32_t shift,
                        std::int32_t& copied) {
    WalkStack stack;
    typedef _TreeIterator<T, const T&, const T*, PostorderAgenda<Node>, Node,
                          Cmp>
        Post;
    for (Post it((const_iterator(src))); it.node; ++it) {
      Node* s = it.node;
      Node* c = new Node(s->value);
      c->depth = s->depth + shift;
      ++copied;
      // The copies of s's children are the top n, the last one on top:
      // in child order, so that the index lists equal keys in child order
      // as in the source.
      std::size_t n = s->size();
      c->adopt(stack.top(n), n);
      for (std::size_t k = 0; k < n; ++k) stack.pop_back();
      stack.push_back(c);
    }
    return stack.back();
  }

  // Deletes a node (already unlinked or the root) with its subtree.
  static std::int32_t deleteSubtree(Node* n) {
    if (!n->hasChildren()) {
      delete n;
      return 1;
    }
    std::int32_t deleted = 0;
    WalkStack todo;
    todo.push_back(n);
    while (!todo.empty()) {
      Node* x = todo.back();
      todo.pop_back();
      for (Node* c = x->firstChild(); c; c = c->next()) todo.push_back(c);
      x->forgetChildren();
      delete x;
      ++deleted;
    }
    return deleted;
  }

  static void shiftDepth(Node* n, int by) {
    WalkStack todo;
    todo.push_back(n);
    while (!todo.empty()) {
      Node* x = todo.back();
      todo.pop_back();
      x->depth += by;
      for (Node* c = x->firstChild(); c; c = c->next()) todo.push_back(c);
    }
  }
};

// The ordered tree over T, the form in which the isomorphism takes a tree.
template <class T, class Cmp = std::less<T> >
class Tree : public _TreeBase<T, _TreeNode<T, Cmp>, Cmp> {};

}  // namespace Toolbox

#endif
