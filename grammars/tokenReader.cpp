#include "tokenReader.h"

#include <antlr/CommonToken.hpp>

namespace ReaderSupport {

TokenReader::TokenReader(antlr::TokenBuffer& tokens, int k)
    : antlr::LLkParser(tokens, k) {}

TokenReader::TokenReader(antlr::TokenStream& lexer, int k)
    : antlr::LLkParser(lexer, k), lexer_(&lexer) {}

TokenReader::TokenReader(const antlr::ParserSharedInputState& state, int k)
    : antlr::LLkParser(state, k) {}

void TokenReader::dropConsumed() {
  first_ += toConsume_;
  toConsume_ = 0;
  // Dropped a few at a time, so that the tokens still ahead move seldom.
  if (marks_ == 0 && first_ >= 32) {
    const std::size_t drop = first_ < held_.size() ? first_ : held_.size();
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
    first_ -= drop;
  }
}

void TokenReader::pull(std::size_t at) {
  while (held_.size() <= at) {
    if (ended_) {
      held_.push_back(endOfInput_);
      continue;
    }
    antlr::RefToken t = lexer_->nextToken();
    const int type = t->getType();
    held_.push_back(Ahead{type, t});
  }
}

// Marks are positions among all the tokens read; they nest as the
// runtime's do, and while one is set no token after it is dropped.
unsigned int TokenReader::mark() {
  if (!lexer_) return LLkParser::mark();
  if (toConsume_ > 0) dropConsumed();
  ++marks_;
  return static_cast<unsigned int>(dropped_ + first_);
}

void TokenReader::rewind(unsigned int pos) {
  if (!lexer_) return LLkParser::rewind(pos);
  toConsume_ = 0;
  first_ = pos >= dropped_ ? pos - dropped_ : 0;
  if (marks_ > 0) --marks_;
}

namespace {

// Whether the tokens that may follow a rule are only the end of the input.
bool onlyEndOfInput(const antlr::BitSet& follow) {
  const std::vector<unsigned int> members = follow.toArray();
  return members.size() == 1 && members[0] == antlr::Token::EOF_TYPE;
}

}  // namespace

void TokenReader::recover(const antlr::RecognitionException& ex,
                          const antlr::BitSet& follow) {
  if (!lexer_ || !onlyEndOfInput(follow)) return LLkParser::recover(ex, follow);
  endInputAt(LT(1));
}

void TokenReader::endInputAt(const antlr::RefToken& last) {
  antlr::RefToken end(new antlr::CommonToken(antlr::Token::EOF_TYPE, ""));
  end->setLine(last->getLine());
  end->setColumn(last->getColumn());
  endOfInput_ = Ahead{antlr::Token::EOF_TYPE, end};
  ended_ = true;
  // The tokens looked at beyond the current one go with the rest of the
  // input; so does the current one, which the runtime's recovery would
  // have skipped first.
  if (toConsume_ > 0) dropConsumed();
  held_.resize(first_);
}

}  // namespace ReaderSupport
