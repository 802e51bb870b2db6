// Helpers shared by the fuzz targets: output that goes nowhere, and the
// pre-scans that keep inputs off the two reader errors that end the
// process.
//
// A grammar equation "=c *DEFINED*" (or "=c' *DEFINED*") and a lexicon
// entry whose first inner feature is not CAT make the readers write their
// message and call exit(1), as they must. libFuzzer would report such an
// exit as a failure of the target, so each target first runs the reader's
// own lexer over the input and skips (returns -1 for) inputs whose token
// stream holds the token sequence that leads there. The parser reaches the
// fatal action only after matching exactly those tokens one after another,
// so the scan never lets such an input through; it may skip a few inputs
// the parser would not have reached that far in (after a syntax error, for
// instance), which only costs a little coverage.
#ifndef TAVRIN_FUZZ_SUPPORT_H
#define TAVRIN_FUZZ_SUPPORT_H

#include <antlr/ANTLRException.hpp>
#include <antlr/Token.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "LexiconLexer.hpp"
#include "LexiconParserTokenTypes.hpp"
#include "TavrinLexer.hpp"
#include "TavrinParserTokenTypes.hpp"
#include "textInput.h"

namespace fuzzsupport {

// A stream buffer that accepts and drops everything. The readers, the
// generator and the application write progress, debug and trace text;
// formatting it still runs (so the printers are exercised), writing it
// does not.
class NullBuffer : public std::streambuf {
 public:
  NullBuffer() { setp(area_, area_ + sizeof area_); }

 protected:
  // Characters put one at a time fill the area, which is then emptied.
  int overflow(int c) override {
    setp(area_, area_ + sizeof area_);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }

 private:
  char area_[4096];
};

// Standard output and standard error of the system under test go to a
// NullBuffer, unless TAVRIN_FUZZ_VERBOSE is set (when reproducing a case).
// libFuzzer and the sanitizers write to file descriptor 2 directly and are
// not affected.
inline void silenceOutput() {
  if (std::getenv("TAVRIN_FUZZ_VERBOSE")) return;
  static NullBuffer sink;
  std::cout.rdbuf(&sink);
  std::cerr.rdbuf(&sink);
}

inline std::string asText(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

struct Tok {
  int type;
  std::string text;
};

// The tokens a lexer delivers for the text, up to the end of the input or
// up to a lexical error (which also ends the parser's reading).
template <class Lexer>
std::vector<Tok> tokens(const std::string& text) {
  ReaderSupport::TextInput in(text);
  Lexer lexer(static_cast<antlr::InputBuffer&>(in));
  std::vector<Tok> out;
  try {
    for (;;) {
      antlr::RefToken t = lexer.nextToken();
      if (t->getType() == antlr::Token::EOF_TYPE) break;
      out.push_back(Tok{t->getType(), t->getText()});
    }
  } catch (const antlr::ANTLRException&) {
  }
  return out;
}

// A grammar holding "=c" or "=c'" directly followed by "*DEFINED*".
inline bool grammarWouldExit(const std::string& text) {
  const std::vector<Tok> t = tokens<TavrinLexer>(text);
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    const int op = t[i].type;
    if ((op == TavrinParserTokenTypes::CONSTRAIN ||
         op == TavrinParserTokenTypes::CONSTRAIN_NOFILTER) &&
        t[i + 1].type == TavrinParserTokenTypes::DEFINED)
      return true;
  }
  return false;
}

// A lexicon holding the start of an entry, "(" word "(" "(" key value ")",
// whose key is not CAT.
inline bool lexiconWouldExit(const std::string& text) {
  using T = LexiconParserTokenTypes;
  const std::vector<Tok> t = tokens<LexiconLexer>(text);
  for (std::size_t i = 0; i + 6 < t.size(); ++i) {
    if (t[i].type == T::LPAREN && t[i + 1].type == T::TOKEN &&
        t[i + 2].type == T::LPAREN && t[i + 3].type == T::LPAREN &&
        t[i + 4].type == T::TOKEN && t[i + 5].type == T::TOKEN &&
        t[i + 6].type == T::RPAREN && t[i + 4].text != "CAT")
      return true;
  }
  return false;
}

}  // namespace fuzzsupport

#endif
