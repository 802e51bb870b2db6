// Small string helpers: number text, integer test, blank lines, replacement.
#ifndef TOOLBOX_MISC_H
#define TOOLBOX_MISC_H

#include <string>

namespace Toolbox {

// out becomes the decimal text of n ("-" in front of a negative number).
void intToString(int n, std::string& out);

// True when the whole text is a base-10 integer as strtol reads it
// (leading white space and a sign allowed, nothing after the digits).
bool isInteger(const std::string& text);
// The same; value receives the number read (0 when nothing was read, the
// leading number when characters follow it). Out-of-range numbers saturate.
bool isInteger(const std::string& text, int& value);

// True for the empty text and for texts made only of " \t\f\r\n".
bool isBlankLine(const std::string& text);

// Replaces the first occurrence of `from` at or after `start` by `to`.
bool replaceOnce(std::string& text, const std::string& from,
                 const std::string& to, unsigned start = 0);
// Replaces every occurrence of `from` at or after `start` by `to`, never
// searching inside inserted text. An empty `from` replaces nothing.
bool replaceAll(std::string& text, const std::string& from,
                const std::string& to, unsigned start = 0);

}  // namespace Toolbox

#endif
