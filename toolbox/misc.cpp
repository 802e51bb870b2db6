/*
 * Converts integers to decimal text, tests text for integers through strtol, checks for blank
 * lines and replaces substrings in place; the functions share no state.
 */
#include "misc.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Toolbox {

void intToString(int n, std::string& out) {
  out.clear();
  // Widened to long long so that negating INT_MIN (-2147483648) gives 2147483648 without overflow.
  long long v = n;
  bool negative = v < 0;
  if (negative) v = -v;
  char digits[24];
  int len = 0;
  // Digits come out least significant first and are copied back in reverse; the do-while writes a
  // single 0 for n = 0.
  do {
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (negative) out.push_back('-');
  while (len > 0) out.push_back(digits[--len]);
}

static bool readInteger(const std::string& text, long& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtol(begin, &end, 10);
  // end != begin demands at least one digit; end at the text's end rejects trailing characters, so
  // "12x" fails.
  return end != begin && end == begin + text.size();
}

bool isInteger(const std::string& text) {
  long value;
  return readInteger(text, value);
}

bool isInteger(const std::string& text, int& value) {
  long v;
  bool ok = readInteger(text, v);
  // strtol's long result is clamped into int range.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  value = static_cast<int>(v);
  return ok;
}

bool isBlankLine(const std::string& text) {
  return text.find_first_not_of(" \t\f\r\n") == std::string::npos;
}

bool replaceOnce(std::string& text, const std::string& from,
                 const std::string& to, unsigned start) {
  std::string::size_type pos = text.find(from, start);
  if (pos == std::string::npos) return false;
  text.replace(pos, from.size(), to);
  return true;
}

bool replaceAll(std::string& text, const std::string& from,
                const std::string& to, unsigned start) {
  if (from.empty()) return false;
  std::string::size_type pos = text.find(from, start);
  if (pos == std::string::npos) return false;
  for (;;) {
    text.replace(pos, from.size(), to);
    // The search resumes after the inserted text: replacing "a" by "aa" in "aa" gives "aaaa"
    // rather than looping forever.
    std::string::size_type after = pos + to.size();
    if (after >= text.size()) return true;
    pos = text.find(from, after);
    if (pos == std::string::npos) return true;
  }
}

}  // namespace Toolbox
