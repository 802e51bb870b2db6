#include "tokenReader.h"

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

}  // namespace ReaderSupport
