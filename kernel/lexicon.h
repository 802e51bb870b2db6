// The lexicon store: the lexicon of one language (word to category to
// entry f-structures) and the registry of lexicons by language symbol.
//
// A look-up never hands out a stored entry: it merges a copy of each
// matching entry into the caller's result and tags that copy with the
// word (SEM-VALUE), the category (CAT) and the lexicon id (LEX-ID).
// Words and categories are kept in symbol order; the entries of one word
// and category stay in the order they were added.
#ifndef UKERNEL_LEXICON_H
#define UKERNEL_LEXICON_H

#include <list>
#include <map>
#include <vector>
#include <ostream>

#include "kernel/fStruc.h"
#include "kernel/symbol.h"
#include "kernel/value.h"

namespace UKernel {

class Lexicon {
 public:
  typedef std::list<FStruc> EntryList;
  typedef std::map<Symbol, EntryList> CategoryMap;
  typedef std::map<Symbol, CategoryMap> EntryMap;

  // An empty lexicon with the given id ("NIL" for the default lexicon).
  explicit Lexicon(const Symbol& id);
  // A deep copy of the entries; the copy's look-up cursor starts unset.
  Lexicon(const Lexicon& other);
  // The id of a lexicon never changes, so lexicons are not assigned.
  Lexicon& operator=(const Lexicon&) = delete;

  // Stores a new, empty entry after the entries already held under the
  // word and category and returns it for the caller to fill.
  FStruc& addLex(const Symbol& word, const Symbol& category);

  // Merges the entries under word and category into result: all of them
  // when all is set, else only the first. Returns how many were merged.
  int findLex(const Symbol& word, const Symbol& category, FStruc& result,
              bool all);
  // As above, merging only entries that pass the check.
  int findLex(const Symbol& word, const Symbol& category, const FStruc& check,
              FStruc& result, bool all);
  // Every category of the word (in symbol order), entries that pass the
  // check only.
  int findLex(const Symbol& word, const FStruc& check, FStruc& result,
              bool all);

  // Entry-by-entry look-ups: findFirst merges the first suitable entry and
  // starts the cursor, each findNext merges the next one. They return
  // false when nothing (more) was merged; once a look-up has returned
  // false, findNext keeps returning false until a findFirst succeeds.
  // The check f-structure must stay alive while the cursor is used.
  bool findFirst(const Symbol& word, const Symbol& category, FStruc& result);
  bool findFirst(const Symbol& word, const Symbol& category,
                 const FStruc& check, FStruc& result);
  bool findFirst(const Symbol& word, const FStruc& check, FStruc& result);
  bool findNext(FStruc& result);

  // The general forms behind the public ones: a null category covers all
  // categories of the word, a null check accepts every entry.
  int lookUp(const Symbol& word, const Symbol* category, const FStruc* check,
             FStruc& result, bool all);
  bool startCursor(const Symbol& word, const Symbol* category,
                   const FStruc* check, FStruc& result);

  const Symbol& getId() const { return id; }
  int getCount() const { return count; }
  const EntryMap& getEntries() const { return entries; }

 private:
  // Does the entry pass the check (the read-only test "=t'" of the entry
  // against the check, both at the empty path)? No check passes all.
  bool passes(const FStruc& entry, const FStruc* check) const;
  // Merges a copy of the entry into result and tags it.
  void merge(const FStruc& entry, const Symbol& word, const Symbol& category,
             FStruc& result);
  // Leaves the cursor exhausted: findNext returns false.
  void exhaust();
  // The categories of a word, or null. Interned words are found through
  // byWord, a table by symbol id beside the ordered map, in one step.
  CategoryMap* categoriesOf(const Symbol& word);
  void noteWord(const Symbol& word, CategoryMap& categories);

  EntryMap entries;
  std::vector<CategoryMap*> byWord;
  Symbol id;
  int count;
  FStruc entryTemplate;
  Path emptyPath;
  Path semValuePath;
  Path catPath;
  Path lexIdPath;
  Value idValue;
  Value wordValue;
  Value categoryValue;

  // The entry-by-entry cursor.
  const FStruc* check;
  CategoryMap::iterator categoryPos;
  EntryList::iterator entryPos;
  int categoryIndex;
  int entryIndex;
  int categoryCount;
  int entryCount;
  // The word the cursor walks.
  Symbol cursorWord;
};

// The registry: lexicons by id in the order of registration, and the
// default lexicon, which the look-ups of the registry never search.
class Lexicons {
 public:
  typedef std::list<Lexicon> LexiconList;

  Lexicons();
  // The registry refers to positions in its own list: not copyable.
  Lexicons(const Lexicons&) = delete;
  Lexicons& operator=(const Lexicons&) = delete;

  // The lexicon registered under id; registered (last) when absent.
  Lexicon& addLexicon(const Symbol& id);
  // Destroys and unregisters the lexicon registered under id, if any.
  void removeLexicon(const Symbol& id);
  // The lexicon registered under id, else the default lexicon.
  Lexicon& findLexicon(const Symbol& id);

  // The look-ups of Lexicon over every registered lexicon in registration
  // order. With all false the first lexicon that has a match contributes
  // its first match and 1 is returned; with all true every match of every
  // lexicon is merged and their number returned.
  int findLex(const Symbol& word, const Symbol& category, FStruc& result,
              bool all);
  int findLex(const Symbol& word, const Symbol& category, const FStruc& check,
              FStruc& result, bool all);
  int findLex(const Symbol& word, const FStruc& check, FStruc& result,
              bool all);

  // Entry by entry over the registered lexicons: every entry of one
  // lexicon comes before those of the next. A null category covers every
  // category of the word, a null check accepts every entry. The check
  // must stay alive while findNext is called.
  bool findFirst(const Symbol& word, const Symbol* category,
                 const FStruc* check, FStruc& result);
  bool findNext(FStruc& result);

  // The general form behind the three findLex forms: a null category
  // covers every category of the word, a null check accepts every entry.
  int lookUp(const Symbol& word, const Symbol* category, const FStruc* check,
             FStruc& result, bool all);

  const LexiconList& getRegistered() const { return registered; }

 private:
  std::map<Symbol, LexiconList::iterator> byId;
  LexiconList registered;
  LexiconList::iterator current;

 public:
  Lexicon defaultLexicon;

 private:
  // The running cross-lexicon look-up.
  Symbol searchWord;
  bool searchByCategory;
  Symbol searchCategory;
  const FStruc* searchCheck;
};

// One line per entry, (WORD ((CAT CATEGORY) PAIR ...)), lines separated by
// line breaks; an empty lexicon prints nothing.
std::ostream& operator<<(std::ostream& os, const Lexicon& lexicon);
// Each registered lexicon as "LEX-ID = " id, a line break and the lexicon.
std::ostream& operator<<(std::ostream& os, const Lexicons& lexicons);

}  // namespace UKernel

#endif
