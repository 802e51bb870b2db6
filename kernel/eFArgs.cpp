/*
 * Implements the argument slots and lists used by function-call equations. An EFArg owns one heap
 * object whose real type is given by its flag bits, so copying, moving and releasing each switch
 * on those bits to clone or delete it through the right type. EFArgs adds slots through one
 * template that makes the slot before the object, deep-copies whole lists through EFArg's copy
 * constructor, and reorders keyword options into the positions an EFArgConvTable records. The
 * printers write only set slots, with f-structures unindented.
 */
#include "kernel/eFArgs.h"

#include <utility>

namespace UKernel {

// ---------------------------------------------------------------------------
// EFArg

EFArg::EFArg(const EFArg& o)
    : flags(o.flags), name(o.name), object(o.cloneObject()), place(o.place) {}

// Takes over o's object pointer without cloning and empties o, so o's destructor frees nothing
// this slot now owns.
EFArg::EFArg(EFArg&& o) noexcept
    : flags(o.flags), name(o.name), object(o.object), place(o.place) {
  o.flags = 0;
  o.name = Symbol();
  o.object = nullptr;
  o.place = 0;
}

// Clone first, then move: if cloning throws, this slot is left as it was, and the move frees the
// old object only after the copy exists.
EFArg& EFArg::operator=(const EFArg& o) {
  if (this != &o) {
    EFArg copy(o);
    *this = std::move(copy);
  }
  return *this;
}

EFArg& EFArg::operator=(EFArg&& o) noexcept {
  if (this != &o) {
    // Frees this slot's own object before taking over o's, so the old object does not leak.
    release();
    flags = o.flags;
    name = o.name;
    object = o.object;
    place = o.place;
    o.flags = 0;
    o.name = Symbol();
    o.object = nullptr;
    o.place = 0;
  }
  return *this;
}

// Clones with the object's real type; a boolean slot has no object and so yields null.
void* EFArg::cloneObject() const {
  if (!object) return nullptr;
  if (isValue()) return new Value(*static_cast<const Value*>(object));
  if (isFS()) return new FStruc(*static_cast<const FStruc*>(object));
  if (isFSPath()) return new FSPath(*static_cast<const FSPath*>(object));
  return nullptr;
}

void EFArg::release() {
  if (object) {
    if (isValue()) {
      delete static_cast<Value*>(object);
    } else if (isFS()) {
      delete static_cast<FStruc*>(object);
    } else if (isFSPath()) {
      delete static_cast<FSPath*>(object);
    }
  }
  // Every field is reset, so the slot reads as unset afterwards and a second release does nothing.
  object = nullptr;
  flags = 0;
  name = Symbol();
  place = 0;
}

// ---------------------------------------------------------------------------
// EFArgConvTable

void EFArgConvTable::insert(const Symbol& keyword, unsigned position) {
  if (position > maxPosition) maxPosition = position;
  positions.emplace(keyword, position);
}

void EFArgConvTable::clear() {
  positions.clear();
  maxPosition = 0;
}

bool EFArgConvTable::position(const Symbol& keyword, unsigned& p) const {
  std::map<Symbol, unsigned>::const_iterator f = positions.find(keyword);
  if (f == positions.end()) return false;
  p = f->second;
  return true;
}

// ---------------------------------------------------------------------------
// EFArgs

template <class T>
T& EFArgs::append(unsigned kind, const Symbol& name) {
  // The slot first, then the object, so that nothing leaks whichever
  // allocation fails.
  slots.emplace_back();
  T* object;
  try {
    object = new T();
  } catch (...) {
    // The object could not be made, so the empty slot added above is removed and the list keeps
    // its former length.
    slots.pop_back();
    throw;
  }
  EFArg& slot = slots.back();
  slot.flags = EFArg::fSet | kind;
  slot.name = name;
  slot.object = object;
  return *object;
}

Value& EFArgs::newValue() { return append<Value>(EFArg::fValue, Symbol()); }
FStruc& EFArgs::newFS() { return append<FStruc>(EFArg::fFS, Symbol()); }
FSPath& EFArgs::newFSPath() { return append<FSPath>(EFArg::fFSPath, Symbol()); }
void EFArgs::newBool(bool b) { newBool(Symbol(), b); }

Value& EFArgs::newValue(const Symbol& keyword) {
  return append<Value>(EFArg::fValue, keyword);
}
FStruc& EFArgs::newFS(const Symbol& keyword) {
  return append<FStruc>(EFArg::fFS, keyword);
}
FSPath& EFArgs::newFSPath(const Symbol& keyword) {
  return append<FSPath>(EFArg::fFSPath, keyword);
}
void EFArgs::newBool(const Symbol& keyword, bool b) {
  // A boolean keeps its value in the fTrue flag bit and owns no object.
  slots.push_back(EFArg(EFArg::fSet | EFArg::fBool | (b ? EFArg::fTrue : 0u),
                        keyword, nullptr));
}

void EFArgs::clear(unsigned i) {
  if (i >= slots.size() || !slots[i].isSet()) return;
  slots[i].release();
}

void EFArgs::clear() {
  for (unsigned i = 0; i < slots.size(); ++i) clear(i);
  slots.clear();
}

void EFArgs::copy(unsigned i, const EFArg& arg) {
  // Copy first: arg may be slot i itself or another slot of this list.
  EFArg copied(arg);
  // Growing fills the gap with empty slots, e.g. copy(3, a) on a one-slot list leaves slots 1 and
  // 2 empty.
  if (i >= slots.size()) slots.resize(i + 1);
  slots[i] = std::move(copied);
}

void EFArgs::copy(const EFArgs& src) {
  if (&src == this) return;
  // Copying into a temporary and swapping leaves this list unchanged if any clone throws.
  std::vector<EFArg> copied(src.slots);
  slots.swap(copied);
}

void EFArgs::convert(const EFArgConvTable& table) {
  // Example: a table with :LEX-ID at 0 and :CHECK at 1 has maxPosition 1, so fresh gets two slots;
  // options given as :CHECK then :LEX-ID come out as :LEX-ID, :CHECK.
  std::vector<EFArg> fresh(table.maxPosition + 1);
  for (const EFArg& a : slots) {
    unsigned p;
    if (!table.position(a.getName(), p)) continue;
    if (p >= fresh.size()) fresh.resize(p + 1);
    // Copy assignment clones the object, so the old slots keep theirs until the swap drops them.
    fresh[p] = a;
  }
  slots.swap(fresh);
}

bool EFArgs::isAtom(unsigned i, const FSRegisters& registers, Symbol& s) const {
  if (i >= slots.size()) return false;
  const EFArg& a = slots[i];
  if (const Value* v = a.value()) return v->isSingleAtom(s);
  if (const FSPath* p = a.fsPath()) {
    // A register index beyond the set counts as no atom rather than being read.
    if (p->reg >= registers.size()) return false;
    return registers[p->reg].isAtomValue(p->path, s);
  }
  return false;
}

bool EFArgs::anySet() const {
  for (const EFArg& a : slots)
    if (a.isSet()) return true;
  return false;
}

void printArg(std::ostream& os, const EFArg& a) {
  if (!a.isSet()) return;
  // Indentation stays off until compact goes out of scope at the end of this call, and the earlier
  // setting is then restored.
  _CompactPrint compact;
  // Only options carry a keyword; positional slots hold the unknown symbol and print without one.
  if (a.getName() != Symbol()) os << a.getName() << ' ';
  if (const Value* v = a.value()) {
    os << '\'' << *v;
  } else if (const FStruc* f = a.fs()) {
    os << '\'' << *f;
  } else if (const FSPath* p = a.fsPath()) {
    os << *p;
  } else if (a.isBool()) {
    os << (a.boolValue() ? "T" : "NIL");
  }
}

std::ostream& operator<<(std::ostream& os, const EFArgs& args) {
  bool first = true;
  for (unsigned i = 0; i < args.size(); ++i) {
    const EFArg& a = args[i];
    if (!a.isSet()) continue;
    if (!first) os << ' ';
    first = false;
    printArg(os, a);
  }
  return os;
}

}  // namespace UKernel
