// Fuzz target: the grammar-file reader. Each input is read as a grammar
// file into a fresh grammar, with the reader's debug output on (so every
// rule and block built is printed as well).
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>

#include <antlr/ANTLRException.hpp>

#include "TavrinLexer.hpp"
#include "TavrinParser.hpp"
#include "fuzz_support.h"
#include "kernel/grammar.h"
#include "kernel/lexicon.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::silenceOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text = fuzzsupport::asText(data, size);
  if (fuzzsupport::grammarWouldExit(text)) return -1;
  UKernel::Lexicons lexicons;
  UKernel::Grammar grammar(&lexicons);
  std::istringstream in(text);
  try {
    TavrinLexer lexer(in);
    TavrinParser parser(lexer);
    parser.grammarPtr = &grammar;
    parser.debugFlag = true;
    parser.rules();
  } catch (antlr::ANTLRException& e) {
    std::cerr << e.toString() << std::endl;
  }
  std::cout << grammar << std::endl;
  return 0;
}
