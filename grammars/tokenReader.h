// The parser base the three reader parsers derive from (each grammar names
// it as its parser's superclass): the runtime's LLkParser with a lighter
// token look-ahead. The tokens it sees, when it asks the lexer for them,
// the errors it raises and its recovery are the runtime's own:
//
// - Built over a token stream (the lexer), it keeps the tokens it has
//   looked at in a small buffer of its own, with each token's type beside
//   it, instead of the runtime's token buffer; built over a token buffer or
//   a shared input state it goes through the runtime as usual.
// - As in the runtime, consuming a token only marks it: the lexer is asked
//   for a token the first time the parser looks at it.
// - Looking, consuming and matching are final, so that the generated
//   parsers call them directly rather than through the vtable.
// - It counts the activations of the recursive rules open at once (each
//   holds a NestingGuard), so that input nested too deeply is refused
//   instead of exhausting the stack.
// - Its recovery from a syntax error is the runtime's (skip the token,
//   then every token up to one that may follow the rule), except where
//   only the end of the input may follow: the reading then ends at once,
//   as if the input ended there, instead of reading (and, on a pipe,
//   waiting for) text it would drop unread.
// - It counts the errors it writes on standard error: the syntax errors
//   the runtime reports, and the readers' own messages written through
//   error(), so that the caller can tell an input read with errors.
//
// The lexer must outlive the parser.
#ifndef TAVRIN_GRAMMARS_TOKENREADER_H
#define TAVRIN_GRAMMARS_TOKENREADER_H

#include <antlr/BitSet.hpp>
#include <antlr/LLkParser.hpp>
#include <antlr/MismatchedTokenException.hpp>
#include <antlr/NoViableAltException.hpp>
#include <antlr/ParserSharedInputState.hpp>
#include <antlr/TokenBuffer.hpp>
#include <antlr/TokenStream.hpp>

#include <cstddef>
#include <iostream>
#include <vector>

#include "readerSupport.h"

namespace ReaderSupport {

class TokenReader : public antlr::LLkParser {
 public:
  TokenReader(antlr::TokenBuffer& tokens, int k);
  TokenReader(antlr::TokenStream& lexer, int k);
  TokenReader(const antlr::ParserSharedInputState& state, int k);

  int LA(unsigned int i) final {
    if (!lexer_) return LLkParser::LA(i);
    return ahead(i).type;
  }
  antlr::RefToken LT(unsigned int i) final {
    if (!lexer_) return LLkParser::LT(i);
    return ahead(i).token;
  }
  void consume() final {
    if (!lexer_) return LLkParser::consume();
    ++toConsume_;
  }
  unsigned int mark() final;
  void rewind(unsigned int pos) final;

  void consumeUntil(int tokenType) final {
    while (LA(1) != antlr::Token::EOF_TYPE && LA(1) != tokenType) consume();
  }
  void consumeUntil(const antlr::BitSet& set) final {
    while (LA(1) != antlr::Token::EOF_TYPE && !set.member(LA(1))) consume();
  }
  void match(int t) final {
    if (LA(1) != t)
      throw antlr::MismatchedTokenException(getTokenNames(), getNumTokens(),
                                            LT(1), t, false, getFilename());
    consume();
  }
  void matchNot(int t) final {
    if (LA(1) == t)
      throw antlr::MismatchedTokenException(getTokenNames(), getNumTokens(),
                                            LT(1), t, true, getFilename());
    consume();
  }
  void match(const antlr::BitSet& b) final {
    if (!b.member(LA(1)))
      throw antlr::MismatchedTokenException(getTokenNames(), getNumTokens(),
                                            LT(1), b, false, getFilename());
    consume();
  }

  // Activations of the guarded recursive rules open right now; zero
  // between calls of a start rule.
  int nestingDepth() const { return nesting_; }

  // The errors written on standard error so far.
  int errorCount() const { return errors_; }

  // A syntax error, written as the runtime writes it.
  void reportError(const antlr::RecognitionException& ex) override {
    ++errors_;
    LLkParser::reportError(ex);
  }

  // After a syntax error: the runtime's recovery, or the end of the
  // reading where only the end of the input may follow.
  void recover(const antlr::RecognitionException& ex,
               const antlr::BitSet& follow) override;

 protected:
  // Where a reader writes a message of its own about an error in its
  // input; the message counts as one error.
  std::ostream& error() {
    ++errors_;
    return std::cerr;
  }

  // A recursive rule that is already nested too deeply reports a syntax
  // error at its first token instead of descending further; its own
  // recovery then skips to its follow set.
  void checkNesting(const NestingGuard& guard) {
    if (guard.tooDeep())
      throw antlr::NoViableAltException(LT(1), getFilename());
  }

  int nesting_ = 0;

 private:
  // The messages written on standard error (see errorCount()).
  int errors_ = 0;

  struct Ahead {
    int type;
    antlr::RefToken token;
  };

  // The i-th token ahead (1 is the next one), asked of the lexer when the
  // parser first looks that far.
  const Ahead& ahead(unsigned int i) {
    if (toConsume_ > 0) dropConsumed();
    const std::size_t at = first_ + i - 1;
    if (at >= held_.size()) pull(at);
    return held_[at];
  }
  void dropConsumed();
  void pull(std::size_t at);
  // From now on every token ahead is the end of the input, placed where
  // `last` stands; the lexer is asked for nothing more.
  void endInputAt(const antlr::RefToken& last);

  antlr::TokenStream* lexer_ = nullptr;
  // Tokens asked of the lexer and not yet dropped; held_[first_] is the
  // next one. Consumed tokens are dropped lazily, and never while a mark
  // may return to them.
  std::vector<Ahead> held_;
  std::size_t first_ = 0;
  // Tokens consumed since the parser last looked ahead.
  std::size_t toConsume_ = 0;
  // Position of held_[0] among all the tokens read, for marks.
  std::size_t dropped_ = 0;
  unsigned int marks_ = 0;
  // Set once the reading has ended before the input did; endOfInput_ is
  // then the token handed out for every look past the last one held.
  bool ended_ = false;
  Ahead endOfInput_{};
};

}  // namespace ReaderSupport

#endif
