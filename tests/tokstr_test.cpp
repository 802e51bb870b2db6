/*
 * Checks Toolbox::TokenString. It holds a text plus parallel starts and lengths vectors marking
 * its tokens, which are maximal runs of bytes outside the delimiter set. set fills all three,
 * optionally changing letter case first. find, subTokStr, transform and join then work from starts
 * and lengths, so each test checks the fields together after the call. The rewriter functions in
 * the anonymous namespace drive transform.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "toolbox/tokStr.h"

using Toolbox::TokenString;
using U = std::vector<unsigned>;

// A run of delimiters at either end or in between gives no empty token: ",,ab,,c," yields ab at 2
// and c at 6. An empty or null delimiter set makes the whole text one token, and an empty text has
// none.
TEST(TokenString, TokensAreMaximalRunsOfNonDelimiters) {
  struct Case {
    std::string text;
    const char* delimiters;
    U starts;
    U lengths;
  } cases[] = {
      {",,ab,,c,", ",", {2, 6}, {2, 1}},
      {"a b c", " ", {0, 2, 4}, {1, 1, 1}},
      {"  lead and trail  ", " ", {2, 7, 11}, {4, 3, 5}},
      {"a,b;c", ",;", {0, 2, 4}, {1, 1, 1}},
      {"x\t\ty\r\n", " \t\r\n", {0, 3}, {1, 1}},
      {"whole", ",", {0}, {5}},
      {"no delimiters", "", {0}, {13}},
      {"no delimiters", nullptr, {0}, {13}},
      {",,,", ",", {}, {}},
      {"", ",", {}, {}},
      {"", "", {}, {}},
      // A NUL byte in the text is a character like any other.
      {std::string("a\0b,c", 5), ",", {0, 4}, {3, 1}},
  };
  for (const Case& c : cases) {
    TokenString ts;
    ts.set(c.text, false, c.delimiters);
    EXPECT_EQ(ts.text, c.text);
    EXPECT_EQ(ts.starts, c.starts) << c.text;
    EXPECT_EQ(ts.lengths, c.lengths) << c.text;
    EXPECT_EQ(ts.size(), c.starts.size());
  }
}

// A second set keeps nothing from the first; token(1), past the single token, gives an empty
// string.
TEST(TokenString, SetReplacesTheWholeContent) {
  TokenString ts;
  ts.set("a b c d", false, " ");
  ts.set("xy", false, " ");
  EXPECT_EQ(ts.text, "xy");
  EXPECT_EQ(ts.starts, U({0}));
  EXPECT_EQ(ts.lengths, U({2}));
  EXPECT_EQ(ts.token(0), "xy");
  EXPECT_EQ(ts.token(1), "");
}

TEST(TokenString, LetterCase) {
  struct Case {
    int letterCase;  // -1: the bool form with true, -2: with false
    const char* expected;
  } cases[] = {
      {-1, "abc d\xc4\xe4"},
      {-2, "AbC d\xc4\xe4"},
      {TokenString::lowerCase, "abc d\xc4\xe4"},
      {TokenString::upperCase, "ABC D\xc4\xe4"},
      {TokenString::unchangedCase, "AbC d\xc4\xe4"},
      {7, "AbC d\xc4\xe4"},
      {-5, "AbC d\xc4\xe4"},
  };
  // Bytes above 127 pass through untouched in the C locale.
  const std::string input = "AbC d\xc4\xe4";
  // The bool form maps true to lower case and false to unchanged. The values 7 and -5, outside the
  // named cases, leave the text as given.
  for (const Case& c : cases) {
    TokenString ts;
    if (c.letterCase == -1)
      ts.set(input, true, " ");
    else if (c.letterCase == -2)
      ts.set(input, false, " ");
    else
      ts.set(input, static_cast<TokenString::Case>(c.letterCase), " ");
    EXPECT_EQ(ts.text, c.expected) << c.letterCase;
    // Case conversion does not move the tokens.
    EXPECT_EQ(ts.starts, U({0, 4})) << c.letterCase;
    EXPECT_EQ(ts.lengths, U({3, 3})) << c.letterCase;
  }
}

TEST(TokenString, FindGivesTheTokenWhereTheNeedleBegins) {
  TokenString ts;
  // The tokens are "ab" at 0, "cd" at 4 and "ab" at 8. A match counts for the token at or before
  // its start, so "," at offset 2 gives token 0. The search begins at the start of token first, so
  // "ab" from token 1 finds offset 8, token 2.
  ts.set("ab, cd, ab", false, ", ");
  struct Case {
    const char* needle;
    unsigned first;
    unsigned token;
  } cases[] = {
      {"ab", 0, 0},
      {"cd", 0, 1},
      {"d", 0, 1},
      {"b, c", 0, 0},  // runs across delimiters
      {",", 0, 0},     // found among the delimiters after token 0
      {", ", 1, 1},
      {"ab", 1, 2},
      {"ab", 2, 2},
      {"cd", 2, TokenString::npos},
      {"zz", 0, TokenString::npos},
      {"ab", 3, TokenString::npos},  // past the last token
      {"ab", 1000, TokenString::npos},
      {"", 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ts.find(c.needle, c.first), c.token)
        << c.needle << " from " << c.first;

  // npos is the unsigned all-bits value that find returns.
  EXPECT_EQ(TokenString::npos, static_cast<unsigned>(-1));
  unsigned r = ts.find("missing");
  EXPECT_TRUE(r == TokenString::npos);

  TokenString empty;
  empty.set("", false, ",");
  // With no tokens, even the empty needle finds nothing.
  EXPECT_EQ(empty.find("", 0), TokenString::npos);
}

TEST(TokenString, SubTokStrCopiesARunOfTokens) {
  TokenString ts;
  // The tokens are a at 1, b at 4 and c at 6. The copy takes the text from the first chosen
  // token's start to the last one's end and rebases starts to 0. For example, first 1 and count 2
  // give "b c" with starts 0 and 2.
  ts.set(" a  b c ", false, " ");
  struct Case {
    unsigned first, count;
    std::string text;
    U starts, lengths;
  } cases[] = {
      {1, 2, "b c", {0, 2}, {1, 1}},
      {0, 3, "a  b c", {0, 3, 5}, {1, 1, 1}},
      {0, 1, "a", {0}, {1}},
      {2, 1, "c", {0}, {1}},
      {1, 50, "b c", {0, 2}, {1, 1}},  // cut at the last token
      {3, 1, "", {}, {}},              // nothing past the end
      {1000, 1000, "", {}, {}},
  };
  for (const Case& c : cases) {
    TokenString out;
    // out is filled first, so each case shows that subTokStr replaces what it held.
    out.set("old text", false, " ");
    ts.subTokStr(c.first, c.count, out);
    EXPECT_EQ(out.text, c.text) << c.first << "+" << c.count;
    EXPECT_EQ(out.starts, c.starts) << c.first << "+" << c.count;
    EXPECT_EQ(out.lengths, c.lengths) << c.first << "+" << c.count;
  }

  // A count of 0 empties the tokens and leaves the text.
  TokenString out;
  out.set("old text", false, " ");
  ts.subTokStr(1, 0, out);
  EXPECT_EQ(out.text, "old text");
  EXPECT_TRUE(out.starts.empty());
  EXPECT_TRUE(out.lengths.empty());

  // The result may replace the source itself.
  ts.subTokStr(1, 2, ts);
  EXPECT_EQ(ts.text, "b c");
  EXPECT_EQ(ts.starts, U({0, 2}));
}

namespace {
int doubleToken(std::string& s) {
  s += s;
  return 0;
}
int doubleAndStop(std::string& s) {
  s += s;
  return 3;
}
int erase(std::string& s) {
  s.clear();
  return 0;
}
int upper(std::string& s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return 0;
}
// Stops at the token "stop", which it rewrites to "STOPPED".
int untilStop(std::string& s) {
  if (s == "stop") {
    s = "STOPPED";
    return -1;
  }
  s = "<" + s + ">";
  return 0;
}
}  // namespace

TEST(TokenString, TransformRewritesTokensAndShiftsStarts) {
  struct Case {
    const char* input;
    TokenString::Rewriter fn;
    int result;
    const char* text;
    U starts, lengths;
  } cases[] = {
      {"a b", doubleToken, 0, "aa bb", {0, 3}, {2, 2}},
      {"a b", doubleAndStop, 3, "aa b", {0, 3}, {2, 1}},
      {",a,,bc,", upper, 0, ",A,,BC,", {1, 4}, {1, 2}},
      {"ab  cd e", erase, 0, "   ", {0, 2, 3}, {0, 0, 0}},
      {"x stop y z",
       untilStop,
       -1,
       "<x> STOPPED y z",
       {0, 4, 12, 14},
       {3, 7, 1, 1}},
      {" one two ", doubleToken, 0, " oneone twotwo ", {1, 8}, {6, 6}},
  };
  for (const Case& c : cases) {
    TokenString ts;
    ts.set(c.input, false, " ,");
    // transform rewrites token after token and stops at the first nonzero return, which it passes
    // back; that token keeps its rewrite. Later starts shift by the growth so far. In "x stop y
    // z", "<x>" adds 2 and "STOPPED" adds 3, so y moves from 7 to 12. erase turns "ab  cd e" into
    // three blanks with starts 0, 2 and 3.
    EXPECT_EQ(ts.transform(c.fn), c.result) << c.input;
    EXPECT_EQ(ts.text, c.text) << c.input;
    EXPECT_EQ(ts.starts, c.starts) << c.input;
    EXPECT_EQ(ts.lengths, c.lengths) << c.input;
  }

  // No token: nothing is called and nothing changes.
  TokenString none;
  none.set(" , ", false, " ,");
  // doubleAndStop would return 3 if called; the 0 here shows that no call was made.
  EXPECT_EQ(none.transform(doubleAndStop), 0);
  EXPECT_EQ(none.text, " , ");
}

TEST(TokenString, JoinWithASeparator) {
  TokenString ts;
  ts.set(" a  b c", false, " ");
  struct Case {
    unsigned first, count;
    const char* separator;
    const char* out;
  } cases[] = {
      {0, 3, "-", "a-b-c"},    {1, 2, "-", "b-c"}, {0, 3, "", "abc"},
      {0, 3, ", ", "a, b, c"}, {2, 1, "-", "c"},   {0, 0, "-", ""},
      {1, 99, "+", "b+c"},     {3, 1, "-", ""},    {99, 99, "-", ""},
  };
  for (const Case& c : cases) {
    std::string out = "previous";
    // Joins the chosen tokens with the separator only between them, replacing out's content. A
    // count past the end is cut there, and a first past the end gives "".
    ts.join(c.first, c.count, out, c.separator);
    EXPECT_EQ(out, c.out) << c.first << "+" << c.count;
  }
}
