#include "fstructBuilder.h"

#include <iostream>

namespace ReaderSupport {

void FStructBuilder::startStructure() { seenPaths_.clear(); }

void FStructBuilder::pushFeature(const std::string& text) {
  features_.push_back(text);
  if (debug_) std::cout << "Stacking Feature " << text << "\n";
}

// A pair whose feature could not be read is tested at the path of the
// pairs open around it: a second one at the same path is a duplicate.
void FStructBuilder::markPair(bool featureRead) {
  Mark mark = featureRead ? kStored : kNoFeature;
  if (testDuplicatePaths_ && groupDepth_ == 0) {
    const std::string& text = pathText();
    if (!seenPaths_.insert(text)) {
      std::cout << "*** Duplicate path found!! " << text << std::endl
                << "Ignoring duplicate path " << std::endl;
      mark = kRefused;
    }
  }
  if (mark == kRefused) ++refused_;
  marks_.push_back(mark);
}

void FStructBuilder::closeTo(std::size_t features, std::size_t marks) {
  while (features_.size() > features) features_.pop_back();
  while (marks_.size() > marks) {
    if (marks_.back() == kRefused) --refused_;
    marks_.pop_back();
  }
}

const std::string& FStructBuilder::pathText() {
  pathText_.clear();
  for (const std::string& f : features_) {
    pathText_ += f;
    pathText_ += ' ';
  }
  return pathText_;
}

// The symbol's own text tells whether the place still holds the same
// feature: nothing is copied to keep it.
UKernel::Symbol FStructBuilder::featureSymbol(std::size_t i,
                                              const std::string& text) {
  if (i < symbols_.size()) {
    if (symbols_[i].read() != text) symbols_[i] = UKernel::Symbol(text);
    return symbols_[i];
  }
  symbols_.push_back(UKernel::Symbol(text));
  return symbols_.back();
}

void FStructBuilder::buildPath(UKernel::Path& path, const char* clearText,
                               bool counted) {
  if (debug_ && clearText) std::cout << clearText;
  UKernel::Path::iterator at = path.begin();
  const std::size_t n = features_.size();
  std::size_t i = 0;
  for (const std::string& f : features_) {
    if (debug_) {
      std::cout << "Pushing back " << f;
      if (counted)
        std::cout << " i " << i << " of " << n << std::endl;
      else
        std::cout << "\n";
    }
    const UKernel::Feature feature(featureSymbol(i, f));
    if (at != path.end())
      *at++ = feature;
    else
      path.push_back(feature);
    ++i;
  }
  path.erase(at, path.end());
}

}  // namespace ReaderSupport
