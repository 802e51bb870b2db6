// Helpers for the reader tests: running a lexer to the end of its input.
#ifndef TAVRIN_TESTS_READER_SUPPORT_H
#define TAVRIN_TESTS_READER_SUPPORT_H

#include <antlr/ANTLRException.hpp>
#include <antlr/Token.hpp>

#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace readertest {

// One token as the lexer delivered it.
struct Tok {
  int type;
  std::string text;
  int line;
  int column;

  bool operator==(const Tok& o) const {
    return type == o.type && text == o.text && line == o.line &&
           column == o.column;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << "{" << t.type << ", \"" << t.text << "\", " << t.line << ":"
            << t.column << "}";
}

// Everything a lexer produced for one input: the tokens up to and including
// EOF, or the tokens before a lexical error and that error's text.
struct Lexed {
  std::vector<Tok> tokens;
  std::string error;
};

template <class Lexer>
Lexed lexStream(std::istream& in) {
  Lexer lexer(in);
  Lexed out;
  try {
    for (;;) {
      antlr::RefToken t = lexer.nextToken();
      out.tokens.push_back(
          Tok{t->getType(), t->getText(), t->getLine(), t->getColumn()});
      if (t->getType() == antlr::Token::EOF_TYPE) break;
    }
  } catch (const antlr::ANTLRException& e) {
    out.error = e.toString();
  }
  return out;
}

template <class Lexer>
Lexed lexAll(const std::string& input) {
  std::istringstream in(input);
  return lexStream<Lexer>(in);
}

}  // namespace readertest

#endif
