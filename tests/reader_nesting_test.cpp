// Deeply nested input: the recursive rules of the three parsers stop at a
// fixed nesting depth, report a syntax error there and read on, instead of
// running out of stack.
#include <gtest/gtest.h>

#include <string>

#include "readerSupport.h"
#include "reader_support.h"

using readertest::Parsed;
using readertest::parseGrammar;
using readertest::parseLexicon;

namespace {

const int kMax = ReaderSupport::NestingGuard::maxDepth;
const int kHuge = 100000;

std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `values` pairs nested in each other: (f ((f ((f a))))) for three. The
// k-th nested value begins 4k columns after the start of the chain.
std::string pairChain(int values) {
  return repeat("(f (", values - 1) + "(f a)" + repeat("))", values - 1);
}

std::string line1(int column, const std::string& message) {
  return "line 1:" + std::to_string(column) + ": " + message;
}

Parsed parseFStruct(const std::string& s) { return readertest::parseFStructs(s); }

// Reading went on to the end of the input and left the counter balanced.
void expectReadToEnd(const Parsed& got) {
  EXPECT_EQ(got.escaped, "");
  EXPECT_TRUE(got.atEnd);
  EXPECT_EQ(got.nesting, 0);
}

}  // namespace

TEST(ReaderNesting, FStructValues) {
  // "(" + chain: value k begins at column 4k + 1.
  Parsed got = parseFStruct("(" + pairChain(kMax) + ")");
  EXPECT_TRUE(got.errors.empty());
  expectReadToEnd(got);

  got = parseFStruct("(" + pairChain(kHuge) + ")");
  ASSERT_FALSE(got.errors.empty());
  EXPECT_EQ(got.errors.front(), line1(4 * (kMax + 1) + 1, "unexpected token: ("));
  expectReadToEnd(got);

  got = parseFStruct(repeat("(", kHuge));
  ASSERT_FALSE(got.errors.empty());
  EXPECT_EQ(got.errors.front(), "line 1:3: expecting TOKEN, found '('");
  expectReadToEnd(got);
}

TEST(ReaderNesting, LexiconValues) {
  const std::string head = "(w ((cat c) ";  // value k begins at column 12 + 4k
  Parsed got = parseLexicon(head + pairChain(kMax) + "))");
  EXPECT_TRUE(got.errors.empty());
  expectReadToEnd(got);

  got = parseLexicon(head + pairChain(kHuge) + "))");
  ASSERT_FALSE(got.errors.empty());
  EXPECT_EQ(got.errors.front(),
            line1(12 + 4 * (kMax + 1), "unexpected token: ("));
  expectReadToEnd(got);

  got = parseLexicon(repeat("(", kHuge));
  ASSERT_FALSE(got.errors.empty());
  EXPECT_EQ(got.errors.front(), "line 1:2: expecting TOKEN, found '('");
  expectReadToEnd(got);
}

TEST(ReaderNesting, GrammarEquationGroups) {
  // Each (*or* costs two levels (the group and its equation); the rule's
  // own group and the innermost equation two more.
  const std::string head = "(<S> ==> (a) ";  // the j-th (*or* at 14 + 6(j-1)
  const int fits = (kMax - 2) / 2;
  Parsed got = parseGrammar(head + repeat("(*or* ", fits) + "(x1 = x2)" +
                            repeat(")", fits) + ")");
  EXPECT_TRUE(got.errors.empty());
  expectReadToEnd(got);

  got = parseGrammar(head + repeat("(*or* ", kHuge) + "(x1 = x2)" +
                     repeat(")", kHuge) + ")");
  ASSERT_FALSE(got.errors.empty());
  EXPECT_EQ(got.errors.front(),
            line1(14 + 6 * ((kMax + 1) / 2), "unexpected token: ("));
  expectReadToEnd(got);

  got = parseGrammar(repeat("(", kHuge));
  ASSERT_EQ(got.errors.size(), static_cast<size_t>(kHuge));
  EXPECT_EQ(got.errors.front(), "line 1:1: unexpected token: (");
  EXPECT_EQ(got.errors.back(), line1(kHuge, "unexpected token: ("));
  expectReadToEnd(got);
}

TEST(ReaderNesting, GrammarQuotedFStructures) {
  // The rule's group and its equation hold two levels; fvalue k begins at
  // column 22 + 4k.
  const std::string head = "(<S> ==> (a) (x0 <= '(";
  const std::string tail = ")))";
  Parsed got = parseGrammar(head + pairChain(kMax - 2) + tail);
  EXPECT_TRUE(got.errors.empty());
  expectReadToEnd(got);

  got = parseGrammar(head + pairChain(kHuge) + tail);
  ASSERT_FALSE(got.errors.empty());
  EXPECT_EQ(got.errors.front(),
            line1(22 + 4 * (kMax - 1), "unexpected token: ("));
  expectReadToEnd(got);
}
