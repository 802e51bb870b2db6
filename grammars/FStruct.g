// The f-structure notation: FStructLexer turns the text of a request into
// tokens, FStructParser reads the f-structures they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (FStructParserTokenTypes); the tokens section fixes the numbering.

header "pre_include_hpp" {
#include <antlr/NoViableAltException.hpp>
#include <deque>
#include <iostream>
#include <list>
#include <string>
#include <utility>
#include <vector>
#include "gen/gen.h"
#include "kernel/fStruc.h"
#include "kernel/value.h"
#include "readerParser.h"
#include "readerScanner.h"
#include "readerSupport.h"
#include "toolbox/textSet.h"
}

options {
    language = "Cpp";
}

// Reads f-structures one after another and, as soon as one is complete,
// generates from it: the sentence goes to the caller's results.
class FStructParser extends Parser("ReaderSupport::TokenReader");
options {
    k = 4;
    buildAST = false;
}

tokens {
    LPAREN; RPAREN; TOKEN; OR; MULTIPLE; SL_COMMENT; ML_COMMENT; WS;
}

{
public:
    ~FStructParser()
    {
        for (UKernel::FStruc* f : fsStack) delete f;
        delete outputString;
    }

    // Activations of value open right now; zero between calls of the
    // start rule.
    int nestingDepth() const { return nesting_; }

    UKernel::Path valuePath;
    UKernel::Value currentValue;
    bool generated = false;
    std::deque<bool> ignoreStack;
    int multipleDepth = 0;
    std::deque<std::string> featureStack;
    Toolbox::TextSet seenPaths;
    Gen::Generator* generatorPtr = nullptr;
    std::deque<UKernel::FStruc*> fsStack;
    std::vector<std::string>* resultsPtr = nullptr;
    std::string* outputString = nullptr;
    std::string tracingMode;
    std::string generationMode;
    bool debugFlag = false;

private:
    int nesting_ = 0;

    // A value nested too deeply reports a syntax error at its first token
    // instead of descending further; its own recovery then skips to its
    // follow set.
    void checkNesting(const ReaderSupport::NestingGuard& guard)
    {
        if (guard.tooDeep())
            throw ANTLR_USE_NAMESPACE(antlr)NoViableAltException(LT(1), getFilename());
    }

    // Takes a pair's feature and ignore mark off the stacks however the
    // pair ends; only what the pair put on is taken off.
    struct PairGuard {
        FStructParser& p;
        std::size_t features, marks;
        explicit PairGuard(FStructParser& parser)
            : p(parser), features(parser.featureStack.size()),
              marks(parser.ignoreStack.size()) {}
        ~PairGuard()
        {
            while (p.featureStack.size() > features) p.featureStack.pop_back();
            while (p.ignoreStack.size() > marks) p.ignoreStack.pop_back();
        }
        PairGuard(const PairGuard&) = delete;
        PairGuard& operator=(const PairGuard&) = delete;
    };

    // Restores the feature stack and the group depth, and drops elements
    // not yet pushed, however a *MULTIPLE* group ends.
    struct MultipleGuard {
        FStructParser& p;
        std::size_t structures;
        bool entered = false;
        std::deque<std::string> savedFeatures;
        std::list<UKernel::FStruc*> elements;
        explicit MultipleGuard(FStructParser& parser)
            : p(parser), structures(parser.fsStack.size()) {}
        ~MultipleGuard()
        {
            while (p.fsStack.size() > structures) {
                delete p.fsStack.back();
                p.fsStack.pop_back();
            }
            for (UKernel::FStruc* e : elements) delete e;
            if (entered) {
                p.featureStack = savedFeatures;
                --p.multipleDepth;
            }
        }
        MultipleGuard(const MultipleGuard&) = delete;
        MultipleGuard& operator=(const MultipleGuard&) = delete;
    };

    // The path text of the open pairs: each feature followed by a blank.
    // Built in one buffer kept from pair to pair.
    const std::string& pathText()
    {
        pathText_.clear();
        for (const std::string& f : featureStack) {
            pathText_ += f;
            pathText_ += ' ';
        }
        return pathText_;
    }
    std::string pathText_;

    // The symbol of the i-th open feature, f. The symbols of the open
    // features are kept, with their texts, from atom to atom: a feature is
    // interned the first time an atom needs it, as it would be at every
    // atom, and looked up again only when the text at its place changed.
    UKernel::Symbol featureSymbol(std::size_t i, const std::string& f)
    {
        if (i < featureSymbols_.size() && featureSymbols_[i].first == f)
            return featureSymbols_[i].second;
        if (i >= featureSymbols_.size()) featureSymbols_.resize(i + 1);
        featureSymbols_[i].first = f;
        featureSymbols_[i].second = UKernel::Symbol(f);
        return featureSymbols_[i].second;
    }
    std::vector<std::pair<std::string, UKernel::Symbol> > featureSymbols_;

    void startFStructure()
    {
        std::cout << "Starting fstruct processing" << std::endl;
        multipleDepth = 0;
        fsStack.push_back(new UKernel::FStruc(UKernel::Symbol("X0")));
        seenPaths.clear();
        if (debugFlag) std::cout << "Initing New feature structure\n";
        delete outputString;
        outputString = new std::string;
    }

    // Generates from the f-structure just read and appends its sentence.
    void generateFromFStructure()
    {
        UKernel::FStruc* x0 = fsStack.back();
        if (debugFlag) {
            std::cout << "* The starting FS (X0):" << std::endl
                      << "x0 name is " << x0->label << "\n"
                      << *x0 << std::endl << std::endl;
        }
        if (!generatorPtr) {
            // Nothing to generate with: the f-structure is only read.
            finishFStructure();
            return;
        }
        if (generationMode == "plain") generatorPtr->forkMode = 0;
        if (generationMode == "fork") generatorPtr->forkMode = 1;
        const char* level = nullptr;
        Gen::Generator::Verbosity verbosity = Gen::Generator::showRule;
        if (tracingMode == "rule") {
            level = "showRule";
            verbosity = Gen::Generator::showRule;
        } else if (tracingMode == "eq") {
            level = "showEq";
            verbosity = Gen::Generator::showEq;
        } else if (tracingMode == "fs") {
            level = "showFS";
            verbosity = Gen::Generator::showFS;
        }
        if (level) {
            if (debugFlag)
                std::cout << "* Running the generator with tracing (verbosity="
                          << level << "):" << std::endl;
            generated = generatorPtr->runTracing(*x0, *outputString, verbosity);
        } else {
            if (debugFlag)
                std::cout << "* Running the generator with no tracing:" << std::endl;
            generated = generatorPtr->run(*x0, *outputString);
        }
        if (debugFlag)
            std::cout << "-> " << (generated ? "TRUE" : "FALSE") << ": \""
                      << *outputString << "\"." << std::endl;
        if (generated && resultsPtr) {
            resultsPtr->push_back(*outputString);
            if (debugFlag) std::cout << "pushed back generated string" << std::endl;
        }
        finishFStructure();
    }

    void finishFStructure()
    {
        while (!fsStack.empty()) {
            delete fsStack.back();
            fsStack.pop_back();
        }
        delete outputString;
        outputString = nullptr;
    }

    // Notes whether the pair's path repeats one read before (outside
    // *MULTIPLE* groups). A pair whose feature could not be read is tested
    // at the path of the pairs open around it, and is dropped in any case:
    // its atoms would land at that path and replace what stands there.
    void markPair(bool featureRead)
    {
        bool ignore = !featureRead;
        if (multipleDepth == 0) {
            const std::string& text = pathText();
            if (!seenPaths.insert(text)) {
                std::cout << "*** Duplicate path found!! " << text << std::endl
                          << "Ignoring duplicate path " << std::endl;
                ignore = true;
            }
        }
        ignoreStack.push_back(ignore);
    }

    // Builds a path from the feature stack, outermost first. The path's
    // elements are overwritten in place where it has them already.
    void buildValuePath(UKernel::Path& path, const char* clearText, bool counted)
    {
        if (debugFlag) std::cout << clearText;
        UKernel::Path::iterator at = path.begin();
        std::size_t n = featureStack.size(), i = 0;
        for (const std::string& f : featureStack) {
            if (debugFlag) {
                std::cout << "Pushing back " << f;
                if (counted) std::cout << " i " << i << " of " << n << std::endl;
                else std::cout << "\n";
            }
            const UKernel::Feature feature(featureSymbol(i, f));
            if (at != path.end())
                *at++ = feature;
            else
                path.push_back(feature);
            ++i;
        }
        path.erase(at, path.end());
    }

    void atom(const std::string& text)
    {
        buildValuePath(valuePath, "Clearing lpath\n", false);
        const UKernel::Symbol symbol(text);
        if (currentValue.root && !currentValue.root->hasChildren()) {
            currentValue.root->value = symbol;
        } else {
            currentValue.clear();
            currentValue.insert(UKernel::Value::diterator(), symbol);
        }
        currentValue.compact();
        bool ignored = false;
        for (bool mark : ignoreStack) ignored = ignored || mark;
        if (ignored) {
            if (debugFlag) std::cout << "Ignoring value " << text << std::endl;
            return;
        }
        fsStack.back()->assign(valuePath, currentValue);
        if (debugFlag) std::cout << "Adding Value " << text << "\n\n";
    }
}

// The whole input: one or more f-structures, then the end of the input.
// Each f-structure is generated from as soon as it has been read.
fstructs
    :   (   { startFStructure(); }
            fstruct
            { generateFromFStructure(); }
        )+
        EOF
    ;

fstruct
    :   LPAREN fvpairs RPAREN
    ;

fvpairs
    :   ( fvpair )+
    ;

fvpair
{ PairGuard pair(*this); }
    :   LPAREN feature
        { markPair(featureStack.size() > pair.features); }
        value RPAREN
    ;

feature
    :   t:TOKEN
        {
            featureStack.push_back(t->getText());
            if (debugFlag) std::cout << "Stacking Feature " << t->getText() << "\n";
        }
    ;

// A nested f-structure, an *OR* group, a *MULTIPLE* group or an atom.
value
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        LPAREN ( fvpair )+ RPAREN
    |   { checkNesting(nesting); }
        orgroup
    |   { checkNesting(nesting); }
        multiplegroup
    |   { checkNesting(nesting); }
        t:TOKEN
        { atom(t->getText()); }
    ;

// Each alternative is read at the pair's path as if it stood alone there.
orgroup
    :   LPAREN OR ( value )+ RPAREN
    ;

// Each element is a parenthesised list of pairs, read into an f-structure
// of its own; the elements are pushed at the group's path so that the
// first one ends on top.
multiplegroup
{
    MultipleGuard group(*this);
    UKernel::Path groupPath;
}
    :   LPAREN
        { if (debugFlag) std::cout << std::endl << "Start MULTIPLE block" << std::endl; }
        MULTIPLE
        {
            ++multipleDepth;
            group.entered = true;
            buildValuePath(groupPath, "Clearing mult path\n", true);
            group.savedFeatures = featureStack;
            featureStack.clear();
        }
        (   LPAREN
            { fsStack.push_back(new UKernel::FStruc(UKernel::Symbol("X1"))); }
            ( fvpair )+
            RPAREN
            {
                if (debugFlag) std::cout << "Appending MULTIPLE Value \n\n";
                group.elements.push_front(fsStack.back());
                fsStack.pop_back();
            }
        )+
        RPAREN
        {
            static const UKernel::Path emptyPath;
            for (UKernel::FStruc* e : group.elements)
                fsStack.back()->push(groupPath, *e, emptyPath);
        }
    ;


// Bytes 3 to 255, keywords in any case, atoms upper-cased; no literals
// table, the keywords are rules of their own.
class FStructLexer extends Lexer("ReaderSupport::Scanner");
options {
    k = 2;
    charVocabulary = '\3'..'\377';
    caseSensitive = false;
    caseSensitiveLiterals = false;
    testLiterals = false;
}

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

LPAREN      :   '(' ;
RPAREN      :   ')' ;

// "*m" and "*o" choose the keyword, which must then follow in full.
MULTIPLE    :   "*multiple*" ;
OR          :   "*or*" ;

// An atom may not begin with "*"; "=" may begin one but ends it anywhere
// else.
TOKEN
    :   ~(  ' ' | '\t' | '\n' | '\f' | '\r'
         |  '#' | '%' | '(' | ')' | '*' | ';' | '|' )
        (   ~(  ' ' | '\t' | '\n' | '\f' | '\r'
             |  '#' | '%' | '(' | ')' | ';' | '=' | '|' )
        )*
        { ReaderSupport::UpperCase::from(text, _begin); }
    ;
