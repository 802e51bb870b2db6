/*
 * Stores lexicon entries as word to category to a list of f-structures and looks them up in two
 * ways. lookUp merges the first match, or every match, into a result in one pass. startCursor and
 * findNext walk the matches one at a time, with the cursor state held in the Lexicon. Each
 * delivered entry is merged into the caller's result and then tagged with the word, the category
 * and the lexicon id. Lexicons holds lexicons in registration order with an id map into that list;
 * its lookUp walks all of them, and its findFirst and findNext chain the per-lexicon cursors.
 */
#include "kernel/lexicon.h"

#include <sstream>
#include <string>

namespace UKernel {

namespace {

// Compact printing for the duration of a printer, restored on every exit.
class CompactPrint {
 public:
  CompactPrint() : saved(FStruc::indentPrint) { FStruc::indentPrint = false; }
  ~CompactPrint() { FStruc::indentPrint = saved; }
  CompactPrint(const CompactPrint&) = delete;
  CompactPrint& operator=(const CompactPrint&) = delete;

 private:
  bool saved;
};

bool hasTopFeature(const FStruc& fs, const Symbol& name) {
  const FStruc::Node* root = fs.root();
  // Only a complex root carries features; an atomic or missing root answers false.
  return root && !root->value.isAtomic() && root->findChild(Feature(name));
}

}  // namespace

// ---------------------------------------------------------------------------
// Lexicon

Lexicon::Lexicon(const Symbol& lexiconId)
    : id(lexiconId),
      count(0),
      entryTemplate(symNull),
      semValuePath(makePath({symSemValue})),
      catPath(makePath({symCat})),
      lexIdPath(makePath({symID})),
      idValue(lexiconId),
      check(nullptr),
      categoryIndex(0),
      entryIndex(0),
      categoryCount(0),
      entryCount(0) {}

// The cursor is not copied: check is null and the counters are zero, so findNext on a fresh copy
// returns false.
Lexicon::Lexicon(const Lexicon& o)
    : entries(o.entries),
      id(o.id),
      count(o.count),
      entryTemplate(o.entryTemplate),
      emptyPath(o.emptyPath),
      semValuePath(o.semValuePath),
      catPath(o.catPath),
      lexIdPath(o.lexIdPath),
      idValue(o.idValue),
      wordValue(o.wordValue),
      categoryValue(o.categoryValue),
      check(nullptr),
      categoryIndex(0),
      entryIndex(0),
      categoryCount(0),
      entryCount(0) {
  // byWord holds pointers into entries, so they are rebuilt to point at this copy's own maps
  // rather than the source's.
  for (EntryMap::value_type& w : entries) noteWord(w.first, w.second);
}

FStruc& Lexicon::addLex(const Symbol& word, const Symbol& category) {
  CategoryMap& categories = entries[word];
  noteWord(word, categories);
  // The word's map and the category's list are created empty on first use; the new entry starts as
  // a copy of entryTemplate and is returned for the caller to fill.
  EntryList& list = categories[category];
  list.push_back(entryTemplate);
  ++count;
  return list.back();
}

void Lexicon::noteWord(const Symbol& word, CategoryMap& categories) {
  const std::int32_t i = word.getId();
  // A word with a negative id is not indexed; categoriesOf finds it through entries instead.
  if (i < 0) return;
  const std::size_t at = static_cast<std::size_t>(i);
  // The vector grows with null gaps; id 7 in a vector of 3 makes it 8 long.
  if (at >= byWord.size()) byWord.resize(at + 1, nullptr);
  byWord[at] = &categories;
}

Lexicon::CategoryMap* Lexicon::categoriesOf(const Symbol& word) {
  const std::int32_t i = word.getId();
  // A non-negative id is answered from byWord alone; an id beyond its end, or a null slot, means
  // the word has no entries.
  if (i >= 0) {
    const std::size_t at = static_cast<std::size_t>(i);
    return at < byWord.size() ? byWord[at] : nullptr;
  }
  EntryMap::iterator w = entries.find(word);
  return w == entries.end() ? nullptr : &w->second;
}

bool Lexicon::passes(const FStruc& entry, const FStruc* k) const {
  if (!k) return true;
  return entry.runByRHS(emptyPath, *k, emptyPath, &FStruc::rpConstrainVFunc,
                        &FStruc::rpTestFSFunc);
}

void Lexicon::merge(const FStruc& entry, const Symbol& word,
                    const Symbol& category, FStruc& result) {
  wordValue = Value(word);
  categoryValue = Value(category);
  // An entry that has a feature of a tag's name of its own gives it up:
  // the merged copy carries the word, category and lexicon it was found
  // under, and a feature name occurs only once.
  if (hasTopFeature(entry, symSemValue) || hasTopFeature(entry, symCat) ||
      hasTopFeature(entry, symID)) {
    // Tags are removed from a copy, so the stored entry keeps its own features for later look-ups.
    FStruc stripped(entry);
    stripped.remove(semValuePath);
    stripped.remove(catPath);
    stripped.remove(lexIdPath);
    result.mergeOrMulti(stripped);
  } else {
    result.mergeOrMulti(entry);
  }
  // The tags are set after the merge, so they carry this entry's word, category and lexicon.
  result.assignComplexLast(semValuePath, wordValue);
  result.assignComplexLast(catPath, categoryValue);
  result.assignComplexLast(lexIdPath, idValue);
}

int Lexicon::lookUp(const Symbol& word, const Symbol* category, const FStruc* k,
                    FStruc& result, bool all) {
  CategoryMap* categories = categoriesOf(word);
  if (!categories) return 0;
  CategoryMap::iterator first = categories->begin();
  CategoryMap::iterator last = categories->end();
  if (category) {
    first = categories->find(*category);
    if (first == categories->end()) return 0;
    // With a category only that one category is walked; without one, every category of the word is
    // walked in map order.
    last = std::next(first);
  }
  int merged = 0;
  for (CategoryMap::iterator c = first; c != last; ++c) {
    for (const FStruc& entry : c->second) {
      // The check tests the entry alone, before it is merged into result.
      if (!passes(entry, k)) continue;
      merge(entry, word, c->first, result);
      // With all false the first passing entry ends the look-up, so the return is 0 or 1; with all
      // true it is the number merged.
      if (!all) return 1;
      ++merged;
    }
  }
  return merged;
}

int Lexicon::findLex(const Symbol& word, const Symbol& category, FStruc& result,
                     bool all) {
  return lookUp(word, &category, nullptr, result, all);
}

int Lexicon::findLex(const Symbol& word, const Symbol& category,
                     const FStruc& k, FStruc& result, bool all) {
  return lookUp(word, &category, &k, result, all);
}

int Lexicon::findLex(const Symbol& word, const FStruc& k, FStruc& result,
                     bool all) {
  return lookUp(word, nullptr, &k, result, all);
}

// Zeroed counters make the next findNext return false at once.
void Lexicon::exhaust() {
  check = nullptr;
  categoryIndex = 0;
  categoryCount = 0;
  entryIndex = 0;
  entryCount = 0;
}

bool Lexicon::startCursor(const Symbol& word, const Symbol* category,
                          const FStruc* k, FStruc& result) {
  CategoryMap* categories = categoriesOf(word);
  if (!categories) {
    exhaust();
    return false;
  }
  if (category) {
    CategoryMap::iterator c = categories->find(*category);
    if (c == categories->end()) {
      exhaust();
      return false;
    }
    categoryPos = c;
    categoryCount = 1;
  } else {
    categoryPos = categories->begin();
    categoryCount = static_cast<int>(categories->size());
  }
  cursorWord = word;
  check = k;
  categoryIndex = 0;
  entryCount = static_cast<int>(categoryPos->second.size());
  entryIndex = 0;
  entryPos = categoryPos->second.begin();
  // Only the first entry is tested here; the rest of the walk is left to findNext on the same
  // cursor.
  if (passes(*entryPos, check)) {
    merge(*entryPos, cursorWord, categoryPos->first, result);
    return true;
  }
  return findNext(result);
}

bool Lexicon::findFirst(const Symbol& word, const Symbol& category,
                        FStruc& result) {
  return startCursor(word, &category, nullptr, result);
}

bool Lexicon::findFirst(const Symbol& word, const Symbol& category,
                        const FStruc& k, FStruc& result) {
  return startCursor(word, &category, &k, result);
}

bool Lexicon::findFirst(const Symbol& word, const FStruc& k, FStruc& result) {
  return startCursor(word, nullptr, &k, result);
}

bool Lexicon::findNext(FStruc& result) {
  // Unset or exhausted: nothing to continue.
  if (categoryIndex >= categoryCount) return false;
  for (;;) {
    // entryIndex counts within the current category and categoryIndex across the selected ones.
    // With categories of 3 and 1 entries, startCursor delivers the first entry, later calls
    // deliver entries 2 and 3 and the second category's only entry, and the call after that
    // returns false.
    ++entryIndex;
    if (entryIndex < entryCount) {
      ++entryPos;
    } else {
      ++categoryIndex;
      if (categoryIndex >= categoryCount) {
        // Cleared on exhaustion, so no pointer to the caller's check is kept.
        check = nullptr;
        return false;
      }
      ++categoryPos;
      entryCount = static_cast<int>(categoryPos->second.size());
      entryIndex = 0;
      entryPos = categoryPos->second.begin();
    }
    if (passes(*entryPos, check)) {
      merge(*entryPos, cursorWord, categoryPos->first, result);
      return true;
    }
  }
}

// ---------------------------------------------------------------------------
// Lexicons

Lexicons::Lexicons()
    : current(registered.end()),
      defaultLexicon(symNull),
      searchByCategory(false),
      searchCheck(nullptr) {}

Lexicon& Lexicons::addLexicon(const Symbol& id) {
  std::map<Symbol, LexiconList::iterator>::iterator f = byId.find(id);
  // Registering an id already present returns that lexicon unchanged.
  if (f != byId.end()) return *f->second;
  registered.emplace_back(id);
  LexiconList::iterator pos = std::prev(registered.end());
  // If the map insert throws, the list node just added is erased, so registered and byId keep
  // holding the same lexicons.
  try {
    byId.emplace(id, pos);
  } catch (...) {
    registered.erase(pos);
    throw;
  }
  return *pos;
}

void Lexicons::removeLexicon(const Symbol& id) {
  std::map<Symbol, LexiconList::iterator>::iterator f = byId.find(id);
  if (f == byId.end()) return;
  LexiconList::iterator pos = f->second;
  // A running cross-lexicon look-up in the removed lexicon ends there.
  if (current == pos) current = registered.end();
  byId.erase(f);
  registered.erase(pos);
}

Lexicon& Lexicons::findLexicon(const Symbol& id) {
  std::map<Symbol, LexiconList::iterator>::iterator f = byId.find(id);
  // An unknown id gives defaultLexicon, whose id is symNull; callers tell it apart by that id.
  return f == byId.end() ? defaultLexicon : *f->second;
}

int Lexicons::lookUp(const Symbol& word, const Symbol* category,
                     const FStruc* k, FStruc& result, bool all) {
  // A walk of its own, so that a running entry-by-entry look-up is not
  // disturbed.
  int total = 0;
  // Lexicons are searched in registration order; without all, the first lexicon with a match ends
  // the walk.
  for (Lexicon& l : registered) {
    int n = l.lookUp(word, category, k, result, all);
    if (n > 0) {
      if (!all) return 1;
      total += n;
    }
  }
  return total;
}

int Lexicons::findLex(const Symbol& word, const Symbol& category,
                      FStruc& result, bool all) {
  return lookUp(word, &category, nullptr, result, all);
}

int Lexicons::findLex(const Symbol& word, const Symbol& category,
                      const FStruc& k, FStruc& result, bool all) {
  return lookUp(word, &category, &k, result, all);
}

int Lexicons::findLex(const Symbol& word, const FStruc& k, FStruc& result,
                      bool all) {
  return lookUp(word, nullptr, &k, result, all);
}

bool Lexicons::findFirst(const Symbol& word, const Symbol* category,
                         const FStruc* k, FStruc& result) {
  searchWord = word;
  searchByCategory = category != nullptr;
  // The search terms are kept so that findNext can start later lexicons' cursors; k is kept only
  // as a pointer, so the check must outlive the findNext calls.
  searchCategory = category ? *category : Symbol();
  searchCheck = k;
  for (current = registered.begin(); current != registered.end(); ++current) {
    if (current->startCursor(word, category, k, result)) return true;
  }
  return false;
}

bool Lexicons::findNext(FStruc& result) {
  // current is at the end when the walk is done or when its lexicon was removed.
  if (current == registered.end()) return false;
  if (current->findNext(result)) return true;
  const Symbol* category = searchByCategory ? &searchCategory : nullptr;
  // Once the current lexicon is exhausted, the next lexicon with a first match takes over the
  // walk.
  for (++current; current != registered.end(); ++current) {
    if (current->startCursor(searchWord, category, searchCheck, result))
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Printed forms

std::ostream& operator<<(std::ostream& os, const Lexicon& lexicon) {
  CompactPrint compact;
  bool first = true;
  for (const auto& w : lexicon.getEntries()) {
    for (const auto& c : w.second) {
      for (const FStruc& entry : c.second) {
        if (!first) os << std::endl;
        first = false;
        // Each entry is printed as one list headed by the word and its CAT; the first character of
        // the entry's own printed form is dropped so that its features continue that list.
        os << '(' << w.first << " ((CAT " << c.first << ") ";
        std::ostringstream text;
        text << entry;
        const std::string s = text.str();
        if (!s.empty()) os << s.substr(1);
        os << ')';
      }
    }
  }
  return os;
}

std::ostream& operator<<(std::ostream& os, const Lexicons& lexicons) {
  bool first = true;
  for (const Lexicon& l : lexicons.getRegistered()) {
    if (!first) os << std::endl;
    first = false;
    // Each lexicon is headed by its id on a line of its own, with its entries below.
    os << "LEX-ID = " << l.getId() << std::endl << l;
  }
  return os;
}

}  // namespace UKernel
