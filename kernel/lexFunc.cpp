/*
 * Runs the sixteen GET-LEX and GET-LEX-FS classes through one shared call. The form bitmask
 * decides which option positions exist; the arguments yield a word, an optional category and an
 * optional pattern, and the options yield an optional lexicon, check structure and ambiguity flag.
 * The search then goes either entry by entry with a cursor, stopping at the first entry the check
 * accepts, or as one look-up with the check tested once. When nothing suitable is found, result
 * gets SEM-VALUE set to the word and the call still succeeds. For GET-LEX-FS, processArgs moves a
 * literal pattern's CAT into a third argument and print puts it back.
 */
#include "kernel/lexFunc.h"

#include "kernel/grammar.h"
#include "kernel/lexicon.h"

namespace UKernel {

_GetLexBase::_GetLexBase(const Symbol& n)
    : EFunc(n),
      word(),
      category(),
      lexiconId(),
      semValuePath(makePath({symSemValue})),
      checkFS(nullptr) {}

bool _GetLexBase::fallback(FStruc& result) {
  fallbackValue = Value(word);
  result.assign(semValuePath, fallbackValue);
  // Cleared once assigned, so the shared function object does not hold the word past this call.
  fallbackValue = Value();
  return true;
}

bool _GetLexBase::call(Grammar& grammar, const FSRegisters& registers,
                       const EFArgs& args, const EFArgs& options,
                       FStruc& result, unsigned form,
                       const Path* patternCatPath) {
  const bool withLexId = (form & optLexId) != 0;
  const bool withCheck = (form & optCheck) != 0;
  const bool withAmbiguity = (form & optAmbiguity) != 0;
  unsigned next = 0;
  // Positions are packed in the order :LEX-ID, :CHECK, :AMBIGUITY, skipping absent ones; for
  // optCheck | optAmbiguity, checkPos is 0 and ambiguityPos is 1.
  const unsigned lexIdPos = withLexId ? next++ : 0;
  const unsigned checkPos = withCheck ? next++ : 0;
  const unsigned ambiguityPos = withAmbiguity ? next++ : 0;
  // Reset because checkFS may still point at the check of an earlier call on this shared object.
  checkFS = nullptr;

  // The word.
  Symbol s;
  if (!args.isAtom(0, registers, s)) return false;
  word = s;

  // The category: GET-LEX's second argument. A GET-LEX-FS call given a
  // plain word there instead of a pattern takes it as the category, as
  // GET-LEX does.
  const bool patternForm = patternCatPath != nullptr;
  // GET-LEX always reads argument 1 as an atom; GET-LEX-FS does so only when argument 1 is a value
  // rather than a structure or path.
  const bool plainCategory =
      !patternForm || (args.size() > 1 && args[1].isValue());
  bool byCategory = false;
  if (plainCategory) {
    if (!args.isAtom(1, registers, s)) return false;
    category = s;
    byCategory = true;
  }

  // The lexicon of :LEX-ID. An id under which nothing is registered names
  // the default lexicon, which is never searched.
  Lexicons* registry = grammar.lexiconsPtr;
  Lexicon* lexicon = nullptr;
  if (withLexId) {
    if (!options.isAtom(lexIdPos, registers, s)) return false;
    lexiconId = s;
    // Without a registry no lexicon can be found, so the fallback is returned before the pattern
    // and the other options are read.
    if (!registry) return fallback(result);
    lexicon = &registry->findLexicon(lexiconId);
    if (lexicon->getId() == symNull) return fallback(result);
  }

  // The pattern of GET-LEX-FS (its category, if it has one, taken out).
  FStruc patternCopy;
  const FStruc* pattern = nullptr;
  if (patternForm && !plainCategory) {
    const EFArg* a = args.size() > 1 ? &args[1] : nullptr;
    if (a && a->fs()) {
      pattern = a->fs();
      // processArgs moved a literal pattern's CAT into argument 2, so that argument, when present,
      // is the category.
      if (args.size() > 2) {
        if (!args.isAtom(2, registers, s)) return false;
        category = s;
        byCategory = true;
      }
    } else if (a && a->fsPath()) {
      const FSPath* p = a->fsPath();
      if (p->reg >= registers.size()) return false;
      // The pattern is copied out of the register so that its CAT can be removed without altering
      // the register; a path that names no structure fails the call.
      if (!registers[p->reg].getFS(p->path, patternCopy)) return false;
      if (patternCopy.removeAtomValue(*patternCatPath, s)) {
        category = s;
        byCategory = true;
      }
      pattern = &patternCopy;
    } else {
      return false;
    }
  }

  // :CHECK and :AMBIGUITY. A check given as a register path that names no
  // structure makes no check; a check or ambiguity option of another kind
  // cannot be used.
  bool all = false;
  if (withCheck && checkPos < options.size()) {
    const EFArg& c = options[checkPos];
    if (const FStruc* f = c.fs()) {
      checkFS = f;
    } else if (const FSPath* p = c.fsPath()) {
      if (p->reg >= registers.size()) return false;
      checkCopy.makeEmpty();
      if (registers[p->reg].getFS(p->path, checkCopy)) checkFS = &checkCopy;
    } else if (c.isSet()) {
      return false;
    }
  }
  if (withAmbiguity && ambiguityPos < options.size()) {
    const EFArg& a = options[ambiguityPos];
    if (a.isBool()) {
      all = a.boolValue();
    } else if (a.isSet()) {
      return false;
    }
  }

  // With no :LEX-ID, a null lexicon means search every registered lexicon; with no registry
  // either, there is nothing to search.
  if (!lexicon && !registry) return fallback(result);
  const Symbol* cat = byCategory ? &category : nullptr;

  // Entry by entry, the check after every delivery.
  if (withCheck && !withAmbiguity) {
    // Each delivery merges into result, which is not cleared between deliveries, so a rejected
    // entry's features stay in what the next check sees.
    bool found = lexicon ? lexicon->startCursor(word, cat, pattern, result)
                         : registry->findFirst(word, cat, pattern, result);
    while (found) {
      if (!checkFS || result.filter(checkFS->rootIt())) return true;
      found = lexicon ? lexicon->findNext(result) : registry->findNext(result);
    }
    return fallback(result);
  }

  // One look-up, the check (if any) once.
  int merged = lexicon ? lexicon->lookUp(word, cat, pattern, result, all)
                       : registry->lookUp(word, cat, pattern, result, all);
  // merged counts the merged entries: 0 means no match, and with all false it is at most 1; when
  // the check rejects the merged result, the fallback is applied over it.
  if (merged > 0 && (!checkFS || result.filter(checkFS->rootIt()))) return true;
  return fallback(result);
}

// ---------------------------------------------------------------------------
// GET-LEX-FS

_GetLexFSBase::_GetLexFSBase(const Symbol& n)
    : _GetLexBase(n), catPath(makePath({symCat})) {}

namespace {

// The place of the first top-level feature of that name among the
// f-structure's features, counted from 0.
unsigned featurePlace(const FStruc& f, const Symbol& name) {
  // With no root the answer is 0; with the name absent it is the feature count; for features A, B,
  // CAT, D it is 2 for CAT.
  unsigned place = 0;
  if (!f.root()) return place;
  for (const FStruc::Node* c = f.root()->firstChild(); c; c = c->next()) {
    if (c->value.name == name) break;
    ++place;
  }
  return place;
}

}  // namespace

void _GetLexFSBase::processArgs(EFArgs& args, EFArgs&) {
  // Only a two-argument call with a literal pattern is converted; a call already carrying a
  // category argument is left as it is.
  if (args.size() != 2) return;
  FStruc* pattern = args[1].fs();
  if (!pattern) return;
  // The place is taken before CAT is removed, so it counts the features that stood before CAT.
  const unsigned place = featurePlace(*pattern, symCat);
  Symbol c;
  // A CAT that cannot be taken out as an atom stays in the pattern, and the call keeps two
  // arguments.
  if (!pattern->removeAtomValue(catPath, c)) return;
  args.newValue() = Value(c);
  // The new value is argument 2; its recorded place lets print put CAT back where it was written.
  args[2].setPlace(place);
}

// A copy of the pattern with the category put back where it was written.
FStruc _GetLexFSBase::writtenPattern(const FStruc& pattern,
                                     const EFArg& category) const {
  FStruc shown(pattern.label);
  const unsigned place = category.getPlace();
  unsigned i = 0;
  for (const FStruc::Node* c = pattern.root()->firstChild(); c;
       c = c->next(), ++i) {
    // CAT goes in just before the feature at its recorded place; place 2 over A, B, D gives A, B,
    // CAT, D.
    if (i == place) shown.assign(catPath, *category.value());
    shown.tree.insert(FStruc::diterator(nullptr, shown.root()),
                      FStruc::const_iterator(const_cast<FStruc::Node*>(c)));
  }
  // Written last (or alone): no feature of the pattern comes after it.
  if (i <= place) shown.assign(catPath, *category.value());
  return shown;
}

void _GetLexFSBase::print(std::ostream& os, const EFArgs& args,
                          const EFArgs& options) const {
  os << name << ' ';
  if (args.size() > 0) {
    const EFArg& a = args[0];
    if (const Value* v = a.value()) {
      os << *v;
    } else if (const FSPath* p = a.fsPath()) {
      os << *p;
    } else {
      printArg(os, a);
    }
  }
  os << ' ';
  if (args.size() > 1) {
    const EFArg& a = args[1];
    // True when processArgs moved the pattern's category into argument 2.
    const bool taken = args.size() > 2 && args[2].value();
    if (const FSPath* p = a.fsPath()) {
      os << *p;
    } else if (const FStruc* f = a.fs()) {
      _CompactPrint compact;
      if (taken) {
        os << '\'' << writtenPattern(*f, args[2]);
      } else {
        os << '\'' << *f;
      }
    } else if (const Value* v = a.value()) {
      os << *v;
    } else {
      printArg(os, a);
    }
  }
  if (options.anySet()) os << ' ' << options;
}

// ---------------------------------------------------------------------------
// The sixteen forms

#define UKERNEL_LEXFUNC_CALL(Class, form, catPathExpr)                         \
  bool Class::operator()(Grammar& grammar, const FSRegisters& registers,       \
                         const EFArgs& args, const EFArgs& options,            \
                         FStruc& result) {                                     \
    return call(grammar, registers, args, options, result, form, catPathExpr); \
  }

// Each line defines one class's operator() as call with its form bits; the GET-LEX-FS classes pass
// their catPath, which tells call that argument 1 is a pattern.
UKERNEL_LEXFUNC_CALL(GetLex0, 0, nullptr)
UKERNEL_LEXFUNC_CALL(GetLex1_1, optLexId, nullptr)
UKERNEL_LEXFUNC_CALL(GetLex1_2, optCheck, nullptr)
UKERNEL_LEXFUNC_CALL(GetLex1_3, optAmbiguity, nullptr)
UKERNEL_LEXFUNC_CALL(GetLex2_1, optLexId | optCheck, nullptr)
UKERNEL_LEXFUNC_CALL(GetLex2_2, optLexId | optAmbiguity, nullptr)
UKERNEL_LEXFUNC_CALL(GetLex2_3, optCheck | optAmbiguity, nullptr)
UKERNEL_LEXFUNC_CALL(GetLex3, optLexId | optCheck | optAmbiguity, nullptr)
UKERNEL_LEXFUNC_CALL(GetLexFS0, 0, &catPath)
UKERNEL_LEXFUNC_CALL(GetLexFS1_1, optLexId, &catPath)
UKERNEL_LEXFUNC_CALL(GetLexFS1_2, optCheck, &catPath)
UKERNEL_LEXFUNC_CALL(GetLexFS1_3, optAmbiguity, &catPath)
UKERNEL_LEXFUNC_CALL(GetLexFS2_1, optLexId | optCheck, &catPath)
UKERNEL_LEXFUNC_CALL(GetLexFS2_2, optLexId | optAmbiguity, &catPath)
UKERNEL_LEXFUNC_CALL(GetLexFS2_3, optCheck | optAmbiguity, &catPath)
UKERNEL_LEXFUNC_CALL(GetLexFS3, optLexId | optCheck | optAmbiguity, &catPath)

#undef UKERNEL_LEXFUNC_CALL

}  // namespace UKernel
