/*
 * Implements default call printing, the function table and the function-call equation.
 * _EFTable::init turns each of sixteen rows into a conversion table and a new function object,
 * filed under name, two positional arguments and the row's keyword set; find walks the same three
 * levels for a call, then reorders the call's options and lets the function adjust its arguments.
 * _EquType4 copies its arguments, fills the shared table on first construction and looks its
 * function up once; run calls the function into a temporary f-structure and applies the operator
 * to the left register path. The table deletes its functions in clear.
 */
#include "kernel/eFunc.h"

#include <memory>
#include <utility>

#include "kernel/eBlock.h"
#include "kernel/grammar.h"
#include "kernel/lexFunc.h"

namespace UKernel {

// ---------------------------------------------------------------------------
// Functions

void EFunc::processArgs(EFArgs&, EFArgs&) {}

void EFunc::print(std::ostream& os, const EFArgs& args,
                  const EFArgs& options) const {
  printCall(os, name, args, options);
}

void printCall(std::ostream& os, const Symbol& name, const EFArgs& args,
               const EFArgs& options) {
  os << name << ' ' << args;
  if (options.anySet()) os << ' ' << options;
}

// ---------------------------------------------------------------------------
// The function table

void _EFOptEntry::insert(const EFArgConvTable& conversion, EFunc* function) {
  // The unique_ptr deletes the function when its keyword set is already present or when emplace
  // throws; ownership passes to the map only after emplace succeeds.
  std::unique_ptr<EFunc> owned(function);
  std::set<Symbol> keywords;
  // The key is a set, so the order in which options are written does not matter: :CHECK then
  // :LEX-ID finds the same entry as :LEX-ID then :CHECK.
  for (const auto& k : conversion.positions) keywords.insert(k.first);
  if (count(keywords)) return;
  _EFuncEntry entry;
  entry.conversion = conversion;
  entry.function = owned.get();
  emplace(std::move(keywords), std::move(entry));
  owned.release();
}

namespace {

typedef EFunc* (*MakeFunction)(const Symbol& name);

template <class F>
EFunc* make(const Symbol& name) {
  return new F(name);
}

struct Row {
  Symbol name;
  Symbol keywords[3];  // in position order; the unknown symbol ends them
  MakeFunction makeFunction;
};

}  // namespace

void _EFTable::init() {
  const Symbol none;
  const Row rows[] = {
      {symGetLex, {none, none, none}, &make<GetLex0>},
      {symGetLex, {symLexID, none, none}, &make<GetLex1_1>},
      {symGetLex, {symCheck, none, none}, &make<GetLex1_2>},
      {symGetLex, {symAmbiguity, none, none}, &make<GetLex1_3>},
      {symGetLex, {symLexID, symCheck, none}, &make<GetLex2_1>},
      {symGetLex, {symLexID, symAmbiguity, none}, &make<GetLex2_2>},
      {symGetLex, {symCheck, symAmbiguity, none}, &make<GetLex2_3>},
      {symGetLex, {symLexID, symCheck, symAmbiguity}, &make<GetLex3>},
      {symGetLexFS, {none, none, none}, &make<GetLexFS0>},
      {symGetLexFS, {symLexID, none, none}, &make<GetLexFS1_1>},
      {symGetLexFS, {symCheck, none, none}, &make<GetLexFS1_2>},
      {symGetLexFS, {symAmbiguity, none, none}, &make<GetLexFS1_3>},
      {symGetLexFS, {symLexID, symCheck, none}, &make<GetLexFS2_1>},
      {symGetLexFS, {symLexID, symAmbiguity, none}, &make<GetLexFS2_2>},
      {symGetLexFS, {symCheck, symAmbiguity, none}, &make<GetLexFS2_3>},
      {symGetLexFS, {symLexID, symCheck, symAmbiguity}, &make<GetLexFS3>},
  };
  EFArgConvTable conversion;
  for (const Row& row : rows) {
    conversion.clear();
    // Positions are the keywords' indices in the row: {symLexID, symCheck, none} gives LexID 0 and
    // Check 1, while {none, none, none} gives an empty table keyed by the empty set.
    for (unsigned p = 0; p < 3 && row.keywords[p] != none; ++p)
      conversion.insert(row.keywords[p], p);
    // Every row is filed under exactly two positional arguments, so a call with any other count
    // finds nothing; operator[] creates the name and count levels on first use.
    table[row.name][2].insert(conversion, row.makeFunction(row.name));
  }
  filled = true;
}

EFunc* _EFTable::find(const Symbol& name, EFArgs& args, EFArgs& options) const {
  std::map<Symbol, ArgCountMap>::const_iterator byName = table.find(name);
  if (byName == table.end()) return nullptr;
  ArgCountMap::const_iterator byCount =
      byName->second.find(static_cast<int>(args.size()));
  if (byCount == byName->second.end()) return nullptr;
  std::set<Symbol> keywords;
  // A call without options looks up the empty set, which is the key of the rows whose keywords are
  // all none.
  for (unsigned i = 0; i < options.size(); ++i)
    keywords.insert(options[i].getName());
  _EFOptEntry::const_iterator entry = byCount->second.find(keywords);
  if (entry == byCount->second.end()) return nullptr;
  // Options are reordered in place only once a match is found, so the function reads each option
  // by its position.
  options.convert(entry->second.conversion);
  entry->second.function->processArgs(args, options);
  return entry->second.function;
}

void _EFTable::clear() {
  for (auto& byName : table)
    for (auto& byCount : byName.second)
      for (auto& entry : byCount.second) {
        delete entry.second.function;
        entry.second.function = nullptr;
      }
  table.clear();
  filled = false;
}

std::size_t _EFTable::rowCount() const {
  std::size_t n = 0;
  for (const auto& byName : table)
    for (const auto& byCount : byName.second) n += byCount.second.size();
  return n;
}

// ---------------------------------------------------------------------------
// The function-call equation

_EFTable _EquType4::efTable;
const Path _EquType4::emptyPath;

_EquType4::_EquType4(unsigned lreg, const Path& lpath, const Symbol& name,
                     const EFArgs& a, const EFArgs& o, Symbol::SymCode oper,
                     Grammar& g)
    : _Equation(lreg, lpath),
      function(nullptr),
      op(oper),
      grammar(&g),
      functionName(name) {
  // Copies are taken before the lookup because find reorders options and processArgs may change
  // args; the caller's lists stay as they were.
  args.copy(a);
  options.copy(o);
  // efTable is static and shared by every function-call equation, so only the first construction
  // fills it.
  if (!efTable.isFilled()) efTable.init();
  function = efTable.find(name, args, options);
}

_EquType4::~_EquType4() {
  for (unsigned i = 0; i < args.size(); ++i) args.clear(i);
  for (unsigned i = 0; i < options.size(); ++i) options.clear(i);
}

unsigned _EquType4::highestRegister() const {
  unsigned highest = lhs.reg;
  // Register paths can appear both among positional arguments and among options.
  for (const EFArgs* list : {&args, &options})
    for (unsigned i = 0; i < list->size(); ++i)
      if (const FSPath* p = (*list)[i].fsPath())
        if (p->reg > highest) highest = p->reg;
  return highest;
}

bool _EquType4::run(FSRegisters& registers) const {
  if (!function) return false;
  // Checked on every run, since the register set passed in may be smaller than the highest
  // register named, e.g. a path argument on register 3 against a set of three registers.
  if (highestRegister() >= registers.size()) return false;
  FStruc result;
  // A failed call does not fail the equation here: the operator is still applied, with an emptied
  // result.
  if (!(*function)(*grammar, registers, args, options, result))
    result.makeEmpty();
  // The whole result, taken at the empty path, is combined with the left register at its path.
  return applyStructureOperator(op, registers[lhs.reg], lhs.path, result,
                                emptyPath, false);
}

void _EquType4::print(std::ostream& os) const {
  os << lhs << ' ';
  writeCode(os, op) << " (";
  if (function) {
    function->print(os, args, options);
  } else {
    // Without a function, the call is written under the name it was given.
    printCall(os, functionName, args, options);
  }
  os << ')';
}

// ---------------------------------------------------------------------------
// The leaf block of a function-call equation

EBlockMain::EBlockMain(unsigned lreg, const Path& lpath,
                       const Symbol& functionName, const EFArgs& args,
                       const EFArgs& options, Symbol::SymCode op,
                       Grammar& grammar)
    : equation(nullptr) {
  // The unique_ptr deletes the equation if anything before release throws.
  std::unique_ptr<_EquType4> e(
      new _EquType4(lreg, lpath, functionName, args, options, op, grammar));
  // The highest register covers the argument registers as well as the left side.
  unsigned highest = e->highestRegister();
  setLeaf(e.get(), highest, op);
  e.release();
}

}  // namespace UKernel
