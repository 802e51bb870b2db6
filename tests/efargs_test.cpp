// Argument lists of function calls and the option conversion table.
#include "kernel/eFArgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "kernel_text.h"

using namespace UKernel;
using testutil::F;
using testutil::S;
using testutil::printed;
using testutil::P;
using testutil::str;
using testutil::V;

namespace {

// One slot of every kind, positional and named.
EFArgs everyKind() {
  // Five positional slots, then five named ones of the same kinds in the same order, so slot i and
  // slot i+5 differ only by name; the named path has an empty path and prints as the bare register
  // X2.
  EFArgs a;
  a.newValue() = V("DOG");
  a.newFS().copy(F("((NUM SG))"));
  a.newFSPath() = FSPath(1, P("CAT"));
  a.newBool(true);
  a.newBool(false);
  a.newValue(symLexID) = V("EN");
  a.newFS(symCheck).copy(F("((CASE NOM))"));
  a.newFSPath(symCheck) = FSPath(2, P(""));
  a.newBool(symAmbiguity, true);
  a.newBool(symAmbiguity, false);
  return a;
}

}  // namespace

// Checks the ten slots of everyKind against a table kept in the same order: the fixed flag number
// of each kind, the name, and which accessors answer.
TEST(EFArgs, AppendedSlotsCarryFlagsNameAndObject) {
  const EFArgs a = everyKind();
  struct Case {
    unsigned flags;
    Symbol name;
    bool value, fs, path, isBool, boolean;
  } cases[] = {
      {0x21, Symbol(), true, false, false, false, false},
      {0x22, Symbol(), false, true, false, false, false},
      {0x24, Symbol(), false, false, true, false, false},
      {0x38, Symbol(), false, false, false, true, true},
      {0x28, Symbol(), false, false, false, true, false},
      {0x21, symLexID, true, false, false, false, false},
      {0x22, symCheck, false, true, false, false, false},
      {0x24, symCheck, false, false, true, false, false},
      {0x38, symAmbiguity, false, false, false, true, true},
      {0x28, symAmbiguity, false, false, false, true, false},
  };
  // An assertion rather than an expectation, because the loop indexes the ten-entry table by slot
  // number.
  ASSERT_EQ(10u, a.size());
  for (unsigned i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const EFArg& s = a[i];
    EXPECT_EQ(c.flags, s.getFlags());
    EXPECT_EQ(c.name, s.getName());
    EXPECT_TRUE(s.isSet());
    // Every accessor answers only for its own kind.
    EXPECT_EQ(c.value, s.value() != nullptr);
    EXPECT_EQ(c.fs, s.fs() != nullptr);
    EXPECT_EQ(c.path, s.fsPath() != nullptr);
    EXPECT_EQ(c.isBool, s.isBool());
    EXPECT_EQ(c.boolean, s.boolValue());
  }
  EXPECT_EQ("DOG", str(*a[0].value()));
  EXPECT_EQ("((NUM SG))", str(*a[1].fs()));
  EXPECT_EQ(1u, a[2].fsPath()->reg);
  // New objects start empty.
  EFArgs fresh;
  EXPECT_EQ(nullptr, fresh.newValue().root);
  EXPECT_TRUE(fresh.newFS().isEmpty());
  EXPECT_TRUE(fresh.newFSPath().path.empty());
  // Slot 2 of fresh is the path made just above; its register reads 0 until one is given.
  EXPECT_EQ(0u, fresh[2].fsPath()->reg);
}

TEST(EFArgs, ClearOneSlotOrAll) {
  EFArgs a = everyKind();
  // Clearing keeps the slot in the list but takes away its flags, name and object, so the list
  // length stays 10.
  a.clear(1);
  EXPECT_EQ(0u, a[1].getFlags());
  EXPECT_EQ(Symbol(), a[1].getName());
  EXPECT_EQ(nullptr, a[1].fs());
  EXPECT_FALSE(a[1].isSet());
  a.clear(6);
  EXPECT_EQ(Symbol(), a[6].getName());
  // An empty slot and an index beyond the list change nothing.
  a.clear(1);
  a.clear(99);
  EXPECT_EQ(10u, a.size());
  // Cleared slots 1 and 6 print nothing. The other eight print in order: values with a leading
  // quote, paths as (X1 CAT) or a bare X2 for an empty path, booleans as T or NIL, and named slots
  // behind their keyword.
  EXPECT_EQ(
      "'DOG (X1 CAT) T NIL :LEX-ID 'EN :CHECK X2 :AMBIGUITY T "
      ":AMBIGUITY NIL",
      printed(a));
  a.clear();
  EXPECT_EQ(0u, a.size());
  EXPECT_EQ("", printed(a));
}

TEST(EFArgs, CopyOneSlotIsDeepAndSelfSafe) {
  EFArgs a = everyKind();
  EFArgs b;
  // Copying into index 2 of an empty list first adds the unset slots 0 and 1.
  b.copy(2, a[1]);  // grows the list with empty slots
  ASSERT_EQ(3u, b.size());
  EXPECT_FALSE(b[0].isSet());
  EXPECT_EQ(0x22u, b[2].getFlags());
  // Changing the copy leaves the source as it was, so the f-structure was copied and not shared.
  b[2].fs()->assign(P("NUM"), V("PL"));
  EXPECT_EQ("((NUM SG))", str(*a[1].fs()));
  EXPECT_EQ("((NUM PL))", str(*b[2].fs()));

  // Labels are copied with f-structures; paths keep register and path.
  a[1].fs()->label = S("LABELLED");
  b.copy(0, a[1]);
  EXPECT_EQ(S("LABELLED"), b[0].fs()->label);
  b.copy(1, a[2]);
  EXPECT_EQ(1u, b[1].fsPath()->reg);
  std::ostringstream path;
  path << *b[1].fsPath();
  EXPECT_EQ("(X1 CAT)", path.str());

  // A slot copied onto itself or onto a slot of the same list.
  a.copy(0, a[0]);
  EXPECT_EQ("DOG", str(*a[0].value()));
  a.copy(1, a[0]);
  EXPECT_EQ("DOG", str(*a[1].value()));
  EXPECT_EQ("DOG", str(*a[0].value()));
  // Copying an empty slot empties the target.
  EFArgs empty;
  // copy(0, EFArg()) on an empty list gives one unset slot, which then serves as the source that
  // empties a[3].
  empty.copy(0, EFArg());
  a.copy(3, empty[0]);
  EXPECT_EQ(0u, a[3].getFlags());
}

// The place of a value taken out of a pattern travels with its slot, so
// that every copy of a call prints the pattern as it was written.
TEST(EFArgs, PlaceOfATakenValueTravelsWithTheSlot) {
  EFArgs a = everyKind();
  EXPECT_EQ(0u, a[0].getPlace());
  a[0].setPlace(2);
  EFArgs whole;
  // A whole-list copy and a one-slot copy both carry the place; the filler slot 0 grown by copy(1,
  // ...) has none.
  whole.copy(a);
  EXPECT_EQ(2u, whole[0].getPlace());
  EFArgs one;
  one.copy(1, a[0]);
  EXPECT_EQ(2u, one[1].getPlace());
  EXPECT_EQ(0u, one[0].getPlace());
  // An emptied slot has no place.
  one.clear(1);
  EXPECT_EQ(0u, one[1].getPlace());
}

TEST(EFArgs, CopyWholeListsMatchesLengthAndIsDeep) {
  const EFArgs src = everyKind();
  struct Case {
    unsigned before;
  } cases[] = {{0}, {3}, {10}, {14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    EFArgs dst;
    // The target is prefilled with 0, 3, 10 or 14 slots, which is fewer, as many as, or more than
    // the ten of the source.
    for (unsigned i = 0; i < c.before; ++i) dst.newFS().copy(F("((X Y))"));
    dst.copy(src);
    EXPECT_EQ(src.size(), dst.size());
    EXPECT_EQ(printed(src), printed(dst));
    dst[0].value()->clear();
    dst[1].fs()->makeEmpty();
    EXPECT_EQ("DOG", str(*src[0].value()));
    EXPECT_EQ("((NUM SG))", str(*src[1].fs()));
  }
  // A shorter source drops the surplus slots with their objects.
  EFArgs shorter;
  shorter.newBool(true);
  EFArgs dst = everyKind();
  dst.copy(shorter);
  EXPECT_EQ(1u, dst.size());
  EXPECT_EQ("T", printed(dst));
  // Self-copy, copy construction and assignment.
  EFArgs self = everyKind();
  self.copy(self);
  // Assigning through a reference to itself is a self-assignment and must leave all ten slots as
  // they were.
  const EFArgs& alias = self;
  self = alias;
  EXPECT_EQ(printed(src), printed(self));
  EFArgs constructed(src);
  EFArgs assigned;
  assigned = src;
  constructed[0].value()->clear();
  assigned[0].value()->clear();
  EXPECT_EQ("DOG", str(*src[0].value()));
}

TEST(EFArgs, ConvertPutsOptionsIntoPositionalOrder) {
  EFArgConvTable table;
  table.insert(symLexID, 0);
  table.insert(symCheck, 1);
  // The repeated keyword keeps position 0, yet maxPosition still rises to 2, so each converted
  // list below has three slots.
  table.insert(symLexID, 2);  // a keyword keeps its first position
  EXPECT_EQ(2u, table.maxPosition);
  // 99 is a sentinel. position writes 0 into p for a keyword it finds and returns false for one
  // the table lacks.
  unsigned p = 99;
  EXPECT_TRUE(table.position(symLexID, p));
  EXPECT_EQ(0u, p);
  EXPECT_FALSE(table.position(symAmbiguity, p));

  struct Case {
    const char* what;
    std::function<void(EFArgs&)> fill;
    std::string printed;
    unsigned size;
  } cases[] = {
      {"written in the other order",
       [](EFArgs& o) {
         o.newValue(symCheck) = V("C");
         o.newValue(symLexID) = V("EN");
       },
       ":LEX-ID 'EN :CHECK 'C", 3},
      {"given twice, the later kept",
       [](EFArgs& o) {
         o.newValue(symLexID) = V("EN");
         o.newValue(symLexID) = V("FR");
       },
       ":LEX-ID 'FR", 3},
      {"none", [](EFArgs&) {}, "", 3},
      {"unknown keyword and positional slot dropped",
       [](EFArgs& o) {
         o.newBool(symAmbiguity, true);
         o.newValue() = V("X");
         o.newValue(symCheck) = V("C");
       },
       ":CHECK 'C", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EFArgs options;
    c.fill(options);
    // convert rebuilds the list with maxPosition + 1 slots and moves each named slot to its
    // keyword's position. Unknown keywords and unnamed slots are dropped, and a later slot for the
    // same keyword overwrites an earlier one.
    options.convert(table);
    EXPECT_EQ(c.size, options.size());
    EXPECT_EQ(c.printed, printed(options));
  }
  EFArgs o;
  o.newValue(symCheck) = V("C");
  o.newValue(symLexID) = V("EN");
  o.convert(table);
  EXPECT_EQ(symLexID, o[0].getName());
  EXPECT_EQ(symCheck, o[1].getName());
  // No keyword reaches position 2, since LEX-ID maps to 0, so that slot stays unset.
  EXPECT_FALSE(o[2].isSet());

  // A table without keywords gives one empty slot.
  table.clear();
  EXPECT_EQ(0u, table.maxPosition);
  EXPECT_TRUE(table.positions.empty());
  EFArgs none;
  // With maxPosition 0, convert still makes the slot at position 0, and that slot is unset.
  none.convert(table);
  ASSERT_EQ(1u, none.size());
  EXPECT_EQ(0u, none[0].getFlags());
}

TEST(EFArgs, IsAtom) {
  FSRegisters regs(3);
  regs[1] = F("((CAT N) (AGR ((NUM SG))) (ALT (*OR* A B)))");
  EFArgs a;
  a.newValue() = V("DOG");                  // 0
  a.newValue() = V("(*OR* DOG CAT)");       // 1
  a.newValue() = V("[]");                   // 2: a code
  a.newValue();                             // 3: empty value
  a.newFS().copy(F("((CAT N))"));           // 4
  a.newBool(true);                          // 5
  a.newFSPath() = FSPath(1, P("CAT"));      // 6
  a.newFSPath() = FSPath(1, P("AGR"));      // 7
  a.newFSPath() = FSPath(1, P("MISSING"));  // 8
  a.newFSPath() = FSPath(1, P("ALT"));      // 9
  a.newFSPath() = FSPath(7, P("CAT"));      // 10: beyond the registers
  a.newFSPath() = FSPath(1, P("AGR NUM"));  // 11
  a.newValue(symLexID) = V("EN");           // 12
  a.newValue();                             // 13, then cleared
  // After clear(13) the list still has 14 slots; the loop runs to 15 so that index 14 lies beyond
  // the list.
  a.clear(13);
  const char* expected[] = {"DOG",   nullptr, nullptr, nullptr, nullptr,
                            nullptr, "N",     nullptr, nullptr, nullptr,
                            nullptr, "SG",    "EN",    nullptr, nullptr};
  // isAtom holds only for a plain atomic value, or for a register path that reaches a plain atom
  // (slot 11, where AGR NUM gives SG). Disjunctions, codes, empty values, f-structures, booleans,
  // missing or complex targets, out-of-range registers, cleared slots and indices past the end all
  // give false.
  for (unsigned i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    // The sentinel is checked only where an atom is expected; nothing is checked about s when the
    // result is false.
    Symbol s = S("UNTOUCHED");
    bool atom = a.isAtom(i, regs, s);
    EXPECT_EQ(expected[i] != nullptr, atom);
    if (expected[i]) {
      EXPECT_EQ(S(expected[i]), s);
    }
  }
}

TEST(EFArgs, PrintedForm) {
  EFArgs a;
  a.newValue() = V("DOG");
  a.newFSPath() = FSPath(1, P("CAT"));
  a.newFSPath() = FSPath(0, P(""));
  a.newFS().copy(F("((AGR ((NUM SG))) (CASE (*OR* NOM ACC)))", "LABEL"));
  a.newValue() = V("(*NOT* YES)");
  a.newValue() = Value(S("a b"));
  // Names that are not plain symbols, such as one with a blank or an empty one, print in double
  // quotes, as does the value a b.
  a.newBool(S("weird key"), false);
  a.newBool(S(""), true);
  // The f-structure slot prints on one line without its label, even while FStruc::indentPrint is
  // set, and the flag is still set afterwards.
  ASSERT_TRUE(FStruc::indentPrint);
  EXPECT_EQ(
      "'DOG (X1 CAT) X0 '((AGR ((NUM SG))) (CASE (*OR* NOM ACC))) "
      "'(*NOT* YES) '\"a b\" \"weird key\" NIL \"\" T",
      printed(a));
  EXPECT_TRUE(FStruc::indentPrint);

  // An empty slot between two set ones.
  EFArgs gap;
  gap.newValue(symLexID) = V("EN");
  gap.newBool(symAmbiguity, true);
  gap.newFS(symCheck).copy(F("((NUM SG))"));
  gap.clear(1);
  EXPECT_EQ(":LEX-ID 'EN :CHECK '((NUM SG))", printed(gap));
  gap.clear(0);
  EXPECT_EQ(":CHECK '((NUM SG))", printed(gap));
}
