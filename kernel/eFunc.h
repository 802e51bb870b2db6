// Functions that equations may call, the process-wide function table that
// maps a call (name, number of positional arguments, set of option
// keywords) to one function object, and the function-call equation.
#ifndef UKERNEL_EFUNC_H
#define UKERNEL_EFUNC_H

#include <cstddef>
#include <map>
#include <ostream>
#include <set>

#include "kernel/eFArgs.h"
#include "kernel/equation.h"
#include "kernel/fStruc.h"
#include "kernel/fsRegs.h"
#include "kernel/symbol.h"

namespace UKernel {

class Grammar;

class EFunc {
 public:
  explicit EFunc(const Symbol& n) : name(n) {}
  EFunc(const EFunc&) = delete;
  EFunc& operator=(const EFunc&) = delete;
  virtual ~EFunc() {}

  // Adjusts the arguments of a call once, when its equation is built.
  // The default does nothing.
  virtual void processArgs(EFArgs& args, EFArgs& options);
  // The call without its parentheses: the name, the arguments and, when
  // any option is set, the options.
  virtual void print(std::ostream& os, const EFArgs& args,
                     const EFArgs& options) const;
  // Runs the call: true with result filled, false when an argument cannot
  // be used.
  virtual bool operator()(Grammar& grammar, const FSRegisters& registers,
                          const EFArgs& args, const EFArgs& options,
                          FStruc& result) = 0;

  Symbol name;
};

// Writes a call as EFunc's default printer does, for any name.
void printCall(std::ostream& os, const Symbol& name, const EFArgs& args,
               const EFArgs& options);

// One option set's entry: how its options are ordered, and the function.
struct _EFuncEntry {
  EFArgConvTable conversion;
  EFunc* function = nullptr;
};

// Entries by the set of option keywords of a call.
class _EFOptEntry : public std::map<std::set<Symbol>, _EFuncEntry> {
 public:
  // Adds an entry keyed by the set of the table's keywords, holding a copy
  // of the table and the function, which the function table owns from
  // then on. A set already present keeps its first entry; the function
  // offered for it is deleted at once.
  void insert(const EFArgConvTable& conversion, EFunc* function);
};

// The function table: name to number of positional arguments to option
// sets. It owns every function object in it.
class _EFTable {
 public:
  typedef std::map<int, _EFOptEntry> ArgCountMap;

  _EFTable() : filled(false) {}
  _EFTable(const _EFTable&) = delete;
  _EFTable& operator=(const _EFTable&) = delete;
  ~_EFTable() { clear(); }

  // Fills the table with the sixteen GET-LEX and GET-LEX-FS rows.
  void init();
  // The function for the call, or null. On success the options are put
  // into the function's positional order and the function adjusts the
  // arguments.
  EFunc* find(const Symbol& name, EFArgs& args, EFArgs& options) const;
  // Deletes every function object and empties the table.
  void clear();

  bool isFilled() const { return filled; }
  // Number of (name, argument count, option set) rows.
  std::size_t rowCount() const;

 private:
  std::map<Symbol, ArgCountMap> table;
  bool filled;
};

// The function-call equation: a register path against the result of a
// function call.
class _EquType4 : public _Equation {
 public:
  // Keeps copies of the arguments and options and looks the function up
  // in the table (filling the table on first use). A call the table lacks
  // leaves the equation without a function: it then always fails.
  _EquType4(unsigned lreg, const Path& lpath, const Symbol& functionName,
            const EFArgs& args, const EFArgs& options, Symbol::SymCode op,
            Grammar& grammar);
  ~_EquType4() override;

  // Calls the function into a fresh result (emptied again when the call
  // fails) and applies the operator to it. Fails without a function, and
  // when the left side or a register-path argument names a register
  // beyond the set.
  bool run(FSRegisters& registers) const override;
  // lhs, the operator and the call in parentheses, e.g.
  // X2 <= (GET-LEX 'DOG (X1 CAT) :LEX-ID 'EN).
  void print(std::ostream& os) const override;

  // The highest register the equation names.
  unsigned highestRegister() const;

  EFunc* function;
  EFArgs args;
  EFArgs options;
  Symbol::SymCode op;
  Grammar* grammar;
  // The name the call was written with.
  Symbol functionName;

  static _EFTable efTable;
  static const Path emptyPath;
};

}  // namespace UKernel

#endif
