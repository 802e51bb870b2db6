// The one way into the three readers: a grammar file into a grammar, a
// lexicon file into a lexicon, and a text of f-structures, each generated
// from as soon as it has been read. The program, the tests, the fuzz
// targets and the benchmark all read through these functions.
//
// Each reading builds the reader's lexer over `input` and its parser over
// the lexer, runs the start rule once and returns. Syntax errors are
// reported on standard error and recovered from inside the reading; a
// lexical error ends the reading, and its text is returned for the caller
// to report (what was read before it stays). A read of the input that
// fails ends the reading the same way, where it failed, and its reason is
// returned; the end of the input it leads to is no syntax error. Debug
// output and trace text go to standard output.
//
// `input` is a TextInput in the program (read at the fast path of the
// lexers), or any other runtime input buffer, such as a CharBuffer over a
// std::istream. It must outlive the call; so must everything the settings
// point to.
#ifndef TAVRIN_GRAMMARS_READERS_H
#define TAVRIN_GRAMMARS_READERS_H

#include <antlr/InputBuffer.hpp>

#include <string>
#include <vector>

#include "gen/gen.h"
#include "kernel/grammar.h"
#include "kernel/lexicon.h"

namespace ReaderSupport {

// What a reading leaves besides what it stored.
struct Reading {
  // The text of the lexical error that ended the reading; empty when the
  // reading reached the end of its input.
  std::string lexicalError;
  // Why a read of the input failed and ended the reading (an errno value,
  // for strerror); 0 when every read succeeded.
  int readFailure = 0;
  // The next token after the reading is the end of the input, as it is
  // after every reading not ended by a lexical error.
  bool atEnd = false;
  // The parser's nesting counter afterwards: zero unless a guard leaked.
  int nesting = 0;
  // The errors in the input: every message the reading wrote on standard
  // error, and the lexical error left for the caller to write. A failed
  // read is no error in the input, and is not counted.
  int errors = 0;
};

// Adds the rules of a grammar file to `grammar`.
Reading readGrammar(antlr::InputBuffer& input, UKernel::Grammar& grammar,
                    bool debug);

// Adds the entries of a lexicon file to `lexicon`; with none they are
// read and not stored.
Reading readLexicon(antlr::InputBuffer& input, UKernel::Lexicon* lexicon,
                    bool debug);

// How the f-structures read are generated from.
struct Generation {
  // With none, the f-structures are only read.
  Gen::Generator* generator = nullptr;
  // Receives the sentence of each f-structure generated from.
  std::vector<std::string>* results = nullptr;
  // "rule", "eq", "fs" or anything else for no tracing.
  std::string tracing;
  // "plain" or "fork" set the generator's mode; anything else keeps it.
  std::string mode;
  bool debug = false;
};

// Reads f-structures one after another, generating from each.
Reading readFStructures(antlr::InputBuffer& input, const Generation& settings);

}  // namespace ReaderSupport

#endif
