#include "regex.h"

#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "misc.h"

namespace Toolbox {

Regex replaceRegRegex;

namespace {

// Compiles the reference finder as soon as the object above exists.
[[maybe_unused]] const int replaceRegRegexReady =
    replaceRegRegex.set("([\\]+)([[:digit:]]+)", REG_EXTENDED);

std::string positionText(std::size_t position) {
  std::string text;
  intToString(static_cast<int>(position), text);
  return text;
}

// Reads the decimal digits text[from, to) as a group number; false when the
// number is not below `limit` (however many digits it has).
bool readGroupNumber(const std::string& text, std::size_t from, std::size_t to,
                     std::size_t limit, std::size_t& number) {
  std::size_t value = 0;
  for (std::size_t i = from; i < to; ++i) {
    value = value * 10 + static_cast<std::size_t>(text[i] - '0');
    if (value >= limit) return false;
  }
  number = value;
  return true;
}

}  // namespace

Regex::Regex()
    : compiled(nullptr),
      matches(nullptr),
      groupCount(1),
      compileFlags(0),
      execFlags(0),
      matchCount(0) {}

Regex::~Regex() { reset(); }

void Regex::reset() {
  pattern.clear();
  if (compiled) {
    regfree(compiled);
    delete compiled;
    compiled = nullptr;
  }
  delete[] matches;
  matches = nullptr;
  matchCount = 0;
  groupCount = 1;
  compileFlags = 0;
  execFlags = 0;
}

bool Regex::isEscaped(unsigned position, const std::string& text) const {
  if (position == 0 || position > text.size()) return false;
  unsigned count = 0;
  for (unsigned i = position; i > 0 && text[i - 1] == '\\'; --i) ++count;
  return count % 2 == 1;
}

bool Regex::isBracketed(unsigned position, const std::string& text) const {
  std::string::size_type open = text.rfind('[', position);
  if (open == std::string::npos) return false;
  if (isEscaped(static_cast<unsigned>(open), text)) return false;
  std::string::size_type close = text.find(']', open);
  if (close == std::string::npos) return false;
  if (isEscaped(static_cast<unsigned>(close), text)) return false;
  return close > position;
}

int Regex::set(const std::string& newPattern, int flags) {
  reset();
  pattern = newPattern;
  // match and replace report where the match lies, so regcomp must keep
  // the offsets even when the caller asks it to leave them out: with
  // REG_NOSUB regexec would write none of them.
  compileFlags = flags & ~REG_NOSUB;

  // Count the groups as the extended syntax sees them: unescaped
  // parentheses outside bracket expressions.
  int open = 0;
  for (unsigned i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '(' && c != ')') continue;
    if (isEscaped(i, pattern) || isBracketed(i, pattern)) continue;
    if (c == '(') {
      ++open;
    } else if (open > 0) {
      --open;
      ++groupCount;
    } else {
      throw RegexErrorLParen("Regex error: Unmatched '(' at " +
                             positionText(i) + ".");
    }
  }
  // A group left open is reported at the end of the pattern.
  if (open != 0)
    throw RegexErrorRParen("Regex error: Unmatched ')' at " +
                           positionText(pattern.size()) + ".");

  regex_t* re = new regex_t();
  int rc = regcomp(re, pattern.c_str(), compileFlags);
  if (rc != 0) {
    std::size_t len = regerror(rc, re, nullptr, 0);
    std::vector<char> buf(len + 1, '\0');
    regerror(rc, re, buf.data(), buf.size());
    delete re;
    throw RegexError("Regex error: " + std::string(buf.data()) + ".");
  }
  compiled = re;
  matchCount = static_cast<std::size_t>(groupCount);
  if (compiled->re_nsub + 1 > matchCount) matchCount = compiled->re_nsub + 1;
  matches = new regmatch_t[matchCount];
  // Until the first match no group has taken part.
  for (std::size_t i = 0; i < matchCount; ++i)
    matches[i].rm_so = matches[i].rm_eo = -1;
  return 0;
}

unsigned Regex::match(const std::string& text, unsigned start) {
  // regexec's offsets are ints: longer texts are not searched.
  if (!compiled || start > text.size() ||
      text.size() > static_cast<std::size_t>(INT_MAX))
    return noMatch;
  if (regexec(compiled, text.c_str() + start, matchCount, matches, execFlags) !=
      0)
    return noMatch;
  for (std::size_t i = 0; i < matchCount; ++i) {
    if (matches[i].rm_so == -1) continue;
    matches[i].rm_so += static_cast<regoff_t>(start);
    matches[i].rm_eo += static_cast<regoff_t>(start);
  }
  return static_cast<unsigned>(matches[0].rm_so);
}

unsigned Regex::replace(std::string& text, const std::string& tmpl,
                        unsigned start) {
  unsigned at = match(text, start);
  if (at == noMatch) return noMatch;
  // The template scan below runs replaceRegRegex, which may be this very
  // object: keep this match's groups before they are overwritten.
  const std::vector<regmatch_t> groups(matches, matches + groupCount);

  std::string expansion;
  std::size_t copyFrom = 0;
  unsigned scan = 0;
  while (replaceRegRegex.match(tmpl, scan) != noMatch) {
    const regmatch_t* ref = replaceRegRegex.matches;
    std::size_t runStart = static_cast<std::size_t>(ref[1].rm_so);
    std::size_t runEnd = static_cast<std::size_t>(ref[1].rm_eo);
    std::size_t digitsEnd = static_cast<std::size_t>(ref[2].rm_eo);
    std::size_t group = 0;
    if ((runEnd - runStart) % 2 == 1 &&
        readGroupNumber(tmpl, runEnd, digitsEnd, groups.size(), group)) {
      const regmatch_t& g = groups[group];
      if (g.rm_so < 0)
        throw std::out_of_range("Regex::replace: group " + positionText(group) +
                                " took no part in the match");
      expansion.append(tmpl, copyFrom, runStart - copyFrom);
      expansion.append(text, static_cast<std::size_t>(g.rm_so),
                       static_cast<std::size_t>(g.rm_eo - g.rm_so));
      copyFrom = digitsEnd;
    }
    scan = static_cast<unsigned>(digitsEnd);
  }
  expansion.append(tmpl, copyFrom, std::string::npos);

  text.replace(static_cast<std::size_t>(groups[0].rm_so),
               static_cast<std::size_t>(groups[0].rm_eo - groups[0].rm_so),
               expansion);
  return at + static_cast<unsigned>(expansion.size());
}

}  // namespace Toolbox
