// The function table: its rows, the look-up of a call, option conversion
// and the GET-LEX-FS argument adjustment.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "kernel/eFunc.h"
#include "kernel/lexFunc.h"
#include "kernel_text.h"

using namespace UKernel;
using testutil::F;
using testutil::S;
using testutil::printed;
using testutil::P;
using testutil::str;
using testutil::V;

namespace {

// Two positional arguments: a word and a category.
EFArgs twoArgs() {
  EFArgs a;
  a.newValue() = V("DOG");
  a.newValue() = V("N");
  return a;
}

// Options for the keywords, in the order given.
EFArgs optionsFor(const std::vector<Symbol>& keywords) {
  EFArgs o;
  for (const Symbol& k : keywords) {
    // Any other keyword adds nothing, and a repeated keyword adds one slot for each time it
    // appears.
    if (k == symLexID) o.newValue(symLexID) = V("EN");
    if (k == symCheck) o.newFS(symCheck).copy(F("((NUM SG))"));
    if (k == symAmbiguity) o.newBool(symAmbiguity, true);
  }
  return o;
}

}  // namespace

TEST(EFTable, InitFillsSixteenRows) {
  _EFTable table;
  EXPECT_FALSE(table.isFilled());
  EXPECT_EQ(0u, table.rowCount());
  table.init();
  EXPECT_TRUE(table.isFilled());
  // init makes 16 rows, eight for GET-LEX and eight for GET-LEX-FS, one for each subset of the
  // three option keywords.
  EXPECT_EQ(16u, table.rowCount());
  table.clear();
  EXPECT_FALSE(table.isFilled());
  EXPECT_EQ(0u, table.rowCount());
  EFArgs args = twoArgs(), options;
  // A cleared table finds nothing, even for a call that init would have matched.
  EXPECT_EQ(nullptr, table.find(symGetLex, args, options));
}

TEST(EFTable, EveryRowIsFoundWithItsClassAndOptionPositions) {
  _EFTable table;
  table.init();
  const Symbol L = symLexID, C = symCheck, A = symAmbiguity;
  struct Case {
    Symbol name;
    std::vector<Symbol> written;    // options in the order written
    std::vector<Symbol> positions;  // keyword at each converted position
    const std::type_info& type;
  } cases[] = {
      {symGetLex, {}, {Symbol()}, typeid(GetLex0)},
      {symGetLex, {L}, {L}, typeid(GetLex1_1)},
      {symGetLex, {C}, {C}, typeid(GetLex1_2)},
      {symGetLex, {A}, {A}, typeid(GetLex1_3)},
      {symGetLex, {C, L}, {L, C}, typeid(GetLex2_1)},
      {symGetLex, {A, L}, {L, A}, typeid(GetLex2_2)},
      {symGetLex, {A, C}, {C, A}, typeid(GetLex2_3)},
      {symGetLex, {A, C, L}, {L, C, A}, typeid(GetLex3)},
      {symGetLexFS, {}, {Symbol()}, typeid(GetLexFS0)},
      {symGetLexFS, {L}, {L}, typeid(GetLexFS1_1)},
      {symGetLexFS, {C}, {C}, typeid(GetLexFS1_2)},
      {symGetLexFS, {A}, {A}, typeid(GetLexFS1_3)},
      {symGetLexFS, {L, C}, {L, C}, typeid(GetLexFS2_1)},
      {symGetLexFS, {L, A}, {L, A}, typeid(GetLexFS2_2)},
      {symGetLexFS, {C, A}, {C, A}, typeid(GetLexFS2_3)},
      {symGetLexFS, {C, A, L}, {L, C, A}, typeid(GetLexFS3)},
  };
  std::vector<const EFunc*> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type.name()));
    // Each case starts from fresh lists because find rewrites the options into the row's
    // positional order; for example, GET-LEX options written C, L come back as L, C.
    EFArgs args = twoArgs();
    EFArgs options = optionsFor(c.written);
    EFunc* f = table.find(c.name, args, options);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(c.type, typeid(*f));
    EXPECT_EQ(c.name, f->name);
    // A row without options still leaves one unset slot, which is why the Symbol() entries are
    // expected for the rows with no options.
    ASSERT_EQ(c.positions.size(), options.size());
    for (unsigned i = 0; i < options.size(); ++i)
      EXPECT_EQ(c.positions[i], options[i].getName());
    // No two rows share a function object, yet the second find below returns the very same object
    // for the same call.
    for (const EFunc* other : seen) EXPECT_NE(other, f);
    seen.push_back(f);
    // The same call finds the same shared object again.
    EFArgs args2 = twoArgs();
    EFArgs options2 = optionsFor(c.written);
    EXPECT_EQ(f, table.find(c.name, args2, options2));
  }
}

TEST(EFTable, SameOptionTwiceFindsTheRowOfThatOptionAlone) {
  _EFTable table;
  table.init();
  EFArgs args = twoArgs();
  EFArgs options;
  options.newValue(symLexID) = V("EN");
  options.newValue(symLexID) = V("FR");
  // The two LEX-ID options collapse into one slot before the row is chosen, so the row with LEX-ID
  // alone is found and the later value FR survives.
  EFunc* f = table.find(symGetLex, args, options);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(typeid(GetLex1_1), typeid(*f));
  ASSERT_EQ(1u, options.size());
  EXPECT_EQ(":LEX-ID 'FR", printed(options));
}

TEST(EFTable, CallsTheTableLacksFindNothing) {
  _EFTable table;
  table.init();
  struct Case {
    const char* what;
    Symbol name;
    unsigned argCount;
    std::vector<Symbol> options;
  } cases[] = {
      {"three positional arguments", symGetLex, 3, {}},
      {"one positional argument", symGetLexFS, 1, {}},
      {"no arguments", symGetLex, 0, {symLexID}},
      {"unknown name", S("NEXT-LEX"), 2, {}},
      {"option keyword outside every row", symGetLex, 2, {symLexID, S(":X")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EFArgs args;
    // All arguments are the plain value W and all options the value EN, so only the count, the
    // name and the keywords decide the miss.
    for (unsigned i = 0; i < c.argCount; ++i) args.newValue() = V("W");
    EFArgs options;
    for (const Symbol& k : c.options) options.newValue(k) = V("EN");
    const std::string before = printed(options);
    EXPECT_EQ(nullptr, table.find(c.name, args, options));
    // Nothing is rewritten on a miss.
    EXPECT_EQ(c.argCount, args.size());
    EXPECT_EQ(before, printed(options));
  }
}

// GET-LEX-FS moves an atomic CAT at the top of a literal pattern out of the pattern and into a
// third positional value argument. A disjunctive or nested CAT, and a register path, stay as
// written, with two arguments.
TEST(EFTable, GetLexFSTakesTheCategoryOutOfALiteralPattern) {
  _EFTable table;
  table.init();
  struct Case {
    const char* pattern;  // null: a register path
    unsigned argCount;
    std::string remaining;
  } cases[] = {
      {"((CAT N) (NUM SG))", 3, "((NUM SG))"},
      {"((NUM SG) (CAT N))", 3, "((NUM SG))"},
      {"((CAT (*OR* N V)) (NUM SG))", 2, "((CAT (*OR* N V)) (NUM SG))"},
      {"((AGR ((CAT N))))", 2, "((AGR ((CAT N))))"},
      {"((CAT N))", 3, "()"},
      {nullptr, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern ? c.pattern : "register path");
    EFArgs args;
    args.newValue() = V("DOG");
    if (c.pattern) {
      args.newFS().copy(F(c.pattern));
    } else {
      args.newFSPath() = FSPath(1, P("PAT"));
    }
    EFArgs options;
    ASSERT_NE(nullptr, table.find(symGetLexFS, args, options));
    ASSERT_EQ(c.argCount, args.size());
    if (c.pattern) {
      // ((CAT N)) loses its only feature and prints as ().
      EXPECT_EQ(c.remaining, str(*args[1].fs()));
    }
    if (c.argCount == 3) {
      // The added slot carries the same flag number as a positional value slot made by newValue.
      EXPECT_EQ(0x21u, args[2].getFlags());
      EXPECT_EQ("N", str(*args[2].value()));
    }
  }
  // GET-LEX leaves its arguments alone.
  EFArgs args;
  args.newValue() = V("DOG");
  args.newFS().copy(F("((CAT N))"));
  EFArgs options;
  ASSERT_NE(nullptr, table.find(symGetLex, args, options));
  EXPECT_EQ(2u, args.size());
  EXPECT_EQ("((CAT N))", str(*args[1].fs()));
}

namespace {

// Counts the live Counted objects, so the test can see which functions get destroyed.
int liveFunctions = 0;

// A minimal EFunc whose call returns true. It only counts its construction and destruction and
// gives access to the default print and processArgs.
struct Counted : EFunc {
  explicit Counted(const Symbol& n) : EFunc(n) { ++liveFunctions; }
  ~Counted() override { --liveFunctions; }
  bool operator()(Grammar&, const FSRegisters&, const EFArgs&, const EFArgs&,
                  FStruc&) override {
    return true;
  }
};

}  // namespace

TEST(EFTable, OptionEntryKeepsTheFirstFunctionOfASet) {
  EFArgConvTable conversion;
  conversion.insert(symCheck, 0);
  {
    _EFOptEntry entry;
    Counted* first = new Counted(S("F1"));
    // Both functions come with the same option set. The entry keeps the first one, and the second
    // is destroyed at once, leaving one alive.
    entry.insert(conversion, first);
    entry.insert(conversion, new Counted(S("F2")));
    EXPECT_EQ(1, liveFunctions);
    ASSERT_EQ(1u, entry.size());
    EXPECT_EQ(first, entry.begin()->second.function);
    EXPECT_EQ(std::set<Symbol>{symCheck}, entry.begin()->first);
    unsigned p = 99;
    // The entry holds its own conversion table, which maps CHECK to 0 like the one passed in.
    EXPECT_TRUE(entry.begin()->second.conversion.position(symCheck, p));
    EXPECT_EQ(0u, p);
    // The test destroys the kept function itself; the count reaches 0 after the entry's scope
    // ends.
    delete first;
  }
  EXPECT_EQ(0, liveFunctions);
}

TEST(EFunc, DefaultPrintWritesNameArgumentsAndSetOptions) {
  Counted f(S("MY FUNC"));
  EFArgs args;
  args.newValue() = V("DOG");
  args.newFSPath() = FSPath(1, P("CAT"));
  EFArgs options;
  options.newValue(symLexID) = V("EN");
  options.newBool(symAmbiguity, true);
  std::ostringstream os;
  f.print(os, args, options);
  // The name prints in double quotes because it holds a blank, then come the arguments, then each
  // set option behind its keyword.
  EXPECT_EQ("\"MY FUNC\" 'DOG (X1 CAT) :LEX-ID 'EN :AMBIGUITY T", os.str());

  // Only empty option slots: no trailing blank.
  options.clear(0);
  options.clear(1);
  std::ostringstream bare;
  f.print(bare, args, options);
  EXPECT_EQ("\"MY FUNC\" 'DOG (X1 CAT)", bare.str());
  // The default argument adjustment changes nothing.
  f.processArgs(args, options);
  EXPECT_EQ(2u, args.size());
}
