// A text split into tokens. The text is kept whole, delimiters included,
// with the start and length of every token beside it, so that tokens or
// runs of tokens can be found, copied, rewritten or joined without
// splitting the text again.
#ifndef TOOLBOX_TOKSTR_H
#define TOOLBOX_TOKSTR_H

#include <string>
#include <vector>

namespace Toolbox {

class TokenString {
 public:
  // Letter case applied by set. Any value other than lowerCase and
  // upperCase leaves the letters unchanged.
  enum Case : int { lowerCase = 0, upperCase = 1, unchangedCase = 2 };

  // The result of find when nothing is found (all bits set).
  static constexpr unsigned npos = static_cast<unsigned>(-1);

  // A token rewriter for transform: changes its argument in place and
  // returns non-zero to stop after this token.
  typedef int (*Rewriter)(std::string&);

  // Replaces the content by the text (lower-cased when `lower` is true) and
  // its tokens: the maximal runs of characters not in `delimiters`, a
  // NUL-terminated list (null: no delimiters).
  void set(const std::string& text, bool lower, const char* delimiters);
  void set(const std::string& text, Case letterCase, const char* delimiters);

  // The token in which the first occurrence of the needle at or after the
  // start of token `first` begins (a needle found among delimiters belongs
  // to the token before them), or npos. A `first` past the last token
  // gives npos.
  unsigned find(const std::string& needle, unsigned first = 0) const;

  // Makes `out` the token string of tokens first to first+count-1: the text
  // from the start of the first to the end of the last, starts made
  // relative to it. A count of 0 empties out's tokens and keeps its text.
  // Tokens past the last are not taken: a run reaching beyond the end is
  // cut there, and a `first` past the end gives an empty `out`.
  void subTokStr(unsigned first, unsigned count, TokenString& out) const;

  // Rewrites the tokens in order with the function until it returns
  // non-zero; the delimiters stay as they were. Returns the function's last
  // result, or 0 when there is no token.
  int transform(Rewriter rewrite);

  // `out` becomes tokens first to first+count-1 joined by the separator
  // (cut at the last token like subTokStr).
  void join(unsigned first, unsigned count, std::string& out,
            const std::string& separator) const;

  unsigned size() const { return static_cast<unsigned>(starts.size()); }
  // Token i's text; the empty string for an index past the last token.
  std::string token(unsigned i) const;

  std::string text;
  std::vector<unsigned> starts;
  std::vector<unsigned> lengths;

 private:
  // The number of tokens from `first` on that a run of `count` can take.
  unsigned available(unsigned first, unsigned count) const;
};

}  // namespace Toolbox

#endif
