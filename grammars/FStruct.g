// The f-structure notation: FStructLexer turns the text of a request into
// tokens, FStructParser reads the f-structures they form.
//
// The parser comes first so that the lexer shares its vocabulary
// (FStructParserTokenTypes); the tokens section fixes the numbering.

header "pre_include_hpp" {
#include <antlr/NoViableAltException.hpp>
#include "readerSupport.h"
}

options {
    language = "Cpp";
}

class FStructParser extends Parser;
options {
    k = 4;
    buildAST = false;
}

tokens {
    LPAREN; RPAREN; TOKEN; OR; MULTIPLE; SL_COMMENT; ML_COMMENT; WS;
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

// The whole input: one or more f-structures, then the end of the input.
fstructs
    :   ( fstruct )+
        EOF
    ;

fstruct
    :   LPAREN fvpairs RPAREN
    ;

fvpairs
    :   ( fvpair )+
    ;

fvpair
    :   LPAREN feature value RPAREN
    ;

feature
    :   TOKEN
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
        TOKEN
    ;

orgroup
    :   LPAREN OR ( value )+ RPAREN
    ;

// Each element is a parenthesised list of pairs.
multiplegroup
    :   LPAREN MULTIPLE
        (   LPAREN ( fvpair )+ RPAREN
        )+
        RPAREN
    ;


// Bytes 3 to 255, keywords in any case, atoms upper-cased; no literals
// table, the keywords are rules of their own.
class FStructLexer extends Lexer;
options {
    k = 2;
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
        { ruleScratch.upcase($getText); $setText(ruleScratch.text); }
    ;
