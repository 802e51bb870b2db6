/*
 * Carries out the grammar parser's actions. Each rule's head is added to the grammar, and the
 * rule's equations are then built into blocks nested on blockStack, whose bottom entry is the rule
 * body's own block. OR, EOR, alternative and CASE blocks are pushed when they open; when they
 * close they are popped and added to the block under them. Each equation collects a left register
 * and path, an operator and a right side, and equationRead turns them into one EBlockMain leaf or
 * an error message. Stacked blocks belong to the reader until they are attached, so beginRule,
 * endRule and the destructor free them, while the rule's own block stays with the grammar.
 */
#include "grammarReader.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "TavrinParserTokenTypes.hpp"

namespace ReaderSupport {

namespace {

// The parser's token types, under their grammar names.
typedef TavrinParserTokenTypes Tok;

}  // namespace

// An aborted rule may leave open blocks; they are freed here, except the rule's own block.
GrammarReader::~GrammarReader() {
  releaseBlocks();
  functionArgs.clear();
  functionOptions.clear();
}

bool GrammarReader::isArrow(int t) {
  return t == Tok::NONSPACED || t == Tok::SPACED || t == Tok::NONSPACEDPARSE ||
         t == Tok::SPACEDPARSE;
}

// Needs five tokens of lookahead: an open paren, a nonterminal, one of the four arrows, another
// open paren, and a first item that is a nonterminal, a token or a wildcard. Anything else throws,
// so the parser treats it as no viable alternative at the current token.
void GrammarReader::checkRuleStart() {
  const int item = LA(5);
  if (!(LA(1) == Tok::LPAREN && LA(2) == Tok::NT && isArrow(LA(3)) &&
        LA(4) == Tok::LPAREN &&
        (item == Tok::NT || item == Tok::TOKEN || item == Tok::WILDCARD)))
    throw antlr::NoViableAltException(LT(1), getFilename());
}

// An open paren followed at once by a close paren is an empty list. After two open parens, a TOKEN
// in fourth place rules the group list out, and any other fourth token allows it.
bool GrammarReader::groupListAhead() {
  if (LA(1) != Tok::LPAREN) return false;
  if (LA(2) == Tok::RPAREN) return true;
  return LA(2) == Tok::LPAREN && LA(4) != Tok::TOKEN;
}

// A value is either one token directly before a close paren, or a parenthesised group opened by
// OR, NOT or MULTIPLE.
bool GrammarReader::valueAhead() {
  if (LA(1) == Tok::TOKEN) return LA(2) == Tok::RPAREN;
  return LA(1) == Tok::LPAREN &&
         (LA(2) == Tok::OR || LA(2) == Tok::NOT || LA(2) == Tok::MULTIPLE);
}

bool GrammarReader::pathAhead() {
  if (LA(1) == Tok::REFERENCE) return LA(2) == Tok::RPAREN;
  return LA(1) == Tok::LPAREN && LA(2) == Tok::REFERENCE;
}

void GrammarReader::debug(const char* text) {
  if (debugFlag) std::cout << text;
}

void GrammarReader::debugLine(const char* text) {
  if (debugFlag) std::cout << text << std::endl;
}

// ruleBlock_ points into the rule body held by the grammar, so it is skipped. Every other stacked
// block has not yet been attached to a parent, so it is deleted. Resetting ruleBlock_ also stops
// coverRegister from touching the grammar's registers.
void GrammarReader::releaseBlocks() {
  for (UKernel::_EBlockBase* b : blockStack)
    if (b != ruleBlock_) delete b;
  blockStack.clear();
  ruleBlock_ = nullptr;
}

void GrammarReader::pushBlock(UKernel::_EBlockBase* block) {
  // The unique_ptr frees the block if push_back throws; once the stack holds the block, the stack
  // owns it.
  std::unique_ptr<UKernel::_EBlockBase> owner(block);
  blockStack.push_back(block);
  owner.release();
}

UKernel::_EBlockBase* GrammarReader::popBlock() {
  // The rule block is never popped, so a close without a matching open returns null instead of
  // removing the rule's block. The caller owns the block returned.
  if (blockStack.empty() || blockStack.back() == ruleBlock_) return nullptr;
  UKernel::_EBlockBase* b = blockStack.back();
  blockStack.pop_back();
  return b;
}

void GrammarReader::attach(UKernel::_EBlockBase* block) {
  std::unique_ptr<UKernel::_EBlockBase> owner(block);
  // With nothing open, the unique_ptr frees the block; otherwise the innermost open block takes
  // it.
  if (blockStack.empty()) return;
  blockStack.back()->addBlock(block);
  owner.release();
}

void GrammarReader::closeBlock() {
  if (UKernel::_EBlockBase* b = popBlock()) attach(b);
}

void GrammarReader::closeCase(CaseGroup& group) {
  UKernel::_EBlockBase* b = popBlock();
  if (!b) return;
  // A CASE block whose register was out of range is deleted rather than attached, so neither it
  // nor its branches reach the rule. Any other block popped here is attached as usual.
  if (b == group.block && !group.registerOk)
    delete b;
  else
    attach(b);
}

void GrammarReader::closeCaseBranch(CaseGroup& group,
                                    const std::string& label) {
  UKernel::_EBlockBase* branch = popBlock();
  // The label becomes currentValue even when no branch was open.
  currentValue = UKernel::Value(UKernel::Symbol(label));
  currentValue.compact();
  if (!branch) return;
  // The branch is added as a case under its label only when the CASE block lies directly beneath
  // it. If another block sits in between, the branch is attached to that block like any ordinary
  // block.
  if (!blockStack.empty() && blockStack.back() == group.block) {
    std::unique_ptr<UKernel::_EBlockBase> owner(branch);
    group.block->addCase(currentValue, branch);
    owner.release();
  } else {
    attach(branch);
  }
}

void GrammarReader::coverRegister(std::uint32_t reg) {
  // Registers are added only after a rule head has been read; once releaseBlocks has run,
  // ruleBlock_ is null and nothing is added.
  if (ruleBlock_) grammarPtr->registers.add(reg);
}

void GrammarReader::beginRule() {
  // Frees anything left over from an earlier rule before the new head is collected.
  releaseBlocks();
  rhsLiterals.clear();
}

void GrammarReader::endRule() { releaseBlocks(); }

void GrammarReader::ruleHeadRead(bool lexical) {
  UKernel::RuleBody& body =
      grammarPtr->addRule(UKernel::Symbol(lhsName), rhsLiterals);
  body.lexical = lexical;
  // n is the number of right-hand items. When the registers' size is not above n, n is added; for
  // example, a rule with three items and a size of 2 adds 3.
  const std::uint32_t n = static_cast<std::uint32_t>(rhsLiterals.size());
  if (n >= grammarPtr->registers.size()) grammarPtr->registers.add(n);
  // The body's block becomes the bottom of blockStack, and popBlock and releaseBlocks recognise it
  // through ruleBlock_.
  ruleBlock_ = &body.block;
  blockStack.push_back(ruleBlock_);
}

void GrammarReader::rhsItem(const std::string& text, bool nonTerminal) {
  rhsLiterals.push_back(UKernel::RLiteral(UKernel::Symbol(text), nonTerminal));
  if (debugFlag) std::cout << "pushback " << text << "\n";
}

std::uint32_t GrammarReader::readRegister(const antlr::RefToken& ref) {
  const std::string& digits = ref->getText();
  // Leading zeros are skipped. An all-zero text leaves i at npos and gives register 0; for
  // example, '0042' gives i 2 and n 42.
  std::size_t i = digits.find_first_not_of('0');
  std::uint64_t n = 0;
  bool fits = true;
  if (i != std::string::npos) {
    // Texts with more than ten significant digits are refused without arithmetic. Ten digits stay
    // below 10^10, so the 64-bit sum cannot overflow.
    if (digits.size() - i > 10) {
      fits = false;
    } else {
      for (; i < digits.size(); ++i)
        n = n * 10 + static_cast<std::uint64_t>(digits[i] - '0');
      fits = n <= maxRegisterNumber;
    }
  }
  // On failure the error is reported at the token, badRegister_ keeps the equation or CASE from
  // being built, and 0 is returned so that later steps still have a register.
  if (!fits) {
    error() << "line " << ref->getLine() << ":" << ref->getColumn()
            << ": register x" << digits
            << " is out of range (the highest is x" << maxRegisterNumber
            << "); the equation naming it is not built" << std::endl;
    badRegister_ = true;
    return 0;
  }
  return static_cast<std::uint32_t>(n);
}

void GrammarReader::setRegister(const antlr::RefToken& ref) {
  const std::uint32_t reg = readRegister(ref);
  if (pathSide == 0)
    leftRegister = reg;
  else
    rightRegister = reg;
}

void GrammarReader::pathValue(const std::string& text) {
  if (debugFlag) std::cout << "Push back path val " << text << "\n";
  (pathSide == 0 ? leftPath : rightPath)
      .push_back(UKernel::Feature(UKernel::Symbol(text)));
}

void GrammarReader::atomValue(const std::string& text) {
  currentValue = UKernel::Value(UKernel::Symbol(text));
  currentValue.compact();
  if (debugFlag) std::cout << "Inserting value: " << text << std::endl;
}

void GrammarReader::beginGroupValue(const UKernel::Symbol& kind) {
  // The root carries the group kind, and groupMember then adds each member under it.
  currentValue = UKernel::Value(kind);
}

void GrammarReader::groupMember(const std::string& text) {
  currentValue.insert(UKernel::Value::diterator(nullptr, currentValue.root),
                      UKernel::Symbol(text));
}

void GrammarReader::beginQuotedFS() {
  // Each quoted f-structure replaces the previous one. It stays owned by quotedFS_ and is read by
  // buildQuotedFS when the equation ends.
  quotedFS_.reset(new UKernel::FStruc(UKernel::Symbol("X0")));
  currentFS = quotedFS_.get();
  // Restarts the builder, so duplicate paths are tested within this structure only.
  fs_.startStructure();
}

void GrammarReader::pairValue(const std::string& text) {
  fs_.buildPath(pairPath, nullptr, false);
  currentValue = UKernel::Value(UKernel::Symbol(text));
  currentValue.compact();
  // The path comes from the pairs open around the value; a refused or featureless pair stores
  // nothing.
  if (fs_.storing()) currentFS->assign(pairPath, currentValue);
}

void GrammarReader::beginEquation() {
  // rhsKind stays rsNone unless a right side is recognised, in which case equationRead builds
  // nothing. badRegister_ is cleared so that an earlier bad register does not block this equation.
  rhsKind = rsNone;
  rightPath.clear();
  leftPath.clear();
  badRegister_ = false;
  debug("clearing paths\n");
}

void GrammarReader::operatorAt(const antlr::RefToken& t) {
  // Kept so that reject can name the position of the operator.
  operatorLine_ = t->getLine();
  operatorColumn_ = t->getColumn();
}

void GrammarReader::operatorRead(int type) {
  operatorType_ = type;
  switch (type) {
    case Tok::UNIFY:
      debug("UNIFYing \n");
      break;
    case Tok::OVERWRITE:
      debug("OVERWRITINGing \n");
      break;
    case Tok::ASSIGNREMOVE:
      debug("ASSIGNing \n");
      break;
    case Tok::APPEND:
      debug("APPENDing \n");
      break;
    case Tok::POP:
      debug("POPing \n");
      break;
    case Tok::NEGATE:
      debug("NEGATEing \n");
      break;
    case Tok::CONSTRAIN:
      debug("Constrain action\n");
      break;
    case Tok::CONSTRAINTEST:
      debug("Constrain test action\n");
      break;
    case Tok::ISOMORPH:
      debug("ISOMORPH check action\n");
      break;
    case Tok::CONSTRAIN_NOFILTER:
      debug("Constrain NF action\n");
      break;
    case Tok::CONSTRAINTEST_NOFILTER:
      debug("Constrain NF test action\n");
      break;
    case Tok::ISOMORPH_NOFILTER:
      debug("ISOMORPH NF check action\n");
      break;
  }
}

const char* GrammarReader::operatorText(int type) {
  switch (type) {
    case Tok::UNIFY:
      return "=";
    case Tok::OVERWRITE:
      return "<=";
    case Tok::ASSIGNREMOVE:
      return "==";
    case Tok::APPEND:
      return ">";
    case Tok::POP:
      return "<";
    case Tok::NEGATE:
      return "=n";
    case Tok::CONSTRAIN:
      return "=c";
    case Tok::CONSTRAINTEST:
      return "=t";
    case Tok::ISOMORPH:
      return "=i";
    case Tok::CONSTRAIN_NOFILTER:
      return "=c'";
    case Tok::CONSTRAINTEST_NOFILTER:
      return "=t'";
    case Tok::ISOMORPH_NOFILTER:
      return "=i'";
  }
  // Unknown operator types print as a question mark.
  return "?";
}

UKernel::Symbol::SymCode GrammarReader::testCode(int type) {
  switch (type) {
    case Tok::CONSTRAIN:
      return UKernel::Symbol::codeConstrain;
    case Tok::CONSTRAINTEST:
      return UKernel::Symbol::codeTest;
    case Tok::ISOMORPH:
      return UKernel::Symbol::codeIso;
    case Tok::CONSTRAIN_NOFILTER:
      return UKernel::Symbol::codeConstrainNoFilter;
    case Tok::CONSTRAINTEST_NOFILTER:
      return UKernel::Symbol::codeTestNoFilter;
    // Any type other than the five above maps to codeIsoNoFilter.
    default:
      return UKernel::Symbol::codeIsoNoFilter;
  }
}

const char* GrammarReader::testText(int type) {
  switch (type) {
    case Tok::CONSTRAIN:
      return "Constrain ";
    case Tok::CONSTRAINTEST:
      return "Constrain Test";
    case Tok::ISOMORPH:
      return "ISOMORPHISM ";
    case Tok::CONSTRAIN_NOFILTER:
      return "Constrain No Filter";
    case Tok::CONSTRAINTEST_NOFILTER:
      return "Constrain Test No Filter";
    default:
      return "ISOMORPHISM No Filter";
  }
}

bool GrammarReader::isKeywordSide(int kind) {
  // Relies on rsNumber through rsNotPositive being consecutive in the enumeration.
  return kind == rsDefined || kind == rsUndefined || kind == rsRemove ||
         (kind >= rsNumber && kind <= rsNotPositive);
}

UKernel::Symbol::SymCode GrammarReader::keywordCode(int kind) {
  switch (kind) {
    case rsDefined:
      return UKernel::Symbol::codeDefined;
    case rsUndefined:
      return UKernel::Symbol::codeUndefined;
    case rsRemove:
      return UKernel::Symbol::codeRemove;
    case rsNumber:
      return UKernel::Symbol::codeNumber;
    case rsInteger:
      return UKernel::Symbol::codeInteger;
    case rsPositive:
      return UKernel::Symbol::codePositive;
    case rsNotNumber:
      return UKernel::Symbol::codeNotNumber;
    case rsNotInteger:
      return UKernel::Symbol::codeNotInteger;
    default:
      return UKernel::Symbol::codeNotPositive;
  }
}

const char* GrammarReader::unifyKeywordText(int kind) {
  switch (kind) {
    case rsDefined:
      return "Unify Defined\n";
    case rsUndefined:
      return "Unify Undefined\n";
    case rsRemove:
      return "Unify Remove\n";
    case rsNumber:
      return "Unify Number Check\n";
    case rsInteger:
      return "Unify Integer Check\n";
    case rsPositive:
      return "Unify Positive Check\n";
    case rsNotNumber:
      return "Unify Not Number Check\n";
    case rsNotInteger:
      return "Unify Not Integer Check\n";
    default:
      return "Unify Not Positive Check\n";
  }
}

std::string GrammarReader::rightSideText() const {
  switch (rhsKind) {
    case rsPath:
      return "a register path";
    case rsValue:
      return "a value";
    case rsFunction:
      return functionKind == fnNextLex ? "a NEXT-LEX call" : "a function call";
    case rsQuotedFS:
      return "a quoted f-structure";
    // Keyword sides are named by the text of their symbol.
    default:
      return UKernel::Symbol(keywordCode(rhsKind)).read();
  }
}

void GrammarReader::reject() {
  error() << "line " << operatorLine_ << ":" << operatorColumn_
          << ": operator '" << operatorText(operatorType_)
          << "' does not take " << rightSideText()
          << "; the equation is not built" << std::endl;
}

void GrammarReader::debugRightRegister() {
  if (debugFlag) std::cout << "right register " << rightRegister << "\n";
}

void GrammarReader::addLeaf(UKernel::_EBlockBase* leaf) {
  // The unique_ptr frees the leaf if coverRegister or addBlock throws. Callers check first that
  // blockStack is not empty.
  std::unique_ptr<UKernel::_EBlockBase> owner(leaf);
  coverRegister(leaf->maxRegister);
  blockStack.back()->addBlock(leaf);
  owner.release();
}

void GrammarReader::buildPath(UKernel::Symbol::SymCode op) {
  if (!blockStack.empty())
    addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, rightRegister,
                                    rightPath, op));
}

void GrammarReader::buildValue(UKernel::Symbol::SymCode op) {
  if (!blockStack.empty())
    addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, currentValue, op));
}

void GrammarReader::buildKeyword() {
  if (!blockStack.empty())
    addLeaf(
        new UKernel::EBlockMain(leftRegister, leftPath, keywordCode(rhsKind)));
}

void GrammarReader::buildQuotedFS(UKernel::Symbol::SymCode op) {
  // Uses the structure that quotedFS_ has held since beginQuotedFS.
  if (!blockStack.empty())
    addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, *quotedFS_, op));
}

void GrammarReader::buildFunction(UKernel::Symbol::SymCode op) {
  const bool assign = op == UKernel::Symbol::codeAssign;
  UKernel::Symbol name;
  switch (functionKind) {
    case fnGetLex:
      if (assign) debug("Get-lex sem cat options\n");
      name = UKernel::symGetLex;
      break;
    case fnGetLexFS:
      if (assign) debug("Get-lex-fs sem fs options\n");
      name = UKernel::symGetLexFS;
      break;
    // NEXT-LEX never yields a block. With the assignment operator it only writes a debug line;
    // with any other operator the equation is rejected.
    case fnNextLex:
      if (assign)
        debug("next-lex (may need fixing)\n");
      else
        reject();
      return;
    // An unknown name is reported but still built under its own text, together with the arguments
    // and options read.
    default:
      error() << "line " << functionLine_ << ":" << functionColumn_
              << ": unknown function " << functionText_
              << "; the equation calling it always fails" << std::endl;
      name = UKernel::Symbol(functionText_);
      break;
  }
  if (!blockStack.empty())
    addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, name, functionArgs,
                                    functionOptions, op, *grammarPtr));
}

void GrammarReader::beginFunction() {
  // currentFS falls back to the quoted structure, which may be null, until an argument or option
  // sets its own. pathArg_ stays null until a path argument begins.
  functionArgs.clear();
  functionOptions.clear();
  currentFS = quotedFS_.get();
  pathArg_ = nullptr;
  debug("In Function\n");
}

void GrammarReader::functionNamed(const antlr::RefToken& name) {
  functionText_ = name->getText();
  functionLine_ = name->getLine();
  functionColumn_ = name->getColumn();
  if (functionText_ == "GET-LEX")
    functionKind = fnGetLex;
  else if (functionText_ == "GET-LEX-FS")
    functionKind = fnGetLexFS;
  else if (functionText_ == "NEXT-LEX")
    functionKind = fnNextLex;
  else
    functionKind = fnOther;
}

void GrammarReader::setAtom(UKernel::Value& value, const std::string& text) {
  value = UKernel::Value(UKernel::Symbol(text));
}

void GrammarReader::beginPathArg(UKernel::FSPath& arg,
                                 const antlr::RefToken& ref) {
  pathArg_ = &arg;
  // An out-of-range register sets badRegister_, so the equation holding this argument is not
  // built.
  arg.reg = readRegister(ref);
}

void GrammarReader::pathArgFeature(const std::string& text) {
  // pathArg_ must already have been set by beginPathArg or optionPath.
  pathArg_->path.push_back(UKernel::Feature(UKernel::Symbol(text)));
}

void GrammarReader::fsArgValue(const std::string& text) {
  currentValue = UKernel::Value(UKernel::Symbol(text));
  // Unlike pairValue, no duplicate test applies here. The pair path collected since beginArgPair
  // is assigned, then cleared for the next pair.
  currentFS->assign(pairPath, currentValue);
  pairPath.clear();
}

void GrammarReader::optionValue(const std::string& key,
                                const std::string& word) {
  debug("In OPTION Value\n");
  // :AMBIGUITY is true only for the word T, and :LEX-ID keeps the word as an atom. Any other key
  // is reported on standard output and records nothing.
  if (key == ":AMBIGUITY")
    functionOptions.newBool(UKernel::symAmbiguity, word == "T");
  else if (key == ":LEX-ID")
    setAtom(functionOptions.newValue(UKernel::symLexID), word);
  else
    std::cout << "Error: Value not allowed after :CHECK" << std::endl;
}

void GrammarReader::optionFS(const std::string& key) {
  UKernel::FStruc* fs;
  if (key == ":CHECK") {
    if (debugFlag)
      std::cout << "Adding :CHECK option with FS " << key << std::endl;
    fs = &functionOptions.newFS(UKernel::symCheck);
  } else {
    if (debugFlag)
      std::cout << "Only :CHECK allowed to have FS argument, not " << key
                << std::endl;
    // Any other key still receives an f-structure option under its own name, after the debug
    // message.
    fs = &functionOptions.newFS(UKernel::Symbol(key));
  }
  debug("In OPTION FS\n");
  // The pairs that follow fill this option's structure.
  currentFS = fs;
}

void GrammarReader::definedWithConstrain() {
  debugLine(testText(operatorType_));
  debug("Unify Defined\n");
  std::cerr << "Error: *DEFINED* not allowed with '=c', please use '='"
            << std::endl;
  // A *DEFINED* right side under a constraint ends the whole program with status 1, rather than
  // rejecting the one equation.
  std::exit(1);
}

void GrammarReader::equationRead() {
  using UKernel::Symbol;
  if (debugFlag) std::cout << "left register " << leftRegister << "\n";
  const int op = operatorType_;
  if (rhsKind == rsDefined &&
      (op == Tok::CONSTRAIN || op == Tok::CONSTRAIN_NOFILTER))
    definedWithConstrain();
  // A right side that was a syntax error has been reported; so has a
  // register out of range.
  if (rhsKind == rsNone || badRegister_) return;
  // The operator and right-side pairings that build a block are these: = takes any kind; <= takes
  // all but a keyword; == and < take only a register path; > takes a path, function or quoted
  // f-structure; =n takes none; the tests take a value, path, function or quoted f-structure.
  // Every other pairing is rejected with a message.
  const bool keyword = isKeywordSide(rhsKind);
  switch (op) {
    case Tok::UNIFY:
      if (keyword) {
        debug(unifyKeywordText(rhsKind));
        buildKeyword();
      } else if (rhsKind == rsPath) {
        debugRightRegister();
        debug("Unify Path\n");
        buildPath(Symbol::codePseudoUnify);
      } else if (rhsKind == rsValue) {
        debug("Unify Value\n");
        buildValue(Symbol::codePseudoUnify);
      } else if (rhsKind == rsFunction) {
        buildFunction(Symbol::codePseudoUnify);
      } else {
        // With rsNone, keywords, paths, values and functions excluded, only a quoted f-structure
        // remains.
        buildQuotedFS(Symbol::codePseudoUnify);
      }
      break;
    case Tok::OVERWRITE:
      if (keyword) {
        reject();
      } else if (rhsKind == rsPath) {
        debug("Overwrite Path\n");
        debugRightRegister();
        buildPath(Symbol::codeAssign);
      } else if (rhsKind == rsValue) {
        debug("Overwrite Value\n");
        buildValue(Symbol::codeAssign);
      } else if (rhsKind == rsFunction) {
        debug("Overwrite Function\n");
        buildFunction(Symbol::codeAssign);
      } else {
        debug("Overwrite QFS\n");
        buildQuotedFS(Symbol::codeAssign);
      }
      break;
    case Tok::ASSIGNREMOVE:
      if (rhsKind == rsPath) {
        debugRightRegister();
        debug("Remove Assign\n");
        buildPath(Symbol::codeRemoveAssign);
      } else {
        reject();
      }
      break;
    case Tok::APPEND:
      if (rhsKind == rsPath) {
        debugRightRegister();
        debug("Pop\n");
        buildPath(Symbol::codePush);
      } else if (rhsKind == rsFunction) {
        buildFunction(Symbol::codePush);
      } else if (rhsKind == rsQuotedFS) {
        buildQuotedFS(Symbol::codePush);
      } else {
        reject();
      }
      break;
    case Tok::POP:
      if (rhsKind == rsPath) {
        debugRightRegister();
        debug("Pop\n");
        buildPath(Symbol::codePop);
      } else {
        reject();
      }
      break;
    case Tok::NEGATE:
      reject();
      break;
    default:
      if (rhsKind == rsValue) {
        debugLine(testText(op));
        buildValue(testCode(op));
      } else if (rhsKind == rsPath) {
        buildPath(testCode(op));
      } else if (rhsKind == rsFunction) {
        buildFunction(testCode(op));
      } else if (rhsKind == rsQuotedFS) {
        buildQuotedFS(testCode(op));
      } else {
        reject();
      }
      break;
  }
}

void GrammarReader::optionPath(const antlr::RefToken& key,
                               const antlr::RefToken& ref) {
  debug("In Option Path\n");
  const std::string& k = key->getText();
  if (k == ":CHECK") {
    beginPathArg(functionOptions.newFSPath(UKernel::symCheck), ref);
  } else if (k == ":LEX-ID") {
    beginPathArg(functionOptions.newFSPath(UKernel::symLexID), ref);
  } else {
    error() << "line " << key->getLine() << ":" << key->getColumn() << ": "
            << k << " takes no register path; the option is ignored"
            << std::endl;
    droppedPath_.path.clear();
    pathArg_ = &droppedPath_;
  }
}

void GrammarReader::grammarRead() {
  if (debugFlag)
    std::cout << "* The current grammar:" << std::endl
              << *grammarPtr << std::endl
              << std::endl;
}

void GrammarReader::leftSide(const std::string& name) {
  // Kept until ruleHeadRead adds the rule.
  lhsName = name;
  if (debugFlag) std::cout << "\nNew rule " << lhsName << std::endl;
}

void GrammarReader::wildcardItem(const std::string& text) {
  // A wildcard is stored as the wildcard symbol and never as a nonterminal, whatever its text.
  rhsLiterals.push_back(UKernel::RLiteral(UKernel::symWildcard, false));
  if (debugFlag) std::cout << "pushback " << text << "\n";
}

void GrammarReader::openOr() {
  // The block stays on the stack, collecting what is read, until closeBlock attaches it to the
  // block beneath.
  pushBlock(new UKernel::EBlockOr());
  debug("Adding OR block\n");
}

void GrammarReader::openEor() {
  pushBlock(new UKernel::EBlockEor());
  debug("Adding EOR block\n");
}

void GrammarReader::openAlternative() { pushBlock(new UKernel::EBlockMain()); }

void GrammarReader::openCase(CaseGroup& group) {
  // registerOk records whether the left register just read was in range. If it was not, the
  // register is not covered and closeCase deletes the block.
  group.registerOk = !badRegister_;
  group.block = new UKernel::EBlockCase(leftRegister, leftPath);
  pushBlock(group.block);
  if (group.registerOk) coverRegister(leftRegister);
  debug("Adding CASE block\n");
}

void GrammarReader::leftPathStarts() {
  debugLine("In lpath");
  pathSide = 0;
  // The register resets to 0, so a path without a register reference uses register 0.
  leftRegister = 0;
}

void GrammarReader::rightPathStarts() {
  debugLine("In rpath");
  pathSide = 1;
  rightRegister = 0;
}

void GrammarReader::pathRegister(const antlr::RefToken& ref) {
  debug("Setting register\n");
  setRegister(ref);
}

void GrammarReader::beginSemPath(const antlr::RefToken& ref) {
  beginPathArg(functionArgs.newFSPath(), ref);
  debug("In SEM Path\n");
}

void GrammarReader::semAtom(const std::string& text) {
  // Function arguments are appended in the order they are read.
  setAtom(functionArgs.newValue(), text);
  debug("In SEM Value\n");
}

void GrammarReader::catAtom(const std::string& text) {
  debug("In CAT Value\n");
  setAtom(functionArgs.newValue(), text);
}

void GrammarReader::beginCatPath(const antlr::RefToken& ref) {
  debug("In CAT Path\n");
  beginPathArg(functionArgs.newFSPath(), ref);
}

void GrammarReader::beginCatFS() {
  debug("In CAT FS\n");
  // The pairs read next fill this new argument structure through beginArgPair, argPairFeature and
  // fsArgValue.
  currentFS = &functionArgs.newFS();
}

void GrammarReader::beginArgPair() { pairPath.clear(); }

void GrammarReader::argPairFeature(const std::string& text) {
  pairPath.push_back(UKernel::Feature(UKernel::Symbol(text)));
}

}  // namespace ReaderSupport
