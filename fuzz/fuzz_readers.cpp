// Fuzz target: the three readers over every kind of input they are given.
// Each input is read as a grammar file, as a lexicon file and as a file of
// f-structures (with debug output on, so every step is printed), through
// the runtime's stream buffer, through the readers' own input holding the
// text, and through the readers' own input over a stream that hands its
// bytes out in awkward pieces: 1, 7, 65535, 65536 and 65537 bytes, one
// byte at a time reporting nothing available, and pieces whose count of
// available bytes is overstated. Any difference in what is written or
// stored stops the run.
#include <antlr/CharBuffer.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "kernel/grammar.h"
#include "kernel/lexicon.h"
#include "piece_buf.h"
#include "textInput.h"
#include "readers.h"

namespace {

enum Reader { kGrammar, kLexicon, kFStructs };

// What one reading wrote on standard output and standard error, and the
// store it filled, printed.
struct Seen {
  std::string out, err, store;
  bool operator==(const Seen& o) const {
    return out == o.out && err == o.err && store == o.store;
  }
};

Seen readAs(Reader reader, antlr::InputBuffer& input) {
  std::ostringstream out, err, store;
  std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
  ReaderSupport::Reading r;
  if (reader == kGrammar) {
    UKernel::Lexicons lexicons;
    UKernel::Grammar grammar(&lexicons);
    r = ReaderSupport::readGrammar(input, grammar, true);
    store << grammar;
  } else if (reader == kLexicon) {
    UKernel::Lexicon lexicon(UKernel::Symbol("ENG"));
    r = ReaderSupport::readLexicon(input, &lexicon, true);
    store << lexicon;
  } else {
    ReaderSupport::Generation settings;
    settings.debug = true;
    r = ReaderSupport::readFStructures(input, settings);
  }
  std::cerr << r.lexicalError << '\n' << r.atEnd << ' ' << r.nesting << '\n';
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  return Seen{out.str(), err.str(), store.str()};
}

void compare(const Seen& expected, const Seen& got, Reader reader,
             const char* way) {
  if (got == expected) return;
  std::fprintf(stderr, "reader %d read differently through %s\n",
               static_cast<int>(reader), way);
  std::abort();
}

void readEveryWay(Reader reader, const std::string& text) {
  std::istringstream stream(text);
  antlr::CharBuffer runtime(stream);
  const Seen expected = readAs(reader, runtime);

  ReaderSupport::TextInput held(text);
  compare(expected, readAs(reader, held), reader, "the text held");

  using readertest::PieceBuf;
  static const struct {
    std::size_t piece;
    PieceBuf::Count count;
    const char* way;
  } ways[] = {
      {1, PieceBuf::kPiece, "pieces of 1 byte"},
      {7, PieceBuf::kPiece, "pieces of 7 bytes"},
      {65535, PieceBuf::kPiece, "pieces of 65535 bytes"},
      {65536, PieceBuf::kPiece, "pieces of 65536 bytes"},
      {65537, PieceBuf::kPiece, "pieces of 65537 bytes"},
      {1, PieceBuf::kNothing, "single bytes, none reported available"},
      {7, PieceBuf::kOverstated, "pieces with an overstated count"},
  };
  for (const auto& w : ways) {
    PieceBuf pieces(text, w.piece, w.count);
    std::istream in(&pieces);
    ReaderSupport::TextInput input(in);
    compare(expected, readAs(reader, input), reader, w.way);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::silenceOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text = fuzzsupport::asText(data, size);
  if (!fuzzsupport::grammarWouldExit(text)) readEveryWay(kGrammar, text);
  if (!fuzzsupport::lexiconWouldExit(text)) readEveryWay(kLexicon, text);
  readEveryWay(kFStructs, text);
  return 0;
}
