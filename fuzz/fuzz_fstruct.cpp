// Fuzz target: the f-structure reader driving the generator. The test
// grammar and lexicon tests/data/generation.gra and .lex are loaded once;
// each input is handed to the application as the text of an interactive
// "generate" command, so every f-structure read is generated from.
//
// An input may begin with a byte below 8, which is taken off before the
// text is read: its low two bits choose the tracing (off, rule, fs, eq)
// and its third bit the plain generation mode instead of fork mode. Other
// inputs are generated from untraced, in fork mode.
//
// Every f-structure of an input is a generation of its own, and one can
// cost a few hundred milliseconds under the sanitizers (a derivation down
// to the depth limit copies its f-structures at every level), so an input
// of thousands of small f-structures would only measure that cost
// thousands of times. Inputs of more than maxFStructures f-structures are
// skipped; the lexer decides, as it does for the reader, where each one
// begins.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FStructLexer.hpp"
#include "FStructParserTokenTypes.hpp"
#include "app/tavrin.h"
#include "fuzz_support.h"
#include "kernel/symbol.h"

namespace {

Tavrin* app = nullptr;

const int maxFStructures = 4;

// The number of "(" at the outermost level, where f-structures begin.
int fstructureCount(const std::string& text) {
  using T = FStructParserTokenTypes;
  int depth = 0, count = 0;
  for (const fuzzsupport::Tok& t : fuzzsupport::tokens<FStructLexer>(text)) {
    if (t.type == T::LPAREN && depth++ == 0) ++count;
    if (t.type == T::RPAREN && depth > 0) --depth;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::silenceOutput();
  app = new Tavrin;
  app->language = "ENG";
  app->lexicons.addLexicon(UKernel::Symbol("ENG"));
  app->loadLexiconFile(TAVRIN_TEST_DATA "/generation.lex", UKernel::Symbol("ENG"));
  app->loadGrammarFile(TAVRIN_TEST_DATA "/generation.gra");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const char* const tracings[] = {"off", "rule", "fs", "eq"};
  std::string text = fuzzsupport::asText(data, size);
  const char* tracing = "off";
  app->mode = "fork";
  if (!text.empty() && static_cast<unsigned char>(text[0]) < 8) {
    const unsigned options = static_cast<unsigned char>(text[0]);
    tracing = tracings[options & 3];
    if (options & 4) app->mode = "plain";
    text.erase(0, 1);
  }
  if (fstructureCount(text) > maxFStructures) return -1;
  std::vector<std::string> sentences;
  app->generateFromFStructure(text, sentences, tracing);
  return 0;
}
