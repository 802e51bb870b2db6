/*
 * Loads grammar, lexicon and initialisation files through InputFile and the ReaderSupport readers,
 * writing every failure on standard error and recording it in fileFailed and, for files to load,
 * in loadFailed. Each regular file loaded from is noted by identity in filesRead_, which runBatch
 * consults so that its output never replaces a file the run reads. The three generation drivers
 * share withReader, which builds a fresh generator for each call and lets a driver-specific
 * configure step print its messages and choose tracing, mode and debug. runBatch checks every name
 * and the loaded state before generating, and writes the output file only after generation
 * succeeded; runInteractive dispatches commands read word by word from a stream.
 */
#include "app/tavrin.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/fileAccess.h"
#include "app/inputFile.h"
#include "gen/gen.h"
#include "kernel/eBlock.h"
#include "textInput.h"
#include "readers.h"

using UKernel::Symbol;

// The grammar is made in the body, not in the initialiser list: grammar is declared before
// lexicons, so only here is lexicons already constructed when its address is handed over.
Tavrin::Tavrin()
    : grammar(nullptr), tracing("off"), mode("fork"), loadDebug(false) {
  grammar = new UKernel::Grammar(&lexicons);
}

// The object owns the grammar alone; copying is deleted so that no second object deletes the same
// pointer.
Tavrin::~Tavrin() { delete grammar; }

namespace {

// A lexical error ends a reading; what was read before it stays.
void reportLexicalError(const ReaderSupport::Reading& reading) {
  if (!reading.lexicalError.empty())
    std::cerr << reading.lexicalError << std::endl;
}

}  // namespace

// Sets only fileFailed; callers that load a grammar, lexicon or initialisation file set loadFailed
// themselves.
void Tavrin::reportReadFailure(int reason, const std::string& file,
                               const char* kind) {
  std::cerr << "Cannot read the " << kind << " file " << file << ": "
            << std::strerror(reason) << std::endl;
  fileFailed = true;
}

// Errors counted by the reader make the file failed but not the reading: with errors == 2 and
// readFailure == 0 this writes "2 errors in the grammar file g.gra", sets fileFailed and still
// returns true, so loadFile leaves loadFailed unset.
bool Tavrin::reportFileReading(const ReaderSupport::Reading& reading,
                               const std::string& file, const char* kind) {
  reportLexicalError(reading);
  if (reading.readFailure != 0) reportReadFailure(reading.readFailure, file, kind);
  if (reading.errors != 0) {
    std::cerr << reading.errors << (reading.errors == 1 ? " error" : " errors")
              << " in the " << kind << " file " << file << std::endl;
    fileFailed = true;
  }
  return reading.readFailure == 0;
}

void Tavrin::setGrammarLoadDebug(bool on) { loadDebug = on; }

bool Tavrin::opened(const InputFile& source, const std::string& file,
                    const char* kind) {
  if (source.failure() == 0) return true;
  std::cerr << "Cannot open the " << kind << " file " << file << ": "
            << std::strerror(source.failure()) << std::endl;
  fileFailed = true;
  return false;
}

// Only regular files are kept, compared by identity, so a file reached under two names keeps the
// first name and kind it was given.
void Tavrin::noteLoaded(const InputFile& source, const std::string& file,
                        const char* kind) {
  if (!source.regular()) return;
  for (const FileRead& f : filesRead_)
    if (f.identity == source.identity()) return;
  filesRead_.push_back({source.identity(), kind, file});
}

// The file is noted before its reader runs, so even a file whose reading fails is guarded against
// being overwritten by batch output.
void Tavrin::loadFile(
    const std::string& file, const char* kind,
    const std::function<ReaderSupport::Reading(ReaderSupport::TextInput&)>& read) {
  InputFile source(file);
  if (!opened(source, file, kind)) {
    loadFailed = true;
    return;
  }
  noteLoaded(source, file, kind);
  ReaderSupport::TextInput in(source.stream());
  if (!reportFileReading(read(in), file, kind)) loadFailed = true;
}

// Always true; whether the load worked is seen only in loadFailed and fileFailed.
bool Tavrin::loadGrammarFile(std::string file) {
  loadFile(file, "grammar", [this](ReaderSupport::TextInput& in) {
    return ReaderSupport::readGrammar(in, *grammar, loadDebug);
  });
  return true;
}

bool Tavrin::loadLexiconFile(std::string file, Symbol language) {
  // Capturing language by reference is sound because loadFile calls the reader before returning;
  // the lexicon is looked up (and perhaps made) only once the file is open.
  loadFile(file, "lexicon", [this, &language](ReaderSupport::TextInput& in) {
    return ReaderSupport::readLexicon(in, &lexicons.findLexicon(language),
                                      loadDebug);
  });
  return true;
}

namespace {

// A word shorter than the prefix compares unequal, so it never matches; any longer word that
// begins with the prefix does, e.g. "loadlexicon" matches "loadlex".
bool startsWith(const std::string& word, const char* prefix) {
  return word.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Any word other than the three tracing kinds turns tracing off.
std::string tracingWord(const std::string& w) {
  return (w == "eq" || w == "rule" || w == "fs") ? w : "off";
}

std::string upper(std::string s) {
  // The cast to unsigned char keeps negative chars out of toupper, where they would be undefined.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads the next whitespace-separated word of an initialisation file into
// `word`: false at the end of the file, and when a read fails, which sets
// `failure` to its reason. The stream must throw when it turns bad, so
// that the reason is not lost.
bool nextWord(std::istream& in, std::string& word, int& failure) {
  try {
    return static_cast<bool>(in >> word);
  } catch (const std::exception& thrown) {
    failure = ReaderSupport::readFailureReason(thrown);
    return false;
  }
}

}  // namespace

// Words are taken one at a time; a keyword consumes the next word as its argument, and everything
// else is skipped word by word.
void Tavrin::initFromFile(std::string file) {
  InputFile source(file);
  if (!opened(source, file, "initialisation")) {
    loadFailed = true;
    return;
  }
  noteLoaded(source, file, "initialisation");
  std::istream& in = source.stream();
  // Only badbit throws, so reaching the end of the file just ends the loop, while a real read
  // error reaches nextWord with its reason.
  in.exceptions(std::ios::badbit);
  int failure = 0;
  static const char* const keywords[] = {"genlang", "loadlex", "compgra", "load",
                                         "testgra", "tracing", "mode"};
  std::string word;
  while (nextWord(in, word, failure)) {
    // A successful extraction never yields an empty word, so word[0] exists; only this one word is
    // skipped, not the rest of its line.
    if (word[0] == ';') continue;
    const char* key = nullptr;
    // The first keyword in table order whose prefix matches wins: "loadlex" is tried before
    // "load", so "loadlex x" loads x.lex, while "loading x" counts as "load".
    for (const char* k : keywords) {
      if (startsWith(word, k)) {
        key = k;
        break;
      }
    }
    if (!key) continue;
    std::string arg;
    // A keyword without its argument is ignored.
    if (!nextWord(in, arg, failure)) break;
    std::string k(key);
    if (k == "genlang") {
      // Later loadlex lines load into the lexicon of this language.
      language = arg;
      lexicons.addLexicon(Symbol(arg));
      std::cout << "Setting generation langauge to " << arg << std::endl;
    } else if (k == "loadlex") {
      std::string f = arg + ".lex";
      std::cout << "Loading " << f << std::endl;
      loadLexiconFile(f, Symbol(language));
    } else if (k == "compgra" || k == "load") {
      std::string f = arg + ".gra";
      std::cout << "Loading " << f << std::endl;
      loadGrammarFile(f);
    } else if (k == "testgra") {
      std::string f = arg + ".gra";
      std::cout << "Testing " << f << std::endl;
      loadGrammarFile(f);
      std::cout << "* The current grammar:" << std::endl
                << *grammar << std::endl
                << std::endl;
    } else if (k == "tracing") {
      tracing = tracingWord(arg);
    } else if (k == "mode") {
      // Any other mode word leaves the mode as it was.
      if (arg == "plain" || arg == "fork") mode = arg;
    }
  }
  // Reported after the loop, so every keyword read before the failure has already taken effect.
  if (failure != 0) {
    reportReadFailure(failure, file, "initialisation");
    loadFailed = true;
  }
}

// configure runs after the generator and results vector are set, so it may override them; each
// call generates with a new generator over the current grammar.
ReaderSupport::Reading Tavrin::withReader(
    ReaderSupport::TextInput& input, std::vector<std::string>& sentences,
    const std::function<void(ReaderSupport::Generation&)>& configure) {
  Gen::Generator gen(grammar, &std::cout, 1, 500);
  UKernel::_EBlockBase::outPtr = &std::cout;
  ReaderSupport::Generation settings;
  settings.generator = &gen;
  settings.results = &sentences;
  configure(settings);
  return ReaderSupport::readFStructures(input, settings);
}

// The count is the growth of sentences, which may already hold sentences from earlier calls; debug
// is always on in this driver.
int Tavrin::generateFromFStructure(std::string text,
                                   std::vector<std::string>& sentences,
                                   std::string tracingArg) {
  if (loadDebug) std::cout << "\nAttempting Generation on " << text << "\n";
  ReaderSupport::TextInput in(text);
  const std::size_t before = sentences.size();
  reportLexicalError(withReader(in, sentences, [&](ReaderSupport::Generation& settings) {
    if (loadDebug) std::cout << "Setting grammar in generate from fstructs\n";
    if (loadDebug) std::cout << "Set return string\n";
    if (loadDebug) std::cout << "Running fstructs\n";
    std::cout << "Setting tracing to " << tracingArg << std::endl;
    settings.tracing = tracingArg;
    std::cout << "Setting mode to " << mode << std::endl;
    // Any mode other than "plain" generates with "fork".
    settings.mode = mode == "plain" ? "plain" : "fork";
    std::cout << "Setting debug to " << 1 << std::endl;
    settings.debug = true;
  }));
  const int added = static_cast<int>(sentences.size() - before);
  if (added == 0) std::cerr << "Nothing generated\n";
  return added;
}

// Unlike the other text driver, this one sets no tracing or debug and reports nothing when no
// sentence was added.
int Tavrin::generateFromFStructure(std::string text,
                                   std::vector<std::string>& sentences) {
  std::cout << "Attempting Generation on " << text << "\n";
  ReaderSupport::TextInput in(text);
  const std::size_t before = sentences.size();
  reportLexicalError(withReader(in, sentences, [&](ReaderSupport::Generation& settings) {
    std::cout << "Setting grammar in generate from fstructs\n";
    std::cout << "Set return string\n";
    std::cout << "Setting mode to " << mode << std::endl;
    settings.mode = mode == "plain" ? "plain" : "fork";
    std::cout << "Running fstructs\n";
  }));
  return static_cast<int>(sentences.size() - before);
}

// Whether the file could be opened or read fully is dropped here; only the count is returned.
int Tavrin::generateFromFStructureFile(std::string file,
                                       std::vector<std::string>& sentences,
                                       std::string tracingArg) {
  const std::size_t before = sentences.size();
  generateFromFile(file, sentences, tracingArg);
  return static_cast<int>(sentences.size() - before);
}

// The f-structure file is not added to filesRead_; overwritesAFileRead compares it with the output
// separately.
bool Tavrin::generateFromFile(const std::string& file,
                              std::vector<std::string>& sentences,
                              const std::string& tracingArg) {
  if (loadDebug) std::cout << "Attempting Generation on file " << file << "\n";
  InputFile source(file);
  if (!opened(source, file, "f-structure")) return false;
  ReaderSupport::TextInput in(source.stream());
  const ReaderSupport::Reading reading =
      withReader(in, sentences, [&](ReaderSupport::Generation& settings) {
    if (loadDebug) std::cout << "Setting grammar in generate from fstructs\n";
    std::cout << "Setting tracing to " << tracingArg << std::endl;
    settings.tracing = tracingArg;
    std::cout << "Setting mode to " << mode << std::endl;
    settings.mode = mode == "plain" ? "plain" : "fork";
    if (loadDebug) std::cout << "Setting debug to " << 1 << std::endl;
    // In this driver debug follows loadDebug instead of being forced on.
    std::cout << "Setting debug to " << (loadDebug ? 1 : 0) << std::endl;
    settings.debug = loadDebug;
    if (loadDebug) std::cout << "Set return string vector\n";
    if (loadDebug) std::cout << "Running fstructs\n";
  });
  // False only when a read failed; a file read with errors still counts as read.
  return reportFileReading(reading, file, "f-structure");
}

// Order: names present and output writable, no overwrite of a file read, nothing failed to load, a
// grammar rule present; only then generate, and truncate the output last.
bool Tavrin::runBatch(std::string input, std::string output,
                      std::string tracingArg) {
  // Both names are checked before anything is generated, so that a
  // mistyped name does not cost the whole run.
  bool ready = true;
  if (output.empty()) {
    std::cerr << "No output file given (-of)" << std::endl;
    ready = false;
  } else if (int reason = unwritable(output)) {
    std::cerr << "Cannot open the output file " << output << ": "
              << std::strerror(reason) << std::endl;
    ready = false;
  }
  if (input.empty()) {
    std::cerr << "No f-structure file given (-if)" << std::endl;
    ready = false;
  }
  if (!ready) return false;
  if (overwritesAFileRead(output, input)) return false;
  // Sentences from less than the grammar and lexicons the run was asked
  // to load would replace the last run's as if they were right. Where
  // the loading failed, it was named as it happened.
  if (loadFailed) return false;
  if (grammar->rules.empty()) {
    std::cerr << "No grammar loaded (-f)" << std::endl;
    return false;
  }

  std::vector<std::string> sentences;
  // Without all of its f-structures the run has nothing to write: the
  // output file, perhaps the previous run's sentences, is left as it is.
  if (!generateFromFile(input, sentences, tracingArg)) return false;
  errno = 0;
  // Truncating only here keeps the previous output whenever any earlier check or the generation
  // failed.
  std::ofstream out(output.c_str(), std::ios::out | std::ios::trunc);
  if (!out) {
    std::cerr << "Cannot open the output file " << output << ": "
              << std::strerror(errno) << std::endl;
    return false;
  }
  for (const std::string& s : sentences) out << s << std::endl;
  // Closing flushes the buffer, so a write failure held until then is still caught by the test
  // below.
  out.close();
  if (!out) {
    std::cerr << "Cannot write the output file " << output << ": "
              << std::strerror(errno) << std::endl;
    return false;
  }
  return true;
}

// hit.kind stays null while nothing matches; loaded files are searched first in the order read,
// the f-structure file last, e.g. output g.gra naming the loaded grammar reports "would overwrite
// the grammar file g.gra".
bool Tavrin::overwritesAFileRead(const std::string& output,
                                 const std::string& input) const {
  // Only a regular file can be overwritten: a terminal or a pipe named as
  // both input and output (/dev/stdin, /dev/stdout) is not a file's
  // contents.
  FileIdentity target;
  if (!regularFileIdentity(output, target)) return false;
  FileRead hit{target, nullptr, std::string()};
  for (const FileRead& f : filesRead_) {
    if (f.identity == target) {
      hit = f;
      break;
    }
  }
  FileIdentity fstructs;
  if (!hit.kind && regularFileIdentity(input, fstructs) && fstructs == target)
    hit = FileRead{fstructs, "f-structure", input};
  if (!hit.kind) return false;
  std::cerr << "The output file " << output << " would overwrite the "
            << hit.kind << " file " << hit.name << std::endl;
  return true;
}

void Tavrin::runInteractive() { runInteractive(std::cin); }

void Tavrin::runInteractive(std::istream& in) {
  Symbol lang(language);
  // The lexicon for looklex is fixed here, from the language at the loop's start; a later loadlex
  // that sets a language does not change it.
  UKernel::Lexicon& lookup = lexicons.findLexicon(lang);
  // One structure serves every looklex; it is emptied before each lookup so entries do not pile
  // up.
  UKernel::FStruc result{Symbol("RESULT")};
  std::vector<std::string> sentences;
  static const char* const helpLines[] = {
      "compgra grammarfile: Load a generation grammar in grammarfile (sans .gra ending)",
      "load grammarfile   : Same as compgra",
      "loadlex lexiconfile: Load a lexicon file (without .lex ending)",
      "looklex word cat   : Look up a work in the currently loaded lexicon",
      "tracing (rule|eq|fs|off)  : Tracing just rules, rules&f-structs, or turn off",
      "mode (plain|fork)  : Possible generation modes",
      "debug (on|off)     : If grammar not loading, will show details of loading",
      "generate fstruct   : Generate text from an f-structure",
      "generatef filename : Generate text from f-structure(s) in filename",
      "exit|quit|q        : Quit the program"};
  std::string command;
  for (;;) {
    std::cout << "> " << std::flush;
    // Every failed read of an argument below also breaks the loop, ending the session as end of
    // input does.
    if (!(in >> command)) break;  // end of input ends the loop
    if (command == "quit" || command == "q" || command == "exit") break;
    std::string arg;
    if (command == "help") {
      std::cout << "Possible Commands:\n";
      for (const char* line : helpLines) std::cout << line << std::endl;
    } else if (command == "debug") {
      if (!(in >> arg)) break;
      loadDebug = arg == "on";
    } else if (command == "tracing") {
      if (!(in >> arg)) break;
      tracing = tracingWord(arg);
    } else if (startsWith(command, "mode")) {
      if (!(in >> arg)) break;
      if (arg == "plain" || arg == "fork") mode = arg;
    } else if (startsWith(command, "loadlex")) {
      if (!(in >> arg)) break;
      std::string f = arg + ".lex";
      std::cout << "Loading " << f << std::endl;
      if (language.empty()) language = "ENG";
      loadLexiconFile(f, Symbol(language));
    } else if (startsWith(command, "looklex")) {
      std::string word, category;
      if (!(in >> word >> category)) break;
      // Words and categories are upper-cased before lookup, so "dog n" is looked up as DOG N.
      word = upper(word);
      category = upper(category);
      result.makeEmpty();
      Symbol cat(category);
      Symbol w(word);
      int n = lookup.findLex(w, cat, result, true);
      std::cout << "Lexicon Entry: (" << n << ")" << std::endl
                << result << std::endl;
    } else if (startsWith(command, "compgra") || startsWith(command, "load")) {
      if (!(in >> arg)) break;
      std::string f = arg + ".gra";
      std::cout << "Loading " << f << std::endl;
      loadGrammarFile(f);
    } else if (startsWith(command, "generatef")) {
      if (!(in >> arg)) break;
      // Cleared so that only this command's sentences are printed.
      sentences.clear();
      generateFromFStructureFile(arg, sentences, tracing);
      for (const std::string& s : sentences)
        std::cout << s << std::endl << std::endl;
    } else if (startsWith(command, "generate")) {
      sentences.clear();
      std::string text, word;
      // Words are joined until the parentheses balance: "(a", "(b", "c))" give balance 1, 2, then
      // 0, so the text is "(a (b c)) "; a first word with no "(" is taken alone.
      int balance = 0;
      bool complete = false;
      while (in >> word) {
        text += word + " ";
        for (char c : word) {
          if (c == '(') ++balance;
          if (c == ')') --balance;
        }
        if (balance <= 0) {
          complete = true;
          break;
        }
      }
      if (!complete) break;  // input ended while the f-structure was typed
      generateFromFStructure(text, sentences, tracing);
      for (const std::string& s : sentences) std::cout << s << std::endl;
    } else {
      std::cout << "Command not recognized.  Type \"help\" for commands\n";
    }
  }
}
