// The grammar reader: the rules, blocks and equations it adds to a grammar
// (checked through the grammar's printed form), its debug texts, its
// messages on standard error, and generation with a grammar read from a
// file.
#include <gtest/gtest.h>

#include <antlr/ANTLRException.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gen/gen.h"
#include "kernel/grammar.h"
#include "kernel/lexicon.h"
#include "kernel_text.h"
#include "textInput.h"
#include "readers.h"

using namespace UKernel;
using testutil::F;

namespace {

// Redirects a standard stream into a string while it lives.
class Capture {
 public:
  explicit Capture(std::ostream& s) : stream_(s), old_(s.rdbuf(buf_.rdbuf())) {}
  ~Capture() { stream_.rdbuf(old_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::string text() const { return buf_.str(); }

 private:
  std::ostream& stream_;
  std::ostringstream buf_;
  std::streambuf* old_;
};

// What one load left behind.
struct Load {
  std::unique_ptr<Lexicons> lexicons{new Lexicons};
  std::unique_ptr<Grammar> grammar{new Grammar(lexicons.get())};
  std::string out;      // standard output
  std::string err;      // standard error
  std::string escaped;  // the lexical error that ended the reading
  int nesting = -1;

  std::string printed() const {
    std::ostringstream os;
    os << *grammar;
    return os.str();
  }
  unsigned registers() const { return grammar->registers.size(); }
};

// Reads a grammar file as the application's loader does: one lexer and
// one parser, the start rule run once, a lexical error caught and kept.
void readGrammar(Load& l, antlr::InputBuffer& in, bool debug) {
  Capture out(std::cout), err(std::cerr);
  {
    const ReaderSupport::Reading r =
        ReaderSupport::readGrammar(in, *l.grammar, debug);
    l.escaped = r.lexicalError;
    l.nesting = r.nesting;
  }
  l.out = out.text();
  l.err = err.text();
}

Load load(const std::string& text, bool debug = false) {
  Load l;
  ReaderSupport::TextInput in(text);
  readGrammar(l, in, debug);
  return l;
}

Load loadFile(const std::string& name, bool debug = false) {
  Load l;
  std::ifstream in(std::string(TAVRIN_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  ReaderSupport::TextInput input(in);
  readGrammar(l, input, debug);
  return l;
}

// The rule (<S> ==> (a) group) and its printed form with the given block.
std::string ruleS(const std::string& group) { return "(<S> ==> (a) " + group + ")"; }
std::string printedS(const std::string& block) {
  return "(<S> ==> (A)\n  " + block + ")";
}

// The debug texts of reading ruleS(group): the rule head, the texts of
// the group, then the listing of the grammar.
std::string debugS(const std::string& groupTexts, const std::string& block) {
  return "\nNew rule S\npushback A\n" + groupTexts +
         "* The current grammar:\n" + printedS(block) + "\n\n";
}

}  // namespace

// ---------------------------------------------------------------------------
// Rule heads

TEST(GrammarReader, RuleHeads) {
  struct Case {
    std::string input;
    std::string printed;
    unsigned registers;
  };
  const std::vector<Case> cases = {
      {"(<S> ==> (<NP> <VP>))", "(<S> ==> (<NP> <VP>)\n  ())", 3},
      // "-->" and "<-->" make a rule lexical, "==>" and "<==>" do not; a
      // bare word is upper-cased, a quoted one keeps its case.
      {"(<LEXA> --> (un \"Do\" %)) (<LEXA> <--> (un \"Do\" %))"
       " (<LEXA> <==> (un \"Do\" %))",
       "(<LEXA> --> (UN Do %)\n  ())\n\n"
       "(<LEXA> --> (UN Do %)\n  ())\n\n"
       "(<LEXA> ==> (UN Do %)\n  ())",
       4},
      // An empty group adds nothing: the same rule twice, both kept.
      {"(<S> ==> (a)) (<S> ==> (a) ())",
       "(<S> ==> (A)\n  ())\n\n(<S> ==> (A)\n  ())", 2},
      // A later rule of a category is filed after the earlier ones.
      {"(<HEADA> ==> (x)) (<HEADB> ==> (y)) (<HEADA> ==> (<z>))",
       "(<HEADA> ==> (X)\n  ())\n\n(<HEADA> ==> (<Z>)\n  ())\n\n"
       "(<HEADB> ==> (Y)\n  ())",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Load l = load(c.input);
    EXPECT_EQ(l.printed(), c.printed);
    EXPECT_EQ(l.registers(), c.registers);
    EXPECT_EQ(l.err, "");
    EXPECT_EQ(l.out, "");
  }
}

// The register set holds X0 to Xn for the longest right-hand side n and
// every register that an equation or a *CASE* group names; it never
// shrinks.
TEST(GrammarReader, RegisterSetCoversEveryRegisterNamed) {
  struct Case {
    std::string input;
    unsigned registers;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"(<S> ==> (<NP> <VP>)) (<S> ==> (a))", 3,
       "(<S> ==> (<NP> <VP>)\n  ())\n\n(<S> ==> (A)\n  ())"},
      {ruleS("((x7 f) = v)"), 8, printedS("(((X7 F) = V))")},
      {ruleS("(x0 = (x5 f))"), 6, printedS("((X0 = (X5 F)))")},
      {ruleS("(*case* x9 (v (x0 = x1)))"), 10,
       printedS("((*CASE* X9\n       (V ((X0 = X1)))))")},
      {ruleS("(*eor* ((x3 f) = v))"), 4,
       printedS("((*EOR* (((X3 F) = V))))")},
      {ruleS("(x1 <= (get-lex (x6 pred) n :check (x4 f)))"), 7,
       printedS("((X1 <= (GET-LEX (X6 PRED) 'N :CHECK (X4 F))))")},
      // Leading zeros.
      {ruleS("((x007 f) = v)"), 8, printedS("(((X7 F) = V))")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Load l = load(c.input);
    EXPECT_EQ(l.registers(), c.registers);
    EXPECT_EQ(l.printed(), c.printed);
    EXPECT_EQ(l.err, "");
  }
}

// A register number above 65535 is reported on standard error and its
// equation (or *CASE* group) is not built; the register set does not
// grow for it.
TEST(GrammarReader, RegisterOutOfRange) {
  struct Case {
    std::string input;
    std::string printed;
    std::string err;
  };
  const std::string limit = " is out of range (the highest is x65535);"
                            " the equation naming it is not built\n";
  const std::vector<Case> cases = {
      {ruleS("(((x65536 f) = v) ((x1 f) = v))"), printedS("(((X1 F) = V))"),
       "line 1:17: register x65536" + limit},
      {ruleS("(x1 = x4294967296)"), printedS("()"),
       "line 1:20: register x4294967296" + limit},
      {ruleS("(x1 <= (get-lex (x99999999999999999999 pred) n))"), printedS("()"),
       "line 1:31: register x99999999999999999999" + limit},
      {ruleS("((*case* x70000 (v (x0 = x1))) (x0 = x1))"),
       printedS("((X0 = X1))"), "line 1:23: register x70000" + limit},
      {ruleS("((x00065535 f) = v)"), printedS("(((X65535 F) = V))"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Load l = load(c.input);
    EXPECT_EQ(l.printed(), c.printed);
    EXPECT_EQ(l.err, c.err);
    EXPECT_EQ(l.registers(), c.err.empty() ? 65536u : 2u);
  }
}

// ---------------------------------------------------------------------------
// Equations, values, quoted f-structures and groups, through the printed
// grammar and the debug texts.

// Every operator with every kind of right side: what is built, and what
// the reader writes with debugFlag set (the texts between the rule head
// and the listing).
struct EquationCase {
  std::string equation;
  std::string texts;  // debug texts of the equation
  std::string block;  // the rule's printed block
  std::string err;    // standard error
};

const std::string eqStart = "clearing paths\nIn lpath\n";

void checkEquations(const std::vector<EquationCase>& cases) {
  for (const EquationCase& c : cases) {
    SCOPED_TRACE(c.equation);
    const Load quiet = load(ruleS(c.equation));
    EXPECT_EQ(quiet.printed(), printedS(c.block));
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, c.err);
    const Load loud = load(ruleS(c.equation), true);
    EXPECT_EQ(loud.printed(), printedS(c.block));
    EXPECT_EQ(loud.out, debugS(c.texts, c.block));
    EXPECT_EQ(loud.err, c.err);
  }
}

TEST(GrammarReader, UnifyEquations) {
  checkEquations({
      {"((x1 num) = sg)",
       eqStart + "Setting register\nPush back path val NUM\nUNIFYing \n"
                 "Rightside value\nInserting value: SG\nleft register 1\n"
                 "Unify Value\n",
       "(((X1 NUM) = SG))", ""},
      {"(x0 = x1)",
       eqStart + "UNIFYing \nRightside path\nIn rpath\nleft register 0\n"
                 "right register 1\nUnify Path\n",
       "((X0 = X1))", ""},
      {"((x12 a b) = (x3 c))",
       eqStart + "Setting register\nPush back path val A\n"
                 "Push back path val B\nUNIFYing \nRightside path\nIn rpath\n"
                 "Setting register\nPush back path val C\nleft register 12\n"
                 "right register 3\nUnify Path\n",
       "(((X12 A B) = (X3 C)))", ""},
  });
}

TEST(GrammarReader, KeywordEquations) {
  struct Keyword {
    std::string written, text, unify;
  };
  const std::vector<Keyword> keywords = {
      {"*defined*", "*DEFINED*", "Unify Defined"},
      {"*undefined*", "*UNDEFINED*", "Unify Undefined"},
      {"*remove*", "*REMOVE*", "Unify Remove"},
      {"*number*", "*NUMBER*", "Unify Number Check"},
      {"*integer*", "*INTEGER*", "Unify Integer Check"},
      {"*positive*", "*POSITIVE*", "Unify Positive Check"},
      {"*not-number*", "*NOT-NUMBER*", "Unify Not Number Check"},
      {"*not-integer*", "*NOT-INTEGER*", "Unify Not Integer Check"},
      {"*not-positive*", "*NOT-POSITIVE*", "Unify Not Positive Check"},
  };
  std::vector<EquationCase> cases;
  for (const Keyword& k : keywords) {
    cases.push_back({"((x1 case) = " + k.written + ")",
                     eqStart + "Setting register\nPush back path val CASE\n"
                               "UNIFYing \nRightside " + k.written +
                         "\nleft register 1\n" + k.unify + "\n",
                     "(((X1 CASE) = " + k.text + "))", ""});
    // Only "=" takes a keyword ("=c" with *defined* ends the process).
    cases.push_back({"(x1 <= " + k.written + ")",
                     eqStart + "OVERWRITINGing \nRightside " + k.written +
                         "\nleft register 1\n",
                     "()",
                     "line 1:18: operator '<=' does not take " + k.text +
                         "; the equation is not built\n"});
  }
  cases.push_back({"(x1 =c *undefined*)",
                   eqStart + "Constrain action\nRightside *undefined*\n"
                             "left register 1\n",
                   "()",
                   "line 1:18: operator '=c' does not take *UNDEFINED*; the "
                   "equation is not built\n"});
  checkEquations(cases);
}

TEST(GrammarReader, OperatorsWithRegisterPaths) {
  const std::string right = "Rightside path\nIn rpath\nSetting register\n"
                            "Push back path val B\nleft register 1\n";
  const auto eq = [&](const std::string& op, const std::string& opText,
                      const std::string& action) {
    return EquationCase{"(x1 " + op + " (x2 b))",
                        eqStart + opText + right + action,
                        "((X1 " + op + " (X2 B)))", ""};
  };
  checkEquations({
      eq("<=", "OVERWRITINGing \n", "Overwrite Path\nright register 2\n"),
      eq("==", "ASSIGNing \n", "right register 2\nRemove Assign\n"),
      eq(">", "APPENDing \n", "right register 2\nPop\n"),
      eq("<", "POPing \n", "right register 2\nPop\n"),
      // No text of their own; the engine runs them on register paths.
      eq("=c", "Constrain action\n", ""),
      eq("=t", "Constrain test action\n", ""),
      eq("=i", "ISOMORPH check action\n", ""),
      eq("=c'", "Constrain NF action\n", ""),
      eq("=t'", "Constrain NF test action\n", ""),
      eq("=i'", "ISOMORPH NF check action\n", ""),
      {"(x1 =n (x2 b))", eqStart + "NEGATEing \n" + right, "()",
       "line 1:18: operator '=n' does not take a register path; the equation "
       "is not built\n"},
  });
}

TEST(GrammarReader, OperatorsWithValues) {
  const std::string right = "Rightside value\nInserting value: V\n"
                            "left register 1\n";
  const auto eq = [&](const std::string& op, const std::string& opText,
                      const std::string& action) {
    return EquationCase{"(x1 " + op + " v)", eqStart + opText + right + action,
                        "((X1 " + op + " V))", ""};
  };
  const auto rejected = [&](const std::string& op, const std::string& opText) {
    return EquationCase{"(x1 " + op + " v)", eqStart + opText + right, "()",
                        "line 1:18: operator '" + op +
                            "' does not take a value; the equation is not "
                            "built\n"};
  };
  checkEquations({
      eq("=", "UNIFYing \n", "Unify Value\n"),
      eq("<=", "OVERWRITINGing \n", "Overwrite Value\n"),
      eq("=c", "Constrain action\n", "Constrain \n"),
      eq("=t", "Constrain test action\n", "Constrain Test\n"),
      eq("=i", "ISOMORPH check action\n", "ISOMORPHISM \n"),
      eq("=c'", "Constrain NF action\n", "Constrain No Filter\n"),
      eq("=t'", "Constrain NF test action\n", "Constrain Test No Filter\n"),
      eq("=i'", "ISOMORPH NF check action\n", "ISOMORPHISM No Filter\n"),
      rejected("==", "ASSIGNing \n"),
      rejected(">", "APPENDing \n"),
      rejected("<", "POPing \n"),
      rejected("=n", "NEGATEing \n"),
  });
}

TEST(GrammarReader, OperatorsWithQuotedFStructures) {
  const std::string right = "Rightside fs\nStacking Feature F\n"
                            "Pushing back F\nleft register 1\n";
  const auto eq = [&](const std::string& op, const std::string& opText,
                      const std::string& action) {
    return EquationCase{"(x1 " + op + " '((f v)))",
                        eqStart + opText + right + action,
                        "((X1 " + op + " '((F V))))", ""};
  };
  const auto rejected = [&](const std::string& op, const std::string& opText) {
    return EquationCase{"(x1 " + op + " '((f v)))", eqStart + opText + right,
                        "()",
                        "line 1:18: operator '" + op +
                            "' does not take a quoted f-structure; the "
                            "equation is not built\n"};
  };
  checkEquations({
      eq("<=", "OVERWRITINGing \n", "Overwrite QFS\n"),
      // No text of their own; the engine runs them on literal
      // f-structures.
      eq("=", "UNIFYing \n", ""),
      eq(">", "APPENDing \n", ""),
      eq("=c", "Constrain action\n", ""),
      eq("=t", "Constrain test action\n", ""),
      eq("=i", "ISOMORPH check action\n", ""),
      eq("=c'", "Constrain NF action\n", ""),
      eq("=t'", "Constrain NF test action\n", ""),
      eq("=i'", "ISOMORPH NF check action\n", ""),
      rejected("==", "ASSIGNing \n"),
      rejected("<", "POPing \n"),
      rejected("=n", "NEGATEing \n"),
  });
}

TEST(GrammarReader, OperatorsWithFunctionCalls) {
  const std::string right = "Before Rightside function\nIn Function\n"
                            "In SEM Value\nIn CAT Value\nleft register 1\n";
  const auto eq = [&](const std::string& op, const std::string& opText,
                      const std::string& action) {
    return EquationCase{"(x1 " + op + " (get-lex w n))",
                        eqStart + opText + right + action,
                        "((X1 " + op + " (GET-LEX 'W 'N)))", ""};
  };
  const auto rejected = [&](const std::string& op, const std::string& opText) {
    return EquationCase{"(x1 " + op + " (get-lex w n))",
                        eqStart + opText + right, "()",
                        "line 1:18: operator '" + op +
                            "' does not take a function call; the equation "
                            "is not built\n"};
  };
  checkEquations({
      eq("<=", "OVERWRITINGing \n",
         "Overwrite Function\nGet-lex sem cat options\n"),
      // No text of their own; the engine runs them on function calls.
      eq("=", "UNIFYing \n", ""),
      eq(">", "APPENDing \n", ""),
      eq("=c", "Constrain action\n", ""),
      eq("=t", "Constrain test action\n", ""),
      eq("=i", "ISOMORPH check action\n", ""),
      eq("=c'", "Constrain NF action\n", ""),
      eq("=t'", "Constrain NF test action\n", ""),
      eq("=i'", "ISOMORPH NF check action\n", ""),
      rejected("==", "ASSIGNing \n"),
      rejected("<", "POPing \n"),
      rejected("=n", "NEGATEing \n"),
      // NEXT-LEX is never built.
      {"(x1 <= (next-lex w n))",
       eqStart + "OVERWRITINGing \n" + right +
           "Overwrite Function\nnext-lex (may need fixing)\n",
       "()", ""},
      {"(x1 = (next-lex w n))", eqStart + "UNIFYing \n" + right, "()",
       "line 1:18: operator '=' does not take a NEXT-LEX call; the equation "
       "is not built\n"},
  });
}

TEST(GrammarReader, Values) {
  const auto eq = [](const std::string& value, const std::string& texts,
                     const std::string& printed) {
    return EquationCase{"(x1 = " + value + ")",
                        eqStart + "UNIFYing \nRightside value\n" + texts +
                            "left register 1\nUnify Value\n",
                        "((X1 = " + printed + "))", ""};
  };
  checkEquations({
      // Disjunctions and negations are compacted; a category in a group is
      // the word <NAME>.
      eq("(*or* b a <np>)", "In *OR* value\nDisjunctive value\n",
         "(*OR* B A <NP>)"),
      eq("(*or* a)", "In *OR* value\nDisjunctive value\n", "A"),
      eq("(*or* a b a)", "In *OR* value\nDisjunctive value\n", "(*OR* A B)"),
      eq("(*not* pl)", "In *NOT* value\nNegative value\n", "(*NOT* PL)"),
      eq("(*not* b a b)", "In *NOT* value\nNegative value\n", "(*NOT* B A)"),
      // A stack of its atoms, the first on top.
      eq("(*multiple* a b)", "In *MULTIPLE* value\nMultiple value\n",
         "(*MULTIPLE* A B)"),
      eq("(*multiple* a)", "In *MULTIPLE* value\nMultiple value\n",
         "(*MULTIPLE* A)"),
      eq("\"Mixed Case\"", "Inserting value: Mixed Case\n", "\"Mixed Case\""),
      // An apostrophe makes a word of a register reference.
      eq("'x2", "Inserting value: X2\n", "X2"),
  });
}

// Each equation gets the value read for it, never one read before.
TEST(GrammarReader, EveryValueEquationGetsItsOwnValue) {
  const Load l = load(ruleS("((x1 = a) (x2 = (*multiple* b c)) (x3 =c (*not* d))"
                            " (x4 =t' e) (*case* x0 (f (x5 = g)))"
                            " (x6 <= (*or* h i)))"));
  EXPECT_EQ(l.printed(), printedS("((X1 = A)\n"
                                  "   (X2 = (*MULTIPLE* B C))\n"
                                  "   (X3 =c (*NOT* D))\n"
                                  "   (X4 =t' E)\n"
                                  "   (*CASE* X0\n"
                                  "       (F ((X5 = G))))\n"
                                  "   (X6 <= (*OR* H I)))"));
  EXPECT_EQ(l.err, "");
}

TEST(GrammarReader, QuotedFStructures) {
  const auto eq = [](const std::string& fs, const std::string& texts,
                     const std::string& printed) {
    return EquationCase{"((x0 subj) <= " + fs + ")",
                        eqStart + "Setting register\nPush back path val SUBJ\n"
                                  "OVERWRITINGing \nRightside fs\n" +
                            texts + "left register 0\nOverwrite QFS\n",
                        "(((X0 SUBJ) <= " + printed + "))", ""};
  };
  checkEquations({
      eq("'((qfa sg))", "Stacking Feature QFA\nPushing back QFA\n",
         "'((QFA SG))"),
      // Two pairs opening the same feature both store below it.
      eq("'((qfb ((qfc sg))) (qfb ((qfd 3))))",
         "Stacking Feature QFB\nStacking Feature QFC\nPushing back QFB\n"
         "Pushing back QFC\nStacking Feature QFB\nStacking Feature QFD\n"
         "Pushing back QFB\nPushing back QFD\n",
         "'((QFB ((QFC SG) (QFD 3))))"),
      // A later pair with the same path replaces the earlier value.
      eq("'((qfe x) (qfe y))",
         "Stacking Feature QFE\nPushing back QFE\nStacking Feature QFE\n"
         "Pushing back QFE\n",
         "'((QFE Y))"),
  });
}

TEST(GrammarReader, FunctionCalls) {
  const std::string head = eqStart + "OVERWRITINGing \n"
                                     "Before Rightside function\nIn Function\n";
  const std::string tail = "left register 2\nOverwrite Function\n";
  const std::string getLex = tail + "Get-lex sem cat options\n";
  const std::string getLexFS = tail + "Get-lex-fs sem fs options\n";
  checkEquations({
      {"(x2 <= (get-lex (x0 pred) n))",
       head + "In SEM Path\nIn CAT Value\n" + getLex,
       "((X2 <= (GET-LEX (X0 PRED) 'N)))", ""},
      {"(x2 <= (get-lex-fs (x0 pred) '((cat n))))",
       head + "In SEM Path\nIn CAT FS\n" + getLexFS,
       "((X2 <= (GET-LEX-FS (X0 PRED) '((CAT N)))))", ""},
      // The pattern prints as written, its CAT where it stood.
      {"(x2 <= (get-lex-fs (x0 pred) '((num sg) (cat n))))",
       head + "In SEM Path\nIn CAT FS\n" + getLexFS,
       "((X2 <= (GET-LEX-FS (X0 PRED) '((NUM SG) (CAT N)))))", ""},
      {"(x2 <= (get-lex-fs w '((num pl) (cat v) (pers 3)) :lex-id en))",
       head + "In SEM Value\nIn CAT FS\nIn OPTION Value\n" + getLexFS,
       "((X2 <= (GET-LEX-FS W '((NUM PL) (CAT V) (PERS 3)) :LEX-ID 'EN)))", ""},
      {"(x2 <= (get-lex w (x1 a b)))", head + "In SEM Value\nIn CAT Path\n" + getLex,
       "((X2 <= (GET-LEX 'W (X1 A B))))", ""},
      // F-structure arguments are flat pairs: features, then the value.
      {"(x2 <= (get-lex-fs w '((fna fnb v) (fnc u))))",
       head + "In SEM Value\nIn CAT FS\n" + getLexFS,
       "((X2 <= (GET-LEX-FS W '((FNA ((FNB V))) (FNC U)))))", ""},
      // Options in the order written; the function table then puts them
      // into its own order.
      {"(x2 <= (get-lex (x0 pred) n :check '((num sg)) :lex-id en))",
       head + "In SEM Path\nIn CAT Value\n"
              "Adding :CHECK option with FS :CHECK\nIn OPTION FS\n"
              "In OPTION Value\n" + getLex,
       "((X2 <= (GET-LEX (X0 PRED) 'N :LEX-ID 'EN :CHECK '((NUM SG)))))", ""},
      {"(x2 <= (get-lex w n :lex-id (x1 id) :check (x3 c)))",
       head + "In SEM Value\nIn CAT Value\nIn Option Path\nIn Option Path\n" +
           getLex,
       "((X2 <= (GET-LEX 'W 'N :LEX-ID (X1 ID) :CHECK (X3 C))))", ""},
      // ":AMBIGUITY" is true for the word T alone.
      {"(x2 <= (get-lex w n :ambiguity t))",
       head + "In SEM Value\nIn CAT Value\nIn OPTION Value\n" + getLex,
       "((X2 <= (GET-LEX 'W 'N :AMBIGUITY T)))", ""},
      {"(x2 <= (get-lex w n :ambiguity nil))",
       head + "In SEM Value\nIn CAT Value\nIn OPTION Value\n" + getLex,
       "((X2 <= (GET-LEX 'W 'N :AMBIGUITY NIL)))", ""},
      {"(x2 <= (get-lex w n :ambiguity \"t\"))",
       head + "In SEM Value\nIn CAT Value\nIn OPTION Value\n" + getLex,
       "((X2 <= (GET-LEX 'W 'N :AMBIGUITY NIL)))", ""},
      // An f-structure after another keyword than :CHECK is kept under
      // that keyword.
      {"(x2 <= (get-lex w n :lex-id '((a b))))",
       head + "In SEM Value\nIn CAT Value\n"
              "Only :CHECK allowed to have FS argument, not :LEX-ID\n"
              "In OPTION FS\n" + getLex,
       "((X2 <= (GET-LEX 'W 'N :LEX-ID '((A B)))))", ""},
      // ":AMBIGUITY" takes no register path.
      {"(x2 <= (get-lex w n :ambiguity (x3 a)))",
       head + "In SEM Value\nIn CAT Value\nIn Option Path\n" + getLex,
       "((X2 <= (GET-LEX 'W 'N)))",
       "line 1:34: :AMBIGUITY takes no register path; the option is ignored\n"},
  });
}

// ":CHECK" followed by a word: a warning on standard output whatever the
// debug flag says, and no option.
TEST(GrammarReader, CheckWithAWord) {
  const std::string input = ruleS("(x2 <= (get-lex word n :check ok))");
  const std::string warning = "Error: Value not allowed after :CHECK\n";
  const std::string block = "((X2 <= (GET-LEX 'WORD 'N)))";
  const Load quiet = load(input);
  EXPECT_EQ(quiet.out, warning);
  EXPECT_EQ(quiet.printed(), printedS(block));
  EXPECT_EQ(quiet.err, "");
  const Load loud = load(input, true);
  EXPECT_EQ(loud.out,
            debugS(eqStart + "OVERWRITINGing \nBefore Rightside function\n"
                             "In Function\nIn SEM Value\nIn CAT Value\n"
                             "In OPTION Value\n" + warning +
                       "left register 2\nOverwrite Function\n"
                       "Get-lex sem cat options\n",
                   block));
}

// A call of any other name is built with no function behind it, fails
// whenever it runs and is reported; it never takes the kind of the call
// before it.
TEST(GrammarReader, UnknownFunctions) {
  const Load l = load(ruleS("((x1 <= (get-lex-fs w '((cat n))))"
                            " (x2 <= (frobnicate w n))"
                            " (x2 = (\"get-lex\" w n)))"));
  EXPECT_EQ(l.printed(),
            printedS("((X1 <= (GET-LEX-FS W '((CAT N))))\n"
                     "   (X2 <= (FROBNICATE 'W 'N))\n"
                     "   (X2 = (get-lex 'W 'N)))"));
  EXPECT_EQ(l.err,
            "line 1:57: unknown function FROBNICATE; the equation calling it "
            "always fails\n"
            "line 1:81: unknown function get-lex; the equation calling it "
            "always fails\n");
  const _EBlockBase& block = l.grammar->rules.front().body.block;
  ASSERT_EQ(block.children->size(), 3u);
  FSRegisters registers(3);
  EXPECT_FALSE((*std::next(block.children->begin()))->run(registers));
  EXPECT_FALSE(block.children->back()->run(registers));
}

TEST(GrammarReader, Groups) {
  struct Case {
    std::string group;
    std::string block;
  };
  const std::vector<Case> cases = {
      {"(*or* ((x1 num) = sg) ((x1 num) = pl))",
       "((*OR* (((X1 NUM) = SG))\n"
       "         (((X1 NUM) = PL))))"},
      {"(*or* ((x1 num) = sg) (((x1 num) = pl) ((x2 def) = yes)))",
       "((*OR* (((X1 NUM) = SG))\n"
       "         (((X1 NUM) = PL)\n"
       "          ((X2 DEF) = YES))))"},
      {"(*eor* (x1 = x2) ((x1 = x3)) ())",
       "((*EOR* ((X1 = X2))\n"
       "          ((X1 = X3))\n"
       "          ()))"},
      {"(*case* (x0 tense) (past ((x1 form) = ed)) (pres ((x1 form) = s)))",
       "((*CASE* (X0 TENSE)\n"
       "       (PAST (((X1 FORM) = ED)))\n"
       "       (PRES (((X1 FORM) = S)))))"},
      // Nested groups: the *OR* block is the first alternative's only
      // child.
      {"(*eor* (*or* (x1 = x2) (x1 = x3)) (x1 = x4))",
       "((*EOR* ((*OR* ((X1 = X2))\n"
       "                 ((X1 = X3))))\n"
       "          ((X1 = X4))))"},
      {"(((x0 a) = b) (*case* x1 (v (*or* (x2 = x3) (x2 = x4)))) (x0 = x2))",
       "(((X0 A) = B)\n"
       "   (*CASE* X1\n"
       "       (V ((*OR* ((X2 = X3))\n"
       "               ((X2 = X4))))))\n"
       "   (X0 = X2))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const Load l = load(ruleS(c.group));
    EXPECT_EQ(l.printed(), printedS(c.block));
    EXPECT_EQ(l.err, "");
  }
}

TEST(GrammarReader, GroupDebugTexts) {
  const std::string path = "UNIFYing \nRightside path\nIn rpath\n";
  checkEquations({
      {"(*or* (x1 = x2))",
       "clearing paths\nAdding OR block\n" + eqStart + path +
           "left register 1\nright register 2\nUnify Path\n",
       "((*OR* ((X1 = X2))))", ""},
      {"(*eor* (x1 = x2))",
       "clearing paths\nAdding EOR block\n" + eqStart + path +
           "left register 1\nright register 2\nUnify Path\n",
       "((*EOR* ((X1 = X2))))", ""},
      {"(*case* (x0 t) (v (x1 = x2)))",
       "clearing paths\nSetting register\nPush back path val T\n"
       "Adding CASE block\n" + eqStart + path +
           "left register 1\nright register 2\nUnify Path\n",
       "((*CASE* (X0 T)\n       (V ((X1 = X2)))))", ""},
  });
}

// ---------------------------------------------------------------------------
// Syntax errors: reported on standard error with line and column; reading
// goes on, and what was built before the error stays.

TEST(GrammarReader, SyntaxErrorsAndRecovery) {
  struct Case {
    std::string input;
    std::string printed;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"(<S> ==> ())\n(<ERRA> ==> (b))", "(<ERRA> ==> (B)\n  ())",
       "line 1:1: unexpected token: (\nline 1:10: unexpected token: (\n"},
      // Two equations not in one group: the first stays, the next rule is
      // read.
      {"(<S> ==> (a) (x0 = x1) (x0 = x2)) (<ERRB> ==> (b))",
       "(<S> ==> (A)\n  ((X0 = X1)))\n\n(<ERRB> ==> (B)\n  ())",
       "line 1:24: expecting RPAREN, found '('\n"},
      // A right side that fits no form builds nothing.
      {"(<S> ==> (a) (x1 = a b)) (<ERRC> ==> (b))",
       "(<S> ==> (A)\n  ())\n\n(<ERRC> ==> (B)\n  ())",
       "line 1:20: unexpected token: A\n"},
      // An error inside a value: the equation gets what was read.
      {ruleS("((x1 = (*or* a (b))) (x2 = c))"), printedS("((X1 = (*OR* A)))"),
       "line 1:29: expecting RPAREN, found '('\n"
       "line 1:35: unexpected token: (\n"},
      // A nested value in a quoted f-structure needs its own parentheses.
      {ruleS("((x0 subj) <= '((agr (num sg))))"),
       printedS("(((X0 SUBJ) <= '()))"),
       "line 1:36: unexpected token: NUM\n"
       "line 1:46: expecting EOF, found ')'\n"},
      // A pair without a feature leaves the features of the pairs around
      // it alone, and stores no value of its own: it would replace what
      // stands at their path.
      {ruleS("(x1 <= '((sfa ((sfb ((() d))) (sfc e)))))"),
       printedS("((X1 <= '((SFA ((SFC E))))))"),
       "line 1:36: expecting TOKEN, found '('\n"},
      {ruleS("(x1 <= '((sfa ((sfb c) (() d)))))"),
       printedS("((X1 <= '((SFA ((SFB C))))))"),
       "line 1:38: expecting TOKEN, found '('\n"},
      {ruleS("(x1 <= '((sfa b) (() d)))"),
       printedS("((X1 <= '((SFA B))))"),
       "line 1:32: expecting TOKEN, found '('\n"},
      // The pairs nested in it read features of their own: they stay.
      {ruleS("(x1 <= '((a b) (*or* ((c d))) (e g)))"),
       printedS("((X1 <= '((A B) (C D) (E G))))"),
       "line 1:30: expecting TOKEN, found '*or*'\n"},
      // A stray ")" ends the reading after the rules before it.
      {"(<S> ==> (a)) ) (<ERRD> ==> (b))", "(<S> ==> (A)\n  ())",
       "line 1:15: expecting EOF, found ')'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Load l = load(c.input);
    EXPECT_EQ(l.printed(), c.printed);
    EXPECT_EQ(l.err, c.err);
    EXPECT_EQ(l.escaped, "");
    EXPECT_EQ(l.nesting, 0);
  }
}

// A group whose ")" is missing is never attached: the equations after it
// in the same rule go into it, and it is dropped at the end of the rule.
// So are the alternatives and branches left open by an error.
TEST(GrammarReader, GroupsLeftOpenAreDropped) {
  struct Case {
    std::string input;
    std::string printed;
    std::string err;
  };
  const std::vector<Case> cases = {
      {ruleS("(((x1 a) = b) (*or* (x1 = x2) c ((x1 d) = e)))"),
       printedS("(((X1 A) = B))"),
       "line 1:44: expecting RPAREN, found 'C'\n"
       "line 1:60: expecting EOF, found ')'\n"},
      {ruleS("((*case* x0 (v (x1 = x2) b) ((x1 c) = d)))") + " (<ERRE> ==> (b))",
       printedS("()") + "\n\n(<ERRE> ==> (B)\n  ())",
       "line 1:39: expecting RPAREN, found 'B'\n"
       "line 1:42: expecting RPAREN, found '('\n"
       "line 1:43: unexpected token: (\n"},
      {ruleS("(*or* (*eor* (x1 = x2) b) ((x1 c) = d)) ((x1 e) = f)"),
       printedS("()"),
       "line 1:37: expecting RPAREN, found 'B'\n"
       "line 1:40: expecting RPAREN, found '('\n"
       "line 1:41: unexpected token: (\n"
       "line 1:54: unexpected token: (\n"
       "line 1:55: unexpected token: (\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Load l = load(c.input);
    EXPECT_EQ(l.printed(), c.printed);
    EXPECT_EQ(l.err, c.err);
  }
}

// Equations read in a rule whose head was a syntax error are read with
// their debug texts but attached nowhere; the grammar is not touched.
TEST(GrammarReader, EquationsOfARuleWithoutHead) {
  const std::string input =
      "(<S> ==> (a x1 (*or* (x0 = x7) (*case* x8 (v (x0 = x9))))))";
  const Load l = load(input, true);
  EXPECT_EQ(l.printed(), "");
  EXPECT_EQ(l.registers(), 0u);
  EXPECT_EQ(l.err,
            "line 1:13: expecting RPAREN, found '1'\n"
            "line 1:59: expecting EOF, found ')'\n");
  const std::string path = "UNIFYing \nRightside path\nIn rpath\n"
                           "left register 0\n";
  EXPECT_EQ(l.out,
            "\nNew rule S\npushback A\nclearing paths\nAdding OR block\n" +
                eqStart + path + "right register 7\nUnify Path\n" +
                "clearing paths\nAdding CASE block\n" + eqStart + path +
                "right register 9\nUnify Path\n"
                "* The current grammar:\n\n\n");
}

// ---------------------------------------------------------------------------
// Errors that end the reading.

// "*DEFINED*" with "=c" or "=c'" ends the process with status 1 after the
// message on standard error, with or without debugFlag; nothing after the
// equation is read.
TEST(GrammarReaderDeathTest, DefinedWithConstrainEndsTheProcess) {
  const std::string message =
      "Error: \\*DEFINED\\* not allowed with '=c', please use '='\n";
  struct Case {
    std::string input;
    bool debug;
    std::string stderrPattern;  // debug texts are sent to standard error too
  };
  const std::string head = "\nNew rule S\npushback A\n"
                           "clearing paths\nIn lpath\nSetting register\n"
                           "Push back path val CASE\n";
  const std::vector<Case> cases = {
      {ruleS("(((x1 case) =c *defined*) (x1 = a b))) )"), false, message},
      {ruleS("((x1 case) =c' *defined*))) ("), false, message},
      {ruleS("((x1 case) =c *defined*)"), true,
       head + "Constrain action\nRightside \\*defined\\*\nleft register 1\n"
              "Constrain \nUnify Defined\n" + message},
      {ruleS("((x1 case) =c' *defined*)"), true,
       head + "Constrain NF action\nRightside \\*defined\\*\n"
              "left register 1\nConstrain No Filter\nUnify Defined\n" +
           message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EXIT(
        {
          std::cout.rdbuf(std::cerr.rdbuf());
          ReaderSupport::TextInput in(c.input);
          Grammar grammar;
          ReaderSupport::readGrammar(in, grammar, c.debug);
        },
        ::testing::ExitedWithCode(1), "^" + c.stderrPattern + "$");
  }
}

// A lexical error leaves the start rule as an exception; the rules read
// before it stay, and whatever was open when it came is released.
TEST(GrammarReader, LexicalErrorKeepsTheRulesRead) {
  struct Case {
    std::string input;
    std::string printed;
    std::string escaped;
  };
  const std::vector<Case> cases = {
      {"(<S> ==> (a)) (<LEXA> ==> (b) (*or* (*eor* ((x1 a) = '((b |",
       "(<S> ==> (A)\n  ())\n\n(<LEXA> ==> (B)\n  ())",
       "line 1:59: unexpected char: '|'"},
      {ruleS("((x1 = x2) (*case* x1 (a (x1 = x2)) (b (*or* (x1 <= (get-lex w"
             " '((c d)) :check '((e |"),
       printedS("((X1 = X2))"), "line 1:98: unexpected char: '|'"},
      // A ";" comment needs its line end, also on the last line.
      {"(<S> ==> (a)) ; last", "(<S> ==> (A)\n  ())",
       "line 1:21: unexpected char: EOF"},
      // Each choice reads only the tokens it needs, so an error just past
      // a complete equation leaves it built: a value (word and ")"), a
      // bare register path, a *NOT* group, a parenthesised register path.
      {"(<S> ==> (a) ((x0 n) = v)) |", printedS("(((X0 N) = V))"),
       "line 1:28: unexpected char: '|'"},
      {"(<S> ==> (a) (x0 = x1)|", printedS("((X0 = X1))"),
       "line 1:23: unexpected char: '|'"},
      {"(<S> ==> (a) (x0 = (*not* v)) |", printedS("((X0 = (*NOT* V)))"),
       "line 1:31: unexpected char: '|'"},
      {"(<S> ==> (a) (x0 = (x1 f))|", printedS("((X0 = (X1 F)))"),
       "line 1:27: unexpected char: '|'"},
      // A list of equations is told from an equation by its fourth token:
      // an error there stops the reading before either is chosen, an error
      // after it leaves the equations before it.
      {"(<S> ==> (a) ((x0 |", printedS("()"), "line 1:19: unexpected char: '|'"},
      {"(<S> ==> (a) ((x0 = x1) ((x0 f) = v) |",
       printedS("((X0 = X1)\n   ((X0 F) = V))"), "line 1:38: unexpected char: '|'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Load l = load(c.input);
    EXPECT_EQ(l.printed(), c.printed);
    EXPECT_EQ(l.escaped, c.escaped);
    EXPECT_EQ(l.err, "");
    EXPECT_EQ(l.nesting, 0);
  }
}

// ---------------------------------------------------------------------------
// Debug output of a whole file, and silence without the flag.

TEST(GrammarReader, DebugListingOfAFile) {
  const Load quiet = loadFile("sentences.gra");
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.escaped, "");
  const Load loud = loadFile("sentences.gra", true);
  EXPECT_EQ(loud.printed(), quiet.printed());
  const std::string listing =
      "* The current grammar:\n" + quiet.printed() + "\n\n";
  ASSERT_GE(loud.out.size(), listing.size());
  EXPECT_EQ(loud.out.substr(loud.out.size() - listing.size()), listing);
  const std::string start =
      "\nNew rule START\npushback NP\npushback VP\nclearing paths\nIn lpath\n";
  EXPECT_EQ(loud.out.substr(0, start.size()), start);
}

// ---------------------------------------------------------------------------
// Generation with a grammar read from a file.

TEST(GrammarReader, GeneratesWithAGrammarReadFromAFile) {
  Load l = loadFile("sentences.gra");
  ASSERT_EQ(l.err, "");
  ASSERT_EQ(l.escaped, "");
  Lexicon& en = l.lexicons->addLexicon(Symbol("EN"));
  en.addLex(Symbol("DOG"), Symbol("N")).copy(F("((VALUE \"dog\"))"));
  en.addLex(Symbol("BARK"), Symbol("V")).copy(F("((VALUE \"bark\"))"));

  struct Case {
    std::string fs;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {"((CAT S) (PRED BARK) (TENSE PAST)"
       " (SUBJ ((PRED DOG) (DEF YES) (NUM PL))))",
       "the dogs barked"},
      {"((CAT S) (PRED BARK) (TENSE PRES)"
       " (SUBJ ((PRED DOG) (NUM SG))))",
       "a dog barks"},
      {"((CAT S) (PRED BARK) (TENSE PRES)"
       " (SUBJ ((PRED DOG) (DEF YES) (NUM PL))))",
       "the dogs bark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fs);
    std::ostringstream trace;
    Gen::Generator generator(l.grammar.get(), &trace);
    std::string out;
    EXPECT_TRUE(generator.run(F(c.fs, "X0"), out));
    EXPECT_EQ(out, c.sentence);
  }
  std::ostringstream trace;
  Gen::Generator generator(l.grammar.get(), &trace);
  std::string out;
  EXPECT_FALSE(generator.run(F("((CAT NP) (PRED DOG))", "X0"), out));
}
