/*
 * Prints grammar items in the rule-file form. A literal prints as a bare word or as <category>,
 * and a right-hand side prints space-separated. Each rule prints as (<lhs> arrow (rhs) with its
 * equation block indented two places and a blank line between rules.
 */
#include "kernel/grammar.h"

#include "toolbox/indent.h"

namespace UKernel {

const std::string arrowLex("-->");
const std::string arrowNonLex("==>");

std::ostream& operator<<(std::ostream& os, const RLiteral& l) {
  if (l.nonTerminal) return os << '<' << l.symbol << '>';
  return os << l.symbol;
}

std::ostream& operator<<(std::ostream& os, const Toolbox::RHS<RLiteral>& rhs) {
  bool first = true;
  for (const RLiteral& l : rhs) {
    if (!first) os << ' ';
    first = false;
    os << l;
  }
  return os;
}

std::ostream& operator<<(std::ostream& os, Grammar& g) {
  bool first = true;
  for (Grammar::Index::iterator e = g.index.begin(); e != g.index.end(); ++e) {
    Grammar::Rules::iterator r = e->second.first;
    for (;;) {
      if (!first) os << std::endl << std::endl;
      first = false;
      os << "(<" << e->first << "> "
         << (r->body.lexical ? arrowLex : arrowNonLex) << " (" << r->readRHS()
         << ')' << std::endl;
      os << Toolbox::indent(2) << "  ";
      r->body.block.print(os);
      os << ')' << Toolbox::indent(-2);
      // Each index entry names the first and last rule of a left-hand symbol; the walk goes
      // through the rule list from first and stops after printing last.
      if (r == e->second.last) break;
      ++r;
    }
  }
  return os;
}

}  // namespace UKernel
