/*
 * Reads f-structures for generation. startFStructure puts a fresh X0 structure at the bottom of
 * fsStack_, and atom writes each value into the structure on top, at the path of the open pairs.
 * MultipleGroup pushes a new X1 structure for each *MULTIPLE* element, collects it when the
 * element ends, and pushes the collected elements into the structure under it.
 * generateFromFStructure hands X0 to the generator and then frees the whole stack, which the
 * destructor also does when a reading stops early.
 */
#include "fstructReader.h"

#include <iostream>

namespace ReaderSupport {

// Frees whatever structures a reading left on the stack, for example when the parser threw in the
// middle of an f-structure.
FStructReader::~FStructReader() { finishFStructure(); }

void FStructReader::startFStructure() {
  std::cout << "Starting fstruct processing" << std::endl;
  fsStack_.push_back(new UKernel::FStruc(UKernel::Symbol("X0")));
  fs_.startStructure();
  if (debugFlag) std::cout << "Initing New feature structure\n";
  // Cleared here because run and runTracing append to this string rather than replacing it.
  outputString_.clear();
}

void FStructReader::generateFromFStructure() {
  UKernel::FStruc* x0 = fsStack_.back();
  if (debugFlag) {
    std::cout << "* The starting FS (X0):" << std::endl
              << "x0 name is " << x0->label << "\n"
              << *x0 << std::endl
              << std::endl;
  }
  // Without a generator the structure is only read: it is freed, and nothing reaches the results.
  if (!generatorPtr) {
    finishFStructure();
    return;
  }
  // Any other mode text leaves the generator's forkMode as it was.
  if (generationMode == "plain") generatorPtr->forkMode = 0;
  if (generationMode == "fork") generatorPtr->forkMode = 1;
  // level stays null for any tracingMode other than rule, eq or fs, and a null level selects the
  // untraced run.
  const char* level = nullptr;
  Gen::Generator::Verbosity verbosity = Gen::Generator::showRule;
  if (tracingMode == "rule") {
    level = "showRule";
    verbosity = Gen::Generator::showRule;
  } else if (tracingMode == "eq") {
    level = "showEq";
    verbosity = Gen::Generator::showEq;
  } else if (tracingMode == "fs") {
    level = "showFS";
    verbosity = Gen::Generator::showFS;
  }
  bool generated;
  if (level) {
    if (debugFlag)
      std::cout << "* Running the generator with tracing (verbosity=" << level
                << "):" << std::endl;
    generated = generatorPtr->runTracing(*x0, outputString_, verbosity);
  } else {
    if (debugFlag)
      std::cout << "* Running the generator with no tracing:" << std::endl;
    generated = generatorPtr->run(*x0, outputString_);
  }
  if (debugFlag)
    std::cout << "-> " << (generated ? "TRUE" : "FALSE") << ": \""
              << outputString_ << "\"." << std::endl;
  // A failed run appends nothing, so the results hold only sentences that were actually generated.
  if (generated && resultsPtr) {
    resultsPtr->push_back(outputString_);
    if (debugFlag) std::cout << "pushed back generated string" << std::endl;
  }
  finishFStructure();
}

void FStructReader::finishFStructure() {
  while (!fsStack_.empty()) {
    delete fsStack_.back();
    fsStack_.pop_back();
  }
}

void FStructReader::atom(const std::string& text) {
  fs_.buildPath(valuePath_, "Clearing lpath\n", false);
  const UKernel::Symbol symbol(text);
  // A childless root is reused by overwriting its symbol; otherwise the value is rebuilt with the
  // symbol as its only node.
  if (currentValue_.root && !currentValue_.root->hasChildren()) {
    currentValue_.root->value = symbol;
  } else {
    currentValue_.clear();
    currentValue_.insert(UKernel::Value::diterator(), symbol);
  }
  currentValue_.compact();
  // The value is built before this test, but a refused or featureless pair never writes it into
  // the structure.
  if (!fs_.storing()) {
    if (debugFlag) std::cout << "Ignoring value " << text << std::endl;
    return;
  }
  // The top of fsStack_ is the innermost *MULTIPLE* element being read, or X0 outside any group.
  fsStack_.back()->assign(valuePath_, currentValue_);
  if (debugFlag) std::cout << "Adding Value " << text << "\n\n";
}

void FStructReader::multipleStarts() {
  if (debugFlag) std::cout << std::endl << "Start MULTIPLE block" << std::endl;
}

FStructReader::MultipleGroup::MultipleGroup(FStructReader& reader)
    : r_(reader), pairsAround_(reader.fs_), structures_(reader.fsStack_.size()) {}

FStructReader::MultipleGroup::~MultipleGroup() {
  // Pops and frees any element structure left open when the group ends early, then frees every
  // collected element, whether it was pushed or not.
  while (r_.fsStack_.size() > structures_) {
    delete r_.fsStack_.back();
    r_.fsStack_.pop_back();
  }
  for (UKernel::FStruc* e : elements_) delete e;
}

void FStructReader::MultipleGroup::enter() {
  // Both are taken before pairsAround_.enter clears the open pairs' features: whether the group
  // sits directly under a pair with no feature, and the group's own path.
  dropped_ = r_.fs_.inPairWithoutFeature();
  r_.fs_.buildPath(path_, "Clearing mult path\n", true);
  pairsAround_.enter();
}

void FStructReader::MultipleGroup::startElement() {
  r_.fsStack_.push_back(new UKernel::FStruc(UKernel::Symbol("X1")));
}

void FStructReader::MultipleGroup::endElement() {
  if (r_.debugFlag) std::cout << "Appending MULTIPLE Value \n\n";
  // push_front reverses the reading order: elements A, B, C are kept as C, B, A, so pushElements
  // pushes A last.
  elements_.push_front(r_.fsStack_.back());
  r_.fsStack_.pop_back();
}

void FStructReader::MultipleGroup::pushElements() {
  static const UKernel::Path emptyPath;
  // Under a pair with no feature nothing is pushed, but the destructor still frees the elements.
  if (dropped_) return;
  for (UKernel::FStruc* e : elements_)
    r_.fsStack_.back()->push(path_, *e, emptyPath);
}

}  // namespace ReaderSupport
