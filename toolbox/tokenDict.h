// The process-wide string dictionary behind symbols: text to dense id and
// back. Ids are given in the order in which texts are first interned and a
// text is never removed.
//
// The ordered text index owns the texts. Texts are looked up far more
// often than they are added (every word a reader meets is interned), so a
// hash index over the same texts answers the look-ups; it refers to the
// texts held by the ordered index, whose entries never move.
#ifndef TOOLBOX_TOKENDICT_H
#define TOOLBOX_TOKENDICT_H

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vFile.h"

namespace Toolbox {

template <class Text>
class TokenDict : public VFObject {
 public:
  // A text of the ordered index with its first eight bytes as one
  // big-endian number (zero-padded), so that most comparisons of texts
  // that begin alike take one integer comparison.
  struct IndexKey {
    explicit IndexKey(const Text& t) : head(headOf(t)), text(t) {}
    std::uint64_t head;
    Text text;
  };
  // The byte-wise order of the texts (that of std::less on strings).
  struct ByteWiseOrder {
    bool operator()(const IndexKey& a, const IndexKey& b) const {
      if (a.head != b.head) return a.head < b.head;
      return a.text.compare(b.text) < 0;
    }
  };
  // The text index, ordered by the texts' byte-wise order. Its entries
  // never move, so the id table points at their texts.
  typedef std::map<IndexKey, std::int32_t, ByteWiseOrder> TextIndex;

  TokenDict() : count(0) {}

  // The text's id; a new text gets the next id.
  int addToken(const Text& text) {
    typename LookUp::const_iterator f = lookUp.find(View(text));
    if (f != lookUp.end()) return f->second;
    std::pair<typename TextIndex::iterator, bool> r =
        textIndex.emplace(IndexKey(text), count);
    const Text& held = r.first->first.text;
    idTable.push_back(&held);
    lookUp.emplace(View(held), count);
    return count++;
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
    textIndex.clear();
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
      std::pair<typename TextIndex::iterator, bool> r =
          textIndex.emplace(IndexKey(t), i);
      const Text& held = r.first->first.text;
      idTable.push_back(&held);
      if (r.second) lookUp.emplace(View(held), i);
      ++count;
    }
  }

 private:
  static std::uint64_t headOf(const Text& t) {
    static_assert(sizeof(typename Text::value_type) == 1, "texts of bytes");
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < 8; ++i)
      w = (w << 8) | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
    return w;
  }

  typedef std::basic_string_view<typename Text::value_type> View;
  typedef std::unordered_map<View, std::int32_t> LookUp;

  TextIndex textIndex;
  LookUp lookUp;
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
