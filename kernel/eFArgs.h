// Arguments of function calls in equations: each slot holds a value, an
// f-structure, a register path or a boolean, and keyword options carry
// their keyword. A conversion table puts keyword options into a fixed
// positional order.
#ifndef UKERNEL_EFARGS_H
#define UKERNEL_EFARGS_H

#include <map>
#include <ostream>
#include <vector>

#include "kernel/equation.h"
#include "kernel/fStruc.h"
#include "kernel/fsRegs.h"
#include "kernel/symbol.h"
#include "kernel/value.h"

namespace UKernel {

// One argument slot. A slot owns its object: copying a slot copies the
// object, destroying it frees the object.
class EFArg {
 public:
  enum : unsigned {
    fValue = 0x01,
    fFS = 0x02,
    fFSPath = 0x04,
    fBool = 0x08,
    fTrue = 0x10,
    fSet = 0x20
  };

  // An empty slot.
  EFArg() : flags(0), name(), object(nullptr), place(0) {}
  EFArg(const EFArg& o);
  EFArg(EFArg&& o) noexcept;
  EFArg& operator=(const EFArg& o);
  EFArg& operator=(EFArg&& o) noexcept;
  ~EFArg() { release(); }

  // 0 for an empty slot; else fSet and one kind bit (fTrue for a true
  // boolean).
  unsigned getFlags() const { return flags; }
  // The option keyword; the unknown symbol for a positional argument.
  const Symbol& getName() const { return name; }

  bool isSet() const { return (flags & fSet) != 0; }
  bool isValue() const { return isKind(fValue); }
  bool isFS() const { return isKind(fFS); }
  bool isFSPath() const { return isKind(fFSPath); }
  bool isBool() const { return isKind(fBool); }
  // The boolean of a boolean slot; false for any other slot.
  bool boolValue() const { return isBool() && (flags & fTrue) != 0; }

  // Where a value taken out of an f-structure argument stood among that
  // f-structure's features (0 for the first), so that the call can be
  // printed as it was written; 0 for every other slot. Copies keep it.
  unsigned getPlace() const { return place; }
  void setPlace(unsigned p) { place = p; }

  // The object of the slot when it is of that kind, else null.
  Value* value() { return isValue() ? static_cast<Value*>(object) : nullptr; }
  const Value* value() const {
    return isValue() ? static_cast<const Value*>(object) : nullptr;
  }
  FStruc* fs() { return isFS() ? static_cast<FStruc*>(object) : nullptr; }
  const FStruc* fs() const {
    return isFS() ? static_cast<const FStruc*>(object) : nullptr;
  }
  FSPath* fsPath() {
    return isFSPath() ? static_cast<FSPath*>(object) : nullptr;
  }
  const FSPath* fsPath() const {
    return isFSPath() ? static_cast<const FSPath*>(object) : nullptr;
  }

 private:
  friend class EFArgs;
  EFArg(unsigned f, const Symbol& n, void* o)
      : flags(f), name(n), object(o), place(0) {}
  bool isKind(unsigned kind) const {
    return (flags & fSet) != 0 && (flags & kind) != 0;
  }
  // A new copy of the object, or null.
  void* cloneObject() const;
  // Frees the object and empties the slot.
  void release();

  unsigned flags;
  Symbol name;
  void* object;
  unsigned place;
};

// Positions of keyword options: keyword to position, and the highest
// position inserted.
class EFArgConvTable {
 public:
  EFArgConvTable() : maxPosition(0) {}
  // A keyword already present keeps its first position.
  void insert(const Symbol& keyword, unsigned position);
  void clear();
  // The position of the keyword; false when it has none.
  bool position(const Symbol& keyword, unsigned& position) const;

  std::map<Symbol, unsigned> positions;
  unsigned maxPosition;
};

// An argument list. The list owns the objects of its slots; they are freed
// by clear and, for whatever is left, by the destructor. Copies are deep.
class EFArgs {
 public:
  EFArgs() {}
  EFArgs(const EFArgs& o) = default;
  EFArgs& operator=(const EFArgs& o) {
    copy(o);
    return *this;
  }
  ~EFArgs() {}

  // Append a positional argument; each returns the new, empty object for
  // the caller to fill.
  Value& newValue();
  FStruc& newFS();
  FSPath& newFSPath();
  void newBool(bool b);
  // Append a keyword option.
  Value& newValue(const Symbol& keyword);
  FStruc& newFS(const Symbol& keyword);
  FSPath& newFSPath(const Symbol& keyword);
  void newBool(const Symbol& keyword, bool b);

  // Frees the object of slot i and makes the slot empty; an empty slot, or
  // an index beyond the list, is left as it is.
  void clear(unsigned i);
  // Frees every slot and empties the list.
  void clear();
  // Slot i becomes a deep copy of arg (the list grows with empty slots
  // when i is beyond its end). arg may be a slot of this list.
  void copy(unsigned i, const EFArg& arg);
  // This list becomes a deep copy of src, exactly as long.
  void copy(const EFArgs& src);
  // Puts keyword options into the positional order of the table: one slot
  // per position up to the table's highest, an option given twice keeps
  // its later value, an unfilled position stays empty. Slots whose name
  // has no position are dropped.
  void convert(const EFArgConvTable& table);
  // Does slot i denote a single atom (a one-atom value, or a register path
  // at which the register holds one), and which?
  bool isAtom(unsigned i, const FSRegisters& registers, Symbol& s) const;

  unsigned size() const { return static_cast<unsigned>(slots.size()); }
  bool empty() const { return slots.empty(); }
  const EFArg& operator[](unsigned i) const { return slots[i]; }
  EFArg& operator[](unsigned i) { return slots[i]; }
  // Does any slot hold an argument?
  bool anySet() const;

 private:
  template <class T>
  T& append(unsigned kind, const Symbol& name);

  std::vector<EFArg> slots;
};

// Switches indented f-structure printing off while it lives.
class _CompactPrint {
 public:
  _CompactPrint() : saved(FStruc::indentPrint) { FStruc::indentPrint = false; }
  ~_CompactPrint() { FStruc::indentPrint = saved; }
  _CompactPrint(const _CompactPrint&) = delete;
  _CompactPrint& operator=(const _CompactPrint&) = delete;

 private:
  bool saved;
};

// One set slot as the list printer writes it; an empty slot writes
// nothing.
void printArg(std::ostream& os, const EFArg& arg);

// The set slots in order, separated by one blank: an option's keyword and
// a blank first; a value or f-structure as "'" and its printed form, a
// register path as X1 or (X1 CAT), a boolean as T or NIL.
std::ostream& operator<<(std::ostream& os, const EFArgs& args);

}  // namespace UKernel

#endif
