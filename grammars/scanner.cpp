#include "scanner.h"

#include <cassert>
#include <cctype>

namespace ReaderSupport {

antlr::RefToken ReaderToken::factory() {
  return antlr::RefToken(new ReaderToken);
}

Scanner::Scanner(antlr::InputBuffer& in, bool caseSensitive)
    : antlr::CharScanner(in, caseSensitive) {
  init();
}

Scanner::Scanner(antlr::InputBuffer* in, bool caseSensitive)
    : antlr::CharScanner(in, caseSensitive) {
  init();
}

Scanner::Scanner(const antlr::LexerSharedInputState& state, bool caseSensitive)
    : antlr::CharScanner(state, caseSensitive) {
  init();
}

void Scanner::init() {
  setTokenObjectFactory(&ReaderToken::factory);
  state_ = inputState.get();
  held_ = dynamic_cast<TextInput*>(&state_->getInput());
}

void Scanner::setInputState(antlr::LexerSharedInputState state) {
  antlr::CharScanner::setInputState(state);
  state_ = inputState.get();
  held_ = dynamic_cast<TextInput*>(&state_->getInput());
}

// The token in the next slot of the ring is used again when the ring's
// reference is its only one (getRef counts the look itself); otherwise
// the slot takes a new token. The generated rule sets the text next.
//
// This relies on the rule that every holder of a reader token holds it
// through a RefToken (the parser's look-ahead, the lexer's last token, an
// exception): only those are counted. Code that kept a raw Token* past
// the RefToken it came from would see the token change under it once the
// ring comes round to it again.
antlr::RefToken Scanner::makeToken(int t) {
  if (tokenFactory != &ReaderToken::factory) return antlr::CharScanner::makeToken(t);
  Made& slot = ring_[nextSlot_];
  nextSlot_ = (nextSlot_ + 1) % ringSize;
  if (slot.token) {
    antlr::TokenRef* ref = antlr::TokenRef::getRef(slot.token);
    // The slot's own RefToken keeps the token's count: the look makes it
    // at least 2, and the count belongs to this very token.
    assert(ref->ptr == slot.token && slot.ref.get() == slot.token &&
           "ring slot lost its token");
    assert(ref->count >= 2 && "ring token counted without the ring");
    const bool free = ref->count == 2;
    ref->decrement();
    if (free) {
      slot.token->reuse(t, state_->tokenStartLine, state_->tokenStartColumn);
      return slot.ref;
    }
  }
  slot.token = new ReaderToken(t, state_->tokenStartLine, state_->tokenStartColumn);
  slot.ref = antlr::RefToken(slot.token);
  return slot.ref;
}

// The program keeps the default locale, so a table made at start-up holds
// what tolower() gives for every later call.
int Scanner::lowerCase_[256];
const bool Scanner::lowerCaseMade_ = Scanner::makeLowerCase();

bool Scanner::makeLowerCase() {
  for (int c = 0; c < 256; ++c) lowerCase_[c] = std::tolower(c);
  return true;
}

}  // namespace ReaderSupport
