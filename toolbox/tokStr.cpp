/*
 * Splits a text into tokens once and answers queries on that split. set fills the text and the
 * parallel starts and lengths vectors that every other method reads. find, token, subTokStr and
 * join only read them; transform rewrites the text and shifts both vectors so that they stay in
 * step. subTokStr and join cut their runs with available, so a first or count out of range gives
 * an empty or shortened result.
 */
#include "tokStr.h"

#include <algorithm>
#include <cctype>

namespace Toolbox {

void TokenString::set(const std::string& newText, bool lower,
                      const char* delimiters) {
  set(newText, lower ? lowerCase : unchangedCase, delimiters);
}

void TokenString::set(const std::string& newText, Case letterCase,
                      const char* delimiters) {
  starts.clear();
  lengths.clear();
  text = newText;
  // Each byte goes through unsigned char: bytes above 127 are not negative
  // arguments to the ctype functions.
  if (letterCase == lowerCase) {
    for (char& c : text)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  } else if (letterCase == upperCase) {
    for (char& c : text)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }

  // With no delimiters, find_first_not_of stops at the first character and find_first_of finds
  // nothing, so a non-empty text becomes one token and an empty text none.
  const char* delims = delimiters ? delimiters : "";
  std::string::size_type pos = 0;
  for (;;) {
    pos = text.find_first_not_of(delims, pos);
    if (pos == std::string::npos) return;
    std::string::size_type end = text.find_first_of(delims, pos);
    starts.push_back(static_cast<unsigned>(pos));
    if (end == std::string::npos) {
      lengths.push_back(static_cast<unsigned>(text.size() - pos));
      return;
    }
    lengths.push_back(static_cast<unsigned>(end - pos));
    // Only one delimiter is skipped here; the next find_first_not_of skips the rest of a run. For
    // example, "a,,b" with "," gives starts {0, 3} and lengths {1, 1}.
    pos = end + 1;
  }
}

unsigned TokenString::available(unsigned first, unsigned count) const {
  if (first >= size()) return 0;
  return std::min(count, size() - first);
}

std::string TokenString::token(unsigned i) const {
  if (i >= size()) return std::string();
  return text.substr(starts[i], lengths[i]);
}

unsigned TokenString::find(const std::string& needle, unsigned first) const {
  if (first >= size()) return npos;
  std::string::size_type pos = text.find(needle, starts[first]);
  if (pos == std::string::npos) return npos;
  // The last token from `first` on that starts at or before the find.
  std::vector<unsigned>::const_iterator after =
      std::upper_bound(starts.begin() + first, starts.end(), pos);
  // pos is at or after starts[first], so upper_bound lands past first and the result is never
  // below first. For example, starts {0, 4, 9} with a find at 6 give index 2 - 1 = 1.
  return static_cast<unsigned>(after - starts.begin()) - 1;
}

void TokenString::subTokStr(unsigned first, unsigned count,
                            TokenString& out) const {
  if (count == 0) {
    out.starts.clear();
    out.lengths.clear();
    return;
  }
  unsigned n = available(first, count);
  // Built aside: `out` may be this object.
  std::string subText;
  std::vector<unsigned> subStarts, subLengths;
  if (n > 0) {
    unsigned from = starts[first];
    unsigned last = first + n - 1;
    subText = text.substr(from, starts[last] + lengths[last] - from);
    for (unsigned i = first; i <= last; ++i) {
      subStarts.push_back(starts[i] - from);
      subLengths.push_back(lengths[i]);
    }
  }
  out.text.swap(subText);
  out.starts.swap(subStarts);
  out.lengths.swap(subLengths);
}

int TokenString::transform(Rewriter rewrite) {
  if (starts.empty() || !rewrite) return 0;
  std::string result;
  std::vector<unsigned> newLengths;
  std::string::size_type copied = 0;  // end of the old text already handled
  int last = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    std::string tok = text.substr(starts[i], lengths[i]);
    last = rewrite(tok);
    // The delimiters before this token come from the old text, so they stay as they were.
    result.append(text, copied, starts[i] - copied);
    result += tok;
    newLengths.push_back(static_cast<unsigned>(tok.size()));
    copied = starts[i] + lengths[i];
    if (last != 0) break;
  }
  // After an early stop, the tokens not rewritten are copied here unchanged.
  result.append(text, copied, std::string::npos);
  text.swap(result);

  // Each start moves by the change in length of the tokens before it.
  long long shift = 0;
  // Tokens after a stop keep their lengths but still move. For example, in "ab c", rewriting "ab"
  // to "abcd" makes shift 2, so the start of "c" goes from 3 to 5.
  for (std::size_t i = 0; i < starts.size(); ++i) {
    starts[i] = static_cast<unsigned>(starts[i] + shift);
    if (i < newLengths.size()) {
      shift += static_cast<long long>(newLengths[i]) - lengths[i];
      lengths[i] = newLengths[i];
    }
  }
  return last;
}

void TokenString::join(unsigned first, unsigned count, std::string& out,
                       const std::string& separator) const {
  unsigned n = available(first, count);
  std::string joined;
  for (unsigned i = first; i < first + n; ++i) {
    if (i > first) joined += separator;
    joined.append(text, starts[i], lengths[i]);
  }
  // Built aside and swapped in, so out may be this object's own text.
  out.swap(joined);
}

}  // namespace Toolbox
