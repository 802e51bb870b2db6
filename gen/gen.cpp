#include "gen/gen.h"

#include "toolbox/indent.h"

using UKernel::FStruc;
using UKernel::Grammar;
using UKernel::RLiteral;
using UKernel::Symbol;

namespace Gen {

namespace {

const UKernel::Path& valuePath() {
  static const UKernel::Path p = UKernel::makePath({UKernel::symValue});
  return p;
}

// Is the Value node exactly what a copy of the other would be: the same
// symbols node for node, children in the same order? (A node's index lists
// children under equal keys in child order, so the indexes agree too.)
bool sameValueNodes(const UKernel::Value::Node* a,
                    const UKernel::Value::Node* b) {
  if (a->value != b->value || a->size() != b->size()) return false;
  for (const UKernel::Value::Node *x = a->firstChild(), *y = b->firstChild();
       x; x = x->next(), y = y->next())
    if (!sameValueNodes(x, y)) return false;
  return true;
}

// Is the f-structure node exactly what a copy of the other would be: the
// same tree node for node, children in the same order, with the same
// names, atomic flags and Values?
bool sameNodes(const FStruc::Node* a, const FStruc::Node* b) {
  const UKernel::Feature& fa = a->value;
  const UKernel::Feature& fb = b->value;
  if (fa.name != fb.name || fa.atomic != fb.atomic || a->size() != b->size())
    return false;
  if ((fa.value == nullptr) != (fb.value == nullptr)) return false;
  if (fa.value) {
    const UKernel::Value::Node* va = fa.value->root;
    const UKernel::Value::Node* vb = fb.value->root;
    if ((va == nullptr) != (vb == nullptr)) return false;
    if (va && !sameValueNodes(va, vb)) return false;
  }
  for (const FStruc::Node *x = a->firstChild(), *y = b->firstChild(); x;
       x = x->next(), y = y->next())
    if (!sameNodes(x, y)) return false;
  return true;
}

// Would FStruc::copy(original) change nothing in fs?
bool sameAsCopy(const FStruc& fs, const FStruc& original) {
  const FStruc::Node* a = fs.root();
  const FStruc::Node* b = original.root();
  if (!a || !b) return false;
  if (fs.tree.count != original.tree.count) return false;
  return sameNodes(a, b);
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const _GStackEntry& e) {
  os << '<' << e.symbol << "> ";
  if (!e.hasRules) return os << UKernel::arrowNonLex << " ()";
  const Grammar::Rule& r = *e.currentRule;
  os << (r.body.lexical ? UKernel::arrowLex : UKernel::arrowNonLex) << " ("
     << r.readRHS() << ')';
  return os;
}

bool Generator::run(const FStruc& fs, std::string& out) {
  tracing = false;
  return generate(fs, out);
}

bool Generator::runTracing(const FStruc& fs, std::string& out,
                           Verbosity lvl) {
  tracing = traceStream != nullptr;
  level = lvl;
  if (tracing && level == showEq) UKernel::_EBlockBase::tracingFlag = true;
  bool ok = generate(fs, out);
  if (tracing && level == showEq) UKernel::_EBlockBase::tracingFlag = false;
  tracing = false;
  return ok;
}

void Generator::pushNonTerminal(const Symbol& category, const FStruc& fs,
                                int siblings, unsigned outputMark,
                                bool spaceAfter) {
  stack.emplace_back();
  _GStackEntry& e = stack.back();
  e.symbol = category;
  e.siblings = siblings;
  e.outputMark = outputMark;
  if (spaceAfter) e.flags |= _GStackEntry::spaceAfter;
  Grammar::Index::iterator ie = grammar->index.find(category);
  if (ie != grammar->index.end()) {
    e.hasRules = true;
    e.currentRule = ie->second.first;
    e.firstRule = ie->second.first;
    e.lastRule = ie->second.last;
  }
  // An item without rules fails at once: its f-structure is never read.
  if (!e.hasRules) return;
  e.fstruc.copy(fs);
  const FNode* r = e.fstruc.root();
  e.disjunctive = r && r->hasChildren() &&
                  r->firstChild()->value.name == UKernel::symOr;
  if (e.disjunctive)
    e.alternative = _GStackEntry::AltIterator(e.fstruc.rootIt());
}

bool Generator::generate(const FStruc& fs, std::string& out) {
  stack.clear();
  x0AfterFailure = false;
  depth = 1;
  pushNonTerminal(grammar->startSymbol, fs, 1, 0, false);
  bool failed = false;
  while (!stack.empty() && depth < maxDepth) {
    _GStackEntry& t = stack.back();
    if (t.is(_GStackEntry::expanded)) {
      if (t.is(_GStackEntry::spaceAfter)) out += ' ';
      stack.pop_back();
      depth -= 1;
    } else if (t.is(_GStackEntry::terminal)) {
      if (tracing) {
        prefix(depth) << "Generate a token '" << t.symbol << "' "
                      << (t.is(_GStackEntry::spaceAfter) ? "with" : "without")
                      << " a following space." << std::endl;
        if (level != showRule) *traceStream << std::endl;
      }
      out += t.symbol.read();
      if (t.is(_GStackEntry::spaceAfter)) out += ' ';
      stack.pop_back();
    } else if (!t.hasRules) {
      if (!fail(out, false)) {
        failed = true;
        break;
      }
    } else if (!expand(out) && !fail(out, true)) {
      failed = true;
      break;
    }
  }
  if (failed) return false;
  return depth < maxDepth;
}

bool Generator::expand(std::string& out) {
  _GStackEntry& t = stack.back();
  const Grammar::Rule& rule = *t.currentRule;
  t.flags |= _GStackEntry::expanded;
  Toolbox::RHS<RLiteral> rhs = rule.readRHS();
  unsigned n = static_cast<unsigned>(rhs.size());
  UKernel::FSRegisters& regs = grammar->registers;
  if (n >= regs.size()) regs.add(n);

  FStruc& x0 = regs[0];
  // The next rule of an item whose last rule failed: X0 need not be
  // copied again when that rule's block left it as it was copied.
  bool retry = x0AfterFailure;
  x0AfterFailure = false;
  if (forking(t) && t.alternative.node) {
    x0 = FStruc::const_iterator(t.alternative.node);
  } else if (!retry || !sameAsCopy(x0, t.fstruc)) {
    x0.copy(t.fstruc);
  }
  // The registers a trace shows: X0 and those of the categories and "%".
  if (tracing) openRegisters.assign(1, 0);
  unsigned i = 1;
  for (const RLiteral& l : rhs) {
    if (l.nonTerminal || l.symbol == UKernel::symWildcard) {
      regs[i].makeEmpty();
      if (tracing) openRegisters.push_back(i);
    }
    ++i;
  }

  if (tracing) callLine(t);
  bool ok = rule.body.block.run(regs);
  if (!ok) {
    x0AfterFailure = true;
    return false;
  }

  // Push the items, the last first, so that the first is on top.
  unsigned mark = static_cast<unsigned>(out.size());
  bool lexical = rule.body.lexical;
  Toolbox::RHS<RLiteral>::const_reverse_iterator item = rhs.rbegin();
  for (unsigned k = n; k >= 1; --k, ++item) {
    const RLiteral& l = *item;
    bool space = !lexical && k != n;
    if (l.nonTerminal) {
      pushNonTerminal(l.symbol, regs[k], static_cast<int>(n - k + 1), mark,
                      space);
    } else {
      stack.emplace_back();
      _GStackEntry& e = stack.back();
      e.flags = _GStackEntry::terminal;
      if (space) e.flags |= _GStackEntry::spaceAfter;
      e.outputMark = mark;
      e.siblings = static_cast<int>(n - k + 1);
      if (l.symbol == UKernel::symWildcard) {
        Symbol v;
        e.symbol = regs[k].isAtomValue(valuePath(), v) ? v : UKernel::symNull;
      } else {
        e.symbol = l.symbol;
      }
    }
  }
  depth += 1;
  if (tracing) outcome(true);
  return true;
}

bool Generator::fail(std::string& out, bool pendingOutcome) {
  for (;;) {
    _GStackEntry& t = stack.back();
    if (t.hasRules && t.currentRule != t.lastRule) {
      ++t.currentRule;
      t.flags &= ~static_cast<unsigned>(_GStackEntry::expanded);
      if (tracing && pendingOutcome) outcome(false);
      return true;
    }
    // Anything but the next rule of the same item needs a fresh X0.
    x0AfterFailure = false;
    if (t.hasRules && forking(t)) {
      ++t.alternative;
      if (t.alternative.node) {
        t.currentRule = t.firstRule;
        t.flags &= ~static_cast<unsigned>(_GStackEntry::expanded);
        if (tracing && pendingOutcome) outcome(false);
        return true;
      }
    }
    // The item fails: it goes with its right siblings, and the words of
    // its completed left siblings are erased.
    unsigned mark = t.outputMark;
    int count = t.siblings < 1 ? 1 : t.siblings;
    for (int k = 0; k < count && !stack.empty(); ++k) stack.pop_back();
    if (mark < out.size()) out.erase(mark);
    if (tracing && pendingOutcome) outcome(false);
    pendingOutcome = false;
    if (stack.empty()) return false;
    depth -= 1;
    if (tracing) {
      prefix(depth) << "Backtracked to '" << stack.back() << "'." << std::endl;
      if (level != showRule) *traceStream << std::endl;
    }
  }
}

std::ostream& Generator::prefix(int d) {
  std::ostream& os = *traceStream;
  long b = os.iword(Toolbox::indent::index);
  Toolbox::indent::blanks(os, 2L * d + b - 2);
  return os << '[' << d << "] ";
}

void Generator::callLine(const _GStackEntry& e) {
  std::ostream& os = *traceStream;
  prefix(depth) << (forking(e) ? "Fork Call '" : "Call '") << e << "' : ";
  if (level == showRule) return;
  os << std::endl;
  long b = os.iword(Toolbox::indent::index);
  openIndent = static_cast<int>(2L * depth + b);
  os << Toolbox::indent(openIndent);
  Toolbox::indent::blanks(os, openIndent);
  os << grammar->registers[0] << std::endl;
  if (level == showEq) {
    Toolbox::indent::blanks(os, openIndent);
    os << "---" << std::endl;
    UKernel::_EBlockBase::iLevel = openIndent;
  }
}

void Generator::outcome(bool ok) {
  std::ostream& os = *traceStream;
  if (level == showRule) {
    os << (ok ? "Succeeded." : "Failed.") << std::endl;
    return;
  }
  int m = openIndent;
  Toolbox::indent::blanks(os, m);
  os << "---" << std::endl;
  for (unsigned r : openRegisters) {
    Toolbox::indent::blanks(os, m);
    os << grammar->registers[r] << std::endl;
  }
  Toolbox::indent::blanks(os, m);
  os << (ok ? "-> Succeeded." : "-> Failed.") << std::endl;
  os << Toolbox::indent(-m);
  os << std::endl;
}

}  // namespace Gen
