// What the lexicon parser (Lexicon.g) does as it reads: each entry,
// "(word ((cat category) pair ...))", is added to the target lexicon under
// its word and category, and its pairs are stored in the entry as they
// are read. LexiconParser derives from this class; its rules call the
// actions below.
//
// The caller sets the public members before running the start rule; the
// lexicon is not owned. Without one, entries are read and not stored.
#ifndef TAVRIN_GRAMMARS_LEXICONREADER_H
#define TAVRIN_GRAMMARS_LEXICONREADER_H

#include <string>

#include "fstructBuilder.h"
#include "kernel/fStruc.h"
#include "kernel/lexicon.h"
#include "kernel/symbol.h"
#include "kernel/value.h"
#include "tokenReader.h"

namespace ReaderSupport {

class LexiconReader : public TokenReader {
 public:
  // The generated parser's constructors are the token reader's.
  using TokenReader::TokenReader;

  UKernel::Lexicon* lexiconPtr = nullptr;
  // Print what is read and built on standard output.
  bool debugFlag = false;

  LexiconReader(const LexiconReader&) = delete;
  LexiconReader& operator=(const LexiconReader&) = delete;

 protected:
  void entryStarts();
  // The entry's head has been read. An entry whose first pair is not its
  // category ends the process: nothing after it could be placed.
  void startEntry(const std::string& word, const std::string& key,
                  const std::string& category);
  void endEntry();
  void endLexicon();

  // A word read as a pair's value.
  void atom(const std::string& text);
  // An *OR* or *NOT* group, read word by word, then stored.
  void startGroup(const UKernel::Symbol& kind);
  void groupWord(const std::string& text);
  void orWord(const std::string& text);
  void endGroup();
  void storeGroup(bool orGroup);

  FStructBuilder fs_{debugFlag, false};
  // The entry being filled; null before its head has been read.
  UKernel::FStruc* currentEntry = nullptr;

 private:
  void store();

  UKernel::Path valuePath_;
  UKernel::Value currentValue_;
  std::string headText_;
  std::string categoryText_;
  UKernel::FStruc resultFS_;
};

}  // namespace ReaderSupport

#endif
