// A set of texts that is filled, tested and emptied over and over, as the
// f-structure reader does with the paths of one f-structure's pairs.
//
// The texts are copied into strings the set keeps when it is emptied, and
// the hash index (textIds.h) keeps its table, so refilling the set to its
// former size allocates nothing. Only membership is kept: there is no
// order and no removal of single texts.
#ifndef TOOLBOX_TEXTSET_H
#define TOOLBOX_TEXTSET_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textIds.h"

namespace Toolbox {

class TextSet {
 public:
  // Adds the text; false if it was in the set already.
  bool insert(std::string_view text) {
    auto textOf = [this](std::int32_t id) -> const std::string& {
      return texts[static_cast<std::size_t>(id)];
    };
    if (ids.find(text, textOf) >= 0) return false;
    if (count == texts.size()) texts.emplace_back();
    texts[count].assign(text.data(), text.size());
    ids.add(static_cast<std::int32_t>(count), textOf);
    ++count;
    return true;
  }

  bool contains(std::string_view text) const {
    auto textOf = [this](std::int32_t id) -> const std::string& {
      return texts[static_cast<std::size_t>(id)];
    };
    return ids.find(text, textOf) >= 0;
  }

  std::size_t size() const { return count; }

  // Emptying keeps the room of the set's former filling, unless that
  // was so large that wiping its table would cost more than building a
  // fresh one for the next, usually small, filling.
  void clear() {
    if (count > kKeptTexts) {
      ids.clear();
      texts.clear();
      texts.shrink_to_fit();
    } else {
      ids.empty();
    }
    count = 0;
  }

 private:
  static constexpr std::size_t kKeptTexts = 4096;

  std::vector<std::string> texts;  // the first count are in the set
  std::size_t count = 0;
  TextIds<std::string> ids;
};

}  // namespace Toolbox

#endif
