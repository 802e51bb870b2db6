/*
 * Carries out the lexicon parser's actions. startEntry checks that the first pair is CAT and adds
 * an entry for the word and category to the lexicon. Each atom or group value is then built in
 * currentValue_ and assigned into that entry at the path fs_ builds. With debugFlag, endEntry
 * looks the entry up again into resultFS_ to print it.
 */
#include "lexiconReader.h"

#include <cstdlib>
#include <iostream>

namespace ReaderSupport {

void LexiconReader::entryStarts() {
  if (debugFlag) std::cout << "Reading new lexicon entry" << std::endl;
  // Cleared so that pairs read before this entry's head is accepted are not stored; store checks
  // currentEntry.
  currentEntry = nullptr;
}

void LexiconReader::startEntry(const std::string& word, const std::string& key,
                               const std::string& category) {
  if (key != "CAT") {
    std::cerr << "Expecting CAT, found " << key << std::endl;
    std::exit(1);
  }
  headText_ = word;
  categoryText_ = category;
  if (debugFlag)
    std::cout << "Adding lex entry with head " << headText_ << " and CAT "
              << categoryText_ << std::endl;
  UKernel::Symbol cat(categoryText_);
  UKernel::Symbol head(headText_);
  // Without a lexicon the entry stays null, so its pairs are read but never stored.
  currentEntry = lexiconPtr ? &lexiconPtr->addLex(head, cat) : nullptr;
}

void LexiconReader::endEntry() {
  resultFS_.makeEmpty();
  resultFS_.label = UKernel::Symbol("RESULT");
  if (debugFlag && lexiconPtr) {
    lexiconPtr->findLex(UKernel::Symbol(headText_),
                        UKernel::Symbol(categoryText_), resultFS_, false);
    std::cout << "Just added " << std::endl << resultFS_ << std::endl << std::endl;
  }
}

void LexiconReader::endLexicon() {
  if (debugFlag && lexiconPtr) std::cout << *lexiconPtr << std::endl;
}

void LexiconReader::store() {
  // Assigns only when an entry exists and fs_ reports storing.
  if (currentEntry && fs_.storing()) currentEntry->assign(valuePath_, currentValue_);
}

void LexiconReader::atom(const std::string& text) {
  fs_.buildPath(valuePath_, "Clearing path\n", false);
  currentValue_.clear();
  currentValue_.insert(UKernel::Value::diterator(), UKernel::Symbol(text));
  currentValue_.compact();
  store();
  if (debugFlag) std::cout << "Adding Value " << text << "\n\n";
}

void LexiconReader::startGroup(const UKernel::Symbol& kind) {
  currentValue_.clear();
  currentValue_.insert(UKernel::Value::diterator(), kind);
  if (debugFlag && kind == UKernel::symOr) std::cout << "In OR group" << std::endl;
}

void LexiconReader::groupWord(const std::string& text) {
  // Each word goes under the root that startGroup inserted, so startGroup must run first.
  currentValue_.insert(UKernel::Value::diterator(nullptr, currentValue_.root),
                       UKernel::Symbol(text));
}

void LexiconReader::orWord(const std::string& text) {
  groupWord(text);
  if (debugFlag) std::cout << "Adding " << text << " to OR group" << std::endl;
}

// Called once the group's last word has been read, before storeGroup.
void LexiconReader::endGroup() { currentValue_.compact(); }

void LexiconReader::storeGroup(bool orGroup) {
  fs_.buildPath(valuePath_, "Clearing path\n", true);
  if (debugFlag && orGroup) std::cout << "Adding OR Value \n\n";
  store();
}

}  // namespace ReaderSupport
