// The lexicon functions GET-LEX (a word and a category) and GET-LEX-FS (a
// word and a pattern f-structure, which may carry the category as CAT),
// each with any subset of the options :LEX-ID (search only that lexicon),
// :CHECK (keep only an entry the check accepts) and :AMBIGUITY (T: merge
// every match). Each combination is a class of its own; its suffix names
// the options and their positions in the converted option list:
//
//   0    none
//   1_1  :LEX-ID 0
//   1_2  :CHECK 0
//   1_3  :AMBIGUITY 0
//   2_1  :LEX-ID 0, :CHECK 1
//   2_2  :LEX-ID 0, :AMBIGUITY 1
//   2_3  :CHECK 0, :AMBIGUITY 1
//   3    :LEX-ID 0, :CHECK 1, :AMBIGUITY 2
//
// When nothing suitable is found the result is (SEM-VALUE word).
#ifndef UKERNEL_LEXFUNC_H
#define UKERNEL_LEXFUNC_H

#include "kernel/eFunc.h"

namespace UKernel {

class _GetLexBase : public EFunc {
 public:
  explicit _GetLexBase(const Symbol& name);

  // Working storage of the running call; the function objects are shared
  // by every equation that calls them.
  Symbol word;
  Symbol category;
  Symbol lexiconId;
  Path semValuePath;
  Value fallbackValue;
  FStruc checkCopy;
  const FStruc* checkFS;

 protected:
  // The options a class takes.
  enum : unsigned { optLexId = 1, optCheck = 2, optAmbiguity = 4 };
  // The steps every call runs. catPath is null for GET-LEX and the CAT
  // path for GET-LEX-FS, whose second argument is a pattern.
  bool call(Grammar& grammar, const FSRegisters& registers, const EFArgs& args,
            const EFArgs& options, FStruc& result, unsigned form,
            const Path* catPath);

 private:
  // Result := (SEM-VALUE word) over what the look-up and check left.
  bool fallback(FStruc& result);
};

class _GetLexFSBase : public _GetLexBase {
 public:
  explicit _GetLexFSBase(const Symbol& name);

  // Takes a CAT with a single atom out of a literal pattern and appends
  // it as a third, positional value argument.
  void processArgs(EFArgs& args, EFArgs& options) override;
  // Prints the call as it was written (the category back in the pattern,
  // at the place where it was written).
  void print(std::ostream& os, const EFArgs& args,
             const EFArgs& options) const override;

  Path catPath;

 private:
  FStruc writtenPattern(const FStruc& pattern, const EFArg& category) const;
};

#define UKERNEL_LEXFUNC_CLASS(Class, Base, defaultName)              \
  class Class : public Base {                                        \
   public:                                                           \
    explicit Class(const Symbol& name = defaultName) : Base(name) {} \
    bool operator()(Grammar& grammar, const FSRegisters& registers,  \
                    const EFArgs& args, const EFArgs& options,       \
                    FStruc& result) override;                        \
  };

UKERNEL_LEXFUNC_CLASS(GetLex0, _GetLexBase, symGetLex)
UKERNEL_LEXFUNC_CLASS(GetLex1_1, _GetLexBase, symGetLex)
UKERNEL_LEXFUNC_CLASS(GetLex1_2, _GetLexBase, symGetLex)
UKERNEL_LEXFUNC_CLASS(GetLex1_3, _GetLexBase, symGetLex)
UKERNEL_LEXFUNC_CLASS(GetLex2_1, _GetLexBase, symGetLex)
UKERNEL_LEXFUNC_CLASS(GetLex2_2, _GetLexBase, symGetLex)
UKERNEL_LEXFUNC_CLASS(GetLex2_3, _GetLexBase, symGetLex)
UKERNEL_LEXFUNC_CLASS(GetLex3, _GetLexBase, symGetLex)
UKERNEL_LEXFUNC_CLASS(GetLexFS0, _GetLexFSBase, symGetLexFS)
UKERNEL_LEXFUNC_CLASS(GetLexFS1_1, _GetLexFSBase, symGetLexFS)
UKERNEL_LEXFUNC_CLASS(GetLexFS1_2, _GetLexFSBase, symGetLexFS)
UKERNEL_LEXFUNC_CLASS(GetLexFS1_3, _GetLexFSBase, symGetLexFS)
UKERNEL_LEXFUNC_CLASS(GetLexFS2_1, _GetLexFSBase, symGetLexFS)
UKERNEL_LEXFUNC_CLASS(GetLexFS2_2, _GetLexFSBase, symGetLexFS)
UKERNEL_LEXFUNC_CLASS(GetLexFS2_3, _GetLexFSBase, symGetLexFS)
UKERNEL_LEXFUNC_CLASS(GetLexFS3, _GetLexFSBase, symGetLexFS)

#undef UKERNEL_LEXFUNC_CLASS

}  // namespace UKernel

#endif
