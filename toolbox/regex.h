// A small wrapper around the POSIX regular-expression functions: a compiled
// pattern with a match array sized to its groups, a matcher that reports
// offsets from the start of the whole text, and a substitution in which a
// backslash followed by a group number stands for the text of that group.
#ifndef TOOLBOX_REGEX_H
#define TOOLBOX_REGEX_H

#include <regex.h>

#include <cstddef>
#include <string>

#include "exception.h"

namespace Toolbox {

// regcomp rejected the pattern; the message carries regerror's text.
class RegexError : public Exception {
 public:
  explicit RegexError(const std::string& msg) : Exception(msg) {}
};

// A ")" of the pattern has no "(" before it.
class RegexErrorLParen : public Exception {
 public:
  explicit RegexErrorLParen(const std::string& msg) : Exception(msg) {}
};

// The pattern ends with a "(" still open.
class RegexErrorRParen : public Exception {
 public:
  explicit RegexErrorRParen(const std::string& msg) : Exception(msg) {}
};

class Regex {
 public:
  // The result of match and replace when nothing matched (all bits set).
  static constexpr unsigned noMatch = static_cast<unsigned>(-1);

  Regex();
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // Stores and compiles the pattern with the given regcomp flags, less
  // REG_NOSUB (the match offsets are always kept); returns 0. Throws
  // RegexErrorLParen or RegexErrorRParen for unbalanced parentheses
  // (regcomp is then not called) and RegexError when regcomp rejects the
  // pattern. After a throw the object holds no compiled pattern, and match
  // and replace report no match until the next set.
  int set(const std::string& pattern, int compileFlags);

  // The absolute start of the first match at or after `start`, or noMatch.
  // The group offsets of the match are left in the match array, counted
  // from the start of the whole text. A start beyond the end of the text
  // gives noMatch.
  unsigned match(const std::string& text, unsigned start = 0);

  // Replaces the first match at or after `start` by the expanded template
  // and returns the position just after the inserted text, or noMatch with
  // the text unchanged. In the template an odd run of backslashes followed
  // by a group number below the group count is replaced, backslashes and
  // all, by the text of that group; every other run of backslashes and
  // digits is copied as written. A group that took no part in the match
  // throws std::out_of_range and leaves the text unchanged.
  unsigned replace(std::string& text, const std::string& tmpl,
                   unsigned start = 0);

  // True when the character at the position has an odd number of
  // backslashes right before it.
  bool isEscaped(unsigned position, const std::string& text) const;
  // True when the position lies inside a bracket expression: after an
  // unescaped "[" whose first following "]" is unescaped and lies after it.
  bool isBracketed(unsigned position, const std::string& text) const;

  const std::string& getPattern() const { return pattern; }
  // 1 plus the number of groups counted in the pattern.
  int getGroupCount() const { return groupCount; }
  bool isCompiled() const { return compiled != nullptr; }
  // The offsets of the last match, whole match first, with at least
  // getGroupCount() entries, all -1 before the first match; null while no
  // pattern is compiled.
  const regmatch_t* getMatches() const { return matches; }

 private:
  void reset();

  std::string pattern;
  regex_t* compiled;
  regmatch_t* matches;
  int groupCount;
  int compileFlags;
  int execFlags;
  // Entries in `matches`: the larger of groupCount and the group count
  // that regcomp reports, so that regexec can fill every group it knows.
  std::size_t matchCount;
};

// Finds group references in substitution templates: group 1 is a run of
// backslashes, group 2 the digits after it. Compiled at start-up.
extern Regex replaceRegRegex;

}  // namespace Toolbox

#endif
