// Grammar files: TavrinLexer turns the characters of a grammar file into
// tokens, TavrinParser reads the rules, equations and values they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (TavrinParserTokenTypes); the tokens section fixes the numbering of the
// token types, including the ones no rule produces.

header "pre_include_hpp" {
#include <antlr/NoViableAltException.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <string>

#include "kernel/eBlock.h"
#include "kernel/eFArgs.h"
#include "kernel/equation.h"
#include "kernel/fStruc.h"
#include "kernel/grammar.h"
#include "kernel/symbol.h"
#include "kernel/value.h"
#include "readerParser.h"
#include "readerScanner.h"
#include "readerSupport.h"
}

options {
    language = "Cpp";
}

// Every decision looks at no more tokens than it needs: two, except the
// choice between a list of equations and a single equation, which reads
// the fourth token itself (groupListAhead). Generated decisions read all k
// tokens of their test before any action runs, so a larger k would let a
// lexical error a few tokens past a complete equation abort the decision
// and lose that equation.
class TavrinParser extends Parser("ReaderSupport::TokenReader");
options {
    k = 2;
    buildAST = false;
}

tokens {
    LPAREN; RPAREN; NONSPACED; SPACED; NONSPACEDPARSE; SPACEDPARSE; NT; TOKEN;
    WILDCARD; UNIFY; OVERWRITE; ASSIGNREMOVE; APPEND; POP; NEGATE; CONSTRAIN;
    CONSTRAINTEST; ISOMORPH; CONSTRAIN_NOFILTER; CONSTRAINTEST_NOFILTER;
    ISOMORPH_NOFILTER; OR; EOR; CASE; LAPREN; TEST; DEFINED; UNDEFINED; REMOVE;
    NUMBER; INTEGER; POSITIVE; NOTNUMBER; NOTINTEGER; NOTPOSITIVE; REFERENCE;
    NOT; MULTIPLE; QPAREN; KEY; SL_COMMENT; ML_COMMENT; WS;
}

{
public:
    // The grammar that receives the rules (not owned); set before rules().
    UKernel::Grammar* grammarPtr = nullptr;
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
    // Features of the pairs of a quoted f-structure open at this point,
    // outermost first.
    std::deque<std::string> featureStack;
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
    // Print what is read and built on standard output; set before rules().
    bool debugFlag = false;

    // Kinds of right side.
    enum RightSide {
        rsNone = 0, rsDefined = 1, rsUndefined = 2, rsPath = 3, rsValue = 4,
        rsRemove = 5, rsFunction = 6, rsNumber = 7, rsInteger = 8,
        rsPositive = 9, rsNotNumber = 10, rsNotInteger = 11,
        rsNotPositive = 12, rsQuotedFS = 13
    };
    // Kinds of function: the three the reader knows, and any other name.
    enum FunctionKind {
        fnGetLex = 0, fnGetLexFS = 1, fnNextLex = 2, fnOther = 3
    };

    // The highest register number an equation may name. The register set
    // grows to hold every register named, so a bound is needed well below
    // what 32 bits would allow.
    static constexpr std::uint32_t maxRegisterNumber = 65535;

    // Guarded rule activations (equationsgroup, equation, fvalue) open
    // right now; zero between calls of the start rule.
    int nestingDepth() const { return nesting_; }

    // The rule's own block stays with the grammar; whatever else is still
    // open (left by a syntax error, or by a lexical error that ended the
    // reading in the middle of a rule) is freed.
    ~TavrinParser()
    {
        releaseBlocks();
        functionArgs.clear();
        functionOptions.clear();
    }

    TavrinParser(const TavrinParser&) = delete;
    TavrinParser& operator=(const TavrinParser&) = delete;

private:
    int nesting_ = 0;
    // The block of the rule being read, at the bottom of blockStack; null
    // between rules and in a rule whose head was not read.
    UKernel::_EBlockBase* ruleBlock_ = nullptr;
    // The quoted f-structure read last, which currentFS points to after it
    // has been read.
    std::unique_ptr<UKernel::FStruc> quotedFS_;
    // Open pairs of a quoted f-structure whose feature could not be read.
    // While there is one, no value is stored: it would land at the path of
    // the pairs around it and replace what stands there.
    int pairsWithoutFeature_ = 0;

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

    // A recursive rule that is already nested too deeply reports a syntax
    // error at its first token instead of descending further; its own
    // recovery then skips to its follow set.
    void checkNesting(const ReaderSupport::NestingGuard& guard)
    {
        if (guard.tooDeep())
            throw ANTLR_USE_NAMESPACE(antlr)NoViableAltException(LT(1), getFilename());
    }

    static bool isArrow(int t)
    {
        return t == NONSPACED || t == SPACED || t == NONSPACEDPARSE || t == SPACEDPARSE;
    }

    // A rule begins "(" category arrow "(" and a first right-hand item.
    // Anything else, an empty right-hand side included, is reported at the
    // rule's "(" and skipped.
    void checkRuleStart()
    {
        const int item = LA(5);
        if (!(LA(1) == LPAREN && LA(2) == NT && isArrow(LA(3)) && LA(4) == LPAREN
              && (item == NT || item == TOKEN || item == WILDCARD)))
            throw ANTLR_USE_NAMESPACE(antlr)NoViableAltException(LT(1), getFilename());
    }

    // "(" ")" or "(" "(" with a fourth token other than a word begins a
    // parenthesised list of equations; an equation with a parenthesised
    // left path reads "(" "(" x1 word.
    bool groupListAhead()
    {
        if (LA(1) != LPAREN)
            return false;
        if (LA(2) == RPAREN)
            return true;
        return LA(2) == LPAREN && LA(4) != TOKEN;
    }

    // The two right sides that may begin with "(": a value is a word
    // followed by ")" or a *or*, *not* or *multiple* group; a register path
    // is a bare register followed by ")" or a parenthesised one.
    bool valueAhead()
    {
        if (LA(1) == TOKEN)
            return LA(2) == RPAREN;
        return LA(1) == LPAREN && (LA(2) == OR || LA(2) == NOT || LA(2) == MULTIPLE);
    }

    bool pathAhead()
    {
        if (LA(1) == REFERENCE)
            return LA(2) == RPAREN;
        return LA(1) == LPAREN && LA(2) == REFERENCE;
    }

    // ---- debug output: standard output, only with debugFlag

    void debug(const char* text)
    {
        if (debugFlag)
            std::cout << text;
    }

    void debugLine(const char* text)
    {
        if (debugFlag)
            std::cout << text << std::endl;
    }

    // ---- the block stack

    // Frees every open block but the rule's own and empties the stack.
    void releaseBlocks()
    {
        for (UKernel::_EBlockBase* b : blockStack)
            if (b != ruleBlock_)
                delete b;
        blockStack.clear();
        ruleBlock_ = nullptr;
    }

    // Puts a new block on the stack; the stack holds it from here on.
    void pushBlock(UKernel::_EBlockBase* block)
    {
        std::unique_ptr<UKernel::_EBlockBase> owner(block);
        blockStack.push_back(block);
        owner.release();
    }

    // Takes the top block off the stack; null when there is none above the
    // rule's own block. The caller owns what it gets.
    UKernel::_EBlockBase* popBlock()
    {
        if (blockStack.empty() || blockStack.back() == ruleBlock_)
            return nullptr;
        UKernel::_EBlockBase* b = blockStack.back();
        blockStack.pop_back();
        return b;
    }

    // Hands a block to the block now on top; with none (the rule's head
    // was not read) the block has no parent and is dropped.
    void attach(UKernel::_EBlockBase* block)
    {
        std::unique_ptr<UKernel::_EBlockBase> owner(block);
        if (blockStack.empty())
            return;
        blockStack.back()->addBlock(block);
        owner.release();
    }

    // A group, alternative or branch is complete: it goes to its parent.
    void closeBlock()
    {
        if (UKernel::_EBlockBase* b = popBlock())
            attach(b);
    }

    // A *CASE* group is complete; one whose register is out of range is
    // dropped.
    void closeCase(UKernel::EBlockCase* caseBlock, bool registerOk)
    {
        UKernel::_EBlockBase* b = popBlock();
        if (!b)
            return;
        if (b == caseBlock && !registerOk)
            delete b;
        else
            attach(b);
    }

    // A branch of a *CASE* group is complete: its label becomes the value
    // read last and the branch is added to the case block under it.
    void closeCaseBranch(UKernel::EBlockCase* caseBlock, const std::string& label)
    {
        UKernel::_EBlockBase* branch = popBlock();
        currentValue = UKernel::Value(UKernel::Symbol(label));
        currentValue.compact();
        if (!branch)
            return;
        if (!blockStack.empty() && blockStack.back() == caseBlock) {
            std::unique_ptr<UKernel::_EBlockBase> owner(branch);
            caseBlock->addCase(currentValue, branch);
            owner.release();
        } else {
            attach(branch);
        }
    }

    // The register set covers every register that a rule in the grammar
    // names.
    void coverRegister(std::uint32_t reg)
    {
        if (ruleBlock_)
            grammarPtr->registers.add(reg);
    }

    // ---- rules

    void beginRule()
    {
        releaseBlocks();
        rhsLiterals.clear();
    }

    void endRule()
    {
        releaseBlocks();
    }

    void ruleHeadRead(bool lexical)
    {
        UKernel::RuleBody& body = grammarPtr->addRule(UKernel::Symbol(lhsName), rhsLiterals);
        body.lexical = lexical;
        const std::uint32_t n = static_cast<std::uint32_t>(rhsLiterals.size());
        if (n >= grammarPtr->registers.size())
            grammarPtr->registers.add(n);
        ruleBlock_ = &body.block;
        blockStack.push_back(ruleBlock_);
    }

    void rhsItem(const std::string& text, bool nonTerminal)
    {
        rhsLiterals.push_back(UKernel::RLiteral(UKernel::Symbol(text), nonTerminal));
        if (debugFlag)
            std::cout << "pushback " << text << "\n";
    }

    // ---- paths

    // The register number of a REFERENCE (its digits, read in base 10).
    // A number above maxRegisterNumber is reported on standard error and
    // keeps the equation or group naming it from being built; it then
    // reads as 0.
    std::uint32_t readRegister(const ANTLR_USE_NAMESPACE(antlr)RefToken& ref)
    {
        const std::string& digits = ref->getText();
        std::size_t i = digits.find_first_not_of('0');
        std::uint64_t n = 0;
        bool fits = true;
        if (i != std::string::npos) {
            if (digits.size() - i > 10) {
                fits = false;
            } else {
                for (; i < digits.size(); ++i)
                    n = n * 10 + static_cast<std::uint64_t>(digits[i] - '0');
                fits = n <= maxRegisterNumber;
            }
        }
        if (!fits) {
            std::cerr << "line " << ref->getLine() << ":" << ref->getColumn()
                      << ": register x" << digits
                      << " is out of range (the highest is x" << maxRegisterNumber
                      << "); the equation naming it is not built" << std::endl;
            badRegister_ = true;
            return 0;
        }
        return static_cast<std::uint32_t>(n);
    }

    void setRegister(const ANTLR_USE_NAMESPACE(antlr)RefToken& ref)
    {
        const std::uint32_t reg = readRegister(ref);
        if (pathSide == 0)
            leftRegister = reg;
        else
            rightRegister = reg;
    }

    void pathValue(const std::string& text)
    {
        if (debugFlag)
            std::cout << "Push back path val " << text << "\n";
        (pathSide == 0 ? leftPath : rightPath).push_back(UKernel::Feature(UKernel::Symbol(text)));
    }

    // ---- values

    void atomValue(const std::string& text)
    {
        currentValue = UKernel::Value(UKernel::Symbol(text));
        currentValue.compact();
        if (debugFlag)
            std::cout << "Inserting value: " << text << std::endl;
    }

    // A group value: its root, then its members in order.
    void beginGroupValue(const UKernel::Symbol& kind)
    {
        currentValue = UKernel::Value(kind);
    }

    void groupMember(const std::string& text)
    {
        currentValue.insert(UKernel::Value::diterator(nullptr, currentValue.root),
                            UKernel::Symbol(text));
    }

    // ---- quoted f-structures

    void beginQuotedFS()
    {
        quotedFS_.reset(new UKernel::FStruc(UKernel::Symbol("X0")));
        currentFS = quotedFS_.get();
        featureStack.clear();
    }

    void pairFeature(const std::string& text)
    {
        featureStack.push_back(text);
        if (debugFlag)
            std::cout << "Stacking Feature " << text << "\n";
    }

    // An atomic value of a quoted f-structure, stored at the features of
    // the pairs open around it.
    void pairValue(const std::string& text)
    {
        pairPath.clear();
        for (const std::string& name : featureStack) {
            if (debugFlag)
                std::cout << "Pushing back " << name << "\n";
            pairPath.push_back(UKernel::Feature(UKernel::Symbol(name)));
        }
        currentValue = UKernel::Value(UKernel::Symbol(text));
        currentValue.compact();
        if (pairsWithoutFeature_ == 0) currentFS->assign(pairPath, currentValue);
    }

    // ---- equations

    void beginEquation()
    {
        rhsKind = rsNone;
        rightPath.clear();
        leftPath.clear();
        badRegister_ = false;
        debug("clearing paths\n");
    }

    void operatorAt(const ANTLR_USE_NAMESPACE(antlr)RefToken& t)
    {
        operatorLine_ = t->getLine();
        operatorColumn_ = t->getColumn();
    }

    void operatorRead(int type)
    {
        operatorType_ = type;
        switch (type) {
        case UNIFY:                  debug("UNIFYing \n"); break;
        case OVERWRITE:              debug("OVERWRITINGing \n"); break;
        case ASSIGNREMOVE:           debug("ASSIGNing \n"); break;
        case APPEND:                 debug("APPENDing \n"); break;
        case POP:                    debug("POPing \n"); break;
        case NEGATE:                 debug("NEGATEing \n"); break;
        case CONSTRAIN:              debug("Constrain action\n"); break;
        case CONSTRAINTEST:          debug("Constrain test action\n"); break;
        case ISOMORPH:               debug("ISOMORPH check action\n"); break;
        case CONSTRAIN_NOFILTER:     debug("Constrain NF action\n"); break;
        case CONSTRAINTEST_NOFILTER: debug("Constrain NF test action\n"); break;
        case ISOMORPH_NOFILTER:      debug("ISOMORPH NF check action\n"); break;
        }
    }

    static const char* operatorText(int type)
    {
        switch (type) {
        case UNIFY:                  return "=";
        case OVERWRITE:              return "<=";
        case ASSIGNREMOVE:           return "==";
        case APPEND:                 return ">";
        case POP:                    return "<";
        case NEGATE:                 return "=n";
        case CONSTRAIN:              return "=c";
        case CONSTRAINTEST:          return "=t";
        case ISOMORPH:               return "=i";
        case CONSTRAIN_NOFILTER:     return "=c'";
        case CONSTRAINTEST_NOFILTER: return "=t'";
        case ISOMORPH_NOFILTER:      return "=i'";
        }
        return "?";
    }

    // The operator code of the six test operators.
    static UKernel::Symbol::SymCode testCode(int type)
    {
        switch (type) {
        case CONSTRAIN:              return UKernel::Symbol::codeConstrain;
        case CONSTRAINTEST:          return UKernel::Symbol::codeTest;
        case ISOMORPH:               return UKernel::Symbol::codeIso;
        case CONSTRAIN_NOFILTER:     return UKernel::Symbol::codeConstrainNoFilter;
        case CONSTRAINTEST_NOFILTER: return UKernel::Symbol::codeTestNoFilter;
        default:                     return UKernel::Symbol::codeIsoNoFilter;
        }
    }

    // What the six test operators write before they build a value equation.
    static const char* testText(int type)
    {
        switch (type) {
        case CONSTRAIN:              return "Constrain ";
        case CONSTRAINTEST:          return "Constrain Test";
        case ISOMORPH:               return "ISOMORPHISM ";
        case CONSTRAIN_NOFILTER:     return "Constrain No Filter";
        case CONSTRAINTEST_NOFILTER: return "Constrain Test No Filter";
        default:                     return "ISOMORPHISM No Filter";
        }
    }

    static bool isKeywordSide(int kind)
    {
        return kind == rsDefined || kind == rsUndefined || kind == rsRemove
            || (kind >= rsNumber && kind <= rsNotPositive);
    }

    static UKernel::Symbol::SymCode keywordCode(int kind)
    {
        switch (kind) {
        case rsDefined:     return UKernel::Symbol::codeDefined;
        case rsUndefined:   return UKernel::Symbol::codeUndefined;
        case rsRemove:      return UKernel::Symbol::codeRemove;
        case rsNumber:      return UKernel::Symbol::codeNumber;
        case rsInteger:     return UKernel::Symbol::codeInteger;
        case rsPositive:    return UKernel::Symbol::codePositive;
        case rsNotNumber:   return UKernel::Symbol::codeNotNumber;
        case rsNotInteger:  return UKernel::Symbol::codeNotInteger;
        default:            return UKernel::Symbol::codeNotPositive;
        }
    }

    // What "=" writes before it builds a keyword equation.
    static const char* unifyKeywordText(int kind)
    {
        switch (kind) {
        case rsDefined:     return "Unify Defined\n";
        case rsUndefined:   return "Unify Undefined\n";
        case rsRemove:      return "Unify Remove\n";
        case rsNumber:      return "Unify Number Check\n";
        case rsInteger:     return "Unify Integer Check\n";
        case rsPositive:    return "Unify Positive Check\n";
        case rsNotNumber:   return "Unify Not Number Check\n";
        case rsNotInteger:  return "Unify Not Integer Check\n";
        default:            return "Unify Not Positive Check\n";
        }
    }

    // The right side in the message about an equation that is not built.
    std::string rightSideText() const
    {
        switch (rhsKind) {
        case rsPath:        return "a register path";
        case rsValue:       return "a value";
        case rsFunction:
            return functionKind == fnNextLex ? "a NEXT-LEX call" : "a function call";
        case rsQuotedFS:    return "a quoted f-structure";
        default:            return UKernel::Symbol(keywordCode(rhsKind)).read();
        }
    }

    // An operator with a right side that no equation takes: reported on
    // standard error, nothing built.
    void reject()
    {
        std::cerr << "line " << operatorLine_ << ":" << operatorColumn_
                  << ": operator '" << operatorText(operatorType_)
                  << "' does not take " << rightSideText()
                  << "; the equation is not built" << std::endl;
    }

    void debugRightRegister()
    {
        if (debugFlag)
            std::cout << "right register " << rightRegister << "\n";
    }

    // The leaf goes to the block on top of the stack.
    void addLeaf(UKernel::_EBlockBase* leaf)
    {
        std::unique_ptr<UKernel::_EBlockBase> owner(leaf);
        coverRegister(leaf->maxRegister);
        blockStack.back()->addBlock(leaf);
        owner.release();
    }

    // The leaf blocks of the equation just read. Without a block to
    // receive them (the rule's head was not read) they are not built.
    void buildPath(UKernel::Symbol::SymCode op)
    {
        if (!blockStack.empty())
            addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, rightRegister, rightPath, op));
    }

    void buildValue(UKernel::Symbol::SymCode op)
    {
        if (!blockStack.empty())
            addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, currentValue, op));
    }

    void buildKeyword()
    {
        if (!blockStack.empty())
            addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, keywordCode(rhsKind)));
    }

    void buildQuotedFS(UKernel::Symbol::SymCode op)
    {
        if (!blockStack.empty())
            addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, *quotedFS_, op));
    }

    // GET-LEX and GET-LEX-FS calls are looked up in the function table
    // when their equation is built; so is a call of any other name, for
    // which the table has nothing: its equation always fails. NEXT-LEX
    // calls are not built.
    void buildFunction(UKernel::Symbol::SymCode op)
    {
        const bool assign = op == UKernel::Symbol::codeAssign;
        UKernel::Symbol name;
        switch (functionKind) {
        case fnGetLex:
            if (assign)
                debug("Get-lex sem cat options\n");
            name = UKernel::symGetLex;
            break;
        case fnGetLexFS:
            if (assign)
                debug("Get-lex-fs sem fs options\n");
            name = UKernel::symGetLexFS;
            break;
        case fnNextLex:
            if (assign)
                debug("next-lex (may need fixing)\n");
            else
                reject();
            return;
        default:
            std::cerr << "line " << functionLine_ << ":" << functionColumn_
                      << ": unknown function " << functionText_
                      << "; the equation calling it always fails" << std::endl;
            name = UKernel::Symbol(functionText_);
            break;
        }
        if (!blockStack.empty())
            addLeaf(new UKernel::EBlockMain(leftRegister, leftPath, name, functionArgs,
                                            functionOptions, op, *grammarPtr));
    }

    // ---- function calls

    void beginFunction()
    {
        functionArgs.clear();
        functionOptions.clear();
        currentFS = quotedFS_.get();
        pathArg_ = nullptr;
        debug("In Function\n");
    }

    void functionNamed(const ANTLR_USE_NAMESPACE(antlr)RefToken& name)
    {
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

    static void setAtom(UKernel::Value& value, const std::string& text)
    {
        value = UKernel::Value(UKernel::Symbol(text));
    }

    // A register path argument or option: its register, then its features.
    void beginPathArg(UKernel::FSPath& arg, const ANTLR_USE_NAMESPACE(antlr)RefToken& ref)
    {
        pathArg_ = &arg;
        arg.reg = readRegister(ref);
    }

    void pathArgFeature(const std::string& text)
    {
        pathArg_->path.push_back(UKernel::Feature(UKernel::Symbol(text)));
    }

    // One pair of an f-structure argument: features, then the atomic value.
    void fsArgValue(const std::string& text)
    {
        currentValue = UKernel::Value(UKernel::Symbol(text));
        currentFS->assign(pairPath, currentValue);
        pairPath.clear();
    }

    void optionValue(const std::string& key, const std::string& word)
    {
        debug("In OPTION Value\n");
        if (key == ":AMBIGUITY")
            functionOptions.newBool(UKernel::symAmbiguity, word == "T");
        else if (key == ":LEX-ID")
            setAtom(functionOptions.newValue(UKernel::symLexID), word);
        else
            std::cout << "Error: Value not allowed after :CHECK" << std::endl;
    }

    void optionFS(const std::string& key)
    {
        UKernel::FStruc* fs;
        if (key == ":CHECK") {
            if (debugFlag)
                std::cout << "Adding :CHECK option with FS " << key << std::endl;
            fs = &functionOptions.newFS(UKernel::symCheck);
        } else {
            if (debugFlag)
                std::cout << "Only :CHECK allowed to have FS argument, not " << key << std::endl;
            fs = &functionOptions.newFS(UKernel::Symbol(key));
        }
        debug("In OPTION FS\n");
        currentFS = fs;
    }

    // ":AMBIGUITY" takes no register path: the path is read and dropped.
    void optionPath(const ANTLR_USE_NAMESPACE(antlr)RefToken& key,
                    const ANTLR_USE_NAMESPACE(antlr)RefToken& ref)
    {
        debug("In Option Path\n");
        const std::string& k = key->getText();
        if (k == ":CHECK") {
            beginPathArg(functionOptions.newFSPath(UKernel::symCheck), ref);
        } else if (k == ":LEX-ID") {
            beginPathArg(functionOptions.newFSPath(UKernel::symLexID), ref);
        } else {
            std::cerr << "line " << key->getLine() << ":" << key->getColumn()
                      << ": " << k << " takes no register path; the option is ignored"
                      << std::endl;
            droppedPath_.path.clear();
            pathArg_ = &droppedPath_;
        }
    }

    // "*DEFINED*" with "=c" or "=c'" ends the process.
    [[noreturn]] void definedWithConstrain()
    {
        debugLine(testText(operatorType_));
        debug("Unify Defined\n");
        std::cerr << "Error: *DEFINED* not allowed with '=c', please use '='" << std::endl;
        std::exit(1);
    }

    // The equation has been read up to its ")": its leaf block by the
    // operator and the kind of right side.
    void equationRead()
    {
        using UKernel::Symbol;
        if (debugFlag)
            std::cout << "left register " << leftRegister << "\n";
        const int op = operatorType_;
        if (rhsKind == rsDefined && (op == CONSTRAIN || op == CONSTRAIN_NOFILTER))
            definedWithConstrain();
        // A right side that was a syntax error has been reported; so has a
        // register out of range.
        if (rhsKind == rsNone || badRegister_)
            return;
        const bool keyword = isKeywordSide(rhsKind);
        switch (op) {
        case UNIFY:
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
                buildQuotedFS(Symbol::codePseudoUnify);
            }
            break;
        case OVERWRITE:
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
        case ASSIGNREMOVE:
            if (rhsKind == rsPath) {
                debugRightRegister();
                debug("Remove Assign\n");
                buildPath(Symbol::codeRemoveAssign);
            } else {
                reject();
            }
            break;
        case APPEND:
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
        case POP:
            if (rhsKind == rsPath) {
                debugRightRegister();
                debug("Pop\n");
                buildPath(Symbol::codePop);
            } else {
                reject();
            }
            break;
        case NEGATE:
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
}

// A grammar file: one or more rules, then the end of the file.
rules
    :   (   { beginRule(); }
            rule
            { endRule(); }
        )+
        {
            if (debugFlag)
                std::cout << "* The current grammar:" << std::endl
                          << *grammarPtr << std::endl << std::endl;
        }
        EOF
    ;

// ( <LHS> arrow ( items ) [ equations ] )
rule
    :   { checkRuleStart(); }
        LPAREN production ( equationsgroup )? RPAREN
    ;

// The rule goes into the grammar once its right-hand side is complete;
// "-->" and "<-->" make it lexical.
production
{ bool lexical = false; }
    :   leftside
        (   NONSPACED       { lexical = true; }
        |   SPACED
        |   NONSPACEDPARSE  { lexical = true; }
        |   SPACEDPARSE
        )
        LPAREN rightside RPAREN
        { ruleHeadRead(lexical); }
    ;

leftside
    :   n:NT
        {
            lhsName = n->getText();
            if (debugFlag)
                std::cout << "\nNew rule " << lhsName << std::endl;
        }
    ;

rightside
    :   (   n:NT        { rhsItem(n->getText(), true); }
        |   t:TOKEN     { rhsItem(t->getText(), false); }
        |   w:WILDCARD
            {
                rhsLiterals.push_back(UKernel::RLiteral(UKernel::symWildcard, false));
                if (debugFlag)
                    std::cout << "pushback " << w->getText() << "\n";
            }
        )+
    ;

// A parenthesised list of equations, or a single equation.
equationsgroup
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   (   options { generateAmbigWarnings = false; }
        :   { groupListAhead() }?
            { checkNesting(nesting); }
            LPAREN ( equations )* RPAREN
        |   { checkNesting(nesting); }
            equation
        )
    ;

equations
    :   (   options { greedy = true; }
        :   equation
        )+
    ;

// A group opens its block on the stack, each alternative or branch opens a
// sequence block above it; each block goes to the one below it when its
// closing ")" has been read. A leaf equation is built after its ")".
equation
{
    ReaderSupport::NestingGuard nesting(nesting_);
    UKernel::EBlockCase* caseBlock = nullptr;
    bool caseRegisterOk = true;
    beginEquation();
}
    :   { checkNesting(nesting); }
        LPAREN OR
        {
            pushBlock(new UKernel::EBlockOr());
            debug("Adding OR block\n");
        }
        (   { pushBlock(new UKernel::EBlockMain()); }
            equationsgroup
            { closeBlock(); }
        )+
        RPAREN
        { closeBlock(); }
    |   { checkNesting(nesting); }
        LPAREN EOR
        {
            pushBlock(new UKernel::EBlockEor());
            debug("Adding EOR block\n");
        }
        (   { pushBlock(new UKernel::EBlockMain()); }
            equationsgroup
            { closeBlock(); }
        )+
        RPAREN
        { closeBlock(); }
    |   { checkNesting(nesting); }
        LPAREN CASE
        { pathSide = 0; }
        path
        {
            caseRegisterOk = !badRegister_;
            caseBlock = new UKernel::EBlockCase(leftRegister, leftPath);
            pushBlock(caseBlock);
            if (caseRegisterOk)
                coverRegister(leftRegister);
            debug("Adding CASE block\n");
        }
        (   { pushBlock(new UKernel::EBlockMain()); }
            LPAREN label:TOKEN equationsgroup RPAREN
            { closeCaseBranch(caseBlock, label->getText()); }
        )+
        RPAREN
        { closeCase(caseBlock, caseRegisterOk); }
    |   { checkNesting(nesting); }
        LPAREN lpath
        { operatorAt(LT(1)); }
        (   UNIFY                   { operatorRead(UNIFY); }
        |   OVERWRITE               { operatorRead(OVERWRITE); }
        |   ASSIGNREMOVE            { operatorRead(ASSIGNREMOVE); }
        |   APPEND                  { operatorRead(APPEND); }
        |   POP                     { operatorRead(POP); }
        |   NEGATE                  { operatorRead(NEGATE); }
        |   CONSTRAIN               { operatorRead(CONSTRAIN); }
        |   CONSTRAINTEST           { operatorRead(CONSTRAINTEST); }
        |   ISOMORPH                { operatorRead(ISOMORPH); }
        |   CONSTRAIN_NOFILTER      { operatorRead(CONSTRAIN_NOFILTER); }
        |   CONSTRAINTEST_NOFILTER  { operatorRead(CONSTRAINTEST_NOFILTER); }
        |   ISOMORPH_NOFILTER       { operatorRead(ISOMORPH_NOFILTER); }
        )
        eqrightside RPAREN
        { equationRead(); }
    ;

lpath
    :   {
            debugLine("In lpath");
            pathSide = 0;
            leftRegister = 0;
        }
        path
    ;

rpath
    :   {
            debugLine("In rpath");
            pathSide = 1;
            rightRegister = 0;
        }
        path
    ;

// A register with features, (x1 agr num), or a bare register, x1.
path
    :   LPAREN r:REFERENCE
        {
            debug("Setting register\n");
            setRegister(r);
        }
        pathvals RPAREN
    |   s:REFERENCE { setRegister(s); }
    ;

pathvals
    :   ( t:TOKEN { pathValue(t->getText()); } )+
    ;

// Tried in order; a function call starts "(" word, a value is a word
// followed by ")" or "(" *or* / *not* / *multiple*, a register path is a
// reference followed by ")" or "(" reference.
eqrightside
    :   { debugLine("Rightside *defined*"); }       DEFINED     { rhsKind = rsDefined; }
    |   { debugLine("Rightside *undefined*"); }     UNDEFINED   { rhsKind = rsUndefined; }
    |   { debugLine("Rightside *remove*"); }        REMOVE      { rhsKind = rsRemove; }
    |   { debugLine("Rightside *number*"); }        NUMBER      { rhsKind = rsNumber; }
    |   { debugLine("Rightside *integer*"); }       INTEGER     { rhsKind = rsInteger; }
    |   { debugLine("Rightside *positive*"); }      POSITIVE    { rhsKind = rsPositive; }
    |   { debugLine("Rightside *not-number*"); }    NOTNUMBER   { rhsKind = rsNotNumber; }
    |   { debugLine("Rightside *not-integer*"); }   NOTINTEGER  { rhsKind = rsNotInteger; }
    |   { debugLine("Rightside *not-positive*"); }  NOTPOSITIVE { rhsKind = rsNotPositive; }
    |   { debugLine("Rightside fs"); }              qfs         { rhsKind = rsQuotedFS; }
    |   { debugLine("Before Rightside function"); } function    { rhsKind = rsFunction; }
    |   (   options { generateAmbigWarnings = false; }
        :   { valueAhead() }?
            { debugLine("Rightside value"); }       value       { rhsKind = rsValue; }
        |   { pathAhead() }?
            { debugLine("Rightside path"); }        rpath       { rhsKind = rsPath; }
        )
    ;

value
    :   t:TOKEN                 { atomValue(t->getText()); }
    |   disjunctivevalue        { debug("Disjunctive value\n"); }
    |   negativevalue           { debug("Negative value\n"); }
    |   multiplevalue           { debug("Multiple value\n"); }
    ;

// The members of a group value are words; a category stands in it as the
// word <NAME>.
disjunctivevalue
    :   { debugLine("In *OR* value"); }
        LPAREN OR
        { beginGroupValue(UKernel::symOr); }
        (   n:NT        { groupMember("<" + n->getText() + ">"); }
        |   t:TOKEN     { groupMember(t->getText()); }
        )+
        RPAREN
        { currentValue.compact(); }
    ;

negativevalue
    :   { debugLine("In *NOT* value"); }
        LPAREN NOT
        { beginGroupValue(UKernel::symNot); }
        (   n:NT        { groupMember("<" + n->getText() + ">"); }
        |   t:TOKEN     { groupMember(t->getText()); }
        )+
        RPAREN
        { currentValue.compact(); }
    ;

// A stack of atoms, the first on top.
multiplevalue
    :   { debugLine("In *MULTIPLE* value"); }
        LPAREN MULTIPLE
        { beginGroupValue(UKernel::symMultiple); }
        ( t:TOKEN { groupMember(t->getText()); } )+
        RPAREN
    ;

// A quoted f-structure: '((num sg) (agr ((per 3))))
qfs
    :   { beginQuotedFS(); }
        QPAREN fvpairs RPAREN
    ;

fvpairs
    :   ( fvpair )+
    ;

// A pair whose feature could not be read leaves the feature stack alone
// and stores nothing.
fvpair
{ ReaderSupport::FeaturePairGuard pair(featureStack, pairsWithoutFeature_); }
    :   LPAREN feature
        { pair.afterFeature(); }
        fvalue RPAREN
    ;

feature
    :   t:TOKEN { pairFeature(t->getText()); }
    ;

fvalue
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        t:TOKEN { pairValue(t->getText()); }
    |   { checkNesting(nesting); }
        LPAREN ( fvpair )+ RPAREN
    ;


// (name sem cat { KEY option }), e.g. (get-lex (x0 pred) n :lex-id en).
// A call has two positional arguments, sem and cat, then its options in
// the order written.
function
    :   LPAREN
        { beginFunction(); }
        name:TOKEN
        { functionNamed(name); }
        // sem: a register path with features, or a word
        (   LPAREN semRef:REFERENCE
            {
                beginPathArg(functionArgs.newFSPath(), semRef);
                debug("In SEM Path\n");
            }
            ( semFeature:TOKEN { pathArgFeature(semFeature->getText()); } )+
            RPAREN
        |   semWord:TOKEN
            {
                setAtom(functionArgs.newValue(), semWord->getText());
                debug("In SEM Value\n");
            }
        )
        // cat: a word, a register path with features, or flat f-structure pairs
        (   catWord:TOKEN
            {
                debug("In CAT Value\n");
                setAtom(functionArgs.newValue(), catWord->getText());
            }
        |   LPAREN catRef:REFERENCE
            {
                debug("In CAT Path\n");
                beginPathArg(functionArgs.newFSPath(), catRef);
            }
            ( catFeature:TOKEN { pathArgFeature(catFeature->getText()); } )+
            RPAREN
        |   QPAREN
            {
                debug("In CAT FS\n");
                currentFS = &functionArgs.newFS();
            }
            (   LPAREN
                { pairPath.clear(); }
                (   catPairFeature:TOKEN
                    { pairPath.push_back(UKernel::Feature(UKernel::Symbol(catPairFeature->getText()))); }
                )+
                catPairValue:TOKEN
                { fsArgValue(catPairValue->getText()); }
                RPAREN
            )+
            RPAREN
        )
        // options: keyword, then a word, flat f-structure pairs or a register path
        (   key:KEY
            (   optWord:TOKEN
                { optionValue(key->getText(), optWord->getText()); }
            |   QPAREN
                { optionFS(key->getText()); }
                (   LPAREN
                    { pairPath.clear(); }
                    (   optPairFeature:TOKEN
                        { pairPath.push_back(UKernel::Feature(UKernel::Symbol(optPairFeature->getText()))); }
                    )+
                    optPairValue:TOKEN
                    { fsArgValue(optPairValue->getText()); }
                    RPAREN
                )+
                RPAREN
            |   LPAREN optRef:REFERENCE
                { optionPath(key, optRef); }
                ( optFeature:TOKEN { pathArgFeature(optFeature->getText()); } )+
                RPAREN
            )
        )*
        RPAREN
    ;


// The lexer reads bytes 3 to 255 and compares letters lower-cased; token
// texts keep their case unless a rule upper-cases them. Keywords are rules
// of their own, so there is no literals table.
class TavrinLexer extends Lexer("ReaderSupport::Scanner");
options {
    k = 4;
    charVocabulary = '\3'..'\377';
    caseSensitive = false;
    caseSensitiveLiterals = false;
    testLiterals = false;
}

{
public:
    // The "=i" and "=i'" rules under their long-standing operation names.
    void mISOMOPH(bool createToken) { mISOMORPH(createToken); }
    void mISOMOPH_NOFILTER(bool createToken) { mISOMORPH_NOFILTER(createToken); }
}

// Rules decided by their first character alone.

WS
    :   (   ' '
        |   '\t'
        |   '\f'
        |   '\n'                                    { newline(); }
        |   '\r' ( options { greedy = true; } : '\n' )?  { newline(); }
        )
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// ";" to the end of the line; the line end is required.
SL_COMMENT
    :   ';' ( ~( '\n' | '\r' ) )*
        (   '\n'
        |   '\r' ( options { greedy = true; } : '\n' )?
        )
        { newline(); $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// "#|" ... "|#", not nested; line ends inside are counted.
ML_COMMENT
    :   "#|"
        (   options { generateAmbigWarnings = false; }
        :   { LA(2) != '#' }? '|'
        |   '\r' '\n'   { newline(); }
        |   '\r'        { newline(); }
        |   '\n'        { newline(); }
        |   ~( '|' | '\n' | '\r' )
        )*
        "|#"
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

WILDCARD    :   '%' ;
LPAREN      :   '(' ;
RPAREN      :   ')' ;

KEY
    :   ':' ( "lex-id" | "check" | "ambiguity" )
        { ReaderSupport::UpperCase::from(text, _begin); }
    ;

APPEND      :   '>' ;

// Rules chosen on a prefix; once chosen, a rule reads its whole form or
// fails. The generated choice tests longer prefixes first and, among equal
// lengths, follows the order below. ANTLR reports the overlaps of the
// keywords with TOKEN ("*def..." is also a word) and of "<-->" with NT as
// lexical nondeterminism: they are intended and settled by that order.

NONSPACEDPARSE  :   "<-->" ;
DEFINED         :   "*defined*" ;
UNDEFINED       :   "*undefined*" ;
REMOVE          :   "*remove*" ;
NUMBER          :   "*number*" ;
INTEGER         :   "*integer*" ;
POSITIVE        :   "*positive*" ;
OR              :   "*or*" ;
EOR             :   "*eor*" ;

// "*not" is settled by the characters after it: "-n", "-i" and "-p" begin
// the three negated checks, anything else is read as "*not*".
NOTNUMBER       :   { LA(5) == '-' && LA(6) == 'n' }? "*not-number*" ;
NOTINTEGER      :   { LA(5) == '-' && LA(6) == 'i' }? "*not-integer*" ;
NOTPOSITIVE     :   { LA(5) == '-' && LA(6) == 'p' }? "*not-positive*" ;
NOT             :   "*not*" ;

MULTIPLE        :   "*multiple*" ;
CASE            :   "*case*" ;
TEST            :   "*test*" ;
SPACED          :   "==>" ;
NONSPACED       :   "-->" ;
SPACEDPARSE     :   "<==>" ;

// <name>: the brackets are dropped and the name upper-cased; line ends in
// a name belong to it and are not counted.
NT
    :   '<'! ( ~( ' ' | '=' | '>' ) )+ '>'!
        { ReaderSupport::UpperCase::from(text, _begin); }
    ;

CONSTRAIN_NOFILTER      :   "=c'" ;
CONSTRAINTEST_NOFILTER  :   "=t'" ;
ISOMORPH_NOFILTER       :   "=i'" ;
QPAREN                  :   "'(" ;
ASSIGNREMOVE            :   "==" ;
OVERWRITE               :   "<=" ;
NEGATE                  :   "=n" ;
CONSTRAIN               :   "=c" ;
CONSTRAINTEST           :   "=t" ;
ISOMORPH                :   "=i" ;

// x12: the register number's digits as written, without the "x".
REFERENCE
    :   'x'! ( '0'..'9' )+
    ;

UNIFY   :   '=' ;
POP     :   '<' ;

// A bare word (upper-cased, one leading apostrophe dropped) or a word in
// double quotes (quotes dropped, case kept, may span lines, which are not
// counted). The first character of a bare word is matched in two parts
// (letters, everything else) so that a wrong character after the
// apostrophe is reported as one unexpected character rather than with the
// whole list of characters a word may begin with.
TOKEN
    :   ( '\''! )?
        (   'a'..'z'
        |   ~(  ' ' | '\t' | '\f' | '\n' | '\r' | '"' | '|' | '#' | '%' | '('
             |  ')' | ';' | '<' | '=' | '>' | '\'' | ':' | 'a'..'z' )
        )
        (   ~(  ' ' | '\t' | '\f' | '\n' | '\r' | '"' | '|' | '#' | '%' | '('
             |  ')' | ';' | '<' | '=' | '>' )
        )*
        { ReaderSupport::UpperCase::from(text, _begin); }
    |   '"'! ( ~'"' )* '"'!
    ;
