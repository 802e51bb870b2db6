// Fuzz target: the grammar-file reader. Each input is read as a grammar
// file into a fresh grammar, with the reader's debug output on (so every
// rule and block built is printed as well).
#include <cstddef>
#include <cstdint>
#include <iostream>

#include "fuzz_support.h"
#include "kernel/grammar.h"
#include "kernel/lexicon.h"
#include "textInput.h"
#include "readers.h"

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
  ReaderSupport::TextInput in(text);
  const ReaderSupport::Reading r = ReaderSupport::readGrammar(in, grammar, true);
  if (!r.lexicalError.empty()) std::cerr << r.lexicalError << std::endl;
  std::cout << grammar << std::endl;
  return 0;
}
