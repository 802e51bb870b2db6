// A generic store of context-free rules: rules indexed by left-hand
// category, contiguous per category in load order, with their right-hand
// sides kept in a prefix trie so that common prefixes share nodes.
#ifndef TOOLBOX_CFG_H
#define TOOLBOX_CFG_H

#include <list>
#include <map>

#include "tree.h"

namespace Toolbox {

// A right-hand side: literals from left to right.
template <class Lit>
using RHS = std::list<Lit>;

// The prefix trie of right-hand sides over unordered nodes. Its root is a
// sentinel holding a default literal.
template <class Lit>
class LabelTrie : public _TreeBase<Lit, _UTreeNode<Lit> > {
 public:
  typedef _TreeBase<Lit, _UTreeNode<Lit> > Base;
  typedef typename Base::NodeType Node;

  LabelTrie() { this->insert(typename Base::diterator(), Lit()); }

  // The node of the list's last literal, created as needed (the root for
  // an empty list).
  Node* addPrefix(const std::list<Lit>& lits) {
    Node* n = this->root;
    typename std::list<Lit>::const_iterator it = lits.begin();
    for (; it != lits.end(); ++it) {
      Node* c = n->findChild(*it);
      if (!c) break;
      n = c;
    }
    for (; it != lits.end(); ++it)
      n = this->insert(typename Base::diterator(nullptr, n), *it).node;
    return n;
  }
};

// One rule: the trie node of its last literal and its body.
template <class Lit, class Body>
class _GenRule {
 public:
  typedef typename LabelTrie<Lit>::Node TrieNode;

  explicit _GenRule(TrieNode* node) : trieNode(node) {}
  _GenRule(const _GenRule&) = delete;
  _GenRule& operator=(const _GenRule&) = delete;

  // The right-hand side, read back from the trie.
  RHS<Lit> readRHS() const {
    RHS<Lit> r;
    for (const TrieNode* n = trieNode; n && n->parent; n = n->parent)
      r.push_front(n->value);
    return r;
  }

  TrieNode* trieNode;
  Body body;
};

template <class Lit, class Body>
using _GenRules = std::list<_GenRule<Lit, Body> >;

// The first and last rule of one category (both inclusive).
template <class Lit, class Body>
struct _IndexEntry {
  typename _GenRules<Lit, Body>::iterator first;
  typename _GenRules<Lit, Body>::iterator last;
};

template <class Cat, class Lit, class Body>
using _GenIndex = std::map<Cat, _IndexEntry<Lit, Body> >;

template <class Cat, class Lit, class Body>
class _CFGBase {
 public:
  typedef _GenRule<Lit, Body> Rule;
  typedef _GenRules<Lit, Body> Rules;
  typedef _IndexEntry<Lit, Body> IndexEntry;
  typedef _GenIndex<Cat, Lit, Body> Index;

  _CFGBase() {}
  _CFGBase(const _CFGBase&) = delete;
  _CFGBase& operator=(const _CFGBase&) = delete;

  // Files a new rule after the rules already read for its category (or at
  // the end for a new category) and returns its body.
  Body& addRule(const Cat& lhs, const RHS<Lit>& rhs) {
    typename Index::iterator e = index.find(lhs);
    typename LabelTrie<Lit>::Node* node = trie.addPrefix(rhs);
    if (e != index.end()) {
      typename Rules::iterator pos = e->second.last;
      ++pos;
      typename Rules::iterator r = rules.emplace(pos, node);
      e->second.last = r;
      return r->body;
    }
    rules.emplace_back(node);
    typename Rules::iterator r = std::prev(rules.end());
    index.insert(typename Index::value_type(lhs, IndexEntry{r, r}));
    return r->body;
  }

  Index index;
  Rules rules;
  LabelTrie<Lit> trie;
};

}  // namespace Toolbox

#endif
