// Syntax-error reporting and recovery of the three reader parsers: the
// messages the runtime writes on standard error, and where reading goes on.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ios>
#include <system_error>
#include <istream>
#include <string>
#include <vector>

#include "piece_buf.h"
#include "reader_support.h"

using readertest::Parsed;

namespace {

struct ParseCase {
  std::string input;
  std::vector<std::string> errors;  // whole lines on standard error
};

// Every case reads to the end of its input, leaves the nesting counter at
// zero and lets nothing escape from the start rule.
void checkCases(const std::vector<ParseCase>& cases,
                Parsed (*parse)(const std::string&)) {
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("input: \"" + c.input + "\"");
    const Parsed got = parse(c.input);
    EXPECT_EQ(got.errors, c.errors);
    EXPECT_EQ(got.escaped, "");
    EXPECT_TRUE(got.atEnd);
    EXPECT_EQ(got.nesting, 0);
  }
}

// The grammar reader adds what it reads to a grammar: each input gets a
// fresh one.
void checkGrammar(const std::vector<ParseCase>& cases) {
  checkCases(cases, readertest::parseGrammar);
}

void checkFStruct(const std::vector<ParseCase>& cases) {
  checkCases(cases, readertest::parseFStructs);
}

void checkLexicon(const std::vector<ParseCase>& cases) {
  checkCases(cases, readertest::parseLexicon);
}

}  // namespace

// ---------------------------------------------------------------------------
// Grammar files.

TEST(GrammarParser, WellFormedFilesReadWithoutErrors) {
  checkGrammar({
      {"(<S> ==> (<NP> <VP>))\n"
       "(<W> --> (un \"Do\" %)) (<W> <--> (a)) (<W> <==> (b) ())\n"
       "(<NP> ==> (<DET> <N>) (((x1 num) = (x2 num)) ((x0 head) = x2)))\n",
       {}},
      // Every kind of right side.
      {"(<S> ==> (a) ("
       "((x1 case) = *defined*) (x1 = *undefined*) (x1 = *remove*)"
       " (x1 = *number*) (x1 = *integer*) (x1 = *positive*)"
       " (x1 = *not-number*) (x1 = *not-integer*) (x1 = *not-positive*)"
       " ((x0 subj) <= '((num sg) (agr ((per 3)))))"
       " (x2 <= (get-lex (x0 pred) n :lex-id en :check '((cat n) (agr num sg))"
       " :ambiguity t :check (x1 a)))"
       " (x2 <= (get-lex-fs w '((cat n))))"
       " ((x1 num) = sg) ((x1 num) =c' (*or* sg <np>))"
       " (x1 =i (*not* pl)) (x1 = (*multiple* a b))"
       " (x0 == x1) ((x0 a) < (x1 b c)) (x0 =t a) (x0 =t' a)"
       " (x0 =i' a) (x0 =c a)))",
       {}},
      // Groups: *OR*, *EOR*, *CASE*, nested, and a single equation whose
      // left path is parenthesised.
      {"(<S> ==> (a) (*or* ((x1 num) = sg) (((x1 num) = pl) ((x2 def) = yes))))"
       "(<S> ==> (a) (*case* (x0 tense) (past ((x1 form) = ed))"
       " (pres ((x1 form) = s))))"
       "(<S> ==> (a) (*eor* (*or* (x1 = x2) (x1 = x3)) (x1 = x4)))"
       "(<S> ==> (a) ((x1 num) = sg))"
       "(<S> ==> (a) (((x1 num) = sg)))",
       {}},
      {"; a comment\n(<S> ==> (a) (x0 = x1)) #| another |#", {}},
  });
}

TEST(GrammarParser, RuleStartCheck) {
  checkGrammar({
      // An empty right-hand side does not begin a rule: reported at the
      // rule's "(", skipped to the next "(", reported again there; the
      // next rule is read.
      {"(<S> ==> ())\n(<T> ==> (b))",
       {"line 1:1: unexpected token: (", "line 1:10: unexpected token: ("}},
      // Skipping stops at the "(" of the right-hand side, which does not
      // begin a rule either.
      {"(a ==> (b)) (<T> ==> (b))",
       {"line 1:1: unexpected token: (", "line 1:8: unexpected token: ("}},
      {"(<S> (b)) (<T> ==> (b))",
       {"line 1:1: unexpected token: (", "line 1:6: unexpected token: ("}},
      {"(<S> ==> b) (<T> ==> (b))", {"line 1:1: unexpected token: ("}},
  });
}

TEST(GrammarParser, FileLevelErrors) {
  checkGrammar({
      {"", {"line 1:1: unexpected end of file"}},
      {")", {"line 1:1: unexpected token: )"}},
      {"a (<S> ==> (b))", {"line 1:1: unexpected token: A"}},
      // A stray ")" after a rule ends the rule loop; the rest is skipped.
      {"(<S> ==> (a)) ) (<T> ==> (b))",
       {"line 1:15: expecting EOF, found ')'"}},
  });
}

TEST(GrammarParser, ErrorsInsideRules) {
  checkGrammar({
      // Two equations not enclosed in one group: the rule keeps the
      // first, the rest of the rule is skipped, the next rule is read.
      {"(<S> ==> (a) (x0 = x1) (x0 = x2)) (<T> ==> (b))",
       {"line 1:24: expecting RPAREN, found '('"}},
      // A register among the right-hand items: production recovers at the
      // next parenthesis.
      {"(<S> ==> (a x1)) (<T> ==> (b))",
       {"line 1:13: expecting RPAREN, found '1'",
        "line 1:16: expecting EOF, found ')'"}},
      // A nested value in a quoted f-structure needs its own parentheses.
      {"(<S> ==> (a) ((x0 subj) <= '((agr (num sg)))))",
       {"line 1:36: unexpected token: NUM",
        "line 1:46: expecting EOF, found ')'"}},
      // A register path in a call needs a feature.
      {"(<S> ==> (a) (x2 <= (get-lex word (x1))))",
       {"line 1:38: unexpected token: )",
        "line 1:41: expecting EOF, found ')'"}},
      // A right side that fits no form is skipped to its ")".
      {"(<S> ==> (a) (x1 = a b)) (<T> ==> (b))",
       {"line 1:20: unexpected token: A"}},
      // A group without alternatives or branches: reported at its ")",
      // which its recovery consumes; the rule's ")" then closes the rule
      // and the next rule is read.
      {"(<S> ==> (a) (*or*)) (<T> ==> (b))",
       {"line 1:19: unexpected token: )"}},
      {"(<S> ==> (a) (*case* x0)) (<T> ==> (b))",
       {"line 1:24: unexpected token: )"}},
      // The file ends inside a rule.
      {"(<S> ==> (a)", {"line 1:13: unexpected end of file"}},
      // The equation is complete before the file ends, and is kept; the
      // rule's ")" is missing.
      {"(<S> ==> (a) (x0 = x1)", {"line 1:23: expecting RPAREN, found ''"}},
  });
}

// The lexer hands out again the token objects nothing refers to any more;
// a token met after many others, the end of input included, carries only
// its own type, text and place.
TEST(GrammarParser, LateTokensCarryNothingOfEarlierOnes) {
  std::string rules;
  for (int i = 0; i < 200; ++i) rules += "(<R" + std::to_string(i) + "> ==> (word" + std::to_string(i) + "))\n";
  checkGrammar({
      {rules + "(<S> ==> (a) (x0 = x1)", {"line 201:23: expecting RPAREN, found ''"}},
      {rules + "(<S> ==> (a) (x0 = x1) q)", {"line 201:24: expecting RPAREN, found 'Q'"}},
  });
  std::string fs;
  for (int i = 0; i < 200; ++i) fs += "((a" + std::to_string(i) + " b))\n";
  checkFStruct({
      {fs + "((a b)", {"line 201:7: expecting RPAREN, found ''"}},
  });
}

TEST(GrammarParser, LexicalErrorEscapesTheStartRule) {
  const Parsed got = readertest::parseGrammar("(<S> ==> ())\n(<T> ==> (b |))");
  EXPECT_EQ(got.errors, (std::vector<std::string>{
                            "line 1:1: unexpected token: (",
                            "line 1:10: unexpected token: ("}));
  EXPECT_EQ(got.escaped, "line 2:13: unexpected char: '|'");
  EXPECT_EQ(got.nesting, 0);
}

// ---------------------------------------------------------------------------
// F-structures.

TEST(FStructParser, SyntaxErrorsAndRecovery) {
  checkFStruct({
      {"((CAT S) (SUBJ ((NUM SG) (PERS 3))) (ADJS (*MULTIPLE* ((PRED OLD))"
       " ((PRED BIG)))) (F (*or* a ((g b)) (*multiple* ((h c))))))\n((A B))",
       {}},
      {"", {"line 1:1: unexpected end of file"}},
      {")", {"line 1:1: unexpected token: )"}},
      // The pair's missing ")" and then the missing end of input.
      {"((F A B))",
       {"line 1:7: expecting RPAREN, found 'B'",
        "line 1:9: expecting EOF, found ')'"}},
      {"((F (*OR*)))", {"line 1:10: unexpected token: )"}},
      // A nested f-structure needs its own parentheses around its pairs.
      {"((F (G A)))",
       {"line 1:5: unexpected token: (",
        "line 1:6: expecting RPAREN, found 'G'",
        "line 1:10: expecting EOF, found ')'"}},
      {"((A (*MULTIPLE*))) ((B C))", {"line 1:16: unexpected token: )"}},
      // The skipped feature leaves "((A B))" to be read as the pair's
      // nested value; the two ")" then missing are reported at the end.
      {"(()) ((A B))",
       {"line 1:3: expecting TOKEN, found ')'",
        "line 1:13: expecting RPAREN, found ''",
        "line 1:13: expecting RPAREN, found ''"}},
  });
}

TEST(FStructParser, LexicalErrorEscapesTheStartRule) {
  const Parsed got = readertest::parseFStructs("((A B)) ((C %))");
  EXPECT_EQ(got.errors, (std::vector<std::string>{}));
  EXPECT_EQ(got.escaped, "line 1:13: unexpected char: '%'");
  EXPECT_EQ(got.nesting, 0);
}

// ---------------------------------------------------------------------------
// Lexicons.

TEST(LexiconParser, SyntaxErrorsAndRecovery) {
  checkLexicon({
      {"(dog ((cat n) (num sg) (agr ((pers 3))) (case (*or* nom acc))"
       " (def (*not* yes))))\n(\"Dog\" ((cat n) (f \"a b\")))",
       {}},
      {"", {"line 1:1: unexpected end of file"}},
      // An entry needs a pair besides the category pair; its closing
      // parentheses are skipped up to the next "(".
      {"(dog ((cat n))) (cat ((cat n) (a b)))",
       {"line 1:14: unexpected token: )"}},
      // Groups hold words only; *NOT* holds exactly one.
      {"(x ((cat c) (f (*or* a (g b)))))",
       {"line 1:24: expecting RPAREN, found '('",
        "line 1:31: expecting EOF, found ')'"}},
      {"(x ((cat c) (f (*not* a b))))",
       {"line 1:25: expecting RPAREN, found 'B'",
        "line 1:29: expecting EOF, found ')'"}},
      // An escape or a keyword where a word belongs.
      {"(x ((cat c) (f \\\")))", {"line 1:16: unexpected token: \\\""}},
      {"(x ((cat c) (*or* a)))", {"line 1:14: expecting TOKEN, found '*or*'"}},
      // A stray ")" between entries ends the entry loop.
      {"(a ((cat n) (f v))) ) (b ((cat n) (f v)))",
       {"line 1:21: expecting EOF, found ')'"}},
  });
}

TEST(LexiconParser, LexicalErrorEscapesTheStartRule) {
  const Parsed got =
      readertest::parseLexicon("(a ((cat n) (f v)))\n(b ((cat n) (f #)))");
  EXPECT_EQ(got.errors, (std::vector<std::string>{}));
  EXPECT_EQ(got.escaped, "line 2:16: unexpected char: '#'");
  EXPECT_EQ(got.nesting, 0);
}

// ---------------------------------------------------------------------------
// All three readers.

// A syntax error after which only the end of the input may follow ends
// the reading there: nothing after it is read, so a reader of a pipe
// whose writer stays open goes on at once, and a lexical error further on
// is never met. The input here is handed out a byte at a time, and then
// would make its reader wait for ever.
TEST(Readers, ReadingEndsWhereOnlyTheEndOfInputMayFollow) {
  using readertest::PieceBuf;
  struct Case {
    const char* what;
    // The text up to the stray ")" and the blank after it, then the rest,
    // which stands for what a writer might still send.
    std::string sent, rest;
    std::vector<std::string> errors;
    std::function<ReaderSupport::Reading(antlr::InputBuffer&)> read;
  };
  const Case cases[] = {
      {"f-structures", "((a b))\n) ", "((c %))", {"line 2:1: expecting EOF, found ')'"},
       [](antlr::InputBuffer& in) {
         return ReaderSupport::readFStructures(in, ReaderSupport::Generation());
       }},
      {"f-structures, a pair missing its parenthesis", "((f a b)) ", "((c %))",
       {"line 1:7: expecting RPAREN, found 'B'", "line 1:9: expecting EOF, found ')'"},
       [](antlr::InputBuffer& in) {
         return ReaderSupport::readFStructures(in, ReaderSupport::Generation());
       }},
      {"a lexicon", "(a ((cat n) (f v))) ) ", "(b ((cat n) (f #)))",
       {"line 1:21: expecting EOF, found ')'"},
       [](antlr::InputBuffer& in) { return ReaderSupport::readLexicon(in, nullptr, false); }},
      {"a grammar", "(<S> ==> (a)) ) ", "(<T> ==> (b) |)",
       {"line 1:15: expecting EOF, found ')'"},
       [](antlr::InputBuffer& in) {
         UKernel::Grammar grammar;
         return ReaderSupport::readGrammar(in, grammar, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PieceBuf pipe(c.sent, 1, PieceBuf::kNothing);
    std::istream in(&pipe);
    ReaderSupport::TextInput input(in);
    readertest::CerrCapture capture;
    const ReaderSupport::Reading r = c.read(input);
    EXPECT_EQ(readertest::splitLines(capture.text()), c.errors);
    EXPECT_EQ(pipe.readsPastEnd(), 0);
    EXPECT_EQ(r.lexicalError, "");
    EXPECT_TRUE(r.atEnd);
    EXPECT_EQ(r.nesting, 0);
    EXPECT_EQ(static_cast<std::size_t>(r.errors), c.errors.size());
    // From a file: the same errors, and the lexical error after them is
    // never reached.
    const Parsed file = readertest::parseWith(c.sent + c.rest, c.read);
    EXPECT_EQ(file.errors, c.errors);
    EXPECT_EQ(file.escaped, "");
  }
}

namespace {

// A stream buffer that hands out its text, then fails as a file does when
// a read returns an error.
class FailingFile : public std::streambuf {
 public:
  FailingFile(std::string text, int reason) : text_(std::move(text)), reason_(reason) {
    setg(&text_[0], &text_[0], &text_[0] + text_.size());
  }

 protected:
  int_type underflow() override {
    throw std::ios_base::failure("read", std::error_code(reason_, std::generic_category()));
  }

 private:
  std::string text_;
  int reason_;
};

}  // namespace

// A read that fails ends the reading where it failed, with its reason:
// what was read before stays, errors met before are written and counted,
// and the end of the input the failure leads to is no syntax error.
TEST(Readers, AFailedReadEndsTheReading) {
  struct Case {
    const char* what;
    std::string text;  // what is read before the failure
    std::vector<std::string> errors;
    std::function<ReaderSupport::Reading(antlr::InputBuffer&)> read;
  };
  std::size_t rulesKept = 0;
  const Case cases[] = {
      {"a grammar", "(<S> ==> (a) (*or*))\n(<T> ==> (b))\n(<U> ==> (c",
       {"line 1:19: unexpected token: )"},
       [&](antlr::InputBuffer& in) {
         UKernel::Grammar grammar;
         const ReaderSupport::Reading r = ReaderSupport::readGrammar(in, grammar, false);
         rulesKept = grammar.rules.size();
         return r;
       }},
      {"a lexicon", "(a ((cat n) (x y) ()))\n(b ((cat n)))\n(c ((cat",
       {"line 1:20: expecting TOKEN, found ')'", "line 2:1: unexpected token: ("},
       [](antlr::InputBuffer& in) { return ReaderSupport::readLexicon(in, nullptr, false); }},
      {"f-structures", "((a ((b c) (*or* x))))\n((d e))\n((f",
       {"line 1:13: expecting TOKEN, found '*or*'"},
       [](antlr::InputBuffer& in) {
         return ReaderSupport::readFStructures(in, ReaderSupport::Generation());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailingFile file(c.text, EBADF);
    std::istream in(&file);
    ReaderSupport::TextInput input(in);
    readertest::CerrCapture capture;
    const ReaderSupport::Reading r = c.read(input);
    EXPECT_EQ(readertest::splitLines(capture.text()), c.errors);
    EXPECT_EQ(r.readFailure, EBADF);
    EXPECT_EQ(r.lexicalError, "");
    EXPECT_EQ(static_cast<std::size_t>(r.errors), c.errors.size());
    if (c.what == std::string("a grammar")) {
      // S and T stay; the unfinished U is not added.
      EXPECT_EQ(rulesKept, 2u);
    }
    // Read whole, the same text ends in syntax errors at its end.
    const Parsed whole = readertest::parseWith(c.text, c.read);
    ASSERT_GT(whole.errors.size(), c.errors.size());
    EXPECT_EQ(whole.errors.front(), c.errors.front());
  }
}
