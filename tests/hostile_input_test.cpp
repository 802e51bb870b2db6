// Hostile input: what the three readers, the generator behind the
// f-structure reader and initialisation files must survive. Unbalanced and
// deeply nested parentheses, huge words, bytes 0 and 128-255, unterminated
// quotes and comments, register numbers at and beyond 32 bits, equations
// naming registers far beyond a rule's items, a bare word where an
// f-structure belongs, recursion without end; and the inputs that once
// took seconds to read or to trace (a group value of 20000 words, the fs
// trace of a derivation 300 levels deep). Each case states what is built
// or generated and every message written.
#include <gtest/gtest.h>

#include <antlr/ANTLRException.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tavrin.h"
#include "kernel/grammar.h"
#include "kernel/lexicon.h"
#include "reader_support.h"

using readertest::CerrCapture;
using readertest::CoutCapture;
using readertest::splitLines;

namespace {

// A string literal with the bytes 0 it holds.
template <std::size_t N>
std::string bytes(const char (&s)[N]) {
  // std::string(s, N - 1) copies exactly N - 1 bytes, so only the literal's terminating 0 is
  // dropped and any embedded 0 bytes survive. For example, bytes("a\0b") has N = 4 and gives the
  // three bytes a, 0, b.
  return std::string(s, N - 1);
}

// Concatenates n copies of s. Any n of zero or less gives the empty string; chain and the
// initialisation cases rely on this.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// "(*OR* W0 W1 ... W9999 W0 W1 ... W9999)": every word twice.
std::string words20000() {
  std::string s;
  // i % 10000 makes the second half repeat the first: i = 10000 yields W0 again. The result is
  // 20000 words with 10000 distinct ones. Each word carries its own leading space, so the text can
  // follow "(*or*" directly.
  for (int i = 0; i < 20000; ++i) s += " W" + std::to_string(i % 10000);
  return s;
}

// The first 10000 of them, once each, as compaction leaves them.
std::string words10000() {
  std::string s;
  // This is what the printed store is expected to hold: each duplicate dropped and the first
  // appearances kept in their original order, W0 to W9999.
  for (int i = 0; i < 10000; ++i) s += " W" + std::to_string(i);
  return s;
}

// What one reading left: the lines on standard error (the text of an
// exception that ended the reading last, as the application writes it),
// and the store in its printed form.
struct Outcome {
  std::vector<std::string> errors;
  std::string printed;
  // The size of the grammar's register table, filled only by readGrammar. It stays 0 for lexicon
  // readings.
  unsigned registers = 0;
};

// Runs one reader over text with both standard streams captured. Whatever goes to standard output
// is captured and never checked; standard error becomes the returned lines.
template <class Read>
std::vector<std::string> readAll(const std::string& text, Read read) {
  ReaderSupport::TextInput in(text);
  CerrCapture err;
  CoutCapture out;
  const ReaderSupport::Reading r = read(in);
  // The lexical error carried in the Reading is written while the capture is still active and
  // after the reader's own messages. It therefore always comes last among the returned lines.
  if (!r.lexicalError.empty()) std::cerr << r.lexicalError << std::endl;
  // err.text() is read before the captures are destroyed at the end of this function.
  return splitLines(err.text());
}

Outcome readGrammar(const std::string& text) {
  UKernel::Lexicons lexicons;
  // The grammar keeps a pointer to lexicons, so lexicons is declared first and outlives it.
  UKernel::Grammar grammar(&lexicons);
  Outcome o;
  o.errors = readAll(text, [&grammar](antlr::InputBuffer& in) {
    return ReaderSupport::readGrammar(in, grammar, false);
  });
  std::ostringstream printed;
  // The printed form through operator<< is compared character for character with the expected
  // text. That is why expectations show upper-cased words and exact line breaks.
  printed << grammar;
  o.printed = printed.str();
  // For a rule with one item and no higher register this is 2 (x0 and x1). A rule naming x44 gives
  // 45, and one whose highest accepted register is x65535 gives 65536.
  o.registers = grammar.registers.size();
  return o;
}

Outcome readLexicon(const std::string& text) {
  // The lexicon is named ENG, like the lexicon the application loads in the Generation fixture.
  UKernel::Lexicon lexicon(UKernel::Symbol("ENG"));
  Outcome o;
  o.errors = readAll(text, [&lexicon](antlr::InputBuffer& in) {
    return ReaderSupport::readLexicon(in, &lexicon, false);
  });
  std::ostringstream printed;
  printed << lexicon;
  o.printed = printed.str();
  return o;
}

// One row of a reader test: a label for SCOPED_TRACE, the input, every expected error line in
// order, the expected printed store, and the expected register count.
struct ReaderCase {
  const char* what;
  std::string input;
  std::vector<std::string> errors;
  std::string printed;
  unsigned registers;  // grammars only
};

}  // namespace

TEST(HostileInput, GrammarReader) {
  // The printed form of the single rule that survives when a later error ends the reading, as in
  // the byte-0 case where rules T and U are lost.
  const std::string rule = "(<S> ==> (A)\n  ())";
  // Worked example for the 32-bit case: x0000000000000000000000000001 reads as register 1 and
  // prints as X1, while every number above 65535 gets one message at its column and its equation
  // is dropped. Quoted words keep their case; unquoted ASCII letters are upper-cased.
  const ReaderCase cases[] = {
      {"unbalanced parentheses",
       "(<S> ==> (a) ((x0 = x1)\n(<T> ==> (b)))))) ((((\n",
       {"line 2:1: unexpected token: (", "line 2:10: unexpected token: (",
        "line 2:14: expecting EOF, found ')'"},
       "(<S> ==> (A)\n  ((X0 = X1)))", 2},
      {"byte 0", bytes("(<S> ==> (a))\n(<T> ==> (b\0c))\n(<U> ==> (d))\n"),
       {"line 2:12: unexpected char: 0x00"}, rule, 2},
      {"bytes 128 to 255 in words",
       "(<S> ==> (\x80\xff\xe9t\xe9 \"\xc3\xa9\") ((x0 \xe9) = \xff))\n", {},
       "(<S> ==> (\x80\xff\xe9T\xe9 \xc3\xa9)\n  (((X0 \xe9) = \xff)))", 3},
      {"unterminated quote", "(<S> ==> (a))\n(<T> ==> (\"open))\n",
       {"line 2:19: expecting ''\"'', found 'EOF'"}, rule, 2},
      {"unterminated block comment", "(<S> ==> (a))\n#| open (<T> ==> (b))\n",
       {"line 3:1: expecting ''|'', found 'EOF'"}, rule, 2},
      {"line comment without a line end", "(<S> ==> (a))\n; no line end",
       {"line 2:14: unexpected char: EOF"}, rule, 2},
      {"register numbers at and beyond 32 bits",
       "(<S> ==> (a) (((x4294967295 a) = x0) ((x0 b) = x4294967296)"
       " ((x65535 c) = x0) ((x65536 d) = x0)"
       " ((x0000000000000000000000000001 e) = x0)"
       " ((x99999999999999999999 f) = x0)))\n",
       {"line 1:17: register x4294967295 is out of range (the highest is x65535);"
        " the equation naming it is not built",
        "line 1:48: register x4294967296 is out of range (the highest is x65535);"
        " the equation naming it is not built",
        "line 1:81: register x65536 is out of range (the highest is x65535);"
        " the equation naming it is not built",
        "line 1:140: register x99999999999999999999 is out of range (the highest"
        " is x65535); the equation naming it is not built"},
       "(<S> ==> (A)\n  (((X65535 C) = X0)\n   ((X1 E) = X0)))", 65536},
      {"register numbers beyond 32 bits in calls and *CASE* groups",
       "(<S> ==> (a) ((x1 <= (get-lex (x4294967296 pred) n))"
       " (*case* x4294967296 (v (x0 = x1)))"
       " ((x2 a) <= (get-lex w n :check (x65536 c)))"
       " ((x3 a) <= (get-lex (x65535 pred) n :lex-id (x7 l)))))\n",
       {"line 1:32: register x4294967296 is out of range (the highest is x65535);"
        " the equation naming it is not built",
        "line 1:62: register x4294967296 is out of range (the highest is x65535);"
        " the equation naming it is not built",
        "line 1:121: register x65536 is out of range (the highest is x65535);"
        " the equation naming it is not built"},
       "(<S> ==> (A)\n  (((X3 A) <= (GET-LEX (X65535 PRED) 'N :LEX-ID (X7 L)))))",
       65536},
      {"registers far beyond the rule's items",
       "(<S> ==> (a) (((x40 a) = (x0 a)) (x1 = x44)))\n", {},
       "(<S> ==> (A)\n  (((X40 A) = (X0 A))\n   (X1 = X44)))", 45},
      {"huge words",
       "(<" + std::string(70000, 'n') + "> ==> (" + std::string(70000, 'w') + "))\n",
       {},
       "(<" + std::string(70000, 'N') + "> ==> (" + std::string(70000, 'W') +
           ")\n  ())",
       2},
      {"a group value of 20000 words",
       "(<S> ==> (a) ((x0 a) = (*or*" + words20000() + ")))\n", {},
       "(<S> ==> (A)\n  (((X0 A) = (*OR*" + words10000() + "))))", 2},
  };
  // Each case reads into a fresh grammar built by readGrammar, so no case sees another's rules or
  // registers.
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome got = readGrammar(c.input);
    EXPECT_EQ(got.errors, c.errors);
    EXPECT_EQ(got.printed, c.printed);
    EXPECT_EQ(got.registers, c.registers);
  }
}

// Same table shape as the grammar test; the registers field is 0 throughout and is not compared
// here.
TEST(HostileInput, LexiconReader) {
  const ReaderCase cases[] = {
      {"unbalanced parentheses",
       "(dog ((cat n) (stem dog)\n(bird ((cat n)))))) ((((\n",
       {"line 2:19: expecting EOF, found ')'"},
       "(DOG ((CAT N) (STEM DOG) (BIRD ((CAT N)))))", 0},
      {"byte 0", bytes("(dog ((cat n) (a b)))\n(b\0rd ((cat n) (a b)))\n"),
       {"line 2:3: unexpected char: 0x00"}, "(DOG ((CAT N) (A B)))", 0},
      {"bytes 128 to 255 in words",
       "(\x80\xff ((cat \xe9t\xe9) (stem \"\xc3\xa9\")))\n", {},
       "(\x80\xff ((CAT \xe9T\xe9) (STEM \xc3\xa9)))", 0},
      {"unterminated quote", "(dog ((cat n) (a b)))\n(bird ((cat n) (stem \"open)))\n",
       {"line 2:31: expecting ''\"'', found 'EOF'"},
       "(DOG ((CAT N) (A B)))\n(BIRD ((CAT N) ))", 0},
      {"line comment without a line end", "(dog ((cat n) (a b)))\n; no line end",
       {"line 2:14: unexpected char: EOF"}, "(DOG ((CAT N) (A B)))", 0},
      {"an escape outside a quoted word", "(dog ((cat n) (a \\\")))\n",
       {"line 1:18: unexpected token: \\\""}, "(DOG ((CAT N) ))", 0},
      {"huge words",
       "(" + std::string(70000, 'w') + " ((cat n) (stem " + std::string(70000, 's') +
           ")))\n",
       {},
       "(" + std::string(70000, 'W') + " ((CAT N) (STEM " +
           std::string(70000, 'S') + ")))",
       0},
      {"a group value of 20000 words",
       "(dog ((cat n) (a (*or*" + words20000() + "))))\n", {},
       "(DOG ((CAT N) (A (*OR*" + words10000() + "))))", 0},
  };
  // Each case gets a new lexicon from readLexicon, and only errors and printed form are checked.
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome got = readLexicon(c.input);
    EXPECT_EQ(got.errors, c.errors);
    EXPECT_EQ(got.printed, c.printed);
  }
}

// A file of nothing but "(": every reader reports and skips its way to the
// end of the input.
TEST(HostileInput, OpeningParenthesesOnly) {
  // Both readers must reach the end of 100000 opening parentheses without stopping early.
  const std::string input(100000, '(');
  std::vector<std::string> e = readGrammar(input).errors;
  // ASSERT rather than EXPECT, so front() and back() are never called on an empty or short vector.
  ASSERT_EQ(e.size(), 100000u);
  EXPECT_EQ(e.front(), "line 1:1: unexpected token: (");
  EXPECT_EQ(e.back(), "line 1:100000: unexpected token: (");

  // The lexicon reader reports one error for every two characters, starting at column 2: 50000
  // messages against the grammar reader's 100000.
  e = readLexicon(input).errors;
  ASSERT_EQ(e.size(), 50000u);
  EXPECT_EQ(e.front(), "line 1:2: expecting TOKEN, found '('");
  EXPECT_EQ(e.back(), "line 1:100000: expecting TOKEN, found '('");
}

namespace {

// The application with tests/data/generation.gra and generation.lex (the
// lexicon of language ENG), generating as the interactive "generate"
// command does.
class Generation : public ::testing::Test {
 protected:
  // Built once and shared by every test of this fixture. Language and the ENG lexicon are set up
  // before loadLexiconFile names ENG, and the grammar is loaded after the lexicon. Loading
  // messages go into the discarded capture.
  static void SetUpTestSuite() {
    CoutCapture out;
    app_ = new Tavrin;
    app_->language = "ENG";
    app_->lexicons.addLexicon(UKernel::Symbol("ENG"));
    app_->loadLexiconFile(TAVRIN_TEST_DATA "/generation.lex", UKernel::Symbol("ENG"));
    app_->loadGrammarFile(TAVRIN_TEST_DATA "/generation.gra");
  }
  // Pairs with the new in SetUpTestSuite; app_ is reset so nothing sees a deleted object.
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

  struct Generated {
    std::vector<std::string> sentences;
    std::vector<std::string> errors;
  };

  // Generates from the f-structure text at the given trace level, "off" by default. Sentences come
  // back in order and standard-error lines are split. Trace output on standard output is captured
  // and not checked.
  static Generated generate(const std::string& text,
                            const std::string& tracing = "off") {
    Generated g;
    CerrCapture err;
    CoutCapture out;
    app_->generateFromFStructure(text, g.sentences, tracing);
    g.errors = splitLines(err.text());
    return g;
  }

  // Owned by the fixture between SetUpTestSuite and TearDownTestSuite.
  static Tavrin* app_;
};

Tavrin* Generation::app_ = nullptr;

struct GenerationCase {
  const char* what;
  std::string input;
  std::vector<std::string> sentences;
  std::vector<std::string> errors;
};

// Nests "a" inside levels - 1 pairs of (f ...). For example chain(3) gives "((f ((f a))))". Inside
// dogBarks, chain(255) reaches the depth of 256 named in its case.
std::string chain(int levels) {
  return repeat("((f ", levels - 1) + "a" + repeat("))", levels - 1);
}

// An f-structure that generates "the dog barks", with `extra` among the
// pairs of its subject.
std::string dogBarks(const std::string& extra) {
  // extra is placed last among the subject's pairs, so the plain case "(x y)" shows an unknown
  // pair does not stop "the dog barks".
  return "((kind s) (pred bark) (tense pres) (agr ((num sg)))"
         " (subj ((pred dog) (def yes) (agr ((num sg))) " +
         extra + ")))";
}

}  // namespace

TEST_F(Generation, HostileFStructures) {
  // When reading fails before any f-structure is complete, the errors end with "Nothing generated"
  // and no sentence is produced. A complete earlier f-structure still generates, as the
  // block-comment and unbalanced cases show.
  const GenerationCase cases[] = {
      {"the plain case", dogBarks("(x y)"), {"the dog barks"}, {}},
      {"a bare word", "dog\n", {}, {"line 1:1: unexpected token: DOG", "Nothing generated"}},
      {"recursion without end, stopped by the depth limit", "((kind loop))",
       {}, {"Nothing generated"}},
      {"a derivation 300 levels deep", "((kind grow))", {"grown"}, {}},
      {"registers far beyond the rule's items", "((kind far) (a 1) (b 2) (c 3))",
       {"far"}, {}},
      {"values nested as deep as the reader allows (256)",
       dogBarks("(deep " + chain(255) + ")"), {"the dog barks"}, {}},
      {"a huge word", "((word " + std::string(70000, 'a') + "))",
       {std::string(70000, 'A')}, {}},
      {"bytes 128 to 255", "((word \x80\xff\xe9))", {"\x80\xff\xe9"}, {}},
      {"byte 0", bytes("((word a\0b))\n((word c))\n"), {},
       {"line 1:9: unexpected char: 0x00", "Nothing generated"}},
      {"unterminated block comment", "((word a)) #| open ((word b))\n", {"A"},
       {"line 2:1: expecting ''|'', found 'EOF'"}},
      // The second pair has no feature and is dropped; the first one
      // generates.
      {"unbalanced parentheses", "((word a)\n((word b)))) ((((\n", {"A"},
       {"line 2:2: expecting TOKEN, found '('", "line 2:8: expecting RPAREN, found 'B'",
        "line 2:10: expecting EOF, found ')'"}},
  };
  // Every case goes through the same shared application, one after another.
  for (const GenerationCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Generated got = generate(c.input);
    EXPECT_EQ(got.sentences, c.sentences);
    EXPECT_EQ(got.errors, c.errors);
  }
}

// Every trace level over the deepest derivation: the f-structures printed
// at each of its 300 levels are indented by up to 600 columns.
TEST_F(Generation, TracedDeepDerivation) {
  // Each trace level must still yield "grown" and write nothing to standard error. The trace
  // itself goes to standard output, which generate captures without checking.
  for (const char* tracing : {"rule", "fs", "eq"}) {
    SCOPED_TRACE(tracing);
    const Generated got = generate("((kind grow))", tracing);
    EXPECT_EQ(got.sentences, std::vector<std::string>{"grown"});
    EXPECT_TRUE(got.errors.empty());
  }
}

namespace {

// Runs an initialisation file of the given text in a fresh application;
// returns its standard output and standard error.
struct InitRun {
  // What the application wrote to standard output; compared exactly, including every line end.
  std::string out;
  std::vector<std::string> errors;
  std::size_t rules = 0;
  std::string language;
  std::string tracing;
  std::string mode;
};

InitRun runInit(const std::string& text) {
  // The same file name serves every case; the trunc flag makes each run replace the previous text.
  const std::string file = ::testing::TempDir() + "hostile_input.ini";
  {
    // Binary mode writes bytes 0 and line ends unchanged. The enclosing block closes the stream so
    // the text is flushed before initFromFile opens the file.
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << text;
  }
  InitRun r;
  {
    CerrCapture err;
    CoutCapture out;
    // Declared after the captures, so it is destroyed first, while they are still active, and
    // anything it writes on destruction is captured too.
    Tavrin app;
    app.initFromFile(file);
    r.out = out.text();
    r.errors = splitLines(err.text());
    // Counts the rules the loaded grammars left in the application's grammar.
    r.rules = app.grammar->rules.size();
    r.language = app.language;
    r.tracing = app.tracing;
    r.mode = app.mode;
  }
  // Removed only after the application has been destroyed at the end of the block above.
  std::remove(file.c_str());
  return r;
}

}  // namespace

TEST(HostileInput, InitialisationFiles) {
  // Both paths have no extension; the application appends .lex or .gra, as the expected "Loading"
  // lines show.
  const std::string small = TAVRIN_TEST_DATA "/small";
  const std::string missing = TAVRIN_TEST_DATA "/no-such-file";
  struct Case {
    const char* what;
    std::string input;
    std::string out;
    std::vector<std::string> errors;
    std::size_t rules;
    std::string language, tracing, mode;
  } cases[] = {
      {"a keyword without its argument ends the file", "genlang ENG\nload",
       "Setting generation langauge to ENG\n", {}, 0, "ENG", "off", "fork"},
      {"files that do not exist", "loadlex " + missing + "\nload " + missing + "\n",
       "Loading " + missing + ".lex\nLoading " + missing + ".gra\n",
       {"Cannot open the lexicon file " + missing + ".lex: No such file or directory",
        "Cannot open the grammar file " + missing + ".gra: No such file or directory"},
       0,
       "", "off", "fork"},
      {"bytes 0 and 128 to 255", bytes("genlang \x80\xff\0\nmode x\0\ntracing \xe9"),
       bytes("Setting generation langauge to \x80\xff\0\n"), {}, 0,
       bytes("\x80\xff\0"), "off", "fork"},
      {"the same grammar loaded again and again",
       repeat("load " + small + "\n", 50) + "tracing fs\nmode plain\n",
       repeat("Loading " + small + ".gra\n", 50), {}, 100, "", "fs", "plain"},
  };
  // In the last case 50 loads leave 100 rules, two for each load, so rules accumulate rather than
  // replace. In the byte case, mode and tracing keep their defaults, fork and off, and nothing is
  // written to standard error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InitRun got = runInit(c.input);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.errors, c.errors);
    EXPECT_EQ(got.rules, c.rules);
    EXPECT_EQ(got.language, c.language);
    EXPECT_EQ(got.tracing, c.tracing);
    EXPECT_EQ(got.mode, c.mode);
  }
}
