// The benchmark's inputs, generated from a fixed seed: a grammar of a few
// hundred rules using every kind of equation, two lexicons of thousands of
// entries, and files of f-structures (chains of clauses), most of which
// the grammar generates from.
#ifndef BENCH_INPUTS_H
#define BENCH_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace Bench {

// A small deterministic generator (splitmix64): the same numbers with
// every compiler and standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number in [0, n).
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
  // True with the given percentage.
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state;
};

struct Sizes {
  unsigned verbClasses = 60;   // four rules each
  unsigned verbsPerClass = 20;
  unsigned nouns = 2500;
  unsigned adjectives = 600;
  unsigned adverbs = 300;
};

// The texts of the input files.
std::string grammarText(const Sizes& s);
// A grammar whose start symbol has no rules: reading costs only.
std::string floorGrammarText();
// The main lexicon (nouns, verbs, adjectives) and the auxiliary one
// (adverbs), looked up with :lex-id.
std::string mainLexiconText(const Sizes& s);
std::string auxLexiconText(const Sizes& s);

// `count` f-structures of `clauses` clauses each, one per line, from the
// given seed.
std::vector<std::string> fstructures(const Sizes& s, unsigned count,
                                     unsigned clauses, std::uint64_t seed);

}  // namespace Bench

#endif
