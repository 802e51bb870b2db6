// What the f-structure parser (FStruct.g) does as it reads: it fills one
// f-structure per top-level list of pairs and, as soon as one is
// complete, generates from it. FStructParser derives from this class; its
// rules call the actions below, one per step of the grammar.
//
// The caller sets the public members before running the start rule; the
// generator and the results vector are not owned and must outlive the
// reading. Every f-structure and *MULTIPLE* element in the making is owned
// here, and freed however the reading ends.
#ifndef TAVRIN_GRAMMARS_FSTRUCTREADER_H
#define TAVRIN_GRAMMARS_FSTRUCTREADER_H

#include <cstddef>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "fstructBuilder.h"
#include "gen/gen.h"
#include "kernel/fStruc.h"
#include "kernel/value.h"
#include "tokenReader.h"

namespace ReaderSupport {

class FStructReader : public TokenReader {
 public:
  // The generated parser's constructors are the token reader's.
  using TokenReader::TokenReader;

  // Generates from each f-structure read; with none it is only read.
  Gen::Generator* generatorPtr = nullptr;
  // Receives the sentence of each f-structure generated from.
  std::vector<std::string>* resultsPtr = nullptr;
  // "rule", "eq", "fs" or anything else for no tracing.
  std::string tracingMode;
  // "plain" or "fork" set the generator's mode; anything else keeps it.
  std::string generationMode;
  // Print what is read and built on standard output.
  bool debugFlag = false;

  ~FStructReader() override;
  FStructReader(const FStructReader&) = delete;
  FStructReader& operator=(const FStructReader&) = delete;

 protected:
  void startFStructure();
  // Generates from the f-structure just read and appends its sentence.
  void generateFromFStructure();
  // An atom, stored at the path of the pairs open around it.
  void atom(const std::string& text);
  void multipleStarts();

  // A *MULTIPLE* group: each element is read into an f-structure of its
  // own, and the elements are pushed at the group's path so that the
  // first one ends on top; as the value of a pair whose feature could not
  // be read they are dropped, like an atom there. However the group ends, the elements not
  // pushed are freed and the pairs around it are back in place.
  class MultipleGroup {
   public:
    explicit MultipleGroup(FStructReader& reader);
    ~MultipleGroup();
    MultipleGroup(const MultipleGroup&) = delete;
    MultipleGroup& operator=(const MultipleGroup&) = delete;

    void enter();
    void startElement();
    void endElement();
    void pushElements();

   private:
    FStructReader& r_;
    FStructBuilder::Group pairsAround_;
    const std::size_t structures_;
    std::list<UKernel::FStruc*> elements_;
    UKernel::Path path_;
    bool dropped_ = false;
  };

  FStructBuilder fs_{debugFlag, true};

 private:
  void finishFStructure();

  // The f-structure being read, with the *MULTIPLE* elements being read
  // above it; the top one receives the atoms.
  std::deque<UKernel::FStruc*> fsStack_;
  UKernel::Path valuePath_;
  UKernel::Value currentValue_;
  std::string outputString_;
};

}  // namespace ReaderSupport

#endif
