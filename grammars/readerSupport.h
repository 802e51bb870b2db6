// Helpers shared by the three reader grammars (Tavrin.g, FStruct.g,
// Lexicon.g): the scratch text the lexers upper-case tokens in.
#ifndef TAVRIN_GRAMMARS_READERSUPPORT_H
#define TAVRIN_GRAMMARS_READERSUPPORT_H

#include <cctype>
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
    for (index = 0; index < text.size(); ++index) {
      const unsigned char c = static_cast<unsigned char>(text[index]);
      text[index] = static_cast<char>(std::toupper(c));
    }
    return text;
  }
};

}  // namespace ReaderSupport

#endif
