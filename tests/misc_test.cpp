/*
 * Checks the toolbox text helpers and the stream indentation manipulator by comparing each call's
 * text or return value against a table of expected results. The indentation tests only use the
 * stream passed in: each `ostringstream` carries its own width, so the tests cannot disturb one
 * another.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "toolbox/indent.h"
#include "toolbox/misc.h"

using namespace Toolbox;

TEST(IntToString, DecimalTexts) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {{0, "0"},       {7, "7"},          {10, "10"},
               {99, "99"},     {1000, "1000"},    {2147483647, "2147483647"},
               {-5, "-5"},     {INT_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    // The output starts as "junk" to show that `intToString` replaces the whole string rather than
    // appending to it; INT_MIN needs its full magnitude.
    std::string out = "junk";
    intToString(c.n, out);
    EXPECT_EQ(out, c.text) << c.n;
  }
}

TEST(IsInteger, WholeTextMustBeAnInteger) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"42", true, 42},  {"-7", true, -7}, {"+3", true, 3},
               {" 12", true, 12}, {"", false, 0},   {"12 ", false, 12},
               {"1.5", false, 1}, {"x", false, 0},
               {"99999999999999", true, INT_MAX}};
  // Leading blanks and a sign are accepted, but trailing text is not. On failure the value still
  // receives the leading number that was read, 12 for "12 " and 1 for "1.5". A number too large
  // for an int gives INT_MAX and still counts as an integer.
  for (const Case& c : cases) {
    EXPECT_EQ(isInteger(c.text), c.ok) << c.text;
    int v = -1;
    EXPECT_EQ(isInteger(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // A NUL inside the text is not the end of the text.
  EXPECT_FALSE(isInteger(std::string("12\0x", 4)));
}

TEST(IsBlankLine, OnlyTheFiveBlankCharacters) {
  EXPECT_TRUE(isBlankLine(""));
  EXPECT_TRUE(isBlankLine(" \t\r\n\f"));
  EXPECT_FALSE(isBlankLine(" a "));
  // A vertical tab is not among the characters counted as blank.
  EXPECT_FALSE(isBlankLine("\v"));
}

TEST(Replace, OnceAndAll) {
  std::string t = "aaa";
  // Replacement does not rescan inserted text: each "a" becomes "aa" once, and the loop ends with
  // six letters.
  EXPECT_TRUE(replaceAll(t, "a", "aa", 0));
  EXPECT_EQ(t, "aaaaaa");

  t = "abc";
  EXPECT_FALSE(replaceAll(t, "x", "y", 0));
  EXPECT_EQ(t, "abc");

  t = "a-a-a";
  // The last argument is the position where the search starts, so the "a" at position 0 is kept.
  EXPECT_TRUE(replaceAll(t, "a", "b", 1));
  EXPECT_EQ(t, "a-b-b");

  // An empty search text replaces nothing and ends.
  t = "abc";
  EXPECT_FALSE(replaceAll(t, "", "x", 0));
  EXPECT_EQ(t, "abc");

  t = "a-a";
  EXPECT_TRUE(replaceOnce(t, "a", "xy", 1));
  EXPECT_EQ(t, "a-xy");
  EXPECT_FALSE(replaceOnce(t, "q", "z", 0));
  t = "ab";
  // With an empty search text, `replaceOnce` inserts the replacement at the start position, 1
  // here, whereas `replaceAll` replaces nothing and returns false.
  EXPECT_TRUE(replaceOnce(t, "", "<", 1));
  EXPECT_EQ(t, "a<b");
}

TEST(Indent, WidthBelongsToTheStreamAndNeverGoesNegative) {
  std::ostringstream a, b;
  indent::newLine(a) << "x";
  EXPECT_EQ(a.str(), "\nx");
  a << indent(3);
  indent::newLine(a) << "y";
  EXPECT_EQ(a.str(), "\nx\n   y");
  EXPECT_EQ(indent::width(b), 0);
  b << indent(-5);
  // A negative step from width 0 leaves the width at 0 instead of going below it.
  EXPECT_EQ(indent::width(b), 0);
  indent::newLine(b) << "z";
  EXPECT_EQ(b.str(), "\nz");
  b << indent(7);  // back to +2
  EXPECT_EQ(indent::width(b), 2);
}

TEST(Indent, BlanksOfAnyWidth) {
  for (long n : {-3L, 0L, 1L, 63L, 64L, 65L, 128L, 1000L, 70000L}) {
    std::ostringstream os;
    // `blanks` writes exactly n spaces, and none for zero or negative n, at every width tried,
    // including very large ones.
    indent::blanks(os, n) << "|";
    EXPECT_EQ(os.str(), std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' ') + "|")
        << n;
  }
}
