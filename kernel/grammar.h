// The grammar store: the rules of every grammar file loaded in the run,
// the one register set their equation blocks run on, the start symbol and
// the application's lexicons.
#ifndef UKERNEL_GRAMMAR_H
#define UKERNEL_GRAMMAR_H

#include <ostream>
#include <string>

#include "kernel/eBlock.h"
#include "kernel/fsRegs.h"
#include "kernel/symbol.h"
#include "toolbox/cfg.h"

namespace UKernel {

class Lexicons;

// One right-hand item: a category (nonTerminal) or a word; the wildcard is
// the word "%".
class RLiteral {
 public:
  RLiteral() : nonTerminal(false) {}
  RLiteral(const Symbol& s, bool nt) : symbol(s), nonTerminal(nt) {}
  bool operator==(const RLiteral& o) const {
    return symbol == o.symbol && nonTerminal == o.nonTerminal;
  }
  // By symbol id; for equal symbols a word comes before a category.
  bool operator<(const RLiteral& o) const {
    if (symbol != o.symbol) return symbol < o.symbol;
    return !nonTerminal && o.nonTerminal;
  }

  Symbol symbol;
  bool nonTerminal;
};

// A rule's lexical flag and equation block.
class RuleBody {
 public:
  RuleBody() : lexical(false) {}
  RuleBody(const RuleBody&) = delete;
  RuleBody& operator=(const RuleBody&) = delete;

  bool lexical;
  EBlockMain block;
};

extern const std::string arrowLex;     // "-->"
extern const std::string arrowNonLex;  // "==>"

class Grammar : public Toolbox::_CFGBase<Symbol, RLiteral, RuleBody> {
 public:
  explicit Grammar(Lexicons* lexicons = nullptr)
      : lexiconsPtr(lexicons), startSymbol("START") {}

  FSRegisters registers;
  Lexicons* lexiconsPtr;
  Symbol startSymbol;
};

std::ostream& operator<<(std::ostream& os, const RLiteral& l);
std::ostream& operator<<(std::ostream& os, const Toolbox::RHS<RLiteral>& rhs);
std::ostream& operator<<(std::ostream& os, Grammar& g);

}  // namespace UKernel

#endif
