// Helpers shared by the three reader grammars (Tavrin.g, FStruct.g,
// Lexicon.g): the upper-casing of token texts, and the nesting guard that
// keeps the recursive-descent parsers off deep stacks.
#ifndef TAVRIN_GRAMMARS_READERSUPPORT_H
#define TAVRIN_GRAMMARS_READERSUPPORT_H

#include <cctype>
#include <cstddef>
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

}  // namespace ReaderSupport

#endif
