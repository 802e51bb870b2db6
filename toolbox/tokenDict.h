// The process-wide string dictionary behind symbols: text to dense id and
// back. Ids are given in the order in which texts are first interned and a
// text is never removed.
//
// An append-only store owns the texts: a deque, so that a text never
// moves once stored and the references text() hands out, and the id
// table's pointers, stay valid while texts are added. Texts are looked up
// far more often than they are added (every word a reader meets is
// interned), so a hash index of ids (textIds.h) answers the look-ups,
// comparing with the stored texts.
#ifndef TOOLBOX_TOKENDICT_H
#define TOOLBOX_TOKENDICT_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "textIds.h"
#include "vFile.h"

namespace Toolbox {

template <class Text>
class TokenDict : public VFObject {
 public:
  TokenDict() : count(0) {}

  // The text's id; a new text gets the next id.
  int addToken(const Text& text) {
    const std::int32_t known = lookUp.find(text, textOf());
    if (known >= 0) return known;
    // Ids are 32-bit: one more text than they can number is refused
    // loudly rather than given a wrapped id.
    if (count == std::numeric_limits<std::int32_t>::max()) {
      std::fputs("The token dictionary is full\n", stderr);
      std::abort();
    }
    texts.push_back(text);
    idTable.push_back(&texts.back());
    lookUp.add(count, textOf());
    return count++;
  }

  // Room for n more texts before the look-up index grows (see textIds.h).
  void reserve(std::size_t n) {
    lookUp.reserve(static_cast<std::size_t>(count) + n, textOf());
  }

  // The text stored for an id the dictionary has given.
  const Text& text(int id) const { return *idTable[id]; }
  int size() const { return count; }

  void writeToVFile(VFile& f) const override {
    _VFHelper<std::int32_t>::write(count, f);
    for (std::int32_t i = 0; i < count; ++i) {
      const Text& t = *idTable[i];
      _VFHelper<char*>::write(t.data(), static_cast<std::int32_t>(t.size()),
                              f);
    }
  }

  // Replaces the dictionary by the one in the file. A truncated or damaged
  // file stops the read at the first record that cannot be read; the
  // records before it are kept.
  void readFromVFile(VFile& f) override {
    lookUp.clear();
    texts.clear();
    idTable.clear();
    count = 0;
    std::int32_t n = 0;
    if (!_VFHelper<std::int32_t>::read(n, f) || n < 0) return;
    // Every record takes at least its 4-byte length.
    if (static_cast<std::uint64_t>(n) * 4 > f.remaining()) return;
    for (std::int32_t i = 0; i < n; ++i) {
      char* buf = nullptr;
      if (!_VFHelper<char*>::read(buf, f)) {
        delete[] buf;
        return;
      }
      Text t = buf ? Text(buf) : Text();
      delete[] buf;
      // A text read twice keeps the id of its first record; the later
      // ids share its stored text.
      const std::int32_t known = lookUp.find(t, textOf());
      if (known >= 0) {
        idTable.push_back(idTable[known]);
      } else {
        texts.push_back(std::move(t));
        idTable.push_back(&texts.back());
        lookUp.add(i, textOf());
      }
      ++count;
    }
  }

 private:
  struct TextOf {
    const TokenDict* dict;
    const Text& operator()(std::int32_t id) const { return *dict->idTable[id]; }
  };
  TextOf textOf() const { return TextOf{this}; }

  std::deque<Text> texts;  // in the order stored; only ever appended to
  TextIds<Text> lookUp;
  std::vector<const Text*> idTable;
  std::int32_t count;
};

// Access to the one dictionary of the process, built on first use.
template <class Text>
class TokenID {
 public:
  static TokenDict<Text>& dict() {
    static TokenDict<Text> localDict;
    return localDict;
  }
};

}  // namespace Toolbox

#endif
