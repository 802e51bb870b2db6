// What the grammar parser (Tavrin.g) does as it reads: each rule goes into
// the target grammar once its head is complete, and its equations are
// built into equation blocks as their closing ")" is read. TavrinParser
// derives from this class; its rules call the actions below, and its
// syntactic predicates the look-ahead tests.
//
// The caller sets grammarPtr (not owned) and debugFlag before running the
// start rule. The blocks of the rule being read that are not yet attached
// to anything, and the quoted f-structure read last, are owned here and
// freed however the reading ends; the rule's own block belongs to the
// grammar from the moment the rule's head has been read.
#ifndef TAVRIN_GRAMMARS_GRAMMARREADER_H
#define TAVRIN_GRAMMARS_GRAMMARREADER_H

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "fstructBuilder.h"
#include "kernel/eBlock.h"
#include "kernel/eFArgs.h"
#include "kernel/equation.h"
#include "kernel/fStruc.h"
#include "kernel/grammar.h"
#include "kernel/symbol.h"
#include "kernel/value.h"
#include "tokenReader.h"

namespace ReaderSupport {

class GrammarReader : public TokenReader {
 public:
  // The generated parser's constructors are the token reader's.
  using TokenReader::TokenReader;

  // The grammar that receives the rules (not owned); set before rules().
  UKernel::Grammar* grammarPtr = nullptr;
  // Print what is read and built on standard output; set before rules().
  bool debugFlag = false;

  // Kinds of right side.
  enum RightSide {
    rsNone = 0,
    rsDefined = 1,
    rsUndefined = 2,
    rsPath = 3,
    rsValue = 4,
    rsRemove = 5,
    rsFunction = 6,
    rsNumber = 7,
    rsInteger = 8,
    rsPositive = 9,
    rsNotNumber = 10,
    rsNotInteger = 11,
    rsNotPositive = 12,
    rsQuotedFS = 13
  };
  // Kinds of function: the three the reader knows, and any other name.
  enum FunctionKind {
    fnGetLex = 0,
    fnGetLexFS = 1,
    fnNextLex = 2,
    fnOther = 3
  };

  // The highest register number an equation may name. The register set
  // grows to hold every register named, so a bound is needed well below
  // what 32 bits would allow.
  static constexpr std::uint32_t maxRegisterNumber = 65535;

  // The rule's own block stays with the grammar; whatever else is still
  // open (left by a syntax error, or by a lexical error that ended the
  // reading in the middle of a rule) is freed.
  ~GrammarReader() override;

  GrammarReader(const GrammarReader&) = delete;
  GrammarReader& operator=(const GrammarReader&) = delete;

 protected:
  // A *CASE* group being read: its block, and whether its register is
  // in range (a group naming one out of range is dropped).
  struct CaseGroup {
    UKernel::EBlockCase* block = nullptr;
    bool registerOk = true;
  };

  // Left-hand category and right-hand items of the rule being read.
  std::string lhsName;
  Toolbox::RHS<UKernel::RLiteral> rhsLiterals;
  // Features of the left and right register paths of the equation being
  // read (the left one also selects the branch of a *CASE* group).
  UKernel::Path leftPath;
  UKernel::Path rightPath;
  // Features leading to the atomic value being stored in a literal
  // f-structure.
  UKernel::Path pairPath;
  // The value read last; value equations copy it.
  UKernel::Value currentValue;
  // The equation blocks open: the bottom one is the rule's own block
  // (owned by the grammar), the ones above it groups, alternatives and
  // branches not attached to anything yet, so owned by the parser. The
  // top one receives the next equation. The *CASE* block is no
  // EBlockMain, hence the common base.
  std::deque<UKernel::_EBlockBase*> blockStack;
  // Positional arguments and keyword options of the function call read
  // last.
  UKernel::EFArgs functionArgs;
  UKernel::EFArgs functionOptions;
  // The f-structure being filled: the quoted f-structure being read, or
  // an f-structure argument or option of a function call (owned by its
  // argument list).
  UKernel::FStruc* currentFS = nullptr;
  // Register numbers of the left and right register paths.
  std::uint32_t leftRegister = 0;
  std::uint32_t rightRegister = 0;
  // 0 while a left path is read, 1 while a right path is read.
  int pathSide = 0;
  // Kind of the right side just read (see RightSide).
  int rhsKind = 0;
  // Kind of the function named in the call read last (see FunctionKind).
  int functionKind = 0;
  // The pairs of the quoted f-structure being read.
  FStructBuilder fs_{debugFlag, false};

  // ---- actions of single grammar rules

  void grammarRead();
  void leftSide(const std::string& name);
  void wildcardItem(const std::string& text);
  // An *OR* or *EOR* group, and each of its alternatives.
  void openOr();
  void openEor();
  void openAlternative();
  // A *CASE* group's register path has been read.
  void openCase(CaseGroup& group);
  void leftPathStarts();
  void rightPathStarts();
  void pathRegister(const antlr::RefToken& ref);
  // The positional arguments of a function call.
  void beginSemPath(const antlr::RefToken& ref);
  void semAtom(const std::string& text);
  void catAtom(const std::string& text);
  void beginCatPath(const antlr::RefToken& ref);
  void beginCatFS();
  // One pair of an f-structure argument or option.
  void beginArgPair();
  void argPairFeature(const std::string& text);

  static bool isArrow(int t);

  // A rule begins "(" category arrow "(" and a first right-hand item.
  // Anything else, an empty right-hand side included, is reported at the
  // rule's "(" and skipped.
  void checkRuleStart();

  // "(" ")" or "(" "(" with a fourth token other than a word begins a
  // parenthesised list of equations; an equation with a parenthesised
  // left path reads "(" "(" x1 word.
  bool groupListAhead();

  // The two right sides that may begin with "(": a value is a word
  // followed by ")" or a *or*, *not* or *multiple* group; a register path
  // is a bare register followed by ")" or a parenthesised one.
  bool valueAhead();

  bool pathAhead();

  // ---- debug output: standard output, only with debugFlag

  void debug(const char* text);

  void debugLine(const char* text);

  // ---- the block stack

  // Frees every open block but the rule's own and empties the stack.
  void releaseBlocks();

  // Puts a new block on the stack; the stack holds it from here on.
  void pushBlock(UKernel::_EBlockBase* block);

  // Takes the top block off the stack; null when there is none above the
  // rule's own block. The caller owns what it gets.
  UKernel::_EBlockBase* popBlock();

  // Hands a block to the block now on top; with none (the rule's head
  // was not read) the block has no parent and is dropped.
  void attach(UKernel::_EBlockBase* block);

  // A group, alternative or branch is complete: it goes to its parent.
  void closeBlock();

  // A *CASE* group is complete; one whose register is out of range is
  // dropped.
  void closeCase(CaseGroup& group);

  // A branch of a *CASE* group is complete: its label becomes the value
  // read last and the branch is added to the case block under it.
  void closeCaseBranch(CaseGroup& group, const std::string& label);

  // The register set covers every register that a rule in the grammar
  // names.
  void coverRegister(std::uint32_t reg);

  // ---- rules

  void beginRule();

  void endRule();

  void ruleHeadRead(bool lexical);

  void rhsItem(const std::string& text, bool nonTerminal);

  // ---- paths

  // The register number of a REFERENCE (its digits, read in base 10).
  // A number above maxRegisterNumber is reported on standard error and
  // keeps the equation or group naming it from being built; it then
  // reads as 0.
  std::uint32_t readRegister(const antlr::RefToken& ref);

  void setRegister(const antlr::RefToken& ref);

  void pathValue(const std::string& text);

  // ---- values

  void atomValue(const std::string& text);

  // A group value: its root, then its members in order.
  void beginGroupValue(const UKernel::Symbol& kind);

  void groupMember(const std::string& text);

  // ---- quoted f-structures

  void beginQuotedFS();

  // An atomic value of a quoted f-structure, stored at the features of
  // the pairs open around it.
  void pairValue(const std::string& text);

  // ---- equations

  void beginEquation();

  void operatorAt(const antlr::RefToken& t);

  void operatorRead(int type);

  static const char* operatorText(int type);

  // The operator code of the six test operators.
  static UKernel::Symbol::SymCode testCode(int type);

  // What the six test operators write before they build a value equation.
  static const char* testText(int type);

  static bool isKeywordSide(int kind);

  static UKernel::Symbol::SymCode keywordCode(int kind);

  // What "=" writes before it builds a keyword equation.
  static const char* unifyKeywordText(int kind);

  // The right side in the message about an equation that is not built.
  std::string rightSideText() const;

  // An operator with a right side that no equation takes: reported on
  // standard error, nothing built.
  void reject();

  void debugRightRegister();

  // The leaf goes to the block on top of the stack.
  void addLeaf(UKernel::_EBlockBase* leaf);

  // The leaf blocks of the equation just read. Without a block to
  // receive them (the rule's head was not read) they are not built.
  void buildPath(UKernel::Symbol::SymCode op);

  void buildValue(UKernel::Symbol::SymCode op);

  void buildKeyword();

  void buildQuotedFS(UKernel::Symbol::SymCode op);

  // GET-LEX and GET-LEX-FS calls are looked up in the function table
  // when their equation is built; so is a call of any other name, for
  // which the table has nothing: its equation always fails. NEXT-LEX
  // calls are not built.
  void buildFunction(UKernel::Symbol::SymCode op);

  // ---- function calls

  void beginFunction();

  void functionNamed(const antlr::RefToken& name);

  static void setAtom(UKernel::Value& value, const std::string& text);

  // A register path argument or option: its register, then its features.
  void beginPathArg(UKernel::FSPath& arg, const antlr::RefToken& ref);

  void pathArgFeature(const std::string& text);

  // One pair of an f-structure argument: features, then the atomic value.
  void fsArgValue(const std::string& text);

  void optionValue(const std::string& key, const std::string& word);

  void optionFS(const std::string& key);

  // ":AMBIGUITY" takes no register path: the path is read and dropped.
  void optionPath(const antlr::RefToken& key, const antlr::RefToken& ref);

  // "*DEFINED*" with "=c" or "=c'" ends the process.
  [[noreturn]] void definedWithConstrain();

  // The equation has been read up to its ")": its leaf block by the
  // operator and the kind of right side.
  void equationRead();

 private:
  // The block of the rule being read, at the bottom of blockStack; null
  // between rules and in a rule whose head was not read.
  UKernel::_EBlockBase* ruleBlock_ = nullptr;
  // The quoted f-structure read last, which currentFS points to after it
  // has been read.
  std::unique_ptr<UKernel::FStruc> quotedFS_;

  // A register of the equation being read is out of range; nothing is
  // built for it.
  bool badRegister_ = false;
  // Operator of the equation being read, and where it stands.
  int operatorType_ = 0;
  int operatorLine_ = 0;
  int operatorColumn_ = 0;
  // The name of the function call read last, and where it stands.
  std::string functionText_;
  int functionLine_ = 0;
  int functionColumn_ = 0;
  // The register path argument or option being filled.
  UKernel::FSPath* pathArg_ = nullptr;
  // Receives a register path that no option takes.
  UKernel::FSPath droppedPath_;
};

}  // namespace ReaderSupport

#endif
