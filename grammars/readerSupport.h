// Helpers shared by the three reader grammars (Tavrin.g, FStruct.g,
// Lexicon.g): the upper-casing of token texts, the nesting guard that
// keeps the recursive-descent parsers off deep stacks, and the guard of a
// feature-value pair's place on the feature stack.
#ifndef TAVRIN_GRAMMARS_READERSUPPORT_H
#define TAVRIN_GRAMMARS_READERSUPPORT_H

#include <cctype>
#include <cstddef>
#include <deque>
#include <string>

namespace ReaderSupport {

// Upper-cases a token's text in place, from `begin` (where the rule's
// own text starts) to the end: each byte becomes what toupper gives for
// it, bytes of 128 and above passed as unsigned char, never as negative
// values.
class UpperCase {
public:
  static void from(std::string& text, std::size_t begin) {
    char* const chars = &text[0];
    const std::size_t n = text.size();
    for (std::size_t i = begin; i < n; ++i)
      chars[i] = table.to[static_cast<unsigned char>(chars[i])];
  }

private:
  // What toupper gives for every byte, asked once at start-up: the
  // program keeps the default locale.
  struct Table {
    char to[256];
    Table() {
      for (int c = 0; c < 256; ++c) to[c] = static_cast<char>(std::toupper(c));
    }
  };
  static inline const Table table{};
};

// Input nesting becomes call depth in a recursive-descent parser. Every
// activation of a recursive rule holds one guard for its whole life, so the
// counter is balanced however the rule ends (normally, after recovery or
// through an exception). A rule whose guard reports tooDeep() refuses to
// descend and reports a syntax error instead.
class NestingGuard {
public:
  // Guarded rule activations allowed at once. Low enough that even an
  // AddressSanitizer build, with its larger frames, stays far from the
  // end of a default 8 MiB stack.
  static constexpr int maxDepth = 256;

  explicit NestingGuard(int& depth) : depth_(depth) { ++depth_; }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

  bool tooDeep() const { return depth_ > maxDepth; }

private:
  int& depth_;
};

// A feature-value pair of a lexicon entry or a quoted f-structure, for
// as long as it is being read. However the pair ends, its feature is
// taken off the feature stack, and only if the pair put one on. A pair
// that put none on (its feature could not be read) is counted in
// `withoutFeature` until it ends: while that count is not zero the reader
// stores nothing, since the pair's values would land at the path of the
// pairs around it and replace what stands there.
class FeaturePairGuard {
public:
  FeaturePairGuard(std::deque<std::string>& features, int& withoutFeature)
      : features_(features), withoutFeature_(withoutFeature),
        size_(features.size()) {}
  ~FeaturePairGuard() {
    while (features_.size() > size_) features_.pop_back();
    if (counted_) --withoutFeature_;
  }
  FeaturePairGuard(const FeaturePairGuard&) = delete;
  FeaturePairGuard& operator=(const FeaturePairGuard&) = delete;

  // Called once the pair's feature has been read, or has failed.
  void afterFeature() {
    if (features_.size() > size_ || counted_) return;
    counted_ = true;
    ++withoutFeature_;
  }

private:
  std::deque<std::string>& features_;
  int& withoutFeature_;
  const std::size_t size_;
  bool counted_ = false;
};

}  // namespace ReaderSupport

#endif
