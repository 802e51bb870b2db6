// The part of reading a feature structure that the three readers share:
// the f-structure reader, the lexicon reader (an entry's pairs) and the
// grammar reader (quoted f-structures). The parsers see the pairs; the
// builder keeps track of where a value read now belongs and whether it
// may be stored there.
//
// - The features of the open pairs, outermost first. A value belongs at
//   the path they make; the path is built in place, and the features'
//   symbols are kept from value to value.
// - A mark per open pair saying whether values under it are stored:
//   * a pair whose path repeats one read before in the same f-structure
//     (tested only where the reader asks for it, and never inside a
//     *MULTIPLE* group) stores nothing, nested pairs included;
//   * a pair whose feature could not be read stores none of the values
//     read directly as its value: they would land at the path of the pairs
//     around it and replace what stands there. The pairs nested in it read
//     features of their own and are stored at their own paths.
//
// Pairs and *MULTIPLE* groups are entered through guards (Pair, Group)
// that undo exactly what they did however the parser leaves them
// (normally, after recovery, or through an exception). The builder never
// owns the structures the values go into.
#ifndef TAVRIN_GRAMMARS_FSTRUCTBUILDER_H
#define TAVRIN_GRAMMARS_FSTRUCTBUILDER_H

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "kernel/fStruc.h"
#include "kernel/symbol.h"
#include "toolbox/textSet.h"

namespace ReaderSupport {

class FStructBuilder {
 public:
  // `debug` is the reader's debug switch, read at each use; with
  // `testDuplicatePaths` a pair whose path was read before is refused.
  FStructBuilder(const bool& debug, bool testDuplicatePaths)
      : debug_(debug), testDuplicatePaths_(testDuplicatePaths) {}
  FStructBuilder(const FStructBuilder&) = delete;
  FStructBuilder& operator=(const FStructBuilder&) = delete;

  // A new f-structure begins: no pair open, no path seen.
  void startStructure();

  // One feature-value pair, for as long as it is read.
  class Pair {
   public:
    explicit Pair(FStructBuilder& builder)
        : b_(builder), features_(builder.features_.size()),
          marks_(builder.marks_.size()) {}
    ~Pair() { b_.closeTo(features_, marks_); }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    // Called once the pair's feature has been read, or has failed to be.
    void afterFeature() { b_.markPair(b_.features_.size() > features_); }

   private:
    FStructBuilder& b_;
    const std::size_t features_;
    const std::size_t marks_;
  };

  // A *MULTIPLE* group: its elements are f-structures of their own, so
  // the pairs open around it are set aside until it ends.
  class Group {
   public:
    explicit Group(FStructBuilder& builder) : b_(builder) {}
    ~Group() {
      if (!entered_) return;
      b_.features_ = std::move(saved_);
      --b_.groupDepth_;
    }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // The group's keyword has been read: its elements start at no path.
    void enter() {
      entered_ = true;
      ++b_.groupDepth_;
      saved_ = b_.features_;
      b_.features_.clear();
    }

   private:
    FStructBuilder& b_;
    bool entered_ = false;
    std::deque<std::string> saved_;
  };

  // The feature of the pair read now.
  void pushFeature(const std::string& text);

  // Whether a value read directly as the innermost open pair's value is
  // stored.
  bool storing() const { return refused_ == 0 && !inPairWithoutFeature(); }

  // Whether the innermost open pair is one whose feature could not be
  // read: what is read directly as its value is dropped.
  bool inPairWithoutFeature() const {
    return !marks_.empty() && marks_.back() == kNoFeature;
  }

  // Builds the path of the open pairs into `path`, outermost first,
  // reusing its elements. With debug on it writes `clearText` (if any),
  // then each feature, with its place among them when `counted`.
  void buildPath(UKernel::Path& path, const char* clearText, bool counted);

 private:
  enum Mark : char { kStored, kRefused, kNoFeature };

  void markPair(bool featureRead);
  void closeTo(std::size_t features, std::size_t marks);
  const std::string& pathText();
  UKernel::Symbol featureSymbol(std::size_t i, const std::string& text);

  const bool& debug_;
  const bool testDuplicatePaths_;
  std::deque<std::string> features_;
  std::vector<Mark> marks_;
  // Open pairs marked kRefused.
  int refused_ = 0;
  // *MULTIPLE* groups open.
  int groupDepth_ = 0;
  Toolbox::TextSet seenPaths_;
  // The path text of the open pairs: each feature followed by a blank.
  std::string pathText_;
  // The symbol of the feature at each place: a feature is interned the
  // first time a path needs it, and looked up again only when the text at
  // its place changed.
  std::vector<UKernel::Symbol> symbols_;
};

}  // namespace ReaderSupport

#endif
