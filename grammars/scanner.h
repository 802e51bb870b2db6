// The character scanner the three reader lexers derive from (each grammar
// names it as its lexer's superclass). It is the runtime's CharScanner with
// the per-character path made cheap; what it accepts, the texts it builds,
// the line and column it counts and the errors it raises are the
// runtime's own:
//
// - Over a TextInput (textInput.h) it reads the held bytes directly;
//   over any other input buffer it goes through the runtime as usual.
// - In the case-insensitive mode it compares characters lower-cased
//   through a table made from tolower() once, instead of a call per look.
// - The look, consume and match operations are final, so that the
//   generated lexers call them directly rather than through the vtable.
// - Tokens are used again once nothing but the scanner refers to them:
//   the scanner keeps its recent tokens on a ring, and a token on the ring
//   whose reference count shows no other holder is reset and handed out
//   again instead of a new one. New tokens come from a free list
//   (ReaderToken) instead of the heap. Only RefToken holders are counted,
//   so nothing may keep a raw Token* of the readers past the RefToken it
//   came from (see makeToken); debug builds check the ring's counts.
//
// The scanner does not own a TextInput passed by reference; it must stay
// alive as long as the lexer.
#ifndef TAVRIN_GRAMMARS_SCANNER_H
#define TAVRIN_GRAMMARS_SCANNER_H

#include <antlr/BitSet.hpp>
#include <antlr/CharScanner.hpp>
#include <antlr/CommonToken.hpp>
#include <antlr/LexerSharedInputState.hpp>
#include <antlr/MismatchedCharException.hpp>

#include <string>

#include "textInput.h"
#include "toolbox/pool.h"

namespace ReaderSupport {

// A token of the readers: a CommonToken whose storage comes from a free
// list.
class ReaderToken : public antlr::CommonToken,
                    public Toolbox::Pooled<ReaderToken> {
 public:
  using Toolbox::Pooled<ReaderToken>::operator new;
  using Toolbox::Pooled<ReaderToken>::operator delete;
  ReaderToken() {}
  ReaderToken(int type, int line, int column) {
    setType(type);
    this->line = line;
    col = column;
  }
  // The token becomes a new one of that type and place, without text.
  void reuse(int type, int line, int column) {
    setType(type);
    this->line = line;
    col = column;
    text.clear();
  }
  static antlr::RefToken factory();
};

class Scanner : public antlr::CharScanner {
 public:
  Scanner(antlr::InputBuffer& in, bool caseSensitive);
  Scanner(antlr::InputBuffer* in, bool caseSensitive);
  Scanner(const antlr::LexerSharedInputState& state, bool caseSensitive);

  int LA(unsigned int i) final {
    const int c = raw(i);
    return caseSensitive ? c : folded(c);
  }

  void consume() final {
    if (state_->guessing == 0) {
      const int c = raw(1);
      // The text keeps the character as written, whatever the case mode.
      if (saveConsumedInput) text += static_cast<char>(c);
      if ((caseSensitive ? c : folded(c)) == '\t')
        tab();
      else
        ++state_->column;
    }
    if (held_)
      held_->advance();
    else
      state_->getInput().consume();
  }

  void resetText() final {
    text.clear();
    state_->tokenStartColumn = state_->column;
    state_->tokenStartLine = state_->line;
  }
  void newline() final {
    ++state_->line;
    state_->column = 1;
  }
  void setInputState(antlr::LexerSharedInputState state) override;

  void match(int c) final {
    const int la = LA(1);
    if (la != c) throw antlr::MismatchedCharException(la, c, false, this);
    consume();
  }
  void match(const antlr::BitSet& b) final {
    const int la = LA(1);
    if (!b.member(la)) throw antlr::MismatchedCharException(la, b, false, this);
    consume();
  }
  void match(const char* s) final {
    while (*s != '\0') {
      const int la = LA(1), c = (*s++ & 0xFF);
      if (la != c) throw antlr::MismatchedCharException(la, c, false, this);
      consume();
    }
  }
  void match(const std::string& s) final {
    for (std::string::size_type i = 0; i < s.length(); ++i) {
      const int la = LA(1), c = (s[i] & 0xFF);
      if (la != c) throw antlr::MismatchedCharException(la, c, false, this);
      consume();
    }
  }
  void matchNot(int c) final {
    const int la = LA(1);
    if (la == c) throw antlr::MismatchedCharException(la, c, true, this);
    consume();
  }
  void matchRange(int c1, int c2) final {
    const int la = LA(1);
    if (la < c1 || la > c2)
      throw antlr::MismatchedCharException(la, c1, c2, false, this);
    consume();
  }

 protected:
  antlr::RefToken makeToken(int t) final;

 private:
  // The i-th character ahead as read, before any case folding.
  int raw(unsigned int i) {
    return held_ ? held_->peek(i) : state_->getInput().LA(i);
  }
  // What tolower() gives for a character; the end of input stays itself.
  static int folded(int c) {
    return c >= 0 && c < 256 ? lowerCase_[c] : c;
  }
  static int lowerCase_[256];
  static const bool lowerCaseMade_;
  static bool makeLowerCase();
  void init();

  // The scanner's input state, and its input when that is a TextInput
  // (else null), as plain pointers for the per-character path.
  antlr::LexerInputState* state_ = nullptr;
  TextInput* held_ = nullptr;

  // The tokens made last, each with the scanner's reference to it.
  struct Made {
    ReaderToken* token = nullptr;
    antlr::RefToken ref;
  };
  static const std::size_t ringSize = 64;
  Made ring_[ringSize];
  std::size_t nextSlot_ = 0;
};

}  // namespace ReaderSupport

#endif
