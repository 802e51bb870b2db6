// A hash index from texts to the dense ids of a dictionary, for look-ups
// only: the table holds ids with a part of their texts' hashes (8 bytes a
// slot, open addressing, at most half full), and finds a text's id by
// comparing the text with the dictionary's own text for each id whose
// hash part matches.
//
// The dictionary owns the texts and hands the index a function from id to
// text; the texts must stay where they are while the index refers to them.
// Growing the table rewrites it whole, so a caller that must not write to
// it later (a forked child, say) can make room ahead with reserve().
//
// The table is never more than half full: a probe then always meets a
// free slot and stops. Debug builds check that load, and that an id
// entered is not in the index already.
#ifndef TOOLBOX_TEXTIDS_H
#define TOOLBOX_TEXTIDS_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Toolbox {

template <class Text>
class TextIds {
 public:
  typedef std::basic_string_view<typename Text::value_type> View;

  // The id of the text, or -1. textOf(id) gives the text of an id.
  template <class TextOf>
  std::int32_t find(View text, const TextOf& textOf) const {
    if (slots.empty()) return -1;
    const std::size_t mask = slots.size() - 1;
    const std::size_t h = hashOf(text);
    const std::uint32_t part = partOf(h);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (s.id < 0) return -1;
      if (s.part == part && View(textOf(s.id)) == text) return s.id;
    }
  }

  // Enters an id whose text is not in the index yet.
  template <class TextOf>
  void add(std::int32_t id, const TextOf& textOf) {
    assert(find(View(textOf(id)), textOf) < 0 && "text entered twice");
    reserve(used + 1, textOf);
    place(id, View(textOf(id)));
    ++used;
    assert(2 * used <= slots.size() && "index more than half full");
  }

  // Room for n ids without growing.
  template <class TextOf>
  void reserve(std::size_t n, const TextOf& textOf) {
    if (2 * n <= slots.size()) return;
    std::size_t size = slots.empty() ? 64 : slots.size();
    while (2 * n > size) size *= 2;
    std::vector<Slot> old(size, Slot{-1, 0});
    old.swap(slots);
    for (const Slot& s : old)
      if (s.id >= 0) place(s.id, View(textOf(s.id)));
  }

  void clear() {
    slots.clear();
    used = 0;
  }

  // Forgets every id but keeps the table's room.
  void empty() {
    for (Slot& s : slots) s.id = -1;
    used = 0;
  }

 private:
  // An id (-1: the slot is free) and the high half of its text's hash.
  struct Slot {
    std::int32_t id;
    std::uint32_t part;
  };

  // FNV-1a: the texts are mostly words of a few bytes, for which it takes
  // a few instructions a byte and no call.
  static std::size_t hashOf(View text) {
    std::uint64_t h = 14695981039346656037ULL;
    for (typename View::value_type c : text)
      h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  static std::uint32_t partOf(std::size_t h) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(h) >> 32);
  }

  void place(std::int32_t id, View text) {
    const std::size_t mask = slots.size() - 1;
    const std::size_t h = hashOf(text);
    std::size_t i = h & mask;
    while (slots[i].id >= 0) i = (i + 1) & mask;
    slots[i] = Slot{id, partOf(h)};
  }

  std::vector<Slot> slots;
  std::size_t used = 0;
};

}  // namespace Toolbox

#endif
