// F-structure operations at paths: the walks and collection, pseudo-
// unification and tests, and the edits (assign, push, pop, remove, merges).
//
// Every operation that walks a path installs its operands and actions in
// the class-wide slots immediately before the walk starts.
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "kernel/fStruc.h"

namespace UKernel {

typedef FStruc::Node Node;

const Value* FStruc::vPtr = nullptr;
FStruc::const_iterator FStruc::rIter;
// modifyPath calls through the three MP slots without checking them, so all three must be set
// before any modifyPath call.
FStruc::MPFunc FStruc::mpPathExistFuncPtr = nullptr;
FStruc::MPFunc FStruc::mpPathNotExistFuncPtr = nullptr;
FStruc::MPFunc FStruc::mpVBlockFuncPtr = nullptr;
FStruc::RPFunc FStruc::rpFuncPtr = nullptr;
FStruc::CBFunc FStruc::cbFuncPtr = nullptr;

namespace {

// The name of the collect entries and the nodes that mark an alternative in which the collected
// path was absent.
const Symbol boxSym(Symbol::codeBox);

bool isGroupName(const Symbol& s) { return s == symOr || s == symMultiple; }

// The kind of a group is read from the name of its first child alone.
bool isDisjunction(const Node* n) {
  return n->hasChildren() && n->firstChild()->value.name == symOr;
}
bool isStack(const Node* n) {
  return n->hasChildren() && n->firstChild()->value.name == symMultiple;
}
// A box alternative: its first child is named "[]".
bool isBoxAlternative(const Node* n) {
  return n->hasChildren() && n->firstChild()->value.name == boxSym;
}

// A snapshot of the children, so callers can insert or erase under n and still name the original
// members.
std::vector<Node*> childrenOf(const Node* n) {
  std::vector<Node*> v;
  for (Node* c = n->firstChild(); c; c = c->next()) v.push_back(c);
  return v;
}

FStruc::const_iterator cit(const Node* n) {
  return FStruc::const_iterator(const_cast<Node*>(n));
}

// Judges a group by its own kind: an *OR* group holds when one of its
// members holds, a *MULTIPLE* group when every member holds. Members are
// tried in order, and none after the outcome is known. tryNext(holds)
// tries the next member and sets holds; it returns false when none is
// left.
template <class TryNext>
bool groupHolds(bool isOr, TryNext tryNext) {
  // For *OR* the loop returns true at the first member that holds; for *MULTIPLE* it returns false
  // at the first member that fails. When the members run out, *OR* gives false and *MULTIPLE*
  // gives true, so an empty *MULTIPLE* holds and an empty *OR* fails. Example: *OR* members that
  // fail, hold, fail stop after the second with true.
  bool holds = false;
  while (tryNext(holds))
    if (holds == isOr) return isOr;
  return !isOr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Small tree helpers

void FStruc::eraseNode(Node* n) {
  // The root is never erased: erasing it empties the f-structure instead, so the tree keeps its
  // root.
  if (n->parent) {
    tree.erase(diterator(n, n->parent));
  } else {
    makeEmpty();
  }
}

// Appends copies of src's children (with their Values) under parent.
void FStruc::appendCopies(Node* parent, const Node* src) {
  for (const Node* c = src->firstChild(); c; c = c->next())
    tree.insert(diterator(nullptr, parent), cit(c));
}

// Inserts a copy of src as parent's first child, named `name`.
void FStruc::pushFrontCopy(Node* parent, const Node* src, const Symbol& name) {
  // Inserting before the current first child makes the copy the new first child, which is the top
  // of a stack. The copy carries src's name, hence the rename.
  Node* c =
      tree.insert(diterator(parent->firstChild(), parent), cit(src)).node;
  rename(c, name);
}

// Erases every alternative isomorphic to an earlier one.
void FStruc::dropDuplicateAlternatives(Node* g) {
  // Keeps the first of each isomorphic set, and the next sibling is saved before an erase.
  // Example: alternatives A, B, A2 with A2 isomorphic to A leave A, B.
  for (Node* a = g->firstChild(); a; a = a->next()) {
    for (Node* b = a->next(); b;) {
      Node* nb = b->next();
      if (isomorphicSameRoot(cit(a), cit(b))) eraseNode(b);
      b = nb;
    }
  }
}

// The lone member of a group takes the group's place under its name.
void FStruc::promoteInto(Node*& group) {
  iterator g(group);
  reduceToAtomFS(g);
  group = g.node;
}

// Tries every alternative of the group g in place (a try may replace the
// alternative in its cell). When at least one held, the failed ones are
// erased, then every alternative isomorphic to an earlier one, and a lone
// survivor takes g's place (g then names it). When none held nothing is
// erased and the result is false.
template <class Try>
bool FStruc::keepAlternatives(Node*& g, Try tryOne) {
  // Failures are recorded by position, not by node, because a try may replace its alternative with
  // another node through a promotion.
  std::vector<bool> failed;
  bool anyOk = false;
  Node* prev = nullptr;
  for (Node* a = g->firstChild(); a;) {
    Node* current = a;
    bool ok = tryOne(current);
    failed.push_back(!ok);
    anyOk = anyOk || ok;
    // The cell is found again from the previous sibling after the try, since current may no longer
    // be in the tree; the loop goes on from whatever now fills the cell.
    Node* cell = prev ? prev->next() : g->firstChild();
    prev = cell;
    a = cell->next();
  }
  if (!anyOk) return false;
  std::vector<Node*> alts = childrenOf(g);
  // Tries only replace nodes in their own cells, so the recorded positions still match the
  // children.
  for (std::size_t i = 0; i < alts.size() && i < failed.size(); ++i)
    if (failed[i]) eraseNode(alts[i]);
  dropDuplicateAlternatives(g);
  // promoteInto updates g, so the caller's g names the surviving node.
  if (g->size() == 1) promoteInto(g);
  return true;
}

// Creates the rest of the walk's path below its current node (each new
// node appended as the last child); the walk ends on the last one. An
// atomic current node loses its Value first.
void FStruc::createRest(path_iterator& it) {
  // Each feature name from pathPos onwards becomes a new child of the node made before it.
  Node* n = it.node;
  if (n->value.isAtomic()) n->value.releaseValue();
  for (; it.pathPos != it.path->end(); ++it.pathPos) {
    n = tree.insert(diterator(nullptr, n), Feature(it.pathPos->name)).node;
  }
  it.node = n;
}

// ---------------------------------------------------------------------------
// Walks

template <class PI>
FStruc::WalkEnd FStruc::walkStep(PI& it) {
  // Steps along the path until the path ends or the next feature is not found. On a miss it steps
  // back, so it.node is the last node reached. The end is checked before each step, so an atomic
  // node at the very end of the path gives weEnd, not weBlocked. Otherwise the node decides the
  // outcome: atomic means blocked, a group means branch, and anything else means missing.
  for (;;) {
    if (it.atEnd()) return weEnd;
    ++it;
    if (!it.node) {
      --it;
      break;
    }
  }
  const Node* n = it.node;
  if (n->value.isAtomic()) return weBlocked;
  // A childless structure node, or one with ordinary children, means that the next feature is
  // simply absent.
  if (!n->hasChildren()) return weMissing;
  const Symbol& f = n->firstChild()->value.name;
  if (f == symOr) return weOr;
  if (f == symMultiple) return weMultiple;
  return weMissing;
}

bool FStruc::modifyPath(path_iterator& it) {
  switch (walkStep(it)) {
    case weEnd:
      return (this->*mpPathExistFuncPtr)(it);
    case weBlocked:
      return (this->*mpVBlockFuncPtr)(it);
    case weMissing:
      return (this->*mpPathNotExistFuncPtr)(it);
    // Each alternative continues the walk with its own copy of the iterator, entered into that
    // alternative. keepAlternatives drops the failures and duplicates, and the disjunction holds
    // if any alternative does.
    case weOr: {
      Node* g = it.node;
      bool ok = keepAlternatives(g, [&](Node*& a) {
        path_iterator sub(it);
        sub.enter(a);
        return modifyPath(sub);
      });
      // g may now be the promoted lone survivor, so the caller's iterator moves to it.
      if (ok) it.node = g;
      return ok;
    }
    // Every stack member must accept the change. Each member is copied in front of the original
    // first member and the walk runs on the copy; once all have succeeded the originals are
    // erased. Example: stack m1 m2 becomes m1' m2' m1 m2 during the loop, then m1' m2', keeping
    // the order. On the first failure every copy is erased and the stack is as before.
    case weMultiple: {
      Node* g = it.node;
      std::vector<Node*> old = childrenOf(g);
      Node* first = old.front();
      for (Node* e : old) {
        Node* c = tree.insert(diterator(first, g), cit(e)).node;
        path_iterator sub(it);
        sub.enter(c);
        if (!modifyPath(sub)) {
          while (g->firstChild() != first) eraseNode(g->firstChild());
          return false;
        }
      }
      for (Node* e : old) eraseNode(e);
      return true;
    }
  }
  return false;
}

// The read-only form of modifyPath. A blocked or missing path fails, the rpFuncPtr test decides at
// the end of the path, and groups are judged by groupHolds.
bool FStruc::runPath(const_path_iterator& it) const {
  switch (walkStep(it)) {
    case weEnd:
      return (this->*rpFuncPtr)(const_iterator(it.node));
    case weBlocked:
    case weMissing:
      return false;
    case weOr:
    case weMultiple: {
      Node* m = it.node->firstChild();
      bool isOr = m->value.name == symOr;
      return groupHolds(isOr, [&](bool& holds) {
        // The lambda keeps m between calls, so each call tries the next member.
        if (!m) return false;
        const_path_iterator sub(it);
        sub.enter(m);
        holds = runPath(sub);
        m = m->next();
        return true;
      });
    }
  }
  return false;
}

// Erases e (with its Values) and then its ancestors left without children,
// stopping at `start` or at a node that still has children; the lone
// member of a group where the climb stopped is promoted. `start` is
// updated when that promotion replaces it.
void FStruc::climbErase(Node* e, Node* start) {
  // Example: erasing NUM under AGR under SUBJ, when AGR has no other child, erases AGR as well,
  // and then SUBJ if it is left childless and is not start.
  Node* p = e->parent;
  eraseNode(e);
  while (p && p != start && !p->hasChildren()) {
    Node* pp = p->parent;
    // The root has no parent and is never erased by the climb.
    if (!pp) break;  // never the root
    eraseNode(p);
    p = pp;
  }
  if (p) {
    iterator s(p);
    reduceToAtomFSIfPossible(s);
  }
}

// Returns whether the subtree at start still has content after the removal; the group case uses
// this to erase members that are left empty.
bool FStruc::removeWalk(path_iterator& it, Node* start) {
  switch (walkStep(it)) {
    case weEnd: {
      Node* e = it.node;
      // The whole of start is being removed: it is cleared and made non-atomic, and the call
      // reports nothing left.
      if (e == start) {
        iterator s(start);
        clear(s);
        start->value.releaseValue();
        return false;
      }
      // The parent and previous sibling are saved because climbErase may erase start or promote
      // into its place; the cell is then found again from them.
      Node* sp = start->parent;
      Node* sprev = start->prev();
      climbErase(e, start);
      // The start may have been replaced in its cell by a promotion.
      Node* s = start;
      if (sp) {
        s = sprev ? sprev->next() : sp->firstChild();
      } else {
        s = tree.root;
      }
      return s && s->hasChildren();
    }
    // A path that is not there leaves nothing to remove, and the subtree is reported as still
    // holding content.
    case weBlocked:
    case weMissing:
      return true;
    case weOr:
    case weMultiple: {
      Node* g = it.node;
      bool isOr = g->firstChild()->value.name == symOr;
      Node* prev = nullptr;
      // Each member runs its own removal with itself as start, and a member left empty is erased.
      // The member's cell is found again through prev, since a promotion may have replaced it.
      for (Node* m = g->firstChild(); m;) {
        path_iterator sub(it);
        sub.enter(m);
        bool has = removeWalk(sub, m);
        Node* cur = prev ? prev->next() : g->firstChild();
        Node* nxt = cur->next();
        if (!has) {
          eraseNode(cur);
        } else {
          prev = cur;
        }
        m = nxt;
      }
      // Once every member is gone, the group node itself is erased upwards, like a removed leaf.
      if (!g->hasChildren()) {
        if (g == start) return false;
        Node* sp = start->parent;
        Node* sprev = start->prev();
        climbErase(g, start);
        Node* s = sp ? (sprev ? sprev->next() : sp->firstChild()) : tree.root;
        return s && s->hasChildren();
      }
      // Only disjunctions drop isomorphic duplicates; a stack keeps repeated members.
      if (isOr) dropDuplicateAlternatives(g);
      if (g->size() == 1) promoteInto(g);
      return true;
    }
  }
  return true;
}

bool FStruc::remove(path_iterator& it) {
  Node* start = it.node;
  if (!start) return false;
  return removeWalk(it, start);
}

namespace {

// After entries are cut back, started and values follow the first recorded node that is left.
void recomputeFlags(Blueprint& bp) {
  bp.started = false;
  bp.values = false;
  for (const _BlueprintEntry& e : bp.entries) {
    if (e.kind == Symbol() && !e.close && e.node.node) {
      bp.started = true;
      bp.values = e.node.node->value.isAtomic();
      return;
    }
  }
}

_BlueprintEntry openEntry(const Symbol& kind) {
  _BlueprintEntry e;
  e.kind = kind;
  return e;
}

_BlueprintEntry closeEntry() {
  _BlueprintEntry e;
  e.close = true;
  return e;
}

}  // namespace

// Walks the path and appends what it finds to bp. It returns 2 when something was recorded, 1 when
// the path is absent (only allowed with absentAllowed), and 0 on failure. All recorded nodes must
// agree on being atomic: the first one sets bp.values, and a later one of the other kind fails.
int FStruc::collect(const_path_iterator& it, Blueprint& bp,
                    bool absentAllowed) const {
  switch (walkStep(it)) {
    case weEnd: {
      (this->*cbFuncPtr)(it);
      const Node* n = it.node;
      bool at = n->value.isAtomic();
      if (!bp.started) {
        bp.started = true;
        bp.values = at;
      } else if (at != bp.values) {
        return 0;
      }
      _BlueprintEntry e;
      e.node = cit(n);
      bp.entries.push_back(e);
      return 2;
    }
    case weBlocked:
      return 0;
    case weMissing:
      return absentAllowed ? 1 : 0;
    // A stack records every member. A failing member cuts off the whole group from its opening
    // entry, and a stack where no member records anything counts as absent.
    case weMultiple: {
      bp.entries.push_back(openEntry(symMultiple));
      std::list<_BlueprintEntry>::iterator open = std::prev(bp.entries.end());
      bool any = false;
      for (Node* e = it.node->firstChild(); e; e = e->next()) {
        const_path_iterator sub(it);
        sub.enter(e);
        int r = collect(sub, bp, absentAllowed);
        if (r == 0) {
          bp.entries.erase(open, bp.entries.end());
          recomputeFlags(bp);
          return 0;
        }
        if (r == 2) any = true;
      }
      if (any) {
        bp.entries.push_back(closeEntry());
        return 2;
      }
      bp.entries.erase(open, bp.entries.end());
      recomputeFlags(bp);
      return 1;
    }
    // A disjunction records the alternatives that have the path. Alternatives without the path do
    // not fail it; a box entry is added instead. Example: one alternative with NUM sg and one
    // without NUM give open *OR*, node sg, box, close. Failing alternatives are ignored.
    case weOr: {
      bp.entries.push_back(openEntry(symOr));
      std::list<_BlueprintEntry>::iterator open = std::prev(bp.entries.end());
      bool found = false, absent = false;
      for (Node* a = it.node->firstChild(); a; a = a->next()) {
        const_path_iterator sub(it);
        sub.enter(a);
        int r = collect(sub, bp, absentAllowed);
        if (r == 2) found = true;
        if (r == 1) absent = true;
      }
      if (found) {
        if (absent) bp.entries.push_back(openEntry(boxSym));
        bp.entries.push_back(closeEntry());
        return 2;
      }
      bp.entries.erase(open, bp.entries.end());
      recomputeFlags(bp);
      // When nothing was found, an absent alternative makes the whole group absent; otherwise the
      // group fails.
      return absent ? 1 : 0;
    }
  }
  return 0;
}

// Rebuilds a group Blueprint as a single Value. The first entry opens the root group, each later
// opening entry nests, each close climbs one level, recorded Values are copied in as members, and
// a box goes in before the first member. Returns whether a box was added.
bool FStruc::collectValue(const Blueprint& bp, Value& out) const {
  if (bp.entries.empty()) {
    out.clear();
    return false;
  }
  // out may be one of the recorded Values: the result is built apart.
  Value v;
  std::list<_BlueprintEntry>::const_iterator e = bp.entries.begin();
  Value::Node* cur = v.insert(Value::diterator(), e->kind).node;
  bool box = false;
  for (++e; e != bp.entries.end(); ++e) {
    if (e->close) {
      cur = cur ? cur->parent : nullptr;
    } else if (e->kind == boxSym) {
      if (cur) {
        v.insert(Value::diterator(cur->firstChild(), cur), boxSym);
        box = true;
      }
    } else if (e->kind != Symbol()) {
      if (cur) cur = v.insert(Value::diterator(nullptr, cur), e->kind).node;
    } else if (cur && e->node.node && e->node.node->value.value) {
      const Value* rv = e->node.node->value.value;
      if (rv->root) v.insert(Value::diterator(nullptr, cur), rv->rootIt());
    }
  }
  v.compact();
  out = std::move(v);
  return box;
}

// Rebuilds a Blueprint as a tree in out. kinds holds the group kind of each open level, and each
// member becomes a child named by the kind it sits in. A nested group becomes a member node of the
// outer kind whose own children take the inner kind. Example: *OR* over (NUM sg) and (NUM pl)
// gives a root with two *OR* children holding NUM sg and NUM pl.
bool FStruc::collectFS(const Blueprint& bp, FStruc& out) const {
  // The entries may point into out itself, so the result is built apart and then moved in.
  if (&out == this) {
    FStruc apart;
    bool box = collectFS(bp, apart);
    out.tree = std::move(apart.tree);
    return box;
  }
  out.makeEmpty();
  Node* cur = out.tree.root;
  std::vector<Symbol> kinds;
  bool box = false;
  for (const _BlueprintEntry& e : bp.entries) {
    if (!cur) break;
    Symbol k = kinds.empty() ? Symbol() : kinds.back();
    if (e.close) {
      // A group left with one member, once duplicates were skipped, is reduced to that member.
      if (cur->size() == 1 && isGroupName(cur->firstChild()->value.name)) {
        out.promoteInto(cur);
      }
      if (!kinds.empty()) kinds.pop_back();
      cur = cur->parent;
    } else if (e.kind == boxSym) {
      Node* alt =
          out.tree.insert(diterator(cur->firstChild(), cur), Feature(k)).node;
      Feature boxFeature(boxSym);
      Value boxValue(boxSym);
      boxFeature.setValue(&boxValue);
      out.tree.insert(diterator(nullptr, alt), boxFeature);
      box = true;
    } else if (e.kind != Symbol()) {
      // The outermost group is built on out's root itself; each deeper group gets a new member
      // node of the kind around it.
      if (!kinds.empty())
        cur = out.tree.insert(diterator(nullptr, cur), Feature(k)).node;
      kinds.push_back(e.kind);
    } else {
      const Node* r = e.node.node;
      if (!r) continue;
      bool dup = false;
      // Within a disjunction, a member isomorphic to one already added is skipped.
      if (k == symOr) {
        for (Node* c = cur->firstChild(); c && !dup; c = c->next())
          dup = isomorphicSameRoot(cit(c), cit(r));
      }
      if (dup) continue;
      Node* m = out.tree.insert(diterator(nullptr, cur), Feature(k)).node;
      // The member takes r's children rather than r itself, so it carries the group name.
      out.appendCopies(m, r);
    }
  }
  return box;
}

// The node of a Blueprint that is a single recorded node.
static const Node* singleNode(const Blueprint& bp) {
  for (const _BlueprintEntry& e : bp.entries) return e.node.node;
  return nullptr;
}

// Installs the operand for one recorded node.
static void setOperand(const Node* n, bool values) {
  // A Value goes to vPtr for the value actions, and a structure node goes to rIter for the
  // structure actions.
  if (values) {
    FStruc::vPtr = n->value.value;
  } else {
    FStruc::rIter = cit(n);
  }
}

typedef std::list<_BlueprintEntry>::const_iterator EntryPos;

// Moves e past the closing entry of the group that e stands in.
static void skipRestOfGroup(EntryPos& e) {
  // depth counts nested openings, and box entries are not openings. Starting inside a group at
  // depth 0, the close that takes depth below zero is the group's own, and e ends just past it.
  for (int depth = 0;; ++e) {
    if (e->close) {
      if (depth-- == 0) break;
    } else if (e->kind != Symbol() && e->kind != boxSym) {
      ++depth;
    }
  }
  ++e;
}

// Tests the left walk against the members of the group that opens at e,
// judging it and every nested group by its own kind, as runPath judges
// the groups of the left path; e ends past the group's closing entry. An
// empty-alternative entry stands for an alternative without the path:
// nothing is tested for it.
template <class Walk>
static bool groupAgainst(EntryPos& e, bool values, Walk& walkOnce) {
  bool isOr = e->kind == symOr;
  ++e;
  bool closed = false;
  bool holds = groupHolds(isOr, [&](bool& memberHolds) {
    while (!e->close && e->kind == boxSym) ++e;
    if (e->close) {
      ++e;
      closed = true;
      return false;
    }
    if (e->kind != Symbol()) {
      memberHolds = groupAgainst(e, values, walkOnce);
    } else {
      setOperand(e->node.node, values);
      memberHolds = walkOnce();
      ++e;
    }
    return true;
  });
  // groupHolds stops as soon as the outcome is known. The rest of the group is then skipped, so e
  // still ends past the closing entry, ready for the group around it.
  if (!closed) skipRestOfGroup(e);
  return holds;
}

// Tests the left path against every recorded node of a Blueprint: once
// for a single node, else through the group. walkOnce runs the left walk
// with the operand set.
template <class Walk>
static bool testAgainst(const Blueprint& bp, Walk walkOnce) {
  if (!bp.isGroup()) {
    setOperand(singleNode(bp), bp.values);
    return walkOnce();
  }
  EntryPos e = bp.entries.begin();
  return groupAgainst(e, bp.values, walkOnce);
}

// An empty right side, or a right path absent everywhere, makes the test hold outright. A
// collection failure, or an empty left side facing a present right side, makes it fail.
int FStruc::collectRHS(const FStruc& right, const Path& rightPath,
                       Blueprint& bp) const {
  if (right.isEmpty()) return 1;
  // collect calls cbFuncPtr at every end of the path, so it must be set to the no-op here.
  cbFuncPtr = &FStruc::cbDefaultFunc;
  const_path_iterator rit(rightPath);
  rit = right.rootIt();
  int r = right.collect(rit, bp, true);
  if (r == 1) return 1;
  if (r == 0 || bp.entries.empty() || isEmpty()) return 0;
  return 2;
}

bool FStruc::modifyByRHS(const Path& leftPath, const FStruc& right,
                         const Path& rightPath, MPFunc valueAction,
                         MPFunc structureAction) {
  // The walk changes this f-structure while bp points into right, so when the two are the same,
  // right is read from a copy.
  if (&right == this) {
    FStruc copyOfRight(right);
    return modifyByRHS(leftPath, copyOfRight, rightPath, valueAction,
                       structureAction);
  }
  Blueprint bp;
  int r = collectRHS(right, rightPath, bp);
  if (r != 2) return r == 1;
  // The action depends on whether the right side gave Values or structures.
  MPFunc exist = bp.values ? valueAction : structureAction;
  // For a group right side, the left path is walked once for each recorded member, judged by the
  // group's kind: for *OR` at least one member must hold, and for *MULTIPLE* every member must.
  return testAgainst(bp, [&] {
    mpPathNotExistFuncPtr = &FStruc::mpDefaultVBlockFunc;
    mpVBlockFuncPtr = &FStruc::mpDefaultVBlockFunc;
    mpPathExistFuncPtr = exist;
    path_iterator it(leftPath);
    it = rootIt();
    return modifyPath(it);
  });
}

// Works like modifyByRHS but never changes this f-structure, so right needs no copy.
bool FStruc::runByRHS(const Path& leftPath, const FStruc& right,
                      const Path& rightPath, RPFunc valueTest,
                      RPFunc structureTest) const {
  Blueprint bp;
  int r = collectRHS(right, rightPath, bp);
  if (r != 2) return r == 1;
  RPFunc test = bp.values ? valueTest : structureTest;
  return testAgainst(bp, [&] {
    rpFuncPtr = test;
    const_path_iterator it(leftPath);
    it = rootIt();
    return runPath(it);
  });
}

bool FStruc::getFS(const Path& path, FStruc& out) const {
  // out may be this f-structure, so the search runs on a copy and the recorded nodes survive out
  // being overwritten.
  if (&out == this) {
    FStruc self(*this);
    return self.getFS(path, out);
  }
  Blueprint bp;
  cbFuncPtr = &FStruc::cbDefaultFunc;
  const_path_iterator it(path);
  it = rootIt();
  // A path that is blocked, missing, or that ends on atomic Values gives false and leaves out
  // unchanged.
  if (collect(it, bp, false) == 0 || bp.values) return false;
  if (!bp.isGroup()) {
    // For a single node, out becomes a copy of that node's children.
    out = bp.entries.front().node;
  } else {
    collectFS(bp, out);
  }
  return true;
}

// Follows the path by plain child lookup. It does not branch into groups, so a feature below an
// *OR* or *MULTIPLE* node is not found.
bool FStruc::isAtomValue(const Path& path, Symbol& s) const {
  if (isEmpty()) return false;
  const Node* n = tree.root;
  for (const Feature& f : path) {
    n = n->findChild(f);
    if (!n) return false;
  }
  if (!n->value.isAtomic() || !n->value.value) return false;
  return n->value.value->isSingleAtom(s);
}

// Removes the feature only when its Value is a single atom, which is returned in s. An atom at the
// root empties the whole f-structure; otherwise emptied ancestors are erased up to the root.
bool FStruc::removeAtomValue(const Path& path, Symbol& s) {
  if (isEmpty()) return false;
  Node* n = tree.root;
  for (const Feature& f : path) {
    n = n->findChild(f);
    if (!n) return false;
  }
  if (!n->value.isAtomic() || !n->value.value) return false;
  if (!n->value.value->isSingleAtom(s)) return false;
  if (n == tree.root) {
    makeEmpty();
    return true;
  }
  climbErase(n, tree.root);
  return true;
}

// ---------------------------------------------------------------------------
// Pseudo-unification

bool FStruc::setOperands(const FStruc& right, const Path& rightPath,
                         Blueprint& bp, FStruc& scratchFS, Value& scratchV,
                         bool absentAllowed) {
  // Collects the right path and sets the operand. A single node is used directly; a group is
  // rebuilt into scratchV or scratchFS, which must outlive the walk that reads vPtr or rIter.
  const_path_iterator rit(rightPath);
  rit = right.rootIt();
  int r = right.collect(rit, bp, absentAllowed);
  if (r != 2) return false;
  if (!bp.isGroup()) {
    setOperand(singleNode(bp), bp.values);
  } else if (bp.values) {
    right.collectValue(bp, scratchV);
    vPtr = &scratchV;
  } else {
    right.collectFS(bp, scratchFS);
    rIter = scratchFS.rootIt();
  }
  return true;
}

bool FStruc::pseudoUnify(const Path& leftPath, const FStruc& right,
                         const Path& rightPath, bool strict) {
  if (&right == this) {
    FStruc copyOfRight(right);
    return pseudoUnify(leftPath, copyOfRight, rightPath, strict);
  }
  // An empty right side unifies at once, except in strict mode with a non-empty right path, where
  // that path counts as missing.
  if (right.isEmpty()) return rightPath.empty() || !strict;
  Blueprint bp;
  FStruc scratchFS;
  Value scratchV;
  cbFuncPtr = &FStruc::cbDefaultFunc;
  const_path_iterator rit(rightPath);
  rit = right.rootIt();
  int r = right.collect(rit, bp, true);
  if (r == 0) return false;
  if (r == 1) return !strict;
  if (!bp.isGroup()) {
    setOperand(singleNode(bp), bp.values);
  } else if (bp.values) {
    right.collectValue(bp, scratchV);
    vPtr = &scratchV;
  } else {
    right.collectFS(bp, scratchFS);
    rIter = scratchFS.rootIt();
  }
  // A missing left path is created and given the right side, an existing one is unified with it,
  // and an atomic node in the way makes it fail.
  MPFunc missing = bp.values ? &FStruc::mpPUVPathNotExistFunc
                             : &FStruc::mpPUFSPathNotExistFunc;
  mpPathExistFuncPtr = bp.values ? &FStruc::mpPUVPathExistFunc
                                 : &FStruc::mpPUFSPathExistFunc;
  mpPathNotExistFuncPtr = missing;
  mpVBlockFuncPtr = &FStruc::mpDefaultVBlockFunc;
  path_iterator it(leftPath);
  it = rootIt();
  // An empty left side has no path to walk, so the missing-path action builds it from the root.
  if (isEmpty()) return (this->*missing)(it);
  return modifyPath(it);
}

bool FStruc::mpPUVPathNotExistFunc(path_iterator& it) {
  createRest(it);
  Node* n = it.node;
  n->value.setValue(vPtr);
  // The stored Value is a copy of vPtr; box markers from a collected group are removed, and the
  // Value is compacted if any were.
  if (n->value.value->removeBox()) n->value.value->compact();
  return true;
}

bool FStruc::mpPUVPathExistFunc(path_iterator& it) {
  Node* n = it.node;
  // Strict pseudo-unification of the existing Value with the operand, done in place.
  if (!n->value.isAtomic() || !n->value.value || !vPtr || !vPtr->root)
    return false;
  Value::iterator l = n->value.value->rootIt();
  return n->value.value->pseudoUnify(l, vPtr->rootIt(), true);
}

bool FStruc::mpPUFSPathNotExistFunc(path_iterator& it) {
  createRest(it);
  Node* n = it.node;
  if (rIter.node) appendCopies(n, rIter.node);
  iterator ni(n);
  // Box nodes copied in from a collected group are removed, and the node is compacted if any were.
  if (removeBox(ni)) compact(ni);
  return true;
}

bool FStruc::mpPUFSPathExistFunc(path_iterator& it) {
  // A structure cannot unify with an atomic node. it.node then follows any promotion that
  // pseudoUnify made.
  if (it.node->value.isAtomic()) return false;
  iterator l(it.node);
  bool ok = pseudoUnify(l, rIter);
  it.node = l.node;
  return ok;
}

bool FStruc::pseudoUnify(iterator& L, const const_iterator& R) {
  if (!L.node || !R.node) return false;
  if (holds(R.node)) {
    FStruc copyOfRight;
    copyOfRight.tree.insert(diterator(), R);
    return pseudoUnify(L, copyOfRight.rootIt());
  }
  Node* l = L.node;
  bool ok = puNodes(l, R.node);
  // l may have been replaced by a promotion, so L moves to it.
  L = iterator(l);
  return ok;
}

bool FStruc::multiplePU(iterator& L, const const_iterator& R) {
  if (!L.node || !R.node) return false;
  if (holds(R.node)) {
    FStruc copyOfRight;
    copyOfRight.tree.insert(diterator(), R);
    return multiplePU(L, copyOfRight.rootIt());
  }
  Node* l = L.node;
  bool ok = multPU(l, R.node);
  L = iterator(l);
  return ok;
}

// Dispatch over the kinds of the two nodes. L may be replaced in its cell
// (promotion of a lone alternative); L then names the replacement.
bool FStruc::puNodes(Node*& L, const Node* R) {
  // With both sides atomic, the Values are pseudo-unified strictly; with only one side atomic, it
  // fails. Otherwise the kinds decide: a left stack spreads R over its members, a right stack
  // turns L into a stack of unified copies, and the remaining plain and disjunction pairs go to
  // their own helpers.
  bool la = L->value.isAtomic(), ra = R->value.isAtomic();
  if (la || ra) {
    if (la != ra || !L->value.value || !R->value.value) return false;
    Value::iterator l = L->value.value->rootIt();
    return L->value.value->pseudoUnify(l, R->value.value->rootIt(), true);
  }
  if (isStack(L)) return puStack(L, R);
  if (isStack(R)) return multPU(L, R);
  bool ld = isDisjunction(L), rd = isDisjunction(R);
  if (!ld && !rd) return puPlainPlain(L, R);
  if (!ld && rd) return puPlainOr(L, R);
  if (ld && !rd) return puOrPlain(L, R);
  return puOrOr(L, R);
}

// Each left member is unified with each right member, or with R itself when R is not a stack, each
// time on a copy placed at the front. Example: left stack a b against right stack x y leaves b·y,
// b·x, a·y, a·x. On the first failure the copies are erased and L is as before.
bool FStruc::puStack(Node* L, const Node* R) {
  std::vector<Node*> old = childrenOf(L);
  Node* first = old.front();
  std::vector<const Node*> rs;
  if (isStack(R)) {
    for (const Node* r = R->firstChild(); r; r = r->next()) rs.push_back(r);
  } else {
    rs.push_back(R);
  }
  for (Node* l : old) {
    for (const Node* r : rs) {
      Node* c = tree.insert(diterator(L->firstChild(), L), cit(l)).node;
      if (!puNodes(c, r)) {
        while (L->firstChild() != first) eraseNode(L->firstChild());
        return false;
      }
    }
  }
  for (Node* l : old) eraseNode(l);
  return true;
}

// For each member r of R, a new *MULTIPLE* node at L's front receives copies of all of L's old
// children and is unified with r; the old children are erased at the end. So a plain L against a
// stack of n members becomes a stack of n unified copies, in the reverse of R's order.
bool FStruc::multPU(Node*& L, const Node* R) {
  std::vector<Node*> old = childrenOf(L);
  Node* first = L->firstChild();
  for (const Node* r = R->firstChild(); r; r = r->next()) {
    Node* m = tree.insert(diterator(L->firstChild(), L), Feature(symMultiple))
                  .node;
    for (Node* o : old) tree.insert(diterator(nullptr, m), cit(o));
    if (!puNodes(m, r)) {
      // When L had no children, there is no original first child to stop at, so every new node is
      // erased.
      if (first) {
        while (L->firstChild() != first) eraseNode(L->firstChild());
      } else {
        while (L->firstChild()) eraseNode(L->firstChild());
      }
      return false;
    }
  }
  for (Node* o : old) eraseNode(o);
  return true;
}

// Works in two passes. First every shared feature is unified in a scratch tree, so a failure on
// any one feature leaves L untouched. Only then are the results written back and the features that
// only R has copied in. Example: L (NUM sg)(PERS 3) with R (NUM sg)(CASE nom) checks NUM in
// scratch, then rewrites NUM and adds CASE.
bool FStruc::puPlainPlain(Node* L, const Node* R) {
  struct Shared {
    Node* left;
    FStruc result;
  };
  std::list<Shared> shared;
  std::vector<const Node*> added;
  for (const Node* r = R->firstChild(); r; r = r->next()) {
    Node* l = L->findChild(r->value);
    if (!l) {
      added.push_back(r);
      continue;
    }
    if (l->value.isAtomic() != r->value.isAtomic()) return false;
    FStruc scratch;
    Node* sr = scratch.tree.root;
    if (l->value.isAtomic()) {
      if (!l->value.value || !r->value.value) return false;
      sr->value.setValue(l->value.value);
      Value::iterator v = sr->value.value->rootIt();
      if (!sr->value.value->pseudoUnify(v, r->value.value->rootIt(), true))
        return false;
    } else {
      scratch.appendCopies(sr, l);
      if (!scratch.puNodes(sr, r)) return false;
    }
    shared.push_back(Shared{l, FStruc()});
    shared.back().result.tree = std::move(scratch.tree);
  }
  for (Shared& s : shared) {
    Node* l = s.left;
    const Node* res = s.result.tree.root;
    iterator li(l);
    // clear leaves an atomic flag as it is; setValue or releaseValue then sets it from the result.
    clear(li);
    if (res->value.isAtomic()) {
      l->value.setValue(res->value.value);
    } else {
      l->value.releaseValue();
      appendCopies(l, res);
    }
  }
  for (const Node* r : added) tree.insert(diterator(nullptr, L), cit(r));
  return true;
}

// L is unified with each alternative of R in turn, on an *OR*-named copy of its children placed in
// front of the originals. Successful copies isomorphic to an earlier one are dropped. If any
// succeeded, the originals are erased and L becomes a disjunction of the successes, or the lone
// success. A leading box alternative in R is set aside: when nothing unifies, the result is then
// true and L keeps its children.
bool FStruc::puPlainOr(Node*& L, const Node* R) {
  std::vector<const Node*> alts;
  bool box = false;
  for (const Node* r = R->firstChild(); r; r = r->next()) alts.push_back(r);
  if (!alts.empty() && isBoxAlternative(alts.front())) {
    box = true;
    alts.erase(alts.begin());
  }
  std::vector<Node*> old = childrenOf(L);
  Node* first = old.empty() ? nullptr : old.front();
  bool anyLeft = false;
  Node* a = nullptr;
  for (std::size_t i = 0; i < alts.size(); ++i) {
    if (!a) {
      a = tree.insert(diterator(first, L), Feature(symOr)).node;
      for (Node* o : old) tree.insert(diterator(nullptr, a), cit(o));
    }
    if (!puNodes(a, alts[i])) continue;  // unchanged: try the next one
    bool dup = false;
    for (Node* b = L->firstChild(); b && b != a && !dup; b = b->next())
      dup = isomorphicSameRoot(cit(b), cit(a));
    if (dup) {
      eraseNode(a);
    } else {
      anyLeft = true;
    }
    a = nullptr;
  }
  if (a) eraseNode(a);
  if (!anyLeft) return box;
  for (Node* o : old) eraseNode(o);
  if (L->size() == 1) promoteInto(L);
  return true;
}

bool FStruc::puOrPlain(Node*& L, const Node* R) {
  // Each alternative of L is unified with R; keepAlternatives drops the failures and duplicates.
  return keepAlternatives(L, [&](Node*& a) { return puNodes(a, R); });
}

// Every pair of a left alternative and a right alternative is tried on a copy of the left one,
// placed in front of the originals. Example: left A|B and right X|Y try A·X, A·Y, B·X, B·Y and
// keep those that unify and are new. A leading box in R is handled as in puPlainOr.
bool FStruc::puOrOr(Node*& L, const Node* R) {
  std::vector<const Node*> ralts;
  bool box = false;
  for (const Node* r = R->firstChild(); r; r = r->next()) ralts.push_back(r);
  if (!ralts.empty() && isBoxAlternative(ralts.front())) {
    box = true;
    ralts.erase(ralts.begin());
  }
  std::vector<Node*> old = childrenOf(L);
  Node* first = old.front();
  bool anyLeft = false;
  for (Node* a : old) {
    for (const Node* r : ralts) {
      Node* c = tree.insert(diterator(first, L), cit(a)).node;
      if (!puNodes(c, r)) {
        eraseNode(c);
        continue;
      }
      bool dup = false;
      for (Node* b = L->firstChild(); b && b != c && !dup; b = b->next())
        dup = isomorphicSameRoot(cit(b), cit(c));
      if (dup) {
        eraseNode(c);
      } else {
        anyLeft = true;
      }
    }
  }
  if (!anyLeft) return box;
  for (Node* o : old) eraseNode(o);
  if (L->size() == 1) promoteInto(L);
  return true;
}

// ---------------------------------------------------------------------------
// Tests

bool FStruc::testNodes(const Node* L, const Node* R,
                       bool missingAllowed) const {
  // Checks, without changing anything, that L satisfies R. Every feature of R must be in L, or may
  // be missing when missingAllowed is set, with Values that unify non-strictly and substructures
  // that satisfy in turn. A left stack needs every member to satisfy R. Disjunctions on either
  // side need some pairing to hold, and inside them no feature may be missing.
  if (isStack(L)) {
    for (const Node* l = L->firstChild(); l; l = l->next()) {
      if (isStack(R)) {
        for (const Node* r = R->firstChild(); r; r = r->next())
          if (!testNodes(l, r, missingAllowed)) return false;
      } else if (!testNodes(l, R, missingAllowed)) {
        return false;
      }
    }
    return true;
  }
  if (isStack(R)) return multipleEq(cit(L), cit(R));
  if (isDisjunction(R)) {
    // A leading box alternative means R allows the path to be absent, so the test holds at once.
    if (isBoxAlternative(R->firstChild())) return true;
    if (isDisjunction(L)) {
      for (const Node* a = L->firstChild(); a; a = a->next())
        for (const Node* r = R->firstChild(); r; r = r->next())
          if (testNodes(a, r, false)) return true;
      return false;
    }
    for (const Node* r = R->firstChild(); r; r = r->next())
      if (testNodes(L, r, false)) return true;
    return false;
  }
  if (isDisjunction(L)) {
    for (const Node* a = L->firstChild(); a; a = a->next())
      if (testNodes(a, R, false)) return true;
    return false;
  }
  for (const Node* r = R->firstChild(); r; r = r->next()) {
    const Node* l = L->findChild(r->value);
    if (!l) {
      if (!missingAllowed) return false;
      continue;
    }
    if (l->value.isAtomic() != r->value.isAtomic()) return false;
    if (l->value.isAtomic()) {
      Value* lv = l->value.value;
      const Value* rv = r->value.value;
      if (!lv || !rv || !lv->root || !rv->root) return false;
      Value::iterator li = lv->rootIt();
      if (!lv->pseudoUnify(li, rv->rootIt(), false)) return false;
    } else if (!testNodes(l, r, missingAllowed)) {
      return false;
    }
  }
  return true;
}

bool FStruc::test(const const_iterator& L, const const_iterator& R,
                  bool missingAllowed) const {
  if (!L.node || !R.node) return false;
  return testNodes(L.node, R.node, missingAllowed);
}

bool FStruc::multipleEq(const const_iterator& L,
                        const const_iterator& R) const {
  // L must satisfy every member of the stack R, with no feature missing.
  for (const Node* r = R.node->firstChild(); r; r = r->next())
    if (!testNodes(L.node, r, false)) return false;
  return true;
}

// Keeps what satisfies c. At a disjunctive or stack root, each member that does not satisfy c is
// erased, and the result is false when none is left. A plain root either satisfies c or the whole
// f-structure is emptied. Missing features are allowed at this level.
bool FStruc::filter(const const_iterator& c) {
  if (isEmpty() || !c.node) return false;
  if (holds(c.node)) {
    FStruc copyOfCheck;
    copyOfCheck.tree.insert(diterator(), c);
    return filter(copyOfCheck.rootIt());
  }
  Node* root = tree.root;
  if (tree.count > 1 && (isDisjunction(root) || isStack(root))) {
    for (Node* m = root->firstChild(); m;) {
      Node* nm = m->next();
      if (!testNodes(m, c.node, true)) eraseNode(m);
      m = nm;
    }
    if (!root->hasChildren()) return false;
    if (root->size() == 1) promoteInto(root);
    return true;
  }
  if (testNodes(root, c.node, true)) return true;
  makeEmpty();
  return false;
}

bool FStruc::filter(const FStruc& cfs, const Path& path) {
  // An empty check holds for any f-structure that is not empty.
  if (cfs.isEmpty()) return !isEmpty();
  if (&cfs == this) {
    FStruc copyOfCheck(cfs);
    return filter(copyOfCheck, path);
  }
  Blueprint bp;
  cbFuncPtr = &FStruc::cbDefaultFunc;
  const_path_iterator it(path);
  it = cfs.rootIt();
  // The checked path must lead to structures: an absent path or atomic Values fail.
  if (cfs.collect(it, bp, false) != 2 || bp.values) return false;
  if (!bp.isGroup()) return filter(bp.entries.front().node);
  FStruc scratch;
  cfs.collectFS(bp, scratch);
  return filter(scratch.rootIt());
}

bool FStruc::mpConstrainVPathExistFunc(path_iterator& it) {
  return rpConstrainVFunc(const_iterator(it.node));
}

bool FStruc::rpConstrainVFunc(const const_iterator& n) const {
  const Node* x = n.node;
  if (!x->value.isAtomic() || !x->value.value || !vPtr || !vPtr->root)
    return false;
  Value* v = x->value.value;
  if (!v->root) return false;
  Value::iterator l = v->rootIt();
  return v->pseudoUnify(l, vPtr->rootIt(), false);
}

bool FStruc::mpConstrainFSPathExistFunc(path_iterator& it) {
  return rpConstrainFSFunc(const_iterator(it.node));
}

bool FStruc::rpConstrainFSFunc(const const_iterator& n) const {
  // Structures constrain by relaxed isomorphism, in which atomic leaves only need to unify.
  return !n.node->value.isAtomic() && isomorphicSameRootRelaxed(n, rIter);
}

bool FStruc::mpTestFSPathExistFunc(path_iterator& it) {
  return rpTestFSFunc(const_iterator(it.node));
}

bool FStruc::rpTestFSFunc(const const_iterator& n) const {
  // Test is looser: the node must contain every feature of rIter, and features rIter lacks are
  // allowed.
  return !n.node->value.isAtomic() && rIter.node &&
         testNodes(n.node, rIter.node, false);
}

bool FStruc::mpIsoVPathExistFunc(path_iterator& it) {
  return rpIsoVFunc(const_iterator(it.node));
}

bool FStruc::rpIsoVFunc(const const_iterator& n) const {
  const Node* x = n.node;
  if (!x->value.isAtomic() || !x->value.value || !vPtr) return false;
  return Value::isoMFunc(x->value.value->rootIt(), vPtr->rootIt(), true);
}

bool FStruc::mpIsoFSPathExistFunc(path_iterator& it) {
  return rpIsoFSFunc(const_iterator(it.node));
}

bool FStruc::rpIsoFSFunc(const const_iterator& n) const {
  // Iso needs exact isomorphism of the children, Values included.
  return !n.node->value.isAtomic() && isomorphicSameRoot(n, rIter);
}

// kind: 0 number, 1 integer, 2 positive number.
bool FStruc::numberCheck(path_iterator& it, int kind) {
  // The Value must be a single atom whose whole text parses: as a base-10 long for kind 1, and as
  // a double otherwise, with kind 2 also needing it greater than zero. Examples: 12 passes all
  // three kinds, 1.5 passes 0 and 2, -3 passes 0 and 1, and 12a passes none.
  const Node* n = it.node;
  if (!n->value.isAtomic() || !n->value.value) return false;
  Symbol s;
  if (!n->value.value->isSingleAtom(s)) return false;
  const std::string& text = s.read();
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  if (kind == 1) {
    std::strtol(begin, &end, 10);
    return end == begin + text.size();
  }
  double d = std::strtod(begin, &end);
  if (end != begin + text.size()) return false;
  return kind == 0 || d > 0;
}

bool FStruc::mpNumberPathExistFunc(path_iterator& it) {
  return numberCheck(it, 0);
}
bool FStruc::mpIntegerPathExistFunc(path_iterator& it) {
  return numberCheck(it, 1);
}
bool FStruc::mpPositivePathExistFunc(path_iterator& it) {
  return numberCheck(it, 2);
}
bool FStruc::mpNotNumberPathExistFunc(path_iterator& it) {
  return !numberCheck(it, 0);
}
bool FStruc::mpNotIntegerPathExistFunc(path_iterator& it) {
  return !numberCheck(it, 1);
}
bool FStruc::mpNotPositivePathExistFunc(path_iterator& it) {
  return !numberCheck(it, 2);
}

// Works bottom-up: children first, each of which may be replaced by a promotion, so the next
// sibling is taken from the node now in the cell. A disjunction at n then drops duplicate
// alternatives, and a lone survivor replaces n.
void FStruc::compactNode(Node*& n) {
  if (!n->hasChildren()) return;
  Node* prev = nullptr;
  for (Node* c = n->firstChild(); c;) {
    compactNode(c);
    prev = c;
    c = prev->next();
  }
  if (isDisjunction(n)) {
    dropDuplicateAlternatives(n);
    if (n->size() == 1) promoteInto(n);
  }
}

void FStruc::compact(iterator& node) {
  if (!node.node) return;
  Node* n = node.node;
  compactNode(n);
  node = iterator(n);
}

// Erases every box that _BoxAgenda finds reachable from node through group nodes; each erase gives
// the position to continue from. Returns true when at least one box was erased.
bool FStruc::removeBox(const iterator& node) {
  if (!node.node) return false;
  typedef FTree::traversal<_BoxAgenda<Node> >::type BoxIt;
  bool removed = false;
  BoxIt b(node);
  while (!b.isNull()) {
    b = tree.erase(b);
    removed = true;
  }
  return removed;
}

// ---------------------------------------------------------------------------
// Edits

bool FStruc::mpAssignVFunc(path_iterator& it) {
  // Fills all three slots during assignment, so assignment never fails. At the end of the path the
  // node is emptied and given the Value; if the path is missing or blocked, the rest is built, and
  // an atomic node in the way loses its Value.
  if (it.atEnd()) {
    iterator n(it.node);
    clear(n);
  } else {
    createRest(it);
  }
  it.node->value.setValue(vPtr);
  return true;
}

// Like mpAssignVFunc, but the node ends up as a structure holding copies of rIter's children.
bool FStruc::mpAssignFSFunc(path_iterator& it) {
  if (it.atEnd()) {
    iterator n(it.node);
    clear(n);
    it.node->value.releaseValue();
  } else {
    createRest(it);
  }
  if (rIter.node) appendCopies(it.node, rIter.node);
  return true;
}

// assign() along a path that meets no *OR* or *MULTIPLE* group: the walk
// of modifyPath without its iterator, with the same three outcomes (the
// whole path found, a feature missing, an atomic node in the way); the
// node at the path then takes v itself. False, with nothing changed, when
// a group stands where the path goes on, which the full walk distributes
// over.
bool FStruc::assignAlongPlainPath(const Path& path, std::unique_ptr<Value>& v) {
  Node* n = tree.root;
  Path::const_iterator p = path.begin();
  for (; p != path.end(); ++p) {
    Node* c = n->findChild(*p);
    if (!c) break;
    n = c;
  }
  if (p == path.end()) {
    clear(iterator(n));
  } else {
    // Only a group where the path goes on stops the shortcut; a group at the very end of the path
    // is replaced like any other node.
    if (!n->value.isAtomic() && n->hasChildren()) {
      const Symbol& f = n->firstChild()->value.name;
      if (f == symOr || f == symMultiple) return false;
    }
    if (n->value.isAtomic()) n->value.releaseValue();
    for (; p != path.end(); ++p)
      n = tree.insert(diterator(nullptr, n), Feature(p->name)).node;
  }
  // v is released only on success, so on false the caller still owns the copy for the full walk.
  n->value.adoptValue(v.release());
  return true;
}

bool FStruc::assign(const Path& path, const Value& value) {
  // The value may live in this f-structure: it is copied before anything
  // changes.
  std::unique_ptr<Value> copy(new Value(value));
  // The shortcut needs a root; without one, the full walk is used.
  if (tree.root && assignAlongPlainPath(path, copy)) return true;
  Value& v = *copy;
  vPtr = &v;
  mpPathExistFuncPtr = &FStruc::mpAssignVFunc;
  mpPathNotExistFuncPtr = &FStruc::mpAssignVFunc;
  mpVBlockFuncPtr = &FStruc::mpAssignVFunc;
  path_iterator it(path);
  it = rootIt();
  // An empty tree has no path to walk, so the action creates the path from the root.
  if (isEmpty()) {
    mpAssignVFunc(it);
  } else {
    modifyPath(it);
  }
  return true;
}

bool FStruc::assign(const Path& leftPath, const FStruc& right,
                    const Path& rightPath) {
  if (&right == this) {
    FStruc copyOfRight(right);
    return assign(leftPath, copyOfRight, rightPath);
  }
  Blueprint bp;
  FStruc scratchFS;
  Value scratchV;
  cbFuncPtr = &FStruc::cbDefaultFunc;
  // An empty right side, or a right path that is absent or fails to collect, removes the left
  // path: assigning nothing erases.
  if (right.isEmpty() ||
      !setOperands(right, rightPath, bp, scratchFS, scratchV, false)) {
    remove(leftPath);
    return true;
  }
  // Values go through the value overload, which copies *vPtr (scratchV or a node of right) before
  // anything changes.
  if (bp.values) return assign(leftPath, *vPtr);
  mpPathExistFuncPtr = &FStruc::mpAssignFSFunc;
  mpPathNotExistFuncPtr = &FStruc::mpAssignFSFunc;
  mpVBlockFuncPtr = &FStruc::mpAssignFSFunc;
  path_iterator it(leftPath);
  it = rootIt();
  if (isEmpty()) return mpAssignFSFunc(it);
  return modifyPath(it);
}

bool FStruc::remove(const Path& path) {
  if (isEmpty()) return true;
  // An empty path empties the whole f-structure, and the result is true either way.
  if (path.empty()) {
    makeEmpty();
    return true;
  }
  path_iterator it(path);
  it = rootIt();
  remove(it);
  return true;
}

// At an existing atomic node the operand is pushed onto its Value, an existing structure node
// refuses, and a missing path is created holding the operand.
bool FStruc::mpPushVFunc(path_iterator& it) {
  if (it.atEnd()) {
    Node* n = it.node;
    if (!n->value.isAtomic() || !n->value.value) return false;
    n->value.value->push(*vPtr);
    return true;
  }
  createRest(it);
  it.node->value.setValue(vPtr);
  return true;
}

// An existing plain structure is first turned into a stack: demote puts a new node above it under
// the old name, and the old node, renamed *MULTIPLE*, becomes its only member. The operand then
// goes in front as the new top. The members of a stack operand are copied in order, and a plain
// operand is copied and renamed. Example: SUBJ (NUM sg) pushed with (NUM pl) holds (NUM pl) and
// then (NUM sg).
bool FStruc::mpPushFSFunc(path_iterator& it) {
  if (!it.atEnd()) {
    createRest(it);
    if (rIter.node) appendCopies(it.node, rIter.node);
    return true;
  }
  Node* e = it.node;
  if (e->value.isAtomic()) return false;
  if (!isStack(e)) {
    diterator pos(e, e->parent);
    if (e->parent) {
      tree.demote(pos, Feature(e->value.name));
    } else {
      tree.demote(pos, Feature(Symbol()));
    }
    rename(e, symMultiple);
    e = pos.parent;
    it.node = e;
  }
  const Node* r = rIter.node;
  if (!r) return true;
  Node* first = e->firstChild();
  if (isStack(r)) {
    for (const Node* x = r->firstChild(); x; x = x->next())
      tree.insert(diterator(first, e), cit(x));
  } else {
    Node* c = tree.insert(diterator(first, e), cit(r)).node;
    rename(c, symMultiple);
  }
  return true;
}

bool FStruc::push(const Path& leftPath, const FStruc& right,
                  const Path& rightPath) {
  if (&right == this) {
    FStruc copyOfRight(right);
    return push(leftPath, copyOfRight, rightPath);
  }
  // Pushing nothing, or a right path that does not collect, changes nothing and succeeds.
  if (right.isEmpty()) return true;
  Blueprint bp;
  FStruc scratchFS;
  Value scratchV;
  cbFuncPtr = &FStruc::cbDefaultFunc;
  if (!setOperands(right, rightPath, bp, scratchFS, scratchV, false))
    return true;
  // A collected group may carry box markers; they are stripped before the push.
  if (bp.isGroup()) {
    if (bp.values) {
      if (scratchV.removeBox()) scratchV.compact();
    } else {
      iterator sr = scratchFS.rootIt();
      if (scratchFS.removeBox(sr)) scratchFS.compact(sr);
      rIter = scratchFS.rootIt();
    }
  }
  path_iterator it(leftPath);
  it = rootIt();
  // On an empty left side a push is plain assignment.
  if (isEmpty()) {
    return bp.values ? mpAssignVFunc(it) : mpAssignFSFunc(it);
  }
  MPFunc action = bp.values ? &FStruc::mpPushVFunc : &FStruc::mpPushFSFunc;
  mpPathExistFuncPtr = action;
  mpPathNotExistFuncPtr = action;
  // An atomic node in the way of the path fails the push; a missing path is created by the push
  // action.
  mpVBlockFuncPtr = &FStruc::mpDefaultVBlockFunc;
  return modifyPath(it);
}

void FStruc::cbPopFunc(const_path_iterator& it) const {
  const Node* n = it.node;
  // Makes collect record the top of a stack, its first member, rather than the stack itself.
  if (isStack(n)) it.node = n->firstChild();
}

// Works in two phases. First the tops at the right path are pseudo-unified into the left path,
// read from a copy when right is this f-structure. Only if that succeeds does a second collection
// on right itself take the tops off. An atomic top is popped from its Value; a top whose Value
// does not pop, or a structure top, is erased along with emptied ancestors.
bool FStruc::pop(const Path& leftPath, FStruc& right, const Path& rightPath) {
  if (right.isEmpty()) return false;
  // The right side is read from a copy when it is this f-structure.
  FStruc rightCopy;
  const FStruc* src = &right;
  if (&right == this) {
    rightCopy = right;
    src = &rightCopy;
  }
  {
    Blueprint bp;
    FStruc scratchFS;
    Value scratchV;
    Value topV;
    cbFuncPtr = &FStruc::cbPopFunc;
    const_path_iterator rit(rightPath);
    rit = src->rootIt();
    if (src->collect(rit, bp, false) != 2) return false;
    bool ok;
    path_iterator it(leftPath);
    it = rootIt();
    if (bp.values) {
      if (!bp.isGroup()) {
        // For Values, collect records the node that holds the Value, and top copies that Value's
        // top into topV.
        bp.entries.front().node.node->value.value->top(topV);
      } else {
        src->collectValue(bp, scratchV);
        scratchV.top(topV);
      }
      vPtr = &topV;
      mpPathExistFuncPtr = &FStruc::mpPUVPathExistFunc;
      mpPathNotExistFuncPtr = &FStruc::mpPUVPathNotExistFunc;
      mpVBlockFuncPtr = &FStruc::mpDefaultVBlockFunc;
      ok = isEmpty() ? mpPUVPathNotExistFunc(it) : modifyPath(it);
    } else {
      if (!bp.isGroup()) {
        rIter = bp.entries.front().node;
      } else {
        src->collectFS(bp, scratchFS);
        rIter = scratchFS.rootIt();
      }
      mpPathExistFuncPtr = &FStruc::mpPUFSPathExistFunc;
      mpPathNotExistFuncPtr = &FStruc::mpPUFSPathNotExistFunc;
      mpVBlockFuncPtr = &FStruc::mpDefaultVBlockFunc;
      ok = isEmpty() ? mpPUFSPathNotExistFunc(it) : modifyPath(it);
    }
    if (!ok) return false;
  }
  // Take the tops off the right side, found by a fresh walk.
  Blueprint bp;
  cbFuncPtr = &FStruc::cbPopFunc;
  const_path_iterator rit(rightPath);
  rit = right.rootIt();
  // The first phase may have changed right when it is this f-structure, so the tops are found
  // again; if the path is gone, nothing is removed.
  if (right.collect(rit, bp, false) != 2) return true;
  std::vector<Node*> tops;
  for (const _BlueprintEntry& e : bp.entries)
    if (!e.close && e.kind == Symbol() && e.node.node)
      tops.push_back(e.node.node);
  // A top that is the root itself cannot be erased: its Value is popped, or else the f-structure
  // is emptied.
  if (tops.size() == 1 && tops.front() == right.tree.root) {
    if (bp.values && right.tree.root->value.value &&
        right.tree.root->value.value->pop())
      return true;
    right.makeEmpty();
    return true;
  }
  for (Node* t : tops) {
    if (bp.values && t->value.value && t->value.value->pop()) continue;
    if (t == right.tree.root) {
      right.makeEmpty();
    } else {
      right.climbErase(t, right.tree.root);
    }
  }
  return true;
}

// Adds other as alternatives. An atomic root merges Values, and an empty f-structure copies other.
// Otherwise the root becomes a disjunction if it is not one already, and other as a whole, or each
// of its alternatives, is appended unless isomorphic to an existing alternative. Example: (NUM sg)
// merged with (NUM pl) gives *OR* (NUM sg) and *OR* (NUM pl).
void FStruc::mergeOr(const FStruc& other) {
  if (&other == this) {
    FStruc copyOfOther(other);
    mergeOr(copyOfOther);
    return;
  }
  Node* root = tree.root;
  if (root->value.isAtomic()) {
    Node* oroot = other.tree.root;
    if (oroot->value.isAtomic() && root->value.value && oroot->value.value)
      root->value.value->mergeOr(*oroot->value.value);
    return;
  }
  if (isEmpty()) {
    copy(other);
    return;
  }
  if (other.isEmpty()) return;
  const Node* oroot = other.tree.root;
  bool tDisj = isDisjunction(root);
  auto known = [&](const Node* x) {
    if (!tDisj) return isomorphicSameRoot(cit(root), cit(x));
    for (const Node* a = root->firstChild(); a; a = a->next())
      if (isomorphicSameRoot(cit(a), cit(x))) return true;
    return false;
  };
  std::vector<const Node*> toAdd;
  bool whole = !isDisjunction(oroot);
  if (whole) {
    if (known(oroot)) return;
    toAdd.push_back(oroot);
  } else {
    for (const Node* a = oroot->firstChild(); a; a = a->next())
      if (!known(a)) toAdd.push_back(a);
    if (toAdd.empty()) return;
  }
  if (!tDisj) {
    // demote puts a new root above the old one under the old root's name, and the old root,
    // renamed *OR*, becomes its first alternative.
    diterator pos(root, nullptr);
    tree.demote(pos, Feature(root->value.name));
    rename(root, symOr);
    root = tree.root;
  }
  for (const Node* x : toAdd) {
    Node* c = tree.insert(diterator(nullptr, root), cit(x)).node;
    // Alternatives taken from a disjunction already carry *OR*; a whole root is renamed to join
    // them.
    if (whole) rename(c, symOr);
  }
}

// Unlike mergeOr, there is no isomorphism check and no Value merge: every alternative of other is
// appended.
void FStruc::mergeOrMulti(const FStruc& other) {
  if (&other == this) {
    FStruc copyOfOther(other);
    mergeOrMulti(copyOfOther);
    return;
  }
  if (isEmpty()) {
    copy(other);
    return;
  }
  Node* root = tree.root;
  if (!isDisjunction(root)) {
    diterator pos(root, nullptr);
    tree.demote(pos, Feature(root->value.name));
    rename(root, symOr);
    root = tree.root;
  }
  const Node* oroot = other.tree.root;
  if (isDisjunction(oroot)) {
    for (const Node* a = oroot->firstChild(); a; a = a->next())
      tree.insert(diterator(nullptr, root), cit(a));
  } else {
    Node* c = tree.insert(diterator(nullptr, root), cit(oroot)).node;
    rename(c, symOr);
  }
}

// Builds the path below the last member of a disjunctive or stack root, or below the root
// otherwise. It always creates new nodes, even where a feature exists, and stores a copy of value
// at the end.
void FStruc::assignComplexLast(const Path& path, const Value& value) {
  Value v(value);
  Node* start = tree.root;
  if (tree.count > 1 && (isDisjunction(start) || isStack(start)))
    start = start->lastChild();
  // An atomic start loses its Value so that children can be added below it.
  if (start->value.isAtomic()) start->value.releaseValue();
  Node* n = start;
  for (const Feature& f : path)
    n = tree.insert(diterator(nullptr, n), Feature(f.name)).node;
  n->value.setValue(&v);
}

}  // namespace UKernel
