// Helpers shared by the three reader grammars (Tavrin.g, FStruct.g,
// Lexicon.g): the scratch text the lexers upper-case tokens in, and the
// nesting guard that keeps the recursive-descent parsers off deep stacks.
#ifndef TAVRIN_GRAMMARS_READERSUPPORT_H
#define TAVRIN_GRAMMARS_READERSUPPORT_H

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ReaderSupport {

// A lexer's scratch text: the text of the token being upper-cased and the
// position reached in it. Nothing in it is read across tokens.
struct RuleScratch {
  std::string text;
  std::uint32_t index = 0;

  // Copies `s` into the scratch text, replaces each character by what
  // toupper gives for it (bytes are passed as unsigned char, so bytes of
  // 128 and above are never handed over as negative values) and returns
  // the result.
  const std::string& upcase(const std::string& s) {
    text = s;
    char* const chars = &text[0];
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i)
      chars[i] = upperCase.to[static_cast<unsigned char>(chars[i])];
    index = static_cast<std::uint32_t>(n);
    return text;
  }

private:
  // What toupper gives for every byte, asked once at start-up: the
  // program keeps the default locale.
  struct UpperCase {
    char to[256];
    UpperCase() {
      for (int c = 0; c < 256; ++c) to[c] = static_cast<char>(std::toupper(c));
    }
  };
  static inline const UpperCase upperCase{};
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
