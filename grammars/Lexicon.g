// Lexicon files: LexiconLexer turns the characters of a lexicon file into
// tokens, LexiconParser reads the entries they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (LexiconParserTokenTypes); the tokens section fixes the numbering,
// including STRING_TOKEN, which the lexer never produces (quoted words are
// TOKEN).

header "pre_include_hpp" {
#include <antlr/NoViableAltException.hpp>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <string>
#include "kernel/fStruc.h"
#include "kernel/lexicon.h"
#include "kernel/value.h"
#include "readerParser.h"
#include "readerScanner.h"
#include "readerSupport.h"
}

options {
    language = "Cpp";
}

// Reads lexicon entries into the target lexicon, entry by entry.
class LexiconParser extends Parser("ReaderSupport::TokenReader");
options {
    k = 3;
    buildAST = false;
}

tokens {
    LPAREN; TOKEN; RPAREN; STRING_TOKEN; OR; NOT; SL_COMMENT; WS; ESC;
}

{
public:
    // Activations of value open right now; zero between calls of the
    // start rule.
    int nestingDepth() const { return nesting_; }

    UKernel::Lexicon* lexiconPtr = nullptr;
    UKernel::Path valuePath;
    UKernel::Value currentValue;
    std::deque<std::string> featureStack;
    std::string headText;
    std::string categoryText;
    UKernel::FStruc* currentEntry = nullptr;
    UKernel::FStruc resultFS;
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

    // Open pairs whose feature could not be read. While there is one,
    // nothing is stored: its values would land at the path of the pairs
    // around it and replace what stands there.
    int pairsWithoutFeature_ = 0;

    void startEntry(const std::string& word, const std::string& key,
                    const std::string& category)
    {
        if (key != "CAT") {
            std::cerr << "Expecting CAT, found " << key << std::endl;
            std::exit(1);
        }
        headText = word;
        categoryText = category;
        if (debugFlag)
            std::cout << "Adding lex entry with head " << headText << " and CAT "
                      << categoryText << std::endl;
        UKernel::Symbol cat(categoryText);
        UKernel::Symbol head(headText);
        currentEntry = lexiconPtr ? &lexiconPtr->addLex(head, cat) : nullptr;
    }

    void endEntry()
    {
        resultFS.makeEmpty();
        resultFS.label = UKernel::Symbol("RESULT");
        if (debugFlag && lexiconPtr) {
            lexiconPtr->findLex(UKernel::Symbol(headText),
                                UKernel::Symbol(categoryText), resultFS, false);
            std::cout << "Just added " << std::endl << resultFS << std::endl
                      << std::endl;
        }
    }

    // Builds valuePath from the feature stack, outermost first.
    void buildValuePath(bool counted)
    {
        valuePath.clear();
        if (debugFlag) std::cout << "Clearing path\n";
        std::size_t n = featureStack.size(), i = 0;
        for (const std::string& f : featureStack) {
            if (debugFlag) {
                std::cout << "Pushing back " << f;
                if (counted) std::cout << " i " << i << " of " << n << std::endl;
                else std::cout << "\n";
            }
            valuePath.push_back(UKernel::Feature(UKernel::Symbol(f)));
            ++i;
        }
    }

    void store()
    {
        if (currentEntry && pairsWithoutFeature_ == 0)
            currentEntry->assign(valuePath, currentValue);
    }

    void atom(const std::string& text)
    {
        buildValuePath(false);
        currentValue.clear();
        currentValue.insert(UKernel::Value::diterator(), UKernel::Symbol(text));
        currentValue.compact();
        store();
        if (debugFlag) std::cout << "Adding Value " << text << "\n\n";
    }

    void startGroup(const UKernel::Symbol& kind)
    {
        currentValue.clear();
        currentValue.insert(UKernel::Value::diterator(), kind);
    }

    void groupWord(const std::string& text)
    {
        currentValue.insert(
            UKernel::Value::diterator(nullptr, currentValue.root),
            UKernel::Symbol(text));
    }
}

// The whole file: one or more entries, then the end of the file.
lexentries
    :   (   { if (debugFlag) std::cout << "Reading new lexicon entry" << std::endl; }
            lexentry
            { endEntry(); }
        )+
        {
            if (debugFlag && lexiconPtr) std::cout << *lexiconPtr << std::endl;
        }
        EOF
    ;

// (word ((cat category) pair ...))
lexentry
{ currentEntry = nullptr; }
    :   LPAREN w:TOKEN
        LPAREN LPAREN k:TOKEN c:TOKEN RPAREN
        { startEntry(w->getText(), k->getText(), c->getText()); }
        ( fvpair )+
        RPAREN RPAREN
    ;

fvpair
{ ReaderSupport::FeaturePairGuard pair(featureStack, pairsWithoutFeature_); }
    :   LPAREN feature
        { pair.afterFeature(); }
        value RPAREN
    ;

feature
    :   t:TOKEN
        {
            featureStack.push_back(t->getText());
            if (debugFlag) std::cout << "Stacking Feature " << t->getText() << "\n";
        }
    ;

// A word, a nested list of pairs, an *OR* group or a *NOT* group.
// STRING_TOKEN is the type set aside for quoted words; the lexer delivers
// them as TOKEN.
value
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        t:TOKEN
        { atom(t->getText()); }
    |   { checkNesting(nesting); }
        s:STRING_TOKEN
        { atom(s->getText()); }
    |   { checkNesting(nesting); }
        LPAREN ( fvpair )+ RPAREN
    |   { checkNesting(nesting); }
        orgroup
        {
            buildValuePath(true);
            if (debugFlag) std::cout << "Adding OR Value \n\n";
            store();
        }
    |   { checkNesting(nesting); }
        notgroup
        {
            buildValuePath(true);
            store();
        }
    ;

orgroup
    :   LPAREN OR
        {
            startGroup(UKernel::symOr);
            if (debugFlag) std::cout << "In OR group" << std::endl;
        }
        (   t:TOKEN
            {
                groupWord(t->getText());
                if (debugFlag)
                    std::cout << "Adding " << t->getText() << " to OR group" << std::endl;
            }
        )+
        RPAREN
        { currentValue.compact(); }
    ;

notgroup
    :   LPAREN NOT
        { startGroup(UKernel::symNot); }
        t:TOKEN
        { groupWord(t->getText()); }
        RPAREN
        { currentValue.compact(); }
    ;


// Bytes 3 to 255, keywords in any case, bare words upper-cased, quoted
// words as written; no literals table, the keywords are rules of their own.
class LexiconLexer extends Lexer("ReaderSupport::Scanner");
options {
    k = 5;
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

LPAREN      :   '(' ;
RPAREN      :   ')' ;

// ";" to the end of the line; the line end is required.
SL_COMMENT
    :   ';' ( ~( '\n' | '\r' ) )*
        (   '\n'
        |   '\r' ( options { greedy = true; } : '\n' )?
        )
        { newline(); $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// A keyword ends with its closing "*"; "*orx" and "*nota*" are words.
// ANTLR reports the overlap of NOT, OR and ESC with TOKEN as lexical
// nondeterminism; the generated choice tries the longer prefix first.
NOT         :   "*not*" ;
OR          :   "*or*" ;

// A backslash escape standing outside a quoted word.
ESC         :   '\\' ( '"' | '\\' ) ;

// A word in double quotes (quotes dropped, case kept, escapes kept as
// written, line ends not counted) or a bare word (upper-cased; "<", "="
// and ">" may begin one but end it anywhere else).
TOKEN
    :   '"'!
        (   ~( '"' | '\\' )
        |   '\\' ( '"' | '\\' )
        )*
        '"'!
    |   ~(  ' ' | '\t' | '\n' | '\f' | '\r'
         |  '"' | '#' | '%' | '(' | ')' | ';' | '|' )
        (   ~(  ' ' | '\t' | '\n' | '\f' | '\r'
             |  '"' | '#' | '%' | '(' | ')' | ';' | '|' | '<' | '=' | '>' )
        )*
        { ReaderSupport::UpperCase::from(text, _begin); }
    ;
