// Token-level tests of the three reader lexers: types, texts, lines and
// columns of the tokens, and the text of lexical errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <streambuf>
#include <string>
#include <vector>

#include "FStructLexer.hpp"
#include "FStructParser.hpp"
#include "LexiconLexer.hpp"
#include "LexiconParser.hpp"
#include "TavrinLexer.hpp"
#include "TavrinParser.hpp"
#include "piece_buf.h"
#include "reader_support.h"

using readertest::Lexed;
using readertest::Tok;
using readertest::lexAll;

namespace {

struct LexCase {
  std::string input;
  std::vector<Tok> tokens;  // ends with EOF unless `error` is set
  std::string error;        // text of the lexical error, if any
};

template <class Lexer>
void checkCases(const std::vector<LexCase>& cases) {
  for (const LexCase& c : cases) {
    SCOPED_TRACE("input: \"" + c.input + "\"");
    const Lexed got = lexAll<Lexer>(c.input);
    EXPECT_EQ(got.tokens, c.tokens);
    EXPECT_EQ(got.error, c.error);
  }
}

// The token types of each reader under short names.
using T = TavrinParserTokenTypes;
using F = FStructParserTokenTypes;
using L = LexiconParserTokenTypes;

const int kEof = antlr::Token::EOF_TYPE;

}  // namespace

// ---------------------------------------------------------------------------
// Vocabularies: token numbering and the names the parsers' messages use.

TEST(ReaderVocabulary, GrammarTokenNamesInTypeOrder) {
  const std::vector<std::string> expected = {
      "<0>", "EOF", "<2>", "NULL_TREE_LOOKAHEAD", "LPAREN", "RPAREN",
      "NONSPACED", "SPACED", "NONSPACEDPARSE", "SPACEDPARSE", "NT", "TOKEN",
      "WILDCARD", "UNIFY", "OVERWRITE", "ASSIGNREMOVE", "APPEND", "POP",
      "NEGATE", "CONSTRAIN", "CONSTRAINTEST", "ISOMORPH",
      "CONSTRAIN_NOFILTER", "CONSTRAINTEST_NOFILTER", "ISOMORPH_NOFILTER",
      "OR", "EOR", "CASE", "LAPREN", "TEST", "DEFINED", "UNDEFINED",
      "REMOVE", "NUMBER", "INTEGER", "POSITIVE", "NOTNUMBER", "NOTINTEGER",
      "NOTPOSITIVE", "REFERENCE", "NOT", "MULTIPLE", "QPAREN", "KEY",
      "SL_COMMENT", "ML_COMMENT", "WS"};
  std::istringstream in;
  TavrinLexer lexer(in);
  TavrinParser parser(lexer);
  ASSERT_EQ(parser.getNumTokens(), static_cast<int>(expected.size()));
  for (int i = 0; i < parser.getNumTokens(); ++i)
    EXPECT_EQ(parser.getTokenNames()[i], expected[i]) << "type " << i;
  // Spot checks of the enumeration the lexer and parser share.
  EXPECT_EQ(T::LPAREN, 4);
  EXPECT_EQ(T::TOKEN, 11);
  EXPECT_EQ(T::ISOMORPH, 21);
  EXPECT_EQ(T::LAPREN, 28);
  EXPECT_EQ(T::REFERENCE, 39);
  EXPECT_EQ(T::KEY, 43);
  EXPECT_EQ(T::WS, 46);
}

TEST(ReaderVocabulary, FStructAndLexiconTokenNamesInTypeOrder) {
  const std::vector<std::string> fstruct = {
      "<0>", "EOF", "<2>", "NULL_TREE_LOOKAHEAD", "LPAREN", "RPAREN",
      "TOKEN", "OR", "MULTIPLE", "SL_COMMENT", "ML_COMMENT", "WS"};
  const std::vector<std::string> lexicon = {
      "<0>", "EOF", "<2>", "NULL_TREE_LOOKAHEAD", "LPAREN", "TOKEN",
      "RPAREN", "STRING_TOKEN", "OR", "NOT", "SL_COMMENT", "WS", "ESC"};
  std::istringstream in1, in2;
  FStructLexer flexer(in1);
  FStructParser fparser(flexer);
  LexiconLexer llexer(in2);
  LexiconParser lparser(llexer);
  ASSERT_EQ(fparser.getNumTokens(), static_cast<int>(fstruct.size()));
  for (int i = 0; i < fparser.getNumTokens(); ++i)
    EXPECT_EQ(fparser.getTokenNames()[i], fstruct[i]) << "type " << i;
  ASSERT_EQ(lparser.getNumTokens(), static_cast<int>(lexicon.size()));
  for (int i = 0; i < lparser.getNumTokens(); ++i)
    EXPECT_EQ(lparser.getTokenNames()[i], lexicon[i]) << "type " << i;
}

TEST(ReaderVocabulary, LexersHaveNoLiteralsTable) {
  std::istringstream in1, in2, in3;
  TavrinLexer t(in1);
  FStructLexer f(in2);
  LexiconLexer l(in3);
  EXPECT_FALSE(t.getCaseSensitiveLiterals());
  EXPECT_FALSE(f.getCaseSensitiveLiterals());
  EXPECT_FALSE(l.getCaseSensitiveLiterals());
  EXPECT_FALSE(t.getCaseSensitive());
  EXPECT_FALSE(f.getCaseSensitive());
  EXPECT_FALSE(l.getCaseSensitive());
}

// ---------------------------------------------------------------------------
// Grammar-file lexer.

TEST(GrammarLexer, WordsAndRegisterReferences) {
  checkCases<TavrinLexer>({
      {"x1a X12 xray x 'x1a",
       {{T::REFERENCE, "1", 1, 1},
        {T::TOKEN, "A", 1, 3},
        {T::REFERENCE, "12", 1, 5},
        {T::TOKEN, "XRAY", 1, 9},
        {T::TOKEN, "X", 1, 14},
        {T::TOKEN, "X1A", 1, 16},
        {kEof, "", 1, 20}},
       ""},
      {"x007", {{T::REFERENCE, "007", 1, 1}, {kEof, "", 1, 5}}, ""},
      {"a=b a-->b",
       {{T::TOKEN, "A", 1, 1},
        {T::UNIFY, "=", 1, 2},
        {T::TOKEN, "B", 1, 3},
        {T::TOKEN, "A--", 1, 5},
        {T::APPEND, ">", 1, 8},
        {T::TOKEN, "B", 1, 9},
        {kEof, "", 1, 10}},
       ""},
      {"abc;c\n", {{T::TOKEN, "ABC", 1, 1}, {kEof, "", 2, 1}}, ""},
      {"a:b abc' 'it",
       {{T::TOKEN, "A:B", 1, 1},
        {T::TOKEN, "ABC'", 1, 5},
        {T::TOKEN, "IT", 1, 10},
        {kEof, "", 1, 13}},
       ""},
      {"*foo* * % '(",
       {{T::TOKEN, "*FOO*", 1, 1},
        {T::TOKEN, "*", 1, 7},
        {T::WILDCARD, "%", 1, 9},
        {T::QPAREN, "'(", 1, 11},
        {kEof, "", 1, 13}},
       ""},
      // VT is a word character; bytes from 128 up are left as they are.
      {"a\vb \xe9t\xc9",
       {{T::TOKEN, "A\vB", 1, 1},
        {T::TOKEN, "\xe9T\xc9", 1, 5},
        {kEof, "", 1, 8}},
       ""},
      {"\"\" \"Do re\" (\"x\")",
       {{T::TOKEN, "", 1, 1},
        {T::TOKEN, "Do re", 1, 4},
        {T::LPAREN, "(", 1, 12},
        {T::TOKEN, "x", 1, 13},
        {T::RPAREN, ")", 1, 16},
        {kEof, "", 1, 17}},
       ""},
  });
}

TEST(GrammarLexer, KeywordsInAnyCase) {
  checkCases<TavrinLexer>({
      {"'*or* *Or* *or*x *orx",
       {{T::TOKEN, "*OR*", 1, 1},
        {T::OR, "*Or*", 1, 7},
        {T::OR, "*or*", 1, 12},
        {T::TOKEN, "X", 1, 16},
        {T::TOKEN, "*ORX", 1, 18},
        {kEof, "", 1, 22}},
       ""},
      {"*not* *NOT-Number* *not-integer* *not-positive*",
       {{T::NOT, "*not*", 1, 1},
        {T::NOTNUMBER, "*NOT-Number*", 1, 7},
        {T::NOTINTEGER, "*not-integer*", 1, 20},
        {T::NOTPOSITIVE, "*not-positive*", 1, 34},
        {kEof, "", 1, 48}},
       ""},
      {"*defined* *UNDEFINED* *remove* *number* *integer* *positive*",
       {{T::DEFINED, "*defined*", 1, 1},
        {T::UNDEFINED, "*UNDEFINED*", 1, 11},
        {T::REMOVE, "*remove*", 1, 23},
        {T::NUMBER, "*number*", 1, 32},
        {T::INTEGER, "*integer*", 1, 41},
        {T::POSITIVE, "*positive*", 1, 51},
        {kEof, "", 1, 61}},
       ""},
      {"*eor* *Multiple* *case* *test*",
       {{T::EOR, "*eor*", 1, 1},
        {T::MULTIPLE, "*Multiple*", 1, 7},
        {T::CASE, "*case*", 1, 18},
        {T::TEST, "*test*", 1, 25},
        {kEof, "", 1, 31}},
       ""},
      {":LEX-ID :Lex-Id :lex-id :check :Ambiguity",
       {{T::KEY, ":LEX-ID", 1, 1},
        {T::KEY, ":LEX-ID", 1, 9},
        {T::KEY, ":LEX-ID", 1, 17},
        {T::KEY, ":CHECK", 1, 25},
        {T::KEY, ":AMBIGUITY", 1, 32},
        {kEof, "", 1, 42}},
       ""},
  });
}

TEST(GrammarLexer, OperatorsAndArrows) {
  checkCases<TavrinLexer>({
      {"=i =i' =nom = nom",
       {{T::ISOMORPH, "=i", 1, 1},
        {T::ISOMORPH_NOFILTER, "=i'", 1, 4},
        {T::NEGATE, "=n", 1, 8},
        {T::TOKEN, "OM", 1, 10},
        {T::UNIFY, "=", 1, 13},
        {T::TOKEN, "NOM", 1, 15},
        {kEof, "", 1, 18}},
       ""},
      {"===", {{T::ASSIGNREMOVE, "==", 1, 1}, {T::UNIFY, "=", 1, 3},
               {kEof, "", 1, 4}}, ""},
      {"==> --> <--> <==>",
       {{T::SPACED, "==>", 1, 1},
        {T::NONSPACED, "-->", 1, 5},
        {T::NONSPACEDPARSE, "<-->", 1, 9},
        {T::SPACEDPARSE, "<==>", 1, 14},
        {kEof, "", 1, 18}},
       ""},
      {"=c =C' =t =t' <= > <",
       {{T::CONSTRAIN, "=c", 1, 1},
        {T::CONSTRAIN_NOFILTER, "=C'", 1, 4},
        {T::CONSTRAINTEST, "=t", 1, 8},
        {T::CONSTRAINTEST_NOFILTER, "=t'", 1, 11},
        {T::OVERWRITE, "<=", 1, 15},
        {T::APPEND, ">", 1, 18},
        {T::POP, "<", 1, 20},
        {kEof, "", 1, 21}},
       ""},
      {"<=a", {{T::OVERWRITE, "<=", 1, 1}, {T::TOKEN, "A", 1, 3},
               {kEof, "", 1, 4}}, ""},
  });
}

TEST(GrammarLexer, NonterminalsAndPop) {
  checkCases<TavrinLexer>({
      {"<s> <Np-sg> <--x>",
       {{T::NT, "S", 1, 1},
        {T::NT, "NP-SG", 1, 5},
        {T::NT, "--X", 1, 13},
        {kEof, "", 1, 18}},
       ""},
      {"<a b",
       {{T::POP, "<", 1, 1},
        {T::TOKEN, "A", 1, 2},
        {T::TOKEN, "B", 1, 4},
        {kEof, "", 1, 5}},
       ""},
      {"<>", {{T::POP, "<", 1, 1}, {T::APPEND, ">", 1, 2}, {kEof, "", 1, 3}},
       ""},
      {"<a=b>",
       {{T::POP, "<", 1, 1},
        {T::TOKEN, "A", 1, 2},
        {T::UNIFY, "=", 1, 3},
        {T::TOKEN, "B", 1, 4},
        {T::APPEND, ">", 1, 5},
        {kEof, "", 1, 6}},
       ""},
      // A line end inside a name belongs to it and is not counted.
      {"<a\nb> c",
       {{T::NT, "A\nB", 1, 1}, {T::TOKEN, "C", 1, 7}, {kEof, "", 1, 8}},
       ""},
  });
}

TEST(GrammarLexer, LinesColumnsAndComments) {
  checkCases<TavrinLexer>({
      {"", {{kEof, "", 1, 1}}, ""},
      {" \f\t; only comments\n#| and\r\n |#  ", {{kEof, "", 3, 6}}, ""},
      // CR LF, CR and LF are one line end each.
      {"a\r\nb\rc\nd",
       {{T::TOKEN, "A", 1, 1},
        {T::TOKEN, "B", 2, 1},
        {T::TOKEN, "C", 3, 1},
        {T::TOKEN, "D", 4, 1},
        {kEof, "", 4, 2}},
       ""},
      // Line ends inside a quoted word are not counted.
      {"\"a\nb\" c\nd",
       {{T::TOKEN, "a\nb", 1, 1},
        {T::TOKEN, "C", 1, 7},
        {T::TOKEN, "D", 2, 1},
        {kEof, "", 2, 2}},
       ""},
      // Block comments do not nest; the first "|#" ends them.
      {"#| a #| b |# d", {{T::TOKEN, "D", 1, 14}, {kEof, "", 1, 15}}, ""},
      {"#|x\r\ny\rz\n||# e #||# f",
       {{T::TOKEN, "E", 4, 5}, {T::TOKEN, "F", 4, 12}, {kEof, "", 4, 13}},
       ""},
      {"; note\r\nx ; a\rb",
       {{T::TOKEN, "X", 2, 1}, {T::TOKEN, "B", 3, 1}, {kEof, "", 3, 2}},
       ""},
      // A tab advances to the next tab stop.
      {"\tx", {{T::TOKEN, "X", 1, 9}, {kEof, "", 1, 10}}, ""},
  });
}

TEST(GrammarLexer, LexicalErrors) {
  checkCases<TavrinLexer>({
      {"*definite", {}, "line 1:7: expecting ''e'', found ''i''"},
      {"*not-x", {}, "line 1:5: expecting ''*'', found ''-''"},
      {"*nothing", {}, "line 1:5: expecting ''*'', found ''h''"},
      {"*eorx", {}, "line 1:5: expecting ''*'', found ''x''"},
      {"<ab c>", {}, "line 1:4: expecting ''>'', found '' ''"},
      {"<ab=c>", {}, "line 1:4: expecting ''>'', found ''=''"},
      {"<==", {}, "line 1:4: expecting ''>'', found 'EOF'"},
      {"<==x", {}, "line 1:4: expecting ''>'', found ''x''"},
      {"''", {}, "line 1:2: unexpected char: '''"},
      {"' a", {}, "line 1:2: unexpected char: ' '"},
      {":lexx", {}, "line 1:5: expecting ''-'', found ''x''"},
      {": ", {}, "line 1:2: unexpected char: ' '"},
      {"#x", {}, "line 1:2: expecting ''|'', found ''x''"},
      {"#| open", {}, "line 1:8: expecting ''|'', found 'EOF'"},
      {"\"open", {}, "line 1:6: expecting ''\"'', found 'EOF'"},
      {"a|b", {{T::TOKEN, "A", 1, 1}}, "line 1:2: unexpected char: '|'"},
      // A ";" comment needs its line end, also on the last line.
      {"a ; last", {{T::TOKEN, "A", 1, 1}}, "line 1:9: unexpected char: EOF"},
  });
}

TEST(GrammarLexer, BytesZeroToTwoAreErrorsEverywhere) {
  checkCases<TavrinLexer>({
      {std::string("a\0", 2), {{T::TOKEN, "A", 1, 1}},
       "line 1:2: unexpected char: 0x00"},
      {"\x01", {}, "line 1:1: unexpected char: 0x01"},
      {"; a\x01\n", {}, "line 1:4: unexpected char: 0x01"},
      {"\"a\x02\"", {}, "line 1:3: expecting ''\"'', found '0x02'"},
      {"#| \x02 |#", {}, "line 1:4: expecting ''|'', found '0x02'"},
  });
}

namespace {

// A stream buffer that hands out its text and then fails.
class FailingBuf : public std::streambuf {
public:
  explicit FailingBuf(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

protected:
  int_type underflow() override { throw std::ios_base::failure("read"); }

private:
  std::string text_;
};

}  // namespace

// A stream that is not open reads as empty input, through the runtime's
// stream buffer and through the readers' own input. A stream whose read
// fails part way ends there for the runtime's buffer; the readers' input
// hands out the bytes read before the failure and then throws it, so
// that a reading can tell the failure from the end of its input.
TEST(GrammarLexer, UnreadableStreams) {
  for (bool ownInput : {false, true}) {
    SCOPED_TRACE(ownInput ? "readers' input" : "runtime's buffer");
    auto lex = [ownInput](std::istream& in) {
      if (!ownInput) return readertest::lexStream<TavrinLexer>(in);
      ReaderSupport::TextInput input(in);
      return readertest::lexFrom<TavrinLexer>(
          static_cast<antlr::InputBuffer&>(input));
    };
    std::ifstream missing("/nonexistent/dir/grammar.gra");
    Lexed got = lex(missing);
    EXPECT_EQ(got.tokens, (std::vector<Tok>{{kEof, "", 1, 1}}));
    EXPECT_EQ(got.error, "");
  }

  FailingBuf buf("(a b");
  std::istream failing(&buf);
  Lexed got = readertest::lexStream<TavrinLexer>(failing);
  EXPECT_EQ(got.tokens, (std::vector<Tok>{{T::LPAREN, "(", 1, 1},
                                          {T::TOKEN, "A", 1, 2},
                                          {T::TOKEN, "B", 1, 4},
                                          {kEof, "", 1, 5}}));
  EXPECT_EQ(got.error, "");

  FailingBuf again("(a b");
  std::istream failingAgain(&again);
  ReaderSupport::TextInput input(failingAgain);
  TavrinLexer lexer(static_cast<antlr::InputBuffer&>(input));
  std::vector<Tok> tokens;
  int reason = 0;
  try {
    for (;;) {
      antlr::RefToken t = lexer.nextToken();
      tokens.push_back(Tok{t->getType(), t->getText(), t->getLine(), t->getColumn()});
      if (t->getType() == antlr::Token::EOF_TYPE) break;
    }
  } catch (const ReaderSupport::ReadFailure& f) {
    reason = f.reason;
  }
  // B is not known to end before the character after it has been read.
  EXPECT_EQ(tokens, (std::vector<Tok>{{T::LPAREN, "(", 1, 1}, {T::TOKEN, "A", 1, 2}}));
  // The buffer's exception carries no error number of its own.
  EXPECT_EQ(reason, EIO);
}

// The readers' input reads a stream a block at a time: tokens, lines and
// columns are the same wherever a block ends, also inside a token, a
// quoted word spanning lines or a comment, and after many lines.
TEST(ReaderInput, LongInputsReadInBlocks) {
  std::string grammar, fstructs, lexicon;
  for (int i = 0; i < 6000; ++i) {
    const std::string n = std::to_string(i);
    grammar += "(<S" + n + "> ==> (w\t\"Q\r\nx" + n + "\") ((X1 n) =c' *NOT-number*))"
               " #| c\r\n |# ; c\n";
    fstructs += "((A" + n + " (*or* b ((c\t\"d\"))))) ; x\r\n";
    lexicon += "(w" + n + " ((cat n) (v (*NOT* \"x y\" z))))\r";
  }
  ASSERT_GT(grammar.size(), 3u * 65536);
  EXPECT_EQ(readertest::lexAll<TavrinLexer>(grammar).error, "");
  EXPECT_EQ(readertest::lexAll<FStructLexer>(fstructs).error, "");
  EXPECT_EQ(readertest::lexAll<LexiconLexer>(lexicon).error, "");
  // A lexical error far into the input.
  EXPECT_EQ(readertest::lexAll<TavrinLexer>(grammar + "|").error,
            "line 12001:1: unexpected char: '|'");
}

// However a stream hands out its bytes (a byte at a time, pieces that
// end just before, at or after a block, or with an overstated count of
// what it holds), the readers' input reads the same tokens from it as
// from the text given whole, and an overstated count does not keep the
// input asking for bytes past the end.
TEST(ReaderInput, StreamsHandingOutPieces) {
  using readertest::PieceBuf;
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "(<S" + std::to_string(i) + "> ==> (w \"q\") ((x1 n) = v)) ; c\n";
  ASSERT_GT(text.size(), 65537u);
  ReaderSupport::TextInput whole(text);
  const Lexed expected =
      readertest::lexFrom<TavrinLexer>(static_cast<antlr::InputBuffer&>(whole));
  ASSERT_EQ(expected.error, "");
  for (std::size_t piece : {1u, 7u, 65535u, 65536u, 65537u}) {
    for (PieceBuf::Count count : {PieceBuf::kPiece, PieceBuf::kNothing,
                                  PieceBuf::kOverstated}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + ", count " +
                   std::to_string(count));
      PieceBuf buf(text, piece, count);
      std::istream in(&buf);
      ReaderSupport::TextInput input(in);
      const Lexed got =
          readertest::lexFrom<TavrinLexer>(static_cast<antlr::InputBuffer&>(input));
      EXPECT_EQ(got.tokens, expected.tokens);
      EXPECT_EQ(got.error, "");
      EXPECT_LT(buf.countsPastEnd(), 10);
    }
  }
}

// Past the end every look-ahead is the end of input; marks return to
// earlier positions, also when the stream has been read further since.
TEST(ReaderInput, LookAheadAndMarks) {
  std::string text(70000, 'a');
  text[69999] = 'z';
  std::istringstream in(text);
  ReaderSupport::TextInput input(in);
  EXPECT_EQ(input.LA(1), 'a');
  for (int i = 0; i < 65530; ++i) input.consume();
  const unsigned int m = input.mark();
  for (int i = 0; i < 4469; ++i) input.consume();
  EXPECT_EQ(input.LA(1), 'z');
  EXPECT_EQ(input.LA(2), EOF);
  EXPECT_EQ(input.LA(100), EOF);
  input.rewind(m);
  EXPECT_EQ(input.entries(), 4470u);
  ReaderSupport::TextInput held("\xff\x01");
  EXPECT_EQ(held.LA(1), 255);
  EXPECT_EQ(held.LA(2), 1);
  held.consume();
  held.consume();
  EXPECT_EQ(held.LA(1), EOF);
  held.consume();
  EXPECT_EQ(held.LA(1), EOF);
}

TEST(GrammarLexer, EofIsRepeated) {
  std::istringstream in("a");
  TavrinLexer lexer(in);
  EXPECT_EQ(lexer.nextToken()->getType(), T::TOKEN);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lexer.nextToken()->getType(), kEof);
}

// ---------------------------------------------------------------------------
// F-structure lexer.

TEST(FStructLexer, Tokens) {
  checkCases<FStructLexer>({
      {"(num sg)",
       {{F::LPAREN, "(", 1, 1},
        {F::TOKEN, "NUM", 1, 2},
        {F::TOKEN, "SG", 1, 6},
        {F::RPAREN, ")", 1, 8},
        {kEof, "", 1, 9}},
       ""},
      {"(*Or* a) (*MULTIPLE* b) *or*x",
       {{F::LPAREN, "(", 1, 1},
        {F::OR, "*Or*", 1, 2},
        {F::TOKEN, "A", 1, 7},
        {F::RPAREN, ")", 1, 8},
        {F::LPAREN, "(", 1, 10},
        {F::MULTIPLE, "*MULTIPLE*", 1, 11},
        {F::TOKEN, "B", 1, 22},
        {F::RPAREN, ")", 1, 23},
        {F::OR, "*or*", 1, 25},
        {F::TOKEN, "X", 1, 29},
        {kEof, "", 1, 30}},
       ""},
      // "=" may begin an atom but ends it elsewhere; "*" may not begin one.
      {"A=B =a*b",
       {{F::TOKEN, "A", 1, 1},
        {F::TOKEN, "=B", 1, 2},
        {F::TOKEN, "=A*B", 1, 5},
        {kEof, "", 1, 9}},
       ""},
      // Quotes, apostrophes, VT and high bytes are atom characters.
      {"\"q\" 'x \vz \xe9",
       {{F::TOKEN, "\"Q\"", 1, 1},
        {F::TOKEN, "'X", 1, 5},
        {F::TOKEN, "\vZ", 1, 8},
        {F::TOKEN, "\xe9", 1, 11},
        {kEof, "", 1, 12}},
       ""},
      {"; c\r\n#| a\r\nb\n\r|# #||# #|x|#\n(x)",
       {{F::LPAREN, "(", 6, 1},
        {F::TOKEN, "X", 6, 2},
        {F::RPAREN, ")", 6, 3},
        {kEof, "", 6, 4}},
       ""},
      {"", {{kEof, "", 1, 1}}, ""},
  });
}

TEST(FStructLexer, LexicalErrors) {
  checkCases<FStructLexer>({
      // The character in a mismatch message is shown lower-cased.
      {"*ORX", {}, "line 1:4: expecting ''*'', found ''x''"},
      {"*mult", {}, "line 1:6: expecting ''i'', found 'EOF'"},
      {"*x", {}, "line 1:1: unexpected char: '*'"},
      {"a %", {{F::TOKEN, "A", 1, 1}}, "line 1:3: unexpected char: '%'"},
      {"|", {}, "line 1:1: unexpected char: '|'"},
      {"#x", {}, "line 1:2: expecting ''|'', found ''x''"},
      {"#| x", {}, "line 1:5: expecting ''|'', found 'EOF'"},
      {"a ; c", {{F::TOKEN, "A", 1, 1}}, "line 1:6: unexpected char: EOF"},
      {std::string("(\0", 2), {{F::LPAREN, "(", 1, 1}},
       "line 1:2: unexpected char: 0x00"},
  });
}

// ---------------------------------------------------------------------------
// Lexicon lexer.

TEST(LexiconLexer, Tokens) {
  checkCases<LexiconLexer>({
      {"(dog ((cat n)))",
       {{L::LPAREN, "(", 1, 1},
        {L::TOKEN, "DOG", 1, 2},
        {L::LPAREN, "(", 1, 6},
        {L::LPAREN, "(", 1, 7},
        {L::TOKEN, "CAT", 1, 8},
        {L::TOKEN, "N", 1, 12},
        {L::RPAREN, ")", 1, 13},
        {L::RPAREN, ")", 1, 14},
        {L::RPAREN, ")", 1, 15},
        {kEof, "", 1, 16}},
       ""},
      {"*OR* *Or* *or*x *ORX *NOTA* *not* *no",
       {{L::OR, "*OR*", 1, 1},
        {L::OR, "*Or*", 1, 6},
        {L::OR, "*or*", 1, 11},
        {L::TOKEN, "X", 1, 15},
        {L::TOKEN, "*ORX", 1, 17},
        {L::TOKEN, "*NOTA*", 1, 22},
        {L::NOT, "*not*", 1, 29},
        {L::TOKEN, "*NO", 1, 35},
        {kEof, "", 1, 38}},
       ""},
      // "<", "=" and ">" may begin a word but end it elsewhere; a double
      // quote ends a bare word and begins a quoted one.
      {"<x> A=B a\"b\" a*b\\c",
       {{L::TOKEN, "<X", 1, 1},
        {L::TOKEN, ">", 1, 3},
        {L::TOKEN, "A", 1, 5},
        {L::TOKEN, "=B", 1, 6},
        {L::TOKEN, "A", 1, 9},
        {L::TOKEN, "b", 1, 10},
        {L::TOKEN, "A*B\\C", 1, 14},
        {kEof, "", 1, 19}},
       ""},
      // Quoted words keep case, blanks and escapes, and may span lines,
      // which are not counted.
      {"\"Dog\" \"a b\" \"\" \"a\\\"b\\\\\" \"x\ny\" z",
       {{L::TOKEN, "Dog", 1, 1},
        {L::TOKEN, "a b", 1, 7},
        {L::TOKEN, "", 1, 13},
        {L::TOKEN, "a\\\"b\\\\", 1, 16},
        {L::TOKEN, "x\ny", 1, 25},
        {L::TOKEN, "Z", 1, 31},
        {kEof, "", 1, 32}},
       ""},
      {"\\\" \\\\", {{L::ESC, "\\\"", 1, 1}, {L::ESC, "\\\\", 1, 4},
                     {kEof, "", 1, 6}}, ""},
      {"; c\r\na\rb\n c", {{L::TOKEN, "A", 2, 1}, {L::TOKEN, "B", 3, 1},
                           {L::TOKEN, "C", 4, 2}, {kEof, "", 4, 3}}, ""},
  });
}

TEST(LexiconLexer, LexicalErrors) {
  checkCases<LexiconLexer>({
      {"#", {}, "line 1:1: unexpected char: '#'"},
      {"a %", {{L::TOKEN, "A", 1, 1}}, "line 1:3: unexpected char: '%'"},
      {"|", {}, "line 1:1: unexpected char: '|'"},
      {"\"a\\x\"", {}, "line 1:4: unexpected char: 'x'"},
      {"\"open", {}, "line 1:6: expecting ''\"'', found 'EOF'"},
      {"a ; c", {{L::TOKEN, "A", 1, 1}}, "line 1:6: unexpected char: EOF"},
      {"\"a\x01\"", {}, "line 1:3: expecting ''\"'', found '0x01'"},
  });
}
