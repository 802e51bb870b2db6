// Fuzz target: the lexicon reader. Each input is read as a lexicon file
// into a fresh lexicon, which is then printed and searched for every word
// it holds.
#include <cstddef>
#include <cstdint>
#include <iostream>

#include "fuzz_support.h"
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
  if (fuzzsupport::lexiconWouldExit(text)) return -1;
  UKernel::Lexicon lexicon(UKernel::Symbol("ENG"));
  ReaderSupport::TextInput in(text);
  const ReaderSupport::Reading r = ReaderSupport::readLexicon(in, &lexicon, false);
  if (!r.lexicalError.empty()) std::cerr << r.lexicalError << std::endl;
  std::cout << lexicon << std::endl;
  // Each word with each of its categories, and with all of them.
  for (const auto& word : lexicon.getEntries()) {
    UKernel::FStruc result(UKernel::Symbol("RESULT"));
    UKernel::FStruc check;
    for (const auto& category : word.second) {
      result.makeEmpty();
      lexicon.findLex(word.first, category.first, result, true);
      std::cout << result << std::endl;
    }
    result.makeEmpty();
    lexicon.findLex(word.first, check, result, true);
    std::cout << result << std::endl;
  }
  return 0;
}
