/*
 * Builds the benchmark's input texts as strings: a fixed block of grammar rules plus generated
 * verb-phrase rules, two lexicons of numbered entries, and f-structures drawn from a seeded
 * Random. The lexicon and f-structure generators share one numbering. A clause's verbJ has class
 * c(J mod verbClasses) and is transitive when J mod 3 is not 0, which matches the lexicon's class
 * and trans fields for that verb. Output depends only on Sizes and the seed, so every run writes
 * the same files.
 */
#include "bench/inputs.h"

#include <sstream>

namespace Bench {

namespace {

// The fixed part of the grammar: clause chains, sentences, noun phrases,
// determiners, adjectives, nouns, verbs, adverbs and punctuation.
const char* const fixedRules = R"(; Generated benchmark grammar.

; A chain of clauses joined by "and": the rest of the chain is taken out
; of the clause (remove-assign) and generated after it.
(<START> ==> (<S>) (((x0 next) = *undefined*) (x1 = x0)))
(<START> ==> (<S> "and" <START>)
 (((x0 next) = *defined*)
  (x3 == (x0 next))
  (x1 = x0)))

; A clause: subject, verb phrase and a punctuation mark chosen by mood.
; The subject's agreement is pushed for the verb phrase to pop.
(<S> ==> (<NP> <VP> <PUNCT>)
 (((x0 mood) =c (*or* decl ques))
  ((x0 id) = *positive*)
  ((x0 id) = *integer*)
  (x1 = (x0 subj))
  (x2 = x0)
  ((x2 subj) = *remove*)
  ((x2 agr) = (x1 agr))
  ((x2 trace) > (x0 subj agr))
  ((x2 trace) > '((from s)))
  (*case* (x0 mood)
   (decl ((x3 p) <= dot))
   (ques ((x3 p) <= qm)))))

; Noun phrases: a pronoun (in one of two forms: a disjunction), or a
; determiner, adjectives and a noun.
(<NP> ==> (<PRON>)
 (((x0 pron) =c yes)
  (x1 = x0)
  (*or* ((x1 form) = strong) ((x1 form) = weak))))
(<NP> ==> (<DET> <AP> <N>)
 (((x0 adj) = *defined*)
  (x1 = x0)
  (x2 = x0)
  (x3 = x0)
  ((x3 adj) = *remove*)))
(<NP> ==> (<DET> <N>)
 (((x0 adj) = *undefined*)
  ((x0 pred) = *defined*)
  (x1 = x0)
  (x2 = x0)))

(<PRON> ==> ("it") (((x0 agr num) =c sg) ((x0 form) =c strong)))
(<PRON> ==> ("they") (((x0 agr num) =c pl) ((x0 form) =c' strong)))

(<DET> ==> ("the") ((x0 def) =c yes))
(<DET> ==> ("a") (((x0 def) =c no) ((x0 agr num) =c sg)))
(<DET> ==> ("some") (((x0 def) =c no) ((x0 agr num) =c (*not* sg))))
(<DET> ==> ("every") (((x0 def) =c' all) ((x0 agr num) =i sg)))

; Adjectives come off a stack, one by one.
(<AP> ==> (<ADJ> <AP>)
 ((x1 < (x0 adj))
  ((x0 adj) = *defined*)
  (x2 = x0)))
(<AP> ==> (<ADJ>)
 ((x1 < (x0 adj))
  ((x0 adj) = *undefined*)))

(<ADJ> ==> (%)
 ((x1 <= (get-lex-fs (x0 pred) '((cat adj) (degree pos))))
  ((x1 value) <= (x1 stem))))

(<N> ==> (%)
 ((x1 <= (get-lex (x0 pred) n))
  (*eor* (((x0 agr num) =c pl) ((x1 value) <= (x1 plural)))
         ((x1 value) <= (x1 stem)))))

; Verbs: the form by tense and agreement; negation with an auxiliary.
(<V> ==> (%)
 (((x0 polarity) =c pos)
  (*case* (x0 tense)
   (past ((x1 <= (get-lex (x0 pred) v)) ((x1 value) <= (x1 past))))
   (pres (*eor* (((x0 agr num) =c sg)
                 (x1 <= (get-lex (x0 pred) v :ambiguity nil))
                 ((x1 value) <= (x1 third)))
                ((x1 <= (get-lex (x0 pred) v)) ((x1 value) <= (x1 stem))))))))
(<V> ==> ("will" %)
 (((x0 polarity) =c pos)
  ((x0 tense) =c fut)
  (x2 <= (get-lex-fs (x0 pred) '((cat v))))
  ((x2 value) <= (x2 stem))))
(<V> ==> ("did" "not" %)
 (((x0 polarity) =c neg)
  ((x0 tense) =i past)
  (x3 <= (get-lex-fs (x0 pred) '((cat v)) :ambiguity t))
  ((x3 value) <= (x3 stem))))
(<V> ==> ("does" "not" %)
 (((x0 polarity) =c neg)
  ((x0 tense) =t' pres)
  ((x0 agr num) =c' sg)
  (x3 <= (get-lex (x0 pred) v :lex-id eng))
  ((x3 value) <= (x3 stem))))
(<V> ==> ("do" "not" %)
 (((x0 polarity) =c neg)
  ((x0 tense) =c pres)
  (x3 <= (get-lex (x0 pred) v))
  ((x3 value) <= (x3 stem))))
(<V> ==> ("will" "not" %)
 (((x0 polarity) =c neg)
  ((x0 tense) =c fut)
  (x3 <= (get-lex (x0 pred) v))
  ((x3 value) <= (x3 stem))))

(<ADV> ==> (%)
 ((x1 <= (get-lex (x0 adv) adv :lex-id aux))
  ((x1 value) <= (x1 stem))))

(<PUNCT> --> (".") ((x0 p) =c dot))
(<PUNCT> --> ("?") ((x0 p) =c qm))
)";

// One of four ways of checking the voice, by class.
const char* voiceCheck(unsigned k) {
  // Cycles through the four checks by k mod 4. Each class passes k to its transitive rule and k+1
  // to its adverb rule, so class 3 gets case 3 and case 0.
  switch (k % 4) {
    case 0:
      return "(x0 =t '((voice act)))";
    case 1:
      return "((x0 voice) =i act)";
    case 2:
      return "((x0 voice) =i' act)";
    default:
      return "((x0 voice) =t (*or* act mid))";
  }
}

}  // namespace

// The result is the fixed rules plus four rules per verb class: one <VP> rule that dispatches on
// class, and three <VP-Ck> rules. The default of 60 classes gives 240 generated rules.
std::string grammarText(const Sizes& s) {
  std::ostringstream g;
  g << fixedRules << "\n; The verb phrase, by verb class.\n";
  // All dispatch rules are written first; each sends x0 on unchanged to the <VP-Ck> of its class.
  for (unsigned k = 0; k < s.verbClasses; ++k) {
    g << "(<VP> ==> (<VP-C" << k << ">) (((x0 class) =c c" << k
      << ") (x1 = x0)))\n";
  }
  for (unsigned k = 0; k < s.verbClasses; ++k) {
    // The category name, such as "<VP-C7>", is shared by the class's three rules.
    const std::string cat = "<VP-C" + std::to_string(k) + ">";
    // Transitive: the object is handed to a noun phrase in the accusative.
    g << "(" << cat << " ==> (<V> <NP>)\n"
      << " (((x0 obj) = *defined*)\n"
      << "  " << voiceCheck(k) << "\n"
      << "  (x1 = x0)\n"
      << "  ((x1 agr) < (x1 trace))\n"
      << "  ((x1 obj) = *remove*)\n"
      << "  (x2 = (x0 obj))\n"
      << "  ((x2 case) = (*or* acc obl))\n"
      << "  ((x2 case) = acc)\n"
      << "  ((x1 lex) <= (get-lex (x0 pred) v :check '((trans yes))))))\n";
    // Intransitive with an adverb; the weight, when given, is a number.
    g << "(" << cat << " ==> (<V> <ADV>)\n"
      << " (((x0 obj) = *undefined*)\n"
      << "  ((x0 adv) = *defined*)\n"
      << "  " << voiceCheck(k + 1) << "\n"
      << "  (*eor* ((x0 weight) = *number*) ((x0 weight) = *undefined*))\n"
      << "  (x1 = x0)\n"
      << "  ((x1 agr) < (x1 trace))\n"
      << "  (x2 = x0)))\n";
    // Intransitive.
    g << "(" << cat << " ==> (<V>)\n"
      << " (((x0 obj) = *undefined*)\n"
      << "  ((x0 adv) = *undefined*)\n"
      << "  (*eor* ((x0 weight) = *not-integer*) ((x0 weight) = *undefined*))\n"
      << "  (x1 = x0)\n"
      << "  ((x1 agr) < (x1 trace))))\n";
  }
  return g.str();
}

// Only <UNUSED> has a rule, so nothing is generated and a run measures reading alone.
std::string floorGrammarText() {
  return "; No rule for the start symbol: every f-structure is only read.\n"
         "(<UNUSED> ==> (\"x\") ((x0 a) = b))\n";
}

std::string mainLexiconText(const Sizes& s) {
  std::ostringstream l;
  // Gender cycles by i mod 3: noun0 m, noun1 f, noun2 n, noun3 m again.
  for (unsigned i = 0; i < s.nouns; ++i) {
    l << "(noun" << i << " ((cat n) (stem \"noun" << i << "\") (plural \"noun"
      << i << "s\") (gender " << (i % 3 == 0 ? "m" : i % 3 == 1 ? "f" : "n")
      << ")))\n";
  }
  // verbClasses times verbsPerClass verbs, 1200 by default. Class j mod verbClasses gives each
  // class verbsPerClass verbs; for example, verb61 with 60 classes is c1 and transitive, since 61
  // mod 3 is 1.
  const unsigned verbs = s.verbClasses * s.verbsPerClass;
  for (unsigned j = 0; j < verbs; ++j) {
    l << "(verb" << j << " ((cat v) (stem \"verb" << j << "\") (past \"verb"
      << j << "ed\") (third \"verb" << j << "s\") (class c"
      << j % s.verbClasses << ") (trans " << (j % 3 != 0 ? "yes" : "no")
      << ")))\n";
  }
  // Every tenth adjective (a mod 10 == 9) gets a disjunctive degree instead of pos.
  for (unsigned a = 0; a < s.adjectives; ++a) {
    l << "(adj" << a << " ((cat adj) (stem \"adj" << a << "\") (degree "
      << (a % 10 == 9 ? "(*or* pos cmp)" : "pos") << ")))\n";
  }
  return l.str();
}

std::string auxLexiconText(const Sizes& s) {
  std::ostringstream l;
  // Stems end in "ly", for example adv12 has stem "adv12ly".
  for (unsigned a = 0; a < s.adverbs; ++a)
    l << "(adv" << a << " ((cat adv) (stem \"adv" << a << "ly\")))\n";
  return l.str();
}

namespace {

// Only subjects may be pronouns, with a 10 percent chance, and a pronoun has no pred. Otherwise
// the phrase gets a noun, def yes with 55 percent, sg with 60 percent, and with 30 percent one to
// three adjectives. These are drawn independently, so one may repeat. Changing the order or number
// of draws changes every f-structure that follows from the same seed.
void nounPhrase(std::ostream& o, Random& r, const Sizes& s, bool subject) {
  o << "(";
  if (subject && r.chance(10)) {
    o << "(pron yes) (agr ((num " << (r.chance(50) ? "sg" : "pl")
      << ") (pers 3)))";
  } else {
    const char* def = r.chance(55) ? "yes" : "no";
    o << "(pred noun" << r.below(s.nouns) << ") (def " << def
      << ") (agr ((num " << (r.chance(60) ? "sg" : "pl") << ") (pers 3)))";
    if (r.chance(30)) {
      o << " (adj (*multiple*";
      unsigned n = 1 + r.below(3);
      for (unsigned k = 0; k < n; ++k)
        o << " ((pred adj" << r.below(s.adjectives) << "))";
      o << "))";
    }
  }
  o << ")";
}

// Writes one clause, then its remaining `rest` clauses nested under next, so `rest` 1 gives two
// clauses.
void clause(std::ostream& o, Random& r, const Sizes& s, unsigned rest) {
  // About one clause in twenty has a mood no rule takes: the whole
  // f-structure then generates nothing.
  unsigned m = r.below(100);
  // m below 70 gives decl (70 percent), 70 to 94 gives ques (25 percent), and 95 to 99 gives excl
  // (5 percent).
  const char* mood = m < 70 ? "decl" : m < 95 ? "ques" : "excl";
  unsigned k = r.below(s.verbClasses);
  // j mod verbClasses equals k, so the chosen verb always belongs to the clause's class c<k>.
  unsigned j = k + s.verbClasses * r.below(s.verbsPerClass);
  unsigned t = r.below(3);
  const char* tense = t == 0 ? "pres" : t == 1 ? "past" : "fut";
  // id is drawn from 1 to 99999, which keeps it a positive integer.
  o << "((mood " << mood << ") (class c" << k << ") (pred verb" << j
    << ") (tense " << tense << ") (polarity " << (r.chance(80) ? "pos" : "neg")
    << ") (voice act) (id " << 1 + r.below(99999) << ")";
  o << " (subj ";
  nounPhrase(o, r, s, true);
  o << ")";
  // The same rule as the lexicon's trans field: verbs with j mod 3 == 0 are intransitive and never
  // get an object.
  bool transitive = j % 3 != 0;
  if (transitive) {
    o << " (obj ";
    nounPhrase(o, r, s, false);
    o << ")";
  } else if (r.chance(40)) {
    o << " (adv adv" << r.below(s.adverbs) << ")";
    if (r.chance(50)) o << " (weight " << r.below(100) << "." << r.below(10) << ")";
  } else if (r.chance(30)) {
    o << " (weight 0." << 1 + r.below(9) << ")";
  }
  // Recursion depth equals the clause count, and each level adds a (next ...) wrapper inside the
  // one before.
  if (rest > 0) {
    o << " (next ";
    clause(o, r, s, rest - 1);
    o << ")";
  }
  o << ")";
}

}  // namespace

// Results depend only on the seed's sequence of draws, not on count. So the first n strings of a
// larger call equal those of a call for n, which lets a doubled batch be truncated to the base
// one.
std::vector<std::string> fstructures(const Sizes& s, unsigned count,
                                     unsigned clauses, std::uint64_t seed) {
  Random r(seed);
  std::vector<std::string> out;
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    std::ostringstream o;
    // clauses minus one is passed as `rest`, so a value of 2 gives each f-structure one nested
    // next clause.
    clause(o, r, s, clauses - 1);
    out.push_back(o.str());
  }
  return out;
}

}  // namespace Bench
