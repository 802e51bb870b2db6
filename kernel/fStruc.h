// Feature structures: a tree of features, each either atomic (holding a
// Value) or a structure of further features. A node whose children are all
// named *OR* stands for a disjunction of structures (each child one
// alternative); one whose children are all named *MULTIPLE* for a stack of
// structures (the first child is the top).
#ifndef UKERNEL_FSTRUC_H
#define UKERNEL_FSTRUC_H

#include <bitset>
#include <memory>
#include <list>
#include <ostream>

#include "kernel/symbol.h"
#include "kernel/value.h"
#include "toolbox/tree.h"
#include "toolbox/treeIso.h"

namespace UKernel {

// One node of an f-structure: its name, whether it is atomic, and the
// Value of an atomic node. The Value is held by the node itself and is
// copied whenever the node is copied, so no Value is ever shared between
// two f-structures. Features are ordered (and indexed) by name alone.
class Feature {
 public:
  Feature() : value(nullptr) {}
  explicit Feature(const Symbol& n) : name(n), value(nullptr) {}
  Feature(const Feature& o)
      : atomic(o.atomic),
        name(o.name),
        value(o.value ? new Value(*o.value) : nullptr) {}
  Feature& operator=(const Feature& o) {
    if (this != &o) {
      Value* v = o.value ? new Value(*o.value) : nullptr;
      delete value;
      value = v;
      atomic = o.atomic;
      name = o.name;
    }
    return *this;
  }
  ~Feature() { delete value; }

  bool operator<(const Feature& o) const { return name < o.name; }
  // Node equality of the isomorphism: the names.
  bool operator==(const Feature& o) const { return name == o.name; }

  bool isAtomic() const { return atomic.test(0); }
  // Makes the node atomic with a copy of v (or a structure node when v is
  // null), releasing any Value it held.
  void setValue(const Value* v) {
    Value* nv = v ? new Value(*v) : nullptr;
    delete value;
    value = nv;
    atomic.set(0, v != nullptr);
  }
  // Makes the node atomic with v itself, which it then owns.
  void adoptValue(Value* v) {
    delete value;
    value = v;
    atomic.set(0, v != nullptr);
  }
  // Releases the Value and clears the atomic flag.
  void releaseValue() { setValue(nullptr); }

  std::bitset<1> atomic;
  Symbol name;
  Value* value;
};

// A path: feature names from a node downwards. Only the names count.
typedef std::list<Feature> Path;
// A path from symbols.
Path makePath(std::initializer_list<Symbol> names);

class FStruc;

// One entry of a collection result.
struct _BlueprintEntry {
  typedef Toolbox::_TreeIteratorBase<Feature, const Feature&, const Feature*,
                                     Toolbox::_TreeNode<Feature>,
                                     std::less<Feature> >
      const_iterator;
  bool close = false;
  Symbol kind;  // codeOr / codeMultiple (opening), codeBox, codeUnknown
  const_iterator node;
};

// What a path collection found: a single recorded node, or one group of
// recorded nodes and nested groups bracketed by opening/closing entries.
struct Blueprint {
  std::list<_BlueprintEntry> entries;
  bool started = false;
  bool values = false;
  bool isGroup() const {
    return !entries.empty() && entries.front().kind != Symbol();
  }
};

class FStruc {
 public:
  typedef Toolbox::_TreeNode<Feature> Node;
  typedef Toolbox::_TreeBase<Feature, Node> FTree;
  typedef FTree::iterator iterator;
  typedef FTree::const_iterator const_iterator;
  typedef FTree::diterator diterator;
  typedef FTree::path_iterator path_iterator;
  typedef FTree::const_path_iterator const_path_iterator;

  // Path actions: modify actions get the walk position; run tests the
  // node reached; collect hooks may move the position.
  typedef bool (FStruc::*MPFunc)(path_iterator&);
  typedef bool (FStruc::*RPFunc)(const const_iterator&) const;
  typedef void (FStruc::*CBFunc)(const_path_iterator&) const;

  FStruc();
  explicit FStruc(const Symbol& label);
  FStruc(const FStruc& o);
  FStruc& operator=(const FStruc& o);
  // This f-structure becomes a copy of the children of a node of another
  // f-structure; the label stays.
  FStruc& operator=(const const_iterator& node);
  ~FStruc() {}

  // ---- data model
  // The whole tree becomes a copy of other's tree; the label stays.
  void copy(const FStruc& other);
  // Removes everything below the node (an atomic node keeps its place and
  // loses its Value; the caller clears the flag or gives it a new one).
  void clear(const iterator& node);
  // The root cleared and made non-atomic: the empty f-structure.
  void makeEmpty();
  bool isEmpty() const;
  // Whether n is a node of this f-structure.
  bool holds(const Node* n) const;
  void reduceToAtomFS(iterator& node);
  void reduceToAtomFSIfPossible(iterator& node);
  static bool isomorphicSameRoot(const const_iterator& a,
                                 const const_iterator& b);
  static bool isomorphicSameRootRelaxed(const const_iterator& a,
                                        const const_iterator& b);
  void printIter(std::ostream& os, const const_iterator& node) const;

  iterator rootIt() { return tree.rootIt(); }
  const_iterator rootIt() const { return tree.rootIt(); }
  Node* root() const { return tree.root; }

  // ---- path walks and collection
  bool modifyPath(path_iterator& it);
  bool runPath(const_path_iterator& it) const;
  bool remove(path_iterator& it);
  int collect(const_path_iterator& it, Blueprint& bp,
              bool absentAllowed) const;
  // out may be this f-structure or one of the recorded Values.
  bool collectValue(const Blueprint& bp, Value& out) const;
  bool collectFS(const Blueprint& bp, FStruc& out) const;
  bool modifyByRHS(const Path& leftPath, const FStruc& right,
                   const Path& rightPath, MPFunc valueAction,
                   MPFunc structureAction);
  bool runByRHS(const Path& leftPath, const FStruc& right,
                const Path& rightPath, RPFunc valueTest,
                RPFunc structureTest) const;
  bool getFS(const Path& path, FStruc& out) const;
  bool isAtomValue(const Path& path, Symbol& s) const;
  bool removeAtomValue(const Path& path, Symbol& s);

  // Constant actions.
  bool mpDefaultVBlockFunc(path_iterator&) { return false; }
  bool mpDefinedPathExistFunc(path_iterator&) { return true; }
  bool mpUndefinedVBlockFunc(path_iterator&) { return true; }
  bool mpUndefinedPathExistFunc(path_iterator&) { return false; }
  void cbDefaultFunc(const_path_iterator&) const {}

  // ---- unification and tests
  bool pseudoUnify(const Path& leftPath, const FStruc& right,
                   const Path& rightPath, bool strict);
  // R (and the constraint node of filter) may lie in this f-structure:
  // it is then read from a copy, since the operation may change or free it.
  bool pseudoUnify(iterator& L, const const_iterator& R);
  bool multiplePU(iterator& L, const const_iterator& R);
  bool test(const const_iterator& L, const const_iterator& R,
            bool missingAllowed) const;
  bool multipleEq(const const_iterator& L, const const_iterator& R) const;
  bool filter(const const_iterator& c);
  bool filter(const FStruc& cfs, const Path& path);
  void compact(iterator& node);
  bool removeBox(const iterator& node);

  bool mpPUVPathNotExistFunc(path_iterator& it);
  bool mpPUVPathExistFunc(path_iterator& it);
  bool mpPUFSPathNotExistFunc(path_iterator& it);
  bool mpPUFSPathExistFunc(path_iterator& it);
  bool mpConstrainVPathExistFunc(path_iterator& it);
  bool rpConstrainVFunc(const const_iterator& n) const;
  bool mpConstrainFSPathExistFunc(path_iterator& it);
  bool rpConstrainFSFunc(const const_iterator& n) const;
  bool mpTestFSPathExistFunc(path_iterator& it);
  bool rpTestFSFunc(const const_iterator& n) const;
  bool mpIsoVPathExistFunc(path_iterator& it);
  bool rpIsoVFunc(const const_iterator& n) const;
  bool mpIsoFSPathExistFunc(path_iterator& it);
  bool rpIsoFSFunc(const const_iterator& n) const;
  bool mpNumberPathExistFunc(path_iterator& it);
  bool mpIntegerPathExistFunc(path_iterator& it);
  bool mpPositivePathExistFunc(path_iterator& it);
  // The negated checks: the value is there and is not of the kind.
  bool mpNotNumberPathExistFunc(path_iterator& it);
  bool mpNotIntegerPathExistFunc(path_iterator& it);
  bool mpNotPositivePathExistFunc(path_iterator& it);

  // ---- edits and merges
  bool assign(const Path& path, const Value& value);
  bool assign(const Path& leftPath, const FStruc& right,
              const Path& rightPath);
  bool push(const Path& leftPath, const FStruc& right, const Path& rightPath);
  bool pop(const Path& leftPath, FStruc& right, const Path& rightPath);
  bool remove(const Path& path);
  void mergeOr(const FStruc& other);
  void mergeOrMulti(const FStruc& other);
  void assignComplexLast(const Path& path, const Value& value);

  bool mpAssignVFunc(path_iterator& it);
  bool mpAssignFSFunc(path_iterator& it);
  bool mpPushVFunc(path_iterator& it);
  bool mpPushFSFunc(path_iterator& it);
  void cbPopFunc(const_path_iterator& it) const;

  // ---- class-wide operands and action slots, set by each operation just
  // before it starts a walk.
  static const Value* vPtr;
  static const_iterator rIter;
  static MPFunc mpPathExistFuncPtr;
  static MPFunc mpPathNotExistFuncPtr;
  static MPFunc mpVBlockFuncPtr;
  static RPFunc rpFuncPtr;
  static CBFunc cbFuncPtr;

  // Selects the indented printed form (on at start-up).
  static bool indentPrint;

  FTree tree;
  Symbol label;

 private:
  enum WalkEnd { weEnd, weBlocked, weMissing, weOr, weMultiple };
  template <class PI>
  static WalkEnd walkStep(PI& it);
  bool removeWalk(path_iterator& it, Node* start);
  void climbErase(Node* e, Node* start);
  bool numberCheck(path_iterator& it, int kind);
  void createRest(path_iterator& it);
  bool assignAlongPlainPath(const Path& path, std::unique_ptr<Value>& v);
  void appendCopies(Node* parent, const Node* src);
  void pushFrontCopy(Node* parent, const Node* src, const Symbol& name);
  void rename(Node* n, const Symbol& name);
  void eraseNode(Node* n);
  void dropDuplicateAlternatives(Node* g);
  template <class Try>
  bool keepAlternatives(Node*& g, Try tryOne);
  bool puPlainPlain(Node* L, const Node* R);
  bool puStack(Node* L, const Node* R);
  bool puPlainOr(Node*& L, const Node* R);
  bool puOrPlain(Node*& L, const Node* R);
  bool puOrOr(Node*& L, const Node* R);
  bool puNodes(Node*& L, const Node* R);
  bool multPU(Node*& L, const Node* R);
  bool testNodes(const Node* L, const Node* R, bool missingAllowed) const;
  void compactNode(Node*& n);
  void promoteInto(Node*& group);
  // Collects the right path for a test of this f-structure against it: 1
  // when the test holds at once, 0 when it fails, 2 when bp holds what to
  // test.
  int collectRHS(const FStruc& right, const Path& rightPath,
                 Blueprint& bp) const;
  bool setOperands(const FStruc& right, const Path& rightPath, Blueprint& bp,
                   FStruc& scratchFS, Value& scratchV, bool absentAllowed);
};

// Box agenda over f-structure nodes: the "[]" nodes reachable from the
// start through *OR* and *MULTIPLE* group nodes.
template <>
struct _BoxAgenda<FStruc::Node> {
  typedef FStruc::Node Node;
  Node* start = nullptr;
  template <class It>
  void init(It& it) {
    start = it.node;
    it.node = nullptr;
    if (!start || start->value.isAtomic() || !start->hasChildren()) return;
    Symbol f = start->firstChild()->value.name;
    if (f != symOr && f != symMultiple) return;
    it.node = search(start->firstChild());
  }
  template <class It>
  void visitNext(It& it) {
    if (!it.node) return;
    it.node = search(after(it.node));
  }

 private:
  Node* after(Node* n) const {
    while (n && n != start) {
      if (Node* s = n->next()) return s;
      n = n->parent;
    }
    return nullptr;
  }
  Node* search(Node* n) const {
    while (n) {
      const Symbol& nm = n->value.name;
      if (nm == Symbol(Symbol::codeBox)) return n;
      if ((nm == symOr || nm == symMultiple) && n->hasChildren()) {
        n = n->firstChild();
      } else {
        n = after(n);
      }
    }
    return nullptr;
  }
};

std::ostream& operator<<(std::ostream& os, const FStruc& f);
std::ostream& operator<<(std::ostream& os, const Path& p);

}  // namespace UKernel

#endif
