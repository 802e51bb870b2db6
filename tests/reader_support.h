// Helpers for the reader tests: running a lexer to the end of its input,
// running a parser's start rule with standard error captured.
#ifndef TAVRIN_TESTS_READER_SUPPORT_H
#define TAVRIN_TESTS_READER_SUPPORT_H

#include <antlr/ANTLRException.hpp>
#include <antlr/Token.hpp>

#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "readerInput.h"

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

// Runs a lexer built by its constructor from `source` (a stream, or an
// input buffer) to the end of its input.
template <class Lexer, class Source>
Lexed lexFrom(Source& source) {
  Lexer lexer(source);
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
Lexed lexStream(std::istream& in) {
  return lexFrom<Lexer>(in);
}

// Lexes the input through the runtime's stream buffer, and checks that
// the readers' own input, holding the text or reading it from a stream,
// gives the same tokens and the same error.
template <class Lexer>
Lexed lexAll(const std::string& input) {
  std::istringstream in(input);
  const Lexed viaStream = lexFrom<Lexer>(in);
  ReaderSupport::TextInput held(input);
  const Lexed viaText = lexFrom<Lexer>(static_cast<antlr::InputBuffer&>(held));
  std::istringstream again(input);
  ReaderSupport::TextInput read(again);
  const Lexed viaTextStream = lexFrom<Lexer>(static_cast<antlr::InputBuffer&>(read));
  EXPECT_EQ(viaText.tokens, viaStream.tokens) << "text held in memory";
  EXPECT_EQ(viaText.error, viaStream.error) << "text held in memory";
  EXPECT_EQ(viaTextStream.tokens, viaStream.tokens) << "text read from a stream";
  EXPECT_EQ(viaTextStream.error, viaStream.error) << "text read from a stream";
  return viaStream;
}

// Redirects std::cerr into a string for its lifetime.
class CerrCapture {
public:
  CerrCapture() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
  ~CerrCapture() { std::cerr.rdbuf(old_); }
  CerrCapture(const CerrCapture&) = delete;
  CerrCapture& operator=(const CerrCapture&) = delete;
  std::string text() const { return buffer_.str(); }

private:
  std::ostringstream buffer_;
  std::streambuf* old_;
};

// Redirects std::cout into a string for its lifetime.
class CoutCapture {
public:
  CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(old_); }
  CoutCapture(const CoutCapture&) = delete;
  CoutCapture& operator=(const CoutCapture&) = delete;
  std::string text() const { return buffer_.str(); }

private:
  std::ostringstream buffer_;
  std::streambuf* old_;
};

inline std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The outcome of one run of a start rule.
struct Parsed {
  std::vector<std::string> errors;  // lines written on standard error
  std::string escaped;              // text of an exception that left the rule
  bool atEnd = false;               // the next token afterwards is EOF
  int nesting = -1;                 // the parser's nesting counter afterwards
};

// Builds a lexer over `input` and a parser over the lexer, lets `setup`
// set the parser's members, runs the start rule and reports what it wrote
// on standard error.
template <class Lexer, class Parser, class Setup>
Parsed parseWith(const std::string& input, void (Parser::*start)(),
                 Setup setup) {
  std::istringstream in(input);
  Lexer lexer(in);
  Parser parser(lexer);
  setup(parser);
  Parsed out;
  {
    CerrCapture capture;
    try {
      (parser.*start)();
      out.atEnd = parser.LA(1) == antlr::Token::EOF_TYPE;
    } catch (const antlr::ANTLRException& e) {
      out.escaped = e.toString();
    }
    out.errors = splitLines(capture.text());
  }
  out.nesting = parser.nestingDepth();
  return out;
}

template <class Lexer, class Parser>
Parsed parseWith(const std::string& input, void (Parser::*start)()) {
  return parseWith<Lexer, Parser>(input, start, [](Parser&) {});
}

}  // namespace readertest

#endif
