// The f-structure reader as the driver of generation: the f-structures it
// builds, its messages, and the sentences it hands back.
#include <gtest/gtest.h>

#include <antlr/ANTLRException.hpp>

#include <iostream>
#include <sstream>

#include "gen/gen.h"
#include "kernel_text.h"
#include "textInput.h"
#include "reader_support.h"
#include "readers.h"

using namespace UKernel;
using testutil::P;
using testutil::V;

using readertest::CoutCapture;

namespace {

struct Read {
  std::vector<std::string> results;
  std::string out;
  std::vector<std::string> errors;
  std::string escaped;
};

// A grammar that generates the value of (X0 W) when there is one, and
// fails otherwise.
Grammar& echoGrammar() {
  static Grammar g;
  if (g.rules.empty()) {
    Toolbox::RHS<RLiteral> rhs{RLiteral(symWildcard, false)};
    RuleBody& b = g.addRule(g.startSymbol, rhs);
    b.block.addBlock(new EBlockMain(1, P("VALUE"), 0, P("W"),
                                    Symbol::codeRemoveAssign));
  }
  return g;
}

Read readText(const std::string& text, bool debug = false,
              const std::string& tracing = "off",
              const std::string& mode = "fork", Grammar* g = nullptr) {
  Read r;
  ReaderSupport::TextInput in(text);
  readertest::CerrCapture err;
  CoutCapture out;
  bool savedIndent = FStruc::indentPrint;
  FStruc::indentPrint = false;
  {
    Gen::Generator gen(g ? g : &echoGrammar(), &std::cout, 1, 500);
    _EBlockBase::outPtr = &std::cout;
    ReaderSupport::Generation settings;
    settings.generator = &gen;
    settings.results = &r.results;
    settings.tracing = tracing;
    settings.mode = mode;
    settings.debug = debug;
    r.escaped = ReaderSupport::readFStructures(in, settings).lexicalError;
  }
  FStruc::indentPrint = savedIndent;
  _EBlockBase::outPtr = nullptr;
  r.out = out.text();
  r.errors = readertest::splitLines(err.text());
  return r;
}

// The f-structures read, as the debug output prints them (compact form).
std::vector<std::string> builtFStructures(const std::string& text) {
  Read r = readText(text, true);
  std::vector<std::string> fs;
  const std::string mark = "x0 name is X0\n";
  for (std::size_t p = r.out.find(mark); p != std::string::npos;
       p = r.out.find(mark, p + 1)) {
    std::size_t start = p + mark.size();
    fs.push_back(r.out.substr(start, r.out.find('\n', start) - start));
  }
  return fs;
}

}  // namespace

TEST(FStructReader, BuildsTheFStructures) {
  struct Case {
    const char* text;
    std::vector<std::string> built;
  } cases[] = {
      {"((CAT S) (SUBJ ((NUM SG) (PERS 3))))",
       {"((CAT S) (SUBJ ((NUM SG) (PERS 3))))"}},
      {"((num sg))", {"((NUM SG))"}},
      {"((A \"q\"))", {"((A \"Q\"))"}},
      {"((A=B C))", {"((A =B))"}},
      {"((CAT S) (CAT V))", {"((CAT S))"}},
      {"((SUBJ ((NUM SG))) (SUBJ ((NUM PL) (PERS 3))))",
       {"((SUBJ ((NUM SG))))"}},
      {"((F (*OR* A B)))", {"((F B))"}},
      {"((F (*Or* ((G A)) ((H B)))))", {"((F ((G A) (H B))))"}},
      {"((F (*OR* ((G A)) ((G B)))))", {"((F ((G A))))"}},
      {"((F (*MULTIPLE* ((G A)) ((G B)))) (G X))",
       {"((F (*MULTIPLE* ((G A)) ((G B)))) (G X))"}},
      {"((F (*multiple* ((G A) (G B)))))", {"((F ((G B))))"}},
      {"((F (*MULTIPLE* ((G A)) ((G B)) ((G C)))))",
       {"((F (*MULTIPLE* ((G A)) ((G B)) ((G C)))))"}},
      // inside a dropped duplicate pair the elements stay empty
      {"((F X) (F (*MULTIPLE* ((G A)))))", {"((F X))"}},
      {"((A 1)) ((A 1))", {"((A 1))", "((A 1))"}},
      {"((F A B))", {"((F A))"}},
      // A pair whose feature is missing is dropped with everything in it:
      // nested in A it repeats A's path; at the top and inside an element
      // its atoms would replace the whole structure around it.
      {"((a ((b c) (*or* x))))", {"((A ((B C))))"}},
      {"((A ((B C) (*OR* ((D E))))))", {"((A ((B C))))"}},
      {"((A 1) (*OR* X))", {"((A 1))"}},
      {"((F (*MULTIPLE* ((G ((H I) (*OR* X)))))))", {"((F ((G ((H I))))))"}},
      {"#| comment\n over lines |# ((A 1)) ; trailing\n", {"((A 1))"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(builtFStructures(c.text), c.built) << c.text;
  }
}

TEST(FStructReader, DuplicatePathMessages) {
  Read r = readText("((SUBJ ((NUM SG))) (SUBJ ((NUM PL) (PERS 3))))");
  EXPECT_EQ(r.out,
            "Starting fstruct processing\n"
            "*** Duplicate path found!! SUBJ \n"
            "Ignoring duplicate path \n"
            "*** Duplicate path found!! SUBJ NUM \n"
            "Ignoring duplicate path \n");
  Read o = readText("((F (*OR* ((G A)) ((G B)))))");
  EXPECT_EQ(o.out,
            "Starting fstruct processing\n"
            "*** Duplicate path found!! F G \n"
            "Ignoring duplicate path \n");
  Read m = readText("((F (*MULTIPLE* ((G A) (G B)))) (G X))");
  EXPECT_EQ(m.out, "Starting fstruct processing\n");
}

// A pair whose feature could not be read is tested at the path of the
// pairs open around it, and is dropped even when that path is new.
TEST(FStructReader, PairWithoutAFeature) {
  struct Case {
    const char* text;
    std::string out;
    std::vector<std::string> errors;
  } cases[] = {
      {"((a ((b c) (*or* x))))",
       "Starting fstruct processing\n"
       "*** Duplicate path found!! A \n"
       "Ignoring duplicate path \n",
       {"line 1:13: expecting TOKEN, found '*or*'"}},
      // At the top the path is empty: new the first time, then repeated.
      {"((A 1) (*OR* X) (*OR* Y))",
       "Starting fstruct processing\n"
       "*** Duplicate path found!! \n"
       "Ignoring duplicate path \n",
       {"line 1:9: expecting TOKEN, found '*OR*'",
        "line 1:18: expecting TOKEN, found '*OR*'"}},
      // Inside an element nothing is tested.
      {"((F (*MULTIPLE* ((G ((H I) (*OR* X)))))))",
       "Starting fstruct processing\n",
       {"line 1:29: expecting TOKEN, found '*OR*'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Read r = readText(c.text);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.escaped, "");
  }
  // What was read before the dropped pair is generated from.
  EXPECT_EQ(readText("((W HI) (*OR* X))").results,
            std::vector<std::string>{"HI"});
}

// Only what is read directly as the value of a pair whose feature could
// not be read is dropped; the pairs nested in it read features of their
// own and are stored at their own paths, unless their path repeats.
TEST(FStructReader, PairsNestedInAPairWithoutAFeature) {
  struct Case {
    const char* text;
    std::string built;
    std::string out;
  } cases[] = {
      {"((*or* ((name world))) (x y))", "((NAME WORLD) (X Y))", ""},
      {"((f (*multiple* (((*or* ((name world))) (x y))))))",
       "((F ((NAME WORLD) (X Y))))", ""},
      // The second pair without a feature repeats the empty path of the
      // first: it is a duplicate, and everything nested in it is dropped.
      {"((*or* ((name a))) (*or* ((name b))))", "((NAME A))",
       "*** Duplicate path found!! \n"
       "Ignoring duplicate path \n"
       "*** Duplicate path found!! NAME \n"
       "Ignoring duplicate path \n"},
      // A nested pair whose own path repeats is dropped as a duplicate.
      {"((name a) (*or* ((name b))))", "((NAME A))",
       "*** Duplicate path found!! NAME \n"
       "Ignoring duplicate path \n"},
      // Atoms and *MULTIPLE* elements read directly as its value would
      // land at the path around it: they are dropped.
      {"((x y) (*or* (*multiple* ((a b)))))", "((X Y))", ""},
      // Inside a pair, its path is the enclosing pair's: a duplicate.
      {"((f ((*or* z) (g h))))", "((F ((G H))))",
       "*** Duplicate path found!! F \n"
       "Ignoring duplicate path \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Read r = readText(c.text, true);
    const std::vector<std::string> built = builtFStructures(c.text);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0], c.built);
    Read quiet = readText(c.text);
    EXPECT_EQ(quiet.out, "Starting fstruct processing\n" + c.out);
  }
}

TEST(FStructReader, GeneratesEachFStructureInOrder) {
  Read r = readText("((W ONE)) ((X NONE)) ((W THREE))");
  EXPECT_EQ(r.results, (std::vector<std::string>{"ONE", "THREE"}));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.out,
            "Starting fstruct processing\n"
            "Starting fstruct processing\n"
            "Starting fstruct processing\n");
  Read empty = readText("");
  EXPECT_TRUE(empty.results.empty());
  EXPECT_EQ(empty.errors,
            (std::vector<std::string>{"line 1:1: unexpected end of file"}));
  // A lexical error ends the reading; the sentences before it stay.
  Read lex = readText("((W ONE)) ((W %))");
  EXPECT_EQ(lex.results, (std::vector<std::string>{"ONE"}));
  EXPECT_EQ(lex.escaped, "line 1:15: unexpected char: '%'");
  Read unclosed = readText("((W ONE)) #| never closed");
  EXPECT_EQ(unclosed.results, (std::vector<std::string>{"ONE"}));
  EXPECT_FALSE(unclosed.escaped.empty());
}

TEST(FStructReader, DebugOutput) {
  Read r = readText("((V (*MULTIPLE* ((A 1)))) (C (*OR* X Y)))", true);
  EXPECT_EQ(r.out,
            "Starting fstruct processing\n"
            "Initing New feature structure\n"
            "Stacking Feature V\n"
            "\n"
            "Start MULTIPLE block\n"
            "Clearing mult path\n"
            "Pushing back V i 0 of 1\n"
            "Stacking Feature A\n"
            "Clearing lpath\n"
            "Pushing back A\n"
            "Adding Value 1\n"
            "\n"
            "Appending MULTIPLE Value \n"
            "\n"
            "Stacking Feature C\n"
            "Clearing lpath\n"
            "Pushing back C\n"
            "Adding Value X\n"
            "\n"
            "Clearing lpath\n"
            "Pushing back C\n"
            "Adding Value Y\n"
            "\n"
            "* The starting FS (X0):\n"
            "x0 name is X0\n"
            "((V ((A 1))) (C Y))\n"
            "\n"
            "* Running the generator with no tracing:\n"
            "-> FALSE: \"\".\n");
  Read ok = readText("((W HI) (W LO))", true);
  EXPECT_EQ(ok.out.substr(ok.out.find("* Running")),
            "* Running the generator with no tracing:\n"
            "-> TRUE: \"HI\".\n"
            "pushed back generated string\n");
  EXPECT_NE(ok.out.find("Ignoring value LO\n"), std::string::npos);
}

TEST(FStructReader, TracingAndModeWords) {
  Read rule = readText("((W HI))", true, "rule");
  EXPECT_NE(rule.out.find("* Running the generator with tracing "
                          "(verbosity=showRule):\n[1] Call '<START> ==> (%)' "
                          ": Succeeded.\n"),
            std::string::npos);
  // Words compare exactly: RULE means no tracing.
  Read upper = readText("((W HI))", true, "RULE");
  EXPECT_NE(upper.out.find("* Running the generator with no tracing:"),
            std::string::npos);
  Read eq = readText("((W HI))", true, "eq");
  EXPECT_NE(eq.out.find("(verbosity=showEq)"), std::string::npos);
  EXPECT_NE(eq.out.find("Run '(X1 VALUE) == (X0 W)' : T"), std::string::npos);
  Read fs = readText("((W HI))", true, "fs");
  EXPECT_NE(fs.out.find("(verbosity=showFS)"), std::string::npos);

  // The mode word sets the fork flag; any other word leaves it. The
  // notation builds no disjunctions: the grammar makes one in X1.
  Grammar g;
  Toolbox::RHS<RLiteral> s{RLiteral(Symbol("S"), true)};
  EBlockOr* alternatives = new EBlockOr;
  EBlockMain* a2 = new EBlockMain;
  a2->addBlock(new EBlockMain(1, P("A"), V("2"), Symbol::codePseudoUnify));
  EBlockMain* a1 = new EBlockMain;
  a1->addBlock(new EBlockMain(1, P("A"), V("1"), Symbol::codePseudoUnify));
  alternatives->addBlock(a2);
  alternatives->addBlock(a1);
  g.addRule(g.startSymbol, s).block.addBlock(alternatives);
  Toolbox::RHS<RLiteral> one{RLiteral(Symbol("ONE"), false)};
  Toolbox::RHS<RLiteral> two{RLiteral(Symbol("TWO"), false)};
  g.addRule(Symbol("S"), one)
      .block.addBlock(new EBlockMain(0, P("A"), V("1"),
                                     Symbol::codeConstrainNoFilter));
  g.addRule(Symbol("S"), two);
  const char* text = "((K 1))";
  // fork: the first alternative (A 2) tries both rules; TWO succeeds.
  EXPECT_EQ(readText(text, false, "off", "fork", &g).results,
            (std::vector<std::string>{"TWO"}));
  // plain: the whole disjunction; A 1 is possible, so ONE.
  EXPECT_EQ(readText(text, false, "off", "plain", &g).results,
            (std::vector<std::string>{"ONE"}));
  // "Fork" leaves the generator as it was built (fork mode).
  EXPECT_EQ(readText(text, false, "off", "Fork", &g).results,
            (std::vector<std::string>{"TWO"}));
}
