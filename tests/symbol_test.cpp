/*
 * Checks UKernel::Symbol ids and texts. The eleven keywords hold ids 0 to 10. Built-in codes hold
 * negative ids from -1 to -25 with fixed texts. Interning any text, even a code's text or the
 * empty one, gives an id of 0 or more. Sorting, sets and printing go by these ids and texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

#include "kernel/symbol.h"

using namespace UKernel;

TEST(Symbol, KeywordsHoldIdsZeroToTen) {
  const char* texts[] = {"NIL",     "%",          "VALUE",   "SEM-VALUE",
                         "CAT",     "LEX-ID",     "GET-LEX", "GET-LEX-FS",
                         ":LEX-ID", ":CHECK",     ":AMBIGUITY"};
  const Symbol syms[] = {symNull,   symWildcard, symValue,  symSemValue,
                         symCat,    symID,       symGetLex, symGetLexFS,
                         symLexID,  symCheck,    symAmbiguity};
  // For each index, the keyword text interns to that id, equals its named constant, and reads back
  // unchanged.
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(Symbol(texts[i]).getId(), i);
    EXPECT_EQ(Symbol(texts[i]), syms[i]);
    EXPECT_EQ(syms[i].read(), texts[i]);
  }
  EXPECT_EQ(symOr.getId(), -15);
  EXPECT_EQ(symNot.getId(), -14);
  EXPECT_EQ(symMultiple.getId(), -16);
}

TEST(Symbol, CodeTexts) {
  const char* texts[] = {"?",   "[]",  "<",   ">",   "==",  "<=", "=i'",
                         "=i",  "=t'", "=t",  "=c'", "=c",  "=",  "*NOT*",
                         "*OR*", "*MULTIPLE*", "*REMOVE*", "*UNDEFINED*",
                         "*DEFINED*", "*NOT-POSITIVE*", "*NOT-INTEGER*",
                         "*NOT-NUMBER*", "*POSITIVE*", "*INTEGER*", "*NUMBER*"};
  for (int i = 0; i < 25; ++i) {
    Symbol s = Symbol::fromId(-1 - i);
    EXPECT_EQ(s.read(), texts[i]) << -1 - i;
  }
  EXPECT_EQ(Symbol().read(), "?");
  EXPECT_EQ(Symbol(Symbol::codeBox).read(), strBox);
}

// Interning "*OR*" gives a new non-negative id: it reads like symOr but is a different symbol.
TEST(Symbol, InterningTextsOfCodesGivesOrdinarySymbols) {
  Symbol orText("*OR*");
  EXPECT_GE(orText.getId(), 0);
  EXPECT_NE(orText, symOr);
  EXPECT_EQ(orText.read(), symOr.read());
  EXPECT_EQ(Symbol("dog"), Symbol("dog"));
  EXPECT_NE(Symbol("dog"), Symbol("DOG"));
  Symbol empty("");
  EXPECT_GE(empty.getId(), 0);
  EXPECT_EQ(empty.read(), "");
}

// Sorting goes by id: codeNumber at -25, symOr at -15, fromId(-1), symNull at 0, then "zz-late" at
// 11 or above.
TEST(Symbol, OrderFollowsIds) {
  std::vector<Symbol> v{Symbol("zz-late"), Symbol::fromId(-1), symNull,
                        Symbol(Symbol::codeNumber), symOr};
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v[0].getId(), -25);
  EXPECT_EQ(v[1], symOr);
  EXPECT_EQ(v[2].getId(), -1);
  EXPECT_EQ(v[3], symNull);
  std::set<Symbol> s(v.begin(), v.end());
  EXPECT_EQ(s.begin()->getId(), -25);
}

// Quotes wrap a name that is empty or holds a blank; other texts and code names print as they
// read.
TEST(Symbol, PrintedNamesAreQuotedWhenEmptyOrBlank) {
  std::ostringstream os;
  os << Symbol("a b") << "|" << Symbol("") << "|" << Symbol("AB") << "|" << symOr;
  EXPECT_EQ(os.str(), "\"a b\"|\"\"|AB|*OR*");
}
