// The lexicon reader: entries read from lexicon text into a lexicon.
#include <gtest/gtest.h>

#include <antlr/ANTLRException.hpp>

#include <iostream>
#include <sstream>

#include "kernel/lexicon.h"
#include "textInput.h"
#include "readers.h"
#include "reader_support.h"

using namespace UKernel;

using readertest::CoutCapture;

namespace {

struct Loaded {
  std::string printed;  // the lexicon's printed form afterwards
  std::string out;
  std::vector<std::string> errors;
  std::string escaped;
};

Loaded load(const std::string& text, bool debug = false) {
  Lexicon lexicon(Symbol("ENG"));
  Loaded r;
  ReaderSupport::TextInput in(text);
  readertest::CerrCapture err;
  CoutCapture out;
  r.escaped = ReaderSupport::readLexicon(in, &lexicon, debug).lexicalError;
  r.out = out.text();
  r.errors = readertest::splitLines(err.text());
  std::ostringstream p;
  p << lexicon;
  r.printed = p.str();
  return r;
}

}  // namespace

TEST(LexiconReader, Entries) {
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"(dog ((cat n) (num sg)))", "(DOG ((CAT N) (NUM SG)))"},
      {"(\"Dog\" ((cat n) (num sg)))", "(Dog ((CAT N) (NUM SG)))"},
      {"(x ((cat c) (f (*or* a b a))))", "(X ((CAT C) (F (*OR* A B))))"},
      {"(x ((cat c) (f (*or* a))))", "(X ((CAT C) (F A)))"},
      {"(x ((cat c) (f (*not* a))))", "(X ((CAT C) (F (*NOT* A))))"},
      {"(dog ((cat n) (cat v)))", "(DOG ((CAT N) (CAT V)))"},
      {"(x ((cat c) (f \"a b\")))", "(X ((CAT C) (F \"a b\")))"},
      {"(x ((cat c) (f \"a\\\"b\")))", "(X ((CAT C) (F a\\\"b)))"},
      {"(x ((cat c) (f A=B)))", ""},
      {"(x ((cat c) (num sg) (num pl)))", "(X ((CAT C) (NUM PL)))"},
      {"(x ((cat c) (agr ((num sg))) (agr ((pers 3)))))",
       "(X ((CAT C) (AGR ((NUM SG) (PERS 3)))))"},
      {"; a comment\n(x ((cat c) (f *ORX)))", "(X ((CAT C) (F *ORX)))"},
      // two entries of one word and category stay in file order
      {"(dog ((cat n) (n 1))) (dog ((cat n) (n 2)))",
       "(DOG ((CAT N) (N 1)))\n(DOG ((CAT N) (N 2)))"},
  };
  for (const Case& c : cases) {
    Loaded r = load(c.text);
    if (*c.printed) {
      EXPECT_EQ(r.printed, c.printed) << c.text;
      EXPECT_TRUE(r.errors.empty()) << c.text;
    } else {
      EXPECT_FALSE(r.errors.empty()) << c.text;  // A=B is two words
    }
  }
}

TEST(LexiconReader, ErrorsKeepWhatWasRead) {
  Loaded empty = load("");
  EXPECT_EQ(empty.printed, "");
  EXPECT_EQ(empty.errors,
            (std::vector<std::string>{"line 1:1: unexpected end of file"}));
  // An entry without a pair besides its category is stored empty.
  Loaded bare = load("(dog ((cat n))) (cat ((cat n) (a b)))");
  // Words print in symbol order: CAT is a keyword, interned first.
  EXPECT_EQ(bare.printed, "(CAT ((CAT N) (A B)))\n(DOG ((CAT N) ))");
  // A lexical error ends the reading; the entries before it stay.
  Loaded lex = load("(a ((cat n) (f v)))\n(b ((cat n) (f #)))");
  EXPECT_EQ(lex.printed, "(A ((CAT N) (F V)))\n(B ((CAT N) ))");
  EXPECT_EQ(lex.escaped, "line 2:16: unexpected char: '#'");
  Loaded comment = load("(a ((cat n) (f v))) ; no line end");
  EXPECT_EQ(comment.printed, "(A ((CAT N) (F V)))");
  EXPECT_FALSE(comment.escaped.empty());
}

// A pair whose feature could not be read stores no value read directly as
// its own: it would land at the path of the pairs around it and replace
// what stands there. The pairs nested in it are stored at their paths.
TEST(LexiconReader, PairWithoutAFeature) {
  struct Case {
    const char* text;
    const char* printed;
    std::vector<std::string> errors;
  } cases[] = {
      {"(dog ((cat n) (agr ((num sg) (*or* x)))))",
       "(DOG ((CAT N) (AGR ((NUM SG)))))",
       {"line 1:31: expecting TOKEN, found '*or*'"}},
      {"(cow ((cat n) (stem ((a b))) (*or* y)))",
       "(COW ((CAT N) (STEM ((A B)))))",
       {"line 1:31: expecting TOKEN, found '*or*'"}},
      {"(x ((cat c) (f ((g a) (((*or* b c))))))",
       "(X ((CAT C) (F ((G A)))))",
       {"line 1:24: expecting TOKEN, found '('"}},
      // Pairs nested in it read features of their own: they are stored.
      {"(x ((cat c) (f ((g a) ((((h b)))))))",
       "(X ((CAT C) (F ((G A) (H B)))))",
       {"line 1:24: expecting TOKEN, found '('"}},
      {"(cow ((cat n) (*or* ((num pl) (pers 3))) (case acc)))",
       "(COW ((CAT N) (NUM PL) (PERS 3) (CASE ACC)))",
       {"line 1:16: expecting TOKEN, found '*or*'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Loaded r = load(c.text);
    EXPECT_EQ(r.printed, c.printed);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.escaped, "");
  }
}

// Reads without capturing the standard streams.
void loadPlain(const std::string& text) {
  Lexicon lexicon(Symbol("ENG"));
  ReaderSupport::TextInput in(text);
  ReaderSupport::readLexicon(in, &lexicon, false);
}

TEST(LexiconReaderDeathTest, FirstPairMustBeTheCategory) {
  EXPECT_EXIT(loadPlain("(a ((cat n) (f v))) (b ((\"cat\" n) (f v)))"),
              ::testing::ExitedWithCode(1), "^Expecting CAT, found cat\n$");
  EXPECT_EXIT(loadPlain("(b ((kat n) (f v)))"), ::testing::ExitedWithCode(1),
              "^Expecting CAT, found KAT\n$");
}

TEST(LexiconReader, DebugOutput) {
  Loaded r = load("(dog ((cat n) (agr ((num sg))) (case (*or* nom acc))))\n"
                  "(dog ((cat n) (def (*not* yes))))",
                  true);
  EXPECT_EQ(r.out,
            "Reading new lexicon entry\n"
            "Adding lex entry with head DOG and CAT N\n"
            "Stacking Feature AGR\n"
            "Stacking Feature NUM\n"
            "Clearing path\n"
            "Pushing back AGR\n"
            "Pushing back NUM\n"
            "Adding Value SG\n"
            "\n"
            "Stacking Feature CASE\n"
            "In OR group\n"
            "Adding NOM to OR group\n"
            "Adding ACC to OR group\n"
            "Clearing path\n"
            "Pushing back CASE i 0 of 1\n"
            "Adding OR Value \n"
            "\n"
            "Just added \n"
            "RESULT: ((AGR\n"
            "          ((NUM SG)))\n"
            "         (CASE (*OR* NOM ACC))\n"
            "         (SEM-VALUE DOG)\n"
            "         (CAT N)\n"
            "         (LEX-ID ENG))\n"
            "\n"
            "Reading new lexicon entry\n"
            "Adding lex entry with head DOG and CAT N\n"
            "Stacking Feature DEF\n"
            "Clearing path\n"
            "Pushing back DEF i 0 of 1\n"
            "Just added \n"
            "RESULT: ((AGR\n"
            "          ((NUM SG)))\n"
            "         (CASE (*OR* NOM ACC))\n"
            "         (SEM-VALUE DOG)\n"
            "         (CAT N)\n"
            "         (LEX-ID ENG))\n"
            "\n"
            "(DOG ((CAT N) (AGR ((NUM SG))) (CASE (*OR* NOM ACC))))\n"
            "(DOG ((CAT N) (DEF (*NOT* YES))))\n");
}
