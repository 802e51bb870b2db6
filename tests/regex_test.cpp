#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "toolbox/regex.h"

using Toolbox::Regex;

TEST(Regex, ReferenceFinderIsCompiledAtStartUp) {
  EXPECT_TRUE(Toolbox::replaceRegRegex.isCompiled());
  EXPECT_EQ(Toolbox::replaceRegRegex.getPattern(), "([\\]+)([[:digit:]]+)");
  EXPECT_EQ(Toolbox::replaceRegRegex.getGroupCount(), 3);
}

TEST(Regex, NewObjectMatchesNothing) {
  Regex re;
  EXPECT_FALSE(re.isCompiled());
  EXPECT_EQ(re.getGroupCount(), 1);
  EXPECT_EQ(re.getMatches(), nullptr);
  std::string text = "abc";
  EXPECT_EQ(re.match(text, 0), Regex::noMatch);
  EXPECT_EQ(re.replace(text, "x", 0), Regex::noMatch);
  EXPECT_EQ(text, "abc");
}

TEST(Regex, GroupsAreCountedOutsideEscapesAndBrackets) {
  struct Case {
    const char* pattern;
    int groups;
  } cases[] = {
      {"abc", 1},     {"a(b)(c)", 3},  {"((a)b)", 3},
      {"(a|b)*c", 2}, {"a\\(b", 1},    {"[(]x", 1},
      {"[()]", 1},    {"a\\\\(b)", 2}, {"x[)](y)", 2},
  };
  for (const Case& c : cases) {
    Regex re;
    EXPECT_EQ(re.set(c.pattern, REG_EXTENDED), 0) << c.pattern;
    EXPECT_EQ(re.getGroupCount(), c.groups) << c.pattern;
    EXPECT_TRUE(re.isCompiled()) << c.pattern;
    EXPECT_EQ(re.getPattern(), c.pattern);
  }
}

TEST(Regex, UnbalancedParenthesesThrowWithPosition) {
  struct Case {
    const char* pattern;
    bool leftError;  // a ")" without "(" (else a "(" left open)
    const char* message;
  } cases[] = {
      {"a)b", true, "Regex error: Unmatched '(' at 1."},
      {"(a))", true, "Regex error: Unmatched '(' at 3."},
      {"\\)a)", true, "Regex error: Unmatched '(' at 3."},
      {")", true, "Regex error: Unmatched '(' at 0."},
      // An open group is reported at the end of the pattern.
      {"(ab", false, "Regex error: Unmatched ')' at 3."},
      {"((a)", false, "Regex error: Unmatched ')' at 4."},
      {"x(", false, "Regex error: Unmatched ')' at 2."},
  };
  for (const Case& c : cases) {
    Regex re;
    re.set("ok", 0);
    std::string message;
    bool left = false, right = false;
    try {
      re.set(c.pattern, REG_EXTENDED);
    } catch (const Toolbox::RegexErrorLParen& e) {
      left = true;
      message = e.message;
    } catch (const Toolbox::RegexErrorRParen& e) {
      right = true;
      message = e.message;
    }
    EXPECT_EQ(left, c.leftError) << c.pattern;
    EXPECT_EQ(right, !c.leftError) << c.pattern;
    EXPECT_EQ(message, c.message) << c.pattern;
    // The failed set leaves the new pattern and nothing to match with.
    EXPECT_EQ(re.getPattern(), c.pattern);
    EXPECT_FALSE(re.isCompiled());
    std::string text = "ok ab";
    EXPECT_EQ(re.match(text, 0), Regex::noMatch);
    EXPECT_EQ(re.replace(text, "x", 0), Regex::noMatch);
    EXPECT_EQ(text, "ok ab");
  }
}

TEST(Regex, RejectedPatternCarriesRegerrorText) {
  const char* pattern = "a{2,1}";
  regex_t probe;
  int rc = regcomp(&probe, pattern, REG_EXTENDED);
  ASSERT_NE(rc, 0);
  char buf[512];
  regerror(rc, &probe, buf, sizeof buf);
  const std::string expected = std::string("Regex error: ") + buf + ".";

  Regex re;
  try {
    re.set(pattern, REG_EXTENDED);
    FAIL() << "no exception";
  } catch (const Toolbox::RegexError& e) {
    EXPECT_EQ(e.message, expected);
  }
  EXPECT_FALSE(re.isCompiled());
  std::string text = "aa";
  EXPECT_EQ(re.match(text, 0), Regex::noMatch);

  // Every error is a Toolbox::Exception, and the object can be set again.
  EXPECT_THROW(re.set("[a", REG_EXTENDED), Toolbox::Exception);
  EXPECT_EQ(re.set("a+", REG_EXTENDED), 0);
  EXPECT_EQ(re.match(text, 0), 0u);
}

TEST(Regex, MatchOffsetsCountFromTheWholeText) {
  Regex re;
  re.set("(o)(r)?", REG_EXTENDED);
  std::string text = "hello world";
  EXPECT_EQ(re.match(text, 0), 4u);
  EXPECT_EQ(re.match(text, 5), 7u);
  const regmatch_t* m = re.getMatches();
  EXPECT_EQ(m[0].rm_so, 7);
  EXPECT_EQ(m[0].rm_eo, 9);
  EXPECT_EQ(m[1].rm_so, 7);
  EXPECT_EQ(m[2].rm_so, 8);
  EXPECT_EQ(m[2].rm_eo, 9);
  // A group that took no part stays at -1.
  EXPECT_EQ(re.match(text, 0), 4u);
  EXPECT_EQ(m[2].rm_so, -1);
  EXPECT_EQ(m[2].rm_eo, -1);

  EXPECT_EQ(re.match(text, 8), Regex::noMatch);
  EXPECT_EQ(re.match(text, static_cast<unsigned>(text.size())), Regex::noMatch);
  // A start beyond the text is no match, not a read past it.
  EXPECT_EQ(re.match(text, 12), Regex::noMatch);
  EXPECT_EQ(re.match(text, 1000000), Regex::noMatch);

  Regex empty;
  empty.set("x*", REG_EXTENDED);
  EXPECT_EQ(empty.match(text, static_cast<unsigned>(text.size())), 11u);
}

TEST(Regex, CompileFlagsArePassedOn) {
  Regex re;
  re.set("HELLO", REG_EXTENDED | REG_ICASE);
  EXPECT_EQ(re.match("say hello", 0), 4u);
  re.set("HELLO", REG_EXTENDED);
  EXPECT_EQ(re.match("say hello", 0), Regex::noMatch);
}

TEST(Regex, NoSubFlagStillGivesMatchPositions) {
  // Match and replace need the offsets, so asking regcomp to leave them out
  // must not leave them unwritten.
  struct Case {
    int flags;
    const char* pattern;
    unsigned start;
    const char* text;
    unsigned at;
    const char* tmpl;
    const char* replaced;
    unsigned result;
  } cases[] = {
      {REG_NOSUB, "b", 0, "aaab", 3, "X", "aaaX", 4},
      {REG_EXTENDED | REG_NOSUB, "b+", 1, "abbcb", 1, "<\\0>", "a<bb>cb", 5},
      {REG_EXTENDED | REG_NOSUB, "(a)(b)", 1, "xxab", 2, "\\2\\1", "xxba", 4},
      {REG_EXTENDED | REG_ICASE | REG_NOSUB, "B", 2, "abAB", 3, "-", "abA-", 4},
  };
  for (const Case& c : cases) {
    Regex re;
    re.set(c.pattern, c.flags);
    std::string text = c.text;
    EXPECT_EQ(re.match(text, c.start), c.at) << c.pattern;
    EXPECT_EQ(re.getMatches()[0].rm_so, static_cast<regoff_t>(c.at))
        << c.pattern;
    EXPECT_EQ(re.replace(text, c.tmpl, c.start), c.result) << c.pattern;
    EXPECT_EQ(text, c.replaced) << c.pattern;
  }
}

TEST(Regex, MatchArrayHoldsNoGroupBeforeTheFirstMatch) {
  Regex re;
  for (const char* pattern : {"(a)(b)(c)(d)", "x"}) {
    re.set(pattern, REG_EXTENDED);
    const regmatch_t* m = re.getMatches();
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < re.getGroupCount(); ++i) {
      EXPECT_EQ(m[i].rm_so, -1) << pattern << " group " << i;
      EXPECT_EQ(m[i].rm_eo, -1) << pattern << " group " << i;
    }
  }
}

TEST(Regex, BasicSyntaxGroupsHaveRoomInTheMatchArray) {
  // Escaped parentheses are groups to regcomp in the basic syntax though
  // the count does not see them; the match array still holds them.
  Regex re;
  re.set("a\\(b\\)\\(c\\)", 0);
  EXPECT_EQ(re.getGroupCount(), 1);
  std::string text = "xxabc";
  EXPECT_EQ(re.match(text, 1), 2u);
  const regmatch_t* m = re.getMatches();
  EXPECT_EQ(m[1].rm_so, 3);
  EXPECT_EQ(m[2].rm_so, 4);
  // References at or above the counted groups stay as written.
  EXPECT_EQ(re.replace(text, "<\\1>", 0), 6u);
  EXPECT_EQ(text, "xx<\\1>");
}

TEST(Regex, ReplaceExpandsTemplates) {
  // Pattern (o) (w) on "hello world": the match is "o w" at 4.
  struct Case {
    const char* tmpl;
    const char* text;
    unsigned result;
  } cases[] = {
      {"\\2\\1", "hellwoorld", 6},
      {"\\0", "hello world", 7},
      {"[\\1]", "hell[o]orld", 7},
      {"x\\1y\\2z", "hellxoywzorld", 9},
      {"\\1\\1", "hellooorld", 6},
      {"\\01", "helloorld", 5},
      {"", "hellorld", 4},
      {"plain", "hellplainorld", 9},
      // An even run of backslashes stays as written, backslashes included.
      {"\\\\1", "hell\\\\1orld", 7},
      // An odd run longer than one is consumed whole.
      {"\\\\\\1", "helloorld", 5},
      {"a\\\\\\2b", "hellawborld", 7},
      // Numbers not below the group count stay as written.
      {"\\3", "hell\\3orld", 6},
      {"\\9", "hell\\9orld", 6},
      {"\\99999999999999999999999", "hell\\99999999999999999999999orld", 28},
      // A backslash without digits is plain text.
      {"\\", "hell\\orld", 5},
      {"\\x\\2", "hell\\xworld", 7},
  };
  for (const Case& c : cases) {
    Regex re;
    re.set("(o) (w)", REG_EXTENDED);
    std::string text = "hello world";
    EXPECT_EQ(re.replace(text, c.tmpl, 0), c.result) << c.tmpl;
    EXPECT_EQ(text, c.text) << c.tmpl;
  }
}

TEST(Regex, ReplaceFromAPositionAndInALoop) {
  Regex re;
  re.set("a", REG_EXTENDED);
  std::string text = "aaa";
  EXPECT_EQ(re.replace(text, "b", 1), 2u);
  EXPECT_EQ(text, "aba");
  EXPECT_EQ(re.replace(text, "b", 3), Regex::noMatch);
  EXPECT_EQ(re.replace(text, "b", 4), Regex::noMatch);
  EXPECT_EQ(text, "aba");

  // The result is where the next search may start.
  text = "banana";
  unsigned pos = 0;
  int rounds = 0;
  while ((pos = re.replace(text, "[\\0]", pos)) != Regex::noMatch) ++rounds;
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(text, "b[a]n[a]n[a]");
}

TEST(Regex, ReplaceWithAGroupOutsideTheMatchThrows) {
  Regex re;
  re.set("(a)|(b)", REG_EXTENDED);
  std::string text = "xbx";
  EXPECT_THROW(re.replace(text, "<\\1>", 0), std::out_of_range);
  EXPECT_EQ(text, "xbx");
  EXPECT_EQ(re.replace(text, "<\\2>", 0), 4u);
  EXPECT_EQ(text, "x<b>x");
}

TEST(Regex, ReplaceWithTheReferenceFinderItself) {
  // The template scan reuses the finder's match array: the groups of the
  // match being replaced must survive it.
  std::string text = "x\\12y";
  EXPECT_EQ(Toolbox::replaceRegRegex.replace(text, "<\\2|\\1>", 0), 7u);
  EXPECT_EQ(text, "x<12|\\>y");
  // The finder still finds references afterwards.
  EXPECT_EQ(Toolbox::replaceRegRegex.match("ab\\\\7", 0), 2u);
}

TEST(Regex, EscapedAndBracketedPositions) {
  Regex re;
  struct Case {
    const char* text;
    unsigned position;
    bool escaped;
    bool bracketed;
  } cases[] = {
      {"(a", 0, false, false},     {"\\(a", 1, true, false},
      {"\\\\(a", 2, false, false}, {"\\\\\\(a", 3, true, false},
      {"[(]", 1, false, true},     {"[(]", 2, false, false},
      {"[(]", 0, false, true},     {"\\[(]", 2, false, false},
      {"[(\\]", 1, false, false},  {"[(", 1, false, false},
      {"a[b]c(", 5, false, false}, {"[a][(]", 4, false, true},
      {"", 0, false, false},       {"ab", 7, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(re.isEscaped(c.position, c.text), c.escaped)
        << c.text << " @" << c.position;
    EXPECT_EQ(re.isBracketed(c.position, c.text), c.bracketed)
        << c.text << " @" << c.position;
  }
}
