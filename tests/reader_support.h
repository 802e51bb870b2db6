// Helpers for the reader tests: running a lexer to the end of its input,
// running a reader with standard error captured.
#ifndef TAVRIN_TESTS_READER_SUPPORT_H
#define TAVRIN_TESTS_READER_SUPPORT_H

#include <antlr/ANTLRException.hpp>
#include <antlr/Token.hpp>

#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <antlr/CharBuffer.hpp>

#include "kernel/grammar.h"
#include "textInput.h"
#include "readers.h"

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

// Runs one reading of `input`, `read(buffer)` calling a reader's entry
// point, and reports what it wrote on standard error. The text is read
// twice: held by the readers' own input, as the program reads, and
// through the runtime's stream buffer; both must read alike.
template <class Read>
Parsed parseWith(const std::string& input, Read read) {
  auto once = [&read](antlr::InputBuffer& buffer) {
    Parsed out;
    CerrCapture capture;
    const ReaderSupport::Reading r = read(buffer);
    out.escaped = r.lexicalError;
    out.atEnd = r.atEnd;
    out.nesting = r.nesting;
    out.errors = splitLines(capture.text());
    // The count the reading gives is the messages it wrote, and the
    // lexical error it left for the caller.
    EXPECT_EQ(static_cast<std::size_t>(r.errors),
              out.errors.size() + (r.lexicalError.empty() ? 0 : 1));
    return out;
  };
  ReaderSupport::TextInput held(input);
  const Parsed viaText = once(held);
  std::istringstream in(input);
  antlr::CharBuffer stream(in);
  const Parsed viaStream = once(stream);
  EXPECT_EQ(viaText.errors, viaStream.errors) << "read through a stream";
  EXPECT_EQ(viaText.escaped, viaStream.escaped) << "read through a stream";
  EXPECT_EQ(viaText.atEnd, viaStream.atEnd) << "read through a stream";
  return viaText;
}

// Reads a grammar file into a fresh grammar.
inline Parsed parseGrammar(const std::string& input) {
  return parseWith(input, [](antlr::InputBuffer& in) {
    UKernel::Grammar grammar;
    return ReaderSupport::readGrammar(in, grammar, false);
  });
}

// Reads a lexicon file, storing nothing.
inline Parsed parseLexicon(const std::string& input) {
  return parseWith(input, [](antlr::InputBuffer& in) {
    return ReaderSupport::readLexicon(in, nullptr, false);
  });
}

// Reads f-structures without generating from them.
inline Parsed parseFStructs(const std::string& input) {
  return parseWith(input, [](antlr::InputBuffer& in) {
    return ReaderSupport::readFStructures(in, ReaderSupport::Generation());
  });
}

}  // namespace readertest

#endif
