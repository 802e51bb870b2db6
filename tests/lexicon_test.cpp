// The lexicon store: entries, every look-up form, the entry-by-entry
// cursors, the registry and the printed forms.
#include "kernel/lexicon.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_text.h"

using namespace UKernel;
using testutil::F;
using testutil::S;
using testutil::str;

namespace {

// `addLex` appends a new empty entry under the word and then the category and returns a reference
// to it; `copy` then fills that entry with the parsed feature structure.
void add(Lexicon& l, const char* word, const char* category,
         const char* entry) {
  l.addLex(S(word), S(category)).copy(F(entry));
}

// Streams the whole printed form into a string so that tests can compare it as one text, line
// breaks included.
std::string print(const Lexicon& l) {
  std::ostringstream os;
  os << l;
  return os.str();
}

// The registry's printed form, which holds one block per registered lexicon.
std::string print(const Lexicons& l) {
  std::ostringstream os;
  os << l;
  return os.str();
}

// An English lexicon: two entries under DOG N, one under DOG V.
void fillEnglish(Lexicon& en) {
  add(en, "DOG", "N", "((NUM SG))");
  add(en, "DOG", "N", "((NUM PL))");
  add(en, "DOG", "V", "((TENSE PRES))");
}

}  // namespace

// Each `addLex` call appends, even for a word and category already present, so the count goes from
// 0 to 2 here and both entries keep the order they were added in.
TEST(Lexicon, AddLexStoresEmptyEntriesInOrder) {
  Lexicon en(S("EN"));
  EXPECT_EQ(S("EN"), en.getId());
  EXPECT_EQ(0, en.getCount());
  FStruc& first = en.addLex(S("DOG"), S("N"));
  EXPECT_TRUE(first.isEmpty());
  EXPECT_EQ(symNull, first.label);
  first.copy(F("((NUM SG))"));
  en.addLex(S("DOG"), S("N")).copy(F("((NUM PL))"));
  EXPECT_EQ(2, en.getCount());
  // The first reference stays valid and the entries keep their order.
  EXPECT_EQ("((NUM SG))", str(first));
  const Lexicon::EntryList& list = en.getEntries().at(S("DOG")).at(S("N"));
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ("((NUM SG))", str(list.front()));
  EXPECT_EQ("((NUM PL))", str(list.back()));
}

TEST(Lexicon, FindLexByWordAndCategory) {
  Lexicon en(S("EN"));
  fillEnglish(en);
  // `findLex` delivers the entry's own features followed by three tags: SEM-VALUE with the word,
  // CAT with the category and LEX-ID with the lexicon's id.
  const std::string sg = "(NUM SG) (SEM-VALUE DOG) (CAT N) (LEX-ID EN)";
  const std::string pl = "(NUM PL) (SEM-VALUE DOG) (CAT N) (LEX-ID EN)";
  struct Case {
    const char* word;
    const char* category;
    bool all;
    int count;
    std::string result;
  } cases[] = {
      {"DOG", "N", false, 1, "(" + sg + ")"},
      {"DOG", "N", true, 2, "(*OR* (" + sg + ") (" + pl + "))"},
      {"DOG", "V", false, 1,
       "((TENSE PRES) (SEM-VALUE DOG) (CAT V) (LEX-ID EN))"},
      {"DOG", "V", true, 1,
       "((TENSE PRES) (SEM-VALUE DOG) (CAT V) (LEX-ID EN))"},
      {"DOG", "ADJ", true, 0, "()"},
      {"CATWORD", "N", true, 0, "()"},
  };
  // With `all` false only the first entry is delivered and the count is 1. With `all` true every
  // entry under the category is joined into one *OR* group, so DOG N gives 2. An absent word or
  // category gives 0 and the empty "()".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.category);
    FStruc result;
    EXPECT_EQ(c.count, en.findLex(S(c.word), S(c.category), result, c.all));
    EXPECT_EQ(c.result, str(result));
  }
}

TEST(Lexicon, AbsentLookUpsLeaveAFilledResultAlone) {
  Lexicon en(S("EN"));
  fillEnglish(en);
  const FStruc check = F("()");
  // Form 0 is word plus category, form 1 adds a check, and form 2 is word plus check over every
  // category. For each form, a look-up that finds nothing returns 0 and leaves the earlier content
  // ((A B)) of the result untouched.
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    for (const char* word : {"DOG", "CATWORD"}) {
      FStruc result = F("((A B))");
      int n = form == 0   ? en.findLex(S(word), S("ADJ"), result, true)
              : form == 1 ? en.findLex(S(word), S("ADJ"), check, result, true)
                          : en.findLex(S("CATWORD"), check, result, true);
      EXPECT_EQ(0, n);
      EXPECT_EQ("((A B))", str(result));
    }
  }
}

TEST(Lexicon, MergingIntoAFilledResultAddsAlternatives) {
  Lexicon en(S("EN"));
  fillEnglish(en);
  // When the result already holds a structure, the delivered entry does not replace it: the two
  // become alternatives of an *OR* group, with the old content first.
  FStruc result = F("((A B))");
  EXPECT_EQ(1, en.findLex(S("DOG"), S("V"), result, false));
  EXPECT_EQ("(*OR* ((A B)) ((TENSE PRES) (SEM-VALUE DOG) (CAT V) (LEX-ID EN)))",
            str(result));
}

TEST(Lexicon, EntryWithoutFeaturesGetsItsTags) {
  Lexicon en(S("EN"));
  en.addLex(S("DOG"), S("N"));
  FStruc result;
  EXPECT_EQ(1, en.findLex(S("DOG"), S("N"), result, true));
  EXPECT_EQ("((SEM-VALUE DOG) (CAT N) (LEX-ID EN))", str(result));
}

TEST(Lexicon, TagsReplaceEntryFeaturesOfTheSameName) {
  Lexicon en(S("EN"));
  add(en, "DOG", "N", "((CAT V) (NUM SG) (SEM-VALUE X) (LEX-ID FR))");
  FStruc result;
  // The tags override the entry's own CAT, SEM-VALUE and LEX-ID: CAT V, X and FR become N, DOG and
  // EN. NUM SG keeps its place ahead of the tags.
  EXPECT_EQ(1, en.findLex(S("DOG"), S("N"), result, true));
  EXPECT_EQ("((NUM SG) (SEM-VALUE DOG) (CAT N) (LEX-ID EN))", str(result));
  // The stored entry keeps its own features.
  EXPECT_EQ("((CAT V) (NUM SG) (SEM-VALUE X) (LEX-ID FR))",
            str(en.getEntries().at(S("DOG")).at(S("N")).front()));
}

TEST(Lexicon, FindLexWithCheck) {
  Lexicon en(S("EN"));
  fillEnglish(en);
  const std::string pl = "((NUM PL) (SEM-VALUE DOG) (CAT N) (LEX-ID EN))";
  struct Case {
    const char* check;
    bool all;
    int count;
    std::string result;
  } cases[] = {
      // The first entry fails, the second passes.
      {"((NUM PL))", false, 1, pl},
      {"((NUM PL))", true, 1, pl},
      {"((NUM (*OR* SG PL)))", true, 2,
       "(*OR* ((NUM SG) (SEM-VALUE DOG) (CAT N) (LEX-ID EN)) " + pl + ")"},
      // A feature the entry lacks fails the test.
      {"((PERS 3))", true, 0, "()"},
      {"((NUM DU))", false, 0, "()"},
      // The empty check accepts everything.
      {"()", false, 1, "((NUM SG) (SEM-VALUE DOG) (CAT N) (LEX-ID EN))"},
  };
  // The check acts as a filter. An entry is delivered only if its features pass the check, and
  // with `all` false the search goes on past failing entries to the first one that passes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    const FStruc check = F(c.check);
    FStruc result;
    EXPECT_EQ(c.count, en.findLex(S("DOG"), S("N"), check, result, c.all));
    EXPECT_EQ(c.result, str(result));
    // The look-up only reads the check; its printed form is unchanged afterwards.
    EXPECT_EQ(c.check, str(check));
  }
}

TEST(Lexicon, WordAndCheckVisitsCategoriesInSymbolOrder) {
  // ORDB is interned before ORDA, so its entries come first although they
  // are added later.
  const Symbol b = S("LEXORDB"), a = S("LEXORDA");
  // The expected order below rests on symbol order following the order of interning, so the
  // premise is asserted before it is relied on.
  ASSERT_LT(b, a);
  Lexicon en(S("EN"));
  add(en, "WORDO", "LEXORDA", "((F 1))");
  add(en, "WORDO", "LEXORDB", "((F 2))");
  add(en, "WORDO", "LEXORDB", "((F 3))");
  const FStruc any = F("()");
  FStruc result;
  // The word-plus-check form visits categories in symbol order and the entries of one category in
  // the order they were added. That gives F 2, then F 3, then F 1, three deliveries in all.
  EXPECT_EQ(3, en.findLex(S("WORDO"), any, result, true));
  EXPECT_EQ(
      "(*OR* ((F 2) (SEM-VALUE WORDO) (CAT LEXORDB) (LEX-ID EN))"
      " ((F 3) (SEM-VALUE WORDO) (CAT LEXORDB) (LEX-ID EN))"
      " ((F 1) (SEM-VALUE WORDO) (CAT LEXORDA) (LEX-ID EN)))",
      str(result));
  FStruc first;
  // With `all` false the two LEXORDB entries fail the check ((F 1)), so the first delivery that
  // passes comes from LEXORDA.
  EXPECT_EQ(1, en.findLex(S("WORDO"), F("((F 1))"), first, false));
  EXPECT_EQ("((F 1) (SEM-VALUE WORDO) (CAT LEXORDA) (LEX-ID EN))", str(first));
}

// Runs findFirst and then findNext until it fails; returns the CAT and F
// of every delivery, and checks that a further findNext stays false.
std::vector<std::string> walk(Lexicon& l, bool started, FStruc& result) {
  std::vector<std::string> seen;
  // A failed `findFirst` yields an empty list, and the result is never read.
  if (!started) return seen;
  do {
    seen.push_back(str(result));
    // The result is emptied after each delivery so that the next `findNext` writes into an empty
    // structure and each recorded text holds one entry.
    result.makeEmpty();
  } while (l.findNext(result));
  // Two further calls confirm that an exhausted cursor keeps failing instead of starting over.
  EXPECT_FALSE(l.findNext(result));
  EXPECT_FALSE(l.findNext(result));
  return seen;
}

TEST(Lexicon, EntryByEntryLookUps) {
  const Symbol first = S("CURSA"), second = S("CURSB");
  ASSERT_LT(first, second);
  Lexicon en(S("EN"));
  add(en, "W", "CURSA", "((F 1))");
  add(en, "W", "CURSB", "((F 2))");
  add(en, "W", "CURSB", "((F 3) (G X))");
  add(en, "W", "CURSB", "((F 4))");
  const std::string tail = " (SEM-VALUE W) (CAT CURSB) (LEX-ID EN))";
  const FStruc all = F("()");
  const FStruc fourOrThree = F("((F (*OR* 3 4)))");
  const FStruc none = F("((F 9))");

  // One result object is reused by every walk; `walk` leaves it empty after its last delivery, so
  // each new `findFirst` starts from empty.
  FStruc r;
  // Word and check: one entry, then the three of the second category.
  std::vector<std::string> seen = walk(en, en.findFirst(S("W"), all, r), r);
  // The one CURSA entry comes first because CURSA sorts before CURSB, followed by the three CURSB
  // entries in the order they were added.
  ASSERT_EQ(4u, seen.size());
  EXPECT_EQ("((F 1) (SEM-VALUE W) (CAT CURSA) (LEX-ID EN))", seen[0]);
  EXPECT_EQ("((F 4)" + tail, seen[3]);

  // Word and category, no check.
  seen = walk(en, en.findFirst(S("W"), S("CURSB"), r), r);
  ASSERT_EQ(3u, seen.size());
  EXPECT_EQ("((F 2)" + tail, seen[0]);
  EXPECT_EQ("((F 3) (G X)" + tail, seen[1]);

  // Word, category and check: the first entries are skipped.
  seen = walk(en, en.findFirst(S("W"), S("CURSB"), fourOrThree, r), r);
  // The check skips F 2. The F 3 entry passes although it carries an extra G feature, so features
  // the check does not name do not matter.
  EXPECT_EQ((std::vector<std::string>{"((F 3) (G X)" + tail, "((F 4)" + tail}),
            seen);
  seen = walk(en, en.findFirst(S("W"), fourOrThree, r), r);
  // Across both categories only F 3 and F 4 pass; CURSA's F 1 fails the check.
  EXPECT_EQ(2u, seen.size());
}

TEST(Lexicon, CursorAfterAFailedFindFirstStaysExhausted) {
  Lexicon en(S("EN"));
  add(en, "W", "N", "((F 1))");
  add(en, "W", "N", "((F 2))");
  const FStruc none = F("((F 9))");
  // Each case is a different `findFirst` form that finds nothing for the same lexicon.
  struct Case {
    const char* what;
    std::function<bool(FStruc&)> findFirst;
  } cases[] = {
      {"absent word",
       [&](FStruc& r) { return en.findFirst(S("NOWORD"), S("N"), r); }},
      {"absent category",
       [&](FStruc& r) { return en.findFirst(S("W"), S("V"), r); }},
      {"nothing passes",
       [&](FStruc& r) { return en.findFirst(S("W"), S("N"), none, r); }},
      {"nothing passes, all categories",
       [&](FStruc& r) { return en.findFirst(S("W"), none, r); }},
      {"absent word with check",
       [&](FStruc& r) { return en.findFirst(S("NOWORD"), none, r); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FStruc r;
    // A running cursor ...
    ASSERT_TRUE(en.findFirst(S("W"), S("N"), r));
    // The result is refilled so that the test can show that the failed `findFirst` and the
    // `findNext` after it both leave it untouched.
    r = F("((KEEP ME))");
    // ... is abandoned by a findFirst that finds nothing.
    EXPECT_FALSE(c.findFirst(r));
    // The cursor from the successful `findFirst` still had F 2 to deliver, but the failed
    // `findFirst` has replaced it, so `findNext` reports nothing.
    EXPECT_FALSE(en.findNext(r));
    EXPECT_EQ("((KEEP ME))", str(r));
  }
}

// Without a prior `findFirst` there is no cursor: `findNext` fails and writes nothing into the
// result.
TEST(Lexicon, FindNextWithoutFindFirstFails) {
  Lexicon en(S("EN"));
  add(en, "W", "N", "((F 1))");
  FStruc r;
  EXPECT_FALSE(en.findNext(r));
  EXPECT_TRUE(r.isEmpty());
}

// `findLex` does not use the entry-by-entry cursor, so after it `findNext` still delivers the
// second W N entry.
TEST(Lexicon, FindLexDoesNotDisturbARunningCursor) {
  Lexicon en(S("EN"));
  add(en, "W", "N", "((F 1))");
  add(en, "W", "N", "((F 2))");
  add(en, "OTHER", "V", "((G 1))");
  FStruc r;
  ASSERT_TRUE(en.findFirst(S("W"), S("N"), r));
  FStruc other;
  EXPECT_EQ(1, en.findLex(S("OTHER"), S("V"), other, false));
  FStruc next;
  ASSERT_TRUE(en.findNext(next));
  EXPECT_EQ("((F 2) (SEM-VALUE W) (CAT N) (LEX-ID EN))", str(next));
}

// A copied lexicon gets the same id, count and entries, but its entries are separate objects at
// different addresses and it has no running cursor of its own. Entries added to the copy later do
// not reach the original.
TEST(Lexicon, CopiesAreDeepAndStartWithoutCursor) {
  Lexicon en(S("EN"));
  fillEnglish(en);
  FStruc r;
  ASSERT_TRUE(en.findFirst(S("DOG"), S("N"), r));
  Lexicon copy(en);
  EXPECT_EQ(S("EN"), copy.getId());
  EXPECT_EQ(3, copy.getCount());
  FStruc cr;
  EXPECT_FALSE(copy.findNext(cr));
  EXPECT_NE(&en.getEntries().at(S("DOG")).at(S("V")).front(),
            &copy.getEntries().at(S("DOG")).at(S("V")).front());
  copy.addLex(S("DOG"), S("N")).copy(F("((NUM DU))"));
  copy.addLex(S("CAT"), S("N"));
  EXPECT_EQ(print(en),
            "(DOG ((CAT N) (NUM SG)))\n(DOG ((CAT N) (NUM PL)))\n"
            "(DOG ((CAT V) (TENSE PRES)))");
  // Words print in symbol order, so CAT comes before DOG. Within DOG N the entry added to the copy
  // comes last, and DOG N comes before DOG V.
  EXPECT_EQ(print(copy),
            "(CAT ((CAT N) ))\n"
            "(DOG ((CAT N) (NUM SG)))\n(DOG ((CAT N) (NUM PL)))\n"
            "(DOG ((CAT N) (NUM DU)))\n(DOG ((CAT V) (TENSE PRES)))");
  EXPECT_EQ(3, en.getCount());
  // The copy counts its own additions: 3 copied entries plus 2 added make 5, while the original
  // stays at 3.
  EXPECT_EQ(5, copy.getCount());
  // The original's cursor goes on.
  EXPECT_TRUE(en.findNext(r));
}

TEST(Lexicon, PrintedForm) {
  Lexicon empty(S("EN"));
  // An empty lexicon prints nothing at all, not even a line break.
  EXPECT_EQ("", print(empty));

  Lexicon one(S("EN"));
  add(one, "DOG", "N", "((NUM SG))");
  EXPECT_EQ("(DOG ((CAT N) (NUM SG)))", print(one));

  Lexicon bare(S("EN"));
  bare.addLex(S("DOG"), S("N"));
  // An entry without features prints its CAT pair followed by a blank before the closing
  // parentheses.
  EXPECT_EQ("(DOG ((CAT N) ))", print(bare));

  // Words and categories in symbol order, quoted when empty or holding a
  // blank; nested structures and groups in the compact form even when
  // indented printing is on.
  const Symbol w1 = S("PRINTW1"), w2 = S("a dog"), c1 = S("PRINTC1"),
               c2 = S("");
  Lexicon l(S("EN"));
  add(l, "a dog", "PRINTC1", "((NUM SG))");
  add(l, "PRINTW1", "", "((AGR ((PERS 3))) (CASE (*OR* NOM ACC)))");
  add(l, "PRINTW1", "PRINTC1", "((DEF (*NOT* YES)))");
  // Indented printing is on by default. The expected text is still on one line per entry, and the
  // flag is checked again afterwards to show that printing did not switch it off.
  ASSERT_TRUE(FStruc::indentPrint);
  EXPECT_EQ(
      "(PRINTW1 ((CAT PRINTC1) (DEF (*NOT* YES))))\n"
      "(PRINTW1 ((CAT \"\") (AGR ((PERS 3))) (CASE (*OR* NOM ACC))))\n"
      "(\"a dog\" ((CAT PRINTC1) (NUM SG)))",
      print(l));
  EXPECT_TRUE(FStruc::indentPrint);
  (void)w1, (void)w2, (void)c1, (void)c2;
}

// ---------------------------------------------------------------------------
// The registry

TEST(Lexicons, RegistrationAndFallbackToTheDefault) {
  // A fresh registry's default lexicon has the id symNull, and asking for any id that is not
  // registered returns that default lexicon rather than failing.
  Lexicons lexicons;
  EXPECT_EQ(symNull, lexicons.defaultLexicon.getId());
  EXPECT_EQ(&lexicons.defaultLexicon, &lexicons.findLexicon(S("EN")));

  Lexicon& en = lexicons.addLexicon(S("EN"));
  Lexicon& fr = lexicons.addLexicon(S("FR"));
  // Registering an id a second time returns the lexicon already registered under it; no second one
  // is created, so the size stays 2.
  EXPECT_EQ(&en, &lexicons.addLexicon(S("EN")));
  EXPECT_EQ(S("EN"), en.getId());
  EXPECT_EQ(&en, &lexicons.findLexicon(S("EN")));
  EXPECT_EQ(&fr, &lexicons.findLexicon(S("FR")));
  ASSERT_EQ(2u, lexicons.getRegistered().size());

  // Positions stay valid while lexicons come and go.
  std::vector<Lexicon*> more;
  // The addresses kept in `more` must stay valid after later registrations and a removal. The
  // total is 2 + 20 − 1 = 21.
  for (int i = 0; i < 20; ++i)
    more.push_back(&lexicons.addLexicon(S(("L" + std::to_string(i)).c_str())));
  lexicons.removeLexicon(S("L3"));
  // Removing an id that was never registered changes nothing.
  lexicons.removeLexicon(S("NEVER"));
  EXPECT_EQ(&en, &lexicons.findLexicon(S("EN")));
  EXPECT_EQ(more[19], &lexicons.findLexicon(S("L19")));
  EXPECT_EQ(&lexicons.defaultLexicon, &lexicons.findLexicon(S("L3")));
  EXPECT_EQ(21u, lexicons.getRegistered().size());

  // Registration order is the order of the first calls.
  lexicons.removeLexicon(S("EN"));
  // A lexicon registered again after its removal goes to the back of the registration order, which
  // leaves FR at the front.
  Lexicon& again = lexicons.addLexicon(S("EN"));
  EXPECT_EQ(&again, &lexicons.getRegistered().back());
  EXPECT_EQ(S("FR"), lexicons.getRegistered().front().getId());
}

namespace {

// EN: DOG N twice; FR: DOG N once; DE: nothing for DOG; the default
// lexicon: DOG N and CAT N.
struct Registry : ::testing::Test {
  // Registration order is EN, DE, FR. DE holds no entries, so the look-ups pass through it without
  // delivering anything.
  Lexicons lexicons;
  Registry() {
    Lexicon& en = lexicons.addLexicon(S("EN"));
    lexicons.addLexicon(S("DE"));
    Lexicon& fr = lexicons.addLexicon(S("FR"));
    add(en, "DOG", "N", "((NUM SG))");
    add(en, "DOG", "N", "((NUM PL))");
    add(fr, "DOG", "N", "((GEN M))");
    // These entries sit in the default lexicon, so the tests can show that registry look-ups never
    // see them.
    add(lexicons.defaultLexicon, "DOG", "N", "((DEFAULT YES))");
    add(lexicons.defaultLexicon, "ONLYDEFAULT", "N", "((DEFAULT YES))");
  }
  // Builds the text expected for a DOG N entry delivered from the lexicon with the given id.
  static std::string tagged(const char* features, const char* id) {
    return std::string("(") + features + " (SEM-VALUE DOG) (CAT N) (LEX-ID " +
           id + "))";
  }
};

}  // namespace

TEST_F(Registry, FindLexCountsAndMerges) {
  const FStruc any = F("()");
  const FStruc plural = F("((NUM PL))");
  const std::string enSg = tagged("(NUM SG)", "EN"),
                    enPl = tagged("(NUM PL)", "EN"),
                    frM = tagged("(GEN M)", "FR");
  struct Case {
    const char* what;
    int form;  // 0 word+category, 1 word+category+check, 2 word+check
    const FStruc* check;
    bool all;
    int count;
    std::string result;
  } cases[] = {
      {"first lexicon, first entry", 0, nullptr, false, 1, enSg},
      {"every entry of every lexicon", 0, nullptr, true, 3,
       "(*OR* " + enSg + " " + enPl + " " + frM + ")"},
      {"check, first passing", 1, &plural, false, 1, enPl},
      {"check, all", 1, &any, true, 3,
       "(*OR* " + enSg + " " + enPl + " " + frM + ")"},
      {"word and check", 2, &plural, true, 1, enPl},
      {"word and check, first", 2, &any, false, 1, enSg},
  };
  // With `all` false the search stops at the first hit, EN SG. With `all` true it joins the hits
  // of all lexicons in registration order into one *OR* group: two from EN and one from FR make 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FStruc r;
    int n = c.form == 0 ? lexicons.findLex(S("DOG"), S("N"), r, c.all)
            : c.form == 1
                ? lexicons.findLex(S("DOG"), S("N"), *c.check, r, c.all)
                : lexicons.findLex(S("DOG"), *c.check, r, c.all);
    EXPECT_EQ(c.count, n);
    EXPECT_EQ(c.result, str(r));
  }
}

TEST_F(Registry, TheDefaultLexiconIsNeverSearched) {
  const FStruc any = F("()");
  FStruc r = F("((A B))");
  EXPECT_EQ(0, lexicons.findLex(S("ONLYDEFAULT"), S("N"), r, true));
  EXPECT_EQ(0, lexicons.findLex(S("ONLYDEFAULT"), S("N"), any, r, true));
  EXPECT_EQ(0, lexicons.findLex(S("ONLYDEFAULT"), any, r, true));
  // The registry's `findFirst` takes the category and the check as pointers; a null pointer leaves
  // that criterion out.
  EXPECT_FALSE(lexicons.findFirst(S("ONLYDEFAULT"), nullptr, &any, r));
  EXPECT_FALSE(lexicons.findNext(r));
  EXPECT_EQ("((A B))", str(r));
  // With nothing registered the registry finds nothing at all.
  Lexicons none;
  add(none.defaultLexicon, "DOG", "N", "((NUM SG))");
  // Even though the default lexicon holds DOG N, a registry with nothing registered returns 0.
  EXPECT_EQ(0, none.findLex(S("DOG"), S("N"), r, true));
  EXPECT_FALSE(none.findFirst(S("DOG"), nullptr, nullptr, r));
}

TEST_F(Registry, EntryByEntryGoesLexiconByLexicon) {
  const Symbol n = S("N");
  const FStruc plural = F("((NUM PL))");
  const FStruc male = F("((GEN M))");
  const std::string enSg = tagged("(NUM SG)", "EN"),
                    enPl = tagged("(NUM PL)", "EN"),
                    frM = tagged("(GEN M)", "FR");
  struct Case {
    const char* what;
    const Symbol* category;
    const FStruc* check;
    std::vector<std::string> seen;
  } cases[] = {
      {"category, no check", &n, nullptr, {enSg, enPl, frM}},
      {"no category, no check", nullptr, nullptr, {enSg, enPl, frM}},
      {"category and check", &n, &plural, {enPl}},
      {"check only, later lexicon", nullptr, &male, {frM}},
  };
  // The cursor moves lexicon by lexicon in registration order. With the check GEN M both EN
  // entries fail and DE has none, so the first delivery comes from FR.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> seen;
    FStruc r;
    for (bool ok = lexicons.findFirst(S("DOG"), c.category, c.check, r); ok;
         ok = lexicons.findNext(r)) {
      seen.push_back(str(r));
      r.makeEmpty();
    }
    EXPECT_EQ(c.seen, seen);
    // Exhausted: further calls keep failing.
    EXPECT_FALSE(lexicons.findNext(r));
    EXPECT_FALSE(lexicons.findNext(r));
    // The failed `findNext` calls leave the emptied result empty.
    EXPECT_TRUE(r.isEmpty());
  }
}

TEST_F(Registry, RegistryFindLexDoesNotDisturbARunningLookUp) {
  FStruc r;
  ASSERT_TRUE(lexicons.findFirst(S("DOG"), nullptr, nullptr, r));
  FStruc other;
  // The registry's `findLex` counts all 3 DOG N entries without moving the cursor, which still
  // delivers EN PL next.
  EXPECT_EQ(3, lexicons.findLex(S("DOG"), S("N"), other, true));
  r.makeEmpty();
  ASSERT_TRUE(lexicons.findNext(r));
  EXPECT_EQ(tagged("(NUM PL)", "EN"), str(r));
}

TEST_F(Registry, RemovingTheSearchedLexiconEndsTheLookUp) {
  FStruc r;
  ASSERT_TRUE(lexicons.findFirst(S("DOG"), nullptr, nullptr, r));
  // Removing the lexicon the cursor is walking ends the look-up, even though FR still holds an
  // entry.
  lexicons.removeLexicon(S("EN"));
  EXPECT_FALSE(lexicons.findNext(r));
  // Removing another lexicon leaves a running look-up alone.
  r.makeEmpty();
  Lexicon& en = lexicons.addLexicon(S("EN"));
  add(en, "DOG", "N", "((NUM SG))");
  // EN is now registered after FR, so the order is DE, FR, EN and the first delivery comes from
  // FR.
  ASSERT_TRUE(lexicons.findFirst(S("DOG"), nullptr, nullptr, r));
  EXPECT_EQ(tagged("(GEN M)", "FR"), str(r));
  // DE is not the lexicon being walked, so removing it leaves the cursor free to go on into EN.
  lexicons.removeLexicon(S("DE"));
  r.makeEmpty();
  ASSERT_TRUE(lexicons.findNext(r));
  EXPECT_EQ(tagged("(NUM SG)", "EN"), str(r));
  EXPECT_FALSE(lexicons.findNext(r));
}

TEST_F(Registry, PrintedForm) {
  // Each registered lexicon prints a "LEX-ID = id" line followed by its entries. DE has no
  // entries, so its block is an empty line. The blocks are joined by line breaks, with none after
  // the last.
  EXPECT_EQ(
      "LEX-ID = EN\n(DOG ((CAT N) (NUM SG)))\n(DOG ((CAT N) (NUM PL)))\n"
      "LEX-ID = DE\n\n"
      "LEX-ID = FR\n(DOG ((CAT N) (GEN M)))",
      print(lexicons));
  Lexicons none;
  add(none.defaultLexicon, "DOG", "N", "((NUM SG))");
  // The default lexicon is never printed; only registered lexicons are.
  EXPECT_EQ("", print(none));
  Lexicons quoted;
  quoted.addLexicon(S("OLD EN"));
  // An id holding a blank is printed in quotes.
  EXPECT_EQ("LEX-ID = \"OLD EN\"\n", print(quoted));
}
