// The generator: turns one f-structure into one surface string with the
// rules of a grammar, top-down, left to right and depth-first over an
// explicit stack of items, with backtracking. In fork mode an item whose
// f-structure is a top-level disjunction is tried with each alternative in
// turn, each against all rules of its category.
#ifndef GEN_GEN_H
#define GEN_GEN_H

#include <deque>
#include <ostream>
#include <string>

#include "kernel/fStruc.h"
#include "kernel/grammar.h"

namespace Gen {

typedef UKernel::FStruc::Node FNode;

// Enumerates the leaf alternatives of a disjunction, depth-first: an *OR*
// node whose first child is again an *OR* node stands for its own leaf
// alternatives.
struct _ORAgenda {
  FNode* start = nullptr;
  template <class It>
  void init(It& it) {
    start = it.node;
    it.node = start ? descend(start) : nullptr;
    if (it.node == start) it.node = nullptr;
  }
  template <class It>
  void visitNext(It& it) {
    FNode* n = it.node;
    while (n && n != start) {
      if (FNode* s = n->next()) {
        it.node = descend(s);
        return;
      }
      n = n->parent;
    }
    it.node = nullptr;
  }

 private:
  static FNode* descend(FNode* n) {
    while (n->hasChildren() && n->firstChild()->value.name == UKernel::symOr)
      n = n->firstChild();
    return n;
  }
};

// One item on the stack.
class _GStackEntry {
 public:
  enum Flags { expanded = 1, terminal = 2, spaceAfter = 4 };
  typedef UKernel::Grammar::Rules::iterator RulePos;
  typedef UKernel::FStruc::FTree::traversal<_ORAgenda>::type AltIterator;

  _GStackEntry()
      : flags(0), siblings(1), outputMark(0), hasRules(false),
        disjunctive(false) {}
  _GStackEntry(const _GStackEntry& o) = default;
  _GStackEntry& operator=(const _GStackEntry& o) = default;

  bool is(unsigned f) const { return (flags & f) != 0; }

  unsigned flags;
  int siblings;
  unsigned outputMark;
  UKernel::Symbol symbol;
  // The rule being tried, the category's first rule (for the next
  // alternative in fork mode) and its last rule; meaningful only when the
  // category has rules.
  RulePos currentRule, firstRule, lastRule;
  bool hasRules;
  UKernel::FStruc fstruc;
  AltIterator alternative;
  bool disjunctive;
};

// The printed form of an item with its current rule.
std::ostream& operator<<(std::ostream& os, const _GStackEntry& e);

class Generator {
 public:
  enum Verbosity { showRule = 0, showFS = 1, showEq = 2 };

  Generator(UKernel::Grammar* grammar, std::ostream* traceStream,
            int forkMode = 1, int maxDepth = 500)
      : grammar(grammar),
        traceStream(traceStream),
        forkMode(forkMode),
        depth(0),
        maxDepth(maxDepth) {}
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  // Generates from fs, appending the sentence to out. False when no
  // sentence could be generated (or the depth limit stopped the run).
  bool run(const UKernel::FStruc& fs, std::string& out);
  // The same generation, writing a trace at the given level.
  bool runTracing(const UKernel::FStruc& fs, std::string& out,
                  Verbosity level);

  UKernel::Grammar* grammar;
  std::ostream* traceStream;
  std::deque<_GStackEntry> stack;
  int forkMode;
  int depth;
  int maxDepth;

 private:
  bool generate(const UKernel::FStruc& fs, std::string& out);
  void pushNonTerminal(const UKernel::Symbol& category,
                       const UKernel::FStruc& fs, int siblings,
                       unsigned outputMark, bool spaceAfter);
  // Expands the item on top with its current rule; false when the rule's
  // block fails.
  bool expand(std::string& out);
  // Applies the failure step to the item on top; false when the stack
  // emptied (the run fails).
  bool fail(std::string& out, bool pendingOutcome);
  bool forking(const _GStackEntry& e) const {
    return forkMode == 1 && e.disjunctive;
  }

  // Tracing
  std::ostream& prefix(int d);
  void callLine(const _GStackEntry& e);
  void outcome(bool ok);

  // Set when an expansion's block has just failed: until the stack
  // changes, X0 holds what that block left of a copy of the item's
  // f-structure.
  bool x0AfterFailure = false;

  bool tracing = false;
  Verbosity level = showRule;
  // The open Call: its indentation m and the registers to show.
  int openIndent = 0;
  std::vector<unsigned> openRegisters;
};

}  // namespace Gen

#endif
