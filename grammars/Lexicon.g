// Lexicon files: LexiconLexer turns the characters of a lexicon file into
// tokens, LexiconParser reads the entries they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (LexiconParserTokenTypes); the tokens section fixes the numbering,
// including STRING_TOKEN, which the lexer never produces (quoted words are
// TOKEN).

header "pre_include_hpp" {
#include <antlr/NoViableAltException.hpp>
#include "readerSupport.h"
}

options {
    language = "Cpp";
}

class LexiconParser extends Parser;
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
}

// The whole file: one or more entries, then the end of the file.
lexentries
    :   ( lexentry )+
        EOF
    ;

// (word ((cat category) pair ...))
lexentry
    :   LPAREN TOKEN
        LPAREN LPAREN TOKEN TOKEN RPAREN
        ( fvpair )+
        RPAREN RPAREN
    ;

fvpair
    :   LPAREN feature value RPAREN
    ;

feature
    :   TOKEN
    ;

// A word, a nested list of pairs, an *OR* group or a *NOT* group.
// STRING_TOKEN is the type set aside for quoted words; the lexer delivers
// them as TOKEN.
value
{ ReaderSupport::NestingGuard nesting(nesting_); }
    :   { checkNesting(nesting); }
        TOKEN
    |   { checkNesting(nesting); }
        STRING_TOKEN
    |   { checkNesting(nesting); }
        LPAREN ( fvpair )+ RPAREN
    |   { checkNesting(nesting); }
        orgroup
    |   { checkNesting(nesting); }
        notgroup
    ;

orgroup
    :   LPAREN OR ( TOKEN )+ RPAREN
    ;

notgroup
    :   LPAREN NOT TOKEN RPAREN
    ;


// Bytes 3 to 255, keywords in any case, bare words upper-cased, quoted
// words as written; no literals table, the keywords are rules of their own.
class LexiconLexer extends Lexer;
options {
    k = 5;
    charVocabulary = '\3'..'\377';
    caseSensitive = false;
    caseSensitiveLiterals = false;
    testLiterals = false;
}

{
private:
    ReaderSupport::RuleScratch ruleScratch;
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
        { ruleScratch.upcase($getText); $setText(ruleScratch.text); }
    ;
