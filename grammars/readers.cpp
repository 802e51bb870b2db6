/*
 * Builds each reader's lexer over the caller's input and its parser over that lexer, gives the
 * parser the place to store what it reads and its settings, and then runs the start rule through
 * one shared helper. The helper turns each way a reading can end into a Reading: the start rule
 * returning, an ANTLR exception, or a ReadFailure thrown from the input.
 */
#include "readers.h"

#include <antlr/ANTLRException.hpp>

#include "FStructLexer.hpp"
#include "FStructParser.hpp"
#include "LexiconLexer.hpp"
#include "LexiconParser.hpp"
#include "TavrinLexer.hpp"
#include "TavrinParser.hpp"
#include "textInput.h"

namespace ReaderSupport {

namespace {

// Runs the parser's start rule; a lexical error or a failed read leaves it
// as an exception and ends the reading.
template <class Parser>
Reading run(Parser& parser, void (Parser::*start)()) {
  Reading r;
  try {
    (parser.*start)();
    // Reached only when the start rule returned normally.
    r.atEnd = parser.LA(1) == antlr::Token::EOF_TYPE;
  } catch (const antlr::ANTLRException& e) {
    // The text is kept for the caller to report; it is never written here.
    r.lexicalError = e.toString();
  } catch (const ReadFailure& failure) {
    r.readFailure = failure.reason;
  }
  // Read after the try block, so the counter is recorded however the reading ended.
  r.nesting = parser.nestingDepth();
  // The parser never reported the lexical error, so it is added here. For example, 3 reported
  // syntax errors and a lexical error give 4; a read failure adds nothing.
  r.errors = parser.errorCount() + (r.lexicalError.empty() ? 0 : 1);
  return r;
}

}  // namespace

Reading readGrammar(antlr::InputBuffer& input, UKernel::Grammar& grammar,
                    bool debug) {
  TavrinLexer lexer(input);
  TavrinParser parser(lexer);
  // The parser stores rules through this pointer, so the grammar must outlive the call.
  parser.grammarPtr = &grammar;
  parser.debugFlag = debug;
  return run(parser, &TavrinParser::rules);
}

Reading readLexicon(antlr::InputBuffer& input, UKernel::Lexicon* lexicon,
                    bool debug) {
  LexiconLexer lexer(input);
  LexiconParser parser(lexer);
  // A null lexicon is passed on unchanged; the entries are then read but not stored.
  parser.lexiconPtr = lexicon;
  parser.debugFlag = debug;
  return run(parser, &LexiconParser::lexentries);
}

Reading readFStructures(antlr::InputBuffer& input, const Generation& settings) {
  FStructLexer lexer(input);
  FStructParser parser(lexer);
  // Each setting goes into its own parser field; the generator and the results vector are given by
  // pointer.
  parser.generatorPtr = settings.generator;
  parser.resultsPtr = settings.results;
  parser.tracingMode = settings.tracing;
  parser.generationMode = settings.mode;
  parser.debugFlag = settings.debug;
  return run(parser, &FStructParser::fstructs);
}

}  // namespace ReaderSupport
