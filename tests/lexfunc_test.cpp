// The lexicon functions GET-LEX and GET-LEX-FS, run through function-call
// equations over registers and a grammar that reaches the lexicons.
#include "kernel/lexFunc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "kernel/eBlock.h"
#include "kernel/eFunc.h"
#include "kernel/grammar.h"
#include "kernel/lexicon.h"
#include "kernel_text.h"

using namespace UKernel;
using testutil::F;
using testutil::S;
using testutil::printed;
using testutil::P;
using testutil::str;
using testutil::V;

namespace {

// A call written as in a grammar, without its parentheses:
//   NAME ARG ARG [:KEYWORD OPTION]...
// where an argument or option is 'WORD or WORD (a value), '(*OR* ...) (a
// value group), '(...) (an f-structure), Xn or (Xn F ...) (a register
// path), and T or NIL after :AMBIGUITY (a boolean).
struct Call {
  Symbol name;
  EFArgs args;
  EFArgs options;
};

class CallReader {
 public:
  explicit CallReader(const std::string& t) : text(t) {}

  Call read() {
    Call c;
    c.name = S(word().c_str());
    while (skip()) {
      if (text[pos] == ':') {
        Symbol keyword = S(word().c_str());
        skip();
        if (keyword == symAmbiguity && (text.compare(pos, 1, "T") == 0 ||
                                        text.compare(pos, 3, "NIL") == 0)) {
          c.options.newBool(keyword, word() == "T");
        } else {
          item(c.options, keyword);
        }
      } else {
        item(c.args, Symbol());
      }
    }
    return c;
  }

 private:
  bool skip() {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    return pos < text.size();
  }
  std::string word() {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != ')') ++pos;
    return text.substr(start, pos - start);
  }
  std::string group() {
    std::size_t start = pos;
    int depth = 0;
    do {
      if (text[pos] == '(') ++depth;
      if (text[pos] == ')') --depth;
      ++pos;
    } while (depth > 0);
    return text.substr(start, pos - start);
  }
  FSPath path() {
    FSPath p;
    bool open = text[pos] == '(';
    if (open) ++pos;
    std::string reg = word();
    p.reg = static_cast<unsigned>(std::stoul(reg.substr(1)));
    if (open) {
      while (skip() && text[pos] != ')')
        p.path.push_back(Feature(S(word().c_str())));
      ++pos;
    }
    return p;
  }
  void item(EFArgs& list, const Symbol& keyword) {
    bool named = keyword != Symbol();
    if (text[pos] == '\'' && text.compare(pos, 3, "'(*") == 0) {
      ++pos;
      Value v = V(group());
      (named ? list.newValue(keyword) : list.newValue()) = v;
    } else if (text[pos] == '\'' && text[pos + 1] == '(') {
      ++pos;
      FStruc f = F(group());
      (named ? list.newFS(keyword) : list.newFS()).copy(f);
    } else if (text[pos] == '(' ||
               (text[pos] == 'X' && std::isdigit(text[pos + 1]))) {
      FSPath p = path();
      (named ? list.newFSPath(keyword) : list.newFSPath()) = p;
    } else {
      if (text[pos] == '\'') ++pos;
      Value v(S(word().c_str()));
      (named ? list.newValue(keyword) : list.newValue()) = v;
    }
  }

  std::string text;
  std::size_t pos = 0;
};

Call readCall(const std::string& text) { return CallReader(text).read(); }

std::string print(const _EBlockBase& b) {
  std::ostringstream os;
  os << b;
  return os.str();
}

const char* const oldX2 = "((OLD STUFF))";

// EN: DOG N (NUM SG), DOG N (NUM PL), DOG V (TENSE PRES); FR: DOG N
// (GEN M), CHAT N (NUM SG); DE: nothing; the default lexicon: DOG N and
// ONLYDEF N. Registered in the order EN, FR, DE.
struct LexFn : ::testing::Test {
  Lexicons lexicons;
  Grammar grammar{&lexicons};
  FSRegisters regs{4};

  LexFn() {
    const Symbol n = S("N"), v = S("V");
    Lexicon& en = lexicons.addLexicon(S("EN"));
    Lexicon& fr = lexicons.addLexicon(S("FR"));
    lexicons.addLexicon(S("DE"));
    en.addLex(S("DOG"), n).copy(F("((NUM SG))"));
    en.addLex(S("DOG"), n).copy(F("((NUM PL))"));
    en.addLex(S("DOG"), v).copy(F("((TENSE PRES))"));
    fr.addLex(S("DOG"), n).copy(F("((GEN M))"));
    fr.addLex(S("CHAT"), n).copy(F("((NUM SG))"));
    lexicons.defaultLexicon.addLex(S("DOG"), n).copy(F("((DEFAULT YES))"));
    lexicons.defaultLexicon.addLex(S("ONLYDEF"), n).copy(F("((X Y))"));
    regs[0] =
        F("((PRED DOG) (CATEGORY N) (ID FR) (CHK ((NUM PL)))"
          " (PAT ((CAT N) (NUM PL))) (PATNOCAT ((NUM PL)))"
          " (PATDISJ ((CAT (*OR* N V)))) (STRUCT ((A B))))",
          "X0");
  }

  // Runs X2 <op> (call) with X2 holding oldX2; returns the run's outcome
  // and leaves X2's compact form in x2.
  bool run(const std::string& call, std::string& x2,
           Symbol::SymCode op = Symbol::codeAssign, unsigned left = 2) {
    Call c = readCall(call);
    EBlockMain block(left, Path(), c.name, c.args, c.options, op, grammar);
    regs[2].copy(F(oldX2));
    bool ok = block.run(regs);
    x2 = str(regs[2]);
    return ok;
  }

  static std::string tagged(const char* features, const char* category,
                            const char* id, const char* word = "DOG") {
    return std::string("(") + features + " (SEM-VALUE " + word + ") (CAT " +
           category + ") (LEX-ID " + id + "))";
  }
};

struct Case {
  const char* call;
  std::string x2;
};

void runCases(LexFn& t, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    std::string x2;
    EXPECT_TRUE(t.run(c.call, x2));
    EXPECT_EQ(c.x2, x2);
  }
}

}  // namespace

TEST_F(LexFn, GetLexForms) {
  const std::string enSg = tagged("(NUM SG)", "N", "EN"),
                    enPl = tagged("(NUM PL)", "N", "EN"),
                    frM = tagged("(GEN M)", "N", "FR");
  const std::string dog = "((SEM-VALUE DOG))";
  runCases(
      *this,
      {
          // No options: the first registered lexicon that has the word and
          // category, and only its first entry.
          {"GET-LEX 'DOG 'N", enSg},
          {"GET-LEX (X0 PRED) (X0 CATEGORY)", enSg},
          {"GET-LEX 'CHAT 'N", tagged("(NUM SG)", "N", "FR", "CHAT")},
          {"GET-LEX 'DOG 'V", tagged("(TENSE PRES)", "V", "EN")},
          // Not found: the fallback; the default lexicon is never searched.
          {"GET-LEX 'WORD 'N", "((SEM-VALUE WORD))"},
          {"GET-LEX 'ONLYDEF 'N", "((SEM-VALUE ONLYDEF))"},
          {"GET-LEX 'DOG 'ADJ", dog},
          // :LEX-ID
          {"GET-LEX 'DOG 'N :LEX-ID 'FR", frM},
          {"GET-LEX 'DOG 'N :LEX-ID (X0 ID)", frM},
          {"GET-LEX 'DOG 'N :LEX-ID 'DE", dog},
          {"GET-LEX 'DOG 'N :LEX-ID 'XX", dog},
          {"GET-LEX 'DOG 'N :LEX-ID 'NIL", dog},
          // :CHECK, entry by entry across the lexicons.
          {"GET-LEX 'DOG 'N :CHECK '((NUM PL))", enPl},
          {"GET-LEX 'DOG 'N :CHECK (X0 CHK)", enPl},
          {"GET-LEX 'DOG 'N :CHECK '((NUM DU))", frM},
          {"GET-LEX 'DOG 'N :CHECK '((NUM DU) (GEN F))", dog},
          {"GET-LEX 'DOG 'N :CHECK (X0 NOTHING)", enSg},
          // :AMBIGUITY
          {"GET-LEX 'DOG 'N :AMBIGUITY T",
           "(*OR* " + enSg + " " + enPl + " " + frM + ")"},
          {"GET-LEX 'DOG 'N :AMBIGUITY NIL", enSg},
          {"GET-LEX 'WORD 'N :AMBIGUITY T", "((SEM-VALUE WORD))"},
          // :LEX-ID and :CHECK, entry by entry in the one lexicon.
          {"GET-LEX 'DOG 'N :LEX-ID 'EN :CHECK '((NUM PL))", enPl},
          {"GET-LEX 'DOG 'N :CHECK '((NUM PL)) :LEX-ID 'EN", enPl},
          {"GET-LEX 'DOG 'N :LEX-ID 'FR :CHECK '((GEN F))", dog},
          {"GET-LEX 'DOG 'N :LEX-ID 'XX :CHECK '((NUM PL))", dog},
          // :LEX-ID and :AMBIGUITY
          {"GET-LEX 'DOG 'N :LEX-ID 'EN :AMBIGUITY T",
           "(*OR* " + enSg + " " + enPl + ")"},
          {"GET-LEX 'DOG 'N :LEX-ID 'EN :AMBIGUITY NIL", enSg},
          // :CHECK and :AMBIGUITY: the check once, after the look-up.
          {"GET-LEX 'DOG 'N :CHECK '((NUM PL)) :AMBIGUITY NIL", dog},
          {"GET-LEX 'DOG 'N :CHECK '((NUM SG)) :AMBIGUITY NIL", enSg},
          {"GET-LEX 'DOG 'N :CHECK '((NUM PL)) :AMBIGUITY T",
           "(*OR* " + enPl + " " + frM + ")"},
          {"GET-LEX 'DOG 'N :CHECK (X0 NOTHING) :AMBIGUITY T",
           "(*OR* " + enSg + " " + enPl + " " + frM + ")"},
          // All three.
          {"GET-LEX 'DOG 'N :LEX-ID 'EN :CHECK '((NUM PL)) :AMBIGUITY T", enPl},
          {"GET-LEX 'DOG 'N :AMBIGUITY NIL :CHECK '((NUM PL)) :LEX-ID 'EN",
           dog},
          {"GET-LEX 'DOG 'N :LEX-ID 'EN :CHECK '((NUM DU)) :AMBIGUITY T", dog},
          {"GET-LEX 'DOG 'N :LEX-ID 'XX :CHECK '((NUM PL)) :AMBIGUITY T", dog},
      });
}

TEST_F(LexFn, GetLexFSForms) {
  const std::string enSg = tagged("(NUM SG)", "N", "EN"),
                    enPl = tagged("(NUM PL)", "N", "EN"),
                    enV = tagged("(TENSE PRES)", "V", "EN"),
                    frM = tagged("(GEN M)", "N", "FR");
  const std::string dog = "((SEM-VALUE DOG))";
  runCases(
      *this,
      {
          // The category taken out of a literal pattern, the rest a check.
          {"GET-LEX-FS 'DOG '((CAT N) (NUM PL))", enPl},
          {"GET-LEX-FS DOG '((NUM PL) (CAT N))", enPl},
          {"GET-LEX-FS 'DOG '((TENSE PRES) (CAT V))", enV},
          {"GET-LEX-FS 'DOG '((NUM PL) (CAT V) (TENSE PRES))", dog},
          {"GET-LEX-FS 'DOG '((NUM PL) (CAT N)) :LEX-ID 'EN", enPl},
          {"GET-LEX-FS 'DOG '((CAT N) (NUM DU))", dog},
          {"GET-LEX-FS 'DOG '((CAT V) (NUM PL))", dog},
          // Without a category every category of the word is looked at.
          {"GET-LEX-FS 'DOG '((NUM PL))", enPl},
          {"GET-LEX-FS 'DOG '((TENSE PRES))", enV},
          {"GET-LEX-FS 'DOG '((GEN M))", frM},
          {"GET-LEX-FS 'DOG '((CAT (*OR* N V)))", dog},
          // The pattern from a register, its category taken out.
          {"GET-LEX-FS (X0 PRED) (X0 PAT)", enPl},
          {"GET-LEX-FS (X0 PRED) (X0 PATNOCAT)", enPl},
          {"GET-LEX-FS 'DOG (X0 PATDISJ)", dog},
          // Options.
          {"GET-LEX-FS 'DOG '((CAT N)) :AMBIGUITY T",
           "(*OR* " + enSg + " " + enPl + " " + frM + ")"},
          {"GET-LEX-FS 'DOG '() :AMBIGUITY T",
           "(*OR* " + enSg + " " + enPl + " " + enV + " " + frM + ")"},
          {"GET-LEX-FS 'DOG '((CAT N) (NUM PL)) :LEX-ID 'FR", dog},
          {"GET-LEX-FS 'DOG '((GEN M)) :LEX-ID 'FR", frM},
          {"GET-LEX-FS 'DOG '((CAT N)) :LEX-ID 'XX", dog},
          {"GET-LEX-FS 'DOG '((CAT N)) :CHECK '((NUM PL))", enPl},
          // The check lets an entry without the feature pass.
          {"GET-LEX-FS 'DOG '() :CHECK '((GEN M))", enSg},
          {"GET-LEX-FS 'DOG '() :CHECK '((NUM DU) (TENSE PAST))", frM},
          {"GET-LEX-FS 'DOG '() :LEX-ID 'EN :CHECK '((NUM DU))", enV},
          {"GET-LEX-FS 'DOG '((CAT N)) :LEX-ID 'EN :AMBIGUITY T",
           "(*OR* " + enSg + " " + enPl + ")"},
          {"GET-LEX-FS 'DOG '((CAT N)) :CHECK '((NUM PL)) :AMBIGUITY NIL", dog},
          {"GET-LEX-FS 'DOG '((CAT N)) :CHECK '((NUM PL)) :AMBIGUITY T",
           "(*OR* " + enPl + " " + frM + ")"},
          {"GET-LEX-FS 'DOG '((CAT N)) :LEX-ID 'EN :CHECK '((NUM PL)) "
           ":AMBIGUITY T",
           enPl},
          // A plain word in the pattern's place is the category.
          {"GET-LEX-FS 'DOG 'V", enV},
          {"GET-LEX-FS 'DOG N :LEX-ID 'FR", frM},
          {"GET-LEX-FS 'DOG 'ADJ", dog},
      });
}

TEST_F(LexFn, UnusableArgumentsLeaveAnEmptyRightSide) {
  const char* calls[] = {
      "GET-LEX (X0 STRUCT) 'N",
      "GET-LEX (X0 MISSING) 'N",
      "GET-LEX '(*OR* DOG CAT) 'N",
      "GET-LEX 'DOG '((CAT N))",
      "GET-LEX 'DOG (X0 STRUCT)",
      "GET-LEX 'DOG 'N :LEX-ID '((A B))",
      "GET-LEX 'DOG 'N :LEX-ID (X0 STRUCT)",
      "GET-LEX 'DOG 'N :LEX-ID '(*OR* EN FR)",
      "GET-LEX 'DOG 'N :AMBIGUITY '((A B))",
      "GET-LEX 'DOG 'N :CHECK 'WORD",
      "GET-LEX-FS (X0 STRUCT) '((CAT N))",
      "GET-LEX-FS 'DOG (X0 MISSING)",
      "GET-LEX-FS 'DOG (X0 PRED)",
      "GET-LEX-FS 'DOG '(*OR* N V)",
      "GET-LEX-FS 'DOG (X0 MISSING) :LEX-ID 'EN",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    std::string x2;
    // "<=" with an empty right side removes the left path.
    EXPECT_TRUE(run(call, x2));
    EXPECT_EQ("()", x2);
    // "=" unifies with the empty f-structure: nothing changes.
    EXPECT_TRUE(run(call, x2, Symbol::codePseudoUnify));
    EXPECT_EQ(oldX2, x2);
  }
  // The lexicon of :LEX-ID is settled first: an unregistered id goes to
  // the fallback before the pattern is looked at.
  std::string x2;
  EXPECT_TRUE(run("GET-LEX-FS 'DOG (X0 MISSING) :LEX-ID 'XX", x2));
  EXPECT_EQ("((SEM-VALUE DOG))", x2);
}

TEST_F(LexFn, OperatorsApplyToTheResult) {
  std::string x2;
  EXPECT_TRUE(run("GET-LEX 'WORD 'N", x2, Symbol::codePseudoUnify));
  EXPECT_EQ("((OLD STUFF) (SEM-VALUE WORD))", x2);
  EXPECT_FALSE(run("GET-LEX 'WORD 'N", x2, Symbol::codeConstrainNoFilter));
  EXPECT_EQ(oldX2, x2);
  // Operators that need a register on the right have no run here.
  EXPECT_FALSE(run("GET-LEX 'WORD 'N", x2, Symbol::codeRemoveAssign));
  EXPECT_FALSE(run("GET-LEX 'WORD 'N", x2, Symbol::codePop));
  // At a path of the left register.
  Call c = readCall("GET-LEX 'DOG 'N :LEX-ID 'FR");
  EBlockMain block(3, P("SUBJ"), c.name, c.args, c.options, Symbol::codeAssign,
                   grammar);
  ASSERT_TRUE(block.run(regs));
  EXPECT_EQ("((SUBJ ((GEN M) (SEM-VALUE DOG) (CAT N) (LEX-ID FR))))",
            str(regs[3]));
}

TEST_F(LexFn, CallsThatCannotRunFailTheEquation) {
  struct Case {
    const char* call;
    unsigned left;
  } cases[] = {
      // The table lacks these calls: no function, the run fails.
      {"GET-LEX 'DOG 'N 'EXTRA", 2},
      {"GET-LEX 'DOG", 2},
      {"NEXT-LEX 'DOG 'N", 2},
      {"GET-LEX 'DOG 'N :FOO 'BAR", 2},
      // A register beyond the set.
      {"GET-LEX (X9 PRED) 'N", 2},
      {"GET-LEX 'DOG 'N :CHECK (X4 A)", 2},
      {"GET-LEX-FS 'DOG (X7 PAT)", 2},
      {"GET-LEX 'DOG 'N", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    std::string x2;
    EXPECT_FALSE(run(c.call, x2, Symbol::codeAssign, c.left));
    EXPECT_EQ(oldX2, x2);
  }
  Call c = readCall("NEXT-LEX 'DOG 'N");
  _EquType4 e(2, Path(), c.name, c.args, c.options, Symbol::codeAssign,
              grammar);
  EXPECT_EQ(nullptr, e.function);
}

TEST_F(LexFn, WithoutLexiconsEveryWordFallsBack) {
  Grammar bare;
  struct Case {
    const char* call;
  } cases[] = {{"GET-LEX 'DOG 'N"},
               {"GET-LEX 'DOG 'N :LEX-ID 'EN"},
               {"GET-LEX-FS 'DOG '((CAT N)) :CHECK '((NUM PL))"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    Call c = readCall(k.call);
    EBlockMain block(2, Path(), c.name, c.args, c.options, Symbol::codeAssign,
                     bare);
    ASSERT_TRUE(block.run(regs));
    EXPECT_EQ("((SEM-VALUE DOG))", str(regs[2]));
  }
}

TEST_F(LexFn, SharedFunctionObjectsKeepNoStateBetweenCalls) {
  // Both calls use the one :CHECK object; the second has no usable check.
  std::string x2;
  ASSERT_TRUE(run("GET-LEX 'DOG 'N :CHECK '((NUM PL))", x2));
  EXPECT_EQ(tagged("(NUM PL)", "N", "EN"), x2);
  ASSERT_TRUE(run("GET-LEX 'DOG 'N :CHECK (X0 NOTHING)", x2));
  EXPECT_EQ(tagged("(NUM SG)", "N", "EN"), x2);
  // A check copied out of a register follows the register.
  regs[0].assign(P("CHK NUM"), V("SG"));
  ASSERT_TRUE(run("GET-LEX 'DOG 'N :CHECK (X0 CHK)", x2));
  EXPECT_EQ(tagged("(NUM SG)", "N", "EN"), x2);
  // Patterns from registers are copies: the register keeps its CAT.
  ASSERT_TRUE(run("GET-LEX-FS 'DOG (X0 PAT)", x2));
  FStruc pat;
  ASSERT_TRUE(regs[0].getFS(P("PAT"), pat));
  EXPECT_EQ("((CAT N) (NUM PL))", str(pat));
}

TEST_F(LexFn, EquationsAndLeafBlocksPrintTheCall) {
  struct Case {
    const char* call;
    Symbol::SymCode op;
    std::string printed;
  } cases[] = {
      {"GET-LEX 'DOG (X1 CAT) :LEX-ID 'EN", Symbol::codeAssign,
       "X2 <= (GET-LEX 'DOG (X1 CAT) :LEX-ID 'EN)"},
      {"GET-LEX (X0 PRED) N", Symbol::codeAssign,
       "X2 <= (GET-LEX (X0 PRED) 'N)"},
      // Options in their positional order, whatever order they came in.
      {"GET-LEX 'DOG 'N :AMBIGUITY T :CHECK '((NUM SG)) :LEX-ID 'EN",
       Symbol::codePseudoUnify,
       "X2 = (GET-LEX 'DOG 'N :LEX-ID 'EN :CHECK '((NUM SG)) :AMBIGUITY T)"},
      {"GET-LEX 'DOG 'N :CHECK (X0 CHK) :AMBIGUITY NIL", Symbol::codePush,
       "X2 > (GET-LEX 'DOG 'N :CHECK (X0 CHK) :AMBIGUITY NIL)"},
      // GET-LEX-FS prints as written: values bare, the category back in
      // the pattern where it was written.
      {"GET-LEX-FS 'DOG '((CAT N) (NUM SG))", Symbol::codeAssign,
       "X2 <= (GET-LEX-FS DOG '((CAT N) (NUM SG)))"},
      {"GET-LEX-FS 'DOG '((NUM SG) (CAT N))", Symbol::codeAssign,
       "X2 <= (GET-LEX-FS DOG '((NUM SG) (CAT N)))"},
      {"GET-LEX-FS 'DOG '((NUM PL) (CAT V) (PERS 3))", Symbol::codeAssign,
       "X2 <= (GET-LEX-FS DOG '((NUM PL) (CAT V) (PERS 3)))"},
      {"GET-LEX-FS 'DOG '((CAT ADJ) (DEG POS))", Symbol::codeAssign,
       "X2 <= (GET-LEX-FS DOG '((CAT ADJ) (DEG POS)))"},
      {"GET-LEX-FS 'DOG '((CAT N))", Symbol::codeAssign,
       "X2 <= (GET-LEX-FS DOG '((CAT N)))"},
      {"GET-LEX-FS (X0 PRED) '((AGR ((NUM SG))) (CAT N)) :CHECK '((DEF YES))",
       Symbol::codePseudoUnify,
       "X2 = (GET-LEX-FS (X0 PRED) '((AGR ((NUM SG))) (CAT N)) :CHECK '((DEF YES)))"},
      {"GET-LEX-FS (X0 PRED) (X0 PAT) :AMBIGUITY T", Symbol::codeAssign,
       "X2 <= (GET-LEX-FS (X0 PRED) (X0 PAT) :AMBIGUITY T)"},
      {"GET-LEX-FS 'DOG '((AGR ((NUM SG))))", Symbol::codeTestNoFilter,
       "X2 =t' (GET-LEX-FS DOG '((AGR ((NUM SG)))))"},
      {"GET-LEX-FS 'DOG 'N :LEX-ID 'EN", Symbol::codeAssign,
       "X2 <= (GET-LEX-FS DOG N :LEX-ID 'EN)"},
      // Calls the table lacks print as they were given.
      {"NEXT-LEX 'DOG 'N", Symbol::codeAssign, "X2 <= (NEXT-LEX 'DOG 'N)"},
      {"GET-LEX 'DOG 'N :FOO 'BAR :LEX-ID 'EN", Symbol::codeAssign,
       "X2 <= (GET-LEX 'DOG 'N :FOO 'BAR :LEX-ID 'EN)"},
  };
  ASSERT_TRUE(FStruc::indentPrint);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Call call = readCall(c.call);
    EBlockMain block(2, Path(), call.name, call.args, call.options, c.op,
                     grammar);
    EXPECT_EQ("(" + c.printed + ")", print(block));
    std::ostringstream os;
    os << *block.equation;
    EXPECT_EQ(c.printed, os.str());
    EXPECT_TRUE(FStruc::indentPrint);
  }
  std::ostringstream os;
  os << _EquType4(1, P("SUBJ PRED"), symGetLex, readCall("X 'DOG 'N").args,
                  EFArgs(), Symbol::codeAssign, grammar);
  EXPECT_EQ("(X1 SUBJ PRED) <= (GET-LEX 'DOG 'N)", os.str());
}

TEST_F(LexFn, LeafBlockRecordsRegisters) {
  struct Case {
    const char* call;
    unsigned left;
    Symbol::SymCode op;
    unsigned maxRegister;
    std::set<unsigned> modified;
  } cases[] = {
      {"GET-LEX 'DOG 'N", 2, Symbol::codeAssign, 2, {2}},
      {"GET-LEX (X3 PRED) 'N", 1, Symbol::codeAssign, 3, {1}},
      {"GET-LEX 'DOG (X1 CAT) :CHECK (X5 A)",
       2,
       Symbol::codePseudoUnify,
       5,
       {2}},
      {"GET-LEX-FS (X1 A) (X6 PAT) :LEX-ID (X4 ID)",
       2,
       Symbol::codePush,
       6,
       {2}},
      {"GET-LEX 'DOG (X3 CAT)", 1, Symbol::codeConstrainNoFilter, 3, {}},
      {"GET-LEX 'DOG 'N", 1, Symbol::codeTestNoFilter, 1, {}},
      {"GET-LEX 'DOG 'N", 1, Symbol::codeIsoNoFilter, 1, {}},
      {"GET-LEX 'DOG 'N", 1, Symbol::codeConstrain, 1, {1}},
      // Registers of calls the table lacks count as well.
      {"NEXT-LEX (X8 A) 'N", 1, Symbol::codeAssign, 8, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Call call = readCall(c.call);
    EBlockMain block(c.left, Path(), call.name, call.args, call.options, c.op,
                     grammar);
    EXPECT_EQ(c.maxRegister, block.maxRegister);
    EXPECT_EQ(c.modified,
              std::set<unsigned>(block.modified.begin(), block.modified.end()));
    EXPECT_EQ(nullptr, block.children);
    ASSERT_NE(nullptr, dynamic_cast<_EquType4*>(block.equation));
  }
}

TEST_F(LexFn, EquationsKeepTheirOwnCopiesOfTheArguments) {
  Call c = readCall("GET-LEX-FS 'DOG '((CAT N) (NUM PL)) :CHECK '((NUM PL))");
  EBlockMain block(2, Path(), c.name, c.args, c.options, Symbol::codeAssign,
                   grammar);
  // The caller's lists are neither converted nor adjusted ...
  EXPECT_EQ(2u, c.args.size());
  EXPECT_EQ("((CAT N) (NUM PL))", str(*c.args[1].fs()));
  // ... and may change or go away afterwards.
  c.args.clear();
  c.options.clear();
  ASSERT_TRUE(block.run(regs));
  EXPECT_EQ(tagged("(NUM PL)", "N", "EN"), str(regs[2]));
  const _EquType4* e = dynamic_cast<const _EquType4*>(block.equation);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(3u, e->args.size());
  EXPECT_EQ("((NUM PL))", str(*e->args[1].fs()));
  EXPECT_TRUE(_EquType4::efTable.isFilled());
  EXPECT_EQ(16u, _EquType4::efTable.rowCount());
}

TEST_F(LexFn, FunctionCallsInsideOrAndEorBlocks) {
  // *OR* of two look-ups merges both results into X2.
  EBlockOr orBlock;
  for (const char* call :
       {"GET-LEX 'DOG 'N :LEX-ID 'EN", "GET-LEX 'DOG 'N :LEX-ID 'FR"}) {
    Call c = readCall(call);
    EBlockMain* seq = new EBlockMain;
    seq->addBlock(new EBlockMain(2, Path(), c.name, c.args, c.options,
                                 Symbol::codeAssign, grammar));
    orBlock.addBlock(seq);
  }
  regs[2].makeEmpty();
  ASSERT_TRUE(orBlock.run(regs));
  EXPECT_EQ("(*OR* " + tagged("(NUM SG)", "N", "EN") + " " +
                tagged("(GEN M)", "N", "FR") + ")",
            str(regs[2]));
}
